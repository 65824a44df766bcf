// Markdown: a document parsed with md4c (the extension set of "extension_set") and shown as runs
// of rich text styled by the style sheets, with code blocks in HighlightView, images through the
// image pipeline (the "image_error_content" control where one fails) and rules as decorated
// boxes. Link taps send "tap_link" (after opening the address with "auto_follow_links"), other
// taps "tap_text"; with "selectable" the text can be selected and changes are reported. Only
// the blocks in or near the view have items (MarkdownColumn), so a long document opens at the
// cost of its first screen.

#include "controls/display/image_view.h"
#include "controls/markdown/highlight_view.h"
#include "controls/markdown/markdown_column.h"
#include "controls/markdown/markdown_controls.h"
#include "controls/markdown/markdown_document.h"
#include "controls/navigation/nav_support.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "painting/box_decoration_item.h"
#include "props/launch_url.h"
#include "props/text_style.h"
#include "props/theme.h"

#include <QFont>
#include <QQuickTextDocument>
#include <QTextDocument>

#include <cmath>

namespace {

// One shown block: the item of its kind inside a box that gives it its indent.
struct Slot {
    // Decides which of the fields below are set: makeSlot fills only those of this kind, and
    // release uses it to single out image slots.
    MarkdownBlock::Kind kind;
    // The item handed to MarkdownColumn; its padding carries the block's indent on the left and
    // the spacing below. The leaf, code, image and rule items are QObject children of it, so
    // deleting it in release frees them too.
    BoxLayout *outer = nullptr;
    VisualLeaf *leaf = nullptr;     // Text
    QQuickItem *text = nullptr;     // Text
    QString html;                   // Text: what the text shows
    HighlightView *code = nullptr;  // Code
    ImageLayout *image = nullptr;   // Image
    // The source last given to the image view, so showImage sets it again only when the resolved
    // source differs.
    std::optional<ImageRef> source; // Image
    BoxLayout *rule = nullptr;      // Rule
    // Painted as the rule box's background with the style sheet's horizontal rule decoration.
    BoxDecorationItem *ruleLine = nullptr;
};

// Everything besides a block itself that decides how it looks.
struct Look {
    // Compared by value in build: any difference, down to one color, makes every block count as
    // changed.
    MarkdownStyleSheet sheet, codeSheet;
    CodeTheme codeTheme;
    QFont font;
    QColor textColor, onSurfaceVariant, surfaceContainerHighest;
    bool selectable = false;
    bool operator==(const Look &) const = default;
};

// What a block's height is likely to be before it has been laid out: its visible characters
// and paragraphs (text) or lines (code).
struct Estimate {
    // Characters outside tags; an entity counts every character but its closing semicolon.
    int chars = 0;
    int lines = 0;
};

// Code counts newlines plus one, so "a\nb" gives 2 lines. Text is scanned once: characters between
// '<' and '>' are skipped, and each tag whose next three characters start with "p " or "p>" or
// "li" or "tr" adds a line. For "<p>Hi</p>" that gives 1 line and 2 chars, since "</p>" starts
// with '/'.
Estimate estimateOf(const MarkdownBlock &block)
{
    Estimate e;
    if (block.kind == MarkdownBlock::Kind::Code) {
        e.lines = int(block.code.count(QLatin1Char('\n'))) + 1;
        return e;
    }
    const QString &html = block.html;
    bool inTag = false;
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar ch = html[i];
        if (ch == QLatin1Char('<')) {
            inTag = true;
            const QStringView rest = QStringView(html).mid(i + 1, 3);
            e.lines += rest.startsWith(QLatin1String("p ")) || rest.startsWith(QLatin1String("p>"))
                       || rest.startsWith(QLatin1String("li")) || rest.startsWith(QLatin1String("tr"));
        } else if (ch == QLatin1Char('>')) {
            inTag = false;
        } else if (!inTag && ch != QLatin1Char(';')) {
            ++e.chars; // an entity counts about as many characters as it is long
        }
    }
    // At least one line, so text without any paragraph, item or row tag still gets a height.
    e.lines = std::max(1, e.lines);
    return e;
}

