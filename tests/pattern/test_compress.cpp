// Compressed pattern files: the wrapper layout checked with 7zz itself, round
// trips with and without the archive password, files read directly, stale
// working files, a damaged archive, a missing or failing archiver (which only
// files with the archive password need).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TestSupport.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/b_Compress.h"
#include "platform/Process.h"

using namespace tme;
using tmtest::ReadFile;
using tmtest::WriteFile;

namespace {

bool Exists(const std::string& p) { return QFileInfo::exists(QString::fromStdString(p)) || QFileInfo(QString::fromStdString(p)).isSymLink(); }

// An uncompressed pattern file as the content writer makes it: the header
// text, a version and content bytes of every value.
std::string PatternBytes(int32_t version = 10047, int repeat = 40) {
    std::string s = "Threadmoor editor";
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((version >> (8 * i)) & 0xFF));
    for (int r = 0; r < repeat; ++r)
        for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
    s += "end of pattern";
    return s;
}

class Compress : public ::testing::Test {
protected:
    void SetUp() override {
        savedTemp_ = FolderTemp;
        savedEncrypt_ = CfgEncrypt;
        savedPassword_ = CfgArchivePassword;
        savedProgram_ = ArchiverProgram;
        const char* p = std::getenv("PATH");
        savedPath_ = p ? p : "";
        // A temporary folder whose name holds blanks.
        tempFolder_ = dir_.file("my temp folder");
        QDir().mkpath(QString::fromStdString(tempFolder_));
        FolderTemp = tempFolder_;
        QDir().mkpath(QString::fromStdString(dir_.file("Designs")));
        CfgEncrypt = 0;
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        FolderTemp = savedTemp_;
        CfgEncrypt = savedEncrypt_;
        CfgArchivePassword = savedPassword_;
        ArchiverProgram = savedProgram_;
    }

    std::string Design(const std::string& name) const { return dir_.file("Designs/" + name); }
    std::string Work(const std::string& name) const { return tempFolder_ + "/" + name; }
    bool NoWorkFiles() const { return !Exists(Work("Content.tmp")) && !Exists(Work("Compress.tmp")); }

    // The archive behind the header, as a file of its own for 7zz.
    std::string ArchiveOf(const std::string& path) const {
        const std::string a = dir_.file("check.7z");
        WriteFile(a, ReadFile(path).substr(31));
        return a;
    }
    static bool SevenZip(const std::vector<std::string>& args, std::string* out = nullptr) {
        return ProcessRun("7zz", args, {}, 60000, out).ok();
    }

    tmtest::TempDir dir_;
    std::string tempFolder_;
    std::string savedTemp_, savedPassword_, savedProgram_, savedPath_;
    int16_t savedEncrypt_ = 0;
};

} // namespace

