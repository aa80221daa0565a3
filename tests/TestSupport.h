#pragma once
// Small helpers shared by the tests.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include <csignal>

#include <sys/resource.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/Process.h"

namespace tmtest {

// Folders of the source tree, fixed when the tests are built (test_main.cpp
// alone carries them, so that the other test sources compile alike in every
// checkout).
const char* SourceDir();
const char* TestDataDir();
const char* TestToolsDir();
// Where tests leave screenshots (PNG) for a person to look at: build/shots.
const char* ShotsDir();

} // namespace tmtest

#define TM_SOURCE_DIR (::tmtest::SourceDir())
#define TM_TEST_DATA (::tmtest::TestDataDir())
#define TM_TEST_TOOLS (::tmtest::TestToolsDir())

namespace tmtest {

// A fresh folder for one test, removed afterwards.
class TempDir {
public:
    TempDir() { dir_.setAutoRemove(true); }
    std::string path() const { return dir_.path().toStdString(); }
    std::string file(const std::string& name) const { return path() + "/" + name; }
private:
    QTemporaryDir dir_;
};

inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v & 0xFF));
    return s;
}

// Little-endian byte builder for file fixtures.
struct Out {
    std::string b;
    Out& i16(int v) { b.push_back(char(v & 0xFF)); b.push_back(char((v >> 8) & 0xFF)); return *this; }
    Out& i32(int64_t v) { for (int k = 0; k < 4; ++k) b.push_back(char((uint64_t(v) >> (8 * k)) & 0xFF)); return *this; }
    Out& u8(int v) { b.push_back(char(v & 0xFF)); return *this; }
    Out& raw(const std::string& s) { b += s; return *this; }
    Out& s16(const std::string& s) { return i16(int(s.size())).raw(s); }
    Out& s8(const std::string& s) { return u8(int(s.size())).raw(s); }
    Out& s2(const std::string& s) { return s16(s); }
    Out& s4(const std::string& s) { return i32(int64_t(s.size())).raw(s); }
    Out& packedText(const std::string& s) { return u8(0xC0 + int(s.size())).raw(s); }
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    QFile f(QString::fromStdString(path));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// While alive, no file may grow beyond `bytes`: a full disk, as a write
// sees it (SIGXFSZ is ignored, so the write just comes back short).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        small.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }
private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

// The modal windows a test has taken in hand (WhenShown marks the one it
// acts on): the program's watch over modal windows (test_main.cpp) leaves
// them alone. Any other modal window that stays open kModalLeftOpenSeconds
// with nobody to answer it fails the test with its title and texts and is
// closed, so that a test whose dialog comes unexpected fails at once instead
// of waiting for a person.
inline std::vector<QPointer<QWidget>>& ModalsTaken() {
    static std::vector<QPointer<QWidget>> taken;
    return taken;
}
inline void ModalTake(QWidget* w) { ModalsTaken().emplace_back(w); }
inline bool ModalIsTaken(const QWidget* w) {
    for (const auto& p : ModalsTaken())
        if (p == w) return true;
    return false;
}
constexpr int kModalLeftOpenSeconds = 10;

// Closes the modal dialogs that open while it is alive (Escape, as a user
// would), and keeps the label texts of each: a test that reaches a question
// or a notice never waits for a person. Safe to outlive: its timer stops
// with it.
class ModalCloser {
public:
    struct Seen {
        QString title;
        QStringList labels;
    };
    explicit ModalCloser(int maxDialogs = 100) : state_(std::make_shared<State>()) {
        state_->left = maxDialogs;
        timer_.setInterval(5);
        auto state = state_;
        QObject::connect(&timer_, &QTimer::timeout, [state] {
            QWidget* w = QApplication::activeModalWidget();
            auto* dlg = qobject_cast<QDialog*>(w);
            if (!dlg || !dlg->isVisible() || state->left <= 0) return;
            // The wait for an outside picture is no question: it ends by itself.
            if (dlg->objectName() == QLatin1String("PictureWait")) return;
            Seen seen{dlg->windowTitle(), {}};
            for (QLabel* l : dlg->findChildren<QLabel*>())
                if (!l->text().isEmpty()) seen.labels << l->text();
            state->seen.push_back(seen);
            --state->left;
            dlg->reject();
        });
        timer_.start();
    }
    const std::vector<Seen>& seen() const { return state_->seen; }
    bool any() const { return !state_->seen.empty(); }
    // All label texts of every closed dialog, joined.
    QString text() const {
        QStringList all;
        for (const auto& s : state_->seen) all << s.labels;
        return all.join(QLatin1Char('\n'));
    }
private:
    struct State {
        std::vector<Seen> seen;
        int left = 0;
    };
    std::shared_ptr<State> state_;
    QTimer timer_;
};

// An RLE Targa of 24 bits that claims w x h pixels and is `bytes` long, its
// body runs of four pixels: far too few for the size it claims (the picture
// library's loader once worked on such a body for minutes).
inline std::string SlowTarga(int w, int h, size_t bytes) {
    Out o;
    o.u8(0).u8(0).u8(10);               // no id, no colour map, RLE colour
    o.raw(std::string(5, '\0'));        // the colour map
    o.i16(0).i16(0).i16(w).i16(h);      // origin and size
    o.u8(24).u8(0x20);                  // bits, top-down
    while (o.b.size() < bytes) o.raw(Bytes({0x83, 0x10, 0x20, 0x30}));
    o.b.resize(bytes);
    return o.b;
}

// A portable pixel map that claims w x h pixels and is `bytes` long (at
// least its header), with a command of the tests' reader of outside pictures
// in its comment (render/PictureStandIn.h: "spin", "hold", "late 300" ...):
// the program measures it as the picture its header describes, that reader
// does what the command says.
inline std::string StandInPicture(int w, int h, const std::string& command, size_t bytes = 0) {
    std::string b = "P6\n# standin:" + command + "\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    if (b.size() < bytes) b.resize(bytes, '\x40');
    return b;
}

// A timer of the window's thread that notes when it fires (milliseconds
// from its start) and runs Each each time.
struct TimerTicks {
    QElapsedTimer Clock;
    QTimer Timer;
    std::vector<qint64> At;
    std::function<void()> Each;

