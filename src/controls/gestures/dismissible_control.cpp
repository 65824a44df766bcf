// Dismissible: an item swiped away along its allowed directions. Past the threshold (or flung)
// it slides out, asks the backend when "on_confirm_dismiss" is set, then shrinks away and
// reports "dismiss"; otherwise it springs back.

#include "controls/gestures/gestures_controls.h"
#include "controls/gestures/pointer_area.h"
#include "controls/gestures/pointer_tracks.h"
#include "controls/gestures/region_semantics.h"
#include "controls/gestures/view_methods.h"
#include "framework/control_widget.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/event_payloads.h"
#include "props/time.h"

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

namespace {

using namespace Qt::Literals::StringLiterals;

// Moves the item along one axis as the pointer drags it and, on release, animates that offset
// either out to the full extent or back to zero. DismissLayout only positions: it lays the content
// out at the offset over a single background and reports a size scaled by collapse.
// DismissibleControl owns the gesture, the one running animation, the confirmation timer and the
// events. A release counts when progress (offset over extent) reaches the threshold for its side,
// or when it is a fling. The slide-out then shrinks at once, or waits for a confirm_dismiss method
// call; a timeout counts as a refusal.
constexpr double kDefaultThreshold = 0.4;
// A fling needs the release velocity along the axis, as the velocity tracker measures it, to be
// above this value and also above the velocity across the axis.
constexpr double kMinFlingVelocity = 700;
// How long the control waits for the backend's answer after a slide-out: 300 000 ms, after which
// the item slides back as if refused.
constexpr int kConfirmTimeoutMs = 300 * 1000;

// The item over its backgrounds: the item is shifted by the swipe, and the whole box shrinks
// across the swipe's axis once dismissed.
class DismissLayout : public PointerArea {
public:
    // Set by build(): true for the Vertical, Up and Down directions, false for every other one.
    bool vertical = false;
    qreal offset = 0;   // along the axis, logical pixels
    qreal collapse = 1; // 1 full size, 0 gone
    // Fraction of the cross-axis size the content drifts sideways by the end of the swipe, scaled
    // by progress: horizontal, 0.5, height 80 and progress 0.5 put the content 20 pixels down.
    qreal crossEndOffset = 0;
    LayoutItem *content = nullptr;
    LayoutItem *background = nullptr; // the one showing (primary or secondary)

