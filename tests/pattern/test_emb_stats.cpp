// Embroidery statistics of a pattern object: the histogram of stitch and run
// lengths with its chart, and the colour-sequence table, against counts
// worked out by hand.
#include "ObjectTestSupport.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"

using namespace tme;
using namespace tmtest;

namespace {

// ---------------------------------------------------------------------------
// Embroidery statistics

class EmbStatsTest : public ObjectTest {
protected:
    void Points(c_Object& o, std::initializer_list<PointRecord> points) {
        o.EmbStitches = {PointRecord{}};
        o.EmbStitches.insert(o.EmbStitches.end(), points.begin(), points.end());
        o.EmbStitchCount = static_cast<int32_t>(points.size());
    }
    void Runs(c_Object& o, std::initializer_list<PathPoint> points) {
        o.EmbRuns = {PathPoint{}};
        o.EmbRuns.insert(o.EmbRuns.end(), points.begin(), points.end());
        o.EmbRunCount = static_cast<int32_t>(points.size());
    }
    std::vector<int32_t> Histogram(std::initializer_list<std::pair<int, int32_t>> counts, int last) {
        std::vector<int32_t> h(static_cast<size_t>(last) + 1, 0);
        for (auto [bin, n] : counts) h[static_cast<size_t>(bin)] = n;
        return h;
    }
    DrawSurface surface_;
};

TEST_F(EmbStatsTest, StitchLengths) {
    c_Object o;
    o.PenCount = 2;
    // Lengths 5 (pen 1), 256 (pen 1), a jump and 5 (pen 2); the first point
    // is never measured, nor is its jump counted.
    Points(o, {PointRecord{0, 0, 1, 1}, PointRecord{3, 4, 1, 0}, PointRecord{259, 4, 1, 0}, PointRecord{300, 4, 2, 1},
               PointRecord{303, 8, 2, 0}});
    struct Case {
        int16_t pen;
        std::vector<int32_t> histogram;
        std::array<int32_t, 4> stats;
    };
    const std::vector<Case> cases = {
        {0, Histogram({{5, 2}, {256, 1}}, 256), {266, 1, 89, 3}},
        {1, Histogram({{5, 1}, {256, 1}}, 256), {261, 0, 131, 2}},   // average 130.5
        {2, Histogram({{5, 1}}, 5), {5, 1, 5, 1}},
        {3, Histogram({}, 0), {0, 0, 0, 0}},   // nothing measured
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pen);
        o.ClassGetEmbHisto(surface_, c.pen);
        EXPECT_EQ(c_Object::EmbHistogram, c.histogram);
        EXPECT_EQ(c_Object::EmbHistoStats, c.stats);
    }
}

TEST_F(EmbStatsTest, RunLengthsInTensAndTheChartLimit) {
    c_Object o;
    // 15 and 25 both give bin 2 (halves to even), 14.3 bin 1, then a jump and
    // a run of 6000 (bin 600).
    Runs(o, {PathPoint{0, 0, 0}, PathPoint{15, 0, 0}, PathPoint{40, 0, 0}, PathPoint{54, 3, 0}, PathPoint{900, 900, 1},
             PathPoint{6900, 900, 0}});
    o.ClassGetEmbHisto(surface_, 0);
    EXPECT_EQ(c_Object::EmbHistogram, Histogram({{1, 1}, {2, 2}}, 2));
    EXPECT_EQ(c_Object::EmbHistoStats, (std::array<int32_t, 4>{605, 1, 151, 4}));
    // The chart is three bars of one pixel.
    EXPECT_EQ(surface_.PixelWidth(), 4);

    // A run far beyond the chart counts without a bin array to match.
    Runs(o, {PathPoint{0, 0, 0}, PathPoint{2000000000, 0, 0}, PathPoint{2000000000, 30, 0}});
    o.ClassGetEmbHisto(surface_, 0);
    EXPECT_EQ(c_Object::EmbHistogram, Histogram({{3, 1}}, 3));
    // The average is a 32-bit float: 200 000 003 / 2 is 1E+8 there.
    EXPECT_EQ(c_Object::EmbHistoStats, (std::array<int32_t, 4>{200000003, 0, 100000000, 2}));

    // Totals beyond 32 bits are refused; what was there stays.
    constexpr int32_t far = 2000000000;
    Runs(o, {PathPoint{0, 0, 0}, PathPoint{far, 0, 0}, PathPoint{-far, 0, 0}, PathPoint{far, 0, 0}, PathPoint{-far, 0, 0},
             PathPoint{far, 0, 0}, PathPoint{-far, 0, 0}});
    EXPECT_EQ(ErrorOf([&] { o.ClassGetEmbHisto(surface_, 0); }), ErrOverflow);
    EXPECT_EQ(c_Object::EmbHistogram, Histogram({{3, 1}}, 3));
}

