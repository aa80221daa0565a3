// Pattern object: adding, changing and removing pens, duplicate colours,
// palette normalising, the colour highlight, pen look-up, palette reduction
// and the proposed fabric colour.
#include <cmath>
#include <cstdio>
#include <fstream>

#include "core/b_Colors.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Paths.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PaletteMatch.h"
#include "pattern/b_PatternNotice.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// The value for "yes" in the int16_t flags; the tests in this code compare with 0, so another
// nonzero value counts as set too.
constexpr int16_t kOn = -1;


// Checks the pen against both the count and the vector, as the two are kept separately. The
// reference points into Pens and is lost as soon as the vector grows or is replaced.
PalEnt& PenRef(c_Object& o, int16_t pen) {
    if (pen < 0 || pen > o.PenCount || static_cast<size_t>(pen) >= o.Pens.size())
        RaiseError(ErrSubscript, "pen out of range");
    return o.Pens[static_cast<size_t>(pen)];
}

// Pen -1 stands for the current pen of the owner window. Pen 0, the fabric, passes the check, so
// callers that can't handle it must test for it themselves.
int16_t ResolvePen(const c_Object& o, int16_t pen) {
    if (pen == -1) pen = o.PenWindowGet().CurrentPen;
    if (pen < 0 || pen > o.PenCount || static_cast<size_t>(pen) >= o.Pens.size())
        RaiseError(ErrSubscript, "pen out of range");
    return pen;
}

// Colors[0] is the colour shown for the whole pen and Colors[-1] the contrast to it, hence the
// order. It has to run after each change to the threads of a pen; the fabric pen goes through
// FabricPenColorsSet instead.
void DeriveColors(PalEnt& p) {
    p.Colors[0] = PenColor(p);
    p.Colors[-1] = ContrastColor(p.Colors[0]);
}

// An undo of 0 saves nothing. Changes passed on to placed objects use 0, so one user action leaves
// its entries with the outer object only.
void Undo(c_Object& o, int16_t undo, int16_t code, int16_t a1 = 0, int16_t a2 = 0, int16_t a3 = 0,
          const std::string& s = std::string(), int32_t l = 0) {
    if (undo != 0) o.UndoSave(code, a1, a2, a3, 0, 0, 0, 0, 0, 0, l, s);
}

void RedrawView(c_Object& o) {
    PatternTell(o, kChangedPalette);
}

void FlagsSet(const c_Object& o, int32_t flags) {
    WindowFlagsSet(o.OwnerWindow, flags, false);
}

// Every pen of every placed object whose full key is key.
template <typename F>
void PassOnRepeated(c_Object& o, const std::string& key, F&& apply) {
    for (int32_t i = 1; i <= o.CharmPlaceCount; ++i) {
        c_Object* p = o.PlacedObjectAt(i);
        if (!p) continue;
        // The key has to be taken before the outer pen is changed, because the placed objects
        // still hold the old state of the pen.
        int16_t found = p->ColorLocate(key, -1, 1);
        while (found != 0) {
            apply(*p, found);
            // The search goes on behind the pen just handled, so it ends even when apply leaves
            // the key unchanged. Stopping at the last pen also keeps found + 1 within int16_t.
            if (found >= p->PenCount) break;
            found = p->ColorLocate(key, -1, static_cast<int16_t>(found + 1));
        }
    }
}

// The first pen of every placed object whose full key is key.
template <typename F>
void PassOnSingle(c_Object& o, const std::string& key, F&& apply) {
    for (int32_t i = 1; i <= o.CharmPlaceCount; ++i) {
        c_Object* p = o.PlacedObjectAt(i);
        if (!p) continue;
        const int16_t found = p->ColorLocate(key, -1, 1);
        if (found != 0) apply(*p, found);
    }
}

// Thread qFrom of from into thread qTo of to (the same pen or another).
void CopyThread(PalEnt& to, int qTo, const PalEnt& from, int qFrom) {
    to.MakerCode[qTo] = from.MakerCode[qFrom];
    to.MakerName[qTo] = from.MakerName[qFrom];
    to.Kind[qTo] = from.Kind[qFrom];
    to.FlossNo[qTo] = from.FlossNo[qFrom];
    to.FlossName[qTo] = from.FlossName[qFrom];
    to.Colors[qTo] = from.Colors[qFrom];
    to.Strands[qTo] = from.Strands[qFrom];
}

void ClearThread(PalEnt& p, int q) {
    p.MakerCode[q].clear();
    p.MakerName[q].clear();
    p.Kind[q] = 0;
    p.FlossNo[q].clear();
    p.FlossName[q].clear();
    p.Colors[q] = Color(0);
    p.Strands[q] = 0;
}

// Replaces every pen reference v of cells, back stitches, knots and beads
// (and with machine, of machine stitches) by map(v); a value outside the map
// stays.
void MapReferences(c_Object& o, const std::vector<int16_t>& map, bool machine) {
    // Each reference goes through the map exactly once. That makes a swap work in a single pass,
    // with no spare number for one of the two pens, and it means that a chain such as 3 to 2 and 2
    // to 1 leaves a former 3 at 2.
    auto m = [&map](int16_t& v) {
        if (v >= 0 && static_cast<size_t>(v) < map.size()) v = map[static_cast<size_t>(v)];
    };
    std::vector<CellRecord>& records = o.CellRecords.Modify();
    // Record 0 and entry 0 of the lists below are placeholders; the content starts at 1.
    for (size_t r = 1; r < records.size(); ++r) {
        CellRecord& c = records[r];
        m(c.PenTL), m(c.PenTR), m(c.PenBL), m(c.PenBR);
    }
    for (int32_t i = 1; i <= o.BackStitchCount && static_cast<size_t>(i) < o.BackStitches.size(); ++i)
        m(o.BackStitches[static_cast<size_t>(i)].Pen);
    for (int32_t i = 1; i <= o.PointCount && static_cast<size_t>(i) < o.PointRecords.size(); ++i)
        m(o.PointRecords[static_cast<size_t>(i)].Pen);
    for (int32_t i = 1; i <= o.BeadCount && static_cast<size_t>(i) < o.Beads.size(); ++i)
        m(o.Beads[static_cast<size_t>(i)].Pen);
    if (!machine) return;
    for (int32_t i = 1; i <= o.EmbStitchCount && static_cast<size_t>(i) < o.EmbStitches.size(); ++i)
        m(o.EmbStitches[static_cast<size_t>(i)].Pen);
}

// The starting point for a map that changes a few pens. It has count + 1 entries, because pen 0 is
// mapped as well.
std::vector<int16_t> IdentityMap(int16_t count) {
    std::vector<int16_t> map(static_cast<size_t>(count) + 1);
    for (int16_t i = 0; i <= count; ++i) map[static_cast<size_t>(i)] = i;
    return map;
}

} // namespace

