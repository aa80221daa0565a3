// The pattern object: changes of the whole content. Tidying the pens
// (ClassContentNormalize), the numbered changes of the global-changes and
// embroidery menus (ClassContentChange: petite-stitch conversions, turning
// and mirroring of machine stitches and quilting paths, quilting grid sizes,
// the path editor, locking of charms), resizing by resampling and the mask
// of stitched cells. Each change reaches the objects placed in the pattern.
#include "core/UI_Input.h"
#include "core/b_Dialogs.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PaletteLists.h"
#include "pattern/b_PatternNotice.h"
#include "pattern/c_Object.h"
#include "pattern/c_Object_Transform.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// Tells the window that the path editor now drives its view; only code 12 raises it, after the
// editor has been given a path.
constexpr int32_t kChangeFlagPathEditor = 536870912;   // bit 29: the path editor drives the view
constexpr int32_t kChangeFlagGrid = 67108864;          // bit 26: the grid changed

// The bits of the quarters of a record that hold a pen.
uint8_t ChangeOccupied(const CellRecord& r) {
    // Top left counts 1, top right 2, bottom left 4, bottom right 8, so pens in the top left and
    // bottom right quarters give 9 and a full cell gives 15.
    return static_cast<uint8_t>((r.PenTL != 0 ? 1 : 0) | (r.PenTR != 0 ? 2 : 0) | (r.PenBL != 0 ? 4 : 0) |
                                (r.PenBR != 0 ? 8 : 0));
}

// A turn or mirror of a point in a frame w x h: code 5 (x, y) -> (h - y, x),
// 6 (x, y) -> (y, w - x), 7 x -> w - x, 8 y -> h - y.
template <typename T>
void ChangeMapPoint(int16_t code, int64_t w, int64_t h, T& x, T& y) {
    // Both old coordinates are kept before either is written, since x and y are references and
    // codes 5 and 6 exchange them. In a frame 100 x 50, code 5 takes (10, 20) to (30, 10).
    const int64_t ox = x;
    const int64_t oy = y;
    int64_t nx = ox, ny = oy;
    switch (code) {
    case 5: nx = h - oy; ny = ox; break;
    case 6: nx = oy; ny = w - ox; break;
    case 7: nx = w - ox; break;
    default: ny = h - oy; break;
    }
    // The type of the coordinate picks the narrowing; the sums above run in 64 bits, so they
    // cannot wrap before they are narrowed.
    if constexpr (sizeof(T) == 2) {
        x = Narrow16(nx);
        y = Narrow16(ny);
    } else {
        x = Narrow32(nx);
        y = Narrow32(ny);
    }
}

} // namespace

// ---------------------------------------------------------------------------

void c_Object::ClassContentNormalize(bool redraw, bool withUndo) {
    // One entry is recorded for each pen, then a 4008 entry carrying their number. A single entry
    // needs no such count.
    if (withUndo) {
        for (int16_t i = 1; i <= PenCount; ++i) UndoSave(4001, i);
        if (PenCount > 1) UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, PenCount);
    }
    // The pens are normalized before the cleanup and the sort, so both work on the final pens.
    PensKreinikNormalize(Pens, PenCount);
    ClassContentCleanup(0);
    ColorSort();
    // Placed objects are normalized without redraw or undo of their own; the outermost call does
    // both for the whole pattern. Places without an object are skipped.
    for (int32_t i = 1; i <= CharmPlaceCount; ++i)
        if (c_Object* placed = PlacedObjectAt(i)) placed->ClassContentNormalize(false, false);
    if (redraw) {
        ClassSetData(0, 0);
        PatternTell(*this, kChangedPattern);
        WindowFlagsSet(OwnerWindow, 1, false);
    }
}

// ---------------------------------------------------------------------------