// Parses the value into blocks on each build and hands MarkdownColumn callbacks to make, give back
// and estimate them; m_slots holds the items made so far, keyed by block index.
class MarkdownControl : public ItemControlView<MarkdownColumn> {
public:
    explicit MarkdownControl(ControlWidget *widget) : ItemControlView(widget)
    {
        // One relay is shared by every text and code item made later, so their link taps, taps and
        // selection changes all reach onInput.
        m_relay = new EventRelay([this](const QString &name, const QVariant &data) { onInput(name, data); }, m_item);
    }
    ~MarkdownControl() override
    {
        // Set before releaseAll so release skips reconciling image error content while the view is
        // torn down.
        m_destroying = true;
        m_item->releaseAll();
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Markdown build: %1").arg(c.id()));
        const UiTheme &t = theme();
        const DecorationContext decorations = decorationContext(c, &t.scheme);
        Look look;
        // An absent or unparsable style sheet falls back to the theme's default one.
        look.sheet = parseMarkdownStyleSheet(c.get("md_style_sheet"), t, decorations).value_or(defaultMarkdownStyleSheet(t));
        // Code blocks: the code style is body-medium in a monospace font unless the code sheet
        // says otherwise; its color is left to the code theme's root entry.
        look.codeSheet = defaultMarkdownStyleSheet(t);
        look.codeSheet.code.color.reset();
        // A given code sheet replaces the default whole, so the code color is then whatever it
        // sets.
        if (auto given = parseMarkdownStyleSheet(c.get("code_style_sheet"), t, decorations))
            look.codeSheet = *given;
        look.codeTheme = parseMarkdownCodeTheme(c.get("code_theme"), &t.scheme);
        look.selectable = c.getBool("selectable");
        // The font of every text block; the family is the theme's only when the theme names one.
        look.font.setPixelSize(14);
        if (!t.fontFamily.isEmpty())
            look.font.setFamily(t.fontFamily);
        // Text takes the paragraph color of the sheet, else the scheme's onSurface.
        look.textColor = look.sheet.p.color.value_or(t.scheme.onSurface);
        look.onSurfaceVariant = t.scheme.onSurfaceVariant;
        look.surfaceContainerHighest = t.scheme.surfaceContainerHighest;

        MarkdownOptions options;
        options.extensions = parseMarkdownExtensionSet(c.get("extension_set"));
        options.softLineBreak = c.getBool("soft_line_break");
        // Task list boxes use the Material check box glyphs and their font family; without them
        // they fall back to bracketed text and no glyph family.
        const auto checked = nav::materialGlyph("check_box");
        const auto unchecked = nav::materialGlyph("check_box_outline_blank");
        options.checkedGlyph = checked ? checked->text() : QStringLiteral("[x]");
        options.uncheckedGlyph = unchecked ? unchecked->text() : QStringLiteral("[ ]");
        options.glyphFamily = checked ? checked->fontFamily() : QString();
        MarkdownDocument document = parseMarkdown(c.getString("value"), look.sheet, options);

        // Blocks made so far stay while they and everything that decides their look stay.
        int unchanged = 0;
        // With an equal Look, blocks are compared from the start and the first difference ends the
        // run: a change in block 3 of 10 gives unchanged = 3, and blocks 3 to 9 are made anew even
        // where later ones match.
        if (look == m_look) {
            const QList<MarkdownBlock> &before = m_document.blocks;
            while (unchanged < before.size() && unchanged < document.blocks.size()
                   && sameBlock(before[unchanged], document.blocks[unchanged]))
                ++unchanged;
        }
        m_document = std::move(document);
        m_look = look;
        // Rebuilt for every block, so m_estimates always has one entry per block of m_document, at
        // the same index.
        m_estimates.clear();
        for (const MarkdownBlock &block : std::as_const(m_document.blocks))
            m_estimates.append(estimateOf(block));

        // fit_content defaults to true, which turns stretch off: blocks take their natural width
        // unless it is set false.
        m_item->setSizing(!c.getBool("fit_content", true), c.getBool("shrink_wrap", true), widget()->isRtl());
        MarkdownColumn::Blocks blocks;
        blocks.count = int(m_document.blocks.size());
        blocks.realize = [this](int i) { return realize(i); };
        blocks.release = [this](int i, LayoutItem *) { release(i); };
        blocks.estimate = [this](int i, qreal width) { return estimate(i, width); };
        // setBlocks releases items from `unchanged` on through the callbacks it had before taking
        // these.
        m_item->setBlocks(std::move(blocks), unchanged);
    }

private:
    // Every block field that realize and showImage read is among these, so an item kept in place
    // shows the same content.
    static bool sameBlock(const MarkdownBlock &a, const MarkdownBlock &b)
    {
        return a.kind == b.kind && a.html == b.html && a.code == b.code && a.language == b.language && a.src == b.src
               && a.title == b.title && a.alt == b.alt && a.indent == b.indent;
    }