TEST_F(Compress, SaveWritesTheHeaderAndAnArchiveThat7zzAccepts) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "7zz is not installed";
    const std::string path = Design("rose.kxpat");
    const std::string original = PatternBytes(10031);
    WriteFile(path, original);

    ASSERT_EQ(PatternCompressSave(path), kCompressOk) << CompressDetail;
    EXPECT_EQ(CompressStatus, kCompressOk);
    EXPECT_TRUE(NoWorkFiles());

    const std::string packed = ReadFile(path);
    ASSERT_GT(packed.size(), 31u);
    // Header text, version 10047 whatever the content's own version, mark.
    EXPECT_EQ(tmtest::Hex(packed.substr(0, 31)),
              tmtest::Hex(std::string("Threadmoor editor") + tmtest::Bytes({0x3F, 0x27, 0, 0}) + "COMPRESSED"));
    EXPECT_LT(packed.size(), original.size());

    // 7zz on its own: a sound 7z archive with the one member Content.tmp, no password.
    const std::string archive = ArchiveOf(path);
    EXPECT_TRUE(SevenZip({"t", archive}));
    std::string listing;
    ASSERT_TRUE(SevenZip({"l", "-slt", archive}, &listing));
    EXPECT_NE(listing.find("Path = Content.tmp"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Path = ", listing.find("Path = Content.tmp") + 1), std::string::npos) << listing;
    EXPECT_NE(listing.find("Encrypted = -"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Size = " + std::to_string(original.size())), std::string::npos) << listing;
    // And the member unpacked by 7zz is the original file.
    const std::string out = dir_.file("out");
    ASSERT_TRUE(SevenZip({"e", "-o" + out, "-y", archive}));
    EXPECT_EQ(ReadFile(out + "/Content.tmp"), original);
}

TEST_F(Compress, RoundTripWithAndWithoutThePassword) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "7zz is not installed";
    for (int16_t encrypt : {int16_t{0}, int16_t{-1}}) {
        SCOPED_TRACE(encrypt ? "encrypted" : "plain");
        CfgEncrypt = encrypt;
        const std::string path = Design("round.kxpat");
        const std::string original = PatternBytes();
        WriteFile(path, original);
        ASSERT_EQ(PatternCompressSave(path), kCompressOk) << CompressDetail;

        std::string listing;
        const std::string archive = ArchiveOf(path);
        if (encrypt) {
            // Only the archive password opens it.
            EXPECT_FALSE(SevenZip({"t", "-pnot-the-password", archive}));
            EXPECT_TRUE(SevenZip({"t", "-p" + CfgArchivePassword, archive}));
            ASSERT_TRUE(SevenZip({"l", "-slt", "-p" + CfgArchivePassword, archive}, &listing));
            EXPECT_NE(listing.find("Encrypted = +"), std::string::npos);
        } else {
            EXPECT_TRUE(SevenZip({"t", archive}));
        }

        // Reading always offers the password; a plain archive ignores it.
        const std::string content = PatternCompressLoad(path);
        ASSERT_EQ(content, Work("Content.tmp")) << CompressDetail;
        EXPECT_EQ(CompressStatus, kCompressOk);
        EXPECT_EQ(ReadFile(content), original);
        EXPECT_FALSE(Exists(Work("Compress.tmp")));
        ContentTmpKill();
        EXPECT_TRUE(NoWorkFiles());
    }
}

// Both packers write Deflate, which unpacks quickly; archives packed with
// LZMA2 (7z's default, and what earlier versions wrote) still read.
TEST_F(Compress, BothPackersWriteDeflateAndLzma2ArchivesStillRead) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "7zz is not installed";
    // Enough content that the archiver does not fall back to storing it.
    const std::string original = PatternBytes(10047, 400);
    const auto method = [&](const std::string& path, const std::string& password) {
        std::string listing;
        const std::string archive = ArchiveOf(path);
        EXPECT_TRUE(SevenZip({"t", "-p" + password, archive}));
        if (!SevenZip({"l", "-slt", "-p" + password, archive}, &listing)) return std::string("no listing");
        const size_t at = listing.find("Method = ", listing.find("Path = Content.tmp"));
        return at == std::string::npos ? listing : listing.substr(at + 9, listing.find('\n', at) - at - 9);
    };
    for (int16_t encrypt : {int16_t{0}, int16_t{-1}}) {
        CfgEncrypt = encrypt;
        const std::string path = Design("deflate" + std::to_string(encrypt) + ".kxpat");
        WriteFile(path, original);
        ASSERT_EQ(PatternCompressSave(path), kCompressOk) << CompressDetail;
        const std::string m = method(path, encrypt ? CfgArchivePassword : std::string());
        EXPECT_EQ(m.substr(0, 7), "Deflate") << m;
        if (encrypt) EXPECT_NE(m.find("7zAES"), std::string::npos) << m;
    }
    CfgEncrypt = 0;
    // The program's own packer, with no archiver on the search path.
    const std::string own = Design("own.kxpat");
    WriteFile(own, original);
    setenv("PATH", "", 1);
    ASSERT_EQ(PatternCompressSave(own), kCompressOk) << CompressDetail;
    setenv("PATH", savedPath_.c_str(), 1);
    EXPECT_EQ(method(own, {}).substr(0, 7), "Deflate");

    // LZMA2 archives by 7zz at its default and its fast level, read in the
    // program with no archiver needed.
    WriteFile(dir_.file("Content.tmp"), original);
    for (const std::string level : {"-mx5", "-mx1"}) {
        SCOPED_TRACE(level);
        const std::string a = dir_.file("lzma2" + level + ".7z");
        ASSERT_TRUE(SevenZip({"a", "-t7z", "-m0=LZMA2", level, a, dir_.file("Content.tmp")}));
        const std::string path = Design("lzma2" + level + ".kxpat");
        WriteFile(path, CompressWrap(ReadFile(a)));
        EXPECT_NE(method(path, {}).find("LZMA2"), std::string::npos);
        setenv("PATH", "", 1);
        std::string content;
        EXPECT_TRUE(PatternContentRead(path, content)) << CompressDetail;
        setenv("PATH", savedPath_.c_str(), 1);
        EXPECT_EQ(content, original);
    }
}

TEST_F(Compress, AnotherPasswordCannotReadAnEncryptedFile) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "7zz is not installed";
    CfgEncrypt = -1;
    const std::string path = Design("secret.kxpat");
    WriteFile(path, PatternBytes());
    ASSERT_EQ(PatternCompressSave(path), kCompressOk) << CompressDetail;

    // An older content left behind must not be taken for this file's.
    WriteFile(Work("Content.tmp"), "another pattern");
    for (const std::string pw : {"another password", ""}) {
        CfgArchivePassword = pw;
        EXPECT_EQ(PatternCompressLoad(path), "");
        EXPECT_EQ(CompressStatus, kCompressArchiverFailed);
        EXPECT_NE(CompressDetail.find("7zz"), std::string::npos) << CompressDetail;
        EXPECT_TRUE(NoWorkFiles());
    }
}

