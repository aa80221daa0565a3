// Pen colour, pen key and colour names; nearest flosses and palette-list pens.
#include "core/b_Colors.h"
#include "core/b_Text.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "pattern/b_PaletteLists.h"
#include "pattern/b_PaletteMatch.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/FileLayer.h"
#include "platform/Numeric.h"

namespace tme {

// ---------------------------------------------------------------------------
// Pen colour and key

Color PenColor(const PalEnt& pen) {
    int32_t strands = 0;
    for (int k = 1; k <= 4; ++k) strands += pen.Strands[k];
    // Without any strands there is nothing to weight by, and the division below would be by zero,
    // so the colour of thread 1 stands for the pen.
    if (strands == 0) return pen.Colors[1];
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    for (int k = 1; k <= 4; ++k) {
        if (TrimChar(pen.MakerCode[k], false).empty()) continue;
        const Color c = pen.Colors[k];
        // 32-bit products: a strand count above 128 from a foreign file is
        // no overflow.
        const int32_t s = pen.Strands[k];
        // Each thread counts by its share of the strands: two strands with red 200 and one with
        // red 50 give 400/3 + 50/3 = 150.
        red = static_cast<float>(red + static_cast<double>(s * c.Red()) / strands);
        green = static_cast<float>(green + static_cast<double>(s * c.Green()) / strands);
        blue = static_cast<float>(blue + static_cast<double>(s * c.Blue()) / strands);
    }
    auto channel = [](float v) {
        // The value is limited before it is narrowed to a byte, since a sum slightly out of range
        // would otherwise wrap round to a very different shade.
        const int32_t n = CLng(v);
        return static_cast<uint8_t>(n < 0 ? 0 : (n > 255 ? 255 : n));
    };
    return RGB(channel(red), channel(green), channel(blue));
}

Color FabricColorOf(const std::vector<PalEnt>& pens) {
    // A pattern without even a fabric pen is treated as having white fabric.
    if (pens.empty()) return Color(0xFFFFFF);
    return Color(pens[0].Colors[1].value & 0xFFFFFF);
}

Color FabricColor() { return FabricColorOf(Pens); }

// The fabric shows the plain colour of its thread 1, not a blend as in PenColor. Call this after
// each change of Colors[1], or the display and contrast colours go stale.
void FabricPenColorsSet(PalEnt& fabric) {
    fabric.Colors[0] = Color(fabric.Colors[1].value & 0xFFFFFF);
    fabric.Colors[-1] = ContrastColor(fabric.Colors[0]);
}

// The lower the mode, the less goes into the key. Mode -1 takes everything, -2 leaves out the
// symbol and its font, -3 also Wish, -4 keeps only the maker codes, and -5 only that of thread 1.
// Mode 0 is the short key of maker and number of thread 1, and other modes give an empty key.
std::string PenKey(const PalEnt& pen, int16_t mode) {
    if (mode == 0) return pen.MakerCode[1] + pen.FlossNo[1];
    if (mode < -5 || mode > 0) return {};
    // A pen whose first thread is of kind 1 is identified by that thread alone.
    const int n = (pen.Kind[1] == 1 || mode == -5) ? 1 : 4;
    std::string key;
    for (int k = 1; k <= n; ++k) {
        key += pen.MakerCode[k];
        if (mode > -4) {
            key += pen.FlossNo[k];
            key += std::to_string(pen.Strands[k]);
        }
    }
    if (mode > -3) key += std::to_string(pen.Wish);
    if (mode > -2) {
        key += pen.SymbolFont;
        key += std::to_string(pen.Symbol);
    }
    return key;
}

// ---------------------------------------------------------------------------
// Colour names

namespace {

// Loads the list of the maker into ColorNameTable; false (table unchanged)
// when the list cannot be read.
bool ColorNameLoad(const std::string& makerCode) {
    const std::string path = PaletteFilePath(makerCode);
    if (!FileExists(path)) return false;
    PaletteMatchList list;
    if (!PaletteMatchListRead(path, list, false)) return false;
    // Element 0 is a blank entry, so that the indexes match the list's entries, which count from
    // 1. ColorNearestName falls back on it when its search finds nothing.
    std::vector<ColorNameEntry> table(1);
    table.reserve(list.Entries.size());
    for (int16_t i = 1; i <= list.Count; ++i) {
        const PaletteMatchEntry& e = list.Entries[static_cast<size_t>(i)];
        table.push_back({e.FlossNo, e.FlossName, e.Colour, e.Y, e.Cb, e.Cr});
    }
    ColorNameTable = std::move(table);
    ColorNameMaker = list.Title;
    return true;
}

} // namespace

// For many lookups, load once with -1, look up with loadAndFree false, and release with -2. With
// loadAndFree true a single call does all three. The result of -1 is the maker code, or an empty
// text when the list could not be loaded.
std::string ColorNearestName(int32_t colourOrMode, const std::string& makerCode, bool loadAndFree) {
    if (colourOrMode == -2) {
        ColorNameTable.assign(1, ColorNameEntry{});
        return {};
    }
    if (colourOrMode == -1) return ColorNameLoad(makerCode) ? makerCode : std::string();
    if (loadAndFree && !ColorNameLoad(makerCode)) return {};
    if (ColorNameTable.empty()) RaiseError(ErrSubscript, "no colour list loaded");
    const YCbCr c = ColorYCbCr(Color::FromLong(colourOrMode));
    int32_t best = 16777215;
    size_t found = 0;
    for (size_t i = 1; i < ColorNameTable.size(); ++i) {
        const ColorNameEntry& e = ColorNameTable[i];
        const int32_t d = MatchDistance({e.Y, e.Cb, e.Cr}, c);
        // The strict comparison keeps the first of several equally near colours.
        if (d < best) {
            best = d;
            found = i;
        }
    }
    const ColorNameEntry& e = ColorNameTable[found];
    // The maker code is printed as passed and not compared with the loaded list, so a lookup must
    // pass the same code as the load did.
    std::string text = "&H" + PadNumber<int32_t>(e.Colour.ToLong(), -6, '0') + "& " + makerCode + " " +
                       e.FlossNo + ListSep + e.FlossName;
    if (loadAndFree) ColorNameTable.assign(1, ColorNameEntry{});
    return text;
}

// ---------------------------------------------------------------------------
// Nearest flosses

namespace {

// The blank record has an empty MakerCode, which is how PenToNearestFloss knows that it must load
// a list.
void NearFlossFree() { NearFlossTable = NearFlossTableRecord{}; }

void NearFlossLoad() {
    std::string code;
    for (int16_t i = 1; i <= PenCount && static_cast<size_t>(i) < Pens.size(); ++i) {
        // The list is chosen by the first pen whose thread 1 is of kind 0, so that converted pens
        // match the maker already used in the pattern. Without such a pen, or without a file for
        // its maker, the DMC list is taken.
        if (Pens[static_cast<size_t>(i)].Kind[1] == 0) {
            code = Pens[static_cast<size_t>(i)].MakerCode[1];
            break;
        }
    }
    std::string path = PaletteFilePath(code);
    if (code.empty() || !FileExists(path)) {
        code = "DMC";
        path = AddBackslash(FolderPalettes) + "DMC.plx";
    }
    PaletteMatchList list;
    if (!PaletteMatchListRead(path, list, false))
        RaiseError(ErrFileNotFound, "the palette list cannot be read: " + path);
    NearFlossTableRecord t;
    t.DisplayName = list.Title;
    t.Count = list.Count;
    // The search reads elements 1..Count, so the arrays of a fresh record must already have an
    // element 0 for these appends to line up.
    for (int16_t i = 1; i <= list.Count; ++i) {
        const PaletteMatchEntry& e = list.Entries[static_cast<size_t>(i)];
        t.FlossNo.push_back(e.FlossNo);
        t.FlossName.push_back(e.FlossName);
        t.Colour.push_back(e.Colour);
        t.Y.push_back(e.Y);
        t.Cb.push_back(e.Cb);
        t.Cr.push_back(e.Cr);
    }
    t.MakerCode = code;
    NearFlossTable = std::move(t);
}

} // namespace

// Only pens whose first thread is of kind 1 are converted. With reload true the list is read anew
// and stays loaded afterwards; with false a loaded list is used, or read if there is none, and
// then freed.
void PenToNearestFloss(PalEnt& pen, bool reload) {
    if (pen.Kind[1] != 1) return;
    if (NearFlossTable.MakerCode.empty() || reload) NearFlossLoad();
    // This refers to the shared table itself and is no copy, so the table may be freed only after
    // the last use of t.
    const NearFlossTableRecord& t = NearFlossTable;
    const YCbCr c = ColorYCbCr(pen.Colors[1]);
    int32_t best = 2147483647;
    size_t index = 0;
    for (size_t i = 1; i <= static_cast<size_t>(t.Count); ++i) {
        const int32_t d = MatchDistance({t.Y[i], t.Cb[i], t.Cr[i]}, c);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    pen.Kind[1] = 0;
    pen.MakerCode[1] = t.MakerCode;
    pen.FlossNo[1] = t.FlossNo[index];
    pen.FlossName[1] = t.FlossName[index];
    pen.Colors[1] = t.Colour[index];
    pen.MakerName[1] = t.DisplayName;
    // Two strands and a Wish of 47 are also what PatternNewSetup gives the ordinary pens of kind
    // 0.
    pen.Strands[1] = 2;
    pen.Wish = 47;
    // A bead pen can carry a thread in slot 2, as PatternNewSetup sets it up. Left in place, it
    // would still count in PenColor, PenKey and PenSame.
    for (int k = 2; k <= 4; ++k) {
        pen.Kind[k] = 0;
        pen.Strands[k] = 0;
        pen.Colors[k] = Color(0);
        pen.MakerCode[k].clear();
        pen.FlossNo[k].clear();
        pen.FlossName[k].clear();
        pen.MakerName[k].clear();
    }
    if (!reload) NearFlossFree();
}

// The number in FlossNo[1] is the search key and must be set by the caller. A missing file, an
// unreadable list or an unknown number leaves the pen unchanged.
void PaletteListPenRead(const std::string& makerCode, PalEnt& pen) {
    const std::string path = AddBackslash(FolderFabrics) + makerCode + ".plx";
    if (!FileExists(path)) return;
    PaletteMatchList list;
    if (!PaletteMatchListRead(path, list, false)) return;
    // The list with the code CUS takes its maker name from the language texts instead of the
    // file's title.
    const std::string maker = makerCode == "CUS" ? LangText(0x2012) : list.Title;
    for (int16_t i = 1; i <= list.Count; ++i) {
        const PaletteMatchEntry& e = list.Entries[static_cast<size_t>(i)];
        if (e.FlossNo != pen.FlossNo[1]) continue;
        pen.FlossName[1] = e.FlossName;
        pen.Colors[1] = e.Colour;
        pen.MakerName[1] = maker;
        return;
    }
}

} // namespace tme
