// The pattern object: operations on its stitches by kind. Partial stitches
// made full, the back-stitch clean-up passes, the drawing order of back
// stitches, full crosses turned into beads and the hand-over of a pen to
// another object.
#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "core/b_Dialogs.h"
#include "core/c_Lang.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PaletteMatch.h"
#include "pattern/b_PatternNotice.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// Edits a pattern object's stitches in bulk, in lists counted from 1. The back-stitch passes and
// the change from crosses to beads follow one course: undo is saved, a repeat is taken back to its
// motif, the motif is edited, placed objects run the same method with undo and redraw off, and the
// repeat is laid out again. Checks that refuse the work come before the undo step, so a refusal
// leaves the stitches as they were. Pens pass between objects through PenTransfer, which must be
// filled before ClassXFerPalEnt is called.
void StitchOpsRedraw(c_Object& o) {
    PatternTell(o, kChangedPattern);
}

// Copies in one direction are enough: CopiesX 0 with CopiesY 2 counts as a repeat.
bool StitchOpsRepeated(const RepeatSet& r) { return r.CopiesX > 0 || r.CopiesY > 0; }

// Lays a repeat taken back out again with the settings it had.
void StitchOpsRepeatAgain(c_Object& o, const RepeatSet& r) {
    o.ObjectRepeat(r.CopiesX, r.CopiesY, r.GapX, r.GapY, r.MirrorMode);
}

// Closes the floating progress message however the clean-up ends.
struct StitchOpsProgress {
    // Stays false in the nested runs for placed objects, which show no message, so their
    // destructors leave the outer run's message open.
    bool shown = false;
    void Show(const std::string& text) {
        FloatMsgShow(1, text, 0, -1);
        shown = true;
    }
    ~StitchOpsProgress() {
        if (!shown) return;
        // The destructor may run while another exception is unwinding, and one leaving it would
        // end the program.
        try {
            FloatMsgShow(0, std::string());
        } catch (...) {
        }
    }
};

// The pen of every full cross (four equal quarters, not 0) among the cell
// records 1..n, in the order the records first name them.
std::vector<int16_t> StitchOpsCrossPens(const c_Object& o) {
    // The set filters duplicates while the vector keeps the order: crosses of pens 5, 3, 5 give
    // {5, 3}.
    std::vector<int16_t> pens;
    std::set<int16_t> seen;
    for (size_t i = 1; i < o.CellRecords.size(); ++i) {
        const CellRecord& c = o.CellRecords[i];
        if (c.PenTL == 0 || c.PenTL != c.PenTR || c.PenTL != c.PenBL || c.PenTL != c.PenBR) continue;
        if (seen.insert(c.PenTL).second) pens.push_back(c.PenTL);
    }
    return pens;
}

// What ClassChangeCStoBD needs room for in this object and every object
// placed in it; refuses (RuntimeError) before anything changes.
void StitchOpsBeadRoomCheck(const c_Object& o) {
    // An object without pens needs no room itself, but the objects placed in it are still checked
    // below.
    if (o.PenCount > 0) {
        const std::vector<int16_t> pens = StitchOpsCrossPens(o);
        for (int16_t p : pens)
            if (p < 1 || p > o.PenCount || static_cast<size_t>(p) >= o.Pens.size())
                RaiseError(ErrSubscript, "a cell record names a pen that is not in the palette");
        if (static_cast<int32_t>(o.PenCount) + static_cast<int32_t>(pens.size()) > kPensMax)
            RaiseError(ErrOverflow, "the bead pens would not fit into the palette");
        // A bead lies at 2x - 1, 2y - 1 in half cells.
        if (2 * int32_t(o.Width) - 1 > std::numeric_limits<int16_t>::max() ||
            2 * int32_t(o.Height) - 1 > std::numeric_limits<int16_t>::max())
            RaiseError(ErrOverflow, "the pattern is too large for bead positions");
        // Takes the worst case, a bead in each cell, instead of counting crosses; 64 bits keep the
        // product from overflowing.
        const int64_t cells = int64_t(std::max<int16_t>(o.Width, 0)) * std::max<int16_t>(o.Height, 0);
        if (int64_t(o.BeadCount) + cells > std::numeric_limits<int32_t>::max())
            RaiseError(ErrOverflow, "too many beads");
    }
    for (int32_t i = 1; i <= o.CharmPlaceCount; ++i)
        if (const c_Object* placed = o.PlacedObjectAt(i)) StitchOpsBeadRoomCheck(*placed);
}

} // namespace

// ---------------------------------------------------------------------------
// Full stitches from partial ones

