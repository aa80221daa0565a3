// Turning a cross-stitch pattern into a machine design: the appender, the
// cross shapes, the region walk, back-stitch chains and curves, knots and
// beads, checked against an independent python model of the same rules.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "embroidery/b_EmbConvert.h"
#include "core/b_ProgramState.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"

using namespace tme;

namespace {

// Bits goes into UsedBy. In the patterns below 1 marks a pen used for crosses, 2 for back
// stitches, 4 for knots and 8 for beads, and values add up: 3 is a pen with crosses and back
// stitches.
struct ConvPen {
    int16_t Pen;
    uint8_t Bits;
    uint8_t Strands;
};
// X and Y count from 1. Each quarter holds a pen number, 0 for an empty quarter, so one cell can
// belong to two pens.
struct ConvCell {
    int32_t X, Y;
    int16_t TL, TR, BL, BR;
};
// One test input, read by both Convert and Model. The defaults are a 6 by 6 pattern at step 7,
// which makes a cell 18 units wide.
struct ConvPattern {
    int16_t Width = 6, Height = 6;
    int16_t Step = 7;
    // Passes, not threads: the first entry is for crosses, the second is raised in the back-stitch
    // case and the third in the knot case.
    std::array<int16_t, 3> Strands{1, 1, 1};
    int16_t Shape = 0;
    bool Beads = false, Hidden = false;
    int16_t Cbslg = 3;
    std::vector<ConvPen> PenList;
    std::vector<ConvCell> Cells;
    std::vector<BSRecord> Backs;
    std::vector<PointRecord> Knots, BeadList;
    std::string ShapeFileJson;   // "" or a JSON object of the four templates
};

// The converter works on globals, so the fixture saves the configuration and folders it changes
// and puts the conversion options back to fixed values. Convert installs a whole pattern before
// each conversion; tests that call a lower-level function directly must set the globals it needs
// themselves.
class EmbConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedCbs_ = CfgEmbCBSLg;
        savedShapes_ = FolderShapes;
        savedAppData_ = FolderAppData;
        // Both folders are the same temporary directory, so a shape file written once through dir_
        // loads as "1:five" and as "2:five".
        FolderShapes = dir_.path();
        FolderAppData = dir_.path();
        PatternReset(false);
    }
    void TearDown() override {
        CfgEmbCBSLg = savedCbs_;
        FolderShapes = savedShapes_;
        FolderAppData = savedAppData_;
        EmbCrossShape = 0;
        EmbShapeFile.clear();
        EmbStrands = {1, 1, 1};
        EmbStrandsFromPens = EmbRemoveHidden = EmbConvertBeads = false;
        EmbSortMode = 0;
        PatternReset(false);
    }

    // Makes the pattern live and converts it; the records 1..count.
    std::vector<PointRecord> Convert(const ConvPattern& p) {
        PatternReset(false);
        PatWidth = p.Width;
        PatHeight = p.Height;
        CellGrid.Redim(p.Width, p.Height);
        // The grid stores what Intern returns for a record, not the record itself, so a cell must
        // be changed by interning a new record.
        for (const ConvCell& c : p.Cells) CellGrid(c.X, c.Y) = CellRecords.Intern(CellRecord{c.TL, c.TR, c.BL, c.BR, 0});
        PenCount = 0;
        for (const ConvPen& q : p.PenList) {
            // PenCount becomes the highest pen number, not the length of the list: pens 1 and 3
            // alone would give 3. The order of PenList therefore does not matter.
            PenCount = std::max(PenCount, q.Pen);
            Pens[static_cast<size_t>(q.Pen)].FlossNo[1] = std::to_string(q.Pen);
            Pens[static_cast<size_t>(q.Pen)].UsedBy = q.Bits;
            Pens[static_cast<size_t>(q.Pen)].Strands[1] = q.Strands;
        }
        // Lists of the live pattern count from 1. Slot 0 is a blank record that the count leaves
        // out, so two back stitches make a vector of three and a count of 2. Knots, beads and the
        // output records follow the same rule.
        BackStitches.assign(1, BSRecord{});
        BackStitches.insert(BackStitches.end(), p.Backs.begin(), p.Backs.end());
        BackStitchCount = static_cast<int32_t>(p.Backs.size());
        PointRecords.assign(1, PointRecord{});
        PointRecords.insert(PointRecords.end(), p.Knots.begin(), p.Knots.end());
        PointRecordCount = static_cast<int32_t>(p.Knots.size());
        Beads.assign(1, PointRecord{});
        Beads.insert(Beads.end(), p.BeadList.begin(), p.BeadList.end());
        BeadCount = static_cast<int32_t>(p.BeadList.size());
        EmbCrossSize = p.Step;
        EmbStrands = p.Strands;
        EmbCrossShape = p.Shape;
        EmbConvertBeads = p.Beads;
        EmbRemoveHidden = p.Hidden;
        CfgEmbCBSLg = p.Cbslg;
        // Must stay equal to the literal "trim":1 that Model writes, or the two sides would trim
        // differently.
        EmbTrimPairs = 1;
        EmbStitches.assign(1, PointRecord{});
        EmbStitchCount = 0;
        c_Object o;
        // The object takes its data from the live pattern, so this call has to come after
        // everything above is set.
        o.ClassGetData();
        bool convert = true;
        EmbConvertPattern(convert, o);
        return {EmbStitches.begin() + 1, EmbStitches.begin() + 1 + EmbStitchCount};
    }

    // The python model's records and runs for the pattern (the pens are
    // converted in pen order, which is sort key 0).
    std::vector<PointRecord> Model(const ConvPattern& p, std::vector<int16_t>& runs) {
        // Builds the JSON by hand; its key names and the order inside each array are the contract
        // with emb_convert_check.py. Only values held in the ConvPattern reach the model, so an
        // option set as a global, such as EmbStrandsFromPens, is unknown to it.
        std::ostringstream js;
        js << "{\"width\":" << p.Width << ",\"height\":" << p.Height << ",\"step\":" << p.Step << ",\"strands\":["
           << p.Strands[0] << "," << p.Strands[1] << "," << p.Strands[2] << "],\"shape\":" << p.Shape
           << ",\"trim\":1,\"convertBeads\":" << (p.Beads ? 1 : 0) << ",\"removeHidden\":" << (p.Hidden ? 1 : 0)
           << ",\"cbslg\":" << p.Cbslg << ",\"pens\":[";
        std::vector<ConvPen> sorted = p.PenList;
        std::sort(sorted.begin(), sorted.end(), [](const ConvPen& a, const ConvPen& b) { return a.Pen < b.Pen; });
        // Bits and Strands are uint8_t, which a stream writes as raw characters; the casts to int
        // make them JSON numbers.
        for (size_t i = 0; i < sorted.size(); ++i)
            js << (i ? "," : "") << "[" << sorted[i].Pen << "," << int(sorted[i].Bits) << "," << int(sorted[i].Strands) << "]";
        js << "],\"cells\":[";
        for (size_t i = 0; i < p.Cells.size(); ++i) {
            const ConvCell& c = p.Cells[i];
            js << (i ? "," : "") << "[" << c.X << "," << c.Y << "," << c.TL << "," << c.TR << "," << c.BL << "," << c.BR << "]";
        }
        js << "],\"backs\":[";
        for (size_t i = 0; i < p.Backs.size(); ++i) {
            const BSRecord& b = p.Backs[i];
            js << (i ? "," : "") << "[" << b.X1 << "," << b.Y1 << "," << b.X2 << "," << b.Y2 << "," << b.Pen << ","
               << int(b.Style) << "]";
        }
        // Writes only the elements, without brackets, and leaves the Flag out. The caller opens
        // and closes each array.
        auto points = [&](const std::vector<PointRecord>& v) {
            for (size_t i = 0; i < v.size(); ++i) js << (i ? "," : "") << "[" << v[i].X << "," << v[i].Y << "," << v[i].Pen << "]";
        };
        js << "],\"knots\":[";
        points(p.Knots);
        js << "],\"beads\":[";
        points(p.BeadList);
        js << "]";
        if (!p.ShapeFileJson.empty()) js << ",\"shapeFile\":" << p.ShapeFileJson;
        js << "}";
        const std::string in = dir_.file("pattern.json"), out = dir_.file("model.txt");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Python opens the file. A named stream would still be holding the text back.
        std::ofstream(in) << js.str();
        // An ASSERT cannot be used in a function that returns a value. After a failed run the code
        // goes on, and with no output file the result is an empty list.
        EXPECT_TRUE(tmtest::RunPython("emb_convert_check.py", {in, out}));
        std::ifstream f(out);
        std::vector<PointRecord> recs;
        std::string line;
        while (std::getline(f, line)) {
            std::istringstream ls(line);
            // The output has two kinds of line: "runs" followed by the pen numbers in sewing
            // order, and four numbers for one record. rfind with position 0 tests only the start
            // of the line.
            if (line.rfind("runs", 0) == 0) {
                std::string w;
                ls >> w;
                int r;
                runs.clear();
                while (ls >> r) runs.push_back(static_cast<int16_t>(r));
                continue;
            }
            int x, y, pen, flag;
            ls >> x >> y >> pen >> flag;
            recs.push_back(PointRecord{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(pen),
                                       static_cast<uint8_t>(flag)});
        }
        return recs;
    }

    // The pen order is copied right after Convert, while ExportPenOrder still describes this
    // pattern. The sizes are compared with ASSERT because the loop indexes both lists.
    void ExpectModel(const ConvPattern& p) {
        const std::vector<PointRecord> got = Convert(p);
        const std::vector<int16_t> order(ExportPenOrder.begin() + 1, ExportPenOrder.begin() + 1 + ExportPenCount);
        std::vector<int16_t> runs;
        const std::vector<PointRecord> want = Model(p, runs);
        EXPECT_EQ(order, runs);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i + 1));
            EXPECT_EQ(got[i].Pen, want[i].Pen);
            EXPECT_EQ(got[i].Flag, want[i].Flag);
            EXPECT_EQ(got[i].X, want[i].X);
            EXPECT_EQ(got[i].Y, want[i].Y);
        }
    }

    tmtest::TempDir dir_;
    int16_t savedCbs_ = 3;
    std::string savedShapes_, savedAppData_;
};

