// AutofillGroup: its content's fields form one autofill context. A desktop session has no
// autofill service, so the group only shows its content (and checks its settings).

#include "controls/input/input_controls.h"
#include "framework/control_widget.h"
#include "layout/box_layouts.h"
#include "models/diagnostics.h"
#include "models/errors.h"

namespace {

class AutofillGroupControl : public ItemControlView<BoxLayout> {
public:
    using ItemControlView::ItemControlView;

    Decorations decorations() const override { return Decorations::None; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("AutofillGroup build: %1").arg(c.id()));
        ControlWidget *content = buildWidget("content");
        if (!content)
            throw StateError(QStringLiteral("AutofillGroup control has no content."));
        // "dispose_action" ("commit" or "cancel") tells a platform autofill service what to do
        // with the group's fields when it goes; there is none to tell here.
        m_item->setChild(content);
    }
};

} // namespace

std::unique_ptr<ControlView> createAutofillGroupControl(ControlWidget *widget)
{
    return std::make_unique<AutofillGroupControl>(widget);
}
