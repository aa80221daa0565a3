// Stitched fonts (the character table, loading a font file, laying text out
// with it) and the text objects of the text tool, without a window.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include "../pattern/AreaTestSupport.h"
#include "dialogs/b_CharmBuild.h"
#include "dialogs/b_FontCreate.h"
#include "dialogs/b_MyText.h"
#include "dialogs/b_TextInput.h"
#include "dialogs/b_CharmCodes.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "platform/PictureBox.h"
#include "render/b_PictureEffects.h"
#include "render/b_CharmDraw.h"
#include "dialogs/b_TextObjects.h"
#include "pattern/b_StitchedFonts.h"

using namespace tme;

namespace {

// Marks a glyph of a test font defined with the ink box given (font cells).
void DefineTo(int n, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    FontCharRecord& f = FontChars[static_cast<size_t>(n)];
    f.Defined = -1;
    f.InkLeft = left;
    f.InkTop = top;
    f.InkRight = right;
    f.InkBottom = bottom;
}

struct FontTableKeep {
    std::array<FontCharRecord, kFontGlyphCount + 1> chars = FontChars;
    int16_t top = FontTopMargin, bottom = FontBottomMargin, widest = FontMaxWidth;
    int16_t w = FontCellWidth, h = FontCellHeight, b = FontBelowBase, obj = FontObjectIndex;
    ~FontTableKeep() {
        FontChars = chars;
        FontTopMargin = top;
        FontBottomMargin = bottom;
        FontMaxWidth = widest;
        FontCellWidth = w;
        FontCellHeight = h;
        FontBelowBase = b;
        FontObjectIndex = obj;
    }
};

void NoGlyphsTo() {
    FontCharsInit();
    for (auto& f : FontChars) f.Defined = 0;
}

} // namespace

TEST(StitchedFontTable, CharacterSetAndLookUps) {
    const FontTableKeep keep;
    const std::string& set = FontCharSet();
    ASSERT_EQ(set.size(), 144u);
    FontCharsInit();
    struct Row {
        int n, code;
    };
    for (const Row& r : {Row{1, 'A'}, Row{12, 195}, Row{24, 208}, Row{36, 203}, Row{37, 'Y'}, Row{48, 207},
                         Row{84, 221}, Row{85, '4'}, Row{91, '.'}, Row{96, 223}, Row{97, 226}, Row{108, 242},
                         Row{112, 231}, Row{121, ','}, Row{132, 255}, Row{141, 161}, Row{142, 191}, Row{143, '"'},
                         Row{144, ' '}})
        EXPECT_EQ(FontChars[static_cast<size_t>(r.n)].Code, r.code) << r.n;
    NoGlyphsTo();
    DefineTo(5, 1, 1, 1, 1);   // E
    EXPECT_EQ(FontGlyphIndex('E', false), 5);
    EXPECT_EQ(FontGlyphIndex('E', true), 5);
    EXPECT_EQ(FontGlyphIndex('F', false), 6);
    EXPECT_EQ(FontGlyphIndex('F', true), 0);
    EXPECT_EQ(FontGlyphIndex('\t', false), 0);
    EXPECT_EQ(FontFirstChar(), "E");
}

TEST(StitchedFontTable, FallbacksAndTextMap) {
    const FontTableKeep keep;
    struct Row {
        int in, out;
    };
    for (const Row& r : {Row{'A', 'a'}, Row{'z', 'Z'}, Row{0xC4, 'A'}, Row{0xC7, 'C'}, Row{0xCB, 'E'}, Row{0xCC, 'I'},
                         Row{0xD0, 'D'}, Row{0xD1, 'N'}, Row{0xD8, 'O'}, Row{0xDC, 'U'}, Row{0xDD, 'Y'}, Row{0xDF, 'b'},
                         Row{0xE5, 'a'}, Row{0xE7, 'c'}, Row{0xE9, 'e'}, Row{0xEF, 'i'}, Row{0xF0, 'd'}, Row{0xF1, 'n'},
                         Row{0xF8, 'o'}, Row{0xFC, 'u'}, Row{0xFF, 'y'}, Row{0xC6, 0xC6}, Row{0xD7, 0xD7},
                         Row{0xE6, 0xE6}, Row{'1', '1'}})
        EXPECT_EQ(CharFallback(r.in), r.out) << r.in;
    NoGlyphsTo();
    for (int c : {'e', 'I', 'H', 'i'}) DefineTo(FontGlyphIndex(c, false), 1, 1, 1, 1);
    // é -> e, Ì -> I, É dropped (no É, no E), a tab dropped, h -> H, line
    // breaks and spaces stay without glyphs.
    EXPECT_EQ(FontTextMap("\xE9\xCC\xC9\t h\r\nHi"), "eI H\r\nHi");
    NoGlyphsTo();
    EXPECT_EQ(FontFirstChar(), "");
}