    explicit TimerTicks(int ms = 20) {
        Clock.start();
        Timer.setInterval(ms);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            At.push_back(Clock.elapsed());
            if (Each) Each();
        });
        Timer.start();
    }
    // Stops it; the milliseconds since its start.
    qint64 Stop() {
        Timer.stop();
        return Clock.elapsed();
    }
    // The longest time without a tick from the start to `end`.
    qint64 LongestGap(qint64 end) const {
        qint64 last = 0, gap = 0;
        for (qint64 t : At) {
            gap = std::max(gap, t - last);
            last = t;
        }
        return std::max(gap, end - last);
    }
};

// Runs a python3 script of tests/tools with arguments; its output in *out.
inline bool RunPython(const std::string& script, const std::vector<std::string>& args,
                      std::string* out = nullptr) {
    std::vector<std::string> all{std::string(TM_TEST_TOOLS) + "/" + script};
    all.insert(all.end(), args.begin(), args.end());
    const tme::ProcessResult r = tme::ProcessRun("python3", all, {}, 60000, out);
    return r.ok();
}

// The first picture that tests/tools/picture_effects_check.py prints for a
// command and its arguments: its pixels row by row as 0xRRGGBB.
inline std::vector<uint32_t> CalculatedPixels(const std::vector<std::string>& args) {
    std::string out;
    EXPECT_TRUE(RunPython("picture_effects_check.py", args, &out)) << out;
    std::istringstream is(out);
    int w = 0, h = 0;
    is >> w >> h;
    std::vector<uint32_t> v;
    std::string hex;
    while (v.size() < static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) && is >> hex)
        v.push_back(static_cast<uint32_t>(std::stoul(hex, nullptr, 16)));
    return v;
}

inline std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : bytes) {
        if (!s.empty()) s.push_back(' ');
        s.push_back(d[c >> 4]);
        s.push_back(d[c & 15]);
    }
    return s;
}

// Two byte strings are the same; else their sizes and the first byte at which
// they differ.
inline ::testing::AssertionResult SameBytes(const std::string& a, const std::string& b) {
    if (a == b) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at byte "
                                         << i;
}

// The error number a call raises as a RuntimeError, 0 when it raises none.
inline int32_t ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const tme::RuntimeError& e) {
        return e.Number;
    }
    return 0;
}

// Acts on the first visible modal form of type F once it has been shown and
// activated. The returned timer keeps watching until the test ends; a dialog
// that never comes is a failure after ten seconds.
template <typename F>
std::unique_ptr<QTimer> WhenShown(std::function<void(F&)> action) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    const auto start = std::chrono::steady_clock::now();
    QTimer* t = timer.get();
    QObject::connect(t, &QTimer::timeout, [t, action, start] {
        auto* form = qobject_cast<F*>(QApplication::activeModalWidget());
        if (form && form->isVisible()) {
            t->stop();
            ModalTake(form);
            QCoreApplication::processEvents();  // the activation runs
            action(*form);
            return;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
            t->stop();
            ADD_FAILURE() << "no dialog was shown";
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        }
    });
    t->start();
    return timer;
}

#ifdef TM_TEST_DATA
// The text against its snapshot file below the test data (name relative to
// it), line by line. With the environment variable `record` naming a path,
// the text is written there instead, to record a new snapshot.
inline ::testing::AssertionResult MatchesSnapshot(const QString& text, const std::string& name, const char* record) {
    if (const char* out = std::getenv(record)) {
        QFile f(QString::fromLocal8Bit(out));
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
            return ::testing::AssertionFailure() << "cannot write " << out;
        return ::testing::AssertionSuccess();
    }
    QFile f(QString::fromStdString(std::string(TM_TEST_DATA) + "/" + name));
    if (!f.open(QIODevice::ReadOnly)) return ::testing::AssertionFailure() << "no snapshot " << name;
    const QStringList expected = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QStringList got = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::min(got.size(), expected.size()); ++i)
        if (got[i] != expected[i])
            return ::testing::AssertionFailure() << name << " line " << i + 1 << ": got \"" << got[i].toStdString()
                                                 << "\", expected \"" << expected[i].toStdString() << "\"";
    if (got.size() != expected.size())
        return ::testing::AssertionFailure() << name << ": " << got.size() << " lines, expected " << expected.size();
    return ::testing::AssertionSuccess();
}
#endif

} // namespace tmtest
