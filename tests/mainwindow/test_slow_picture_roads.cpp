// Pictures on which a decoder works on, on the program's roads of outside
// pictures: File > Open of it, the underlay a pattern carries, the underlay
// dialog's Select picture and the logo of the information dialog. The
// decoder is the tests' reader's (render/PictureStandIn.h), given a picture
// of 138 bytes that claims 9999 x 9999 pixels and whose decoding never ends:
// each road ends it by the time its bytes allow, within three seconds, with
// its message while the window's timer keeps firing; an underlay whose
// reading the user cancels stays with the pattern. The RLE Targa of 138 bytes
// that claims 9999 x 9999 pixels (its body ends long before) ends at once on
// every road, with the message that it cannot be read.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include "FileRoadSupport.h"
#include "StandInReader.h"
#include "TestSupport.h"
#include "core/UI_TellMe.h"
#include "core/b_Dialogs.h"
#include "core/b_WaitWindow.h"
#include "editor/UI_Editor.h"
#include "editor/UI_Info.h"
#include "editor/UI_Underlay.h"
#include "editor/b_PatternWindow.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"
#include "platform/PictureChild.h"
#include "render/FreeImageWrap.h"

using namespace tme;

namespace {

class SlowPictureRoads : public ftest::FileRoadFixture {
protected:
    void SetUp() override {
        FileRoadFixture::SetUp();
        slow_ = dir_.file("work/slow.ppm");
        tmtest::WriteFile(slow_, tmtest::StandInPicture(9999, 9999, "spin", 138));
    }

    // A saved pattern whose underlay is the picture at path.
    std::string PatternWithUnderlay(const std::string& path) {
        ftest::FileRoadLive(12, 8, 2, "");
        const int16_t made = ftest::FileRoadWindow(false);
        WindowTable[made].PicNames[0] = path;
        WindowTable[made].UnderlayMode = 255;
        const std::string pattern = dir_.file("work/Underlay.kxpat");
        ObjectOfWindow(made)->ClassContentSave(pattern, 0, 0);
        WindowSlotClear(made);
        return pattern;
    }

    // The road's work and the message it ends with.
    struct Road {
        const char* Name;
        std::function<std::string()> Run;   // what the user was told
        std::string Told;
    };

    // Every road of the picture at path (named `name`), each with the
    // message that it cannot be read.
    std::vector<Road> Roads(const std::string& path, const std::string& name) {
        const std::string pattern = PatternWithUnderlay(path);
        const std::string unreadable = "The picture \xAB" + name + "\xBB cannot be read.";
        return {
            {"File > Open of the picture",
             [path] {
                 tmtest::ModalCloser closer;
                 EXPECT_EQ(Open(path), OpenOutcome::Failed);
                 return QStringToAnsi(closer.text());
             },
             unreadable},
            {"the underlay of a pattern",
             [pattern] {
                 tmtest::ModalCloser closer;
                 EXPECT_EQ(Open(pattern), OpenOutcome::Opened);
                 EXPECT_EQ(WindowTable[CurrentWindow].PicNames[0], "");
                 return QStringToAnsi(closer.text());
             },
             " cannot be read. The pattern was opened without it."},
            {"the underlay dialog",
             [path] {
                 ftest::FileRoadLive(12, 8, 2, "");
                 EXPECT_TRUE(PatternWindowShow(ftest::FileRoadWindow(false)));
                 DialogKind = CurrentWindow;
                 UI_Underlay d;
                 EXPECT_FALSE(d.PictureFileTake(path));
                 return d.Failure;
             },
             unreadable},
            {"the logo of the information dialog",
             [path] {
                 ftest::FileRoadLive(12, 8, 2, "");
                 const int16_t slot = ftest::FileRoadWindow(false);
                 InfoLogoChooser = [path] { return path; };
                 std::string told;
                 auto watch = tmtest::WhenShown<UI_Info>([&told](UI_Info& f) {
                     auto tell = tmtest::WhenShown<UI_TellMe>([&told](UI_TellMe& t) {
                         told = QStringToAnsi(t.Txt->text());
                         t.Btn[0]->click();
                     });
                     f.Opt[0]->click();
                     EXPECT_FALSE(f.Opt[0]->isChecked());
                     QTest::mouseClick(f.Btn[0], Qt::LeftButton);
                 });
                 InfoDialogForWindow(slot);
                 InfoLogoChooser = nullptr;
                 EXPECT_EQ(WindowTable[slot].InfoOption, 0);
                 return told;
             },
             unreadable},
        };
    }