// ---------------------------------------------------------------------------
// Window state

PenWindowState c_Object::PenWindowGet() const {
    PenWindowState s;
    const WindowSlot* w = WindowIfUsed(OwnerWindow);
    // Without a window in use the caller gets the state's default values, and PenWindowPut drops
    // what it is given, so both can be called for an object that has no window.
    if (!w) return s;
    s.CurrentPen = w->CurPen;
    s.CurrentTool = w->Tool;
    s.DropPen = w->DropPen;
    s.HighlightedPen = w->HighPen;
    s.ShownColor = w->ShownColor;
    s.DocumentObject = w->ObjIndex;
    s.ViewLeft = w->ViewFirst[0];
    s.ViewTop = w->ViewFirst[1];
    s.ViewWidth = w->ViewCount[0];
    s.ViewHeight = w->ViewCount[1];
    return s;
}

void c_Object::PenWindowPut(const PenWindowState& state) const {
    WindowSlot* w = WindowIfUsed(OwnerWindow);
    if (!w) return;
    // DocumentObject is read by PenWindowGet but not written back here. As all the other values
    // are replaced, callers take the state with PenWindowGet, change a field and put it back, and
    // fetch it anew after calling a method that writes the state itself.
    w->CurPen = state.CurrentPen;
    w->Tool = state.CurrentTool;
    w->DropPen = state.DropPen;
    w->HighPen = state.HighlightedPen;
    w->ShownColor = state.ShownColor;
    w->ViewFirst = {state.ViewLeft, state.ViewTop};
    w->ViewCount = {state.ViewWidth, state.ViewHeight};
}

// ---------------------------------------------------------------------------
// Adding and changing pens

void c_Object::ColorAdd(uint8_t kind, const std::string& makerCode, const std::string& makerName,
                        const std::string& number, const std::string& name, Color colour, uint8_t toolBits,
                        int16_t undo) {
    if (kind > 1) RaiseError(ErrInvalidArgument, "pen kind");
    // The count is checked first, so an overflow raises its error before the highlight, the undo
    // list or the palette has been touched.
    const int16_t newCount = CheckedAdd<int16_t>(PenCount, 1);
    // The highlight is taken off while the palette still matches HighlightList. Otherwise the
    // fading colours would be saved and sorted as if they were the real ones.
    ColorHighlight(0, kOn, 0, 0);
    Undo(*this, undo, 4002);
    // Cuts off or fills up entries so that the new pen lands exactly at index PenCount + 1: with 5
    // pens the vector is brought to 6 entries and the new pen becomes number 6.
    Pens.resize(static_cast<size_t>(PenCount) + 1);
    Pens.push_back(PalEnt{});
    PenCount = newCount;
    PalEnt& p = Pens[static_cast<size_t>(PenCount)];
    p.MakerCode[1] = makerCode;
    p.MakerName[1] = makerName;
    p.FlossNo[1] = number;
    p.FlossName[1] = name;
    p.Colors[1] = colour;
    p.Kind[1] = kind;
    // Kind 0 starts with two strands, or one if ClassIsTyp(6) holds. Kind 1 has no strands in its
    // first entry and gets a second thread, black with two strands, just below.
    p.Strands[1] = kind == 0 ? (ClassIsTyp(6) ? 1 : 2) : 0;
    p.Wish = toolBits;
    if (kind == 1) {
        p.MakerCode[2] = "DMC";
        p.MakerName[2] = "DMC";
        p.FlossNo[2] = "310";
        p.FlossName[2] = "Black";
        p.Colors[2] = Color(0);
        p.Kind[2] = 0;
        p.Strands[2] = 2;
    }
    DeriveColors(p);
    // The symbol of this maker follows from the floss number. For the others the font comes from
    // the fabric pen, or from the configuration if that has none, and a free symbol is picked.
    if (p.MakerCode[1] == "ROS") {
        p.SymbolFont = "Arial";
        p.Symbol = FlossSymbolGet(p.FlossNo[1]);
    } else {
        p.SymbolFont = Pens[0].SymbolFont.empty() ? CfgSymbFont : Pens[0].SymbolFont;
        p.Symbol = SymbolUnused(-1);
    }
    ColorSort();
    ClassSetData(kOn, 0);
    PenWindowState w = PenWindowGet();
    w.CurrentPen = PenCount;
    PenWindowPut(w);
}

void c_Object::ColorAddSubEntry(uint8_t kind, const std::string& makerCode, const std::string& makerName,
                                const std::string& number, const std::string& name, Color colour, int16_t pen,
                                int16_t position, int16_t undo, uint8_t strands) {
    pen = ResolvePen(*this, pen);
    PalEnt& p = PenRef(*this, pen);
    // A thread equal to the pen's first one is not added to the blend. PenChangeDone tells the
    // caller whether anything was changed.
    if (makerCode == TrimChar(p.MakerCode[1], true) && number == p.FlossNo[1]) {
        PenChangeDone = 0;
        return;
    }
    // The full key of the pen as it was: the placed objects hold their pen
    // under this key.
    const std::string key = PenKey(p, -1);
    int p0 = 0;
    uint8_t s = 0;
    bool insert = false;
    // A positive position overwrites that thread. Strands of 0 keep the count already there, and
    // an empty maker code empties the place, which therefore gets no strands.
    if (position >= 1) {
        if (position > 4) RaiseError(ErrSubscript, "thread position");
        p0 = position;
        s = strands != 0 ? strands : p.Strands[p0];
        if (makerCode.empty()) s = 0;
    } else if (position == -1) {
        // Position -1 lets the pen decide. A thread already in the blend gets one strand more, up
        // to 6, and the strands argument is not used.
        if (p.Kind[1] == 0) {
            for (int q = 2; q <= 4 && p0 == 0; ++q)
                if (makerCode == TrimChar(p.MakerCode[q], true) && number == p.FlossNo[q]) {
                    p0 = q;
                    s = static_cast<uint8_t>(std::min(p.Strands[q] + 1, 6));
                }
            if (p0 == 0) {
                p0 = 2;
                // Counts the filled places to find the free one, which assumes that threads 2 to 4
                // are filled without gaps: with only thread 2 present, p0 becomes 3. When all
                // three are taken it reaches 5, and thread 2 is overwritten.
                for (int q = 2; q <= 4; ++q)
                    if (!TrimChar(p.MakerCode[q], true).empty()) ++p0;
                if (p0 == 5) p0 = 2;
                s = 1;
            }
        } else if (p.Kind[1] == 1) {
            p0 = 2;
            s = 2;
        } else {
            RaiseError(ErrInvalidArgument, "pen kind");
        }
    } else {
        // Any other position inserts at its absolute value, so -2 puts the new thread in second
        // place. Inserting at place 1 can't be asked for, as -1 has its own meaning, and position
        // 0 raises the error.
        p0 = -position;
        if (p0 < 1 || p0 > 4) RaiseError(ErrSubscript, "thread position");
        insert = true;
        s = strands;
    }
    PenChangeDone = kOn;
    // The entry keeps the whole pen, so it is taken while the pen is still
    // as it was: undo then gives back the blend exactly, also where the
    // thread was written over another or the blend moved down.
    Undo(*this, undo, 4003, pen, static_cast<int16_t>(p0));
    // Runs from the bottom up so that each thread is read before it is overwritten. Inserting at 2
    // moves 3 to 4 and then 2 to 3; the former thread 4 is lost.
    if (insert)
        for (int q = 4; q >= p0 + 1; --q) CopyThread(p, q, p, q - 1);
    p.MakerCode[p0] = makerCode;
    p.MakerName[p0] = makerName;
    p.FlossNo[p0] = number;
    p.FlossName[p0] = name;
    p.Colors[p0] = colour;
    p.Kind[p0] = kind;
    p.Strands[p0] = s;
    DeriveColors(p);
    // The placed objects receive the original position rather than p0, so each of them works out
    // the place from its own blend.
    PassOnSingle(*this, key, [&](c_Object& o, int16_t found) {
        o.ColorAddSubEntry(kind, makerCode, makerName, number, name, colour, found, position, 0, strands);
    });
    ClassSetData(kOn, 0);
}

