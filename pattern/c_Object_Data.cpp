// Making a pattern object the live pattern (ClassSetData) and taking the live
// pattern back into the object (ClassGetData).
#include "pattern/c_Object.h"

#include "pattern/b_HandlerObjects.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// The records of a list sit in elements 1 to count, with element 0 as a spare, so a list of size 4
// allows a count of at most 3. A count of 0 passes even for an empty vector; a negative one raises
// the error.
template <typename T>
void CheckList(const std::vector<T>& list, int32_t count) {
    if (count < 0 || (count > 0 && static_cast<size_t>(count) >= list.size()))
        RaiseError(ErrSubscript, "record count beyond its list");
}

// The records 1..count of a list as a new list with its spare element 0.
template <typename T>
std::vector<T> CopyRecords(const std::vector<T>& list, int32_t count) {
    // The check comes before the iterators are formed, since begin() + count + 1 would run past
    // the end of a list that is too short.
    CheckList(list, count);
    // An empty source vector may come with a count of 0, and begin() + 1 would then be out of
    // range. The result still has its element 0.
    if (count == 0) return std::vector<T>(1);
    // Takes elements 0 to count, so a count of 3 copies four elements; whatever the source holds
    // beyond its count is left behind.
    return std::vector<T>(list.begin(), list.begin() + count + 1);
}

// Colours 1 to 15 are copied and element 0 of the live colours stays as it was. CharmFromLive
// copies the same fields the other way, so a field added here has to be added there too, or it is
// lost on the way back.
void CharmToLive(const c_Object& o) {
    CharmDefinition& c = PatCharm;
    c.CharmElements = o.CharmElements;
    c.CharmElementCount = o.CharmElementCount;
    for (size_t i = 1; i < 16; ++i) c.CharmColors[i] = o.CharmColors[i];
    c.CharmText = o.CharmText;
    c.CharmFile = o.CharmFile;
    c.Origin = o.Origin;
    c.CharmExtentX = o.CharmExtentX;
    c.CharmExtentY = o.CharmExtentY;
    c.CharmOutline = o.CharmOutline;
    c.CharmMask = o.CharmMask;
    c.CharmStyle = o.CharmStyle;
    c.CharmName = o.CharmName;
    c.PicZoom = o.PicZoom;
    c.CharmGradient = o.CharmGradient;
    c.CharmFlags = o.CharmFlags;
}

// The mirror of CharmToLive. CharmColors[0] of the object is left alone here as well.
void CharmFromLive(c_Object& o) {
    const CharmDefinition& c = PatCharm;
    o.CharmElements = c.CharmElements;
    o.CharmElementCount = c.CharmElementCount;
    for (size_t i = 1; i < 16; ++i) o.CharmColors[i] = c.CharmColors[i];
    o.CharmText = c.CharmText;
    o.CharmFile = c.CharmFile;
    o.Origin = c.Origin;
    o.CharmExtentX = c.CharmExtentX;
    o.CharmExtentY = c.CharmExtentY;
    o.CharmOutline = c.CharmOutline;
    o.CharmMask = c.CharmMask;
    o.CharmStyle = c.CharmStyle;
    o.CharmName = c.CharmName;
    o.PicZoom = c.PicZoom;
    o.CharmGradient = c.CharmGradient;
    o.CharmFlags = c.CharmFlags;
}

