#pragma once

// Implicit animations, animation styles, and easing curves by name.

#include "models/value.h"
#include "props/time.h"

#include <QEasingCurve>

#include <optional>

class Control;

// How a property change animates instead of jumping.
struct ImplicitAnimationDetails {
    Duration duration;
    QEasingCurve curve = QEasingCurve(QEasingCurve::Linear);
    bool operator==(const ImplicitAnimationDetails &) const = default;
};

// Each part stays unset unless given.
struct AnimationStyle {
    std::optional<Duration> duration, reverseDuration;
    std::optional<QEasingCurve> curve, reverseCurve;
    bool operator==(const AnimationStyle &) const = default;
};

// A curve name, compared lower-cased ("easeInOut", "fastOutSlowIn", "bounceOut", ...). "linear"
// and unknown names give def.
std::optional<QEasingCurve> parseCurve(const Value &value, std::optional<QEasingCurve> def = std::nullopt);
QEasingCurve parseCurve(const Value &value, const QEasingCurve &def);

// true: one second, linear; an integer: that many milliseconds, linear; a map: "duration" and
// "curve". Null and false give def; a floating-point number counts as milliseconds too.
std::optional<ImplicitAnimationDetails> parseAnimation(const Value &value,
                                                       std::optional<ImplicitAnimationDetails> def = std::nullopt);
// A map "curve", "reverse_curve", "duration", "reverse_duration"; null gives nothing.
std::optional<AnimationStyle> parseAnimationStyle(const Value &value);

std::optional<ImplicitAnimationDetails> getAnimation(const Control &control, QByteArrayView name);
std::optional<AnimationStyle> getAnimationStyle(const Control &control, QByteArrayView name);
