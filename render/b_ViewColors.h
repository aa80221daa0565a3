#pragma once
// View colours and the layer filter, shared by the drawing layers of a view:
// the pair of colours per pen that the shaded drawing of stitches and items
// takes its tones from (the gradient table of core/c_GradFill.h), and
// whether a pen passes the window's layer filter.
#include <cstdint>

#include "render/b_ViewContext.h"

namespace tme {

class c_Object;

// Rebuilds the gradient table: style 1 gives every pen i the pair (its stored
// colour, the view's background); style 2 the pair (a lighter shade, the
// shown colour) for a dark pen and (the shown colour, a darker shade) for a
// light one; any other style leaves the table empty.
void DrawGetViewColors(const c_Object& object, int16_t style, int16_t useWindowFabric,
                       const CellLayerView& view, const RenderFlags& render);
// The tables of styles 1 and 2 kept from their last build with the colours
// they were built from (on by default): a build from the same colours lays
// the kept table and leaves the shared colour channels as the build does.
// Off, every table is built anew, for the tests that compare both.
inline bool ViewColorsKeepOn = true;

// True when the pen passes the layer filter: step 0 shows every pen; mode 0
// only pen == step; mode 1 pens up to step; any other mode none.
bool ClassIsLayerShown(int16_t pen, int16_t layerStep, int16_t layerStepMode);

} // namespace tme
