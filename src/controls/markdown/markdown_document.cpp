/*
 * Turns Markdown source into the blocks the Markdown control shows: md4c's callbacks drive a
 * Renderer that writes Qt rich-text HTML styled by the style sheet, while code blocks, rules and
 * images outside tables become blocks of their own. The renderer keeps a stack of open elements
 * (blocks and spans); when a block of its own kind comes up, or a top-level run grows long, flush
 * closes every open element into a text block and starts the next run by reopening them, so a
 * quote or list split around a code block goes on after it. Links are numbered into the document's
 * link list and written as "link:N" addresses.
 */
#include "controls/markdown/markdown_document.h"

#include <md4c.h>

#include <QTextDocumentFragment>

namespace {

QString attribute(const MD_ATTRIBUTE &a)
{
    // A null or empty attribute gives an empty string.
    if (!a.text || a.size == 0)
        return {};
    const QString raw = QString::fromUtf8(a.text, int(a.size));
    // Entities inside attributes (&amp; in an address) are decoded by the rich text reader.
    return raw.contains(QLatin1Char('&')) ? QTextDocumentFragment::fromHtml(raw).toPlainText() : raw;
}

// Checked in this order, so a value with several bits takes the first match; left alignment writes
// nothing and keeps the default.
QString alignAttribute(Qt::Alignment align)
{
    if (align & Qt::AlignHCenter)
        return QStringLiteral(" align=\"center\"");
    if (align & Qt::AlignRight)
        return QStringLiteral(" align=\"right\"");
    if (align & Qt::AlignJustify)
        return QStringLiteral(" align=\"justify\"");
    return {};
}

// One decimal always: px(8) gives "8.0px".
QString px(qreal v) { return QString::number(v, 'f', 1) + QStringLiteral("px"); }

constexpr qsizetype kLongRun = 2000; // characters of rich text

// Used for one parse: s and o are references, so the sheet and options must outlive run.
class Renderer {
public:
    Renderer(const MarkdownStyleSheet &sheet, const MarkdownOptions &options) : s(sheet), o(options) {}

    MarkdownDocument run(const QString &source)
    {
        const QByteArray utf8 = source.toUtf8();
        MD_PARSER parser{};
        // GitHubWeb and GitHubFlavored parse alike here; None only turns off raw HTML.
        switch (o.extensions) {
        case MarkdownExtensions::None:
            parser.flags = MD_FLAG_NOHTML;
            break;
        case MarkdownExtensions::CommonMark:
            parser.flags = MD_DIALECT_COMMONMARK;
            break;
        case MarkdownExtensions::GitHubWeb:
        case MarkdownExtensions::GitHubFlavored:
            parser.flags = MD_DIALECT_GITHUB;
            break;
        }
        // md4c takes plain function pointers, so these captureless lambdas cast the userdata
        // argument back to this Renderer.
        parser.enter_block = [](MD_BLOCKTYPE t, void *d, void *self) { return static_cast<Renderer *>(self)->enterBlock(t, d); };
        parser.leave_block = [](MD_BLOCKTYPE t, void *d, void *self) { return static_cast<Renderer *>(self)->leaveBlock(t, d); };
        parser.enter_span = [](MD_SPANTYPE t, void *d, void *self) { return static_cast<Renderer *>(self)->enterSpan(t, d); };
        parser.leave_span = [](MD_SPANTYPE t, void *d, void *self) { return static_cast<Renderer *>(self)->leaveSpan(t, d); };
        parser.text = [](MD_TEXTTYPE t, const MD_CHAR *text, MD_SIZE size, void *self) {
            return static_cast<Renderer *>(self)->text(t, QString::fromUtf8(text, int(size)));
        };
        md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, this);
        // Ends the last run, which no block of its own follows.
        flush();
        return std::move(m_doc);
    }

private:
    // An open element of the rich text: how it is closed before a block of its own view, and
    // how it goes on after it.
    struct Open {
        MD_BLOCKTYPE block = MD_BLOCK_DOC;
        // reopen is what the element becomes at the start of the next run: its own tag by default,
        // an unstyled tag for lists and items.
        QString close, reopen;
        qreal indent = 0;
        bool list = false;
        bool written = true; // a list's tag waits for its first item (to know a task list)
        QString pendingTag;
        bool tasks = false;  // a task list: its items are paragraphs with their check boxes
    };