// A back stitch from (x1, y1) to (x2, y2).
BSRecord Bs(int x1, int y1, int x2, int y2, int pen, int style) {
    // BSRecord takes both X values before both Y values, while the arguments come point by point,
    // so the middle two change places here.
    return BSRecord{int16_t(x1), int16_t(x2), int16_t(y1), int16_t(y2), int16_t(pen), uint8_t(style)};
}

// The pen is used for crosses only and has two strands. Callers replace PenList when they need
// other uses.
ConvPattern OneColour(std::vector<ConvCell> cells) {
    ConvPattern p;
    p.PenList = {{1, 1, 2}};
    p.Cells = std::move(cells);
    return p;
}

} // namespace

TEST_F(EmbConvertTest, OneFullCrossGivesTheJumpsTrimsTiesAndSixStitches) {
    ConvPattern p = OneColour({{3, 3, 1, 1, 1, 1}});
    const std::vector<PointRecord> r = Convert(p);
    // 25 is a jump to the centre, a jump to the cell, eight trim and tie records, six stitches,
    // eight more trim and tie records and the jump back to the centre.
    ASSERT_EQ(r.size(), 25u);
    // Cell size 18; centre (6 + 2) / 2 = 4 cells.
    EXPECT_EQ(r[0], (PointRecord{72, 72, 1, 1}));
    EXPECT_EQ(r[1], (PointRecord{54, 54, 1, 1}));
    EXPECT_EQ(r[2], (PointRecord{54, 54, 1, 2}));
    EXPECT_EQ(r[3], (PointRecord{54, 54, 1, 3}));
    // The tie reaches 3 units to the right of the cell's corner, 54 + 3. The size test further
    // down adds the same 3 to its largest coordinate.
    EXPECT_EQ(r[4], (PointRecord{57, 54, 1, 4}));
    EXPECT_EQ(r[9], (PointRecord{54, 54, 1, 5}));
    // The plain cross has seven points, and the jump already stands on the first, which leaves six
    // stitches. From (54, 54) the path runs through the middle to (54, 72), across to (72, 54),
    // back through the middle to (72, 72) and home to where it began.
    const std::vector<std::pair<int, int>> cross{{63, 63}, {54, 72}, {72, 54}, {63, 63}, {72, 72}, {54, 54}};
    for (size_t i = 0; i < cross.size(); ++i) EXPECT_EQ(r[10 + i], (PointRecord{int16_t(cross[i].first), int16_t(cross[i].second), 1, 0}));
    EXPECT_EQ(r[16].Flag, 2);
    EXPECT_EQ(r[17].Flag, 3);
    EXPECT_EQ(r[24], (PointRecord{72, 72, 1, 1}));
    EXPECT_EQ(ExportPenCount, 1);
    EXPECT_EQ(ExportPenOrder[1], 1);
}

