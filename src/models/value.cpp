/*
 * Implements Value, a variant holding scalars, texts, bytes, times, controls and shared lists and
 * maps, and ValueMap, an insertion-ordered list of key–value pairs. Lists and maps sit behind
 * shared pointers; listRef and mapRef copy them when shared, so writing through one Value never
 * changes another. Equality and hashing agree across numbers: 2 and 2.0 compare equal and hash
 * alike, so they are one ValueMap key. ValueMap scans small maps and keeps a lazily built hash
 * index from 24 entries on. Removals drop the index, which is rebuilt at the next lookup.
 */
#include "value.h"

#include "errors.h"
#include "secrets.h"

#include <QHash>
#include <QTimeZone>

#include <charconv>
#include <cmath>

namespace {


// Shortest text that reads back as the same double; whole numbers keep a ".0".
QString doubleText(double d)
{
    // NaN and the infinities get fixed spellings before to_chars is reached.
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // to_chars without a precision gives the shortest text that reads back as the same double. For
    // example, 3.0 gives "3", shown as "3.0", while 1e21 gives "1e+21", which keeps its form.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    QString text = QString::fromLatin1(buf, int(res.ptr - buf));
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

// Hash of a double that matches the integer hash when the double is whole, since 2 == 2.0.
size_t numberHash(double d, size_t seed)
{
    // The 9.2e18 bound keeps the qint64 cast defined. Inside it, 2.0 hashes exactly like 2,
    // matching operator==.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
        return qHash(qint64(d), seed);
    return qHash(d, seed);
}

} // namespace

// Function-local statics built once and kept for the whole program, so references to them never
// dangle.
const ValueList &Value::emptyList()
{
    static const ValueList empty;
    return empty;
}

const ValueMap &Value::emptyMap()
{
    static const ValueMap empty;
    return empty;
}

Value::Value(const ValueList &list) : m_data(std::make_shared<ValueList>(list)) {}
Value::Value(ValueList &&list) : m_data(std::make_shared<ValueList>(std::move(list))) {}
Value::Value(const ValueMap &map) : m_data(std::make_shared<ValueMap>(map)) {}
Value::Value(ValueMap &&map) : m_data(std::make_shared<ValueMap>(std::move(map))) {}
// A null control leaves m_data default-constructed instead of storing an empty ControlPtr.
Value::Value(ControlPtr control)
{
    if (control)
        m_data = std::move(control);
}

// Each typed getter returns an empty or default result on a type mismatch and never throws.
QString Value::toString() const
{
    if (auto t = std::get_if<Text>(&m_data))
        return QString::fromUtf8(t->utf8);
    return {};
}

QByteArray Value::bytes() const
{
    if (auto b = std::get_if<Bytes>(&m_data))
        return b->data;
    return {};
}

ControlPtr Value::control() const
{
    if (auto c = std::get_if<ControlPtr>(&m_data))
        return *c;
    return {};
}

QDateTime Value::dateTime() const
{
    if (auto d = std::get_if<QDateTime>(&m_data))
        return *d;
    return {};
}

TimeOfDay Value::timeOfDay() const
{
    if (auto t = std::get_if<TimeOfDay>(&m_data))
        return *t;
    return {};
}

Duration Value::duration() const
{
    if (auto d = std::get_if<Duration>(&m_data))
        return *d;
    return {};
}

// Unlike the getters, this throws TypeError on a wrong type. When another Value shares the list,
// this one first gets its own copy, so the returned reference writes only here.
ValueList &Value::listRef()
{
    auto l = std::get_if<ListPtr>(&m_data);
    if (!l)
        throw TypeError(QStringLiteral("Expected a list, got ") + typeName());
    if (l->use_count() > 1)
        *l = std::make_shared<ValueList>(**l);
    return **l;
}

ValueMap &Value::mapRef()
{
    auto m = std::get_if<MapPtr>(&m_data);
    if (!m)
        throw TypeError(QStringLiteral("Expected a map, got ") + typeName());
    if (m->use_count() > 1)
        *m = std::make_shared<ValueMap>(**m);
    return **m;
}

// A non-map value or a missing key both give a default Value.
Value Value::operator[](QByteArrayView key) const
{
    if (auto m = std::get_if<MapPtr>(&m_data))
        return (*m)->value(key);
    return {};
}

QString Value::typeName(Type type)
{
    switch (type) {
    case Type::Nil: return QStringLiteral("nil");
    case Type::Bool: return QStringLiteral("bool");
    case Type::Int: return QStringLiteral("int");
    case Type::Double: return QStringLiteral("float");
    case Type::String: return QStringLiteral("text");
    case Type::Bytes: return QStringLiteral("bytes");
    case Type::List: return QStringLiteral("list");
    case Type::Map: return QStringLiteral("map");
    case Type::Control: return QStringLiteral("Control");
    case Type::DateTime: return QStringLiteral("datetime");
    case Type::TimeOfDay: return QStringLiteral("time");
    case Type::Duration: return QStringLiteral("duration");
    }
    return QStringLiteral("unknown");
}

QString Value::typeName() const { return typeName(type()); }

QString Value::toText() const
{
    QString out;
    appendText(out, false);
    return out;
}

// Only the outermost text prints bare; texts inside lists and maps are quoted. "a" prints as a,
// while ["a"] prints as ["a"].
void Value::appendText(QString &out, bool quoteStrings) const
{
    switch (type()) {
    case Type::Nil: out += QStringLiteral("null"); break;
    case Type::Bool: out += toBool() ? QStringLiteral("true") : QStringLiteral("false"); break;
    case Type::Int: out += QString::number(toInt()); break;
    case Type::Double: out += doubleText(std::get<double>(m_data)); break;
    case Type::String:
        if (quoteStrings)
            out += u'"' + toString() + u'"';
        else
            out += toString();
        break;
    case Type::Bytes: {
        const QByteArray b = bytes();
        out += u'[';
        for (qsizetype i = 0; i < b.size(); ++i) {
            if (i)
                out += QStringLiteral(", ");
            // Bytes print as a list of unsigned decimals: 0x0A, 0xFF gives [10, 255].
            out += QString::number(quint8(b[i]));
        }
        out += u']';
        break;
    }
    case Type::List: {
        out += u'[';
        bool first = true;
        for (const Value &v : list()) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            v.appendText(out, true);
        }
        out += u']';
        break;
    }
    case Type::Map: {
        out += u'{';
        bool first = true;
        // The map of an obscured field never shows its text.
        const bool secret = secrets::obscures(map());
        for (const auto &[k, v] : map()) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            k.appendText(out, true);
            out += QStringLiteral(": ");
            if (secret && k.utf8() == "value")
                out += u'"' + secrets::kMask + u'"';
            else
                v.appendText(out, true);
        }
        out += u'}';
        break;
    }
    case Type::Control: out += controlValueText(*control()); break;
    case Type::DateTime: out += dateTime().toString(Qt::ISODateWithMs); break;
    case Type::TimeOfDay: {
        const TimeOfDay t = timeOfDay();
        // Minutes are padded to two digits and hours are not, so 9 h 5 min prints as 9:05.
        out += QStringLiteral("%1:%2").arg(t.hour).arg(t.minute, 2, 10, QLatin1Char('0'));
        break;
    }
    case Type::Duration: out += QString::number(duration().microseconds) + QStringLiteral("us"); break;
    }
}

