#pragma once
// The plain logic of the text input dialog (UI_InpTxt): what each mode asks
// and allows, the "My text" choices that live for the whole run, the icon
// strips of the "My text" choices and the size list of a font. Tests drive
// these without a window.
//
// Modes: 1 a palette name, 4 a specialty stitch file name, 5 a library entry
// name, 6 a stitched font name, 7 the text of a placed charm (several lines,
// with the code panel), 9 the "My text" charm (with its font and style
// choices), 10 a word for the quilting editor.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tme {

// ---------------------------------------------------------------------------
// "My text" state: kept from the program's start to its end, never written to
// the settings file.

inline std::string MyTextLast;   // the last accepted text (up to 40 characters)
inline std::string MyTextFont;   // the font; empty means "Arial"
// 0 size index 0..18, 1 colour 0..7, 2 colour style 0..2, 3 orientation
// 0..3, 4 deformation shape 0..6, 5 deformation level 0..3.
inline std::array<int16_t, 6> MyTextSettings{};

// The point sizes of the size list, index 0..18.
const std::array<int16_t, 19>& MyTextPointSizes();

// ---------------------------------------------------------------------------
// Modes

struct InputTextLayout {
    int16_t PromptId = 0;     // 3600 + mode
    bool MultiLine = false;   // the several-line box Txt(1)
    int32_t MaxLength = 0;    // 0: no limit
    int32_t Width = 4860;     // dialog size in twips
    int32_t Height = 1980;
    bool MyText = false;      // the "My text" choices show
    bool CodePanel = false;   // the code panel Var is enabled
};

// The layout of a mode; params is DialogParams(0) as InputText hands it over
// (bit 0 the several-line box).
InputTextLayout InputTextLayoutFor(int16_t mode, int32_t params);

// Whether a typed character (its code, 8 for Backspace) reaches the box in a
// mode. The filter works on typed keys only, never on pasted text.
bool InputTextKeyPasses(int16_t mode, int32_t code);

// The text that Accept and Cancel hand back: leading and trailing blanks
// removed. Accept is enabled exactly when this is not empty.
std::string InputTextResult(const std::string& text);

// ---------------------------------------------------------------------------
// The icon strips of mode 9 (cells of 300 twips)

// The group and index that a click on strip 1 or 3 at x twips picks; the
// group is -1 for a gap or a place off the icons. Groups: 1 colour, 2 colour
// style, 3 orientation (strip 1), 4 deformation shape, 5 deformation level
// (strip 3); the group number is also the index into MyTextSettings.
struct StripPick {
    int16_t Group = -1;
    int16_t Index = 0;
};
StripPick MyTextStripPick(int strip, double xTwips);

// Where the preview sheet stands for a shape and level (twips, both <= 0).
std::array<int32_t, 2> MyTextPreviewOffset(int16_t shape, int16_t level);

// The colour table of the "My text" charm (red in the low byte).
const std::array<uint32_t, 8>& MyTextColours();

// ---------------------------------------------------------------------------
// The size list of a font: the height each point size gives.

// The entry of index k for a capital X whose 144-point rendering at 96 pixels
// per inch is heightPx high: " 12 - 8.4X - 15.2mm" (metric) or with the
// inch mark and two decimals.
std::string MyTextSizeEntry(int k, int32_t heightPx, double fabricX, bool metric, const std::string& inchMark);

// The 144-point bold rendering of a text in a font at 96 pixels per inch:
// the height in pixels of its ink (0 when it leaves none).
int32_t MyTextInkHeight(const std::string& fontName, const std::string& text);

// The 19 entries of the size list for a font.
std::vector<std::string> MyTextSizeEntries(const std::string& fontName, double fabricX, bool metric,
                                           const std::string& inchMark);

} // namespace tme
