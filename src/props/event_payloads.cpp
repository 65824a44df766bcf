/*
 * Turns pointer, wheel, tap, drag, long-press, scale, force-press, drop and dismiss data into
 * ValueMaps keyed by short names. Qt events first go through the adapters at the end, which fill
 * plain detail records. Each record's toMap then appends its keys in a fixed order, using the
 * shared point, kind and time-stamp helpers. Optional fields become null Values instead of missing
 * keys, so every map of one record type has the same key set. No state is kept between calls, and
 * the functions can be called in any order.
 */
#include "props/event_payloads.h"

#include <QDropEvent>
#include <QPointingDevice>
#include <QSinglePointEvent>
#include <QWheelEvent>

// The coordinates are appended as doubles without rounding, so (1.5, -2) gives {"x": 1.5, "y":
// -2}.
ValueMap pointMap(const QPointF &point)
{
    ValueMap m;
    m.append("x", point.x());
    m.append("y", point.y());
    return m;
}

// Has the same two keys as pointMap, with null values, so a missing point still has a point's
// shape.
ValueMap nullPointMap()
{
    ValueMap m;
    m.append("x", Value());
    m.append("y", Value());
    return m;
}

// An absent kind becomes null, and a present kind is sent as its enumName text.
Value pointerKindValue(std::optional<PointerDeviceKind> kind)
{
    return kind ? Value(enumName(*kind)) : Value();
}

Value timeStampValue(std::optional<Duration> timeStamp)
{
    return timeStamp ? Value(*timeStamp) : Value();
}

// Used for the primary delta and velocity, which the drag records may lack.
static Value optionalDouble(std::optional<double> v) { return v ? Value(*v) : Value(); }

ValueMap PointerEventDetails::toMap(std::optional<QPointF> reference) const
{
    ValueMap m;
    // The capacity matches the 18 appends below, so adding a key should raise it.
    m.reserve(18);
    m.append("k", pointerKindValue(kind));
    m.append("l", pointMap(local));
    m.append("g", pointMap(global));
    m.append("ts", timeStampValue(timeStamp));
    m.append("dev", device);
    m.append("ps", pressure);
    m.append("pMin", pressureMin);
    m.append("pMax", pressureMax);
    m.append("dist", distance);
    m.append("distMax", distanceMax);
    m.append("size", size);
    m.append("rMj", radiusMajor);
    m.append("rMn", radiusMinor);
    m.append("rMin", radiusMin);
    m.append("rMax", radiusMax);
    m.append("or", orientation);
    m.append("tilt", tilt);
    // For example, local (10, 20) with reference (4, 5) gives {"x": 6, "y": 15}. With no reference
    // both coordinates are null.
    m.append("ld", reference ? pointMap(local - *reference) : nullPointMap());
    return m;
}

ValueMap PointerScrollDetails::toMap() const
{
    ValueMap m;
    m.append("l", pointMap(local));
    m.append("g", pointMap(global));
    m.append("sd", pointMap(scrollDelta));
    return m;
}

ValueMap TapDownDetails::toMap() const
{
    ValueMap m;
    m.append("k", pointerKindValue(kind));
    m.append("l", pointMap(local));
    m.append("g", pointMap(global));
    return m;
}

ValueMap TapUpDetails::toMap() const
{
    ValueMap m;
    m.append("k", pointerKindValue(kind));
    m.append("l", pointMap(local));
    m.append("g", pointMap(global));
    return m;
}

ValueMap LongPressDownDetails::toMap() const
{
    ValueMap m;
    m.append("l", pointMap(local));
    m.append("g", pointMap(global));
    m.append("k", pointerKindValue(kind));
    return m;
}

ValueMap LongPressStartDetails::toMap() const
{
    ValueMap m;
    m.append("l", pointMap(local));
    m.append("g", pointMap(global));
    return m;
}

ValueMap LongPressMoveUpdateDetails::toMap() const
{
    ValueMap m;
    m.append("l", pointMap(local));
    m.append("g", pointMap(global));
    m.append("ofo", pointMap(offsetFromOrigin));
    m.append("lofo", pointMap(localOffsetFromOrigin));
    return m;
}

ValueMap LongPressEndDetails::toMap() const
{
    ValueMap m;
    m.append("l", pointMap(local));
    m.append("g", pointMap(global));
    m.append("v", pointMap(velocity));
    return m;
}

ValueMap DragStartDetails::toMap() const
{
    ValueMap m;
    m.append("k", pointerKindValue(kind));
    m.append("l", pointMap(local));
    m.append("g", pointMap(global));
    m.append("ts", timeStampValue(timeStamp));
    return m;
}

ValueMap DragUpdateDetails::toMap(const QPointF &referenceLocal, const QPointF &referenceGlobal) const
{
    ValueMap m;
    m.append("l", pointMap(local));
    m.append("g", pointMap(global));
    // Both deltas are taken from points the caller chooses. For example, local (30, 40) minus
    // referenceLocal (10, 10) gives (20, 30).
    m.append("ld", pointMap(local - referenceLocal));
    m.append("gd", pointMap(global - referenceGlobal));
    m.append("pd", optionalDouble(primaryDelta));
    m.append("ts", timeStampValue(timeStamp));
    return m;
}

ValueMap DragEndDetails::toMap() const
{
    ValueMap m;
    m.append("l", pointMap(local));
    m.append("g", pointMap(global));
    m.append("v", pointMap(velocity));
    m.append("pv", optionalDouble(primaryVelocity));
    return m;
}

