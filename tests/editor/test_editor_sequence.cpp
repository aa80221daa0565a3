// The pattern window hosting its stitching-sequence strip: the strip shows in
// the windows of machine-embroidery patterns and fills from the window's
// pattern; its slider, the wheel over it, a press on an entry, the sequence
// button and the slow-redraw button act on the window; the timer keeps it in
// step and refills it on request. Also the window's picture-tool lists at
// load and the timer's smaller steps (vertical ruler, cursor marker pulse,
// quilting controls).
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "EditorTestSupport.h"
#include "core/c_Config.h"
#include "core/c_ToolTip.h"
#include "editor/UI_Editor.h"
#include "editor/b_PatternWindow.h"
#include "editor/b_PictureToolLists.h"
#include "mainwindow/b_FileCommands.h"
#include "core/b_ProgramState.h"
#include "core/b_Skins.h"
#include "platform/PictureBox.h"
#include "quilting/UI_QltPanel.h"
#include "quilting/c_Qeditor.h"
#include "render/b_ViewContext.h"
#include "render/b_WorkPictures.h"

using namespace tme;

namespace {

// ---------------------------------------------------------------------------
// The size list of the picture tools

TEST(PictureToolLists, SizesUpToThePictureItsOwnSizeMarkedAndTheStart) {
    struct Case {
        int w, h;            // the source picture in pixels (15 twips a pixel)
        size_t count;
        const char* first;
        const char* last;
        int32_t lastLimit;
        int start;           // the entry chosen at first
        const char* startText;
    } cases[] = {
        // Every candidate up to the picture's own 300 pixels, then its own size.
        {300, 200, 55, " 5 x 3  ", " 300 x 200 *", 300, 49, " 250 x 166  "},
        // The own size equals the candidate 100: one entry, marked.
        {100, 50, 20, " 5 x 2  ", " 100 x 50 *", 100, 19, " 100 x 50 *"},
        // Larger than 999 pixels: no own size, 999 the last.
        {1200, 800, 84, " 5 x 3  ", " 999 x 666  ", 999, 49, " 250 x 166  "},
        // A picture smaller than every candidate but the first.
        {7, 3, 2, " 5 x 2  ", " 7 x 3 *", 7, 1, " 7 x 3 *"},
    };
    for (const Case& c : cases) {
        const std::vector<PictureSizeChoice> s = PictureSizeChoices(c.w * 15.0, c.h * 15.0, 15.0, 15.0);
        ASSERT_EQ(s.size(), c.count) << c.w << " x " << c.h;
        EXPECT_EQ(s.front().Text, c.first);
        EXPECT_EQ(s.back().Text, c.last);
        EXPECT_EQ(s.back().Limit, c.lastLimit);
        const int start = PictureSizeStart(s);
        ASSERT_EQ(start, c.start) << c.w << " x " << c.h;
        EXPECT_EQ(s[size_t(start)].Text, c.startText);
    }
    // A picture or a screen of no size gives nothing to choose.
    EXPECT_TRUE(PictureSizeChoices(0.0, 300.0, 15.0, 15.0).empty());
    EXPECT_TRUE(PictureSizeChoices(300.0, 300.0, 0.0, 15.0).empty());
    EXPECT_TRUE(PictureSizeChoices(1.0 / 0.0, 300.0, 15.0, 15.0).empty());
    EXPECT_EQ(PictureSizeStart({}), -1);
}

// ---------------------------------------------------------------------------
// Real pattern windows

class EditorSequenceTest : public etest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        saved_ = {TwipsPerPixelX, TwipsPerPixelY};
        TwipsPerPixelX = TwipsPerPixelY = 15.0f;
        savedDelay_ = CfgSewDelay;
        savedRecovery_ = CfgAuSv2Rec;
        savedRuler_ = CfgDspRuler;
        savedTiny_ = CfgTinyGUI;
        CfgAuSv2Rec = 0;
        CfgTinyGUI = 0;
        EditorClockLink = [] { return 1000.0; };
        WindowKeepSize = true;
        PatternWindowInstall();
    }
    void TearDown() override {
        for (int16_t s = 1; s <= kWindowSlotMax; ++s)
            if (UI_Editor* f = EditorOfSlot(s)) {
                WindowFlagsClear(s, 0x80);
                f->CloseFromProgram();
            }
        QCoreApplication::processEvents();
        EditorClockLink = nullptr;
        WindowKeepSize = false;
        PatFromPicture = 0;
        CfgSewDelay = savedDelay_;
        CfgAuSv2Rec = savedRecovery_;
        CfgDspRuler = savedRuler_;
        CfgTinyGUI = savedTiny_;
        TwipsPerPixelX = saved_[0];
        TwipsPerPixelY = saved_[1];
        EditorTest::TearDown();
    }

    // A 30 x 20 embroidery design of `pens` pens, each stitching a block of
    // rows of its own (without stitches: a cross-stitch pattern).
    static void Design(int16_t pens, bool embroidery = true) {
        etest::LivePattern(30, 20, pens);
        EmbStitches = {PointRecord{}};
        if (embroidery) {
            CellGrid.Redim(30, 20);
            for (int16_t k = 1; k <= pens; ++k) {
                const int16_t top = static_cast<int16_t>(10 + (k - 1) * 180 / pens);
                EmbStitches.push_back(PointRecord{20, top, k, 1});
                for (int16_t row = 0; row < 3; ++row)
                    for (int16_t x = 20; x <= 280; x += 40)
                        EmbStitches.push_back(
                            PointRecord{row % 2 ? int16_t(300 - x) : x, int16_t(top + row * 4), k, 0});
            }
        }
        EmbStitchCount = static_cast<int32_t>(EmbStitches.size()) - 1;
    }
    // The window of the live pattern, opened as the File menu opens one, at
    // 900 x 640 pixels.
    UI_Editor* OpenWindow() {
        const int16_t slot = WindowOfLive();
        EXPECT_TRUE(PatternWindowShow(slot));
        UI_Editor* f = EditorOfSlot(slot);
        if (f) {
            f->resize(900, 640);
            QCoreApplication::processEvents();
        }
        return f;
    }
    // One full tick of the window's timer (the odd ticks do the cheap steps).
    static void FullTick(UI_Editor& f) {
        f.TimTick();
        if (f.TickParity == 1) f.TimTick();
    }
    static void Wheel(QWidget* w, int dy, QPoint at = QPoint(10, 10)) {
        QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
    // The colour of strip row `row`'s colour bar (pixel 3, 30 pixels down).
    static QRgb BarColour(UI_Editor& f, int row) { return f.SeqFrm[1]->Image().pixel(3, row * 60 + 30) | 0xFF000000u; }
    static QRgb PenColour(int16_t pen) { return ColorToQRgb(Pens[size_t(pen)].Colors[0]) | 0xFF000000u; }

    std::array<float, 2> saved_{};
    int16_t savedDelay_ = 0, savedRecovery_ = 0, savedRuler_ = 0, savedTiny_ = 0;
};

