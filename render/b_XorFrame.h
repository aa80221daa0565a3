#pragma once
// The XOR frame: a hatched rectangle with a double outline over a block of
// cells, drawn in XOR mode so that drawing it again restores the picture
// (the rubber band of a selection being dragged, the cell cursor).
#include <array>
#include <cstdint>

namespace tme {

class DrawSurface;

// The far corner (x2, y2) of the last frame drawn with remember set.
inline std::array<int16_t, 2> XorFrameEnd{};

// Draws the frame from the top-left corner of cell (x1, y1) to the top-left
// corner of cell (x2, y2) (1-based columns and rows; cells of cellW x cellH
// twips): a white outline and a diagonal-cross hatch in 404040 hex, both
// XOR, then a 3-pixel white outline. The canvas keeps its fill style and
// fill colour and is left in copy-pen mode at 1 pixel. remember: keeps
// (x2, y2) in XorFrameEnd.
void XorFrameDraw(DrawSurface& canvas, int16_t x1, int16_t y1, int16_t x2, int16_t y2, float cellW, float cellH,
                  int16_t remember);

} // namespace tme
