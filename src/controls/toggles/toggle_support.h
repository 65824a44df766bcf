#pragma once

// What the toggles (and the selectable buttons) share: colors per interaction state for the
// looks, the icon-font marks, the write-back of a user change, and the labelled row of the check
// box, radio and switch.

#include "framework/control_view.h"
#include "framework/list_tile_clicks.h"
#include "layout/box_layouts.h"
#include "props/widget_state.h"

#include <QColor>
#include <QVariantList>

class EventRelay;
class FlexLayout;
struct IconGlyph;

namespace toggles {

QColor withAlpha(QColor color, qreal alpha);

// A per-state color resolved for the states a look switches between by itself, as the list
// [normal, hovered, focused, pressed] that the looks read. base holds the states the view knows
// (selected, disabled, error); fallback gives the color of each of the four when the value has
// nothing for it.
QVariantList stateColors(const std::optional<WidgetStateFromJSON<QColor>> &value, WidgetStates base,
                         const QVariantList &fallback);
// The Material state layers of one color: nothing, 8 % hovered, 12 % focused, 12 % pressed.
QVariantList stateLayers(const QColor &hover, const QColor &pressed);

// A mark of the built-in icon tables by name ("check", "remove", "checkmark"), as text and family.
IconGlyph markGlyph(bool cupertino, const char *name);

// The user changed a value: writes it back into the control (the backend is told; the control
// re-renders) and then sends the event.
void writeBack(Control &control, const ValueMap &props, const QString &event, const Value &data);

// The iOS-style system colors in the theme's brightness.
QColor systemBlue(bool dark);
QColor systemGreen(bool dark);

} // namespace toggles

// A child stretched on each axis to the size asked for ("width"/"height" of a toggle); with
// neither it is laid out as it is.
class ScaledBox : public LayoutItem {
    Q_OBJECT
public:
    explicit ScaledBox(QObject *scale) : m_scale(scale) {}
    void setTarget(std::optional<qreal> width, std::optional<qreal> height);
    void setChild(LayoutItem *child) { setLayoutChildren({child}); }

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;

private:
    QObject *m_scale; // a QML Scale, put on the child once
    std::optional<qreal> m_width, m_height;
    LayoutItem *m_scaled = nullptr;
};

// A check box, radio or switch: its look beside an optional label. The whole row takes taps
// (the label shows the hand pointer), Enter and Space press the look, the view hears list-tile
// clicks, and reports focus and blur. Subclasses decide what a press does (activate()).
class LabeledToggleView : public ItemControlView<BoxLayout> {
public:
    LabeledToggleView(ControlWidget *widget, const QString &look, bool cupertino);
    ~LabeledToggleView() override;

protected:
    // A press on the look or the row, a key, an accessibility action or a list-tile click, while
    // the control is enabled.
    virtual void activate() = 0;
    // Rebuilds the row: the label (a text in style, recoloured when disabled, or a control)
    // beside the look on the side "label_position" gives; fullWidth lets the row take the
    // width offered. Returns the label's text (for accessibility).
    QString buildRow(const struct TextStyle *style, bool fullWidth, qreal spacing);
    // Toggles whose "width" and "height" stretch the toggle with its label (not the wrapper's size).
    QList<QByteArray> ownProperties() const override
    {
        return m_stretches ? QList<QByteArray>{"width", "height"} : QList<QByteArray>{};
    }
    bool m_stretches = false;
    // Sets properties of the look; "enabled" follows the control.
    void setLook(const QVariantMap &properties);
    QQuickItem *look() const { return m_look; }
    const bool m_cupertino;

private:
    void onInput(const QString &name, const QVariant &data);
    void press(); // activate() unless disabled

    EventRelay *m_relay;
    QQuickItem *m_look;
    VisualLeaf *m_lookLeaf;
    FlexLayout *m_row;
    ScaledBox *m_scaledRow;
    QQuickItem *m_tapArea;
    ListTileSubscription m_tile;
};
