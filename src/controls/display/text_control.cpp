// Text: a run of text in a style, wrapping to the room it gets; with spans, rich text whose
// spans have their own styles and report taps and hovering; selectable text reports taps and
// selection changes (also when it is selectable because a SelectionArea holds it).

#include "controls/display/display_controls.h"
#include "controls/display/selection_scope.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/default_text_style.h"
#include "framework/event_relay.h"
#include "framework/in_place_update.h"
#include "framework/ui_props.h"
#include "models/diagnostics.h"
#include "props/enums.h"
#include "props/text_style.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>

namespace {

QString css(const TextStyle &s)
{
    QStringList out;
    if (s.color)
        out << QStringLiteral("color:%1").arg(s.color->name(QColor::HexRgb));
    if (s.backgroundColor)
        out << QStringLiteral("background-color:%1").arg(s.backgroundColor->name(QColor::HexRgb));
    if (s.fontSize)
        out << QStringLiteral("font-size:%1px").arg(*s.fontSize);
    if (s.fontWeight)
        out << QStringLiteral("font-weight:%1").arg(*s.fontWeight);
    if (s.italic && *s.italic)
        out << QStringLiteral("font-style:italic");
    if (s.fontFamily)
        out << QStringLiteral("font-family:'%1'").arg(s.fontFamily->toHtmlEscaped());
    QStringList lines;
    if (s.decoration) {
        if (s.decoration->testFlag(TextDecoration::Underline))
            lines << QStringLiteral("underline");
        if (s.decoration->testFlag(TextDecoration::Overline))
            lines << QStringLiteral("overline");
        if (s.decoration->testFlag(TextDecoration::LineThrough))
            lines << QStringLiteral("line-through");
    }
    out << QStringLiteral("text-decoration:%1").arg(lines.isEmpty() ? QStringLiteral("none") : lines.join(u' '));
    return out.join(u';');
}

QString html(const QString &text)
{
    return text.toHtmlEscaped().replace(u'\n', QLatin1String("<br/>"));
}

class TextControl : public ItemControlView<VisualLeaf>, public InPlaceUpdates {
public:
    explicit TextControl(ControlWidget *widget) : ItemControlView(widget) { m_item->setWrapsWidth(true); }

