#pragma once
// Texture tiles: in the display style "Texture" every quarter and leg of a
// cell record is drawn from a small picture of a stitch tinted with the pen's
// colour, into the tile sheet of the cell layer (colour tile above, mask tile
// below, as the block tiles of b_CellTiles.h).
//
// The texture files of the GUI folder ("Stitch<n>.bmp" cross stitch,
// "Knit<n>.bmp" knitting, "Knot<n>.bmp" latch hook) are 256-colour pictures of
// seven 42 x 42 frames side by side, the stitch images on top (grey levels
// tinted per pen) and their masks below:
//   x 0 a selected quarter (image in the frame's top-left 21 x 21, drawn
//   shifted to the quarter), 42 top-left, 84 top-right, 126 bottom-left and
//   168 bottom-right quarter, 210 the leg top-left to bottom-right, 252 the
//   leg bottom-left to top-right.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pattern/b_PatternDefinition.h"

namespace tme {

class DrawSurface;

constexpr int kStitchFrame = 42;

// The four hidden work pictures: 0 the texture, 1 the tinted texture, 2 the
// mask buffer, 3 the colour buffer. The main window points these at its
// hidden boxes; a null entry is served by a hidden box of this module.
inline std::array<DrawSurface*, 4> StitchPictures{};
DrawSurface& StitchPictureBox(int index);

// The texture file of a window kind byte (0 cross stitch, 1 knitting,
// 2 latch hook) with the number of its setting; "" for any other kind.
std::string StitchTextureFile(uint8_t kindByte);

// Draws the tiles of one record: the colour tile at (X, Y - 1) and the mask
// tile at (X, Y) (1-based tiles of W x H twips). The first call of a drawing
// loads the texture of the kind byte (another kind byte keeps the one loaded
// before), builds the pens' tint tables for colorSet and sets the sheet's
// stretch mode. Symbols are drawn when the behaviour option "symbols on
// textured stitches" (CfgBehavior bit 512) is on and showSymbols is set.
// False, with nothing drawn, when no usable texture is loaded: the caller
// then draws the block tiles.
bool StitchesDraw(DrawSurface& sheet, int16_t colorSet, int16_t showSymbols, int16_t X, int16_t Y, float W,
                  float H, const CellRecord& record, const std::vector<PalEnt>& pens, int16_t firstCall,
                  uint8_t kindByte);

// Empties the four work pictures (shrunk to one pixel, no picture); the next
// drawing loads its texture again.
void StitchPicturesRelease();

// The frames StitchesDraw uses for a record, in drawing order: (frame x,
// offset x, offset y, pen). Exposed for tests and tools.
struct StitchPart {
    int16_t Frame = 0;
    int16_t Dx = 0;
    int16_t Dy = 0;
    int16_t Pen = 0;
};
std::vector<StitchPart> StitchPartsOf(const CellRecord& record);

} // namespace tme
