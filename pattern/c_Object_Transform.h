#pragma once
// What the content transforms of the pattern object share (mirror and turn,
// repeats, resizing): a per-record memo of transformed cell records, a
// backup that puts an object back after a failure, and range checks.
#include <cstdint>
#include <functional>
#include <vector>

#include "pattern/c_Object.h"

namespace tme {

// Transforms each cell record of a table once and interns the result into
// the same table; later asks for the same index give the same result. The
// table may grow while it is in use (indexes appended later are taken as
// they come). An index outside the table is ErrSubscript.
class XformRecordMemo {
public:
    XformRecordMemo(std::vector<CellRecord>& records, std::function<CellRecord(const CellRecord&)> transform)
        : records_(records), transform_(std::move(transform)), map_(records.size(), -1) {}
    int16_t Get(int16_t index) {
        if (index >= 0 && static_cast<size_t>(index) < map_.size() && map_[static_cast<size_t>(index)] >= 0)
            return static_cast<int16_t>(map_[static_cast<size_t>(index)]);
        return Add(index);
    }

private:
    int16_t Add(int16_t index);

    std::vector<CellRecord>& records_;
    std::function<CellRecord(const CellRecord&)> transform_;
    std::vector<int32_t> map_;
};

// The curve kinds 8 and 16 of a back stitch's style exchanged (a mirror top
// to bottom); other kinds and bits unchanged.
uint8_t XformCurveMirror(uint8_t style);

// The fields a transform changes, copied so that a failure half way can put
// the object back as it was.
struct XformBackup {
    explicit XformBackup(c_Object& o);
    void Restore(c_Object& o);

    int16_t Width, Height;
    CellGridArray Grid;
    std::vector<CellRecord> Records;
    std::vector<BSRecord> BackStitches;
    int32_t BackStitchCount;
    std::vector<PointRecord> Knots;
    int32_t KnotCount;
    std::vector<PointRecord> Beads;
    int32_t BeadCount;
    RepeatSet Repeat;
    std::vector<int32_t> Usage;
    ObjectTableRecord Record;
};

// Numbers the cell records in the order in which the grid first uses them,
// row by row (records no cell uses follow in their order): the numbering of
// a layout then depends on its cells alone, so that a repeat mirrored or
// turned and then taken back is the same content, byte for byte.
void XformRecordsInGridOrder(c_Object& o);

// A negative size, or a grid that does not match Width x Height, is an
// error (a size of 0 has no grid to match).
void XformCheckGrid(const c_Object& o);
// A count below 0 or beyond its list (records 1..count) is ErrSubscript.
void XformCheckList(size_t size, int32_t count);

} // namespace tme