TEST_F(Compress, FilesWithoutTheMarkAreReadDirectly) {
    // No archiver is needed for them.
    setenv("PATH", "", 1);
    const std::string version = tmtest::Bytes({0x3F, 0x27, 0, 0});
    const std::vector<std::string> cases = {
        PatternBytes(),                                           // an older uncompressed file
        "Threadmoor editor" + version + "compressed" + "xyz",     // the mark in another case
        "Threadmoor editor" + version + "xCOMPRESSED" + "xyz",    // the mark one byte late
        "Threadmoor editor" + version + "COMPRESSE",              // 30 bytes: too short for the mark
        "",                                                       // empty
    };
    int n = 0;
    for (const auto& bytes : cases) {
        const std::string path = Design("plain" + std::to_string(++n) + ".kxpat");
        WriteFile(path, bytes);
        WriteFile(Work("Content.tmp"), "left by an earlier open");
        EXPECT_EQ(PatternCompressLoad(path), path);
        EXPECT_EQ(CompressStatus, kCompressOk);
        // Nothing is unpacked, so nothing is touched.
        EXPECT_EQ(ReadFile(Work("Content.tmp")), "left by an earlier open");
        EXPECT_FALSE(Exists(Work("Compress.tmp")));
        EXPECT_EQ(ReadFile(path), bytes);
    }
}

TEST_F(Compress, TheMarkDecidesNotTheHeaderText) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "7zz is not installed";
    const std::string path = Design("foreign.kxpat");
    const std::string original = PatternBytes();
    WriteFile(path, original);
    ASSERT_EQ(PatternCompressSave(path), kCompressOk) << CompressDetail;
    std::string bytes = ReadFile(path);
    bytes.replace(0, 17, "Some other header");
    bytes.replace(17, 4, "\x01\x02\x03\x04");
    WriteFile(path, bytes);
    const std::string content = PatternCompressLoad(path);
    ASSERT_EQ(content, Work("Content.tmp")) << CompressDetail;
    EXPECT_EQ(ReadFile(content), original);
    ContentTmpKill();
}