void c_Object::ColorChangeTwo(int16_t mode, int16_t first, int16_t second, int16_t redraw, int16_t undo) {
    const PenWindowState w = PenWindowGet();
    // For first, -1 means the current pen; for second, -1 means the window's DropPen and -2 a pen
    // that the caller has left in PenTransfer.
    int16_t a = first == -1 ? w.CurrentPen : first;
    int16_t b = second;
    if (b == -1) b = w.DropPen;
    if (a < 0 || a > PenCount) RaiseError(ErrSubscript, "pen out of range");
    if (b == -2) {
        const int16_t n = CheckedAdd<int16_t>(PenCount, 1);
        // The transferred pen is appended, so the existing pen numbers stay valid until ColorSort
        // at the end.
        Pens.resize(static_cast<size_t>(PenCount) + 1);
        Pens.push_back(PenTransfer);
        PenCount = n;
        b = n;
    }
    if (b < 0 || b > PenCount) RaiseError(ErrSubscript, "pen out of range");
    const std::string keyA = PenKey(Pens[static_cast<size_t>(a)], -1);
    const std::string keyB = PenKey(Pens[static_cast<size_t>(b)], -1);
    Undo(*this, undo, 21);
    // Mode 0 swaps the two pens, any other mode moves the uses of a over to b. With five pens, a =
    // 2 and b = 5, the map is 0, 1, 5, 3, 4, 2 for a swap and 0, 1, 5, 3, 4, 5 otherwise. Only the
    // references change; the pen entries keep their data.
    std::vector<int16_t> map = IdentityMap(PenCount);
    map[static_cast<size_t>(a)] = b;
    if (mode == 0) map[static_cast<size_t>(b)] = a;
    MapReferences(*this, map, false);
    for (int32_t i = 1; i <= CharmPlaceCount; ++i) {
        c_Object* p = PlacedObjectAt(i);
        if (!p) continue;
        const int16_t pa = p->ColorLocate(keyA, -1, 1);
        int16_t pb = p->ColorLocate(keyB, -1, 1);
        // In a swap, a placed object that has a but lacks b gets b through PenTransfer and appends
        // it itself. In the other modes such an object is left unchanged, as it is when it lacks
        // a.
        if (mode == 0 && pb == 0 && pa != 0) {
            PenTransfer = Pens[static_cast<size_t>(b)];
            pb = -2;
        }
        if (pa != 0 && pb != 0) p->ColorChangeTwo(mode, pa, pb, 0, 0);
    }
    ColorSort();
    if (redraw != 0) {
        RedrawView(*this);
        ClassSetData(0, 0);
        FlagsSet(*this, 0x4000001);
    }
}

void c_Object::ColorChange(const std::string& makerCode, const std::string& makerName, const std::string& number,
                           const std::string& name, Color colour, int16_t pen, int16_t redraw, int16_t undo) {
    pen = ResolvePen(*this, pen);
    PalEnt& p = PenRef(*this, pen);
    if (makerCode == TrimChar(p.MakerCode[1], true) && name == p.FlossName[1] && number == p.FlossNo[1] &&
        colour == p.Colors[1]) {
        PenChangeDone = 0;
        return;
    }
    // Must come before the pen is overwritten, since PassOnRepeated finds the pens of the placed
    // objects by this old key.
    const std::string key = PenKey(p, -1);
    PenChangeDone = kOn;
    Undo(*this, undo, 4001, pen);
    // Only the first thread is replaced; threads 2 to 4 of a blend stay and go into the derived
    // colours again.
    p.MakerCode[1] = makerCode;
    p.MakerName[1] = makerName;
    p.FlossNo[1] = number;
    p.FlossName[1] = name;
    p.Colors[1] = colour;
    // The fabric pen has its own way of deriving colours, so pen 0 must not go through
    // DeriveColors.
    if (pen == 0) FabricPenColorsSet(p);
    else DeriveColors(p);
    if (makerCode == "ROS") {
        p.SymbolFont = "Arial";
        p.Symbol = FlossSymbolGet(number);
    } else {
        // Keeps the low byte of the symbol code only, so 321 becomes 65; the font stays as it is.
        p.Symbol = static_cast<int16_t>(p.Symbol & 255);
    }
    PassOnRepeated(*this, key, [&](c_Object& o, int16_t found) {
        o.ColorChange(makerCode, makerName, number, name, colour, found, 0, 0);
    });
    if (redraw != 0) {
        RedrawView(*this);
        ClassSetData(kOn, 0);
        FlagsSet(*this, 1);
    }
}

void c_Object::ColorChangeSymbol(const std::string& font, int16_t code, int16_t pen, int16_t redraw, int16_t undo) {
    pen = ResolvePen(*this, pen);
    PalEnt& p = PenRef(*this, pen);
    const std::string key = PenKey(p, -1);
    // The old symbol and font travel in the undo entry itself, so this has to come before they are
    // overwritten. The methods for wish, back stitch style and LHCut below do the same with their
    // old values.
    Undo(*this, undo, 4009, pen, p.Symbol, 0, p.SymbolFont);
    p.SymbolFont = font;
    p.Symbol = code;
    PassOnRepeated(*this, key, [&](c_Object& o, int16_t found) { o.ColorChangeSymbol(font, code, found, 0, 0); });
    if (redraw != 0) {
        RedrawView(*this);
        ClassSetData(kOn, 0);
        FlagsSet(*this, 1);
    }
}

