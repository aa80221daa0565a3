// Services of the quilting line: the editor's choice lists, the double
// repeat of a row, rescaling, fitting and margins, the conversion to
// machine embroidery, and the links that tie the quilting module to the
// pattern object and the window table.
#include <cmath>
#include <string>

#include "core/b_Dialogs.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "embroidery/b_EmbStitches.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "quilting/b_Quilting.h"
#include "quilting/c_Qeditor.h"

namespace tme {

namespace {
// One choice of the stitch length list: a short code, ending in m for millimetres or i for a
// fraction of an inch, and the same length in millimetres. For example 1/8i is 25.4 / 8 = 3.175.
struct QltLengthEntry {
    const char* Code;
    double Value;
};
// Entry 0 stands for an unknown length, and entries 1 to 29 rise by value. The position of an
// entry is the list index that QltFillLengthList takes and returns, so inserting or moving a row
// changes the meaning of an index held elsewhere.
constexpr QltLengthEntry kQltLengths[30] = {
    {"????", 0},      {"0.5m", 0.5},    {"1m", 1},        {"1/20i", 1.27},  {"1/19i", 1.3368}, {"1/18i", 1.4111},
    {"1/17i", 1.4941}, {"1.5m", 1.5},   {"1/16i", 1.5875}, {"1/15i", 1.6933}, {"1/14i", 1.8143}, {"1/13i", 1.9538},
    {"2m", 2},        {"1/12i", 2.1166}, {"1/11i", 2.309}, {"2.5m", 2.5},   {"1/10i", 2.54},  {"1/9i", 2.8222},
    {"3m", 3},        {"1/8i", 3.175},  {"3.5m", 3.5},    {"1/7i", 3.6286}, {"4m", 4},        {"1/6i", 4.2333},
    {"4.5m", 4.5},    {"5m", 5},        {"1/5i", 5.08},   {"5.5m", 5.5},    {"6m", 6},        {"1/4i", 6.35}};
// Slot 0 is a filler that keeps the choices at indexes 1 to 8. Index 0 is what the reverse lookup
// returns when nothing matches.
constexpr int32_t kQltCounts[9] = {0, 1, 2, 3, 4, 5, 10, 20, 50};

int32_t QltListIndex(double argument, int32_t low, int32_t high) {
    // The negated test also refuses NaN, for which both comparisons are false. The range is
    // checked before the fraction is cut off, so 1.9 becomes 1, but 8.5 with a high limit of 8
    // raises an error.
    if (!(argument >= low && argument <= high)) RaiseError(ErrSubscript, "list index");
    return static_cast<int32_t>(argument);
}

void QltReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text. Otherwise replacing m by " mm" would find its
    // own letters again and never end.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}
} // namespace

// The mode picks the answer: 0 the highest index, 1 the text of an entry, 2 its value, 3 the index
// of a given value. The type held by the result changes with the mode, and an unknown mode gives
// an empty variant.
QltListValue QltFillCountList(int16_t mode, double argument) {
    switch (mode) {
    case 0: return int32_t{8};
    case 1: {
        const int32_t v = kQltCounts[QltListIndex(argument, 1, 8)];
        // Counts below 10 get a leading blank so that they take two characters like 10, 20 and 50.
        return v < 10 ? " " + std::to_string(v) : std::to_string(v);
    }
    case 2: return kQltCounts[QltListIndex(argument, 1, 8)];
    case 3:
        for (int32_t i = 1; i <= 8; ++i)
            if (kQltCounts[i] == argument) return i;
        return int32_t{0};
    default: return std::monostate{};
    }
}

// Takes the same modes as QltFillCountList, but index 0 is a valid entry here, so the highest
// index 29 means 30 entries. The mark argument matters in mode 1 only.
QltListValue QltFillLengthList(int16_t mode, double argument, bool mark) {
    switch (mode) {
    case 0: return int32_t{29};
    case 1: {
        std::string code = kQltLengths[QltListIndex(argument, 0, 29)].Code;
        if (mark) {
            const char other = (CfgDspUnits == 0 || CfgDspUnits == 2) ? 'i' : 'm';
            // The unit is read from the last letter of the raw code, so this has to come before
            // the replacements: afterwards an inch code would end in n. With CfgDspUnits at 0,
            // 1/8i turns into (1/8i) behind two blanks, and then into (1/8 in).
            if (code.back() == other) code = "  (" + code + ")";
        }
        QltReplaceAll(code, "m", " mm");
        QltReplaceAll(code, "i", " in");
        return code;
    }
    case 2: return kQltLengths[QltListIndex(argument, 0, 29)].Value;
    case 3:
        // The comparison is exact, so a length is found only if it equals the rounded table value:
        // 2.309 gives index 14, while 25.4 / 11 gives 0, the same answer as for the unknown
        // length.
        for (int32_t i = 0; i <= 29; ++i)
            if (kQltLengths[i].Value == argument) return i;
        return int32_t{0};
    default: return std::monostate{};
    }
}

// Switches a row between single (state 0) and double (state 1). Points are in hundredths of a
// millimetre and count from 1, with slot 0 of the vector unused. On a refusal the state stays as
// it was, which is how a caller can tell that nothing was doubled.
void QltPathDouble(CellGridArray& grid, int16_t& width, int16_t& height, std::vector<PathPoint>& runs,
                   int32_t& runCount, int32_t& jumpCount, int16_t& state, int16_t newState) {
    if (state == newState) return;
    if (runCount < 0 || static_cast<size_t>(runCount) >= runs.size()) RaiseError(ErrSubscript, "run count");
    if (newState == 1) {
        const int32_t n = runCount;
        if (n < 1) return;
        const PathPoint p1 = runs[1], pn = runs[static_cast<size_t>(n)];
        // The second repeat is shifted by the distance from the first to the last point, so it
        // starts at the X where the first one ends. The differences are taken in 64 bits because
        // two 32-bit positions can lie further apart than 32 bits hold.
        const int64_t dx = static_cast<int64_t>(pn.X) - p1.X, dy = static_cast<int64_t>(pn.Y) - p1.Y;
        auto mm = [](double v) { return FormatDecimal(v * 0.01, 1, false); };
        std::string report = "Point 1 :    X = " + mm(p1.X) + " mm    Y = " + mm(p1.Y) + " mm\r\n" + "Point " +
                             std::to_string(n) + " :    X = " + mm(pn.X) + " mm    Y = " + mm(pn.Y) + " mm\r\n\r\n" +
                             "DX = " + mm(static_cast<double>(dx)) + " mm    DY = " + mm(static_cast<double>(dy)) + " mm\r\n";
        bool failed = false;
        if (dx <= 0) {
            report += "\r\n=>  DX <= 0  !";
            failed = true;
        }
        // A grid cell is 100 units wide, so width * 50 is half the grid. With 120 cells the path
        // must advance at least 6000 units, or 60 mm.
        if (std::llabs(dx) < static_cast<int64_t>(width) * 50) {
            report += "\r\n=>  | DX | < " + FormatDecimal(width * 0.5, 1, false) + " mm  !";
            failed = true;
        }
        // The copy is moved along X only, so a height difference between the two ends becomes a
        // step at the joint. Up to 0.5 mm is accepted.
        if (std::llabs(dy) > 50) {
            report += "\r\n=>  | DY | > 0.5 mm  !";
            failed = true;
        }
        if (!failed && (static_cast<int64_t>(width) * 2 > kGridCellsMax || static_cast<int64_t>(n) * 2 > kQltPointsMax)) {
            report += "\r\n=>  " + std::to_string(kGridCellsMax) + " !";
            failed = true;
        }
        if (failed) {
            if (QltReportShow) QltReportShow(report);
            else TellMe(-100, report, 0);
            return;
        }
        // The whole path is checked before the first change, so an overflow leaves the row single.
        // The upper limit is enough, as dx is positive here.
        for (const PathPoint& p : runs)
            if (static_cast<int64_t>(p.X) + dx > INT32_MAX) RaiseError(ErrOverflow, "doubled row out of range");
        runs.resize(static_cast<size_t>(n) * 2 + 1);
        for (int32_t i = 1; i <= n; ++i) {
            const PathPoint& p = runs[static_cast<size_t>(i)];
            runs[static_cast<size_t>(n + i)] = PathPoint{static_cast<int32_t>(p.X + dx), p.Y, p.Kind};
        }
        runCount = n * 2;
        width = static_cast<int16_t>(width * 2);
        grid.Redim(width, height);
        jumpCount *= 2;
        state = 1;
    } else if (newState == 0) {
        // Undoing keeps the first half and relies on the count still being twice the single row:
        // 12 points go back to 6, and the vector to 7 slots.
        runCount /= 2;
        jumpCount /= 2;
        runs.resize(static_cast<size_t>(runCount) + 1);
        width = static_cast<int16_t>(width / 2);
        grid.Redim(width, height);
        state = 0;
    }
}

// Stretches the path with the grid, each axis by its own factor. The old sizes must be at least 1
// because they are divisors.
void QltGridRescale(CellGridArray& grid, int16_t& width, int16_t& height, std::vector<PathPoint>& runs,
                    int32_t& runCount, int16_t newWidth, int16_t newHeight) {
    if (newWidth < 1 || newWidth > kGridCellsMax || newHeight < 1 || newHeight > kGridCellsMax || width < 1 || height < 1) {
        RaiseError(ErrInvalidArgument, "quilting grid size");
    }
    if (runCount < 0 || static_cast<size_t>(runCount) >= runs.size()) RaiseError(ErrSubscript, "run count");
    const float sx = static_cast<float>(newWidth) / static_cast<float>(width);
    const float sy = static_cast<float>(newHeight) / static_cast<float>(height);
    std::vector<PathPoint> scaled = runs;
    for (int32_t i = 1; i <= runCount; ++i) {
        PathPoint& p = scaled[static_cast<size_t>(i)];
        // Adding 0.5 before floor rounds halves upward, for negative positions too. Going from 100
        // to 150 cells, X 333 becomes 499.5 and is stored as 500.
        p.X = Narrow32(static_cast<int64_t>(std::floor(p.X * static_cast<double>(sx) + 0.5)));
        p.Y = Narrow32(static_cast<int64_t>(std::floor(p.Y * static_cast<double>(sy) + 0.5)));
    }
    // The work is done on a copy, so an error raised during scaling leaves path, sizes and grid as
    // they were.
    runs = std::move(scaled);
    width = newWidth;
    height = newHeight;
    grid.Redim(width, height);
}

// Mode 0 fits the grid around the path, modes 1 to 4 add a margin of 10 cells on one side, and
// mode 5 adds it all round. The shift applied to the points is returned; an unknown mode changes
// nothing and returns zeros.
std::array<int32_t, 2> QltPathBounds(CellGridArray& grid, int16_t& width, int16_t& height, std::vector<PathPoint>& runs,
                                     int32_t& runCount, int16_t mode) {
    if (runCount < 0 || static_cast<size_t>(runCount) >= runs.size()) RaiseError(ErrSubscript, "run count");
    int64_t shiftX = 0, shiftY = 0, w = width, h = height;
    switch (mode) {
    case 0: {
        int64_t minX = 20000, maxX = 0, minY = 20000, maxY = 0;
        for (int32_t i = 1; i <= runCount; ++i) {
            const PathPoint& p = runs[static_cast<size_t>(i)];
            minX = std::min<int64_t>(minX, p.X);
            maxX = std::max<int64_t>(maxX, p.X);
            minY = std::min<int64_t>(minY, p.Y);
            maxY = std::max<int64_t>(maxY, p.Y);
        }
        const int64_t ex = maxX - minX + 1, ey = maxY - minY + 1;
        // The size is the next full cell above the extent, and the spare room is split evenly. X
        // from 250 to 1249 has extent 1000, size 1100 and shift 50 - 250 = -200, so the path runs
        // from 50 to 1049 in 11 cells.
        const int64_t sx = (ex / 100 + 1) * 100, sy = (ey / 100 + 1) * 100;
        shiftX = (sx - ex) / 2 - minX;
        shiftY = (sy - ey) / 2 - minY;
        w = sx / 100;
        h = sy / 100;
        break;
    }
    case 1: shiftX = 1000; w += 10; break;
    case 2: w += 10; break;
    case 3: shiftY = 1000; h += 10; break;
    case 4: h += 10; break;
    case 5: shiftX = shiftY = 1000; w += 20; h += 20; break;
    default: return {0, 0};
    }
    // This also stops a fit without points: the start values then give a negative size, and the
    // error comes before anything is stored.
    if (w < 1 || w > kGridCellsMax || h < 1 || h > kGridCellsMax)
        RaiseError(ErrOverflow, "the quilting grid would leave the grid limits");
    std::vector<PathPoint> moved = runs;
    if (shiftX != 0 || shiftY != 0) {
        for (int32_t i = 1; i <= runCount; ++i) {
            PathPoint& p = moved[static_cast<size_t>(i)];
            p.X = Narrow32(p.X + shiftX);
            p.Y = Narrow32(p.Y + shiftY);
        }
    }
    runs = std::move(moved);
    width = static_cast<int16_t>(w);
    height = static_cast<int16_t>(h);
    grid.Redim(width, height);
    return {static_cast<int32_t>(shiftX), static_cast<int32_t>(shiftY)};
}

// Turns the quilting path into machine stitches and empties the path. Positions go from hundredths
// to tenths of a millimetre plus an offset of 10, so 1234 becomes 123 + 10 = 133. The kind of a
// point is not carried over: each one becomes a stitch with Pen 1.
void QltImportToGrid() {
    const int32_t n = std::clamp<int32_t>(EmbRunCount, 0, static_cast<int32_t>(EmbRuns.size()) - 1);
    std::vector<PointRecord> stitches(static_cast<size_t>(n) + 1);
    for (int32_t i = 1; i <= n; ++i) {
        const PathPoint& r = EmbRuns[static_cast<size_t>(i)];
        PointRecord& s = stitches[static_cast<size_t>(i)];
        const int32_t x = CLng(std::floor(r.X * 0.1 + 0.5) + 10);
        const int32_t y = CLng(std::floor(r.Y * 0.1 + 0.5) + 10);
        // A machine stitch holds 16-bit positions: a path beyond them does
        // not fit a design (nothing is changed).
        if (x < -32768 || x > 32767 || y < -32768 || y > 32767)
            RaiseError(ErrOverflow, "a quilting path point beyond the reach of a machine stitch");
        s.X = static_cast<int16_t>(x);
        s.Y = static_cast<int16_t>(y);
        s.Pen = 1;
    }
    EmbStitches = std::move(stitches);
    EmbStitchCount = n;
    EmbJumpCount = 0;
    // One element stays as the unused slot 0, which the clamp at the top needs on a later call.
    EmbRuns.assign(1, PathPoint{});
    EmbRunCount = 0;
    EmbRunJumpCount = 0;
}

// Fills the function slots through which the pattern side reaches the quilting code, so it has to
// run before those slots are used.
void QltInstallLinks() {
    ObjectHost.QuiltSave = [](int16_t window, QuiltPathBlock& out) {
        // Saving only looks an editor up and reports false if the window has none, whereas loading
        // creates one when needed.
        c_Qeditor* ed = QltEditorOf(window);
        if (!ed) return false;
        ed->ClassContentSave(out);
        return true;
    };
    ObjectHost.QuiltLoad = [](int16_t window, const QuiltPathBlock& block) {
        c_Qeditor& ed = QltEditorCreate(window);
        if (!ed.ClassContentLoad(block)) RaiseError(ErrInvalidArgument, "the quilting path does not fit");
    };
    ObjectHost.QuiltControls = [](int16_t window, bool push) {
        if (c_Qeditor* ed = QltEditorOf(window)) {
            if (push) ed->ClassPushControls();
            else ed->ClassPopControls();
        }
    };
    c_Object::QuiltPathReport = QltPathDouble;
    c_Object::QuiltGridRescale = QltGridRescale;
    c_Object::QuiltPathBounds = QltPathBounds;
    c_Object::QuiltEditorChange = [](int16_t window, int16_t code, int16_t w, int16_t h, float dx, float dy) {
        if (c_Qeditor* ed = QltEditorOf(window)) ed->ClassContentChange(code, w, h, dx, dy);
    };
    c_Object::QuiltEditorCreate = [](int16_t window) { QltEditorCreate(window); };
    c_Object::QuiltEditorDefined = [](int16_t window) {
        c_Qeditor* ed = QltEditorOf(window);
        return ed != nullptr && ed->ClassDefined();
    };
    c_Object::QuiltEditorTakePath = [](int16_t window) { QltEditorCreate(window).ClassGetData(); };
}

} // namespace tme
