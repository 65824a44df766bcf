// GestureDetector: raw input over a region of the page reported to the backend. Only the events
// the backend subscribed to are recognised: the buttons, hover and wheel that nobody listens to
// are left to what lies below.

#include "controls/gestures/gestures_controls.h"
#include "controls/gestures/pointer_area.h"
#include "controls/gestures/pointer_tracks.h"
#include "controls/gestures/region_semantics.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/render_context.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/event_payloads.h"
#include "props/mouse_cursor.h"

#include <QCursor>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTimer>
#include <QWheelEvent>

#include <array>
#include <cmath>

namespace {

using namespace Qt::Literals::StringLiterals;

// Reads the backend's on_* subscriptions to choose which buttons, hover, wheel and touch watching
// the PointerArea enables. It then runs one press stream at a time through recognisers that share
// its state: tap and double tap, long press, force press and three drag axes. Beside that stream
// run a right-button pan, hover reporting, wheel and native pinch scaling, and a multi-touch
// counter. A press sends the down events and arms the long-press timer; moves end the tap past the
// hit slop and pick the first drag axis past its slop. A release, a cancel or a timer then ends
// whichever recogniser is active.
constexpr int kLongPressMs = 500;
// A press pairs with the last tap up as a double tap when it comes within 300 of that up's
// timestamp and within 100 of its global position.
constexpr int kDoubleTapMs = 300;
constexpr qreal kDoubleTapSlop = 100;
// Wheel scaling has no end event, so a scale ends 200 ms after its last wheel step.
constexpr int kWheelScaleEndMs = 200;
constexpr int kMultiLongPressMs = 1000;
constexpr double kForcePressStart = 0.4;
constexpr double kForcePressPeak = 0.85;

// None means no drag is recognised; the other three share slots 0 to 2 in the order of kAxes.
enum class Axis { None, Horizontal, Vertical, Pan };
// This order sets both the slot indices of the drag arrays and the priority in recognizeDrag.
const std::array<Axis, 3> kAxes{Axis::Horizontal, Axis::Vertical, Axis::Pan};

QString axisName(Axis axis)
{
    switch (axis) {
    case Axis::Horizontal:
        return u"horizontal_drag"_s;
    case Axis::Vertical:
        return u"vertical_drag"_s;
    default:
        // None also maps here, but callers only name a recognised axis.
        return u"pan"_s;
    }
}

// The event prefix of a button's taps and long presses.
QString buttonPrefix(Qt::MouseButton button)
{
    return button == Qt::RightButton ? u"secondary_"_s : button == Qt::MiddleButton ? u"tertiary_"_s : QString();
}

class GestureDetectorControl : public ItemControlView<PointerArea>, public PointerAreaHandler {
public:
    explicit GestureDetectorControl(ControlWidget *widget) : ItemControlView(widget)
    {
        m_item->setHandler(this);
        m_longPress.setSingleShot(true);
        m_longPress.setInterval(kLongPressMs);
        QObject::connect(&m_longPress, &QTimer::timeout, [this] { longPressReached(); });
        m_multiLongPress.setSingleShot(true);
        m_multiLongPress.setInterval(kMultiLongPressMs);
        // The multi long press has no state of its own: the timer fires the event directly.
        QObject::connect(&m_multiLongPress, &QTimer::timeout, [this] { send(u"multi_long_press"_s); });
        m_wheelScaleEnd.setSingleShot(true);
        m_wheelScaleEnd.setInterval(kWheelScaleEndMs);
        QObject::connect(&m_wheelScaleEnd, &QTimer::timeout, [this] { endScale(); });
    }
    ~GestureDetectorControl() override { m_item->setHandler(nullptr); }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(u"GestureDetector build: %1"_s.arg(c.id()));
        ControlWidget *content = buildWidget("content");
        m_item->setChild(content);

