// The pattern window's remaining paths: Escape on the canvas outside the
// quilting editor, closing a window while the whole view shows its pattern,
// the busy counter of its dialogs, and the information dialog's logo preview
// that leaves every control of the dialog visible.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QFileInfo>
#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "EditorTestSupport.h"
#include "core/UI_AskMe.h"
#include "editor/UI_Attach.h"
#include "editor/UI_Editor.h"
#include "editor/UI_Info.h"
#include "editor/UI_WholeView.h"
#include "editor/b_CanvasMouse.h"
#include "editor/b_PatternWindow.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_MainClock.h"
#include "mainwindow/b_PaletteMenus.h"
#include "mainwindow/b_ReaderChoice.h"
#include "output/UI_Pdf.h"
#include "pattern/b_SaveExport.h"
#include "platform/FileLayer.h"
#include "platform/PictureBox.h"
#include "platform/Process.h"
#include "render/b_ViewContext.h"

using namespace tme;
using tmtest::WhenShown;

namespace {

constexpr int32_t kLeftViewKind11 = 0x2000000;

class WindowGapsTest : public etest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        etest::LivePattern(40, 30, 4);
        slot_ = WindowOfLive();
        SelItemMode = 0;
        WindowKeepSize = true;
    }
    void TearDown() override {
        for (int16_t s = 1; s <= kWindowSlotMax; ++s)
            if (UI_Editor* f = EditorOfSlot(s)) {
                WindowFlagsClear(s, 0x80);
                f->CloseFromProgram();
            }
        QCoreApplication::processEvents();
        SaveDialogLink = nullptr;
        AttachFileChooser = nullptr;
        WindowKeepSize = false;
        SelItemMode = 0;
        ShapeMode = 0;
        EditorTest::TearDown();
    }
    // The slot's pattern shown in a real pattern window.
    UI_Editor* Window() {
        PatternWindowInstall();
        EXPECT_TRUE(PatternWindowShow(slot_));
        UI_Editor* f = EditorOfSlot(slot_);
        if (f) {
            f->resize(700, 500);
            QCoreApplication::processEvents();
        }
        return f;
    }
    int16_t slot_ = 0;
};

// ---------------------------------------------------------------------------
// Escape

TEST_F(WindowGapsTest, EscapeSetsDownAndEndsThePendingStepOfTheCurrentWindow) {
    struct Case {
        int16_t tool, itemMode;
        uint8_t pickOnce;
        int16_t toolAfter, itemModeAfter;
        uint8_t pickAfter;
        bool leftKind11;
    };
    const Case cases[] = {
        // The selection tool's pending placement is given up (53); the move
        // that follows takes its outline off and goes back to choosing the
        // source of a detail window (50).
        {0, 51, 0, 0, 50, 0, false},
        {0, 51, 2, 0, 50, 2, false},
        {0, 2, 0, 0, 2, 0, false},       // another item mode stays
        {11, 51, 3, 0, 51, 0, true},     // a one-time pick ends
        {11, 0, 0, 11, 0, 0, false},     // view kind 11 without a pick stays
        {5, 51, 1, 5, 51, 1, false},
    };
    for (const Case& c : cases) {
        WindowSlot& w = WindowTable[slot_];
        w.Tool = c.tool;
        w.PickOnce = c.pickOnce;
        w.UpdateFlags = 0;
        SelItemMode = c.itemMode;
        ShapeMode = 3;
        CanvasEscape(slot_);
        EXPECT_EQ(w.Tool, c.toolAfter) << c.tool << "/" << c.itemMode;
        EXPECT_EQ(SelItemMode, c.itemModeAfter) << c.tool << "/" << c.itemMode;
        EXPECT_EQ(w.PickOnce, c.pickAfter) << c.tool << "/" << c.itemMode;
        EXPECT_EQ((w.UpdateFlags & kLeftViewKind11) != 0, c.leftKind11) << c.tool << "/" << c.itemMode;
        EXPECT_EQ(ShapeMode, 0) << "the shape tool ends too";
    }
    // The steps after the set-down concern the current window only.
    WindowTable[slot_].Tool = 11;
    WindowTable[slot_].PickOnce = 1;
    CurrentWindow = 0;
    CanvasEscape(slot_);
    EXPECT_EQ(WindowTable[slot_].PickOnce, 1);
    CurrentWindow = slot_;
    // A slot without a window is ignored.
    CanvasEscape(int16_t(kWindowSlotMax + 5));
}

