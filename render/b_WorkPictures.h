#pragma once
// The main window's hidden work pictures that the view drawing borrows.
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

} // namespace tme
