// Pens that a black-and-white chart would draw without a symbol (see
// b_MissingSymbols.h).
#include "output/b_MissingSymbols.h"

#include <string>

#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"

namespace tme {

std::vector<int16_t> PensWithoutSymbols(const c_Object& pattern) {
    std::vector<int16_t> out;
    // In black symbols the chart shows pen numbers instead when asked to.
    if (CfgDspByCol != 0 || pattern.ClassIsTyp(-1) == 1) return out;
    // The records the cells use, then the pens of those records.
    std::vector<bool> recordUsed(pattern.CellRecords.size(), false);
    for (int32_t y = 1; y <= pattern.Height; ++y)
        for (int32_t x = 1; x <= pattern.Width; ++x) {
            const int16_t r = pattern.CellGrid(x, y);
            if (r > 0 && size_t(r) < recordUsed.size()) recordUsed[size_t(r)] = true;
        }
    std::vector<bool> penUsed(pattern.Pens.size(), false);
    for (size_t r = 1; r < recordUsed.size(); ++r) {
        if (!recordUsed[r]) continue;
        const CellRecord& c = pattern.CellRecords[r];
        for (const int16_t pen : {c.PenTL, c.PenTR, c.PenBL, c.PenBR})
            if (pen > 0 && size_t(pen) < penUsed.size()) penUsed[size_t(pen)] = true;
    }
    for (int16_t p = 1; p <= pattern.PenCount && size_t(p) < pattern.Pens.size(); ++p)
        if (penUsed[size_t(p)] && uint16_t(pattern.Pens[size_t(p)].Symbol) < 33) out.push_back(p);
    return out;
}

bool MissingSymbolsGoOn(const c_Object& pattern) {
    const std::vector<int16_t> pens = PensWithoutSymbols(pattern);
    if (pens.empty()) return true;
    // The command, as the menus and panels name it.
    const std::string text = LangText(0x3A43, std::to_string(pens.size()), LangText(0x1442), LangText(0x1562));
    return AskMe(-100, 1, text) == kAnswerConfirm;
}

} // namespace tme