TEST_F(WindowGapsTest, EscapeOnTheCanvasReachesTheWindowsPattern) {
    UI_Editor* f = Window();
    ASSERT_NE(f, nullptr);
    WindowTable[slot_].Tool = 11;
    WindowTable[slot_].PickOnce = 1;
    SelItemMode = 0;
    QTest::keyClick(f->Prv, Qt::Key_Escape);
    EXPECT_EQ(WindowTable[slot_].Tool, 0);
    EXPECT_EQ(WindowTable[slot_].PickOnce, 0);
    EXPECT_NE(WindowTable[slot_].UpdateFlags & kLeftViewKind11, 0);
}

// ---------------------------------------------------------------------------
// Legend placing

// A legend made from the colour strip's menu and placed with a click on the
// canvas: the placing ends with the placement as Escape ends it (the
// selection tool, nothing left waiting, the palette told), so that nothing
// the program does afterwards (a save, the window activated again) finds a
// legend to go on with. A charm picked from a library is no single pick: it
// stays with the charm tool for the next click.
TEST_F(WindowGapsTest, APlacedLegendEndsItsPlacing) {
    UI_Editor* f = Window();
    ASSERT_NE(f, nullptr);
    PaletteMenusInstall();
    std::shared_ptr<c_Object> doc = ObjectOfWindowIfAny(slot_);
    ASSERT_NE(doc, nullptr);
    WindowSlot& w = WindowTable[slot_];
    CurrentWindow = slot_;
    const auto click = [&](int column, int row) {
        const double fx = (column - 1 - w.ViewFirst[0] + 0.5) / w.ViewCount[0];
        const double fy = (row - 1 - w.ViewFirst[1] + 0.5) / w.ViewCount[1];
        const QPoint p(static_cast<int>(fx * f->Prv->width()), static_cast<int>(fy * f->Prv->height()));
        const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, QPointF(p), QPointF(f->Prv->mapToGlobal(p)), button, held, Qt::NoModifier);
            QApplication::sendEvent(f->Prv, &e);
        };
        send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    };
    const int16_t savedOptions = LegendOptions;
    for (const bool legend : {true, false}) {
        SCOPED_TRACE(legend ? "a legend" : "a library charm");
        w.CurPen = 1;
        w.Tool = 1;
        w.PickOnce = 0;
        w.UpdateFlags = 0;
        LegendOptions = 7;
        MenuClick("m_PaletteOpLgd", 12);
        const int16_t waiting = InsertObjectTables[2][static_cast<size_t>(slot_)];
        ASSERT_NE(waiting, 0);
        ASSERT_EQ(w.Tool, 11);
        ASSERT_EQ(w.PickOnce, 1);
        if (!legend) w.PickOnce = 0;   // as a charm chosen in the library panel waits
        const int32_t placed = doc->CharmPlaceCount;
        click(20, 15);
        EXPECT_EQ(doc->CharmPlaceCount, placed + 1);
        if (legend) {
            EXPECT_EQ(w.PickOnce, 0);
            EXPECT_EQ(w.Tool, 0);
            EXPECT_EQ(InsertObjectTables[2][static_cast<size_t>(slot_)], 0);
            EXPECT_EQ(ObjectTable[waiting].InUse, 0);
            EXPECT_NE(w.UpdateFlags & kLeftViewKind11, 0);
            EXPECT_TRUE(doc->ObjectBox[0].isNull() || doc->ObjectBox[0]->isHidden());
            // A further click places nothing.
            click(10, 10);
            EXPECT_EQ(doc->CharmPlaceCount, placed + 1);
        } else {
            EXPECT_EQ(w.Tool, 11);
            EXPECT_EQ(InsertObjectTables[2][static_cast<size_t>(slot_)], waiting);
            click(10, 10);
            EXPECT_EQ(doc->CharmPlaceCount, placed + 2);
        }
    }
    LegendOptions = savedOptions;
}

// ---------------------------------------------------------------------------
// Closing under the whole view