    void open(MD_BLOCKTYPE block, const QString &tag, const QString &close, qreal indent = 0, const QString &reopen = {})
    {
        m_html += tag;
        m_open.append({block, close, reopen.isNull() ? tag : reopen, indent});
    }
    // Pops the innermost element; one whose tag was never written adds no closing tag, and a task
    // list's close is empty.
    void close()
    {
        const Open top = m_open.takeLast();
        if (top.written)
            m_html += top.close;
    }
    // A code block in a quote in a list sits at the quote's left padding plus the list indent.
    qreal indent() const
    {
        qreal sum = 0;
        for (const Open &e : m_open)
            sum += e.indent;
        return sum;
    }

    // Ends the current run of rich text (when it shows anything) before a block of its own.
    void flush()
    {
        if (!m_content)
            return;
        QString html = m_html;
        for (qsizetype i = m_open.size() - 1; i >= 0; --i)
            if (m_open[i].written)
                html += m_open[i].close;
        MarkdownBlock block;
        block.html = html;
        m_doc.blocks.append(block);
        m_html.clear();
        for (const Open &e : std::as_const(m_open))
            if (e.written)
                m_html += e.reopen;
        m_content = false;
    }
    // The indent is read after flush, from the elements still open, so the block lines up with the
    // text around it.
    void addBlock(MarkdownBlock block)
    {
        flush();
        block.indent = indent();
        m_doc.blocks.append(block);
    }

    QString paragraphStyle(const TextStyle &style, qreal top, qreal bottom, qreal left = 0) const
    {
        return QStringLiteral("margin-top:%1;margin-bottom:%2;margin-left:%3;%4")
            .arg(px(top), px(bottom), px(left), cssOf(style));
    }
    // Inside any quote, however deep, the body takes the blockquote style and alignment.
    const TextStyle &bodyStyle() const { return m_quotes > 0 ? s.blockquote : s.p; }
    Qt::Alignment bodyAlign() const { return m_quotes > 0 ? s.blockquoteAlign : s.textAlign; }

