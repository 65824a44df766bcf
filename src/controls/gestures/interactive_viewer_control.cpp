// InteractiveViewer: pans its content with a drag (gliding on after a quick one, slowed by
// "interaction_end_friction_coefficient") and zooms it with the wheel (or a touchpad pinch),
// within scale limits and a boundary (the content's box grown by "boundary_margin") that always
// covers the viewport; the backend can zoom, pan, reset, save and restore. With "alignment" the
// transform works about that point of the content (a zoom by method grows it from there).

#include "controls/gestures/gestures_controls.h"
#include "controls/gestures/pointer_area.h"
#include "controls/gestures/pointer_tracks.h"
#include "controls/gestures/region_semantics.h"
#include "controls/gestures/view_methods.h"
#include "framework/control_widget.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/event_payloads.h"
#include "props/geometry.h"
#include "props/time.h"

#include <QNativeGestureEvent>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace {

using namespace Qt::Literals::StringLiterals;

// Wheel input has no release, so an interaction that wheel() opens ends once no wheel event has
// arrived for this long; each wheel() call restarts the single-shot timer.
constexpr int kWheelEndMs = 200;
// A release slower than this does not glide at all.
constexpr double kMinGlideSpeed = 50; // logical pixels per second
// The glide runs until its speed has decayed to this value, which fixes its duration in glide().
constexpr double kStillSpeed = 10;

// The content's transform: a uniform scale, then a translation (viewport pixels).
struct ViewTransform {
    // A scale of 1 with a zero translation is the identity that reset() returns to.
    double scale = 1;
    QPointF translation;
    bool operator==(const ViewTransform &) const = default;
};

// Lays out a single content child, clips it, and places it according to the shared transform,
// which the control writes and then applies through apply().
class ViewerLayout : public PointerArea {
public:
    // When false, the content gets unbounded constraints and so takes its natural size, which may
    // exceed the viewport.
    bool constrained = true;
    ViewTransform transform;
    std::optional<Alignment> alignment; // the transform's origin in the content; none: its top left

    void setContent(LayoutItem *content) { setLayoutChildren({content}); }
    // Returns null when there is no child, and every caller checks for that.
    LayoutItem *content() const { return layoutChildren().value(0); }
    QSizeF contentSize() const { return content() ? content()->size() : QSizeF(); }
    QPointF origin() const { return alignment ? alignment->withinRect(QRectF(QPointF(), contentSize())) : QPointF(); }
    // Where the content's top left lands: the translation, plus the shift that scaling about the
    // origin makes.
    QPointF shown(const ViewTransform &t) const { return t.translation + origin() * (1 - t.scale); }
    // Inverts shown(): for origin (100,0), scale 2 and top left (-50,0), the translation is -50 -
    // 100*(1-2) = 50, and shown() maps it back to -50.
    QPointF translationShowing(QPointF topLeft, double scale) const { return topLeft - origin() * (1 - scale); }
    // The content scales about its own top left, so the position alone carries the shift for the
    // origin; this runs after each transform change and at the end of each layout.
    void apply()
    {
        if (LayoutItem *c = content()) {
            c->setTransformOrigin(QQuickItem::TopLeft);
            c->setScale(transform.scale);
            c->setPosition(shown(transform));
        }
    }

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override
    {
        // Without clipping, content that is zoomed or panned past the viewport would paint outside
        // it.
        setClip(true);
        QSizeF size = constraints.smallest();
        if (LayoutItem *c = content()) {
            const LayoutConstraints inner = constrained ? constraints
                                                        : LayoutConstraints{0, LayoutConstraints::kInfinity, 0,
                                                                            LayoutConstraints::kInfinity};
            const QSizeF natural = c->layout(inner);
            size = constraints.constrain(natural);
        }
        // On a bounded axis the viewport always takes the full maximum, whatever size the content
        // has.
        if (constraints.maxWidth < LayoutConstraints::kInfinity)
            size.setWidth(constraints.maxWidth);
        if (constraints.maxHeight < LayoutConstraints::kInfinity)
            size.setHeight(constraints.maxHeight);
        // A new content size can move the origin, so the content is placed again.
        apply();
        return size;
    }
};