    // A plain text whose value alone changed gets its new text, nothing else.
    bool updateInPlace() override
    {
        const ValueMap &now = control()->properties();
        if (m_look != QLatin1String("TextView") || !m_item->visual())
            return false;
        const auto changed = changedProperties(m_built, now);
        if (!changed || changed->size() != 1 || changed->first() != "value")
            return false;
        m_item->visual()->setProperty("text", control()->getString("value"));
        m_built = now;
        return true;
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Text build: %1").arg(c.id()));
        m_scope = selectionScopeOf(widget());
        const bool selectable = c.get("selectable").toBool() || m_scope;
        const ColorScheme &scheme = theme().scheme;
        const TextStyle style = composedStyle(c, scheme);
        // What the text does not set comes from the surrounding default: the style set above
        // it (an app bar's toolbar style) over the body style.
        const TextStyle &body = theme().material.textTheme.style(TextTheme::BodyMedium);
        const std::optional<TextStyle> around = defaultTextStyle(widget());
        const TextStyle effective = (around ? body.merge(*around) : body).merge(style);
        QFont base;
        if (!theme().fontFamily.isEmpty())
            base.setFamily(theme().fontFamily);
        base.setPixelSize(14);
        QFont font = effective.font(base);
        // Unless the text sets one, its color is that of the style set above it, else the
        // surrounding content color (a button's label color), else the body style's.
        const QColor color = style.color                ? *style.color
                             : around && around->color ? *around->color
                                                       : widget()->contentColor().value_or(effective.color.value_or(scheme.onSurface));

        // Start and end follow the reading direction; left and right do not.
        const bool rtl = widget()->isRtl();
        int align = rtl ? Qt::AlignRight : Qt::AlignLeft;
        const QString ta = c.getString("text_align").toLower();
        if (ta == QLatin1String("center"))
            align = Qt::AlignHCenter;
        else if (ta == QLatin1String("left"))
            align = Qt::AlignLeft;
        else if (ta == QLatin1String("right"))
            align = Qt::AlignRight;
        else if (ta == QLatin1String("end"))
            align = rtl ? Qt::AlignLeft : Qt::AlignRight;
        else if (ta == QLatin1String("justify"))
            align = Qt::AlignJustify;

        m_spans = parseTextSpans(c.children("spans"), &scheme, [](Control &span, const QString &name, const Value &data) {
            span.triggerEvent(name, data);
        });
        m_flat.clear();
        QStringList handLinks;
        const bool rich = !m_spans.isEmpty();
        QString text = c.getString("value");
        if (rich) {
            TextStyle root = effective;
            root.color = color;
            text = QStringLiteral("<span style=\"%1\">%2").arg(css(root), html(text));
            for (const InlineSpan &span : std::as_const(m_spans))
                text += spanHtml(span, root, handLinks);
            text += QStringLiteral("</span>");
        }

        // Rich text measures its width without the letter spacing it then draws with: it keeps
        // none, so that a line laid out at its own width does not wrap.
        if (rich)
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        QVariantMap props{{"text", text},
                          {"font", font},
                          {"color", color},
                          {"horizontalAlignment", align},
                          {"textFormat", rich ? 1 /* RichText */ : 0 /* PlainText */}};
        if (rich)
            props.insert("handLinks", handLinks);
        const auto maxLines = c.getOptionalInt("max_lines");
        if (!selectable) {
            // A line is as tall as the font's ascent and descent, or "height" times the font
            // size. The text item puts all of a taller line's extra room below the glyphs;
            // shifting them down by half of it spreads it evenly above and below.
            qreal lineHeight = 1, shift = 0;
            int mode = 0; // ProportionalHeight: the font's own line
            if (effective.height && *effective.height > 0) {
                const qreal size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
                lineHeight = *effective.height * size;
                mode = 1; // FixedHeight
                shift = (lineHeight - QFontMetricsF(font).height()) / 2;
            }
            props.insert("lineHeightMode", mode);
            props.insert("lineHeight", lineHeight);
            props.insert("topPadding", shift);
            props.insert("bottomPadding", -shift);
            const bool ellipsis = effective.overflow == TextOverflow::Ellipsis;
            props.insert("maximumLineCount", maxLines ? int(*maxLines) : INT_MAX);
            props.insert("elide", ellipsis ? int(Qt::ElideRight) : int(Qt::ElideNone));
            props.insert("wrapMode", c.getBool("no_wrap") ? 0 /* NoWrap */ : 4 /* Wrap */);
        } else {
            const QColor caret = ui::color(c.get("selection_cursor_color"), &scheme).value_or(scheme.primary);
            props.insert("showCursor", c.getBool("show_selection_cursor"));
            props.insert("caretColor", caret);
            props.insert("caretWidth", c.getDouble("selection_cursor_width", 2));
            props.insert("caretHeight", c.getDouble("selection_cursor_height", -1));
            props.insert("selectByMouse", c.getBool("enable_interactive_selection", true));
            props.insert("wrapMode", c.getBool("no_wrap") ? 0 /* NoWrap */ : 4 /* Wrap */);
            props.insert("selectionColor", scheme.primary.lighter(160));
            props.insert("selectedTextColor", color);
        }
        // Centred or right-aligned text fills the width it is given.
        m_item->setExpands(align != (rtl ? Qt::AlignRight : Qt::AlignLeft));

        const QString look = selectable ? QStringLiteral("SelectableTextView")
                             : rich     ? QStringLiteral("RichTextView")
                                        : QStringLiteral("TextView");
        if (rich || selectable) // the plain look reports nothing
            props.insert("relay", QVariant::fromValue<QObject *>(relay()));
        if (!m_item->visual() || look != m_look) {
            // All values go in before the text item completes, so it lays its text out once.
            m_look = look;
            m_reported.reset();
            m_item->setVisual(context()->createVisual(look, m_item, props));
        } else {
            QQuickItem *t = m_item->visual();
            for (auto it = props.cbegin(); it != props.cend(); ++it) {
                const QByteArray name = it.key().toLatin1();
                if (t->property(name.constData()) != it.value())
                    t->setProperty(name.constData(), it.value());
            }
        }
        if (const auto label = c.getOptionalString("semantics_label"); label && !label->isEmpty())
            accessibility::describe(m_item->visual(), {.role = QAccessible::StaticText, .name = *label, .focusable = false});
        m_built = c.properties();
    }

private:
    // One span and its children as rich text; spans that react become links "span:<n>".
    QString spanHtml(const InlineSpan &span, const TextStyle &outer, QStringList &handLinks)
    {
        const TextStyle style = span.style ? outer.merge(*span.style) : outer;
        const bool reacts = span.active && (span.hasTapHandler() || span.onEnter || span.onExit);
        // A span that reacts is one link (its children inside it): its own text carries the link.
        const QString tag = reacts ? QStringLiteral("a") : QStringLiteral("span");
        QString out = QStringLiteral("<%1 style=\"%2\"").arg(tag, css(style));
        if (reacts) {
            const QString link = QStringLiteral("span:%1").arg(m_flat.size());
            m_flat.append(span);
            if (span.showsHandCursor())
                handLinks << link;
            out += QStringLiteral(" href=\"%1\"").arg(link);
        }
        out += QLatin1Char('>') + html(span.text);
        for (const InlineSpan &child : span.children)
            out += spanHtml(child, style, handLinks);
        out += QStringLiteral("</%1>").arg(tag);
        return out;
    }