bool Value::operator==(const Value &other) const
{
    const Type a = type(), b = other.type();
    // Int and double compare as doubles, so 2 == 2.0; numberHash keeps the hash consistent with
    // this.
    if (a != b) {
        if ((a == Type::Int && b == Type::Double) || (a == Type::Double && b == Type::Int))
            return toDouble() == other.toDouble();
        return false;
    }
    switch (a) {
    case Type::Nil: return true;
    case Type::Bool: return toBool() == other.toBool();
    case Type::Int: return toInt() == other.toInt();
    case Type::Double: return std::get<double>(m_data) == std::get<double>(other.m_data);
    case Type::String: return std::get<Text>(m_data).utf8 == std::get<Text>(other.m_data).utf8;
    case Type::Bytes: return std::get<Bytes>(m_data).data == std::get<Bytes>(other.m_data).data;
    case Type::List: {
        const auto &x = std::get<ListPtr>(m_data), &y = std::get<ListPtr>(other.m_data);
        // Shared storage is equal at once, without comparing each element.
        return x == y || *x == *y;
    }
    case Type::Map: {
        const auto &x = std::get<MapPtr>(m_data), &y = std::get<MapPtr>(other.m_data);
        return x == y || *x == *y;
    }
    case Type::Control: {
        const auto &x = std::get<ControlPtr>(m_data), &y = std::get<ControlPtr>(other.m_data);
        return x == y || controlValueEquals(*x, *y);
    }
    case Type::DateTime: return dateTime() == other.dateTime();
    case Type::TimeOfDay: return timeOfDay() == other.timeOfDay();
    case Type::Duration: return duration() == other.duration();
    }
    return false;
}

