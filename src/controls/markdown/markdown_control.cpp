// Markdown: a document parsed with md4c (the extension set of "extension_set") and shown as runs
// of rich text styled by the style sheets, with code blocks in HighlightView, images through the
// image pipeline (the "image_error_content" control where one fails) and rules as decorated
// boxes. Link taps send "tap_link" (after opening the address with "auto_follow_links"), other
// taps "tap_text"; with "selectable" the text can be selected and changes are reported.

#include "controls/display/image_view.h"
#include "controls/markdown/highlight_view.h"
#include "controls/markdown/markdown_controls.h"
#include "controls/markdown/markdown_document.h"
#include "controls/navigation/nav_support.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "painting/box_decoration_item.h"
#include "props/launch_url.h"
#include "props/text_style.h"
#include "props/theme.h"

#include <QQuickTextDocument>
#include <QTextDocument>

namespace {

// One shown block: the item of its kind inside a box that gives it its indent.
struct Slot {
    MarkdownBlock::Kind kind;
    BoxLayout *outer = nullptr;
    VisualLeaf *leaf = nullptr;     // Text
    QQuickItem *text = nullptr;     // Text
    QString html;                   // Text: what the text shows
    HighlightView *code = nullptr;  // Code
    ImageLayout *image = nullptr;   // Image
    std::optional<ImageRef> source; // Image
    BoxLayout *rule = nullptr;      // Rule
    BoxDecorationItem *ruleLine = nullptr;
};

class MarkdownControl : public ItemControlView<FlexLayout> {
public:
    explicit MarkdownControl(ControlWidget *widget) : ItemControlView(widget)
    {
        m_relay = new EventRelay([this](const QString &name, const QVariant &data) { onInput(name, data); }, m_item);
    }
    ~MarkdownControl() override
    {
        for (Slot &slot : m_slots)
            delete slot.outer;
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Markdown build: %1").arg(c.id()));
        const UiTheme &t = theme();
        const DecorationContext decorations = decorationContext(c, &t.scheme);
        const MarkdownStyleSheet sheet =
            parseMarkdownStyleSheet(c.get("md_style_sheet"), t, decorations).value_or(defaultMarkdownStyleSheet(t));
        // Code blocks: the code style is body-medium in a monospace font unless the code sheet
        // says otherwise; its color is left to the code theme's root entry.
        MarkdownStyleSheet codeSheet = defaultMarkdownStyleSheet(t);
        codeSheet.code.color.reset();
        if (auto given = parseMarkdownStyleSheet(c.get("code_style_sheet"), t, decorations))
            codeSheet = *given;
        const CodeTheme codeTheme = parseMarkdownCodeTheme(c.get("code_theme"), &t.scheme);
        const bool selectable = c.getBool("selectable");

        MarkdownOptions options;
        options.extensions = parseMarkdownExtensionSet(c.get("extension_set"));
        options.softLineBreak = c.getBool("soft_line_break");
        const auto checked = nav::materialGlyph("check_box");
        const auto unchecked = nav::materialGlyph("check_box_outline_blank");
        options.checkedGlyph = checked ? checked->text() : QStringLiteral("[x]");
        options.uncheckedGlyph = unchecked ? unchecked->text() : QStringLiteral("[ ]");
        options.glyphFamily = checked ? checked->fontFamily() : QString();
        m_document = parseMarkdown(c.getString("value"), sheet, options);
        m_selectable = selectable;

        QFont font;
        font.setPixelSize(14);
        if (!t.fontFamily.isEmpty())
            font.setFamily(t.fontFamily);
        QList<LayoutItem *> kids;
        const QList<MarkdownBlock> &blocks = m_document.blocks;
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            const MarkdownBlock &block = blocks[i];
            if (i >= m_slots.size() || m_slots[i].kind != block.kind) {
                if (i < m_slots.size()) {
                    delete m_slots[i].outer;
                    m_slots[i] = makeSlot(block.kind);
                } else {
                    m_slots.append(makeSlot(block.kind));
                }
            }
            Slot &slot = m_slots[i];
            qreal below = 0;
            switch (block.kind) {
            case MarkdownBlock::Kind::Text:
                if (slot.html != block.html) {
                    slot.html = block.html;
                    auto *doc = qvariant_cast<QQuickTextDocument *>(slot.text->property("textDocument"));
                    if (doc)
                        doc->textDocument()->setIndentWidth(sheet.listIndent);
                    slot.text->setProperty("font", font);
                    slot.text->setProperty("text", block.html);
                    // Tables and quotes span the width (their columns share it).
                    slot.leaf->setExpands(block.html.contains(QLatin1String("<table")));
                    slot.leaf->markNeedsLayout();
                }
                slot.text->setProperty("selectable", selectable);
                slot.text->setProperty("color", sheet.p.color.value_or(t.scheme.onSurface));
                break;
            case MarkdownBlock::Kind::Code: {
                HighlightView::Params p;
                p.code = block.code;
                p.language = block.language;
                p.theme = codeTheme;
                p.padding = codeSheet.codeblockPadding;
                p.decoration = codeSheet.codeblockDecoration;
                p.textStyle = codeSheet.code;
                p.onSurfaceVariant = t.scheme.onSurfaceVariant;
                p.surfaceContainerHighest = t.scheme.surfaceContainerHighest;
                p.selectable = selectable;
                slot.code->setParams(p);
                below = sheet.blockSpacing;
                break;
            }
            case MarkdownBlock::Kind::Image:
                showImage(slot, block, i);
                below = sheet.blockSpacing;
                break;
            case MarkdownBlock::Kind::Rule: {
                BoxPaint paint;
                paint.decoration = sheet.horizontalRuleDecoration;
                slot.ruleLine->setPaint(paint);
                const BorderSide top = paint.decoration.border ? paint.decoration.border->top : BorderSide::none();
                slot.rule->setPadding(QMarginsF(0, top.isNone() ? 1 : top.width, 0, 0));
                below = sheet.blockSpacing;
                break;
            }
            }
            slot.outer->setPadding(QMarginsF(block.indent, 0, 0, below));
            kids.append(slot.outer);
        }
        while (m_slots.size() > blocks.size()) {
            reconcile(QByteArray("image_error:") + QByteArray::number(m_slots.size() - 1), {});
            delete m_slots.takeLast().outer;
        }
        FlexLayout::Params p;
        p.direction = Axis::Vertical;
        p.crossAlignment = c.getBool("fit_content", true) ? CrossAxisAlignment::Start : CrossAxisAlignment::Stretch;
        p.mainSizeMin = c.getBool("shrink_wrap", true);
        p.rtl = widget()->isRtl();
        m_item->setParams(p);
        m_item->setLayoutChildren(kids);
    }

private:
    Slot makeSlot(MarkdownBlock::Kind kind)
    {
        Slot slot{kind};
        slot.outer = new BoxLayout;
        slot.outer->setParent(m_item);
        switch (kind) {
        case MarkdownBlock::Kind::Text:
            slot.leaf = new VisualLeaf;
            slot.leaf->setParent(slot.outer);
            slot.leaf->setWrapsWidth(true);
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
        const QList<ControlWidget *> error =
            reconcile(QByteArray("image_error:") + QByteArray::number(index),
                      errorControl && errorControl->visible() ? QList<ControlPtr>{errorControl} : QList<ControlPtr>{});
        slot.image->setErrorContent(error.value(0));
        const ResolvedImage resolved = resolveImageSource(Value(block.src), *control());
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
            const int index = link.startsWith(QLatin1String("link:")) ? link.mid(5).toInt(&ok) : -1;
            if (!ok || index < 0 || index >= m_document.links.size())
                return;
            const QString href = m_document.links[index];
            if (c->getBool("auto_follow_links") && !href.isEmpty()) {
                Url url{href, std::nullopt};
                if (c->get("auto_follow_links_target").isString())
                    url.target = c->getString("auto_follow_links_target");
                try {
                    openWebBrowser(url);
                } catch (const VornError &e) {
                    VORN_DEBUG(QStringLiteral("Not opened: ") + e.message());
                }
            }
            c->triggerEvent(QStringLiteral("tap_link"), href.isEmpty() ? Value() : Value(href));
        } else if (name == QLatin1String("tap")) {
            c->triggerEvent(QStringLiteral("tap_text"));
        } else if (name == QLatin1String("selection") && m_selectable) {
            const QVariantMap m = data.toMap();
            const int start = m.value("start").toInt(), end = m.value("end").toInt(), cursor = m.value("cursor").toInt();
            TextSelection selection;
            // The end the user moved is the extent.
            selection.baseOffset = cursor == start && start != end ? end : start;
            selection.extentOffset = cursor == start && start != end ? start : end;
            const QString text = m.value("text").toString();
            QString cause = m.value("cause").toString();
            if (cause.isEmpty())
                cause = QStringLiteral("unknown");
            ValueMap payload = selection.toMap();
            payload.insert("start", start);
            payload.insert("end", end);
            payload.insert("selection", text);
            payload.insert("collapsed", start == end);
            payload.insert("valid", start >= 0 && end >= 0);
            payload.insert("normalized", start <= end);
            c->triggerEvent(QStringLiteral("selection_change"),
                            ValueMap{{"text", text}, {"cause", cause}, {"selection", payload}});
        }
    }

    EventRelay *m_relay;
    QList<Slot> m_slots;
    MarkdownDocument m_document;
    bool m_selectable = false;
};

} // namespace

std::unique_ptr<ControlView> createMarkdownControl(ControlWidget *widget)
{
    return std::make_unique<MarkdownControl>(widget);
}
