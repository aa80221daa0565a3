#pragma once
// Knitting design files of other knitting programs: the ".cut" run-length
// image with its ".pal" palette, the ".nit" design (both read and written),
// ".pat" files that begin with "D4C" and ".bpt" bitmaps (read only).
//
// A knitting design holds one colour per cell: each colour becomes a pen and
// each coloured cell a full cross of it. The readers follow the reader
// contract of b_OwnFileTest.h: every size, count and colour index is checked
// against the bytes, the grid limits and the pens before it is used, and a
// refused file leaves the live pattern as it was with the reason in
// EmbReadMessage. Cells hold their pen numbers directly: record p is the
// full cross of pen p.
//
// The writers build the file whole and replace the target in one go; a
// design the formats cannot hold (4 pens or more, higher than 200 or 180
// cells wide or wider) is refused with a message before anything is
// written.
#include <array>
#include <cstdint>
#include <string>

#include "pattern/b_PatternDefinition.h"

namespace tme {

// Set while a knitting reader runs and on its success: the new window draws
// knitted stitches.
inline int16_t& ImportIsKnit = PatIsKnitting;

int16_t KnitReadCut();
// A ".nit" design's title becomes the pattern's title.
int16_t KnitReadNit();
int16_t KnitReadD4c();
int16_t KnitReadBpt();

// The pen of a colour (blue, green, red, reserved; the fourth byte is not
// compared) among pens 1..PenCount, adding a pen when the colour is new.
// A colour beyond the last pen the pattern can hold is ErrOverflow.
int16_t KnitColorPen(const std::array<uint8_t, 4>& quad);

// True when the live pattern fits the knitting formats.
bool KnitCanHold();

// After a knitting writer: why it failed, or what the file could not hold
// (empty after a write that left nothing out).
inline std::string KnitWriteMessage;

// code 1 writes ExportFileName as ".cut" with its ".pal", 2 as ".nit"; any
// other code does nothing (and answers false). False with the reason in
// KnitWriteMessage when nothing was written.
bool KnitSaveFile(int16_t code);
bool KnitWriteCut();
bool KnitWriteNit();

// The packets of one ".cut" row (without the row's length), from the pens of
// its cells.
std::string KnitCutRow(const int16_t* pens, int32_t count);

} // namespace tme