    // Text: room is the width less the indent, at least 40, and wrapped lines are chars × 7.5 /
    // room, floored. 200 chars at width 500, indent 0, one paragraph: floor(1500 / 500) = 3, so (1
    // + 3) × 20 plus one block spacing. An infinite width adds no wrapped lines.
    qreal estimate(int index, qreal width) const
    {
        const MarkdownBlock &block = m_document.blocks[index];
        const Estimate &e = m_estimates[index];
        const MarkdownStyleSheet &sheet = m_look.sheet;
        constexpr qreal kLine = 20, kCharWidth = 7.5;
        switch (block.kind) {
        case MarkdownBlock::Kind::Text: {
            const qreal room = std::max<qreal>(40, width - block.indent);
            const qreal wrapped = std::isfinite(room) ? std::floor(e.chars * kCharWidth / room) : 0;
            return (e.lines + wrapped) * kLine + e.lines * sheet.blockSpacing;
        }
        case MarkdownBlock::Kind::Code:
            return e.lines * kLine + m_look.codeSheet.codeblockPadding.top() + m_look.codeSheet.codeblockPadding.bottom()
                   + sheet.blockSpacing;
        case MarkdownBlock::Kind::Image: return 100 + sheet.blockSpacing;
        case MarkdownBlock::Kind::Rule: return 1 + sheet.blockSpacing;
        }
        // Reached only for a kind outside the cases above.
        return kLine;
    }

