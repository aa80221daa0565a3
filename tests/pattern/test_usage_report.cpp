// The content report of a pattern object: its header, the four sections with
// the English texts, the object-table rows read through the table link, the
// placements, the cell records and the pens with their thread lengths in
// millimetres.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectTestSupport.h"
#include "core/LangSupport.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"

using namespace tme;
using namespace tmtest;

namespace {

class UsageReportTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ObjectTableReset();
        LoadEnglish();
    }
    void TearDown() override {
        ObjectTableReset();
        ObjectNoSnapshot = 0;
        CurrentWindow = 0;
        ObjectTest::TearDown();
    }
    LangStateGuard lang_;
};

// The report split at its CR LF pairs (a bare line feed would stay inside a
// line and fail the comparisons).
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t e = text.find("\r\n", at);
        if (e == std::string::npos) {
            out.push_back(text.substr(at));
            return out;
        }
        out.push_back(text.substr(at, e - at));
        at = e + 2;
    }
}

const std::string kObjectColumns = " Used\tObject\tParent\tWindow\tMarked\tType\tSize - name";
const std::string kPlacementColumns = " Object\tPosition\tSize\tName";
const std::string kCellColumns = " Record\tCells\tTop left\tTop right\tBottom left\tBottom right\tPetite";
const std::string kPenColumns =
    " Pen\tQuarters\tBack stitches\tKnots\tBeads\tMachine stitches\tObjects\tCross mm\tBack stitch mm\tKnot mm\t"
    "Machine mm";

TEST_F(UsageReportTest, AnEmptyPatternStillHasTheHeaderAndTheFourSections) {
    c_Object o;   // no window, no object table: the table section lists nothing
    std::string text = "old";
    o.ClassRptUsage(text);
    const std::string expected = "\r\n Original file location : folder\r\n File : \xAB\xBB\r\n\r\n"
                                 "\r\nOBJECTS (count: 0)\r\n\r\n" + kObjectColumns + "\r\n"
                                 "\r\nPLACED OBJECTS (count: 1)\r\n\r\n" + kPlacementColumns + "\r\n"
                                 " obj0\t(0,0)\t0x0\t\r\n"
                                 "\r\nCELL RECORDS (last record: 0)\r\n\r\n" + kCellColumns + "\r\n"
                                 " 0\t0\t0\t0\t0\t0\t0\r\n"
                                 "\r\nPENS (last pen: 0)\r\n\r\n" + kPenColumns + "\r\n"
                                 " 0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n";
    EXPECT_EQ(text, expected);
}

TEST_F(UsageReportTest, ASmallPatternLineByLine) {
    // A window with a file from the designs folder; the object table holds
    // the document (1), a freed slot (2) and a placed charm (3).
    const int16_t w = WindowSlotNew(1);
    WindowTable[w].FileName = "/patterns/Rose \xE9.kxpat";
    WindowTable[w].FolderKind = 2;
    CurrentWindow = w;
    ObjectNoSnapshot = -1;
    const int16_t doc = ObjectCreate(w, "Doc", -1, 1, 1, 3, 1, 0, 0);
    const int16_t spare = ObjectCreate(w, "Gone", doc, 0, 0, 2, 2, 0, 0);
    const int16_t charm = ObjectCreate(w, "Heart", doc, 2, 1, 1, 1, 1, 2);
    ObjectNoSnapshot = 0;
    ASSERT_EQ(doc, 1);
    ASSERT_EQ(spare, 2);
    ASSERT_EQ(charm, 3);
    ObjectFree(spare, false);
    ObjectSetLink(charm, -1);
    ObjectSetLink(doc, 3);
    WindowTable[w].ObjIndex = doc;

    // 3 x 1 cells: two full crosses of pen 1, one quarter of pen 2 (petite).
    c_Object& o = *ObjectTable[doc].Obj;
    o.Width = 3;
    o.Height = 1;
    o.FabricX = 14;
    o.PenCount = 2;
    o.Pens.assign(3, PalEnt{});
    o.Pens[1] = SamplePen(1);
    o.Pens[2] = SamplePen(2);
    o.CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}, CellRecord{2, 0, 0, 0, 1}, CellRecord{2, 2, 0, 0, 0}};
    o.CellGrid.Redim(3, 1);
    o.CellGrid(1, 1) = 1;
    o.CellGrid(2, 1) = 1;
    o.CellGrid(3, 1) = 2;
    // A back stitch of pen 2 three cells long (six half cells), starting on
    // a half-cell point: one stitch, counted in cells.
    o.BackStitches = {BSRecord{}, BSRecord{1, 7, 0, 0, 2, 0}};
    o.BackStitchCount = 1;
    // Ten French knots of pen 1.
    o.PointRecords.assign(11, PointRecord{});
    for (int i = 1; i <= 10; ++i) o.PointRecords[static_cast<size_t>(i)] = PointRecord{2, 2, 1, 0};
    o.PointCount = 10;
    // Three machine stitches of pen 2, the third reached by a jump: 5 mm.
    o.EmbStitches = {PointRecord{}, PointRecord{0, 0, 2, 0}, PointRecord{30, 40, 2, 0}, PointRecord{90, 90, 2, 1}};
    o.EmbStitchCount = 3;
    o.CharmPlacements = {CharmPlace{}, CharmPlace{charm, 2, 1, 1, 1, 0}};
    o.CharmPlaceCount = 1;

    std::string text;
    o.ClassRptUsage(text);
    const std::vector<std::string> expected = {
        "",
        " Original file location : sample",
        " File : \xAB/patterns/Rose \xE9.kxpat\xBB",
        "",
        "",
        "OBJECTS (count: 3)",
        "",
        kObjectColumns,
        // Object, its parent, window, link mark, kind, size and name.
        " yes\tobj1\t---\twin" + std::to_string(w) + "\tyes\t0\t3x1-Doc",
        " no\tobj2\t---\t---\tno\t0\t0x0-Gone",
        " yes\tobj3\tobj1\twin" + std::to_string(w) + "\tyes\t1\t1x1-Heart",
        "",
        "PLACED OBJECTS (count: 2)",
        "",
        kPlacementColumns,
        " obj1\t(1,1)\t3x1\tDoc",
        " obj3\t(2,1)\t1x1\tHeart",
        "",
        "CELL RECORDS (last record: 3)",
        "",
        kCellColumns,
        " 0\t0\t0\t0\t0\t0\t0",
        " 1\t2\t1\t1\t1\t1\t0",
        " 2\t1\t2\t0\t0\t0\t1",
        " 3\t0\t2\t2\t0\t0\t0",
        "",
        "PENS (last pen: 2)",
        "",
        kPenColumns,
        // Pen 0 collects the three empty quarters and has no lengths.
        " 0\t3\t0\t0\t0\t0\t0\t0\t0\t0\t0",
        // 8 quarters: 4 x 2 x (sqrt 2 + 1) = 9.657 cells = 17.52 mm at 14 per
        // inch; 10 knots: 61.89 cells = 112.29 mm.
        " 1\t8\t0\t10\t0\t0\t0\t17.5\t0\t112.3\t0",
        // 1 quarter: 1.207 cells = 2.19 mm; the stitch of 3 cells = 5.44 mm;
        // 3 machine stitches, only the first distance counts: 5 mm.
        " 2\t1\t1\t0\t0\t3\t0\t2.2\t5.4\t0\t5",
        "",
    };
    EXPECT_EQ(Lines(text), expected);
    // The report recounted first: the table describes this object.
    ASSERT_EQ(UsageTable.size(), 3u);
    EXPECT_EQ(UsageTable[1].QuarterCount, 8);
}

