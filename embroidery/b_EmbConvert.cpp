/*
 * Turns the chart into one list of machine stitches, sewing crosses first, then back stitches,
 * knots and, when asked for, beads, with a colour run for each pen that a pass uses.
 * EmbConvertPattern drives this: it sizes the shared tables, loads the cross shape, then opens
 * runs and feeds positions to EmbStitchAppend. That method scales them by EmbCellSize and adds
 * trims and ties according to EmbJumpNext and EmbLastRun, so those must be set before it is
 * called. Crosses are claimed into a tree of touching cells before the tree is walked. The closing
 * functions turn sizes and stitch statistics into display text.
 */
#include "embroidery/b_EmbConvert.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/b_Text.h"
#include "render/b_ShapeFiles.h"
#include "core/b_ProgramState.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Ansi.h"

namespace tme {

namespace {

// ---------------------------------------------------------------------------
// Shapes

const char* const kEmbConvShapes[5][4] = {
    {"00;55;0A-A0;55;AA-00", "A0-0A;55;AA-00;55;A0", "AA;55;0A-A0;55;00-AA", "0A-A0;55;AA-00;55;0A"},
    {"R;00;A0;02;A2;04;A4;06;A6;08;A8;0A;AA;<", "R;A0;02;A2;04;A4;06;A6;08;A8;0A;AA;<;00;A0",
     "R;AA;0A;A8;08;A6;06;A4;04;A2;02;A0;00;<", "R;0A;A8;08;A6;06;A4;04;A2;02;A0;00;<;AA;0A"},
    {"R;00;20;02;40;04;60;06;80;08;A0;0A;A2;2A;A4;4A;A6;6A;A8;8A;AA;<",
     "R;A0;0A;A2;2A;A4;4A;A6;6A;A8;8A;AA;<;^;08;80;06;60;04;40;02;20;00;<;A0",
     "R;AA;8A;A8;6A;A6;4A;A4;2A;A2;0A;A0;08;80;06;60;04;40;02;20;00;<",
     "R;0A;A2;2A;A4;4A;A6;6A;A8;8A;AA;<;^;A0;08;80;06;60;04;40;02;20;00;<;0A"},
    {"R;00;AA;02;8A;04;6A;06;4A;08;2A;0A;<;^;A8;20;A6;40;A4;60;A2;80;A0;<;00",
     "R;A0;80;A2;60;A4;40;A6;20;A8;00;AA;02;8A;04;6A;06;4A;08;2A;0A;<",
     "R;AA;02;8A;04;6A;06;4A;08;2A;0A;<;^;00;A8;20;A6;40;A4;60;A2;80;A0;<;AA",
     "R;0A;2A;08;4A;06;6A;04;8A;02;AA;00;A8;20;A6;40;A4;60;A2;80;A0;<"},
    {"R;00;0A;20;2A;40;4A;60;6A;80;8A;A0;AA;<", "R;A0;8A;80;6A;60;4A;40;2A;20;0A;00;<;AA;A0",
     "R;AA;A0;8A;80;6A;60;4A;40;2A;20;0A;00;<", "R;0A;20;2A;40;4A;60;6A;80;8A;A0;AA;<;00;0A"},
};

// A digit stands for tenths of a cell, so '5' gives 0.5 and 'A' gives 1.0, the far edge. 'B' to
// 'F' reach past the cell, up to 1.5, and a character that is no hex digit counts as 0.
float EmbConvHexCoord(char c) {
    int v = 0;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return static_cast<float>(v) / 10.0f;
}

// X comes from the first character of one text and Y from the last of the other. Both callers pass
// the same token twice, so "2A" becomes (0.2, 1.0), a one-character token serves for both axes,
// and an empty one gives (0, 0).
EmbShapePoint EmbConvTokenPoint(const std::string& a, const std::string& b) {
    EmbShapePoint p;
    p.X = a.empty() ? 0.0f : EmbConvHexCoord(a.front());
    p.Y = b.empty() ? 0.0f : EmbConvHexCoord(b.back());
    return p;
}

// One template into a point list (1-based, element 0 spare). False when it
// would exceed kEmbShapePointsMax.
bool EmbConvParseTemplate(std::string text, int32_t passes, std::vector<EmbShapePoint>& out) {
    out.assign(1, EmbShapePoint{});
    bool whole = false;
    // A leading "R;" means that further passes repeat the entire point list. Without it, just the
    // "p-q" pairs are repeated, in place.
    if (text.size() >= 2 && text[0] == 'R' && text[1] == ';') {
        whole = true;
        text.erase(0, 2);
    }
    auto add = [&](const EmbShapePoint& p) {
        // The spare element 0 is part of size(), so this refuses a point once kEmbShapePointsMax
        // real points are held.
        if (static_cast<int32_t>(out.size()) > kEmbShapePointsMax) return false;
        out.push_back(p);
        return true;
    };
    // Index of the first point that a "<" retraces to. It stays at 1 until a "^" moves it.
    size_t mark = 1;
    size_t start = 0;
    while (true) {
        const size_t semi = text.find(';', start);
        const std::string tok = text.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        // A pair such as "0A-A0" is one arm of the cross. With two passes it yields 0A, A0, 0A,
        // A0, which thickens the arm without leaving it.
        if (tok.size() == 5 && tok[2] == '-') {
            const EmbShapePoint p = EmbConvTokenPoint(tok.substr(0, 2), tok.substr(0, 2));
            const EmbShapePoint q = EmbConvTokenPoint(tok.substr(3), tok.substr(3));
            for (int32_t i = 0; i < passes; ++i)
                if (!add(p) || !add(q)) return false;
        } else if (tok == "^") {
            // The mark is the index the next point will get, so a later "<" goes back to the first
            // point after the "^" and not beyond it.
            mark = out.size();
        } else if (tok == "<") {
            // Sews back the way it came, leaving out the last point because the needle is already
            // there. "00;A0;AA;<" becomes 00, A0, AA, A0, 00.
            const size_t n = out.size() - 1;
            for (size_t j = n - 1; j >= mark && j >= 1; --j)
                if (!add(out[j])) return false;
        } else {
            // An empty token also lands here and becomes the point (0, 0), so an empty template
            // still yields one point.
            if (!add(EmbConvTokenPoint(tok, tok))) return false;
        }
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    if (whole) {
        // n is fixed before copies are added, so a repeat covers the first pass and not its own
        // output.
        const size_t n = out.size() - 1;
        for (int32_t pass = 2; pass <= passes; ++pass)
            for (size_t j = 1; j <= n; ++j) {
                // Skips a point the needle already stands on. The closed path 00, A0, 00 repeated
                // once adds just A0, 00, with no stitch of zero length at the seam.
                if (out[j] == out.back()) continue;
                if (!add(out[j])) return false;
            }
    }
    return true;
}

// The four templates of a shape file, or false when it is missing, too
// large, or holds bytes no text file has.
bool EmbConvShapeFileRead(std::array<std::string, 4>& templates) {
    const std::string& ref = EmbShapeFile;
    // The reference has the form "1:name" or "2:name". The digit picks the shapes folder or the
    // application data folder, and the name comes without its extension.
    if (ref.size() < 3 || (ref[0] != '1' && ref[0] != '2') || ref[1] != ':') return false;
    const std::string name = ref.substr(2);
    // The name must be a single path component, otherwise the file could be looked for outside the
    // chosen folder. A zero character would cut the path short when it reaches the system.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || name == "." || name == "..")
        return false;
    const std::string folder = ref[0] == '1' ? ShapesFolder() : FolderAppData;
    if (folder.empty()) return false;
    std::string path = folder;
    if (path.back() != '/') path += '/';
    path += name + ".esh";
    std::ifstream in(SysFsPath(path), std::ios::binary);
    if (!in) return false;
    constexpr std::streamsize kMaxBytes = 1 << 20;
    // Asking for one byte more than the limit tells a file of exactly 1 MiB, which is accepted,
    // from a longer one, which is refused.
    std::string bytes(static_cast<size_t>(kMaxBytes) + 1, '\0');
    in.read(bytes.data(), kMaxBytes + 1);
    const std::streamsize got = in.gcount();
    if (got > kMaxBytes || in.bad()) return false;
    bytes.resize(static_cast<size_t>(got));
    if (bytes.find('\0') != std::string::npos) return false;
    templates = {};
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        size_t next;
        // A line longer than 2048 bytes is cut there and its remainder is read as a new line. The
        // same branch handles a last line that has no line break.
        if (end == std::string::npos || end - pos > 2048) {
            end = std::min(bytes.size(), pos + 2048);
            next = end;
        } else {
            next = end + 1;
        }
        std::string line = bytes.substr(pos, end - pos);
        pos = next;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t a = line.find_first_not_of(' ');
        if (a == std::string::npos) continue;
        line = line.substr(a, line.find_last_not_of(' ') - a + 1);
        // The key must be exactly two characters before the '='. Other lines are passed over, and
        // a repeated key replaces the earlier text.
        if (line.size() < 3 || line[2] != '=') continue;
        const std::string key = line.substr(0, 2);
        int corner = -1;
        if (key == "TL") corner = 0;
        else if (key == "TR") corner = 1;
        else if (key == "BR") corner = 2;
        else if (key == "BL") corner = 3;
        if (corner >= 0) templates[static_cast<size_t>(corner)] = line.substr(3);
    }
    // Finding no corner key still counts as success. Corners that were not named stay empty and
    // are parsed as a single point.
    return true;
}

// ---------------------------------------------------------------------------
// Conversion helpers

float EmbConvFullCell = 0.0f;

// Turns a 1-based cell into a 0-based row-major index: in a pattern 10 wide, cell (3, 2) gives 12.
// Callers must check the bounds first, since x = 0 would land in the row above.
int32_t EmbConvCellSlot(int32_t x, int32_t y) {
    return (y - 1) * static_cast<int32_t>(PatWidth) + (x - 1);
}

// Runs are numbered from 1, with element 0 of ExportPenOrder spare. The answer is -1 while no run
// is open.
int16_t EmbConvRunPen() {
    if (ExportPenCount < 1 || static_cast<size_t>(ExportPenCount) >= ExportPenOrder.size()) return -1;
    return ExportPenOrder[static_cast<size_t>(ExportPenCount)];
}

// One matching quarter is enough, so a cell of several colours belongs to each of its pens until
// one of them claims it.
bool EmbConvCellHasPen(int32_t x, int32_t y, int16_t pen) {
    const int16_t idx = CellGrid(x, y);
    if (idx <= 0 || static_cast<size_t>(idx) >= CellRecords.size()) return false;
    const CellRecord& r = CellRecords[static_cast<size_t>(idx)];
    return r.PenTL == pen || r.PenTR == pen || r.PenBL == pen || r.PenBR == pen;
}

bool EmbConvInside(int32_t x, int32_t y) { return x >= 1 && x <= PatWidth && y >= 1 && y <= PatHeight; }

// The record lands at index EmbStitchCount + 1, with element 0 spare. The resize drops records
// beyond the current count, so the table and the count stay in step if the count was lowered.
void EmbConvPush(int32_t x, int32_t y, int16_t pen, uint8_t flag) {
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767)
        RaiseError(ErrOverflow, "machine position beyond the record range");
    if (EmbStitchCount == std::numeric_limits<int32_t>::max()) RaiseError(ErrOverflow, "too many stitches");
    if (EmbStitches.empty()) EmbStitches.push_back(PointRecord{});
    EmbStitches.resize(static_cast<size_t>(EmbStitchCount) + 1);
    EmbStitches.push_back(PointRecord{static_cast<int16_t>(x), static_cast<int16_t>(y), pen, flag});
    ++EmbStitchCount;
}

// Six tiny stitches that swing between 3 units to the right and the point itself, with flags 4 and
// 5 in turn. The last one is back on the point, so the position is unchanged afterwards.
void EmbConvTies(const PointRecord& at) {
    for (int i = 0; i < 6; ++i) EmbConvPush(at.X + ((i % 2 == 0) ? 3 : 0), at.Y, at.Pen, i % 2 == 0 ? 4 : 5);
}

// Takes its arguments by value so that expressions can be passed. EmbStitchAppend wants references
// and would not accept them.
void EmbConvAppend(float x, float y) { EmbStitchAppend(x, y); }

// Corner tests of the cross walk, by corner code.
struct EmbConvCornerTest {
    // The directions index EmbDirTable, and the Enter fields name the column of EmbShapePoints (0
    // TL, 1 TR, 2 BR, 3 BL) the neighbour starts with. They are paired so that both cells meet in
    // one point: going up-left, direction 1, enters that cell at its bottom right, 2. Bit marks
    // the corner in the walk's tried set.
    uint8_t FirstDir, FirstEnter, SecondDir, SecondEnter, Bit;
};
// The codes are those of EmbShapeCornerCode. Any other value, such as 255 for a point that is no
// corner, gives null.
const EmbConvCornerTest* EmbConvCornerFor(uint8_t code) {
    static const EmbConvCornerTest tl{1, 2, 2, 3, 1};
    static const EmbConvCornerTest tr{3, 3, 5, 0, 2};
    static const EmbConvCornerTest bl{4, 2, 6, 1, 4};
    static const EmbConvCornerTest br{7, 1, 8, 0, 8};
    switch (code) {
    case 0: return &tl;
    case 2: return &tr;
    case 5: return &bl;
    case 7: return &br;
    default: return nullptr;
    }
}
// The inverse of the corner tests: which corner a walk left by when it took this direction. The
// default serves directions 7 and 8, as the walk stops before asking about 0.
uint8_t EmbConvCornerOfDir(uint8_t dir) {
    switch (dir) {
    case 1: case 2: return 0;
    case 3: case 5: return 2;
    case 4: case 6: return 5;
    default: return 7;
    }
}

// Flags of back stitch i, with element 0 spare: 32 means it is sewn from its second end to its
// first, 64 that the search for the chain start has visited it, and 128 that it is sewn or hidden
// and must be skipped.
uint8_t& EmbConvBackBits(int32_t i) { return EmbBackDone.at(static_cast<size_t>(i)); }

} // namespace

