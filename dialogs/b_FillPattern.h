#pragma once
// The fill pattern dialog's logic without a window: the fifteen built-in
// motifs and the user's four, the fill mode that the dialog hands the fill
// tool (motif row + 1, plus 16 for quarter stitches, 32 for petite
// stitches), the motif editor's turns, and the 30 x 30 cell drawing.
#include <array>
#include <cstdint>
#include <vector>

#include <QImage>

namespace tme {

// Whether the motif of list row `row` (0 the user's motif of slot `slot`,
// 1..15 the built-in ones) takes the first colour at (u, v) as the dialog
// draws it: u, v count from 1; the user motif uses ((u - 1) mod W, (v - 1)
// mod H); the rings are centred on (15, 15).
bool FillMotifOn(int16_t row, int16_t slot, int32_t u, int32_t v);

// The motif row and method (0 cross, 1 quarter, 2 petite stitches) of a fill
// mode; the mode of a row and method.
struct FillModeParts {
    int16_t Row = 0;
    int16_t Method = 0;
};
FillModeParts FillModeDecode(int16_t mode);
int16_t FillModeOf(int16_t row, int16_t method);

// A slot never set (width 0) becomes the 6 x 5 diamond.
void FillSlotDefault(int16_t slot);

// The user motif turned one cell to the left (the leftmost column wraps to
// column W - 1), or one row up (row 0 wraps to row H - 1; nothing for H 1).
void FillRotateLeft(int16_t slot);
void FillRotateUp(int16_t slot);
// Paints (on) or erases the cell of column x, row y of the slot's motif;
// false outside its W x H box.
bool FillMotifSet(int16_t slot, int32_t x, int32_t y, bool on);

// Draws 30 x 30 cells of side `cell` pixels: mode 0 preview, 1 editor
// (cells outside the user motif's box faded, second-colour cells always
// drawn), 2 thumbnail. colours: first, second, fade-to colour (also the
// background). A first pen of 0 (the fabric) leaves its cells blank in every
// mode, a second pen of 0 outside the editor.
QImage FillPatternPicture(int16_t row, int16_t slot, int mode, int cell, uint32_t first, uint32_t second,
                          bool firstIsFabric, bool secondIsFabric, uint32_t fadeTo);

} // namespace tme
