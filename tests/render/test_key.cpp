// The key beside the whole-pattern view: one row per palette position in
// palette order, swatches, labels, thread lines, symbols, and the XOR
// highlight band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "TestSupport.h"
#include "core/b_Controls.h"
#include "core/c_Config.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_Key.h"

using namespace tme;

namespace {

// A whole-view window of 600 x 400 pixels holding the key box, and an object
// of window 1 whose palette order is given by position -> pen.
struct KeyWindow {
    rtest::Tpp15 tpp;
    PictureBox form;
    PictureBox* key = new PictureBox(&form);
    c_Object doc;
    int16_t savedStyle = CfgDispStyl;

    KeyWindow() {
        WindowTableReset();
        CfgDispStyl = 0;
        form.resize(600, 400);
        key->SetBackColor(Color(0));
        key->SetForeColor(Color(0xFFFFFF));
        doc.OwnerWindow = 1;
        doc.ObjectId = 2;
        WindowTable[1].InUse = -1;
        WindowTable[1].ObjIndex = 2;
    }
    ~KeyWindow() {
        CfgDispStyl = savedStyle;
        WindowTableReset();
    }
    // A floss pen of one thread.
    PalEnt& Add(const std::string& maker, const std::string& number, const std::string& name, Color c,
                uint8_t strands = 2) {
        PalEnt pen;
        pen.MakerCode[1] = maker;
        pen.FlossNo[1] = number;
        pen.FlossName[1] = name;
        pen.Strands[1] = strands;
        for (int i = 0; i <= 4; ++i) pen.Colors[i] = c;
        pen.Colors[-1] = Color(0);
        doc.Pens.push_back(pen);
        doc.PenCount = static_cast<int16_t>(doc.Pens.size() - 1);
        return doc.Pens.back();
    }
    void Order(const std::vector<int16_t>& pens) {
        doc.SortIds.assign(1, std::array<int16_t, 11>{});
        for (int16_t p : pens) {
            std::array<int16_t, 11> ids{};
            ids.fill(p);
            doc.SortIds.push_back(ids);
        }
    }
    // Width of a label in the key's label font.
    float Measure(const std::string& text, float points) {
        DrawSurface s;
        s.SetPixelSize(10, 10);
        s.SetFontName("Arial");
        s.SetFontSize(points);
        return s.TextWidth(text);
    }
    int Px(float twips) const { return static_cast<int>(twips / 15.0f); }
};

} // namespace

TEST(Key, AnEmptyPaletteGivesTheBareKey) {
    KeyWindow k;
    DrawKey(k.doc, *k.key, 0, 45.0f, 0);
    EXPECT_EQ(k.doc.KeyWidth, 660.0f);
    EXPECT_EQ(k.doc.KeyPositions, (std::vector<int32_t>{0, 120}));
    EXPECT_EQ(k.key->Height(), 120.0f);
    EXPECT_EQ(k.key->Top(), 45.0f);
    DrawKey(k.doc, *k.key, 0, 0.0f, -1);
    EXPECT_EQ(k.doc.KeyWidth, 690.0f);
}

TEST(Key, EveryPenInPaletteOrderWithItsSwatchAndLabel) {
    KeyWindow k;
    k.Add("DMC", "310", "Black", Color(0x000000));
    k.Add("DMC", "666", "Red", Color(0x0000FF), 1);
    k.Add("ANC", "2", " White ", Color(0xFFFFFF));
    k.Order({3, 1, 2});
    DrawKey(k.doc, *k.key, 0, 0.0f, 0);
    EXPECT_EQ(k.doc.KeyPositions, (std::vector<int32_t>{0, 120, 480, 840, 1200}));
    const float widest = std::max({k.Measure("2\xD7 DMC 310", 10), k.Measure("1\xD7 DMC 666", 10),
                                   k.Measure("2\xD7 ANC 2", 10)});
    EXPECT_EQ(k.doc.KeyWidth, widest + 660.0f);
    EXPECT_EQ(k.key->Width(), std::round(k.doc.KeyWidth / 15.0f) * 15.0f);
    EXPECT_EQ(k.key->Height(), 1200.0f);
    // At the right edge of the window that holds it.
    EXPECT_NEAR(k.key->Left(), ClientWidth(&k.form, true) - k.doc.KeyWidth, 15.0f);
    // Swatches in palette order: white (pen 3), black (pen 1), red (pen 2),
    // each outlined in white.
    const std::vector<Color> swatch{Color(0xFFFFFF), Color(0x000000), Color(0x0000FF)};
    for (size_t i = 0; i < 3; ++i) {
        const int top = k.Px(k.doc.KeyPositions[i + 1]);
        EXPECT_EQ(rtest::At(*k.key, 18, top + 10), swatch[i]) << i;
        EXPECT_EQ(rtest::At(*k.key, 8, top + 10), Color(0xFFFFFF)) << i;
    }
    // Names on: the key grows to the longest named label; the trimmed name.
    DrawKey(k.doc, *k.key, -1, 0.0f, 0);
    EXPECT_EQ(k.doc.KeyWidth, std::max({k.Measure("2\xD7 DMC 310 Black", 10), k.Measure("1\xD7 DMC 666 Red", 10),
                                        k.Measure("2\xD7 ANC 2  White", 10)}) + 660.0f);
    // Large text: other widths and offsets, the same rows.
    DrawKey(k.doc, *k.key, 0, 0.0f, -1);
    EXPECT_EQ(k.doc.KeyPositions, (std::vector<int32_t>{0, 120, 480, 840, 1200}));
    EXPECT_EQ(k.doc.KeyWidth, std::max({k.Measure("2\xD7 DMC 310", 12), k.Measure("1\xD7 DMC 666", 12),
                                        k.Measure("2\xD7 ANC 2", 12)}) + 690.0f);
}

