#include <gtest/gtest.h>

#include <QDir>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <unistd.h>

#include <QThread>

#include "TestSupport.h"
#include "platform/Ansi.h"
#include "platform/Color.h"
#include "platform/FileLayer.h"
#include "platform/Folders.h"
#include "platform/Numeric.h"
#include "platform/Process.h"
#include "platform/RegistryStore.h"
#include "platform/SafeFile.h"

using namespace tme;

TEST(Ansi, EveryByteRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    EXPECT_EQ(QStringToAnsi(AnsiToQString(all)), all);
}

TEST(Ansi, MapsTheWindows1252Block) {
    EXPECT_EQ(AnsiToQString("\x80"), QString(QChar(0x20AC)));
    EXPECT_EQ(AnsiToQString("\x9F"), QString(QChar(0x0178)));
    EXPECT_EQ(AnsiToQString("\xE9"), QString(QChar(0x00E9)));
    EXPECT_EQ(QStringToAnsi(QString::fromUtf8("€é")), std::string("\x80\xE9"));
    EXPECT_EQ(QStringToAnsi(QString::fromUtf8("ж")), "?");
}

TEST(Numeric, RoundsHalfToEvenAndChecksNarrowing) {
    struct Case { double in; int32_t out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}};
    for (const auto& c : cases) EXPECT_EQ(CLng(c.in), c.out) << c.in;
    EXPECT_EQ(CInt(32767.4), 32767);
    EXPECT_EQ(CInt(32766.5), 32766);
    EXPECT_THROW(CInt(32767.5), RuntimeError);  // rounds to the even 32768
}

TEST(Numeric, OverflowIsAnError) {
    EXPECT_THROW(CInt(32767.6), RuntimeError);
    EXPECT_THROW(CInt(-32768.6), RuntimeError);
    EXPECT_EQ(CInt(-32768.4), -32768);
    EXPECT_THROW(CLng(2147483648.0), RuntimeError);
    EXPECT_THROW(CLng(std::nan("")), RuntimeError);
    EXPECT_THROW(Narrow16(40000), RuntimeError);
    EXPECT_EQ(Narrow32(-2147483648LL), INT32_MIN);
    EXPECT_THROW(CheckedAdd<int16_t>(32767, 1), RuntimeError);
    EXPECT_THROW(CheckedMul<int32_t>(65536, 65536), RuntimeError);
    EXPECT_EQ(VbInt(-2.5), -3);
    EXPECT_EQ(IntDiv(7.5, 2), 4);   // 7.5 rounds to 8, then 8 \ 2
    EXPECT_EQ(IntDiv(-7, 2), -3);
    EXPECT_THROW(IntDiv(1, 0.4), RuntimeError);
}

TEST(ColorType, ChannelsAndPixelConversions) {
    const Color c = RGB(0x12, 0x34, 0x56);
    EXPECT_EQ(c.value, 0x00563412u);
    EXPECT_EQ(c.Red(), 0x12);
    EXPECT_EQ(c.Blue(), 0x56);
    EXPECT_EQ(ColorToQRgb(c), 0xFF123456u);
    EXPECT_EQ(ColorFromQRgb(0x80ABCDEFu), RGB(0xAB, 0xCD, 0xEF));
    EXPECT_EQ(Color::FromLong(-1).value, 0xFFFFFFFFu);
}

TEST(FileLayer, ReadsPastTheEndAsZerosAndTracksPositions) {
    tmtest::TempDir dir;
    const std::string p = dir.file("a.bin");
    tmtest::WriteFile(p, tmtest::Bytes({0x01, 0x02, 0x03}));
    const int16_t fn = FreeFile();
    FileOpen(fn, p, FileMode::Binary, FileAccess::Read);
    FileGuard g(fn);
    EXPECT_EQ(FileLOF(fn), 3);
    EXPECT_EQ(FileSeekPos(fn), 1);
    EXPECT_EQ(FileGetInt16(fn), 0x0201);
    EXPECT_EQ(FileLoc(fn), 2);
    EXPECT_EQ(FileGetInt32(fn), 3);  // 03 then three missing bytes
    EXPECT_EQ(FileSeekPos(fn), 7);
    EXPECT_TRUE(FileEOF(fn));
    FileSeek(fn, 2);
    EXPECT_EQ(FileGetByte(fn), 2);
    EXPECT_THROW(FilePutByte(fn, 1), RuntimeError);
}