class TextObjectTest : public tmtest::AreaTest {
protected:
    void SetUp() override {
        AreaTest::SetUp();
        InsertObjectTables = {};
        FontPreviewSlot = 0;
        OpenWindow();
        doc_ = Make(1, "Pattern", 30, 20, {"310", "321"}, true);
        WindowTable[1].CurPen = 2;
        Obj(doc_).ClassSetData(0, 0);
    }

    // The pattern of a stitched font of 3 x 4 glyph cells (one below the
    // base line) in window 2, with the pens given.
    c_Object& FontPattern(std::initializer_list<std::string> pens) {
        WindowTable[2].InUse = -1;
        WindowTable[2].FontWidth = 3;
        WindowTable[2].FontHeight = 4;
        WindowTable[2].FontBelow = 1;
        WindowSlotCount = 2;
        const int16_t side = static_cast<int16_t>(FontPatternSide(3)), tall = static_cast<int16_t>(FontPatternSide(4));
        return Obj(Make(2, "Pattern", side, tall, pens, true));
    }
    // Saves the font pattern as a file of the work folder and makes the
    // document current again; the file's path.
    std::string SaveFont(c_Object& f, const std::string& name) {
        const std::string path = work_.file(name);
        CurrentWindow = 2;
        f.ClassContentSave(path, 0, 3);
        CurrentWindow = 1;
        WindowTable[1].ObjIndex = doc_;
        Obj(doc_).ClassSetData(0, 0);
        return path;
    }

    // A stitched font: "A" a full 3 x 3 block standing on the base line,
    // "i" one column 1 x 4, saved as a pattern file.
    std::string FontFile() {
        c_Object& f = FontPattern({"999"});
        // Glyph 1 "A": cell at (2, 2); ink rows 2..4 of the cell.
        for (int y = 3; y <= 5; ++y)
            for (int x = 2; x <= 4; ++x) Cell(f, x, y, Full(1));
        // Glyph 41 "i": cell column 4, row 3: (5*4+2, 4*3+2) = (22, 14).
        const int gi = FontGlyphIndex('i', false);
        const int cx = 4 * ((gi - 1) % 12) + 2, cy = 5 * ((gi - 1) / 12) + 2;
        for (int y = cy; y <= cy + 3; ++y) Cell(f, cx + 1, y, Full(1));
        return SaveFont(f, "Tiny.kxpat");
    }

    int16_t doc_ = 0;
};

TEST_F(TextObjectTest, LoadsAFontAndWritesWithIt) {
    const FontTableKeep keep;
    const std::string path = FontFile();
    ASSERT_TRUE(StitchedFontLoad(path));
    EXPECT_EQ(FontCellWidth, 3);
    EXPECT_EQ(FontCellHeight, 4);
    EXPECT_EQ(FontBelowBase, 1);
    const FontCharRecord& a = FontChars[1];
    EXPECT_NE(a.Defined, 0);
    EXPECT_EQ(a.CellLeft, 2);
    EXPECT_EQ(a.CellTop, 2);
    EXPECT_EQ(a.InkLeft, 2);
    EXPECT_EQ(a.InkRight, 4);
    EXPECT_EQ(a.InkTop, 3);
    EXPECT_EQ(a.InkBottom, 5);
    EXPECT_EQ(FontChars[2].Defined, 0);
    EXPECT_EQ(FontTopMargin, 0);      // "i" reaches the cell's top
    EXPECT_EQ(FontBottomMargin, 0);
    EXPECT_EQ(FontMaxWidth, 3);
    EXPECT_EQ(FontFirstChar(), "A");
    // The document is the live pattern again.
    EXPECT_EQ(PatWidth, 30);
    EXPECT_EQ(CurrentWindow, 1);

    // "Ai" and "i i" on two lines, centred: line widths 3 + 1 + 1 = 5 and
    // 1 + 1 + 1 (the space: max(1, Int(3 x 0.4 + 0.5)) = 1) + 1 = 4.
    const FontTextLayoutResult lay = FontTextLayout("Ai\r\ni i", 1);
    EXPECT_EQ(lay.Width, 5);
    EXPECT_EQ(lay.Height, 2 * 4 + 1);
    ASSERT_EQ(lay.Glyphs.size(), 4u);
    EXPECT_EQ(lay.Glyphs[0].X, 1);
    EXPECT_EQ(lay.Glyphs[0].Y, 2);    // "A" starts one row below the line's top
    EXPECT_EQ(lay.Glyphs[1].X, 5);
    EXPECT_EQ(lay.Glyphs[2].X, 2);    // offset Int((5 - 4) x 0.5 + 0.5) = 1
    EXPECT_EQ(lay.Glyphs[2].Y, 6);
    EXPECT_EQ(lay.Glyphs[3].X, 5);

    FontPreviewBuild("Ai", 0, false);
    const int16_t text = WindowTextObject[1];
    ASSERT_NE(text, 0);
    c_Object& t = Obj(text);
    EXPECT_EQ(ObjectTable[text].Name, "Text");
    EXPECT_EQ(t.Width, 5);
    EXPECT_EQ(t.Height, 4);
    // The one-colour font stitches with the window's pen (321): the font
    // took that pen when it was loaded, and its glyphs join pen 1.
    ASSERT_EQ(t.PenCount, 1);
    EXPECT_EQ(t.Pens[1].FlossNo[1], "321");
    EXPECT_EQ(CellAt(t, 1, 2), Full(1));
    EXPECT_EQ(CellAt(t, 5, 1), Full(1));
    std::string rows;
    for (int y = 1; y <= t.Height; ++y) {
        for (int x = 1; x <= t.Width; ++x) rows += t.CellGrid(x, y) != 0 ? '#' : '.';
        rows += '\n';
    }
    EXPECT_EQ(rows, "....#\n###.#\n###.#\n###.#\n");
    EXPECT_EQ(PatWidth, 30);   // the document is current again

    // The sample is one cell larger each way.
    FontPreviewBuild("Ai", 0, true);
    ASSERT_NE(FontPreviewSlot, 0);
    EXPECT_EQ(Obj(FontPreviewSlot).Width, 6);
    EXPECT_EQ(Obj(FontPreviewSlot).Height, 5);
    // An empty text shows the first defined character.
    FontPreviewBuild("\r\n", 0, false);
    EXPECT_EQ(Obj(WindowTextObject[1]).Width, 3);
}

