// The decoding process of the reader of outside pictures keeps only what
// decoding needs: a decoder that tries anything else (a file, a socket, a
// process, a signal to its reader) is ended at that step; it holds
// its two descriptors alone, under no-new-privileges, a system-call filter
// and limits set for its picture; it ends with its reader, and what it forked
// ends with it. Each picture gets a fresh decoding process: a damaged file
// gives the same result after a good picture as in a fresh reader.
//
// The decoders that misbehave on purpose are the tests' reader
// (ThreadmoorPicStandIn, tests/render/PictureStandIn.h): the reader's own
// program, whose decoding step does what its picture file says.
#include <gtest/gtest.h>

#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <thread>

#include <QFile>
#include <QTest>

#include "../TestSupport.h"
#include "platform/PictureChild.h"
#include "platform/PictureChildSend.h"
#include "platform/PictureSize.h"

using namespace tme;
using namespace tmtest;

namespace {

constexpr const char* kSbxStandIn = "ThreadmoorPicStandIn";
// The picture library's number of the Targa format.
constexpr int32_t kSbxTarga = 17;

// A process as /proc shows it: its state, parent and group ('\0' when it is
// gone).
struct SbxProcess {
    char State = '\0';
    int Parent = 0;
    int Group = 0;
};

SbxProcess SbxStat(int pid) {
    SbxProcess p;
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return p;
    std::istringstream rest(stat.substr(close + 2));
    rest >> p.State >> p.Parent >> p.Group;
    return p;
}

// Gone, or ended and not yet waited for by whoever it belongs to now.
bool SbxEnded(int pid) {
    const char state = SbxStat(pid).State;
    return state == '\0' || state == 'Z' || state == 'X';
}

std::vector<int> SbxChildrenOf(int parent) {
    std::vector<int> found;
    if (DIR* d = ::opendir("/proc")) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
            const int pid = std::atoi(e->d_name);
            const SbxProcess p = SbxStat(pid);
            if (p.Parent == parent && p.State != 'Z' && p.State != '\0') found.push_back(pid);
        }
        ::closedir(d);
    }
    return found;
}

std::string SbxLink(const std::string& path) {
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// What a process holds open: the targets of its descriptors.
std::vector<std::string> SbxDescriptors(int pid) {
    std::vector<std::string> held;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') held.push_back(SbxLink(folder + "/" + e->d_name));
        ::closedir(d);
    }
    return held;
}

// A field of /proc/<pid>/status ("Seccomp:"), its value; empty when unread.
std::string SbxStatus(int pid, const std::string& field) {
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) {
            std::istringstream rest(line.substr(field.size()));
            std::string value;
            rest >> value;
            return value;
        }
    return {};
}

// True when the process waits in that system call.
bool SbxWaitsIn(int pid, long call) {
    std::istringstream now(ReadFile("/proc/" + std::to_string(pid) + "/syscall"));
    long number = -1;
    now >> number;
    return number == call && SbxStat(pid).State == 'S';
}

// The soft limit of a resource as /proc/<pid>/limits shows it: -1 for
// unlimited, -2 when it cannot be read.
int64_t SbxLimit(int pid, const std::string& name) {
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

// How a picture ended, and the colour of its first pixel when it was read.
struct SbxRun {
    PictureChildOutcome Outcome = PictureChildOutcome::NoReader;
    uint32_t Colour = 0;
};

SbxRun SbxDecode(const std::string& path, int64_t measured = 1, int32_t format = kSbxTarga) {
    PictureChildJob job;
    job.Path = path;
    job.Format = format;
    job.FormatByName = format;
    job.MaxPixels = kPictureMaxPixels;
    job.MeasuredPixels = measured;
    PictureChildPixels pixels;
    SbxRun run;
    run.Outcome = PictureChildDecode(job, pixels);
    if (run.Outcome == PictureChildOutcome::Read && pixels.Bgr()) {
        const uint8_t* p = pixels.Row(0);
        run.Colour = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    } else if (run.Outcome == PictureChildOutcome::Read && !pixels.Indexed()) {
        std::memcpy(&run.Colour, pixels.Row(0), sizeof run.Colour);
    }
    return run;
}

// A picture decoded on a thread of its own while the test looks at its
// decoding process; the test ends that process.
class SbxHeld {
public:
    SbxHeld(std::string path, int64_t measured)
        : thread_([this, path, measured] { run_ = SbxDecode(path, measured); }) {}
    ~SbxHeld() {
        if (thread_.joinable()) thread_.join();
    }
    SbxRun Ended() {
        thread_.join();
        return run_;
    }

private:
    SbxRun run_;
    std::thread thread_;
};

class PictureSandbox : public ::testing::Test {
protected:
    void SetUp() override {
        keptName_ = PictureReaderName;
        StopReader();
        PictureReaderName = kSbxStandIn;
    }
    void TearDown() override {
        StopReader();
        PictureReaderName = keptName_;
    }
    static void StopReader() {
        if (const int reader = PictureChildReaderId(); reader > 0) ::kill(reader, SIGKILL);
    }

    // A picture file that holds a command of the stand-in decoder.
    std::string Command(const std::string& text) {
        const std::string path = dir_.file("command" + std::to_string(++files_) + ".tga");
        WriteFile(path, text);
        return path;
    }

    // The stand-in reader this test started and its decoding process, once
    // both run (0 when they did not come within the time).
    static int StandInReader() {
        for (const int pid : SbxChildrenOf(::getpid()))
            if (SbxLink("/proc/" + std::to_string(pid) + "/exe").find(kSbxStandIn) != std::string::npos) return pid;
        return 0;
    }
    static bool HeldDecoder(int& reader, int& decoder) {
        reader = decoder = 0;
        const bool found = QTest::qWaitFor(
            [&] {
                reader = StandInReader();
                // Waiting in its lock: past its start and its picture's order
                // (the reader's other child waits for the next picture).
                decoder = 0;
                for (const int child : reader > 0 ? SbxChildrenOf(reader) : std::vector<int>())
                    if (SbxWaitsIn(child, SYS_futex)) decoder = child;
                return decoder > 0;
            },
            10000);
        return found;
    }

    TempDir dir_;
    int files_ = 0;
    std::string keptName_;
};

} // namespace

