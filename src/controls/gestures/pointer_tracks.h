#pragma once

// Small pieces that the pointer-reading views share: the drop-in throttle of event streams, a
// velocity estimate of a pointer, pointer-event payloads of an area's points, and the slops
// after which a press becomes a drag.

#include "controls/gestures/pointer_area.h"
#include "models/value.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>

// Reports an event only when more than the interval has passed since the last reported one;
// the clock starts when the throttle is made. Events in between are dropped.
class Throttle {
public:
    Throttle() : m_last(QDateTime::currentMSecsSinceEpoch()) {}
    bool pass(qint64 intervalMs)
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now - m_last <= intervalMs)
            return false;
        m_last = now;
        return true;
    }

private:
    qint64 m_last;
};

// The velocity of the pointer over the last 100 ms of samples, logical pixels per second. Samples
// are timed when they arrive (synthetic events carry made-up time stamps).
class VelocityTracker {
public:
    VelocityTracker() { m_clock.start(); }
    void reset() { m_samples.clear(); }
    void add(QPointF position);
    QPointF velocity() const;

private:
    struct Sample {
        quint64 time;
        QPointF position;
    };
    QList<Sample> m_samples;
    QElapsedTimer m_clock;
};

// How far a press may move and still be a tap (hit slop), and before a free drag starts (pan
// slop): small for precise pointers, larger for fingers.
qreal hitSlop(std::optional<PointerDeviceKind> kind);
qreal panSlop(std::optional<PointerDeviceKind> kind);

// The pointer-event payload of a point ("ld" from the reference when there is one).
ValueMap pointerPayload(const PointerPoint &point, std::optional<QPointF> reference = std::nullopt);
