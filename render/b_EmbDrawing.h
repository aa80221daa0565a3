#pragma once
// The needle path of a machine-embroidery or quilting design drawn over the
// view (the overlay's passes 4 and 4a): the stitch list and the run list as
// lines in one of four looks, jumps hidden or dotted; the slow redraw that
// animates the stitch-out (a marker on the needle, a cursor down the
// colour-sequence strip) or, without it, refreshes a long drawing twice a
// second; then the stitch-point dots and the colour-change balls.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/Color.h"

namespace tme {

class c_Object;
class DrawSurface;
struct OverlayFrame;

// Both passes and their markers; called by DrawOverItems for an embroidery
// or quilting design (ClassIsTyp(0)). Sets frame.BsWidthPx and rebuilds
// frame.PtTable in the design's units (tenths of a cell when the object has
// stitches, else hundredths). Records whose position or pen lies outside
// the pattern are passed over like records of a hidden pen.
void EmbroideryDraw(c_Object& object, DrawSurface& canvas, OverlayFrame& frame);

// The parts of it, for the drawing and its tests.
void EmbDrawStitchesAndRuns(c_Object& object, DrawSurface& canvas, OverlayFrame& frame);
void EmbDrawPointsAndBalls(const c_Object& object, DrawSurface& canvas, const OverlayFrame& frame);

// The line width of the embroidery pass in pixels: 7 on the white
// background scheme, else an eighth of a cell per width step (at least 1).
int16_t EmbLineWidthPx(float cellW);

// The table of view positions in twips ([v][0] across, [v][1] down) of the
// coordinate values 0..N: tenths of a cell (value 10 on the pattern's first
// edge) or hundredths (value 0 on it).
std::vector<std::array<float, 2>> EmbPositionTable(bool tenths, int16_t width, int16_t height, float cellW,
                                                   float cellH, int16_t offX, int16_t offY);

// The top in twips of the sequence cursor for item i of pen's block
// (blockStart, blockCount), snapped to a whole pixel of tppY twips.
float EmbSlowCursorTop(int16_t pen, int32_t i, int32_t blockStart, int32_t blockCount, float tppY);

} // namespace tme