// Each step beyond decoding ends the decoding process at once (a call that
// failed would answer with its error instead), and nothing of it happens: no
// file made, no connection, no program run (one that is not there: a call
// that went through would fail with its own error), the reader alive, no
// memory made code; the same reader serves the next picture.
TEST_F(PictureSandbox, EveryStepBeyondDecodingEndsTheDecoder) {
    const SbxRun control = SbxDecode(Command("answer"));
    ASSERT_EQ(control.Outcome, PictureChildOutcome::Read);
    EXPECT_EQ(control.Colour, 0xFF00C0DEu);
    const int reader = PictureChildReaderId();
    ASSERT_GT(reader, 0);

    const std::string made = dir_.file("made");
    const std::string missing = dir_.file("no-such-program");
    // A listening socket of this test.
    const std::string socketPath = dir_.file("s");
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof at.sun_path);
    std::strcpy(at.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listening, 4), 0);

    for (const std::string step : {"open " + made, std::string("socket"), "connect " + socketPath,
                                   std::string("fork"), "exec " + missing,
                                   "exec32 " + missing, std::string("kill"), std::string("mapcode"),
                                   std::string("makecode")}) {
        SCOPED_TRACE(step);
        const SbxRun run = SbxDecode(Command(step));
        EXPECT_EQ(run.Outcome, PictureChildOutcome::Unreadable) << std::hex << run.Colour;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(made)));
        EXPECT_LT(::accept(listening, nullptr, nullptr), 0);
        EXPECT_EQ(PictureChildReaderId(), reader);
        EXPECT_FALSE(SbxEnded(reader));
    }
    ::close(listening);
    EXPECT_EQ(SbxDecode(Command("answer")).Colour, 0xFF00C0DEu);
    EXPECT_EQ(PictureChildReaderId(), reader);
}

// A decoding process holds the picture file and the memory file alone (the
// reader let go of both), runs under no-new-privileges and the filter, in a
// process group of its own, with no process of its own and the limits set
// for its picture's size: the address space it needs (a small picture's far
// below the reader's own ceiling), a few seconds of processor time, no core
// file; a larger picture gets more room. Ended as the program ends one it
// gave up on, it is a picture that cannot be read.
TEST_F(PictureSandbox, ADecoderHoldsItsTwoFilesUnderTheFilterAndTheLimitsOfItsPicture) {
    struct Size {
        int W, H;
    };
    int64_t lastSpace = 0;
    for (const Size s : {Size{6, 4}, Size{2000, 1500}}) {
        SCOPED_TRACE(std::to_string(s.W) + " x " + std::to_string(s.H));
        const int64_t pixels = int64_t(s.W) * s.H;
        const std::string picture = Command("hold");
        SbxHeld held(picture, pixels);
        int reader = 0, decoder = 0;
        ASSERT_TRUE(HeldDecoder(reader, decoder));

        const std::vector<std::string> files = SbxDescriptors(decoder);
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(std::count(files.begin(), files.end(), picture), 1);
        EXPECT_EQ(std::count_if(files.begin(), files.end(),
                                [](const std::string& f) { return f.rfind("/memfd:picture-rows", 0) == 0; }),
                  1);
        for (const std::string& file : SbxDescriptors(reader)) {
            EXPECT_EQ(file.find("memfd:"), std::string::npos) << file;
            EXPECT_NE(file, picture);
        }
        EXPECT_EQ(SbxStatus(decoder, "NoNewPrivs:"), "1");
        EXPECT_EQ(SbxStatus(decoder, "Seccomp:"), "2");
        EXPECT_EQ(SbxStat(decoder).Group, decoder);

        const int64_t space = SbxLimit(decoder, "Max address space");
        const int64_t needed = static_cast<int64_t>(PictureChildMemoryLimit(pixels));
        EXPECT_GE(space, needed);
        EXPECT_LT(space, needed + (256 << 20));
        EXPECT_GT(space, lastSpace);
        lastSpace = space;
        const int64_t seconds = SbxLimit(decoder, "Max cpu time");
        // The processor time the file's bytes allow.
        const int64_t bytes = static_cast<int64_t>(std::filesystem::file_size(picture));
        EXPECT_GE(seconds, PictureChildSeconds(bytes, pixels));
        EXPECT_LE(seconds, PictureChildSeconds(bytes, pixels) + 10);
        EXPECT_EQ(SbxLimit(decoder, "Max core file size"), 0);
        EXPECT_EQ(SbxLimit(decoder, "Max processes"), 0);

        ASSERT_EQ(::kill(decoder, SIGKILL), 0);
        EXPECT_EQ(held.Ended().Outcome, PictureChildOutcome::Unreadable);
        EXPECT_EQ(PictureChildReaderId(), reader);
    }
}