// ---------------------------------------------------------------------------
// Shapes

const char* EmbShapeTemplate(int16_t shape, int16_t corner) {
    // Corners are numbered clockwise as TL, TR, BR, BL, which differs from the parameter order of
    // EmbShapeParse.
    if (shape < 0 || shape > 4 || corner < 0 || corner > 3) RaiseError(ErrSubscript, "shape");
    return kEmbConvShapes[shape][corner];
}

uint8_t EmbShapeCornerCode(const EmbShapePoint& p, int32_t number) {
    // The first point is where the cell was entered, so it is not offered as a way out to
    // neighbours. Exact float comparison works for the others because 'A' gives exactly 1.0.
    if (number == 1) return 255;
    if (p.X == 0.0f && p.Y == 0.0f) return 0;
    if (p.X == 1.0f && p.Y == 0.0f) return 2;
    if (p.X == 0.0f && p.Y == 1.0f) return 5;
    if (p.X == 1.0f && p.Y == 1.0f) return 7;
    return 255;
}

bool EmbShapeParse(const std::string& tl, const std::string& tr, const std::string& bl, const std::string& br,
                   bool repeatPasses) {
    // The pass count is built into the points, so a change of EmbStrands[0] has no effect until
    // the shape is loaded again. Built-in shape 0 has 7 points at one pass and 11 at two.
    const int32_t passes = repeatPasses ? std::clamp<int32_t>(EmbStrands[0], 1, 5) : 1;
    // Reordered clockwise so that the index equals the entry corner used by the cross walk.
    const std::array<const std::string*, 4> texts{&tl, &tr, &br, &bl};
    std::array<std::vector<EmbShapePoint>, 4> parsed;
    // All four templates are parsed before a shared table is touched, so a failure leaves the
    // current shape as it was.
    for (size_t c = 0; c < 4; ++c)
        if (!EmbConvParseTemplate(*texts[c], passes, parsed[c])) return false;
    // Starting from the present count means the tables can grow but not shrink here. EmbShapeLoad
    // therefore clears them before it calls this.
    int32_t count = EmbShapePointCount;
    for (size_t c = 0; c < 4; ++c) count = std::max<int32_t>(count, static_cast<int32_t>(parsed[c].size()) - 1);
    for (size_t c = 0; c < 4; ++c) {
        std::vector<EmbShapePoint>& table = EmbShapePoints[c];
        if (table.empty()) table.push_back({});
        for (size_t k = 1; k < parsed[c].size(); ++k) {
            if (k < table.size()) table[k] = parsed[c][k];
            else table.push_back(parsed[c][k]);
        }
        // The walk uses one point count for all four corners, so the shorter columns are padded
        // with default points.
        table.resize(static_cast<size_t>(count) + 1);
    }
    EmbShapePointCount = count;
    return true;
}