// A font of two pens (999, 550) in 3 x 4 glyph cells: "A" a 3 x 3 block,
// its top row 999, the rows below 550, its lower right cell only a quarter
// of 999; "i" one column of 550 with a back stitch of 999 across its second
// cell from corner to corner.
TEST_F(TextObjectTest, GlyphsArePastedWithTheirPensQuartersAndBackStitches) {
    const FontTableKeep keep;
    c_Object& f = FontPattern({"999", "550"});
    for (int x = 2; x <= 4; ++x) Cell(f, x, 3, Full(1));
    for (int y = 4; y <= 5; ++y)
        for (int x = 2; x <= 4; ++x) Cell(f, x, y, Full(2));
    Cell(f, 4, 5, CellRecord{1, 0, 0, 0, 0});
    const int gi = FontGlyphIndex('i', false);
    const int cx = 4 * ((gi - 1) % 12) + 2, cy = 5 * ((gi - 1) / 12) + 2;
    for (int y = cy; y <= cy + 3; ++y) Cell(f, cx + 1, y, Full(2));
    BSRecordAdd(static_cast<float>(cx + 1), static_cast<float>(cy + 1), static_cast<float>(cx + 2),
                static_cast<float>(cy + 2), f.BackStitches, f.BackStitchCount, 1, 0);
    const std::string path = SaveFont(f, "TwoPens.kxpat");
    ASSERT_TRUE(StitchedFontLoad(path));
    ASSERT_EQ(FontChars[static_cast<size_t>(gi)].InkLeft, cx + 1);
    ASSERT_EQ(FontChars[static_cast<size_t>(gi)].InkRight, cx + 1);

    const auto inUse = [] {
        int n = 0, clips = 0;
        for (int16_t k = 1; k <= ObjectTableCount; ++k)
            if (ObjectTable[k].InUse != 0) {
                ++n;
                if (ObjectTable[k].Name == "FontClip") ++clips;
            }
        return std::pair<int, int>{n, clips};
    };
    const int before = inUse().first;
    // "Ai": "A" at column 1 one row down, "i" at column 5 (see above).
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "FontPrev" : "Text");
        for (int again = 0; again < 2; ++again) FontPreviewBuild("Ai", 0, preview);
        const int16_t slot = preview ? FontPreviewSlot : WindowTextObject[1];
        ASSERT_NE(slot, 0);
        EXPECT_EQ(ObjectTable[slot].Name, preview ? "FontPrev" : "Text");
        const c_Object& t = Obj(slot);
        EXPECT_EQ(t.Width, preview ? 6 : 5);
        EXPECT_EQ(t.Height, preview ? 5 : 4);
        EXPECT_EQ(t.Pens[0].FlossNo[1], Obj(doc_).Pens[0].FlossNo[1]);
        EXPECT_EQ(t.Pens[1].FlossNo[1], "321");
        const int16_t p999 = PenOf(t, "999"), p550 = PenOf(t, "550");
        ASSERT_GT(p999, 1);
        ASSERT_GT(p550, 1);
        EXPECT_NE(p999, p550);
        struct Want {
            int x, y;
            CellRecord r;
        };
        for (const Want& w : {Want{1, 1, CellRecord{}}, Want{1, 2, Full(p999)}, Want{3, 2, Full(p999)},
                              Want{1, 3, Full(p550)}, Want{2, 4, Full(p550)}, Want{3, 4, CellRecord{p999, 0, 0, 0, 0}},
                              Want{4, 2, CellRecord{}}, Want{5, 1, Full(p550)}, Want{5, 4, Full(p550)}})
            EXPECT_EQ(CellAt(t, w.x, w.y), w.r) << w.x << "," << w.y;
        // The back stitch runs across the second cell of the "i", from
        // corner (5, 2) to corner (6, 3): half cells 8..10, 2..4.
        ASSERT_EQ(t.BackStitchCount, 1);
        EXPECT_EQ(t.BackStitches[1], (BSRecord{8, 10, 2, 4, p999, 0}));
        EXPECT_EQ(inUse().second, 0);
        EXPECT_EQ(FontClipSlot, 0);
    }
    // The text object and the sample, nothing else, were added.
    EXPECT_EQ(inUse().first, before + 2);
    EXPECT_EQ(PatWidth, 30);   // the document is current again
    EXPECT_EQ(CurrentWindow, 1);
}