TEST_F(EmbStatsTest, TheChart) {
    c_Object o;
    o.PenCount = 1;
    // Bin 2 twice, bin 4 once: bars of 100 and 50 pixels.
    Points(o, {PointRecord{0, 0, 1, 0}, PointRecord{2, 0, 1, 0}, PointRecord{4, 0, 1, 0}, PointRecord{8, 0, 1, 0}});
    o.ClassGetEmbHisto(surface_, 0);
    // Five bins of 3 pixels and one pixel more; 100 pixels high.
    EXPECT_EQ(surface_.PixelWidth(), 16);
    EXPECT_EQ(surface_.PixelHeight(), 100);
    auto at = [&](int x, int y) { return surface_.Point(x * 15.0f, y * 15.0f); };
    const Color back = SkinColors[1], fill(0x8080FF), edge(0x000080);
    EXPECT_EQ(at(1, 50), back);      // bin 0: no bar
    EXPECT_EQ(at(1, 99), fill);      // the base line
    EXPECT_EQ(at(6, 0), edge);       // bin 2 reaches the top edge
    EXPECT_EQ(at(7, 50), fill);
    EXPECT_EQ(at(13, 40), back);     // bin 4 is half as high
    EXPECT_EQ(at(13, 60), fill);
    EXPECT_EQ(surface_.FillStyle(), vbFSTransparent);
    EXPECT_TRUE(surface_.HasPicture());

    // Nothing measured: one empty bin, drawn.
    Points(o, {PointRecord{0, 0, 1, 0}, PointRecord{2, 0, 1, 1}});
    o.ClassGetEmbHisto(surface_, 0);
    EXPECT_EQ(surface_.PixelWidth(), 4);
    EXPECT_EQ(at(1, 50), back);
}

TEST_F(EmbStatsTest, ColourSequenceTable) {
    using Row = std::array<int32_t, 5>;
    c_Object o;
    o.PenCount = 3;
    // Pen 3 has only jumps, so the last pen is 2 and pen 3 keeps its own
    // counts. A point of a pen beyond the palette counts in the totals.
    Points(o, {PointRecord{0, 0, 1, 0}, PointRecord{0, 0, 1, 1}, PointRecord{0, 0, 2, 0}, PointRecord{0, 0, 3, 1},
               PointRecord{0, 0, 1, 0}, PointRecord{0, 0, 3, 1}, PointRecord{0, 0, 7, 0}});
    std::vector<Row> table;
    int16_t last = -1;
    o.ClassSeqPopulate(table, last);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(table, (std::vector<Row>{{4, 3, 4, 3, 0}, {2, 1, 2, 1, 1}, {1, 0, 3, 1, 3}, {0, 2, 0, 2, 4}}));

    c_Object quilt;
    Runs(quilt, {PathPoint{}, PathPoint{}, PathPoint{0, 0, 1}, PathPoint{}, PathPoint{}});
    quilt.ClassSeqPopulate(table, last);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(table, (std::vector<Row>{{5, 0, 5, 0, 0}, {5, 0, 5, 0, 1}}));

    c_Object none;
    none.PenCount = 2;
    none.ClassSeqPopulate(table, last);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(table, (std::vector<Row>(3, Row{})));
}

} // namespace
