#pragma once
// The two ruler strips of a pattern view (horizontal above it, vertical
// beside it), graduated in stitches, millimetres or eighth inches from a
// chosen origin, in the style of the settings: none, flat white, flat light
// yellow (both with a drop shadow on the form), or skinned with rounded
// ends.
#include <cstdint>

namespace tme {

class PictureBox;

// Repaints both strips from the settings: step bases xBase, yBase (twips
// per cell when counting stitches, else the view's scale against real
// size), the origins (twips from each strip's start where zero lies) and the
// unit factor (0.1 for an embroidery design measured in units, else 1).
// Nothing happens when either strip is missing; with the rulers off both
// stay hidden. Strips that show what the call would draw (drawn by the last
// call from the same values and settings, untouched since) are left as they
// are. True when the strips were drawn or hidden.
bool RulerDraw(PictureBox* horizontal, PictureBox* vertical, float xBase, float yBase, float xOrigin, float yOrigin,
               float unitFactor);

} // namespace tme
