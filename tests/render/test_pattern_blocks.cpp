// Pictures of patterns too large for one drawing: the pattern drawn by
// blocks and brought down by whole squares of the drawing gives, pixel for
// pixel, the mean of the one drawing of the same cells; and the pattern
// picture of a pattern whose cells the one drawing of about 2000 pixels
// would leave without a stitch shows the pattern's colours (not its fabric).
#include <gtest/gtest.h>

#include <functional>

#include <QImage>

#include "TestSupport.h"
#include "core/c_Config.h"
#include "editor/EditorTestSupport.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"
#include "render/b_PatternPicture.h"
#include "render/b_ViewContext.h"

namespace {

using namespace tme;

constexpr uint32_t kBlocksFabric = 0xE8F0F4;
constexpr uint32_t kBlocksPen[4] = {0x2020C0, 0xC03020, 0x20A040, 0x40C0E0};  // red in the low byte

QRgb BlocksRgb(uint32_t c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

class PatternBlocksTest : public etest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        saved_ = {CfgDispStyl, CfgDispGrdC};
        CfgDispStyl = 0;
        CfgDispGrdC = 0;
        Render = RenderFlags{};
    }
    void TearDown() override {
        CfgDispStyl = saved_[0];
        CfgDispGrdC = saved_[1];
        EditorTest::TearDown();
    }
    // A w x h pattern of four pens in a window; pen of cell (x, y), from 1,
    // by penAt (0: empty).
    c_Object& Pattern(int w, int h, int16_t fabricY, const std::function<int(int, int)>& penAt) {
        PatternReset(false);
        PatWidth = int16_t(w);
        PatHeight = int16_t(h);
        PatternReset(true);
        PatFabricX = 14;
        PatFabricY = fabricY;
        PenCount = 4;
        for (int k = -1; k <= 4; ++k) Pens[0].Colors[k] = Color(kBlocksFabric);
        for (int i = 1; i <= 4; ++i) {
            PalEnt& p = Pens[size_t(i)];
            p.MakerCode[1] = "DMC";
            p.FlossNo[1] = std::to_string(700 + i);
            for (int k = -1; k <= 4; ++k) p.Colors[k] = Color(kBlocksPen[i - 1]);
            p.Strands[1] = 2;
        }
        CellRecords = CellRecordTable{CellRecord{}};
        std::array<int16_t, 5> rec{};
        for (int16_t i = 1; i <= 4; ++i) rec[size_t(i)] = CellRecords.Intern(CellRecord{i, i, i, i, 0});
        for (int y = 1; y <= h; ++y)
            for (int x = 1; x <= w; ++x) CellGrid(x, y) = rec[size_t(penAt(x, y))];
        slot_ = WindowOfLive();
        return *ObjectOfWindow(slot_);
    }
    // The one drawing brought down by m x m squares (the last column and row
    // the mean of what is left), as the blocks must give it.
    static QImage MeanOfSquares(const QImage& drawn, int m) {
        const int w = (drawn.width() + m - 1) / m, h = (drawn.height() + m - 1) / m;
        QImage out(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint64_t r = 0, g = 0, b = 0, n = 0;
                for (int v = y * m; v < std::min(drawn.height(), (y + 1) * m); ++v)
                    for (int u = x * m; u < std::min(drawn.width(), (x + 1) * m); ++u) {
                        const QRgb p = drawn.pixel(u, v);
                        r += uint64_t(qRed(p));
                        g += uint64_t(qGreen(p));
                        b += uint64_t(qBlue(p));
                        ++n;
                    }
                out.setPixel(x, y, qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n)));
            }
        return out;
    }
    int16_t slot_ = 0;
    std::array<int16_t, 2> saved_{};
};