TEST_F(TextObjectTest, DamagedFontFileIsRefused) {
    const FontTableKeep keep;
    const std::string path = work_.file("Broken.kxpat");
    tmtest::WriteFile(path, std::string("not a pattern at all"));
    EXPECT_FALSE(StitchedFontLoad(path));
    EXPECT_FALSE(StitchedFontLoad(work_.file("Missing.kxpat")));
    EXPECT_EQ(CurrentWindow, 1);
    EXPECT_EQ(PatWidth, 30);
}

TEST(TextCells, InkThresholdsBordersAndInverse) {
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setPixel(0, 1, qRgb(0, 0, 0));          // touches the left edge
    img.setPixel(2, 2, qRgb(0x90, 0x90, 0x90));  // light grey: ink only with thin 0
    TextCells thick = TextInkCells(img, 0, false);
    ASSERT_EQ(thick.Width, 3 + 2);
    ASSERT_EQ(thick.Height, 2 + 2);
    EXPECT_EQ(thick.At(2, 2), 1);
    EXPECT_EQ(thick.At(4, 3), 1);
    EXPECT_EQ(thick.At(1, 1), 0);
    TextCells thin = TextInkCells(img, 1, false);
    EXPECT_EQ(thin.Width, 3);
    EXPECT_EQ(thin.Height, 3);
    // Inverse: the border cell left of the picture is stitched.
    TextCells inv = TextInkCells(img, 1, true);
    EXPECT_EQ(inv.At(1, 2), 1);
    EXPECT_EQ(inv.At(2, 2), 0);
    EXPECT_EQ(inv.At(3, 3), 1);
    QImage blank(4, 4, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(TextInkCells(blank, 0, false).Width, 0);
}

TEST(TextCells, EmptyAndBlankTexts) {
    const TextCells a = TextCellsFor("DejaVu Sans", 12, "", 0, false, false, 1);
    const TextCells a2 = TextCellsFor("DejaVu Sans", 12, "A", 0, false, false, 1);
    EXPECT_GT(a.Width, 2);
    EXPECT_EQ(a.Cells, a2.Cells);
    const TextCells b = TextCellsFor("DejaVu Sans", 12, "   ", 0, false, false, 1);
    const TextCells b2 = TextCellsFor("DejaVu Sans", 12, "B", 0, false, false, 1);
    EXPECT_EQ(b.Cells, b2.Cells);
    // Italic and thin change the letters.
    EXPECT_NE(TextCellsFor("DejaVu Sans", 12, "Hi", 0, false, true, 1).Cells, a2.Cells);
}

TEST_F(TextObjectTest, SystemFontTextObject) {
    TextObjectBuild("DejaVu Sans", 12, "I", 0, 0, false, 1);
    const int16_t text = WindowTextObject[1];
    ASSERT_NE(text, 0);
    c_Object& t = Obj(text);
    EXPECT_EQ(t.PenCount, 1);
    EXPECT_EQ(t.Pens[1].FlossNo[1], "321");
    // An "I" is one solid bar: every inner column is filled over its height
    // and the one-cell border is empty.
    int stitched = 0;
    for (int y = 1; y <= t.Height; ++y)
        for (int x = 1; x <= t.Width; ++x) {
            const bool on = t.CellGrid(x, y) != 0;
            if (x == 1 || y == 1 || x == t.Width || y == t.Height) {
                EXPECT_FALSE(on);
            }
            stitched += on;
        }
    EXPECT_EQ(stitched, (t.Width - 2) * (t.Height - 2));
    EXPECT_EQ(PatWidth, 30);
    // Inverse: the letter is a hole in a block.
    TextObjectBuild("DejaVu Sans", 12, "I", 0, 1, false, 1);
    c_Object& inv = Obj(WindowTextObject[1]);
    EXPECT_NE(inv.CellGrid(1, 1), 0);
    EXPECT_EQ(inv.CellGrid(2, 2), 0);
}

// ---------------------------------------------------------------------------
// "My text" charms

TEST(MyTextCharm, DefinitionAndSizes) {
    // A 36-point charm of a 144-point picture 960 pixels wide is 2.5 inches
    // wide: half of it is 31.75 mm.
    EXPECT_EQ(MyTextDefinition(960, 384, 36, "TmpTxt7.bmp"),
              "+MS\r\n+TX\r\nDS,1\r\nCO,000000\r\nUN,MM\r\nOR,HH\r\nSP,0,0,31.75,12.7,\"TmpTxt7.bmp\"");
    // A text too wide for 2000 pixels loses its end, and the blanks before it.
    const std::string fitted = MyTextFitted("Wide words here and there and everywhere", "DejaVu Sans");
    EXPECT_LT(fitted.size(), 40u);
    EXPECT_FALSE(fitted.empty());
    EXPECT_NE(fitted.back(), ' ');
    EXPECT_EQ(MyTextFitted("Hi", "DejaVu Sans"), "Hi");
}

TEST(MyTextCharm, PicturesByStyleTurnAndShape) {
    const QImage plain = MyTextPicture("Ab", "DejaVu Sans", 1, 0, 0, 0, 0);
    ASSERT_FALSE(plain.isNull());
    // Only the key colour and the text's colour (red, index 1).
    bool onlyTwo = true, hasRed = false;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb p = plain.pixel(x, y) & 0xFFFFFF;
            if (p == 0xFF0000) hasRed = true;
            else if (p != 0xFF00FF) onlyTwo = false;
        }
    EXPECT_TRUE(onlyTwo);
    EXPECT_TRUE(hasRed);
    // Turned by 90 degrees: width and height exchange.
    const QImage turned = MyTextPicture("Ab", "DejaVu Sans", 1, 0, 1, 0, 0);
    EXPECT_NEAR(turned.width(), plain.height(), 1);
    EXPECT_NEAR(turned.height(), plain.width(), 1);
    // Angles 1 and 2 turn counter-clockwise and clockwise: the text reads
    // upwards, then downwards; 3 stands it on its head.
    const auto inkSame = [](const QImage& got, const QImage& want) {
        if (got.size() != want.size()) return false;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                if (((got.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) != ((want.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)) return false;
        return true;
    };
    const int pw = plain.width(), ph = plain.height();
    QImage up(ph, pw, QImage::Format_RGB32), down(ph, pw, QImage::Format_RGB32), head(pw, ph, QImage::Format_RGB32);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            up.setPixel(y, pw - 1 - x, plain.pixel(x, y));
            down.setPixel(ph - 1 - y, x, plain.pixel(x, y));
            head.setPixel(pw - 1 - x, ph - 1 - y, plain.pixel(x, y));
        }
    EXPECT_TRUE(inkSame(turned, up));
    turned.save(QString::fromStdString(std::string(tmtest::ShotsDir()) + "/mytext-turned-90.png"));
    EXPECT_TRUE(inkSame(MyTextPicture("Ab", "DejaVu Sans", 1, 0, 2, 0, 0), down));
    EXPECT_TRUE(inkSame(MyTextPicture("Ab", "DejaVu Sans", 1, 0, 3, 0, 0), head));
    // The gradient runs from white at the top to the colour at the bottom.
    const QImage gradient = MyTextPicture("IIII", "DejaVu Sans", 4, 1, 0, 0, 0);
    const auto inkAt = [&](int y) {
        for (int x = 0; x < gradient.width(); ++x)
            if ((gradient.pixel(x, y) & 0xFFFFFF) != 0xFF00FF) return QColor(gradient.pixel(x, y));
        return QColor();
    };
    EXPECT_GT(inkAt(1).red(), inkAt(gradient.height() - 2).red());
    // A deformation changes the picture; shape 0 ignores the level.
    EXPECT_NE(MyTextPicture("Ab", "DejaVu Sans", 1, 0, 0, 5, 3), plain);
    EXPECT_EQ(MyTextPicture("Ab", "DejaVu Sans", 1, 0, 0, 0, 3), plain);
    // The shaded style draws lighter insides; kept as pictures to look at.
    const QImage shaded = MyTextPicture("Ab", "DejaVu Sans", 2, 2, 0, 6, 1);
    EXPECT_FALSE(shaded.isNull());
    plain.save(QString::fromStdString(std::string(tmtest::ShotsDir()) + "/mytext-plain.png"));
    gradient.save(QString::fromStdString(std::string(tmtest::ShotsDir()) + "/mytext-gradient.png"));
    shaded.save(QString::fromStdString(std::string(tmtest::ShotsDir()) + "/mytext-shaded-diamond.png"));
    MyTextPicture("Turned", "DejaVu Sans", 3, 0, 3, 1, 2)
        .save(QString::fromStdString(std::string(tmtest::ShotsDir()) + "/mytext-upside-down-triangle.png"));
}

namespace {

// A white picture with a black rectangle (pixels, inclusive).
QImage BlackOnWhiteTo(int w, int h, int x1, int y1, int x2, int y2) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) img.setPixel(x, y, qRgb(0, 0, 0));
    return img;
}

