#pragma once
// Conversion of the live cross-stitch pattern into a machine design: every
// cross becomes a small closed path of its cell (its shape), touching cells
// of a colour are sewn as one region without jumps, back stitches become
// running chains sewn along and back (curves as two arcs), French knots and
// beads small stars. The result is the machine stitch list EmbStitches and
// the colour runs ExportPenCount / ExportPenOrder.
//
// Machine units are tenths of a millimetre; positions grow to the right and
// downward from the pattern's top-left corner.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "embroidery/b_EmbExport.h"
#include "embroidery/b_EmbStitches.h"

namespace tme {

class c_Object;

// ---------------------------------------------------------------------------
// Settings of the conversion (they keep their values while the program runs;
// the curve segment length is the setting CfgEmbCBSLg).

inline int16_t EmbCrossShape = 0;           // 0..4 built-in, 5 a shape file
inline std::string EmbShapeFile;            // "1:name" (program shapes) or "2:name" (user data)
inline int16_t EmbCrossSize = 0;            // size step n: 2n + 4 units per cell
inline std::array<int16_t, 3> EmbStrands{1, 1, 1};   // passes: crosses, back stitches, knots and beads
inline bool EmbStrandsFromPens = false;
inline bool EmbRemoveHidden = false;
inline bool EmbConvertBeads = false;
inline int16_t EmbSortMode = 0;             // sort key of ClassGetSortID
inline bool EmbNearestFloss = false;        // the converted pattern's pens made the nearest floss

// ---------------------------------------------------------------------------
// Cross shapes

struct EmbShapePoint {
    float X = 0.0f;
    float Y = 0.0f;
    bool operator==(const EmbShapePoint&) const = default;
};

// The point table of the loaded shape: [corner 0..3][1..EmbShapePointCount]
// (element 0 of each corner a spare). Corners: 0 top-left, 1 top-right,
// 2 bottom-right, 3 bottom-left.
inline std::array<std::vector<EmbShapePoint>, 4> EmbShapePoints{};
inline int32_t EmbShapePointCount = 0;

// The most points one template of a shape file may give: a longer one is
// refused as damaged (the conversion then uses the plain cross).
constexpr int32_t kEmbShapePointsMax = 4096;

// Parses the templates of the four corners (given TL, TR, BL, BR) into the
// point table, adding to what it holds. True when every template stayed
// within kEmbShapePointsMax points.
bool EmbShapeParse(const std::string& tl, const std::string& tr, const std::string& bl,
                   const std::string& br, bool repeatPasses);

// Loads shape 0..5 into the point table (other values change nothing). The
// built-in shapes always repeat per pass; shape 5 reads EmbShapeFile and
// passes repeatPasses on. A shape file that is missing, unreadable or
// damaged sets EmbCrossShape to 0 and loads the plain cross.
void EmbShapeLoad(int16_t shape, bool& repeatPasses);

// The built-in template of a shape (0..4) and corner (0..3).
const char* EmbShapeTemplate(int16_t shape, int16_t corner);

// 0, 2, 5, 7 for the corners TL, TR, BL, BR of a template point; 255 for any
// other point and always for point number 1.
uint8_t EmbShapeCornerCode(const EmbShapePoint& point, int32_t number);

// ---------------------------------------------------------------------------
// State of one conversion

inline float EmbCellSize = 0.0f;            // machine units per cell (half a cell in the back-stitch pass)
inline bool EmbJumpNext = false;
inline int32_t EmbLastRun = 0;
inline std::array<float, 2> EmbLastPoint{-10000.0f, -10000.0f};
inline std::array<int32_t, 2> EmbCurCell{0, 0};

// Cross pass: one byte per cell, x fastest, cell (x, y) at (y-1)*W + (x-1).
inline std::vector<uint8_t> EmbCellDone;
inline std::vector<uint8_t> EmbCellLinks;
struct EmbDirection {
    int32_t Dx = 0;
    int32_t Dy = 0;
};
inline std::array<EmbDirection, 9> EmbDirTable{};   // directions 1..8
inline std::vector<std::array<int32_t, 2>> EmbRing;
struct EmbWalkRecord {
    uint8_t Direction = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Point = 0;
    uint8_t Corner = 0;
    uint8_t StartCorner = 0;
    int32_t Tried = 0;
};
inline std::vector<EmbWalkRecord> EmbWalkStack;

// Back-stitch pass.
inline std::vector<uint8_t> EmbBackDone{0};   // 1..BackStitchCount
struct EmbChainSegment {
    int32_t X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
    uint8_t Style = 0;
};
inline std::vector<EmbChainSegment> EmbChainSegments;

// ---------------------------------------------------------------------------
// The conversion

// Converts the live pattern; current is its pattern object (colour order).
// Appends to EmbStitches; fills ExportPenCount and ExportPenOrder.
void EmbConvertPattern(bool& convert, c_Object& current);

// Appends a point given in cell units (half cells in the back-stitch pass),
// with a trim pair (when EmbTrimPairs) and tie stitches where a jump begins
// or ends or the colour changes. A position beyond the record range is
// ErrOverflow.
void EmbStitchAppend(float& x, float& y);

// The star of a French knot or a bead at (x, y) half cells.
void EmbKnotSew(int32_t x, int32_t y, bool isBead);

// Machine passes of a pen from its first strand count: 1-2 give 1, 3-4 give
// 2, 5 and more 3; 0 (no count) gives 1.
int16_t EmbStrandsForPen(int32_t pen);

// The most stitch records a conversion makes: every design it makes fits
// the count of a DST file (seven digits), the largest count the machine
// formats here hold.
constexpr int32_t kEmbConvertRecordsMax = 9999999;

// The fewest records that converting the cells of `pattern` with the
// settings now chosen (shape, passes) can make: the points of the cross
// shape but one for each full cross, one for any other stitched cell. It
// loads the cross shape, as the conversion does; nothing is converted.
int64_t EmbConvertRecordsAtLeast(const c_Object& pattern);

// The cell size in units for size step n and a pattern of the given size:
// 2n + 4, with n lowered until the whole pattern (plus a cell of margin and
// the tie offset) fits the record range.
float EmbCellSizeFor(int16_t step, int32_t width, int32_t height);

// Cross pass pieces.
bool EmbCellClaim(int32_t x, int32_t y);
bool EmbCellClaimNeighbours(int32_t x, int32_t y);
void EmbCellTreeBuild(int32_t x, int32_t y);
bool EmbCellLinkTake(int32_t x, int32_t y, uint8_t bit);
void EmbRingBuild(int32_t r);
bool EmbNextCrossStart();
void EmbCrossWalk(int32_t& x, int32_t& y);
void EmbCellLinksReset(bool buildTable);

// Back-stitch pass pieces.
void EmbHiddenBackStitchesMark();
int32_t EmbBackStitchFind(int16_t mode, int32_t pen, int32_t x, int32_t y, int32_t exclude);
void EmbChainSegmentAdd(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t style);
void EmbBackStitchSew(int32_t xa, int32_t ya, int32_t xb, int32_t yb, uint8_t style);

} // namespace tme

