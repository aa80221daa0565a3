// The PDF writer: text operators, graphics state and paths.
#include <algorithm>
#include <cmath>

#include "output/c_PDF.h"
#include "platform/Errors.h"

namespace tme {

namespace {

// Degrees to radians with pi taken as 3.141592, in single precision.
constexpr float kPdfDegree = static_cast<float>(3.141592 / 180.0);
// Distance of a Bezier control point from the end of a quarter circle, as a share of the radius.
// At about 0.55 the curve follows the true circle closely; Rectangle and DrawCircle share it.
constexpr float kPdfBezier = 0.55f;
// More points than any arc of the program needs: a bigger count is a bad step.
constexpr int64_t kPdfArcPointLimit = 1000000;

// Replaces every occurrence in one pass from left to right. from must not be empty, since an empty
// string is found at every position and the loop would not end.
std::string PdfReplaceAll(std::string text, const std::string& from, const std::string& to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Skips the text just put in. Without this, replacing a backslash by two would find its
        // own output again and never finish.
        pos += to.size();
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// Text

std::string c_PDF::PdfEscape(const std::string& text) {
    // Backslashes go first: done last, this step would also double the ones put before the
    // parentheses. The text a(b becomes a\(b.
    std::string s = PdfReplaceAll(text, "\\", "\\\\");
    s = PdfReplaceAll(s, "(", "\\(");
    return PdfReplaceAll(s, ")", "\\)");
}

void c_PDF::SetWordSpacing(float value) {
    RequireStream("Word spacing");
    // Formatted before the field is set, so a value that cannot be written leaves WordSpacing,
    // which Length reads, in step with the file. The value goes out as given, without PdfToPoints.
    const std::string line = PdfNumFmt(value, 3) + " Tw";
    WordSpacing = value;
    PdfWriteLine(line);
}

void c_PDF::SetCharSpacing(float value) {
    RequireStream("Character spacing");
    const std::string line = PdfNumFmt(value, 3) + " Tc";
    CharSpacing = value;
    PdfWriteLine(line);
}

void c_PDF::SetTextHorizontalScaling(float value) {
    RequireStream("Text scaling");
    const std::string line = PdfNumFmt(value, 3) + " Tz";
    TextHorizontalScaling = value;
    PdfWriteLine(line);
}

void c_PDF::SetTextRenderingMode(float mode) {
    RequireStream("Text rendering mode");
    // A mode outside 0 to 2 writes nothing and raises nothing, so the mode set before stays in
    // force.
    if (mode >= 0.0f && mode <= 2.0f) PdfWriteLine(PdfNumFmt(mode, 3) + " Tr");
}

// x, y is the start of the text, its end with align 1 and its middle with align 2; other values of
// align count as start. The angle is in degrees, counter-clockwise, and turns the text about that
// point.
void c_PDF::DrawText(float x, float y, const std::string& text, const std::string& fontName, float fontSize,
                     int32_t align, float angle) {
    RequireStream("Text");
    if (std::find(FontNames.begin(), FontNames.end(), fontName) == FontNames.end())
        RaiseError(ErrInvalidArgument, "Font " + fontName + " is not loaded");
    const float t = angle * kPdfDegree;
    const float c = static_cast<float>(std::cos(static_cast<double>(t)));
    const float s = static_cast<float>(std::sin(static_cast<double>(t)));
    if (align == 1 || align == 2) {
        const float w = Length(text, fontName, fontSize);
        if (angle == 0.0f) {
            // With x = 100 and a width of 40, align 1 starts the text at 60 and align 2 at 80.
            x = align == 1 ? x - w : x - w / 2.0f;
        } else if (align == 1) {
            // Turned text is moved back along its own baseline, so the width is split over both
            // axes: at 90 degrees a width of 40 lowers y by about 40 and leaves x nearly
            // unchanged.
            x = x - w * c;
            y = y - w * s;
        } else {
            x = x - (w * c) / 2.0f;
            y = y - (w * s) / 2.0f;
        }
    }
    // Every number is formatted before the first line goes out, so that a
    // value the file cannot hold leaves no half text object behind.
    const std::string font = "/" + fontName + " " + PdfNumFmt(fontSize, 3) + " Tf";
    // Converted only after the shift above, because Length gives the width in the unit of
    // ScaleMode, the same as x and y.
    const std::string px = PdfNumFmt(PdfToPoints(x), 3);
    const std::string py = PdfNumFmt(PdfToPoints(y), 3);
    std::string position;
    if (angle == 0.0f) {
        position = px + " " + py + " Td";
    } else {
        // Tm takes the rotation matrix c, s, -s, c followed by the position; Td can only move, so
        // it serves the unturned case.
        position = PdfNumFmt(c, 3) + " " + PdfNumFmt(s, 3) + " " + PdfNumFmt(-s, 3) + " " + PdfNumFmt(c, 3) +
                   " " + px + " " + py + " Tm";
    }
    PdfWriteLine("BT");
    PdfWriteLine(font);
    PdfWriteLine(position);
    PdfWriteLine("(" + PdfEscape(text) + ") Tj");
    PdfWriteLine("ET");
}

// ---------------------------------------------------------------------------
// Colours and line style

void c_PDF::SetColor(int32_t colour, const char* grey, const char* rgb) {
    // Two colour forms share one number. From -255 to 0 it is a grey level, negated: 0 is black,
    // -255 white, -128 gives 0.502. Otherwise red is the lowest byte, then green, then blue, so
    // 255 is pure red and 65280 pure green.
    RequireStream("A colour");
    if (colour >= -255 && colour <= 0) {
        PdfWriteLine(PdfNumFmt(static_cast<double>(-colour) / 255.0, 3) + grey);
        return;
    }
    const int32_t red = colour % 256;
    const int32_t green = (colour / 256) % 256;
    const int32_t blue = (colour / 65536) % 256;
    // The remainder of a negative number is negative or zero in C++, so a colour such as -256
    // (green is -1) is caught here.
    if (red < 0 || green < 0 || blue < 0) RaiseError(ErrOverflow, "colour out of range");
    PdfWriteLine(PdfNumFmt(red / 255.0, 3) + " " + PdfNumFmt(green / 255.0, 3) + " " +
                 PdfNumFmt(blue / 255.0, 3) + rgb);
}

void c_PDF::SetColorStroke(int32_t colour) { SetColor(colour, " G", " RG"); }
void c_PDF::SetColorFill(int32_t colour) { SetColor(colour, " g", " rg"); }

void c_PDF::SetDash(float dash, float gap) {
    RequireStream("A dash pattern");
    // Both lengths zero mean a solid line, which PDF writes as an empty array; an array of zeros
    // only is not a valid dash pattern.
    if (dash == 0.0f && gap == 0.0f) {
        PdfWriteLine("[ ] 0 d");
        return;
    }
    PdfWriteLine("[" + PdfNumFmt(PdfToPoints(dash), 3) + " " + PdfNumFmt(PdfToPoints(gap), 3) + "] 0 d");
}

void c_PDF::SetLineWidth(float width) {
    RequireStream("A line width");
    PdfWriteLine(PdfNumFmt(PdfToPoints(width), 3) + " w");
}

void c_PDF::SetLineCap(int16_t cap) {
    RequireStream("A line cap");
    if (cap >= 0 && cap <= 2) PdfWriteLine(std::to_string(cap) + " J");
}

void c_PDF::SetLineJoin(int16_t join) {
    RequireStream("A line join");
    if (join >= 0 && join <= 2) PdfWriteLine(std::to_string(join) + " j");
}

void c_PDF::SetMiterLimit(float limit) {
    RequireStream("A miter limit");
    if (limit >= 1.0f) PdfWriteLine(PdfNumFmt(limit, 3) + " M");
}

// ---------------------------------------------------------------------------
// Paths

void c_PDF::PathPaint(int32_t mode) {
    // The mode is a set of bits: 1 strokes, 2 closes, 4 fills. So 7 gives b, 5 gives B, 4 and 6
    // give f (filling closes open subpaths by itself), 3 gives h and then S. Mode 0 writes nothing
    // and keeps the path open for further segments.
    const int32_t m = mode & 7;
    if (m == 7) {
        PdfWriteLine("b");
    } else if ((m & 5) == 5) {
        PdfWriteLine("B");
    } else if (m & 4) {
        PdfWriteLine("f");
    } else {
        if (m & 2) PdfWriteLine("h");
        if (m & 1) PdfWriteLine("S");
    }
}

void c_PDF::MoveTo(float x, float y) {
    RequireStream("A path");
    PdfWriteLine(PdfNumFmt(PdfToPoints(x), 3) + " " + PdfNumFmt(PdfToPoints(y), 3) + " m");
}

void c_PDF::LineTo(float x, float y, int32_t mode) {
    RequireStream("A path");
    PdfWriteLine(PdfNumFmt(PdfToPoints(x), 3) + " " + PdfNumFmt(PdfToPoints(y), 3) + " l");
    PathPaint(mode);
}

void c_PDF::Curve(float x1, float y1, float x2, float y2, float x3, float y3, int32_t mode) {
    RequireStream("A path");
    PdfWriteLine(PdfNumFmt(PdfToPoints(x1), 3) + " " + PdfNumFmt(PdfToPoints(y1), 3) + " " +
                 PdfNumFmt(PdfToPoints(x2), 3) + " " + PdfNumFmt(PdfToPoints(y2), 3) + " " +
                 PdfNumFmt(PdfToPoints(x3), 3) + " " + PdfNumFmt(PdfToPoints(y3), 3) + " c");
    PathPaint(mode);
}

void c_PDF::Rectangle(float x, float y, float width, float height, int32_t mode, float radius) {
    RequireStream("A rectangle");
    // Ends a path left unpainted, so that its segments are not painted along with the rectangle.
    PdfWriteLine("n");
    if (radius <= 0.0f) {
        PdfWriteLine(PdfNumFmt(PdfToPoints(x), 3) + " " + PdfNumFmt(PdfToPoints(y), 3) + " " +
                     PdfNumFmt(PdfToPoints(width), 3) + " " + PdfNumFmt(PdfToPoints(height), 3) + " re");
        PathPaint(mode);
        return;
    }
    float r = radius;
    // The radius is held to half of the shorter side, or opposite corners would overlap: a 100 by
    // 20 rectangle with radius 15 gets 10, and K becomes 5.5.
    if (width / 2.0f < r) r = width / 2.0f;
    if (height / 2.0f < r) r = height / 2.0f;
    const float k = kPdfBezier * r;
    // The corner sums are made in double and narrowed once by f, which keeps float rounding from
    // adding up over several terms.
    const double X = x, Y = y, W = width, H = height, R = r, K = k;
    auto f = [](double v) { return static_cast<float>(v); };
    // Runs counter-clockwise from the lower edge, each side followed by its corner. The pieces
    // pass mode 0 so that nothing is painted until the outline is complete.
    MoveTo(f(X + R), f(Y));
    LineTo(f(X + W - R), f(Y), 0);
    Curve(f(X + W - R + K), f(Y), f(X + W), f(Y + R - K), f(X + W), f(Y + R), 0);
    LineTo(f(X + W), f(Y + H - R), 0);
    Curve(f(X + W), f(Y + H - R + K), f(X + W - R + K), f(Y + H), f(X + W - R), f(Y + H), 0);
    LineTo(f(X + R), f(Y + H), 0);
    Curve(f(X + R - K), f(Y + H), f(X), f(Y + H - R + K), f(X), f(Y + H - R), 0);
    LineTo(f(X), f(Y + R), 0);
    Curve(f(X), f(Y + R - K), f(X + R - K), f(Y), f(X + R), f(Y), 0);
    PathPaint(mode);
}

void c_PDF::DrawCircle(float cx, float cy, float radius, int32_t mode) {
    RequireStream("A circle");
    const float k = kPdfBezier * radius;
    const double X = cx, Y = cy, R = radius, K = k;
    auto f = [](double v) { return static_cast<float>(v); };
    // Four quarter curves, counter-clockwise from the lowest point. With centre 0, 0 and radius 10
    // the first leaves 0, -10 with control points 5.5, -10 and 10, -5.5 and ends at 10, 0.
    MoveTo(f(X), f(Y - R));
    Curve(f(X + K), f(Y - R), f(X + R), f(Y - K), f(X + R), f(Y), 0);
    Curve(f(X + R), f(Y + K), f(X + K), f(Y + R), f(X), f(Y + R), 0);
    Curve(f(X - K), f(Y + R), f(X - R), f(Y + K), f(X - R), f(Y), 0);
    Curve(f(X - R), f(Y - K), f(X - K), f(Y - R), f(X), f(Y - R), 0);
    PathPaint(mode);
}

void c_PDF::Arc(float cx, float cy, float radius, float startAngle, float endAngle, float ratio, bool pie,
                float rotation, int16_t step, int32_t mode) {
    RequireStream("An arc");
    // A step of 0 would never reach the end angle; so would a span of more
    // points than a drawing can use.
    if (step == 0) RaiseError(ErrInvalidArgument, "An arc needs a step other than 0");
    // Written as a negated comparison so that NaN is refused too. The point count is worked out in
    // double before the loop: 0 to 360 in steps of 5 is 72.
    if (!(std::fabs(startAngle) <= 1e6f) || !(std::fabs(endAngle) <= 1e6f) ||
        std::fabs((static_cast<double>(endAngle) - startAngle) / step) > double(kPdfArcPointLimit))
        RaiseError(ErrInvalidArgument, "Arc angles out of range");
    PdfWriteLine("n");
    MoveTo(cx, cy);
    // A filled arc is made a pie, so its area reaches to the centre instead of being cut off along
    // the chord.
    if (mode & 4) pie = true;
    const float phi = kPdfDegree * rotation;
    const float cphi = static_cast<float>(std::cos(static_cast<double>(phi)));
    const float sphi = static_cast<float>(std::sin(static_cast<double>(phi)));
    const float stepF = step;
    const float end = endAngle;
    bool first = true;
    // The sign of step sets the direction; a step leading away from endAngle yields no points.
    // Points lie at whole steps from startAngle: 0 to 90 by 40 gives 0, 40 and 80.
    for (float a = startAngle; step > 0 ? a <= end : a >= end; a += stepF) {
        const float t = kPdfDegree * a;
        const float px = radius * static_cast<float>(std::cos(static_cast<double>(t)));
        // ratio stretches the vertical radius before the rotation, so the ellipse turns as a whole
        // about its centre.
        const float py = ratio * radius * static_cast<float>(std::sin(static_cast<double>(t)));
        const float rx = cphi * px - sphi * py;
        const float ry = sphi * px + cphi * py;
        // An open arc moves from the centre to its first point. A pie skips this, so the first
        // LineTo draws the edge from the centre and the one after the loop draws the edge back.
        if (first && !pie) MoveTo(cx + rx, cy + ry);
        first = false;
        LineTo(cx + rx, cy + ry, 0);
    }
    if (pie) LineTo(cx, cy, 0);
    PathPaint(mode);
}

} // namespace tme