// A decoding process dies with its reader, even one that waits in a lock
// for ever; the next picture gets a new reader.
TEST_F(PictureSandbox, ADecoderDiesWithItsReader) {
    SbxHeld held(Command("hold"), 1);
    int reader = 0, decoder = 0;
    ASSERT_TRUE(HeldDecoder(reader, decoder));
    ASSERT_EQ(::kill(reader, SIGKILL), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return SbxEnded(decoder); }, 2000));
    EXPECT_EQ(held.Ended().Outcome, PictureChildOutcome::Unreadable);
    EXPECT_EQ(SbxDecode(Command("answer")).Colour, 0xFF00C0DEu);
    EXPECT_NE(PictureChildReaderId(), reader);
}

// A process the decoding process made (here before its filter, as nothing
// but a stand-in can) is ended with it: the reader ends its decoder's whole
// process group when the decoder ended, here by the program giving up on it.
TEST_F(PictureSandbox, WhatADecoderForkedEndsWithIt) {
    StopReader();
    ::setenv("THREADMOOR_STANDIN_SPAWN", "1", 1);
    struct Unset {
        ~Unset() { ::unsetenv("THREADMOOR_STANDIN_SPAWN"); }
    } unset;
    SbxHeld held(Command("hold"), 1);
    int reader = 0, decoder = 0;
    ASSERT_TRUE(HeldDecoder(reader, decoder));
    const std::vector<int> made = SbxChildrenOf(decoder);
    ASSERT_EQ(made.size(), 1u);
    const int child = made[0];
    struct Kill {
        int Pid;
        ~Kill() {
            if (Pid > 0) ::kill(Pid, SIGKILL);
        }
    } cleanup{child};
    EXPECT_EQ(SbxStat(child).Group, decoder);
    ASSERT_EQ(::kill(decoder, SIGKILL), 0);
    EXPECT_EQ(held.Ended().Outcome, PictureChildOutcome::Unreadable);
    EXPECT_TRUE(QTest::qWaitFor([&] { return SbxEnded(child); }, 2000));
    EXPECT_EQ(PictureChildReaderId(), reader);
}

