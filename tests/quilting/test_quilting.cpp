// The quilting path editor, its geometry and its link to the pattern, and
// the longarm machine files: our files read back by an independent python
// decoder, python fixtures read by our readers, damaged files refused.
#include <cmath>
#include <random>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include "../pattern/ObjectTestSupport.h"
#include "core/b_Text.h"
#include "core/c_Files.h"
#include "platform/FileLayer.h"
#include "core/c_Lang.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"
#include "pattern/b_HandlerWindows.h"
#include "quilting/b_Quilting.h"
#include "quilting/c_Qeditor.h"

using namespace tme;
using namespace tmtest;

namespace {

constexpr float kPi = 3.1415927f;

// Works on the editor of window 4 and drops it before and after each test, so settings, undo steps
// or a path left by one test can't reach the next.
struct EditorFixture : ::testing::Test {
    void SetUp() override { WindowTable[4].Qeditor.reset(); }
    void TearDown() override { WindowTable[4].Qeditor.reset(); }
    c_Qeditor& Editor() { return QltEditorCreate(4); }
    // The path counts from 1: element 0 is a placeholder, so Path holds PathCount + 1 elements.
    // Three points give a vector of four with PathCount 3, and Path[3] is the last point.
    static void SetPath(c_Qeditor& e, std::vector<QltPathPoint> pts) {
        e.Path.assign(1, QltPathPoint{-1, 0, 0});
        e.Path.insert(e.Path.end(), pts.begin(), pts.end());
        e.PathCount = static_cast<int32_t>(pts.size());
    }
};

using QuiltEditorSettings = EditorFixture;

TEST_F(QuiltEditorSettings, SettersLimitTheirValues) {
    c_Qeditor& e = Editor();
    // With one argument Behaviour reads a code, with two it sets it. These are the values of a
    // newly created editor; code 3 reads the grid step.
    EXPECT_EQ(e.Behaviour(3), 10);
    EXPECT_EQ(e.Behaviour(1), 19);
    EXPECT_FLOAT_EQ(e.StitchLength(), 1.0f);
    // The grid resolution is held to 1..50; the two values tried lie one step outside each end.
    e.GridResol(0);
    EXPECT_EQ(e.GridResol(), 1);
    e.GridResol(51);
    EXPECT_EQ(e.GridResol(), 50);
    // The stitch length is held to 0..6.35 mm. The upper limit is 25.4 / 4, which is why the text
    // for it reads as a quarter inch; 2.54 is a tenth in the same way.
    e.StitchLength(-1);
    EXPECT_FLOAT_EQ(e.StitchLength(), 0.0f);
    e.StitchLength(10);
    EXPECT_FLOAT_EQ(e.StitchLength(), 6.35f);
    EXPECT_EQ(e.StitchLenStr(), "1/4 in");
    e.StitchLength(2.54f);
    EXPECT_EQ(e.StitchLenStr(), "1/10 in");
}

TEST_F(QuiltEditorSettings, BehaviourCodes) {
    c_Qeditor& e = Editor();
    // Draws are counted from here on, so those made while the editor was created don't enter the
    // numbers below.
    const int64_t start = e.DrawCount;
    auto draws = [&] { return e.DrawCount - start; };
    // Code -9 turns redrawing on and off and draws nothing itself. With 1 the next setting is
    // drawn once; after the 0 further down, code 12 still sets its bit but the count stays where
    // it was.
    e.Behaviour(-9, 1);
    EXPECT_EQ(draws(), 0);
    e.Behaviour(20, 1);
    EXPECT_EQ(draws(), 1);
    // Code 3 with 0 keeps the step and clears the grid bit.
    e.Behaviour(3, 0);
    EXPECT_EQ(e.GridStep, 10);
    EXPECT_EQ(e.BehaveB & 1, 0);
    e.Behaviour(3, 25);
    EXPECT_EQ(e.GridStep, 25);
    EXPECT_EQ(e.BehaveB & 1, 1);
    e.Behaviour(-9, 0);
    const int64_t before = draws();
    e.Behaviour(12, 1);
    EXPECT_EQ(e.BehaveA & 4, 4);
    EXPECT_EQ(draws(), before);
    // While the override is on, bit 1 stays set.
    e.BehaveSave[0] = 1;
    // Code 0 with 0 clears BehaveA as a whole, the 4 set by code 12 included. The exact value 2
    // shows that bit 1 alone survives the clearing.
    e.Behaviour(0, 0);
    EXPECT_EQ(e.BehaveA, 2);
    e.Behaviour(11, 0);
    EXPECT_EQ(e.BehaveA, 2);
    // A tool change is an undo step of the editor.
    e.BehaveSave[0] = 0;
    // Code -1 sets the tool. The old mode goes on the undo list as an entry that is no path point,
    // told apart by its Kind and by Index -1, and the window's own QuiltState follows the new
    // mode.
    e.Behaviour(-1, 3);
    EXPECT_EQ(e.UndoCount, 1);
    EXPECT_EQ(e.UndoList[1].Pt.Kind, 249);
    EXPECT_EQ(e.UndoList[1].Index, -1);
    EXPECT_EQ(e.Mode, 3);
    EXPECT_EQ(WindowTable[4].QuiltState[0], 3);
    // Undoing takes the entry off the list and brings back the mode held before the change, here
    // the -1 of a new editor.
    e.QedUndoLoad();
    EXPECT_EQ(e.Mode, -1);
    EXPECT_EQ(e.UndoCount, 0);
}

using QuiltGeometry = EditorFixture;

TEST_F(QuiltGeometry, ArcThroughThreePoints) {
    c_Qeditor& e = Editor();
    // The arc runs from (1, 0) through (0, -1) to (-1, 0). Angles are taken with y turned over:
    // the middle point at y = -1 lies at +90 degrees, not at -90.
    ASSERT_TRUE(e.QedArcThrough3(1, 0, 0, -1, -1, 0));
    EXPECT_NEAR(e.ArcCX, 0, 1e-5);
    EXPECT_NEAR(e.ArcCY, 0, 1e-5);
    EXPECT_NEAR(e.ArcR, 1, 1e-5);
    EXPECT_NEAR(e.ArcStart, 0, 1e-5);
    EXPECT_NEAR(e.ArcMidAngle, kPi / 2, 1e-5);
    EXPECT_NEAR(e.ArcEnd, kPi, 1e-5);
    EXPECT_EQ(e.ArcTurn, 1);
    EXPECT_NEAR(e.ArcMidX, 0, 1e-5);
    EXPECT_NEAR(e.ArcMidY, -1, 1e-5);
    // The same arc from its other end. Start and end angle stay 0 and pi, the smaller one first,
    // and the direction shows in ArcTurn alone, so code that walks the arc has to look at ArcTurn
    // as well.
    ASSERT_TRUE(e.QedArcThrough3(-1, 0, 0, -1, 1, 0));
    EXPECT_NEAR(e.ArcStart, 0, 1e-5);
    EXPECT_NEAR(e.ArcEnd, kPi, 1e-5);
    EXPECT_EQ(e.ArcTurn, 2);
    // Three points on one line have no circle through them. A level and an upright line are both
    // tried, and the result is a plain false with ArcFound at 0, not an exception.
    EXPECT_FALSE(e.QedArcThrough3(0, 0, 1, 0, 2, 0));
    EXPECT_EQ(e.ArcFound, 0);
    EXPECT_FALSE(e.QedArcThrough3(0, 0, 0, 1, 0, 2));
}

TEST_F(QuiltGeometry, StitchPoints) {
    c_Qeditor& e = Editor();
    e.ViewH = 10;
    SetPath(e, {{0, 0, 0}, {3.7f, 0, 0}});
    // The number of steps is rounded down and the steps are stretched to fit: 3.7 at length 1
    // gives 3 steps of 1.233, hence 4 points with the start. The last point falls exactly on the
    // end of the segment.
    e.StitchLen = 1;
    e.QedStitchPoints();
    ASSERT_EQ(e.StitchCount, 4);
    EXPECT_NEAR(e.StitchPts[2][0], 3.7f / 3, 1e-5);
    EXPECT_FLOAT_EQ(e.StitchPts[4][0], 3.7f);
    EXPECT_FLOAT_EQ(e.StitchPts[4][1], 10.0f);   // y stored as ViewH - y
    // Length 0: one stitch per segment, eight per arc; the reversed arc
    // runs from the first point's angle back.
    e.StitchLen = 0;
    SetPath(e, {{-1, 0, 0}, {0, -1, 1}, {1, 0, 0}, {1, 5, 0}});
    e.QedStitchPoints();
    // One start point, eight on the arc and one at the end of the line to (1, 5). The arc's middle
    // point has kind 1 and only shapes the curve; it gets no stitch of its own as a path corner.
    ASSERT_EQ(e.StitchCount, 1 + 8 + 1);
    // Eight equal steps over half a circle are pi / 8 each, so the first point after the start has
    // x = -cos(pi / 8), and point 9 is the arc's end at x = 1.
    EXPECT_NEAR(e.StitchPts[2][0], -std::cos(kPi / 8), 1e-5);
    EXPECT_NEAR(e.StitchPts[9][0], 1, 1e-5);
    // Other kinds add nothing and keep the position; one point gives one.
    SetPath(e, {{0, 0, 0}, {5, 5, 4}, {2, 0, 0}});
    e.QedStitchPoints();
    EXPECT_EQ(e.StitchCount, 2);
    SetPath(e, {{1, 1, 0}});
    e.QedStitchPoints();
    EXPECT_EQ(e.StitchCount, 1);
    SetPath(e, {});
    e.QedStitchPoints();
    EXPECT_EQ(e.StitchCount, 0);
    // An arc on one line and an arc point at the end are sewn straight.
    SetPath(e, {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}, {3, 0, 1}});
    e.QedStitchPoints();
    // With length still 0 each leg is one stitch: (0,0), (1,0), (2,0), (3,0). The arc point in the
    // middle is kept as a corner when no circle can be found.
    EXPECT_EQ(e.StitchCount, 4);
    // A segment of more steps than a count holds is refused.
    SetPath(e, {{0, 0, 0}, {4000, 0, 0}});
    // 4000 / 0.1 is 40000 steps, more than the 32767 of a signed 16-bit count.
    e.StitchLen = 0.1f;
    EXPECT_THROW(e.QedStitchPoints(), RuntimeError);
}