void c_Object::ColorChangeWish(uint8_t bits, int16_t pen, int16_t redraw, int16_t undo) {
    pen = ResolvePen(*this, pen);
    PalEnt& p = PenRef(*this, pen);
    const std::string key = PenKey(p, -1);
    Undo(*this, undo, 4006, pen, p.Wish);
    // Replaces the bits as a whole, unlike the merging of duplicates, which joins the bits of both
    // pens.
    p.Wish = bits;
    PassOnRepeated(*this, key, [&](c_Object& o, int16_t found) { o.ColorChangeWish(bits, found, 0, 0); });
    if (redraw != 0) {
        RedrawView(*this);
        ClassSetData(kOn, 0);
        FlagsSet(*this, 1);
    }
}

void c_Object::ColorChangeBSStyle(uint8_t style, int16_t pen, int16_t redraw, int16_t undo) {
    pen = ResolvePen(*this, pen);
    PalEnt& p = PenRef(*this, pen);
    const std::string key = PenKey(p, -1);
    Undo(*this, undo, 205, pen, p.BSStyle);
    for (int32_t i = 1; i <= BackStitchCount && static_cast<size_t>(i) < BackStitches.size(); ++i) {
        BSRecord& b = BackStitches[static_cast<size_t>(i)];
        // Only stitches that still have the pen's old style follow the change; a stitch styled on
        // its own keeps its style. The low three bits hold the style and the upper five stay:
        // Style 10 is 8 + 2, so going from 2 to 5 gives 13. This has to run before BSStyle is
        // overwritten, as it compares with the old value.
        if (b.Pen == pen && (b.Style & 7) == p.BSStyle) b.Style = static_cast<uint8_t>((b.Style & 248) + (style & 7));
    }
    p.BSStyle = style;
    PassOnRepeated(*this, key, [&](c_Object& o, int16_t found) { o.ColorChangeBSStyle(style, found, 0, 0); });
    if (redraw != 0) {
        RedrawView(*this);
        ClassSetData(kOn, 0);
    }
}

void c_Object::ColorChangeLHCut(uint8_t cut, int16_t pen, int16_t redraw, int16_t undo) {
    pen = ResolvePen(*this, pen);
    PalEnt& p = PenRef(*this, pen);
    const std::string key = PenKey(p, -1);
    Undo(*this, undo, 207, pen, p.LHCut);
    p.LHCut = cut;
    // LHCut has no copy in the stitches, so the pen and its counterparts in the placed objects are
    // all that changes.
    PassOnRepeated(*this, key, [&](c_Object& o, int16_t found) { o.ColorChangeLHCut(cut, found, 0, 0); });
    if (redraw != 0) {
        RedrawView(*this);
        ClassSetData(kOn, 0);
    }
}

void c_Object::ColorBlendPassOn(const std::string& key, const PalEnt& blend) {
    // The caller's own pen is not touched, only those of the placed objects. Each of them gets the
    // whole blend at once, all four threads, and then hands the same old key on to the objects
    // placed on itself.
    PassOnSingle(*this, key, [&](c_Object& o, int16_t found) {
        PalEnt& e = o.Pens[static_cast<size_t>(found)];
        for (int q = 1; q <= 4; ++q) CopyThread(e, q, blend, q);
        DeriveColors(e);
        o.ColorBlendPassOn(key, blend);
    });
}

void c_Object::ColorChangeSubEntry(int16_t position, uint8_t strands, int16_t pen, int16_t undo) {
    pen = ResolvePen(*this, pen);
    if (position < 1 || position > 4) RaiseError(ErrSubscript, "thread position");
    PalEnt& p = PenRef(*this, pen);
    const std::string key = PenKey(p, -1);
    // Position comes before the old strand count and the pen number here, a different order from
    // the entries that begin with the pen.
    Undo(*this, undo, 4004, position, p.Strands[position], pen);
    p.Strands[position] = strands;
    DeriveColors(p);
    PassOnRepeated(*this, key,
                   [&](c_Object& o, int16_t found) { o.ColorChangeSubEntry(position, strands, found, 0); });
    ClassSetData(kOn, 0);
}

void c_Object::ColorRemoveSubEntry(int16_t position, int16_t pen, int16_t undo) {
    pen = ResolvePen(*this, pen);
    if (position < 1 || position > 4) RaiseError(ErrSubscript, "thread position");
    PalEnt& p = PenRef(*this, pen);
    const std::string key = PenKey(p, -1);
    Undo(*this, undo, 4005, position, pen);
    // Closes the gap from the top down, so each thread is read before it is overwritten. Removing
    // thread 1 makes the second thread the main one. Thread 4 would be left double and is cleared.
    for (int q = position; q <= 3; ++q) CopyThread(p, q, p, q + 1);
    ClearThread(p, 4);
    DeriveColors(p);
    PassOnSingle(*this, key, [&](c_Object& o, int16_t found) { o.ColorRemoveSubEntry(position, found, 0); });
    ClassSetData(kOn, 0);
}

// ---------------------------------------------------------------------------
// Removing pens