void EmbShapeLoad(int16_t shape, bool& repeatPasses) {
    // Numbers 0 to 4 are built in and 5 is the shape file. Anything else leaves the loaded shape
    // alone.
    if (shape < 0 || shape > 5) return;
    auto clear = [] {
        for (auto& t : EmbShapePoints) t.assign(1, EmbShapePoint{});
        EmbShapePointCount = 0;
    };
    auto builtIn = [&](int16_t s) {
        clear();
        // The table is clockwise while the parameters end in BL, BR, hence 3 before 2. The
        // built-in shapes repeat passes whatever repeatPasses says.
        EmbShapeParse(kEmbConvShapes[s][0], kEmbConvShapes[s][1], kEmbConvShapes[s][3], kEmbConvShapes[s][2], true);
    };
    if (shape < 5) {
        builtIn(shape);
        return;
    }
    std::array<std::string, 4> t;
    bool ok = EmbConvShapeFileRead(t);
    if (ok) {
        clear();
        ok = EmbShapeParse(t[0], t[1], t[3], t[2], repeatPasses);
    }
    // A shape file that is unreadable or too long also changes the setting itself: EmbCrossShape
    // becomes 0, so later loads go straight to the built-in shape.
    if (!ok) {
        EmbCrossShape = 0;
        builtIn(0);
    }
}

// ---------------------------------------------------------------------------
// Appending

void EmbStitchAppend(float& x, float& y) {
    // The run number is stored in the record's Pen field, not the pen number. ExportPenOrder
    // translates it back.
    const int32_t run = ExportPenCount;
    if (EmbStitchCount >= 1) {
        // A copy, because the pushes below can reallocate EmbStitches.
        const PointRecord last = EmbStitches.at(static_cast<size_t>(EmbStitchCount));
        // The thread is secured at the last position when a jump gives way to sewing, when sewing
        // gives way to a jump, or when the colour run changes. With EmbTrimPairs set, records
        // flagged 2 and 3 come before the ties.
        if ((last.Flag == 1 && !EmbJumpNext) || (last.Flag == 0 && EmbJumpNext) || run != EmbLastRun) {
            if (EmbTrimPairs) {
                EmbConvPush(last.X, last.Y, last.Pen, 2);
                EmbConvPush(last.X, last.Y, last.Pen, 3);
            }
            EmbConvTies(last);
        }
    }
    // Halves round upwards for negative values too: 2.5 gives 3 and -2.5 gives -2.
    const double px = std::floor(static_cast<double>(x) * EmbCellSize + 0.5);
    const double py = std::floor(static_cast<double>(y) * EmbCellSize + 0.5);
    // Phrased as a negated test so that NaN fails it as well. It must come before the casts to
    // integer, which are undefined for values out of range; EmbConvPush then turns away 32768
    // itself.
    if (!(std::fabs(px) <= 32768.0 && std::fabs(py) <= 32768.0))
        RaiseError(ErrOverflow, "machine position beyond the record range");
    EmbConvPush(static_cast<int32_t>(px), static_cast<int32_t>(py), static_cast<int16_t>(run), EmbJumpNext ? 1 : 0);
    // Kept in unrounded cell units, so that the cross walk can compare it exactly with a corner of
    // the next cell.
    EmbLastPoint = {x, y};
    if (run != EmbLastRun && !EmbJumpNext) EmbConvTies(EmbStitches[static_cast<size_t>(EmbStitchCount)]);
    EmbLastRun = run;
    // The jump request holds for one stitch, so callers set it again before each jump.
    EmbJumpNext = false;
}

void EmbKnotSew(int32_t x, int32_t y, bool isBead) {
    // Sews a star of strokes through the centre, twice as large for a bead as for a knot. Each
    // pass adds nine stitches and ends on the centre, so two passes give 1 + 2 * 9 = 19 stitches.
    const float a = isBead ? 0.4f : 0.2f;
    const float b = isBead ? 0.8f : 0.4f;
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    EmbConvAppend(fx, fy);
    const int32_t passes = std::clamp<int32_t>(EmbStrands[2], 1, 5);
    for (int32_t p = 0; p < passes; ++p) {
        EmbConvAppend(fx + a, fy - b);
        EmbConvAppend(fx - a, fy + b);
        EmbConvAppend(fx, fy);
        EmbConvAppend(fx + b, fy);
        EmbConvAppend(fx - b, fy);
        EmbConvAppend(fx, fy);
        EmbConvAppend(fx + a, fy + b);
        EmbConvAppend(fx - a, fy - b);
        EmbConvAppend(fx, fy);
    }
}

// Maps the pen's strand count to 1, 2 or 3 passes: up to 2 strands gives 1, 3 or 4 gives 2, and
// more gives 3.
int16_t EmbStrandsForPen(int32_t pen) {
    if (pen < 0 || pen > kPensMax || static_cast<size_t>(pen) >= Pens.size()) RaiseError(ErrSubscript, "pen");
    const int32_t s = Pens[static_cast<size_t>(pen)].Strands[1];
    if (s <= 2) return 1;
    if (s <= 4) return 2;
    return 3;
}