        // The left button is taken when any tap, scale, force-press, long-press or drag event is
        // subscribed; scale counts here although scaling itself comes from the wheel and native
        // gestures.
        const bool left = anyOn({"tap", "tap_down", "tap_up", "tap_cancel", "double_tap", "double_tap_down",
                                 "double_tap_cancel"})
                          || hasScale() || hasForcePress() || hasLongPress({}) || hasDrag(axisName(Axis::Horizontal))
                          || hasDrag(axisName(Axis::Vertical)) || hasDrag(axisName(Axis::Pan));
        const bool right = anyOn({"secondary_tap", "secondary_tap_down", "secondary_tap_up", "secondary_tap_cancel"})
                           || hasLongPress(u"secondary_"_s);
        const bool middle = anyOn({"tertiary_tap_down", "tertiary_tap_up", "tertiary_tap_cancel"})
                            || hasLongPress(u"tertiary_"_s);
        const bool gestureLayer = left || right || middle;
        m_rightPan = on(u"right_pan_start"_s) || on(u"right_pan_update"_s) || on(u"right_pan_end"_s);
        const bool pointerLayer = on(u"scroll"_s) || m_rightPan;
        const std::optional<Qt::CursorShape> cursor = getMouseCursor(c);
        const bool mouseLayer = cursor || on(u"hover"_s) || on(u"enter"_s) || on(u"exit"_s);
        const bool multiLayer = on(u"multi_tap"_s) || on(u"multi_long_press"_s);
        // A detector with no subscriptions fails to build.
        if (!gestureLayer && !pointerLayer && !mouseLayer && !multiLayer)
            throw VornError(u"GestureDetector should have at least one event handler defined"_s);

        m_allowed.reset();
        // Without a list every device is allowed. A list admits only the kinds it names and drops
        // unparsable entries, so an empty list admits none.
        if (c.get("allowed_devices").isList()) {
            m_allowed = QList<PointerDeviceKind>();
            for (const Value &v : c.get("allowed_devices").list())
                if (auto kind = parsePointerDeviceKind(v))
                    m_allowed->append(*kind);
        }
        m_gestureButtons = Qt::MouseButtons{};
        if (left)
            m_gestureButtons |= Qt::LeftButton;
        if (right)
            m_gestureButtons |= Qt::RightButton;
        if (middle)
            m_gestureButtons |= Qt::MiddleButton;
        // The right button is also taken for the right pan, even when no secondary tap is
        // subscribed.
        m_item->setButtons(m_gestureButtons | (m_rightPan ? Qt::RightButton : Qt::NoButton));
        m_item->setHover(mouseLayer);
        m_item->setTouchWatch(multiLayer);
        m_multiTouches = c.getInt("multi_tap_touches", 0);
        // A multi long press still timing from before a rebuild is stopped when nothing listens
        // for it.
        if (!multiLayer)
            m_multiLongPress.stop();
        m_item->setWheel(on(u"scroll"_s) || hasScale());
        if (cursor)
            m_item->setCursor(*cursor);
        else
            m_item->unsetCursor();
        // Only a subscribed tap that is not excluded from semantics shows up as a button.
        describe(on(u"tap"_s) && !c.getBool("exclude_from_semantics"));
        m_dragInterval = c.getInt("drag_interval", 0);
        m_hoverInterval = c.getInt("hover_interval", 0);
        m_trackpadScale = c.getBool("trackpad_scroll_causes_scale");
    }

    // ---- Presses, drags and releases