namespace tme {

// ---------------------------------------------------------------------------
// What the conversion settings and stitch-length dialogs show (plain logic;
// the forms only place it in their controls).

// Cross size in millimetres of size step n (1..40): 0.6 + 0.2 (n - 1).
double EmbStepMillimetres(int16_t step);

// A design dimension for a pattern dimension of cells at size step n:
// (cells + 2) x s - 2 millimetres, one decimal.
std::string DesignSizeText(int32_t cells, int16_t step);

// The row of the size list for step n: " count<TAB>s mm<TAB>W x H mm" for the
// live pattern's size.
std::string EmbSizeRowText(int16_t step);

// The step 1..40 whose crosses per inch are nearest to the fabric count
// (the smaller step wins a tie).
int16_t EmbSizeStepForFabric(int16_t fabricCount);

// A stitch length in units (tenths of a millimetre) in the display unit:
// CfgDspUnits 0 or 2 millimetres with one decimal (" mm"), else inches with
// three decimals (" in").
std::string EmbHistoLengthText(double units);

// The summary of the histogram dialog from the histogram (counts by length
// 0..n) and its four statistics.
std::string EmbHistoSummary(const std::vector<int32_t>& histogram, const std::array<int32_t, 4>& stats);

// The bar under the mouse at x over a picture width wide, pixel one screen
// pixel in the same units, for bars 0..n (n + 1 bars); without stitches the
// bar is x \ pixel. Always within 0..n (0 when n < 0).
int32_t EmbHistoBarAt(double x, double width, double pixel, int32_t n, bool hasStitches);

} // namespace tme