void c_Object::ColorRenumber(const std::vector<int16_t>& map) {
    // Whether a reference survives is decided by UsedFlag in UsageTable, not by the map, so both
    // must be ready before the call. Pen 0 has to be flagged as used too, otherwise its quarters
    // would lose their marks and its stitches would be dropped.
    auto used = [](int16_t v) {
        return v >= 0 && static_cast<size_t>(v) < UsageTable.size() && UsageTable[static_cast<size_t>(v)].UsedFlag != 0;
    };
    // A used pen outside the map raises an error instead of leaving a wrong number in the content.
    auto mapped = [&map](int16_t v) {
        if (v < 0 || static_cast<size_t>(v) >= map.size()) RaiseError(ErrSubscript, "pen out of range");
        return map[static_cast<size_t>(v)];
    };
    // One mask for each quarter, in the order of the pointers below: 14 clears bit 0 for the top
    // left, 13 bit 1, 11 bit 2 and 7 bit 3. A quarter that loses its pen loses its mark with it.
    static constexpr uint8_t kKeep[4] = {14, 13, 11, 7};
    std::vector<CellRecord>& records = CellRecords.Modify();
    for (size_t r = 1; r < records.size(); ++r) {
        CellRecord& c = records[r];
        int16_t* q[4] = {&c.PenTL, &c.PenTR, &c.PenBL, &c.PenBR};
        for (int k = 0; k < 4; ++k) {
            if (!used(*q[k])) {
                *q[k] = 0;
                c.Marks = static_cast<uint8_t>(c.Marks & kKeep[k]);
            } else {
                *q[k] = mapped(*q[k]);
            }
        }
    }
    auto filterLines = [&](std::vector<BSRecord>& list, int32_t& count) {
        // The new list starts with an empty entry, as the content counts from 1. The count is then
        // set from the list, so the two agree again.
        std::vector<BSRecord> out{BSRecord{}};
        for (int32_t i = 1; i <= count && static_cast<size_t>(i) < list.size(); ++i) {
            BSRecord b = list[static_cast<size_t>(i)];
            if (!used(b.Pen)) continue;
            b.Pen = mapped(b.Pen);
            out.push_back(b);
        }
        list = std::move(out);
        count = static_cast<int32_t>(list.size() - 1);
    };
    auto filterPoints = [&](std::vector<PointRecord>& list, int32_t& count, bool machine) {
        std::vector<PointRecord> out{PointRecord{}};
        bool dropped = false;
        for (int32_t i = 1; i <= count && static_cast<size_t>(i) < list.size(); ++i) {
            PointRecord pt = list[static_cast<size_t>(i)];
            if (!used(pt.Pen)) {
                dropped = true;
                continue;
            }
            pt.Pen = mapped(pt.Pen);
            // A machine stitch after removed points is reached by a jump, so
            // no stitch line is drawn across the gap.
            if (machine && dropped && out.size() > 1 && pt.Flag == 0) pt.Flag = 1;
            dropped = false;
            out.push_back(pt);
        }
        list = std::move(out);
        count = static_cast<int32_t>(list.size() - 1);
    };
    filterLines(BackStitches, BackStitchCount);
    filterPoints(PointRecords, PointCount, false);
    filterPoints(Beads, BeadCount, false);
    filterPoints(EmbStitches, EmbStitchCount, true);
    // Stitches may have gone, so the marked position is held within the new count.
    EmbStitchMarked = std::min(EmbStitchMarked, EmbStitchCount);
}

void c_Object::ColorRemove(int16_t all, int16_t undo, int16_t redraw) {
    PenWindowState w = PenWindowGet();
    // Only a pen of the palette can be removed; the fabric always stays.
    if (all == 0 && (w.CurrentPen < 1 || w.CurrentPen > PenCount)) return;
    // The undo entries are taken before the highlight, the content and the palette change.
    Undo(*this, undo, 10);
    Undo(*this, undo, 20);
    ColorHighlight(0, kOn, 0, 0);
    // Fills UsageTable, which decides below which pens are in use. With all set, every pen without
    // use goes; the fabric is flagged because it has to stay even if nothing refers to it.
    ClassGetUsage(0, 0);
    bool placedUse = false;
    if (all != 0) {
        UsageTable[0].UsedFlag = kOn;
    } else {
        // For a single pen the table is rebuilt so that only the current pen counts as unused.
        // Whether placed objects use it must be read before the table is overwritten.
        placedUse = UsageTable[static_cast<size_t>(w.CurrentPen)].ObjectsUsing > 0;
        UsageTable.assign(static_cast<size_t>(PenCount) + 1, UsageRec{});
        for (auto& u : UsageTable) u.UsedFlag = kOn;
        UsageTable[static_cast<size_t>(w.CurrentPen)].UsedFlag = 0;
    }
    std::vector<int16_t> map(static_cast<size_t>(PenCount) + 1, 0);
    std::vector<PalEnt> kept;
    for (int16_t pen = 0; pen <= PenCount; ++pen) {
        // A pen that placed objects still use stays in the palette, although ColorRenumber takes
        // it out of this object's own stitches.
        const bool stays = UsageTable[static_cast<size_t>(pen)].UsedFlag != 0 || (pen == w.CurrentPen && placedUse);
        if (!stays) continue;
        // The new number is the place in the kept list. Removing pen 2 of four gives the map 0, 1,
        // 0, 2, 3; the 0 for pen 2 isn't read, because ColorRenumber tests the flag first.
        map[static_cast<size_t>(pen)] = static_cast<int16_t>(kept.size());
        kept.push_back(Pens[static_cast<size_t>(pen)]);
    }
    ColorRenumber(map);
    Pens = std::move(kept);
    PenCount = static_cast<int16_t>(Pens.size() - 1);
    // The palette is not left without a pen: black is added when only the fabric remains. ColorAdd
    // changes the window state itself, so w is fetched again before the tool is set.
    if (PenCount == 0) {
        ColorAdd(0, "DMC", "DMC", "310", "Black", Color(0), 47, 0);
        w = PenWindowGet();
        w.CurrentTool = 1;
        PenWindowPut(w);
    }
    PalStripFirst = 0;
    w = PenWindowGet();
    // The current pen may now lie beyond the shorter palette, so it moves to the last pen at most.
    w.CurrentPen = std::min(w.CurrentPen, PenCount);
    PenWindowPut(w);
    ColorSort();
    Undo(*this, undo, 4007, 0, 0, 0, std::string(), 2);
    // Records that differed only by a removed pen can have become equal; the clean-up joins them
    // and drops those without cells.
    ClassContentCleanup(-1);
    if (redraw != 0) RedrawView(*this);
    ClassSetData(0, 0);
    FlagsSet(*this, 1);
}

void c_Object::ColorRemoveUnusedChild() {
    // Charms, whose records have kind 1, keep their palette as it is.
    if (TableRecordRead().Kind == 1) return;
    ClassGetUsage(0, 0);
    // Works like ColorRemove with all set, but without undo, sorting, redraw or a substitute pen,
    // so the palette may shrink to the fabric alone.
    UsageTable[0].UsedFlag = kOn;
    std::vector<int16_t> map(static_cast<size_t>(PenCount) + 1, 0);
    std::vector<PalEnt> kept;
    for (int16_t pen = 0; pen <= PenCount; ++pen) {
        if (UsageTable[static_cast<size_t>(pen)].UsedFlag == 0) continue;
        map[static_cast<size_t>(pen)] = static_cast<int16_t>(kept.size());
        kept.push_back(Pens[static_cast<size_t>(pen)]);
    }
    ColorRenumber(map);
    Pens = std::move(kept);
    PenCount = static_cast<int16_t>(Pens.size() - 1);
    ClassContentCleanup(-1);
}

// ---------------------------------------------------------------------------
// Duplicate colours

