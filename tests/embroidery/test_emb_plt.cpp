// HPGL plot files: fixtures made by the independent encoder, the reader's
// rules for pens, pen states, arcs and command splitting, and damaged copies.
#include "EmbTestSupport.h"

#include <algorithm>
#include <cmath>

using namespace tme;
using namespace tmtest;

namespace {

using Rows = std::vector<std::array<int, 4>>;

Rows PltRelative() {
    Rows v;
    const auto r = LiveRecords();
    for (const auto& p : r) v.push_back({p.X - r[0].X, p.Y - r[0].Y, p.Pen, p.Flag});
    return v;
}

class EmbPlt : public EmbTest {
protected:
    // A plot file written by the independent encoder from a layout.
    std::string Encode(const std::string& /*format*/, const std::string& name, const std::string& layout) {
        const std::string layoutPath = dir_.file(name + ".json");
        WriteFile(layoutPath, layout);
        const std::string path = dir_.file(name);
        std::string out;
        EXPECT_TRUE(RunPython("plt_encode.py", {path, layoutPath}, &out)) << out;
        return path;
    }
};

} // namespace

TEST_F(EmbPlt, PenMovesAndPens) {
    // A pen-up move to where the pen stands adds nothing; y is turned.
    const std::string path =
        Encode("plt", "a.plt", R"({"commands": ["IN", "SP1", ["PU", [[0, 0]]], ["PD", [[400, 0], [400, 400]]], "PU"]})");
    ASSERT_EQ(Import(path, EmbReadPlt), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PatFormatVariant, 16);
    EXPECT_FLOAT_EQ(PatFormatVersion, 1.0f);
    EXPECT_EQ(PltRelative(), (Rows{{0, 0, 1, 0}, {0, -100, 1, 0}}));
    EXPECT_EQ(PenCount, 1);
    EXPECT_EQ(Pens[1].MakerCode[1], "CUS");
    EXPECT_EQ(Pens[1].FlossNo[1], "1");
    EXPECT_EQ(Pens[1].MakerName[1], "Custom");
    EXPECT_EQ(Pens[1].MakerByte[1], 253);
    EXPECT_EQ(Pens[1].Symbol, 33);
    EXPECT_EQ(Pens[1].SymbolFont, "TestSymbols");

    // Pens in the order the file selects them; SP0 is plotter pen 1; the
    // plotter pen that comes back takes its lines to its first ones, each
    // moved run reached by a jump to where it starts in the file.
    const std::string pens = Encode("plt", "p.plt",
                                    R"({"commands": [["SP", 0], ["PD", [[40, 0]]], ["SP", 7], ["PD", [[80, 0]]],)"
                                    R"( ["SP", 1], ["PD", [[120, 0]]]]})");
    ASSERT_EQ(Import(pens, EmbReadPlt), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PltRelative(), (Rows{{0, 0, 1, 0}, {10, 0, 1, 1}, {20, 0, 1, 0}, {0, 0, 2, 1}, {10, 0, 2, 0}}));
    EXPECT_EQ(PenCount, 2);
    EXPECT_EQ(Pens[1].FlossNo[1], "1");
    EXPECT_EQ(Pens[2].FlossNo[1], "2");

    // Pen-up moves are jumps; a pen-down move back to the same point after
    // a pen change of state is stored again.
    const std::string jumps =
        Encode("plt", "j.plt", R"({"commands": [["PD", [[40, 0]]], ["PU", [[400, 0]]], ["PD", [[400, 0], [440, 40]]]]})");
    ASSERT_EQ(Import(jumps, EmbReadPlt), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PltRelative(), (Rows{{0, 0, 1, 0}, {90, 0, 1, 1}, {90, 0, 1, 0}, {100, -10, 1, 0}}));
    EXPECT_EQ(EmbJumpCount, 1);
}

// A file that draws with pen 1, pen 2 and pen 1 again, each run reached by
// pen-up moves and by a pen change with the pen down: one pen per plotter
// pen, in the order the file first selects them, its runs together; the run
// that the grouping moves and that the file draws on from the last point of
// another pen starts with a jump to that point, and every pen-up move stays
// a jump.
TEST_F(EmbPlt, PenRunsAreGroupedByPen) {
    const std::string path = Encode("plt", "order.plt",
                                    R"({"commands": ["IN", "SP1", ["PU", [[0, 0]]], ["PD", [[400, 0]]],)"
                                    R"( ["PU", [[800, 0]]], ["PD", [[800, 400]]], "SP2", ["PD", [[1200, 400]]],)"
                                    R"( ["PU", [[1200, 0]]], ["PD", [[1600, 0]]], "SP1", ["PU", [[400, 800]]],)"
                                    R"( ["PD", [[800, 800]]], "PU"], "between": "\r\n"})");
    ASSERT_EQ(Import(path, EmbReadPlt), kReaderTrue) << EmbReadMessage;
    const Rows want = {{0, 0, 1, 0},     {100, 0, 1, 1},   {100, -100, 1, 0}, {0, -200, 1, 1},  {100, -200, 1, 0},
                       {100, -100, 2, 1}, {200, -100, 2, 0}, {200, 0, 2, 1},   {300, 0, 2, 0}};
    EXPECT_EQ(PltRelative(), want);
    EXPECT_EQ(EmbJumpCount, 4);
    ASSERT_EQ(PenCount, 2);
    EXPECT_EQ(Pens[1].FlossNo[1], "1");
    EXPECT_EQ(Pens[2].FlossNo[1], "2");
}

