/*
 * Converts between sRGB and HCT (hue, chroma, tone) and derives a tonal-spot color scheme from one
 * seed color. Hct::fromArgb runs linear sRGB through XYZ into the CAM16 appearance model under
 * fixed viewing conditions and takes tone as CIE L*. Hct::toArgb goes back by Newton iteration on
 * J, and when the requested color is out of gamut it falls back to bisecting the RGB cube's
 * boundary for that hue and luminance. TonalPalette memoises colors of one hue and chroma per
 * tone. TonalSpotScheme builds six palettes from the seed's hue, and looks up each role's tone in
 * a role table, raising it for contrast against background roles. Three lazily built statics are
 * shared by all calls: vc(), sm() and roleDefs().
 */
#include "props/material_color.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

namespace material_color {

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr double kPi = std::numbers::pi;

// Treats v as a column vector: output i is the dot product of row i of m with v.
Vec3 mul(const Vec3 &v, const Mat3 &m)
{
    return {v[0] * m[0][0] + v[1] * m[0][1] + v[2] * m[0][2],
            v[0] * m[1][0] + v[1] * m[1][1] + v[2] * m[1][2],
            v[0] * m[2][0] + v[1] * m[2][1] + v[2] * m[2][2]};
}

// Inverts by adjugate over determinant. It is used once, on the fixed solver matrix.
Mat3 inverse(const Mat3 &m)
{
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {{{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
             {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
             {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det}}};
}

double signum(double x) { return x < 0 ? -1 : (x == 0 ? 0 : 1); }
// Wraps any angle into [0, 360): -30 becomes 330 and 725 becomes 5.
double sanitizeDegrees(double d)
{
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}
// Adding 8pi before fmod keeps the result non-negative for inputs down to -8pi: -pi/2 becomes
// 3pi/2.
double sanitizeRadians(double a) { return std::fmod(a + kPi * 8, kPi * 2); }

// sRGB <-> linear XYZ (D65), white Y = 100.
constexpr Mat3 kSrgbToXyz{{{0.41233895, 0.35762064, 0.18051042},
                           {0.2126, 0.7152, 0.0722},
                           {0.01932141, 0.11916382, 0.95034478}}};
// CAM16's cone space.
constexpr Mat3 kXyzToCam16Rgb{{{0.401288, 0.650173, -0.051461},
                               {-0.250268, 1.204414, 0.045854},
                               {-0.002079, 0.048952, 0.953127}}};
constexpr Vec3 kWhiteD65{95.047, 100.0, 108.883};
constexpr Vec3 kYFromLinrgb{0.2126, 0.7152, 0.0722};

// The sRGB decoding curve, scaled to 0..100, so 255 maps to 100 and 0 maps to 0.
double linearized(int component)
{
    const double n = component / 255.0;
    return (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4)) * 100.0;
}

// Not rounded, so bisectToLimit can tell which 8-bit step a linear value falls between.
double trueDelinearized(double linear)
{
    const double n = linear / 100.0;
    return (n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055) * 255.0;
}

int delinearized(double linear)
{
    return std::clamp(int(std::round(trueDelinearized(linear))), 0, 255);
}

// Alpha is always FF, so no color built here is ever 0. findResultByJ relies on that to use 0 as
// its failure value.
quint32 argbFromRgb(int r, int g, int b) { return 0xFF000000u | quint32(r) << 16 | quint32(g) << 8 | quint32(b); }
quint32 argbFromLinrgb(const Vec3 &l) { return argbFromRgb(delinearized(l[0]), delinearized(l[1]), delinearized(l[2])); }

constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

// The CIE L* companding function. Below kEpsilon it switches to the linear segment so tiny
// luminances do not go through a cube root.
double labF(double t) { return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16) / 116; }
double labInvf(double ft)
{
    const double ft3 = ft * ft * ft;
    return ft3 > kEpsilon ? ft3 : (116 * ft - 16) / kKappa;
}

// Gives a grey of the given tone, used when chroma is negligible or the tone sits at either end.
quint32 argbFromLstar(double lstar)
{
    const int c = delinearized(yFromLstar(lstar));
    return argbFromRgb(c, c, c);
}

Vec3 linrgbFromArgb(quint32 argb)
{
    return {linearized(int(argb >> 16 & 0xFF)), linearized(int(argb >> 8 & 0xFF)), linearized(int(argb & 0xFF))};
}

// The standard viewing conditions: D65 white, average surround, a mid-grey background and the
// adapting luminance of a 200-lux room.
struct ViewingConditions {
    double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
    Vec3 rgbD;