// Turns pointer drags, wheel events and native zoom gestures from its PointerArea into changes of
// the layout's transform, and reports each burst of input as interaction_start, update and end
// events.
class InteractiveViewerControl : public ItemControlView<ViewerLayout>, public PointerAreaHandler {
public:
    explicit InteractiveViewerControl(ControlWidget *widget) : ItemControlView(widget)
    {
        // The item calls back into this object, so the destructor clears the handler before the
        // control goes away.
        m_item->setHandler(this);
        m_wheelEnd.setSingleShot(true);
        m_wheelEnd.setInterval(kWheelEndMs);
        // A wheel burst ends with zero velocity and starts no glide.
        QObject::connect(&m_wheelEnd, &QTimer::timeout, [this] { endInteraction(); });
        m_methods = std::make_unique<ViewMethods>(
            control(), [this](const QString &name, const Value &args, MethodReply reply) { call(name, args, reply); });
    }
    ~InteractiveViewerControl() override
    {
        m_item->setHandler(nullptr);
        // Both animations are raw pointers owned here and may be null.
        delete m_reset;
        delete m_glide;
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(u"InteractiveViewer build: %1"_s.arg(c.id()));
        ControlWidget *content = buildWidget("content");
        // A missing or invisible content widget makes the build fail.
        if (!content)
            throw VornError(u"InteractiveViewer.content must be provided and visible"_s);
        m_item->setContent(content);
        m_item->constrained = c.getBool("constrained", true);
        m_panEnabled = c.getBool("pan_enabled", true);
        m_scaleEnabled = c.getBool("scale_enabled", true);
        m_trackpadScale = c.getBool("trackpad_scroll_causes_scale");
        m_minScale = c.getDouble("min_scale", 0.8);
        m_maxScale = c.getDouble("max_scale", 2.5);
        m_scaleFactor = c.getDouble("scale_factor", 200.0);
        m_margin = getEdgeInsets(c, "boundary_margin").value_or(QMarginsF());
        m_updateInterval = c.getInt("interaction_update_interval", 200);
        m_friction = c.getDouble("interaction_end_friction_coefficient", 0.0000135);
        m_item->alignment = getAlignment(c, "alignment");
        const bool enabled = !c.disabled();
        // A disabled viewer, or one whose panning is off, takes no buttons, so drags never reach
        // it; the wheel stays on while enabled because it can still zoom.
        m_item->setButtons(enabled && m_panEnabled ? Qt::LeftButton : Qt::NoButton);
        m_item->setWheel(enabled);
        m_item->markNeedsLayout();
        describe(enabled);
    }

    // ---- Gestures

    bool pointerPress(const PointerPoint &p) override
    {
        // A press catches a gliding content where it is.
        stopGlide();
        m_last = p.local;
        m_velocity.reset();
        // Velocity is tracked in global coordinates, so content moving under the pointer does not
        // skew it.
        m_velocity.add(p.global);
        m_panning = false;
        m_pressGlobal = p.global;
        return true;
    }
    void pointerMove(const PointerPoint &p) override
    {
        m_velocity.add(p.global);
        if (!m_panning) {
            // Movement within the slop is ignored, so a tap never pans.
            if (QLineF(p.global, m_pressGlobal).length() <= panSlop(p.kind))
                return;
            m_panning = true;
            m_item->keepStream(true);
            startInteraction(p.local, p.global, 1);
            // Resetting the last point keeps the distance travelled within the slop from being
            // applied as a jump.
            m_last = p.local;
        }
        ViewTransform t = m_item->transform;
        t.translation += p.local - m_last;
        m_last = p.local;
        // With gesture rules clampTranslation returns a value, and an axis whose boundary cannot
        // cover the viewport is left as the drag put it.
        setTransform(clampTranslation(t, false).value_or(m_item->transform));
        updateInteraction(p.local, p.global, 1);
    }
    void pointerRelease(const PointerPoint &p) override
    {
        m_velocity.add(p.global);
        if (m_panning) {
            const QPointF velocity = m_velocity.velocity();
            // The release velocity is reported and then drives the glide.
            endInteraction(velocity);
            glide(velocity);
        }
        m_panning = false;
    }
    void pointerCancel() override
    {
        // A cancel ends the interaction without a glide.
        if (m_panning)
            endInteraction();
        m_panning = false;
    }

    bool wheel(const QWheelEvent &event, const QPointF &local) override
    {
        // A non-null pixel delta is taken to mean a touchpad; a mouse wheel sends only angle
        // deltas.
        const bool trackpad = !event.pixelDelta().isNull();
        const PointerScrollDetails d = pointerScrollDetails(event);
        if (trackpad && !m_trackpadScale) { // a touchpad scroll pans
            if (!m_panEnabled)
                return false;
            beginWheel(local, event.scenePosition());
            ViewTransform t = m_item->transform;
            // Subtracting makes the content move against the scroll.
            t.translation -= d.scrollDelta;
            setTransform(clampTranslation(t, false).value_or(m_item->transform));
        } else {
            if (!m_scaleEnabled)
                return false;
            beginWheel(local, event.scenePosition());
            // For example, with a scale factor of 200, a delta of 120 gives exp(-0.6) ≈ 0.55 and a
            // delta of -120 gives ≈ 1.82, so equal and opposite scrolls cancel out.
            scaleAbout(std::exp(-d.scrollDelta.y() / m_scaleFactor), local);
        }
        updateInteraction(local, event.scenePosition(), 0);
        m_wheelEnd.start();
        return true;
    }

