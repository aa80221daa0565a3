#pragma once
// Shared pieces of the tests of other programs' cross-stitch pattern
// readers: fixtures made by the python encoders of tests/tools, the live
// pattern read back, and damaged copies that must be refused with the live
// pattern left as it was.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "embroidery/EmbTestSupport.h"

namespace tmtest {

class ForeignTest : public EmbTest {
protected:
    // A fixture file made by a python encoder from a JSON description.
    std::string Make(const std::string& script, const std::string& name, const std::string& json) {
        const std::string layoutPath = dir_.file(name + ".json");
        WriteFile(layoutPath, json);
        const std::string path = dir_.file(name);
        std::string out;
        EXPECT_TRUE(RunPython(script, {layoutPath, path}, &out)) << out;
        return path;
    }

    // Reads a file into a fresh live pattern.
    static int16_t ReadInto(const std::string& path, const std::function<int16_t()>& reader) {
        tme::PatternReset(false);
        tme::ImportFileName = path;
        return reader();
    }

    // The cell record at (x, y) of the live pattern.
    static tme::CellRecord CellAt(int x, int y) {
        return tme::CellRecords[static_cast<size_t>(tme::CellGrid(x, y))];
    }

public:
    static tme::CellRecord CellAtPublic(int x, int y) { return CellAt(x, y); }
};

// A small live pattern that a refused read must leave exactly as it was.
inline void KeptPatternSet() {
    using namespace tme;
    PatternReset(false);
    PatWidth = 3;
    PatHeight = 2;
    CellGrid.Redim(3, 2);
    PatTitle = "kept";
    PatAuthor = "kept author";
    PenCount = 1;
    Pens[1].FlossNo[1] = "kept";
    CellRecordFindAdd(2, 1, CellGrid, CellRecords, CellRecord{1, 1, 1, 1, 0});
    BSRecordAddInt(0, 0, 2, 2, BackStitches, BackStitchCount, 1, 0);
    PointRecordAdd(1, 1, PointRecords, PointRecordCount, 1);
}

inline void ExpectKeptPattern(const std::string& what) {
    using namespace tme;
    EXPECT_EQ(PatWidth, 3) << what;
    EXPECT_EQ(PatHeight, 2) << what;
    EXPECT_EQ(PatTitle, "kept") << what;
    EXPECT_EQ(PatAuthor, "kept author") << what;
    EXPECT_EQ(PenCount, 1) << what;
    EXPECT_EQ(Pens[1].FlossNo[1], "kept") << what;
    EXPECT_EQ(CellGrid.Width(), 3) << what;
    EXPECT_EQ(CellRecords.size(), 2u) << what;
    EXPECT_EQ(CellGrid(2, 1), 1) << what;
    EXPECT_EQ(BackStitchCount, 1) << what;
    EXPECT_EQ(PointRecordCount, 1) << what;
    EXPECT_EQ(LineRecordCount, 0) << what;
    EXPECT_EQ(BeadCount, 0) << what;
    EXPECT_EQ(EmbStitchCount, 0) << what;
    EXPECT_EQ(EmbRunCount, 0) << what;
}

// Feeds cut and corrupted copies of a good file to a reader: each is read
// without a crash; a refused one answers false with a message and leaves
// the live pattern as it was; an accepted one leaves a valid size.
inline void ExpectDamageRefused(ForeignTest& t, const std::string& good, const std::function<int16_t()>& reader,
                                const std::string& ext, int minRefused = 10, int randomCopies = 60) {
    using namespace tme;
    std::vector<std::string> copies;
    const size_t n = good.size();
    for (size_t cut : {size_t{0}, size_t{1}, size_t{4}, size_t{10}, size_t{20}, n / 4, n / 2, n - 7, n - 2, n - 1})
        if (cut < n) copies.push_back(good.substr(0, cut));
    std::mt19937 random(20261217);
    for (int i = 0; i < randomCopies; ++i) {
        std::string c = good;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < changes; ++k) c[random() % n] = static_cast<char>(random() & 0xFF);
        copies.push_back(c);
    }
    int index = 0;
    int refused = 0;
    for (const std::string& copy : copies) {
        const std::string path = t.dir_.file("damaged" + std::to_string(index++) + ext);
        WriteFile(path, copy);
        KeptPatternSet();
        ImportFileName = path;
        const int16_t status = reader();
        if (status != kReaderTrue) {
            ++refused;
            EXPECT_EQ(status, kReaderFalse) << path;
            EXPECT_FALSE(EmbReadMessage.empty()) << path;
            ExpectKeptPattern(path);
        } else {
            EXPECT_GE(PatWidth, 1) << path;
            EXPECT_GE(PatHeight, 1) << path;
        }
        EXPECT_FALSE(FileNumberOpen(kImportFileNumber)) << path;
    }
    EXPECT_GE(refused, minRefused);
}

} // namespace tmtest
