/*
 * Scrolls one child along one axis by an offset, m_pixels, kept between 0 and m_maxExtent.
 * Subclasses lay out the content, report extents through setExtents and place the content in
 * applyPixels; every offset change goes through moveTo, which clamps, reports overscroll and emits
 * scrollUpdated. Wheel, drag, keys, the bar look and programmatic moves each run as an Activity
 * bracketed by beginActivity and endActivity, which emit scrollStarted and scrollEnded and drive
 * the bar's fade. At most one QVariantAnimation is held at a time. Reverse flips the sign between
 * on-screen movement and offset change.
 */
#include "framework/scrolling/scroll_area.h"

#include "framework/event_relay.h"
#include "framework/render_context.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr qreal kWheelStep = 20;         // pixels per wheel line
constexpr int kWheelAnimationMs = 110;   // a notch of a mouse wheel glides this long
constexpr int kWheelIdleMs = 150;        // wheel scrolling ends after this pause
constexpr int kKeyAnimationMs = 120;
constexpr qreal kArrowStep = 50;
constexpr qreal kFlingDeceleration = 2500; // pixels per second squared
constexpr qreal kMinFlingVelocity = 100;   // pixels per second
constexpr qreal kMaxFlingVelocity = 8000;
constexpr int kBarFadeMs = 700;
constexpr qreal kBarThickness = 10;

} // namespace

