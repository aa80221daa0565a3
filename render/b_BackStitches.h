#pragma once
// Back stitches on a view: their measures (the line width as a part of the
// cell, whether a stitch counts as several), the drawing of one back stitch
// in any of its line patterns and curves, and the rubber-band line of the
// back stitch being laid with the mouse.
//
// Canvas coordinates are twips of the canvas, y growing downwards. Line
// patterns (style & 7): 0 continuous, 1 dash, 2 dot, 3 dash/dot, 4 tracks,
// 5 squiggle, 6 plus. Curves (style & 56): 0 straight, 8 convex, 16 concave,
// 24 vertical join, 32 horizontal join; a curve is two tangent circular arcs.
#include <array>
#include <cstdint>
#include <vector>

#include "pattern/b_PatternDefinition.h"
#include "platform/Color.h"

namespace tme {

class DrawSurface;

// The creation mode of the back-stitch tool: 0 straight, 1 and 2 automatic
// (one colour, all colours), 3 convex, 4 concave, 5 vertical join,
// 6 horizontal join, 7 straight in the strict mode.
inline int16_t BackStitchToolMode = 0;
// The end point (cells, x then y) of the rubber-band line as last drawn.
inline std::array<float, 2> BackStitchPreviewEnd{};

// The line width of a back stitch as a part of the cell width: code 1..4
// gives 0.15, 0.2, 0.25, 0.3; code 0 the width of the settings (DspBckWd + 1).
float BackStitchWidthFactor(int16_t code);

// Draws one back stitch from (x1, y1) to (x2, y2) in its style at the
// canvas's drawing width: straight ones with their end caps and line
// pattern, curved ones through BackStitchArcDraw. widthPx serves the end
// caps; record (1-based stitch number, 0 none) goes into the arc record of a
// curve.
void BackStitchCurveDraw(DrawSurface& canvas, float x1, float y1, float x2, float y2, float cellW, Color colour,
                         uint8_t style, int16_t widthPx, std::vector<ArcRecord>& arcs, int32_t record);

// Draws one curved back stitch as two arcs that meet smoothly (straight when
// its ends share a row or a column) and, for a record above 0 while drawing
// on the screen, appends the arcs as drawn to arcs.
void BackStitchArcDraw(DrawSurface& canvas, float x1, float y1, float x2, float y2, Color colour, uint8_t style,
                       int16_t widthPx, std::vector<ArcRecord>& arcs, int32_t record);

// Draws the rubber-band line of the back stitch being laid, from (x1, y1) to
// (x2, y2) in cells, in XOR mode (drawn twice it is gone): the curve of the
// tool's curved modes, else a straight line; keeps the end in
// BackStitchPreviewEnd.
void BackStitchPreviewDraw(DrawSurface& canvas, float x1, float y1, float x2, float y2, float cellW, float cellH,
                           std::vector<ArcRecord>& arcs);

// The back-stitch chain's preview on the object's view picture at its zoom
// (cells relative to the view); an object of no view draws nothing.
void BackStitchPreviewOnView(c_Object& object, float x1, float y1, float x2, float y2);

} // namespace tme