size_t Value::hash(size_t seed) const
{
    switch (type()) {
    case Type::Nil: return qHash(0, seed);
    // Several types mix in their own constant, so equal raw values of different types, such as
    // true and 1, tend to hash apart.
    case Type::Bool: return qHash(toBool(), seed ^ 0x9e37);
    case Type::Int: return qHash(toInt(), seed);
    case Type::Double: return numberHash(std::get<double>(m_data), seed);
    case Type::String: return qHash(std::get<Text>(m_data).utf8, seed);
    case Type::Bytes: return qHash(std::get<Bytes>(m_data).data, seed ^ 0x5bd1);
    case Type::List: {
        size_t h = seed ^ 0x1f;
        // The hash depends on element order, as does list equality.
        for (const Value &v : list())
            h = h * 31 + v.hash(seed);
        return h;
    }
    case Type::Map: {
        size_t h = seed ^ 0x2f;
        // ValueMap equality compares entries in order, so this order-dependent hash agrees with
        // it.
        for (const auto &[k, v] : map())
            h = h * 31 + (k.hash(seed) ^ (v.hash(seed) * 7));
        return h;
    }
    case Type::Control: return controlValueHash(*control(), seed);
    case Type::DateTime: return qHash(dateTime().toMSecsSinceEpoch(), seed ^ 0x3f);
    case Type::TimeOfDay: return qHash(timeOfDay().hour * 60 + timeOfDay().minute, seed ^ 0x4f);
    case Type::Duration: return qHash(duration().microseconds, seed ^ 0x6f);
    }
    return seed;
}

// ---- ValueMap ----

namespace {
// Maps at least this large get a hash index; below it a scan is faster.
constexpr qsizetype kIndexThreshold = 24;
} // namespace

struct ValueMap::Index {
    // Maps each key to its position in m_entries.
    QHash<Value, qsizetype> positions;
};

ValueMap::ValueMap(std::initializer_list<Entry> entries)
{
    m_entries.reserve(qsizetype(entries.size()));
    for (const auto &e : entries)
        insert(e.first, e.second);
}

ValueMap::ValueMap() = default;
// Only the entries are copied; the copy builds its own index at its first large lookup.
ValueMap::ValueMap(const ValueMap &other) : m_entries(other.m_entries) {}
ValueMap::~ValueMap() = default;
// A move carries the index along, and its positions stay valid because the entries move with it.
ValueMap::ValueMap(ValueMap &&other) noexcept = default;
ValueMap &ValueMap::operator=(ValueMap &&other) noexcept = default;

ValueMap &ValueMap::operator=(const ValueMap &other)
{
    if (this != &other) {
        m_entries = other.m_entries;
        // The old index described the previous entries.
        dropIndex();
    }
    return *this;
}