TEST(FileLayer, WritesLittleEndianAndMixesReadsWithWrites) {
    tmtest::TempDir dir;
    const std::string p = dir.file("b.bin");
    const int16_t fn = FreeFile();
    FileOpen(fn, p, FileMode::Binary);
    FilePutInt16(fn, -2);
    FilePutInt32(fn, 0x01020304);
    FilePutSingle(fn, 1.5f);
    FileSeek(fn, 1);
    EXPECT_EQ(FileGetInt16(fn), -2);
    FilePutByte(fn, 0xAA);  // overwrite the low byte of the 32-bit value
    EXPECT_EQ(FileGetByte(fn), 0x03);
    FileSeek(fn, 12);
    FilePutByte(fn, 7);     // beyond the end: the gap fills with zeros
    FileClose(fn);
    EXPECT_EQ(tmtest::Hex(tmtest::ReadFile(p)),
              "FE FF AA 03 02 01 00 00 C0 3F 00 07");
}

TEST(FileLayer, ErrorsCarryTheirCodes) {
    tmtest::TempDir dir;
    try {
        FileOpen(1, dir.file("missing"), FileMode::Input);
        FAIL();
    } catch (const RuntimeError& e) { EXPECT_EQ(e.Number, ErrFileNotFound); }
    try {
        FileGetByte(200);
        FAIL();
    } catch (const RuntimeError& e) { EXPECT_EQ(e.Number, ErrBadFileNumber); }
    FileOpen(3, dir.file("x"), FileMode::Output);
    try {
        FileOpen(3, dir.file("y"), FileMode::Output);
        FAIL();
    } catch (const RuntimeError& e) { EXPECT_EQ(e.Number, ErrFileAlreadyOpen); }
    EXPECT_EQ(FreeFile(), 1);
    FileClose(3);
    EXPECT_THROW(FileOpen(4, dir.path(), FileMode::Binary), RuntimeError);
}

TEST(Folders, PrivateTempFolderIsOwnedAndClosed) {
    const std::string t = PrivateTempFolder();
    ASSERT_FALSE(t.empty());
    struct stat st {};
    ASSERT_EQ(::lstat(t.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Temp), t);
    EXPECT_NE(t.back(), '/');
}

TEST(Folders, PrivateTempFolderRefusesASymlink) {
    tmtest::TempDir dir, target;
    SetPrivateTempRoot(dir.path());
    const std::string link = dir.path() + "/ThreadmoorEdt-" + std::to_string(::getuid());
    ASSERT_EQ(::symlink(target.path().c_str(), link.c_str()), 0);
    // The link is never followed: the folder is made elsewhere, and nothing
    // lands where the link points.
    const std::string own = PrivateTempFolder();
    EXPECT_FALSE(own.empty());
    EXPECT_NE(own.rfind(link, 0), 0u) << own;
    EXPECT_TRUE(QDir(QString::fromStdString(target.path())).isEmpty());
    SetPrivateTempRoot(dir.path() + "/fresh");
    EXPECT_EQ(PrivateTempFolder().rfind(dir.path() + "/fresh/", 0), 0u);
}

TEST(Folders, FolderEmptyRemovesLinksWithoutFollowing) {
    tmtest::TempDir dir, outside;
    tmtest::WriteFile(outside.file("keep.txt"), "keep");
    tmtest::WriteFile(dir.file("a.tmp"), "x");
    QDir().mkpath(QString::fromStdString(dir.file("sub/deeper")));
    tmtest::WriteFile(dir.file("sub/deeper/b.tmp"), "y");
    ASSERT_EQ(::symlink(outside.path().c_str(), dir.file("link").c_str()), 0);
    EXPECT_TRUE(FolderEmpty(dir.path()));
    EXPECT_TRUE(QDir(QString::fromStdString(dir.path())).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_EQ(tmtest::ReadFile(outside.file("keep.txt")), "keep");
}

TEST(Process, RunsWithArgumentsAndReportsExitStatus) {
    std::string out;
    ProcessResult r = ProcessRun("sh", {"-c", "printf '%s' \"$1\"; exit 3", "sh", "a b;rm -rf x"}, {}, 10000, &out);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(out, "a b;rm -rf x");  // one argument, never split or interpreted
    EXPECT_FALSE(ProcessRun("no-such-program-here", {}).started);
    r = ProcessRun("sleep", {"5"}, {}, 100);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.finished);
}