TEST_F(EmbConvertTest, AnEmptyPatternGivesTheTwoCentreJumpsOnly) {
    ConvPattern p;
    // Two jumps and one group of eight trim and tie records make ten.
    EXPECT_EQ(Convert(p).size(), 10u);
    EXPECT_EQ(ExportPenCount, 0);
}

TEST_F(EmbConvertTest, ConversionsMatchTheIndependentModel) {
    struct Case {
        const char* name;
        ConvPattern pattern;
    };
    std::vector<Case> cases;
    {
        // A 2 by 2 block sewn in one go, a diagonal neighbour, a far region.
        ConvPattern p = OneColour({{2, 2, 1, 1, 1, 1}, {3, 2, 1, 1, 1, 1}, {2, 3, 1, 1, 1, 1}, {3, 3, 1, 1, 1, 1},
                                   {4, 4, 1, 1, 1, 1}, {6, 6, 1, 1, 1, 1}});
        cases.push_back({"regions", p});
    }
    {
        // Halves and quarters of two colours; a cell shared by both goes to
        // the earlier colour.
        ConvPattern p;
        p.PenList = {{1, 1, 2}, {2, 1, 2}};
        p.Cells = {{1, 1, 1, 0, 0, 1}, {2, 2, 0, 1, 1, 0}, {3, 3, 1, 0, 0, 2}, {4, 3, 0, 0, 0, 2},
                   {5, 5, 2, 2, 2, 2}, {5, 1, 0, 2, 0, 0}};
        cases.push_back({"halves and quarters", p});
    }
    for (int16_t shape = 1; shape <= 4; ++shape) {
        ConvPattern p = OneColour({{2, 2, 1, 1, 1, 1}, {3, 3, 1, 1, 1, 1}, {3, 2, 1, 1, 1, 1}, {5, 4, 1, 1, 1, 1}});
        p.Shape = shape;
        // Two passes take each shape through its repeated path as well: shape 1 then has 45 points
        // instead of 23.
        p.Strands = {2, 1, 1};
        static const char* names[] = {"", "shape 1", "shape 2", "shape 3", "shape 4"};
        cases.push_back({names[shape], p});
    }
    {
        // Straight chains: stored in order, reversed, a ring, a lone stitch,
        // two passes; a pen used for crosses and back stitches.
        ConvPattern p = OneColour({{2, 2, 1, 1, 1, 1}});
        p.PenList = {{1, 3, 2}, {2, 2, 2}};
        p.Strands = {1, 2, 1};
        // The first two stitches meet at (2, 0) although the second is stored from its far end,
        // and the third goes on from (4, 0). Pen 2 has the ring (6, 6), (8, 6), (8, 8) and, away
        // from it, the lone stitch at x = 10.
        p.Backs = {Bs(0, 0, 2, 0, 1, 0), Bs(4, 0, 2, 0, 1, 0), Bs(4, 0, 4, 2, 1, 0), Bs(6, 6, 8, 6, 2, 0), Bs(8, 6, 8, 8, 2, 0), Bs(8, 8, 6, 6, 2, 0), Bs(10, 2, 10, 4, 2, 0)};
        cases.push_back({"straight chains", p});
    }
    // The kind is the Style of the stitch. Each kind is paired with its own length setting, 8 with
    // 1 up to 32 with 4, so the four cases vary both together and not in every combination.
    for (uint8_t kind : {8, 16, 24, 32}) {
        ConvPattern p;
        p.PenList = {{1, 2, 2}};
        p.Cbslg = static_cast<int16_t>(kind / 8);
        // The first four stitches run in the four diagonal directions, two of them with unequal
        // width and height. The last lies on one row.
        p.Backs = {Bs(0, 4, 4, 0, 1, kind), Bs(8, 0, 12, 6, 1, kind), Bs(6, 10, 2, 6, 1, kind), Bs(2, 12, 0, 16, 1, kind), Bs(4, 12, 8, 12, 1, kind)};
        static const char* names[] = {"", "curves 8", "curves 16", "curves 24", "curves 32"};
        cases.push_back({names[kind / 8], p});
    }
    {
        ConvPattern p;
        p.PenList = {{1, 2, 2}, {2, 2, 2}};
        p.Hidden = true;
        // Pen 2's long stitch lies over pen 1's piece from 4 to 6, which is stored before it. Pen
        // 1's long upright lies over two shorter ones stored after it, one of pen 2 and one of its
        // own pen, so cover is tried across pens, within a pen and in both storage orders.
        p.Backs = {Bs(4, 2, 6, 2, 1, 0), Bs(2, 2, 10, 2, 2, 0), Bs(0, 0, 0, 6, 1, 0), Bs(0, 2, 0, 4, 2, 0), Bs(0, 2, 0, 4, 1, 0)};
        cases.push_back({"hidden back stitches", p});
    }
    {
        ConvPattern p;
        p.PenList = {{1, 4, 2}, {2, 8, 2}, {3, 8, 2}};
        p.Beads = true;
        p.Strands = {1, 1, 2};
        p.Knots = {{10, 10, 1, 0}, {0, 3, 1, 0}};
        p.BeadList = {{5, 5, 2, 0}, {9, 1, 3, 0}};
        cases.push_back({"knots and beads", p});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectModel(c.pattern);
    }
}