int16_t c_Object::ColorFindDup(int16_t pen, int16_t strict, int16_t rebuild) {
    DupList.assign(1, 0);
    // The keys are built once and used again by calls with rebuild 0. Going through the pens this
    // way lists each group once, since DupTaken remembers what was handed out. After a change to
    // the palette the next call has to rebuild.
    if (rebuild != 0) {
        DupTaken.assign(static_cast<size_t>(PenCount) + 1, 0);
        DupKeys.assign(static_cast<size_t>(PenCount) + 1, {});
        for (int16_t i = 1; i <= PenCount; ++i) {
            const PalEnt& p = Pens[static_cast<size_t>(i)];
            // The first key decides about equality, with strict at depth -2 and otherwise at depth
            // 0. The second is at depth -2 in both cases and only serves DupAllSame.
            DupKeys[static_cast<size_t>(i)] = {PenKey(p, strict != 0 ? -2 : 0), PenKey(p, -2)};
        }
    }
    if (pen < 1 || static_cast<size_t>(pen) >= DupKeys.size() || DupTaken.size() != DupKeys.size())
        RaiseError(ErrSubscript, "pen out of range");
    // The asked pen heads the list without a test of DupTaken, so the caller has to pass over pens
    // that an earlier call has already listed.
    DupList[0] = pen;
    DupTaken[static_cast<size_t>(pen)] = kOn;
    DupAllSame = kOn;
    const auto& asked = DupKeys[static_cast<size_t>(pen)];
    for (size_t i = 1; i < DupKeys.size(); ++i) {
        if (DupTaken[i] != 0) continue;
        if (DupKeys[i][0] != asked[0]) continue;
        DupTaken[i] = kOn;
        DupList.push_back(static_cast<int16_t>(i));
        // Pens that match loosely but differ at depth -2 still join the group; the cleared flag
        // tells the caller that they aren't fully alike. In strict mode both keys are the same, so
        // the flag stays set.
        if (DupKeys[i][1] != asked[1]) DupAllSame = 0;
    }
    return DupList.size() > 1 ? kOn : 0;
}

void c_Object::ColorMapDupChild(int16_t from, int16_t to) {
    PalEnt& f = PenRef(*this, from);
    PalEnt& t = PenRef(*this, to);
    std::vector<int16_t> map = IdentityMap(PenCount);
    map[static_cast<size_t>(from)] = to;
    MapReferences(*this, map, false);
    // The surviving pen takes over the tool bits of both. The other pen stays in the palette.
    t.Wish = static_cast<uint8_t>(f.Wish | t.Wish);
}

void c_Object::ColorMapDup(int16_t interactive) {
    if (DupMap.size() < static_cast<size_t>(PenCount) + 1) RaiseError(ErrSubscript, "duplicate map");
    // The whole map is checked before the undo entry and the first change, so a bad entry leaves
    // the object as it was.
    for (int16_t i = 0; i <= PenCount; ++i) {
        const int16_t r = DupMap[static_cast<size_t>(i)];
        if (r < 0 || r > PenCount) RaiseError(ErrSubscript, "duplicate map");
    }
    Undo(*this, interactive, 21);
    // DupMap gives the surviving pen for each pen, and for a pen that stays its own number. It is
    // applied in one step, so it has to name the final survivor directly.
    std::vector<int16_t> map(DupMap.begin(), DupMap.begin() + PenCount + 1);
    MapReferences(*this, map, false);
    for (int16_t i = 1; i <= PenCount; ++i) {
        PalEnt& r = Pens[static_cast<size_t>(map[static_cast<size_t>(i)])];
        // The survivor collects the tool bits of its duplicates: bits 1 and 4 make 5. For a pen
        // mapped to itself nothing changes.
        r.Wish = static_cast<uint8_t>(r.Wish | Pens[static_cast<size_t>(i)].Wish);
    }
    if (CharmPlaceCount > 0) {
        for (int16_t i = 1; i <= PenCount; ++i) {
            const int16_t r = map[static_cast<size_t>(i)];
            if (r == i) continue;
            const std::string keyA = PenKey(Pens[static_cast<size_t>(i)], -2);
            const std::string keyB = PenKey(Pens[static_cast<size_t>(r)], -2);
            const PalEnt survivor = Pens[static_cast<size_t>(r)];
            for (int32_t k = 1; k <= CharmPlaceCount; ++k) {
                c_Object* p = PlacedObjectAt(k);
                if (!p) continue;
                const int16_t a = p->ColorLocate(keyA, -2, 1);
                if (a == 0) continue;
                const int16_t b = p->ColorLocate(keyB, -2, 1);
                // A placed object that has both pens only needs its references moved. One that
                // lacks the survivor has its duplicate rewritten into it, below.
                if (b != 0) {
                    p->ColorMapDupChild(a, b);
                    continue;
                }
                p->ColorChange(survivor.MakerCode[1], survivor.MakerName[1], survivor.FlossNo[1],
                               survivor.FlossName[1], survivor.Colors[1], a, 0, 0);
                // Each removal moves the remaining threads up, so removing thread 2 three times
                // empties places 2 to 4. The survivor's threads are then added with position -1,
                // which fills the free places from 2 on.
                for (int n = 0; n < 3; ++n) p->ColorRemoveSubEntry(2, a, 0);
                for (int q = 2; q <= 4; ++q)
                    if (!survivor.MakerCode[q].empty())
                        p->ColorAddSubEntry(survivor.Kind[q], survivor.MakerCode[q], survivor.MakerName[q],
                                            survivor.FlossNo[q], survivor.FlossName[q], survivor.Colors[q], a, -1,
                                            0, 0);
                p->ColorChangeSymbol(survivor.SymbolFont, survivor.Symbol, a, 0, 0);
            }
        }
    }
    ClassContentCleanup(-1);
    if (interactive != 0) RedrawView(*this);
    ClassSetData(0, 0);
}

// ---------------------------------------------------------------------------
// Normalise, highlight, locate

void c_Object::ColorNormalize() {
    // Cuts each thread colour down to its lower 24 bits, so flags in the top byte don't reach the
    // mixing. The derived colours come after that.
    Pens[0].Colors[1] = Color(Pens[0].Colors[1].value & 0xFFFFFF);
    FabricPenColorsSet(Pens[0]);
    for (int16_t i = 1; i <= PenCount && static_cast<size_t>(i) < Pens.size(); ++i) {
        PalEnt& p = Pens[static_cast<size_t>(i)];
        for (int q = 1; q <= 4; ++q) p.Colors[q] = Color(p.Colors[q].value & 0xFFFFFF);
        p.Colors[0] = PenColor(p);
    }
    PenWindowState w = PenWindowGet();
    // Only the document of the window may correct the current pen; a placed object would judge it
    // by its own palette. Pen 0 counts as out of range here and becomes pen 1.
    if (w.DocumentObject == ObjectId && (w.CurrentPen < 1 || w.CurrentPen > PenCount)) {
        w.CurrentPen = 1;
        PenWindowPut(w);
    }
}

std::string c_Object::HighlightFile() const {
    char hex[8];
    // At least three hex digits, so object 26 gives "01A". Going through uint16_t keeps a negative
    // id to four digits, which fit the buffer.
    std::snprintf(hex, sizeof hex, "%03X", static_cast<unsigned>(static_cast<uint16_t>(ObjectId)));
    return AddBackslash(FolderTemp) + "Palette-" + hex + ".tmp";
}