TEST_F(WindowGapsTest, ClosingAWindowUnderTheWholeViewEndsTheWholeViewFirst) {
    UI_Editor* f = Window();
    ASSERT_NE(f, nullptr);
    CfgDispCenC = 0;
    struct Step {
        bool changed;     // the pattern has unsaved changes
        int answer;       // the save question's button: 0 do not save, 1 save (cancelled)
        bool closes;
    };
    // A save whose dialog is cancelled keeps the window; not saving closes it.
    const Step steps[] = {{true, 1, false}, {false, -1, true}};
    SaveDialogLink = [](const SaveDialogRequest&) { return std::string(); };
    for (const Step& s : steps) {
        if (s.changed) WindowFlagsSet(slot_, 0x80, false);
        bool closed = !s.closes, formTaken = false, formBack = false, wholeViewHidden = false, asked = false;
        int32_t busyDuring = -1;
        auto watch = WhenShown<UI_WholeView>([&](UI_WholeView& v) {
            formTaken = WindowTable[slot_].Form == &v;
            busyDuring = BusyCounter;
            auto ask = WhenShown<UI_AskMe>([&](UI_AskMe& q) {
                asked = true;
                q.Btn[size_t(s.answer)]->click();
            });
            closed = PatternWindowCloseBy(slot_);
            wholeViewHidden = !v.isVisible();
            formBack = WindowIfUsed(slot_) && WindowTable[slot_].Form == f;
            if (!wholeViewHidden) v.KeyPress(27);
        });
        WholeViewShow();
        EXPECT_TRUE(formTaken);
        EXPECT_EQ(busyDuring, 1);
        EXPECT_EQ(asked, s.changed);
        EXPECT_EQ(closed, s.closes);
        EXPECT_TRUE(wholeViewHidden);
        // Everything the whole view took is given back.
        EXPECT_EQ(BusyCounter, 0);
        EXPECT_EQ(WholeViewActive, 0);
        EXPECT_EQ(CfgDispCenC, 0);
        if (s.closes) {
            EXPECT_EQ(WindowIfUsed(slot_), nullptr);
            EXPECT_EQ(WindowCount(), 0);
        } else {
            EXPECT_TRUE(formBack);
            EXPECT_EQ(EditorOfSlot(slot_), f);
            EXPECT_NE(WindowTable[slot_].UpdateFlags & 0x80, 0);   // the changes are kept
            WindowFlagsClear(slot_, 0x80);
        }
    }
}

// ---------------------------------------------------------------------------
// The dialogs hold the busy counter while they are open

TEST_F(WindowGapsTest, DialogsHoldTheBusyCounterWhileOpenAndWhileChoosingAFile) {
    int32_t busyOpen = -1, busyChoosing = -1;
    AttachFileChooser = [&](const std::string&, int16_t) {
        busyChoosing = BusyCounter;
        return AttachChoice{};
    };
    {
        // Through File > Attach, as the menu runs it.
        const auto savedMenu = MenuCommandLink;
        FileCommandsInstall();
        auto watch = WhenShown<UI_Attach>([&](UI_Attach& f) {
            busyOpen = BusyCounter;
            QTest::mouseClick(f.cBtn[1], Qt::LeftButton);
            QTest::mouseClick(f.cBtn[0], Qt::LeftButton);
        });
        const bool ran = MenuCommandLink("m_FileOp", kFileAttach);
        MenuCommandLink = savedMenu;
        ASSERT_TRUE(ran);
    }
    EXPECT_EQ(busyOpen, 1);
    EXPECT_EQ(busyChoosing, 2);
    EXPECT_EQ(BusyCounter, 0);

    busyOpen = busyChoosing = -1;
    InfoLogoChooser = [&] {
        busyChoosing = BusyCounter;
        return std::string();
    };
    {
        auto watch = WhenShown<UI_Info>([&](UI_Info& f) {
            busyOpen = BusyCounter;
            f.Opt[0]->click();
            f.close();   // the close box counts as Cancel
        });
        EXPECT_EQ(InfoDialogForWindow(slot_), 0);
    }
    InfoLogoChooser = nullptr;
    EXPECT_EQ(busyOpen, 1);
    EXPECT_EQ(busyChoosing, 2);
    EXPECT_EQ(BusyCounter, 0);
}

// ---------------------------------------------------------------------------
// The logo preview

