/*
 * Holds the window-free helpers the text controls share. A field's edit goes through format, which
 * checks the optional pattern filter on the raw text, then capitalizes while moving the caret,
 * then cuts the text to the length limit. The search bar uses its own capitalization rule instead.
 * The remaining helpers turn backend values into lists: autofill hint names matched against a
 * fixed table, autocomplete suggestions, and the indexes of suggestions that match the typed text.
 * Smaller helpers blend two colors, fill the counter template and look up icon glyphs by name.
 */
#include "controls/input/input_support.h"

#include "models/errors.h"

#include <algorithm>
#include <cstring>

namespace input {

QColor blendOver(QColor base, QColor over)
{
    // Each RGB channel is a linear mix weighted by over's alpha, and the result keeps the larger
    // alpha. For example, white base with black at 0.08 alpha gives 0.92 in each channel and alpha
    // 1.
    const qreal a = over.alphaF();
    return QColor::fromRgbF(float(base.redF() * (1 - a) + over.redF() * a),
                            float(base.greenF() * (1 - a) + over.greenF() * a),
                            float(base.blueF() * (1 - a) + over.blueF() * a),
                            float(std::max(base.alphaF(), over.alphaF())));
}

std::optional<InputFilter> parseInputFilter(const Value &value)
{
    if (!value.isMap())
        return std::nullopt;
    // A missing or non-string pattern gives no filter at all rather than an error.
    const Value source = value["regex_string"];
    if (!source.isString())
        return std::nullopt;
    QRegularExpression::PatternOptions options;
    if (value["multiline"].toBool(false))
        options |= QRegularExpression::MultilineOption;
    if (value["unicode"].toBool(false))
        options |= QRegularExpression::UseUnicodePropertiesOption;
    // case_sensitive defaults to true, so case-insensitive matching is used only when the map sets
    // it to false explicitly.
    if (!value["case_sensitive"].toBool(true))
        options |= QRegularExpression::CaseInsensitiveOption;
    if (value["dot_all"].toBool(false))
        options |= QRegularExpression::DotMatchesEverythingOption;
    InputFilter filter;
    filter.pattern = QRegularExpression(source.toString(), options);
    // The error message carries the pattern, Qt's error text and the character offset at which
    // compiling failed.
    if (!filter.pattern.isValid())
        throw VornError(QStringLiteral("input_filter: regex_string \"%1\" is not a valid pattern: %2 at offset %3")
                            .arg(source.toString(), filter.pattern.errorString())
                            .arg(filter.pattern.patternErrorOffset()));
    filter.allow = value["allow"].toBool(true);
    filter.replacement = value["replacement_string"].toString();
    return filter;
}

// Only Words can move the caret. Characters, None and Sentences keep the length, so the caller's
// caret stays valid as it is.
QString capitalize(const QString &text, TextCapitalization mode, int *caret)
{
    switch (mode) {
    case TextCapitalization::None:
        return text;
    case TextCapitalization::Characters:
        return text.toUpper();
    case TextCapitalization::Words: {
        // Runs of spaces collapse to one; the caret keeps its place among what remains.
        QString out;
        out.reserve(text.size());
        // Without a caret, newCaret starts at 0 and is never read back.
        int newCaret = caret ? *caret : 0;
        bool wordStart = true;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar ch = text.at(i);
            if (ch == u' ') {
                // A space is dropped only when the output already ends in one, so a single leading
                // space survives. Each dropped space that lay before the caret pulls the caret
                // back by one. For example, "ab  cd" with the caret at 6 becomes "Ab Cd" with the
                // caret at 5.
                if (!out.isEmpty() && out.back() == u' ') {
                    if (caret && i < *caret)
                        --newCaret;
                    continue;
                }
                out += ch;
                wordStart = true;
            } else {
                out += wordStart ? ch.toUpper() : ch;
                wordStart = false;
            }
        }
        if (caret)
            *caret = std::clamp(newCaret, 0, int(out.size()));
        return out;
    }
    case TextCapitalization::Sentences: {
        // Only the first non-space character of each piece is upper-cased, and the rest is left as
        // typed. For example, "hi. there" becomes "Hi. There". A piece that starts with a digit
        // stays unchanged.
        QStringList pieces = text.split(u'.');
        for (QString &piece : pieces) {
            for (qsizetype i = 0; i < piece.size(); ++i) {
                if (piece.at(i) != u' ') {
                    piece[i] = piece.at(i).toUpper();
                    break;
                }
            }
        }
        return pieces.join(u'.');
    }
    }
    return text;
}

QString capitalizeSearch(const QString &text, TextCapitalization mode)
{
    // Upper-cases the first character and lower-cases the rest, so "hELLO" becomes "Hello". An
    // empty piece is returned as is.
    auto firstUpRestLow = [](const QString &piece) {
        return piece.isEmpty() ? piece : piece.left(1).toUpper() + piece.mid(1).toLower();
    };
    switch (mode) {
    case TextCapitalization::Characters:
        return text.toUpper();
    case TextCapitalization::Words: {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        // Whitespace runs of any kind become one space on rejoining. For example, "hELLO   wORLD"
        // becomes "Hello World"; leading whitespace leaves an empty first piece, which turns into
        // a leading space.
        QStringList pieces = text.split(blanks);
        for (QString &p : pieces)
            p = firstUpRestLow(p);
        return pieces.join(u' ');
    }
    case TextCapitalization::Sentences: {
        // Pieces are cut only at a full stop followed by a space, so "a. b.c" gives "A. B.c".
        QStringList pieces = text.split(QStringLiteral(". "));
        for (QString &p : pieces)
            p = firstUpRestLow(p);
        return pieces.join(QStringLiteral(". "));
    }
    case TextCapitalization::None:
        break;
    }
    return text;
}

