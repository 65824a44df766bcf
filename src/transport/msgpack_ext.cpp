/*
 * Converts the client's three extension types to and from their MessagePack payloads, which are
 * short ASCII texts, and holds the ISO 8601 date-time formatter and parser behind them.
 * VornMsgpackEncoder first picks a type code and then writes the payload for it: a wire date-time,
 * "h:m" for a time of day, or decimal microseconds for a duration. VornMsgpackDecoder does the
 * reverse from the type code and payload, throwing FormatError for a bad payload of a known type.
 * Dates are turned into day counts with integer civil-calendar arithmetic, so years outside four
 * digits and years before 1970 round-trip.
 */
#include "msgpack_codec.h"

#include "models/diagnostics.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <charconv>
#include <cstdio>

namespace {

// These values are the extension type codes on the wire; kUnknown marks a value the writer cannot
// represent.
enum ExtType { kUnknown = 0, kDateTime = 1, kTimeOfDay = 2, kDuration = 3 };

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts February 29 at the end of the year, so the
    // day-of-year formula needs no leap correction. For example, 1970-01-01 gives y=1969, era=4,
    // yoe=369, doy=306, doe=135080, and 4*146097+135080-719468 = 0.
    y -= m <= 2;
    // C++ division truncates toward zero; subtracting 399 first turns it into floor division for
    // negative years, so yoe stays in 0..399.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

void civilFromDays(qint64 z, qint64 &y, unsigned &m, unsigned &d)
{
    z += 719468;
    // The same floor adjustment for negative day counts, which are dates before 1970.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Finds the year within the 400-year era by removing the leap days counted so far in doe.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // Months 1 and 2 belong to the next calendar year because the internal year starts in March.
    y = qint64(yoe) + era * 400 + (m <= 2);
}

// This also works for negative years, since only a zero remainder is tested.
bool isLeap(qint64 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(qint64 y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1..12. parseIsoDateTime checks the month range before it calls this function.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

[[noreturn]] void badDate(QByteArrayView text)
{
    throw FormatError(QStringLiteral("Invalid date format: ") + QString::fromUtf8(text));
}

// A cursor over the text of a date-time.
struct Cursor {
    QByteArrayView s;
    qsizetype i = 0;
    bool atEnd() const { return i >= s.size(); }
    // Returning '\0' at the end lets accept and the comparisons fail without their own bounds
    // checks.
    char peek() const { return atEnd() ? '\0' : s[i]; }
    bool accept(char c)
    {
        if (peek() != c)
            return false;
        ++i;
        return true;
    }
    bool isDigit() const { return !atEnd() && s[i] >= '0' && s[i] <= '9'; }
    // Exactly n digits.
    bool digits(int n, int &out)
    {
        out = 0;
        for (int k = 0; k < n; ++k) {
            if (!isDigit())
                return false;
            // On failure some digits may already have been consumed; every caller then throws, so
            // the half-moved cursor is never used again.
            out = out * 10 + (s[i++] - '0');
        }
        return true;
    }
};

QByteArray decimalText(qint64 v)
{
    // 24 bytes hold any qint64: 19 digits plus a sign.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, res.ptr - buf);
}

// A whole decimal number, optionally signed; nothing else around it.
bool parseDecimal(QByteArrayView text, qint64 &out)
{
    const char *b = text.data(), *e = b + text.size();
    // from_chars accepts a leading '-' but not '+', so '+' is skipped here by hand.
    if (b != e && *b == '+')
        ++b;
    if (b == e)
        return false;
    const auto res = std::from_chars(b, e, out);
    // The whole text must be consumed, with no overflow: "12a", " 12" and "+" all fail.
    return res.ec == std::errc() && res.ptr == e;
}

} // namespace

QByteArray formatWireDateTime(const QDateTime &dateTime)
{
    const qint64 ms = dateTime.toMSecsSinceEpoch();
    // Division truncates toward zero, so a negative remainder borrows a day. For example, ms = -1
    // gives days = -1 and rest = 86399999, which formats as 1969-12-31T23:59:59.999.
    qint64 days = ms / 86400000, rest = ms % 86400000;
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    qint64 year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    const int msecOfDay = int(rest);
    char buf[64];
    // Years beyond four digits take the expanded, signed form so that they read back.
    const char *yearFormat = year >= 0 && year <= 9999 ? "%04lld" : (year < 0 ? "%07lld" : "+%06lld");
    // The width includes the sign, so year -1 becomes "-000001" and year 10000 becomes "+010000":
    // six digits after the sign, as the parser expects.
    int n = std::snprintf(buf, sizeof buf, yearFormat, static_cast<long long>(year));
    // For example, msecOfDay = 3723004 gives hour 1, minute 62 % 60 = 2, second 3723 % 60 = 3 and
    // milliseconds 4, written as "01:02:03.004".
    n += std::snprintf(buf + n, sizeof buf - size_t(n), "-%02u-%02uT%02d:%02d:%02d.%03d+00:00", month,
                       day, msecOfDay / 3600000, msecOfDay / 60000 % 60, msecOfDay / 1000 % 60,
                       msecOfDay % 1000);
    // The date-time type keeps milliseconds only, so the microsecond digits never apply here.
    return QByteArray(buf, n);
}

QDateTime parseIsoDateTime(QByteArrayView text)
{
    Cursor c{text};
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    qint64 year;
    // A signed year must have exactly six digits; an unsigned year must have exactly four.
    if (c.peek() == '+' || c.peek() == '-') {
        const bool negative = c.peek() == '-';
        ++c.i;
        if (!c.digits(6, y))
            badDate(text);
        year = negative ? -qint64(y) : y;
    } else {
        if (!c.digits(4, y))
            badDate(text);
        year = y;
    }
    // A '-' after the year selects the extended form, which then requires the second '-'.
    // "20240301" is read in the basic form.
    const bool extended = c.accept('-');
    if (!c.digits(2, mo) || (extended && !c.accept('-')) || !c.digits(2, d))
        badDate(text);
    // The day is checked against the real length of its month, so "2023-02-29" fails while
    // "2024-02-29" passes.
    if (mo < 1 || mo > 12 || d < 1 || unsigned(d) > daysInMonth(year, unsigned(mo)))
        badDate(text);

    qint64 micros = 0;
    bool hasZone = false;
    int offsetMinutes = 0;
    // A date with nothing after it stays at h = mi = sec = 0, which is midnight.
    if (!c.atEnd()) {
        if (!(c.accept('T') || c.accept('t') || c.accept(' ')))
            badDate(text);
        if (!c.digits(2, h))
            badDate(text);
        // Whether a colon follows the hour decides the style for minutes and seconds. A field that
        // is absent returns false, so "T09" and "T09:30" are both accepted; a separator without
        // two digits after it throws.
        const bool colons = c.peek() == ':';
        auto field = [&](int &out) {
            if (colons ? c.accept(':') : c.isDigit()) {
                if (!c.digits(2, out))
                    badDate(text);
                return true;
            }
            return false;
        };
        // A fraction is only read after seconds, with '.' or ','. "0.5" gives 500000 µs. Once
        // place reaches 0, digits beyond the sixth add nothing.
        if (field(mi) && field(sec) && (c.peek() == '.' || c.peek() == ',')) {
            ++c.i;
            if (!c.isDigit())
                badDate(text);
            int place = 100000;
            while (c.isDigit()) {
                micros += (c.s[c.i++] - '0') * place;
                place /= 10;
            }
        }
        // An hour of 24 and a leap second 60 are refused.
        if (h > 23 || mi > 59 || sec > 59)
            badDate(text);
        c.accept(' ');
        if (c.accept('Z') || c.accept('z')) {
            hasZone = true;
        } else if (c.peek() == '+' || c.peek() == '-') {
            // The offset may be written "+05:30", "+0530" or "+05".
            const int sign = c.peek() == '-' ? -1 : 1;
            ++c.i;
            int oh = 0, om = 0;
            if (!c.digits(2, oh))
                badDate(text);
            if (c.accept(':')) {
                if (!c.digits(2, om))
                    badDate(text);
            } else if (c.isDigit() && !c.digits(2, om)) {
                badDate(text);
            }
            if (oh > 23 || om > 59)
                badDate(text);
            hasZone = true;
            offsetMinutes = sign * (oh * 60 + om);
        }
        // Any text left after the zone is refused.
        if (!c.atEnd())
            badDate(text);
    }

    // Microseconds are truncated to milliseconds here.
    const qint64 msOfDay = ((h * 60LL + mi) * 60 + sec) * 1000 + micros / 1000;
    if (hasZone) {
        // The offset is subtracted to reach UTC: "10:00+02:00" becomes 08:00 UTC.
        const qint64 ms = daysFromCivil(year, unsigned(mo), unsigned(d)) * 86400000LL + msOfDay -
                          offsetMinutes * 60000LL;
        return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
    }
    const QDate date(int(year), mo, d);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(msOfDay));
    const QDateTime local(date, time, Qt::LocalTime);
    // The text is refused when Qt reports the local date-time as invalid.
    if (!local.isValid())
        badDate(text);
    return local;
}

int VornMsgpackEncoder::extTypeForObject(const Value &value)
{
    switch (value.type()) {
    // An invalid date-time maps to kUnknown, so encodeObject logs it and writes an empty payload.
    case Value::Type::DateTime: return value.dateTime().isValid() ? kDateTime : kUnknown;
    case Value::Type::TimeOfDay: return kTimeOfDay;
    case Value::Type::Duration: return kDuration;
    default: return kUnknown;
    }
}

QByteArray VornMsgpackEncoder::encodeObject(const Value &value)
{
    switch (extTypeForObject(value)) {
    case kDateTime: return formatWireDateTime(value.dateTime());
    case kTimeOfDay: {
        const TimeOfDay t = value.timeOfDay();
        // Fields are not padded, so 9:05 is written "9:5"; the decoder accepts this form.
        return decimalText(t.hour) + ':' + decimalText(t.minute);
    }
    case kDuration: return decimalText(value.duration().microseconds);
    default:
        VORN_DEBUG(QStringLiteral("VornMsgpackEncoder: unknown type: ") + value.typeName() +
                   QStringLiteral(": ") + value.toText());
        return QByteArray();
    }
}

Value VornMsgpackDecoder::decodeObject(int type, QByteArrayView payload)
{
    switch (type) {
    // A date-time payload without a zone decodes as local time, while the encoder always writes
    // "+00:00".
    case kDateTime: return Value(parseIsoDateTime(payload));
    case kTimeOfDay: {
        const qsizetype colon = payload.indexOf(':');
        qint64 hour = 0, minute = 0;
        if (colon < 0)
            throw FormatError(QStringLiteral("Invalid time of day: ") + QString::fromUtf8(payload));
        QByteArrayView rest = payload.sliced(colon + 1);
        // Text after a second colon is cut off and not checked: "09:30:15" gives 9:30.
        if (const qsizetype next = rest.indexOf(':'); next >= 0)
            rest = rest.first(next); // "h:m:..." keeps hour and minute
        if (!parseDecimal(payload.first(colon), hour) || !parseDecimal(rest, minute) || hour < 0 ||
            hour > 23 || minute < 0 || minute > 59)
            throw FormatError(QStringLiteral("Invalid time of day: ") + QString::fromUtf8(payload));
        return Value(TimeOfDay{int(hour), int(minute)});
    }
    case kDuration: {
        qint64 us = 0;
        if (!parseDecimal(payload, us))
            throw FormatError(QStringLiteral("Invalid duration: ") + QString::fromUtf8(payload));
        return Value(Duration{us});
    }
    // Unknown type codes, including negative ones, decode as nil instead of failing.
    default: return Value();
    }
}
