#pragma once
// The print settings, the print request and the small text and measure
// services of the printed pages: the page margin of a margin choice, the
// chart scale of a scale code, headings whose word initials stand out, the
// size of a word-wrapped text block, and the copyright line that the printed
// pages and the PDF sheet share.
#include <cstdint>
#include <string>

#include "core/c_Config.h"
#include "platform/Color.h"

namespace tme {

class PrinterObject;

// --- Print settings ----------------------------------------------------------
// Kept in the settings file.
inline std::string& PrintDev = CfgPrintDev;   // printer name
inline std::string& PrintPap = CfgPrintPap;   // paper size text, as the paper list shows it
inline int16_t& PrintMrg = CfgPrintMrg;       // margin choice 1..7
inline int16_t& PrintRul = CfgPrintRul;       // rulers beside the chart (True -1)
inline int16_t& PrintPal = CfgPrintPal;       // key layout: 0 key pages, 1 key column, 2 both
inline int16_t& PrintScl = CfgPrintScl;       // 0 fit to the pages, 1..15 a fixed scale
// For the run of the program.
// The chosen chart pages: "," and then each page (counted row by row from
// the top left page, from 1) as four digits, each followed by ",".
inline std::string PrintPageList;
// The cover settings of the current pattern: bits 0..3 the cover style, 0x10
// the notes as cover text, 0x20 the page map on the cover picture.
inline int16_t PrintCover = 0;
inline int16_t PrintDuplex = 0;   // print on both sides (True -1)

// Option bits of the print request.
constexpr int32_t kPrintOptKey = 1;
constexpr int32_t kPrintOptInfo = 2;
constexpr int32_t kPrintOptCover = 4;
constexpr int32_t kPrintOptMirror = 8;
constexpr int32_t kPrintOptAccurate = 16;
constexpr int32_t kPrintOptCoverMap = 32;
constexpr int32_t kPrintOptCards = 64;
constexpr int32_t kPrintOptCharms = 2048;
constexpr int32_t kPrintOptAllCharms = 4096;
// The scale code of an option word (bits 7 to 10).
constexpr int16_t PrintOptScale(int32_t options) { return static_cast<int16_t>((options & 0x780) / 128); }

// The page-list text of pages first..last (each 1..9999), step apart.
std::string PrintPageListOf(int32_t first, int32_t last, int32_t step = 1);
// True when the page list names the page.
bool PrintPageChosen(const std::string& list, int32_t page);
// The chosen pages of a list: (length - 1) / 5.
int32_t PrintPageListCount(const std::string& list);

// --- Page measures -----------------------------------------------------------
// The page margin of the margin choice PrintMrg, twips (360 .. 1440; a
// choice outside 1..7 counts as 7).
float PrintMarginSize();
float PrintMarginSizeOf(int16_t choice);
// The scale factor of code 1..15; code 0 the number of codes (15); another
// code gives 1.
float PrintScaleFactor(int16_t code);

// Width and height (twips) of the block TextWrapMeasure measured last.
inline float WrappedTextWidth = 0.0f;
inline float WrappedTextHeight = 0.0f;
// Measures the text word-wrapped into boxWidth, paragraph by paragraph, up
// to the line that reaches boxHeight, in the printer's current font.
void TextWrapMeasure(PrinterObject& printer, const std::string& text, float boxWidth, float boxHeight);

// Prints the text at the printer's current position, the first letter of
// each word in initialColour at initialSize, every other character in
// otherColour at otherSize, lowered by otherDrop twips. Words end at a blank,
// a double quote and the characters of "«»,-(/".
void PrintInitialsText(PrinterObject& printer, const std::string& text, Color initialColour, Color otherColour,
                       float initialSize, float otherSize, float otherDrop);

// The copyright line of a copyright text: the sign in front ("(c)" and "(C)"
// become it), without the word "Copyright" (as written, in lower and in upper
// case), blanks reduced to one; empty for an empty text.
std::string CopyrightLine(const std::string& text);

} // namespace tme