using QuiltPathPattern = EditorFixture;

TEST_F(QuiltPathPattern, RebuildFromStitches) {
    // The runs, their count and the pattern's size are global, and the fixture resets just the
    // window's editor. The test therefore clears the pattern itself, before and after.
    PatternReset(false);
    c_Qeditor& e = Editor();
    EmbRuns = {PathPoint{}, {0, 0, 0}, {0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 100, 0}};
    EmbRunCount = 5;
    // Of the five points the repeated start goes, and (100, 0) goes because it lies on the
    // straight line from (0, 0) to (200, 0). The corners (0,0), (2,0) and (3,1) remain, at 100 run
    // units to one path unit.
    e.ClassGetData();
    ASSERT_EQ(e.PathCount, 3);
    EXPECT_EQ(e.Path[2], (QltPathPoint{2, 0, 0}));
    EXPECT_EQ(e.Path[3], (QltPathPoint{3, 1, 0}));
    // One repeated point and one point on a line give the two leading ones; the third number
    // counts points removed as spikes, 0 here and 2 in the case below; the 5 matches the points
    // read.
    EXPECT_EQ(e.DataStats, (std::array<int32_t, 5>{1, 1, 0, 5, 0}));
    std::vector<std::string> shown;
    // Spikes: A B A B C loses the middle B and A.
    EmbRuns = {PathPoint{}, {0, 0, 0}, {500, 0, 0}, {0, 0, 0}, {500, 0, 0}, {700, 300, 0}};
    e.ClassGetData();
    ASSERT_EQ(e.PathCount, 3);
    EXPECT_EQ(e.Path[3], (QltPathPoint{7, 3, 0}));
    EXPECT_EQ(e.DataStats[2], 2);
    PatternReset(false);
}