    int enterBlock(MD_BLOCKTYPE type, void *detail)
    {
        switch (type) {
        case MD_BLOCK_DOC:
        case MD_BLOCK_THEAD:
        case MD_BLOCK_TBODY:
            break;
        case MD_BLOCK_QUOTE: {
            ++m_quotes;
            // A quote is a one-cell full-width table; its cell padding is the quote's left
            // padding, with a background only when the decoration has a color.
            const QString tag = QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"%1\""
                                               "%2 style=\"margin-bottom:%3\"><tr><td>")
                                    .arg(s.blockquotePadding.left())
                                    .arg(s.blockquoteDecoration.color
                                             ? QStringLiteral(" bgcolor=\"%1\"").arg(s.blockquoteDecoration.color->name())
                                             : QString(),
                                         px(s.blockSpacing));
            open(type, tag, QStringLiteral("</td></tr></table>"), s.blockquotePadding.left());
            break;
        }
        case MD_BLOCK_UL: {
            // Not written yet: the tag waits in pendingTag until the first item shows whether this
            // is a task list. Only a top-level list (m_lists 0) gets spacing below.
            Open list{type, QStringLiteral("</ul>"), QStringLiteral("<ul style=\"list-style-type:none\">"), s.listIndent, true, false};
            list.pendingTag = QStringLiteral("<ul style=\"margin-top:0;margin-bottom:%1;%2\"%3>")
                                  .arg(px(m_lists == 0 ? s.blockSpacing : 0), cssOf(s.listBullet),
                                       alignAttribute(s.unorderedListAlign));
            m_open.append(list);
            ++m_lists;
            break;
        }
        case MD_BLOCK_OL: {
            const auto *d = static_cast<MD_BLOCK_OL_DETAIL *>(detail);
            const QString tag = QStringLiteral("<ol start=\"%1\" style=\"margin-top:0;margin-bottom:%2;%3\"%4>")
                                    .arg(d->start)
                                    .arg(px(m_lists == 0 ? s.blockSpacing : 0), cssOf(s.listBullet),
                                         alignAttribute(s.orderedListAlign));
            // Written at once with md4c's start number; only unordered lists wait for their first
            // item.
            open(type, tag, QStringLiteral("</ol>"), s.listIndent, QStringLiteral("<ol style=\"list-style-type:none\">"));
            m_open.last().list = true;
            ++m_lists;
            break;
        }
        case MD_BLOCK_LI: {
            const auto *d = static_cast<MD_BLOCK_LI_DETAIL *>(detail);
            // The first item decides: a task item turns the list into bare paragraphs with no list
            // tags at all, any other writes the pending tag.
            if (!m_open.isEmpty() && !m_open.last().written) {
                Open &list = m_open.last();
                list.written = true;
                if (d->is_task) {
                    list.tasks = true;
                    list.close = list.reopen = QString();
                } else {
                    m_html += list.pendingTag;
                }
            }
            if (!m_open.isEmpty() && m_open.last().tasks) {
                const QString tag = QStringLiteral("<p style=\"%1\">")
                                        .arg(paragraphStyle(bodyStyle(), 0, 0, s.listIndent * m_lists));
                open(type, tag, QStringLiteral("</p>"));
            } else {
                open(type, QStringLiteral("<li style=\"%1\">").arg(cssOf(bodyStyle())), QStringLiteral("</li>"), 0,
                     QStringLiteral("<li>"));
            }
            if (d->is_task) {
                // Only 'x' or 'X' counts as done; any other mark shows the unchecked glyph.
                const bool done = d->task_mark == 'x' || d->task_mark == 'X';
                TextStyle box = s.checkbox;
                box.fontFamily = o.glyphFamily;
                m_html += QStringLiteral("<span style=\"%1\">%2</span>&nbsp;")
                              .arg(cssOf(box), done ? o.checkedGlyph : o.uncheckedGlyph);
                // The box counts as content, so an item holding only its box is still flushed.
                m_content = true;
            }
            break;
        }
        case MD_BLOCK_HR: {
            MarkdownBlock rule;
            rule.kind = MarkdownBlock::Kind::Rule;
            addBlock(rule);
            break;
        }
        case MD_BLOCK_H: {
            // Levels are clamped to 1 to 6, then made an index 0 to 5 into h, hPadding and hAlign.
            const int level = std::clamp(int(static_cast<MD_BLOCK_H_DETAIL *>(detail)->level), 1, 6) - 1;
            const QMarginsF pad = s.hPadding[level];
            open(type, QStringLiteral("<p style=\"%1\"%2>")
                           .arg(paragraphStyle(s.h[level], pad.top(), s.blockSpacing + pad.bottom(), pad.left()),
                                alignAttribute(s.hAlign[level])),
                 QStringLiteral("</p>"));
            break;
        }
        case MD_BLOCK_CODE: {
            const auto *d = static_cast<MD_BLOCK_CODE_DETAIL *>(detail);
            // Code text collects in m_code until leaveBlock makes the block.
            m_inCode = true;
            m_code.clear();
            m_language = attribute(d->lang);
            break;
        }
        // Raw HTML blocks become paragraphs; text escapes their content, so it shows as source.
        case MD_BLOCK_HTML:
        case MD_BLOCK_P:
            open(type, QStringLiteral("<p style=\"%1\"%2>")
                           .arg(paragraphStyle(bodyStyle(), s.pPadding.top(), (m_lists > 0 ? 0 : s.blockSpacing) + s.pPadding.bottom(),
                                               s.pPadding.left()),
                                alignAttribute(bodyAlign())),
                 QStringLiteral("</p>"));
            break;
        case MD_BLOCK_TABLE:
            // At least 1, so the cell width 100 / m_columns never divides by zero; 3 columns give
            // "33%" by integer division.
            m_columns = std::max(1u, static_cast<MD_BLOCK_TABLE_DETAIL *>(detail)->col_count);
            ++m_tables;
            open(type, QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"0\" style=\"border-collapse:collapse;"
                                      "border-style:solid;border-color:%1;margin-bottom:%2\">")
                           .arg(cssColor(s.tableBorderColor), px(s.tablePadding.bottom() + s.blockSpacing)),
                 QStringLiteral("</table>"));
            break;
        case MD_BLOCK_TR:
            open(type, QStringLiteral("<tr>"), QStringLiteral("</tr>"));
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD: {
            const auto *d = static_cast<MD_BLOCK_TD_DETAIL *>(detail);
            const bool head = type == MD_BLOCK_TH;
            // Header cells default to tableHeadAlign, body cells to left; a column alignment in
            // the Markdown overrides both.
            Qt::Alignment align = head ? s.tableHeadAlign : Qt::AlignLeft;
            if (d->align == MD_ALIGN_LEFT)
                align = Qt::AlignLeft;
            else if (d->align == MD_ALIGN_CENTER)
                align = Qt::AlignHCenter;
            else if (d->align == MD_ALIGN_RIGHT)
                align = Qt::AlignRight;
            const QMarginsF pad = s.tableCellsPadding;
            const QString background = s.tableCellsDecoration.color
                                           ? QStringLiteral(" bgcolor=\"%1\"").arg(s.tableCellsDecoration.color->name())
                                           : QString();
            open(type, QStringLiteral("<td width=\"%1%\" style=\"padding-left:%2;padding-top:%3;padding-right:%4;"
                                      "padding-bottom:%5;%6\"%7%8>")
                           .arg(100 / m_columns)
                           .arg(px(pad.left()), px(pad.top()), px(pad.right()), px(pad.bottom()),
                                cssOf(head ? s.p.merge(s.tableHead) : s.tableBody), alignAttribute(align), background),
                 QStringLiteral("</td>"));
            break;
        }
        }
        return 0;
    }

    int leaveBlock(MD_BLOCKTYPE type, void *)
    {
        switch (type) {
        case MD_BLOCK_DOC:
        case MD_BLOCK_THEAD:
        case MD_BLOCK_TBODY:
        case MD_BLOCK_HR:
            break;
        case MD_BLOCK_CODE: {
            m_inCode = false;
            MarkdownBlock block;
            block.kind = MarkdownBlock::Kind::Code;
            // The trailing newline md4c leaves is dropped: "a\n" becomes "a".
            block.code = m_code.endsWith(QLatin1Char('\n')) ? m_code.chopped(1) : m_code;
            block.language = m_language;
            addBlock(block);
            break;
        }
        case MD_BLOCK_QUOTE:
            --m_quotes;
            close();
            break;
        case MD_BLOCK_UL:
        case MD_BLOCK_OL:
            --m_lists;
            close();
            break;
        case MD_BLOCK_TABLE:
            --m_tables;
            close();
            break;
        default:
            close();
            break;
        }
        // A long run of rich text ends between top-level blocks, so that the view makes and lays
        // out only the runs in view.
        if (m_open.isEmpty() && m_html.size() >= kLongRun)
            flush();
        return 0;
    }

    // Spans are pushed with MD_BLOCK_DOC and reopen as the same tag, so styling split by flush
    // continues in the next run.
    void openSpan(const QString &tag, const QString &close)
    {
        m_html += tag;
        m_open.append({MD_BLOCK_DOC, close, tag});
    }

    int enterSpan(MD_SPANTYPE type, void *detail)
    {
        // Inside an image, nested spans add no tags; nested images are counted so only the
        // outermost one's leave ends it.
        if (m_image > 0) {
            if (type == MD_SPAN_IMG)
                ++m_image;
            return 0;
        }
        switch (type) {
        case MD_SPAN_EM:
            openSpan(QStringLiteral("<span style=\"%1\">").arg(cssOf(s.em)), QStringLiteral("</span>"));
            break;
        case MD_SPAN_STRONG:
            openSpan(QStringLiteral("<span style=\"%1\">").arg(cssOf(s.strong)), QStringLiteral("</span>"));
            break;
        case MD_SPAN_DEL:
            openSpan(QStringLiteral("<span style=\"%1\">").arg(cssOf(s.del)), QStringLiteral("</span>"));
            break;
        case MD_SPAN_U:
            openSpan(QStringLiteral("<span style=\"text-decoration:underline\">"), QStringLiteral("</span>"));
            break;
        case MD_SPAN_CODE:
            openSpan(QStringLiteral("<span style=\"%1\">").arg(cssOf(s.code)), QStringLiteral("</span>"));
            break;
        case MD_SPAN_A: {
            const auto *d = static_cast<MD_SPAN_A_DETAIL *>(detail);
            // Links are numbered in order: the third link of the document is written as "link:2".
            m_doc.links.append(attribute(d->href));
            TextStyle link = s.a;
            // A sheet without a link decoration gets an empty TextDecorations set.
            if (!link.decoration)
                link.decoration = TextDecorations();
            openSpan(QStringLiteral("<a href=\"link:%1\" style=\"%2\">").arg(m_doc.links.size() - 1).arg(cssOf(link)),
                     QStringLiteral("</a>"));
            break;
        }
        case MD_SPAN_IMG: {
            const auto *d = static_cast<MD_SPAN_IMG_DETAIL *>(detail);
            m_image = 1;
            m_imageBlock = {};
            m_imageBlock.kind = MarkdownBlock::Kind::Image;
            m_imageBlock.src = attribute(d->src);
            m_imageBlock.title = attribute(d->title);
            break;
        }
        default:
            // Unhandled span kinds still push an element, so leaveSpan always has one to pop.
            openSpan(QStringLiteral("<span>"), QStringLiteral("</span>"));
            break;
        }
        return 0;
    }

    int leaveSpan(MD_SPANTYPE type, void *)
    {
        if (m_image > 0) {
            if (type == MD_SPAN_IMG && --m_image == 0) {
                if (m_tables > 0) {
                    // A table cell keeps its image's alt text: a view of its own cannot sit there.
                    m_html += QStringLiteral("<span style=\"%1\">%2</span>")
                                  .arg(cssOf(s.img), m_imageBlock.alt.toHtmlEscaped());
                    m_content = true;
                } else {
                    // Outside tables the image becomes a block of its own, ending the current run
                    // of text.
                    addBlock(m_imageBlock);
                }
            }
            return 0;
        }
        // Every span but an image pops the element enterSpan pushed.
        close();
        return 0;
    }

    int text(MD_TEXTTYPE type, const QString &text)
    {
        // Code text is kept raw, unescaped, for the highlighter.
        if (m_inCode) {
            m_code += text;
            return 0;
        }
        if (m_image > 0) {
            // Alt text is plain text: an entity in it is decoded.
            m_imageBlock.alt += type == MD_TEXT_ENTITY ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
            return 0;
        }
        switch (type) {
        case MD_TEXT_BR:
            m_html += QStringLiteral("<br/>");
            break;
        case MD_TEXT_SOFTBR:
            m_html += o.softLineBreak ? QStringLiteral("<br/>") : QStringLiteral(" ");
            break;
        case MD_TEXT_NULLCHAR:
            // A NUL from md4c becomes U+FFFD, the replacement character.
            m_html += QChar(0xfffd);
            break;
        case MD_TEXT_ENTITY:
            // Entities are decoded then escaped again, so "&lt;" shows as "<" without opening a
            // tag.
            m_html += QTextDocumentFragment::fromHtml(text).toPlainText().toHtmlEscaped();
            break;
        default:
            m_html += text.toHtmlEscaped();
            break;
        }
        // Any text marks the run as showing something, so flush keeps it.
        m_content = true;
        return 0;
    }

    const MarkdownStyleSheet &s;
    const MarkdownOptions &o;
    MarkdownDocument m_doc;
    QString m_html;
    bool m_content = false;
    QList<Open> m_open;
    // Depths of the open quotes, lists and tables; m_tables > 0 keeps images inline as alt text.
    int m_quotes = 0, m_lists = 0, m_tables = 0;
    unsigned m_columns = 1;
    bool m_inCode = false;
    QString m_code, m_language;
    int m_image = 0;
    MarkdownBlock m_imageBlock;
};

} // namespace

// Case-insensitive; any other string, or a value that is not a string, gives def.
MarkdownExtensions parseMarkdownExtensionSet(const Value &value, MarkdownExtensions def)
{
    if (!value.isString())
        return def;
    const QString v = value.toString().toLower();
    if (v == QLatin1String("commonmark"))
        return MarkdownExtensions::CommonMark;
    if (v == QLatin1String("githubweb"))
        return MarkdownExtensions::GitHubWeb;
    if (v == QLatin1String("githubflavored"))
        return MarkdownExtensions::GitHubFlavored;
    return def;
}

MarkdownDocument parseMarkdown(const QString &source, const MarkdownStyleSheet &sheet, const MarkdownOptions &options)
{
    return Renderer(sheet, options).run(source);
}
