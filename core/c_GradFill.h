#pragma once
// Two-colour shading with triangle gradient fills: a small table of colour
// pairs (one entry per pen, built before a view is drawn) and the shading of
// cell rectangles and of ribbons along a segment (back stitches drawn as
// threads). Coordinates arrive in twips and become pixels through the
// screen's twips per pixel (TwipsPerPixelX/Y).
//
// One thread only: the table and the vertex scratch space are shared.
#include <array>
#include <cstdint>
#include <vector>

#include <QPoint>

#include "platform/Color.h"
#include "platform/Gdi.h"

namespace tme {

class DrawSurface;

// A colour ready for the gradient fill: each channel times 256.
struct GradVertexColor {
    uint16_t Red = 0;
    uint16_t Green = 0;
    uint16_t Blue = 0;
};

// The highest entry built (0: none, every fill does nothing).
inline int16_t GradCount = 0;
// Entries 0..GradCount: the two colours, and the same as vertex colours.
inline std::vector<std::array<Color, 2>> GradColors(1);
inline std::vector<std::array<GradVertexColor, 2>> GradVertexColors(1);
// The one triangle of every fill: vertices 0, 1, 2.
inline GRADIENT_TRIANGLE GradTriangle{0, 1, 2};
// Scratch vertices of a fill call.
inline std::array<TRIVERTEX, 3> GradVertex{};

// n = 0 empties the table; otherwise entry n gets the pair (c1 moved 3/16
// toward black or white when the two are nearly as bright), entries above n
// are dropped and GradCount becomes n. A negative n changes nothing.
void GradTableBuild(int16_t n, Color c1, Color c2);
// Colour k (0 or 1) of entry n (0..GradCount); another index is a
// subscript error.
Color GradTableGet(int16_t n, int16_t k);
// The vertex colour of a colour; a system colour is resolved first and the
// caller's colour receives the resolved value.
void ColorSplitRGB(uint16_t& red, uint16_t& green, uint16_t& blue, Color& color);
// One shaded triangle: point i0 in colour A, points i1 and i2 in colour B.
void GradFillTriangle(Dc& dc, const std::vector<QPoint>& points, int i0, int i1, int i2,
                      const GradVertexColor& colorB, const GradVertexColor& colorA);
// Shades the rectangle (twips) with entry n: direction 1 has the diagonal
// from top-left to bottom-right in colour 0, direction 2 the other diagonal;
// other directions draw nothing.
void GradFillRect(DrawSurface& target, float x1, float y1, float x2, float y2, int16_t n,
                  int16_t direction);
// Shades a ribbon of half-width w pixels along the segment (twips) with entry
// n: style 1 band, 2 diamond, 3 tapered; other styles draw nothing. The
// target's current position becomes (x2, y2) unless nothing could be drawn
// (no entry n, or a segment of no length).
void GradFillShape(DrawSurface& target, float x1, float y1, float x2, float y2, int16_t n,
                   int16_t w, int16_t style);

} // namespace tme