// A cell measures 2n + 4 units, where n is the step lowered until the pattern, two spare cells and
// the 3 units of a tie fit into 16 bits. Step 3 gives 10 units, but at 3300 cells 32767 / 10 is
// too small, so n drops to 2 and the cell to 8. At n = 0 the search stops at 4 units even if that
// does not fit, and appending then raises the overflow. The size is even, so half a cell is a
// whole number.
float EmbCellSizeFor(int16_t step, int32_t width, int32_t height) {
    int32_t n = std::max<int32_t>(step, 1);
    const int32_t m = std::max(width, height);
    int32_t cell = 2 * n + 4;
    while (n > 0 && (32767 / cell < m || static_cast<int64_t>(m + 2) * cell + 3 > 32767)) {
        --n;
        cell = 2 * n + 4;
    }
    return static_cast<float>(cell);
}

// A lower bound found without converting: ties, back stitches, knots and beads are left out, and a
// cell that is not one full colour counts as 1. With the 7-point shape, 100 full cells and 20
// others give 100 * 6 + 20 = 620. EmbStrands is restored, but the shared shape tables are
// overwritten.
int64_t EmbConvertRecordsAtLeast(const c_Object& pattern) {
    bool repeat = true;
    const std::array<int16_t, 3> strands = EmbStrands;
    // When strands come from the pens, the smallest possible pass count keeps the result a lower
    // bound.
    if (EmbStrandsFromPens) EmbStrands[0] = 1;
    EmbShapeLoad(EmbCrossShape, repeat);
    EmbStrands = strands;
    const int64_t perCross = std::max<int64_t>(1, int64_t(EmbShapePointCount) - 1);
    int64_t full = 0, other = 0;
    const int32_t w = pattern.Width, h = pattern.Height;
    for (int32_t y = 1; y <= h; ++y)
        for (int32_t x = 1; x <= w; ++x) {
            const int16_t idx = pattern.CellGrid(x, y);
            if (idx <= 0 || static_cast<size_t>(idx) >= pattern.CellRecords.size()) continue;
            const CellRecord& r = pattern.CellRecords[static_cast<size_t>(idx)];
            if (r.PenTL != 0 && r.PenTL == r.PenTR && r.PenTL == r.PenBL && r.PenTL == r.PenBR) ++full;
            else if (r.PenTL != 0 || r.PenTR != 0 || r.PenBL != 0 || r.PenBR != 0) ++other;
        }
    return full * perCross + other;
}

// ---------------------------------------------------------------------------
// Cross pass

void EmbCellLinksReset(bool buildTable) {
    // Negative dimensions are taken as 0, since converting them to size_t would ask for a huge
    // table.
    EmbCellLinks.assign(static_cast<size_t>(std::max<int32_t>(PatWidth, 0)) *
                            static_cast<size_t>(std::max<int32_t>(PatHeight, 0)),
                        0);
    if (buildTable) {
        // Entry 0 stands for no direction. 1 to 8 run row by row from the upper left neighbour to
        // the lower right, and link bit k - 1 stands for direction k.
        EmbDirTable = {EmbDirection{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                       {1, 0},             {-1, 1},  {0, 1},  {1, 1}};
    }
}

// Succeeds once at most for a cell. A cell can therefore hang below a single parent, which makes
// the links a tree without loops. The bounds test has to come before the slot is worked out.
bool EmbCellClaim(int32_t x, int32_t y) {
    if (!EmbConvInside(x, y)) return false;
    uint8_t& done = EmbCellDone.at(static_cast<size_t>(EmbConvCellSlot(x, y)));
    if (done) return false;
    if (!EmbConvCellHasPen(x, y, EmbConvRunPen())) return false;
    done = 1;
    return true;
}

bool EmbCellClaimNeighbours(int32_t x, int32_t y) {
    // This claims the root of a tree. For the other cells it fails without effect, because their
    // parent has claimed them already.
    EmbCellClaim(x, y);
    uint8_t links = 0;
    for (int k = 1; k <= 8; ++k)
        if (EmbCellClaim(x + EmbDirTable[static_cast<size_t>(k)].Dx, y + EmbDirTable[static_cast<size_t>(k)].Dy))
            links = static_cast<uint8_t>(links | (1 << (k - 1)));
    EmbCellLinks.at(static_cast<size_t>(EmbConvCellSlot(x, y))) = links;
    return links != 0;
}

void EmbCellTreeBuild(int32_t x, int32_t y) {
    // Depth first with an explicit stack: frame = cell and next direction.
    struct Frame {
        int32_t X, Y, Next;
    };
    // Long connected areas would make a recursive version very deep, so the pending cells are kept
    // on the heap.
    std::vector<Frame> stack;
    if (!EmbCellClaimNeighbours(x, y)) return;
    stack.push_back({x, y, 1});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.Next > 8) {
            stack.pop_back();
            continue;
        }
        // Next is advanced before anything is pushed, because push_back may move the frame that f
        // refers to.
        const int k = f.Next++;
        const uint8_t links = EmbCellLinks[static_cast<size_t>(EmbConvCellSlot(f.X, f.Y))];
        if (!(links & (1 << (k - 1)))) continue;
        const int32_t cx = f.X + EmbDirTable[static_cast<size_t>(k)].Dx;
        const int32_t cy = f.Y + EmbDirTable[static_cast<size_t>(k)].Dy;
        // The neighbours are claimed as a group before the descent goes further. A cell that gains
        // none is a leaf and needs no frame.
        if (EmbCellClaimNeighbours(cx, cy)) stack.push_back({cx, cy, 1});
    }
}

// Clearing the bit uses up the link, so the walk cannot enter the same neighbour twice.
bool EmbCellLinkTake(int32_t x, int32_t y, uint8_t bit) {
    uint8_t& links = EmbCellLinks.at(static_cast<size_t>(EmbConvCellSlot(x, y)));
    if (!(links & bit)) return false;
    links = static_cast<uint8_t>(links & ~bit);
    return true;
}

// Lists the 8r cells on the edge of a square of radius r, starting with the middles of the sides
// and moving out to the corners. Within a ring, nearer cells are thus tried first.
void EmbRingBuild(int32_t r) {
    EmbRing.clear();
    if (r <= 0) {
        EmbRing.push_back({0, 0});
        return;
    }
    EmbRing.reserve(static_cast<size_t>(8) * static_cast<size_t>(r));
    EmbRing.push_back({0, -r});
    EmbRing.push_back({r, 0});
    EmbRing.push_back({0, r});
    EmbRing.push_back({-r, 0});
    for (int32_t i = 1; i <= r - 1; ++i) {
        EmbRing.push_back({-i, -r});
        EmbRing.push_back({i, -r});
        EmbRing.push_back({r, -i});
        EmbRing.push_back({r, i});
        EmbRing.push_back({i, r});
        EmbRing.push_back({-i, r});
        EmbRing.push_back({-r, i});
        EmbRing.push_back({-r, -i});
    }
    EmbRing.push_back({-r, -r});
    EmbRing.push_back({r, -r});
    EmbRing.push_back({r, r});
    EmbRing.push_back({-r, r});
}

// Searches outwards in rings from the previous start for an unsewn cell of the current pen. The
// caller must build the tree from it straight away: that claims the cell, and without the claim
// the same one would be found again.
bool EmbNextCrossStart() {
    const int16_t pen = EmbConvRunPen();
    const int32_t maxR = std::max<int32_t>(PatWidth, PatHeight);
    for (int32_t r = 0; r <= maxR; ++r) {
        EmbRingBuild(r);
        for (const auto& off : EmbRing) {
            const int32_t x = EmbCurCell[0] + off[0];
            const int32_t y = EmbCurCell[1] + off[1];
            if (!EmbConvInside(x, y)) continue;
            if (EmbCellDone[static_cast<size_t>(EmbConvCellSlot(x, y))]) continue;
            if (!EmbConvCellHasPen(x, y, pen)) continue;
            EmbCurCell = {x, y};
            return true;
        }
    }
    return false;
}