    // The shown background is listed before the content; showParts has already detached the other
    // background before calling this.
    void setParts(LayoutItem *item, LayoutItem *showing)
    {
        content = item;
        background = showing;
        setLayoutChildren({showing, item});
        markNeedsLayout();
    }
    // The content's size from the last layout, so it is 0 before the first one; progress() and the
    // release and accessibility paths check for that.
    qreal extent() const { return vertical ? m_full.height() : m_full.width(); }
    void refresh()
    {
        markNeedsLayout();
        polish();
    }

protected:
    // Lays the content out with the incoming constraints and keeps that full size. It then moves
    // the content by the offset plus the cross drift, and sizes the background tightly to the full
    // size behind it.
    QSizeF performLayout(const LayoutConstraints &constraints) override
    {
        if (!content)
            return constraints.smallest();
        m_full = content->layout(constraints);
        // Same ratio as DismissibleControl::progress(): an offset of -120 on a 300-wide item gives
        // 0.4.
        const qreal progress = extent() > 0 ? std::abs(offset) / extent() : 0;
        const qreal cross = crossEndOffset * progress * (vertical ? m_full.width() : m_full.height());
        content->setPosition(vertical ? QPointF(cross, offset) : QPointF(offset, cross));
        if (background) {
            background->layout(LayoutConstraints::tight(m_full));
            background->setPosition({});
            // The background only shows while the content is off its rest position.
            background->setVisible(offset != 0);
        }
        // Clipping keeps the shifted content inside the box, and keeps the backgrounds inside it
        // while the box collapses.
        setClip(offset != 0 || collapse < 1);
        // Collapse shrinks the side across the swipe: a 300x80 horizontal item at collapse 0.25
        // reports 300x20.
        return vertical ? QSizeF(m_full.width() * collapse, m_full.height())
                        : QSizeF(m_full.width(), m_full.height() * collapse);
    }

private:
    QSizeF m_full;
};

class DismissibleControl : public ItemControlView<DismissLayout>, public PointerAreaHandler {
public:
    explicit DismissibleControl(ControlWidget *widget) : ItemControlView(widget)
    {
        m_item->setHandler(this);
        m_item->setButtons(Qt::LeftButton);
        m_confirmTimeout.setSingleShot(true);
        m_confirmTimeout.setInterval(kConfirmTimeoutMs);
        // A timeout is a refusal: confirmed(false) frees the item and springs it back.
        QObject::connect(&m_confirmTimeout, &QTimer::timeout, [this] { confirmed(false); });
        // Only confirm_dismiss is served; any other name is replied with an error.
        m_methods = std::make_unique<ViewMethods>(control(), [this](const QString &name, const Value &args, MethodReply reply) {
            VORN_DEBUG(u"Dismissible method: %1"_s.arg(name));
            if (name != "confirm_dismiss"_L1) {
                reply({}, u"Unknown Dismissible method: "_s + name);
                return;
            }
            // The answer counts only while the timer runs, that is, between a slide-out and its
            // answer. A late or repeated call still gets an empty reply but changes nothing, and a
            // missing dismiss argument means false.
            if (m_confirmTimeout.isActive())
                confirmed(args["dismiss"].toBool(false));
            reply({}, std::nullopt);
        });
    }
    ~DismissibleControl() override
    {
        // The handler is cleared first so the pointer area stops calling into this object;
        // deleting a running animation also drops the connections whose lambdas capture this.
        m_item->setHandler(nullptr);
        delete m_anim;
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(u"Dismissible build: %1"_s.arg(c.id()));
        m_content = buildWidget("content");
        // Without content there is nothing to swipe, so building fails.
        if (!m_content)
            throw VornError(u"Dismissible.content must be visible"_s);
        m_background = buildWidget("background");
        m_secondary = buildWidget("secondary_background");
        m_allowed = parseDismissDirection(c.get("dismiss_direction"), DismissDirection::Horizontal).value();
        // Every other direction, None included, uses the horizontal axis.
        m_item->vertical = m_allowed == DismissDirection::Vertical || m_allowed == DismissDirection::Up
                           || m_allowed == DismissDirection::Down;
        m_thresholds.clear();
        const ValueMap &thresholds = c.get("dismiss_thresholds").map();
        // Keys are parsed as directions, and keys that fail to parse or name None are dropped. A
        // value that is not a number becomes 0.0, which makes every release after a drag dismiss.
        for (const auto &[key, value] : thresholds) {
            const auto dir = parseDismissDirection(key);
            if (dir && *dir != DismissDirection::None)
                m_thresholds.insert(int(*dir), value.toDouble(0.0));
        }
        const std::optional<Duration> duration = getDuration(c, "duration");
        // One duration sets both animations; without it the slide takes 200 ms and the shrink 300
        // ms.
        m_slideMs = duration ? int(duration->milliseconds()) : 200;
        m_resizeMs = duration ? int(duration->milliseconds()) : 300;
        m_item->crossEndOffset = c.getDouble("cross_axis_end_offset", 0);
        showParts();
        // describe() runs after the axis and allowed direction are set, since it derives the
        // offered ways from them.
        describe();
    }

    bool pointerPress(const PointerPoint &p) override
    {
        // The press is declined while nothing is allowed, while disabled, and while sliding out,
        // waiting or shrinking.
        if (m_allowed == DismissDirection::None || m_busy || control()->disabled())
            return false;
        m_press = p;
        // Starting from the current offset lets a press catch the item mid spring-back without a
        // jump; the animation keeps running until the drag is recognised.
        m_startOffset = m_item->offset;
        m_dragging = false;
        m_velocity.reset();
        m_velocity.add(p.global);
        return true;
    }

    void pointerMove(const PointerPoint &p) override
    {
        m_velocity.add(p.global);
        const QPointF moved = p.global - m_press.global;
        const qreal along = m_item->vertical ? moved.y() : moved.x();
        if (!m_dragging) {
            const qreal across = m_item->vertical ? moved.x() : moved.y();
            // Movement along the axis must pass the slop first, and only then is the cross
            // movement compared. With a slop of 8, moving 12 along and 15 across cancels the
            // stream.
            if (std::abs(along) <= hitSlop(p.kind))
                return;
            if (std::abs(across) > std::abs(along)) { // a swipe on the other axis is not ours
                m_item->cancelStream();
                return;
            }
            m_dragging = true;
            m_item->keepStream(true);
            // The drag now owns the offset, so a spring-back in progress is stopped.
            stopAnimation();
        }
        // Movement towards a side that is not allowed holds the offset at 0.
        setOffset(clampToAllowed(m_startOffset + along));
    }

