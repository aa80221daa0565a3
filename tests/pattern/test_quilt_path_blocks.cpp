// The quilting path of a pattern file: the document's path, written once in
// the document's own content and no copy in the appended object blocks,
// checked by the independent decoder and read back; a block never replaces
// the window's path (also a block of an older file that carries a copy).
#include "ObjectTestSupport.h"

using namespace tme;
using namespace tmtest;

namespace {

class QuiltPathBlockTest : public ObjectTest {};

QJsonArray PointsJson(const QuiltPathBlock& b) {
    QJsonArray a;
    for (const PathPoint& p : b.Points) a.append(QJsonArray{p.X, p.Y, p.Kind});
    return a;
}

TEST_F(QuiltPathBlockTest, OnlyTheDocumentCarriesTheWindowsPathAndABlockNeverReplacesIt) {
    c_Object doc, placed;
    FillSample(doc);
    FillSample(placed);
    Attach(doc, 2, 5);
    Attach(placed, 2, 6, false);
    doc.CharmPlacements = {CharmPlace{}, CharmPlace{6, 1, 1, 2, 2, 0}};
    doc.CharmPlaceCount = 1;
    tables_.QuiltEditor(2, true);
    QuiltPathBlock windowPath{10000, {}, 12.5f, 7.25f, 0.3f};
    for (int i = 0; i < 300; ++i) windowPath.Points.push_back(PathPoint{i * 37 - 4000, 9000 - i * 11, uint8_t(i % 3)});
    tables_.quiltPaths[2] = windowPath;

    const std::string path = work_.file("quilt.kxpat");
    doc.ClassContentSave(path, 0, 0);
    placed.ClassContentSave(path, 1, 0);

    // The decoder finds the window's path, point by point, in the body; the
    // appended block has none.
    const QJsonObject d = Decode(path);
    ASSERT_FALSE(d.isEmpty());
    const QJsonObject body = d["Body"].toObject();
    ASSERT_EQ(d["Blocks"].toArray().size(), 1);
    const QJsonObject block = d["Blocks"].toArray()[0].toObject();
    EXPECT_EQ(body["QuiltLead"].toInt(), 10000);
    EXPECT_EQ(body["QuiltPoints"].toArray(), PointsJson(windowPath));
    const QJsonArray ref = body["QuiltRef"].toArray();
    ASSERT_EQ(ref.size(), 3);
    EXPECT_FLOAT_EQ(float(ref[0].toDouble()), 12.5f);
    EXPECT_FLOAT_EQ(float(ref[2].toDouble()), 0.3f);
    EXPECT_EQ(block["QuiltLead"].toInt(), 0);
    EXPECT_TRUE(block["QuiltPoints"].toArray().isEmpty());

    // Read back into another window: the document's path becomes its path.
    tables_.quiltPaths.clear();
    c_Object back;
    Attach(back, 3, 7);
    tables_.QuiltEditor(3, true);
    back.ClassContentLoad(path, 1, 0, 0, 0, 0);
    ASSERT_FALSE(ContentLoadFailed);
    ASSERT_EQ(tables_.quiltLoaded.size(), 1u);
    EXPECT_EQ(tables_.quiltLoaded[0], windowPath);

    // The appended block reads without error and leaves the window's path
    // alone.
    c_Object blockBack;
    Attach(blockBack, 3, 8, false);
    blockBack.ClassContentLoad(path, 0, block["Start"].toInt() + 1, 0, 0, 0);
    ASSERT_FALSE(ContentLoadFailed);
    EXPECT_EQ(tables_.quiltLoaded.size(), 1u);
    EXPECT_EQ(blockBack.Width, placed.Width);

    // Saved again from what was read: the path survives a second round.
    tables_.quiltPaths[3] = tables_.quiltLoaded[0];
    back.CharmPlacements = {CharmPlace{}, CharmPlace{8, 1, 1, 2, 2, 0}};
    back.CharmPlaceCount = 1;
    const std::string again = work_.file("again.kxpat");
    back.ClassContentSave(again, 0, 0);
    blockBack.ClassContentSave(again, 1, 0);
    const QJsonObject d2 = Decode(again);
    ASSERT_EQ(d2["Blocks"].toArray().size(), 1);
    EXPECT_EQ(d2["Body"].toObject()["QuiltPoints"].toArray(), PointsJson(windowPath));
    EXPECT_TRUE(d2["Blocks"].toArray()[0].toObject()["QuiltPoints"].toArray().isEmpty());
}

} // namespace