// Two blocks across (682 cells of 3 pixels make one) and, for a pattern as
// tall, two bands down; squares of 1, 3 and 7 pixels (the last column and
// row of 7 only partly covered), and cells taller than wide.
TEST_F(PatternBlocksTest, TheBlocksBroughtDownAreTheMeanOfTheOneDrawing) {
    const auto pens = [](int x, int y) { return (x * 7 + y * 3) % 11 == 0 ? 0 : 1 + (x / 5 + y / 3) % 4; };
    struct Case {
        int w, h;
        int16_t fabricY;
        int m;
    };
    // (Bands of 682 rows are 2046 pixels: squares of 4 and 7 pixels reach
    // across the bands' edges.)
    for (const Case& c : {Case{800, 20, 14, 1}, Case{800, 20, 14, 3}, Case{801, 23, 14, 7}, Case{20, 760, 14, 3},
                          Case{20, 760, 14, 4}, Case{25, 700, 14, 7}, Case{700, 15, 10, 2}}) {
        c_Object& o = Pattern(c.w, c.h, c.fabricY, pens);
        const QImage whole = PatternToPagePicture(o, slot_, 3, 96, Color(kBlocksFabric), 0, 0, 0, 0, 0);
        ASSERT_FALSE(whole.isNull());
        const int maxW = (whole.width() + c.m - 1) / c.m, maxH = (whole.height() + c.m - 1) / c.m;
        const QImage blocks = PatternToFittedPicture(o, slot_, 3, 96, Color(kBlocksFabric), maxW, maxH);
        const QImage expected = MeanOfSquares(whole.convertToFormat(QImage::Format_RGB32), c.m);
        ASSERT_EQ(blocks.size(), expected.size()) << c.w << " x " << c.h << " m " << c.m;
        int differ = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) differ += blocks.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differ, 0) << c.w << " x " << c.h << " m " << c.m;
    }
    // An area of the pattern is the same cells of the whole.
    c_Object& o = Pattern(900, 12, 14, pens);
    const QImage area = PatternToFittedPicture(o, slot_, 3, 96, Color(kBlocksFabric), 300, 12, 600, 0, 300, 12);
    const QImage whole = PatternToPagePicture(o, slot_, 3, 96, Color(kBlocksFabric), 0, 600, 0, 300, 12);
    EXPECT_TRUE(area == MeanOfSquares(whole.convertToFormat(QImage::Format_RGB32), 3));
}

// A pattern of 4000 cells across: the one drawing of 2000 pixels gives half
// a pixel a cell, which shows no stitch. Its picture shows the pens of its
// two halves where they lie, neither the fabric nor black, as a pattern of
// 40 cells drawn at once shows them.
TEST_F(PatternBlocksTest, APatternTooWideForOneDrawingShowsItsColours) {
    for (const int w : {4000, 40}) {
        Pattern(w, 20, 14, [w](int x, int) { return x <= w / 2 ? 1 : 2; });
        float h = 3000;
        ASSERT_TRUE(PatternToPicture("", 3000, h, Color(0xFFFFFF), kPicKeepAspect, 0, -1, 0, 0, 0, 0)) << w;
        const QImage img = AnyObjDsp(0).Image().convertToFormat(QImage::Format_RGB32);
        const PatternPictureArea a = PatternPictureDrawn;
        ASSERT_GT(a.Width, 100) << w;
        ASSERT_GT(a.Height, 0) << w;
        img.save(QString::fromStdString(std::string(tmtest::ShotsDir()) + "/pattern-blocks-" + std::to_string(w) + ".png"));
        const int y = a.Y + a.Height / 2;
        for (const auto& [x, pen] : {std::pair{a.X + a.Width / 4, 0}, std::pair{a.X + 3 * a.Width / 4, 1}}) {
            const QRgb p = img.pixel(x, y), want = BlocksRgb(kBlocksPen[pen]), fabric = BlocksRgb(kBlocksFabric);
            // Between the fabric and the pen, nearer the pen than half-way
            // on its strongest channel.
            const auto share = [&](int (*channel)(QRgb)) {
                return double(channel(fabric) - channel(p)) / double(channel(fabric) - channel(want));
            };
            const double s = pen == 0 ? share(qGreen) : share(qRed);
            EXPECT_GT(s, 0.35) << w << " pen " << pen + 1 << std::hex << " " << p;
            EXPECT_LT(s, 1.05) << w << " pen " << pen + 1 << std::hex << " " << p;
        }
    }
}

} // namespace
