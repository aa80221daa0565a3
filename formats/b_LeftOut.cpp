/*
 * Works out which parts of the live pattern an export could not keep. LeftOutInformation gives the
 * texts for filled information fields, the counting functions give numbers of pens or back
 * stitches, and LeftOutJoin makes one line of the parts. They only read the pattern globals, so
 * they can be called in any order.
 */
#include "formats/b_LeftOut.h"

#include <array>

#include "core/c_Lang.h"
#include "pattern/b_PatternDefinition.h"

namespace tme {

std::vector<std::string> LeftOutInformation(uint32_t held) {
    const std::array<std::pair<const std::string*, int16_t>, 8> texts{{
        {&PatTitle, 0x6060}, {&PatAuthor, 0x6061}, {&PatCopyright, 0x6062}, {&PatCompany, 0x6063},
        {&PatWebsite, 0x6064}, {&PatKeywords, 0x6065}, {&PatEmail, 0x6066}, {&PatCoverText, 0x6067},
    }};
    std::vector<std::string> parts;
    for (const auto& [text, id] : texts) {
        if (text == &PatTitle && (held & kLeftOutHoldsTitle)) continue;
        // A text of nothing but blanks, tabs and line ends counts as not set.
        if (text->find_first_not_of(" \r\n\t") != std::string::npos) parts.push_back(LangText(id));
    }
    if (!(held & kLeftOutHoldsNotes) && PatNotes.find_first_not_of(" \r\n\t") != std::string::npos)
        parts.push_back(LangText(0x6068));
    return parts;
}

namespace {

template <typename F>
int32_t LeftOutCountPens(F&& test) {
    int32_t n = 0;
    // Starts at 1, so entry 0 is not counted, and stops early if Pens is shorter than PenCount.
    for (int32_t i = 1; i <= PenCount && static_cast<size_t>(i) < Pens.size(); ++i)
        if (test(Pens[static_cast<size_t>(i)])) ++n;
    return n;
}

} // namespace

int32_t LeftOutBlendedPens() {
    return LeftOutCountPens([](const PalEnt& p) { return !p.FlossNo[2].empty() || !p.MakerCode[2].empty(); });
}

int32_t LeftOutBeadPens() {
    return LeftOutCountPens([](const PalEnt& p) { return p.Kind[1] == 1; });
}

int32_t LeftOutPensNotOf(const std::string& makerCode) {
    // Beads are left out here because LeftOutBeadPens counts them.
    return LeftOutCountPens([&](const PalEnt& p) { return p.Kind[1] != 1 && p.MakerCode[1] != makerCode; });
}

int32_t LeftOutCurvedBackStitches() {
    int32_t n = 0;
    // 56 is 8 + 16 + 32: one of these style bits is enough to count the stitch.
    for (int32_t i = 1; i <= BackStitchCount && static_cast<size_t>(i) < BackStitches.size(); ++i)
        if (BackStitches[static_cast<size_t>(i)].Style & 56) ++n;
    return n;
}

std::string LeftOutJoin(const std::vector<std::string>& parts) {
    std::string list;
    for (const std::string& p : parts) list += (list.empty() ? "" : ", ") + p;
    return list;
}

} // namespace tme
