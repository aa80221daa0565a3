// Cell stitch parts: the main stitch code of a cell and its left-over parts,
// adapted to what a target format can hold.
#include <gtest/gtest.h>

#include <vector>

#include "pattern/b_CellParts.h"

using namespace tme;

namespace {

// Checks how a cell's four quarter pens and petite marks become one main stitch code plus a list
// of left-over parts, under option bits for what a target format can hold. CellStitchParts returns
// the main code and leaves the rest in the shared CellParts array, so a test has to read that
// array before the next call overwrites it. StitchCodeAdapt and CellQuarterMask are also checked
// on their own.
struct Case {
    int16_t tl, tr, bl, br;
    uint8_t marks;
    int16_t options;
    int16_t main;
    std::vector<int16_t> parts;
};

std::vector<int16_t> Parts() {
    std::vector<int16_t> p;
    // The count at index -1 includes the mask at index 0, so the loop stops below it: four
    // different pens give a count of 4 and the parts 1 to 3.
    for (int i = 1; i < CellParts[-1]; ++i) p.push_back(CellParts[i]);
    return p;
}

} // namespace

TEST(CellParts, MainCodesAndParts) {
    // In 5, 5, 5, 7 the three equal quarters give code 2 and the last is left over as quarter 11,
    // which option 1 turns into 5 (11 - 6). Two quarters side by side are not adapted: 5, 5, 0, 0
    // gives 8 and 9 with or without option 1.
    const std::vector<Case> cases = {
        {0, 0, 0, 0, 0, 0, 0, {}},
        {4, 4, 4, 4, 0, 0, 1, {}},
        {5, 5, 5, 7, 0, 0, 2, {11}},
        {5, 5, 5, 7, 0, 1, 2, {5}},
        {5, 5, 5, 0, 0, 0, 2, {}},
        {0, 0, 0, 7, 0, 0, 11, {}},
        {0, 0, 0, 7, 0, 1, 5, {}},
        {5, 5, 7, 5, 0, 0, 3, {10}},
        {5, 7, 5, 5, 0, 0, 4, {9}},
        {7, 5, 5, 5, 0, 0, 5, {8}},
        {0, 0, 7, 0, 0, 1, 4, {}},
        {5, 7, 7, 5, 0, 0, 6, {9, 10}},
        {5, 7, 7, 5, 0, 4, 1, {}},
        {5, 0, 0, 5, 0, 0, 6, {}},
        {0, 7, 7, 0, 0, 0, 7, {}},
        {0, 7, 7, 0, 0, 4, 17, {}},
        {3, 7, 7, 4, 0, 0, 7, {8, 11}},
        {5, 5, 0, 0, 0, 0, 8, {9}},
        {5, 5, 0, 0, 0, 1, 8, {9}},
        {5, 0, 0, 6, 0, 0, 8, {11}},
        {5, 0, 0, 6, 0, 1, 2, {5}},
        {0, 5, 6, 0, 0, 0, 9, {10}},
        {0, 5, 6, 0, 0, 1, 3, {4}},
        {5, 0, 6, 0, 0, 0, 8, {10}},
        {1, 2, 3, 0, 0, 0, 8, {9, 10}},
        {0, 1, 0, 2, 0, 0, 9, {11}},
        {1, 2, 0, 3, 0, 0, 9, {8, 11}},
        {0, 0, 1, 2, 0, 0, 10, {11}},
        {1, 0, 2, 3, 0, 0, 10, {8, 11}},
        {0, 1, 2, 3, 0, 0, 11, {9, 10}},
        {1, 2, 3, 4, 0, 0, 8, {9, 10, 11}},
        {5, 5, 5, 7, 0, 8, 12, {8, 9, 10, 11}},
        {5, 5, 5, 7, 0, 8 | 1, 12, {8, 9, 10, 11}},   // option 8 turns option 1 off
        {5, 0, 0, 0, 0, 8, 12, {8}},
        {4, 4, 4, 4, 0, 8, 1, {}},
        {5, 0, 0, 0, 1, 0, 12, {13}},
        {5, 0, 0, 0, 1, 2, 8, {}},
        {5, 6, 7, 8, 2 | 8, 0, 12, {8, 14, 10, 16}},
        {0, 0, 0, 0, 15, 0, 12, {}},
        {0, 0, 0, 0, 0xF0, 0, 0, {}},  // only the four quarter bits count
    };
    for (const Case& c : cases) {
        const CellRecord r{c.tl, c.tr, c.bl, c.br, c.marks};
        EXPECT_EQ(CellStitchParts(r, c.options), c.main)
            << c.tl << " " << c.tr << " " << c.bl << " " << c.br << " marks " << int(c.marks) << " options " << c.options;
        EXPECT_EQ(Parts(), c.parts) << c.tl << " " << c.tr << " " << c.bl << " " << c.br << " options " << c.options;
    }
}

TEST(CellParts, CountsAndMask) {
    EXPECT_EQ(CellStitchParts(CellRecord{0, 0, 0, 0, 0}, 0), 0);
    EXPECT_EQ(CellParts[-1], 0);
    EXPECT_EQ(CellParts[0], 0);
    EXPECT_EQ(CellStitchParts(CellRecord{3, 3, 3, 3, 0}, 0), 1);
    EXPECT_EQ(CellParts[-1], 1);
    EXPECT_EQ(CellParts[0], 15);
    EXPECT_EQ(CellStitchParts(CellRecord{0, 0, 0, 0, 15}, 0), 12);
    EXPECT_EQ(CellParts[-1], 1);
    // Parts of an earlier call do not linger.
    CellStitchParts(CellRecord{1, 2, 3, 4, 0}, 0);
    EXPECT_EQ(CellParts[-1], 4);
    CellStitchParts(CellRecord{1, 1, 1, 1, 0}, 0);
    EXPECT_EQ(CellParts[1], 0);
    EXPECT_EQ(CellParts[3], 0);
    // Pen -1 does not count as a stitch, so only the second and fourth quarters set bits. The call
    // also writes the mask to CellParts[0], replacing the one of the full cell before.
    EXPECT_EQ(CellQuarterMask(CellRecord{-1, 2, 0, 9, 0}), 2 | 8);
    EXPECT_EQ(CellParts[0], 2 | 8);
}

TEST(CellParts, Adaptation) {
    for (int16_t q = 8; q <= 11; ++q) {
        EXPECT_EQ(StitchCodeAdapt(q, 1), q - 6);
        EXPECT_EQ(StitchCodeAdapt(q, 1 | 8), q);
        EXPECT_EQ(StitchCodeAdapt(q, 4), q);
    }
    EXPECT_EQ(StitchCodeAdapt(6, 4), 1);
    EXPECT_EQ(StitchCodeAdapt(7, 4), 17);
    EXPECT_EQ(StitchCodeAdapt(6, 1), 6);
    EXPECT_EQ(StitchCodeAdapt(12, 15), 12);
    EXPECT_EQ(StitchCodeAdapt(13, 1), 13);
}
