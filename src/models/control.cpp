#include "control.h"

namespace {

Value toPlain(const Value &v)
{
    if (v.isControl())
        return Value(v.control()->toMap());
    if (v.isList() && !v.list().isEmpty() && v.list().first().isControl()) {
        ValueList out;
        out.reserve(v.list().size());
        for (const Value &e : v.list())
            out.append(e.isControl() ? Value(e.control()->toMap()) : e);
        return Value(std::move(out));
    }
    return v;
}

} // namespace

ValueMap Control::toMap() const
{
    ValueMap out;
    out.reserve(m_properties.size());
    for (const auto &[k, v] : m_properties)
        if (!v.isNil())
            out.append(k, toPlain(v));
    return out;
}

bool Control::operator==(const Control &other) const
{
    return m_id == other.m_id && m_type == other.m_type && m_properties == other.m_properties;
}

size_t Control::hash(size_t seed) const
{
    return qHash(m_id, seed) ^ (qHash(m_type, seed) * 31) ^ (Value(m_properties).hash(seed) * 131);
}

bool controlValueEquals(const Control &a, const Control &b) { return a == b; }
size_t controlValueHash(const Control &control, size_t seed) { return control.hash(seed); }
QString controlValueText(const Control &control) { return Value(control.toMap()).toText(); }
