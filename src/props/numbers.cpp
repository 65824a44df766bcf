/*
 * Converts raw property values to doubles, integers and bools. The two readers check a strict
 * decimal shape by hand and only then let Qt convert, so text such as "0x10" or "1e" reads as
 * nothing. The parse functions choose by value type. Other values go through their text form, and
 * the caller's default is returned when that form does not read.
 */
#include "props/numbers.h"

#include <cmath>
#include <limits>

QString valueText(const Value &value)
{
    return value.isString() ? value.toString() : value.toText();
}

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

std::optional<double> readDecimalDouble(QStringView text)
{
    // Trimming first makes "  2.5 " read as 2.5; empty or blank text gives nothing.
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        ++i;
    }
    const QStringView rest = text.mid(i);
    // Only unsigned "NaN" is accepted, because the i == 0 test rejects "+NaN" and "-NaN".
    // "-Infinity" does read, as negative infinity.
    if (rest == u"NaN" && i == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (rest == u"Infinity")
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    // Validate the shape ourselves: the C library would also take hex floats, "inf" and "nan".
    qsizetype intDigits = 0, fracDigits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++intDigits;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++fracDigits;
        }
    }
    // A lone "." or a bare sign has no digits and is rejected; ".5" and "5." both pass.
    if (intDigits + fracDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype expDigits = 0;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++expDigits;
        }
        // "1e" and "1e+" have no exponent digits and are rejected.
        if (expDigits == 0)
            return std::nullopt;
    }
    // Anything left after the number, as in "1.5px", rejects the whole text.
    if (i != text.size())
        return std::nullopt;
    // Qt's conversion ignores the process locale (strtod would not); the shape is already
    // checked, so an out-of-range result (infinity, or zero) stands as it is.
    bool inRange = false;
    return text.toDouble(&inRange);
}

std::optional<qint64> readDecimalInt(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (text[0] == u'+' || text[0] == u'-')
        ++i;
    // A bare "+" or "-" has no digits.
    if (i == text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j)
        if (!isDigit(text[j]))
            return std::nullopt;
    bool ok = false;
    // The digits are already checked, so ok is false only on overflow: "9223372036854775807"
    // reads, "9223372036854775808" does not.
    const qint64 n = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt; // out of 64-bit range
    return n;
}

std::optional<double> parseDouble(const Value &value, std::optional<double> def)
{
    switch (value.type()) {
    case Value::Type::Double: return value.toDouble();
    case Value::Type::Nil: return def;
    case Value::Type::Int: return double(value.toInt());
    case Value::Type::String:
        // Only strings reach the "inf" test. "Infinity" and "-Infinity" are read later by
        // readDecimalDouble.
        if (value.toString().compare(u"inf", Qt::CaseInsensitive) == 0)
            return std::numeric_limits<double>::infinity();
        break;
    default: break;
    }
    // Strings and any other type end here. For example, the string "3" reads as 3.0, and the
    // string "abc" gives def.
    if (auto d = readDecimalDouble(valueText(value)))
        return d;
    return def;
}

double parseDouble(const Value &value, double def)
{
    // Dereferencing is sound: every path of the optional overload returns either a value or def,
    // and def is always set here.
    return *parseDouble(value, std::optional<double>(def));
}

std::optional<qint64> parseInt(const Value &value, std::optional<qint64> def)
{
    switch (value.type()) {
    case Value::Type::Int: return value.toInt();
    case Value::Type::Nil: return def;
    case Value::Type::Double: return def; // the text form of a double always has a point or exponent
    default: break;
    }
    if (auto n = readDecimalInt(valueText(value)))
        return n;
    return def;
}

qint64 parseInt(const Value &value, qint64 def)
{
    return *parseInt(value, std::optional<qint64>(def));
}

std::optional<bool> parseBool(const Value &value, std::optional<bool> def)
{
    if (value.isBool())
        return value.toBool();
    if (value.isNil())
        return def;
    // Any non-null value that is not a bool gives true or false, never def. For example, the
    // string "yes" reads as false.
    return valueText(value).compare(u"true", Qt::CaseInsensitive) == 0;
}

bool parseBool(const Value &value, bool def)
{
    return *parseBool(value, std::optional<bool>(def));
}
