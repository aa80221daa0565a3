// MD5 digests of files and the digest stamp at the end of a file.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>

#include "TestSupport.h"
#include "core/b_FormDressing.h"
#include "core/c_Lang.h"
#include "core/c_MD5.h"
#include "platform/Ansi.h"
#include "platform/Process.h"

using namespace tme;

namespace {

// Bytes that repeat no short pattern.
std::string Noise(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    // Unsigned arithmetic wraps, so a given seed yields the same bytes on every run. The + 1 makes
    // seed 0 start from 1; a state of 0 would stay 0 through all three xor-shifts and give nothing
    // but zero bytes.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// md5sum's digest of a file, in upper case.
std::string Md5sum(const std::string& path) {
    std::string out;
    // The "--" ends the options, so a path that starts with a dash is still taken as a file name.
    const ProcessResult r = ProcessRun("md5sum", {"--", path}, {}, 60000, &out);
    // The failure text can never equal a digest, so the caller's comparison fails and prints what
    // md5sum said.
    if (!r.ok() || out.size() < 32) return "md5sum failed: " + out;
    std::string d = out.substr(0, 32);
    // FileMd5 gives upper-case digits and md5sum lower-case ones. The cast to unsigned char is
    // needed because toupper is undefined for negative values other than EOF.
    for (auto& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return d;
}

// A new QFileInfo is made for each call because one object may cache the size, and the tests ask
// again after the file has changed.
int64_t SizeOf(const std::string& path) { return QFileInfo(QString::fromStdString(path)).size(); }

} // namespace

TEST(MD5, KnownDigests) {
    const std::vector<std::pair<std::string, std::string>> rfc = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    tmtest::TempDir dir;
    for (const auto& [text, digest] : rfc) {
        EXPECT_EQ(c_MD5::Of(text), digest) << text;
        // The first text makes an empty file, which has a digest of its own; the empty string is
        // kept for files that cannot be read.
        tmtest::WriteFile(dir.file("f"), text);
        EXPECT_EQ(FileMd5(dir.file("f"), 0), digest) << text;
    }
    // Fed in uneven pieces, the context gives the same digest as in one go.
    const std::string data = Noise(1000, 3);
    c_MD5 md5;
    // The pieces run 1, 4, 13, 40, 24, 73, 26 and so on, some shorter and some longer than MD5's
    // 64-byte block. A step lies between 1 and 97, so the loop always moves on, and "at" advances
    // by the old step before the next one is worked out. The min cuts the last piece to what is
    // left.
    for (size_t at = 0, step = 1; at < data.size(); at += step, step = step * 3 % 97 + 1)
        md5.Update(data.data() + at, std::min(step, data.size() - at));
    EXPECT_EQ(md5.Finish(), c_MD5::Of(data));
}

// MD5 appends one byte and an 8-byte length, then fills to a multiple of 64. With 55 bytes that is
// 55 + 1 + 8 = 64, a single block; 56 bytes need a second one. 119 and 120 are the same edge one
// block later.
TEST(MD5, FileDigestsMatchMd5sumAroundEveryPaddingBoundary) {
    tmtest::TempDir dir;
    const std::vector<size_t> lengths = {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129,
                                         65535, 65536, 65537, 5 * 1024 * 1024 + 13};
    for (size_t n : lengths) {
        const std::string path = dir.file("data " + std::to_string(n) + ".bin");
        tmtest::WriteFile(path, Noise(n, static_cast<uint32_t>(n)));
        // Checked first because both digests would agree on a file that was written short.
        ASSERT_EQ(SizeOf(path), static_cast<int64_t>(n));
        EXPECT_EQ(FileMd5(path, 0), Md5sum(path)) << n << " bytes";
    }
}

TEST(MD5, UnreadableFilesGiveNoDigest) {
    tmtest::TempDir dir;
    EXPECT_EQ(FileMd5(dir.file("missing"), 0), "");
    EXPECT_EQ(FileMd5(dir.path(), 0), "");
    EXPECT_EQ(FileMd5("", 0), "");
}

TEST(MD5, ProgressIsShownInTheMainWindowsStatusLine) {
    tmtest::TempDir dir;
    const std::string path = dir.file("big.bin");
    const std::string data = Noise(1 << 20, 9);
    tmtest::WriteFile(path, data);
    // Two globals are changed here and put back by hand. Only EXPECT checks may stand between the
    // change and the restore: a failing ASSERT returns at once and would leave later tests with
    // the changed values.
    const int32_t interval = Md5ProgressIntervalMs;
    Md5ProgressIntervalMs = -1;  // every chance to update
    QWidget* const keptMain = MainForm;

    // Without a main window the digest is the same and nothing is shown.
    MainForm = nullptr;
    EXPECT_EQ(FileMd5(path, 0), c_MD5::Of(data));

    QMainWindow main;
    std::vector<std::string> captions;
    // The signal also comes with an empty text when a message is cleared; those are not captions
    // and are skipped.
    QObject::connect(main.statusBar(), &QStatusBar::messageChanged, [&](const QString& text) {
        if (!text.isEmpty()) captions.push_back(QStringToAnsi(text));
    });
    MainForm = &main;
    EXPECT_EQ(FileMd5(path, 0), c_MD5::Of(data));
    // Must happen before this test returns, as MainForm would otherwise point to a destroyed local
    // window.
    MainForm = keptMain;
    Md5ProgressIntervalMs = interval;

    // Without this check the loop below would pass when no caption was shown at all.
    ASSERT_FALSE(captions.empty());
    // Each caption is text 38F6 with a percentage; the percentages never fall.
    int last = 0;
    for (const auto& caption : captions) {
        int found = -1;
        // The search starts at the last percentage found, so a caption that went backwards matches
        // nothing and leaves found at -1. A repeated percentage is accepted.
        for (int p = last; p <= 100 && found < 0; ++p)
            if (caption == LangText(0x38F6, std::to_string(p))) found = p;
        ASSERT_GE(found, 0) << caption;
        last = found;
    }
}

// The second argument picks the work: 0 digests the whole file, 1 reads the digest held in the
// stamp, 2 digests the file named third and stores the result at the end of the first. The stamp
// takes 20 bytes, 4 for the marker and 16 for the digest.
TEST(MD5, StampIsWrittenReadBackAndReplaced) {
    tmtest::TempDir dir;
    const std::string source = dir.file("source.bin");
    const std::string target = dir.file("target.bin");
    tmtest::WriteFile(source, Noise(3000, 1));
    const std::string original = Noise(777, 2);
    tmtest::WriteFile(target, original);

    EXPECT_EQ(FileMd5(target, 1), "");  // no stamp yet
    const std::string digest = FileMd5(source, 0);
    // Writing returns an empty string even when it succeeds, so success shows only in the file's
    // bytes and in reading the stamp back.
    EXPECT_EQ(FileMd5(target, 2, source), "");
    const std::string stamped = tmtest::ReadFile(target);
    ASSERT_EQ(stamped.size(), original.size() + 20);
    EXPECT_EQ(stamped.substr(0, original.size()), original);
    EXPECT_EQ(stamped.substr(original.size(), 4), std::string("MD5\x1A"));
    EXPECT_EQ(FileMd5(target, 1), digest);

    // An independent reading of the layout: marker, then four groups rotated left by 5, 11, 17, 23.
    const std::string script =
        "import struct, sys, hashlib\n"
        "d = open(sys.argv[1], 'rb').read()[-20:]\n"
        "m, *g = struct.unpack('<5I', d)\n"
        "rot = [5, 11, 17, 23]\n"
        "print('%08X' % m + ''.join('%08X' % (((v >> r) | (v << (32 - r))) & 0xFFFFFFFF) for v, r in zip(g, rot)))\n"
        "print(hashlib.md5(open(sys.argv[2], 'rb').read()).hexdigest().upper())\n";
    std::string out;
    ASSERT_TRUE(ProcessRun("python3", {"-c", script, target, source}, {}, 60000, &out).ok()) << out;
    // The marker bytes "MD5" and 1A, read as a little-endian number, print as 1A35444D. Each group
    // holds eight digits of the digest as one number: 90015098 rotated left by 5 is 002A1312, and
    // rotating right by 5 gives the digits back in order.
    EXPECT_EQ(out, "1A35444D" + digest + "\n" + digest + "\n");

    // A second stamp replaces the first: the length stays.
    const std::string other = dir.file("other.bin");
    tmtest::WriteFile(other, "abc");
    FileMd5(target, 2, other);
    EXPECT_EQ(SizeOf(target), static_cast<int64_t>(original.size() + 20));
    EXPECT_EQ(FileMd5(target, 1), "900150983CD24FB0D6963F7D28E17F72");
    // The compared part takes in the 4 marker bytes, so only the 16 digest bytes may differ
    // between the two stamps.
    EXPECT_EQ(tmtest::ReadFile(target).substr(0, original.size() + 4), stamped.substr(0, original.size() + 4));

    // Stamping a file with its own digest covers the file as it was, old stamp included.
    const std::string before = FileMd5(target, 0);
    FileMd5(target, 2, target);
    EXPECT_EQ(FileMd5(target, 1), before);
    EXPECT_EQ(SizeOf(target), static_cast<int64_t>(original.size() + 20));
}

TEST(MD5, StampEdgeCases) {
    tmtest::TempDir dir;
    const std::string source = dir.file("source.bin");
    tmtest::WriteFile(source, "payload");
    const std::string digest = FileMd5(source, 0);

    // Missing files: nothing read, nothing written, nothing made.
    EXPECT_EQ(FileMd5(dir.file("missing"), 1), "");
    EXPECT_EQ(FileMd5(dir.file("missing"), 2, source), "");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.file("missing"))));
    const std::string target = dir.file("target.bin");
    tmtest::WriteFile(target, "0123456789");
    // A source that cannot be read must leave the target as it was, without even an empty stamp.
    FileMd5(target, 2, dir.file("no source"));
    EXPECT_EQ(tmtest::ReadFile(target), "0123456789");

    // Files shorter than a stamp: none to read; one is appended.
    tmtest::WriteFile(dir.file("empty"), "");
    EXPECT_EQ(FileMd5(dir.file("empty"), 1), "");
    EXPECT_EQ(FileMd5(target, 1), "");
    FileMd5(target, 2, source);
    // 10 bytes of text and 20 of stamp.
    EXPECT_EQ(SizeOf(target), 30);
    EXPECT_EQ(FileMd5(target, 1), digest);
    FileMd5(dir.file("empty"), 2, source);
    EXPECT_EQ(SizeOf(dir.file("empty")), 20);
    EXPECT_EQ(FileMd5(dir.file("empty"), 1), digest);

    // Other modes do nothing.
    const std::string stamped = tmtest::ReadFile(target);
    // The whole content is compared, so a change that keeps the length would show too.
    for (int16_t mode : {int16_t{3}, int16_t{5}, int16_t{-1}}) {
        EXPECT_EQ(FileMd5(target, mode, source), "");
        EXPECT_EQ(tmtest::ReadFile(target), stamped);
    }
}