// Sews a tree of cells with as few jumps as it can. When a stitch lands on a corner that a linked
// neighbour shares, the current cross is put on hold, the neighbour and its own branches are sewn
// from that corner, and then the cross goes on. The built-in templates end on the corner they
// start from, so the needle is back in place for the parent.
void EmbCrossWalk(int32_t& x, int32_t& y) {
    const int32_t count = EmbShapePointCount;
    uint8_t c = 0;
    int32_t k = 1;
    int32_t tried = 0;
    auto point = [&](int32_t n) {
        const EmbShapePoint& p = EmbShapePoints[c].at(static_cast<size_t>(n));
        return std::array<float, 2>{static_cast<float>(x) + p.X, static_cast<float>(y) + p.Y};
    };
    auto enter = [&] {
        if (count >= 1) {
            const auto first = point(1);
            // Entering at a shared corner needs no jump: the bottom right of cell (3, 3) and the
            // top left of cell (4, 4) are both the point (4, 4). A jump is requested when the
            // shape starts elsewhere.
            if (first[0] != EmbLastPoint[0] || first[1] != EmbLastPoint[1]) EmbJumpNext = true;
        }
        tried = 0;
        k = 1;
    };
    // Tries the test of direction dir at the current cell; on success descends.
    auto descend = [&](uint8_t dir, uint8_t entry, uint8_t z) {
        if (!EmbCellLinkTake(x, y, static_cast<uint8_t>(1 << (dir - 1)))) return false;
        // The parent's state has to be saved before x, y and c are switched to the neighbour,
        // since enter() also resets k and tried.
        EmbWalkStack.push_back({dir, x, y, k, z, c, tried});
        x += EmbDirTable[dir].Dx;
        y += EmbDirTable[dir].Dy;
        c = entry;
        enter();
        return true;
    };
    if (count < 1) return;
    enter();
    bool appendNow = true;   // false: continue at the step after the append (k advance)
    while (true) {
        if (appendNow) {
            auto p = point(k);
            EmbStitchAppend(p[0], p[1]);
            const uint8_t z = EmbShapeCornerCode(EmbShapePoints[c][static_cast<size_t>(k)], k);
            const EmbConvCornerTest* t = EmbConvCornerFor(z);
            // A path can cross the same corner several times. The bit stops it from being tested
            // again once both of its neighbours are dealt with.
            if (t && !(tried & t->Bit)) {
                if (descend(t->FirstDir, t->FirstEnter, z) || descend(t->SecondDir, t->SecondEnter, z)) continue;
                tried |= t->Bit;
            }
        }
        appendNow = true;
        ++k;
        if (k <= count) continue;
        // The cell is done: resume its parent.
        if (EmbWalkStack.empty()) return;
        // The parent resumes with the state it had at the corner where it was put on hold.
        const EmbWalkRecord rec = EmbWalkStack.back();
        EmbWalkStack.pop_back();
        x = rec.X;
        y = rec.Y;
        k = rec.Point;
        c = rec.StartCorner;
        tried = rec.Tried;
        // Direction 0 marks the record the driver pushed for the root, so the tree is finished and
        // x and y are back at its first cell.
        if (rec.Direction == 0) return;
        const EmbConvCornerTest* t = EmbConvCornerFor(EmbConvCornerOfDir(rec.Direction));
        // A corner leads to two neighbours. After a return from the first, the second is tried
        // before the corner is closed.
        if (rec.Direction == t->FirstDir && descend(t->SecondDir, t->SecondEnter, rec.Corner)) continue;
        tried |= t->Bit;
        // Point k was sewn before the descent, so the loop moves on to k + 1 without repeating it.
        appendNow = false;
    }
}

// ---------------------------------------------------------------------------
// Back-stitch pass

void EmbHiddenBackStitchesMark() {
    if (BackStitchCount < 2) return;
    // A later stitch hides an earlier one when both lie on the same row or column and the earlier
    // one is entirely within it, whatever their pens. One from (0, 4) to (10, 4) hides an earlier
    // (2, 4) to (6, 4), while a partial overlap hides nothing. Slanted stitches must have the same
    // two ends, in either order.
    for (int32_t i = BackStitchCount; i >= 2; --i) {
        const BSRecord s = BackStitches.at(static_cast<size_t>(i));
        const bool horiz = s.Y1 == s.Y2;
        const bool vert = !horiz && s.X1 == s.X2;
        const int32_t sxl = std::min(s.X1, s.X2), sxh = std::max(s.X1, s.X2);
        const int32_t syl = std::min(s.Y1, s.Y2), syh = std::max(s.Y1, s.Y2);
        for (int32_t j = i - 1; j >= 1; --j) {
            if (EmbConvBackBits(j) & 128) continue;
            const BSRecord& b = BackStitches[static_cast<size_t>(j)];
            bool hidden = false;
            if (horiz && b.Y1 == b.Y2 && b.Y1 == s.Y1 && b.X1 >= sxl && b.X1 <= sxh && b.X2 >= sxl && b.X2 <= sxh)
                hidden = true;
            else if (vert && b.X1 == b.X2 && b.X1 == s.X1 && b.Y1 >= syl && b.Y1 <= syh && b.Y2 >= syl &&
                     b.Y2 <= syh)
                hidden = true;
            else if ((b.X1 == s.X1 && b.Y1 == s.Y1 && b.X2 == s.X2 && b.Y2 == s.Y2) ||
                     (b.X1 == s.X2 && b.Y1 == s.Y2 && b.X2 == s.X1 && b.Y2 == s.Y1))
                hidden = true;
            // The same bit that marks a sewn stitch, so EmbBackStitchFind passes over hidden ones
            // without a test of its own.
            if (hidden) EmbConvBackBits(j) = static_cast<uint8_t>(EmbConvBackBits(j) | 128);
        }
    }
}

int32_t EmbBackStitchFind(int16_t mode, int32_t pen, int32_t x, int32_t y, int32_t exclude) {
    if (mode == 0) {
        // Nearest: strictly smaller wins, so the lower index wins ties. Every
        // stitch is reachable however far it lies.
        double best = std::numeric_limits<double>::infinity();
        int32_t found = 0;
        for (int32_t i = 1; i <= BackStitchCount; ++i) {
            const BSRecord& b = BackStitches[static_cast<size_t>(i)];
            if (b.Pen != pen || (EmbConvBackBits(i) & 128)) continue;
            const double d1 = std::hypot(double(b.X1) - EmbCurCell[0], double(b.Y1) - EmbCurCell[1]);
            const double d2 = std::hypot(double(b.X2) - EmbCurCell[0], double(b.Y2) - EmbCurCell[1]);
            const double d = std::min(d1, d2);
            if (d < best) {
                best = d;
                found = i;
            }
        }
        return found;
    }
    // Mode 1 looks for a stitch that starts at (x, y), and the other mode for one that ends there.
    // A stitch that fits by its opposite end is taken as well and gets bit 32, so that it is read
    // backwards. The exclude index keeps a stitch from joining on to itself that way.
    for (int32_t i = 1; i <= BackStitchCount; ++i) {
        const BSRecord& b = BackStitches[static_cast<size_t>(i)];
        if (b.Pen != pen || (EmbConvBackBits(i) & 128)) continue;
        const bool atFirst = b.X1 == x && b.Y1 == y;
        const bool atSecond = b.X2 == x && b.Y2 == y;
        if (mode == 1) {
            if (atFirst) return i;
            if (i != exclude && atSecond) {
                EmbConvBackBits(i) = static_cast<uint8_t>(EmbConvBackBits(i) | 32);
                return i;
            }
        } else {
            if (atSecond) return i;
            if (i != exclude && atFirst) {
                EmbConvBackBits(i) = static_cast<uint8_t>(EmbConvBackBits(i) | 32);
                return i;
            }
        }
    }
    return 0;
}

