#pragma once

// The style sheet of a Markdown document: text styles, paddings, decorations and alignments per
// element kind, block spacing and list indent. Starts from the defaults of the theme in effect;
// each key of a style sheet map replaces one entry (a text style replaces the default whole).

#include "models/value.h"
#include "props/decoration.h"
#include "props/text_style.h"

#include <QMarginsF>

#include <array>
#include <optional>

struct UiTheme;

struct MarkdownStyleSheet {
    TextStyle a, p, code, em, strong, del, blockquote, img, checkbox, listBullet, tableHead, tableBody;
    std::array<TextStyle, 6> h;
    std::array<QMarginsF, 6> hPadding;
    QMarginsF pPadding, listBulletPadding{0, 0, 4, 0}, tablePadding{0, 0, 0, 4}, tableCellsPadding{16, 8, 16, 8},
        blockquotePadding{8, 8, 8, 8}, codeblockPadding{8, 8, 8, 8};
    BoxDecoration tableCellsDecoration, blockquoteDecoration, codeblockDecoration, horizontalRuleDecoration;
    qreal blockSpacing = 8;
    qreal listIndent = 24;
    Qt::Alignment tableHeadAlign = Qt::AlignHCenter;
    // Wrap alignments: start, end, center, justify ("spaceBetween" and the like).
    Qt::Alignment blockquoteAlign = Qt::AlignLeft, codeblockAlign = Qt::AlignLeft, textAlign = Qt::AlignLeft,
                  orderedListAlign = Qt::AlignLeft, unorderedListAlign = Qt::AlignLeft;
    std::array<Qt::Alignment, 6> hAlign{Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft,
                                        Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft};
    QColor tableBorderColor; // always the theme's divider color
    bool operator==(const MarkdownStyleSheet &) const = default;
};

// The sheet of the theme with nothing replaced.
MarkdownStyleSheet defaultMarkdownStyleSheet(const UiTheme &theme);
// A style sheet map over the theme's defaults; null gives nothing (the caller's default applies).
// Raises TypeError for a value that is not a map.
std::optional<MarkdownStyleSheet> parseMarkdownStyleSheet(const Value &value, const UiTheme &theme,
                                                          const DecorationContext &context);

// A text style as CSS declarations of the rich text, over nothing.
QString cssOf(const TextStyle &style);
// A color as CSS (rgba when translucent).
QString cssColor(const QColor &color);