    void pointerRelease(const PointerPoint &p) override
    {
        m_velocity.add(p.global);
        if (!m_dragging)
            return;
        m_dragging = false;
        const QPointF v = m_velocity.velocity();
        const qreal along = m_item->vertical ? v.y() : v.x();
        const qreal across = m_item->vertical ? v.x() : v.y();
        const qreal extent = m_item->extent();
        // A fling must be fast along the axis, mostly along it, towards an allowed side, and not
        // against the current offset. At offset +50 of 300 (progress 0.17), a velocity of +900
        // along and 100 across slides out, while -900 springs back.
        const bool flung = std::abs(along) > kMinFlingVelocity && std::abs(along) > std::abs(across)
                           && clampToAllowed(along) == along && (m_item->offset == 0 || (along > 0) == (m_item->offset > 0));
        if (extent > 0 && (flung || progress() >= threshold())) {
            // The offset gives the side; only a fling from rest falls back to the velocity's sign.
            const qreal sign = m_item->offset != 0 ? (m_item->offset > 0 ? 1 : -1) : (along > 0 ? 1 : -1);
            m_direction = directionOf(sign);
            // Passing a done callback marks the item busy until the answer or the end.
            slideTo(sign * extent, [this] { slidOut(); });
        } else {
            slideTo(0, {});
        }
    }

    void pointerCancel() override
    {
        if (m_dragging) {
            m_dragging = false;
            slideTo(0, {});
        }
    }

private:
    // For assistive tools: the ways the item can go, and the scroll actions that send it that
    // way (as a swipe past the threshold would).
    void describe()
    {
        if (m_allowed == DismissDirection::None) {
            m_semantics.set(std::nullopt);
            return;
        }
        // Probing with -1 and +1 finds which sides clampToAllowed lets through; a one-way
        // direction leaves only one of them.
        const bool back = clampToAllowed(-1) != 0, forth = clampToAllowed(1) != 0;
        const QString ways = m_item->vertical ? (back && forth ? u"up or down"_s : back ? u"up"_s : u"down"_s)
                                              : (back && forth ? u"left or right"_s : back ? u"left"_s : u"right"_s);
        // The left or up action dismisses towards a negative offset and the right or down one
        // towards a positive offset, each only if that side is allowed.
        accessibility::Actions actions;
        (m_item->vertical ? actions.scrollUp : actions.scrollLeft) = back ? [this] { dismissTowards(-1); } : std::function<void()>();
        (m_item->vertical ? actions.scrollDown : actions.scrollRight) = forth ? [this] { dismissTowards(1); } : std::function<void()>();
        m_semantics.set(accessibility::Semantics{.role = QAccessible::Grouping, .description = u"Swipe "_s + ways + u" to dismiss"_s},
                        std::move(actions));
    }

    void dismissTowards(qreal sign)
    {
        // Same guards as a press, plus a laid-out extent; the slide-out then skips the threshold
        // and fling checks.
        if (m_busy || m_dragging || control()->disabled() || m_item->extent() <= 0)
            return;
        m_direction = directionOf(sign);
        slideTo(sign * m_item->extent(), [this] { slidOut(); });
    }

    // The swipe direction for a movement sign along the axis (start and end follow the reading
    // direction).
    DismissDirection directionOf(qreal sign) const
    {
        if (m_item->vertical)
            return sign > 0 ? DismissDirection::Down : DismissDirection::Up;
        // In a right-to-left layout a positive offset heads towards the start, so +1 gives
        // EndToStart there and StartToEnd otherwise. A zero sign gives EndToStart in a
        // left-to-right layout.
        const bool towardsEnd = widget()->isRtl() ? sign < 0 : sign > 0;
        return towardsEnd ? DismissDirection::StartToEnd : DismissDirection::EndToStart;
    }
    qreal clampToAllowed(qreal offset) const
    {
        // Two-way directions pass every offset. A one-way direction keeps an offset only when its
        // side matches, so with EndToStart in a left-to-right layout +30 becomes 0.
        if (m_allowed == DismissDirection::Horizontal || m_allowed == DismissDirection::Vertical)
            return offset;
        if (offset == 0)
            return 0;
        return directionOf(offset) == m_allowed ? offset : 0;
    }
    qreal progress() const { return m_item->extent() > 0 ? std::abs(m_item->offset) / m_item->extent() : 0; }
    double threshold() const
    {
        const DismissDirection dir = directionOf(m_item->offset);
        // Looks up the side's own threshold, then the axis key (Horizontal or Vertical), then 0.4.
        // With EndToStart 0.6 and Horizontal 0.3, a leftward swipe in a left-to-right layout needs
        // 0.6 and a rightward one 0.3.
        return m_thresholds.value(int(dir), m_thresholds.value(int(m_item->vertical ? DismissDirection::Vertical
                                                                                     : DismissDirection::Horizontal),
                                                               kDefaultThreshold));
    }

    void showParts()
    {
        // The primary background shows for start-to-end and downward swipes, the secondary one
        // (when given) for the others.
        LayoutItem *showing = m_background;
        if (m_item->offset != 0 && m_secondary) {
            const DismissDirection dir = directionOf(m_item->offset);
            if (dir == DismissDirection::EndToStart || dir == DismissDirection::Up)
                showing = m_secondary;
        }
        // The background not shown leaves the item tree, so only the shown one stays a child of
        // the layout.
        if (showing != m_background && m_background)
            m_background->setParentItem(nullptr);
        if (showing != m_secondary && m_secondary)
            m_secondary->setParentItem(nullptr);
        m_item->setParts(m_content, showing);
    }

