#pragma once
// Shared pieces of the machine-embroidery tests: a fixture with a fresh live
// pattern, its own folders, a small maker table and the English texts; design
// builders; export and import helpers; the python encoder and decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Floss.h"
#include "core/c_Lang.h"
#include "embroidery/b_EmbExport.h"
#include "embroidery/b_EmbFormats.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"
#include "core/b_ProgramState.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/FileLayer.h"

namespace tmtest {

class EmbTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {tme::FolderTables, tme::FolderPalettes, tme::FolderUserPalettes, tme::CfgSymbFont,
                  tme::FolderLanguages, tme::CfgLanguage};
        savedMaxLg_ = tme::CfgEmbMaxLg;
        savedKeys_ = tme::FlossKeys;
        savedKeyCount_ = tme::FlossKeyCount;
        savedIndex_ = tme::FlossKeyIndex;
        savedLang_ = tme::LangTable;
        savedLangCount_ = tme::LangCount;
        savedCmpl_ = tme::CfgLngCmpl;
        tme::FolderTables = tables_.path();
        tme::FolderPalettes = palettes_.path();
        tme::FolderUserPalettes = userPalettes_.path();
        tme::CfgSymbFont = "TestSymbols";
        tme::CfgEmbMaxLg = 22;
        // Maker records in code order (so both search orders are 1, 2, 3, 4).
        tme::FlossKeys = {tme::FlossKey{},
                          tme::FlossKey{"BRP", 30, 1, 1, "Brother", "Brother"},
                          tme::FlossKey{"DMC", 10, 1, 1, "DMC", "DMC"},
                          tme::FlossKey{"JAN", 40, 1, 1, "Janome", "Janome"},
                          tme::FlossKey{"MAR", 50, 1, 1, "Madeira", "Madeira"}};
        tme::FlossKeyCount = 4;
        tme::FlossKeyIndex[1] = {0, 1, 2, 3, 4};
        tme::FlossKeyIndex[2] = {0, 1, 2, 3, 4};
        tme::FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        tme::CfgLanguage = "English";
        tme::CfgLngCmpl = 0;
        tme::LangLoad();
        tme::PatternReset(false);
        tme::ExportStep = 0;
    }
    void TearDown() override {
        tme::FolderTables = saved_[0];
        tme::FolderPalettes = saved_[1];
        tme::FolderUserPalettes = saved_[2];
        tme::CfgSymbFont = saved_[3];
        tme::FolderLanguages = saved_[4];
        tme::CfgLanguage = saved_[5];
        tme::CfgEmbMaxLg = savedMaxLg_;
        tme::FlossKeys = savedKeys_;
        tme::FlossKeyCount = savedKeyCount_;
        tme::FlossKeyIndex = savedIndex_;
        tme::LangTable = savedLang_;
        tme::LangCount = savedLangCount_;
        tme::CfgLngCmpl = savedCmpl_;
        tme::PatternReset(false);
    }

    // The live design: records 1..n with the pens 1..penCount coloured.
    static void Design(const std::vector<tme::PointRecord>& records, int16_t penCount) {
        tme::PatternReset(false);
        tme::EmbStitches.assign(1, tme::PointRecord{});
        tme::EmbStitches.insert(tme::EmbStitches.end(), records.begin(), records.end());
        tme::EmbStitchCount = static_cast<int32_t>(records.size());
        tme::EmbJumpCount = 0;
        for (const auto& r : records)
            if (r.Flag == 1) ++tme::EmbJumpCount;
        tme::PenCount = penCount;
        for (int16_t p = 1; p <= penCount; ++p) {
            tme::PalEnt& pen = tme::Pens[static_cast<size_t>(p)];
            pen.MakerCode[1] = "DMC";
            pen.MakerName[1] = "DMC";
            pen.FlossNo[1] = std::to_string(300 + p);
            pen.FlossName[1] = "Thread" + std::to_string(p);
            pen.Colors[1] = tme::Color(static_cast<uint32_t>(0x102030 * p) & 0xFFFFFF);
        }
    }

    // Writes the live design in the format of code; the file's bytes, or
    // empty when nothing was written.
    std::string Export(int16_t code, const std::string& name) {
        tme::ExportFileName = dir_.file(name);
        if (!tme::MachineExport(code, 0)) return {};
        return ReadFile(tme::ExportFileName);
    }

    // Reads a file into a fresh live pattern with the reader.
    int16_t Import(const std::string& path, int16_t (*reader)()) {
        tme::PatternReset(false);
        tme::ImportFileName = path;
        return reader();
    }

    // The design as the python checker reads it.
    static std::string ExpectJson(int stitchLimit, int jumpLimit) {
        std::string j = "{\"stitch_limit\": " + std::to_string(stitchLimit) +
                        ", \"jump_limit\": " + std::to_string(jumpLimit) + ", \"records\": [";
        for (int32_t i = 1; i <= tme::EmbStitchCount; ++i) {
            const auto& r = tme::EmbStitches[static_cast<size_t>(i)];
            if (i > 1) j += ", ";
            j += "[" + std::to_string(r.X) + ", " + std::to_string(r.Y) + ", " + std::to_string(r.Pen) + ", " +
                 std::to_string(r.Flag) + "]";
        }
        return j + "]}";
    }

    // Checks a written file with the independent decoder; its verdict.
    std::string Decode(const std::string& format, const std::string& path, int stitchLimit, int jumpLimit) {
        const std::string expect = dir_.file("expect.json");
        WriteFile(expect, ExpectJson(stitchLimit, jumpLimit));
        std::string out;
        RunPython("emb_decode.py", {format, path, expect}, &out);
        return out;
    }

    // A fixture file made by the independent encoder from a JSON description.
    std::string Encode(const std::string& format, const std::string& name, const std::string& layout) {
        const std::string layoutPath = dir_.file(name + ".json");
        WriteFile(layoutPath, layout);
        const std::string path = dir_.file(name);
        std::string out;
        EXPECT_TRUE(RunPython("emb_encode.py", {format, path, layoutPath}, &out)) << out;
        return path;
    }