TEST_F(EmbConvertTest, KnotsAndBeadsFollowTheirRules) {
    ConvPattern p;
    p.Width = p.Height = 10;
    p.PenList = {{1, 4, 2}, {2, 8, 2}};
    p.Knots = {{10, 10, 1, 0}};
    p.BeadList = {{4, 4, 2, 0}};
    std::vector<PointRecord> r = Convert(p);
    // Beads are left out without a run while their conversion is off.
    EXPECT_EQ(ExportPenCount, 1);
    // The first record is the jump to the centre and is skipped. The centre is (10 + 2) / 2 = 6
    // cells, or 108 units, the very place of the knot, so the coordinates alone would not tell the
    // two jumps apart.
    const auto jump = std::find_if(r.begin() + 1, r.end(), [](const PointRecord& q) { return q.Flag == 1; });
    ASSERT_NE(jump, r.end());
    // Knots are placed in half cells, and one margin cell comes before the pattern: 10 / 2 + 1 = 6
    // cells of 18 units give 108.
    EXPECT_EQ(jump->X, 108);
    EXPECT_EQ(jump->Y, 108);
    int16_t lo = 1000, hi = 0;
    int stitches = 0;
    // The run lasts until the next jump; the test for it == jump keeps the loop from stopping on
    // the jump that opens it. Only records on the knot's row count toward its width.
    for (auto it = jump; it != r.end() && (it == jump || it->Flag != 1); ++it)
        if (it->Flag <= 1 && it->Y == 108) {
            lo = std::min(lo, it->X);
            hi = std::max(hi, it->X);
        }
    for (auto it = jump; it != r.end() && (it == jump || it->Flag != 1); ++it) stitches += it->Flag <= 1 ? 1 : 0;
    EXPECT_EQ(lo, 104);
    EXPECT_EQ(hi, 112);
    // Flags up to 1 are counted, so the opening jump is one of the ten. The knot reaches 4 units
    // to each side of 108.
    EXPECT_EQ(stitches, 10);
    p.Beads = true;
    Convert(p);
    EXPECT_EQ(ExportPenCount, 2);
}