TEST_F(QuiltPathPattern, PathToRunsAndChanges) {
    PatternReset(false);
    c_Qeditor& e = Editor();
    e.RefW = 10;
    e.RefH = 6;
    e.ViewH = 6;
    e.StitchLen = 0;
    SetPath(e, {{1, 1, 0}, {4, 1, 0}, {4, 5, 0}});
    e.QedStitchRuns();
    // The path's reference size becomes the pattern's size.
    EXPECT_EQ(PatWidth, 10);
    EXPECT_EQ(PatHeight, 6);
    ASSERT_EQ(EmbRunCount, 3);
    // The path point (4, 5) times 100. The y is that of the path although the stitch points hold
    // ViewH - y, which relies on ViewH being equal to RefH; set both when changing one.
    EXPECT_EQ(EmbRuns[3], (PathPoint{400, 500, 0}));
    EXPECT_FALSE(e.OffLimits);
    SetPath(e, {{0, 1, 0}, {10, 1, 0}});
    e.QedStitchRuns();
    // The points lie at x = 0 and x = 10, on the edges of the 10 wide field and not beyond them.
    // Touching an edge already counts as off limits.
    EXPECT_TRUE(e.OffLimits);
    // A reference size beyond the grid is refused with nothing changed.
    e.RefW = 5000;
    EXPECT_THROW(e.QedStitchRuns(), RuntimeError);
    EXPECT_EQ(PatWidth, 10);
    e.RefW = 10;

    SetPath(e, {{1, 2, 0}, {3, 1, 1}, {7, 5, 0}});
    const std::vector<QltPathPoint> start = e.Path;
    // Change 3 mirrors left to right and also reverses the order of the points: the last one, (7,
    // 5), becomes the first at x = 10 - 7 = 3 with its y kept. Doing it twice gives the old path
    // back.
    e.ClassContentChange(3, 0, 0, 0, 0);
    EXPECT_EQ(e.Path[1], (QltPathPoint{3, 5, 0}));
    e.ClassContentChange(3, 0, 0, 0, 0);
    EXPECT_EQ(e.Path, start);
    // Change 1 makes the old height the new width, as a quarter turn does, and change 2 undoes it.
    // The small whole coordinates let the path be compared exactly.
    e.ClassContentChange(1, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(e.RefW, 6);
    e.ClassContentChange(2, 0, 0, 0, 0);
    EXPECT_EQ(e.Path, start);
    EXPECT_FLOAT_EQ(e.RefW, 10);
    // Change 5 scales the path to a new size, each axis by itself: 7 * 20 / 10 = 14 and 5 * 3 / 6
    // = 2.5.
    e.ClassContentChange(5, 20, 3, 0, 0);
    EXPECT_EQ(e.Path[3], (QltPathPoint{14, 2.5f, 0}));
    // Change 6 sets the size without scaling and moves the path by the last two arguments: 14 +
    // 1.5 = 15.5 and 2.5 - 0.5 = 2.
    e.ClassContentChange(6, 30, 30, 1.5f, -0.5f);
    EXPECT_EQ(e.Path[3], (QltPathPoint{15.5f, 2, 0}));
    EXPECT_FLOAT_EQ(e.RefH, 30);
    PatternReset(false);
}

// ---------------------------------------------------------------------------
// The path inside the pattern content.

class QuiltContent : public ObjectTest {
protected:
    // Window 2 saves and window 3 loads. Both editors are dropped first, so an editor found on
    // window 3 after a load was made by that load.
    void SetUp() override {
        ObjectTest::SetUp();
        WindowTable[2].Qeditor.reset();
        WindowTable[3].Qeditor.reset();
        QltInstallLinks();
    }
    void TearDown() override {
        WindowTable[2].Qeditor.reset();
        WindowTable[3].Qeditor.reset();
        ObjectTest::TearDown();
    }
};

TEST_F(QuiltContent, APatternWithAPathOpenedAndSavedKeepsThePathByteForByte) {
    c_Object o;
    Attach(o, 2, 5);
    c_Qeditor& e = QltEditorCreate(2);
    // The coordinates include values a float can't hold exactly and a negative zero. Comparing
    // with == would not notice a lost sign of zero; the search for the raw bytes further down
    // does.
    e.Path = {QltPathPoint{-1, 0, 0}, {1.25f, 2.5f, 0}, {3.1f, 0.3f, 1}, {7.7f, 9.9f, 0}, {-0.0f, 1e-3f, 0}};
    e.PathCount = 4;
    e.RefW = 12;
    e.RefH = 11;
    e.StitchLen = 2.54f;
    tables_.QuiltEditor(2, true);
    const std::string a = work_.file("a.kxpat");
    o.ClassContentSave(a, 0, 0);

    c_Object back;
    Attach(back, 3, 6);
    back.ClassContentLoad(a, 1, 0, 0, 0, 0);
    ASSERT_FALSE(ContentLoadFailed);
    c_Qeditor* kept = QltEditorOf(3);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->Path.size(), e.Path.size());
    // Element 0 is the placeholder and no part of the path, so the comparison starts at 1.
    EXPECT_TRUE(std::equal(e.Path.begin() + 1, e.Path.end(), kept->Path.begin() + 1));
    EXPECT_EQ(kept->PathCount, 4);
    EXPECT_FLOAT_EQ(kept->StitchLen, 2.54f);
    QuiltPathBlock first, second;
    e.ClassContentSave(first);
    kept->ClassContentSave(second);
    EXPECT_EQ(first, second);
    // Saved again, the file holds the same path block.
    tables_.QuiltEditor(3, true);
    const std::string b = work_.file("b.kxpat");
    back.ClassContentSave(b, 0, 0);
    const std::string ba = ReadFile(a), bb = ReadFile(b);
    std::string block;
    // The path block opens with these two marker bytes and then the point count in four bytes.
    // Searching for both together finds where the block starts in the file.
    block.append("\x10\x27", 2);
    const int32_t count = 4;
    block.append(reinterpret_cast<const char*>(&count), 4);
    const size_t at = ba.find(block);
    ASSERT_NE(at, std::string::npos);
    // Marker 2, count 4, four points of 9 bytes (two floats and the kind in one byte) and the 12
    // bytes after the points: 54 in all. A change to the stored layout has to be carried over
    // here.
    const std::string pathBytes = ba.substr(at, 2 + 4 + 9 * 4 + 12);
    EXPECT_NE(bb.find(pathBytes), std::string::npos);
}

