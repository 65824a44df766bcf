// KeyboardListener: reports the keys that reach it (while it or something inside has the focus
// and leaves the key alone) as key_down, key_repeat and key_up with the key's label.

#include "controls/gestures/gestures_controls.h"
#include "controls/gestures/region_semantics.h"
#include "controls/gestures/view_methods.h"
#include "framework/control_widget.h"
#include "framework/key_labels.h"
#include "layout/box_layouts.h"
#include "models/diagnostics.h"
#include "models/errors.h"

#include <QKeyEvent>

namespace {

using namespace Qt::Literals::StringLiterals;

class KeyArea : public BoxLayout {
public:
    std::function<void(const QString &, const QString &)> onKey;
    // Takes the focus now, or once the area is in a window.
    void takeFocus()
    {
        m_focusLater = !window();
        if (!m_focusLater)
            forceActiveFocus(Qt::OtherFocusReason);
    }
    KeyArea()
    {
        setFlag(ItemIsFocusScope);
        setActiveFocusOnTab(true);
        setAcceptedMouseButtons(Qt::LeftButton);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        report(e->isAutoRepeat() ? u"key_repeat"_s : u"key_down"_s, *e);
        e->ignore(); // listening only: the key goes on to the page's shortcuts
    }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        if (!e->isAutoRepeat())
            report(u"key_up"_s, *e);
        e->ignore();
    }
    // A click on the area (not on something inside that takes it) gives it the keyboard.
    void mousePressEvent(QMouseEvent *e) override
    {
        forceActiveFocus(Qt::MouseFocusReason);
        e->ignore();
    }

    void itemChange(ItemChange change, const ItemChangeData &data) override
    {
        BoxLayout::itemChange(change, data);
        if (change == ItemSceneChange && m_focusLater && data.window)
            takeFocus();
    }

private:
    bool m_focusLater = false;
    void report(const QString &event, const QKeyEvent &e)
    {
        if (onKey)
            onKey(event, keyLabel(e));
    }
};

class KeyboardListenerControl : public ItemControlView<KeyArea> {
public:
    explicit KeyboardListenerControl(ControlWidget *widget) : ItemControlView(widget)
    {
        m_item->onKey = [this](const QString &event, const QString &label) {
            control()->triggerEvent(event, ValueMap{{"key", label}});
        };
        m_methods = std::make_unique<ViewMethods>(control(), [this](const QString &name, const Value &, MethodReply reply) {
            if (name != "focus"_L1) {
                reply({}, u"Unknown KeyboardListener method: "_s + name);
                return;
            }
            m_item->takeFocus();
            reply({}, std::nullopt);
        });
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(u"KeyboardListener build: %1"_s.arg(c.id()));
        ControlWidget *content = buildWidget("content");
        if (!content)
            throw VornError(u"KeyboardListener control has no content."_s);
        m_item->setChild(content);
        // With "include_semantics" the listening region is a focusable node for assistive tools.
        if (c.getBool("include_semantics", true))
            m_semantics.set(accessibility::Semantics{.role = QAccessible::Grouping, .description = u"Listens to keys"_s});
        else
            m_semantics.set(std::nullopt);
        if (c.getBool("autofocus") && !m_autofocused) {
            m_autofocused = true;
            m_item->takeFocus();
        }
    }

private:
    bool m_autofocused = false;
    RegionSemantics m_semantics{context(), m_item};
    std::unique_ptr<ViewMethods> m_methods;
};

} // namespace

std::unique_ptr<ControlView> createKeyboardListenerControl(ControlWidget *widget)
{
    return std::make_unique<KeyboardListenerControl>(widget);
}
