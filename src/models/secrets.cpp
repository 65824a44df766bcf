#include "models/secrets.h"

#include "models/control.h"

namespace secrets {

bool obscures(const ValueMap &props)
{
    const Value *password = props.find("password");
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
        return masked(Value(value.control()->toMap()));
    default:
        return value;
    }
}

} // namespace secrets
