/*
 * Strips a data-URL header or one slash at each end from text, and finds a byte pattern, where an
 * empty pattern matches at 0.
 */
#include "props/strings.h"

QString stripBase64DataHeader(const QString &text)
{
    if (!text.startsWith(u"data:"))
        return text;
    const qsizetype comma = text.indexOf(u',');
    return comma < 0 ? text : text.mid(comma + 1);
}

QString trimSymbol(const QString &text)
{
    QString out = text;
    if (out.startsWith(u'/'))
        out.remove(0, 1);
    if (out.endsWith(u'/'))
        out.chop(1);
    return out;
}

qsizetype arrayIndexOf(QByteArrayView bytes, QByteArrayView pattern)
{
    // An empty pattern is caught first so the result is 0 whatever the bytes are.
    if (pattern.isEmpty())
        return 0;
    return bytes.indexOf(pattern);
}
