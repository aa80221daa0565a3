// The own-file test on pattern files made by the program's own writers,
// uncompressed and compressed, on every version bound, on damaged, truncated
// and foreign files; and the frame that readers of other formats share.
#include <gtest/gtest.h>

#include <string>

#include <QDir>

#include "TestSupport.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "formats/b_OwnFileTest.h"
#include "core/b_ProgramState.h"
#include "pattern/b_Compress.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"

using namespace tme;
using tmtest::ReadFile;
using tmtest::WriteFile;

namespace {

std::string Long(int32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    return s;
}

class OwnFileTestTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedTemp_ = FolderTemp;
        savedImport_ = ImportFileName;
        savedEncrypt_ = CfgEncrypt;
        FolderTemp = dir_.file("temp");
        QDir().mkpath(QString::fromStdString(FolderTemp));
        CfgEncrypt = 0;
        ObjectHost = {};
        PatternReset(false);
    }
    void TearDown() override {
        FileCloseAll();
        FolderTemp = savedTemp_;
        ImportFileName = savedImport_;
        CfgEncrypt = savedEncrypt_;
        PatternReset(false);
    }
    int16_t Check(const std::string& path) {
        ImportFileName = path;
        return OwnFileCheck();
    }
    // A pattern written by the pattern object's content writer.
    std::string WrittenPattern(const std::string& name) {
        PatWidth = 3;
        PatHeight = 2;
        PatternReset(true);
        PenCount = 1;
        Pens[1].MakerCode[1] = "DMC";
        Pens[1].FlossNo[1] = "310";
        CellRecord cross{1, 1, 1, 1, 0};
        CellRecordFindAdd(2, 1, CellGrid, CellRecords, cross);
        PatTitle = "Own file";
        ObjectCreateInfo info;
        info.Empty = false;
        c_Object o(info);
        const std::string path = dir_.file(name);
        o.ClassContentSave(path, 0, 0);
        return path;
    }

    tmtest::TempDir dir_;
    std::string savedTemp_, savedImport_;
    int16_t savedEncrypt_ = 0;
};

TEST_F(OwnFileTestTest, FilesOfTheOwnWritersPass) {
    const std::string plain = WrittenPattern("plain.kxpat");
    std::string decoded;
    ASSERT_TRUE(tmtest::RunPython("kxpat_decode.py", {"decode", plain}, &decoded)) << decoded;
    const int16_t freeBefore = FreeFile();
    EXPECT_EQ(Check(plain), -1);
    EXPECT_EQ(FileHeaderText, "Threadmoor editor");
    EXPECT_EQ(ContentVersion, kContentVersion);
    EXPECT_EQ(FreeFile(), freeBefore);   // the file is closed again

    // The compressed wrapper made by the save road passes as well, also as
    // the backup copy.
    const std::string packed = dir_.file("packed.kxpat");
    WriteFile(packed, ReadFile(plain));
    ASSERT_EQ(PatternCompressSave(packed), kCompressOk) << CompressDetail;
    ASSERT_EQ(ReadFile(packed).substr(21, 10), "COMPRESSED");
    EXPECT_EQ(Check(packed), -1);
    EXPECT_EQ(ContentVersion, 10047);
    const std::string backup = dir_.file("packed.kxbpt");
    WriteFile(backup, ReadFile(packed));
    EXPECT_EQ(Check(backup), -1);
    // The test reads nothing but the header: the unpacked content was not made.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FolderTemp + "/Content.tmp")));
}

TEST_F(OwnFileTestTest, VersionBoundsAndHeaderText) {
    struct Case {
        std::string header;
        int32_t version;
        int16_t own;
    };
    const Case cases[] = {
        {"Threadmoor editor", 10001, -1},
        {"Threadmoor editor", 10047, -1},
        {"Threadmoor editor", 10020, -1},
        {"Threadmoor editor", 10000, 0},
        {"Threadmoor editor", 10048, 0},
        {"Threadmoor editor", -10001, 0},
        {"Threadmoor editor", 0x7FFFFFFF, 0},
        {"threadmoor editor", 10047, 0},
        {"Threadmoor Editor", 10047, 0},
        {"Threadmoor editor ", 10047, 0},   // one byte more shifts the version
        {std::string("Threadmoor edito\0", 17), 10047, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header + " " + std::to_string(c.version));
        const std::string path = dir_.file("v" + std::to_string(n++) + ".kxpat");
        WriteFile(path, c.header + Long(c.version) + std::string(40, 'x'));
        EXPECT_EQ(Check(path), c.own);
    }
    // What was read is kept for the caller.
    Check(dir_.file("v3.kxpat"));
    EXPECT_EQ(FileHeaderText, "Threadmoor editor");
    EXPECT_EQ(ContentVersion, 10000);
}