    // Makes a slot's items for block index and fills them from the current Look. Only code, image
    // and rule blocks get spacing below from here; text blocks carry their margins in their own
    // HTML.
    LayoutItem *realize(int index)
    {
        const MarkdownBlock &block = m_document.blocks[index];
        Slot slot = makeSlot(block.kind);
        const Look &look = m_look;
        const MarkdownStyleSheet &sheet = look.sheet;
        qreal below = 0;
        switch (block.kind) {
        case MarkdownBlock::Kind::Text: {
            slot.html = block.html;
            // The list indent is set on the text item's document only when the item exposes one.
            auto *doc = qvariant_cast<QQuickTextDocument *>(slot.text->property("textDocument"));
            if (doc)
                doc->textDocument()->setIndentWidth(sheet.listIndent);
            slot.text->setProperty("font", look.font);
            slot.text->setProperty("text", block.html);
            // Tables and quotes span the width (their columns share it).
            slot.leaf->setExpands(block.html.contains(QLatin1String("<table")));
            slot.text->setProperty("selectable", look.selectable);
            slot.text->setProperty("color", look.textColor);
            break;
        }
        case MarkdownBlock::Kind::Code: {
            HighlightView::Params p;
            p.code = block.code;
            p.language = block.language;
            p.theme = look.codeTheme;
            p.padding = look.codeSheet.codeblockPadding;
            p.decoration = look.codeSheet.codeblockDecoration;
            p.textStyle = look.codeSheet.code;
            p.onSurfaceVariant = look.onSurfaceVariant;
            p.surfaceContainerHighest = look.surfaceContainerHighest;
            p.selectable = look.selectable;
            slot.code->setParams(p);
            below = sheet.blockSpacing;
            break;
        }
        case MarkdownBlock::Kind::Image:
            showImage(slot, block, index);
            below = sheet.blockSpacing;
            break;
        case MarkdownBlock::Kind::Rule: {
            BoxPaint paint;
            paint.decoration = sheet.horizontalRuleDecoration;
            slot.ruleLine->setPaint(paint);
            // The rule box is otherwise empty: its top padding, the top border's width or 1
            // without one, gives it the height its background line is painted in.
            const BorderSide top = paint.decoration.border ? paint.decoration.border->top : BorderSide::none();
            slot.rule->setPadding(QMarginsF(0, top.isNone() ? 1 : top.width, 0, 0));
            below = sheet.blockSpacing;
            break;
        }
        }
        // Left: the summed indent of the elements the block sat in; below: 0 for text blocks.
        slot.outer->setPadding(QMarginsF(block.indent, 0, 0, below));
        m_slots.insert(index, slot);
        return slot.outer;
    }

    // Image blocks also drop their error content view by reconciling an empty list under the key
    // showImage used; while destroying this is skipped.
    void release(int index)
    {
        const Slot slot = m_slots.take(index);
        if (slot.kind == MarkdownBlock::Kind::Image && !m_destroying)
            reconcile(QByteArray("image_error:") + QByteArray::number(index), {});
        delete slot.outer;
    }

    // Makes the empty items of one kind, each parented to the slot's box; realize then fills them
    // in.
    Slot makeSlot(MarkdownBlock::Kind kind)
    {
        Slot slot;
        slot.kind = kind;
        slot.outer = new BoxLayout;
        slot.outer->setParent(m_item);
        switch (kind) {
        case MarkdownBlock::Kind::Text:
            slot.leaf = new VisualLeaf;
            slot.leaf->setParent(slot.outer);
            slot.leaf->setWrapsWidth(true);
            // The text visual gets the shared relay, so its input reaches onInput.
            slot.text = context()->createVisual(QStringLiteral("MarkdownText"), slot.leaf,
                                                {{"relay", QVariant::fromValue<QObject *>(m_relay)}});
            slot.leaf->setVisual(slot.text);
            slot.outer->setChild(slot.leaf);
            break;
        case MarkdownBlock::Kind::Code:
            slot.code = new HighlightView(context(), m_relay);
            slot.code->setParent(slot.outer);
            slot.outer->setChild(slot.code);
            break;
        case MarkdownBlock::Kind::Image:
            slot.image = new ImageLayout;
            slot.image->setParent(slot.outer);
            slot.outer->setChild(slot.image);
            break;
        case MarkdownBlock::Kind::Rule:
            slot.rule = new BoxLayout;
            slot.rule->setParent(slot.outer);
            slot.ruleLine = new BoxDecorationItem;
            slot.rule->setBackground(slot.ruleLine);
            slot.outer->setChild(slot.rule);
            break;
        }
        return slot;
    }

