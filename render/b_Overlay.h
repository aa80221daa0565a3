#pragma once
// The overlay pass: everything a pattern object draws over its cells, in a
// fixed order of passes after one set-up: 1 back stitches (then the arc
// records of the curves turned into half cells of the pattern), 2 French
// knots, 3 beads (sprites, registered with the window's sparkles on a plain
// screen drawing), 4 the stitches and runs of an embroidery or quilting
// design (4a their points and colour-change marks), 5 the charm elements,
// 6 the view's decorations (outline edge and shading, symmetry axes).
//
// It draws for a view (entry 0 the window's own object, i placement i) and
// for a floating object drawn into its own box (entry -1: no view
// decorations, no bead sparkles).
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Color.h"

namespace tme {

class c_Object;
class DrawSurface;

// The values the set-up works out for the passes of one call.
struct OverlayFrame {
    int32_t Entry = 0;           // sparkle entry: 0 the window's object, i placement i, -1 a floating object
    float CellW = 0.0f;          // twips per cell
    float CellH = 0.0f;
    int16_t OffX = 0;            // cells subtracted from every pattern position
    int16_t OffY = 0;
    int16_t BsWidthPx = 1;       // back-stitch line width in pixels (the embroidery pass sets it anew)
    int16_t BsHalfWidth = 0;     // BsWidthPx \ 2 when above 1, else 0
    int16_t BsMinHalfWidth = 2;  // the larger of BsWidthPx \ 2 and 2
    // Twips of the canvas of each half-cell index: [i][0] across, [i][1]
    // down (the embroidery pass rebuilds it in its own units).
    std::vector<std::array<float, 2>> PtTable;
};

// A stand-in for the charm pass: while set, it draws pass 5 in place of the
// charm elements (DrawCharmElements). (Passes 4 and 4a are render/b_EmbDrawing.h.)
struct OverlayLinks {
    // Pass 5: the charm elements, tile by tile.
    std::function<void(c_Object& object, DrawSurface& canvas, OverlayFrame& frame)> CharmElementsDraw;
};
inline OverlayLinks OverlayHost;

// The lean drawing of the passes (on by default): items that cannot reach
// the canvas are passed over and the beads are laid from sprites of the pens
// that reach it. Off, every item is drawn as it comes, for the tests that
// compare both drawings.
inline bool OverlayLeanOn = true;

// Draws the object's over-items on canvas. entry: the sparkle entry (0 the
// window's own object, i placement i, -1 a floating object: no bead
// sparkles). The view decorations are drawn for entry 0 only, once per view.
// Records that name a half-cell position or a pen outside the pattern are
// not drawn. workPic: the hidden picture of the bead sprites;
// null borrows AnyObjDsp 0 (and is set to it) when there are beads.
// useViewOrigin: the window's view origin is added to the offsets (unless a
// picture is rendered: then the render origin is). cellW, cellH: twips per
// cell. columnBase, rowBase: when not 0, the view column and row (from 1) of
// the pattern's first cell. baseColor, baseColor2: the object's two base
// colours for this drawing (CharmViewColors). Empties the arc records on a
// screen drawing; the back-stitch pass fills them again.
void DrawOverItems(c_Object& object, int32_t entry, DrawSurface& canvas, DrawSurface*& workPic, int16_t useViewOrigin,
                   float cellW, float cellH, int16_t columnBase, int16_t rowBase, Color baseColor, Color baseColor2);

} // namespace tme