ValueMap ScaleStartDetails::toMap() const
{
    ValueMap m;
    m.append("gfp", pointMap(globalFocalPoint));
    m.append("lfp", pointMap(localFocalPoint));
    m.append("pc", pointerCount);
    m.append("ts", timeStampValue(timeStamp));
    return m;
}

ValueMap ScaleUpdateDetails::toMap() const
{
    ValueMap m;
    m.append("gfp", pointMap(globalFocalPoint));
    m.append("fpd", pointMap(focalPointDelta));
    m.append("lfp", pointMap(localFocalPoint));
    m.append("pc", pointerCount);
    m.append("hs", horizontalScale);
    m.append("vs", verticalScale);
    m.append("s", scale);
    m.append("rot", rotation);
    m.append("ts", timeStampValue(timeStamp));
    return m;
}

ValueMap ScaleEndDetails::toMap() const
{
    ValueMap m;
    m.append("pc", pointerCount);
    m.append("v", pointMap(velocity));
    return m;
}

ValueMap ForcePressDetails::toMap() const
{
    ValueMap m;
    m.append("l", pointMap(local));
    m.append("g", pointMap(global));
    m.append("p", pressure);
    return m;
}

ValueMap DragTargetEvent::toMap() const
{
    ValueMap m;
    m.append("src_id", srcId);
    m.append("x", x);
    m.append("y", y);
    return m;
}

ValueMap DismissibleUpdateEvent::toMap() const
{
    ValueMap m;
    // The direction is sent as its enum name text, not as a number.
    m.append("direction", enumName(direction));
    m.append("progress", progress);
    m.append("reached", reached);
    m.append("previous_reached", previousReached);
    return m;
}

// A null device gives no kind, which toMap sends as null. Device types not listed give Unknown
// rather than no kind. Stylus, airbrush and puck all count as a stylus, or as an inverted stylus
// when the pointer is an eraser.
std::optional<PointerDeviceKind> pointerKindOf(const QPointingDevice *device)
{
    if (!device)
        return std::nullopt;
    switch (device->type()) {
    case QInputDevice::DeviceType::Mouse:
        return PointerDeviceKind::Mouse;
    case QInputDevice::DeviceType::TouchScreen:
        return PointerDeviceKind::Touch;
    case QInputDevice::DeviceType::TouchPad:
        return PointerDeviceKind::Trackpad;
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
    case QInputDevice::DeviceType::Puck:
        return device->pointerType() == QPointingDevice::PointerType::Eraser ? PointerDeviceKind::InvertedStylus
                                                                              : PointerDeviceKind::Stylus;
    default:
        return PointerDeviceKind::Unknown;
    }
}

PointerEventDetails pointerEventDetails(const QSinglePointEvent &event)
{
    PointerEventDetails d;
    d.kind = pointerKindOf(event.pointingDevice());
    d.local = event.position();
    d.global = event.scenePosition();
    // Qt's timestamp() is in milliseconds, and multiplying by 1000 gives microseconds, so 1500
    // becomes 1500000.
    d.timeStamp = Duration{qint64(event.timestamp()) * 1000};
    // Without a pointing device, device keeps its default of 0.
    if (event.pointingDevice())
        d.device = event.pointingDevice()->systemId();
    // Only the first point is read. With no points, pressure, radii, size and orientation keep
    // their zero defaults. Ellipse diameters of 8 by 4 give radiusMajor 4, radiusMinor 2 and size
    // 32, which is the product of the diameters. Qt gives rotation in degrees, and it is stored in
    // radians.
    if (event.pointCount() > 0) {
        const QEventPoint &p = event.points().first();
        d.pressure = p.pressure();
        const QSizeF ellipse = p.ellipseDiameters();
        d.radiusMajor = std::max(ellipse.width(), ellipse.height()) / 2;
        d.radiusMinor = std::min(ellipse.width(), ellipse.height()) / 2;
        d.size = ellipse.width() * ellipse.height();
        d.orientation = qDegreesToRadians(p.rotation());
    }
    return d;
}

PointerScrollDetails pointerScrollDetails(const QWheelEvent &event)
{
    PointerScrollDetails d;
    d.local = event.position();
    d.global = event.scenePosition();
    // A pixel delta, when present, is used as is with its sign flipped, so (0, 30) gives (0, -30).
    // Otherwise angleDelta is in eighths of a degree, 120 per notch, so a y of 240 gives -240 /
    // 120 * 50 = -100.
    const QPoint pixels = event.pixelDelta();
    // Qt reports wheel rotation away from the user as positive, which scrolls up.
    if (!pixels.isNull())
        d.scrollDelta = -QPointF(pixels);
    else
        d.scrollDelta = -QPointF(event.angleDelta()) / 120.0 * kPixelsPerWheelNotch;
    return d;
}

TapDownDetails tapDownDetails(const QSinglePointEvent &event)
{
    // The braced values follow the field order kind, local, global.
    return {pointerKindOf(event.pointingDevice()), event.position(), event.scenePosition()};
}

TapUpDetails tapUpDetails(const QSinglePointEvent &event)
{
    return {pointerKindOf(event.pointingDevice()), event.position(), event.scenePosition()};
}

DragTargetEvent dragTargetEvent(qint64 srcId, const QDropEvent &event)
{
    // Only the drop position is read, and srcId is passed through unchanged.
    return {srcId, event.position().x(), event.position().y()};
}
