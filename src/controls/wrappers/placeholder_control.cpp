// Placeholder: a sketch box (outline and diagonals) filling the room offered, with a fallback
// size along an unbounded axis; a content child is shown inside it and sizes it.

#include "controls/wrappers/wrappers_controls.h"
#include "framework/control_widget.h"
#include "framework/render_context.h"
#include "layout/box_layouts.h"
#include "models/diagnostics.h"

namespace {

// Outside constraints, with any unbounded axis replaced by the fallback size, are what this layout
// uses.
class PlaceholderLayout : public BoxLayout {
public:
    QSizeF fallback{400, 400};

protected:
    QSizeF performLayout(const LayoutConstraints &offered) override
    {
        LayoutConstraints c = offered;
        // An unbounded width becomes the fallback width clamped into the constraints. An unbounded
        // height becomes the fallback height, but never below the minimum height. For example,
        // minHeight 0 with fallback 400 gives maxHeight 400.
        if (!c.hasBoundedWidth())
            c.maxWidth = c.constrainWidth(fallback.width());
        if (!c.hasBoundedHeight())
            c.maxHeight = std::max(c.minHeight, fallback.height());
        // With a child, the child is laid out within the adjusted constraints and decides the
        // size.
        if (child())
            return BoxLayout::performLayout(c);
        // Without a child, the box is laid out tight at the largest allowed size, so the frame
        // fills all of it.
        BoxLayout::performLayout(LayoutConstraints::tight(c.biggest()));
        return c.biggest();
    }
};

class PlaceholderControl : public ItemControlView<PlaceholderLayout> {
public:
    using ItemControlView::ItemControlView;

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Placeholder build: %1").arg(c.id()));
        // The fallback is a plain field, so the explicit relayout after setting it is what makes a
        // changed value take effect.
        m_item->fallback = {c.getDouble("fallback_width", 400), c.getDouble("fallback_height", 400)};
        const QVariantMap props{
            {"color", ui::color(c.get("color"), &theme().scheme).value_or(QColor(0xFF455A64))},
            {"strokeWidth", c.getDouble("stroke_width", 2)}};
        // The frame is created once; later builds only update its colour and stroke width by
        // property name.
        if (!m_item->background()) {
            m_item->setBackground(context()->createVisual(QStringLiteral("PlaceholderFrame"), m_item, props));
        } else {
            for (auto it = props.cbegin(); it != props.cend(); ++it)
                m_item->background()->setProperty(it.key().toLatin1().constData(), it.value());
        }
        m_item->setChild(buildWidget("content"));
        m_item->markNeedsLayout();
    }
};

} // namespace

std::unique_ptr<ControlView> createPlaceholderControl(ControlWidget *widget)
{
    return std::make_unique<PlaceholderControl>(widget);
}