void c_Object::ClassContentChangeLinksCheck(int16_t code) const {
    // A missing service raises an error. ClassContentChange calls this check first, so the error
    // leaves the content and the undo list as they were.
    auto need = [](bool linked, const char* what) {
        if (!linked) RaiseError(ErrInvalidArgument, std::string("the quilting services are not linked: ") + what);
    };
    const WindowSlot* win = WindowIfUsed(OwnerWindow);
    const bool editor = win && win->Qeditor;
    // An empty path makes code 9 return at once, so the path report is needed only when there are
    // path points.
    const bool toggle = EmbRunCount != 0;   // code 9 would ask for the other state
    switch (code) {
    case 5:
    case 6:
    case 7:
    case 8:
        // Follows the branch the change will take: with machine stitches the path is not toggled,
        // so the report service is not asked for.
        if (EmbStitchCount == 0 && EmbRunFlag != 0 && toggle) need(bool(QuiltPathReport), "path report");
        if (editor) need(bool(QuiltEditorChange), "path editor");
        break;
    case 9:
        if (toggle) need(bool(QuiltPathReport), "path report");
        break;
    case 10:
        if (EmbRunFlag != 0 && toggle) need(bool(QuiltPathReport), "path report");
        // Asked for even though the size dialog may end without a new size, because the dialog
        // opens only after the undo entry is recorded.
        need(bool(QuiltGridRescale), "grid rescale");
        if (editor) need(bool(QuiltEditorChange), "path editor");
        break;
    case 12:
        if (EmbRunFlag != 0 && toggle) need(bool(QuiltPathReport), "path report");
        if (!editor) need(bool(QuiltEditorCreate), "new path editor");
        need(bool(QuiltEditorDefined) && bool(QuiltEditorTakePath), "path editor");
        break;
    case 14:
    case 100:
    case 101:
    case 102:
    case 103:
    case 104:
        // These codes do nothing on an empty path and then need no service.
        if (EmbRunCount != 0) {
            need(bool(QuiltPathBounds), "path bounds");
            if (editor) need(bool(QuiltEditorChange), "path editor");
        }
        break;
    default:
        break;
    }
}

// Works on a copy, so a position that cannot be narrowed to 16 bits leaves EmbStitches untouched.
// The list counts from 1, hence the extra element.
std::vector<PointRecord> c_Object::ContentChangeStitches(int16_t code) const {
    XformCheckList(EmbStitches.size(), EmbStitchCount);
    std::vector<PointRecord> out(EmbStitches.begin(), EmbStitches.begin() + EmbStitchCount + 1);
    // The frame is two cells wider and higher than the pattern, at ten units a cell: Width 100
    // gives 1020, and code 7 takes X 10 to 1010.
    const int64_t w = (int64_t(Width) + 2) * 10;
    const int64_t h = (int64_t(Height) + 2) * 10;
    for (int32_t i = 1; i <= EmbStitchCount; ++i) {
        PointRecord& p = out[static_cast<size_t>(i)];
        ChangeMapPoint(code, w, h, p.X, p.Y);
    }
    return out;
}

