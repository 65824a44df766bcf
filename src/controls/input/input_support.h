#pragma once

// What the text controls share and what can be checked without a window: the formatters (the
// pattern filter, capitalization, the length limit), the counter template, autofill hint names,
// the search bar's own capitalization and the autocomplete's suggestions and options.

#include "models/value.h"
#include "props/enums.h"
#include "props/icons.h"

#include <QColor>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

class Control;

namespace input {

// over laid on base by its alpha (a state layer on a surface).
QColor blendOver(QColor base, QColor over);

// "input_filter": an edit is accepted when the pattern is found anywhere in the new text.
// "allow" and "replacement_string" are kept but take no part in the test.
struct InputFilter {
    QRegularExpression pattern;
    bool allow = true;
    QString replacement;
    bool accepts(const QString &text) const { return pattern.match(text).hasMatch(); }
};
// Nothing unless a map with a "regex_string"; a pattern that does not compile raises
// VornError naming the property and the pattern's fault.
std::optional<InputFilter> parseInputFilter(const Value &value);

// The capitalization formatter: characters upper-cases all; words collapses runs of spaces and
// upper-cases the first letter of each word; sentences upper-cases the first non-space letter
// of each piece between full stops. The caret (an offset into text) follows the text it stood
// after and stays within the result.
QString capitalize(const QString &text, TextCapitalization mode, int *caret = nullptr);

// The search bar's own rule: words and sentences also lower-case the rest of each piece.
QString capitalizeSearch(const QString &text, TextCapitalization mode);

// One user edit through the field's formatters: the filter (refusing gives nothing),
// capitalization, then the length limit (the text is cut to maxLength characters).
struct Edit {
    QString text;
    int caret = 0;
};
std::optional<Edit> format(const Edit &edit, const std::optional<InputFilter> &filter, TextCapitalization mode,
                           std::optional<qint64> maxLength);

// The counter template: "{value_length}", "{max_length}" and "{symbols_left}" filled in ("None"
// where there is no maximum).
QString fillCounter(const QString &tpl, qsizetype length, std::optional<qint64> maxLength);

// "autofill_hints": one name or a list; each is matched without regard to case with the known
// hint names and given as spelled there; unknown names are dropped.
QStringList autofillHints(const Value &value);

// Autocomplete suggestions: items whose key and value are both missing or empty are skipped; a
// missing key takes the value and a missing value the key; anything but a list gives none.
struct Suggestion {
    QString key;
    QString value;
    bool operator==(const Suggestion &) const = default;
    ValueMap toMap() const { return ValueMap{{"key", key}, {"value", value}}; }
};
QList<Suggestion> parseSuggestions(const Value &value);
// Indexes of the suggestions whose key contains the text (case-insensitively), in list order;
// none for an empty text.
QList<int> matchingOptions(const QList<Suggestion> &suggestions, const QString &text);

// A glyph of the built-in icon tables by name (the fields' eye, clear and search marks).
IconGlyph glyphNamed(bool cupertino, const char *name);

} // namespace input
