/*
 * Builds the text that assistive tools read for a control. It walks the control and its visible
 * child controls depth first in property order, gathers labels and shown texts, and joins the
 * non-empty ones with spaces.
 */
#include "framework/spoken_text.h"

#include "models/control.h"

#include <QStringList>

namespace accessibility {

namespace {

constexpr int kMaxDepth = 5;

void collect(const Control &c, int depth, QStringList &parts)
{
    // An explicit semantics label stands for the whole subtree: no other text of this control or
    // of its children is added.
    if (c.get("semantics_label").isString()) {
        parts.append(c.getString("semantics_label"));
        return;
    }
    if (c.type() == QLatin1String("Text") && c.get("value").isString())
        parts.append(c.getString("value"));
    for (const char *key : {"text", "label", "title"}) {
        if (c.get(key).isString())
            parts.append(c.getString(key));
    }
    // A control five levels below the start still adds its own texts, but its children are not
    // visited.
    if (depth >= kMaxDepth)
        return;
    auto visit = [&](const Value &v) {
        const ControlPtr kid = Control::unwrapComponent(v.control());
        if (kid && kid->visible())
            collect(*kid, depth + 1, parts);
    };
    for (const auto &[key, value] : c.properties()) {
        if (value.isList()) {
            for (const Value &v : value.list())
                visit(v);
        } else {
            visit(value);
        }
    }
}

} // namespace

QString spokenText(const Control &control)
{
    QStringList parts;
    collect(control, 0, parts);
    // Empty texts are dropped so the join leaves no doubled spaces.
    parts.removeAll(QString());
    return parts.join(u' ');
}

} // namespace accessibility