TEST_F(EmbConvertTest, CellSizeFollowsTheStepAndShrinksForLargePatterns) {
    EXPECT_EQ(EmbCellSizeFor(7, 100, 100), 18.0f);
    EXPECT_EQ(EmbCellSizeFor(1, 10, 10), 6.0f);
    // Records hold 16-bit coordinates. At 8 units (4000 + 2) * 8 + 3 = 32019 still fits, while 9
    // units would pass 36000.
    EXPECT_EQ(EmbCellSizeFor(7, 4000, 100), 8.0f);
    // Every point of the pattern, including the margin cell and a tie, stays
    // within the record range.
    for (int32_t w : {1000, 1636, 1637, 2500, 3276, 4000}) {
        const float c = EmbCellSizeFor(40, w, 10);
        EXPECT_LE((w + 2) * c + 3, 32767.0f) << w;
    }
    ConvPattern p = OneColour({{4000, 1, 1, 1, 1, 1}});
    p.Width = 4000;
    p.Height = 100;
    const std::vector<PointRecord> r = Convert(p);
    // Only the cell size shrinks; the step chosen by the user stays 7. The cell in the last column
    // then lies at 4000 * 8 = 32000.
    EXPECT_EQ(EmbCrossSize, 7);
    EXPECT_EQ(r[1].X, 32000);
}

// The fewest records a conversion can make, read before converting, is
// never more than the conversion makes, for solid regions, checkerboards,
// lone crosses and partial crosses, in every built-in shape with one to
// three passes and with the passes taken from the pens; for regions of full
// crosses it is at least half of what the conversion makes.
TEST_F(EmbConvertTest, TheFewestRecordsAreNeverMoreThanTheConversionMakes) {
    struct Layout {
        const char* name;
        int w, h;
        std::function<std::array<int16_t, 4>(int, int)> quarters;   // TL, TR, BL, BR of cell (x, y)
        // Set where the estimate must also reach half of the real count. Lone and partial crosses
        // spend so many records on jumps, trims and ties that only the upper bound is checked for
        // them.
        bool regions;   // full crosses in regions
    };
    const std::vector<Layout> layouts = {
        {"solid", 30, 20, [](int, int) { return std::array<int16_t, 4>{1, 1, 1, 1}; }, true},
        {"checkerboard", 24, 24,
         [](int x, int y) {
             // Cells of one pen touch only at their corners here, and the layout still counts as
             // regions.
             const int16_t p = int16_t((x + y) % 2 + 1);
             return std::array<int16_t, 4>{p, p, p, p};
         },
         true},
        {"lone", 30, 30,
         [](int x, int y) {
             // Every third cell in both directions is filled, so no two crosses touch, and the pen
             // changes from one filled column to the next: x = 3 gives pen 2, x = 6 gives pen 1.
             const int16_t p = x % 3 == 0 && y % 3 == 0 ? int16_t(1 + (x / 3) % 2) : int16_t(0);
             return std::array<int16_t, 4>{p, p, p, p};
         },
         false},   // each cross its own jumps, trims and ties
        {"partial", 20, 20,
         [](int x, int y) {
             switch ((x + 2 * y) % 5) {
             case 0: return std::array<int16_t, 4>{1, 0, 0, 1};
             case 1: return std::array<int16_t, 4>{2, 0, 0, 0};
             case 2: return std::array<int16_t, 4>{1, 1, 1, 0};
             case 3: return std::array<int16_t, 4>{1, 2, 2, 1};
             default: return std::array<int16_t, 4>{0, 0, 0, 0};
             }
         },
         false},
    };
    for (const Layout& l : layouts)
        for (int16_t shape = 0; shape <= 4; ++shape)
            for (int16_t passes = 1; passes <= 4; ++passes) {
                ConvPattern p;
                p.Width = int16_t(l.w);
                p.Height = int16_t(l.h);
                p.Shape = shape;
                // A pass count of 4 is only a marker for taking the passes from the pens, so the
                // fixed value stops at 3. The pens' 2 and 6 strands then mean one and three
                // passes.
                p.Strands = {std::min<int16_t>(passes, 3), 1, 1};
                p.PenList = {{1, 1, 2}, {2, 1, 6}};
                for (int y = 1; y <= l.h; ++y)
                    for (int x = 1; x <= l.w; ++x) {
                        const auto q = l.quarters(x, y);
                        if (q[0] || q[1] || q[2] || q[3]) p.Cells.push_back({x, y, q[0], q[1], q[2], q[3]});
                    }
                // Four passes: the passes of each pen from its strands (2 and 6).
                EmbStrandsFromPens = passes == 4;
                const int32_t made = int32_t(Convert(p).size());
                // Convert has left the pattern and its options live, so the estimate is made for
                // the same input that was just converted.
                c_Object o;
                o.ClassGetData();
                const int64_t least = EmbConvertRecordsAtLeast(o);
                SCOPED_TRACE(std::string(l.name) + " shape " + std::to_string(shape) + " passes " + std::to_string(passes));
                EXPECT_GT(least, 0);
                EXPECT_LE(least, made);
                if (l.regions && passes < 4) EXPECT_GE(least * 2, made);
            }
    EmbStrandsFromPens = false;
}

