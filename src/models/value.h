#pragma once

// The one value type of the wire and of the property maps.
//
// Scalars live inline; texts and byte arrays are UTF-8 / raw QByteArrays (the decoder hands
// out views that share its receive buffer, so nothing is copied); lists and maps are shared
// with copy-on-write, so a copy of a property value never sees later changes of the tree.
// Maps keep insertion order (the wire and property merges depend on it) and accept keys of
// any type, as MessagePack does.

#include <limits>
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <variant>

class Control;
using ControlPtr = std::shared_ptr<Control>;

// A time of day as the wire carries it: hour and minute only.
struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    bool operator==(const TimeOfDay &) const = default;
};

// A signed span of time in microseconds.
struct Duration {
    qint64 microseconds = 0;
    // Saturating: a count beyond what microseconds hold gives the largest (or smallest) span.
    static constexpr Duration fromMilliseconds(qint64 ms) { return {saturated(ms, 1000)}; }
    static constexpr Duration fromSeconds(qint64 s) { return {saturated(s, 1000000)}; }
    constexpr qint64 milliseconds() const { return microseconds / 1000; }
    bool operator==(const Duration &) const = default;
    auto operator<=>(const Duration &) const = default;

private:
    static constexpr qint64 saturated(qint64 count, qint64 unit)
    {
        if (count > std::numeric_limits<qint64>::max() / unit)
            return std::numeric_limits<qint64>::max();
        if (count < std::numeric_limits<qint64>::min() / unit)
            return std::numeric_limits<qint64>::min();
        return count * unit;
    }
};

class Value;
class ValueMap;
using ValueList = QList<Value>;

class Value {
public:
    enum class Type : quint8 {
        Nil,
        Bool,
        Int,
        Double,
        String,
        Bytes,
        List,
        Map,
        Control,
        DateTime,
        TimeOfDay,
        Duration,
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_data(b) {}
    Value(int i) : m_data(qint64(i)) {}
    Value(unsigned i) : m_data(qint64(i)) {}
    Value(long i) : m_data(qint64(i)) {}
    Value(long long i) : m_data(qint64(i)) {}
    // Unsigned 64-bit values above INT64_MAX wrap, as they do on the wire's int64 model.
    Value(unsigned long i) : m_data(qint64(i)) {}
    Value(unsigned long long i) : m_data(qint64(i)) {}
    Value(double d) : m_data(d) {}
    Value(const char *utf8) : m_data(Text{QByteArray(utf8)}) {}
    Value(const QString &text) : m_data(Text{text.toUtf8()}) {}
    Value(QLatin1StringView text) : m_data(Text{QByteArray(text.data(), text.size())}) {}
    Value(const ValueList &list);
    Value(ValueList &&list);
    Value(const ValueMap &map);
    Value(ValueMap &&map);
    Value(ControlPtr control);
    Value(const QDateTime &dateTime) : m_data(dateTime) {}
    Value(TimeOfDay time) : m_data(time) {}
    Value(Duration duration) : m_data(duration) {}

    // A text whose bytes are already UTF-8 (no conversion, may share the array).
    static Value fromUtf8(QByteArray utf8) { Value v; v.m_data = Text{std::move(utf8)}; return v; }
    static Value fromBytes(QByteArray bytes) { Value v; v.m_data = Bytes{std::move(bytes)}; return v; }

    Type type() const { return Type(m_data.index()); }
    bool isNil() const { return type() == Type::Nil; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInt() const { return type() == Type::Int; }
    bool isDouble() const { return type() == Type::Double; }
    bool isNumber() const { return isInt() || isDouble(); }
    bool isString() const { return type() == Type::String; }
    bool isBytes() const { return type() == Type::Bytes; }
    bool isList() const { return type() == Type::List; }
    bool isMap() const { return type() == Type::Map; }
    bool isControl() const { return type() == Type::Control; }
    bool isDateTime() const { return type() == Type::DateTime; }
    bool isTimeOfDay() const { return type() == Type::TimeOfDay; }
    bool isDuration() const { return type() == Type::Duration; }

    // Typed reads. Each gives its default when the value has another type; use the
    // is*() tests or the grammars when the difference matters.
    bool toBool(bool def = false) const;
    qint64 toInt(qint64 def = 0) const;       // doubles are not converted
    double toDouble(double def = 0) const;    // integers are converted
    QString toString() const;                 // the text, or an empty string for a non-text
    QByteArrayView utf8() const;              // the text's bytes, or empty
    QByteArray bytes() const;                 // a byte array's content, or empty
    ControlPtr control() const;               // the control, or null
    QDateTime dateTime() const;
    TimeOfDay timeOfDay() const;
    Duration duration() const;

    // The list or map itself. The const forms give an empty container for other types;
    // the mutable forms require the type (they detach a shared container first).
    const ValueList &list() const;
    const ValueMap &map() const;
    ValueList &listRef();
    ValueMap &mapRef();

    // Shorthands for maps with text keys: nil when this is no map or the key is absent.
    Value operator[](QByteArrayView key) const;
    Value operator[](const char *key) const { return (*this)[QByteArrayView(key)]; }
    Value operator[](const QString &key) const { return (*this)[QByteArrayView(key.toUtf8())]; }

    // Type name used in error texts: "nil", "bool", "int", "float", "text", "bytes", "list",
    // "map", "Control", "datetime", "time", "duration".
    QString typeName() const;
    static QString typeName(Type type);

    // Readable form for diagnostics and error texts: texts as they are at the top level,
    // quoted inside lists and maps; maps as {key: value, ...}; lists as [a, b].
    QString toText() const;

    // Integers and floats compare by numeric value (2 == 2.0); everything else by type and
    // content, maps in order, controls deeply.
    bool operator==(const Value &other) const;
    bool operator!=(const Value &other) const { return !(*this == other); }
    size_t hash(size_t seed = 0) const;

private:
    static const ValueList &emptyList();
    static const ValueMap &emptyMap();

    struct Text {
        QByteArray utf8;
    };
    struct Bytes {
        QByteArray data;
    };
    using ListPtr = std::shared_ptr<ValueList>;
    using MapPtr = std::shared_ptr<ValueMap>;

    void appendText(QString &out, bool quoteStrings) const;

    std::variant<std::monostate, bool, qint64, double, Text, Bytes, ListPtr, MapPtr, ControlPtr,
                 QDateTime, TimeOfDay, Duration>
        m_data;
};

inline size_t qHash(const Value &value, size_t seed = 0) { return value.hash(seed); }

// Insertion-ordered map with keys of any type. Lookups by text key compare UTF-8 bytes;
// small maps (the usual property map) are scanned, large ones get a hash index on demand.
class ValueMap {
public:
    using Entry = std::pair<Value, Value>;
    using const_iterator = QList<Entry>::const_iterator;
    using iterator = QList<Entry>::iterator;