public:
    TempDir dir_;

private:
    TempDir tables_, palettes_, userPalettes_;
    std::vector<std::string> saved_;
    int16_t savedMaxLg_ = 22;
    std::vector<tme::FlossKey> savedKeys_;
    int16_t savedKeyCount_ = 0;
    std::array<std::vector<int16_t>, 3> savedIndex_;
    std::vector<tme::CodeName> savedLang_;
    int16_t savedLangCount_ = 0;
    int16_t savedCmpl_ = 0;
};

inline tme::PointRecord Rec(int x, int y, int pen, int flag = 0) {
    return tme::PointRecord{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(pen),
                            static_cast<uint8_t>(flag)};
}

// The records 1..count of the live stitch list.
inline std::vector<tme::PointRecord> LiveRecords() {
    return std::vector<tme::PointRecord>(tme::EmbStitches.begin() + 1,
                                         tme::EmbStitches.begin() + 1 + tme::EmbStitchCount);
}

using namespace tme;

// A design with every kind of record: stitches of three pens (returning to
// the first), jumps, a trim pair, tie stitches, a long stitch and a long jump
// that must be split, and negative and positive positions.
inline std::vector<tme::PointRecord> RichDesign() {
    return {Rec(100, 100, 1),     Rec(105, 103, 1),     Rec(130, 90, 1, 4),  Rec(400, 90, 1, 1),
            Rec(405, 95, 1),      Rec(405, 95, 1, 2),   Rec(405, 95, 1, 3),  Rec(250, 300, 2, 1),
            Rec(255, 300, 2),     Rec(-150, 260, 2),    Rec(-140, 250, 2, 5), Rec(-140, 250, 3),
            Rec(-100, -200, 3, 1), Rec(-90, -190, 3),   Rec(20, -190, 1),    Rec(20, -180, 1)};
}

// Every element of want appears in got, in the same order.
// (A position repeated by consecutive records is stored once by a reader.)
inline bool InOrder(std::vector<std::pair<int, int>> want, const std::vector<std::pair<int, int>>& got) {
    want.erase(std::unique(want.begin(), want.end()), want.end());
    size_t k = 0;
    for (const auto& g : got)
        if (k < want.size() && g == want[k]) ++k;
    return k == want.size() && !want.empty();
}

// Records as the independent decoder's "records" form prints them: x, y from
// the first record (y down), the pen as the number of its colour run, the
// flag.
using Row4 = std::array<int, 4>;
inline std::vector<Row4> RunRows() {
    std::vector<Row4> v;
    const auto r = LiveRecords();
    int run = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        if (i == 0 || r[i].Pen != r[i - 1].Pen) ++run;
        v.push_back({r[i].X - r[0].X, r[i].Y - r[0].Y, run, r[i].Flag});
    }
    return v;
}

