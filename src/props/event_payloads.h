#pragma once

// The data maps of pointer and gesture events. They are part of the wire protocol: short keys
// in a fixed order, every key present even when its value is null, points as {"x", "y"} in
// logical pixels at full precision, time stamps as durations.
//
// Each details record is filled from plain values, so the maps can be built and tested
// without a window; the adapters at the end fill them from Qt events.

#include "models/value.h"
#include "props/enums.h"

#include <QPointF>

#include <optional>

class QDropEvent;
class QSinglePointEvent;
class QWheelEvent;
class QPointingDevice;

ValueMap pointMap(const QPointF &point);
ValueMap nullPointMap();
Value pointerKindValue(std::optional<PointerDeviceKind> kind);
Value timeStampValue(std::optional<Duration> timeStamp);

struct PointerEventDetails {
    std::optional<PointerDeviceKind> kind;
    QPointF local;
    QPointF global;
    std::optional<Duration> timeStamp;
    qint64 device = 0;
    double pressure = 0;
    double pressureMin = 0;
    double pressureMax = 1;
    double distance = 0;
    double distanceMax = 0;
    double size = 0;
    double radiusMajor = 0;
    double radiusMinor = 0;
    double radiusMin = 0;
    double radiusMax = 0;
    double orientation = 0;
    double tilt = 0;

    // "ld" is the local point minus the reference, or null coordinates without one.
    ValueMap toMap(std::optional<QPointF> reference = std::nullopt) const;
};

struct PointerScrollDetails {
    QPointF local;
    QPointF global;
    QPointF scrollDelta; // positive y scrolls down
    ValueMap toMap() const;
};

struct TapDownDetails {
    std::optional<PointerDeviceKind> kind;
    QPointF local;
    QPointF global;
    ValueMap toMap() const;
};

struct TapUpDetails {
    std::optional<PointerDeviceKind> kind;
    QPointF local;
    QPointF global;
    ValueMap toMap() const;
};

struct LongPressDownDetails {
    QPointF local;
    QPointF global;
    std::optional<PointerDeviceKind> kind;
    ValueMap toMap() const;
};

struct LongPressStartDetails {
    QPointF local;
    QPointF global;
    ValueMap toMap() const;
};

struct LongPressMoveUpdateDetails {
    QPointF local;
    QPointF global;
    QPointF offsetFromOrigin;
    QPointF localOffsetFromOrigin;
    ValueMap toMap() const;
};

struct LongPressEndDetails {
    QPointF local;
    QPointF global;
    QPointF velocity;
    ValueMap toMap() const;
};

struct DragStartDetails {
    std::optional<PointerDeviceKind> kind;
    QPointF local;
    QPointF global;
    std::optional<Duration> timeStamp;
    ValueMap toMap() const;
};

struct DragUpdateDetails {
    QPointF local;
    QPointF global;
    std::optional<double> primaryDelta; // along the axis of a vertical or horizontal drag; none for a pan
    std::optional<Duration> timeStamp;
    ValueMap toMap(const QPointF &referenceLocal, const QPointF &referenceGlobal) const;
};

struct DragEndDetails {
    QPointF local;
    QPointF global;
    QPointF velocity;
    std::optional<double> primaryVelocity;
    ValueMap toMap() const;
};

struct ScaleStartDetails {
    QPointF globalFocalPoint;
    QPointF localFocalPoint;
    int pointerCount = 0;
    std::optional<Duration> timeStamp;
    ValueMap toMap() const;
};

struct ScaleUpdateDetails {
    QPointF globalFocalPoint;
    QPointF focalPointDelta;
    QPointF localFocalPoint;
    int pointerCount = 0;
    double horizontalScale = 1;
    double verticalScale = 1;
    double scale = 1;
    double rotation = 0;
    std::optional<Duration> timeStamp;
    ValueMap toMap() const;
};

struct ScaleEndDetails {
    int pointerCount = 0;
    QPointF velocity;
    ValueMap toMap() const;
};

struct ForcePressDetails {
    QPointF local;
    QPointF global;
    double pressure = 0;
    ValueMap toMap() const;
};

struct DragTargetEvent {
    qint64 srcId = 0;
    double x = 0;
    double y = 0;
    ValueMap toMap() const;
};

struct DismissibleUpdateEvent {
    DismissDirection direction = DismissDirection::None;
    double progress = 0;
    bool reached = false;
    bool previousReached = false;
    ValueMap toMap() const;
};

// Adapters from Qt. Local points are the event's item positions, global points its scene
// (window) positions; the time stamp is the event's, in microseconds.
std::optional<PointerDeviceKind> pointerKindOf(const QPointingDevice *device);
PointerEventDetails pointerEventDetails(const QSinglePointEvent &event);
// Wheel notches (without a pixel delta) scroll this many logical pixels each.
constexpr double kPixelsPerWheelNotch = 50.0;
PointerScrollDetails pointerScrollDetails(const QWheelEvent &event);
TapDownDetails tapDownDetails(const QSinglePointEvent &event);
TapUpDetails tapUpDetails(const QSinglePointEvent &event);
// A drag over a target, at the position the window received it (window coordinates).
DragTargetEvent dragTargetEvent(qint64 srcId, const QDropEvent &event);
