#pragma once
// The main window's hidden work pictures that the view drawing borrows, and
// the picture effects it calls through links.
//
// Work pictures, by kind and element (each a hidden picture box, never
// shown):
//   AnyObjDsp 0, 1   the bead sprites, the charm tile mask (0) and colours
//                    (1), the faded underlay, the frame-shape picture
//   XFerPI 0..3      the grid texture and its two tiles, the outline shading,
//                    the charm work pictures, a cut-out window's rendering
//   AnyEmbBck 0, 1   element 1: the embroidery background texture
//   AnyMatBck 0      the mat texture before it is tinted
//   MskTmp 0, 1      element 1: an object's thumbnail
//   AnyRulBck 0, 1   the ruler skins, horizontal (0) and vertical (1)
// The main window may point an element at a box of its own (as it does with
// CellSheetBuffer); an element left null is served by a hidden box of this
// module, made when first asked for.
#include <array>
#include <cstdint>
#include <functional>

#include "render/b_CellStitches.h"
#include "render/b_PictureEffects.h"

namespace tme {

class DrawSurface;
class PictureBox;

enum class WorkPictureKind : int { AnyObjDsp = 0, XFerPI, AnyEmbBck, AnyMatBck, MskTmp, AnyRulBck };
constexpr int kWorkPictureKinds = 6;
// The elements of each kind, by kind.
inline constexpr std::array<int, kWorkPictureKinds> WorkPictureCounts{2, 4, 2, 1, 2, 2};

// The boxes the main window hands over (null: this module's own box).
inline std::array<std::array<PictureBox*, 4>, kWorkPictureKinds> WorkPictureBoxes{};

// Element index of a kind; an element outside the kind's count is
// ErrSubscript.
PictureBox& WorkPicture(WorkPictureKind kind, int index);

// The picture effects the view drawing uses, set to the picture-effect
// functions (render/b_PictureEffects.h); a test may put its own in their
// place. They are repaint effects: a caller skips one while it is unset.
struct PictureEffectLinks {
    // brighten true: brightens the pixels of the rectangle x1..x2, y1..y2
    // (pixels, 1-based as drawn) whose mask byte is 0, saving the whole
    // rectangle first when keep is set; brighten false: puts back the
    // rectangle from the one saved brightening.
    std::function<void(DrawSurface& picture, const PixelMaskGrid& mask, bool brighten, int16_t x1, int16_t y1,
                       int16_t x2, int16_t y2, bool keep)>
        PictureBrighten = &::tme::PictureBrighten;
    // Scales the luma of the target's pixels under the grey rings of the
    // shade picture (its red below 255) by the grey; level 1..3 names the
    // greys that count.
    std::function<void(DrawSurface& target, const DrawSurface& shade, int16_t level)> PictureScaleLuma =
        &::tme::PictureScaleLuma;
};
inline PictureEffectLinks PictureEffects;

} // namespace tme
