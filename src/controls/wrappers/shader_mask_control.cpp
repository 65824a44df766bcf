// ShaderMask: its content drawn through a gradient by a blend mode (modulate unless set), the
// result clipped to "border_radius" when given. The gradient spans the content's bounds.

#include "controls/wrappers/wrappers_controls.h"
#include "framework/control_widget.h"
#include "framework/masked_content.h"
#include "layout/box_layouts.h"
#include "models/errors.h"

namespace {

class ShaderMaskControl : public ItemControlView<BoxLayout> {
public:
    explicit ShaderMaskControl(ControlWidget *widget) : ItemControlView(widget), m_mask(context(), m_item) {}

    void build() override
    {
        const Control &c = *control();
        const std::optional<Gradient> shader = getGradient(c, "shader", &theme().scheme);
        if (!shader)
            throw StateError(QStringLiteral("ShaderMask.shader must be provided"));
        const BlendMode mode = parseBlendMode(c.get("blend_mode"), BlendMode::Modulate).value_or(BlendMode::Modulate);
        const BorderRadius radius = getBorderRadius(c, "border_radius").value_or(BorderRadius{});
        ControlWidget *content = buildWidget("content");
        m_item->setChild(content);
        if (content)
            m_mask.show(content, *shader, mode, radius);
        else
            m_mask.hide();
    }

private:
    MaskedContent m_mask;
};

} // namespace

std::unique_ptr<ControlView> createShaderMaskControl(ControlWidget *widget)
{
    return std::make_unique<ShaderMaskControl>(widget);
}
