#pragma once
// The machine stitch list of the live pattern and what every machine reader
// shares: the read state (running needle position and bounding box), the
// appending of stitch records, the fitting of a read design into the pattern,
// the pen finishing and the ordering of pens by their colour runs, the
// grouping of stitches by pen, and the turning of a design into quilting
// line points.
//
// Records of EmbStitches live at 1..EmbStitchCount (element 0 is a spare at
// (0, 0)). Flag 0 a stitch, 1 a jump, 2 and 3 the halves of a trim pair,
// 4 and 5 tie stitches. While a reader runs, x and y are absolute positions
// from the design's start in the file's own y direction; after
// EmbDesignFit x runs from 20 to the right and y from 20 downward.
//
// A reader trusts nothing it reads: every count, offset and length is checked
// against the bytes left before it is used, and every position against the
// 16-bit range of a record. A reader that fails puts the live pattern back as
// it found it and leaves the reason in EmbReadMessage.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pattern/b_PatternDefinition.h"

namespace tme {

// Stitch-kind use bit of a pen that machine stitches use.
constexpr uint8_t EmbMachineStitchBit = 16;

// The second counters of the two lists: records with flag 1 (jumps).
inline int32_t& EmbJumpCount = EmbStitchMarked;
inline int32_t& EmbRunJumpCount = EmbRunMarked;
// Set by every machine reader: the size check then only asks for a positive
// width and height.
inline int16_t& ImportIsEmb = PatIsEmbroidery;

// Machine read state, valid while a reader runs (writers that measure the
// design use it too).
inline int32_t EmbCurX = 0;
inline int32_t EmbCurY = 0;
inline int32_t EmbMinX = 0;
inline int32_t EmbMaxX = 0;
inline int32_t EmbMinY = 0;
inline int32_t EmbMaxY = 0;

// Why the last machine reader failed, for the File menu to show; empty after
// a successful read.
inline std::string EmbReadMessage;
// What a successful read could not take as the file announced it (a header
// count that differs from the records found, data after the end mark): the
// File menu shows it beside the opened design. Empty when all was as said.
inline std::string EmbReadNotice;

// Start values of the read state: position (0, 0), the box min at startMin
// and max at 0.
void EmbReadStateReset(int32_t startMin);

// Adds the move to EmbCurX, EmbCurY (32-bit, an overflow is ErrOverflow) and
// widens the bounding box by the new position.
void EmbMoveBy(int32_t dx, int32_t dy);

// True when (x, y) differs from the position of the last record (the spare
// record 0 at (0, 0) for an empty list).
bool EmbPositionIsNew(int32_t x, int32_t y);

// Appends a record at (x, y), each converted to a 16-bit integer (a position
// outside -32768..32767 is ErrOverflow and appends nothing); a jump (flag 1)
// raises EmbJumpCount; a stitch (flag 0) marks the pen's use bits with
// EmbMachineStitchBit. A pen outside 0..999 is ErrSubscript.
void EmbStitchAppend(int32_t x, int32_t y, int16_t pen, uint8_t flag);

// Appends a record at the running position (EmbCurX, EmbCurY) for every
// move a file holds: a stitch that repeats the last position, or lands where
// a jump ended, is a stitch of its own and is kept.
void EmbStoreMove(int16_t pen, uint8_t flag);

// Appends a trim at the running position: the pair of records with flags 2
// and 3 that the writers turn into the format's trim.
void EmbTrimAppend(int16_t pen);

// Drops the last pen when no record uses it (a colour change at the very
// end opened it).
void EmbDropEmptyLastPen();

// Takes the last count records off the list (EmbJumpCount follows).
void EmbPopRecords(int32_t count);

// The bounding box of the stored records, starting from the box min at
// startMin and max at 0 as the readers do.
void EmbBoxFromRecords(int32_t startMin);

// The colour changes a relative-move writer may write: one pen per colour
// run must fit the pen table when the file is read back.
constexpr int32_t kEmbMaxColourChanges = kPensMax - 1;

// Counts the colour runs of records 1..EmbStitchCount (a pen change starts a
// new run).
int32_t EmbColourRunCount();

// Sets the notice of a header count that differs from what the file holds.
void EmbCountNotice(int64_t announced, int64_t found);

// Reorders the records so that those of pen 1 come first, then pen 2 ... up
// to PenCount, keeping their order within a pen. A run of records that the
// new order takes away from the record before it in the list, and that
// starts with a stitch, gets a jump to where that record stood first (the
// run of the list's first record: to where it stands): no
// stitch joins two runs that were not joined (EmbJumpCount and
// EmbStitchCount count these jumps). A record whose pen lies outside
// 1..PenCount is ErrSubscript (nothing changes).
void EmbGroupByPen();

// Fits the read design into the pattern: size in cells of 10 units (plus a
// margin), fabric count 254, an empty cell grid, positions shifted to start
// at 20 (y turned unless keepY), the machine pens' strand count and use bits.
// An extent over 32767 units is ErrOverflow before anything changes.
void EmbDesignFit(bool keepY);

// Renumbers the pens by the order in which their colour runs appear in the
// stitch list: one pen per run, so a design that comes back to an earlier
// colour gets a copy of that pen for the later run, and pens without
// stitches drop out. A stitch of a pen outside 1..PenCount, or more runs
// than the pen table holds, is an error before anything changes.
void EmbPensByUse();

// The pen finishing of the machine readers: a pen without a maker code
// becomes a custom colour ("CUS", its index as floss number), and every pen
// gets the symbol font and the symbol code min(index + 32, 255).
void EmbPenFinish();

// Gives a pen a maker: the FlossKeys record of the code when there is one
// (its three bytes, maker name and exchange name), else the unknown-maker
// bytes 253, 254, 254 and the custom-colour text as both names.
void EmbPenMakerSet(PalEnt& pen, const std::string& makerCode);

// Turns the machine stitch list into quilting line points (x 10 - 100 each
// way, all flags 0), empties the stitch list and leaves one pen, DMC 310
// Black.
void EmbStitchesToRuns();

// The bytes of the import file (or of the part being read), opened through
// ImportFileOpen; file 1 stays open for the reader to close.
std::string EmbImportBytes();

// A cursor over the bytes of a file being read. Every read checks the bytes
// left first: a read past the end is ErrImportPastEnd and moves nothing.
class EmbByteReader {
public:
    explicit EmbByteReader(const std::string& bytes) : data_(bytes) {}
    size_t Size() const { return data_.size(); }
    size_t Pos() const { return pos_; }
    size_t Left() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    // Moves to an offset from 0; beyond the end is ErrImportPastEnd.
    void Seek(int64_t offset);
    void Skip(int64_t count);
    // The checks are inline: readers take most of a file a byte or two at a
    // time.
    void Need(int64_t count) const {
        if (count < 0 || static_cast<uint64_t>(count) > Left()) NeedFailed(count);
    }
    uint8_t U8() {
        if (pos_ >= data_.size()) NeedFailed(1);
        return static_cast<uint8_t>(data_[pos_++]);
    }
    int8_t S8() { return static_cast<int8_t>(U8()); }
    int16_t I16() {
        if (Left() < 2) NeedFailed(2);
        const auto lo = static_cast<uint8_t>(data_[pos_]);
        const auto hi = static_cast<uint8_t>(data_[pos_ + 1]);
        pos_ += 2;
        return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
    }
    uint16_t U16() { return static_cast<uint16_t>(I16()); }
    int32_t I32();
    // A 4-byte IEEE single.
    float F32();
    std::string Text(int64_t count);
    // A text with a 2-byte or a 4-byte signed length before it (a negative
    // length is ErrInvalidArgument).
    std::string Text16() { return Text(I16()); }
    std::string Text32() { return Text(I32()); }
    // A text with a 1-byte length before it.
    std::string Text8() { return Text(U8()); }

private:
    // ErrInvalidArgument for a negative count, else ErrImportPastEnd.
    [[noreturn]] static void NeedFailed(int64_t count);