    // The surround of 2 gives f = 1.0, so c = 0.69 and nc = 1.0. d is the degree of adaptation,
    // clamped to [0, 1], and fl is the luminance adaptation factor. Everything else is derived
    // from these.
    ViewingConditions()
    {
        const double adaptingLuminance = (200.0 / kPi) * yFromLstar(50.0) / 100.0;
        const double backgroundLstar = 50.0;
        const double surround = 2.0;
        const Vec3 w = mul(kWhiteD65, kXyzToCam16Rgb);
        const double f = 0.8 + surround / 10.0;
        c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0) : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        nc = f;
        for (int i = 0; i < 3; ++i)
            rgbD[i] = d * (100.0 / w[i]) + 1.0 - d;
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        n = yFromLstar(backgroundLstar) / kWhiteD65[1];
        z = 1.48 + std::sqrt(n);
        nbb = 0.725 / std::pow(n, 0.2);
        ncb = nbb;
        Vec3 rgbA;
        for (int i = 0; i < 3; ++i) {
            const double factor = std::pow(fl * rgbD[i] * w[i] / 100.0, 0.42);
            rgbA[i] = 400.0 * factor / (factor + 27.13);
        }
        aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
        fLRoot = std::pow(fl, 0.25);
    }
};

// Built once on first use and shared by every conversion.
const ViewingConditions &vc()
{
    static const ViewingConditions conditions;
    return conditions;
}

// Linear sRGB to the discounted, luminance-scaled cone responses the appearance model adapts,
// and back; built once from the viewing conditions.
struct SolverMatrices {
    // The XYZ-to-cone matrix times the sRGB-to-XYZ matrix, with each row scaled by rgbD and fl /
    // 100. This folds in the per-component discounting that fromArgb does step by step.
    Mat3 scaledDiscountFromLinrgb;
    Mat3 linrgbFromScaledDiscount;
    // Entry i is the linear value half-way between 8-bit steps i and i+1. Entry 0 is 0.5 / 255
    // decoded on the linear segment.
    std::array<double, 255> criticalPlanes;

    SolverMatrices()
    {
        const ViewingConditions &v = vc();
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) {
                double sum = 0;
                for (int k = 0; k < 3; ++k)
                    sum += kXyzToCam16Rgb[r][k] * kSrgbToXyz[k][col];
                scaledDiscountFromLinrgb[r][col] = sum * v.rgbD[r] * v.fl / 100.0;
            }
        linrgbFromScaledDiscount = inverse(scaledDiscountFromLinrgb);
        // Linear values half-way between adjacent 8-bit sRGB steps.
        for (int i = 0; i < 255; ++i) {
            const double n = (i + 0.5) / 255.0;
            criticalPlanes[i] = (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4)) * 100.0;
        }
    }
};

const SolverMatrices &sm()
{
    static const SolverMatrices matrices;
    return matrices;
}

// The same compression as in fromArgb, but the input has already been scaled by fl / 100 through
// the solver matrix.
double chromaticAdaptation(double component)
{
    const double af = std::pow(std::abs(component), 0.42);
    return signum(component) * 400.0 * af / (af + 27.13);
}

