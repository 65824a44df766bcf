// Divider and VerticalDivider: a line centred across the extent it occupies, spanning the room
// along its direction less its indents.

#include "controls/wrappers/wrappers_controls.h"
#include "framework/control_widget.h"
#include "framework/render_context.h"
#include "layout/stretch_leaf.h"
#include "models/diagnostics.h"
#include "props/geometry.h"

namespace {

class DividerControl : public ItemControlView<StretchLeaf> {
public:
    DividerControl(ControlWidget *widget, bool vertical) : ItemControlView(widget), m_vertical(vertical)
    {
        m_item->setStretch(vertical ? Qt::Vertical : Qt::Horizontal);
    }
    Decorations decorations() const override { return Decorations::Base; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("%1 build: %2").arg(c.type()).arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const QColor themed = theme().material.dividerColor;
        const auto radius = parseBorderRadius(c.get("radius"));
        // The extent is read from width for the vertical divider and from height for the
        // horizontal one, defaulting to 16. The colour falls back to the theme's divider colour
        // when that is valid, then to outlineVariant. Of the radius, only the top-left corner is
        // used, and 0 when none is given.
        const QVariantMap props{
            {"vertical", m_vertical},
            {"extent", c.getDouble(m_vertical ? "width" : "height", 16)},
            {"thickness", c.getDouble("thickness", 1)},
            {"color", ui::color(c.get("color"), &s).value_or(themed.isValid() ? themed : s.outlineVariant)},
            {"leadingIndent", c.getDouble("leading_indent", 0)},
            {"trailingIndent", c.getDouble("trailing_indent", 0)},
            {"radius", radius ? radius->topLeft : 0.0}};
        // The first build creates the line with all properties. Later builds set each entry by
        // name on the existing line, so the keys must match its property names.
        if (!m_item->visual()) {
            m_item->setVisual(context()->createVisual(QStringLiteral("DividerLine"), m_item, props));
            return;
        }
        for (auto it = props.cbegin(); it != props.cend(); ++it)
            m_item->visual()->setProperty(it.key().toLatin1().constData(), it.value());
    }

private:
    bool m_vertical;
};

} // namespace

std::unique_ptr<ControlView> createDividerControl(ControlWidget *widget)
{
    return std::make_unique<DividerControl>(widget, false);
}

std::unique_ptr<ControlView> createVerticalDividerControl(ControlWidget *widget)
{
    return std::make_unique<DividerControl>(widget, true);
}