TEST_F(EditorSequenceTest, TheStripShowsInEmbroideryWindowsAndFillsFromTheirPattern) {
    struct Case {
        int16_t pens;
        bool embroidery;
        bool strip;        // the strip's panel shows
        bool seqButton;    // the sequence button shows (more than one entry)
    } cases[] = {{3, true, true, true}, {1, true, true, false}, {3, false, false, false}};
    for (const Case& c : cases) {
        Design(c.pens, c.embroidery);
        UI_Editor* f = OpenWindow();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Sequence->isVisible(), c.strip) << c.pens << " " << c.embroidery;
        // The strip's controls are the window's: on its form, bound to its
        // pattern object for the slow redraw.
        EXPECT_EQ(f->SeqFrm[1], f->Strip->SeqFrm[1]);
        EXPECT_EQ(f->SeqFrm[1]->window(), f);
        EXPECT_EQ(f->Slw->window(), f);
        EXPECT_EQ(f->WinObject->SequencePicture[0].data(), f->SeqFrm[1]);
        EXPECT_EQ(f->WinObject->SlowIndicator[0].data(), f->SeqSrs);
        // The slow-redraw button is enabled for embroidery only.
        EXPECT_EQ(f->Slw->isEnabled(), c.embroidery);
        if (c.strip) {
            EXPECT_TRUE(f->Strip->SeqStripFilled);
            EXPECT_EQ(f->SeqCount, c.pens);
            EXPECT_EQ(f->Seq->isVisible(), c.seqButton);
            // One 900-twip row per entry under the whole pattern, a colour
            // bar per pen, the frame sized to the rows that fit.
            EXPECT_EQ(f->SeqFrm[1]->Height(), (c.pens + 1) * 900.0f + 15.0f);
            for (int16_t pen = 1; pen <= c.pens; ++pen) EXPECT_EQ(BarColour(*f, pen), PenColour(pen)) << pen;
            EXPECT_GT(f->SeqRows, 0);
            EXPECT_EQ(f->SeqFrm[0]->Height(), std::min<int>(f->SeqRows, c.pens + 1) * 900.0f + 75.0f);
            // Beside the canvas, inside the window.
            EXPECT_GE(f->Sequence->x(), f->Prv->x() + f->Prv->width());
            EXPECT_LE(f->Sequence->x() + f->Sequence->width(), f->Sldv->x());
        } else {
            EXPECT_FALSE(f->Strip->SeqStripFilled);
        }
        // Made smaller than it may be, the window grows back: wider with the
        // strip (5580 twips, else 3300).
        f->resize(100, 100);
        QCoreApplication::processEvents();
        EXPECT_EQ(f->width(), c.strip ? 372 : 220);
        EXPECT_EQ(f->height(), 220);
        WindowFlagsClear(f->WinSlot, 0x80);
        ASSERT_TRUE(f->CloseFromProgram());
        QCoreApplication::processEvents();
    }
}

