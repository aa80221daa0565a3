// Keeping an object's content consistent around loading and saving: the
// content check, the clean-up of pen colours and cell records, and the layer
// order of the placed objects.
#include "pattern/c_Object.h"

#include <algorithm>
#include <unordered_map>

#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/b_ProgramState.h"
#include "core/c_Paths.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_PatternNotice.h"
#include "platform/Errors.h"

namespace tme {

namespace {

// Lets ClassContentCleanup find equal cell records through a hash map. The four pens fill the 64
// bits with 16 each, so pens 1, 2, 3 and 4 give 0x0001000200030004. Only fields that count in the
// record's equality may be hashed here, otherwise two equal records could get different hashes and
// would not be merged.
struct CellRecordHash {
    size_t operator()(const CellRecord& r) const {
        uint64_t k = static_cast<uint16_t>(r.PenTL);
        k = (k << 16) | static_cast<uint16_t>(r.PenTR);
        k = (k << 16) | static_cast<uint16_t>(r.PenBL);
        k = (k << 16) | static_cast<uint16_t>(r.PenBR);
        // The pens already take up all 64 bits, so the marks are spread over the word by a
        // multiplication and mixed in by exclusive or.
        k ^= static_cast<uint64_t>(r.Marks) * 0x9E3779B97F4A7C15ull;
        return std::hash<uint64_t>()(k);
    }
};

} // namespace

// ---------------------------------------------------------------------------

void c_Object::ClassContentCheck() {
    ObjectWindowRecord win;
    const bool hasWindow = WindowRecordRead(win);
    // An object that is the document of its own window fills up its fabric pen and then checks the
    // objects placed on it. Id 0 is ruled out because a DocumentObject of 0 means that the window
    // has no document.
    if (hasWindow && win.DocumentObject == ObjectId && ObjectId != 0) {
        PenDefaultsFill(Pens[0], false);
        ClassSetData(-1, 0);
        for (int32_t i = 1; i <= CharmPlaceCount; ++i)
            if (c_Object* placed = PlacedObjectAt(i)) placed->ClassContentCheck();
        return;
    }
    const ObjectTableRecord record = TableRecordRead();
    if (record.Kind == 1) {
        // The bounds start inside out, each minimum high and each maximum low, so that the first
        // element widens all four. They must be reset here, because CharmElementBounds only ever
        // passes the existing bounds on to be widened.
        CharmBounds = {10000.0f, -10000.0f, 10000.0f, -10000.0f};
        for (int16_t i = 1; i <= CharmElementCount; ++i) CharmElementBounds(i);
        CharmExtentX = CharmBounds[1] - CharmBounds[0];
        CharmExtentY = CharmBounds[3] - CharmBounds[2];
        // A charm that is a single upright or level line has an extent of 0 in one direction; the
        // small value keeps the extent from being zero.
        if (CharmExtentX == 0.0f) CharmExtentX = 0.01f;
        if (CharmExtentY == 0.0f) CharmExtentY = 0.01f;
        // Packs the parity of the size into two bits: 2 for an even height, 1 for an even width. A
        // charm 4 high and 5 wide gets 2, one of 4 by 4 gets 3 and one of 5 by 5 gets 0.
        Origin = static_cast<uint8_t>(2 * (Height % 2 == 0 ? 1 : 0) + (Width % 2 == 0 ? 1 : 0));
    }
    if (record.Kind == 0 && hasWindow && win.DocumentObject != 0) {
        // A floating or library piece takes the pens of its window's pattern
        // that match its own, the closest match first.
        const c_Object* document = ObjectAtSlot(win.DocumentObject);
        if (!document || document == this) return;
        for (int16_t i = 1; i <= PenCount && static_cast<size_t>(i) < Pens.size(); ++i) {
            // Depth -1 compares the full key and the later depths are tried only after it has
            // failed. The first hit ends the search, so a looser match can't replace a closer one;
            // a pen without any match keeps its own data.
            for (int16_t d = 1; d <= 5; ++d) {
                const int16_t found = document->ColorLocate(PenKey(Pens[static_cast<size_t>(i)], static_cast<int16_t>(-d)),
                                                            static_cast<int16_t>(-d), 1);
                if (found == 0) continue;
                if (found <= tme::PenCount && static_cast<size_t>(found) < tme::Pens.size())
                    Pens[static_cast<size_t>(i)] = tme::Pens[static_cast<size_t>(found)];
                break;
            }
        }
    }
}

void c_Object::CharmElementBounds(int16_t index) {
    if (index < 1 || index > CharmElementCount || static_cast<size_t>(index) >= CharmElements.size())
        RaiseError(ErrSubscript, "charm element index");
    CharmBoundsWiden(CharmElements[static_cast<size_t>(index)], CharmBounds);
}

// ---------------------------------------------------------------------------

void c_Object::ClassContentCleanup(int16_t full) {
    // The shown colours are derived data and are rebuilt on each call, whatever full says. The
    // contrast colour is taken from Colors[0], so Colors[0] has to be set first.
    if (!Pens.empty()) FabricPenColorsSet(Pens[0]);
    for (int32_t i = 1; i <= PenCount && static_cast<size_t>(i) < Pens.size(); ++i) {
        PalEnt& p = Pens[static_cast<size_t>(i)];
        p.Colors[0] = PenColor(p);
        p.Colors[-1] = ContrastColor(p.Colors[0]);
    }
    if (full != -1) return;
    const int32_t n = static_cast<int32_t>(CellRecords.size()) - 1;
    // With at most one record besides record 0 the tables are left as they are, PenUsage included.
    if (n < 2) return;

    // Every cell must name a record before anything is renumbered.
    const bool hasGrid = !CellGrid.IsSingle();
    const std::vector<int16_t>& cells = CellGrid.Cells();
    if (hasGrid)
        for (int16_t v : cells)
            if (v < 0 || v > n) RaiseError(ErrSubscript, "cell names no cell record");

    // 1. and 2. Each record maps to the first record equal to it.
    std::vector<int16_t> map(static_cast<size_t>(n) + 1);
    // Because emplace keeps the entry that is already there, each record gets the lowest index
    // holding an equal record. For records 0, A, B, A, C the map becomes 0, 1, 2, 1, 4, and a
    // record equal to record 0 maps to 0.
    std::unordered_map<CellRecord, int16_t, CellRecordHash> first;
    first.reserve(static_cast<size_t>(n) * 2);
    for (int32_t i = 0; i <= n; ++i) {
        const auto [it, added] = first.emplace(CellRecords[static_cast<size_t>(i)], static_cast<int16_t>(i));
        map[static_cast<size_t>(i)] = it->second;
    }

    // 3. and 4. Renumber the cells and count the cells of each record.
    PenUsage.assign(static_cast<size_t>(n) + 1, 0);
    if (hasGrid) {
        // Counting after the renumbering credits a duplicate's cells to the first equal record. In
        // the example, cells 3, 2, 1 become 1, 2, 1, which gives record 1 two uses and record 2
        // one, while records 3 and 4 have none and drop out below.
        for (int16_t& c : GridCells(CellGrid)) {
            c = map[static_cast<size_t>(c)];
            ++PenUsage[static_cast<size_t>(c)];
        }
    }

    // 5. to 7. Keep the records in use, in their order.
    std::vector<CellRecord> kept(1, CellRecord{});
    kept.reserve(static_cast<size_t>(n) + 1);
    // The map is now reused for the second renumbering, from old index to place in the kept list.
    // Entries of dropped records become 0, which no cell reads, since a dropped record has a count
    // of 0.
    map[0] = 0;
    for (int32_t i = 1; i <= n; ++i) {
        if (PenUsage[static_cast<size_t>(i)] != 0) {
            kept.push_back(CellRecords[static_cast<size_t>(i)]);
            map[static_cast<size_t>(i)] = static_cast<int16_t>(kept.size() - 1);
        } else {
            map[static_cast<size_t>(i)] = 0;
        }
    }
    std::vector<int32_t> usage(kept.size(), 0);
    usage[0] = PenUsage[0];
    for (int32_t i = 1; i <= n; ++i)
        if (PenUsage[static_cast<size_t>(i)] != 0) usage[static_cast<size_t>(map[static_cast<size_t>(i)])] = PenUsage[static_cast<size_t>(i)];
    CellRecords = std::move(kept);
    PenUsage = std::move(usage);
    if (hasGrid)
        for (int16_t& c : GridCells(CellGrid)) c = map[static_cast<size_t>(c)];
}

// ---------------------------------------------------------------------------

void c_Object::ClassContentReorder() {
    if (CharmPlaceCount == 0) return;
    ObjectsOrderByLayer(0, CharmPlacements, CharmPlaceCount);
}

// ---------------------------------------------------------------------------

void c_Object::ClassContentMerge(bool save) {
    // The same file serves both directions: a call with save true writes it, and the later call
    // with save false reads the unmerged content back from it.
    const std::string kept = AddBackslash(FolderTemp) + "SaveAs.tmp";
    if (save) {
        ClassContentSave(kept, 0, ClassIsTyp(3) ? 3 : 0);
        // The file is written before the placed objects are transferred into this one, so it still
        // holds them apart. Undo is suspended for the transfers only, and a failing transfer also
        // switches it on again before the error goes on.
        UndoSuspended = -1;
        try {
            for (int32_t i = 1; i <= CharmPlaceCount && static_cast<size_t>(i) < CharmPlacements.size(); ++i)
                ObjectTransfer(CharmPlacements[static_cast<size_t>(i)].Slot, ObjectId, false, 0);
        } catch (...) {
            UndoSuspended = 0;
            throw;
        }
        UndoSuspended = 0;
    } else {
        ClassContentLoad(kept, 1, 0, 0, 0, 0);
        ColorSort();
    }
    ClassSetData(0, 0);
}

// ---------------------------------------------------------------------------
// Pointer feedback

void c_Object::ClassRequestHidePrev() {
    QWidget* view = ViewPicture[0];
    QWidget* host = view ? FormOf(view) : nullptr;
    if (!host) return;
    auto clear = [&](const std::function<void(c_Object&)>& link) {
        if (link) link(*this);
    };
    if (SelItemMode == 51) {
        DrawCursorCell(0, 0);
        clear(ObjectView.CursorCellHide);
    }
    if (ObjectView.MainPointerLineHide) ObjectView.MainPointerLineHide();
    if (QWidget* line = PointerLines[0]) line->hide();
    // The tool's cursor marker marks the point under the pointer: with the
    // pointer elsewhere it goes.
    if (QWidget* marker = HandleShapes[3].data()) marker->hide();
    DrawSymmetryAxis(0, 0.0f, 0.0f);
    clear(ObjectView.SymmetryAxisHide);
    PatternTell(*this, kChangedHover, 0);
    PatternTell(*this, kChangedHotLine, 0);
    ShapeTrackEnd();

    const int16_t tool = PenWindowGet().CurrentTool;
    // Tools 9 to 12 select the four tables 0 to 3, and the window number is the index within a
    // table. Other tools have no object waiting to be placed, so the range test also guards both
    // subscripts.
    if (tool < 9 || tool > 12 || OwnerWindow < 1 || OwnerWindow > 64) return;
    const int16_t placing = InsertObjectTables[static_cast<size_t>(tool - 9)][static_cast<size_t>(OwnerWindow)];
    ObjectTableRecord record;
    if (placing != 0 && ObjectRecordRead(placing, record)) {
        record.PosX = 0;
        record.PosY = 0;
        ObjectRecordWrite(placing, record);
    }
    PatternTell(*this, kChangedBox, 0);
    FormRefresh(host);
}

} // namespace tme
