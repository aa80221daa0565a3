// Plane geometry (see b_Geom2D.h).
#include "core/b_Geom2D.h"

#include <cmath>

#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// The angle constants as 32-bit floats.
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;

// Fixed tolerance of the horizontal and vertical tests.
constexpr double kLineTolerance = 0.01;

// A number stored as a 32-bit float: one that is not finite or does not fit
// is an overflow of the call.
float Single(double v) {
    // An infinite or undefined double is stopped before the cast.
    if (!std::isfinite(v)) RaiseError(ErrOverflow, "overflow");
    const float f = static_cast<float>(v);
    // A finite double can still be too large: 1e39 passes the first test but turns infinite as a
    // float.
    if (!std::isfinite(f)) RaiseError(ErrOverflow, "overflow");
    return f;
}

} // namespace

GeoPointRecord GeoPoint(double x, double y) { return {1, Single(x), Single(y)}; }

// The sums are formed in double, so two coordinates near the float limit can be added and halved
// without overflowing on the way.
GeoPointRecord GeoMidpoint(double x1, double y1, double x2, double y2) {
    return {0, Single((x1 + x2) / 2.0), Single((y1 + y2) / 2.0)};
}

GeoLineRecord GeoLine(double x1, double y1, double x2, double y2) {
    GeoLineRecord r;
    r.x1 = Single(x1);
    r.y1 = Single(y1);
    r.x2 = Single(x2);
    r.y2 = Single(y2);
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // The unrounded differences decide the kind, dy first, so a segment shorter than the tolerance
    // both ways, even a single point, is kind 1. Kind 3 is left with |dx| of at least 0.01, which
    // keeps the division below away from zero.
    if (GeoNear(dy, 0.0, kLineTolerance)) {
        r.kind = 1;
        r.b = r.y1;
    } else if (GeoNear(dx, 0.0, kLineTolerance)) {
        r.kind = 2;
        r.a = r.x1;
    } else {
        r.kind = 3;
        r.a = Single(dy / dx);
        // The intercept uses the slope as already rounded, so the stored a and b together still
        // pass through the first point: (1, 3) to (3, 7) gives a = 2 and b = 3 - 2 * 1 = 1.
        r.b = Single(y1 - static_cast<double>(r.a) * x1);
    }
    return r;
}

GeoLineRecord GeoPolar(double x, double y, float angle, float length) {
    const double a = FiniteOrOverflow(angle);
    const double l = FiniteOrOverflow(length);
    // The cosine of kHalfPi is not exactly zero; at ordinary lengths the tolerance in GeoLine
    // absorbs that and the segment still becomes vertical.
    return GeoLine(x, y, x + l * std::cos(a), y + l * std::sin(a));
}

float GeoAngle(const GeoLineRecord& line, int16_t screen) {
    switch (line.kind) {
    case 1:
        // A zero-length segment ends here too and gets kPi.
        return line.x2 > line.x1 ? 0.0f : kPi;
    case 2:
        if (screen == 0) return line.y2 > line.y1 ? kHalfPi : -kHalfPi;
        return line.y2 > line.y1 ? -kHalfPi : kHalfPi;
    case 3:
        break;
    default:
        return 0.0f;
    }
    if (screen == 0) {
        double angle = std::atan(static_cast<double>(FiniteOrOverflow(line.a)));
        // The slope is the same in both directions, so a segment running left needs half a turn
        // more: (0, 0) to (-1, -1) has slope 1 and gives pi/4 + pi. Results lie between -pi/2 and
        // 3pi/2.
        if (line.x2 < line.x1) angle += kPi;
        return Single(angle);
    }
    const double t = std::atan(std::fabs(static_cast<double>(FiniteOrOverflow(line.a))));
    const bool down = line.y2 > line.y1;
    const bool right = line.x2 > line.x1;
    double angle;
    // Here t is the steepness without sign and the two directions pick the quadrant. Up and right
    // gives a full turn plus t, so callers must not expect a result below kTwoPi.
    if (!down)
        angle = right ? kTwoPi + t : kPi - t;
    else
        angle = right ? kTwoPi - t : kPi + t;
    return Single(angle);
}

float GeoLength(const GeoLineRecord& line) {
    // The cast makes the subtraction and the squares run in double, where squares of large float
    // values still fit.
    const double dx = static_cast<double>(line.x2) - line.x1;
    const double dy = static_cast<double>(line.y2) - line.y1;
    return Single(std::sqrt(dx * dx + dy * dy));
}