TEST_F(EditorSequenceTest, SliderAndWheelScrollTheStripOneEntryAtATime) {
    Design(14);
    UI_Editor* f = OpenWindow();
    ASSERT_NE(f, nullptr);
    const int16_t rows = f->SeqRows;
    ASSERT_GT(rows, 2);
    ASSERT_LT(rows, 15);
    ASSERT_TRUE(f->SeqSld->isEnabled());
    EXPECT_EQ(f->SeqSld->maximum(), 14 - rows + 1);
    // The slider shows its row at the top of the frame.
    f->SeqSld->setValue(3);
    EXPECT_EQ(f->SeqFrm[1]->Top(), -2700.0f);
    // The wheel over the strip: one entry a notch (a turn of three notches
    // in one event is three entries), toward the user later entries, never
    // beyond the slider's ends.
    const int far = std::min(7, f->SeqSld->maximum());
    struct Turn {
        int dy;
        int value;
    } turns[] = {{-120, 4}, {-360, far}, {120, far - 1}, {120, far - 2}};
    for (const Turn& t : turns) {
        Wheel(f->SeqFrm[1], t.dy);
        EXPECT_EQ(f->WheelTarget, 2);
        EXPECT_EQ(f->SeqSld->value(), t.value) << t.dy;
        EXPECT_EQ(f->SeqFrm[1]->Top(), -900.0f * t.value);
    }
    f->SeqSld->setValue(f->SeqSld->maximum());
    Wheel(f->SeqFrm[1], -120);
    EXPECT_EQ(f->SeqSld->value(), f->SeqSld->maximum());
    f->SeqSld->setValue(0);
    Wheel(f->SeqSld, 120);
    EXPECT_EQ(f->SeqSld->value(), 0);
    // The wheel over the strip leaves the canvas's zoom alone.
    const float zoom = f->WinObject->Zoom;
    Wheel(f->SeqFrm[1], -120);
    EXPECT_EQ(f->WinObject->Zoom, zoom);
    EXPECT_EQ(f->SeqSld->value(), 1);
    // While code sets the slider the strip stays; the timer brings it back
    // into step.
    ControlsUpdating = true;
    f->SeqSld->setValue(2);
    ControlsUpdating = false;
    EXPECT_EQ(f->SeqFrm[1]->Top(), -900.0f);
    f->TimTick();
    EXPECT_EQ(f->SeqFrm[1]->Top(), -1800.0f);
}

TEST_F(EditorSequenceTest, TheWheelDoesNothingOverAStripThatFits) {
    Design(2);
    UI_Editor* f = OpenWindow();
    ASSERT_NE(f, nullptr);
    ASSERT_FALSE(f->SeqSld->isEnabled());
    const float zoom = f->WinObject->Zoom;
    Wheel(f->SeqFrm[1], -120);
    EXPECT_EQ(f->SeqSld->value(), 0);
    EXPECT_EQ(f->SeqFrm[1]->Top(), 0.0f);
    EXPECT_EQ(f->WinObject->Zoom, zoom);
}

