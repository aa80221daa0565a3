#pragma once
// The reader of I.L.Soft pattern files (.pt5, .pt6, .pt7, .jgg): a 286-byte
// header, a run-length coded cell stream over a fixed square grid (its coding
// depends on the variant), the colour and thread-text tables, back stitches,
// knots, beads and lines, notes, and for the older variants a symbol table
// and the symbol font. The variant comes from the signature and version,
// never from the extension. After reading, unused pens are dropped, the rest
// renumbered, and the pattern cropped to the area that holds stitches.
#include <array>
#include <cstdint>
#include <string>

namespace tme {

class EmbByteReader;

// Variants (PatFormatVariant): 1 "I.L.SOFT Stitch R-XP  ", 2 "I.L.SOFT
// Stitch2000/PP", 3 "X-Stitch Designer Gold" 3.0, 4 the same 2.0, 0 a Gold
// file of another version (no cell stream, size from the header).
inline const std::string kILSoftSignatureRxp = "I.L.SOFT Stitch R-XP  ";
inline const std::string kILSoftSignature2000 = "I.L.SOFT Stitch2000/PP";
inline const std::string kILSoftSignatureGold = "X-Stitch Designer Gold";

// Reads ImportFileName into the live pattern under the reader contract
// (formats/b_OwnFileTest.h); a damaged file answers false with the live
// pattern as it was and the reason in EmbReadMessage.
int16_t ILSoftRead();

// The state the cell-stream decoders share with the reader: the position
// (column p, row l, from 0), the grid width of the variant and the bounding
// box of everything stored (in cells, from 0).
struct ILSoftStreamState {
    int32_t P = 0;
    int32_t L = 0;
    int32_t G = 0;
    float XMin = 1000, YMin = 1000, XMax = 0, YMax = 0;
    void Widen(float x, float y);
};

// The cell-stream decoders of variants 1 and 2 (byte tokens), 3 (16-bit
// runs) and 4 (runs and literal cells). They store the cells of the live
// pattern (grid PatWidth x PatHeight), mark their pens' use bit 1 and widen
// the box. A stream that breaks its rules, or runs past the bytes, is a
// RuntimeError.
void ILSoftCellsTokens(EmbByteReader& r, ILSoftStreamState& st);
void ILSoftCellsRuns(EmbByteReader& r, ILSoftStreamState& st);
void ILSoftCellsLiterals(EmbByteReader& r, ILSoftStreamState& st);

// The quarters (top-left, top-right, bottom-left, bottom-right) that the
// cell code of variants 1 and 2 gives for the pens p0 and p1; all 0 for a
// code that stitches nothing.
std::array<int16_t, 4> ILSoftCellQuarters(int32_t code, int16_t p0, int16_t p1);

// Parses a thread text into pen i: maker code, floss numbers, thread name and
// a blend of two threads. further: one of the eight further texts of variant
// 4 (place 1..8 in its block): only the "maker: number" form is read.
void ILSoftThreadTextParse(int16_t i, const std::string& text, int16_t furtherPlace = 0);

// The thread name of a floss number in the colour table of a maker ("DMC",
// "ANC", "ANW", "APP", "DML", "JPC", "MAD", "RAJ"); false when the table
// lacks the number (name unchanged).
bool ForeignThreadName(const std::string& maker, const std::string& number, std::string& name);

// Completes pen i: maker fields from the maker records (else the unknown
// maker), and on the first pass the proper-case floss number, pen defaults
// and the thread names from the makers' colour tables, recognising Anchor
// numbers of the "ANW" range and DMC numbers of the "DML" range.
void ILSoftPenNormalize(int16_t i, bool secondPass);

} // namespace tme