// A colour of the "My text" table as a pixel.
QRgb MyTextRgbTo(int16_t index) {
    const uint32_t c = MyTextColours()[static_cast<size_t>(index)];
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

std::string HexTo(QRgb p) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(p & 0xFFFFFF));
    return buf;
}

} // namespace

// Styles 0 and 1 on a drawn picture: a black block 20 x 10 with a white hole
// of 4 x 2, a column of grey 127 (black at level 128) and one of grey 128
// (white, but inside the crop). Plain: the colour where the block is,
// magenta elsewhere; gradient: the four-colour gradient white, white,
// colour, colour (from the independent calculator) where the block is.
TEST(MyTextCharm, PlainAndGradientColourTheThresholdedText) {
    QImage src = BlackOnWhiteTo(40, 30, 5, 5, 24, 14);
    for (int y = 8; y <= 9; ++y)
        for (int x = 10; x <= 13; ++x) src.setPixel(x, y, qRgb(255, 255, 255));
    for (int y = 5; y <= 14; ++y) {
        src.setPixel(25, y, qRgb(127, 127, 127));
        src.setPixel(26, y, qRgb(128, 128, 128));
    }
    const auto ink = [](int x, int y) { return x <= 20 && !(x >= 5 && x <= 8 && y >= 3 && y <= 4); };
    const QRgb key = qRgb(255, 0, 255);

    const QImage plain = MyTextFinish(src, "k", "DejaVu Sans", 3, 0, 0, 0, 0);
    ASSERT_EQ(plain.size(), QSize(22, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 22; ++x)
            ASSERT_EQ(plain.pixel(x, y) | 0xFF000000, ink(x, y) ? MyTextRgbTo(3) : key) << x << "," << y;

    const QRgb colour = MyTextRgbTo(4);
    const QImage gradient = MyTextFinish(src, "k", "DejaVu Sans", 4, 1, 0, 0, 0);
    ASSERT_EQ(gradient.size(), QSize(22, 10));
    const std::vector<uint32_t> want =
        tmtest::CalculatedPixels({"gradient", "FFFFFF", "FFFFFF", HexTo(colour), HexTo(colour), "22", "10"});
    ASSERT_EQ(want.size(), 220u);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 22; ++x)
            ASSERT_EQ(gradient.pixel(x, y) | 0xFF000000, ink(x, y) ? (want[static_cast<size_t>(y * 22 + x)] | 0xFF000000) : key)
                << x << "," << y;
    EXPECT_EQ(gradient.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);        // white at the top
    EXPECT_EQ(gradient.pixel(0, 9) | 0xFF000000, colour);          // the colour at the bottom
}