TEST_F(OwnFileTestTest, TruncatedDamagedAndForeignFiles) {
    const std::string good = ReadFile(WrittenPattern("good.kxpat"));
    ASSERT_GT(good.size(), 21u);
    // Exactly the header and the version is enough; anything shorter is not,
    // even when the missing bytes would read as a valid version.
    for (size_t length : {size_t(0), size_t(1), size_t(16), size_t(17), size_t(19), size_t(20)}) {
        SCOPED_TRACE(length);
        const std::string path = dir_.file("cut" + std::to_string(length));
        WriteFile(path, good.substr(0, length));
        EXPECT_EQ(Check(path), 0);
    }
    // A header with a version whose high bytes are missing (10015 = 0x271F).
    const std::string shortVersion = dir_.file("short.kxpat");
    WriteFile(shortVersion, std::string("Threadmoor editor") + "\x1F\x27");
    EXPECT_EQ(Check(shortVersion), 0);
    const std::string exact = dir_.file("exact.kxpat");
    WriteFile(exact, good.substr(0, 21));
    EXPECT_EQ(Check(exact), -1);

    // Other programs' files and other data.
    const std::string foreign[] = {
        std::string("\x89PNG\r\n\x1A\n") + std::string(40, '\0'),
        "PK\x03\x04" + std::string(60, '\x01'),
        "7z\xBC\xAF\x27\x1C" + std::string(60, '\0'),
        std::string(64, '\0'),
        std::string(64, '\xFF'),
        "Threadmoor editor is a program for patterns\r\n",
    };
    int n = 0;
    for (const std::string& bytes : foreign) {
        SCOPED_TRACE(n);
        const std::string path = dir_.file("foreign" + std::to_string(n++) + ".kxpat");
        WriteFile(path, bytes);
        EXPECT_EQ(Check(path), 0);
    }
}

TEST_F(OwnFileTestTest, FilesThatCannotBeReadAreErrorsForTheCaller) {
    const int16_t freeBefore = FreeFile();
    try {
        Check(dir_.file("missing.kxpat"));
        ADD_FAILURE() << "a missing file passed";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number, ErrFileNotFound);
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir_.file("missing.kxpat"))));   // not created
    EXPECT_THROW(Check(dir_.path()), RuntimeError);
    EXPECT_EQ(FreeFile(), freeBefore);
}

// A small reader that follows the contract: signature "RD", then the size.
int16_t SampleReader() {
    return ReaderRun([] {
        ImportFileOpen();
        if (FileGetBytes(kImportFileNumber, 2) != "RD") {
            ImportFileClose();
            return kReaderFalse;
        }
        PatWidth = FileGetInt16(kImportFileNumber);
        PatHeight = FileGetInt16(kImportFileNumber);
        PatternReset(true);
        ImportProgress(0);   // a read past the end fails here
        return ReaderEnd();
    });
}

TEST_F(OwnFileTestTest, ReaderFrame) {
    struct Case {
        std::string bytes;
        int16_t status;
    };
    const Case cases[] = {
        {"RD" + std::string("\x05\x00\x04\x00", 4), -1},
        {"RD" + std::string("\xA1\x0F\x01\x00", 4), 0},   // 4001 wide
        {"RD" + std::string("\xA0\x0F\xA0\x0F", 4), -1},  // 4000 x 4000
        {"RD" + std::string("\x00\x00\x04\x00", 4), 0},
        {"XX" + std::string("\x05\x00\x04\x00", 4), 0},   // another format
        {"", 0},                                          // empty file
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string path = dir_.file("r" + std::to_string(n++));
        WriteFile(path, c.bytes);
        PatternReset(false);
        ImportFileName = path;
        const int16_t status = SampleReader();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(ReaderSucceeded(status), c.status == -1);
        EXPECT_FALSE(FileNumberOpen(kImportFileNumber));
    }
    // A missing file and a failure inside the body answer false with file 1
    // closed.
    ImportFileName = dir_.file("none");
    EXPECT_EQ(SampleReader(), 0);
    EXPECT_FALSE(FileNumberOpen(kImportFileNumber));
    ImportFileName = dir_.file("r0");
    EXPECT_EQ(ReaderRun([] {
                  ImportFileOpen();
                  RaiseError(ErrOverflow, "bad value");
                  return kReaderTrue;
              }),
              0);
    EXPECT_FALSE(FileNumberOpen(kImportFileNumber));
    EXPECT_EQ(ReaderRun([]() -> int16_t { throw std::bad_alloc(); }), 0);
    EXPECT_FALSE(ReaderSucceeded(1));
    EXPECT_FALSE(ReaderSucceeded(0));
}

} // namespace