void c_Object::ClassRemFrcStc() {
    // Fills each record with the pen that holds most of its quarters. Quarters 3, 5, 5, 0 become
    // four times 5; on a tie the pen met first wins, in the order top left, top right, bottom
    // left, bottom right. The grid needs no edit, since the cells name records by index.
    std::vector<CellRecord>& records = CellRecords.Modify();
    for (size_t i = 1; i < records.size(); ++i) {
        CellRecord& r = records[i];
        const int16_t quarters[4] = {r.PenTL, r.PenTR, r.PenBL, r.PenBR};
        int16_t slotPen[4] = {0, 0, 0, 0};
        int slotCount[4] = {0, 0, 0, 0};
        for (int q = 0; q < 4; ++q) {
            if (quarters[q] == 0) continue;
            // A pen is counted in the slot of the first quarter that has it. With 3, 5, 5, 0 the
            // third quarter finds slot 1, whose count becomes 2.
            int slot = q;
            for (int e = 0; e < q; ++e)
                if (slotCount[e] > 0 && slotPen[e] == quarters[q]) {
                    slot = e;
                    break;
                }
            if (slot == q) slotPen[q] = quarters[q];
            ++slotCount[slot];
        }
        int best = -1;
        for (int s = 0; s < 4; ++s)
            if (slotCount[s] > 0 && (best < 0 || slotCount[s] > slotCount[best])) best = s;
        // A record with no pen leaves best at -1 and stays empty; only its marks are cleared.
        if (best >= 0) r.PenTL = r.PenTR = r.PenBL = r.PenBR = slotPen[best];
        r.Marks = 0;
    }
    ClassContentCleanup(-1);
    ClassSetData(0, 0);
}

// ---------------------------------------------------------------------------
// Back-stitch clean-up

void c_Object::ClassBatchBS(int16_t pass, int16_t all, int32_t& count) {
    // With all set, runs passes 0 up to the given one, otherwise just that one. The count returned
    // is a net change: the results of passes 0 and 1 are subtracted and that of pass 2 added, so
    // 4, 3 and 5 give -2. An unknown pass reports 0.
    count = 0;
    if (pass < 0 || pass > 2) return;
    // Nested calls pass all as 0, so one undo step covers this object and the objects placed in
    // it.
    if (all != 0) UndoSave(21);
    // A copy is needed because the settings must outlast the call that takes the repeat back.
    const RepeatSet repeat = Repeat;
    const bool repeated = StitchOpsRepeated(repeat);
    if (repeated) ObjectRepeat(0, 0, 0, 0, 0);
    StitchOpsProgress progress;
    int32_t net = 0;
    for (int16_t p = all != 0 ? int16_t(0) : pass; p <= pass; ++p) {
        if (all != 0) {
            switch (p) {
            case 0: progress.Show(LangText(0x3A0F)); break;
            case 1: progress.Show(LangText(0x3A1A)); break;
            default: progress.Show(LangText(0x3A19)); break;
            }
        }
        switch (p) {
        case 0: net = CheckedSub(net, BackStitchesHiddenDelete(BackStitches, BackStitchCount)); break;
        case 1: net = CheckedSub(net, BackStitchesJoin(BackStitches, BackStitchCount)); break;
        default: net = CheckedAdd(net, BackStitchesDivide(BackStitches, BackStitchCount)); break;
        }
        // Placed objects are handled inside the pass loop, so a pass is finished for them before
        // the next one starts here.
        for (int32_t i = 1; i <= CharmPlaceCount; ++i) {
            c_Object* placed = PlacedObjectAt(i);
            if (!placed) continue;
            int32_t placedCount = 0;
            placed->ClassBatchBS(p, 0, placedCount);
            net = CheckedAdd(net, placedCount);
        }
    }
    ClassRepeat(7, BackStitchCount);
    if (repeated) StitchOpsRepeatAgain(*this, repeat);
    count = net;
    if (all != 0) {
        ClassSetData(0, 0);
        StitchOpsRedraw(*this);
    }
}

// ---------------------------------------------------------------------------
// Handing a pen over