double inverseChromaticAdaptation(double adapted)
{
    const double abs = std::abs(adapted);
    // The ratio turns negative once the magnitude passes 400, and max clamps it to 0.
    const double base = std::max(0.0, 27.13 * abs / (400.0 - abs));
    return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

// Returns radians in (-pi, pi] from the same opponent axes a and b that fromArgb uses.
double hueOf(const Vec3 &linrgb)
{
    const Vec3 sd = mul(linrgb, sm().scaledDiscountFromLinrgb);
    const double rA = chromaticAdaptation(sd[0]);
    const double gA = chromaticAdaptation(sd[1]);
    const double bA = chromaticAdaptation(sd[2]);
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    return std::atan2(b, a);
}

// True when, going counter-clockwise from a, b is met before c: (0, 1, 2) gives true and (0, 2, 1)
// gives false.
bool areInCyclicOrder(double a, double b, double c)
{
    return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

// Undefined when source equals target. bisectToLimit skips axes whose ends are equal.
double intercept(double source, double mid, double target) { return (mid - source) / (target - source); }

Vec3 lerpPoint(const Vec3 &s, double t, const Vec3 &e)
{
    return {s[0] + (e[0] - s[0]) * t, s[1] + (e[1] - s[1]) * t, s[2] + (e[2] - s[2]) * t};
}

Vec3 setCoordinate(const Vec3 &source, double coordinate, const Vec3 &target, int axis)
{
    return lerpPoint(source, intercept(source[axis], coordinate, target[axis]), target);
}

bool isBounded(double x) { return 0.0 <= x && x <= 100.0; }

// The n-th corner of the plane of constant Y cut through the RGB cube (12 edges), or
// (-1, -1, -1) when that edge does not meet the plane.
Vec3 nthVertex(double y, int n)
{
    const double kR = kYFromLinrgb[0], kG = kYFromLinrgb[1], kB = kYFromLinrgb[2];
    const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
    const double coordB = n % 2 == 0 ? 0.0 : 100.0;
    if (n < 4) {
        const double g = coordA, b = coordB, r = (y - g * kG - b * kB) / kR;
        return isBounded(r) ? Vec3{r, g, b} : Vec3{-1, -1, -1};
    }
    if (n < 8) {
        const double b = coordA, r = coordB, g = (y - r * kR - b * kB) / kG;
        return isBounded(g) ? Vec3{r, g, b} : Vec3{-1, -1, -1};
    }
    const double r = coordA, g = coordB, b = (y - r * kR - g * kG) / kB;
    return isBounded(b) ? Vec3{r, g, b} : Vec3{-1, -1, -1};
}

// The first valid vertex sets both ends. The second is always taken because of uncut. After that a
// vertex replaces an end only if its hue lies cyclically between the current ends, so the pair
// keeps narrowing around targetHue.
std::pair<Vec3, Vec3> bisectToSegment(double y, double targetHue)
{
    Vec3 left{-1, -1, -1}, right = left;
    double leftHue = 0, rightHue = 0;
    bool initialized = false, uncut = true;
    for (int n = 0; n < 12; ++n) {
        const Vec3 mid = nthVertex(y, n);
        if (mid[0] < 0)
            continue;
        const double midHue = hueOf(mid);
        if (!initialized) {
            left = right = mid;
            leftHue = rightHue = midHue;
            initialized = true;
            continue;
        }
        if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rightHue = midHue;
            } else {
                left = mid;
                leftHue = midHue;
            }
        }
    }
    return {left, right};
}

// Along each axis where the ends differ, bisects between 8-bit boundary planes instead of
// arbitrary points, with at most 8 halvings per axis. The floor and ceil swap with direction so
// the plane range brackets the segment. The midpoint of the final pair is returned.
Vec3 bisectToLimit(double y, double targetHue)
{
    auto [left, right] = bisectToSegment(y, targetHue);
    double leftHue = hueOf(left);
    for (int axis = 0; axis < 3; ++axis) {
        if (left[axis] == right[axis])
            continue;
        int lPlane, rPlane;
        if (left[axis] < right[axis]) {
            // Subtracting 0.5 lines the plane numbers up with criticalPlanes, which sit half-way
            // between 8-bit steps.
            lPlane = int(std::floor(trueDelinearized(left[axis]) - 0.5));
            rPlane = int(std::ceil(trueDelinearized(right[axis]) - 0.5));
        } else {
            lPlane = int(std::ceil(trueDelinearized(left[axis]) - 0.5));
            rPlane = int(std::floor(trueDelinearized(right[axis]) - 0.5));
        }
        for (int i = 0; i < 8; ++i) {
            if (std::abs(rPlane - lPlane) <= 1)
                break;
            const int mPlane = int(std::floor((lPlane + rPlane) / 2.0));
            const Vec3 mid = setCoordinate(left, sm().criticalPlanes[std::clamp(mPlane, 0, 254)], right, axis);
            const double midHue = hueOf(mid);
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rPlane = mPlane;
            } else {
                left = mid;
                leftHue = midHue;
                lPlane = mPlane;
            }
        }
    }
    return {(left[0] + right[0]) / 2, (left[1] + right[1]) / 2, (left[2] + right[2]) / 2};
}

