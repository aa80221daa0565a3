#pragma once
// Cut-out windows: enlarged copies of a rectangular area of the pattern shown
// elsewhere on the view at scale 1, 1.5 or 2, framed and optionally cut to an
// ellipse or a zigzag outline. A pair of line records holds one: the source
// area (kind 50) immediately followed by the window (kind 51). Their pen
// field: bits 0-1 the scale code, 2-3 the shape (0 rectangle, 1 ellipse,
// 2 zigzag 1, 3 zigzag 2), 4-5 the outline (0 none, 1 thin, 2 medium,
// 3 large).
#include <array>
#include <cstdint>
#include <vector>

#include "pattern/b_PatternDefinition.h"
#include "platform/Color.h"

namespace tme {

class DrawSurface;

// The zigzag outlines: points of a unit square centred on 0 (x, y), in
// polygon order.
inline constexpr std::array<std::array<float, 2>, 32> CutoutZigzag1{{
    {-0.475f, 0.5f}, {-0.375f, 0.49f}, {-0.25f, 0.475f}, {-0.125f, 0.478f}, {0.0f, 0.487f}, {0.125f, 0.497f},
    {0.25f, 0.5f}, {0.375f, 0.488f}, {0.5f, 0.475f}, {0.49f, 0.375f}, {0.475f, 0.25f}, {0.478f, 0.125f},
    {0.487f, 0.0f}, {0.497f, -0.125f}, {0.5f, -0.25f}, {0.488f, -0.375f}, {0.475f, -0.5f}, {0.375f, -0.49f},
    {0.25f, -0.475f}, {0.125f, -0.478f}, {0.0f, -0.488f}, {-0.125f, -0.497f}, {-0.25f, -0.5f}, {-0.375f, -0.488f},
    {-0.5f, -0.475f}, {-0.49f, -0.375f}, {-0.475f, -0.25f}, {-0.478f, -0.125f}, {-0.487f, 0.0f}, {-0.497f, 0.125f},
    {-0.5f, 0.25f}, {-0.487f, 0.375f}
}};
inline constexpr std::array<std::array<float, 2>, 64> CutoutZigzag2{{
    {0.5f, -0.5f}, {0.437f, -0.475f}, {0.375f, -0.5f}, {0.312f, -0.475f}, {0.25f, -0.5f}, {0.187f, -0.475f},
    {0.125f, -0.5f}, {0.062f, -0.475f}, {0.0f, -0.5f}, {-0.063f, -0.475f}, {-0.125f, -0.5f}, {-0.188f, -0.475f},
    {-0.25f, -0.5f}, {-0.313f, -0.475f}, {-0.375f, -0.5f}, {-0.438f, -0.475f}, {-0.5f, -0.5f}, {-0.475f, -0.438f},
    {-0.5f, -0.375f}, {-0.475f, -0.313f}, {-0.5f, -0.25f}, {-0.475f, -0.187f}, {-0.5f, -0.125f},
    {-0.475f, -0.062f}, {-0.5f, 0.0f}, {-0.475f, 0.063f}, {-0.5f, 0.125f}, {-0.475f, 0.188f}, {-0.5f, 0.25f},
    {-0.475f, 0.313f}, {-0.5f, 0.375f}, {-0.475f, 0.438f}, {-0.5f, 0.5f}, {-0.438f, 0.475f}, {-0.375f, 0.5f},
    {-0.313f, 0.475f}, {-0.25f, 0.5f}, {-0.188f, 0.475f}, {-0.125f, 0.5f}, {-0.063f, 0.475f}, {0.0f, 0.5f},
    {0.063f, 0.475f}, {0.125f, 0.5f}, {0.188f, 0.475f}, {0.25f, 0.5f}, {0.313f, 0.475f}, {0.375f, 0.5f},
    {0.438f, 0.475f}, {0.5f, 0.5f}, {0.475f, 0.437f}, {0.5f, 0.375f}, {0.475f, 0.312f}, {0.5f, 0.25f},
    {0.475f, 0.187f}, {0.5f, 0.125f}, {0.475f, 0.062f}, {0.5f, 0.0f}, {0.475f, -0.063f}, {0.5f, -0.125f},
    {0.475f, -0.188f}, {0.5f, -0.25f}, {0.475f, -0.313f}, {0.5f, -0.375f}, {0.475f, -0.438f}
}};

// Draws line record index (1-based) of records on the view's canvas when it
// is a cut-out record: kind 50 its frame around the source area; kind 51 the
// source area (the record before it) drawn again through the view's own
// drawing, enlarged, into the work pictures XFerPI 0 to 3 (the drawing
// situation kept in a RenderScope), copied inside the window's shape and
// framed. originX, originY: the view origin; cellW, cellH: the view's twips
// per cell; fabricColor: the outlines are drawn in its contrast colour. Other
// kinds draw nothing.
void LineRecordDraw(DrawSurface& canvas, int16_t originX, int16_t originY, const std::vector<BSRecord>& records,
                    int32_t index, float cellW, float cellH, Color fabricColor);

// The shape steps of one cut-out record on the canvas: with window set, the
// rendering in XFerPI 0 is first copied at the record's corner inside its
// shape (through a mask in XFerPI 1), and the frame is the rendering's size;
// otherwise the frame spans the record's cells. Then the outline (none,
// thin, medium, large) in the contrast colour of fabricColor, widths scaled
// to Render.Dpi on chart pages. LineRecordDraw calls it after the rendering.
void CutoutShapeDraw(DrawSurface& canvas, int16_t originX, int16_t originY, const BSRecord& record, bool window,
                     float cellW, float cellH, Color fabricColor);

} // namespace tme