TEST_F(Compress, ATruncatedOrForeignArchiveGivesNoContent) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "7zz is not installed";
    const std::string path = Design("damaged.kxpat");
    WriteFile(path, PatternBytes(10047, 200));
    ASSERT_EQ(PatternCompressSave(path), kCompressOk) << CompressDetail;
    const std::string whole = ReadFile(path);

    const std::string header = whole.substr(0, 31);
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"cut in the middle", whole.substr(0, whole.size() / 2)},
        {"cut before the end", whole.substr(0, whole.size() - 10)},
        {"header only", header},
        {"not an archive", header + std::string(500, 'x')},
    };
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        WriteFile(path, bytes);
        WriteFile(Work("Content.tmp"), "another pattern");
        EXPECT_EQ(PatternCompressLoad(path), "");
        EXPECT_EQ(CompressStatus, kCompressArchiverFailed);
        EXPECT_TRUE(NoWorkFiles());
    }

    // An archive of another kind (zip) holding a Content.tmp is refused too.
    const std::string member = dir_.file("Content.tmp");
    WriteFile(member, "zip content");
    const std::string zip = dir_.file("other.zip");
    ASSERT_TRUE(SevenZip({"a", "-tzip", zip, member}));
    WriteFile(path, header + ReadFile(zip));
    EXPECT_EQ(PatternCompressLoad(path), "");
    EXPECT_EQ(CompressStatus, kCompressArchiverFailed);
    EXPECT_TRUE(NoWorkFiles());

    // A 7z archive without the member gives no content either.
    const std::string other = dir_.file("Other.txt");
    WriteFile(other, "not the content");
    const std::string noMember = dir_.file("nomember.7z");
    ASSERT_TRUE(SevenZip({"a", "-t7z", noMember, other}));
    WriteFile(path, header + ReadFile(noMember));
    EXPECT_EQ(PatternCompressLoad(path), "");
    EXPECT_EQ(CompressStatus, kCompressArchiverFailed);
    EXPECT_TRUE(NoWorkFiles());
}

// An archive whose first member is a good Content.tmp but which holds more
// (a second file beside it, or only a Content.tmp inside a folder) is
// refused as a whole, with and without the archive password: nothing of it
// is taken and nothing lands in the temporary folder.
TEST_F(Compress, AnArchiveHoldingMoreThanItsOneMemberIsRefused) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "7zz is not installed";
    CfgArchivePassword = "secret";
    const std::string craft = dir_.file("craft");
    QDir().mkpath(QString::fromStdString(craft + "/sub"));
    WriteFile(craft + "/Content.tmp", PatternBytes());
    WriteFile(craft + "/MyLogo1.bmp", "PLANTED LOGO");
    WriteFile(craft + "/sub/Content.tmp", PatternBytes());
    const std::string path = Design("crafted.kxpat");
    struct Case {
        const char* what;
        std::vector<std::string> members;
    };
    const Case cases[] = {{"a second member", {"Content.tmp", "MyLogo1.bmp"}},
                          {"the member in a folder", {"sub/Content.tmp"}}};
    for (const Case& c : cases) {
        for (const std::string password : {std::string(), std::string("secret")}) {
            SCOPED_TRACE(std::string(c.what) + (password.empty() ? ", plain" : ", with the password"));
            const std::string archive = dir_.file("crafted.7z");
            QFile::remove(QString::fromStdString(archive));
            std::vector<std::string> args{"a", "-t7z", "-bd", "-y"};
            if (!password.empty()) args.push_back("-p" + password);
            args.push_back("--");
            args.push_back(archive);
            args.insert(args.end(), c.members.begin(), c.members.end());
            ASSERT_TRUE(ProcessRun("7zz", args, craft, 60000, nullptr).ok());
            WriteFile(path, CompressWrap(ReadFile(archive)));
            std::string content = "untouched";
            EXPECT_FALSE(PatternContentRead(path, content));
            EXPECT_NE(CompressStatus, kCompressOk);
            EXPECT_TRUE(content.empty() || content == "untouched");
            EXPECT_EQ(PatternCompressLoad(path), "");
            EXPECT_TRUE(NoWorkFiles());
            EXPECT_FALSE(Exists(Work("MyLogo1.bmp")));
            EXPECT_TRUE(QDir(QString::fromStdString(tempFolder_)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
        }
    }
}

TEST_F(Compress, AStaleArchiveIsNotAddedTo) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "7zz is not installed";
    // An archive left behind with another member.
    const std::string stray = dir_.file("Stray.txt");
    WriteFile(stray, "left over");
    ASSERT_TRUE(SevenZip({"a", "-t7z", Work("Compress.tmp"), stray}));

    const std::string path = Design("fresh.kxpat");
    WriteFile(path, PatternBytes());
    ASSERT_EQ(PatternCompressSave(path), kCompressOk) << CompressDetail;
    std::string listing;
    ASSERT_TRUE(SevenZip({"l", "-slt", ArchiveOf(path)}, &listing));
    EXPECT_EQ(listing.find("Stray.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Path = Content.tmp"), std::string::npos) << listing;
}