float GeoDistance(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return Single(std::sqrt(dx * dx + dy * dy));
}

GeoLineRecord GeoBisector(double x1, double y1, double x2, double y2, float length) {
    const GeoPointRecord m = GeoMidpoint(x1, y1, x2, y2);
    // A quarter turn is added to the segment's own angle, and the result starts at the midpoint:
    // (0, 0) to (4, 0) with length 3 gives (2, 0) to (2, 3).
    const float angle = FiniteOrOverflow(GeoAngle(GeoLine(x1, y1, x2, y2), 0) + kHalfPi);
    return GeoPolar(m.x, m.y, angle, length);
}

GeoPointRecord GeoIntersect(const GeoLineRecord& line1, const GeoLineRecord& line2, int16_t check,
                            float tolerance) {
    const float a1 = line1.a, b1 = line1.b, a2 = line2.a, b2 = line2.b;
    float x = 0.0f, y = 0.0f;
    // Both kinds form one two-digit key, line1 first: 23 is a vertical line1 with a general line2.
    const int k = line1.kind * 10 + line2.kind;
    switch (k) {
    case 12: x = a2; y = b1; break;
    case 13: x = (b1 - b2) / a2; y = b1; break;
    case 21: x = a1; y = b2; break;
    case 23: x = a1; y = a1 * a2 + b2; break;
    case 31: x = (b2 - b1) / a1; y = b2; break;
    case 32: x = a2; y = a2 * a1 + b1; break;
    case 33:
        // Equal slopes would divide by zero, so the first end point of line1 is taken instead;
        // with check set it keeps flag 1 only if it also lies on line2.
        if (a1 == a2) {
            x = line1.x1;
            y = line1.y1;
        } else {
            // For y = x and y = -x + 4 this gives x = (4 - 0) / (1 + 1) = 2, then y = 2.
            x = (b2 - b1) / (a1 - a2);
            y = a1 * x + b1;
        }
        break;
    default:
        // Parallel kinds (1 with 1, 2 with 2) and unknown kinds meet nowhere.
        return {0, 0.0f, 0.0f};
    }
    GeoPointRecord p{1, FiniteOrOverflow(x), FiniteOrOverflow(y)};
    if (check != 0)
        p.flag = GeoOnSegment(p, line1, tolerance) && GeoOnSegment(p, line2, tolerance) ? 1 : 0;
    return p;
}

bool GeoOnSegment(const GeoPointRecord& point, const GeoLineRecord& line, float tolerance) {
    switch (line.kind) {
    case 1:
        return GeoNear(point.y, line.y1, tolerance) && GeoBetween(point.x, line.x1, line.x2);
    case 2:
        return GeoNear(point.x, line.x1, tolerance) && GeoBetween(point.y, line.y1, line.y2);
    case 3:
        // The tolerance is measured along y, not square to the line: on y = 10x the point (5.1,
        // 50) misses by 1 although it is only about 0.1 away.
        return GeoNear(point.y, FiniteOrOverflow(line.a * point.x + line.b), tolerance) &&
               GeoBetween(point.x, line.x1, line.x2);
    default:
        return false;
    }
}

GeoPointRecord GeoReflect(const GeoPointRecord& point, const GeoLineRecord& mirror) {
    const GeoLineRecord r = GeoLine(mirror.x1, mirror.y1, point.x, point.y);
    // Reflection turns the direction to the point into twice the mirror's angle minus its own,
    // keeping the distance: for the mirror (0, 0) to (1, 1), the point (2, 0) goes from angle 0 to
    // pi/2 and lands at (0, 2).
    const float angle = FiniteOrOverflow(2.0f * GeoAngle(mirror, 0) - GeoAngle(r, 0));
    const GeoLineRecord out = GeoPolar(mirror.x1, mirror.y1, angle, GeoLength(r));
    return {0, out.x2, out.y2};
}

GeoPointRecord GeoRotate(const GeoPointRecord& point, const GeoPointRecord& centre, float angle) {
    const GeoLineRecord r = GeoLine(centre.x, centre.y, point.x, point.y);
    const float turned = FiniteOrOverflow(GeoAngle(r, 0) + angle);
    const GeoLineRecord out = GeoPolar(centre.x, centre.y, turned, GeoLength(r));
    return {0, out.x2, out.y2};
}

// The comparison is strict, so a tolerance of 0 matches nothing, not even equal values.
bool GeoNear(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }

bool GeoBetween(double v, double p, double q) {
    if (p > q) std::swap(p, q);
    return p <= v && v <= q;
}

} // namespace tme