TEST_F(EditorSequenceTest, PressingAnEntryShowsItInItsOwnWindowAndTheButtonSwitchesTheMode) {
    Design(4);
    UI_Editor* a = OpenWindow();
    ASSERT_NE(a, nullptr);
    Design(5);
    UI_Editor* b = OpenWindow();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(CurrentWindow, b->WinSlot);
    const QImage whole = a->Prv->Image();
    // A press on entry 3 of the first window's strip makes that window current
    // and shows entry 3 there; the cursor frame moves onto the row.
    QTest::mouseClick(a->SeqFrm[1], Qt::LeftButton, Qt::NoModifier, QPoint(30, 3 * 60 + 30));
    EXPECT_EQ(CurrentWindow, a->WinSlot);
    EXPECT_EQ(WindowTable[a->WinSlot].SeqLayer, 3);
    EXPECT_EQ(WindowTable[b->WinSlot].SeqLayer, 0);
    EXPECT_EQ(a->SeqCsr[0]->TopTw(), 2715.0f);
    EXPECT_TRUE(a->SeqCsr[0]->isVisible());
    EXPECT_EQ(PenCount, 4);   // the first window's pattern is live
    EXPECT_NE(a->Prv->Image(), whole);   // its canvas shows the entry alone
    // Pointing at the strip makes it the wheel's target; the canvas takes it
    // back.
    QTest::mouseMove(a->SeqFrm[1], QPoint(30, 2 * 60 + 10));
    EXPECT_EQ(a->WheelTarget, 2);
    EXPECT_EQ(a->WinTips->ToolText(a->SeqFrm[1]).rfind("2 - ", 0), 0u);
    QTest::mouseMove(a->Prv, QPoint(5, 5));
    EXPECT_EQ(a->WheelTarget, 1);
    // The sequence button: cumulative mode, the strip drawn anew.
    a->Strip->SeqStripFilled = true;
    QTest::mouseClick(a->Seq, Qt::LeftButton);
    EXPECT_EQ(a->SeqToggle, 1);
    EXPECT_EQ(WindowTable[a->WinSlot].SeqMode, 1);
    EXPECT_EQ(WindowTable[b->WinSlot].SeqMode, 0);
    EXPECT_TRUE(a->Strip->SeqStripFilled);
    // A resize lays the strip out anew and shows the whole pattern again.
    a->resize(880, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowTable[a->WinSlot].SeqLayer, 0);
    EXPECT_EQ(a->SeqCsr[0]->TopTw(), 15.0f);
    EXPECT_EQ(a->SeqCsr[0]->WidthTw(), 1095.0f);   // the frame keeps its size
}