TEST_F(Compress, WithoutThePasswordNoArchiverIsNeededWithItAMissingOneIsAClearError) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "7zz is not installed";
    // A compressed file with the password, made while the archiver is there.
    CfgEncrypt = -1;
    const std::string packedPath = Design("packed.kxpat");
    WriteFile(packedPath, PatternBytes());
    ASSERT_EQ(PatternCompressSave(packedPath), kCompressOk) << CompressDetail;
    const std::string packed = ReadFile(packedPath);

    setenv("PATH", "", 1);
    // Without the password the program packs and reads on its own.
    CfgEncrypt = 0;
    const std::string plain = Design("plain.kxpat");
    const std::string original = PatternBytes();
    WriteFile(plain, original);
    ASSERT_EQ(PatternCompressSave(plain), kCompressOk) << CompressDetail;
    const std::string content = PatternCompressLoad(plain);
    ASSERT_EQ(content, Work("Content.tmp")) << CompressDetail;
    EXPECT_EQ(ReadFile(content), original);
    ContentTmpKill();

    // With it, the archiver is missed, clearly, and nothing is lost.
    CfgEncrypt = -1;
    const std::string path = Design("unpacked.kxpat");
    WriteFile(path, original);
    EXPECT_EQ(PatternCompressSave(path), kCompressNoArchiver);
    EXPECT_EQ(CompressStatus, kCompressNoArchiver);
    EXPECT_NE(CompressDetail.find("7zz"), std::string::npos) << CompressDetail;
    EXPECT_EQ(ReadFile(path), original);      // the saved pattern is still whole
    EXPECT_EQ(PatternCompressLoad(path), path);  // and reads directly
    EXPECT_TRUE(NoWorkFiles());

    WriteFile(Work("Content.tmp"), "another pattern");
    EXPECT_EQ(PatternCompressLoad(packedPath), "");
    EXPECT_EQ(CompressStatus, kCompressNoArchiver);
    EXPECT_EQ(ReadFile(packedPath), packed);
    EXPECT_TRUE(NoWorkFiles());
}