// A deformed solid block: each line (rows or columns, as the shape and the
// turn say) is the colour over the extent of the taper (from the
// independent calculator) and magenta beyond it.
TEST(MyTextCharm, DeformationsTaperTheLinesTheShapeSays) {
    const QImage src = BlackOnWhiteTo(90, 30, 5, 5, 84, 24);   // 80 x 20
    struct Case {
        int16_t shape, level, angle;
        bool rows;
        int direction, mode;
        const char* factor;
    } cases[] = {
        {1, 0, 0, true, 0, 0, "0.9"},  {2, 1, 0, true, 1, 0, "0.8"},   {3, 0, 0, false, 1, 0, "0.7"},
        {4, 3, 0, false, 0, 0, "0.4"}, {5, 0, 0, false, 0, -1, "0.7"}, {6, 2, 0, false, 0, 1, "0.5"},
        {1, 0, 3, true, 1, 0, "0.9"},  {3, 0, 1, true, 0, 0, "0.7"},   {2, 0, 2, false, 0, 0, "0.9"},
    };
    const QRgb colour = MyTextRgbTo(1), key = qRgb(255, 0, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "shape " << c.shape << " level " << c.level << " angle " << c.angle);
        const QImage img = MyTextFinish(src, "k", "DejaVu Sans", 1, 0, c.angle, c.shape, c.level);
        const bool upright = c.angle == 0 || c.angle == 3;
        ASSERT_EQ(img.size(), upright ? QSize(80, 20) : QSize(20, 80));
        const int n = c.rows ? img.height() : img.width(), L = c.rows ? img.width() : img.height();
        const std::vector<uint32_t> ext = tmtest::CalculatedPixels({"taper", std::to_string(n), std::to_string(L), c.factor,
                                                         std::to_string(c.direction), std::to_string(c.mode)});
        ASSERT_EQ(ext.size(), static_cast<size_t>(2 * n));
        int narrowed = 0;
        for (int k = 0; k < n; ++k) {
            const int first = static_cast<int>(ext[static_cast<size_t>(2 * k)]);
            const int len = static_cast<int>(ext[static_cast<size_t>(2 * k + 1)]);
            if (len < L) ++narrowed;
            for (int j = 0; j < L; ++j) {
                const QRgb got = (c.rows ? img.pixel(j, k) : img.pixel(k, j)) | 0xFF000000;
                ASSERT_EQ(got, j >= first && j < first + len ? colour : key) << "line " << k << " pixel " << j;
            }
        }
        EXPECT_GT(narrowed, 0);
    }
}