// The records of a file as the independent decoder reads it.
inline std::vector<Row4> DecodedRows(const std::string& format, const std::string& path) {
    std::string out;
    EXPECT_TRUE(RunPython("emb_decode.py", {"records", format, path}, &out)) << out;
    std::vector<int> nums;
    std::string cur;
    for (char c : out) {
        if (c == '-' || (c >= '0' && c <= '9')) {
            cur += c;
        } else if (!cur.empty()) {
            nums.push_back(std::stoi(cur));
            cur.clear();
        }
    }
    std::vector<Row4> v;
    for (size_t k = 0; k + 3 < nums.size(); k += 4) v.push_back({nums[k], nums[k + 1], nums[k + 2], nums[k + 3]});
    return v;
}

// A line of a drawing or plot in stitch units (x, y of both ends, y down
// from the highest point, x from the leftmost) and the pattern pen that
// draws it.
using Segment = std::array<int, 5>;

// The stitches of the live design as lines from the record before each,
// positions from the leftmost and highest record, sorted.
inline std::vector<Segment> StitchSegments() {
    const auto r = LiveRecords();
    int minX = 65536, minY = 65536;
    for (const auto& p : r) {
        minX = std::min<int>(minX, p.X);
        minY = std::min<int>(minY, p.Y);
    }
    std::vector<Segment> v;
    for (size_t i = 1; i < r.size(); ++i)
        if (r[i].Flag == 0)
            v.push_back({r[i - 1].X - minX, r[i - 1].Y - minY, r[i].X - minX, r[i].Y - minY, r[i].Pen});
    std::sort(v.begin(), v.end());
    return v;
}

inline std::string ShowRows(const std::vector<Row4>& v) {
    std::string s;
    for (const Row4& r : v)
        s += "(" + std::to_string(r[0]) + "," + std::to_string(r[1]) + " p" + std::to_string(r[2]) + " f" +
             std::to_string(r[3]) + ") ";
    return s;
}

inline std::string Pairs(const std::vector<std::pair<int, int>>& v) {
    std::string s;
    for (const auto& p : v) s += "(" + std::to_string(p.first) + "," + std::to_string(p.second) + ") ";
    return s;
}

inline std::string Hex3(const std::string& bytes, size_t at, size_t n) { return Hex(bytes.substr(at, n)); }

// Cuts and byte changes applied to a good file; every damaged copy must be
// read without a crash, and a refused one must leave the live pattern as it
// was with a message.
inline void ExpectDamageHandled(EmbTest& t, const std::string& good, int16_t (*reader)(), const std::string& ext,
                         const std::vector<size_t>& fields) {
    std::vector<std::string> copies;
    const size_t n = good.size();
    for (size_t cut : {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{20}, size_t{100}, size_t{116},
                       size_t{511}, size_t{512}, size_t{515}, n / 2, n - 3, n - 2, n - 1})
        if (cut < n) copies.push_back(good.substr(0, cut));
    for (size_t at : fields) {
        for (int v : {0x00, 0x7F, 0x80, 0xFF}) {
            if (at >= n) continue;
            std::string c = good;
            c[at] = static_cast<char>(v);
            copies.push_back(c);
        }
    }
    // Every byte of a short stretch of the stitch data turned over.
    for (size_t at = n / 2; at < n / 2 + 24 && at < n; ++at) {
        std::string c = good;
        c[at] = static_cast<char>(~static_cast<unsigned char>(c[at]));
        copies.push_back(c);
    }
    int index = 0;
    for (const std::string& copy : copies) {
        const std::string path = t.dir_.file("damaged" + std::to_string(index++) + ext);
        WriteFile(path, copy);
        PatternReset(false);
        PatTitle = "kept";
        Pens[1].FlossNo[1] = "kept";
        ImportFileName = path;
        const int16_t status = reader();
        if (status != kReaderTrue) {
            EXPECT_EQ(status, kReaderFalse);
            EXPECT_FALSE(EmbReadMessage.empty()) << path;
            EXPECT_EQ(PatTitle, "kept") << path;
            EXPECT_EQ(Pens[1].FlossNo[1], "kept") << path;
            EXPECT_EQ(EmbStitchCount, 0) << path;
        } else {
            if (EmbStitchCount > 0) EXPECT_GE(PenCount, 1) << path;
            for (int32_t i = 1; i <= EmbStitchCount; ++i) {
                EXPECT_GE(EmbStitches[static_cast<size_t>(i)].Pen, 1);
                EXPECT_LE(EmbStitches[static_cast<size_t>(i)].Pen, PenCount);
            }
        }
        EXPECT_FALSE(FileNumberOpen(kImportFileNumber));
    }
}


} // namespace tmtest
