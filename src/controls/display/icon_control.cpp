// Icon: one glyph of the Material or the iOS-style table at a size and color, with shadows.

#include "controls/display/display_controls.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/render_context.h"
#include "models/diagnostics.h"
#include "props/decoration.h"
#include "props/icons.h"

namespace {

class IconControl : public ItemControlView<VisualLeaf> {
public:
    using ItemControlView::ItemControlView;

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Icon build: %1").arg(c.id()));
        const ColorScheme &scheme = theme().scheme;
        const auto glyph = getIconData(c, "icon");
        const qreal size = c.getDouble("size", 24);
        // The color falls back from the control's color to the widget's content color, and then to
        // the scheme's onSurface.
        const QColor color = ui::color(c.get("color"), &scheme).value_or(widget()->contentColor().value_or(scheme.onSurface));
        // The icon fonts are static faces: the variable axes are checked but have nothing to set.
        for (const char *axis : {"fill", "grade", "weight", "optical_size"})
            c.getOptionalDouble(axis);
        QVariantList shadows;
        for (const BoxShadow &s : parseBoxShadows(c.get("shadows"), &scheme)) {
            // A blurred shadow is approximated by offset copies. For example, blur 9 gives spread
            // 3: five copies at the offset and ±3 on each axis, each at opacity 0.35. Blur 0 gives
            // one copy at full opacity.
            const qreal spread = s.blurRadius / 3;
            const QPointF around[] = {{0, 0}, {spread, 0}, {-spread, 0}, {0, spread}, {0, -spread}};
            for (int i = 0; i < (spread > 0 ? 5 : 1); ++i)
                shadows.append(QVariantMap{{"color", s.color},
                                           {"x", s.offset.x() + around[i].x()},
                                           {"y", s.offset.y() + around[i].y()},
                                           {"opacity", spread > 0 ? 0.35 : 1.0}});
        }

        // Without a glyph, the glyph and family are empty strings. mirrored is true only when the
        // glyph asks for it and the widget is right-to-left.
        const QVariantMap props{{"glyph", glyph ? glyph->text() : QString()},
                                {"family", glyph ? glyph->fontFamily() : QString()},
                                {"size", size},
                                {"color", color},
                                {"mirrored", glyph && glyph->mirrorInRtl && widget()->isRtl()},
                                {"shadows", shadows}};
        // The visual is created once. Later builds set each entry by name on it, so these keys
        // must match the visual's property names.
        if (!m_item->visual()) {
            m_item->setVisual(context()->createVisual(QStringLiteral("IconView"), m_item, props));
        } else {
            for (auto it = props.cbegin(); it != props.cend(); ++it)
                m_item->visual()->setProperty(it.key().toLatin1().constData(), it.value());
        }
        // Only a non-empty semantics_label exposes the icon as a graphic; otherwise it is hidden
        // from accessibility.
        const auto label = c.getOptionalString("semantics_label");
        if (label && !label->isEmpty())
            accessibility::describe(m_item->visual(), {.role = QAccessible::Graphic, .name = *label, .focusable = false});
        else
            accessibility::ignore(m_item->visual());
    }
};

} // namespace

// Registered under the type name "Icon" by the display family.
std::unique_ptr<ControlView> createIconControl(ControlWidget *widget)
{
    return std::make_unique<IconControl>(widget);
}
