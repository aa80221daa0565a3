// Palette lists (.plx): reading, sorting, the trailer, colour refresh in
// place, the start-up update of user copies, and the lists the program ships.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "TestSupport.h"
#include "core/SortedList.h"
#include "core/c_Files.h"
#include "core/c_Floss.h"
#include "core/b_ProgramState.h"
#include "pattern/b_PaletteLists.h"
#include "platform/FileLayer.h"

using namespace tme;
using tmtest::ReadFile;
using tmtest::Out;
using tmtest::TempDir;
using tmtest::WriteFile;

namespace {

struct Entry {
    std::string packed;  // the number field as bytes
    std::string name;
    int64_t colour;
};

// A packed number written as text.
std::string P(const std::string& s) { return Out().u8(0xC0 + int(s.size())).raw(s).b; }

std::string List(const std::string& title, const std::vector<Entry>& entries, const std::string& trailer = {}) {
    Out o;
    o.raw(std::string(3, '\0')).s8(title).s16("note one").s16("");
    o.i16(int(entries.size()));
    for (const auto& e : entries) o.raw(e.packed).s8(e.name).i32(e.colour);
    return o.raw(trailer).b;
}

class PaletteListTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedProgram_ = FolderPalettes;
        savedUser_ = FolderUserPalettes;
        FolderPalettes = program_.path();
        FolderUserPalettes = user_.path();
        PaletteListRead(std::string(), 0);
    }
    void TearDown() override {
        FolderPalettes = savedProgram_;
        FolderUserPalettes = savedUser_;
        PaletteListRead(std::string(), 0);
        SortList->Clear();
    }
    std::vector<std::string> Numbers() const {
        std::vector<std::string> v;
        for (int16_t i = 1; i <= PaletteListCount; ++i) v.push_back(PaletteList[size_t(i)].Number);
        return v;
    }
    std::vector<std::string> UserFiles() const {
        std::vector<std::string> v;
        for (const QString& s : QDir(QString::fromStdString(user_.path())).entryList(QDir::Files, QDir::Name))
            v.push_back(s.toStdString());
        return v;
    }

    TempDir program_, user_;
    std::string savedProgram_, savedUser_;
};

const std::vector<Entry> kFour = {
    {P("blanc"), "White", 0xF8FBFC},
    {Out().u8(0x40).i16(3865).b, "Winter White", 0xF1F7F9},
    {P("B5200"), "Snow White", 0xFFFFFF},
    {Out().u8(0x00).u8(48).b, "Forty-eight", 0x303030},
    {Out().u8(0x40).i16(310).b, "Black", 0},
};

} // namespace

TEST_F(PaletteListTest, ReadsPackedNumbersAndSortsByNumberText) {
    WriteFile(program_.file("DMC.plx"), List("DMC", kFour));
    EXPECT_EQ(PaletteListRead("DMC", 0), TableStatus::Loaded);
    // text order ignoring case: 3865 before 48
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"310", "3865", "48", "B5200", "blanc"}));
    EXPECT_EQ(PaletteList[1].Name, "Black");
    EXPECT_EQ(PaletteList[5].Colour, Color(0xF8FBFC));
    for (int16_t i = 1; i <= PaletteListCount; ++i)
        EXPECT_EQ(FlossFind(kFindPaletteList, PaletteList[size_t(i)].Number, 1, PaletteListCount), i);
    EXPECT_EQ(FlossFind(kFindPaletteList, "BLANC", 1, PaletteListCount), 5);
    EXPECT_EQ(FlossFind(kFindPaletteList, "311", 1, PaletteListCount), 0);
    EXPECT_EQ(SortList->ListCount(), 0);
    EXPECT_EQ(PaletteListTitle("DMC"), "DMC");

    // the four forms of the packed number
    WriteFile(program_.file("P.plx"), List("P", {{Out().u8(0xC5).raw("B5200").b, "a", 1},
                                                 {Out().u8(0x00).u8(254).b, "b", 2},
                                                 {Out().u8(0x40).i16(3865).b, "c", 3},
                                                 {Out().u8(0x80).i32(-1).b, "d", 4},
                                                 {Out().u8(0x3F).u8(7).b, "e", 5}}));
    ASSERT_EQ(PaletteListRead("P", 1), TableStatus::Loaded);
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"-1", "254", "3865", "7", "B5200"}));
}