    bool pointerPress(const PointerPoint &p) override
    {
        bool taken = false;
        // The right pan starts only for a mouse pressing the right button alone with
        // right_pan_start subscribed. Without that subscription its updates and end never come
        // either, since only this sets m_rightPanActive.
        if (m_rightPan && p.button == Qt::RightButton && p.buttons == Qt::RightButton
            && p.kind == PointerDeviceKind::Mouse && on(u"right_pan_start"_s)) {
            m_rightPanActive = true;
            m_rightRef = p.local;
            send(u"right_pan_start"_s, pointerPayload(p));
            taken = true;
        }
        // Presses with a button that has no subscriptions, or from a device not allowed, stop
        // here; they still count as taken if the right pan took them.
        if (!(m_gestureButtons & p.button) || !allowed(p.kind))
            return taken;
        m_button = p.button;
        m_down = p;
        m_last = p;
        // A new press resets the whole stream: tap alive, no long press, no drag.
        m_tapAlive = true;
        m_longActive = false;
        m_drag = Axis::None;
        m_velocity.reset();
        m_velocity.add(p.global);
        const QString prefix = buttonPrefix(m_button);
        const TapDownDetails tapDown{p.kind, p.local, p.global};
        // Only a left press is kept, to be sent again as the tap payload and by the assistive
        // press action.
        if (m_button == Qt::LeftButton)
            m_lastTapDown = tapDown.toMap();
        send(prefix + u"tap_down"_s, tapDown.toMap());
        // long_press_down goes out either way, but the timer runs only when some long-press event
        // of this prefix is subscribed.
        m_longDownSent = hasLongPress(prefix);
        send(prefix + u"long_press_down"_s, LongPressDownDetails{p.local, p.global, p.kind}.toMap());
        if (m_longDownSent)
            m_longPress.start();
        m_forceActive = m_forcePeaked = false;
        // Reads the pressure of the press itself, which may already start a force press.
        forcePress(p, false);
        m_dragDowns.fill(false);
        m_doublePending = false;
        if (m_button == Qt::LeftButton) {
            // Each axis is flagged only if subscribed, while all three down events go out.
            for (int i = 0; i < 3; ++i) {
                const QString name = axisName(kAxes[i]);
                m_dragDowns[i] = hasDrag(name);
                send(name + u"_down"_s, ValueMap{{"l", pointMap(p.local)}, {"g", pointMap(p.global)}});
            }
            // Either the platform marks the double click, or the press is close in time and place
            // to the last tap up. With an up at 1000 and (50,50), a press at 1250 and (80,90) is
            // 250 later and 50 away, so it counts.
            if (p.doubleClick
                || (m_lastTapUpTime && p.timestamp - *m_lastTapUpTime <= kDoubleTapMs
                    && QLineF(p.global, m_lastTapUpPos).length() <= kDoubleTapSlop))
                pointerDoubleClick(p);
        }
        return true;
    }

    void pointerDoubleClick(const PointerPoint &p) override
    {
        // Left button only, once per press, and only while the tap is still alive.
        if (m_button != Qt::LeftButton || !m_tapAlive || m_doublePending)
            return;
        if (!on(u"double_tap"_s) && !on(u"double_tap_down"_s) && !on(u"double_tap_cancel"_s))
            return;
        m_doublePending = true;
        // Clearing the last tap up keeps a third quick press from pairing again.
        m_lastTapUpTime.reset();
        send(u"double_tap_down"_s, TapDownDetails{p.kind, p.local, p.global}.toMap());
    }

    void pointerMove(const PointerPoint &p) override
    {
        // Updates are throttled by drag_interval and carry the movement since the last reported
        // point, which then becomes the reference.
        if (m_rightPanActive && p.buttons == Qt::RightButton && on(u"right_pan_update"_s)
            && m_rightThrottle.pass(m_dragInterval)) {
            send(u"right_pan_update"_s, pointerPayload(p, m_rightRef));
            m_rightRef = p.local;
        }
        if (m_button == Qt::NoButton)
            return;
        m_velocity.add(p.global);
        forcePress(p, false);
        // Once a long press is recognised it takes every move, with offsets from the press; taps
        // and drags are no longer considered.
        if (m_longActive) {
            send(buttonPrefix(m_button) + u"long_press_move_update"_s,
                 LongPressMoveUpdateDetails{p.local, p.global, p.global - m_down.global, p.local - m_down.local}.toMap());
            m_last = p;
            return;
        }
        const QPointF moved = p.global - m_down.global;
        // Moving farther than the hit slop from the press, in any direction, ends the tap.
        if (m_tapAlive && QLineF({}, moved).length() > hitSlop(p.kind))
            abandonTap();
        if (m_drag == Axis::None && m_button == Qt::LeftButton)
            recognizeDrag(p, moved); // the drag starts here: updates follow from the next move
        else if (m_drag != Axis::None)
            dragUpdate(p);
        m_last = p;
    }

