// Palette matching: loading lists for matching, the bead match, the match
// palette, the nearest entry of the current maker list and the distance of
// two colours.
#include "pattern/b_PaletteMatch.h"
#include "core/c_Floss.h"
#include "pattern/c_Object.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_ThreadStock.h"

#include <cmath>

#include "core/b_Colors.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Paths.h"
#include "pattern/b_PaletteLists.h"
#include "platform/FileLayer.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// A colour field of -1 marks an entry that has no colour, so it must be kept out of every distance
// search.
bool HasColour(Color c) { return c.ToLong() != -1; }

} // namespace

// ColorSplit leaves its result in the shared ColorR, ColorG and ColorB, which the next call
// overwrites. It therefore has to run before the three ColorComponent calls that read them.
YCbCr ColorYCbCr(Color c) {
    ColorSplit(c);
    return {ColorComponent(0, ColorR, ColorG, ColorB), ColorComponent(1, ColorR, ColorG, ColorB),
            ColorComponent(2, ColorR, ColorG, ColorB)};
}

// Squared distance: differences of 3, 4 and 12 give 9 + 16 + 144 = 169. Squares rank candidates in
// the same order as true distances, so the searches skip the root and only ColorDistance takes it.
int32_t MatchDistance(const YCbCr& a, const YCbCr& b) {
    const double dy = a.Y - b.Y, db = a.Cb - b.Cb, dr = a.Cr - b.Cr;
    return CLng(dy * dy + db * db + dr * dr);
}

namespace {

// Reads into a local list and hands it over in the last step, so an error raised halfway leaves
// the caller's list as it was. The guard covers the file from just after it is opened, including
// when an error is raised.
bool PmListReadOrRaise(const std::string& path, PaletteMatchList& list, bool withTrailer) {
    const int16_t fn = FreeFile();
    FileOpen(fn, path, FileMode::Binary, FileAccess::Read);
    FileGuard guard(fn);
    PaletteMatchList l;
    FileSkip(3, fn);
    l.Title = FileGetString(-3, fn);
    FileSkip(-20, fn);
    l.Count = FileGetInt16(fn);
    // Each entry takes at least 6 bytes: a packed number, a name length and a colour.
    if (l.Count < 0) RaiseError(ErrInvalidArgument, "negative entry count in palette list");
    // Checked before memory is reserved and entries are read: a count of 1000 needs at least 6000
    // bytes still to come. The product is formed in 64 bits.
    if (FileBytesLeft(fn) < static_cast<int64_t>(l.Count) * 6)
        RaiseError(ErrInputPastEnd, "palette list ends early");
    l.Entries.reserve(static_cast<size_t>(l.Count) + 1);
    for (int16_t i = 1; i <= l.Count; ++i) {
        PaletteMatchEntry e;
        e.FlossNo = FileGetPackedNum(fn);
        e.FlossName = FileGetString(-3, fn);
        e.Colour = Color::FromLong(FileGetInt32(fn));
        // The check on the count only covers entries of the smallest size. Longer names can still
        // run past the end, where reads give zeros, so each entry is checked again after its last
        // field.
        if (FileBytesLeft(fn) < 0) RaiseError(ErrInputPastEnd, "palette list ends early");
        const YCbCr c = ColorYCbCr(e.Colour);
        // The components are stored with the entry so that a search converts only the wanted
        // colour, not the whole list each time.
        e.Y = static_cast<int16_t>(c.Y);
        e.Cb = static_cast<int16_t>(c.Cb);
        e.Cr = static_cast<int16_t>(c.Cr);
        l.Entries.push_back(std::move(e));
    }
    // The trailer starts right after the last entry, so it can only be read here, with the file
    // position left by the loop.
    if (withTrailer) l.Kind = PaletteListTrailerRead(fn).Kind;
    list = std::move(l);
    return true;
}

} // namespace

