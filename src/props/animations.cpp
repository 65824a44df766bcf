/*
 * Turns parsed property values into easing curves and animation timings. Curve names are matched
 * case-insensitively against a fixed table of factories. parseAnimation accepts a boolean, a
 * number of milliseconds or a map with duration and curve; shorthands get a linear curve.
 * parseAnimationStyle reads four optional fields. The get* wrappers read a control's named value
 * and pass it through these parsers.
 */
#include "props/animations.h"

#include "models/errors.h"
#include "props/control_value.h"
#include "props/geometry.h"

#include <QLatin1StringView>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// QEasingCurve's spline starts implicitly at (0,0); this adds one cubic segment with the two given
// control points, ending at (1,1).
QEasingCurve bezier(double x1, double y1, double x2, double y2)
{
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return c;
}

// Every elastic entry shares period 0.4 and amplitude 1.0, whatever its direction.
QEasingCurve elastic(QEasingCurve::Type type)
{
    QEasingCurve c(type);
    c.setPeriod(0.4);
    c.setAmplitude(1.0);
    return c;
}

QEasingCurve bounce(QEasingCurve::Type type)
{
    QEasingCurve c(type);
    c.setAmplitude(1.0);
    return c;
}

// The emphasized curve: two cubic segments meeting at (1/6, 0.4).
QEasingCurve emphasized()
{
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.05, 0), QPointF(0.133333, 0.06), QPointF(0.166666, 0.4));
    c.addCubicBezierSegment(QPointF(0.208333, 0.82), QPointF(0.25, 1), QPointF(1, 1));
    return c;
}

// This is a linear scan over exact lowercase names. "linear" is not in the table, so it yields
// nullopt here, like any unknown name.
std::optional<QEasingCurve> curveByName(const QString &name)
{
    struct Entry {
        QLatin1StringView name;
        QEasingCurve (*make)();
    };
    static const Entry table[] = {
        {"bouncein"_L1, [] { return bounce(QEasingCurve::InBounce); }},
        {"bounceinout"_L1, [] { return bounce(QEasingCurve::InOutBounce); }},
        {"bounceout"_L1, [] { return bounce(QEasingCurve::OutBounce); }},
        {"decelerate"_L1, [] { return QEasingCurve(QEasingCurve::OutQuad); }},
        {"ease"_L1, [] { return bezier(0.25, 0.1, 0.25, 1.0); }},
        {"easein"_L1, [] { return bezier(0.42, 0.0, 1.0, 1.0); }},
        {"easeinback"_L1, [] { return bezier(0.6, -0.28, 0.735, 0.045); }},
        {"easeincirc"_L1, [] { return bezier(0.6, 0.04, 0.98, 0.335); }},
        {"easeincubic"_L1, [] { return bezier(0.55, 0.055, 0.675, 0.19); }},
        {"easeinexpo"_L1, [] { return bezier(0.95, 0.05, 0.795, 0.035); }},
        {"easeinout"_L1, [] { return bezier(0.42, 0.0, 0.58, 1.0); }},
        {"easeinoutback"_L1, [] { return bezier(0.68, -0.55, 0.265, 1.55); }},
        {"easeinoutcirc"_L1, [] { return bezier(0.785, 0.135, 0.15, 0.86); }},
        {"easeinoutcubic"_L1, [] { return bezier(0.645, 0.045, 0.355, 1.0); }},
        {"easeinoutcubicemphasized"_L1, [] { return emphasized(); }},
        {"easeinoutexpo"_L1, [] { return bezier(1.0, 0.0, 0.0, 1.0); }},
        {"easeinoutquad"_L1, [] { return bezier(0.455, 0.03, 0.515, 0.955); }},
        {"easeinoutquart"_L1, [] { return bezier(0.77, 0.0, 0.175, 1.0); }},
        {"easeinoutquint"_L1, [] { return bezier(0.86, 0.0, 0.07, 1.0); }},
        {"easeinoutsine"_L1, [] { return bezier(0.445, 0.05, 0.55, 0.95); }},
        {"easeinquad"_L1, [] { return bezier(0.55, 0.085, 0.68, 0.53); }},
        {"easeinquart"_L1, [] { return bezier(0.895, 0.03, 0.685, 0.22); }},
        {"easeinquint"_L1, [] { return bezier(0.755, 0.05, 0.855, 0.06); }},
        {"easeinsine"_L1, [] { return bezier(0.47, 0.0, 0.745, 0.715); }},
        {"easeintolinear"_L1, [] { return bezier(0.67, 0.03, 0.65, 0.09); }},
        {"easeout"_L1, [] { return bezier(0.0, 0.0, 0.58, 1.0); }},
        {"easeoutback"_L1, [] { return bezier(0.175, 0.885, 0.32, 1.275); }},
        {"easeoutcirc"_L1, [] { return bezier(0.075, 0.82, 0.165, 1.0); }},
        {"easeoutcubic"_L1, [] { return bezier(0.215, 0.61, 0.355, 1.0); }},
        {"easeoutexpo"_L1, [] { return bezier(0.19, 1.0, 0.22, 1.0); }},
        {"easeoutquad"_L1, [] { return bezier(0.25, 0.46, 0.45, 0.94); }},
        {"easeoutquart"_L1, [] { return bezier(0.165, 0.84, 0.44, 1.0); }},
        {"easeoutquint"_L1, [] { return bezier(0.23, 1.0, 0.32, 1.0); }},
        {"easeoutsine"_L1, [] { return bezier(0.39, 0.575, 0.565, 1.0); }},
        {"elasticin"_L1, [] { return elastic(QEasingCurve::InElastic); }},
        {"elasticinout"_L1, [] { return elastic(QEasingCurve::InOutElastic); }},
        {"elasticout"_L1, [] { return elastic(QEasingCurve::OutElastic); }},
        {"fastlineartosloweasein"_L1, [] { return bezier(0.18, 1.0, 0.04, 1.0); }},
        {"fastoutslowin"_L1, [] { return bezier(0.4, 0.0, 0.2, 1.0); }},
        {"lineartoeaseout"_L1, [] { return bezier(0.35, 0.91, 0.33, 0.97); }},
        {"slowmiddle"_L1, [] { return bezier(0.15, 0.85, 0.85, 0.15); }},
    };
    for (const Entry &e : table)
        if (name == e.name)
            return e.make();
    return std::nullopt;
}

} // namespace

