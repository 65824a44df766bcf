#pragma once

// Small text and byte helpers of the asset and image code.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// What follows the first comma when the text starts with "data:" and has a comma; else the text.
QString stripBase64DataHeader(const QString &text);
// Removes one leading "/" and then one trailing "/".
QString trimSymbol(const QString &text);
// Index of the first occurrence of pattern in bytes, -1 if none; an empty pattern gives 0.
qsizetype arrayIndexOf(QByteArrayView bytes, QByteArrayView pattern);
