// SelectionArea: the texts inside its content become selectable; one selection at a time, and
// "change" reports the selected text (none when nothing is selected).

#include "controls/display/selection_scope.h"
#include "controls/wrappers/wrappers_controls.h"
#include "framework/control_widget.h"
#include "layout/box_layouts.h"
#include "models/diagnostics.h"
#include "models/errors.h"

#include <QPointer>

namespace {

// Text items inside report their selection changes to this scope.
class SelectionAreaControl : public ItemControlView<BoxLayout>, public SelectionScope {
public:
    using ItemControlView::ItemControlView;

    Decorations decorations() const override { return Decorations::Base; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("SelectionArea build: %1").arg(c.id()));
        ControlWidget *content = buildWidget("content");
        if (!content)
            throw StateError(QStringLiteral("SelectionArea.content must be provided and visible"));
        m_item->setChild(content);
    }

    void textSelectionChanged(QQuickItem *text, const QString &selected) override
    {
        // An empty selection from a text that is not the current one is ignored, so it cannot
        // clear the other text's state.
        if (selected.isEmpty() && text != m_current)
            return; // a text giving up its selection to another one
        // A new selection in another text makes the previous one give up its own selection through
        // its deselect method.
        if (!selected.isEmpty() && m_current && m_current != text)
            QMetaObject::invokeMethod(m_current, "deselect");
        m_current = selected.isEmpty() ? nullptr : text;
        // The change event fires only when the selected string differs. Moving to another text
        // with the same selected string sends nothing.
        if (selected == m_selected)
            return;
        m_selected = selected;
        control()->triggerEvent(QStringLiteral("change"), selected.isEmpty() ? Value() : Value(selected));
    }

private:
    // Becomes null by itself if the current text item is destroyed.
    QPointer<QQuickItem> m_current;
    QString m_selected;
};

} // namespace

// The search starts at the parent, not at the widget itself, and the nearest SelectionArea
// ancestor wins. The result is null for a null widget, when no such ancestor exists, or when that
// ancestor's view is not a SelectionScope.
SelectionScope *selectionScopeOf(const ControlWidget *widget)
{
    for (const ControlWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w->control()->type() == QLatin1String("SelectionArea"))
            return dynamic_cast<SelectionScope *>(w->view());
    }
    return nullptr;
}

std::unique_ptr<ControlView> createSelectionAreaControl(ControlWidget *widget)
{
    return std::make_unique<SelectionAreaControl>(widget);
}