TEST_F(EmbConvertTest, StrandsFromPensSetTheCrossPasses) {
    ConvPattern p = OneColour({{2, 2, 1, 1, 1, 1}});
    p.PenList = {{1, 1, 4}};
    // Convert does not touch this switch, so it is set before the call and cleared after it.
    EmbStrandsFromPens = true;
    const std::vector<PointRecord> r = Convert(p);
    EmbStrandsFromPens = false;
    // The conversion overwrites EmbStrands[0], which Convert had set to 1: four strands mean two
    // passes. The two-pass plain cross has 11 points, and without the starting point 10 stitches
    // remain.
    EXPECT_EQ(EmbStrands[0], 2);
    EXPECT_EQ(EmbShapePointCount, 11);
    int stitches = 0;
    for (const PointRecord& q : r) stitches += q.Flag == 0 ? 1 : 0;
    EXPECT_EQ(stitches, 10);
    // Half the strands, rounded up and kept between 1 and 3: 3 gives 2, 5 gives 3, 9 would give 5
    // and is held at 3, and 0 is raised to 1.
    for (auto [strands, passes] : std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}, {9, 3}}) {
        Pens[1].Strands[1] = static_cast<uint8_t>(strands);
        EXPECT_EQ(EmbStrandsForPen(1), passes) << strands;
    }
}

TEST_F(EmbConvertTest, ALargeRegionIsSewnWithoutJumpsOrDeepRecursion) {
    ConvPattern p;
    p.Width = p.Height = 100;
    p.Step = 1;
    p.PenList = {{1, 1, 2}};
    // All 10,000 cells form one region. A walk that nested one call for each cell would go that
    // deep.
    for (int32_t y = 1; y <= 100; ++y)
        for (int32_t x = 1; x <= 100; ++x) p.Cells.push_back({x, y, 1, 1, 1, 1});
    const std::vector<PointRecord> r = Convert(p);
    int jumps = 0, stitches = 0;
    for (const PointRecord& q : r) {
        jumps += q.Flag == 1;
        stitches += q.Flag == 0;
    }
    EXPECT_EQ(jumps, 3);   // to the centre, to the region, back to the centre
    // Seven points a cell, all stitches but the jump into the region.
    EXPECT_EQ(stitches, 100 * 100 * 7 - 1);
}

TEST_F(EmbConvertTest, RingOrderTakesTheAxesFirst) {
    EmbRingBuild(0);
    EXPECT_EQ(EmbRing.size(), 1u);
    EmbRingBuild(2);
    // The ring at distance 2 is the border of a 5 by 5 square: 25 cells less the inner 9.
    ASSERT_EQ(EmbRing.size(), 16u);
    auto at = [](int32_t dx, int32_t dy) {
        // Gives the place in the ring, or the ring's size when the offset is not in it.
        return std::find(EmbRing.begin(), EmbRing.end(), std::array<int32_t, 2>{dx, dy}) - EmbRing.begin();
    };
    EXPECT_EQ(at(0, -2), 0);
    EXPECT_EQ(at(2, 0), 1);
    EXPECT_LT(at(0, 2), at(1, 2));
    EXPECT_LT(at(1, 2), at(2, 2));
    // A free cell straight above wins over one at the same distance to the right.
    ConvPattern p = OneColour({{3, 1, 1, 1, 1, 1}, {5, 3, 1, 1, 1, 1}});
    // The search starts from the middle cell (3, 3), so (3, 1) and (5, 3) are both two cells away
    // and only the ring order decides between them.
    p.Width = 5;
    p.Height = 5;
    const std::vector<PointRecord> r = Convert(p);
    EXPECT_EQ(r[1].X, 3 * 18);
    EXPECT_EQ(r[1].Y, 1 * 18);
}

