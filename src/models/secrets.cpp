/*
 * Decides which controls hold secrets and hides them in texts. obscures tests a property map's
 * "password", and masked replaces every text inside a value. scrubbed gathers the "value" of every
 * obscured control under a root, adds the extra texts, then replaces each one wherever it occurs
 * in the text.
 */
#include "models/secrets.h"

#include "models/control.h"

#include <algorithm>

namespace secrets {

bool obscures(const ValueMap &props)
{
    const Value *password = props.find("password");
    // Anything but nil or false counts, so "password": 0 or "" also obscures.
    return password && !password->isNil() && !(password->isBool() && !password->toBool());
}

bool obscures(const Control &control) { return obscures(control.properties()); }

Value masked(const Value &value)
{
    switch (value.type()) {
    case Value::Type::String:
        return Value(kMask);
    case Value::Type::List: {
        ValueList out;
        out.reserve(value.list().size());
        for (const Value &v : value.list())
            out.append(masked(v));
        return out;
    }
    case Value::Type::Map: {
        ValueMap out;
        out.reserve(value.map().size());
        for (const auto &[k, v] : value.map())
            out.append(k, masked(v));
        return out;
    }
    case Value::Type::Control:
        // A control is masked as its property map, so the result holds no control at all.
        return masked(Value(value.control()->toMap()));
    default:
        return value;
    }
}

namespace {

void collect(const Value &value, QStringList &found, int depth);

void collect(const Control &control, QStringList &found, int depth)
{
    // Only a non-empty "value" of an obscured control is gathered. The control's properties are
    // still searched for nested controls.
    if (obscures(control))
        if (const QString secret = control.getString("value"); !secret.isEmpty())
            found.append(secret);
    for (const auto &[key, value] : control.properties())
        collect(value, found, depth + 1);
}

void collect(const Value &value, QStringList &found, int depth)
{
    // Depth grows by one at each list, map and control, so stopping at 500 bounds the recursion;
    // deeper secrets go ungathered.
    if (depth > 500)
        return;
    if (value.isControl()) {
        if (const ControlPtr control = value.control())
            collect(*control, found, depth);
    } else if (value.isList()) {
        for (const Value &v : value.list())
            collect(v, found, depth + 1);
    } else if (value.isMap()) {
        for (const auto &[k, v] : value.map())
            collect(v, found, depth + 1);
    }
}

} // namespace

QString scrubbed(QString text, const Control *root, const QStringList &more)
{
    QStringList found = more;
    if (root)
        collect(*root, found, 0);
    found.removeAll(QString());
    // Longest first, so a secret that contains another is masked whole.
    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &secret : found)
        text.replace(secret, kMask);
    return text;
}

} // namespace secrets