// Newton iteration on J for the exact hue and chroma; 0 when the color is out of gamut.
quint32 findResultByJ(double hueRadians, double chroma, double y)
{
    const ViewingConditions &v = vc();
    // The starting guess treats Y as roughly proportional to J squared. Tone 50 gives Y = 18.42,
    // so J starts near 47.2.
    double j = std::sqrt(y) * 11.0;
    const double tInnerCoeff = 1.0 / std::pow(1.64 - std::pow(0.29, v.n), 0.73);
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eHue * (50000.0 / 13.0) * v.nc * v.ncb;
    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);
    for (int iteration = 0; iteration < 5; ++iteration) {
        const double jNormalized = j / 100.0;
        const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
        const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
        const double ac = v.aw * std::pow(jNormalized, 1.0 / v.c / v.z);
        const double p2 = ac / v.nbb;
        const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos;
        const double b = gamma * hSin;
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        const Vec3 scaled{inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA),
                          inverseChromaticAdaptation(bA)};
        const Vec3 linrgb = mul(scaled, sm().linrgbFromScaledDiscount);
        // A negative channel, or no luminance, means the hue and chroma cannot be reached at this
        // Y, so the iteration gives up at once.
        if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0)
            return 0;
        const double fnj = kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
        if (fnj <= 0)
            return 0;
        // Accepts a result within 0.002 of the target Y, or whatever the fifth iteration reaches,
        // provided no channel exceeds 100 beyond a small tolerance.
        if (iteration == 4 || std::abs(fnj - y) < 0.002) {
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01)
                return 0;
            return argbFromLinrgb(linrgb);
        }
        // A Newton step that assumes Y grows with J squared.
        j = j - (fnj - y) * j / (2 * fnj);
    }
    return 0;
}

} // namespace

// Tone 50 gives Y = 18.42, and tone 100 gives Y = 100.
double yFromLstar(double lstar) { return 100.0 * labInvf((lstar + 16.0) / 116.0); }
double lstarFromY(double y) { return labF(y / 100.0) * 116.0 - 16.0; }

// Tone depends only on Y, not on the viewing conditions.
double lstarFromArgb(quint32 argb)
{
    const Vec3 l = linrgbFromArgb(argb);
    const double y = kSrgbToXyz[1][0] * l[0] + kSrgbToXyz[1][1] * l[1] + kSrgbToXyz[1][2] * l[2];
    return 116.0 * labF(y / 100.0) - 16.0;
}

// Hue comes out in degrees in [0, 360). The tone in the result is L*, not the model's lightness J.
Hct Hct::fromArgb(quint32 argb)
{
    const ViewingConditions &v = vc();
    const Vec3 xyz = mul(linrgbFromArgb(argb), kSrgbToXyz);
    const Vec3 cone = mul(xyz, kXyzToCam16Rgb);
    Vec3 adapted;
    for (int i = 0; i < 3; ++i) {
        const double d = v.rgbD[i] * cone[i];
        const double af = std::pow(v.fl * std::abs(d) / 100.0, 0.42);
        adapted[i] = signum(d) * 400.0 * af / (af + 27.13);
    }
    const double a = (11.0 * adapted[0] + -12.0 * adapted[1] + adapted[2]) / 11.0;
    const double b = (adapted[0] + adapted[1] - 2.0 * adapted[2]) / 9.0;
    const double u = (20.0 * adapted[0] + 20.0 * adapted[1] + 21.0 * adapted[2]) / 20.0;
    const double p2 = (40.0 * adapted[0] + 20.0 * adapted[1] + adapted[2]) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / kPi);
    const double ac = p2 * v.nbb;
    const double j = 100.0 * std::pow(ac / v.aw, v.c * v.z);
    const double huePrime = hue < 20.14 ? hue + 360 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * v.nc * v.ncb;
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, v.n), 0.73) * std::pow(t, 0.9);
    const double chroma = alpha * std::sqrt(j / 100.0);
    return {hue, chroma, lstarFromArgb(argb)};
}

quint32 Hct::toArgb(double hue, double chroma, double tone)
{
    // Near-zero chroma, or a tone at either end, gives a grey of that tone without solving.
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return argbFromLstar(tone);
    const double hueRadians = sanitizeDegrees(hue) / 180.0 * kPi;
    const double y = yFromLstar(tone);
    // 0 means findResultByJ failed. Real results always carry alpha FF, so they are never 0. On
    // failure the code falls back to the most chromatic boundary color of that hue and luminance.
    if (const quint32 exact = findResultByJ(hueRadians, chroma, y))
        return exact;
    return argbFromLinrgb(bisectToLimit(y, hueRadians));
}