void EmbChainSegmentAdd(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t style) {
    // The record keeps both x values before both y values, unlike the parameters.
    EmbChainSegments.push_back({x1, x2, y1, y2, style});
}

void EmbBackStitchSew(int32_t xa, int32_t ya, int32_t xb, int32_t yb, uint8_t style) {
    // These style bits select a curve: 8 bows upwards, 16 bows downwards, 24 is an S that leaves
    // and arrives vertically, and 32 an S that does so horizontally. Level, upright and otherwise
    // styled stitches are straight, which also keeps dx and dy from being 0 in the divisions
    // below.
    const int kind = style & 56;
    const float fxa = static_cast<float>(xa), fya = static_cast<float>(ya);
    const float fxb = static_cast<float>(xb), fyb = static_cast<float>(yb);
    if ((kind != 8 && kind != 16 && kind != 24 && kind != 32) || xa == xb || ya == yb) {
        EmbConvAppend(fxa, fya);
        EmbConvAppend(fxb, fyb);
        return;
    }
    constexpr float PI = 3.1415927f, PI2 = 1.5707964f, PI32 = 4.712389f, TWO_PI = 6.2831855f;
    const float dx = std::fabs(fxb - fxa), dy = std::fabs(fyb - fya);
    float th, r1, r2;
    // A bow is made of two arcs that meet at angle th with a common tangent. For dx = dy = 2 both
    // radii come out as 2 and the centres coincide, giving a plain quarter circle.
    if (kind == 8 || kind == 16) {
        const float t = dx / dy;
        th = std::atan(t);
        const float c = std::cos(th), s = std::sin(th);
        r1 = ((1 - s) * dx - dy * c) / (1 - s - c);
        r2 = dy - (r1 - dx) * t;
        r1 = std::fabs(r1);
        r2 = std::fabs(r2);
    } else {
        // In an S the arcs bend opposite ways, so their angles at the joint differ by PI. For dx =
        // dy = 2, th is 0 and both radii are 1, which makes two quarter circles.
        th = 2 * std::atan(dy / dx) - PI2;
        const float T = std::tan(th);
        r1 = (dy * T + dx) * 0.5f;
        r2 = (dy - dx * T) * 0.5f;
    }
    const bool right = xb > xa;
    // Y grows downwards, so the stitch rises when the second end has the smaller y. The arc points
    // subtract the sine for the same reason.
    const bool up = ya > yb;
    float c1x, c1y, R1, a1, e1, c2x, c2y, R2, a2, e2;
    // Centres: arc 1 around A shifted, arc 2 around B shifted.
    auto arc1 = [&](float cx, float cy, float r, float a, float e) { c1x = cx; c1y = cy; R1 = r; a1 = a; e1 = e; };
    auto arc2 = [&](float cx, float cy, float r, float a, float e) { c2x = cx; c2y = cy; R2 = r; a2 = a; e2 = e; };
    if (right && up) {
        // Arc 1 starts exactly at A and arc 2 ends at B. The four quadrants are matched so that
        // swapping A and B traces the same curve backwards, which the return pass depends on.
        switch (kind) {
        case 8: arc1(fxa + r1, fya, r1, PI, PI - th); arc2(fxb, fyb + r2, r2, PI - th, PI2); break;
        case 16: arc1(fxa, fya - r2, r2, PI32, TWO_PI - th); arc2(fxb - r1, fyb, r1, TWO_PI - th, TWO_PI); break;
        case 24: arc1(fxa + r1, fya, r1, PI, th + PI2); arc2(fxb - r1, fyb, r1, th + PI32, TWO_PI); break;
        default: arc1(fxa, fya - r2, r2, PI32, th + TWO_PI); arc2(fxb, fyb + r2, r2, th + PI, PI2); break;
        }
    } else if (right) {
        switch (kind) {
        case 8: arc1(fxa, fya + r2, r2, PI2, th); arc2(fxb - r1, fyb, r1, th, 0); break;
        case 16: arc1(fxa + r1, fya, r1, PI, th + PI); arc2(fxb, fyb - r2, r2, th + PI, PI32); break;
        case 24: arc1(fxa + r1, fya, r1, PI, PI32 - th); arc2(fxb - r1, fyb, r1, PI2 - th, 0); break;
        default: arc1(fxa, fya + r2, r2, PI2, -th); arc2(fxb, fyb - r2, r2, PI - th, PI32); break;
        }
    } else if (up) {
        switch (kind) {
        case 8: arc1(fxa - r1, fya, r1, 0, th); arc2(fxb, fyb + r2, r2, th, PI2); break;
        case 16: arc1(fxa, fya - r2, r2, PI32, th + PI); arc2(fxb + r1, fyb, r1, th + PI, PI); break;
        case 24: arc1(fxa - r1, fya, r1, 0, PI2 - th); arc2(fxb + r1, fyb, r1, PI32 - th, PI); break;
        default: arc1(fxa, fya - r2, r2, PI32, PI - th); arc2(fxb, fyb + r2, r2, -th, PI2); break;
        }
    } else {
        switch (kind) {
        case 8: arc1(fxa, fya + r2, r2, PI2, PI - th); arc2(fxb + r1, fyb, r1, PI - th, PI); break;
        case 16: arc1(fxa - r1, fya, r1, TWO_PI, TWO_PI - th); arc2(fxb, fyb - r2, r2, TWO_PI - th, PI32); break;
        case 24: arc1(fxa - r1, fya, r1, TWO_PI, th + PI32); arc2(fxb + r1, fyb, r1, th + PI2, PI); break;
        default: arc1(fxa, fya + r2, r2, PI2, th + PI); arc2(fxb, fyb - r2, r2, th + TWO_PI, PI32); break;
        }
    }
    // Target stitch length along the curve, from 0.4 at setting 0 to 2.0 at setting 8.
    const float L = 0.4f + 0.2f * static_cast<float>(std::clamp<int16_t>(CfgEmbCBSLg, 0, 8));
    std::vector<std::array<float, 2>> pts;
    auto arcPoints = [&](float cx, float cy, float r, float a, float e) {
        // Arc length divided by stitch length. An eighth of a circle of radius 2 is 1.57 long, so
        // at 0.4 it gets 3 steps.
        const double steps = std::floor(std::fabs(double(e) - a) * r / L);
        // A degenerate curve (not finite) or an absurd step count is refused.
        if (!std::isfinite(steps) || !std::isfinite(cx) || !std::isfinite(cy) || steps > 100000.0) return false;
        // At least one step, so that even a very short arc gives both its ends.
        const int32_t n = std::max<int32_t>(static_cast<int32_t>(steps), 1);
        const float step = (e - a) / static_cast<float>(n);
        float ang = a;
        for (int32_t i = 0; i <= n; ++i) {
            pts.push_back({cx + r * std::cos(ang), cy - r * std::sin(ang)});
            ang += step;
        }
        return true;
    };
    // If either arc is refused, points already gathered are replaced by the straight line between
    // the ends.
    if (!arcPoints(c1x, c1y, R1, a1, e1) || !arcPoints(c2x, c2y, R2, a2, e2)) {
        pts = {{fxa, fya}, {fxb, fyb}};
    }
    for (auto& p : pts) EmbStitchAppend(p[0], p[1]);
}

