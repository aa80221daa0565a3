// The window's thread waits for the reader of outside pictures with its
// events running: its timers fire and its windows are painted meanwhile, a
// wait window with Cancel comes after a moment, Cancel ends the decoding
// process, and a picture asked for from the wait's own events is refused
// cleanly. The time allowed follows the file's bytes, not the size its
// headers claim. The reader is the tests' own (render/PictureStandIn.h),
// which decodes every picture as the reader does and does what a command in
// the picture says: the slow pictures are portable maps of a few bytes that
// claim a large size and whose decoding works on until a limit ends it.
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "../TestSupport.h"
#include "../StandInReader.h"
#include "../core/LangSupport.h"
#include "core/b_LongJobs.h"
#include "core/b_ProgramState.h"
#include "core/b_WaitWindow.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "platform/Ansi.h"
#include "platform/PictureChild.h"
#include "render/FreeImageWrap.h"
#include "OutsidePictureTest.h"

using namespace tme;
using namespace tmtest;

namespace {

// A plain Targa of 6 x 4 grey pixels: read at once.
std::string PwGoodTarga() {
    Out o;
    o.u8(0).u8(0).u8(2);
    o.raw(std::string(5, '\0'));
    o.i16(0).i16(0).i16(6).i16(4);
    o.u8(24).u8(0x20);
    o.raw(std::string(6 * 4 * 3, '\x50'));
    return o.b;
}

// A Targa of a kind the library does not read (Huffman-coded): refused at
// once, after which the next picture meets a fresh decoding process.
std::string PwRefusedTarga() {
    Out o;
    o.u8(0).u8(0).u8(32);
    o.raw(std::string(5, '\0'));
    o.i16(0).i16(0).i16(6).i16(4);
    o.u8(24).u8(0x20);
    o.raw(std::string(6 * 4 * 3, '\x50'));
    return o.b;
}

// The wait window while it shows.
QDialog* PwWaitWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == kPictureWaitName && w->isVisible()) return qobject_cast<QDialog*>(w);
    return nullptr;
}

// A timer of the window's thread that notes when it fires, whether it saw
// the wait window, the highest busy count and the most long jobs running
// (a close of a window or of the program waits for their end).
struct PwTicks : TimerTicks {
    bool WindowSeen = false;
    int BusyMost = 0;
    int JobsMost = 0;
    std::function<void()> Then;
    PwTicks() {
        Each = [this] {
            if (PwWaitWindow()) WindowSeen = true;
            BusyMost = std::max<int>(BusyMost, BusyCounter);
            JobsMost = std::max<int>(JobsMost, LongJobsRunning);
            if (Then) Then();
        };
    }
};

// The soft limit of a process's resource as /proc shows it ("Max cpu
// time"): -1 for unlimited, -2 when it cannot be read.
int64_t PwSoftLimit(int pid, const std::string& name) {
    std::istringstream limits(ReadFile("/proc/" + std::to_string(pid) + "/limits"));
    for (std::string line; std::getline(limits, line);) {
        if (line.rfind(name, 0) != 0) continue;
        std::istringstream rest(line.substr(name.size()));
        std::string soft;
        rest >> soft;
        return soft == "unlimited" ? -1 : std::stoll(soft);
    }
    return -2;
}

