// Making stitched fonts: the creation styles, the glyphs drawn from a system
// font (checked against an independent rasterisation of the same outlines),
// the built font pattern, and the two dialogs offscreen.
#include <gtest/gtest.h>

#include <sstream>

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPushButton>

#include "TestSupport.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/b_ProgramState.h"
#include "dialogs/UI_NewFont.h"
#include "dialogs/b_FontCreate.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_StitchedFonts.h"

using namespace tme;
using tmtest::WhenShown;

namespace {

// The rows of a glyph as "#." text.
std::vector<std::string> RowsFc(const GlyphInk& g) {
    std::vector<std::string> rows;
    for (int y = 0; y < g.Height; ++y) {
        std::string r;
        for (int x = 0; x < g.Width; ++x) r += g.At(x, y) ? '#' : '.';
        rows.push_back(r);
    }
    return rows;
}

struct LiveKeepFc {
    ~LiveKeepFc() { PatternReset(false); }
};

} // namespace

TEST(FontCreate, SizesAndStyleRules) {
    EXPECT_EQ(FontPatternSide(10), 133);
    EXPECT_EQ(FontPatternSide(75), 913);
    EXPECT_EQ(FontPatternSide(1), 25);
    EXPECT_EQ(FontPatternSide(2), 37);
    EXPECT_EQ(FontBelowMax(2), 1);
    EXPECT_EQ(FontBelowMax(75), 37);
    const int16_t pens[15] = {1, 2, 2, 3, 3, 1, 2, 2, 3, 3, 2, 2, 2, 3, 3};
    for (int16_t s = 1; s <= 15; ++s) EXPECT_EQ(FontStylePens(s), pens[s - 1]);
    EXPECT_EQ(FontStyleAt(0, 0), 1);
    EXPECT_EQ(FontStyleAt(3600, 1050), 15);
    EXPECT_EQ(FontStyleAt(899, 524), 1);
    EXPECT_EQ(FontStyleAt(900, 525), 7);

    // Box 6 wide, 6 high: halves at 3, thirds at 0.333 x 6 = 1.998, 3.996.
    struct Row {
        int16_t style;
        int x, y;
        bool ink;
        int16_t pen;
    };
    const Row rows[] = {
        {1, 0, 0, true, 1},  {1, 0, 0, false, 0}, {2, 0, 2, true, 1},  {2, 0, 3, true, 2},  {3, 2, 5, true, 1},
        {3, 3, 0, true, 2},  {4, 0, 0, true, 1},  {4, 0, 1, true, 2},  {4, 0, 2, true, 2},  {4, 0, 3, true, 3},
        {5, 4, 0, true, 3},  {6, 0, 0, true, 0},  {6, 0, 0, false, 1}, {6, -1, 2, false, 1}, {7, 2, 3, true, 1},
        {7, 3, 3, true, 2},  {8, 0, 0, true, 1},  {8, 5, 0, true, 2},  {11, 0, 5, false, 2}, {11, 0, 5, true, 0},
        {12, -1, 0, false, 1}, {13, 6, 6, true, 1}, {13, 1, 1, true, 2}, {14, 0, 5, false, 3}, {15, 5, 0, false, 3},
        {15, 5, 0, true, 2},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FontStylePen(r.style, r.x, r.y, 6, 6, r.ink), r.pen) << r.style << " " << r.x << "," << r.y;
}

TEST(FontCreate, GlyphsMatchAnIndependentRasterisation) {
    const std::string file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!QFile::exists(QString::fromStdString(file))) GTEST_SKIP() << "DejaVu Sans is not installed";
    const QFont font = FontForCreation("DejaVu Sans", 24, 0);
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
    const std::vector<int> codes{'A', 'g', '8', 'W', 0xE9};
    std::vector<std::string> args{file, "32"};
    for (int c : codes) args.push_back(std::to_string(c));
    std::string out;
    ASSERT_TRUE(tmtest::RunPython("font_raster.py", args, &out)) << out;
    std::istringstream in(out);
    for (int c : codes) {
        int code = 0, w = 0, h = 0;
        in >> code >> w >> h;
        ASSERT_EQ(code, c);
        std::vector<std::string> expected(static_cast<size_t>(h));
        for (auto& r : expected) in >> r;
        const GlyphInk g = GlyphDraw(font, c);
        const std::vector<std::string> got = RowsFc(g);
        // The same box, and at most a few edge pixels that fall otherwise.
        EXPECT_NEAR(g.Width, w, 1) << c;
        EXPECT_NEAR(g.Height, h, 1) << c;
        if (g.Width != w || g.Height != h) continue;
        int differ = 0, total = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                ++total;
                differ += got[static_cast<size_t>(y)][static_cast<size_t>(x)] !=
                          expected[static_cast<size_t>(y)][static_cast<size_t>(x)];
            }
        EXPECT_LE(differ * 50, total) << "character " << c << ": " << differ << " of " << total << " differ";
    }
}