    void pointerRelease(const PointerPoint &p) override
    {
        // Any release ends an active right pan.
        if (m_rightPanActive) {
            m_rightPanActive = false;
            send(u"right_pan_end"_s, pointerPayload(p));
        }
        if (m_button == Qt::NoButton)
            return;
        m_velocity.add(p.global);
        forcePress(p, true);
        const QString prefix = buttonPrefix(m_button);
        // The long-press timer never fires after a release.
        m_longPress.stop();
        if (m_drag != Axis::None) {
            // Only the horizontal and vertical drags get a primary velocity, their own component;
            // the pan has none.
            const QPointF v = m_velocity.velocity();
            std::optional<double> primary;
            if (m_drag == Axis::Horizontal)
                primary = v.x();
            else if (m_drag == Axis::Vertical)
                primary = v.y();
            send(axisName(m_drag) + u"_end"_s, DragEndDetails{p.local, p.global, v, primary}.toMap());
            m_item->keepStream(false);
        } else if (m_longActive) {
            send(prefix + u"long_press_up"_s);
            send(prefix + u"long_press_end"_s, LongPressEndDetails{p.local, p.global, m_velocity.velocity()}.toMap());
        } else {
            // A plain release cancels a long press that was armed but not reached and any pending
            // drag downs, then completes the tap if it is still alive.
            if (m_longDownSent)
                send(prefix + u"long_press_cancel"_s);
            cancelDragDowns();
            if (m_tapAlive) {
                send(prefix + u"tap_up"_s, TapUpDetails{p.kind, p.local, p.global}.toMap());
                if (m_button == Qt::LeftButton) {
                    // The tap carries the payload of its tap down.
                    send(u"tap"_s, m_lastTapDown);
                    // After a double tap the up time is not recorded, so the next press starts
                    // fresh; a single tap's time and position arm the double-tap check.
                    if (m_doublePending) {
                        send(u"double_tap"_s);
                    } else {
                        m_lastTapUpTime = p.timestamp;
                        m_lastTapUpPos = p.global;
                    }
                } else if (m_button == Qt::RightButton) {
                    // The middle button gets its tertiary_tap_up but no tap event.
                    send(u"secondary_tap"_s);
                }
            }
        }
        m_doublePending = false;
        m_button = Qt::NoButton;
    }

    void pointerCancel() override
    {
        m_rightPanActive = false;
        m_forceActive = m_forcePeaked = false;
        if (m_button == Qt::NoButton)
            return;
        // Stopping the timer first means abandonTap below cannot send a second long_press_cancel.
        m_longPress.stop();
        const QString prefix = buttonPrefix(m_button);
        if (m_drag != Axis::None)
            send(axisName(m_drag) + u"_cancel"_s);
        else
            cancelDragDowns();
        if (m_longActive || m_longDownSent)
            send(prefix + u"long_press_cancel"_s);
        abandonTap();
        m_button = Qt::NoButton;
    }

    // ---- Several fingers: the count of touches that went down since the last multi-tap or
    // release; exactly multi_tap_touches of them make a multi-tap, and held for a second a
    // multi long press.

    void touchDown() override
    {
        // With multi_tap_touches 2, the second touch down completes a multi-tap; with 0 the count
        // never matches, so none completes.
        if (++m_touchCount == m_multiTouches) {
            m_touchCount = 0;
            multiTap(true);
        }
    }
    void touchUp() override
    {
        // Any touch lifting resets the count, reports an incomplete multi-tap and stops a pending
        // multi long press.
        m_touchCount = 0;
        multiTap(false);
    }
    void multiTap(bool complete)
    {
        send(u"multi_tap"_s, ValueMap{{"ct", complete}});
        if (complete && on(u"multi_long_press"_s))
            m_multiLongPress.start();
        else if (!complete)
            m_multiLongPress.stop();
    }

    // ---- Hover, wheel, pinch

    void hoverEnter(const PointerPoint &p) override
    {
        m_hoverRef = p.local;
        send(u"enter"_s, pointerPayload(p));
    }
    void hoverMove(const PointerPoint &p) override
    {
        if (!on(u"hover"_s) || !m_hoverThrottle.pass(m_hoverInterval))
            return;
        // Like the right pan, each hover carries the movement from the last reported point.
        send(u"hover"_s, pointerPayload(p, m_hoverRef));
        m_hoverRef = p.local;
    }
    void hoverLeave(const PointerPoint &p) override { send(u"exit"_s, pointerPayload(p)); }