// The records of a stitch list that take part, as a new list.
template <typename T, typename Pred>
std::vector<T> FilterRecords(const std::vector<T>& list, int32_t count, int32_t& taken, Pred keep) {
    // The loop below indexes up to count without a further test, so the list is checked first.
    // Records that pass keep their order.
    CheckList(list, count);
    std::vector<T> out(1);
    out.reserve(static_cast<size_t>(count) + 1);
    for (int32_t i = 1; i <= count; ++i)
        if (keep(list[static_cast<size_t>(i)])) out.push_back(list[static_cast<size_t>(i)]);
    // Element 0 is not a record, hence the minus one: three kept records give a size of 4 and a
    // taken of 3.
    taken = static_cast<int32_t>(out.size() - 1);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------

void c_Object::ClassSetData(int16_t pensOnly, uint8_t mode) {
    // Everything is checked before the live pattern changes.
    if (PenCount < 0 || static_cast<size_t>(PenCount) >= Pens.size())
        RaiseError(ErrSubscript, "pen count beyond the pens");
    CheckList(BackStitches, BackStitchCount);
    CheckList(PointRecords, PointCount);
    CheckList(Beads, BeadCount);
    CheckList(EmbStitches, EmbStitchCount);
    CheckList(EmbRuns, EmbRunCount);
    CheckList(LineRecords, LineRecordCount);
    CheckList(CharmPlacements, CharmPlaceCount);
    if (!CellGrid.IsSingle() && (CellGrid.Width() != Width || CellGrid.Height() != Height))
        RaiseError(ErrSubscript, "cell grid of another size than the pattern");

    // 1. Pens and pen positions.
    tme::Pens.assign(Pens.begin(), Pens.begin() + PenCount + 1);
    // Inside the member functions a plain name such as PenCount is the object's field, and tme::
    // reaches the live variable of the same name. Dropping the prefix would turn this into a
    // self-assignment.
    tme::PenCount = PenCount;
    // With pensOnly set the work ends after this line: the pens change, while the live header,
    // cells and lists keep their contents.
    PenOrder = PenPositions;
    if (pensOnly) return;

    // 2. Header.
    PatWidth = Width;
    PatHeight = Height;
    PatFabricX = FabricX;
    PatFabricY = FabricY;
    PatZoom = Zoom;
    PatFromPicture = SourceFlag;
    PatTitle = Title;
    PatAuthor = Author;
    PatCopyright = Copyright;
    PatNotes = Notes;
    PatKeywords = Keywords;
    PatWebsite = Website;
    PatCompany = Company;
    PatCoverText = CoverText;
    PatEmail = EMail;

    // Stays 0 when bit 32 is not set or no window record can be read; in the second case the pen
    // tests below compare with pen 0.
    int16_t currentPen = 0;
    if (mode & 32) {
        ObjectWindowRecord win;
        if (WindowRecordRead(win)) currentPen = win.View.CurrentPen;
    }
    // Bits 64 and 32 narrow what is taken, by selection mask and by current pen, and may be
    // combined: 96 takes only what passes both. Bits 1, 2, 4, 8, 16 and 128 instead leave out the
    // cells, back stitches, knots, beads, machine stitches and placements.
    const bool selOnly = (mode & 64) != 0;
    const bool penOnly = (mode & 32) != 0;

    // 3. and 4. The cells.
    const bool hasGrid = Width >= 1 && Height >= 1 && !CellGrid.IsSingle();
    if (mode & 1) {
        if (hasGrid) tme::CellGrid.Redim(Width, Height);
        else tme::CellGrid.RedimSingle();
        // The grid holds indexes into this list, so both are reset together; only element 0
        // remains.
        tme::CellRecords.assign(1, CellRecord{});
    } else if (!hasGrid) {
        tme::CellGrid.RedimSingle();
        tme::CellRecords = CellRecords;
    } else if (!selOnly && !penOnly) {
        // The indexes in the grid refer to this very record list, so the two have to be copied as
        // a pair.
        tme::CellGrid = CellGrid;
        tme::CellRecords = CellRecords;
    } else {
        tme::CellGrid.Redim(Width, Height);
        // The whole record list is copied although only some cells may be taken. That keeps the
        // indexes of the taken cells valid without renumbering, at the price of records that no
        // cell may use.
        tme::CellRecords = CellRecords;
        for (int32_t x = 1; x <= Width; ++x) {
            for (int32_t y = 1; y <= Height; ++y) {
                if (selOnly && CellSelMask.Get(x, y) == 0) continue;
                const int16_t index = CellGrid(x, y);
                if (!penOnly) {
                    tme::CellGrid(x, y) = index;
                    continue;
                }
                // The index comes from the grid and is tested before it is used on the record
                // list.
                if (index < 0 || static_cast<size_t>(index) >= CellRecords.size())
                    RaiseError(ErrSubscript, "cell record index");
                // Works on a copy, because other cells may share this record and the object itself
                // must not change.
                CellRecord r = CellRecords[static_cast<size_t>(index)];
                // Each quarter of the cell has a pen and one bit in Marks: 1, 2, 4 and 8 for TL,
                // TR, BL and BR. A quarter with another pen loses both. With Marks 5 and only
                // PenBL equal to the current pen, bit 1 goes and Marks ends as 4.
                if (r.PenTL != currentPen) { r.PenTL = 0; r.Marks &= static_cast<uint8_t>(~1); }
                if (r.PenTR != currentPen) { r.PenTR = 0; r.Marks &= static_cast<uint8_t>(~2); }
                if (r.PenBL != currentPen) { r.PenBL = 0; r.Marks &= static_cast<uint8_t>(~4); }
                if (r.PenBR != currentPen) { r.PenBR = 0; r.Marks &= static_cast<uint8_t>(~8); }
                // A cell left with nothing after the pen filter is not written. Otherwise the
                // reduced record may differ from the one at the old index, so it is looked up or
                // added in the live list.
                if (!CellRecordIsEmpty(r)) CellRecordFindAdd(x, y, tme::CellGrid, tme::CellRecords, r);
            }
        }
    }

    // 5. Back stitches, knots and beads.
    auto lineTakes = [&](const BSRecord& r) {
        // A back stitch is taken whole or not at all, unlike a cell, which can lose single
        // quarters.
        if (selOnly && !LineRecordInMask(r)) return false;
        return !penOnly || r.Pen == currentPen;
    };
    // A single-colour island takes the knots of its pen; beads only an
    // island of all colours takes, as clearing an island does.
    auto knotTakes = [&](const PointRecord& r) {
        if (selOnly && !PointRecordInMask(r, true)) return false;
        return !penOnly || r.Pen == currentPen;
    };
    // The pen test equals that for knots; only the flag handed to PointRecordInMask differs.
    auto beadTakes = [&](const PointRecord& r) {
        if (selOnly && !PointRecordInMask(r, false)) return false;
        return !penOnly || r.Pen == currentPen;
    };
    if (mode & 2) {
        tme::BackStitches.assign(1, BSRecord{});
        tme::BackStitchCount = 0;
    } else {
        // FilterRecords writes the live count through its reference parameter, so list and count
        // come from the same pass.
        tme::BackStitches = FilterRecords(BackStitches, BackStitchCount, tme::BackStitchCount, lineTakes);
    }
    if (mode & 4) {
        tme::PointRecords.assign(1, PointRecord{});
        tme::PointRecordCount = 0;
    } else {
        tme::PointRecords = FilterRecords(PointRecords, PointCount, tme::PointRecordCount, knotTakes);
    }
    if (mode & 8) {
        tme::Beads.assign(1, PointRecord{});
        tme::BeadCount = 0;
    } else {
        tme::Beads = FilterRecords(Beads, BeadCount, tme::BeadCount, beadTakes);
    }

    // 6. Machine stitches and runs.
    if (mode & 16) {
        tme::EmbStitches.assign(1, PointRecord{});
        tme::EmbStitchCount = 0;
        tme::EmbStitchMarked = 0;
        tme::EmbRuns.assign(1, PathPoint{});
        tme::EmbRunCount = 0;
        tme::EmbRunMarked = 0;
    } else {
        // Machine stitches and runs are not subject to the selection or pen filter; they go over
        // whole or, with bit 16, not at all.
        tme::EmbStitches = EmbStitches;
        tme::EmbStitchCount = EmbStitchCount;
        tme::EmbStitchMarked = EmbStitchMarked;
        tme::EmbRuns = EmbRuns;
        tme::EmbRunCount = EmbRunCount;
        tme::EmbRunMarked = EmbRunMarked;
        tme::EmbRunFlag = EmbRunFlag;
    }

    // 7. Line records, 8. the charm definition.
    tme::LineRecords = LineRecords;
    // Line records and the charm definition are copied whatever the mode bits say.
    tme::LineRecordCount = LineRecordCount;
    CharmToLive(*this);

    // 9. Placements.
    if (mode & 128) {
        tme::CharmPlacements.assign(1, CharmPlace{});
        tme::CharmPlacementCount = 0;
    } else {
        // With a count of 0 the live list is not replaced, so it may still hold old elements; the
        // count decides which ones are valid.
        tme::CharmPlacementCount = CharmPlaceCount;
        if (CharmPlaceCount != 0) tme::CharmPlacements = CharmPlacements;
    }

    // 10. The repeat block.
    PatRepeat = Repeat;
}

// ---------------------------------------------------------------------------

void c_Object::ClassGetData() {
    // Uses the rectangle stored in the object; a first value of 0 there means the whole pattern.
    ClassGetData(AreaRectValue{AreaRect[0], AreaRect[1], AreaRect[2], AreaRect[3]});
}

// The area is x1, y1, x2, y2 in cells, counted from 1 with both ends included; an x1 of 0 takes
// the whole live pattern. Results are gathered in local variables, and the object's fields are
// assigned after the checks.
void c_Object::ClassGetData(const AreaRectValue& area) {
    const bool cropped = area[0] != 0;
    const int32_t x1 = area[0], y1 = area[1], x2 = area[2], y2 = area[3];

    // Everything is built aside first: a failure leaves the object unchanged.
    int16_t width = PatWidth, height = PatHeight;
    if (cropped) {
        // Both ends count, hence the plus one: columns 11 to 20 give a width of 10. The sum is
        // done in 64 bits so it cannot overflow before narrowing. A reversed area gives a value
        // below 1 and ends in the error.
        width = Narrow16(int64_t(x2) - x1 + 1);
        height = Narrow16(int64_t(y2) - y1 + 1);
        if (width < 1 || height < 1) RaiseError(ErrInvalidArgument, "empty area");
    }
    if (tme::PenCount < 0 || static_cast<size_t>(tme::PenCount) >= tme::Pens.size())
        RaiseError(ErrSubscript, "pen count beyond the pens");

    CellGridArray grid;
    if (cropped) {
        grid.Redim(width, height);
        // Cell (1, 1) of the new grid comes from (x1, y1). With x1 = 11, column 1 reads live
        // column 11 and column 10 reads live column 20.
        for (int32_t y = 1; y <= height; ++y)
            for (int32_t x = 1; x <= width; ++x) grid(x, y) = tme::CellGrid(x + x1 - 1, y + y1 - 1);
    } else {
        grid = tme::CellGrid;
    }

    std::vector<BSRecord> backStitches;
    std::vector<PointRecord> knots, beads, embStitches;
    std::vector<PathPoint> runs;
    int32_t bsCount = 0, knotCount = 0, beadCount = 0, embCount = 0, runCount = 0;
    if (!cropped) {
        backStitches = CopyRecords(tme::BackStitches, tme::BackStitchCount);
        bsCount = tme::BackStitchCount;
        knots = CopyRecords(tme::PointRecords, tme::PointRecordCount);
        knotCount = tme::PointRecordCount;
        beads = CopyRecords(tme::Beads, tme::BeadCount);
        beadCount = tme::BeadCount;
        embStitches = CopyRecords(tme::EmbStitches, tme::EmbStitchCount);
        embCount = tme::EmbStitchCount;
        runs = CopyRecords(tme::EmbRuns, tme::EmbRunCount);
        runCount = tme::EmbRunCount;
    } else {
        // Stitch positions count two units per cell, and cell x spans 2x - 2 to 2x. For columns 11
        // to 20, X1 is 22 and X2 is 40, so positions 20 to 40 are inside, both edges included.
        const int64_t X1 = 2 * int64_t(x1), X2 = 2 * int64_t(x2), Y1 = 2 * int64_t(y1), Y2 = 2 * int64_t(y2);
        auto inX = [&](int64_t v) { return v >= X1 - 2 && v <= X2; };
        auto inY = [&](int64_t v) { return v >= Y1 - 2 && v <= Y2; };
        // Moves the left and top edges of the area to 0. With X1 = 22, dx is -20, and positions 20
        // to 40 become 0 to 20.
        const int64_t dx = 2 - X1, dy = 2 - Y1;
        // Both ends must lie in the area; a back stitch that crosses its edge is dropped, not
        // clipped.
        backStitches = FilterRecords(tme::BackStitches, tme::BackStitchCount, bsCount, [&](const BSRecord& r) {
            return inX(r.X1) && inX(r.X2) && inY(r.Y1) && inY(r.Y2);
        });
        // Starts at 1 so that the spare element 0 is not shifted.
        for (size_t i = 1; i < backStitches.size(); ++i) {
            BSRecord& r = backStitches[i];
            r.X1 = Narrow16(r.X1 + dx);
            r.X2 = Narrow16(r.X2 + dx);
            r.Y1 = Narrow16(r.Y1 + dy);
            r.Y2 = Narrow16(r.Y2 + dy);
        }
        auto pointIn = [&](const PointRecord& r) { return inX(r.X) && inY(r.Y); };
        auto shiftPoints = [&](std::vector<PointRecord>& list) {
            for (size_t i = 1; i < list.size(); ++i) {
                list[i].X = Narrow16(list[i].X + dx);
                list[i].Y = Narrow16(list[i].Y + dy);
            }
        };
        knots = FilterRecords(tme::PointRecords, tme::PointRecordCount, knotCount, pointIn);
        shiftPoints(knots);
        beads = FilterRecords(tme::Beads, tme::BeadCount, beadCount, pointIn);
        shiftPoints(beads);
        embStitches = FilterRecords(tme::EmbStitches, tme::EmbStitchCount, embCount, pointIn);
        shiftPoints(embStitches);
        runs = FilterRecords(tme::EmbRuns, tme::EmbRunCount, runCount,
                             [&](const PathPoint& p) { return inX(p.X) && inY(p.Y); });
        for (size_t i = 1; i < runs.size(); ++i) {
            // Run points are narrowed to 32 bits, whereas the stitch records above use 16.
            runs[i].X = Narrow32(runs[i].X + dx);
            runs[i].Y = Narrow32(runs[i].Y + dy);
        }
    }
    if (!cropped) {
        // These two lists are taken only for the whole pattern, so only then are they checked,
        // still ahead of the first change to the object.
        CheckList(tme::LineRecords, tme::LineRecordCount);
        CheckList(tme::CharmPlacements, tme::CharmPlacementCount);
    }

    // 1. Header.
    Width = width;
    Height = height;
    FabricX = PatFabricX;
    FabricY = PatFabricY;
    Zoom = PatZoom;
    SourceFlag = PatFromPicture;
    Title = PatTitle;
    Author = PatAuthor;
    Copyright = PatCopyright;
    Notes = PatNotes;
    Keywords = PatKeywords;
    Website = PatWebsite;
    Company = PatCompany;
    CoverText = PatCoverText;
    EMail = PatEmail;

    // 2. Pens.
    PenCount = tme::PenCount;
    // Takes pens 0 to PenCount. Element 0 is a real entry here, as the next call uses it.
    Pens.assign(tme::Pens.begin(), tme::Pens.begin() + tme::PenCount + 1);
    FabricPenColorsSet(Pens[0]);
    PenPositions = PenOrder;
    if (PenPositions.empty()) PenPositions.assign(1, 0);

    // 3. Cells.
    CellGrid = std::move(grid);
    // The list is taken whole even for a cropped area, because the copied cells still hold their
    // old indexes into it.
    CellRecords = tme::CellRecords;
    if (CellRecords.empty()) CellRecords.assign(1, CellRecord{});

    // 4. and 5. Stitches and runs.
    BackStitches = std::move(backStitches);
    BackStitchCount = bsCount;
    PointRecords = std::move(knots);
    PointCount = knotCount;
    Beads = std::move(beads);
    BeadCount = beadCount;
    EmbStitches = std::move(embStitches);
    EmbStitchCount = embCount;
    EmbRuns = std::move(runs);
    EmbRunCount = runCount;
    EmbRunFlag = tme::EmbRunFlag;

    // 6. The second counters.
    if (!cropped) {
        // The counters are worked out afresh from the records instead of being copied. Counting
        // starts at record 2: flags 1, 1, 0, 1 give 2, from records 2 and 4.
        EmbStitchMarked = 0;
        for (int32_t i = 2; i <= EmbStitchCount; ++i)
            if (EmbStitches[static_cast<size_t>(i)].Flag > 0) ++EmbStitchMarked;
        EmbRunMarked = 0;
        for (int32_t i = 2; i <= EmbRunCount; ++i)
            if (EmbRuns[static_cast<size_t>(i)].Kind > 0) ++EmbRunMarked;
    }

    // 7. Line records and 8. placements.
    if (!cropped) {
        LineRecordCount = tme::LineRecordCount;
        // When there are no live records the object keeps its old list and only the count becomes
        // 0. Placements below are handled the same way.
        if (tme::LineRecordCount != 0) LineRecords = tme::LineRecords;
        CharmPlaceCount = tme::CharmPlacementCount;
        if (tme::CharmPlacementCount != 0) CharmPlacements = tme::CharmPlacements;
    } else {
        // A cropped area brings no placements along, so the list goes back to its spare element.
        CharmPlaceCount = 0;
        CharmPlacements.assign(1, CharmPlace{});
    }

    // 9. The repeat block.
    Repeat = RepeatWithOwnMotif(PatRepeat);

    // 10. The charm definition.
    if (!cropped) CharmFromLive(*this);
}

} // namespace tme