TEST(MyTextCharm, TheShadedPassIsReusedWhileTextFontAndShapeStay) {
    tmtest::TempDir temp;
    const std::string folder = FolderTemp;
    FolderTemp = temp.path();
    MyTextCacheText.clear();
    MyTextCacheFont.clear();
    MyTextCacheShape = 0;
    const auto inkOf = [](const QImage& img) {
        std::vector<bool> ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) ink.push_back((img.pixel(x, y) & 0xFFFFFF) != 0xFF00FF);
        return ink;
    };
    CharmTextProgress = -7;
    const QImage red = MyTextPicture("Ab", "DejaVu Sans", 1, 2, 0, 0, 0);
    EXPECT_NE(CharmTextProgress, -7);   // computed
    EXPECT_EQ(MyTextCacheText, "Ab");
    EXPECT_EQ(MyTextCacheFont, "DejaVu Sans");
    // The strokes are shaded: many tones of red, none of green or blue.
    std::set<QRgb> tones;
    for (int y = 0; y < red.height(); ++y)
        for (int x = 0; x < red.width(); ++x) {
            const QRgb p = red.pixel(x, y) & 0xFFFFFF;
            if (p == 0xFF00FF) continue;
            tones.insert(p);
            EXPECT_EQ(p & 0x00FFFF, 0u);
        }
    EXPECT_GT(tones.size(), 5u);
    // Another colour or strength: the stored pass, the same strokes.
    struct Case {
        const char* text;
        int16_t colour, shape, level;
        bool reused;
    } cases[] = {{"Ab", 4, 0, 0, true}, {"Ab", 4, 0, 3, true}, {"Ab", 1, 5, 0, false}, {"Ab", 1, 5, 2, true},
                 {"Ac", 1, 5, 2, false}};
    for (const Case& c : cases) {
        CharmTextProgress = -7;
        const QImage img = MyTextPicture(c.text, "DejaVu Sans", c.colour, 2, 0, c.shape, c.level);
        EXPECT_EQ(CharmTextProgress == -7, c.reused) << c.text << " " << c.colour << " " << c.shape << " " << c.level;
        if (c.colour == 4 && c.shape == 0) {
            EXPECT_EQ(inkOf(img), inkOf(red));
            EXPECT_NE(img, red);
        }
    }
    FolderTemp = folder;
}

namespace {

// The English texts for the span of a test.
struct EnglishTextsTo {
    EnglishTextsTo() : table(LangTable), count(LangCount), folder(FolderLanguages), language(CfgLanguage) {
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        CfgLanguage = "English";
        LangLoad();
    }
    ~EnglishTextsTo() {
        LangTable = table;
        LangCount = count;
        FolderLanguages = folder;
        CfgLanguage = language;
    }
    decltype(LangTable) table;
    decltype(LangCount) count;
    std::string folder, language;
};

} // namespace