// Runs in stages: checks and values prepared ahead, undo, the change, the common end. A case that
// breaks out of the switch passes its code on to the placed objects; one that returns skips that,
// the table record and the redraw. The method calls itself for placed objects and, with code 9, to
// toggle the path.
void c_Object::ClassContentChange(int16_t code, bool redraw, bool withUndo) {
    // Everything that could refuse the change is asked before the undo
    // entry is recorded: the links to the quilting services, and machine
    // stitches whose turned positions must still fit 16 bits (a design
    // wider or higher than about 3270 cells).
    ClassContentChangeLinksCheck(code);
    std::vector<PointRecord> stitches;
    // Machine stitches take precedence: when there are any, codes 5 to 8 turn them and leave the
    // path points where they are.
    const bool turnStitches = code >= 5 && code <= 8 && EmbStitchCount > 0;
    if (turnStitches) stitches = ContentChangeStitches(code);
    // Codes 16 and 17: the table records of the placed charms, with their
    // new locked byte, read before anything is recorded.
    std::vector<std::pair<int16_t, ObjectTableRecord>> charmLocks;
    if ((code == 16 || code == 17) && CharmPlaceCount != 0) {
        XformCheckList(CharmPlacements.size(), CharmPlaceCount);
        for (int32_t i = 1; i <= CharmPlaceCount; ++i) {
            const int16_t slot = CharmPlacements[static_cast<size_t>(i)].Slot;
            ObjectTableRecord r;
            // Slots whose record cannot be read or whose Kind is not 1 are passed over and later
            // not written.
            if (!SlotRecordRead(slot, r) || r.Kind != 1) continue;
            // Code 16 gives 1 and locks, code 17 gives 0 and unlocks.
            r.Locked = static_cast<uint8_t>(17 - code);
            charmLocks.emplace_back(slot, std::move(r));
        }
    }

    WindowSlot* win = WindowIfUsed(OwnerWindow);
    // 1. Undo.
    if (withUndo) {
        bool toolEntry = false;
        // Code 12 also switches the window to tool 2. That is recorded before the tool is
        // overwritten, and the 4008 entry below then counts it together with entry 21 as two.
        if (code == 12 && win && win->Tool != 2) {
            UndoSave(10);
            win->Tool = 2;
            WindowFlagsSet(OwnerWindow, 2, false);
            toolEntry = true;
        }
        UndoSave(21);
        if (toolEntry) UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
    }

    // 2. The change.
    auto editorChange = [&](int16_t editorCode, int16_t w, int16_t h, float dx, float dy) {
        // Does nothing without a window that has a path editor open, so the cases can call it
        // unconditionally.
        if (win && win->Qeditor) QuiltEditorChange(OwnerWindow, editorCode, w, h, dx, dy);
    };
    // Flips EmbRunFlag between 0 and 1 through a full nested call, so the placed objects get code
    // 9 as well.
    auto toggleRow = [&] { ClassContentChange(9, false, false); };
    const int32_t lastRecord = static_cast<int32_t>(CellRecords.size()) - 1;
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
        // The marks live in the cell records, not in the grid, so all cells that share a record
        // change together. Record 0 is left out.
        for (int32_t i = 1; i <= lastRecord; ++i) {
            CellRecord& r = CellRecords.Modify()[static_cast<size_t>(i)];
            const uint8_t occupied = ChangeOccupied(r);
            if (code == 1) {
                // Only a cell whose four quarters hold one and the same pen is marked as a whole.
                if (r.PenTL > 0 && r.PenTL == r.PenTR && r.PenTL == r.PenBL && r.PenTL == r.PenBR) r.Marks = 15;
            } else if (code == 2) {
                // Partly filled cells get the bits of their filled quarters, two pens on top
                // giving 3; empty and full cells keep their marks.
                if (occupied != 0 && occupied != 15) r.Marks = occupied;
            } else if (code == 3) {
                r.Marks = occupied;
            } else {
                r.Marks = 0;
            }
        }
        break;
    case 5:
    case 6:
    case 7:
    case 8: {
        int16_t doubled = 0;
        if (turnStitches) {
            EmbStitches = std::move(stitches);
        } else {
            doubled = EmbRunFlag;
            // The points are turned with EmbRunFlag at 0, so a path in the other state is toggled
            // first.
            if (doubled != 0) toggleRow();
            XformCheckList(EmbRuns.size(), EmbRunCount);
            std::vector<PathPoint> runs = EmbRuns;
            // The path counts a hundred units a cell and has no margin: Width 20 gives 2000, and
            // code 7 takes X 500 to 1500. The points are mapped in a copy that replaces the path
            // only when complete.
            const int64_t w = int64_t(Width) * 100;
            const int64_t h = int64_t(Height) * 100;
            for (int32_t i = 1; i <= EmbRunCount; ++i) {
                PathPoint& p = runs[static_cast<size_t>(i)];
                ChangeMapPoint(code, w, h, p.X, p.Y);
            }
            EmbRuns = std::move(runs);
        }
        if (code == 5 || code == 6) {
            // The sizes are exchanged only now, because the mapping above needs the old frame.
            std::swap(Width, Height);
            if (Width > 0 && Height > 0) CellGrid.Redim(Width, Height);
        } else if (code == 7) {
            XformCheckList(EmbRuns.size(), EmbRunCount);
            // The mirrored path also runs in the opposite order: of five points, 1 and 5, then 2
            // and 4 change places and 3 stays. This comes before the path is toggled back.
            for (int32_t i = 1; i <= EmbRunCount / 2; ++i)
                std::swap(EmbRuns[static_cast<size_t>(i)], EmbRuns[static_cast<size_t>(EmbRunCount + 1 - i)]);
            if (doubled != 0) toggleRow();
        } else if (code == 8) {
            if (doubled != 0) toggleRow();
        }
        // The editor numbers the four turns 1 to 4.
        editorChange(static_cast<int16_t>(code - 4), 0, 0, 0.0f, 0.0f);
        break;
    }
    case 9: {
        if (EmbRunCount == 0) return;
        // The service shows by a changed EmbRunFlag that it took the new state; if the flag stays,
        // nothing else is updated.
        const int16_t before = EmbRunFlag;
        QuiltPathReport(CellGrid, Width, Height, EmbRuns, EmbRunCount, EmbRunMarked, EmbRunFlag,
                        static_cast<int16_t>(1 - EmbRunFlag));
        if (EmbRunFlag == before) return;
        break;
    }
    case 10: {
        const int16_t doubled = EmbRunFlag;
        if (doubled != 0) {
            toggleRow();
            PatternTell(*this, kChangedZoom, -1);
        }
        InputSize(Width, Height, kGridCellsMax, kGridCellsMax);
        // DialogKind 0 leaves the grid as it is, yet a path toggled above is still toggled back
        // below.
        if (DialogKind != 0) {
            QuiltGridRescale(CellGrid, Width, Height, EmbRuns, EmbRunCount, DialogInts[0], DialogInts[1]);
            editorChange(5, Width, Height, 0.0f, 0.0f);
        }
        if (doubled != 0) toggleRow();
        break;
    }
    case 12: {
        if (EmbRunFlag != 0) {
            toggleRow();
            PatternTell(*this, kChangedZoom, -1);
        }
        if (!(win && win->Qeditor)) {
            if (withUndo) UndoSave(1);
            QuiltEditorCreate(OwnerWindow);
            if (withUndo) UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
        }
        // An editor that has no path yet takes the one of this object, after the object's data has
        // been set.
        if (!QuiltEditorDefined(OwnerWindow)) {
            ClassSetData(0, 0);
            QuiltEditorTakePath(OwnerWindow);
        }
        if (win) win->QuiltMode = -1;
        WindowFlagsSet(OwnerWindow, kChangeFlagPathEditor, false);
        PatternTell(*this, kChangedPattern);
        return;
    }
    case 14:
    case 100:
    case 101:
    case 102:
    case 103:
    case 104: {
        if (EmbRunCount == 0) return;
        // Code 14 gives mode 0, codes 100 to 104 give modes 1 to 5.
        const int16_t mode = code == 14 ? int16_t(0) : static_cast<int16_t>(code - 99);
        const std::array<int32_t, 2> shift = QuiltPathBounds(CellGrid, Width, Height, EmbRuns, EmbRunCount, mode);
        // The shift comes in hundredths of a cell and goes to the editor in cells: 250 becomes
        // 2.5.
        editorChange(6, Width, Height, static_cast<float>(shift[0]) * 0.01f, static_cast<float>(shift[1]) * 0.01f);
        break;
    }
    case 16:
    case 17:
        for (const auto& [slot, record] : charmLocks) SlotRecordWrite(slot, record);
        return;
    default:
        break;
    }

    // 3. The common end.
    for (int32_t i = 1; i <= CharmPlaceCount; ++i)
        if (c_Object* placed = PlacedObjectAt(i)) placed->ClassContentChange(code, false, false);
    // Codes below 5 touch only marks, so the size in the table record needs updating only from 5
    // on, as when code 5 makes 40 x 30 into 30 x 40.
    if (code >= 5) {
        ObjectTableRecord record = TableRecordRead();
        record.SizeW = Width;
        record.SizeH = Height;
        TableRecordWrite(record);
    }
    if (redraw) {
        ClassSetData(0, 0);
        if (code < 5) {
            PatternTell(*this, kChangedPattern);
        } else {
            PatternTell(*this, kChangedZoom, -1);
            WindowFlagsSet(OwnerWindow, kChangeFlagGrid, false);
        }
    }
}