    bool nativeGesture(const QNativeGestureEvent &event, const QPointF &local) override
    {
        if (!m_scaleEnabled || event.gestureType() != Qt::ZoomNativeGesture)
            return event.gestureType() == Qt::EndNativeGesture && m_interacting && (endInteraction(), true);
        beginWheel(local, event.scenePosition());
        // The gesture value is a relative increment: 0.1 scales by 1.1.
        scaleAbout(1.0 + event.value(), local);
        updateInteraction(local, event.scenePosition(), 2);
        return true;
    }

private:
    // ---- The transform

    void setTransform(const ViewTransform &t)
    {
        m_item->transform = t;
        m_item->apply();
    }

    // Expressed in the content's own units, before any scaling.
    QRectF boundary() const { return QRectF(QPointF(), m_item->contentSize()).marginsAdded(m_margin); }
    QSizeF viewport() const { return m_item->size(); }

    // Keeps the viewport inside the boundary. Along an axis where the boundary is smaller than
    // the viewport nothing fits: for a method pan, one such axis is set to 0 and two refuse the
    // pan; for gestures that axis is left as it is.
    std::optional<ViewTransform> clampTranslation(ViewTransform t, bool methodRules) const
    {
        const QRectF b = boundary();
        const QSizeF v = viewport();
        // An empty boundary or viewport, or a scale that is not positive, passes through
        // unchanged.
        if (b.isEmpty() || v.isEmpty() || t.scale <= 0)
            return t;
        int impossible = 0;
        // Worked out on where the content shows (the same as the translation unless aligned).
        QPointF at = m_item->shown(t);
        double *coords[2] = {&at.rx(), &at.ry()};
        const double bMin[2] = {b.left(), b.top()}, bMax[2] = {b.right(), b.bottom()}, vs[2] = {v.width(), v.height()};
        bool fits[2];
        for (int axis = 0; axis < 2; ++axis) {
            double &tr = *coords[axis];
            // The 1e-9 tolerance lets a boundary that exactly covers the viewport count as
            // fitting, despite rounding.
            fits[axis] = (bMax[axis] - bMin[axis]) * t.scale >= vs[axis] - 1e-9;
            if (!fits[axis]) {
                ++impossible;
                continue;
            }
            // For example, with a content width of 1000, no margin, a viewport width of 400 and a
            // scale of 1, the shown x is clamped to [-600, 0].
            tr = std::clamp(tr, vs[axis] - t.scale * bMax[axis], -t.scale * bMin[axis]);
        }
        if (methodRules && impossible == 2)
            return std::nullopt;
        if (methodRules && impossible == 1)
            *coords[fits[0] ? 1 : 0] = 0;
        t.translation = m_item->translationShowing(at, t.scale);
        return t;
    }

    // Raises the target to the smallest scale at which the boundary covers the viewport, then
    // applies the min and max limits, which win. For example, a 400x300 viewport over an 800x400
    // boundary needs 0.75, and a minimum of 0.8 then gives 0.8.
    double clampScale(double target) const
    {
        const QRectF b = boundary();
        const QSizeF v = viewport();
        if (!b.isEmpty() && !v.isEmpty())
            target = std::max(target, std::max(v.width() / b.width(), v.height() / b.height()));
        return std::clamp(target, m_minScale, m_maxScale);
    }

    // Keeps the content point under the focal point fixed. For example, with the focal point at
    // (100,100), the content shown at (0,0) and the scale going from 1 to 2, the content then
    // shows at (-100,-100).
    void scaleAbout(double factor, QPointF focal)
    {
        ViewTransform t = m_item->transform;
        const double target = clampScale(t.scale * factor);
        const QPointF at = focal - (focal - m_item->shown(t)) * (target / t.scale);
        t.scale = target;
        t.translation = m_item->translationShowing(at, target);
        setTransform(clampTranslation(t, false).value_or(t));
    }

    // ---- Interaction events

