// The stitching-sequence strip of a machine-embroidery pattern: the rows it
// draws (a thumbnail per entry, a colour bar per pen), choosing and pointing
// at entries, the slider, and the slow-redraw button.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "EditorTestSupport.h"
#include "core/c_Config.h"
#include "editor/UI_EditorSequence.h"
#include "core/b_ProgramState.h"
#include "core/b_Skins.h"
#include "platform/PictureBox.h"

using namespace tme;

namespace {

class SequenceStripTest : public etest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        savedTpp_ = {TwipsPerPixelX, TwipsPerPixelY};
        TwipsPerPixelX = TwipsPerPixelY = 15.0f;
        savedDelay_ = CfgSewDelay;
    }
    void TearDown() override {
        strip_.reset();
        CfgSewDelay = savedDelay_;
        TwipsPerPixelX = savedTpp_[0];
        TwipsPerPixelY = savedTpp_[1];
        EditorTest::TearDown();
    }
    // A 30 x 20 embroidery design of `pens` pens: pen k stitches a block of
    // rows of its own, reached with a jump.
    void Design(int16_t pens) {
        etest::LivePattern(30, 20, pens);
        CellGrid.Redim(30, 20);
        EmbStitches = {PointRecord{}};
        for (int16_t k = 1; k <= pens; ++k) {
            const int16_t top = static_cast<int16_t>(10 + (k - 1) * 180 / pens);
            EmbStitches.push_back(PointRecord{20, top, k, 1});
            for (int16_t row = 0; row < 6; ++row)
                for (int16_t x = 20; x <= 280; x += 20)
                    EmbStitches.push_back(PointRecord{row % 2 ? int16_t(300 - x) : x, int16_t(top + row * 4), k, 0});
        }
        EmbStitchCount = static_cast<int32_t>(EmbStitches.size()) - 1;
        slot_ = WindowOfLive();
        strip_ = std::make_unique<SequenceStrip>(&form_, slot_);
        strip_->ActivateLink = [](int16_t slot) {
            CurrentWindow = slot;
            ObjectOfWindow(slot)->ClassSetData(0, 0);
        };
    }
    // Pixels of row `row` right of the colour bar in the colour of pen `pen`.
    int PenPixels(int row, int pen) const {
        const QImage img = strip_->Strip().Image();
        const QRgb want = ColorToQRgb(Pens[size_t(pen)].Colors[0]) | 0xFF000000u;
        int n = 0;
        for (int y = row * 60 + 2; y < row * 60 + 58; ++y)
            for (int x = 10; x < img.width(); ++x) n += (img.pixel(x, y) | 0xFF000000u) == want;
        return n;
    }
    QWidget form_;
    std::unique_ptr<SequenceStrip> strip_;
    std::array<float, 2> savedTpp_{};
    int16_t savedDelay_ = 0;
    int16_t slot_ = 0;
};

} // namespace

TEST_F(SequenceStripTest, TheStripHasARowPerEntryWithItsThumbnailAndColourBar) {
    Design(3);
    strip_->SequenceStripFill();
    ASSERT_TRUE(strip_->SeqStripFilled);
    EXPECT_EQ(strip_->SeqCount, 3);
    PictureBox& s = strip_->Strip();
    EXPECT_EQ(s.Width(), 1125.0f);
    EXPECT_EQ(s.Height(), 4 * 900.0f + 15.0f);
    EXPECT_EQ(s.PixelHeight(), 241);
    EXPECT_TRUE(strip_->Seq->isVisibleTo(&form_));
    // The counts: 6 x 14 stitches and one jump per pen, running totals.
    EXPECT_EQ(strip_->SeqStripData[2][0], 84);
    EXPECT_EQ(strip_->SeqStripData[2][1], 1);
    EXPECT_EQ(strip_->SeqStripData[3][2], 3 * 84);
    // Each entry's colour bar is its pen's colour.
    const QImage img = s.Image();
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(img.pixel(4, 60 * k + 30) | 0xFF000000u, ColorToQRgb(Pens[size_t(k)].Colors[0]) | 0xFF000000u) << k;
    // Row 0 shows the stitches of every pen, row k those of pen k alone.
    for (int r = 0; r <= 3; ++r)
        for (int pen = 1; pen <= 3; ++pen) {
            if (r == 0 || r == pen) EXPECT_GT(PenPixels(r, pen), 20) << r << " " << pen;
            else EXPECT_EQ(PenPixels(r, pen), 0) << r << " " << pen;
        }
    // Drawn once: a second fill leaves the picture as it is.
    s.ImageRef().setPixel(70, 5, qRgb(1, 2, 3));
    strip_->SequenceStripFill();
    EXPECT_EQ(s.Image().pixel(70, 5) | 0xFF000000u, qRgb(1, 2, 3));
    QImage shot = s.Image().scaled(s.PixelWidth() * 3, s.PixelHeight() * 3);
    QDir().mkpath(QString::fromLatin1(tmtest::ShotsDir()));
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(tmtest::ShotsDir()) + "/sequence-strip.png"), "PNG"));
}

TEST_F(SequenceStripTest, StripHeightsAndTheSequenceButtonByEntryCount) {
    struct Case {
        int16_t pens;
        float height;
        bool seqShown;
    } cases[] = {{1, 2 * 900 + 15, false}, {12, 13 * 900 + 15, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pens);
        strip_.reset();
        ObjectTableReset();
        WindowTableReset();
        Design(c.pens);
        strip_->SequenceStripFill();
        EXPECT_EQ(strip_->Strip().Height(), c.height);
        EXPECT_EQ(strip_->Seq->isVisibleTo(&form_), c.seqShown);
    }
}