TEST(InfoPreviewPlacement, BesideTheDialogAndOnTheScreen) {
    const QRect screen(0, 0, 1280, 1024);
    struct Case {
        QRect dialog;
        QSize preview;
        int top;
        QPoint expect;
    };
    const Case cases[] = {
        {QRect(100, 100, 320, 520), QSize(150, 60), 300, QPoint(428, 300)},    // right of the frame, 8 px apart
        {QRect(1000, 100, 270, 520), QSize(150, 60), 300, QPoint(842, 300)},   // no room on the right: left
        {QRect(1000, 100, 270, 520), QSize(150, 60), 1000, QPoint(842, 964)},  // kept on the screen
        {QRect(60, 0, 1200, 520), QSize(150, 60), -20, QPoint(1268, 0)},       // no room either side: right
    };
    for (const Case& c : cases)
        EXPECT_EQ(InfoPreviewPlace(c.dialog, c.preview, c.top, screen), c.expect) << c.dialog.x() << "," << c.top;
    // Without a known screen the place is taken as computed.
    EXPECT_EQ(InfoPreviewPlace(QRect(1000, 0, 270, 500), QSize(150, 60), 2000, QRect()), QPoint(1278, 2000));
}

TEST_F(WindowGapsTest, TheLogoPreviewCoversNoControlOfTheInformationDialog) {
    QImage logo(30, 12, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(QString::fromStdString(InfoLogoFile(2)), "BMP"));
    WindowTable[slot_].InfoOption = 2;
    bool shown = false, hiddenAfterLeaving = false;
    float width = 0.0f;
    QStringList covered;
    auto watch = WhenShown<UI_Info>([&](UI_Info& f) {
        f.LogoPreview();
        PictureBox* preview = f.Prv[1];
        shown = preview->isVisible();
        width = preview->Width();
        const QRect place(preview->pos(), preview->size());
        if (place.intersects(f.frameGeometry())) covered << QStringLiteral("the dialog");
        for (QWidget* w : f.findChildren<QWidget*>()) {
            if (w == preview || w->isWindow() || !w->isVisible()) continue;
            if (QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).intersects(place)) covered << w->objectName();
        }
        // The dialog and its preview in one picture, as a user sees them.
        const QRect both = f.frameGeometry().united(place);
        QImage shot(both.size(), QImage::Format_RGB32);
        shot.fill(Qt::darkGray);
        {
            QPainter p(&shot);
            p.drawPixmap(f.geometry().topLeft() - both.topLeft(), f.grab());
            p.drawPixmap(place.topLeft() - both.topLeft(), preview->grab());
        }
        QDir().mkpath(QString::fromLatin1(tmtest::ShotsDir()));
        shot.save(QString::fromLatin1(tmtest::ShotsDir()) + QStringLiteral("/info-dialog-logo-preview.png"), "PNG");
        // Leaving "My logo" takes the preview away.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(f.Opt[0], &leave);
        hiddenAfterLeaving = !preview->isVisible();
        QTest::mouseClick(f.Btn[0], Qt::LeftButton);
    });
    InfoDialogForWindow(slot_);
    EXPECT_TRUE(shown);
    EXPECT_EQ(width, 2250.0f);   // the longest side
    EXPECT_TRUE(covered.isEmpty()) << covered.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(hiddenAfterLeaving);
}

// ---------------------------------------------------------------------------
// The whole road under a real X server

// A pattern file of the program's own format holding a w x h live pattern,
// without a title of its own (its window is named after the file).
std::string OwnPatternFile(const std::string& path, int16_t w, int16_t h) {
    etest::LivePattern(w, h, 4);
    PatTitle.clear();
    ObjectTableReset();
    WindowTableReset();
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    WindowTable[slot].ObjIndex = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    SavePath = path;
    const int32_t minimum = SaveMinimumMs;
    SaveMinimumMs = 0;
    EXPECT_TRUE(PatternSaveAs(slot, false, true)) << SaveFailReason;
    SaveMinimumMs = minimum;
    ObjectTableReset();
    WindowTableReset();
    return path;
}

TEST_F(WindowGapsTest, ADamagedPatternFileIsSaidToBeDamaged) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "7zz is not installed";
    const std::string good = OwnPatternFile(dir_.file("Good.kxpat"), 30, 20);
    const std::string whole = tmtest::ReadFile(good);
    const std::string cut = dir_.file("Cut.kxpat");
    tmtest::WriteFile(cut, whole.substr(0, whole.size() / 2));
    PatternWindowInstall();
    PendingOpenPath = cut;
    int told = 0;
    auto watch = WhenShown<QDialog>([&](QDialog& d) {
        ++told;
        d.close();
    });
    FileMenuClick(kFileOpen);
    EXPECT_EQ(told, 1);
    EXPECT_NE(LastOpenOutcome, OpenOutcome::Opened);
    EXPECT_EQ(LastOpenReason.rfind(LangText(0x3846), 0), 0u) << LastOpenReason;
    EXPECT_EQ(WindowCount(), 0);
}