// The same damaged Targa file (its rows cut short, a run-length body of a
// picture that claims 1000 x 1000) gives the same picture in a fresh reader,
// after a good picture of the same size, and again: no picture meets what
// another left in memory. Every picture has a decoding process of its own.
TEST_F(PictureSandbox, ADamagedPictureReadsTheSameWhateverCameBefore) {
    PictureReaderName = keptName_;
    auto targa = [](int type) {
        std::string head(18, '\0');
        head[2] = static_cast<char>(type);
        head[12] = static_cast<char>(1000 & 255);
        head[13] = static_cast<char>(1000 >> 8);
        head[14] = head[12];
        head[15] = head[13];
        head[16] = 24;
        head[17] = 0x20;
        return head;
    };
    std::string good = targa(2);
    for (int i = 0; i < 1000 * 1000; ++i) good += "\x93\xd7\x1a";
    WriteFile(dir_.file("good.tga"), good);
    // Runs of five pixels of one colour, cut after 138 bytes.
    std::string damaged = targa(10);
    while (damaged.size() < 138) damaged += "\x84\x10\x20\x30";
    damaged.resize(138);
    WriteFile(dir_.file("damaged.tga"), damaged);

    struct Picture {
        PictureChildOutcome Outcome;
        std::vector<uint32_t> Pixels;
        int Decoder;
    };
    auto read = [&](const std::string& name) {
        PictureChildJob job;
        job.Path = dir_.file(name);
        job.Format = job.FormatByName = kSbxTarga;
        job.MaxPixels = kPictureMaxPixels;
        job.MeasuredPixels = 1000 * 1000;
        Picture p{};
        {
            PictureChildPixels pixels;
            p.Outcome = PictureChildDecode(job, pixels);
            if (p.Outcome == PictureChildOutcome::Read) {
                EXPECT_FALSE(pixels.Indexed());
                for (int y = 0; y < pixels.Height(); ++y) {
                    const uint8_t* row = pixels.Row(y);
                    for (int x = 0; x < pixels.Width(); ++x) {
                        uint32_t c;
                        if (pixels.Bgr())
                            c = 0xFF000000u | uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
                        else
                            std::memcpy(&c, row + 4 * x, 4);
                        p.Pixels.push_back(c);
                    }
                }
            }
        }
        // Asked once the pixels are let go (they hold the reader).
        p.Decoder = PictureChildDecoderId();
        return p;
    };
    const Picture fresh = read("damaged.tga");
    const Picture before = read("good.tga");
    ASSERT_EQ(before.Outcome, PictureChildOutcome::Read);
    ASSERT_EQ(before.Pixels.size(), 1000u * 1000u);
    EXPECT_EQ(before.Pixels[500 * 1000 + 500], 0xFF1AD793u);
    const Picture after = read("damaged.tga");
    const Picture again = read("damaged.tga");
    EXPECT_EQ(after.Outcome, fresh.Outcome);
    EXPECT_TRUE(after.Pixels == fresh.Pixels);
    EXPECT_TRUE(again.Pixels == fresh.Pixels);
    StopReader();
    const Picture restarted = read("damaged.tga");
    EXPECT_EQ(restarted.Outcome, fresh.Outcome);
    EXPECT_TRUE(restarted.Pixels == fresh.Pixels);
    EXPECT_NE(fresh.Decoder, before.Decoder);
    EXPECT_NE(before.Decoder, after.Decoder);
    EXPECT_NE(after.Decoder, again.Decoder);
}

// A decoding process is given, whatever its reader let go before it, only
// memory the system cleared: blocks of every size hold zeros.
TEST_F(PictureSandbox, ADecoderIsGivenOnlyClearedMemory) {
    for (int round = 0; round < 2; ++round) {
        const SbxRun run = SbxDecode(Command("memory"));
        ASSERT_EQ(run.Outcome, PictureChildOutcome::Read);
        EXPECT_EQ(run.Colour, 0xFF020000u) << std::hex << run.Colour;
    }
}

// A reader whose program goes away (its end of the connection closed) while
// a picture is being decoded ends that decoding process and itself, without
// waiting for the picture or for anyone to stop it.
TEST_F(PictureSandbox, AReaderWhoseProgramLeavesEndsItsDecoderAndItself) {
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    std::string path(exe, static_cast<size_t>(n));
    path = path.substr(0, path.rfind('/') + 1) + kSbxStandIn;
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    std::string arg0 = path, arg1 = "--serve";
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t reader = 0;
    ASSERT_EQ(::posix_spawn(&reader, path.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    struct Reap {
        pid_t Pid;
        ~Reap() {
            if (Pid <= 0) return;
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, nullptr, 0);
        }
    } reap{reader};

    const std::string picture = Command("hold");
    const int file = ::open(picture.c_str(), O_RDONLY | O_CLOEXEC);
    const int memory = ::memfd_create("picture-rows", MFD_CLOEXEC);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::ftruncate(memory, 1 << 20), 0);
    picturechild::Request request{};
    request.Magic = picturechild::kRequestMagic;
    request.Format = request.FormatByName = kSbxTarga;
    request.Seconds = 5;
    request.MaxPixels = kPictureMaxPixels;
    request.MemoryBytes = PictureChildMemoryLimit(1);
    ASSERT_TRUE(picturechild::SendRequestWithFiles(ends[0], request, file, memory));
    ::close(file);
    ::close(memory);
    picturechild::Answer started{};
    ASSERT_EQ(::recv(ends[0], &started, sizeof started, MSG_WAITALL), static_cast<ssize_t>(sizeof started));
    ASSERT_EQ(started.Magic, picturechild::kStartedMagic);
    const int decoder = started.Value;
    ASSERT_GT(decoder, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SbxStatus(decoder, "Seccomp:") == "2"; }, 10000));
    ::close(ends[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SbxEnded(decoder) && SbxEnded(reader); }, 2000));
    int status = 0;
    ASSERT_EQ(::waitpid(reader, &status, 0), reader);
    reap.Pid = 0;
    EXPECT_TRUE(WIFEXITED(status));
}