bool c_Object::ClassXFerPalEnt(int16_t mode) {
    // Mode 1 appends the pen, unless ColorLocate gives a non-zero answer or the palette is full;
    // mode 2 overwrites pen 1. False means the palette is unchanged.
    switch (mode) {
    case 1:
        if (ColorLocate(PenKey(PenTransfer, 0), 0, 1) != 0) return false;
        if (PenCount >= kPensMax) return false;
        // Trims or pads the list to entries 0..PenCount, so that the new pen's index equals the
        // new count: with 4 pens it lands at index 5.
        Pens.resize(static_cast<size_t>(PenCount) + 1);
        Pens.push_back(PenTransfer);
        PenCount = static_cast<int16_t>(PenCount + 1);
        return true;
    case 2:
        if (PenCount < 1 || Pens.size() < 2) return false;
        Pens[1] = PenTransfer;
        return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Drawing order of back stitches

bool c_Object::BackStitchesSort(std::vector<BSRecord>& records, int32_t count, int16_t penCount,
                                const std::vector<std::array<int16_t, 11>>& sortIds, int16_t mode, int16_t keyPen,
                                int32_t stitch) {
    // Builds a permutation of the stitch numbers, then copies the records in that order. Modes -1
    // and 0 put the stitches of keyPen first or last, 1 and 2 follow the pen order in the sort
    // table, 3 and 4 put one stitch last or first. Of 4 stitches with stitch 2 chosen, mode 3
    // gives 1, 3, 4, 2. Stitches within a group keep their order.
    if (count < 0 || (count > 0 && static_cast<size_t>(count) >= records.size())) return false;
    if (mode < -1 || mode > 4) return false;
    if ((mode == 3 || mode == 4) && (stitch < 1 || stitch > count)) return false;
    std::vector<int32_t> order;
    order.reserve(static_cast<size_t>(count));
    std::vector<bool> placed(static_cast<size_t>(count) + 1, false);
    auto take = [&](auto&& wanted) {
        for (int32_t i = 1; i <= count; ++i) {
            if (placed[static_cast<size_t>(i)] || !wanted(i)) continue;
            placed[static_cast<size_t>(i)] = true;
            order.push_back(i);
        }
    };
    auto penOf = [&](int32_t i) { return records[static_cast<size_t>(i)].Pen; };
    switch (mode) {
    case -1: take([&](int32_t i) { return penOf(i) == keyPen; }); break;
    case 0: take([&](int32_t i) { return penOf(i) != keyPen; }); break;
    case 1:
    case 2: {
        // The stitches of each pen in list order, taken position by position;
        // a pen named twice by a stale table is taken once.
        std::map<int16_t, std::vector<int32_t>> byPen;
        for (int32_t i = 1; i <= count; ++i) byPen[penOf(i)].push_back(i);
        const size_t column = mode == 1 ? 3 : 4;
        // Row 0 is not used. An empty table gives -1 rows, the loop is skipped and the stitches
        // keep their order.
        const int32_t rows = std::min<int32_t>(penCount, static_cast<int32_t>(sortIds.size()) - 1);
        for (int32_t pos = 1; pos <= rows; ++pos) {
            const int16_t pen = sortIds[static_cast<size_t>(pos)][column];
            if (pen < 1 || pen > penCount) continue;
            auto it = byPen.find(pen);
            if (it == byPen.end()) continue;
            for (int32_t i : it->second) {
                placed[static_cast<size_t>(i)] = true;
                order.push_back(i);
            }
            byPen.erase(it);
        }
        break;
    }
    case 3: take([&](int32_t i) { return i != stitch; }); break;
    default: take([&](int32_t i) { return i == stitch; }); break;
    }
    take([](int32_t) { return true; });   // all others, in their order
    // Sorting in place would overwrite records still to be read. Entries beyond count are not
    // touched by the copy back.
    std::vector<BSRecord> sorted(1, records[0]);
    sorted.reserve(static_cast<size_t>(count) + 1);
    for (int32_t i : order) sorted.push_back(records[static_cast<size_t>(i)]);
    std::copy(sorted.begin() + 1, sorted.end(), records.begin() + 1);
    return true;
}

// Tests what BackStitchesSort would refuse before saving undo, so a refused call leaves no undo
// step and the sort's result need not be looked at.
bool c_Object::ClassChangeOrderBS(int16_t mode, int32_t stitch) {
    if (mode < -1 || mode > 4) return false;
    if ((mode == 3 || mode == 4) && (stitch < 1 || stitch > BackStitchCount)) return false;
    if (BackStitchCount < 0 || (BackStitchCount > 0 && static_cast<size_t>(BackStitchCount) >= BackStitches.size()))
        RaiseError(ErrSubscript, "back-stitch count beyond the list");
    UndoSave(21);
    // Must precede the sort, which reads SortIds in modes 1 and 2.
    SortOrdersFill();
    BackStitchesSort(BackStitches, BackStitchCount, PenCount, SortIds, mode, PenWindowGet().CurrentPen, stitch);
    ClassSetData(0, 0);
    StitchOpsRedraw(*this);
    return true;
}

// ---------------------------------------------------------------------------
// Full crosses to beads

bool c_Object::ClassChangeCStoBD(int16_t maker, int16_t redraw, int16_t undo) {
    if (maker < 1 || maker > 5) RaiseError(ErrInvalidArgument, "bead maker outside 1..5");
    if (PenCount == 0) return false;
    StitchOpsBeadRoomCheck(*this);
    // The bead pens are matched before anything changes (a damaged bead
    // list fails here). A maker whose bead list cannot be had gives the pen
    // back as it was: that would make beads of thread pens.
    if (BeadPenMatch(PalEnt{}, maker).Kind[1] != 1)
        RaiseError(ErrFileNotFound, "no bead list of maker " + std::to_string(maker));
    // The room check has already raised an error for a cross pen outside the palette, so the index
    // is in range here.
    std::map<int16_t, PalEnt> beadOf;
    for (int16_t p : StitchOpsCrossPens(*this)) beadOf[p] = BeadPenMatch(Pens[static_cast<size_t>(p)], maker);

    if (undo != 0) UndoSave(21);
    const RepeatSet repeat = Repeat;
    const bool repeated = StitchOpsRepeated(repeat);
    if (repeated) ObjectRepeat(0, 0, 0, 0, 0);

    const PenWindowState window = PenWindowGet();
    c_Object* document = nullptr;
    // New pens are also offered to the document's object, unless this object is that document; it
    // would then get each pen twice.
    if (window.DocumentObject != ObjectId) {
        document = ObjectAtSlot(window.DocumentObject);
        if (document == this) document = nullptr;
    }
    // Each pen of a full cross gets one new bead pen.
    std::vector<int16_t> recordPen(CellRecords.size(), 0);
    // Maps an old pen to its bead pen, while recordPen maps a record to it. With 10 pens, records
    // 1 and 4 both crosses of pen 3: record 1 creates pen 11 and record 4 reuses it.
    std::map<int16_t, int16_t> newPen;
    for (size_t i = 1; i < CellRecords.size(); ++i) {
        const CellRecord& c = CellRecords[i];
        if (c.PenTL == 0 || c.PenTL != c.PenTR || c.PenTL != c.PenBL || c.PenTL != c.PenBR) continue;
        auto it = newPen.find(c.PenTL);
        if (it == newPen.end()) {
            auto bead = beadOf.find(c.PenTL);
            const PalEnt pen = bead != beadOf.end() ? bead->second
                                                    : BeadPenMatch(Pens.at(static_cast<size_t>(c.PenTL)), maker);
            Pens.resize(static_cast<size_t>(PenCount) + 1);
            Pens.push_back(pen);
            PenCount = static_cast<int16_t>(PenCount + 1);
            it = newPen.emplace(c.PenTL, PenCount).first;
            if (document) {
                PenTransfer = pen;
                // A false answer does not stop the change; the document's palette then simply
                // stays as it is.
                document->ClassXFerPalEnt(1);
            }
        }
        recordPen[i] = it->second;
    }
    // A bead in the middle of every full cross; every cell emptied.
    if (!CellGrid.IsSingle()) {
        for (int32_t y = 1; y <= Height; ++y)
            for (int32_t x = 1; x <= Width; ++x) {
                if (!CellGrid.InBounds(x, y)) continue;
                // Records that are not full crosses have recordPen 0: their cells get no bead, yet
                // are emptied below as well.
                const int16_t r = CellGrid(x, y);
                if (r > 0 && static_cast<size_t>(r) < recordPen.size() && recordPen[static_cast<size_t>(r)] != 0) {
                    // Cuts off entries beyond BeadCount, so the bead is stored at the index the
                    // raised count names. The bead for cell (3, 2) lies at (5, 3).
                    Beads.resize(static_cast<size_t>(BeadCount) + 1);
                    Beads.push_back(PointRecord{static_cast<int16_t>(2 * x - 1), static_cast<int16_t>(2 * y - 1),
                                                recordPen[static_cast<size_t>(r)], 0});
                    ++BeadCount;
                }
            }
        std::fill(GridCells(CellGrid).begin(), GridCells(CellGrid).end(), int16_t(0));
    }
    // No cell uses a record any more.
    CellRecords.assign(1, CellRecord{});
    PenUsage.assign(1, 0);

    for (int32_t i = 1; i <= CharmPlaceCount; ++i)
        if (c_Object* placed = PlacedObjectAt(i)) placed->ClassChangeCStoBD(maker, 0, 0);
    ClassRepeat(9, BeadCount);
    if (repeated) StitchOpsRepeatAgain(*this, repeat);
    ClassContentCleanup(-1);
    ColorSort();
    ClassSetData(0, 0);
    if (redraw != 0) {
        StitchOpsRedraw(*this);
        WindowFlagsSet(OwnerWindow, 1, false);
    }
    return true;
}

} // namespace tme