TEST_F(QuiltContent, AnEmptyPathIsTheMarkerAndACountOfZero) {
    c_Qeditor& e = QltEditorCreate(2);
    e.RefW = 7;
    QuiltPathBlock b;
    e.ClassContentSave(b);
    EXPECT_TRUE(b.Points.empty());
    c_Qeditor& f = QltEditorCreate(3);
    f.RefW = 99;
    // An empty block is a valid one: the load returns true and empties the path, but the 7 set in
    // the saving editor isn't handed on.
    ASSERT_TRUE(f.ClassContentLoad(b));
    EXPECT_EQ(f.PathCount, 0);
    EXPECT_FLOAT_EQ(f.RefW, 99);   // left as it was
}

// ---------------------------------------------------------------------------
// Machine files

class QuiltFiles : public ::testing::Test {
protected:
    void SetUp() override {
        PatternReset(false);
        LangLoadEnglish();
    }
    void TearDown() override { PatternReset(false); }
    // Some tests compare format names and report texts word for word, so the language must not
    // depend on what ran before.
    static void LangLoadEnglish() {
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        CfgLanguage = "English";
        LangLoad();
    }
    // A quilting line: a curve with a jump, y downward, in a 120 x 90 mm pattern.
    static void Design(int n) {
        PatternReset(false);
        PatWidth = 120;
        PatHeight = 90;
        PatIsQuilting = -1;
        EmbRuns.assign(1, PathPoint{});
        for (int i = 0; i < n; ++i) {
            const double t = i * 0.05;
            // 120 x 90 mm are 12000 x 9000 run units, and the curve stays within 1000..11006
            // across and 500..8500 down, clear of the edges. The fourth point is the only jump.
            EmbRuns.push_back(PathPoint{static_cast<int32_t>(6000 + 5000 * std::cos(t) + i % 7),
                                        static_cast<int32_t>(4500 + 4000 * std::sin(t * 1.3)), uint8_t(i == 3 ? 1 : 0)});
        }
        EmbRunCount = n;
        PatAuthor = "An author with a rather long name that goes on and on past fifty characters";
        PatNotes = "First line.\r\nSecond line";
    }
    // Takes the runs and the height as they stand at the call, so call it after Design and before
    // Read, which clears the pattern.
    std::string ExpectJson() {
        QJsonArray pts;
        for (int32_t i = 1; i <= EmbRunCount; ++i)
            pts.append(QJsonArray{EmbRuns[i].X, EmbRuns[i].Y, EmbRuns[i].Kind});
        QJsonObject o{{"points", pts}, {"height", PatHeight}};
        const std::string path = dir_.file("expect.json");
        WriteFile(path, QJsonDocument(o).toJson().toStdString());
        return path;
    }
    // Leaves the full path in the global ExportFileName, from which the tests pick it up for
    // decoding or reading. The result is the quoted format name on success and an empty string
    // when the file was refused.
    std::string Save(int16_t format, const std::string& name) {
        ExportFileName = dir_.file(name);
        return QltSaveFile(format, false, 0x3A04);
    }
    // The pattern is cleared first, so whatever is found afterwards came from the file. A caller
    // that wants to compare with the design must copy the runs beforehand.
    int16_t Read(const std::string& path, const std::function<int16_t()>& reader) {
        PatternReset(false);
        ImportFileName = path;
        return reader();
    }
    TempDir dir_;
};