ScrollArea::ScrollArea(Axis axis, QQuickItem *parent) : LayoutItem(parent), m_axis(axis)
{
    setClip(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setFiltersChildMouseEvents(true);
    m_clock.start();
    m_wheelIdle.setSingleShot(true);
    m_wheelIdle.setInterval(kWheelIdleMs);
    // While a notch's glide still runs, the timer restarts, so the wheel activity ends only after
    // a pause with no glide running.
    connect(&m_wheelIdle, &QTimer::timeout, this, [this] {
        if (m_activity != Activity::Wheel)
            return;
        if (m_animation && m_animation->state() == QAbstractAnimation::Running)
            m_wheelIdle.start();
        else
            endActivity();
    });
    m_barFade.setSingleShot(true);
    m_barFade.setInterval(kBarFadeMs);
    // The fade hides the bar only if no new activity has begun since it was scheduled.
    connect(&m_barFade, &QTimer::timeout, this, [this] {
        if (m_bar && m_activity == Activity::Idle)
            m_bar->setProperty("scrolling", false);
    });
}

ScrollArea::~ScrollArea()
{
    stopAnimation();
}

void ScrollArea::setAxis(Axis axis)
{
    if (axis == m_axis)
        return;
    m_axis = axis;
    // The old offset belonged to the other axis, so the new axis starts at 0.
    m_pixels = 0;
    if (m_bar)
        m_bar->setProperty("verticalBar", isVertical());
    markNeedsLayout();
}

void ScrollArea::setReverse(bool reverse)
{
    if (reverse == m_reverse)
        return;
    m_reverse = reverse;
    markNeedsLayout();
}

void ScrollArea::setExtents(qreal maxExtent, qreal viewport)
{
    m_maxExtent = std::max<qreal>(0, maxExtent);
    m_viewport = viewport;
    if (m_pixels > m_maxExtent && m_activity != Activity::Drag)
        m_pixels = m_maxExtent; // the content shrank: stay at its end
    if (m_toEndPending) {
        m_toEndPending = false;
        // After this frame: the rest of the tree may still be laying out.
        QMetaObject::invokeMethod(this, [this] { animateTo(m_maxExtent, m_toEndMs, m_toEndCurve); }, Qt::QueuedConnection);
    }
}

void ScrollArea::correctPixels(qreal pixels)
{
    m_pixels = pixels;
}

void ScrollArea::layoutBar()
{
    if (!m_bar)
        return;
    const qreal t = m_barMode == BarMode::Hidden ? 0 : kBarThickness;
    if (isVertical())
        m_bar->setPosition({m_barOnLeft ? 0 : width() - t, 0});
    else
        m_bar->setPosition({0, height() - t});
    m_bar->setSize(isVertical() ? QSizeF(t, height()) : QSizeF(width(), t));
    updateBar();
}

void ScrollArea::setBarOnLeft(bool left)
{
    if (left == m_barOnLeft)
        return;
    m_barOnLeft = left;
    layoutBar();
}

void ScrollArea::setBar(BarMode mode, RenderContext *context, const QColor &thumbColor)
{
    m_barMode = mode;
    const QVariantMap props{{"verticalBar", isVertical()},
                            {"alwaysOn", mode == BarMode::Always},
                            {"thickness", mode == BarMode::Hidden ? 0 : kBarThickness},
                            {"thumbColor", thumbColor}};
    if (!m_bar) {
        if (mode == BarMode::Hidden)
            return; // nothing to draw; a bar made later takes the mode then
        m_barRelay = new EventRelay(
            [this](const QString &name, const QVariant &data) {
                // The look reports a thumb drag as a fraction of the whole length. Example: max
                // extent 600 and viewport 400 give a total of 1000; a fraction of 0.2 targets
                // offset 200, or 600 − 200 = 400 when reversed. Each message runs as one whole
                // Drag activity.
                if (name == QLatin1String("moved")) {
                    const qreal total = m_maxExtent + m_viewport;
                    qreal target = data.toReal() * total;
                    if (m_reverse)
                        target = m_maxExtent - target;
                    beginActivity(Activity::Drag);
                    moveTo(target);
                    endActivity();
                }
            },
            this);
        QVariantMap initial = props;
        initial.insert(QStringLiteral("relay"), QVariant::fromValue<QObject *>(m_barRelay));
        m_bar = context->createVisual(QStringLiteral("ScrollBarLook"), this, initial);
        m_bar->setZ(1);
    } else {
        for (auto it = props.cbegin(); it != props.cend(); ++it)
            m_bar->setProperty(it.key().toLatin1().constData(), it.value());
    }
    layoutBar();
}

void ScrollArea::updateBar()
{
    if (!m_bar)
        return;
    // Example: viewport 400 and max extent 600 make the thumb 0.4 of the track; at offset 150 its
    // position is 0.15, or (600 − 150) / 1000 = 0.45 when reversed. With a total of 0 the thumb
    // fills the track.
    const qreal total = m_maxExtent + m_viewport;
    const qreal size = total > 0 ? m_viewport / total : 1;
    qreal pos = total > 0 ? m_pixels / total : 0;
    if (m_reverse)
        pos = total > 0 ? (m_maxExtent - m_pixels) / total : 0;
    m_bar->setProperty("size", size);
    // While the look reports pressed, its position is left alone, so a thumb being dragged is not
    // set back.
    if (!m_bar->property("pressed").toBool())
        m_bar->setProperty("position", pos);
}

void ScrollArea::fadeBarLater()
{
    if (m_bar)
        m_barFade.start();
}

qreal ScrollArea::moveTo(qreal target, qreal velocity)
{
    // Example: with a max extent of 600 and an offset of 580, a target of 650 clamps to 600, emits
    // overscrolled(50, velocity), then moves by 20 and returns 20. A change under 1e-9 returns 0
    // and emits no scrollUpdated.
    const qreal clamped = std::clamp(target, qreal(0), m_maxExtent);
    if (std::abs(target - clamped) > 0.01)
        emit overscrolled(target - clamped, velocity);
    const qreal delta = clamped - m_pixels;
    if (std::abs(delta) < 1e-9)
        return 0;
    m_pixels = clamped;
    applyPixels();
    updateBar();
    emit scrollUpdated(delta);
    return delta;
}

void ScrollArea::beginActivity(Activity activity)
{
    if (m_activity == activity)
        return;
    // A switch emits scrollEnded for the old activity before scrollStarted for the new one.
    if (m_activity != Activity::Idle)
        endActivity();
    // Animation and Wheel are left to manage their own animation; other activities, such as a
    // drag, stop any that is running.
    if (activity != Activity::Animation && activity != Activity::Wheel)
        stopAnimation();
    m_activity = activity;
    m_barFade.stop();
    if (m_bar)
        m_bar->setProperty("scrolling", true);
    emit scrollStarted();
}

void ScrollArea::endActivity()
{
    if (m_activity == Activity::Idle)
        return;
    m_activity = Activity::Idle;
    m_wheelIdle.stop();
    setDirection(Direction::Idle);
    emit scrollEnded();
    fadeBarLater();
}

void ScrollArea::setDirection(Direction direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    emit userDirectionChanged(direction);
}

void ScrollArea::stopAnimation()
{
    if (!m_animation)
        return;
    // The member is cleared and the animation disconnected before stop(), because stop() emits
    // finished and the handler would otherwise end the activity. deleteLater is used because this
    // can be called from within the animation's own valueChanged step, as the fling does.
    QVariantAnimation *a = m_animation;
    m_animation = nullptr;
    a->disconnect(this);
    a->stop();
    a->deleteLater();
}

void ScrollArea::jumpTo(qreal pixels)
{
    stopAnimation();
    if (std::abs(std::clamp(pixels, qreal(0), m_maxExtent) - m_pixels) < 1e-9)
        return;
    // A jump made while idle is wrapped in a short Animation activity, so listeners still see a
    // start and an end; a jump during another activity joins it.
    const Activity before = m_activity;
    if (before == Activity::Idle)
        beginActivity(Activity::Animation);
    moveTo(pixels);
    if (before == Activity::Idle)
        endActivity();
}

void ScrollArea::animateTo(qreal pixels, int durationMs, const QEasingCurve &curve)
{
    if (durationMs < 1) {
        jumpTo(pixels);
        return;
    }
    stopAnimation();
    beginActivity(Activity::Animation);
    // The target is clamped first, so the animation ends exactly at an edge instead of spending
    // its last part pinned there.
    runAnimation(m_pixels, std::clamp(pixels, qreal(0), m_maxExtent), durationMs, curve,
                 [this](qreal v) { moveTo(v); }, true);
}

void ScrollArea::runAnimation(qreal from, qreal to, int durationMs, const QEasingCurve &curve,
                              std::function<void(qreal)> step, bool endsActivity)
{
    stopAnimation();
    auto *a = new QVariantAnimation(this);
    m_animation = a;
    a->setStartValue(from);
    a->setEndValue(to);
    a->setDuration(durationMs);
    a->setEasingCurve(curve);
    connect(a, &QVariantAnimation::valueChanged, this, [step = std::move(step)](const QVariant &v) { step(v.toReal()); });
    connect(a, &QAbstractAnimation::finished, this, [this, a, endsActivity] {
        if (m_animation != a)
            return;
        m_animation = nullptr;
        a->deleteLater();
        if (endsActivity)
            endActivity();
    });
    a->start();
}

void ScrollArea::scrollToEndAfterLayout(int durationMs, const QEasingCurve &curve)
{
    // The end offset is known only after the next layout: setExtents sees the pending flag and
    // queues the animation.
    m_toEndPending = true;
    m_toEndMs = durationMs;
    m_toEndCurve = curve;
    markNeedsLayout();
    polish();
}

bool ScrollArea::ensureVisible(QQuickItem *item, int durationMs, const QEasingCurve &curve)
{
    if (!item || !isAncestorOf(item))
        return false;
    // Example: with a view of 400, an item spanning 350–500 gives shift min(100, 350) = 100. An
    // item spanning 100–600 gives min(200, 100) = 100, which brings its start to the top. An item
    // starting at −30 gives a shift of −30.
    const QRectF r = item->mapRectToItem(this, QRectF(0, 0, item->width(), item->height()));
    const qreal start = isVertical() ? r.top() : r.left();
    const qreal end = isVertical() ? r.bottom() : r.right();
    const qreal view = isVertical() ? height() : width();
    // Screen positions to offsets: a reversed area moves the other way.
    qreal shift = 0;
    if (start < 0)
        shift = start;
    else if (end > view)
        shift = std::min(end - view, start);
    // Less than half a pixel counts as already visible; the method returns false without
    // animating.
    if (std::abs(shift) < 0.5)
        return false;
    const qreal target = m_pixels + (m_reverse ? -shift : shift);
    animateTo(target, durationMs, curve);
    return true;
}

// ---- input

void ScrollArea::wheelEvent(QWheelEvent *event)
{
    if (m_maxExtent <= 0) {
        event->ignore();
        return;
    }
    const QPoint px = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    const bool smooth = !px.isNull();
    const QPoint raw = smooth ? px : angle;
    // A vertical wheel also scrolls a horizontal area (when it gives no horizontal turn).
    qreal turn = isVertical() ? raw.y() : (raw.x() != 0 ? raw.x() : raw.y());
    if (event->inverted())
        turn = -turn;
    // Example: one notch up gives an angle of 120; with three lines per notch the delta is −120 /
    // 120 × 20 × 3 = −60 pixels. Touchpad pixel deltas are used as they are.
    qreal delta = smooth ? -turn : -turn / 120.0 * kWheelStep * QGuiApplication::styleHints()->wheelScrollLines();
    if (m_reverse)
        delta = -delta;
    const bool animating = m_activity == Activity::Wheel && m_animation && m_animation->state() == QAbstractAnimation::Running;
    // Notches that arrive during a glide add onto its target rather than onto the current offset,
    // so quick notches sum instead of being lost.
    const qreal from = animating ? m_wheelTarget : m_pixels;
    if (delta == 0 || (delta < 0 && from <= 0) || (delta > 0 && from >= m_maxExtent)) {
        event->ignore(); // an outer area may take it
        return;
    }
    event->accept();
    if (m_activity != Activity::Wheel) {
        stopAnimation();
        beginActivity(Activity::Wheel);
    }
    // A move toward larger offsets is reported as Reverse and one toward smaller offsets as
    // Forward, as in dragMove and keyPressEvent.
    setDirection(delta > 0 ? Direction::Reverse : Direction::Forward);
    m_wheelIdle.start();
    m_wheelTarget = std::clamp(from + delta, qreal(0), m_maxExtent);
    if (smooth) {
        stopAnimation();
        moveTo(m_wheelTarget);
        return;
    }
    // The wheel's idle timer ends the activity, so that notches in a row make one.
    runAnimation(m_pixels, m_wheelTarget, kWheelAnimationMs, QEasingCurve(QEasingCurve::OutCubic),
                 [this](qreal v) { moveTo(v); }, false);
}

void ScrollArea::dragStart(qreal pos)
{
    m_dragging = true;
    m_pressPos = pos;
    m_pressPixels = m_pixels;
    m_samples.clear();
    // Samples pair milliseconds on m_clock with the pointer position; dragMove keeps those of the
    // last 100 ms, but never fewer than two.
    m_samples.append({m_clock.elapsed(), pos});
    beginActivity(Activity::Drag);
}

void ScrollArea::dragMove(qreal pos)
{
    const qreal moved = pos - m_pressPos;
    // Example: a press at 300 with offset 200, then the pointer moves to 260: moved is −40, so the
    // target is 240, or 160 when reversed.
    const qreal target = m_pressPixels + (m_reverse ? moved : -moved);
    const qint64 now = m_clock.elapsed();
    m_samples.append({now, pos});
    while (m_samples.size() > 2 && now - m_samples.first().first > 100)
        m_samples.removeFirst();
    const qreal before = m_pixels;
    moveTo(target);
    if (m_pixels != before)
        setDirection(m_pixels > before ? Direction::Reverse : Direction::Forward);
}

void ScrollArea::dragEnd()
{
    m_dragging = false;
    qreal velocity = 0; // in offset units per second
    // Velocity counts only if the last sample is under 80 ms old, so a pointer that stopped before
    // release does not fling. Example: samples at 0 ms at 500 and 50 ms at 400 give (400 − 500) /
    // 0.05 = −2000, which becomes +2000 offset units per second. Below 100 the activity just ends.
    if (m_samples.size() >= 2 && m_clock.elapsed() - m_samples.last().first < 80) {
        const auto &a = m_samples.first();
        const auto &b = m_samples.last();
        const qreal dt = qreal(b.first - a.first) / 1000;
        if (dt > 0)
            velocity = (b.second - a.second) / dt * (m_reverse ? 1 : -1);
    }
    m_samples.clear();
    if (std::abs(velocity) >= kMinFlingVelocity)
        startFling(std::clamp(velocity, -kMaxFlingVelocity, kMaxFlingVelocity));
    else
        endActivity();
}

void ScrollArea::startFling(qreal velocity)
{
    // Constant deceleration: the distance v²/2a over v/a seconds, which is the out-quad curve.
    const qreal seconds = std::abs(velocity) / kFlingDeceleration;
    // Example: at 1000 pixels per second the fling lasts 1000 / 2500 = 0.4 s and travels 1000 ×
    // 0.4 / 2 = 200 pixels.
    const qreal distance = velocity * seconds / 2;
    // The activity is set directly because beginActivity would end the drag and emit scrollEnded
    // and scrollStarted in between.
    m_activity = Activity::Ballistic; // continues the drag's activity: no new start
    const qreal from = m_pixels;
    runAnimation(0, 1, int(seconds * 1000), QEasingCurve(QEasingCurve::OutQuad), [this, from, distance, velocity](qreal t) {
        // The animation hands over the eased value t = 1 − (1 − s)², where s is the fraction of
        // time passed, so √(1 − t) = 1 − s and the remaining velocity falls linearly to 0.
        const qreal now = velocity * std::sqrt(std::max<qreal>(0, 1 - t)); // velocity left at this point
        const qreal before = m_pixels;
        moveTo(from + distance * t, now);
        if (m_pixels == before && (m_pixels <= 0 || m_pixels >= m_maxExtent)) {
            stopAnimation(); // hit an edge
            endActivity();
        }
    }, true);
}

void ScrollArea::mousePressEvent(QMouseEvent *event)
{
    if (m_maxExtent <= 0) { // nothing to scroll: what lies below may take it
        event->ignore();
        return;
    }
    forceActiveFocus(Qt::MouseFocusReason);
    stopAnimation();
    // A press on the area itself stops a running fling and ends its activity.
    if (m_activity == Activity::Ballistic)
        endActivity();
    m_pressed = true;
    m_pressPos = mainOf(event->position());
    m_pressPixels = m_pixels;
    event->accept();
}

void ScrollArea::mouseMoveEvent(QMouseEvent *event)
{
    const qreal pos = mainOf(mapFromScene(event->scenePosition()));
    if (!m_dragging) {
        // A press becomes a drag only after the pointer moves the platform's drag distance;
        // smaller moves leave the content still.
        if (!m_pressed || std::abs(pos - m_pressPos) < QGuiApplication::styleHints()->startDragDistance())
            return;
        dragStart(pos);
    }
    dragMove(pos);
}

void ScrollArea::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
    if (m_dragging)
        dragEnd();
}