TEST_F(PaletteListTest, EmptyCodeMissingAndDamagedLists) {
    WriteFile(program_.file("DMC.plx"), List("DMC", kFour));
    ASSERT_EQ(PaletteListRead("DMC", 0), TableStatus::Loaded);
    EXPECT_EQ(PaletteListRead("NONE", 0), TableStatus::Missing);
    EXPECT_EQ(PaletteListCount, 0);
    ASSERT_EQ(PaletteListRead("DMC", 0), TableStatus::Loaded);
    EXPECT_EQ(PaletteListRead("DMC", 7), TableStatus::Missing);  // a source that names no file
    EXPECT_EQ(PaletteListCount, 0);
    EXPECT_EQ(PaletteListRead("", 0), TableStatus::Missing);
    EXPECT_EQ(PaletteListCount, 0);
    EXPECT_EQ(PaletteList.size(), 1u);

    const std::string good = List("DMC", kFour);
    const size_t countAt = 3 + 1 + 3 + 2 + 8 + 2;
    struct Case { const char* what; std::string bytes; } cases[] = {
        {"cut in the last colour", good.substr(0, good.size() - 2)},
        {"cut in a name", good.substr(0, good.size() - 9)},
        {"cut in the header", good.substr(0, 5)},
        {"count larger than the bytes", good.substr(0, countAt) + Out().i16(30000).b + good.substr(countAt + 2)},
        {"negative count", good.substr(0, countAt) + Out().i16(-2).b + good.substr(countAt + 2)},
        {"title longer than the file", std::string(3, '\0') + "\xFF" + "abc"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        WriteFile(program_.file("BAD.plx"), c.bytes);
        ASSERT_EQ(PaletteListRead("DMC", 0), TableStatus::Loaded);
        EXPECT_EQ(PaletteListRead("BAD", 1), TableStatus::Damaged) << c.what;
        EXPECT_EQ(PaletteListCount, 0) << c.what;
        EXPECT_EQ(SortList->ListCount(), 0) << c.what;
    }
}

TEST_F(PaletteListTest, UserCopyComesFirst) {
    WriteFile(program_.file("DMC.plx"), List("Program DMC", kFour));
    EXPECT_EQ(PaletteFilePath("DMC"), program_.file("DMC.plx"));
    EXPECT_EQ(PaletteFilePath("ANC"), program_.file("ANC.plx"));  // returned even when missing
    WriteFile(user_.file("DMC.plx"), List("User DMC", {{P("310"), "Black", 0x010101}}));
    EXPECT_EQ(PaletteFilePath("DMC"), user_.file("DMC.plx"));
    ASSERT_EQ(PaletteListRead("DMC", 0), TableStatus::Loaded);
    EXPECT_EQ(PaletteListCount, 1);
    ASSERT_EQ(PaletteListRead("DMC", 1), TableStatus::Loaded);
    EXPECT_EQ(PaletteListCount, 5);
    EXPECT_EQ(PaletteListTitle("DMC"), "Program DMC");
    EXPECT_EQ(PlusSignsRemove("DMC++"), "DMC");
    EXPECT_EQ(PlusSignsRemove("+A+B"), "AB");
}

TEST_F(PaletteListTest, TrailerKinds) {
    struct Case { const char* what; std::string trailer; bool present; int16_t raw, kind, bits; } cases[] = {
        {"no trailer", "", false, 0, 0, 1},
        {"one byte only", "\x00", false, 0, 0, 1},
        {"bead list", Out().u8(0).i16(1).i16(1).b, true, 1, 1, 1},
        {"thread list for knitting", Out().u8(0).i16(0).i16(9).b, true, 0, 0, 9},
        {"kind 5 counts as threads", Out().u8(0).i16(5).i16(1).b, true, 5, 0, 1},
        {"kind cut short", Out().u8(0).u8(1).b, true, 1, 1, 0},
    };
    for (const auto& c : cases) {
        WriteFile(program_.file("T.plx"), List("T", {{P("1"), "x", 1}}, c.trailer));
        const int16_t fn = FreeFile();
        FileOpen(fn, program_.file("T.plx"), FileMode::Binary, FileAccess::Read);
        FileGuard guard(fn);
        FileSkip(3, fn);
        FileGetString(-3, fn);
        FileSkip(-20, fn);
        const int16_t n = FileGetInt16(fn);
        for (int16_t i = 0; i < n; ++i) { FileGetPackedNum(fn); FileSkip(-3, fn); FileSkip(4, fn); }
        const PaletteListTrailer t = PaletteListTrailerRead(fn);
        EXPECT_EQ(t.Present, c.present) << c.what;
        EXPECT_EQ(t.KindRaw, c.raw) << c.what;
        EXPECT_EQ(t.Kind, c.kind) << c.what;
        EXPECT_EQ(t.Bits, c.bits) << c.what;
    }
}

TEST_F(PaletteListTest, ColoursAreRewrittenInPlace) {
    const std::string path = user_.file("DMC.plx");
    const std::string before = List("DMC", kFour, Out().u8(0).i16(0).i16(1).b);
    WriteFile(path, before);
    // the new colours: for 310 and B5200 only (and one number the list lacks)
    WriteFile(program_.file("NEW.plx"), List("NEW", {{P("B5200"), "", 0x123456}, {P("310"), "", 0x010203},
                                                     {P("999"), "", 0x777777}}));
    ASSERT_EQ(PaletteListRead("NEW", 1), TableStatus::Loaded);
    EXPECT_EQ(PaletteListColorsUpdate(path), TableStatus::Loaded);
    const std::string after = ReadFile(path);
    ASSERT_EQ(after.size(), before.size());
    std::string expected = before;
    auto put = [&](const std::string& name, uint32_t colour) {
        const size_t at = expected.find(name) + name.size();
        for (int k = 0; k < 4; ++k) expected[at + size_t(k)] = char((colour >> (8 * k)) & 0xFF);
    };
    put("Snow White", 0x123456);
    put("Black", 0x010203);
    EXPECT_EQ(tmtest::Hex(after), tmtest::Hex(expected));

    // a damaged list is left exactly as it was
    const std::string cut = before.substr(0, before.size() - 12);
    WriteFile(path, cut);
    EXPECT_EQ(PaletteListColorsUpdate(path), TableStatus::Damaged);
    EXPECT_EQ(ReadFile(path), cut);
    EXPECT_EQ(PaletteListColorsUpdate(user_.file("NONE.plx")), TableStatus::Missing);
}

TEST_F(PaletteListTest, StartUpUpdateCarriesUserColoursIntoNewerLists) {
    // the newer program list gains 3866 and renames 310
    WriteFile(program_.file("DMC.plx"), List("DMC", {{P("310"), "Black new", 0}, {P("B5200"), "Snow", 0xFFFFFF},
                                                     {P("3866"), "New", 0xEEEEEE}}));
    const std::string userList = List("DMC", {{P("310"), "Black", 0x0A0A0A}, {P("B5200"), "Snow", 0xFAFAFA},
                                              {P("5"), "Gone", 0x050505}});
    WriteFile(user_.file("DMC.plx"), userList);
    WriteFile(user_.file("DMC.plx.ver14500"), "");
    PaletteListsUpdate();
    EXPECT_EQ(UserFiles(), (std::vector<std::string>{"DMC.plx", "DMC.plx.ver14700"}));
    ASSERT_EQ(PaletteListRead("DMC", 2), TableStatus::Loaded);
    ASSERT_EQ(PaletteListCount, 3);
    EXPECT_EQ(PaletteList[1].Number, "310");
    EXPECT_EQ(PaletteList[1].Name, "Black new");
    EXPECT_EQ(PaletteList[1].Colour, Color(0x0A0A0A));
    EXPECT_EQ(PaletteList[2].Number, "3866");
    EXPECT_EQ(PaletteList[2].Colour, Color(0xEEEEEE));
    EXPECT_EQ(PaletteList[3].Colour, Color(0xFAFAFA));

    // markers that leave the user copy alone
    for (const char* marker : {"DMC.plx.ver14700", "DMC.plx.ver15000", "DMC.plx.ver", "DMC.plx.verx12", ""}) {
        for (const std::string& f : UserFiles()) QFile::remove(QString::fromStdString(user_.file(f)));
        WriteFile(user_.file("DMC.plx"), userList);
        if (*marker) WriteFile(user_.file(marker), "");
        PaletteListsUpdate();
        EXPECT_EQ(ReadFile(user_.file("DMC.plx")), userList) << marker;
        if (*marker) EXPECT_TRUE(QFile::exists(QString::fromStdString(user_.file(marker)))) << marker;
    }

    // no program copy, or a damaged user copy: nothing is touched
    for (const std::string& f : UserFiles()) QFile::remove(QString::fromStdString(user_.file(f)));
    WriteFile(user_.file("ANC.plx"), userList);
    WriteFile(user_.file("ANC.plx.ver100"), "");
    const std::string damaged = userList.substr(0, userList.size() - 3);
    WriteFile(user_.file("DMC.plx"), damaged);
    WriteFile(user_.file("DMC.plx.ver100"), "");
    PaletteListsUpdate();
    EXPECT_EQ(ReadFile(user_.file("ANC.plx")), userList);
    EXPECT_EQ(ReadFile(user_.file("DMC.plx")), damaged);
    EXPECT_EQ(UserFiles(), (std::vector<std::string>{"ANC.plx", "ANC.plx.ver100", "DMC.plx", "DMC.plx.ver100"}));
    EXPECT_EQ(PaletteListCount, 0);
}

TEST_F(PaletteListTest, ShippedListsAgreeWithAnIndependentDecoder) {
    FolderPalettes = std::string(TM_SOURCE_DIR) + "/resources/Palettes";
    struct Case { const char* code; const char* title; int16_t kind; int minCount; } cases[] = {
        {"DMC", "DMC", 0, 480}, {"ANC", "Anchor", 0, 440}, {"DEL", "Miyuki Delica", 1, 1200}};
    for (const auto& c : cases) {
        const std::string path = FolderPalettes + "/" + c.code + ".plx";
        std::string out;
        ASSERT_TRUE(tmtest::RunPython("decode_thread_tables.py", {"plx", path}, &out)) << out;
        const QJsonObject d = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
        ASSERT_EQ(PaletteListRead(c.code, 1), TableStatus::Loaded) << c.code;
        EXPECT_EQ(PaletteListTitle(c.code), c.title);
        EXPECT_EQ(d["title"].toString().toStdString(), c.title);
        EXPECT_EQ(d["trailer"].toObject()["kind"].toInt(), c.kind) << c.code;
        const QJsonArray entries = d["entries"].toArray();
        ASSERT_EQ(entries.size(), PaletteListCount) << c.code;
        EXPECT_GE(PaletteListCount, c.minCount) << c.code;
        for (const QJsonValue& v : entries) {
            const QJsonObject e = v.toObject();
            const std::string number = e["number"].toString().toStdString();
            const int16_t at = FlossFind(kFindPaletteList, number, 1, PaletteListCount);
            ASSERT_GT(at, 0) << c.code << " " << number;
            EXPECT_EQ(PaletteList[size_t(at)].Number, number);
            EXPECT_EQ(PaletteList[size_t(at)].Name, e["name"].toString().toStdString());
            EXPECT_EQ(PaletteList[size_t(at)].Colour.ToLong(), e["colour"].toInt());
        }
    }
    // the mended Anchor colours and names
    ASSERT_EQ(PaletteListRead("ANC", 1), TableStatus::Loaded);
    auto anchor = [](const char* n) { return PaletteList[size_t(FlossFind(kFindPaletteList, n, 1, PaletteListCount))]; };
    EXPECT_EQ(anchor("102").Colour, RGB(74, 0, 92));
    EXPECT_EQ(anchor("397").Colour, RGB(204, 204, 204));
    EXPECT_EQ(anchor("68").Name, "Raspberry Medium Light");
    ASSERT_EQ(PaletteListRead("DMC", 1), TableStatus::Loaded);
    for (const char* n : {"310", "Blanc", "B5200", "Ecru", "01", "3865"})
        EXPECT_GT(FlossFind(kFindPaletteList, n, 1, PaletteListCount), 0) << n;
    EXPECT_EQ(FlossFind(kFindPaletteList, "1", 1, PaletteListCount), 0);
    ASSERT_EQ(PaletteListRead("DEL", 1), TableStatus::Loaded);
    EXPECT_GT(FlossFind(kFindPaletteList, "DB0001", 1, PaletteListCount), 0);
}