    const InlineSpan *spanOf(const QVariant &link) const
    {
        const QString text = link.toString();
        if (!text.startsWith(QLatin1String("span:")))
            return nullptr;
        bool ok = false;
        const int i = text.mid(5).toInt(&ok);
        return ok && i >= 0 && i < m_flat.size() ? &m_flat[i] : nullptr;
    }

    void onInput(const QString &name, const QVariant &data)
    {
        const ControlPtr c = control();
        if (name == QLatin1String("span_tap")) {
            if (const InlineSpan *span = spanOf(data))
                span->tap();
        } else if (name == QLatin1String("span_hover")) {
            const InlineSpan *now = spanOf(data);
            const InlineSpan *before = spanOf(m_hovered);
            if (now == before)
                return;
            if (before)
                before->exit();
            m_hovered = data.toString();
            if (now)
                now->enter();
        } else if (name == QLatin1String("tap")) {
            if (!c->disabled())
                c->triggerEvent(QStringLiteral("tap"));
        } else if (name == QLatin1String("selection")) {
            const QVariantMap m = data.toMap();
            const int start = m.value("start").toInt(), end = m.value("end").toInt(), cursor = m.value("cursor").toInt();
            TextSelection selection;
            // The end the user moved is the extent.
            selection.baseOffset = cursor == start && start != end ? end : start;
            selection.extentOffset = cursor == start && start != end ? start : end;
            selection.directional = false;
            if (m_reported == selection)
                return;
            m_reported = selection;
            if (m_scope) {
                QString selected;
                if (QQuickItem *look = m_item->visual())
                    selected = look->property("selectedText").toString();
                m_scope->textSelectionChanged(m_item->visual(), selected);
            }
            QString cause = m.value("cause").toString();
            if (cause.isEmpty())
                cause = QStringLiteral("unknown");
            c->triggerEvent(QStringLiteral("selection_change"),
                            ValueMap{{"selected_text", c->getString("value")},
                                     {"cause", cause},
                                     {"selection", selection.toMap()}});
        }
    }

    // The style map and the theme style, then the direct properties over them.
    TextStyle composedStyle(const Control &c, const ColorScheme &scheme) const
    {
        const auto fromMap = parseTextStyle(c.get("style"), &scheme);
        const auto fromTheme = parseTextThemeStyle(c.get("theme_style"), theme().material.textTheme);
        TextStyle style = fromMap && fromTheme ? fromTheme->merge(*fromMap) : fromMap ? *fromMap
                                                 : fromTheme                ? *fromTheme
                                                                            : TextStyle();
        if (auto overflow = parseEnum<TextOverflow>(c.get("overflow"), std::nullopt))
            style.overflow = overflow;
        if (auto size = ui::number(c.get("size")))
            style.fontSize = *size;
        if (auto weight = parseFontWeight(c.get("weight")))
            style.fontWeight = weight;
        if (c.get("italic").toBool())
            style.italic = true;
        if (c.get("font_family").isString())
            style.fontFamily = c.getString("font_family");
        if (auto color = ui::color(c.get("color"), &scheme))
            style.color = color;
        if (auto bg = ui::color(c.get("bgcolor"), &scheme))
            style.backgroundColor = bg;
        return style;
    }

    // Made for the looks that report input (most texts have none).
    EventRelay *relay()
    {
        if (!m_relay)
            m_relay = new EventRelay([this](const QString &name, const QVariant &data) { onInput(name, data); }, m_item);
        return m_relay;
    }

    EventRelay *m_relay = nullptr;
    ValueMap m_built; // the properties the item shows
    SelectionScope *m_scope = nullptr;
    QString m_look;
    QList<InlineSpan> m_spans;
    QList<InlineSpan> m_flat; // the spans that react, by their link number
    QString m_hovered;
    std::optional<TextSelection> m_reported;
};

} // namespace

std::unique_ptr<ControlView> createTextControl(ControlWidget *widget)
{
    return std::make_unique<TextControl>(widget);
}