// Losing the grab ends a drag as a release does, so the drag's activity is not left open.
void ScrollArea::mouseUngrabEvent()
{
    m_pressed = false;
    if (m_dragging)
        dragEnd();
}

// Notes presses on child items, which still go on to the child so taps reach it, and takes the
// pointer by returning true once it has moved far enough, unless the child grabbing it keeps its
// grab.
bool ScrollArea::childMouseEventFilter(QQuickItem *, QEvent *event)
{
    if (m_maxExtent <= 0)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        if (m_activity == Activity::Ballistic) {
            stopAnimation(); // a press stops a fling, and goes on to the child
            endActivity();
        }
        m_pressed = true;
        m_pressPos = mainOf(mapFromScene(me->scenePosition()));
        m_pressPixels = m_pixels;
        return false;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (!m_pressed || m_dragging)
            return false;
        const qreal pos = mainOf(mapFromScene(me->scenePosition()));
        if (std::abs(pos - m_pressPos) < QGuiApplication::styleHints()->startDragDistance())
            return false;
        auto *grabber = me->pointCount() > 0 ? qobject_cast<QQuickItem *>(me->exclusiveGrabber(me->point(0))) : nullptr;
        if (grabber && grabber != this && grabber->keepMouseGrab())
            return false; // a slider or a drag handle keeps what it started
        grabMouse();
        dragStart(pos); // from here on: the content does not jump by the threshold
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        return false;
    default:
        return false;
    }
}