TEST_F(EmbConvertTest, BuiltInShapesHaveTheirPointCounts) {
    // For shapes 1 to 4 every pass adds all points but the shared start: 23 points become 2 * 22 +
    // 1 = 45, and 39 become 77. The plain cross does not follow this; its second pass brings 7 to
    // 11, not 13.
    const int counts[5][2] = {{7, 11}, {23, 45}, {39, 77}, {39, 77}, {23, 45}};
    for (int16_t s = 0; s <= 4; ++s)
        for (int16_t passes : {1, 2}) {
            EmbStrands[0] = passes;
            bool repeat = true;
            EmbShapeLoad(s, repeat);
            EXPECT_EQ(EmbShapePointCount, counts[s][passes - 1]) << s << " " << passes;
            // One template for each starting corner, in the order TL, TR, BR, BL, which differs
            // from the TL, TR, BL, BR of a cell. Every template ends where it began, so the needle
            // returns to its corner after the cross.
            const std::array<EmbShapePoint, 4> starts{EmbShapePoint{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (size_t c = 0; c < 4; ++c) {
                EXPECT_EQ(EmbShapePoints[c][1], starts[c]) << s;
                EXPECT_EQ(EmbShapePoints[c][static_cast<size_t>(EmbShapePointCount)], starts[c]) << s;
            }
        }
    EmbStrands[0] = 3;
    bool repeat = true;
    EmbShapeLoad(1, repeat);
    EXPECT_EQ(EmbShapePointCount, 3 * 22 + 1);
    // Outside 0..5 nothing changes.
    EmbShapeLoad(6, repeat);
    EXPECT_EQ(EmbShapePointCount, 67);
}

TEST_F(EmbConvertTest, TemplateTokensReadFirstAndLastCharacters) {
    for (auto& t : EmbShapePoints) t.assign(1, EmbShapePoint{});
    EmbShapePointCount = 0;
    // A token's first character is X and its last is Y, hexadecimal digits counted in tenths:
    // "A5B" is 1.0 and 1.1, and the 5 is ignored. Characters that are no digits, as in "zz", read
    // as 0. The longest template sets the count of 7 and shorter ones are padded to it.
    ASSERT_TRUE(EmbShapeParse("A5B;zz;00;AA;00;AA;00", "00;AA;00;AA;00", "00", "", false));
    EXPECT_EQ(EmbShapePointCount, 7);
    EXPECT_FLOAT_EQ(EmbShapePoints[0][1].X, 1.0f);
    EXPECT_FLOAT_EQ(EmbShapePoints[0][1].Y, 1.1f);
    EXPECT_EQ(EmbShapePoints[0][2], (EmbShapePoint{0, 0}));
    EXPECT_EQ(EmbShapePoints[1][6], (EmbShapePoint{0, 0}));
    EXPECT_EQ(EmbShapePoints[2].size(), 8u);   // BR: one point, padded
}

TEST_F(EmbConvertTest, ShapeFilesAreReadAndDamagedOnesFallBackToThePlainCross) {
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir_.file(name + ".esh"), std::ios::binary) << bytes;
    };
    // Mixes what a file may contain: a comment line, blanks around an entry, both kinds of line
    // end and a second TL line that replaces the first.
    write("five", "; comment\r\n  TL=00;55;AA;55;00  \r\nTR=A0;55;0A;55;A0;55;A0\nBR=AA;55;00;55;AA;55;AA\n"
                  "BL=0A;55;A0;55;0A;55;0A\nTL=00;AA;00;AA;00\n");
    EmbShapeFile = "1:five";
    EmbCrossShape = 5;
    bool repeat = false;
    EmbShapeLoad(5, repeat);
    EXPECT_EQ(EmbCrossShape, 5);
    EXPECT_EQ(EmbShapePointCount, 7);
    EXPECT_EQ(EmbShapePoints[0][2], (EmbShapePoint{1, 1}));   // the later TL line
    // The later TL line has only five points, while the other templates have seven, so its sixth
    // point is padding.
    EXPECT_EQ(EmbShapePoints[0][6], (EmbShapePoint{0, 0}));
    EmbShapeFile = "2:five";
    EmbShapeLoad(5, repeat);
    EXPECT_EQ(EmbCrossShape, 5);

    // The length 9 is given because a string built from the literal alone would end before the
    // zero byte.
    write("nul", std::string("TL=00;AA\0", 9));
    // Each retrace doubles the path: 40 of them would ask for 2^40 points.
    write("huge", "TL=00;11" + [] {
        std::string s;
        for (int i = 0; i < 40; ++i) s += ";<";
        return s;
    }());
    std::string big = "TL=00\n";
    big.append((1 << 20) + 10, ' ');
    write("big", big);
    for (const char* ref : {"3:five", "", "1:", "1:missing", "1:../five", "1:nul", "1:big", "1:huge"}) {
        EmbShapeFile = ref;
        // Falling back sets the shape to 0, so 5 has to be chosen again for every reference.
        EmbCrossShape = 5;
        EmbShapeLoad(5, repeat);
        EXPECT_EQ(EmbCrossShape, 0) << ref;
        EXPECT_EQ(EmbShapePointCount, 7) << ref;
        // The middle of the cell is the second point of the plain cross, and no file written above
        // starts that way.
        EXPECT_EQ(EmbShapePoints[0][2], (EmbShapePoint{0.5f, 0.5f})) << ref;
    }
    // A template that grows past the point limit is refused.
    EmbShapeFile = "1:huge";
    EmbCrossShape = 5;
    EmbStrands[0] = 5;
    repeat = true;
    EmbShapeLoad(5, repeat);
    EXPECT_EQ(EmbCrossShape, 0);

    // A converted pattern with a shape file matches the model.
    EmbStrands[0] = 1;
    write("conv", "TL=00;A0;AA;0A;00\nTR=A0;AA;0A;00;A0\nBR=AA;0A;00;A0;AA\nBL=0A;00;A0;AA;0A\n");
    EmbShapeFile = "1:conv";
    ConvPattern p = OneColour({{2, 2, 1, 1, 1, 1}, {3, 2, 1, 1, 1, 1}, {4, 3, 1, 1, 1, 1}});
    p.Shape = 5;
    // The model does not read the .esh file, so these four templates must repeat the ones written
    // to "conv".
    p.ShapeFileJson = R"({"TL":"00;A0;AA;0A;00","TR":"A0;AA;0A;00;A0","BR":"AA;0A;00;A0;AA","BL":"0A;00;A0;AA;0A"})";
    ExpectModel(p);
}