    void beginWheel(QPointF local, QPointF global)
    {
        // Only the first event of a burst sends interaction_start; later events reuse the open
        // interaction.
        if (!m_interacting)
            startInteraction(local, global, 0);
    }
    void startInteraction(QPointF local, QPointF global, int pointers)
    {
        m_interacting = true;
        // This is the baseline for the scale ratio that updates report.
        m_startScale = m_item->transform.scale;
        m_focal = global;
        m_pointers = pointers;
        control()->triggerEvent(u"interaction_start"_s, ScaleStartDetails{global, local, pointers, std::nullopt}.toMap());
    }
    void updateInteraction(QPointF local, QPointF global, int pointers)
    {
        // The focal point moves on even when the update is suppressed, so a delta that is sent
        // covers only the latest step.
        const QPointF delta = global - m_focal;
        m_focal = global;
        // Updates go out only when the backend has set on_interaction_update to true, and no more
        // often than the throttle interval allows.
        if (control()->get("on_interaction_update") != Value(true) || !m_updateThrottle.pass(m_updateInterval))
            return;
        // This is the scale relative to the start of the interaction: a start of 1.0 and a current
        // scale of 1.5 give 1.5, passed as each of the three scale values.
        const double s = m_startScale > 0 ? m_item->transform.scale / m_startScale : 1;
        control()->triggerEvent(u"interaction_update"_s,
                                ScaleUpdateDetails{global, delta, local, pointers, s, s, s, 0, std::nullopt}.toMap());
    }
    void endInteraction(QPointF velocity = {})
    {
        // The timer is stopped even when no interaction is open, so a late timeout cannot fire.
        m_wheelEnd.stop();
        if (!m_interacting)
            return;
        m_interacting = false;
        control()->triggerEvent(u"interaction_end"_s, ScaleEndDetails{m_pointers, velocity}.toMap());
    }

    // ---- Methods

    void call(const QString &name, const Value &args, const MethodReply &reply)
    {
        VORN_DEBUG(u"InteractiveViewer method: %1"_s.arg(name));
        if (name == "zoom"_L1) {
            // A factor that is not a number is ignored, but the call still replies with success.
            if (args["factor"].isNumber())
                zoomBy(args["factor"].toDouble(1));
        } else if (name == "pan"_L1) {
            // "dz" moves along the depth axis, which a view without perspective does not show.
            if (args["dx"].isNumber())
                panBy({args["dx"].toDouble(), args["dy"].toDouble(0)});
        } else if (name == "reset"_L1) {
            // A missing duration parses to none, which resets at once.
            reset(parseDuration(args["animation_duration"]));
        } else if (name == "save_state"_L1) {
            m_saved = m_item->transform;
        } else if (name == "restore_state"_L1) {
            // Restoring before any save does nothing.
            if (m_saved)
                setTransform(*m_saved);
        } else {
            reply({}, u"Unknown InteractiveViewer method: "_s + name);
            // Returning here keeps the success reply below from being sent as a second reply.
            return;
        }
        reply({}, std::nullopt);
    }

    // ---- Gliding on after a quick pan

    // The pan goes on at the release velocity, slowed by friction: after t seconds it has moved
    // v (k^t - 1) / ln k, k being the friction coefficient, until it is all but still.
    void glide(QPointF velocity)
    {
        const double speed = std::hypot(velocity.x(), velocity.y());
        // A friction outside the open range (0,1) turns gliding off.
        if (!m_panEnabled || speed < kMinGlideSpeed || !(m_friction > 0 && m_friction < 1))
            return;
        const double lnK = std::log(m_friction);
        // Solves speed * k^t = kStillSpeed for t. For example, at 1000 px/s with the default k, ln
        // k ≈ -11.21 and t ≈ 0.41 s, so the content travels about 1000 * 0.99 / 11.21 ≈ 88 px.
        const double seconds = std::log(kStillSpeed / speed) / lnK;
        const ViewTransform from = m_item->transform;
        stopGlide();
        m_glide = new QVariantAnimation;
        m_glide->setStartValue(0.0);
        m_glide->setEndValue(seconds);
        m_glide->setDuration(int(std::ceil(seconds * 1000)));
        // The animated value is the elapsed time in seconds, and each frame recomputes the
        // position from the starting transform rather than adding steps.
        QObject::connect(m_glide, &QVariantAnimation::valueChanged, [this, from, velocity, lnK](const QVariant &v) {
            ViewTransform t = from;
            t.translation += velocity * ((std::pow(m_friction, v.toDouble()) - 1) / lnK);
            const ViewTransform clamped = clampTranslation(t, false).value_or(m_item->transform);
            setTransform(clamped);
            if (clamped.translation != t.translation) // at the boundary
                QTimer::singleShot(0, m_glide, [this] { stopGlide(); });
        });
        m_glide->start();
    }
    void stopGlide()
    {
        delete m_glide;
        m_glide = nullptr;
    }

