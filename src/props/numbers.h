#pragma once

// Numbers and booleans from raw property values. These never raise: a value that does not read
// gives the caller's default.

#include "models/value.h"

#include <QStringView>

#include <optional>

// Text form of a raw value as the number and bool grammars see it: texts as they are, other
// values as Value::toText() prints them.
QString valueText(const Value &value);

// Decimal floating-point text: optional sign, digits with an optional fraction, optional
// exponent; also "NaN" and "Infinity" with an optional sign. Surrounding white space is ignored.
std::optional<double> readDecimalDouble(QStringView text);
// Decimal integer text with an optional sign, within 64 bits. Surrounding white space is ignored.
std::optional<qint64> readDecimalInt(QStringView text);

// A double as is; the text "inf" (any case) as +infinity; null as def; an integer widened;
// anything else through its text form, def when that does not read.
std::optional<double> parseDouble(const Value &value, std::optional<double> def = std::nullopt);
double parseDouble(const Value &value, double def);

// An integer as is; null as def; anything else through its text form (so 3.0 never reads).
std::optional<qint64> parseInt(const Value &value, std::optional<qint64> def = std::nullopt);
qint64 parseInt(const Value &value, qint64 def);

// A bool as is; null as def; anything else is true exactly when its text form is "true" in any case.
std::optional<bool> parseBool(const Value &value, std::optional<bool> def = std::nullopt);
bool parseBool(const Value &value, bool def);