std::optional<Edit> format(const Edit &edit, const std::optional<InputFilter> &filter, TextCapitalization mode,
                           std::optional<qint64> maxLength)
{
    // The filter sees the text before capitalization or truncation. A refusal drops the whole edit
    // rather than trimming it.
    if (filter && !filter->accepts(edit.text))
        return std::nullopt;
    Edit out = edit;
    out.text = capitalize(edit.text, mode, &out.caret);
    // A negative limit is ignored. For example, "abcd" with the caret at 4 and a limit of 3
    // becomes "abc".
    if (maxLength && *maxLength >= 0 && out.text.size() > *maxLength)
        out.text.truncate(*maxLength);
    // Clamping after truncation keeps the caret inside the cut text; in the example above it moves
    // from 4 to 3.
    out.caret = std::clamp(out.caret, 0, int(out.text.size()));
    return out;
}

QString fillCounter(const QString &tpl, qsizetype length, std::optional<qint64> maxLength)
{
    QString out = tpl;
    out.replace(QLatin1String("{value_length}"), QString::number(length));
    out.replace(QLatin1String("{max_length}"), maxLength ? QString::number(*maxLength) : QStringLiteral("None"));
    // symbols_left is the plain difference, so it goes negative when the text is longer than the
    // maximum. For example, the template "{value_length}/{max_length}" with a length of 5 and a
    // maximum of 10 gives "5/10".
    out.replace(QLatin1String("{symbols_left}"),
                maxLength ? QString::number(*maxLength - length) : QStringLiteral("None"));
    return out;
}

QStringList autofillHints(const Value &value)
{
    static const char *const known[] = {
        "addressCity", "addressCityAndState", "addressState", "birthday", "birthdayDay", "birthdayMonth",
        "birthdayYear", "countryCode", "countryName", "creditCardExpirationDate", "creditCardExpirationDay",
        "creditCardExpirationMonth", "creditCardExpirationYear", "creditCardFamilyName", "creditCardGivenName",
        "creditCardMiddleName", "creditCardName", "creditCardNumber", "creditCardSecurityCode", "creditCardType",
        "email", "familyName", "fullStreetAddress", "gender", "givenName", "impp", "jobTitle", "language",
        "location", "middleInitial", "middleName", "name", "namePrefix", "nameSuffix", "newPassword",
        "newUsername", "nickname", "oneTimeCode", "organizationName", "password", "photo", "postalAddress",
        "postalAddressExtended", "postalAddressExtendedPostalCode", "postalCode", "streetAddressLevel1",
        "streetAddressLevel2", "streetAddressLevel3", "streetAddressLevel4", "streetAddressLine1",
        "streetAddressLine2", "streetAddressLine3", "sublocality", "telephoneNumber", "telephoneNumberAreaCode",
        "telephoneNumberCountryCode", "telephoneNumberDevice", "telephoneNumberExtension", "telephoneNumberLocal",
        "telephoneNumberLocalPrefix", "telephoneNumberLocalSuffix", "telephoneNumberNational",
        "transactionAmount", "transactionCurrency", "url", "username"};
    // A single string is treated as a one-item list, and any other kind of value gives no hints.
    const ValueList names = value.isList() ? value.list() : value.isString() ? ValueList{value} : ValueList{};
    QStringList out;
    for (const Value &name : names) {
        const QString text = name.toString();
        for (const char *hint : known) {
            // The output uses the table's spelling, so "EMAIL" yields "email". Repeated names are
            // kept as often as they appear.
            if (text.compare(QLatin1String(hint), Qt::CaseInsensitive) == 0) {
                out.append(QLatin1String(hint));
                break;
            }
        }
    }
    return out;
}

QList<Suggestion> parseSuggestions(const Value &value)
{
    QList<Suggestion> out;
    if (!value.isList())
        return out;
    // Nil becomes empty text, strings pass through unchanged, and other kinds are converted with
    // toText.
    auto text = [](const Value &v) { return v.isNil() ? QString() : v.isString() ? v.toString() : v.toText(); };
    for (const Value &item : value.list()) {
        QString key = text(item["key"]);
        QString val = text(item["value"]);
        if (key.isEmpty() && val.isEmpty())
            continue;
        // For example, {"key": "a"} gives the pair ("a", "a"), and {"value": "b"} gives ("b",
        // "b").
        out.append({key.isEmpty() ? val : key, val.isEmpty() ? key : val});
    }
    return out;
}

QList<int> matchingOptions(const QList<Suggestion> &suggestions, const QString &text)
{
    QList<int> out;
    // With "an" as the text, the keys "Banana" and "ANT" both match, and their indexes are
    // returned in list order.
    if (text.isEmpty())
        return out;
    for (int i = 0; i < suggestions.size(); ++i)
        if (suggestions[i].key.contains(text, Qt::CaseInsensitive))
            out.append(i);
    return out;
}

IconGlyph glyphNamed(bool cupertino, const char *name)
{
    for (const IconGlyph &g : cupertino ? cupertinoIcons() : materialIcons())
        if (std::strcmp(g.name, name) == 0)
            return g;
    // The search is linear, by exact name, in the chosen table. An unknown name still gives a
    // glyph that carries the name and a '?' character.
    return IconGlyph{name, U'?', 0, false};
}

} // namespace input