// Pens that come back, pen changes with the pen down and pen-up moves: the
// stitches of the design are exactly the lines the plot draws, each with the
// pen of its plotter pen, and every pen is one run.
TEST_F(EmbPlt, NoStitchJoinsRunsThePlotDoesNotJoin) {
    const std::string path = Encode(
        "plt", "back.plt",
        R"({"commands": ["IN", "SP1", ["PU", [[400, 400]]], ["PD", [[800, 400], [800, 800]]], "SP2",)"
        R"( ["PD", [[1200, 800]]], ["PU", [[1600, 400]]], ["PD", [[2000, 400]]], "SP1", ["PD", [[2000, 800]]],)"
        R"( ["PU", [[400, 1600]]], ["PD", [[800, 1600]]], "SP3", ["PU", [[2400, 2400]]], ["PD", [[2800, 2400]]],)"
        R"( "SP2", ["PD", [[2800, 2800]]], "PU"]})");
    ASSERT_EQ(Import(path, EmbReadPlt), kReaderTrue) << EmbReadMessage;
    // The plot's lines in stitch units (a quarter of a plotter unit), y
    // turned: from x 100 and y 700 down.
    auto line = [](int x1, int y1, int x2, int y2, int pen) { return Segment{x1 - 100, 700 - y1, x2 - 100, 700 - y2, pen}; };
    std::vector<Segment> want = {line(100, 100, 200, 100, 1), line(200, 100, 200, 200, 1),
                                 line(500, 100, 500, 200, 1), line(100, 400, 200, 400, 1),
                                 line(200, 200, 300, 200, 2), line(400, 100, 500, 100, 2),
                                 line(700, 600, 700, 700, 2), line(600, 600, 700, 600, 3)};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(StitchSegments(), want);
    ASSERT_EQ(PenCount, 3);
    for (int16_t p = 1; p <= 3; ++p) EXPECT_EQ(Pens[static_cast<size_t>(p)].FlossNo[1], std::to_string(p));
    EXPECT_EQ(EmbColourRunCount(), 3);
}

// A plot whose first lines are drawn with a pen that comes later in the
// pen order: the grouping moves that run behind the others, and it starts
// where the plot's first record stands (nothing of the design stands
// before it), so that every record lies within the pattern.
TEST_F(EmbPlt, TheFirstRunMovedByTheGroupingStartsAtItsOwnFirstRecord) {
    const std::string path = Encode("plt", "first.plt",
                                    R"({"commands": ["IN", "SP2", ["PD", [[4000, 4000], [4400, 4000]]], "SP1",)"
                                    R"( ["PU", [[8000, 8000]]], ["PD", [[8400, 8000]]], "PU"]})");
    ASSERT_EQ(Import(path, EmbReadPlt), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PltRelative(), (Rows{{0, 0, 1, 1}, {100, 0, 1, 0}, {-1000, 1000, 2, 1}, {-1000, 1000, 2, 0},
                                   {-900, 1000, 2, 0}}));
    EXPECT_EQ(PatWidth, 112);
    EXPECT_EQ(PatHeight, 102);
    for (const auto& r : LiveRecords()) {
        EXPECT_GE(r.X, 20);
        EXPECT_LE(r.X, PatWidth * 10);
        EXPECT_GE(r.Y, 20);
        EXPECT_LE(r.Y, PatHeight * 10);
    }
}