std::optional<QEasingCurve> parseCurve(const Value &value, std::optional<QEasingCurve> def)
{
    // Non-strings and unknown names both fall back to def. The name is lowercased first, so
    // "EaseInOut" matches "easeinout".
    if (!value.isString())
        return def;
    if (auto c = curveByName(value.toString().toLower()))
        return c;
    return def;
}

QEasingCurve parseCurve(const Value &value, const QEasingCurve &def)
{
    // def is wrapped in an engaged optional, and every path of the overload returns either a table
    // curve or that def, so the dereference always has a value.
    return *parseCurve(value, std::optional<QEasingCurve>(def));
}

std::optional<ImplicitAnimationDetails> parseAnimation(const Value &value, std::optional<ImplicitAnimationDetails> def)
{
    const QEasingCurve linear(QEasingCurve::Linear);
    switch (value.type()) {
    case Value::Type::Nil: return def;
    case Value::Type::Bool:
        // false means no animation and returns def. true means one second, linear.
        if (!value.toBool())
            return def;
        return ImplicitAnimationDetails{Duration::fromSeconds(1), linear};
    // A whole number counts milliseconds, for example 250 gives a linear 250 ms animation.
    case Value::Type::Int: return ImplicitAnimationDetails{Duration::fromMilliseconds(value.toInt()), linear};
    case Value::Type::Double: {
        // Milliseconds; infinity, NaN or a count past the 64-bit microseconds would not convert.
        const double millis = value.toDouble();
        // The check is written negated so NaN, which fails every comparison, also returns def. For
        // example, 1.5 becomes Duration{1500}.
        if (!(std::abs(millis) < 9e15))
            return def;
        return ImplicitAnimationDetails{Duration{qint64(millis * 1000)}, linear};
    }
    default: break;
    }
    // Every other type must be a map. A missing duration gives a zero Duration, and a missing or
    // unknown curve gives linear.
    const ValueMap &m = requireMap(value, "an animation");
    return ImplicitAnimationDetails{parseDuration(m.value("duration"), Duration{}),
                                    parseCurve(m.value("curve"), linear)};
}

std::optional<AnimationStyle> parseAnimationStyle(const Value &value)
{
    // nil means no style at all, rather than a style with empty fields.
    if (value.isNil())
        return std::nullopt;
    const ValueMap &m = requireMap(value, "an animation style");
    // A curve named "linear" is one (not the owner's default, as an unknown name is).
    auto curve = [](const Value &v) -> std::optional<QEasingCurve> {
        if (v.isString() && v.toString().compare("linear"_L1, Qt::CaseInsensitive) == 0)
            return QEasingCurve(QEasingCurve::Linear);
        return parseCurve(v);
    };
    // The forward and reverse fields are parsed independently, so a map may set only some of them.
    return AnimationStyle{parseDuration(m.value("duration")), parseDuration(m.value("reverse_duration")),
                          curve(m.value("curve")), curve(m.value("reverse_curve"))};
}

std::optional<ImplicitAnimationDetails> getAnimation(const Control &control, QByteArrayView name)
{
    // A control without the named value passes through parseAnimation's handling of whatever
    // controlValue returns for it.
    return parseAnimation(controlValue(control, name));
}

std::optional<AnimationStyle> getAnimationStyle(const Control &control, QByteArrayView name)
{
    return parseAnimationStyle(controlValue(control, name));
}
