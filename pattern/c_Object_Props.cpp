// Properties, view settings and predicates of the pattern object: small
// reads and writes of its settings, the display values of a pen, and the
// questions the menus, toolbars and drawing code ask before they act.
#include "pattern/c_Object.h"
#include "pattern/b_PatternDefinition.h"

#include <limits>

#include "core/b_Colors.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_PatternNotice.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"

namespace tme {

namespace {

// Minus one has all bits set in an int16_t, so a bitwise not of it gives 0. Callers must test
// these answers for nonzero and not compare them with 1.
constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;
int16_t Flag(bool b) { return b ? kTrue : kFalse; }

// Refuses a value the field cannot hold instead of cutting it down. For uint8_t, 255 passes while
// 256 and -1 raise ErrOverflow. The limits are widened to int32_t, so the comparison is made in
// signed 32 bits.
template <typename T>
T FitItem(int32_t value) {
    if (value < static_cast<int32_t>(std::numeric_limits<T>::min()) ||
        value > static_cast<int32_t>(std::numeric_limits<T>::max()))
        RaiseError(ErrOverflow, "value does not fit the repeat item");
    return static_cast<T>(value);
}

} // namespace

// ---------------------------------------------------------------------------
// Properties

void c_Object::ClassLoadTime(int32_t milliseconds) { LoadTime = milliseconds; }
uint8_t c_Object::ClassOrigin() const { return Origin; }
void c_Object::ClassOrigin(uint8_t value) { Origin = value; }

// The item numbers are shared with the setter and with ClassGetRepeat, which takes the motif size
// from items 5 and 6. Renumbering one means changing all three. An unknown item reads as 0.
int32_t c_Object::ClassRepeat(int16_t item) const {
    switch (item) {
    case 1: return Repeat.CopiesX;
    case 2: return Repeat.GapX;
    case 3: return Repeat.CopiesY;
    case 4: return Repeat.GapY;
    case 5: return Repeat.MotifWidth;
    case 6: return Repeat.MotifHeight;
    case 7: return Repeat.MotifBackStitches;
    case 8: return Repeat.MotifKnots;
    case 9: return Repeat.MotifBeads;
    case 10: return Repeat.MirrorMode;
    default: return 0;
    }
}

// Stores the setting alone and does not lay out the copies again; ObjectRepeat does that. Copies
// and mirror mode are bytes, so 300 copies raise before the field is touched. The three motif
// counts are stored unchecked, and ObjectRepeat tests them against the lists when it uses them. An
// unknown item is ignored.
void c_Object::ClassRepeat(int16_t item, int32_t value) {
    switch (item) {
    case 1: Repeat.CopiesX = FitItem<uint8_t>(value); break;
    case 2: Repeat.GapX = FitItem<int16_t>(value); break;
    case 3: Repeat.CopiesY = FitItem<uint8_t>(value); break;
    case 4: Repeat.GapY = FitItem<int16_t>(value); break;
    case 5: Repeat.MotifWidth = FitItem<int16_t>(value); break;
    case 6: Repeat.MotifHeight = FitItem<int16_t>(value); break;
    case 7: Repeat.MotifBackStitches = value; break;
    case 8: Repeat.MotifKnots = value; break;
    case 9: Repeat.MotifBeads = value; break;
    case 10: Repeat.MirrorMode = FitItem<uint8_t>(value); break;
    default: break;
    }
}

int16_t c_Object::ClassHigh() const { return HighPen; }
void c_Object::ClassHigh(int16_t value) { HighPen = value; }
int16_t c_Object::ClassCover() const { return Cover; }
void c_Object::ClassCover(int16_t value) { Cover = value; }

float c_Object::ClassPicZoom(int16_t item) const {
    if (item < 0 || item > 2) RaiseError(ErrSubscript, "picture zoom item");
    return PicZoom[static_cast<size_t>(item)];
}

void c_Object::ClassPicZoom(int16_t item, float value) {
    if (item < 0 || item > 2) RaiseError(ErrSubscript, "picture zoom item");
    PicZoom[static_cast<size_t>(item)] = value;
}

int16_t c_Object::ClassPicDpi() const { return PicDpi; }

int32_t c_Object::ClassKeyPos(int16_t item) const {
    // The sign is tested first because a negative item cast to size_t would become a huge index.
    if (item < 0 || static_cast<size_t>(item) >= KeyPositions.size()) RaiseError(ErrSubscript, "key position");
    return KeyPositions[static_cast<size_t>(item)];
}

int16_t c_Object::ClassGetSortID(int16_t pen, int16_t key) const {
    // Both indexes are checked before SortOrdersFill, so a bad key never reaches it. Pen 0 is
    // accepted, and the upper limit for pens is the size of SortIds, not PenCount.
    if (key < 0 || key > 10 || pen < 0 || static_cast<size_t>(pen) >= SortIds.size())
        RaiseError(ErrSubscript, "sort key");
    // The fill for this key has to run before the lookup below.
    SortOrdersFill(key);
    return SortIds[static_cast<size_t>(pen)][static_cast<size_t>(key)];
}

int16_t c_Object::ClassSize(int16_t item) const {
    if (item == 1) return Width;
    if (item == 2) return Height;
    // Leaving here for unknown items keeps them from raising when nothing is selected, and lets
    // the default case below stand for item 6 alone.
    if (item < 3 || item > 6) return 0;
    ObjectTableRecord sel;
    // Items 3 to 6 describe the selection and not this object, so without a readable record in
    // slot SelObject there is no answer to give.
    if (!ObjectRecordRead(SelObject, sel))
        RaiseError(ErrSubscript, "no floating selection");
    switch (item) {
    case 3: return sel.SizeW;
    case 4: return sel.SizeH;
    case 5: return sel.PosX;
    default: return sel.PosY;
    }
}

float c_Object::ClassAspectRatio() const {
    // Only the two divisors are tested; a zero FabricX or Height simply gives 0.
    if (FabricY == 0 || Width == 0) RaiseError(ErrDivisionByZero, "division by zero");
    // The casts come before the divisions, as whole numbers would lose the fraction. With FabricX
    // 14, FabricY 16, Width 100 and Height 50 the result is 0.875 x 0.5 = 0.4375.
    return (static_cast<float>(FabricX) / static_cast<float>(FabricY)) *
           (static_cast<float>(Height) / static_cast<float>(Width));
}

int32_t c_Object::ClassWorkspace(int16_t item) const {
    if (item != 1 && item != 2) return 0;
    QWidget* w = ViewPicture[0].data();
    if (!w) return 0;
    if (auto* box = qobject_cast<PictureBox*>(w)) return CLng(item == 1 ? box->Width() : box->Height());
    // A plain widget measures in pixels, so its size is converted to twips: at 15 twips per pixel,
    // 800 pixels give 12000. A PictureBox is asked for its own measure instead.
    return CLng(item == 1 ? w->width() * TwipsPerPixelX : w->height() * TwipsPerPixelY);
}

c_Object::PenDisplayValue c_Object::ClassPenColor(int16_t pen, int16_t item) const {
    PenDisplayValue v;
    // Pen 0 and pens beyond the list do not raise; they fall through to the neutral values at the
    // end. Both PenCount and the real size of Pens limit the index.
    if (pen >= 1 && pen <= PenCount && static_cast<size_t>(pen) < Pens.size()) {
        const PalEnt& p = Pens[static_cast<size_t>(pen)];
        // The mono view replaces items 0 to 2 only. The symbol and its font still come from the
        // pen.
        const bool mono = CfgDispStyl == 3;   // the black-and-white symbol view
        switch (item) {
        case 0: v.HasValue = true; v.Number = mono ? 0xFFFFFF : p.Colors[0].ToLong(); break;
        case 1: v.HasValue = true; v.Number = mono ? 0xC0C0C0 : ColorShade(p.Colors[0], 2).ToLong(); break;
        case 2: v.HasValue = true; v.Number = mono ? 0 : p.Colors[-1].ToLong(); break;
        case 3: v.HasValue = true; v.Number = p.Symbol; break;
        case 4:
            v.HasValue = true;
            // The symbol view with pen numbers draws them in Arial.
            v.Text = PenNumbersShown() ? std::string("Arial") : p.SymbolFont;
            break;
        default: break;
        }
        return v;
    }
    switch (item) {
    case 0: v.HasValue = true; v.Number = 0x808080; break;
    case 1: v.HasValue = true; v.Number = 0x404040; break;
    case 2: v.HasValue = true; v.Number = 0; break;
    case 3: v.HasValue = true; v.Number = 0; break;
    case 4: v.HasValue = true; v.Text = CfgSymbFont; break;
    default: break;
    }
    return v;
}

int32_t c_Object::ClassGetRepeat(int16_t item) const {
    // The answers come from the object in slot EditObject, not from this one; with none there,
    // each item reads as 0.
    const c_Object* motif = ObjectAtSlot(EditObject);
    if (!motif) return 0;
    if (item >= 1 && item <= 10) return motif->ClassRepeat(item);
    // Items 101 and 102 give the lowest gap across and down. A motif 10 wide without cells allows
    // 1 - 10 = -9, so copies step by one cell; this is the same limit ObjectRepeat enforces. A
    // motif with cells gets 0, which keeps its copies from overlapping.
    if (item == 101) return motif->ClassHasCS(0) ? 0 : 1 - motif->ClassRepeat(5);
    if (item == 102) return motif->ClassHasCS(0) ? 0 : 1 - motif->ClassRepeat(6);
    return 0;
}

int16_t c_Object::ClassSingleCol() const {
    // Entry 0 of Pens is not the pen meant here: the single pen is entry 1, so the list needs at
    // least two entries.
    if (PenCount != 1 || Pens.size() < 2) return kFalse;
    ObjectWindowRecord win;
    if (!WindowRecordRead(win)) return kFalse;
    const int16_t pen = win.View.CurrentPen;
    // The qualified tme::PenCount and tme::Pens are the namespace's own list, which the window's
    // current pen indexes. The unqualified names are this object's members. Dropping the qualifier
    // would compare the object with itself.
    if (pen < 0 || pen > tme::PenCount || static_cast<size_t>(pen) >= tme::Pens.size()) return kFalse;
    return Flag(Pens[1].Kind[1] == tme::Pens[static_cast<size_t>(pen)].Kind[1]);
}

int16_t c_Object::ClassIsSel() const {
    // The order of the tests sets the priority: a hot item (-1) hides an edited object (2 for Kind
    // 0, 3 for Kind 1), which hides a selection (1). An edited object with an unreadable record or
    // another kind gives 0 even when a selection exists.
    if (HotItem != 0) return -1;
    if (EditObject != 0) {
        ObjectTableRecord record;
        if (!ObjectRecordRead(EditObject, record)) return 0;
        return record.Kind == 0 ? 2 : record.Kind == 1 ? 3 : 0;
    }
    return SelObject != 0 ? 1 : 0;
}

namespace {

// The object floating over o that the tool and colour questions pass on to:
// the selection (1) or the object (2, 3); none for itself or a free slot.
const c_Object* FloatingOf(const c_Object& o, int16_t sel) {
    // The codes are those of ClassIsSel. Its -1 and 0 both lead to slot 0, which is not looked up.
    const int16_t slot = sel == 1 ? o.SelObject : sel >= 2 ? o.EditObject : 0;
    const c_Object* f = slot != 0 ? c_Object::ObjectAtSlot(slot) : nullptr;
    return f == &o ? nullptr : f;
}

} // namespace

int16_t c_Object::ToolbarMode() const {
    // Floating objects nest only a few levels; the bound keeps a damaged
    // chain of links from recursing without end.
    const c_Object* o = this;
    // Follows the floating objects inward until one has nothing floating over it, and answers with
    // that one's tool. A hot item at any level reached, or a link that leads nowhere, gives 0.
    for (int depth = 0; depth < 64; ++depth) {
        const int16_t sel = o->ClassIsSel();
        if (sel < 0) return 0;
        if (sel == 0) return o->ObjectTool;
        const c_Object* next = FloatingOf(*o, sel);
        if (!next) return 0;
        o = next;
    }
    return 0;
}

int16_t c_Object::ClassSingleColSel() const {
    const int16_t sel = ClassIsSel();
    // Code 3, an edited object of Kind 1, is left out on purpose of the test. Unlike ToolbarMode
    // this looks one level down only.
    if (sel != 1 && sel != 2) return kFalse;
    const c_Object* f = FloatingOf(*this, sel);
    return f ? f->ClassSingleCol() : kFalse;
}

// ---------------------------------------------------------------------------
// Stitch kinds of the pens

std::vector<uint8_t> c_Object::PenStitchKindsAll() const {
    // The result is indexed by pen number, with entry 0 included. Each entry adds up bits: 1
    // cells, 2 back stitches, 4 points, 8 beads, 16 embroidery stitches. A pen used in a cell and
    // on a bead has 1 + 8 = 9. Callers mask these bits, so their values must not change.
    const size_t pens = PenCount >= 0 ? static_cast<size_t>(PenCount) + 1 : 1;
    std::vector<uint8_t> kinds(pens, 0);
    auto mark = [&](int16_t pen, uint8_t bit) {
        // Records may name a pen outside the list; such a pen is skipped rather than written past
        // the end.
        if (pen >= 0 && static_cast<size_t>(pen) < pens) kinds[static_cast<size_t>(pen)] |= bit;
    };
    // Cells: the pens of the records that some cell uses.
    std::vector<char> used(CellRecords.size(), 0);
    // The grid is scanned once to find the records in use, then each of those is marked once,
    // however many cells share it. A record that no cell refers to adds nothing.
    if (!CellGrid.IsSingle())
        for (int16_t c : CellGrid.Cells())
            if (c >= 0 && static_cast<size_t>(c) < used.size()) used[static_cast<size_t>(c)] = 1;
    for (size_t i = 0; i < CellRecords.size(); ++i) {
        if (!used[i]) continue;
        const CellRecord& r = CellRecords[i];
        mark(r.PenTL, 1);
        mark(r.PenTR, 1);
        mark(r.PenBL, 1);
        mark(r.PenBR, 1);
    }
    // The stitch lists count from 1, so entry 0 is not read. The size test ends the loop if a
    // count runs ahead of its list.
    for (int32_t i = 1; i <= BackStitchCount && static_cast<size_t>(i) < BackStitches.size(); ++i)
        mark(BackStitches[static_cast<size_t>(i)].Pen, 2);
    for (int32_t i = 1; i <= PointCount && static_cast<size_t>(i) < PointRecords.size(); ++i)
        mark(PointRecords[static_cast<size_t>(i)].Pen, 4);
    for (int32_t i = 1; i <= BeadCount && static_cast<size_t>(i) < Beads.size(); ++i)
        mark(Beads[static_cast<size_t>(i)].Pen, 8);
    for (int32_t i = 1; i <= EmbStitchCount && static_cast<size_t>(i) < EmbStitches.size(); ++i)
        mark(EmbStitches[static_cast<size_t>(i)].Pen, 16);
    return kinds;
}

uint8_t c_Object::PenStitchKinds(int16_t pen) const {
    // Each call scans the whole content. To ask about several pens, call PenStitchKindsAll once
    // and keep the table.
    const std::vector<uint8_t> kinds = PenStitchKindsAll();
    if (pen < 0 || static_cast<size_t>(pen) >= kinds.size()) return 0;
    return kinds[static_cast<size_t>(pen)];
}

// ---------------------------------------------------------------------------
// Predicates

int16_t c_Object::ClassIsTyp(int16_t code) const {
    // Only the kinds of the window read its record (without its texts).
    ObjectWindowKind win;
    // This call fills win, so it must stand to the left of the && in the cases below; otherwise
    // they would test a record not yet read.
    const auto hasWindow = [&] { return OwnerWindow >= 1 && WindowObjectKindRead(OwnerWindow, win); };
    switch (code) {
    case -1:
        // The highest rank is tested first: family 2 gives 3, family 1 gives 2, and embroidery
        // content counts only when neither family matches.
        if (ClassIsTyp(5)) return 3;
        if (ClassIsTyp(4)) return 2;
        if (ClassIsTyp(0)) return 1;
        return 0;
    case 0: return Flag(ClassIsTyp(1) || ClassIsTyp(2));
    case 1: return Flag(EmbStitchCount > 0);
    case 2: return Flag(ClassIsTyp(7) || EmbRunCount > 0);
    case 3: return Flag(hasWindow() && win.GlyphWidth > 0);
    case 4: return Flag(hasWindow() && win.PatternFamily == 1);
    case 5: return Flag(hasWindow() && win.PatternFamily == 2);
    case 6: return Flag(ClassIsTyp(4) || ClassIsTyp(5));
    case 7: return Flag(hasWindow() && win.HasQuiltEditor);
    default: return 0;
    }
}

int16_t c_Object::ClassHasATT(int16_t mode) const {
    // Mode 0 asks a yes or no question and gets -1 or 0; other modes get the count itself.
    if (mode == 0) return Flag(AttachmentCount >= 1);
    return AttachmentCount;
}

int16_t c_Object::ClassHasCS(int16_t includePlaced) const {
    if (!CellGrid.IsSingle())
        for (int16_t c : CellGrid.Cells())
            if (c != 0) return kTrue;
    // Placed objects are asked with 0, so the search goes one level deep and cannot circle through
    // objects that place each other. ClassHasBS and ClassHasBD follow the same rule.
    if (includePlaced == 0) return kFalse;
    for (int32_t i = 1; i <= CharmPlaceCount; ++i) {
        const c_Object* placed = PlacedObjectAt(i);
        if (placed && placed->ClassHasCS(0)) return kTrue;
    }
    return kFalse;
}

int16_t c_Object::ClassHasBS(int16_t includePlaced) const {
    if (BackStitchCount >= 1) return kTrue;
    if (includePlaced == 0) return kFalse;
    for (int32_t i = 1; i <= CharmPlaceCount; ++i) {
        const c_Object* placed = PlacedObjectAt(i);
        if (placed && placed->ClassHasBS(0)) return kTrue;
    }
    return kFalse;
}

int16_t c_Object::ClassHasBD(int16_t includePlaced) const {
    if (BeadCount >= 1) return kTrue;
    if (includePlaced == 0) return kFalse;
    for (int32_t i = 1; i <= CharmPlaceCount; ++i) {
        const c_Object* placed = PlacedObjectAt(i);
        if (placed && placed->ClassHasBD(0)) return kTrue;
    }
    return kFalse;
}

int16_t c_Object::ClassIsBis(int16_t code) const {
    if (code == 0) return Flag(SourceFlag == 0);
    if (code == 1) return Flag(Width == Height);
    return kFalse;
}

int16_t c_Object::ClassIsSrc(int16_t clear) {
    // Zero only reads the flag. Any other argument resets both source fields and returns 0, so the
    // old value must be read beforehand.
    if (clear == 0) return SourceFlag;
    SourceFlag = 0;
    PatFromPicture = 0;
    return kFalse;
}

int16_t c_Object::ClassIsSpeSavable() const {
    const std::vector<uint8_t> kinds = PenStitchKindsAll();
    int used = 0;
    for (size_t i = 1; i < kinds.size(); ++i)
        if (kinds[i] & 7) ++used;
    return Flag(used == 1 && Width <= 15 && Height <= 15);
}

int16_t c_Object::ClassIsSpe1stPen() const {
    const std::vector<uint8_t> kinds = PenStitchKindsAll();
    for (size_t i = 1; i < kinds.size(); ++i)
        if (kinds[i] & 7) return static_cast<int16_t>(i);
    return 0;
}

int16_t c_Object::ClassIsMotSavable() const {
    return Flag(ClassIsObjMakable() && Width <= 100 && Height <= 100);
}

int16_t c_Object::ClassIsObjMakable() const {
    const std::vector<uint8_t> kinds = PenStitchKindsAll();
    for (size_t i = 1; i < kinds.size(); ++i)
        if (kinds[i] & 15) return kTrue;
    return kFalse;
}

int16_t c_Object::ClassIsChaEditable(int16_t item, int16_t elementType, int16_t startIndex) const {
    const int32_t last = std::min<int32_t>(CharmElementCount, static_cast<int32_t>(CharmElements.size()) - 1);
    auto element = [&](int32_t i) -> const CharmElement& { return CharmElements[static_cast<size_t>(i)]; };
    auto findStyle1 = [&]() -> int16_t {
        for (int32_t i = 1; i <= last; ++i)
            if (element(i).Style & 1) return static_cast<int16_t>(i);
        return 0;
    };
    auto findPicture = [&]() -> int16_t {
        for (int32_t i = 1; i <= last; ++i)
            if (element(i).Kind == 13) return static_cast<int16_t>(i);
        return 0;
    };
    switch (item) {
    case 1: return findStyle1();
    case 2: { const int16_t i = findStyle1(); return i ? Flag(element(i).Style & 2) : 0; }
    case 3: { const int16_t i = findStyle1(); return i ? Flag(element(i).Style & 4) : 0; }
    case 4: return findPicture();
    case 5: { const int16_t i = findPicture(); return i ? static_cast<int16_t>((element(i).Style >> 3) & 7) : 0; }
    case 6: {
        const int16_t i = findPicture();
        if (!i) return 0;
        return static_cast<int16_t>(((element(i).Style >> 6) & 3) + ((element(i).PicBits2 & 16) ? 4 : 0));
    }
    case 7:
        for (int32_t i = std::max<int32_t>(startIndex, 1); i <= last; ++i)
            if (element(i).Kind == elementType) return static_cast<int16_t>(i);
        return 0;
    case 8: { const int16_t i = findPicture(); return i ? static_cast<int16_t>((element(i).Flags >> 4) & 15) : 0; }
    case 9: { const int16_t i = findPicture(); return i ? static_cast<int16_t>(element(i).PicBits & 7) : 0; }
    case 10: { const int16_t i = findPicture(); return i ? static_cast<int16_t>((element(i).PicBits >> 6) & 3) : 0; }
    default: return 0;
    }
}

uint8_t c_Object::ClassGetCharmFlags(int16_t code) const {
    if (code < 1 || code > 9) return 0;
    const int16_t i = ClassIsChaEditable(code == 1 ? 1 : 4, 0, 0);
    if (i < 1 || static_cast<size_t>(i) >= CharmElements.size()) return 0;
    const CharmElement& e = CharmElements[static_cast<size_t>(i)];
    switch (code) {
    case 1: return e.Style;
    case 2: return static_cast<uint8_t>(e.Style & 56);
    case 3: return static_cast<uint8_t>((e.Style >> 6) + ((e.PicBits2 & 16) ? 4 : 0));
    case 4: return static_cast<uint8_t>(e.Flags & 240);
    case 5: return static_cast<uint8_t>(e.PicBits & 7);
    case 6: return static_cast<uint8_t>(e.PicBits & 56);
    case 7: return static_cast<uint8_t>(e.PicBits & 192);
    case 8: return static_cast<uint8_t>(e.PicBits2 & 3);
    default: return static_cast<uint8_t>(e.PicBits2 & 12);
    }
}

int16_t c_Object::ClassHasFlaggedCharm() const {
    bool flagged = false;
    for (int32_t k = 1; k <= CharmPlaceCount; ++k) {
        const c_Object* placed = PlacedObjectAt(k);
        if (!placed || placed->ClassIsChaEditable(4, 0, 0) == 0) continue;
        ObjectTableRecord record;
        const int16_t slot = CharmPlacements[static_cast<size_t>(k)].Slot;
        if (!ObjectRecordRead(slot, record) || record.Kind != 1) continue;
        flagged = flagged || placed->ClassGetCharmFlags(7) > 0;
    }
    return Flag(flagged);
}

int16_t c_Object::ClassIsCopyable() const {
    if (SelObject >= 1) return 1;
    if (EditObject >= 1) return 2;
    return 0;
}

int16_t c_Object::ClassIsWorking() const { return Working; }

int16_t c_Object::ClassIsSlow() const { return Flag(SlowDraw[0] > 0); }

void c_Object::ClassSlowRedraw(int16_t mode, int16_t step, const std::vector<std::array<int32_t, 5>>& rows,
                               int32_t value) {
    SlowDraw = {mode, step};
    if (QWidget* indicator = SlowIndicator[0].data()) {
        const int top = static_cast<int>(CLng(825.0 / TwipsPerPixelY));
        indicator->move(indicator->x(), top);
        indicator->setVisible(mode > 0);
        std::vector<std::array<int32_t, 2>> slow(std::max<size_t>(rows.size(), 1));
        for (size_t i = 1; i < rows.size(); ++i)
            slow[i] = {rows[i][4], CheckedAdd(rows[i][0], rows[i][1])};
        SlowRows = std::move(slow);
        SlowValue = value;
    }
    if (mode != 0) PatternTell(*this, kChangedPattern);
}

void c_Object::ClassSetSymSel(int16_t value) {
    SymSel = value;
    SymAxis = -1.0f;
    SymPreviewPos[0] = -1.0f;
}

bool c_Object::LineKind50Exists() const {
    for (int32_t i = 1; i <= LineRecordCount && static_cast<size_t>(i) < LineRecords.size(); ++i) {
        const uint8_t k = LineRecords[static_cast<size_t>(i)].Style;
        if (k == 50 || k == 51) return true;
    }
    return false;
}

bool c_Object::LineKind1Exists() const {
    for (int32_t i = 1; i <= LineRecordCount && static_cast<size_t>(i) < LineRecords.size(); ++i) {
        const uint8_t k = LineRecords[static_cast<size_t>(i)].Style;
        if (k == 1 || k == 2) return true;
    }
    return false;
}

} // namespace tme
