/*
 * Holds the velocity sampler, the slops that depend on the device kind, and the payload builder;
 * only the sampler keeps state.
 */
#include "controls/gestures/pointer_tracks.h"

#include "props/event_payloads.h"

#include <QSinglePointEvent>

void VelocityTracker::add(QPointF position)
{
    const quint64 timeMs = quint64(m_clock.elapsed());
    m_samples.append({timeMs, position});
    // Samples older than 100 ms are dropped, but at least two are kept, so slow motion still has a
    // span to measure.
    while (m_samples.size() > 2 && timeMs - m_samples.first().time > 100)
        m_samples.removeFirst();
}

QPointF VelocityTracker::velocity() const
{
    if (m_samples.size() < 2)
        return {};
    const Sample &a = m_samples.first();
    const Sample &b = m_samples.last();
    if (b.time <= a.time)
        return {};
    // Moving 30 px in 60 ms gives 30 × 1000 / 60 = 500 px per second.
    return (b.position - a.position) * (1000.0 / double(b.time - a.time));
}

qreal hitSlop(std::optional<PointerDeviceKind> kind)
{
    return kind == PointerDeviceKind::Touch ? 18.0 : 1.0;
}

qreal panSlop(std::optional<PointerDeviceKind> kind)
{
    return kind == PointerDeviceKind::Touch ? 36.0 : 2.0;
}

ValueMap pointerPayload(const PointerPoint &point, std::optional<QPointF> reference)
{
    PointerEventDetails d = point.event ? pointerEventDetails(*point.event) : PointerEventDetails{};
    d.local = point.local;
    d.global = point.global;
    return d.toMap(reference);
}