namespace {

void EmbConvBackPass(int16_t pen) {
    // Sews the pen's back stitches chain by chain: pick one, go back along joined stitches to the
    // start, then sew forward and return. With extra passes the round trip is repeated, so two
    // passes lay the thread four times.
    const int32_t passes = std::clamp<int32_t>(EmbStrands[1], 1, 5);
    while (true) {
        int32_t s = EmbBackStitchFind(0, pen, 0, 0, 0);
        if (s == 0) return;
        // Seek the start of the chain.
        while (true) {
            const BSRecord& b = BackStitches[static_cast<size_t>(s)];
            const bool rev = EmbConvBackBits(s) & 32;
            const int32_t px = rev ? b.X2 : b.X1, py = rev ? b.Y2 : b.Y1;
            int32_t t = EmbBackStitchFind(2, pen, px, py, s);
            // Meeting a stitch already visited means the chain is a closed ring. The search ends
            // there, as it would otherwise circle for ever.
            if (EmbConvBackBits(s) & 64) t = 0;
            EmbConvBackBits(s) = static_cast<uint8_t>(EmbConvBackBits(s) | 64);
            if (t == 0) break;
            s = t;
        }
        // One jump reaches the chain, and the rest is sewn without a break because the segments
        // share their ends.
        EmbJumpNext = true;
        EmbChainSegments.clear();
        while (true) {
            // Marked before the next stitch is sought, so that the search cannot return this one
            // again.
            EmbConvBackBits(s) = static_cast<uint8_t>(EmbConvBackBits(s) | 128);
            const BSRecord b = BackStitches[static_cast<size_t>(s)];
            const bool rev = EmbConvBackBits(s) & 32;
            // Positions here are in half cells. Adding 2 moves them by one cell, because the
            // 1-based first cell begins at 1.0 and not at 0.
            const int32_t ax = (rev ? b.X2 : b.X1) + 2, ay = (rev ? b.Y2 : b.Y1) + 2;
            const int32_t bx = (rev ? b.X1 : b.X2) + 2, by = (rev ? b.Y1 : b.Y2) + 2;
            EmbChainSegmentAdd(ax, ay, bx, by, b.Style);
            EmbBackStitchSew(ax, ay, bx, by, b.Style);
            // Takes the shift off again, since the search compares with chart positions.
            const int32_t n = EmbBackStitchFind(1, pen, bx - 2, by - 2, s);
            if (n == 0) break;
            s = n;
            EmbJumpNext = false;
        }
        auto back = [] {
            // Goes through the segments from last to first with their ends swapped, which leaves
            // the needle at the chain start for another pass.
            for (size_t i = EmbChainSegments.size(); i-- > 0;) {
                const EmbChainSegment g = EmbChainSegments[i];
                EmbBackStitchSew(g.X2, g.Y2, g.X1, g.Y1, g.Style);
            }
        };
        back();
        for (int32_t p = 2; p <= passes; ++p) {
            for (size_t i = 0; i < EmbChainSegments.size(); ++i) {
                const EmbChainSegment g = EmbChainSegments[i];
                EmbBackStitchSew(g.X1, g.Y1, g.X2, g.Y2, g.Style);
            }
            back();
        }
    }
}

// Later stitches belong to the new run as soon as the count goes up. The limit exists because run
// numbers are stored in 16 bits.
void EmbConvNewRun(int16_t pen) {
    if (ExportPenCount >= 32767) RaiseError(ErrOverflow, "too many colour runs");
    ExportPenCount = static_cast<int16_t>(ExportPenCount + 1);
    ExportPenOrder.resize(static_cast<size_t>(ExportPenCount) + 1);
    ExportPenOrder[static_cast<size_t>(ExportPenCount)] = pen;
}

} // namespace

// ---------------------------------------------------------------------------
// The driver