    bool wheel(const QWheelEvent &event, const QPointF &local) override
    {
        // Scroll is reported whatever else happens; only scaling consumes the event.
        if (on(u"scroll"_s)) {
            PointerScrollDetails d = pointerScrollDetails(event);
            d.local = local;
            send(u"scroll"_s, d.toMap());
        }
        const bool fromTrackpad = !event.pixelDelta().isNull()
                                  || pointerKindOf(event.pointingDevice()) == PointerDeviceKind::Trackpad;
        // Scaling needs the Control key, or, with trackpad_scroll_causes_scale, a pixel delta or a
        // trackpad device.
        const bool scales = (event.modifiers() & Qt::ControlModifier) || (m_trackpadScale && fromTrackpad);
        if (!scales || !hasScale())
            return false;
        // A notch (120) away from the user zooms in by a tenth; pixel deltas zoom as smoothly.
        const double steps = event.pixelDelta().isNull() ? event.angleDelta().y() / 120.0
                                                         : event.pixelDelta().y() / 50.0;
        // Two notches towards the user, -240, give 1.1^-2, about 0.83, and a pixel delta of 25
        // gives 1.1^0.5, about 1.05. Each step restarts the end timer.
        scaleBy(std::pow(1.1, steps), 0, local, event.scenePosition(), 0, event.timestamp());
        m_wheelScaleEnd.start();
        return true;
    }

    bool nativeGesture(const QNativeGestureEvent &event, const QPointF &local) override
    {
        if (!hasScale())
            return false;
        switch (event.gestureType()) {
        case Qt::ZoomNativeGesture:
            // The gesture value is added to 1, so 0.05 multiplies the scale by 1.05; native
            // gestures report two pointers, the wheel none.
            scaleBy(1.0 + event.value(), 0, local, event.scenePosition(), 2, event.timestamp());
            return true;
        case Qt::RotateNativeGesture:
            // Rotation arrives in degrees and accumulates in radians.
            scaleBy(1.0, qDegreesToRadians(event.value()), local, event.scenePosition(), 2, event.timestamp());
            return true;
        case Qt::EndNativeGesture:
            endScale();
            return m_scaling;
        default:
            return false;
        }
    }

private:
    // A tappable region is a button for assistive tools, whose press action taps it.
    void describe(bool tappable)
    {
        if (!tappable)
            m_semantics.set(std::nullopt);
        else
            m_semantics.set(accessibility::Semantics{.role = QAccessible::Button},
                            {.press = [this] { send(u"tap"_s, m_lastTapDown); }});
    }

    // Only an on_<event> property exactly equal to true counts as a subscription.
    bool on(const QString &event) const { return control()->get(QByteArray("on_") + event.toUtf8()) == Value(true); }
    void send(const QString &event, const Value &data = {}) { control()->triggerEvent(event, data); }
    bool allowed(std::optional<PointerDeviceKind> kind) const
    {
        // A pointer of unknown kind needs Unknown in the list.
        return !m_allowed || m_allowed->contains(kind.value_or(PointerDeviceKind::Unknown));
    }
    // Any of the events, each name after the prefix, subscribed.
    bool anyOn(std::initializer_list<const char *> names, const QString &prefix = {}) const
    {
        for (const char *n : names)
            if (on(prefix + QLatin1String(n)))
                return true;
        return false;
    }
    bool hasLongPress(const QString &prefix) const
    {
        return anyOn({"long_press_down", "long_press_cancel", "long_press", "long_press_start",
                      "long_press_move_update", "long_press_up", "long_press_end"},
                     prefix);
    }
    bool hasDrag(const QString &name) const
    {
        for (const char *s : {"_down", "_start", "_update", "_end", "_cancel"})
            if (on(name + QLatin1String(s)))
                return true;
        return false;
    }
    bool hasScale() const { return anyOn({"scale_start", "scale_update", "scale_end"}); }
    bool hasForcePress() const
    {
        return anyOn({"force_press_start", "force_press_peak", "force_press_update", "force_press_end"});
    }

    // ---- Force press: only pointers whose device reports pressure (a pen, a pressure-sensing
    // touch screen) make one; a mouse or touchpad never does. The press starts at a pressure of
    // 0.4, peaks at 0.85 and ends with the release.