TEST(Key, BlendsGetALinePerThreadAndOtherItemsADiscWithOneExtraLine) {
    KeyWindow k;
    PalEnt& blend = k.Add("DMC", "310", "Black", Color(0x101010), 1);
    for (int j = 2; j <= 4; ++j) {
        blend.MakerCode[j] = "MAD";
        blend.FlossNo[j] = std::to_string(1000 + j);
        blend.FlossName[j] = "Thread " + std::to_string(j);
        blend.Strands[j] = static_cast<uint8_t>(j);
    }
    blend.Colors[2] = Color(0x00FF00);
    blend.Colors[3] = Color(0xFF0000);
    blend.Colors[4] = Color(0x00FFFF);
    PalEnt& bead = k.Add("MHB", "00123", "Gold", Color(0x00C0FF));
    bead.Kind[1] = 1;
    bead.MakerCode[2] = "MHB";
    bead.FlossNo[2] = "2";
    bead.MakerCode[3] = "MHB";   // not shown: beads show thread 2 only
    k.Order({1, 2});
    DrawKey(k.doc, *k.key, 0, 0.0f, 0);
    // 300 + 240 + 240 + 255 for the blend; 300 + 255 for the bead.
    EXPECT_EQ(k.doc.KeyPositions, (std::vector<int32_t>{0, 120, 1155, 1710}));
    EXPECT_EQ(k.doc.KeyWidth, std::max({k.Measure("1\xD7 DMC 310", 10), k.Measure("2\xD7 MAD 1002", 10),
                                        k.Measure("3\xD7 MAD 1003", 10), k.Measure("4\xD7 MAD 1004", 10),
                                        k.Measure("MHB 00123", 10), k.Measure("0\xD7 MHB 2", 10)}) +
                                  660.0f);
    // Thread swatches (210..435 across, 195 down) in the threads' colours.
    EXPECT_EQ(rtest::At(*k.key, 20, k.Px(120 + 300 + 100)), Color(0x00FF00));
    EXPECT_EQ(rtest::At(*k.key, 20, k.Px(120 + 540 + 100)), Color(0xFF0000));
    EXPECT_EQ(rtest::At(*k.key, 20, k.Px(120 + 780 + 100)), Color(0x00FFFF));
    // The bead: a disc in thread 1's colour, black outside it in the corner.
    EXPECT_EQ(rtest::At(*k.key, 18, k.Px(1155 + 150)), Color(0x00C0FF));
    EXPECT_EQ(rtest::At(*k.key, 9, k.Px(1155 + 15)), Color(0));
}