TEST(FontCreate, BuiltFontLaysEveryGlyphInItsCell) {
    const LiveKeepFc keep;
    const QFont font = FontForCreation("DejaVu Sans", 12, 0);
    const FontBuildCell cell = FontPatternBuild("DejaVu Sans", 12, 0, 1);
    ASSERT_GT(cell.Width, 0);
    EXPECT_EQ(PatWidth, FontPatternSide(cell.Width));
    EXPECT_EQ(PatHeight, FontPatternSide(cell.Height));
    EXPECT_EQ(PenCount, 1);
    // Glyph 1 ("A") stitched as drawn, in cell (0, 0); glyph 12 ("Ã") in the
    // last column of the first row; nothing on the lines between the cells.
    const GlyphInk a = GlyphDraw(font, 'A');
    int minX = 1 << 20, minY = 1 << 20, count = 0;
    for (int y = 2; y <= cell.Height + 1; ++y)
        for (int x = 2; x <= cell.Width + 1; ++x)
            if (CellGrid(x, y) != 0) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                ++count;
            }
    int inked = 0;
    for (uint8_t v : a.Ink) inked += v;
    EXPECT_EQ(count, inked);
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x) EXPECT_EQ(CellGrid(minX + x, minY + y) != 0, a.At(x, y));
    bool twelfth = false;
    for (int y = 2; y <= cell.Height + 1; ++y)
        for (int x = 11 * (cell.Width + 1) + 2; x <= 12 * (cell.Width + 1); ++x) twelfth = twelfth || CellGrid(x, y) != 0;
    EXPECT_TRUE(twelfth);
    for (int k = 0; k <= 12; ++k)
        for (int y = 1; y <= PatHeight; ++y) EXPECT_EQ(CellGrid(k * (cell.Width + 1) + 1, y), 0);
    // The space (glyph 144) stays empty.
    for (int y = 11 * (cell.Height + 1) + 2; y <= 12 * (cell.Height + 1); ++y)
        for (int x = 11 * (cell.Width + 1) + 2; x <= 12 * (cell.Width + 1); ++x) EXPECT_EQ(CellGrid(x, y), 0);

    // A knocked-out style is two cells larger each way, with a frame of
    // background around every glyph.
    const FontBuildCell framed = FontPatternBuild("DejaVu Sans", 12, 0, 13);
    EXPECT_EQ(framed.Width, cell.Width + 2);
    EXPECT_EQ(framed.Height, cell.Height + 2);
    EXPECT_EQ(PenCount, 2);
}

TEST(FontDialogs, NewFontDefaultsAndBaseLine) {
    DialogKind = 0;
    int rowsAfter = -1;
    const auto shown = WhenShown<UI_NewFont>([&](UI_NewFont& f) {
        EXPECT_EQ(f.Wid->currentText(), QStringLiteral("10"));
        EXPECT_EQ(f.Hig->currentText(), QStringLiteral("10"));
        EXPECT_EQ(f.Sbl->count(), 6);   // 0..5
        EXPECT_TRUE(f.Wid->isEnabled());
        f.Sbl->setCurrentIndex(5);
        f.Hig->setCurrentIndex(2);      // height 4: 0..2 below, 5 becomes 2
        rowsAfter = f.Sbl->currentIndex();
        f.Wid->setCurrentIndex(6);
        f.Btn[1]->click();
    });
    {
        UI_NewFont form;
        form.Run();
    }
    EXPECT_EQ(rowsAfter, 2);
    EXPECT_EQ(DialogKind, -1);
    EXPECT_EQ(DialogResults[0], 7);
    EXPECT_EQ(DialogResults[1], 4);
    EXPECT_EQ(DialogResults[2], 2);
}

TEST(FontDialogs, FontCreationToolStylesAndCancel) {
    int16_t corner = 0, first = 0;
    QString size;
    // The styles show the program's pointer 2001.
    const std::string gui = FolderGUI;
    tmtest::TempDir temp;
    FolderGUI = temp.path();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(std::string(TM_SOURCE_DIR) + "/resources/GUI/0601A.cur"),
                            QString::fromStdString(FolderGUI + "/2001A.cur")));
    bool styPointer = false;
    const auto shown = WhenShown<UI_Fonter>([&](UI_Fonter& f) {
        styPointer = f.Sty->testAttribute(Qt::WA_SetCursor) && f.Sty->cursor().shape() == Qt::BitmapCursor;
        first = f.Style();
        f.StyMouseDown(3700, 1100);
        corner = f.Style();
        const int row = f.Fnt->findText(QStringLiteral("DejaVu Sans"));
        if (row >= 0) f.Fnt->setCurrentIndex(row);
        size = f.Siz->currentText();
        f.Opt[0]->setChecked(true);
        f.Opt[2]->setChecked(true);
        f.Btn[0]->click();
    });
    {
        UI_Fonter form;
        form.Run();
    }
    FolderGUI = gui;
    EXPECT_TRUE(styPointer);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(corner, 15);
    EXPECT_EQ(size, QStringLiteral("12"));
    // Cancel writes the results too.
    EXPECT_EQ(DialogKind, 0);
    EXPECT_EQ(DialogResults[1], 5);
    EXPECT_EQ(DialogResults[2], 15);
    EXPECT_FLOAT_EQ(DialogSingles[0], 12.0f);
}