TEST_F(QuiltFiles, OurFilesReadByTheIndependentDecoder) {
    struct Case {
        int16_t format;
        const char* name;
        const char* kind;
    } cases[] = {{1, "d.txt", "txt"}, {2, "d.cmd", "cmd"}, {3, "d.cqp", "cmd"},
                 {4, "d.hqf", "hqf"}, {5, "d.pat", "pat"}, {6, "d.ssd", "ssd"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Design(200);
        const std::string expect = ExpectJson();
        EXPECT_EQ(Save(c.format, c.name), Quoted(QltFormatName(c.format), true)) << QltWriteMessage;
        std::string out;
        EXPECT_TRUE(RunPython("qlt_check.py", {"decode", c.kind, ExportFileName, expect}, &out)) << out;
    }
    // Formats 2 and 3 write the same text.
    EXPECT_EQ(ReadFile(dir_.file("d.cmd")).substr(3), ReadFile(dir_.file("d.cqp")).substr(3));
}

TEST_F(QuiltFiles, TextFormatsReadBackPointForPoint) {
    struct Case {
        int16_t format;
        const char* name;
        std::function<int16_t()> reader;
        double tolerance;
    } cases[] = {{1, "r.txt", QltReadPCQuilter, 1}, {4, "r.hqf", QltReadHqf, 1},
                 {2, "r.cmd", [] { return QltReadCompuQuilter(2); }, 1}, {5, "r.pat", QltReadGcode, 0.5},
                 {6, "r.ssd", QltReadSsd, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Design(150);
        // A copy without the unused element 0, taken now because Read clears the runs. Point i of
        // the copy is therefore EmbRuns[i + 1] below.
        std::vector<PathPoint> before(EmbRuns.begin() + 1, EmbRuns.begin() + 1 + EmbRunCount);
        ASSERT_FALSE(Save(c.format, c.name).empty());
        ASSERT_EQ(Read(ExportFileName, c.reader), kReaderTrue) << EmbReadMessage;
        ASSERT_EQ(EmbRunCount, static_cast<int32_t>(before.size()));
        // The design moves as a whole: compare the steps between points.
        for (size_t i = 1; i < before.size(); ++i) {
            // A step is the difference of two positions, each of which may be off by the format's
            // tolerance, so the errors can add up: 3 units for tolerance 1, 2 units for 0.5.
            EXPECT_NEAR(EmbRuns[i + 1].X - EmbRuns[i].X, before[i].X - before[i - 1].X, 2 * c.tolerance + 1);
            EXPECT_NEAR(EmbRuns[i + 1].Y - EmbRuns[i].Y, before[i].Y - before[i - 1].Y, 2 * c.tolerance + 1);
        }
        EXPECT_EQ(PatFabricX, 254);
        EXPECT_NE(PatIsQuilting, 0);
    }
}

TEST_F(QuiltFiles, WritersRefuseAnEmptyLineAndLeaveNoFile) {
    PatternReset(false);
    ExportFileName = dir_.file("none.txt");
    EXPECT_EQ(QltSaveFile(1, false, 0), "");
    EXPECT_FALSE(QltWriteMessage.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(ExportFileName)));
    // A line that can be written, so that the refusal below is due to the missing folder and not
    // to an empty design.
    Design(5);
    ExportFileName = dir_.file("no/such/folder/x.txt");
    EXPECT_EQ(QltSaveFile(1, false, 0), "");
    EXPECT_EQ(QltSaveFile(9, false, 0), "");
}

TEST_F(QuiltFiles, CommentsWrapAtTheirWidth) {
    std::string out;
    // The ten b's exceed the width of 6 and are cut after six. Each line then gets one more blank:
    // "aaaa" with its own blank ends in two. The next call, with 0 as the last argument, keeps its
    // 22 letter word whole and adds no blank.
    QltWriteComment(out, "aaaa bbbbbbbbbb cc", "*", 6, 1);
    EXPECT_EQ(out, "*aaaa  \r\n*bbbbbb \r\n*bbbb  \r\n*cc \r\n");
    out.clear();
    QltWriteComment(out, "onewordlongerthanwidth", "\"", 4, 0);
    EXPECT_EQ(out, "\"onewordlongerthanwidth\r\n");
    out.clear();
    // Text of blanks alone writes nothing, not even a line with just the comment mark.
    QltWriteComment(out, "   ", "*", 4, 0);
    EXPECT_EQ(out, "");
}

TEST_F(QuiltFiles, PythonFixturesReadByOurReaders) {
    struct Case {
        const char* kind;
        const char* name;
        std::function<int16_t()> reader;
    } cases[] = {{"txt", "f.txt", QltReadPCQuilter},
                 {"hqf", "f.hqf", QltReadHqf},
                 {"cmd", "f.cmd", [] { return QltReadCompuQuilter(2); }},
                 {"ssd", "f.ssd", QltReadSsd},
                 {"pat", "f.pat", QltReadGcode},
                 {"qli", "f.qli", QltReadQli},
                 {"iqp1", "f1.iqp", QltReadIqp},
                 {"iqp2", "f2.iqp", QltReadIqp},
                 {"mqr", "f.mqr", QltReadMqr}};
    // The coordinates reach to both sides of zero, so a reader has to move the design to bring it
    // into the pattern's field.
    QJsonArray pts;
    for (int i = 0; i < 60; ++i)
        pts.append(QJsonArray{1.5 + 2.0 * std::cos(i * 0.1), -1.0 + 1.7 * std::sin(i * 0.13), i == 5 ? 1 : 0});
    const std::string layout = dir_.file("layout.json");
    WriteFile(layout, QJsonDocument(QJsonObject{{"points", pts}, {"notes", "Some notes"}}).toJson().toStdString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string path = dir_.file(c.name);
        std::string out;
        // The script writes the machine file and prints the size and the runs it expects from a
        // reader. Those are compared exactly, without a tolerance, so rounding in the readers and
        // in the script must agree.
        ASSERT_TRUE(RunPython("qlt_check.py", {"encode", c.kind, layout, path}, &out)) << out;
        const QJsonObject want = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
        ASSERT_EQ(Read(path, c.reader), kReaderTrue) << EmbReadMessage;
        EXPECT_EQ(PatWidth, want["width"].toInt());
        EXPECT_EQ(PatHeight, want["height"].toInt());
        const QJsonArray runs = want["runs"].toArray();
        ASSERT_EQ(EmbRunCount, runs.size());
        for (int i = 0; i < runs.size(); ++i) {
            const QJsonArray r = runs[i].toArray();
            ASSERT_EQ(EmbRuns[i + 1], (PathPoint{r[0].toInt(), r[1].toInt(), uint8_t(r[2].toInt())})) << "point " << i + 1;
        }
    }
    EXPECT_EQ(PatNotes, "");   // .mqr carries none
}

TEST_F(QuiltFiles, ReadersRefuseOtherFilesAndBadContent) {
    struct Case {
        const char* name;
        std::string bytes;
        std::function<int16_t()> reader;
    } cases[] = {
        {"a.hqf", "hello\r\n1.000 2.000 3.000 4.000\r\n", QltReadHqf},
        {"a.ssd", "NAME\r\n", QltReadSsd},
        {"a.pat", "G01X1Y1\r\n", QltReadGcode},
        {"a.qli", "#cad2dmc\r\nVP 1,1\r\n", QltReadQli},
        {"a.iqp", "StitchV3" + std::string(200, '\0'), QltReadIqp},
        {"a.mqr", std::string(4, '\0') + ".PUX" + std::string(100, '\0'), QltReadMqr},
        {"b.txt", [] { std::string t; for (int i = 0; i < 21; ++i) t += "x\r\n"; return t + "1.0 2.0\r\n"; }(), QltReadPCQuilter},
        // An arc whose radius has no step, and a G line without Y.
        {"b.pat", "N10G01X0Y0\r\nN11G02X0.0000001Y0I0.00000005J0\r\n", QltReadGcode},
        {"c.pat", "N10G01X0\r\n", QltReadGcode},
        // Counts beyond the file, a block length past the end, a design
        // wider than the grid limits, a repeat count beyond an Integer.
        {"b.iqp", "StitchV1" + std::string(88, '\0') + Bytes({0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0}), QltReadIqp},
        {"c.iqp", "StitchV2" + std::string(8, '\0') + Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}), QltReadIqp},
        {"d.iqp", "StitchV2" + std::string(8, '\0') + Bytes({1, 0, 0, 0}), QltReadIqp},
        {"b.mqr", std::string(4, '\0') + ".PUQ" + Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0}) + std::string(28, '\0'), QltReadMqr},
        {"c.hqf", "0.000 0.000 300.000 0.000\r\n", QltReadHqf},
        {"c.txt", "CR 40000\r\n0 0\r\n1 1\r\n2 0\r\n3 3\r\n", QltReadPCQuilter},
        {"d.txt", "1e300 1\r\n", QltReadPCQuilter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatternReset(false);
        // Marks to recognise the pattern by: a reader that refuses a file must leave the notes,
        // the size and the run count as they were, even if it fails after reading part of the
        // content.
        PatNotes = "kept";
        PatWidth = 7;
        const std::string path = dir_.file(c.name);
        WriteFile(path, c.bytes);
        ImportFileName = path;
        EXPECT_EQ(c.reader(), kReaderFalse);
        EXPECT_EQ(PatNotes, "kept");
        EXPECT_EQ(PatWidth, 7);
        EXPECT_EQ(EmbRunCount, 0);
        // The import file has to be closed on the failing ways out too, not just at the end of a
        // good read.
        EXPECT_FALSE(FileNumberOpen(kImportFileNumber));
    }
}