    // For assistive tools: the viewer zooms with the increase and decrease actions and pans with
    // the scroll ones, a quarter of the viewport at a time.
    void describe(bool enabled)
    {
        if (!enabled || (!m_panEnabled && !m_scaleEnabled)) {
            // A disabled viewer, or one that can neither pan nor zoom, exposes no semantics.
            m_semantics.set(std::nullopt);
            return;
        }
        accessibility::Actions actions;
        if (m_scaleEnabled) {
            actions.increase = [this] { zoomBy(1.25); };
            actions.decrease = [this] { zoomBy(0.8); };
        }
        if (m_panEnabled) {
            // A positive delta moves the content right or down, which brings more of its left or
            // top side into view.
            actions.scrollLeft = [this] { panBy({viewport().width() / 4, 0}); };
            actions.scrollRight = [this] { panBy({-viewport().width() / 4, 0}); };
            actions.scrollUp = [this] { panBy({0, viewport().height() / 4}); };
            actions.scrollDown = [this] { panBy({0, -viewport().height() / 4}); };
        }
        m_semantics.set(accessibility::Semantics{.role = QAccessible::Grouping,
                                                 .description = m_scaleEnabled && m_panEnabled ? u"Pan and zoom"_s
                                                                : m_scaleEnabled               ? u"Zoom"_s
                                                                                               : u"Pan"_s},
                        std::move(actions));
    }
    void zoomBy(double factor)
    {
        // Only the scale changes while the translation is kept, so the content grows or shrinks
        // about the origin.
        const ViewTransform t = m_item->transform;
        // A factor of 1, or a scale of 0, leaves the transform as it is.
        if (factor != 1 && t.scale != 0)
            setTransform({clampScale(factor * t.scale), t.translation});
    }
    // Moves the content by (dx, dy) of its own units, within the boundary.
    void panBy(QPointF delta)
    {
        ViewTransform t = m_item->transform;
        t.translation += delta * t.scale;
        setTransform(clampTranslation(t, true).value_or(m_item->transform));
    }

    void reset(std::optional<Duration> duration)
    {
        // Any glide or earlier reset is stopped first, so only one animation drives the transform.
        stopGlide();
        delete m_reset;
        m_reset = nullptr;
        // A missing duration, or one that is not positive, jumps straight to the identity.
        if (!duration || duration->milliseconds() <= 0) {
            setTransform({});
            return;
        }
        const ViewTransform from = m_item->transform;
        m_reset = new QVariantAnimation;
        m_reset->setStartValue(0.0);
        m_reset->setEndValue(1.0);
        m_reset->setDuration(int(duration->milliseconds()));
        QObject::connect(m_reset, &QVariantAnimation::valueChanged, [this, from](const QVariant &v) {
            const double k = v.toDouble();
            // Linear interpolation toward the identity: from a scale of 2 and a translation of
            // (-100,0), halfway gives a scale of 1.5 and a translation of (-50,0).
            setTransform({from.scale + (1 - from.scale) * k, from.translation * (1 - k)});
        });
        m_reset->start();
    }

    bool m_panEnabled = true, m_scaleEnabled = true, m_trackpadScale = false;
    double m_minScale = 0.8, m_maxScale = 2.5, m_scaleFactor = 200;
    QMarginsF m_margin;
    // Passed in milliseconds to the throttle for each update.
    qint64 m_updateInterval = 200;
    Throttle m_updateThrottle;
    // m_panning is set once a press has moved past the slop; m_interacting is set while
    // interaction_start has been sent and the matching end has not.
    bool m_panning = false, m_interacting = false;
    // m_last is the previous local pointer point for pan steps, m_pressGlobal is the press point
    // checked against the slop, and m_focal is the last global point an update used.
    QPointF m_last, m_pressGlobal, m_focal;
    double m_startScale = 1;
    int m_pointers = 0;
    VelocityTracker m_velocity;
    QTimer m_wheelEnd;
    std::optional<ViewTransform> m_saved;
    // Owned and deleted here by reset(), stopGlide() and the destructor; null when idle.
    QVariantAnimation *m_reset = nullptr;
    QVariantAnimation *m_glide = nullptr;
    double m_friction = 0.0000135;
    RegionSemantics m_semantics{context(), m_item};
    std::unique_ptr<ViewMethods> m_methods;
};

} // namespace

// Each call returns a new viewer bound to the given widget.
std::unique_ptr<ControlView> createInteractiveViewerControl(ControlWidget *widget)
{
    return std::make_unique<InteractiveViewerControl>(widget);
}