namespace {

// A contrast ratio on Y from 0 to 100, so the +5 plays the role of a 0.05 offset. White against
// black gives 105 / 5 = 21.
double ratioOfYs(double y1, double y2)
{
    const double lighter = std::max(y1, y2), darker = std::min(y1, y2);
    return (lighter + 5.0) / (darker + 5.0);
}

// Returns -1 when no tone reaches the ratio. Tone 50 at 4.5 needs Y = 100.4, which is past tone
// 100 once the 0.4 margin is added, so the answer is -1. The margin pushes the answer past
// rounding losses.
double lighterTone(double tone, double ratio)
{
    if (tone < 0.0 || tone > 100.0)
        return -1.0;
    const double darkY = yFromLstar(tone);
    const double lightY = ratio * (darkY + 5.0) - 5.0;
    const double real = ratioOfYs(lightY, darkY);
    if (real < ratio && std::abs(real - ratio) > 0.04)
        return -1.0;
    const double value = lstarFromY(lightY) + 0.4;
    return value < 0 || value > 100 ? -1.0 : value;
}

// Tone 50 at ratio 4.5 needs Y = 0.204, which is tone 1.84, and the 0.4 margin lowers that to
// about 1.44.
double darkerTone(double tone, double ratio)
{
    if (tone < 0.0 || tone > 100.0)
        return -1.0;
    const double lightY = yFromLstar(tone);
    const double darkY = (lightY + 5.0) / ratio - 5.0;
    const double real = ratioOfYs(lightY, darkY);
    if (real < ratio && std::abs(real - ratio) > 0.04)
        return -1.0;
    const double value = lstarFromY(darkY) - 0.4;
    return value < 0 || value > 100 ? -1.0 : value;
}

// Falls back to the lightest tone when no lighter tone meets the ratio; darkerUnsafe falls back to
// 0 in the same way.
double lighterUnsafe(double tone, double ratio)
{
    const double safe = lighterTone(tone, ratio);
    return safe < 0 ? 100.0 : safe;
}

double darkerUnsafe(double tone, double ratio)
{
    const double safe = darkerTone(tone, ratio);
    return safe < 0 ? 0.0 : safe;
}

// The tone is rounded first, so 59.6 counts as 60 and prefers a dark foreground.
bool tonePrefersLightForeground(double tone) { return std::round(tone) < 60.0; }

// Tries both directions. A background that prefers light takes the lighter tone unless the darker
// one clearly contrasts better. Any other background takes the darker tone unless the lighter one
// contrasts more and the darker one misses the ratio.
double foregroundTone(double bgTone, double ratio)
{
    const double lighter = lighterUnsafe(bgTone, ratio);
    const double darker = darkerUnsafe(bgTone, ratio);
    const double lighterRatio = contrastRatioOfTones(lighter, bgTone);
    const double darkerRatio = contrastRatioOfTones(darker, bgTone);
    if (tonePrefersLightForeground(bgTone)) {
        const bool negligible = std::abs(lighterRatio - darkerRatio) < 0.1 && lighterRatio < ratio && darkerRatio < ratio;
        return lighterRatio >= ratio || lighterRatio >= darkerRatio || negligible ? lighter : darker;
    }
    return darkerRatio >= ratio || darkerRatio >= lighterRatio ? darker : lighter;
}

// The contrast a role keeps against its background at each contrast level; the scheme here
// uses the standard level, whose value is the second one.
struct Curve {
    double low = 0, normal = 0, medium = 0, high = 0;
    double standard() const { return normal; }
};

enum class Polarity { Nearer, Farther, Lighter, Darker };

enum class Pal { Primary, Secondary, Tertiary, Neutral, NeutralVariant, Error };

struct RoleDef;
using ToneFn = std::function<double(const TonalSpotScheme &)>;

// Two roles that must stay at least delta tones apart. Polarity decides which one sits nearer the
// background. With stayTogether set, both roles move when the farther tone lands in the 50 to 59
// band, instead of only the farther one.
struct DeltaPair {
    const char *roleA;
    const char *roleB;
    double delta;
    Polarity polarity;
    bool stayTogether;
};

struct RoleDef {
    const char *key;
    Pal palette;
    ToneFn tone;
    bool isBackground = false;
    // "highest" is resolved per brightness in backgroundOf; any other name must be a role key.
    const char *background = nullptr; // "highest" = surface_bright in dark, surface_dim in light
    const char *secondBackground = nullptr;
    Curve curve{};
    std::optional<DeltaPair> pair{};
};

// The dark tone comes first.
ToneFn both(double dark, double light)
{
    return [dark, light](const TonalSpotScheme &s) { return s.dark ? dark : light; };
}

constexpr Curve kText{4.5, 7, 11, 21};
constexpr Curve kAccent{3, 4.5, 7, 7};
constexpr Curve kContainer{1, 1, 3, 4.5};
constexpr Curve kVariantText{3, 4.5, 7, 11};

const QHash<QString, RoleDef> &roleDefs()
{
    // Built once on first use and never modified afterwards, so pointers into it stay valid.
    static const QHash<QString, RoleDef> defs = [] {
        QHash<QString, RoleDef> h;
        auto add = [&](RoleDef d) { h.insert(QString::fromLatin1(d.key), std::move(d)); };
        using P = Pal;
        add({"surface", P::Neutral, both(6, 98), true});
        add({"surface_dim", P::Neutral, both(6, 87), true});
        add({"surface_bright", P::Neutral, both(24, 98), true});
        add({"surface_container_lowest", P::Neutral, both(4, 100), true});
        add({"surface_container_low", P::Neutral, both(10, 96), true});
        add({"surface_container", P::Neutral, both(12, 94), true});
        add({"surface_container_high", P::Neutral, both(17, 92), true});
        add({"surface_container_highest", P::Neutral, both(22, 90), true});
        add({"on_surface", P::Neutral, both(90, 10), false, "highest", nullptr, kText});
        add({"on_surface_variant", P::NeutralVariant, both(80, 30), false, "highest", nullptr, kVariantText});
        add({"inverse_surface", P::Neutral, both(90, 20)});
        add({"on_inverse_surface", P::Neutral, both(20, 95), false, "inverse_surface", nullptr, kText});
        add({"outline", P::NeutralVariant, both(60, 50), false, "highest", nullptr, {1.5, 3, 4.5, 7}});
        add({"outline_variant", P::NeutralVariant, both(30, 80), false, "highest", nullptr, kContainer});
        add({"shadow", P::Neutral, both(0, 0)});
        add({"scrim", P::Neutral, both(0, 0)});
        add({"surface_tint", P::Primary, both(80, 40), true});

        struct Accent {
            const char *base, *onBase, *container, *onContainer;
            P palette;
        };
        for (const Accent &a : {Accent{"primary", "on_primary", "primary_container", "on_primary_container", P::Primary},
                                Accent{"secondary", "on_secondary", "secondary_container", "on_secondary_container", P::Secondary},
                                Accent{"tertiary", "on_tertiary", "tertiary_container", "on_tertiary_container", P::Tertiary},
                                Accent{"error", "on_error", "error_container", "on_error_container", P::Error}}) {
            // The base and the container share one pair, with the container as the nearer role, so
            // both compute the same two tones and each returns its own.
            const DeltaPair pair{a.container, a.base, 10, Polarity::Nearer, false};
            add({a.base, a.palette, both(80, 40), true, "highest", nullptr, kAccent, pair});
            add({a.onBase, a.palette, both(20, 100), false, a.base, nullptr, kText});
            add({a.container, a.palette, both(30, 90), true, "highest", nullptr, kContainer, pair});
            add({a.onContainer, a.palette, both(90, 30), false, a.container, nullptr, kVariantText});
        }
        add({"inverse_primary", P::Primary, both(40, 80), false, "inverse_surface", nullptr, kAccent});

        struct Fixed {
            const char *fixed, *dim, *on, *onVariant;
            P palette;
        };
        for (const Fixed &f : {Fixed{"primary_fixed", "primary_fixed_dim", "on_primary_fixed", "on_primary_fixed_variant", P::Primary},
                               Fixed{"secondary_fixed", "secondary_fixed_dim", "on_secondary_fixed", "on_secondary_fixed_variant", P::Secondary},
                               Fixed{"tertiary_fixed", "tertiary_fixed_dim", "on_tertiary_fixed", "on_tertiary_fixed_variant", P::Tertiary}}) {
            // With Lighter polarity, the fixed role is the nearer one in a light scheme and the
            // dim role is the nearer one in a dark scheme.
            const DeltaPair pair{f.fixed, f.dim, 10, Polarity::Lighter, true};
            add({f.fixed, f.palette, both(90, 90), true, "highest", nullptr, kContainer, pair});
            add({f.dim, f.palette, both(80, 80), true, "highest", nullptr, kContainer, pair});
            add({f.on, f.palette, both(10, 10), false, f.dim, f.fixed, kText});
            add({f.onVariant, f.palette, both(30, 30), false, f.dim, f.fixed, kVariantText});
        }
        return h;
    }();
    return defs;
}

const RoleDef *findRole(QStringView key)
{
    const auto &defs = roleDefs();
    auto it = defs.constFind(key.toString());
    return it == defs.constEnd() ? nullptr : &*it;
}

// "highest" gives surface_bright in a dark scheme and surface_dim in a light one. A null name
// gives null, which means the role has no background.
const RoleDef *backgroundOf(const RoleDef &role, const TonalSpotScheme &s, const char *name)
{
    if (!name)
        return nullptr;
    if (qstrcmp(name, "highest") == 0)
        return findRole(s.dark ? u"surface_bright" : u"surface_dim");
    return findRole(QString::fromLatin1(name));
    Q_UNUSED(role);
}

// Recurses through backgrounds. Every background chain ends at a role with no background, such as
// surface_dim, surface_bright or inverse_surface. In a light scheme, primary_container (tone 90,
// needing ratio 1) and primary (tone 40, needing 4.5 against tone 87) already meet their contrasts
// and are 50 apart, so both keep their table tones.
double toneOf(const RoleDef &role, const TonalSpotScheme &s)
{
    if (role.pair) {
        const DeltaPair &p = *role.pair;
        const RoleDef *roleA = findRole(QString::fromLatin1(p.roleA));
        const RoleDef *roleB = findRole(QString::fromLatin1(p.roleB));
        const double bgTone = toneOf(*backgroundOf(role, s, role.background), s);
        const bool aIsNearer = p.polarity == Polarity::Nearer || (p.polarity == Polarity::Lighter && !s.dark)
                               || (p.polarity == Polarity::Darker && s.dark);
        const RoleDef *nearer = aIsNearer ? roleA : roleB;
        const RoleDef *farther = aIsNearer ? roleB : roleA;
        const bool amNearer = qstrcmp(role.key, nearer->key) == 0;
        // In a dark scheme the farther tone goes lighter (+1), and in a light scheme it goes
        // darker (-1).
        const double expansion = s.dark ? 1 : -1;
        const double nContrast = nearer->curve.standard();
        const double fContrast = farther->curve.standard();
        const double nInitial = nearer->tone(s);
        double nTone = contrastRatioOfTones(bgTone, nInitial) >= nContrast ? nInitial : foregroundTone(bgTone, nContrast);
        const double fInitial = farther->tone(s);
        double fTone = contrastRatioOfTones(bgTone, fInitial) >= fContrast ? fInitial : foregroundTone(bgTone, fContrast);
        // First the farther tone is pushed away; if clamping at 0 or 100 stops it short, the
        // nearer tone is pulled back instead.
        if ((fTone - nTone) * expansion < p.delta) {
            fTone = std::clamp(nTone + p.delta * expansion, 0.0, 100.0);
            if ((fTone - nTone) * expansion < p.delta)
                nTone = std::clamp(fTone - p.delta * expansion, 0.0, 100.0);
        }
        // Tones 50 to 59 are avoided: they contrast poorly with both black and white.
        if (50 <= nTone && nTone < 60) {
            if (expansion > 0) {
                nTone = 60;
                fTone = std::max(fTone, nTone + p.delta * expansion);
            } else {
                nTone = 49;
                fTone = std::min(fTone, nTone + p.delta * expansion);
            }
        } else if (50 <= fTone && fTone < 60) {
            if (p.stayTogether) {
                if (expansion > 0) {
                    nTone = 60;
                    fTone = std::max(fTone, nTone + p.delta * expansion);
                } else {
                    nTone = 49;
                    fTone = std::min(fTone, nTone + p.delta * expansion);
                }
            } else {
                fTone = expansion > 0 ? 60 : 49;
            }
        }
        return amNearer ? nTone : fTone;
    }

    double answer = role.tone(s);
    const RoleDef *bg = backgroundOf(role, s, role.background);
    if (!bg)
        return answer;
    const double bgTone = toneOf(*bg, s);
    const double desired = role.curve.standard();
    if (contrastRatioOfTones(bgTone, answer) < desired)
        answer = foregroundTone(bgTone, desired);
    // Background roles avoid the 50 to 59 band and take 49 if that still meets the contrast,
    // otherwise 60.
    if (role.isBackground && 50 <= answer && answer < 60)
        answer = contrastRatioOfTones(49, bgTone) >= desired ? 49 : 60;
    // For roles with two backgrounds, such as on_primary_fixed, the tone must contrast with both.
    // If the table tone fails, it is placed outside both backgrounds: lighter when either
    // background prefers a light foreground, otherwise darker, unless only one side is reachable.
    if (const RoleDef *bg2 = backgroundOf(role, s, role.secondBackground)) {
        const double bgTone2 = toneOf(*bg2, s);
        const double upper = std::max(bgTone, bgTone2), lower = std::min(bgTone, bgTone2);
        if (contrastRatioOfTones(upper, answer) >= desired && contrastRatioOfTones(lower, answer) >= desired)
            return answer;
        const double lightOption = lighterTone(upper, desired);
        const double darkOption = darkerTone(lower, desired);
        int available = 0;
        double only = 0;
        if (lightOption != -1) {
            ++available;
            only = lightOption;
        }
        if (darkOption != -1) {
            ++available;
            only = darkOption;
        }
        if (tonePrefersLightForeground(bgTone) || tonePrefersLightForeground(bgTone2))
            return lightOption < 0 ? 100 : lightOption;
        if (available == 1)
            return only;
        return darkOption < 0 ? 0 : darkOption;
    }
    return answer;
}

} // namespace