void ScrollArea::keyPressEvent(QKeyEvent *event)
{
    if (m_maxExtent <= 0) {
        event->ignore();
        return;
    }
    // Visual moves: positive shows content further down (or right).
    qreal move = 0;
    std::optional<qreal> to;
    // Page keys move 80% of the viewport but at least the arrow step: a viewport of 400 moves 320,
    // one of 40 moves 50.
    const qreal page = std::max<qreal>(kArrowStep, m_viewport * 0.8);
    switch (event->key()) {
    case Qt::Key_PageDown:
        move = page;
        break;
    case Qt::Key_PageUp:
        move = -page;
        break;
    case Qt::Key_Home:
        to = m_reverse ? m_maxExtent : 0;
        break;
    case Qt::Key_End:
        to = m_reverse ? 0 : m_maxExtent;
        break;
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Arrow keys across the scroll axis are not handled here.
        const bool along = isVertical() == (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up);
        if (!along || !hasActiveFocus()) {
            event->ignore();
            return;
        }
        move = (event->key() == Qt::Key_Down || event->key() == Qt::Key_Right) ? kArrowStep : -kArrowStep;
        break;
    }
    default:
        event->ignore();
        return;
    }
    event->accept();
    const qreal target = to ? *to : m_pixels + (m_reverse ? -move : move);
    setDirection(target > m_pixels ? Direction::Reverse : Direction::Forward);
    animateTo(target, kKeyAnimationMs, QEasingCurve(QEasingCurve::OutCubic));
}