TEST_F(EmbPlt, CommandText) {
    // "PA 100 200" and "PA 100, 200" are PA100,200; halves round to even
    // (2 -> 0, 6 -> 2, 10 -> 2); labels and other mnemonics are ignored; an
    // ETX ends a command too.
    const std::string path = Encode("plt", "t.plt",
                                    R"({"commands": ["PD", "PA 400 0", "PA 400, 400", ["LB", "PD4000,4000"],)"
                                    R"( "CI100", "pd800,800", ["PD", [[2, 6], [10, 10]]]], "between": "\r\n"})");
    ASSERT_EQ(Import(path, EmbReadPlt), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PltRelative(), (Rows{{0, 0, 1, 0}, {0, -100, 1, 0}, {-100, -2, 1, 0}, {-98, -2, 1, 0}}));

    // Another mnemonic followed by a blank gets an empty first value and the
    // pairs no longer match: the file is refused.
    const std::string blank = Encode("plt", "b.plt", R"({"commands": ["PD", ["PD", [[40, 0], [80, 0]]], "PU 10,20"]})");
    EXPECT_EQ(Import(blank, EmbReadPlt), kReaderFalse);
    EXPECT_FALSE(EmbReadMessage.empty());

    // A command across the 2048-byte pieces is read whole; a last command
    // without ";" is lost.
    const std::string split = Encode("plt", "s.plt",
                                     R"({"pad": 2040, "commands": [["PD", [[400, 0], [400, 400]]]], "tail": "PD0,0"})");
    ASSERT_EQ(Import(split, EmbReadPlt), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PltRelative(), (Rows{{0, 0, 1, 0}, {0, -100, 1, 0}}));

    // Commands separated by LF alone: the LF begins the next command, which
    // is not recognised.
    const std::string lf = Encode("plt", "l.plt",
                                  R"({"between": "\n", "commands": [["PD", [[400, 0], [400, 400]]], ["PD", [[0, 0]]]]})");
    ASSERT_EQ(Import(lf, EmbReadPlt), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(EmbStitchCount, 2);
}

TEST_F(EmbPlt, Arcs) {
    // A quarter circle of radius 100 around the origin from (100, 0) to
    // (0, 100), as absolute and as relative centre: ten stitches.
    for (const char* arc : {R"(["AA", 0, 0, 90])", R"(["AR", -400, 0, 90])"}) {
        const std::string path = Encode(
            "plt", "arc.plt", std::string(R"({"commands": [["PD", [[200, 0], [400, 0]]], )") + arc + "]}");
        ASSERT_EQ(Import(path, EmbReadPlt), kReaderTrue) << EmbReadMessage;
        ASSERT_EQ(EmbStitchCount, 12) << arc;
        // Back to design coordinates: x from 0, y up (the box is 0..100).
        for (int32_t i = 3; i <= 12; ++i) {
            const double x = EmbStitches[static_cast<size_t>(i)].X - 20;
            const double y = 120 - EmbStitches[static_cast<size_t>(i)].Y;
            EXPECT_NEAR(std::hypot(x, y), 100.0, 0.75) << arc << " " << i;
            EXPECT_EQ(EmbStitches[static_cast<size_t>(i)].Flag, 0);
        }
        EXPECT_EQ(EmbStitches[12].X - 20, 0);
        EXPECT_EQ(120 - EmbStitches[12].Y, 100);
    }
    // After a pen-up move the arc's first point, where the pen stands, is
    // stored again as a stitch (the pen went down); the half circle ends at
    // the far side.
    const std::string up = Encode("plt", "up.plt", R"({"commands": [["PU", [[40, 0]]], ["AA", 400, 0, 180]]})");
    ASSERT_EQ(Import(up, EmbReadPlt), kReaderTrue) << EmbReadMessage;
    ASSERT_EQ(EmbStitchCount, 12);
    EXPECT_EQ(EmbStitches[1].Flag, 1);
    EXPECT_EQ(EmbStitches[2].Flag, 0);
    EXPECT_EQ(EmbStitches[2].X, EmbStitches[1].X);
    EXPECT_EQ(EmbStitches[12].X - EmbStitches[1].X, 180);   // from x 10 round to x 190
    EXPECT_EQ(EmbStitches[12].Y, EmbStitches[1].Y);
}

TEST_F(EmbPlt, DamagedAndHostileFiles) {
    const std::string path = Encode("plt", "good.plt",
                                    R"({"commands": ["IN", "SP1", ["PD", [[0, 40], [400, 0], [400, 400]]], "SP2",)"
                                    R"( ["PU", [[800, 0]]], ["PD", [[800, 800]]], ["AA", 600, 600, 45], "SP1",)"
                                    R"( ["PD", [[0, 0]]]], "between": "\r\n"})");
    ASSERT_EQ(Import(path, EmbReadPlt), kReaderTrue) << EmbReadMessage;
    const std::string good = ReadFile(path);
    std::vector<size_t> fields;
    for (size_t at = 0; at < good.size(); at += 9) fields.push_back(at);
    ExpectDamageHandled(*this, good, EmbReadPlt, ".plt", fields);

    std::string manyPens;
    for (int k = 1; k <= 1001; ++k) manyPens += "SP" + std::to_string(k) + ";PD" + std::to_string(4 * k) + ",0;";
    const std::vector<std::string> bad = {
        "PD400;PD800,0;",                       // a coordinate without its pair
        "PD400,0;PD4000000,0;",                 // beyond a record
        "PD400,0;PD1E300,0;",                   // beyond any position
        "SP99999;PD400,0;PD800,0;",             // beyond a pen number
        "PD400,0;AA1E300,0,90;",                // an arc centre beyond any position
        "PD400,0;",                             // one record is no design
        "IN;SP1;",
        manyPens,
    };
    for (size_t k = 0; k < bad.size(); ++k) {
        PatternReset(false);
        PatTitle = "kept";
        ImportFileName = dir_.file("bad" + std::to_string(k) + ".plt");
        WriteFile(ImportFileName, bad[k]);
        EXPECT_EQ(EmbReadPlt(), kReaderFalse) << k;
        EXPECT_FALSE(EmbReadMessage.empty()) << k;
        EXPECT_EQ(PatTitle, "kept") << k;
        EXPECT_EQ(EmbStitchCount, 0) << k;
    }
}