// ---------------------------------------------------------------------------

bool c_Object::ClassContentResize(int16_t newWidth, int16_t newHeight) {
    // Each side must lie between 1 and kGridCellsMax; otherwise the user is told and nothing is
    // changed.
    if (newWidth < 1 || newHeight < 1 || newWidth > kGridCellsMax || newHeight > kGridCellsMax) {
        GridLimitMessage(newWidth, newHeight);
        return false;
    }
    CellsResample(newWidth, newHeight, Width, Height, CellRecords, CellGrid, BackStitchCount, BackStitches, PointCount,
                  PointRecords, BeadCount, Beads);
    return true;
}

// Only sets cells and never clears any, so several objects can be gathered in one mask. The
// offsets are the mask position of the object's first cell: xOffset 5 puts column 1 at 5.
void c_Object::ClassGetContent(int16_t xOffset, int16_t yOffset, CellMaskGrid& mask) const {
    if (Width < 1 || Height < 1 || CellGrid.IsSingle()) return;
    XformCheckGrid(*this);
    const std::vector<int16_t>& cells = CellGrid.Cells();
    for (int32_t y = 1; y <= Height; ++y) {
        for (int32_t x = 1; x <= Width; ++x) {
            // The cells lie row by row from index 0: with Width 10, column 3 of row 2 is index 12.
            // Cell value 0 means there is nothing to mark.
            if (cells[static_cast<size_t>(y - 1) * size_t(Width) + size_t(x - 1)] == 0) continue;
            // A placed object may reach over the pattern's edge: what lies
            // outside the mask has nothing to mark.
            const int32_t mx = int32_t(xOffset) + x - 1;
            const int32_t my = int32_t(yOffset) + y - 1;
            if (mask.InBounds(mx, my)) mask.Set(mx, my, 255);
        }
    }
}

} // namespace tme