void c_Object::ColorHighlight(int16_t pen, int16_t redraw, int32_t colour, int16_t style) {
    if (HighlightShownPen == pen) return;
    Color hc;
    // Bit 0x1000000 marks a colour given by the caller, who then also sets the style. Without it
    // the highlight blends towards the fabric colour and the style comes from HighPen.
    if (colour & 0x1000000) {
        hc = Color(static_cast<uint32_t>(colour) & 0xFFFFFF);
    } else {
        hc = ClassGetFabCol();
        style = HighPen;
    }
    std::string key;
    if (pen >= 1 && pen <= PenCount) key = PenKey(Pens[static_cast<size_t>(pen)], -1);
    // Colours are saved only when going from no highlight to one. Later moves start from the saved
    // colours, so HighlightList must not be renewed while a highlight is shown.
    if (pen >= 1 && HighlightShownPen == 0) {
        HighlightList.assign(Pens.begin(), Pens.begin() + PenCount + 1);
        std::string bytes;
        for (int16_t i = 1; i <= PenCount; ++i) {
            const uint32_t v = Pens[static_cast<size_t>(i)].Colors[1].value;
            // Each pen takes four bytes, the lowest first, so 0x00112233 is written as 33 22 11
            // 00. The fabric is left out, which puts pen 1 at the start of the file.
            for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
        }
        std::ofstream f(SysFsPath(HighlightFile()), std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    } else {
        // The true colours are kept in HighlightList; restoring all three
        // shown colours keeps a moved highlight from fading twice.
        for (int16_t i = 1; i <= PenCount && static_cast<size_t>(i) < HighlightList.size(); ++i) {
            PalEnt& p = Pens[static_cast<size_t>(i)];
            const PalEnt& t = HighlightList[static_cast<size_t>(i)];
            p.Colors[-1] = t.Colors[-1];
            p.Colors[0] = t.Colors[0];
            p.Colors[1] = t.Colors[1];
        }
    }
    const int16_t level = (style & 1) == 0 ? 8 : 2;
    for (int16_t i = 1; i <= PenCount; ++i) {
        PalEnt& p = Pens[static_cast<size_t>(i)];
        // Pen 0 ends the highlight: the thread colours have just been restored and the derived
        // ones are computed again from them.
        if (pen == 0) {
            p.Colors[0] = PenColor(p);
            p.Colors[-1] = ContrastColor(p.Colors[0]);
        } else if (i != pen) {
            p.Colors[0] = ColorBlend(hc, p.Colors[0], level, 1);
            p.Colors[1] = ColorBlend(hc, p.Colors[1], level, 1);
            p.Colors[-1] = ColorBlend(hc, p.Colors[-1], level, 1);
        } else if ((style & 1) == 0) {
            p.Colors[0] = Color(255);
            p.Colors[1] = Color(255);
            p.Colors[-1] = Color(0xFFFFFF);
        } else if (ColorDistance(p.Colors[0], hc) < 32) {
            const Color c = ContrastColor(hc);
            p.Colors[0] = ColorBlend(p.Colors[0], c, 4, 1);
            p.Colors[1] = ColorBlend(p.Colors[1], c, 4, 1);
            p.Colors[-1] = ContrastColor(p.Colors[0]);
        }
    }
    HighlightShownPen = pen;
    // Colours put aside by ColorHighlightLift belong to the previous highlight and must not be
    // brought back over the new one.
    HighlightFaded.clear();
    for (int32_t k = 1; k <= CharmPlaceCount; ++k) {
        c_Object* p = PlacedObjectAt(k);
        if (!p) continue;
        int16_t sub = 0;
        if (pen != 0) {
            sub = key.empty() ? 0 : p->ColorLocate(key, -1, 1);
            // 32767 stands for a pen that the placed object doesn't have. No pen in its loop
            // equals it, so all of them fade, and being nonzero it still counts as a shown
            // highlight that a later 0 takes off.
            if (sub == 0) sub = 32767;
        }
        // The colour goes on with its flag bit set, so the placed objects fade towards the same
        // colour as this one and not towards their own fabric.
        p->ColorHighlight(sub, 0, static_cast<int32_t>(hc.value | 0x1000000), HighPen);
    }
    if (redraw != 0) {
        RedrawView(*this);
        PenWindowState w = PenWindowGet();
        w.HighlightedPen = pen;
        PenWindowPut(w);
        ClassSetData(kOn, 0);
        FlagsSet(*this, 1);
    }
}

void c_Object::ColorHighlightLift(bool lift) {
    if (HighlightShownPen == 0) return;
    if (lift) {
        // Lifting and putting back come in pairs. A filled HighlightFaded means the highlight is
        // lifted already, so a second call of the same sort does nothing, here and in the placed
        // objects.
        if (!HighlightFaded.empty()) return;
        HighlightFaded.assign(Pens.size(), {});
        for (size_t i = 0; i < Pens.size(); ++i) {
            // Colour indexes run from -1 to 4 and are stored one place higher, in slots 0 to 5.
            // Putting back overwrites all six, so colour changes made to a pen while the highlight
            // is lifted do not last.
            for (int c = -1; c <= 4; ++c) HighlightFaded[i][static_cast<size_t>(c + 1)] = Pens[i].Colors[c];
            if (i >= 1 && i < HighlightList.size()) Pens[i].Colors = HighlightList[i].Colors;
        }
    } else {
        if (HighlightFaded.empty()) return;
        for (size_t i = 0; i < Pens.size() && i < HighlightFaded.size(); ++i)
            for (int c = -1; c <= 4; ++c) Pens[i].Colors[c] = HighlightFaded[i][static_cast<size_t>(c + 1)];
        HighlightFaded.clear();
    }
    for (int32_t k = 1; k <= CharmPlaceCount; ++k)
        if (c_Object* p = PlacedObjectAt(k)) p->ColorHighlightLift(lift);
}

int16_t c_Object::ColorLocate(const std::string& key, int16_t depth, int16_t firstPen) const {
    // Returns the first pen with this key, or 0 for none. A search from 0 can't tell the fabric
    // from a miss, so callers start at 1. The 32-bit counter can pass the highest pen number
    // without wrapping.
    for (int32_t pen = std::max<int32_t>(firstPen, 0); pen <= PenCount && static_cast<size_t>(pen) < Pens.size(); ++pen)
        if (PenKey(Pens[static_cast<size_t>(pen)], depth) == key) return static_cast<int16_t>(pen);
    return 0;
}

// ---------------------------------------------------------------------------
// Reduce and best fabric colour

bool c_Object::ColorReduce(int16_t wanted) {
    if (wanted < 1 || PenCount < 1) return false;
    if (CellRecords.size() <= static_cast<size_t>(PenCount)) return false;
    // The method needs a plain pattern in which record i is a full cell of pen i. A cell value is
    // then a pen number as well, and merging pens comes down to renumbering the cells. All the
    // tests come before the first change, so false means that the palette and the cells are as
    // before.
    for (int16_t i = 1; i <= PenCount; ++i) {
        const CellRecord& c = CellRecords[static_cast<size_t>(i)];
        if (c.PenTL != i || c.PenTR != i || c.PenBL != i || c.PenBR != i) return false;
    }
    if (!CellGrid.IsSingle())
        for (int16_t v : CellGrid.Cells())
            if (v < 0 || v > PenCount) return false;
    ClassGetUsage(0, 0);
    for (int16_t i = 1; i <= PenCount; ++i)
        if (UsageTable[static_cast<size_t>(i)].QuarterCount <= 0) return false;

    struct Row {
        int16_t Pen;
        float Count;
        int16_t Y, Cb, Cr;
    };
    SortList->Clear();
    for (int16_t i = 1; i <= PenCount; ++i) {
        char key[16];
        // Zeros in front make the text order equal to the number order: 00000090 comes before
        // 00000100, while 90 would come after 100. The rows are meant to run from the least used
        // pen to the most used.
        std::snprintf(key, sizeof key, "%08d", UsageTable[static_cast<size_t>(i)].QuarterCount);
        SortList->AddItem(key, i);
    }
    std::vector<Row> rows(static_cast<size_t>(PenCount) + 1);
    for (int16_t k = 1; k <= PenCount; ++k) {
        const int16_t pen = static_cast<int16_t>(SortList->ItemData(k - 1));
        const Color c = Pens[static_cast<size_t>(pen)].Colors[1];
        rows[static_cast<size_t>(k)] = {pen, static_cast<float>(UsageTable[static_cast<size_t>(pen)].QuarterCount),
                                        ColorComponent(0, c.Red(), c.Green(), c.Blue()),
                                        ColorComponent(1, c.Red(), c.Green(), c.Blue()),
                                        ColorComponent(2, c.Red(), c.Green(), c.Blue())};
    }
    SortList->Clear();
    std::vector<int16_t> m = IdentityMap(PenCount);
    // With 10 pens and 6 wanted, rows 1 to 4 are each merged into one of rows 5 to 10. If no fewer
    // pens are wanted than exist, the loop doesn't run. As wanted is at least 1, there is always a
    // row to merge into.
    const int32_t merged = PenCount - wanted;
    for (int32_t k = 1; k <= merged; ++k) {
        Row& a = rows[static_cast<size_t>(k)];
        int32_t best = 0;
        int32_t bestDist = 0;
        for (int32_t j = merged + 1; j <= PenCount; ++j) {
            const Row& b = rows[static_cast<size_t>(j)];
            const double d = std::pow(double(b.Y) - a.Y, 2) + std::pow(double(b.Cb) - a.Cb, 2) +
                             std::pow(double(b.Cr) - a.Cr, 2);
            const int32_t di = CLng(d);
            // The squared distance is enough for finding the nearest row. On a tie the earlier row
            // stays, and testing best for 0 lets the first candidate in without a starting
            // distance.
            if (best == 0 || di < bestDist) {
                best = j;
                bestDist = di;
            }
        }
        Row& b = rows[static_cast<size_t>(best)];
        // One step is enough, because a target row is never merged away itself.
        m[static_cast<size_t>(a.Pen)] = b.Pen;
        const int32_t n = CLng(double(a.Count) + double(b.Count));
        auto mix = [&](int16_t x, int16_t y) {
            // The mean is weighted by use. A Y of 100 with count 10 and a Y of 60 with count 30
            // give 2800 / 40 = 70; the 0.5 rounds to the nearest whole number. Count of b must
            // stay unchanged until all three parts are mixed.
            return static_cast<int16_t>(VbInt((double(x) * a.Count + double(y) * b.Count) / n + 0.5));
        };
        b.Y = mix(a.Y, b.Y);
        b.Cb = mix(a.Cb, b.Cb);
        b.Cr = mix(a.Cr, b.Cr);
        b.Count = static_cast<float>(n);
        PalEnt& p = Pens[static_cast<size_t>(b.Pen)];
        // The mixed colour usually has no thread of its own, so number and name are made from the
        // colour. Later rows already compare themselves with this new mix.
        const Color c = ColorFromYCbCr(b.Y, b.Cb, b.Cr, 0);
        p.Colors[1] = c;
        char number[8];
        std::snprintf(number, sizeof number, "%06X", static_cast<unsigned>(c.value & 0xFFFFFF));
        p.FlossNo[1] = number;
        p.FlossName[1] = "(R=" + std::to_string(c.Red()) + ", G=" + std::to_string(c.Green()) +
                         ", B=" + std::to_string(c.Blue()) + ")";
        DeriveColors(p);
    }
    if (!CellGrid.IsSingle())
        for (int16_t& v : GridCells(CellGrid)) v = m[static_cast<size_t>(v)];
    // The merged pens no longer occur in any cell, so they count as unused and are taken out here,
    // together with the renumbering that this needs.
    ColorRemove(kOn, 0, 0);
    return true;
}

Color c_Object::ColorBestBack() {
    const Color fabric = ClassGetFabCol();
    if (PenCount == 0) return fabric;
    ClassGetUsage(0, 0);
    int64_t w = 0, r = 0, g = 0, b = 0;
    for (int16_t i = 1; i <= PenCount; ++i) {
        const UsageRec& u = UsageTable[static_cast<size_t>(i)];
        // Each pen weighs as much as the thread length it takes in all stitch types together. The
        // sums are 64 bits wide, as length times colour could outgrow 32 bits.
        const int64_t wi = CLng(double(u.CrossLength) + u.BackLength + u.KnotLength + u.BeadLength + u.EmbLength);
        const Color c = Pens[static_cast<size_t>(i)].Colors[1];
        w += wi;
        r += wi * c.Red();
        g += wi * c.Green();
        b += wi * c.Blue();
    }
    // Without any stitches there is no mean to take and the division would be by zero, so the
    // present fabric colour is proposed.
    if (w == 0) return fabric;
    auto part = [w](int64_t sum) {
        // The proposal is the inverse of the mean colour. Red 200 with weight 100 and red 40 with
        // weight 300 give a mean of 80 and so a fabric red of 175. The mean stays within 0 to 255,
        // so the result fits the byte.
        return static_cast<uint8_t>(std::nearbyint(255.0 - double(sum) / double(w)));
    };
    return RGB(part(r), part(g), part(b));
}

} // namespace tme
