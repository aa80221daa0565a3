// A charm's own outline keeps its fractions (points centred on 0, one unit
// the picture element's width or height) through the point-list file, the
// pattern file and the decoder, each point stored as two single-precision
// values.
#include <gtest/gtest.h>

#include <bit>

#include "ObjectTestSupport.h"
#include "pattern/c_Object.h"

using namespace tme;
using namespace tmtest;

namespace {

class CharmOutlineTest : public ObjectTest {};

TEST_F(CharmOutlineTest, FractionsSurviveThePointListAndThePatternFile) {
    c_Object source;
    source.Width = 2;
    source.Height = 2;
    source.CellGrid.Redim(2, 2);
    source.CharmElementCount = 1;
    source.CharmElements = {CharmElement{}, CharmElement{13, 0, 0, 4, 4, 0, 0x28, 0, 0, 0, 0}};
    source.CharmFile = work_.file("pic.png");
    WriteFile(source.CharmFile, "not really a picture");
    const std::string list = work_.file("tri.osh");
    WriteFile(list, "Triangle\r\n3\r\n-0.5,-0.5\r\n0.5,-0.5\r\n0,0.375\r\n");
    source.ClassEditCharm(7, list, 0, 0, 0, 0, 0);
    const std::vector<OutlinePoint> triangle{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.375f}};
    ASSERT_EQ(source.CharmOutline, triangle);

    const std::string path = work_.file("charm.kxpat");
    source.ClassContentSave(path, 0, 0);
    // The bytes of the points: a count, then x and y of each as IEEE singles.
    Out points;
    points.i16(3);
    for (const OutlinePoint& p : triangle) points.i32(std::bit_cast<uint32_t>(p.X)).i32(std::bit_cast<uint32_t>(p.Y));
    EXPECT_NE(ReadFile(path).find(points.b), std::string::npos);
    // The independent decoder reads the same fractions.
    std::string json;
    ASSERT_TRUE(RunPython("kxpat_decode.py", {"decode", path}, &json)) << json;
    EXPECT_NE(json.find("-0.5"), std::string::npos);
    EXPECT_NE(json.find("0.375"), std::string::npos);

    c_Object back;
    back.ClassContentLoad(path, 0, 0, 0, 0, 0);
    ASSERT_FALSE(ContentLoadFailed);
    EXPECT_EQ(back.CharmOutline, triangle);
}

} // namespace
