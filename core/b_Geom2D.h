#pragma once
// Plane geometry on two value records, a point and a line segment, for the
// quilting path editor and the quilting formats. Coordinates are 32-bit floats
// in the caller's units, angles radians. A line is kept in slope/intercept form
// with its own kinds for horizontal and vertical segments, decided with the
// fixed tolerance 0.01 (the horizontal test first).
//
// Numbers are taken as double and stored as float; a value that does not fit
// a float, or an infinite or undefined result, throws RuntimeError(ErrOverflow).
#include <cstdint>
#include <utility>

namespace tme {

struct GeoPointRecord {
    uint8_t flag = 0;  // 1 made by GeoPoint or a found intersection, else 0
    float x = 0.0f;
    float y = 0.0f;
};

struct GeoLineRecord {
    uint8_t kind = 0;  // 1 horizontal, 2 vertical, 3 general
    float a = 0.0f;    // kind 3 slope; kind 2 the x of the line; kind 1 0
    float b = 0.0f;    // kind 3 intercept (y = a x + b); kind 1 the y of the line; kind 2 0
    float x1 = 0.0f, y1 = 0.0f;  // first end point
    float x2 = 0.0f, y2 = 0.0f;  // second end point
};

// Point {1, x, y}.
GeoPointRecord GeoPoint(double x, double y);
// Point {0, (x1 + x2) / 2, (y1 + y2) / 2}.
GeoPointRecord GeoMidpoint(double x1, double y1, double x2, double y2);
// Segment from (x1, y1) to (x2, y2) with its kind, slope and intercept.
GeoLineRecord GeoLine(double x1, double y1, double x2, double y2);
// Segment from (x, y) of the given length in the direction angle.
GeoLineRecord GeoPolar(double x, double y, float angle, float length);
// Angle of the segment from its first to its second point. With the screen
// flag set, y counts downwards and the angle runs counter-clockwise as seen.
float GeoAngle(const GeoLineRecord& line, int16_t screen);
// Length of the segment.
float GeoLength(const GeoLineRecord& line);
// Distance between two points.
float GeoDistance(double x1, double y1, double x2, double y2);
// Perpendicular of the segment through its midpoint, of the given length.
GeoLineRecord GeoBisector(double x1, double y1, double x2, double y2, float length);
// Intersection of the two lines; flag 0 at (0, 0) for parallel kinds. With the
// check flag set the flag is 1 only when the point lies on both segments.
GeoPointRecord GeoIntersect(const GeoLineRecord& line1, const GeoLineRecord& line2, int16_t check,
                            float tolerance);
// True when the point lies on the segment: near the line within the
// tolerance and inside the segment's range (the range test has no tolerance).
bool GeoOnSegment(const GeoPointRecord& point, const GeoLineRecord& line, float tolerance);
// Mirror image of the point in the line (flag 0).
GeoPointRecord GeoReflect(const GeoPointRecord& point, const GeoLineRecord& mirror);
// The point turned about the centre by the angle, counter-clockwise (flag 0).
GeoPointRecord GeoRotate(const GeoPointRecord& point, const GeoPointRecord& centre, float angle);
// True when |a - b| < tolerance.
bool GeoNear(double a, double b, double tolerance);
// True when v lies between p and q inclusive, whichever bound is smaller.
bool GeoBetween(double v, double p, double q);
// Exchanges the two values.
template <typename T>
void GeoSwap(T& a, T& b) {
    std::swap(a, b);
}

} // namespace tme
