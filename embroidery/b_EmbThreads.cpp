/*
 * Holds three machine thread charts as constant rows and copies one of them at a time into the
 * shared ThreadTable. Each public loader first sets all 256 entries to an undefined grey, then
 * writes its own rows over them, so nothing of the chart loaded before remains. Two charts are
 * placed by row position through a common template; the Husqvarna chart carries an explicit index
 * in each row. The table keeps no record of which chart it holds, so a caller must run the
 * matching loader before it looks up an index.
 */
#include "embroidery/b_EmbThreads.h"

namespace tme {

namespace {

// One row of a chart whose table index is not stored but follows from the row's position. The
// colour is held as three separate bytes in the order red, green, blue, and number is the maker's
// thread number. No row uses number 0, because that value marks an undefined entry in ThreadTable.
struct ThreadChartRow {
    int16_t number;
    const char* name;
    uint8_t r, g, b;
};

// The order of the rows is the data: the first row becomes entry 1, and the number behind each row
// is the entry it lands in. The third row, for example, is Teal Green with thread number 534 and
// answers to index 3. Inserting, removing or sorting rows would shift every later colour to a
// wrong index, so a new thread can only go at the end.
const ThreadChartRow kThreadsPecChart[] = {
    {7, "Prussian Blue", 0x11, 0x1F, 0x77},  // 1
    {405, "Blue", 0x0A, 0x53, 0xA8},  // 2
    {534, "Teal Green", 0x00, 0x8A, 0x74},  // 3
    {70, "Cornflower Blue", 0x50, 0x68, 0xB7},  // 4
    {800, "Red", 0xE9, 0x1A, 0x1B},  // 5
    {337, "Reddish Brown", 0xCC, 0x5D, 0x03},  // 6
    {620, "Magenta", 0x8F, 0x38, 0x90},  // 7
    {810, "Lilac lt", 0xE4, 0x9A, 0xCC},  // 8
    {612, "Lilac", 0x92, 0x5E, 0xAF},  // 9
    {502, "Mint Green", 0xA1, 0xD6, 0x7D},  // 10
    {214, "Gold dp", 0xE6, 0xAE, 0x00},  // 11
    {208, "Orange", 0xFC, 0xBB, 0x34},  // 12
    {205, "Yellow", 0xFF, 0xFF, 0x02},  // 13
    {513, "Lime Green", 0x70, 0xBB, 0x29},  // 14
    {328, "Brass", 0xC0, 0x95, 0x09},  // 15
    {5, "Silver", 0xA9, 0xA8, 0xA7},  // 16
    {330, "Russet Brown", 0x7D, 0x6E, 0x0A},  // 17
    {10, "Cream Brown", 0xFF, 0xFD, 0xB2},  // 18
    {704, "Pewter", 0x51, 0x54, 0x56},  // 19
    {900, "Black", 0x00, 0x00, 0x00},  // 20
    {406, "Ultramarine", 0x0A, 0x3E, 0x91},  // 21
    {869, "Royal Purple", 0x73, 0x05, 0x79},  // 22
    {707, "Grey dk", 0x2A, 0x31, 0x33},  // 23
    {58, "Brown dk", 0x2B, 0x13, 0x00},  // 24
    {86, "Rose dp", 0xF0, 0x4D, 0x8D},  // 25
    {323, "Brown lt", 0xB4, 0x76, 0x26},  // 26
    {79, "Salmon Pink", 0xFE, 0xB8, 0xC9},  // 27
    {30, "Vermilion", 0xFF, 0x38, 0x0B},  // 28
    {1, "White", 0xF0, 0xF0, 0xF0},  // 29
    {613, "Violet", 0x6B, 0x1C, 0x88},  // 30
    {542, "Seacrest", 0xAC, 0xDB, 0xC0},  // 31
    {19, "Sky Blue", 0x21, 0x87, 0xBE},  // 32
    {126, "Pumpkin", 0xFD, 0xB2, 0x44},  // 33
    {812, "Cream Yellow", 0xFF, 0xEE, 0x91},  // 34
    {348, "Khaki", 0xD4, 0xA5, 0x5E},  // 35
    {339, "Clay Brown", 0xD9, 0x54, 0x00},  // 36
    {509, "Leaf Green", 0x69, 0xB9, 0x45},  // 37
    {415, "Peacock Blue", 0x12, 0x49, 0x4A},  // 38
    {817, "Grey", 0x89, 0x88, 0x87},  // 39
    {399, "Warm Grey", 0xD8, 0xCC, 0xC9},  // 40
    {517, "Olive Green dk", 0x43, 0x52, 0x0A},  // 41
    {307, "Linen", 0xFF, 0xE3, 0xC4},  // 42
    {85, "Pink", 0xF9, 0x94, 0xB9},  // 43
    {808, "Green dp", 0x04, 0x37, 0x27},  // 44
    {804, "Lavender", 0xB6, 0xAE, 0xD8},  // 45
    {607, "Wisteria Violet", 0x68, 0x68, 0xB5},  // 46
    {843, "Beige", 0xEF, 0xE3, 0xBC},  // 47
    {807, "Carmine", 0xFA, 0x37, 0x60},  // 48
    {333, "Amber Red", 0xB4, 0x4E, 0x65},  // 49
    {519, "Olive Green", 0x13, 0x2B, 0x18},  // 50
    {107, "Fuchsia dk", 0xC7, 0x03, 0x56},  // 51
    {209, "Tangerine", 0xFB, 0x9D, 0x32},  // 52
    {17, "Blue lt", 0xAE, 0xDB, 0xE5},  // 53
    {507, "Emerald Green", 0x05, 0x67, 0x3F},  // 54
    {614, "Purple", 0x4F, 0x29, 0x8D},  // 55
    {515, "Moss Green", 0x30, 0x7D, 0x26},  // 56
    {124, "Flesh Pink", 0xFA, 0xDA, 0xDE},  // 57
    {206, "Harvest Gold", 0xFD, 0xDB, 0x11},  // 58
    {420, "Electric Blue", 0x0C, 0x5B, 0xA5},  // 59
    {202, "Lemon Yellow", 0xED, 0xFA, 0x73},  // 60
    {27, "Fresh Green", 0xE3, 0xF2, 0x60},  // 61
};

// Placed by position like the chart above. Thread number and index must not be mixed up here,
// since both start with small values: index 1 is Black with number 2, and index 2 is White with
// number 1. The numbers do not rise with the index either; index 73 has number 275 and index 74
// has number 202.
const ThreadChartRow kThreadsJanomeChart[] = {
    {2, "Black", 0x00, 0x00, 0x00},  // 1
    {1, "White", 0xF0, 0xF0, 0xF0},  // 2
    {204, "Yellow", 0xFF, 0xFF, 0x17},  // 3
    {203, "Orange", 0xFF, 0x66, 0x00},  // 4
    {219, "Olive Green", 0x2F, 0x59, 0x33},  // 5
    {226, "Green", 0x23, 0x73, 0x36},  // 6
    {217, "Sky", 0x65, 0xC2, 0xC8},  // 7
    {208, "Purple", 0xAB, 0x5A, 0x96},  // 8
    {201, "Pink", 0xF6, 0x69, 0xA0},  // 9
    {225, "Red", 0xFF, 0x00, 0x00},  // 10
    {214, "Brown", 0x9C, 0x64, 0x45},  // 11
    {207, "Blue", 0x0B, 0x2F, 0x84},  // 12
    {3, "Gold", 0xE4, 0xC3, 0x5D},  // 13
    {205, "Brown dk", 0x48, 0x1A, 0x05},  // 14
    {209, "Violet pl", 0xAC, 0x9C, 0xC7},  // 15
    {210, "Yellow pl", 0xFD, 0xF5, 0xB5},  // 16
    {211, "Pink pl", 0xF9, 0x99, 0xB7},  // 17
    {212, "Peach", 0xFA, 0xB3, 0x81},  // 18
    {213, "Beige", 0xD7, 0xBD, 0xA4},  // 19
    {215, "Wine Red", 0x97, 0x05, 0x33},  // 20
    {216, "Sky pl", 0xA0, 0xB8, 0xCC},  // 21
    {218, "Yellow Green", 0x7F, 0xC2, 0x1C},  // 22
    {220, "Silver Grey", 0xE5, 0xE5, 0xE5},  // 23
    {221, "Grey", 0x88, 0x9B, 0x9B},  // 24
    {227, "Aqua pl", 0x98, 0xD6, 0xBD},  // 25
    {228, "Baby Blue", 0xB2, 0xE1, 0xE3},  // 26
    {229, "Powder Blue", 0x98, 0xF3, 0xFE},  // 27
    {230, "Blue br", 0x70, 0xA9, 0xE2},  // 28
    {231, "Slate Blue", 0x1D, 0x54, 0x78},  // 29
    {232, "Navy Blue", 0x07, 0x16, 0x50},  // 30
    {233, "Salmon Pink", 0xFF, 0xBB, 0xBB},  // 31
    {234, "Coral", 0xFF, 0x60, 0x48},  // 32
    {235, "Burnt Orange", 0xFF, 0x5A, 0x27},  // 33
    {236, "Cinnamon", 0xE2, 0xA1, 0x88},  // 34
    {237, "Umber", 0xB5, 0x94, 0x74},  // 35
    {238, "Blond", 0xF5, 0xDB, 0x8B},  // 36
    {239, "Sunflower", 0xFF, 0xCC, 0x00},  // 37
    {240, "Orchid Pink", 0xFF, 0xBD, 0xE3},  // 38
    {241, "Peony Purple", 0xC3, 0x00, 0x7E},  // 39
    {242, "Burgundy", 0xA8, 0x00, 0x43},  // 40
    {243, "Royal Purple", 0x54, 0x05, 0x71},  // 41
    {244, "Cardinal Red", 0xFF, 0x09, 0x27},  // 42
    {245, "Opal Green", 0xC6, 0xEE, 0xCB},  // 43
    {246, "Moss Green", 0x60, 0x85, 0x41},  // 44
    {247, "Meadow Green", 0x60, 0x94, 0x18},  // 45
    {248, "Green dk", 0x06, 0x48, 0x0D},  // 46
    {249, "Aquamarine", 0x5B, 0xD2, 0xB5},  // 47
    {250, "Emerald Green", 0x4C, 0xB5, 0x8F},  // 48
    {251, "Peacock Green", 0x04, 0x91, 0x7B},  // 49
    {252, "Grey dk", 0x59, 0x5B, 0x61},  // 50
    {253, "Ivory White", 0xFF, 0xFF, 0xDC},  // 51
    {254, "Hazel", 0xE6, 0x65, 0x1E},  // 52
    {255, "Toast", 0xE6, 0x96, 0x5A},  // 53
    {256, "Salmon", 0xF0, 0x9C, 0x96},  // 54
    {257, "Cocoa Brown", 0xA7, 0x6C, 0x3D},  // 55
    {258, "Sienna", 0xB4, 0x5A, 0x30},  // 56
    {259, "Sepia", 0x6E, 0x39, 0x37},  // 57
    {260, "Sepia dk", 0x5C, 0x26, 0x25},  // 58
    {261, "Violet Blue", 0x62, 0x31, 0xBD},  // 59
    {262, "Blue Ink", 0x14, 0x32, 0x9C},  // 60
    {263, "Solar Blue", 0x16, 0x5F, 0xA7},  // 61
    {264, "Green Dust", 0xC4, 0xE3, 0x9D},  // 62
    {265, "Crimson", 0xFD, 0x33, 0xA3},  // 63
    {266, "Floral Pink", 0xEE, 0x71, 0xAF},  // 64
    {267, "Wine", 0x84, 0x31, 0x54},  // 65
    {268, "Olive Drab", 0xA3, 0x91, 0x66},  // 66
    {269, "Meadow", 0x0C, 0x89, 0x18},  // 67
    {270, "Mustard", 0xF7, 0xF2, 0x97},  // 68
    {271, "Yellow Ocher", 0xCC, 0x99, 0x00},  // 69
    {272, "Old Gold", 0xC7, 0x97, 0x32},  // 70
    {273, "Honey Dew", 0xFF, 0x9D, 0x00},  // 71
    {274, "Tangerine", 0xFF, 0xBA, 0x5E},  // 72
    {275, "Canary Yellow", 0xFC, 0xF1, 0x21},  // 73
    {202, "Vermilion", 0xFF, 0x47, 0x20},  // 74
    {206, "Green br", 0x00, 0xB5, 0x52},  // 75
    {222, "Ocean Blue", 0x02, 0x57, 0xB5},  // 76
    {223, "Beige Grey", 0xD0, 0xBA, 0xB0},  // 77
    {224, "Bamboo", 0xE3, 0xBE, 0x81},  // 78
};

// Loads a chart that is placed by position. N is deduced from the array, so a chart that gains a
// row needs no count changed elsewhere. N must stay at 255 or less: the last row goes to entry N,
// and the index operator of the 256-entry table does not check its range.
template <size_t N>
void ThreadsChartLoad(const ThreadChartRow (&rows)[N]) {
    // The whole table is reset first, because a shorter chart would otherwise leave the tail of a
    // longer one behind: after the 78 Janome rows, the 61 rows of the other chart would leave
    // entries 62..78 with Janome colours.
    for (ThreadTableEntry& e : ThreadTable) e = ThreadTableEntry{0, "Not Defined", RGB(220, 220, 220)};
    // The shift by one keeps entry 0 undefined for these charts. Row i = 0 goes to entry 1 and row
    // i = N - 1 to entry N; the entries above N keep the grey set before.
    for (size_t i = 0; i < N; ++i)
        ThreadTable[i + 1] = ThreadTableEntry{rows[i].number, rows[i].name, RGB(rows[i].r, rows[i].g, rows[i].b)};
}

// A row that names its own table index, needed because this chart has gaps: nothing is defined at
// 13..18, 23, 24, 28, 30..32, 39 and 40. The order of the rows therefore does not matter as long
// as no index occurs twice; of two rows with the same index the later one would win.
struct ThreadHusqvarnaRow {
    // Eight bits reach 0..255, exactly the range of ThreadTable, so no value of this field can
    // lead to a write outside the table.
    uint8_t index;
    // Not a unique key: number 23 stands at indexes 22 and 29, and number 8 at 7 and 44. A search
    // by number can therefore find two entries, while a search by index finds one.
    int16_t number;
    const char* name;
    uint32_t rgb;   // 0xRRGGBB
};

// The Husqvarna chart by index. "Red dk" is a dark red (its colour read
// blue once: 0x0000A0).
const ThreadHusqvarnaRow kThreadsHusqvarnaChart[] = {
    {0, 1, "Black", 0x000000},      {1, 2, "Blue", 0x0000FF},        {2, 3, "Green", 0x00FF00},
    {3, 4, "Red", 0xFF0000},        {4, 5, "Purple", 0xFF00FF},      {5, 6, "Yellow", 0xFFFF00},
    {6, 7, "Grey", 0x808080},       {7, 8, "Blue lt", 0x0080FF},     {8, 9, "Green lt", 0x00FF80},
    {9, 10, "Orange", 0xFF8000},    {10, 11, "Pink", 0xFFA0B4},      {11, 12, "Brown", 0xC04000},
    {12, 13, "White", 0xFFFFFF},    {19, 17, "Red lt", 0xFF7878},    {20, 19, "Purple lt", 0xFF80FF},
    {21, 21, "Yellow lt", 0xFFFFA0}, {22, 23, "Grey lt", 0xC0C0C0},  {25, 25, "Orange lt", 0xFFAE40},
    {26, 27, "Pink lt", 0xFFD0D0},  {27, 29, "Brown lt", 0xE66024},  {29, 23, "Grey lt", 0xC0C0C0},
    {33, 14, "Blue dk", 0x000080},  {34, 15, "Green dk", 0x008000},  {35, 16, "Red dk", 0xA00000},
    {36, 18, "Purple dk", 0x800080}, {37, 20, "Yellow dk", 0xC0C000}, {38, 22, "Grey dk", 0x404040},
    {41, 24, "Orange dk", 0xE44000}, {42, 26, "Pink dk", 0xFF5A78},  {43, 28, "Brown dk", 0x802000},
    {44, 8, "Blue lt", 0x0080FF},
};

} // namespace

// Unlike the two charts placed by position, this one defines entry 0 (Black), so index 0 is a real
// colour after this call and an undefined one after the other two loaders.
void HusqvarnaColorsLoad() {
    // The reset also gives the gaps of the chart their undefined entry; without it they would show
    // colours of the chart loaded before.
    for (ThreadTableEntry& e : ThreadTable) e = ThreadTableEntry{0, "Not Defined", RGB(220, 220, 220)};
    // The packed colour has red in its high byte while Color keeps red in the low byte, so the
    // three parts are taken out one by one and joined again by RGB. Brown, 0xC04000, gives red
    // 0xC0 = 192, green 0x40 = 64 and blue 0.
    for (const auto& row : kThreadsHusqvarnaChart)
        ThreadTable[row.index] =
            ThreadTableEntry{row.number, row.name,
                             RGB(static_cast<uint8_t>(row.rgb >> 16), static_cast<uint8_t>((row.rgb >> 8) & 0xFF),
                                 static_cast<uint8_t>(row.rgb & 0xFF))};
}

// N is 61 here, so Fresh Green is the last defined entry and index 62 already reads as undefined.
void PecColorsLoad() { ThreadsChartLoad(kThreadsPecChart); }

// N is 78 here, which makes Bamboo, thread number 224, the last defined entry.
void JanomeColorsLoad() { ThreadsChartLoad(kThreadsJanomeChart); }

} // namespace tme