TEST_F(QuiltFiles, TruncatedAndCorruptedCopiesNeverCrash) {
    Design(40);
    std::vector<std::pair<std::string, std::function<int16_t()>>> files;
    for (auto [format, name, reader] : std::vector<std::tuple<int16_t, std::string, std::function<int16_t()>>>{
             {1, "t.txt", QltReadPCQuilter}, {4, "t.hqf", QltReadHqf}, {2, "t.cmd", [] { return QltReadCompuQuilter(2); }},
             {5, "t.pat", QltReadGcode}, {6, "t.ssd", QltReadSsd}}) {
        Design(40);
        ASSERT_FALSE(Save(format, name).empty());
        files.emplace_back(ExportFileName, reader);
    }
    QJsonArray pts;
    for (int i = 0; i < 20; ++i) pts.append(QJsonArray{i * 0.1, i * 0.05, 0});
    const std::string layout = dir_.file("layout.json");
    WriteFile(layout, QJsonDocument(QJsonObject{{"points", pts}, {"notes", "n"}}).toJson().toStdString());
    for (auto [kind, name, reader] : std::vector<std::tuple<std::string, std::string, std::function<int16_t()>>>{
             {"iqp1", "t1.iqp", QltReadIqp}, {"iqp2", "t2.iqp", QltReadIqp}, {"mqr", "t.mqr", QltReadMqr},
             {"qli", "t.qli", QltReadQli}}) {
        std::string out;
        ASSERT_TRUE(RunPython("qlt_check.py", {"encode", kind, layout, dir_.file(name)}, &out)) << out;
        files.emplace_back(dir_.file(name), reader);
    }
    // A fixed seed gives the same damage in every run, so a failure can be repeated.
    std::mt19937 rng(20);
    for (const auto& [path, reader] : files) {
        const std::string good = ReadFile(path);
        std::vector<std::string> copies;
        // Cuts at nothing, inside the first bytes, in the middle and one byte before the end; the
        // minimum keeps a cut within short files.
        for (size_t cut : {size_t(0), size_t(1), size_t(7), size_t(20), good.size() / 3, good.size() / 2, good.size() - 1})
            copies.push_back(good.substr(0, std::min(cut, good.size())));
        // With the seven cuts this makes 32 copies of each file. Up to four bytes change in a
        // copy, since a position can be drawn twice.
        for (int k = 0; k < 25; ++k) {
            std::string bad = good;
            for (int j = 0; j < 4; ++j) bad[rng() % bad.size()] = static_cast<char>(rng() & 0xFF);
            copies.push_back(bad);
        }
        for (const std::string& copy : copies) {
            const std::string p = dir_.file("copy");
            WriteFile(p, copy);
            PatternReset(false);
            ImportFileName = p;
            const int16_t r = reader();
            // Damage may leave a file readable, so both results are allowed. A refusal must leave
            // no runs, and an accepted file must give a size within 1..kGridCellsMax.
            if (r != kReaderTrue) EXPECT_EQ(EmbRunCount, 0);
            else EXPECT_TRUE(PatWidth >= 1 && PatWidth <= kGridCellsMax && PatHeight >= 1 && PatHeight <= kGridCellsMax);
            EXPECT_FALSE(FileNumberOpen(kImportFileNumber));
        }
    }
}