TEST_F(EmbConvertTest, ACurveOfKindEightIsAQuarterCircle) {
    CfgEmbCBSLg = 3;
    // A large cell keeps rounding small: the tolerance of 2 units is 0.002 of a cell.
    EmbCellSize = 1000.0f;
    ExportPenCount = 1;
    EmbLastRun = 1;
    EmbJumpNext = false;
    // With no trims, no pending jump and pen 1 already the open run, the eight records are the
    // curve's points alone.
    EmbTrimPairs = 0;
    EmbStitches.assign(1, PointRecord{});
    EmbStitchCount = 0;
    EmbBackStitchSew(0, 4, 4, 0, 8);
    // The circle has its centre at (4, 4) and radius 4. With the length setting 3 each half takes
    // three steps of 15 degrees: the first point after the start is 4 - 4 cos 15 = 0.136 and 4 - 4
    // sin 15 = 2.965. The halves meet at 45 degrees, so that point is there twice.
    const std::vector<std::pair<double, double>> want{{0, 4},         {0.136, 2.965}, {0.536, 2.0}, {1.172, 1.172},
                                                      {1.172, 1.172}, {2.0, 0.536},   {2.965, 0.136}, {4, 0}};
    ASSERT_EQ(EmbStitchCount, 8);
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(EmbStitches[i + 1].X, want[i].first * 1000, 2) << i;
        EXPECT_NEAR(EmbStitches[i + 1].Y, want[i].second * 1000, 2) << i;
    }
    // Ends on one row are sewn straight whatever the kind.
    EmbStitches.assign(1, PointRecord{});
    EmbStitchCount = 0;
    EmbBackStitchSew(0, 4, 6, 4, 8);
    EXPECT_EQ(EmbStitchCount, 2);
}

TEST_F(EmbConvertTest, SizeRowsFollowTheFabricCountAndThePatternSize) {
    EXPECT_EQ(EmbSizeStepForFabric(14), 7);
    EXPECT_EQ(EmbSizeStepForFabric(18), 5);
    EXPECT_EQ(EmbSizeStepForFabric(11), 10);
    PatWidth = 100;
    PatHeight = 80;
    // Step 7 is 1.8 mm a cell: 100 cells make 180 mm, and the text adds 1.6 mm. The height gets
    // the same addition, 144 + 1.6.
    EXPECT_EQ(DesignSizeText(100, 7), "181.6");
    EXPECT_EQ(DesignSizeText(80, 7), "145.6");
    EXPECT_EQ(EmbSizeRowText(7), " 14.1\t1.8 mm\t181.6 x 145.6 mm");
}

TEST_F(EmbConvertTest, HistogramSummaryAndBarsUnderTheMouse) {
    // The fixture does not keep the units or the language, so this test saves them itself. It uses
    // EXPECT throughout, so a failed check still reaches the lines that restore them.
    const int16_t savedUnits = CfgDspUnits;
    const std::string savedLang = CfgLanguage, savedFolder = FolderLanguages;
    FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
    CfgLanguage = "English";
    LangLoad();
    std::vector<int32_t> histo(26, 0);
    // The index is the stitch length in tenths of a millimetre, so this means four stitches of 2.5
    // mm. They add up to the 100 units in stats, shown as 10 mm.
    histo[25] = 4;
    const std::array<int32_t, 4> stats{100, 3, 25, 4};
    CfgDspUnits = 0;
    const std::string mm = EmbHistoSummary(histo, stats);
    EXPECT_EQ(mm, "Stitches: 4\r\nJumps: 3\r\nAverage length: 2.5 mm\r\nTotal length: 10 mm\r\n4 x 2.5 mm");
    CfgDspUnits = 1;
    EXPECT_EQ(EmbHistoLengthText(25), "0.098 in");
    CfgDspUnits = savedUnits;
    CfgLanguage = savedLang;
    FolderLanguages = savedFolder;
    // The texts are loaded again after the folder and language are back, or later tests would keep
    // the English ones.
    LangLoad();
    // 26 bars over 261 pixels of one unit each: ten pixels a bar.
    EXPECT_EQ(EmbHistoBarAt(0, 261, 1, 25, true), 0);
    EXPECT_EQ(EmbHistoBarAt(9.9, 261, 1, 25, true), 0);
    EXPECT_EQ(EmbHistoBarAt(10, 261, 1, 25, true), 1);
    // 260.5 / 10 would be bar 26; the result is held at the last bar, 25, just as a place left of
    // the chart gives bar 0.
    EXPECT_EQ(EmbHistoBarAt(260.5, 261, 1, 25, true), 25);
    EXPECT_EQ(EmbHistoBarAt(-3, 261, 1, 25, true), 0);
    EXPECT_EQ(EmbHistoBarAt(7.4, 100, 2, 25, false), 3);
    EXPECT_EQ(EmbHistoBarAt(5, 1, 1, 25, true), 0);   // no room for bars
    EXPECT_EQ(EmbHistoBarAt(5, 100, 1, -1, true), 0);
}