bool PaletteMatchListRead(const std::string& path, PaletteMatchList& list, bool withTrailer) {
    if (!FileExists(path)) return false;
    // A damaged list is refused like a missing one: every caller reads a
    // false as "no list".
    try {
        return PmListReadOrRaise(path, list, withTrailer);
    } catch (const RuntimeError&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Returns a 1-based index into Entries, or 0 when no entry has a colour. Only a strictly smaller
// distance replaces the best one, so of equally near entries the first in file order wins.
int16_t PaletteMatchNearest(const PaletteMatchList& list, Color colour) {
    const YCbCr c = ColorYCbCr(colour);
    int32_t best = 2147483647;
    int16_t index = 0;
    for (int16_t i = 1; i <= list.Count && static_cast<size_t>(i) < list.Entries.size(); ++i) {
        const PaletteMatchEntry& e = list.Entries[static_cast<size_t>(i)];
        // Components were computed for this entry too, from the -1 field, so without the skip it
        // could win as if it had a real colour.
        if (!HasColour(e.Colour)) continue;
        const int32_t d = MatchDistance({e.Y, e.Cb, e.Cr}, c);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

namespace {

// Makes cache hold the list of code, reading it when the cache holds another.
// False when the list cannot be read (the cache then holds nothing).
bool MatchListFor(PaletteMatchList& cache, const std::string& code, bool withTrailer) {
    // The code alone decides whether the cache is reused; withTrailer is not compared. That works
    // because BeadMatchList is filled here without the trailer and DefaultMatchList with it.
    if (!cache.Code.empty() && cache.Code == code) return true;
    PaletteMatchList list;
    if (code.empty() || !PaletteMatchListRead(PaletteFilePath(code), list, withTrailer)) {
        // Emptying the cache also clears its code, so the next request for the same code tries the
        // file again.
        cache = PaletteMatchList{};
        return false;
    }
    list.Code = code;
    cache = std::move(list);
    return true;
}

} // namespace

// Puts the nearest bead of the chosen list in thread 1 and moves the pen's own first thread to
// thread 2. The pen comes back unchanged when the index is outside 1 to 4, the list cannot be read
// or no entry has a colour.
PalEnt BeadPenMatch(const PalEnt& pen, int16_t index) {
    static const char* const kCodes[] = {"MHB", "PON", "DEL", "SJ1"};
    if (index < 1 || index > 4) return pen;
    const std::string code = kCodes[index - 1];
    if (!MatchListFor(BeadMatchList, code, false)) return pen;
    const int16_t i = PaletteMatchNearest(BeadMatchList, pen.Colors[1]);
    if (i == 0) return pen;
    const PaletteMatchEntry& e = BeadMatchList.Entries[static_cast<size_t>(i)];
    // Built from an empty pen, so threads 3 and 4 of the original are not carried over.
    PalEnt r;
    r.Kind[1] = 1;
    r.MakerCode[1] = code;
    r.MakerName[1] = BeadMatchList.Title;
    r.FlossNo[1] = e.FlossNo;
    r.FlossName[1] = e.FlossName;
    r.Colors[1] = e.Colour;
    r.Strands[1] = 0;
    r.Kind[2] = 0;
    r.MakerCode[2] = pen.MakerCode[1];
    r.MakerName[2] = pen.MakerName[1];
    r.FlossNo[2] = pen.FlossNo[1];
    r.Colors[2] = pen.Colors[1];
    r.Strands[2] = 2;
    r.Wish = 16;
    r.SymbolFont = CfgSymbFont;
    r.Symbol = pen.MakerCode[1] == "ROS" ? int16_t{0} : pen.Symbol;
    return r;
}

namespace {

// Pens whose first thread is a bead get the marker kNoMatchLuma as Y. They keep their place in the
// palette, but the search passes over them.
YCbCr MatchColourOf(const PalEnt& pen) {
    if (pen.Kind[1] == 1) return {kNoMatchLuma, 0, 0};
    return ColorYCbCr(pen.Colors[1]);
}

std::vector<PalEnt> MatchPensFromFile(const std::string& path) {
    if (!FileExists(path)) RaiseError(ErrFileNotFound, "file not found: " + path);
    const int16_t fn = FreeFile();
    FileOpen(fn, path, FileMode::Binary, FileAccess::Read);
    FileGuard guard(fn);
    const int16_t count = FileGetInt16(fn);
    if (count < 0) RaiseError(ErrInvalidArgument, "negative pen count in palette file");
    if (FileBytesLeft(fn) < static_cast<int64_t>(count) * kPenFileMinBytes)
        RaiseError(ErrInputPastEnd, "palette file ends early");
    // Element 0 is a spare, so pens are numbered from 1 as in Pens.
    std::vector<PalEnt> pens(1);
    pens.reserve(static_cast<size_t>(count) + 1);
    bool firstSymbol = true;
    for (int16_t n = 1; n <= count; ++n) {
        PalEnt p;
        PenFileGet(fn, p);
        const PalEnt* same = nullptr;
        for (int16_t i = 1; i <= PenCount && static_cast<size_t>(i) < Pens.size(); ++i) {
            if (PenSame(Pens[static_cast<size_t>(i)], p)) {
                same = &Pens[static_cast<size_t>(i)];
                break;
            }
        }
        // A pen that the pattern already has takes over that pen's symbol, so both show the same
        // one.
        if (same) {
            p.SymbolFont = same->SymbolFont;
            p.Symbol = same->Symbol;
        } else if (p.MakerCode[1] != "ROS") {
            p.SymbolFont = CfgSymbFont;
            // The first request passes -1 and later ones 0. The flag is cleared only here, so pens
            // that reuse a symbol or have the code ROS do not use up the first request.
            p.Symbol = SymbolUnused(firstSymbol ? int16_t{-1} : int16_t{0});
            firstSymbol = false;
        } else {
            p.SymbolFont = "Arial";
            p.Symbol = FlossSymbolGet(p.FlossNo[1]);
        }
        pens.push_back(std::move(p));
    }
    return pens;
}

} // namespace

// Works in two phases. A colour of -1 builds the match palette, from Pens or from the file at
// path, and returns an empty pen. Other colours are looked up in the palette built last, and path
// is then ignored, so the building call must come first.
PalEnt PaletteNearestPen(int32_t colour, const std::string& path) {
    if (colour == -1) {
        std::vector<PalEnt> pens;
        if (path.empty()) {
            pens.assign(1, PalEnt{});
            for (int16_t i = 1; i <= PenCount && static_cast<size_t>(i) < Pens.size(); ++i)
                pens.push_back(Pens[static_cast<size_t>(i)]);
        } else {
            pens = MatchPensFromFile(path);
        }
        // Starts with a spare element so that MatchColours and MatchPens share the same indexes.
        std::vector<YCbCr> colours(1);
        colours.reserve(pens.size());
        bool ready = false;
        for (size_t i = 1; i < pens.size(); ++i) {
            colours.push_back(MatchColourOf(pens[i]));
            if (colours.back().Y != kNoMatchLuma) ready = true;
        }
        // The shared palette is replaced only after both arrays are complete; an error raised
        // while reading the file leaves the previous palette in use.
        MatchPens = std::move(pens);
        MatchColours = std::move(colours);
        MatchPaletteReady = ready;
        return PalEnt{};
    }
    const YCbCr c = ColorYCbCr(Color::FromLong(colour));
    int32_t best = 2147483647;
    size_t index = 0;
    for (size_t i = 1; i < MatchColours.size() && i < MatchPens.size(); ++i) {
        if (MatchColours[i].Y == kNoMatchLuma) continue;
        const int32_t d = MatchDistance(MatchColours[i], c);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    if (index == 0) return PalEnt{};
    return MatchPens[index];
}

PalEnt PaletteDefaultNearest(Color colour) {
    const std::string code = PlusSignsRemove(CfgPalDeflt);
    // The trailer is needed here because its list kind decides whether the result is a thread or a
    // bead.
    if (!MatchListFor(DefaultMatchList, code, true)) return PalEnt{};
    const int16_t i = PaletteMatchNearest(DefaultMatchList, colour);
    if (i == 0) return PalEnt{};
    const PaletteMatchEntry& e = DefaultMatchList.Entries[static_cast<size_t>(i)];
    PalEnt r;
    r.Kind[1] = static_cast<uint8_t>(DefaultMatchList.Kind);
    r.MakerCode[1] = code;
    r.MakerName[1] = DefaultMatchList.Title;
    r.FlossNo[1] = e.FlossNo;
    r.FlossName[1] = e.FlossName;
    r.Colors[1] = e.Colour;
    r.Strands[1] = 2;
    r.Wish = DefaultMatchList.Kind == 0 ? 47 : 16;
    r.SymbolFont = CfgSymbFont;
    r.Symbol = 0;
    return r;
}

// The root of the squared distance, rounded to a whole number: 169 gives 13, and so does 170
// (13.04).
int16_t ColorDistance(Color a, Color b) {
    return CInt(std::sqrt(static_cast<double>(MatchDistance(ColorYCbCr(a), ColorYCbCr(b)))));
}

// Replaces each thread the stock lacks with the nearest stock entry of the same kind. Flag 1
// prepares the stock index and flag 2 ends its use, so a run over several pens can pass 1 with the
// first, 0 in between and 2 with the last; a single pen takes 3.
PalEnt PaletteUseStock(const PalEnt& pen, uint8_t flags) {
    if ((flags & 1) != 0) {
        if (StockLoaded == 0) StockLoad();
        StockColorsIndex(true);
        if (auto object = ObjectOfWindowIfAny(CurrentWindow)) {
            // The mask stays as it was when the window has no object or its class is not listed,
            // and it carries over to later calls without flag 1.
            switch (object->ClassIsTyp(-1)) {
            case 0: StockKindMask = 1; break;
            case 1: StockKindMask = object->ClassIsTyp(1) ? 2 : 32; break;
            case 2: StockKindMask = 8; break;
            case 3: StockKindMask = 128; break;
            default: break;
            }
        }
    }
    StockReplaced = 0;
    PalEnt out = pen;
    for (int k = 1; k <= 4; ++k) {
        // Empty threads and threads found in the stock stay as they are.
        if (out.MakerCode[k].empty() || StockFind(out.MakerCode[k], out.FlossNo[k]) != 0) continue;
        const YCbCr want = ColorYCbCr(out.Colors[k]);
        int32_t best = 2147483647;
        int16_t found = 0;
        for (int16_t i = 1; i <= StockCount && static_cast<size_t>(i) < StockColorIndex.size(); ++i) {
            const StockEntry& e = StockEntries[static_cast<size_t>(i)];
            const auto& c = StockColorIndex[static_cast<size_t>(i)];
            // A candidate must be of the same kind, share at least one bit with the mask and have
            // an indexed colour; -1 in the first component marks one without.
            if (e.Kind != out.Kind[k] || (e.ListValue & StockKindMask) == 0 || c[0] == -1) continue;
            const int32_t d = MatchDistance({c[0], c[1], c[2]}, want);
            if (d < best) {
                best = d;
                found = i;
            }
        }
        if (found == 0) continue;
        const StockEntry& e = StockEntries[static_cast<size_t>(found)];
        // Bit k - 1 stands for thread k: replacing threads 1 and 3 gives 1 + 4 = 5. The value is
        // reset on each call, so it describes the last pen only.
        StockReplaced = static_cast<int16_t>(StockReplaced | (1 << (k - 1)));
        out.MakerCode[k] = e.Brand;
        out.FlossNo[k] = e.Number;
        out.FlossName[k] = e.Name;
        out.Colors[k] = Color::FromLong(e.Colour);
        const int16_t key = FlossFind(kFindKeyCode, e.Brand, 1, FlossKeyCount);
        if (key > 0) {
            const FlossKey& m = FlossKeys[static_cast<size_t>(key)];
            out.MakerByte[k] = m.ByteA;
            out.MakerName[k] = m.Name;
            // These two flags exist once per pen, not per thread, so only the first thread's maker
            // sets them.
            if (k == 1) {
                out.MakerFlagA = m.ByteB;
                out.MakerFlagB = m.ByteC;
            }
        }
    }
    if ((flags & 2) != 0) StockColorsIndex(false);
    return out;
}

} // namespace tme