TEST_F(Compress, AFailingArchiverLeavesTheSavedFileWhole) {
    // An "archiver" that fails, and one that succeeds without making an archive.
    const std::string bin = dir_.file("bin");
    QDir().mkpath(QString::fromStdString(bin));
    for (const auto& [name, script] : std::vector<std::pair<std::string, std::string>>{
             {"fails", "#!/bin/sh\necho 'ERROR: something went wrong' >&2\nexit 2\n"},
             {"silent", "#!/bin/sh\nexit 0\n"}}) {
        const std::string exe = bin + "/" + name;
        WriteFile(exe, script);
        QFile::setPermissions(QString::fromStdString(exe), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    setenv("PATH", bin.c_str(), 1);
    const std::string path = Design("kept.kxpat");
    const std::string original = PatternBytes();
    WriteFile(path, original);
    // The archiver packs the files with the archive password.
    CfgEncrypt = -1;

    ArchiverProgram = "fails";
    EXPECT_EQ(PatternCompressSave(path), kCompressArchiverFailed);
    EXPECT_NE(CompressDetail.find("exit status 2"), std::string::npos) << CompressDetail;
    EXPECT_NE(CompressDetail.find("something went wrong"), std::string::npos) << CompressDetail;
    EXPECT_EQ(ReadFile(path), original);
    EXPECT_TRUE(NoWorkFiles());

    ArchiverProgram = "silent";
    EXPECT_EQ(PatternCompressSave(path), kCompressArchiverFailed);
    EXPECT_EQ(ReadFile(path), original);
    EXPECT_TRUE(NoWorkFiles());
}

TEST_F(Compress, AFileAlreadyCompressedIsLeftAsItIs) {
    if (FindProgram("7zz").empty()) GTEST_SKIP() << "7zz is not installed";
    const std::string path = Design("twice.kxpat");
    const std::string original = PatternBytes();
    WriteFile(path, original);
    ASSERT_EQ(PatternCompressSave(path), kCompressOk);
    const std::string once = ReadFile(path);
    ASSERT_EQ(PatternCompressSave(path), kCompressOk);
    EXPECT_EQ(ReadFile(path), once);
    const std::string content = PatternCompressLoad(path);
    ASSERT_FALSE(content.empty()) << CompressDetail;
    EXPECT_EQ(ReadFile(content), original);
    ContentTmpKill();
}

TEST_F(Compress, MissingFilesAndTheContentKill) {
    EXPECT_EQ(PatternCompressLoad(Design("missing.kxpat")), "");
    EXPECT_EQ(CompressStatus, kCompressFileError);
    EXPECT_EQ(PatternCompressSave(Design("missing.kxpat")), kCompressFileError);
    EXPECT_TRUE(NoWorkFiles());

    // Nothing there: nothing happens.
    ContentTmpKill();
    EXPECT_TRUE(NoWorkFiles());
    WriteFile(Work("Content.tmp"), "x");
    ContentTmpKill();
    EXPECT_FALSE(Exists(Work("Content.tmp")));

    // A link in its place is removed, its target kept.
    const std::string target = dir_.file("target.txt");
    WriteFile(target, "keep me");
    ASSERT_TRUE(QFile::link(QString::fromStdString(target), QString::fromStdString(Work("Content.tmp"))));
    ContentTmpKill();
    EXPECT_FALSE(Exists(Work("Content.tmp")));
    EXPECT_EQ(ReadFile(target), "keep me");
}

TEST_F(Compress, ThePasswordNeverStandsOnTheCommandLine) {
    const std::string real = FindProgram("7zz");
    if (real.empty()) GTEST_SKIP() << "7zz is not installed";
    // An archiver that notes its arguments, then lets the real one work.
    const std::string bin = dir_.file("bin");
    QDir().mkpath(QString::fromStdString(bin));
    const std::string argsFile = dir_.file("args.txt");
    const std::string exe = bin + "/noting7z";
    WriteFile(exe, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + argsFile + "'\nexec '" + real + "' \"$@\"\n");
    QFile::setPermissions(QString::fromStdString(exe), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
    ArchiverProgram = "noting7z";
    CfgEncrypt = -1;
    CfgArchivePassword = "s3cret-Word";

    const std::string path = Design("secret.kxpat");
    const std::string original = PatternBytes();
    WriteFile(path, original);
    ASSERT_EQ(PatternCompressSave(path), kCompressOk) << CompressDetail;
    const std::string content = PatternCompressLoad(path);
    ASSERT_FALSE(content.empty()) << CompressDetail;
    EXPECT_EQ(ReadFile(content), original);
    ContentTmpKill();
    const std::string args = ReadFile(argsFile);
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args.find("s3cret"), std::string::npos) << args;
}