void EmbConvertPattern(bool& convert, c_Object& current) {
    (void)convert;
    // The loops below run from 1 to these counts, so each table needs its spare element 0 and at
    // least that many entries after it.
    if (PenCount < 0 || static_cast<size_t>(PenCount) >= Pens.size() || BackStitchCount < 0 ||
        static_cast<size_t>(BackStitchCount) >= BackStitches.size() || PointRecordCount < 0 ||
        static_cast<size_t>(PointRecordCount) >= PointRecords.size() || BeadCount < 0 ||
        static_cast<size_t>(BeadCount) >= Beads.size())
        RaiseError(ErrSubscript, "pattern counts beyond their tables");
    ExportPenCount = 0;
    ExportPenOrder.assign(1, 0);
    EmbCrossSize = std::max<int16_t>(EmbCrossSize, 1);
    for (auto& s : EmbStrands) s = std::max<int16_t>(s, 1);
    EmbConvFullCell = EmbCellSizeFor(EmbCrossSize, PatWidth, PatHeight);
    EmbCellSize = EmbConvFullCell;
    EmbLastRun = 0;
    const int32_t w = std::max<int32_t>(PatWidth, 0), h = std::max<int32_t>(PatHeight, 0);
    // Filled once for the whole conversion and not per pen. A cell of several colours is therefore
    // sewn once, as a whole cross, in the first of its pens to get a run. Empty cells start out as
    // done, so the search passes them by.
    EmbCellDone.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int32_t y = 1; y <= h; ++y)
        for (int32_t x = 1; x <= w; ++x) {
            const int16_t idx = CellGrid(x, y);
            bool empty = true;
            if (idx > 0 && static_cast<size_t>(idx) < CellRecords.size()) {
                const CellRecord& r = CellRecords[static_cast<size_t>(idx)];
                empty = r.PenTL == 0 && r.PenTR == 0 && r.PenBL == 0 && r.PenBR == 0;
            }
            EmbCellDone[static_cast<size_t>(EmbConvCellSlot(x, y))] = empty ? 1 : 0;
        }
    current.ColorSort();
    EmbLastPoint = {-10000.0f, -10000.0f};
    bool repeat = true;
    EmbShapeLoad(EmbCrossShape, repeat);
    EmbCurCell = {(w + 1) / 2, (h + 1) / 2};
    // Cells cover 1 to width + 1, so the middle of a pattern 10 wide is at 6.0.
    float x0 = (static_cast<float>(PatWidth) + 2.0f) / 2.0f;
    float y0 = (static_cast<float>(PatHeight) + 2.0f) / 2.0f;
    EmbCellLinksReset(true);
    EmbJumpNext = true;
    EmbStitchAppend(x0, y0);
    EmbJumpNext = true;
    // The opening jump was appended before a run existed. Giving it run 1 here keeps the first
    // real run from being taken for a colour change.
    EmbLastRun = 1;
    EmbStitches[static_cast<size_t>(EmbStitchCount)].Pen = 1;

    auto penAt = [&](int16_t i) { return current.ClassGetSortID(i, EmbSortMode); };
    // UsedBy bits: 1 for crosses, 2 for back stitches, 4 for knots and 8 for beads. Pens without
    // the bit are skipped, so they open no empty run in that pass.
    auto uses = [](int16_t pen, uint8_t bit) {
        return pen >= 1 && pen <= PenCount && static_cast<size_t>(pen) < Pens.size() &&
               (Pens[static_cast<size_t>(pen)].UsedBy & bit) != 0;
    };
    // Crosses.
    for (int16_t i = 1; i <= PenCount; ++i) {
        const int16_t pen = penAt(i);
        if (!uses(pen, 1)) continue;
        if (EmbStrandsFromPens) {
            EmbStrands[0] = EmbStrandsForPen(pen);
            // The points contain the repeated passes, so a new strand count needs the shape to be
            // built again.
            EmbShapeLoad(EmbCrossShape, repeat);
        }
        EmbConvNewRun(pen);
        // Links are cleared for the new pen, while EmbCellDone keeps the cells that earlier pens
        // have sewn.
        EmbCellLinksReset(false);
        while (EmbNextCrossStart()) {
            int32_t sx = EmbCurCell[0], sy = EmbCurCell[1];
            EmbCellTreeBuild(sx, sy);
            EmbWalkStack.clear();
            // The root record must be on the stack before the walk starts, as its direction 0 is
            // what ends it.
            EmbWalkStack.push_back({0, sx, sy, 0, 0, 0, 0});
            EmbCrossWalk(sx, sy);
        }
    }
    // Between the passes.
    EmbRing.clear();
    EmbWalkStack.clear();
    EmbCellLinks.clear();
    // From here on positions are in half cells, the grid of back stitches, knots and beads. The
    // full size is kept in EmbConvFullCell for the way back.
    EmbCellSize = EmbConvFullCell * 0.5f;
    // Has to be sized and cleared before hidden stitches are marked, because the marks are kept in
    // it.
    EmbBackDone.assign(static_cast<size_t>(std::max<int32_t>(BackStitchCount, 0)) + 1, 0);
    if (EmbRemoveHidden) EmbHiddenBackStitchesMark();
    // Back stitches.
    for (int16_t i = 1; i <= PenCount; ++i) {
        const int16_t pen = penAt(i);
        if (!uses(pen, 2)) continue;
        if (EmbStrandsFromPens) EmbStrands[1] = EmbStrandsForPen(pen);
        EmbConvNewRun(pen);
        EmbConvBackPass(pen);
    }
    // French knots.
    for (int16_t i = 1; i <= PenCount; ++i) {
        const int16_t pen = penAt(i);
        if (!uses(pen, 4)) continue;
        if (EmbStrandsFromPens) EmbStrands[2] = EmbStrandsForPen(pen);
        EmbConvNewRun(pen);
        for (int32_t k = 1; k <= PointRecordCount; ++k) {
            const PointRecord& p = PointRecords.at(static_cast<size_t>(k));
            if (p.Pen != pen) continue;
            EmbJumpNext = true;
            EmbKnotSew(p.X + 2, p.Y + 2, false);
        }
    }
    // Beads.
    if (EmbConvertBeads) {
        for (int16_t i = 1; i <= PenCount; ++i) {
            const int16_t pen = penAt(i);
            if (!uses(pen, 8)) continue;
            // Beads get a single pass here, whatever strand count the pen has.
            if (EmbStrandsFromPens) EmbStrands[2] = 1;
            EmbConvNewRun(pen);
            for (int32_t k = 1; k <= BeadCount; ++k) {
                const PointRecord& p = Beads.at(static_cast<size_t>(k));
                if (p.Pen != pen) continue;
                EmbJumpNext = true;
                EmbKnotSew(p.X + 2, p.Y + 2, true);
            }
        }
    }
    // Back to the centre.
    EmbCellSize = EmbConvFullCell;
    EmbLastRun = EmbStitches[static_cast<size_t>(EmbStitchCount)].Pen;
    EmbJumpNext = true;
    EmbStitchAppend(x0, y0);
}

} // namespace tme

namespace tme {

// The functions below use the result as the width of one cell: 25.4 divided by it gives cells per
// inch.
double EmbStepMillimetres(int16_t step) { return LineWidthFor(step, 0); }

// Adds two cells to the count and takes 2 mm off the result. 100 cells of 2 mm come to 102 * 2 - 2
// = 202 mm.
std::string DesignSizeText(int32_t cells, int16_t step) {
    return FormatDecimal((static_cast<double>(cells) + 2.0) * EmbStepMillimetres(step) - 2.0, 1, false);
}

// Three columns separated by tabs: cells per inch, cell width, and the size of the current pattern
// at this step.
std::string EmbSizeRowText(int16_t step) {
    const double s = EmbStepMillimetres(step);
    return " " + FormatDecimal(25.4 / s, 1, false) + "\t" + FormatDecimal(s, 1, false) + " mm\t" +
           DesignSizeText(PatWidth, step) + " x " + DesignSizeText(PatHeight, step) + " mm";
}

// Tries steps 1 to 40 and keeps the one whose cells per inch come closest to the fabric count. The
// strict comparison lets the smaller step win a tie.
int16_t EmbSizeStepForFabric(int16_t fabricCount) {
    double best = 1000.0;
    int16_t found = 1;
    for (int16_t n = 1; n <= 40; ++n) {
        const double d = std::fabs(25.4 / EmbStepMillimetres(n) - fabricCount);
        if (d < best) {
            best = d;
            found = n;
        }
    }
    return found;
}

// Units are tenths of a millimetre, so 254 is shown as 25.4 mm or as 1 inch. Display settings 0
// and 2 select millimetres.
std::string EmbHistoLengthText(double units) {
    if (CfgDspUnits == 0 || CfgDspUnits == 2) return FormatDecimal(units * 0.1, 1, false) + " mm";
    return FormatDecimal(units * 0.1 / 25.4, 3, false) + " in";
}

// In stats, elements 3 and 1 are printed as plain numbers and 2 and 0 as lengths. A histogram
// index is a length in tenths of a millimetre and its value a count; index 0 and empty lengths are
// not listed.
std::string EmbHistoSummary(const std::vector<int32_t>& histogram, const std::array<int32_t, 4>& stats) {
    const std::string crlf = "\r\n";
    std::string t = LangText(0x5603, std::to_string(stats[3])) + crlf;
    t += LangText(0x5604, std::to_string(stats[1])) + crlf;
    t += LangText(0x5605, EmbHistoLengthText(stats[2])) + crlf;
    t += LangText(0x5606, EmbHistoLengthText(stats[0])) + crlf;
    for (size_t k = 1; k < histogram.size(); ++k)
        if (histogram[k] != 0)
            t += LangText(0x5601, std::to_string(histogram[k]), EmbHistoLengthText(static_cast<double>(k))) + crlf;
    return TrimNewlines(t, false);
}

// Finds the bar, 0 to n, under position x. With stitches, n + 1 bars share the width less one
// pixel: for width 101, pixel 1 and n = 9, x = 25 gives 25 * 10 / 100, so bar 2.
int32_t EmbHistoBarAt(double x, double width, double pixel, int32_t n, bool hasStitches) {
    if (n < 0) return 0;
    double k;
    if (hasStitches) {
        const double span = width - pixel;
        k = span > 0 ? std::floor(x * (n + 1) / span) : 0.0;
    } else {
        const double q = std::round(pixel);
        k = q >= 1 ? std::floor(std::round(x) / q) : 0.0;
    }
    // Positions left of the first bar and results that are not finite go to bar 0. This must
    // precede the cast, which is undefined for such values.
    if (!std::isfinite(k) || k < 0) return 0;
    // The right edge would give n + 1, as x = 100 does in the example above, so it is held at the
    // last bar.
    return k > n ? n : static_cast<int32_t>(k);
}

} // namespace tme