    ValueMap();
    ValueMap(std::initializer_list<Entry> entries);
    ValueMap(const ValueMap &other);
    ValueMap(ValueMap &&other) noexcept;
    ValueMap &operator=(const ValueMap &other);
    ValueMap &operator=(ValueMap &&other) noexcept;
    ~ValueMap();

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    void reserve(qsizetype n) { m_entries.reserve(n); }
    void clear();

    const_iterator begin() const { return m_entries.cbegin(); }
    const_iterator end() const { return m_entries.cend(); }
    // Values may be changed through these; keys must not be.
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const Entry &at(qsizetype i) const { return m_entries.at(i); }

    qsizetype indexOf(const Value &key) const;
    qsizetype indexOf(QByteArrayView textKey) const;
    bool contains(const Value &key) const { return indexOf(key) >= 0; }
    bool contains(QByteArrayView textKey) const { return indexOf(textKey) >= 0; }
    bool contains(const char *textKey) const { return contains(QByteArrayView(textKey)); }

    // Pointer to the stored value, or null when absent.
    const Value *find(const Value &key) const;
    const Value *find(QByteArrayView textKey) const;
    const Value *find(const char *textKey) const { return find(QByteArrayView(textKey)); }
    Value *find(const Value &key);
    Value *find(QByteArrayView textKey);
    Value *find(const char *textKey) { return find(QByteArrayView(textKey)); }

    // The stored value, or nil.
    Value value(const Value &key) const;
    Value value(QByteArrayView textKey) const;
    Value value(const char *textKey) const { return value(QByteArrayView(textKey)); }
    Value value(const QString &textKey) const { return value(Value(textKey)); }

    // Replaces the value of an existing key in place (its position stays) or appends.
    void insert(const Value &key, Value value);
    // Appends without looking for the key first; for builders that know keys are new.
    // The rvalue form moves both straight into place (the decoder's hot path).
    void append(const Value &key, const Value &value);
    void append(Value &&key, Value &&value);
    // The stored value for the key, appended as nil when absent.
    Value &operator[](const Value &key);

    bool remove(const Value &key);
    Value take(const Value &key);

    bool operator==(const ValueMap &other) const;
    bool operator!=(const ValueMap &other) const { return !(*this == other); }

private:
    struct Index;
    Index *index() const;
    void dropIndex() const;

    QList<Entry> m_entries;
    mutable std::unique_ptr<Index> m_index;
};

// Hooks the control tree provides so that values holding controls compare, hash and print
// deeply without this header knowing the control class.
bool controlValueEquals(const Control &a, const Control &b);
size_t controlValueHash(const Control &control, size_t seed);
QString controlValueText(const Control &control);

// The hot reads are inline: the codec and the tree call them for every value they touch.
inline bool Value::toBool(bool def) const
{
    if (auto b = std::get_if<bool>(&m_data))
        return *b;
    return def;
}

inline qint64 Value::toInt(qint64 def) const
{
    if (auto i = std::get_if<qint64>(&m_data))
        return *i;
    return def;
}

inline double Value::toDouble(double def) const
{
    if (auto d = std::get_if<double>(&m_data))
        return *d;
    if (auto i = std::get_if<qint64>(&m_data))
        return double(*i);
    return def;
}

inline QByteArrayView Value::utf8() const
{
    if (auto t = std::get_if<Text>(&m_data))
        return t->utf8;
    return {};
}

inline const ValueList &Value::list() const
{
    if (auto l = std::get_if<ListPtr>(&m_data))
        return **l;
    return emptyList();
}

inline const ValueMap &Value::map() const
{
    if (auto m = std::get_if<MapPtr>(&m_data))
        return **m;
    return emptyMap();
}