    static std::optional<double> pressureOf(const PointerPoint &p)
    {
        // No event, device or point, or a device without the pressure capability, gives no
        // reading.
        if (!p.event || !p.event->pointingDevice() || p.event->points().isEmpty()
            || !p.event->pointingDevice()->capabilities().testFlag(QInputDevice::Capability::Pressure))
            return std::nullopt;
        return p.event->points().first().pressure();
    }
    void forcePress(const PointerPoint &p, bool released)
    {
        const std::optional<double> pressure = pressureOf(p);
        // Left presses only. A missing reading is ignored unless a force press is running, which
        // then treats it as pressure 0.
        if (m_button != Qt::LeftButton || !hasForcePress() || (!pressure && !m_forceActive))
            return;
        const double level = pressure.value_or(0);
        const auto payload = [&] { return ValueMap{{"l", pointMap(p.local)}, {"g", pointMap(p.global)}, {"p", level}}; };
        if (released) {
            if (m_forceActive)
                send(u"force_press_end"_s, payload());
            m_forceActive = m_forcePeaked = false;
            return;
        }
        // Readings of 0.3, 0.5 and 0.9 give nothing, then start, then update and peak; a first
        // reading of 0.9 sends start and peak together.
        if (!m_forceActive && level >= kForcePressStart) {
            m_forceActive = true;
            send(u"force_press_start"_s, payload());
        } else if (m_forceActive) {
            send(u"force_press_update"_s, payload());
        }
        if (m_forceActive && !m_forcePeaked && level >= kForcePressPeak) {
            m_forcePeaked = true;
            send(u"force_press_peak"_s, payload());
        }
    }

    void abandonTap()
    {
        // Each cancel is sent once, because its flag is cleared as it is reported.
        if (m_tapAlive)
            send(buttonPrefix(m_button) + u"tap_cancel"_s);
        m_tapAlive = false;
        if (m_doublePending)
            send(u"double_tap_cancel"_s);
        m_doublePending = false;
        // Only a long press armed but not yet reached is cancelled here; a recognised one keeps
        // running.
        if (!m_longActive && m_longDownSent && m_longPress.isActive()) {
            m_longPress.stop();
            send(buttonPrefix(m_button) + u"long_press_cancel"_s);
            m_longDownSent = false;
        }
    }

    void cancelDragDowns()
    {
        // Cancels every subscribed axis still waiting; recognizeDrag clears the winner's flag
        // first, so the winner gets no cancel.
        for (int i = 0; i < 3; ++i)
            if (m_dragDowns[i])
                send(axisName(kAxes[i]) + u"_cancel"_s);
        m_dragDowns.fill(false);
    }

    // The first subscribed axis whose slop the movement passes wins; the others are cancelled.
    void recognizeDrag(const PointerPoint &p, QPointF moved)
    {
        const qreal slop = hitSlop(p.kind);
        for (int i = 0; i < 3; ++i) {
            const Axis axis = kAxes[i];
            if (!m_dragDowns[i])
                continue;
            // The single axes test their own component against the hit slop, and the pan tests the
            // distance against the pan slop. A move of (10, 3) with a slop of 8 picks horizontal
            // before the pan is checked.
            const bool passed = axis == Axis::Horizontal ? std::abs(moved.x()) > slop
                                : axis == Axis::Vertical ? std::abs(moved.y()) > slop
                                                         : QLineF({}, moved).length() > panSlop(p.kind);
            if (!passed)
                continue;
            m_dragDowns[i] = false;
            cancelDragDowns();
            m_drag = axis;
            m_item->keepStream(true);
            const int slot = i;
            m_refLocal[slot] = p.local;
            m_refGlobal[slot] = p.global;
            const QString name = axisName(axis);
            send(name + u"_start"_s,
                 DragStartDetails{p.kind, p.local, p.global, Duration{qint64(p.timestamp) * 1000}}.toMap());
            return;
        }
    }