// The state letter of a process ('R' running, 'S' asleep ...); 0 when gone.
char PwState(int pid) {
    const std::string stat = pid > 0 ? ReadFile("/proc/" + std::to_string(pid) + "/stat") : std::string();
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

bool PwGone(int pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

class PictureWait : public OutsidePictureTest {
protected:
    void SetUp() override {
        OutsidePictureTest::SetUp();
        good_ = outside_.file("good.tga");
        WriteFile(good_, PwGoodTarga());
        refused_ = outside_.file("refused.tga");
        WriteFile(refused_, PwRefusedTarga());
        // The reader started and its library linked before anything is timed.
        ASSERT_FALSE(PictureLoadAny(good_).isNull());
        Fresh();
        busy_ = BusyCounter;
    }

    // The next picture gets a decoding process of its own.
    void Fresh() { ASSERT_TRUE(PictureLoadAny(refused_).isNull()); }
    void TearDown() override {
        OutsidePictureTest::TearDown();
        EXPECT_EQ(BusyCounter, busy_);
        EXPECT_EQ(LongJobsRunning, 0);
        EXPECT_EQ(PwWaitWindow(), nullptr);
    }

    // A picture of `bytes` bytes that claims w x h pixels and whose decoding
    // works on for ever (or does what `command` says).
    std::string Slow(const char* name, int w, int h, size_t bytes, const std::string& command = "spin") {
        const std::string path = outside_.file(name);
        WriteFile(path, StandInPicture(w, h, command, bytes));
        return path;
    }

    LangStateGuard lang_;
    ReaderChoice reader_;
    std::string good_, refused_;
    int busy_ = 0;
};

} // namespace

// A picture of 138 bytes that claims 9999 x 9999 pixels (or 2000 x 2000)
// whose decoding never ends is ended by the time its bytes allow (some two
// seconds, where the claim alone would allow 50) as a picture
// that cannot be read; meanwhile the window's timer keeps firing, the busy
// counter is raised, a close waits for the end and the wait window shows.
TEST_F(PictureWait, TheWindowsTimerFiresWhileAPictureThatClaimsTooMuchIsRead) {
    for (const int side : {9999, 2000}) {
        SCOPED_TRACE(side);
        const std::string slow = Slow("slow.ppm", side, side, 138);
        const int64_t claimed = int64_t(side) * side;
        PwTicks ticks;
        const QImage picture = PictureLoadAny(slow);
        const qint64 took = ticks.Stop();
        EXPECT_TRUE(picture.isNull());
        EXPECT_EQ(PictureLastRefusal(), PictureRefusal::Unreadable);
        EXPECT_EQ(PictureRefusalText(slow), "The picture \xAB" "slow.ppm\xBB cannot be read.");
        EXPECT_LT(took, 3000);
        // It was the limit of the file's bytes that ended it, after a wait,
        // not a blocked thread.
        EXPECT_GE(took, PictureChildWaitMs(138, claimed));
        EXPECT_GE(ticks.At.size(), size_t(10)) << took << " ms";
        EXPECT_LT(ticks.LongestGap(took), 750) << took << " ms";
        EXPECT_TRUE(ticks.WindowSeen);
        EXPECT_EQ(ticks.BusyMost, busy_ + 1);
        EXPECT_EQ(ticks.JobsMost, 1);
        EXPECT_FALSE(PictureLoadAny(good_).isNull());
        Fresh();
    }
}

// Cancel in the wait window, or Escape there, ends the wait long before its
// limit: nothing is read, the refusal says so, the decoding process is gone,
// and the next picture reads.
TEST_F(PictureWait, CancelEndsTheDecodingProcessAndNothingIsRead) {
    // 300 KB that claim 9999 x 9999: several seconds allowed.
    const std::string slow = Slow("slow.ppm", 9999, 9999, 300'000);
    ASSERT_GT(PictureChildWaitMs(300'000, 9999LL * 9999), 10'000);
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        int decoder = 0;
        QString text;
        PwTicks ticks;
        ticks.Then = [&] {
            QDialog* w = PwWaitWindow();
            if (!w || decoder != 0) return;
            decoder = PictureChildDecoderId();
            if (auto* msg = w->findChild<QLabel*>("Msg")) text = msg->text();
            if (escape) {
                QTest::keyClick(w, Qt::Key_Escape);
            } else if (auto* cancel = w->findChild<QPushButton*>("BtnCancel")) {
                cancel->click();
            }
        };
        const QImage picture = PictureLoadAny(slow);
        const qint64 took = ticks.Stop();
        EXPECT_TRUE(picture.isNull());
        EXPECT_EQ(PictureLastRefusal(), PictureRefusal::Cancelled);
        EXPECT_EQ(PictureRefusalText(slow), "Reading the picture \xAB" "slow.ppm\xBB was cancelled.");
        EXPECT_EQ(QStringToAnsi(text), "Reading the picture \xAB" "slow.ppm\xBB ...");
        EXPECT_LT(took, 6000);
        ASSERT_GT(decoder, 0);
        EXPECT_TRUE(PwGone(decoder)) << decoder;
        EXPECT_EQ(PwWaitWindow(), nullptr);
        EXPECT_FALSE(PictureLoadAny(good_).isNull());
    }
}

// The time a decoding process gets follows the file's bytes: the 138 bytes
// that claim 9999 x 9999 pixels get the processor time of any small file
// (where the claim alone would give 25 seconds), 300 KB that claim the same
// get more; the most compact pictures of the largest size, a BMP of runs of
// 1 KB and a PNG of one bit of some 30 KB, both 10000 x 10000, decode within
// what their bytes allow.
TEST_F(PictureWait, TheTimeAllowedFollowsTheFilesBytesNotItsClaims) {
    const int64_t claimed = 9999LL * 9999;
    EXPECT_LE(PictureChildWaitMs(138, claimed), 2500);
    EXPECT_EQ(PictureChildWaitMs(138, claimed), PictureChildWaitMs(138, 2000 * 2000));
    EXPECT_GT(PictureChildWaitMs(300'000, claimed), PictureChildWaitMs(138, claimed));
    struct Case {
        size_t Bytes;
        int64_t MostSeconds;
    };
    for (const Case c : {Case{138, 5}, Case{300'000, 12}}) {
        SCOPED_TRACE(c.Bytes);
        const std::string slow = Slow("claims.ppm", 9999, 9999, c.Bytes);
        int64_t seconds = -3;
        PwTicks ticks;
        ticks.Then = [&] {
            // The wait window shows while the decoding process works on it;
            // the rest of the wait is not this test's.
            QDialog* w = PwWaitWindow();
            if (!w || seconds != -3) return;
            seconds = PwSoftLimit(PictureChildDecoderId(), "Max cpu time");
            w->reject();
        };
        EXPECT_TRUE(PictureLoadAny(slow).isNull());
        ticks.Stop();
        EXPECT_GE(seconds, PictureChildSeconds(int64_t(c.Bytes), claimed));
        EXPECT_LE(seconds, c.MostSeconds);
    }

    // A BMP of 8 bits whose runs end at once, and a PNG of one bit.
    Out bmp;
    bmp.raw("BM").i32(14 + 40 + 1024 + 2).i32(0).i32(14 + 40 + 1024);
    bmp.i32(40).i32(10000).i32(10000).i16(1).i16(8).i32(1).i32(2).i32(2835).i32(2835).i32(256).i32(0);
    for (int i = 0; i < 256; ++i) bmp.u8(i).u8(i).u8(i).u8(0);
    bmp.u8(0).u8(1);
    QImage mono(10000, 10000, QImage::Format_Mono);
    mono.fill(1);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    ASSERT_TRUE(mono.save(QString::fromStdString(outside_.file("compact.png")), "PNG"));
    mono = QImage();
    struct Compact {
        std::string Bytes;
        int32_t Format;   // the picture library's number
    };
    for (const Compact& c : {Compact{bmp.b, 0}, Compact{ReadFile(outside_.file("compact.png")), 13}}) {
        SCOPED_TRACE(c.Format);
        ASSERT_LT(c.Bytes.size(), size_t(40'000));
        PictureChildJob job;
        job.Path = "compact";
        job.Bytes = &c.Bytes;
        job.Format = job.FormatByName = c.Format;
        job.MaxPixels = job.MeasuredPixels = 100'000'000;
        PictureChildPixels pixels;
        ASSERT_EQ(PictureChildDecode(job, pixels), PictureChildOutcome::Read);
        EXPECT_EQ(pixels.Width(), 10000);
        EXPECT_EQ(pixels.Height(), 10000);
    }
}

// A picture asked for from the events of the wait (a timer here) while the
// window's thread waits for another one is refused at once as busy, by file
// and by bytes, with a sentence that says so; the picture waited for keeps
// its own refusal, and the same picture reads once the wait is over.
TEST_F(PictureWait, APictureAskedForDuringTheWaitIsRefusedAsBusy) {
    const std::string slow = Slow("slow.ppm", 9999, 9999, 138);
    const std::string bytes = ReadFile(good_);
    int asked = 0;
    bool nullFile = false, nullBytes = false;
    PictureRefusal fileRefusal = PictureRefusal::None, bytesRefusal = PictureRefusal::None;
    std::string text;
    qint64 nestedMs = -1;
    PwTicks ticks;
    ticks.Then = [&] {
        if (asked++ != 3) return;
        QElapsedTimer t;
        t.start();
        nullFile = PictureLoadAny(good_).isNull();
        fileRefusal = PictureLastRefusal();
        text = PictureRefusalText(good_);
        nullBytes = PictureLoadOutsideBytes(bytes, "good.tga", kPictureMaxPixels).isNull();
        bytesRefusal = PictureLastRefusal();
        nestedMs = t.elapsed();
    };
    EXPECT_TRUE(PictureLoadAny(slow).isNull());
    ticks.Stop();
    EXPECT_EQ(PictureLastRefusal(), PictureRefusal::Unreadable);
    ASSERT_GE(nestedMs, 0);
    EXPECT_TRUE(nullFile);
    EXPECT_TRUE(nullBytes);
    EXPECT_EQ(fileRefusal, PictureRefusal::Busy);
    EXPECT_EQ(bytesRefusal, PictureRefusal::Busy);
    EXPECT_EQ(text, "The picture \xAB" "good.tga\xBB was not read: another picture is being read.");
    // At once: the nested call does not wait for the picture in hand.
    EXPECT_LT(nestedMs, 500);
    EXPECT_FALSE(PictureLoadAny(good_).isNull());
}

// Events of the wait that run past its limit (a dialog of their own, here a
// nested wait until the limit has passed and the decoding process is idle)
// do not turn the answer that came meanwhile into a picture that was late.
TEST_F(PictureWait, AnAnswerThatCameWhileTheWaitsEventsRanOnIsRead) {
    // Slow (its decoder answers after 300 ms), but done long before its limit.
    const std::string path = Slow("late.ppm", 400, 400, 138, "late 300");
    const int64_t limit = PictureChildWaitMs(138, 400 * 400);
    const int before = PictureChildDecoderId();
    bool ran = false, idle = false;
    PwTicks ticks;
    ticks.Then = [&] {
        // Once the wait for the decoding's end has begun.
        if (ran || PictureChildDecoderId() == before) return;
        ran = true;
        idle = QTest::qWaitFor([&] {
            return ticks.Clock.elapsed() > limit + 200 && PwState(PictureChildDecoderId()) != 'R';
        }, 30'000);
    };
    const QImage picture = PictureLoadAny(path);
    ticks.Stop();
    ASSERT_TRUE(ran);
    ASSERT_TRUE(idle);
    EXPECT_EQ(PictureLastRefusal(), PictureRefusal::None);
    ASSERT_EQ(picture.size(), QSize(1, 1));
    EXPECT_EQ(picture.pixel(0, 0), 0xFF00C0DEu);
}

// Another thread's pictures go on without any window: it gets no wait, and
// its picture blocks it alone. The window's thread that asks meanwhile waits
// for the reader with its events running (the timer fires) and reads its
// picture once the other thread's is done.
TEST_F(PictureWait, AnotherThreadWaitsWithoutAWindowAndTheWindowsThreadWaitsForIt) {
    EXPECT_NE(PictureWaitMake("x.png"), nullptr);
    bool none = false;
    std::thread([&none] { none = PictureWaitMake("x.png") == nullptr; }).join();
    EXPECT_TRUE(none);

    const std::string slow = Slow("slow.ppm", 9999, 9999, 138);
    bool workerNull = false;
    PictureRefusal workerRefusal = PictureRefusal::None;
    std::thread worker([&] {
        workerNull = PictureLoadAny(slow).isNull();
        workerRefusal = PictureLastRefusal();
    });
    // The other thread's decoding process works on its picture.
    const bool started = QTest::qWaitFor([] { return PwState(PictureChildDecoderId()) == 'R'; }, 5000);
    PwTicks ticks;
    const QImage good = started ? PictureLoadAny(good_) : QImage();
    const qint64 took = ticks.Stop();
    worker.join();
    ASSERT_TRUE(started);
    EXPECT_FALSE(good.isNull());
    EXPECT_EQ(PictureLastRefusal(), PictureRefusal::None);
    EXPECT_TRUE(workerNull);
    EXPECT_EQ(workerRefusal, PictureRefusal::Unreadable);
    EXPECT_GE(ticks.At.size(), size_t(5)) << took << " ms";
    EXPECT_LT(ticks.LongestGap(took), 750) << took << " ms";
}