// True when the process is gone (or only waits to be reaped).
bool ProcessGone(pid_t pid) {
    if (::kill(pid, 0) != 0) return true;
    const std::string stat = tmtest::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// The time limit stops what the program started as well: a shell's
// background sleep goes with it.
TEST(Process, TheTimeLimitStopsTheProgramsChildrenToo) {
    tmtest::TempDir dir;
    const std::string pidFile = dir.file("child.pid");
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = ProcessRun("sh", {"-c", "sleep 30 & echo $! > \"$1\"; wait", "sh", pidFile}, {}, 400);
    EXPECT_TRUE(r.timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    const pid_t child = static_cast<pid_t>(std::stol("0" + tmtest::ReadFile(pidFile)));
    ASSERT_GT(child, 0);
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = ProcessGone(child);
        if (!gone) QThread::msleep(20);
    }
    EXPECT_TRUE(gone) << "pid " << child;
    if (!gone) ::kill(child, SIGKILL);
}

TEST(RegistryStore, ValuesRoundTripAndCaseIsIgnored) {
    tmtest::TempDir dir;
    SetRegistryStorePath(dir.file("reg.ini"));
    RegValue v;
    v.text = std::string("C:\\x\\\xE9=;\"[]\n", 12);
    EXPECT_EQ(RegistryWrite("HKLM", "Software\\ThreadmoorEdt", "InstDir", v), kRegOk);
    RegValue back;
    EXPECT_EQ(RegistryRead("hklm", "SOFTWARE\\threadmooredt", "instdir", back), kRegOk);
    EXPECT_EQ(back.text, v.text);
    v.text.clear();
    RegistryWrite("HKLM", "Software\\ThreadmoorEdt", "Empty", v);
    EXPECT_EQ(RegistryRead("HKLM", "Software\\ThreadmoorEdt", "Empty", back), kRegOk);
    EXPECT_EQ(back.text, "");
    RegValue d{RegType::Dword, {}, -123456};
    RegistryWrite("HKCU", "A\\B", "Counter", d);
    EXPECT_EQ(RegistryRead("HKCU", "A\\B", "Counter", back), kRegOk);
    EXPECT_EQ(back.type, RegType::Dword);
    EXPECT_EQ(back.number, -123456);
    EXPECT_EQ(RegistryRead("HKCU", "A\\B", "Nothing", back), kRegNotFound);
    EXPECT_EQ(RegistryDelete("HKCU", "A\\B", "Counter"), kRegOk);
    EXPECT_EQ(RegistryDelete("HKCU", "A\\B", "Counter"), kRegNotFound);
    SetRegistryStorePath({});
}

TEST(SafeFile, ShortWriteKeepsTheOldFileAndLeavesNoTemporary) {
    tmtest::TempDir dir;
    const std::string p = dir.file("target.bin");
    tmtest::WriteFile(p, "old");
    {
        tmtest::FileSizeLimit limit(16);
        ASSERT_TRUE(limit.ok());
        SafeFileWriter w(p);
        ASSERT_EQ(w.Open(), 0);
        EXPECT_TRUE(w.Write(std::string(10, 'a')));   // fits
        EXPECT_FALSE(w.Write(std::string(10, 'b')));  // crosses the limit
        EXPECT_FALSE(w.Commit());
    }
    EXPECT_EQ(tmtest::ReadFile(p), "old");
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_EQ(ReplaceFileContents(p, "new"), 0);
    EXPECT_EQ(tmtest::ReadFile(p), "new");
    EXPECT_NE(ReplaceFileContents(dir.file("no/such/folder/x"), "x"), 0);
}

TEST(Process, StartsWithoutWaiting) {
    tmtest::TempDir dir;
    const std::string mark = dir.file("started");
    EXPECT_TRUE(ProcessStart("touch", {"--", mark}));
    for (int i = 0; i < 200 && !QFile::exists(QString::fromStdString(mark)); ++i) QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(mark)));
    EXPECT_FALSE(ProcessStart("no-such-program-here", {}));
}