TEST_F(UsageReportTest, TableRowsFollowTheRecordsAndThePensTheFabricCount) {
    const int16_t w = WindowSlotNew(1);
    CurrentWindow = w;
    ObjectNoSnapshot = -1;
    const int16_t doc = ObjectCreate(w, "Doc", -1, 0, 0, 1, 1, 0, 0);
    const int16_t other = ObjectCreate(-1, "$PST$", doc, 0, 0, 40, 7, 1, 0);
    ObjectNoSnapshot = 0;
    ObjectSetLink(other, 1);
    c_Object& o = *ObjectTable[doc].Obj;

    std::string text;
    o.ClassRptUsage(text);
    const std::vector<std::string> lines = Lines(text);
    // Rows: owner and parent -1 are "---", a parent names its object, a
    // link mark reads yes, the name as stored.
    const std::vector<std::string> rows(lines.begin() + 8, lines.begin() + 10);
    EXPECT_EQ(rows, (std::vector<std::string>{" yes\tobj1\t---\twin" + std::to_string(w) + "\tno\t0\t1x1-Doc",
                                              " yes\tobj2\tobj1\t---\tyes\t1\t40x7-$PST$"}));
    // A window without a file: an ordinary folder and an empty name.
    EXPECT_EQ(lines[1], " Original file location : folder");
    EXPECT_EQ(lines[2], " File : \xAB\xBB");

    // Lengths follow the fabric count: 4 knots of 24.756 cells are 25.2 mm
    // at 25 per inch; no fabric count gives no millimetres.
    o.PenCount = 1;
    o.Pens.assign(2, SamplePen(1));
    o.PointRecords.assign(5, PointRecord{1, 1, 1, 0});
    o.PointCount = 4;
    o.FabricX = 25;
    o.ClassRptUsage(text);
    EXPECT_EQ(Lines(text).at(Lines(text).size() - 2), " 1\t0\t0\t4\t0\t0\t0\t0\t0\t25.2\t0");
    o.FabricX = 0;
    o.ClassRptUsage(text);
    EXPECT_EQ(Lines(text).at(Lines(text).size() - 2), " 1\t0\t0\t4\t0\t0\t0\t---\t---\t---\t0");
}

TEST_F(UsageReportTest, ColumnHeadersWithBarsOrLinesGiveTabs) {
    // The English file keeps one column per line; a header written with "|"
    // between its columns gives the same tabs.
    ASSERT_GT(LangFind(0x3212), 0);
    LangTable[static_cast<size_t>(LangFind(0x3212))].Name = "A|B\nC";
    c_Object o;
    std::string text;
    o.ClassRptUsage(text);
    EXPECT_NE(text.find("\r\n A\tB\tC\r\n"), std::string::npos);
}

} // namespace
