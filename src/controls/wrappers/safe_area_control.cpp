// SafeArea: pads its content away from the screen's intrusions (none on a desktop window), at
// least by the minimum padding on every side.

#include "controls/wrappers/wrappers_controls.h"
#include "framework/control_widget.h"
#include "layout/box_layouts.h"
#include "models/diagnostics.h"
#include "models/errors.h"

namespace {

class SafeAreaControl : public ItemControlView<BoxLayout> {
public:
    using ItemControlView::ItemControlView;

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("SafeArea build: %1").arg(c.id()));
        // The sides to avoid are checked; a desktop window has nothing to avoid on any of them.
        for (const char *side : {"avoid_intrusions_left", "avoid_intrusions_top", "avoid_intrusions_right",
                                 "avoid_intrusions_bottom", "maintain_bottom_view_padding"})
            c.getOptionalBool(side);
        ControlWidget *content = buildWidget("content");
        if (!content)
            throw StateError(QStringLiteral("SafeArea.content must be provided and visible"));
        m_item->setPadding(ui::insets(c.get("minimum_padding")));
        m_item->setChild(content);
    }
};

} // namespace

std::unique_ptr<ControlView> createSafeAreaControl(ControlWidget *widget)
{
    return std::make_unique<SafeAreaControl>(widget);
}