    void dragUpdate(const PointerPoint &p)
    {
        // Slots follow the order of kAxes.
        const int slot = m_drag == Axis::Horizontal ? 0 : m_drag == Axis::Vertical ? 1 : 2;
        const QString name = axisName(m_drag);
        if (!on(name + u"_update"_s) || !m_dragThrottle[slot].pass(m_dragInterval))
            return;
        std::optional<double> primary;
        // The primary delta is measured from m_last, which every move updates. The reference
        // points passed to toMap advance only when an update is sent, so the two differ when
        // updates are throttled.
        if (m_drag == Axis::Horizontal)
            primary = p.local.x() - m_last.local.x();
        else if (m_drag == Axis::Vertical)
            primary = p.local.y() - m_last.local.y();
        const DragUpdateDetails d{p.local, p.global, primary, Duration{qint64(p.timestamp) * 1000}};
        send(name + u"_update"_s, d.toMap(m_refLocal[slot], m_refGlobal[slot]));
        m_refLocal[slot] = p.local;
        m_refGlobal[slot] = p.global;
    }

    void longPressReached()
    {
        // A released press or a recognised drag turns the timer's firing into nothing.
        if (m_button == Qt::NoButton || m_drag != Axis::None)
            return;
        abandonTap();
        cancelDragDowns();
        m_longActive = true;
        const QString prefix = buttonPrefix(m_button);
        // Reported at the last known pointer position, since the timer has no point of its own.
        send(prefix + u"long_press_start"_s, LongPressStartDetails{m_last.local, m_last.global}.toMap());
        send(prefix + u"long_press"_s);
    }

    void scaleBy(double factor, double rotation, QPointF local, QPointF global, int pointers, quint64 time)
    {
        const Duration ts{qint64(time) * 1000};
        // The first step of a scale starts it at scale 1 and rotation 0, with the focal point
        // where that step happened.
        if (!m_scaling) {
            m_scaling = true;
            m_scale = 1;
            m_rotation = 0;
            m_focal = global;
            m_scalePointers = pointers;
            send(u"scale_start"_s, ScaleStartDetails{global, local, pointers, ts}.toMap());
        }
        // Scale multiplies and rotation adds over the whole gesture; the focal delta covers only
        // the step since the previous one.
        m_scale *= factor;
        m_rotation += rotation;
        const QPointF delta = global - m_focal;
        m_focal = global;
        send(u"scale_update"_s,
             ScaleUpdateDetails{global, delta, local, pointers, m_scale, m_scale, m_scale, m_rotation, ts}.toMap());
    }

    void endScale()
    {
        m_wheelScaleEnd.stop();
        // Ends once, though the wheel timer and a native end may both arrive.
        if (!m_scaling)
            return;
        m_scaling = false;
        send(u"scale_end"_s, ScaleEndDetails{m_scalePointers, {}}.toMap());
    }

    RegionSemantics m_semantics{context(), m_item};
    std::optional<QList<PointerDeviceKind>> m_allowed;
    Qt::MouseButtons m_gestureButtons;
    qint64 m_dragInterval = 0;
    qint64 m_hoverInterval = 0;
    bool m_trackpadScale = false;

    // The press stream of the gesture layer.
    Qt::MouseButton m_button = Qt::NoButton;
    PointerPoint m_down, m_last;
    bool m_tapAlive = false;
    bool m_longDownSent = false;
    bool m_forceActive = false, m_forcePeaked = false;
    bool m_longActive = false;
    bool m_doublePending = false;
    // Time of the last single tap up, cleared by a double tap down.
    std::optional<quint64> m_lastTapUpTime;
    QPointF m_lastTapUpPos;
    Value m_lastTapDown;
    QTimer m_longPress;
    Axis m_drag = Axis::None;
    // For each axis, whether its down was sent and it may still win.
    std::array<bool, 3> m_dragDowns{};
    std::array<QPointF, 3> m_refLocal, m_refGlobal;
    std::array<Throttle, 3> m_dragThrottle;
    VelocityTracker m_velocity;

    bool m_rightPan = false;
    bool m_rightPanActive = false;
    QPointF m_rightRef;
    Throttle m_rightThrottle;

    QPointF m_hoverRef;
    Throttle m_hoverThrottle;

    qint64 m_multiTouches = 0;
    qint64 m_touchCount = 0;
    QTimer m_multiLongPress;

    bool m_scaling = false;
    double m_scale = 1;
    double m_rotation = 0;
    QPointF m_focal;
    int m_scalePointers = 0;
    QTimer m_wheelScaleEnd;
};

} // namespace

std::unique_ptr<ControlView> createGestureDetectorControl(ControlWidget *widget)
{
    return std::make_unique<GestureDetectorControl>(widget);
}