// ---- SingleChildScrollArea

SingleChildScrollArea::SingleChildScrollArea(Axis axis, QQuickItem *parent) : ScrollArea(axis, parent) {}

void SingleChildScrollArea::setChild(LayoutItem *child)
{
    setLayoutChildren(child ? QList<LayoutItem *>{child} : QList<LayoutItem *>{});
}

QSizeF SingleChildScrollArea::performLayout(const LayoutConstraints &c)
{
    LayoutItem *content = child();
    QSizeF size = c.smallest();
    if (content) {
        LayoutConstraints inner = c;
        if (isVertical()) {
            // The content is unbounded along the scroll axis so it takes its full length; the
            // overflow becomes the extent. Example: a child 1500 high under a max height of 400
            // makes the area 400 high and calls setExtents(1100, 400).
            inner.minHeight = 0;
            inner.maxHeight = LayoutConstraints::kInfinity;
        } else {
            inner.minWidth = 0;
            inner.maxWidth = LayoutConstraints::kInfinity;
        }
        const QSizeF childSize = content->layout(inner);
        size = c.constrain(childSize);
        const qreal view = isVertical() ? size.height() : size.width();
        const qreal full = isVertical() ? childSize.height() : childSize.width();
        setExtents(full - view, view);
    } else {
        setExtents(0, isVertical() ? size.height() : size.width());
    }
    m_applyingGeometry = true;
    setSize(size); // the bar and the content position read it
    m_applyingGeometry = false;
    // This runs after setSize because setExtents may have pulled the offset back to the new end.
    applyPixels();
    layoutBar();
    return size;
}

void SingleChildScrollArea::applyPixels()
{
    // The content moves by minus the offset: an offset of 100 puts its top at y = −100.
    if (LayoutItem *content = child())
        content->setPosition(isVertical() ? QPointF(0, -pixels()) : QPointF(-pixels(), 0));
}