TEST_F(SequenceStripTest, PressingAndPointingAtEntriesAndTheSlider) {
    Design(12);
    strip_->SequenceStripFill();
    // A press in the middle of row 3 chooses entry 3; the frame's top is
    // 15 twips below the row's top.
    strip_->SeqFrmMouseDown(1, 1, 100, 3 * 900 + 450);
    EXPECT_EQ(WindowTable[slot_].SeqLayer, 3);
    EXPECT_EQ(strip_->SeqCsr[0]->TopTw(), 2715.0f);
    EXPECT_TRUE(strip_->SeqCsr[0]->isVisibleTo(&form_));
    // Below the last entry: the last; above row 0: row 0; the frame ignores presses.
    strip_->SeqFrmMouseDown(1, 2, 100, 99999);
    EXPECT_EQ(WindowTable[slot_].SeqLayer, 12);
    strip_->SeqFrmMouseDown(1, 1, 100, -50);
    EXPECT_EQ(WindowTable[slot_].SeqLayer, 0);
    strip_->SeqFrmMouseDown(0, 1, 100, 900);
    EXPECT_EQ(WindowTable[slot_].SeqLayer, 0);
    // The sequence button switches the mode and redraws the strip.
    strip_->SeqClick();
    EXPECT_EQ(strip_->SeqCumulative, 1);
    EXPECT_EQ(WindowTable[slot_].SeqMode, 1);
    EXPECT_TRUE(strip_->SeqStripFilled);
    // Hovering names the entry and its counts.
    strip_->SeqFrmMouseMove(1, 100, 4 * 900 + 10);
    EXPECT_TRUE(strip_->SeqFrm[1]->toolTip().startsWith("1~4 - "));
    EXPECT_EQ(strip_->WheelTarget, 2);
    // Slider value 3 shows row 3 at the top.
    strip_->SeqSld->setRange(0, 10);
    strip_->SeqSld->setValue(3);
    EXPECT_EQ(strip_->Strip().Top(), -2700.0f);
}

TEST_F(SequenceStripTest, HoverTextsFollowTheModeAndShowRunningTotals) {
    const std::vector<std::array<int32_t, 5>> data = {
        {30, 3, 30, 3, 0}, {10, 1, 10, 1, 1}, {12, 1, 22, 2, 20}, {8, 1, 30, 3, 40}};
    struct Case {
        int16_t r, cumulative;
        const char* text;
    } cases[] = {
        {0, 0, "1~3\r\n\xBB Stitches: 30\r\n\xBB Jumps: 3"},
        {1, 1, "1 - DMC 1\r\n\xBB Stitches: 10\r\n\xBB Jumps: 1"},
        {2, 0, "2 - DMC 1\r\n\xBB Stitches: 12   (22)\r\n\xBB Jumps: 1   (2)"},
        {3, 1, "1~3 - DMC 1\r\n\xBB Stitches: 8   (30)\r\n\xBB Jumps: 1   (3)"},
    };
    for (const Case& c : cases) EXPECT_EQ(SequenceHoverText(c.r, 3, c.cumulative, "DMC 1", data), c.text) << c.r;
    const std::pair<float, int16_t> rows[] = {{-1, 0}, {0, 0}, {899, 0}, {900, 1}, {3150, 3}, {1e6f, 3}};
    for (const auto& [y, r] : rows) EXPECT_EQ(SequenceRowAt(y, 3), r) << y;
}

TEST_F(SequenceStripTest, TheSlowRedrawButtonStartsAndStopsAtTheChosenSpeed) {
    Design(3);
    strip_->SequenceStripFill();
    auto doc = ObjectOfWindow(slot_);
    doc->ClassDefShapes(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr, strip_->SeqFrm[1], strip_->SeqSrs, nullptr);
    CfgSewDelay = 3;
    // Not running: starts at delay 2, 5 stitches a step, in the red look.
    strip_->SlwMouseDown(1);
    EXPECT_EQ(doc->SlowDraw, (std::array<int16_t, 2>{2, 5}));
    EXPECT_EQ(strip_->SlowButtonBusy, -1);
    EXPECT_EQ(strip_->Slw->Image().pixel(10, 10) | 0xFF000000u, qRgb(128, 0, 0));
    // Running: stops (delay 0, step 1), back to the green idle look.
    strip_->SlwMouseDown(1);
    EXPECT_EQ(doc->SlowDraw, (std::array<int16_t, 2>{0, 1}));
    EXPECT_EQ(strip_->SlowButtonBusy, 0);
    EXPECT_EQ(strip_->Slw->Image().pixel(10, 10) | 0xFF000000u, qRgb(0, 128, 0));
    // The view menu's call with 20: green look, busy word -21.
    strip_->SlowRedrawButtonState(20);
    EXPECT_EQ(strip_->SlowButtonBusy, -21);
    EXPECT_EQ(strip_->Slw->Image().pixel(10, 10) | 0xFF000000u, qRgb(0, 128, 0));
    // A handler of a strip whose window cannot be made current refuses.
    strip_->ActivateLink = nullptr;
    EXPECT_NE(tmtest::ErrorOf([&] { strip_->SeqClick(); }), 0);
    EXPECT_EQ(strip_->SeqCumulative, 0);
}