TEST_F(EditorSequenceTest, TheSlowRedrawButtonRunsAndTheTimerRestoresItsLook) {
    Design(3);
    UI_Editor* f = OpenWindow();
    ASSERT_NE(f, nullptr);
    // Idle look after load.
    EXPECT_EQ(f->SlowButtonBusy, 0);
    EXPECT_EQ(f->Slw->Image().pixel(10, 10) | 0xFF000000u, qRgb(0, 128, 0));
    // A left press starts the slow redraw at the chosen speed and shows the
    // running look; the redraw of this small design ends within the press.
    CfgSewDelay = 4;
    QTest::mouseClick(f->Slw, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(f->SlowButtonBusy, -1);
    EXPECT_EQ(f->Slw->Image().pixel(10, 10) | 0xFF000000u, qRgb(128, 0, 0));
    EXPECT_EQ(f->WinObject->SlowDraw[1], 10);
    // Once it has ended, the next full tick brings back the idle look.
    f->WinObject->SlowDraw[0] = 0;
    FullTick(*f);
    EXPECT_EQ(f->SlowButtonBusy, 0);
    EXPECT_EQ(f->Slw->Image().pixel(10, 10) | 0xFF000000u, qRgb(0, 128, 0));
    // A press while one runs stops it.
    f->WinObject->SlowDraw = {2, 5};
    QTest::mouseClick(f->Slw, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(f->WinObject->SlowDraw, (std::array<int16_t, 2>{0, 1}));
    EXPECT_EQ(f->SlowButtonBusy, 0);
}

TEST_F(EditorSequenceTest, TheTimerRefillsTheStripOnRequestAndKeepsTheActivePatternLive) {
    Design(3);
    UI_Editor* a = OpenWindow();
    ASSERT_NE(a, nullptr);
    etest::LivePattern(12, 12, 6);
    UI_Editor* other = OpenWindow();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(CurrentWindow, other->WinSlot);
    // A palette change in the first window's pattern, then its request.
    const Color was = a->WinObject->Pens[2].Colors[0];
    a->WinObject->Pens[2].Colors[0] = Color(0x00FF00);
    FullTick(*a);
    EXPECT_EQ(BarColour(*a, 2) & 0xFFFFFF, ColorToQRgb(was) & 0xFFFFFF);   // nothing asked yet
    WindowFlagsSet(a->WinSlot, 0x4000000, false);
    FullTick(*a);
    EXPECT_EQ(WindowTable[a->WinSlot].UpdateFlags & 0x4000000, 0);
    EXPECT_EQ(BarColour(*a, 2), qRgb(0, 255, 0));
    // The other window's pattern is the live one again.
    EXPECT_EQ(PenCount, 6);
    EXPECT_EQ(PatWidth, 12);
}

TEST_F(EditorSequenceTest, TimerShowsTheVerticalRulerPulsesTheCursorMarkerAndSyncsQuiltingControls) {
    Design(3);
    UI_Editor* f = OpenWindow();
    ASSERT_NE(f, nullptr);
    // The vertical ruler: hidden in the small interface, shown again after.
    struct Ruler {
        int16_t tiny, rulers;
        bool shown;
    } rulers[] = {{1, 3, false}, {0, 3, true}, {0, 0, false}};
    for (const Ruler& r : rulers) {
        CfgTinyGUI = r.tiny;
        CfgDspRuler = r.rulers;
        FullTick(*f);
        EXPECT_EQ(f->RulerV->isVisible(), r.shown) << r.tiny << " " << r.rulers;
    }
    // The cursor marker's fill follows the highlight pulse while it shows.
    f->Shp[3]->show();
    const int16_t pulse = PulseLevel;
    PulseLevel = 60;
    FullTick(*f);
    EXPECT_EQ(f->Shp[3]->palette().color(QPalette::Window).rgb(), qRgb(60, 255, 195));
    PulseLevel = pulse;
    // The quilting controls follow the window's quilting word on request:
    // the quilting panel takes the place of the right-hand column, and the
    // column comes back when the word is 0.
    WindowTable[f->WinSlot].QuiltMode = 5;
    WindowFlagsSet(f->WinSlot, 0x20000000, false);
    FullTick(*f);
    EXPECT_EQ(WindowTable[f->WinSlot].UpdateFlags & 0x20000000, 0);
    UI_QltPanel* panel = QltPanelOf(f->WinSlot, false);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(f->Eed->isHidden());
    WindowTable[f->WinSlot].QuiltMode = 0;
    WindowFlagsSet(f->WinSlot, 0x20000000, false);
    FullTick(*f);
    EXPECT_EQ(WindowTable[f->WinSlot].UpdateFlags & 0x20000000, 0);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(f->Eed->isHidden());
}

TEST_F(EditorSequenceTest, WithTheQuiltingEditorOpenTheStatusLineShowsItsPosition) {
    etest::LivePattern(40, 30, 4);
    UI_Editor* f = OpenWindow();
    ASSERT_NE(f, nullptr);
    c_Qeditor& e = QltEditorCreate(f->WinSlot);
    e.Init(f->Prv, 40, 30, 0, 0, 40, 30, 0xFF0000, 0x202020, 0x303030, true);
    e.BehaveA = static_cast<int16_t>(e.BehaveA & ~1);
    WindowTable[f->WinSlot].QuiltMode = -1;
    // A quarter across and a third down the view of 40 x 30 cells: column 10,
    // row 20 counted from the bottom.
    f->CanvasMouseMove(0, 0, f->Prv->Width() / 4, f->Prv->Height() / 3);
    EXPECT_EQ(f->PInf->text(), QStringLiteral("Column 10.00, row 20.00: 0 points"));
    f->CanvasMouseMove(0, 0, 0, f->Prv->Height());
    EXPECT_EQ(f->PInf->text(), QStringLiteral("Column 0.00, row 0.00: 0 points"));
    WindowTable[f->WinSlot].QuiltMode = 0;
    WindowTable[f->WinSlot].Qeditor.reset();
}

TEST_F(EditorSequenceTest, AWheelZoomOverTheCanvasTakesTheChainLineOffTheView) {
    etest::LivePattern(40, 30, 4);
    UI_Editor* f = OpenWindow();
    ASSERT_NE(f, nullptr);
    c_Object& o = *f->WinObject;
    o.ChainMode = -1;
    o.ChainPreview = 0.5f;
    o.ToolPoints = {4, 6, 4, 0, 0, 0};
    int erased = 0;
    ViewLayerTrace = [&](const char* layer) {
        erased += std::string(layer).rfind("BackStitchPreviewOnView ", 0) == 0;
    };
    const float zoom = o.Zoom;
    Wheel(f->Prv, 120, QPoint(f->Prv->width() / 2, f->Prv->height() / 2));
    ViewLayerTrace = nullptr;
    ASSERT_NE(o.Zoom, zoom);
    EXPECT_EQ(erased, 1);
    // The chain itself goes on.
    EXPECT_EQ(o.ChainMode, -1);
    EXPECT_EQ(o.ToolPoints[0], 4);
}

TEST_F(EditorSequenceTest, APatternMadeFromAPictureBringsItsPictureAndFillsThePictureTools) {
    // The source picture waits in the transfer pictures.
    for (int i = 0; i < 2; ++i) {
        PictureBox& t = WorkPicture(WorkPictureKind::AnyObjDsp, i);
        t.SetPixelSize(300, 200);
        t.SetBackColor(Color(0x336699));
        t.Cls();
        t.PictureFromImage();
    }
    etest::LivePattern(40, 30, 6);
    PatFromPicture = -1;
    UI_Editor* f = OpenWindow();
    ASSERT_NE(f, nullptr);
    // The picture went into the window; the transfer pictures are emptied.
    EXPECT_EQ(f->Src[0]->PixelWidth(), 300);
    EXPECT_EQ(f->Src[1]->PixelHeight(), 200);
    EXPECT_EQ(f->Src[0]->Picture().pixel(5, 5) | 0xFF000000u, ColorToQRgb(Color(0x336699)) | 0xFF000000u);
    EXPECT_LE(WorkPicture(WorkPictureKind::AnyObjDsp, 0).PixelWidth(), 1);
    // The panel shows with its lists filled.
    EXPECT_TRUE(f->Settings->isVisible());
    EXPECT_EQ(f->PicSz->count(), 55);
    EXPECT_EQ(f->PicSz->currentText(), " 250 x 166  ");
    EXPECT_EQ(f->PicSz->currentData().toInt(), 250);
    EXPECT_EQ(f->PicSz->itemText(54), " 300 x 200 *");
    struct List {
        QComboBox* list;
        int count, current;
        const char* first;
    } lists[] = {{f->PicRot, 3, 0, " None"},     {f->PicMir, 3, 0, " None"}, {f->PicClr, 7, 0, " None"},
                 {f->PicSpk, 4, 0, " None"},     {f->PicShp, 5, 0, " None"}, {f->PicRed, 5, 4, " 2"}};
    for (const List& l : lists) {
        EXPECT_EQ(l.list->count(), l.count) << l.list->objectName().toStdString();
        EXPECT_EQ(l.list->currentIndex(), l.current) << l.list->objectName().toStdString();
        EXPECT_EQ(l.list->itemText(0), l.first) << l.list->objectName().toStdString();
    }
    EXPECT_EQ(f->PicRed->currentText(), " 6");
    EXPECT_EQ(f->PicBal->value(), 0);
    EXPECT_EQ(f->PicCon->value(), 0);
    EXPECT_EQ(f->PicAlg->value(), 12);
    EXPECT_FALSE(ControlsUpdating);
    EXPECT_FALSE(f->Sequence->isVisible());
}

TEST_F(EditorSequenceTest, ScreenshotOfAWindowWithItsStrip) {
    Design(8);
    UI_Editor* f = OpenWindow();
    ASSERT_NE(f, nullptr);
    FullTick(*f);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Shot(*f, "pattern_window_sequence_strip.png"));
}

} // namespace