    std::string slow_;
};

QDialog* SprWaitWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == kPictureWaitName && w->isVisible()) return qobject_cast<QDialog*>(w);
    return nullptr;
}

} // namespace

TEST_F(SlowPictureRoads, APictureThatClaimsTooMuchEndsInTimeOnEveryRoad) {
    tmtest::ReaderChoice reader;
    // What the bytes allow, where the claim alone would allow 50 seconds.
    const int64_t allowed = PictureChildWaitMs(138, 9999LL * 9999);
    for (const Road& road : Roads(slow_, "slow.ppm")) {
        SCOPED_TRACE(road.Name);
        tmtest::TimerTicks ticks;
        bool waited = false;
        ticks.Each = [&] { waited = waited || SprWaitWindow(); };
        const std::string told = road.Run();
        const qint64 took = ticks.Stop();
        EXPECT_NE(told.find(road.Told), std::string::npos) << told;
        EXPECT_LT(took, 3000);
        EXPECT_GE(took, allowed);
        EXPECT_TRUE(waited);
        EXPECT_GE(ticks.At.size(), size_t(10)) << took << " ms";
        EXPECT_LT(ticks.LongestGap(took), 750) << took << " ms";
        tmtest::ShownWindowsClose();
    }
}

// The program's own reader: the Targa whose body ends long before the
// 9999 x 9999 pixels it claims is damaged, and every road says so at once.
TEST_F(SlowPictureRoads, ATargaThatClaimsMoreThanItsBytesHoldIsRefusedAtOnceOnEveryRoad) {
    const std::string targa = dir_.file("work/short.tga");
    tmtest::WriteFile(targa, tmtest::SlowTarga(9999, 9999, 138));
    for (const Road& road : Roads(targa, "short.tga")) {
        SCOPED_TRACE(road.Name);
        tmtest::TimerTicks ticks;
        const std::string told = road.Run();
        const qint64 took = ticks.Stop();
        EXPECT_NE(told.find(road.Told), std::string::npos) << told;
        EXPECT_LT(took, 3000);
        tmtest::ShownWindowsClose();
    }
}

// Cancel in the wait window of a pattern's underlay: the window opens
// without the picture, the user is told, and the picture stays with the
// pattern (its saving keeps it).
TEST_F(SlowPictureRoads, AnUnderlayWhoseReadingIsCancelledStaysWithThePattern) {
    tmtest::ReaderChoice reader;
    // 300 KB whose decoding never ends: some 14 seconds allowed.
    const std::string bytes = tmtest::StandInPicture(9999, 9999, "spin", 300'000);
    tmtest::WriteFile(slow_, bytes);
    const std::string pattern = PatternWithUnderlay(slow_);
    tmtest::TimerTicks ticks;
    bool cancelled = false;
    ticks.Each = [&] {
        if (QDialog* w = SprWaitWindow(); w && !cancelled) {
            cancelled = true;
            w->findChild<QPushButton*>("BtnCancel")->click();
        }
    };
    tmtest::ModalCloser closer;
    ASSERT_EQ(Open(pattern), OpenOutcome::Opened);
    ticks.Stop();
    EXPECT_TRUE(cancelled);
    const std::string told = QStringToAnsi(closer.text());
    EXPECT_NE(told.find(" was cancelled. The pattern was opened without it."), std::string::npos) << told;
    const int16_t slot = CurrentWindow;
    UI_Editor* f = EditorOfSlot(slot);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->Unl->HasPicture());
    const std::string kept = WindowTable[slot].PicNames[0];
    ASSERT_FALSE(kept.empty());
    const std::string saved = dir_.file("work/kept.kxpat");
    ObjectOfWindow(slot)->ClassContentSave(saved, 0, 0);
    EXPECT_NE(tmtest::ReadFile(saved).find(bytes), std::string::npos);
}
