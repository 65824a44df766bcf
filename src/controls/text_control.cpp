// Text: a run of plain text in a style, wrapping to the room it gets.

#include "controls/control_widget.h"
#include "controls/core_controls.h"
#include "controls/ui_props.h"
#include "models/diagnostics.h"

#include <QFont>

namespace {

// Matches case-insensitively: "bold" and "normal" give the named weights, and "w" followed by
// three characters that parse as a number gives that number, so "W600" gives 600. Anything else
// gives def, including "w6x0" and "w10".
int fontWeight(const Value &value, int def)
{
    const QString w = value.toString().toLower();
    if (w == QLatin1String("bold"))
        return QFont::Bold;
    if (w == QLatin1String("normal"))
        return QFont::Normal;
    if (w.size() == 4 && w.startsWith(QLatin1Char('w'))) {
        bool ok = false;
        const int n = w.mid(1).toInt(&ok);
        if (ok)
            return n;
    }
    return def;
}

class TextControl : public ItemControlView<VisualLeaf> {
public:
    // Wrapping is switched on once, here, so each build only has to supply the visual and its
    // properties.
    explicit TextControl(ControlWidget *widget) : ItemControlView(widget) { m_item->setWrapsWidth(true); }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Text build: %1").arg(c.id()));
        const bool selectable = c.get("selectable").toBool();
        const ColorScheme &scheme = theme().scheme;
        const Value style = c.get("style");

        QFont font;
        // The family is resolved from the theme, then the style, then the control; each later
        // source overrides the earlier ones.
        if (!theme().fontFamily.isEmpty())
            font.setFamily(theme().fontFamily);
        if (style["font_family"].isString())
            font.setFamily(style["font_family"].toString());
        if (c.get("font_family").isString())
            font.setFamily(c.getString("font_family"));
        // The size comes from the control, then the style, then 14. It is rounded and kept at 1
        // pixel or more, so 0.4 gives 1.
        const qreal size = ui::number(c.get("size")).value_or(ui::number(style["size"]).value_or(14));
        font.setPixelSize(std::max(1, qRound(size)));
        // The weight resolves the same way: the control's weight, else the style's, else Normal.
        font.setWeight(QFont::Weight(fontWeight(c.get("weight"), fontWeight(style["weight"], QFont::Normal))));
        font.setItalic(c.get("italic").toBool() || style["italic"].toBool());
        if (style["letter_spacing"].isNumber())
            font.setLetterSpacing(QFont::AbsoluteSpacing, style["letter_spacing"].toDouble());
        const QColor color = ui::color(c.get("color"), &scheme)
                                 .value_or(ui::color(style["color"], &scheme).value_or(scheme.onSurface));

        // Start and end follow the reading direction; left and right do not.
        const bool rtl = widget()->isRtl();
        // The default is the start side. "start" and any unknown value leave it there, while
        // "left" and "right" stay fixed whatever the direction.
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

        // Both paths use this one map: it is passed when the visual is created and compared
        // against the visual when it is updated.
        QVariantMap props{{"text", c.getString("value")},
                          {"font", font},
                          {"color", color},
                          {"horizontalAlignment", align}};
        // Line limits, eliding and wrapping are set only on the non-selectable view. Without
        // max_lines the count is INT_MAX, so any number of lines shows.
        if (!selectable) {
            const auto maxLines = c.getOptionalInt("max_lines");
            const QString overflow = c.getString("overflow").toLower();
            props.insert("maximumLineCount", maxLines ? int(*maxLines) : INT_MAX);
            props.insert("elide", overflow == QLatin1String("ellipsis") ? int(Qt::ElideRight) : int(Qt::ElideNone));
            props.insert("wrapMode", c.getBool("no_wrap") ? 0 /* NoWrap */ : 4 /* Wrap */);
        }
        // Centred or right-aligned text fills the width it is given.
        m_item->setExpands(align != (rtl ? Qt::AlignRight : Qt::AlignLeft));

        // A new visual is made only on the first build or when selectable flips, since the two
        // kinds use different views. Every other build updates the existing one.
        if (!m_item->visual() || selectable != m_selectable) {
            // All values go in before the text item completes, so it lays its text out once.
            m_selectable = selectable;
            m_item->setVisual(context()->createVisual(
                selectable ? QStringLiteral("SelectableTextView") : QStringLiteral("TextView"), m_item, props));
        } else {
            QQuickItem *t = m_item->visual();
            // Only properties whose value differs are written, so a build with nothing changed
            // sets nothing on the item.
            for (auto it = props.cbegin(); it != props.cend(); ++it) {
                const QByteArray name = it.key().toLatin1();
                if (t->property(name.constData()) != it.value())
                    t->setProperty(name.constData(), it.value());
            }
        }
    }

private:
    // Tells which kind of visual exists now; it is compared with the property at each build.
    bool m_selectable = false;
};

} // namespace

std::unique_ptr<ControlView> createTextControl(ControlWidget *widget)
{
    return std::make_unique<TextControl>(widget);
}