TEST_F(WindowGapsTest, UnderXAUserOpensZoomsScrollsSavesAsAndCloses) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "7zz is not installed";
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    QDir().mkpath(QString::fromStdString(dir_.file("road")));
    const std::string first = OwnPatternFile(dir_.file("road/Meadow.kxpat"), 120, 90);
    const std::string second = OwnPatternFile(dir_.file("road/Orchard.kxpat"), 300, 200);
    // A damaged copy: the pattern file cut in the middle of its archive.
    const std::string whole = tmtest::ReadFile(second);
    const std::string damaged = dir_.file("road/Broken.kxpat");
    tmtest::WriteFile(damaged, whole.substr(0, whole.size() / 2));
    // A file of a format whose reader is not built yet.
    std::string extension;
    for (const ReaderRow& row : ReaderTable())
        if (extension.empty() && row.Mode == ReaderRowMode::Single && !row.Steps.empty() && !row.Steps[0].Read &&
            !row.Extensions.empty())
            extension = row.Extensions[0];
    if (extension.empty()) GTEST_SKIP() << "every reader is built";
    const std::string foreign = dir_.file("road/Elsewhere." + extension);
    tmtest::WriteFile(foreign, std::string(64, '\x01'));
    std::string out;
    const ProcessResult r = ProcessRun(
        "python3",
        {std::string(TM_TEST_TOOLS) + "/xvfb_pattern_window.py", "journey", program.toStdString(), first, second,
         damaged, foreign, (build + QStringLiteral("/shots")).toStdString()},
        {}, 280000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool or xwd is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
    // The saved pattern has the second pattern's size.
    EXPECT_NE(out.find("\"Width\": 300, \"Height\": 200"), std::string::npos) << out;
}

} // namespace

// ---------------------------------------------------------------------------
// The hover text in a narrow window

TEST_F(WindowGapsTest, TheHoverTextNeverLiesOverTheButtons) {
    UI_Editor* f = Window();
    ASSERT_NE(f, nullptr);
    for (const int width : {380, 520, 1100}) {
        f->resize(width, 500);
        f->EditorResize();
        QCoreApplication::processEvents();
        const QPoint mid(f->Prv->width() / 2, f->Prv->height() / 2);
        QMouseEvent move(QEvent::MouseMove, QPointF(mid), QPointF(f->Prv->mapToGlobal(mid)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(f->Prv, &move);
        QCoreApplication::processEvents();
        const QRect info = f->PInf->geometry();
        for (QWidget* b : std::initializer_list<QWidget*>{f->Zpc, f->Zin, f->Zun, f->Zfv, f->Zpr, f->Zup, f->Zsy,
                                                           f->Zps[0], f->Zps[1], f->Bis, f->Eed, f->His, f->Slw})
            if (!b->isHidden() && info.width() > 0)
                EXPECT_FALSE(info.intersects(b->geometry())) << width << " " << b->objectName().toStdString();
        // Where there is room, the text is cut short to fit it.
        EXPECT_FALSE(f->PInf->text().isEmpty()) << width;
        if (info.width() >= 60)
            EXPECT_LE(f->PInf->fontMetrics().horizontalAdvance(f->PInf->text()), info.width() + 2) << width;
    }
}

// ---------------------------------------------------------------------------
// The timer goes on after a failing step

TEST_F(WindowGapsTest, ACommandThatFailsInTheTimerLeavesTheLaterStepsToRun) {
    UI_Editor* f = Window();
    ASSERT_NE(f, nullptr);
    EditorDialogLink = [](UI_Editor&, const std::string&) -> bool { throw std::runtime_error("broken dialog"); };
    WindowFlagsSet(slot_, 0x80000 | 0x20000000, false);
    f->TimTick();
    EditorDialogLink = nullptr;
    EXPECT_EQ(WindowTable[slot_].UpdateFlags & 0x80000, 0);
    EXPECT_EQ(WindowTable[slot_].UpdateFlags & 0x20000000, 0);   // the last step ran
    EXPECT_FALSE(f->RelayedClick);
}
