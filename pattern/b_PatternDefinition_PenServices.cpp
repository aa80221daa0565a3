// Maker symbols, the embroidery background, redraw speeds and the small pen
// services: free symbol codes, pen identity, pen numbers in cells and the
// latch-hook cut length text.
#include <algorithm>
#include <cmath>

#include "core/b_HandlerFonts.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Floss.h"
#include "core/b_ProgramState.h"
#include "pattern/b_PatternDefinition.h"

namespace tme {

// ---------------------------------------------------------------------------
// Maker symbols

int16_t FlossSymbolGet(const std::string& flossNumber) {
    // The symbol is kept in the Name field of floss table 12. A number that is not found, or whose
    // name is empty, gives 0.
    const int16_t i = FlossFind(12, flossNumber, 1, FlossCounts[12]);
    if (i < 1 || static_cast<size_t>(i) >= FlossTables[12].size()) return 0;
    const std::string& symbol = FlossTables[12][static_cast<size_t>(i)].Name;
    if (symbol.empty()) return 0;
    const auto first = static_cast<uint8_t>(symbol.front());
    // The first character is the high byte: "AB" gives 65 * 256 + 66 = 16706. Bytes 0x81 0x41 give
    // -32447, so a negative result is a valid code and only 0 means no symbol.
    const auto last = static_cast<uint8_t>(symbol.back());
    // A first character of 128 or more keeps its bits: the code is the two
    // characters as they stand, read back byte by byte.
    return static_cast<int16_t>(static_cast<uint16_t>(first * 256 + last));
}

// The pens array has the fabric in slot 0, so count must be below its size. Only the maker of
// thread 1 decides whether a pen is changed, and a number without a symbol sets the code to 0.
void PensRosSymbolsSet(std::vector<PalEnt>& pens, int16_t count) {
    if (count < 0) return;
    if (static_cast<size_t>(count) >= pens.size()) RaiseError(ErrSubscript, "pen count beyond the array");
    for (int16_t i = 1; i <= count; ++i) {
        PalEnt& p = pens[static_cast<size_t>(i)];
        if (p.MakerCode[1] != "ROS") continue;
        p.SymbolFont = "Arial";
        p.Symbol = FlossSymbolGet(p.FlossNo[1]);
    }
}

// ---------------------------------------------------------------------------
// Embroidery background and redraw speeds

Color EmbBackColor(int16_t brightness, int16_t scheme) {
    // Rows are brightness steps, darkest first, and columns are the schemes 0..6.
    static constexpr uint32_t kRamps[11][7] = {
        {0x3A3A3A, 0x30304D, 0x4D3030, 0x333A44, 0x1D373A, 0x2B1D3A, 0x1D1D3A},
        {0x4D4D4D, 0x404066, 0x664040, 0x434D5A, 0x27484D, 0x3A274D, 0x27274D},
        {0x616161, 0x515180, 0x805151, 0x546171, 0x305B61, 0x483061, 0x303061},
        {0x737373, 0x616199, 0x996161, 0x647387, 0x3A6D73, 0x573A73, 0x3A3A73},
        {0x878787, 0x7171B3, 0xB37171, 0x75879D, 0x447F87, 0x654487, 0x444487},
        {0x9A9A9A, 0x8181CC, 0xCC8181, 0x869AB4, 0x4D919A, 0x734D9A, 0x4D4D9A},
        {0xADADAD, 0x9191E6, 0xE69191, 0x97ADCA, 0x57A3AD, 0x8257AD, 0x5757AD},
        {0xC1C1C1, 0xA2A2FF, 0xFFA2A2, 0xA8C1E1, 0x60B5C1, 0x9160C1, 0x6060C1},
        {0xD4D4D4, 0xB2B2FF, 0xFFB2B2, 0xB8D4F6, 0x6AC8D4, 0x9F6AD4, 0x6A6AD4},
        {0xE7E7E7, 0xC2C2FF, 0xFFC2C2, 0xC9E7FF, 0x74DAE7, 0xAE74E7, 0x7474E7},
        {0xF8F8F8, 0xD2D2FF, 0xFFD2D2, 0xDAF8FF, 0x7DECF8, 0xBC7DF8, 0x7D7DF8},
    };
    const int32_t b = brightness == 1000 ? CfgDspEmbBB : brightness;
    // Brightness -70..39 maps to rows 1..11, with 0 in row 8. The floor matters below zero: -5
    // gives row 7, whereas integer division would round towards zero and give row 8.
    const int32_t k = static_cast<int32_t>(std::floor(b / 10.0)) + 8;
    const int32_t s = scheme == 1000 ? CfgDspEmbBH : scheme;
    // Scheme -1 is plain white and is answered before the range check, so the brightness does not
    // matter for it.
    if (s == -1) return Color(0xFFFFFF);
    if (k < 1 || k > 11 || s < 0 || s > 6) RaiseError(ErrSubscript, "no background colour for these values");
    return Color(kRamps[k - 1][s]);
}

int16_t SlowDrawParam(int16_t level, int16_t kind) {
    static constexpr int16_t kPairs[5][2] = {{100, 1}, {20, 1}, {10, 1}, {2, 5}, {1, 10}};
    // A level or kind outside the table gives 0 and no error.
    if (level < 0 || level > 4 || kind < 0 || kind > 1) return 0;
    return kPairs[level][kind];
}

// ---------------------------------------------------------------------------
// Pen services

int16_t SymbolUnused(int16_t mode) {
    // Mode 0 goes on with the table as it stands; any other mode rebuilds it from the pens first,
    // which forgets codes handed out but not yet stored in a pen. Mode -2 only rebuilds and
    // returns 0.
    if (SymbolsUsed.size() < 256) SymbolsUsed.assign(256, 0);
    if (mode != 0) {
        SymbolCursor = 33;
        SymbolsUsed.assign(256, 0);
        for (int16_t i = 1; i <= PenCount && static_cast<size_t>(i) < Pens.size(); ++i) {
            // A pen in another font does not block a code, because the same code shows a different
            // sign there.
            const PalEnt& p = Pens[static_cast<size_t>(i)];
            // Codes outside the table's 1..255 take nothing.
            if (p.SymbolFont == CfgSymbFont && p.Symbol >= 1 && p.Symbol <= 255) SymbolsUsed[p.Symbol] = -1;
        }
    }
    if (mode == -2) return 0;
    for (int16_t code = 33; code <= 255; ++code) {
        if (SymbolsUsed[static_cast<size_t>(code)] == 0) {
            // The code is marked at once, so that repeated calls with mode 0 return different
            // codes before the caller has stored them.
            SymbolsUsed[static_cast<size_t>(code)] = -1;
            return code;
        }
    }
    // All 223 codes from 33 to 255 are taken, so codes are now repeated in turn. The cursor wraps
    // from 255 to 33, which spreads the repeats evenly.
    if (SymbolCursor < 33 || SymbolCursor > 255) SymbolCursor = 33;
    const int16_t code = SymbolCursor;
    SymbolCursor = code >= 255 ? int16_t{33} : static_cast<int16_t>(code + 1);
    return code;
}

// Two pens are the same when all four threads agree in maker, number and strands. Kind, colours,
// names and symbol are not compared.
bool PenSame(const PalEnt& a, const PalEnt& b) {
    for (int k = 1; k <= 4; ++k) {
        if (a.MakerCode[k] != b.MakerCode[k] || a.FlossNo[k] != b.FlossNo[k] || a.Strands[k] != b.Strands[k])
            return false;
    }
    return true;
}

bool PenNumbersShown() { return CfgDispStyl == 3 && CfgDspByCol != 0; }

std::string SizeCmText(int16_t cutCode) {
    if (cutCode < 0 || cutCode > 5) return {};
    // Tenths of an inch, and the centimetres in tenths rounded half up in
    // whole numbers so that no binary fraction decides a half.
    const int32_t inchTenths = 25 + 5 * cutCode;
    // Code 0 is 25 tenths of an inch: 25 * 254 = 6350, plus 50 and divided by 100 gives 64, so
    // 6.35 cm is shown as 6.4. Code 5, the highest, is 5.0 inches.
    const int32_t cmThousandths = inchTenths * 254;         // tenths x 2.54 cm, in 1/1000 cm
    const int32_t cmTenths = (cmThousandths + 50) / 100;
    return FormatDecimal(inchTenths / 10.0, 1, false) + QuoteMark + " (" + FormatDecimal(cmTenths / 10.0, 1, false) +
           " cm)";
}

int16_t FontClassify(int16_t mode, int16_t firstOnly) {
    std::vector<std::string> fonts;
    // PenCount is limited to the pens really present. With an empty list the limit is -1 and the
    // loop does not run.
    const int last = std::min<int>(PenCount, static_cast<int>(Pens.size()) - 1);
    for (int p = 1; p <= last; ++p) fonts.push_back(Pens[static_cast<size_t>(p)].SymbolFont);
    return FontsToEmbedList(fonts, mode, firstOnly);
}

} // namespace tme