    void setOffset(qreal offset)
    {
        // Read before the offset changes, so the event can tell when the threshold was crossed in
        // this step.
        const bool wasReached = m_reached;
        m_item->offset = offset;
        showParts();
        m_item->refresh();
        // Reaching zero outside a drag, at the end of a spring-back, sends no update; during a
        // drag, zero is reported like any other offset.
        if (offset == 0 && !m_dragging)
            return;
        m_reached = progress() >= threshold();
        DismissibleUpdateEvent e{directionOf(offset == 0 ? 1 : offset), progress(), m_reached, wasReached};
        control()->triggerEvent(u"update"_s, e.toMap());
    }

    void stopAnimation()
    {
        if (m_anim) {
            m_anim->stop();
            // Deleted at once rather than later, so its finished handler and done callback never
            // run.
            delete m_anim;
            m_anim = nullptr;
        }
    }

    void animate(qreal from, qreal to, int ms, std::function<void(qreal)> step, std::function<void()> done)
    {
        stopAnimation();
        m_anim = new QVariantAnimation;
        m_anim->setStartValue(from);
        m_anim->setEndValue(to);
        // At least 1 ms, so a zero duration still animates and finishes through the same signals.
        m_anim->setDuration(std::max(1, ms));
        m_anim->setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(m_anim, &QVariantAnimation::valueChanged, [step](const QVariant &v) { step(v.toReal()); });
        QObject::connect(m_anim, &QVariantAnimation::finished, [this, done] {
            // The finishing animation is inside its own signal, so it is only scheduled for
            // deletion. m_anim is cleared before done(), so a new animation that done starts (as
            // shrink does) is not stopped by stopAnimation.
            m_anim->deleteLater();
            m_anim = nullptr;
            if (done)
                done();
        });
        m_anim->start();
    }

    void slideTo(qreal target, std::function<void()> done)
    {
        // Busy only for a slide-out, which has a follow-up; a spring-back leaves the item free.
        m_busy = bool(done);
        animate(m_item->offset, target, m_slideMs, [this](qreal v) { setOffset(v); }, std::move(done));
    }

    void slidOut()
    {
        // Only a subscription exactly equal to true makes the control wait for an answer.
        if (control()->get("on_confirm_dismiss") == Value(true)) {
            // The timer starts before the event goes out, because the method only takes an answer
            // while it runs.
            m_confirmTimeout.start();
            control()->triggerEvent(u"confirm_dismiss"_s, ValueMap{{"direction", enumName(m_direction)}});
            return;
        }
        shrink();
    }

    void confirmed(bool dismiss)
    {
        m_confirmTimeout.stop();
        if (dismiss) {
            shrink();
        } else {
            // Freed before the spring-back, which passes no callback.
            m_busy = false;
            slideTo(0, {});
        }
    }

    void shrink()
    {
        // The box collapses from full size to nothing and reports resize on each step. m_busy
        // stays set, so the item takes no more presses.
        animate(1, 0, m_resizeMs,
                [this](qreal v) {
                    m_item->collapse = v;
                    m_item->refresh();
                    control()->triggerEvent(u"resize"_s);
                },
                [this] { control()->triggerEvent(u"dismiss"_s, ValueMap{{"direction", enumName(m_direction)}}); });
    }

    QPointer<ControlWidget> m_content, m_background, m_secondary;
    RegionSemantics m_semantics{context(), m_item};
    DismissDirection m_allowed = DismissDirection::Horizontal;
    // The side of the current slide-out, set before it starts and reported in confirm_dismiss and
    // dismiss.
    DismissDirection m_direction = DismissDirection::None;
    QHash<int, double> m_thresholds;
    int m_slideMs = 200;
    int m_resizeMs = 300;
    PointerPoint m_press;
    qreal m_startOffset = 0;
    bool m_dragging = false;
    bool m_busy = false; // sliding out, waiting for the answer or shrinking
    // Whether the last reported progress had reached the threshold; sent as the previous state in
    // the next update.
    bool m_reached = false;
    VelocityTracker m_velocity;
    // At most one animation at a time, owned here and replaced by animate().
    QVariantAnimation *m_anim = nullptr;
    QTimer m_confirmTimeout;
    std::unique_ptr<ViewMethods> m_methods;
};

} // namespace

std::unique_ptr<ControlView> createDismissibleControl(ControlWidget *widget)
{
    return std::make_unique<DismissibleControl>(widget);
}