TEST(MyTextCharm, TheTitleKeepsItsDecimals) {
    const EnglishTextsTo english;
    struct Case {
        double w, h;
        int16_t size;
        const char* title;
    } cases[] = {
        // 31 mm high and 2.5 inches wide: "31.0" and "2.50".
        {2.5, 31.0 / 25.4, 36, "My text 3 - 63.5 x 31.0 mm (2.50 x 1.22 inches) - DejaVu Sans 36"},
        {1.0, 2.0, 8, "My text 3 - 25.4 x 50.8 mm (1.00 x 2.00 inches) - DejaVu Sans 8"},
        {0.5, 3.0, 144, "My text 3 - 12.7 x 76.2 mm (0.50 x 3.00 inches) - DejaVu Sans 144"},
    };
    for (const Case& c : cases) EXPECT_EQ(MyTextTitle(3, c.w, c.h, "DejaVu Sans", c.size), c.title);
}

TEST_F(TextObjectTest, MyTextMakesTheWindowsCharm) {
    const EnglishTextsTo english;
    const int16_t before = TmpTxtCounter;
    // The document is zoomed in; the charm is drawn at zoom 1.0 whatever it is.
    Obj(doc_).Zoom = 3.0f;
    Obj(doc_).ClassSetData(0, 0);
    ASSERT_TRUE(CharmTextMake("Hi", "DejaVu Sans", 12, 1, 0, 0, 0, 0));
    EXPECT_EQ(TmpTxtCounter, before + 1);
    const int16_t slot = InsertObjectTables[2][1];
    ASSERT_NE(slot, 0);
    EXPECT_EQ(slot, CharmPlacingSlot(1));
    ASSERT_TRUE(ObjectTable[slot].Obj);
    EXPECT_FLOAT_EQ(ObjectTable[slot].Obj->Zoom, 1.0f);
    EXPECT_FLOAT_EQ(Obj(doc_).Zoom, 3.0f);   // the document keeps its own
    EXPECT_TRUE(std::regex_match(ObjectTable[slot].Name,
                                 std::regex(R"(My text \d+ - \d+\.\d x \d+\.\d mm \(\d+\.\d\d x \d+\.\d\d inches\) - DejaVu Sans 36)")))
        << ObjectTable[slot].Name;
    EXPECT_EQ(ObjectTable[slot].Texts[1], "$USR$");
    EXPECT_EQ(ObjectTable[slot].FloatKind, 1);
    const std::string& title = ObjectTable[slot].Name;
    EXPECT_NE(title.find("DejaVu Sans 36"), std::string::npos) << title;
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(temp_.path() + "/TmpTxt" + std::to_string(TmpTxtCounter) + ".bmp")));
    EXPECT_EQ(PatWidth, 30);   // the document is current again
    // A second one replaces the first.
    ASSERT_TRUE(CharmTextMake("Ho", "DejaVu Sans", 4, 2, 1, 0, 0, 0));
    EXPECT_EQ(ObjectTable[slot].InUse == 0 || InsertObjectTables[2][1] == slot, true);
}

// ---------------------------------------------------------------------------
// A charm's text with the code panel's markup, read back by the charm drawing

namespace {

QImage CharmTextPictureTo(const std::string& text) {
    DrawSurface pic;
    pic.SetPixelSize(700, 60);
    pic.SetBackColor(Color(0xFFFFFF));
    pic.Cls();
    pic.SetFontName("DejaVu Sans");
    pic.SetFontSize(18);
    pic.SetForeColor(Color(0));
    CharmTextLayout(pic, text, 0, 0.0f);
    return pic.Image().copy();
}

bool AnyInkTo(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
    return false;
}

} // namespace

TEST(CharmTextCodes, MarkupMadeByThePanelIsDrawnAsStyles) {
    // The panel's buttons wrap selected words: "bold" in /b, "slanted" in /i,
    // "under" in /u.
    std::string text = "plain bold slanted under";
    CharmCodeEdit e = CharmCodeApply(2, "", text, 6, 4);
    e = CharmCodeApply(3, "", e.Text, static_cast<int32_t>(e.Text.find("slanted")), 7);
    e = CharmCodeApply(4, "", e.Text, static_cast<int32_t>(e.Text.find("under")), 5);
    text = e.Text;
    EXPECT_EQ(text, "plain /b bold /b /i slanted /i /u under /u");
    const QImage coded = CharmTextPictureTo(text);
    const QImage plain = CharmTextPictureTo("plain bold slanted under");
    EXPECT_TRUE(AnyInkTo(coded));
    EXPECT_NE(coded, plain);   // bold, italic and underline change the drawing
    EXPECT_FALSE(AnyInkTo(CharmTextPictureTo("/b /i /u")));   // markup words are not drawn
    // A bold word alone differs from the same word plain, and is wider.
    EXPECT_NE(CharmTextPictureTo("/b word /b"), CharmTextPictureTo("word"));
    coded.save(QString::fromStdString(std::string(tmtest::ShotsDir()) + "/charm-text-markup.png"));
    plain.save(QString::fromStdString(std::string(tmtest::ShotsDir()) + "/charm-text-plain.png"));
}