    // An image of the document through the image pipeline; where it fails, a view of
    // "image_error_content" takes its place.
    void showImage(Slot &slot, const MarkdownBlock &block, qsizetype index)
    {
        const Value errorContent = control()->get("image_error_content");
        const ControlPtr errorControl = errorContent.isControl() ? errorContent.control() : nullptr;
        // Keyed by block index, so each image block has a view of its own; a hidden control or a
        // value that is not a control gives none.
        const QList<ControlWidget *> error =
            reconcile(QByteArray("image_error:") + QByteArray::number(index),
                      errorControl && errorControl->visible() ? QList<ControlPtr>{errorControl} : QList<ControlPtr>{});
        slot.image->setErrorContent(error.value(0));
        const ResolvedImage resolved = resolveImageSource(Value(block.src), *control());
        // An unresolvable source shows the failure and forgets the last source, so a later success
        // sets it again.
        if (!resolved.source) {
            slot.source.reset();
            slot.image->showFailure();
            return;
        }
        if (slot.source != resolved.source) {
            slot.source = resolved.source;
            slot.image->setSource(*resolved.source);
        }
    }

    void onInput(const QString &name, const QVariant &data)
    {
        const ControlPtr c = control();
        if (name == QLatin1String("link")) {
            const QString link = data.toString();
            bool ok = false;
            // The renderer writes links as "link:N", N indexing m_document.links: "link:3" with
            // four links gives links[3]; any other form or index is ignored.
            const int index = link.startsWith(QLatin1String("link:")) ? link.mid(5).toInt(&ok) : -1;
            if (!ok || index < 0 || index >= m_document.links.size())
                return;
            const QString href = m_document.links[index];
            if (c->getBool("auto_follow_links") && !href.isEmpty()) {
                Url url{href, std::nullopt};
                // The target is set only when the property holds a string; otherwise it stays
                // unset.
                if (c->get("auto_follow_links_target").isString())
                    url.target = c->getString("auto_follow_links_target");
                // A failure to open is only logged: the tap event below still goes out.
                try {
                    openWebBrowser(url);
                } catch (const VornError &e) {
                    VORN_DEBUG(QStringLiteral("Not opened: ") + e.message());
                }
            }
            // An empty href sends an empty value rather than an empty string.
            c->triggerEvent(QStringLiteral("tap_link"), href.isEmpty() ? Value() : Value(href));
        } else if (name == QLatin1String("tap")) {
            c->triggerEvent(QStringLiteral("tap_text"));
        } else if (name == QLatin1String("selection") && m_look.selectable) {
            const QVariantMap m = data.toMap();
            const int start = m.value("start").toInt(), end = m.value("end").toInt(), cursor = m.value("cursor").toInt();
            TextSelection selection;
            // The end the user moved is the extent.
            selection.baseOffset = cursor == start && start != end ? end : start;
            // Start 2, end 8: cursor 2 gives base 8, extent 2; cursor 8 gives base 2, extent 8. A
            // collapsed selection always has base start.
            selection.extentOffset = cursor == start && start != end ? start : end;
            const QString text = m.value("text").toString();
            QString cause = m.value("cause").toString();
            // An item that gives no cause reports "unknown".
            if (cause.isEmpty())
                cause = QStringLiteral("unknown");
            ValueMap payload = selection.toMap();
            payload.insert("start", start);
            payload.insert("end", end);
            payload.insert("selection", text);
            payload.insert("collapsed", start == end);
            // valid, collapsed and normalized are worked out here from the raw offsets, not taken
            // from the item.
            payload.insert("valid", start >= 0 && end >= 0);
            payload.insert("normalized", start <= end);
            c->triggerEvent(QStringLiteral("selection_change"),
                            ValueMap{{"text", text}, {"cause", cause}, {"selection", payload}});
        }
    }

    EventRelay *m_relay;
    // Same keys as the column's items: added in realize, taken in release.
    QHash<int, Slot> m_slots; // the blocks that have items (those in view)
    MarkdownDocument m_document;
    QList<Estimate> m_estimates;
    bool m_destroying = false;
    Look m_look;
};

} // namespace

std::unique_ptr<ControlView> createMarkdownControl(ControlWidget *widget)
{
    return std::make_unique<MarkdownControl>(widget);
}