// The font list keeps the order in which the system lists its fonts and
// stands on the row that reads exactly "Arial", else on row 0.
TEST(FontDialogs, FontCreationListKeepsTheSystemsOrder) {
    struct Case {
        QStringList families;
        int selected;
    } cases[] = {
        {{"Zeta", "Arial", "alpha"}, 1},
        {{"Noto Sans", "DejaVu Serif", "Arial Black", "Arial"}, 3},
        {{"arial", "Arial Black", "Arial Narrow"}, 0},   // no row reads exactly "Arial"
        {{"Zeta"}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        const FontCreationList list = FontCreationFonts(c.families);
        EXPECT_EQ(list.Rows, c.families);
        EXPECT_EQ(list.Selected, c.selected) << c.families.join(QStringLiteral(",")).toStdString();
    }

    // The dialog lists the system's fonts in the order the system gives
    // them, each family once by its name (a family that several foundries
    // make comes as "Name [foundry]" from the font database).
    QStringList system;
    for (const QString& f : QFontDatabase::families()) {
        const QString name = f.endsWith(u']') && f.contains(QStringLiteral(" [")) ? f.left(f.lastIndexOf(QStringLiteral(" ["))) : f;
        if (!system.contains(name)) system << name;
    }
    ASSERT_GT(system.size(), 1);
    QStringList shownRows;
    int shownRow = -1;
    const auto shown = WhenShown<UI_Fonter>([&](UI_Fonter& f) {
        for (int i = 0; i < f.Fnt->count(); ++i) shownRows << f.Fnt->itemText(i);
        shownRow = f.Fnt->currentIndex();
        f.Btn[0]->click();
    });
    {
        UI_Fonter form;
        form.Run();
    }
    EXPECT_EQ(shownRows, system);
    const qsizetype arial = system.indexOf(QStringLiteral("Arial"));
    EXPECT_EQ(shownRow, arial < 0 ? 0 : static_cast<int>(arial));
}

namespace {

bool PointerOnFc(const QWidget* w) { return w->rect().contains(w->mapFromGlobal(QCursor::pos())); }

// A form that, as most dialogs, acts on its first activation only.
class FirstActivationFormFc final : public ModalForm {
public:
    FirstActivationFormFc() : ModalForm(false) { resize(200, 100); }
    int Activations = 0;

protected:
    void WriteResults(int) override {}
    void FormActivate() override { ++Activations; }
};

// The user comes back to the form from another window.
void ReactivateFc(QWidget& form) {
    QCursor::setPos(form.frameGeometry().bottomRight() + QPoint(40, 40));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    QCoreApplication::processEvents();
}

} // namespace

// Both font dialogs put the pointer onto Cancel each time they are activated,
// not only when they are first shown; other dialogs keep the first only.
TEST(FontDialogs, PointerOnCancelAtEveryActivation) {
    const auto check = [](auto& f, bool& first, bool& again, bool& moved) {
        first = PointerOnFc(f.Btn[0]);
        for (int round = 0; round < 2; ++round) {
            QCursor::setPos(f.frameGeometry().bottomRight() + QPoint(40, 40));
            moved = moved || PointerOnFc(f.Btn[0]);
            ReactivateFc(f);
            again = (round == 0 || again) && PointerOnFc(f.Btn[0]);
        }
        f.Btn[0]->click();
    };
    {
        bool first = false, again = false, moved = false;
        const auto shown = WhenShown<UI_Fonter>([&](UI_Fonter& f) { check(f, first, again, moved); });
        UI_Fonter form;
        form.Run();
        EXPECT_TRUE(first);
        EXPECT_FALSE(moved);
        EXPECT_TRUE(again) << "the font creation tool";
    }
    {
        bool first = false, again = false, moved = false;
        const auto shown = WhenShown<UI_NewFont>([&](UI_NewFont& f) { check(f, first, again, moved); });
        UI_NewFont form;
        form.Run();
        EXPECT_TRUE(first);
        EXPECT_TRUE(again) << "the new-font dialog";
    }
    EXPECT_EQ(DialogKind, 0);
    int activations = -1;
    const auto shown = WhenShown<ModalForm>([&](ModalForm& form) {
        auto* f = dynamic_cast<FirstActivationFormFc*>(&form);
        ASSERT_NE(f, nullptr);
        ReactivateFc(*f);
        ReactivateFc(*f);
        activations = f->Activations;
        f->CloseWith(0);
    });
    FirstActivationFormFc plain;
    plain.Run();
    EXPECT_EQ(activations, 1);
}