    const std::string& data_;
    size_t pos_ = 0;
};

// The state of the live pattern that a reader of another program's file (a
// machine design, a cross-stitch or quilting pattern) may change, taken
// before it reads and put back when it fails.
struct EmbLiveSnapshot {
    int16_t Width = 0, Height = 0, FabricX = 0, FabricY = 0, IsEmb = 0, Variant = 0;
    int16_t IsQuilt = 0, IsKnit = 0;
    float Version = 0.0f;
    int32_t VersionNumber = 0;
    std::string VersionText, FabricColorName, FabricKind;
    std::string Title, Author, Copyright, Notes, Company, Website, Keywords, Email;
    CellRecordTable Records;
    std::vector<BSRecord> Backs, Lines;
    int32_t BackCount = 0, LineCount = 0;
    std::vector<PointRecord> Knots, BeadList;
    int32_t KnotCount = 0, BeadTotal = 0;
    std::vector<PalEnt> PenList;
    int16_t Count = 0;
    CellGridArray Grid;
    std::vector<PointRecord> Stitches;
    int32_t StitchCount = 0, JumpCount = 0;
    std::vector<PathPoint> Runs;
    int32_t RunCount = 0, RunJumpCount = 0;

    static EmbLiveSnapshot Take();
    void Restore() const;
};

// Runs the body of a reader of another program's file: every error it raises (a read past the
// end, a position or count beyond the limits, memory) closes file 1, puts the
// live pattern back and gives kReaderFalse with the reason in EmbReadMessage
// (formatName names the format in it). A body that answers false without an
// error (a wrong signature) gets its own message when it set none.
int16_t EmbReaderRun(const std::string& formatName, const std::function<int16_t()>& body);

// The reader's end after a successful read: a design without any stitch (no
// record at all, or only jumps and trims) is refused with its message; else the fitting, the size check, file 1 closed,
// and on success the pens ordered by their runs.
int16_t EmbReaderFinish(bool keepY);

} // namespace tme