TEST(Key, SymbolsFollowTheWindowAndTheBlackSymbolsStyle) {
    // The ink of the symbol square (pixels 10..25 across) of the first row.
    const auto ink = [](const PictureBox& key, Color swatch) {
        int left = 1000, right = -1;
        for (int y = 9; y < 27; ++y)
            for (int x = 9; x < 27; ++x)
                if (rtest::At(key, x, y) != swatch && rtest::At(key, x, y) != Color(0xFFFFFF)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right < 0 ? 0 : right - left + 1;
    };
    const auto keyWith = [&](int16_t symbol, int16_t show, int16_t style) {
        KeyWindow k;
        CfgDispStyl = style;
        PalEnt& pen = k.Add("DMC", "3", "", Color(0xC0C0C0));
        pen.Symbol = symbol;
        pen.SymbolFont = "Arial";
        pen.Colors[-1] = Color(0x0000FF);   // the symbol colour
        k.Order({1});
        WindowTable[1].ShowSymbols = show;
        DrawKey(k.doc, *k.key, 0, 0.0f, 0);
        return std::pair<int, Color>(ink(*k.key, style == 3 ? Color(0xFFFFFF) : Color(0xC0C0C0)),
                                     rtest::At(*k.key, 18, 12));
    };
    EXPECT_EQ(keyWith(0x41, 0, 0).first, 0);          // symbols not shown
    const int one = keyWith(0x41, 1, 0).first;
    const int two = keyWith(0x4142, 1, 0).first;
    EXPECT_GT(one, 0);
    EXPECT_GT(two, one);                               // two characters
    EXPECT_EQ(keyWith(0, 1, 0).first, 0);              // no code: a blank
    EXPECT_GT(keyWith(0, 0, 3).first, 0);              // black symbols: "A" even unasked
}

TEST(Key, PositionsThatMapToNoPenAreAnErrorBeforeAnythingChanges) {
    KeyWindow k;
    k.Add("DMC", "310", "Black", Color(0));
    k.Add("DMC", "666", "Red", Color(0x0000FF));
    k.Order({2, 7});   // a damaged palette order
    k.doc.KeyPositions = {0, 120, 480};
    k.doc.KeyWidth = 5.0f;
    EXPECT_EQ(tmtest::ErrorOf([&] { DrawKey(k.doc, *k.key, 0, 0.0f, 0); }), ErrSubscript);
    EXPECT_EQ(k.doc.KeyPositions, (std::vector<int32_t>{0, 120, 480}));
    EXPECT_EQ(k.doc.KeyWidth, 5.0f);
    k.Order({0, 1});
    EXPECT_EQ(tmtest::ErrorOf([&] { DrawKey(k.doc, *k.key, 0, 0.0f, 0); }), ErrSubscript);
}

TEST(Key, TheHighlightBandIsUndoneByDrawingItAgain) {
    KeyWindow k;
    k.Add("DMC", "310", "Black", Color(0));
    k.Add("DMC", "666", "Red", Color(0x0000FF));
    k.Order({1, 2});
    // Before any key: an error, nothing drawn.
    EXPECT_EQ(tmtest::ErrorOf([&] { DrawKeyPos(k.doc, *k.key, 1); }), ErrSubscript);
    DrawKey(k.doc, *k.key, 0, 0.0f, 0);
    const QImage before = k.key->Image().copy();
    DrawKeyPos(k.doc, *k.key, 2);
    EXPECT_NE(k.key->Image(), before);
    // The band of row 2 runs from 450 to 810 twips down, from 480 across.
    EXPECT_NE(rtest::At(*k.key, 40, 40), rtest::At(before, 40, 40));
    EXPECT_EQ(rtest::At(*k.key, 40, 20), rtest::At(before, 40, 20));
    EXPECT_EQ(rtest::At(*k.key, 20, 40), rtest::At(before, 20, 40));
    EXPECT_EQ(k.key->DrawMode(), 13);
    DrawKeyPos(k.doc, *k.key, 2);
    EXPECT_EQ(k.key->Image(), before);
    for (int16_t row : {int16_t(0), int16_t(3), int16_t(-1)})
        EXPECT_EQ(tmtest::ErrorOf([&] { DrawKeyPos(k.doc, *k.key, row); }), ErrSubscript) << row;
}

// The swatch shows the pen's display colour, or thread 1's colour while the
// window shows blended colours; a bead's disc always shows thread 1's colour.
// Every colour of the pens differs, so that the wrong one shows.
TEST(Key, SwatchesTakeTheDisplayOrThreadColourAndDiscsThreadOne) {
    KeyWindow k;
    PalEnt& floss = k.Add("DMC", "310", "Black", Color(0x102030));
    floss.Colors[0] = Color(0x2040F0);   // the display colour (the blend's mix)
    floss.Colors[1] = Color(0x30C020);   // thread 1
    PalEnt& bead = k.Add("MHB", "00123", "Gold", Color(0x405060));
    bead.Kind[1] = 1;
    bead.Colors[0] = Color(0xA0A0F0);
    bead.Colors[1] = Color(0x00C0FF);
    k.Order({1, 2});
    for (const uint8_t blends : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(blends));
        WindowTable[1].ShowBlends = blends;
        DrawKey(k.doc, *k.key, 0, 0.0f, 0);
        const int floss0 = k.Px(k.doc.KeyPositions[1]), bead0 = k.Px(k.doc.KeyPositions[2]);
        EXPECT_EQ(rtest::At(*k.key, 18, floss0 + 10), blends ? Color(0x30C020) : Color(0x2040F0));
        EXPECT_EQ(rtest::At(*k.key, 18, bead0 + 10), Color(0x00C0FF));
    }
}
