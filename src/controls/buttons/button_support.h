#pragma once

// What the icon buttons, floating action buttons, iOS-style buttons, chips and segments share:
// a box laid out by the view over a pressable surface (qml/buttons/ButtonSurface.qml), input
// reported through one handler, and the "focus" method of the buttons that answer it.

#include "framework/control_view.h"
#include "layout/box_layouts.h"
#include "props/text_style.h"

#include <QVariantMap>

class EventRelay;

namespace buttons {

// A box over a pressable surface: make() returns the box; the surface is its background.
struct Surface {
    BoxLayout *box = nullptr;
    QQuickItem *look = nullptr;
    EventRelay *relay = nullptr;
    void set(const QVariantMap &properties) const;
};
Surface makeSurface(ControlView *view, QQuickItem *parent, std::function<void(const QString &, const QVariant &)> onInput);

// The body text style with a size, a weight and a color (a label of a button).
TextStyle labelStyle(qreal size, int weight, const QColor &color);

// The usual input of a button: nothing while disabled; "click" opens the "url" first; "hover"
// carries the flag; "long_press", "focus" and "blur" go out as they are.
void reportButtonInput(Control &control, const QString &name, const QVariant &data);

} // namespace buttons

// Answers the method "focus" of a control by focusing an item; any other name fails with
// "Unknown <type> method: <name>". Follows the view's control when a patch replaces the node.
class FocusMethod {
public:
    FocusMethod(QString typeName, QQuickItem *target) : m_typeName(std::move(typeName)), m_target(target) {}
    ~FocusMethod() { detach(); }
    FocusMethod(const FocusMethod &) = delete;
    FocusMethod &operator=(const FocusMethod &) = delete;
    void attach(const ControlPtr &control);
    void detach();

private:
    QString m_typeName;
    QQuickItem *m_target;
    ControlPtr m_owner;
    int m_handler = -1;
};