TEST_F(QuiltFiles, ArcsAndFormatDetails) {
    // G03 of 90 degrees, radius 10 mm: ten points from the start, then the end.
    const double r = 10 / 25.4;
    // The arc goes from (r, 0) to (0, r), and I0J0 is its centre as a position, not as an offset
    // from the start; as an offset the radius would be zero. The text in brackets becomes the
    // notes with its trailing blank kept.
    const std::string pat = "N10G01X" + FormatDecimal(r, 6, true) + "Y0\r\nN11G03X0Y" + FormatDecimal(r, 6, true) +
                            "I0J0\r\nN12M02\r\n(hello )\r\n";
    WriteFile(dir_.file("arc.pat"), pat);
    ASSERT_EQ(Read(dir_.file("arc.pat"), QltReadGcode), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(EmbRunCount, 1 + 10 + 1);
    EXPECT_EQ(PatNotes, "hello ");
    // .qli: a needle-off point counts as a jump; a sweep below one step adds
    // only its end point.
    WriteFile(dir_.file("a.qli"), "#CAD2DMC\r\nNO NEEDLE OFF\r\nVP 0,0\r\nNO NEEDLE ON\r\nVP 1000,0\r\nCR 1000,0,5\r\nNO INFO  note\r\n");
    ASSERT_EQ(Read(dir_.file("a.qli"), QltReadQli), kReaderTrue) << EmbReadMessage;
    // The two VP points and the end of the short arc.
    EXPECT_EQ(EmbRunCount, 3);
    EXPECT_EQ(EmbRunMarked, 1);
    EXPECT_EQ(EmbRuns[1].Kind, 1);
    // The text of a NO INFO line is put after a CR LF even when the notes were empty before.
    EXPECT_EQ(PatNotes, "\r\nnote");
    // PCQuilter: a repeat of 4 adds three turned copies of points 2..N.
    WriteFile(dir_.file("cr.txt"), "CR 4\r\n0 0\r\n1 0\r\n1 1\r\n");
    ASSERT_EQ(Read(dir_.file("cr.txt"), QltReadPCQuilter), kReaderTrue);
    EXPECT_EQ(EmbRunCount, 3 + 3 * 2);
    // The courtesy jump's corner is dropped again on reading.
    Design(30);
    ExportFileName = dir_.file("cj.txt");
    QltHeaderText = "h";
    WriteFile(ExportFileName, QltTextPCQuilter(true));
    // Makes sure that the jump was written at all; without it the count of 30 below would prove
    // nothing about the corner being dropped.
    EXPECT_NE(ReadFile(ExportFileName).find("jump position\r\n"), std::string::npos);
    ASSERT_EQ(Read(ExportFileName, QltReadPCQuilter), kReaderTrue);
    EXPECT_EQ(EmbRunCount, 30);
    // .mqr: a = 01000010 is x = 16 and makes the next point a jump; FFFFFF is -1.
    WriteFile(dir_.file("m.mqr"), std::string(4, '\0') + ".PUQ" + Bytes({0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}) +
                                      std::string(28, '\0') + Bytes({0x10, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(Read(dir_.file("m.mqr"), QltReadMqr), kReaderTrue);
    EXPECT_EQ(EmbRuns[2].Kind, 1);
    // The second point's bytes are all zero, so the difference is the first point's 16 file units,
    // which come to 10 run units.
    EXPECT_EQ(EmbRuns[1].X - EmbRuns[2].X, 10);
}

TEST_F(QuiltFiles, NumbersIgnoreTheLocale) {
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the next setlocale call may overwrite the text the returned pointer
    // refers to.
    const std::string saved = before ? before : "C";
    // Where the system has a decimal-comma locale it is set too; Qt's
    // default locale is always set to one.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const QLocale qtBefore;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Design(20);
    const std::string expect = ExpectJson();
    ASSERT_FALSE(Save(5, "loc.pat").empty());
    std::string out;
    EXPECT_TRUE(RunPython("qlt_check.py", {"decode", "pat", ExportFileName, expect}, &out)) << out;
    EXPECT_EQ(Read(ExportFileName, QltReadGcode), kReaderTrue);
    // Both locales hold for the whole process, so they are put back for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
    QLocale::setDefault(qtBefore);
}

TEST_F(QuiltFiles, ChoiceListsAndRowServices) {
    // Service 3 looks up the row for a length and service 1 gives the text of a row: 2.54 mm is
    // row 16, and row 16 reads as a tenth of an inch. A length not in the list gives row 0, whose
    // text is the question marks.
    EXPECT_EQ(std::get<int32_t>(QltFillLengthList(3, 2.54, false)), 16);
    EXPECT_EQ(std::get<int32_t>(QltFillLengthList(3, 2.55, false)), 0);
    EXPECT_EQ(std::get<std::string>(QltFillLengthList(1, 0, false)), "????");
    const int16_t units = CfgDspUnits;
    CfgDspUnits = 1;
    EXPECT_EQ(std::get<std::string>(QltFillLengthList(1, 2, true)), "  (1 mm)");
    EXPECT_EQ(std::get<std::string>(QltFillLengthList(1, 16, true)), "1/10 in");
    CfgDspUnits = units;
    EXPECT_EQ(std::get<std::string>(QltFillCountList(1, 6)), "10");
    EXPECT_EQ(std::get<int32_t>(QltFillCountList(3, 20)), 7);

    // Double repeat: 100 mm right, 0.3 mm up, 150 wide: doubled and back.
    CellGridArray grid;
    int16_t w = 150, h = 40, state = 0;
    // First and last point are 10000 units (100 mm) apart across and 30 (0.3 mm) apart in height,
    // which is within the 0.5 mm allowed for joining the repeat.
    std::vector<PathPoint> runs{PathPoint{}, {100, 2000, 0}, {5000, 1000, 1}, {10100, 1970, 0}};
    int32_t count = 3, jumps = 1;
    const auto start = runs;
    QltPathDouble(grid, w, h, runs, count, jumps, state, 1);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(jumps, 2);
    // The copy is moved by the 10000 across only: its first point keeps y = 2000 and doesn't take
    // the 1970 of the point it joins.
    EXPECT_EQ(runs[4], (PathPoint{10100, 2000, 0}));
    QltPathDouble(grid, w, h, runs, count, jumps, state, 0);
    EXPECT_EQ(runs, start);
    EXPECT_EQ(w, 150);
    std::string report;
    QltReportShow = [&](const std::string& t) { report = t; };
    // Now the ends differ by 100 units, 1 mm in height. The repeat is refused: the state goes to 0
    // and the reason is reported.
    runs[3].Y = 2100;
    QltPathDouble(grid, w, h, runs, count, jumps, state, 1);
    EXPECT_EQ(state, 0);
    EXPECT_NE(report.find("| DY | > 0.5 mm"), std::string::npos);
    // The hook refers to the local report string, so it must be taken off before the test returns.
    QltReportShow = nullptr;

    // Fit: ex = 1000 gives 11 cells with 50 units each side.
    runs = {PathPoint{}, {3000, 500, 0}, {3999, 700, 0}};
    count = 2;
    auto shift = QltPathBounds(grid, w, h, runs, count, 0);
    EXPECT_EQ(w, 11);
    EXPECT_EQ(runs[1].X, 50);
    // The result is the distance the design was moved, -2950 across, which lets a caller move
    // other data along with it.
    EXPECT_EQ(shift[0], 50 - 3000);
    runs = {PathPoint{}, {25000, 500, 0}, {30000, 700, 0}};
    QltPathBounds(grid, w, h, runs, count, 0);
    EXPECT_EQ(w, 101);
    EXPECT_EQ(runs[1].X, 5049);
    // Rescale halves, a half going up.
    w = 100;
    h = 100;
    runs = {PathPoint{}, {101, 3, 0}};
    count = 1;
    QltGridRescale(grid, w, h, runs, count, 50, 50);
    // 101 halves to 50.5 and becomes 51, where rounding to even would give 50; 3 halves to 1.5 and
    // becomes 2.
    EXPECT_EQ(runs[1], (PathPoint{51, 2, 0}));
    EXPECT_EQ(w, 50);
}

} // namespace