// The tones are clamped to [0, 100] first, so out-of-range tones give no NaN.
double contrastRatioOfTones(double a, double b)
{
    return ratioOfYs(yFromLstar(std::clamp(a, 0.0, 100.0)), yFromLstar(std::clamp(b, 0.0, 100.0)));
}

TonalPalette TonalPalette::fromArgb(quint32 argb)
{
    const Hct h = Hct::fromArgb(argb);
    return TonalPalette(h.hue, h.chroma);
}

// Results are memoised per exact tone value, so roles asking for the same tone share one solve.
quint32 TonalPalette::tone(double tone) const
{
    auto it = m_cache.find(tone);
    if (it != m_cache.end())
        return it->second;
    const quint32 argb = Hct::toArgb(m_hue, m_chroma, tone);
    m_cache.emplace(tone, argb);
    return argb;
}

// Only the seed's hue is used; its chroma is replaced by fixed values. Tertiary turns the hue by
// 60 degrees, and the error palette ignores the seed entirely.
TonalSpotScheme::TonalSpotScheme(quint32 seedArgb, bool isDark)
    : source(Hct::fromArgb(seedArgb)),
      dark(isDark),
      primary(source.hue, 36.0),
      secondary(source.hue, 16.0),
      tertiary(sanitizeDegrees(source.hue + 60.0), 24.0),
      neutral(source.hue, 6.0),
      neutralVariant(source.hue, 8.0),
      error(25.0, 84.0)
{
}

// An unknown key gives 0. The array's order matches the Pal enumerators, which is what the cast
// indexes. The tone is recomputed on every call, and only the palette caches the resulting color.
quint32 TonalSpotScheme::role(QStringView key) const
{
    const RoleDef *def = findRole(key);
    if (!def)
        return 0;
    const TonalPalette *palettes[] = {&primary, &secondary, &tertiary, &neutral, &neutralVariant, &error};
    return palettes[int(def->palette)]->tone(toneOf(*def, *this));
}

} // namespace material_color

ColorScheme colorSchemeFromSeed(const QColor &seed, Brightness brightness)
{
    // Forces the seed to be opaque before it is converted.
    const material_color::TonalSpotScheme s(seed.rgba() | 0xFF000000u, brightness == Brightness::Dark);
    ColorScheme scheme;
    scheme.brightness = brightness;
    for (const ColorScheme::Role &role : ColorScheme::roles())
        scheme.*role.field = QColor::fromRgba(s.role(QString(role.key)));
    return scheme;
}