void ValueMap::clear()
{
    m_entries.clear();
    dropIndex();
}

void ValueMap::dropIndex() const { m_index.reset(); }

// Builds the index on first use, even from a const method. Below 24 entries it returns null, and
// callers scan instead.
ValueMap::Index *ValueMap::index() const
{
    if (m_entries.size() < kIndexThreshold)
        return nullptr;
    if (!m_index) {
        m_index = std::make_unique<Index>();
        m_index->positions.reserve(m_entries.size());
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            m_index->positions.insert(m_entries[i].first, i);
    }
    return m_index.get();
}

qsizetype ValueMap::indexOf(const Value &key) const
{
    if (Index *idx = index())
        return idx->positions.value(key, -1);
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first == key)
            return i;
    return -1;
}

// Small maps compare text keys without building a Value, and only text keys match. Large maps
// build a Value so the index can be used.
qsizetype ValueMap::indexOf(QByteArrayView textKey) const
{
    if (m_entries.size() >= kIndexThreshold)
        return indexOf(Value::fromUtf8(textKey.toByteArray()));
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Value &k = m_entries[i].first;
        if (k.isString() && k.utf8() == textKey)
            return i;
    }
    return -1;
}

const Value *ValueMap::find(const Value &key) const
{
    const qsizetype i = indexOf(key);
    return i < 0 ? nullptr : &m_entries[i].second;
}

const Value *ValueMap::find(QByteArrayView textKey) const
{
    const qsizetype i = indexOf(textKey);
    return i < 0 ? nullptr : &m_entries[i].second;
}

Value *ValueMap::find(const Value &key)
{
    const qsizetype i = indexOf(key);
    return i < 0 ? nullptr : &m_entries[i].second;
}

Value *ValueMap::find(QByteArrayView textKey)
{
    const qsizetype i = indexOf(textKey);
    return i < 0 ? nullptr : &m_entries[i].second;
}

Value ValueMap::value(const Value &key) const
{
    const Value *v = find(key);
    return v ? *v : Value();
}

Value ValueMap::value(QByteArrayView textKey) const
{
    const Value *v = find(textKey);
    return v ? *v : Value();
}

// An existing key keeps its position and gets the new value; a new key goes to the end.
void ValueMap::insert(const Value &key, Value value)
{
    if (Value *existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    append(Value(key), std::move(value));
}

// Does not check for an existing key; callers decide that. A live index gets the new position
// added rather than being dropped.
void ValueMap::append(const Value &key, const Value &value)
{
    if (m_index)
        m_index->positions.insert(key, m_entries.size());
    m_entries.emplace_back(key, value);
}

void ValueMap::append(Value &&key, Value &&value)
{
    if (m_index)
        m_index->positions.insert(key, m_entries.size());
    m_entries.emplace_back(std::move(key), std::move(value));
}

// A missing key is appended with a nil value, and a reference to it is returned.
Value &ValueMap::operator[](const Value &key)
{
    const qsizetype i = indexOf(key);
    if (i >= 0)
        return m_entries[i].second;
    append(key, Value());
    return m_entries.last().second;
}

bool ValueMap::remove(const Value &key)
{
    const qsizetype i = indexOf(key);
    if (i < 0)
        return false;
    // Removal shifts every later position, so the index is dropped and rebuilt at the next lookup
    // on a large map.
    m_entries.remove(i);
    dropIndex();
    return true;
}

Value ValueMap::take(const Value &key)
{
    const qsizetype i = indexOf(key);
    if (i < 0)
        return {};
    // The value is moved out before the entry is erased, so it is not copied.
    Value v = std::move(m_entries[i].second);
    m_entries.remove(i);
    dropIndex();
    return v;
}

// Equality depends on order: {a: 1, b: 2} differs from {b: 2, a: 1}.
bool ValueMap::operator==(const ValueMap &other) const { return m_entries == other.m_entries; }
