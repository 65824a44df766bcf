// Text: a run of plain text in a style, wrapping to the room it gets.

#include "framework/control_widget.h"
#include "controls/display/display_controls.h"
#include "framework/ui_props.h"
#include "models/diagnostics.h"
#include "props/enums.h"
#include "props/text_style.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>

namespace {

class TextControl : public ItemControlView<VisualLeaf> {
public:
    explicit TextControl(ControlWidget *widget) : ItemControlView(widget) { m_item->setWrapsWidth(true); }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Text build: %1").arg(c.id()));
        const bool selectable = c.get("selectable").toBool();
        const ColorScheme &scheme = theme().scheme;
        const TextStyle style = composedStyle(c, scheme);
        // What the text does not set comes from the surrounding default: the body style.
        const TextStyle &body = theme().material.textTheme.style(TextTheme::BodyMedium);
        const TextStyle effective = body.merge(style);
        QFont base;
        if (!theme().fontFamily.isEmpty())
            base.setFamily(theme().fontFamily);
        base.setPixelSize(14);
        const QFont font = effective.font(base);
        // Unless the text sets one, its color is the surrounding content color (a button's label
        // color), else the body style's.
        const QColor color = style.color ? *style.color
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

        QVariantMap props{{"text", c.getString("value")},
                          {"font", font},
                          {"color", color},
                          {"horizontalAlignment", align}};
        if (!selectable) {
            const auto maxLines = c.getOptionalInt("max_lines");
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
        }
        // Centred or right-aligned text fills the width it is given.
        m_item->setExpands(align != (rtl ? Qt::AlignRight : Qt::AlignLeft));

        if (!m_item->visual() || selectable != m_selectable) {
            // All values go in before the text item completes, so it lays its text out once.
            m_selectable = selectable;
            m_item->setVisual(context()->createVisual(
                selectable ? QStringLiteral("SelectableTextView") : QStringLiteral("TextView"), m_item, props));
        } else {
            QQuickItem *t = m_item->visual();
            for (auto it = props.cbegin(); it != props.cend(); ++it) {
                const QByteArray name = it.key().toLatin1();
                if (t->property(name.constData()) != it.value())
                    t->setProperty(name.constData(), it.value());
            }
        }
    }

private:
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

    bool m_selectable = false;
};

} // namespace

std::unique_ptr<ControlView> createTextControl(ControlWidget *widget)
{
    return std::make_unique<TextControl>(widget);
}
