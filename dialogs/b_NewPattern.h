#pragma once
// The plain logic of the new-pattern dialog (UI_New): size limits, the size
// and count labels, the preset menus, the thread-palette choice and the
// cloth-colour lists. Tests drive these without a window.
//
// Pattern types: 0 cross stitch, 1 knitting, 2 latch hook, 3 quilting.
// Sizes are stitches (quilting: millimetres), counts stitches per inch
// (quilting: fixed 254 per inch).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pattern/b_PatternDefinition.h"

namespace tme {

// ---------------------------------------------------------------------------
// What the dialog shares (its results go into DialogResults, core/b_Dialogs.h:
// element 0 -1 to crop to the used area, 1 the margin, 2 the pattern type)

// The cloth colour chosen in the new-pattern dialog: thread 1's maker code,
// maker name, number, name and colour; PatternNewSetup takes it as pen 0.
inline PalEnt ClothPen;

// The swatch kind of each row of the cloth list (2: fabric), read by the
// swatch painter of the main timer.
inline std::vector<uint8_t> ClothRowKind;

// ---------------------------------------------------------------------------
// Sizes and counts

// num(text): the number a text begins with (blanks skipped; 0 for none).
double NumOf(const std::string& text);
// round(num(text)), halves to even, limited to the 32-bit range.
int32_t RoundNum(const std::string& text);

// The largest side for the other side (a whole number >= 0): 1 for 0, else
// Int(16000000 / other) limited to 1..16000.
int32_t MaxSideFor(int64_t other);
// What the dialog allows: MaxSideFor, and never beyond the largest pattern
// grid (kGridCellsMax cells each way).
int32_t GridSideFor(int64_t other);

// The value a size box shows after Enter: num(own) limited to
// reference..GridSideFor(round(num(other))), or nothing (-1) when it lies
// within.
int32_t SizeBoxLimited(const std::string& own, const std::string& other, int32_t reference);
// The same for a count box (3..40).
int32_t CountBoxLimited(const std::string& own);

// Lbl(12): the size in inches and centimetres; Lbl(13): the counts per
// centimetre. w, h, hc, vc are the boxes' texts.
std::string SizeLabelText(int16_t type, const std::string& w, const std::string& h, const std::string& hc,
                          const std::string& vc);
std::string CountLabelText(int16_t type, const std::string& hc, const std::string& vc);

// The caption of a size label (text 2001 or 2002) for the type: for
// quilting the unit in brackets becomes "mm)".
std::string SizeCaption(int16_t textId, int16_t type);

// The preset-size menu: the value of item `index` for the count (per inch),
// or -1 for an item without a value.
int32_t PresetSizeValue(int16_t index, int16_t type, double count);
// The preset-size items in menu order: index and caption (separators "-").
std::vector<std::pair<int16_t, std::string>> PresetSizeItems();
// The count menu: item 0..12 -> count per inch (0 for other items), and
// the items with their captions.
int16_t CountMenuValue(int16_t index);
std::vector<std::pair<int16_t, std::string>> CountMenuItems();

// The defaults of a type as the dialog shows them (0 values replaced by
// 50 and the type's count).
struct TypeDefaults {
    int32_t Width = 50, Height = 50, CountX = 14, CountY = 14;
};
TypeDefaults TypeDefaultsFor(int16_t type);

// The parts of the type picture: type 0..3 for an x in pixels, -1 between.
int16_t TypeAtPixel(int32_t x);

// ---------------------------------------------------------------------------
// The thread palette

struct PaletteChoice {
    struct Entry {
        std::string Text;      // with the leading blank
        int32_t ItemData = 0;  // 0 maker default, -1..-31 fixed, 1..n user palettes
    };
    std::vector<Entry> Entries;
    std::map<int32_t, std::string> Codes;  // PalCodes by item data
    int32_t Selected = 0;
};

// The fixed palette codes by list position 1..31 ("$ANC" ... "$SKL").
std::string FixedPaletteCode(int32_t position);

// The choice for a type: the maker default, the fixed palettes (cross
// stitch only) and the user palettes of userFolder, with the entry of
// defaultCode selected (position 0 when none matches).
PaletteChoice PaletteChoiceFill(int16_t type, const std::string& userFolder, const std::string& defaultCode);
// The palette code that Accept hands over for an entry.
std::string PaletteChoiceCode(const PaletteChoice& choice, int32_t row);
// The file of an entry's palette ("" for the maker default).
std::string PaletteChoiceFile(const PaletteChoice& choice, int32_t row, int16_t type,
                              const std::string& userFolder, const std::string& paletteFolder);
// The preview pens of an entry: the type's default pens for the maker
// default, else the pens of its palette file (none when it is missing or
// damaged).
std::vector<PalEnt> PaletteChoicePens(const PaletteChoice& choice, int32_t row, int16_t type,
                                      const std::string& userFolder, const std::string& paletteFolder);

// The user palette file of a name for a type (".knt" / ".lhk" between).
std::string UserPaletteFile(const std::string& userFolder, const std::string& name, int16_t type);

// ---------------------------------------------------------------------------
// The cloth lists

struct ClothChoice {
    struct Entry {
        std::string Text;
        int32_t ItemData = 0;  // -1 custom colour, 0 "CUS", 1..n the Fabrics lists
    };
    std::vector<Entry> Entries;
    std::map<int32_t, std::string> Codes;  // ClothCodes by item data
    int32_t Selected = -1;
};

// The cloth lists of a type from the Fabrics folder, with the entry whose
// code is `code` selected (position 1, the custom colour, when none; for
// quilting position 0).
ClothChoice ClothChoiceFill(int16_t type, const std::string& fabricsFolder, const std::string& code);

// A row of a cloth list: number, tab, name; its colour.
struct ClothRow {
    std::string Text;
    int32_t Colour = 0;
};
// The rows of a cloth list file in number order; empty for a missing or
// damaged file.
std::vector<ClothRow> ClothRowsRead(const std::string& path);
// The row whose text begins with number + tab; 0 when none.
int32_t ClothRowOfNumber(const std::vector<ClothRow>& rows, const std::string& number);

// Quilting's embroidery background: the row of a brightness and hue, and
// back.
int32_t EmbBackRow(int16_t hue, int16_t brightness);
void EmbBackOfRow(int32_t row, int16_t& hue, int16_t& brightness);

} // namespace tme
