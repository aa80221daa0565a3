// The text input dialog: what each mode asks and lets through, the "My text"
// choices, the code panel of a charm's text, and the dialog driven offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>

#include "TestSupport.h"
#include "core/UI_Input.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "dialogs/UI_InpTxt.h"
#include "dialogs/b_CharmCodes.h"
#include "dialogs/b_TextInput.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/Ansi.h"

using namespace tme;
using tmtest::WhenShown;

namespace {

// Builds a pen from floss numbers. Threads are stored from slot 1 on, and slot 0 stays as it was:
// {"321", "322"} fills slots 1 and 2, with the names "Floss 321" and "Floss 322".
PalEnt ThreadPenTi(std::initializer_list<const char*> numbers) {
    PalEnt p;
    size_t t = 0;
    for (const char* n : numbers) {
        ++t;
        p.MakerCode[t] = "DMC";
        p.MakerName[t] = "The Maker";
        p.FlossNo[t] = n;
        p.FlossName[t] = std::string("Floss ") + n;
    }
    return p;
}

// Copies the three "My text" globals when it is created and puts them back when it goes out of
// scope, also when an ASSERT leaves the test early. It has to be declared before the test changes
// any of them.
struct MyTextKeep {
    std::string last = MyTextLast, font = MyTextFont;
    std::array<int16_t, 6> settings = MyTextSettings;
    ~MyTextKeep() {
        MyTextLast = last;
        MyTextFont = font;
        MyTextSettings = settings;
    }
};

} // namespace

TEST(TextInputModes, LayoutAndLimits) {
    struct Row {
        int16_t mode;
        int32_t params;
        bool multi;
        int32_t max, w, h;
    };
    // A MaxLength of 0 means no limit; only modes 9 and 10 have one here. The -1 of mode 7 has
    // every bit set, including bit 0, which asks for several lines.
    const Row rows[] = {{1, 0, false, 0, 4860, 1980},  {4, 0, false, 0, 4860, 1980}, {6, 0, false, 0, 4860, 1980},
                        {7, -1, true, 0, 8130, 3750},  {9, 0, false, 40, 6450, 3600}, {10, 0, false, 50, 4860, 1980}};
    for (const Row& r : rows) {
        const InputTextLayout l = InputTextLayoutFor(r.mode, r.params);
        EXPECT_EQ(l.PromptId, 0x3600 + r.mode);
        EXPECT_EQ(l.MultiLine, r.multi) << r.mode;
        EXPECT_EQ(l.MaxLength, r.max) << r.mode;
        EXPECT_EQ(l.Width, r.w) << r.mode;
        EXPECT_EQ(l.Height, r.h) << r.mode;
    }
    EXPECT_TRUE(InputTextLayoutFor(7, -1).CodePanel);
    EXPECT_TRUE(InputTextLayoutFor(9, 0).MyText);
    // InputText hands bit 0 for the several-line modes.
    EXPECT_TRUE(InputTextLayoutFor(7, InputTextFlags(7, false)).MultiLine);
}

TEST(TextInputModes, TypedCharactersByMode) {
    // These modes refuse the characters that Windows does not allow in file names, and the full
    // stop as well. Code 22 is what Ctrl+V sends as a key, so it must pass for a paste to work.
    for (int16_t mode : {1, 4, 5, 6}) {
        for (char c : std::string("\\/:*?\"<>|.")) EXPECT_FALSE(InputTextKeyPasses(mode, c)) << mode << c;
        for (char c : std::string("aZ09 -_',")) EXPECT_TRUE(InputTextKeyPasses(mode, c)) << mode << c;
        EXPECT_TRUE(InputTextKeyPasses(mode, 22));   // paste passes
    }
    for (char c = 'a'; c <= 'z'; ++c) EXPECT_TRUE(InputTextKeyPasses(10, c));
    EXPECT_TRUE(InputTextKeyPasses(10, ' '));
    EXPECT_TRUE(InputTextKeyPasses(10, 8));
    // Mode 10 takes lower-case letters a to z, the blank and the backspace. Code 22 is refused, so
    // Ctrl+V does nothing there.
    for (int32_t c : {int32_t('A'), int32_t('1'), int32_t('.'), 22, 0xE9}) EXPECT_FALSE(InputTextKeyPasses(10, c)) << c;
    for (int16_t mode : {7, 9})
        for (int32_t c : {int32_t('.'), int32_t('"'), 22, int32_t('\\')}) EXPECT_TRUE(InputTextKeyPasses(mode, c));
    EXPECT_EQ(InputTextResult("   "), "");
    EXPECT_EQ(InputTextResult("  a b  "), "a b");
}

TEST(TextInputModes, StripCellsAndPreview) {
    struct Row {
        int strip;
        double x;
        int16_t group, index;
    };
    // Cells are 300 units wide and empty cells separate the groups. On strip 1, cells 0 to 7 are
    // group 1, 9 to 11 group 2 and 13 to 16 group 3: x 3300 is cell 11, so group 2, index 2. On
    // strip 3, group 4 starts at cell 0 and group 5 at cell 8: x 3000 is cell 10, so group 5,
    // index 2.
    const Row rows[] = {{1, 0, 1, 0},     {1, 2399, 1, 7},  {1, 2400, -1, 0}, {1, 2700, 2, 0}, {1, 3300, 2, 2},
                        {1, 3600, -1, 0}, {1, 3900, 3, 0},  {1, 4800, 3, 3},  {1, 5100, -1, 0}, {3, 0, 4, 0},
                        {3, 1800, 4, 6},  {3, 2100, -1, 0}, {3, 3000, 5, 2},  {3, 3300, 5, 3}, {3, 3600, -1, 0}};
    for (const Row& r : rows) {
        const StripPick p = MyTextStripPick(r.strip, r.x);
        EXPECT_EQ(p.Group, r.group) << r.strip << " " << r.x;
        if (r.group >= 0) {
            EXPECT_EQ(p.Index, r.index) << r.strip << " " << r.x;
        }
    }
    // The second argument picks the column and the first the row of the preview sheet: 2 * 1005 =
    // 2010 to the left and 5 * 600 = 3000 up.
    EXPECT_EQ(MyTextPreviewOffset(5, 2), (std::array<int32_t, 2>{-2010, -3000}));
}

TEST(TextInputModes, SizeListEntries) {
    // A capital X 384 pixels high at 144 points is one inch high at 36 points.
    EXPECT_EQ(MyTextSizeEntry(12, 384, 14, true, "\""), " 36 - 14.0X - 25.4mm");
    EXPECT_EQ(MyTextSizeEntry(12, 384, 14, false, "\""), " 36 - 14.0X - 1.00\"");
    // Entry 0 is 8 points: 384 * 8 / 144 = 21.3 pixels, or 0.222 inch. That is 5.6 mm, and times
    // 11 it gives 2.4X.
    EXPECT_EQ(MyTextSizeEntry(0, 384, 11, true, "\""), " 8 - 2.4X - 5.6mm");
    // The list has 19 sizes, 0 to 18, so index 19 is just past the end and gives an empty text.
    EXPECT_EQ(MyTextSizeEntry(19, 384, 14, true, "\""), "");
    // A real font: larger sizes give taller letters, every entry is filled.
    const std::vector<std::string> e = MyTextSizeEntries("DejaVu Sans", 14, true, "\"");
    ASSERT_EQ(e.size(), 19u);
    EXPECT_EQ(e[18].substr(0, 6), " 144 -");
    // The offsets skip the size in front, " 144 - " with 7 characters and " 8 - " with 5, so that
    // the X counts are compared and not the point sizes.
    EXPECT_GT(LeadingValue(e[18].substr(7)), LeadingValue(e[0].substr(5)));
}

TEST(CharmCodes, ThreadCodesAndLists) {
    EXPECT_EQ(CharmThreadCodes(0, 12, 1), "@PK12.1");
    EXPECT_EQ(CharmThreadCodes(4, 12, 1), "@PK12.1 @PN12.1");
    EXPECT_EQ(CharmThreadCodes(6, 12, 1), "@PK12.1 @PN12.1 @PD12.1 - @PI12.1");
    EXPECT_EQ(CharmThreadCodes(3, 5, 3), "@PI5.3");
    EXPECT_EQ(CharmInfoLetters(0), "TIT");
    EXPECT_EQ(CharmInfoLetters(13), "LW4");
    EXPECT_EQ(CharmInfoLetters(19), "LWA");
    EXPECT_EQ(CharmInfoLabelId(6), 0x4809);
    EXPECT_EQ(CharmInfoLabelId(13), 0x4804);

    // Pens count from 1. Only 1 and 5 have threads, so the list gets 1 + 3 entries and the empty
    // pens between them give none.
    std::vector<PalEnt> pens(6);
    pens[1] = ThreadPenTi({"310"});
    pens[5] = ThreadPenTi({"321", "322", "323"});
    const std::vector<CharmThreadEntry> list = CharmThreadEntries(pens, 5);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].Text, " 1 - DMC 310");
    // Data packs pen and thread as pen * 8 + thread: 1 * 8 + 1 = 9. The text names the thread, as
    // in "5.2", only when the pen has more than one.
    EXPECT_EQ(list[0].Data, 9);
    EXPECT_EQ(list[2].Text, " 5.2 - DMC 322");
    EXPECT_EQ(list[3].Data, 5 * 8 + 3);
    EXPECT_EQ(CharmThreadPreview(6, pens[5], 3), "DMC 323 Floss 323 - The Maker");
    EXPECT_EQ(CharmThreadPreview(1, pens[5], 2), "322");

    EXPECT_EQ(CharmCodePreviewShort("  Line one\r\nLine two  "), "Line one Line two");
    // A text of more than 30 characters is cut to 30 and gets three dots, while one of exactly 30
    // stays whole. Line breaks become a single blank, and blanks at both ends go.
    EXPECT_EQ(CharmCodePreviewShort(std::string(31, 'x')), std::string(30, 'x') + "...");
    EXPECT_EQ(CharmCodePreviewShort(std::string(30, 'x')), std::string(30, 'x'));
}

TEST(CharmCodes, InsertWrapAndCase) {
    struct Row {
        int button;
        std::string code, text;
        int32_t start, length;
        std::string result;
        int32_t selStart, selLength;
    };
    // Buttons 0 and 1 insert the code, 2 and 3 put /b or /i around the selected word, and 5, 6 and
    // 7 change its letter case. Blanks are added only where the code would touch other text. The
    // new selection covers the code with those blanks: in "HelloWorld" at 5, the 7 characters of
    // "@PK12.1" get one on each side, so 9 are selected from 5.
    const Row rows[] = {
        {0, "@PK12.1", "Hello", 5, 0, "Hello @PK12.1", 5, 8},
        {0, "@PK12.1", "HelloWorld", 5, 0, "Hello @PK12.1 World", 5, 9},
        {0, "@PK12.1", "Hello", 0, 0, "Hello @PK12.1", 5, 8},        // caret at the start: appended
        {1, "@TIT", "", 0, 0, " @TIT", 0, 5},
        {2, "", "a word here", 2, 4, "a /b word /b here", 2, 10},
        {2, "", "aword", 1, 4, "a /b word /b", 1, 11},
        {3, "", "word", 0, 4, "/i word /i", 0, 10},
        {5, "", "make big now", 5, 3, "make BIG now", 5, 3},
        {5, "", "make big now", 5, 0, "make big now", 5, 0},     // nothing selected: nothing changes
        {6, "", "A LOUD ONE", 2, 4, "A loud ONE", 2, 4},
        {5, "", "make big now", 5, 4, "make BIG now", 5, 4},   // the blank of the selection goes,
        {7, "", "x the words", 2, 9, "x The Words", 2, 9},
        {0, "@PN1.1", "Line\r\nNext", 6, 0, "Line\r\n@PN1.1 Next", 6, 7},   // after a line feed no blank
    };
    for (const Row& r : rows) {
        const CharmCodeEdit e = CharmCodeApply(r.button, r.code, r.text, r.start, r.length);
        EXPECT_EQ(e.Text, r.result) << r.button << " '" << r.text << "'";
        EXPECT_EQ(e.SelStart, r.selStart) << r.button << " '" << r.text << "'";
        EXPECT_EQ(e.SelLength, r.selLength) << r.button << " '" << r.text << "'";
    }
}

// ---------------------------------------------------------------------------
// The dialog offscreen

TEST(TextInputDialog, BlankStartRefusedKeysAndAccept) {
    // InputText reaches the real dialog through this hook. Each dialog test sets it first and
    // clears it at the end, so that no later test opens a dialog by accident.
    InputTextShow = InputTextDialogShow;
    bool refusedAtStart = false;
    // The steps must be registered before InputText is called, because that call returns only
    // after the dialog has closed. The last step therefore has to press a button.
    const auto shown = WhenShown<UI_InpTxt>([&](UI_InpTxt& f) {
        // The start text is only blanks, which counts as empty, so the accept button is disabled
        // until something is typed.
        refusedAtStart = !f.Btn[1]->isEnabled();
        f.Txt0->setFocus();
        f.Txt0->clear();
        QTest::keyClicks(f.Txt0, "my.pal\"ette");   // the full stop and the quote are dropped
        // Inserting directly passes by the key filter. The two blanks do reach the box, and they
        // are trimmed from the result.
        f.Txt0->insert(QStringLiteral("  "));
        f.Btn[1]->click();
    });
    const std::string got = InputText(1, 0, "   ", false);
    InputTextShow = nullptr;
    EXPECT_TRUE(refusedAtStart);
    EXPECT_EQ(got, "mypalette");
}

TEST(TextInputDialog, PasteIsKeptInModeOneAndRefusedInModeTen) {
    InputTextShow = InputTextDialogShow;
    std::string mode1, mode10;
    int maxLength10 = 0;
    {
        const auto shown = WhenShown<UI_InpTxt>([&](UI_InpTxt& f) {
            f.Txt0->clear();
            f.Txt0->insert(QStringLiteral("a.b"));   // as a paste puts it
            f.Btn[1]->click();
        });
        mode1 = InputText(1, 0, "", false);
    }
    {
        const auto shown = WhenShown<UI_InpTxt>([&](UI_InpTxt& f) {
            maxLength10 = f.Txt0->maxLength();
            f.Txt0->setFocus();
            f.Txt0->clear();
            // The capital A and the digit are dropped and the blank stays, which leaves "b cd".
            // The Ctrl+V that follows adds nothing, whatever the clipboard holds.
            QTest::keyClicks(f.Txt0, "Ab c1d");
            QTest::keyClick(f.Txt0, Qt::Key_V, Qt::ControlModifier);
            f.Btn[1]->click();
        });
        mode10 = InputText(10, 0, "", false);
    }
    InputTextShow = nullptr;
    EXPECT_EQ(mode1, "a.b");
    EXPECT_EQ(mode10, "b cd");
    EXPECT_EQ(maxLength10, 50);
}

TEST(TextInputDialog, CancelGivesNothing) {
    InputTextShow = InputTextDialogShow;
    const auto shown = WhenShown<UI_InpTxt>([](UI_InpTxt& f) {
        f.Txt0->setText(QStringLiteral("typed"));
        f.Btn[0]->click();
    });
    // Cancel gives an empty text, neither the typed one nor the start text, so a caller cannot
    // tell it from an empty answer.
    EXPECT_EQ(InputText(5, 0, "start", false), "");
    EXPECT_EQ(DialogKind, 0);
    InputTextShow = nullptr;
}

TEST(TextInputDialog, MyTextChoicesSurviveCancel) {
    const MyTextKeep keep;
    MyTextFont = "No Such Font Anywhere";
    // The six settings are, in order, the size entry, the colour, the choice of strip group 2, the
    // angle, the form and the level.
    MyTextSettings = {3, 1, 0, 0, 0, 0};
    InputTextShow = InputTextDialogShow;
    std::string fontAfterLoad;
    int maxLength = 0;
    QString sizeEntry;
    {
        const auto shown = WhenShown<UI_InpTxt>([&](UI_InpTxt& f) {
            fontAfterLoad = MyTextFont;
            maxLength = f.Txt0->maxLength();
            sizeEntry = f.Fsz->itemText(12);
            // The 10 units put the click just inside a cell. 4 * 300 + 10 = 1210 falls in cell 4,
            // which is colour 4 on strip 1.
            f.StripMouseDown(1, 4 * 300 + 10);    // colour 4
            f.StripMouseDown(3, 10 * 300 + 10);   // level 2
            f.StripMouseDown(1, 12 * 300 + 10);   // a gap
            f.StripMouseDown(3, 5 * 300 + 10);    // bow-tie
            f.Txt0->setText(QStringLiteral("Cancelled"));
            f.Btn[0]->click();
        });
        EXPECT_EQ(InputText(9, 0, "First", false), "");
    }
    EXPECT_NE(fontAfterLoad, "No Such Font Anywhere");   // the first font of the list instead
    EXPECT_EQ(MyTextFont, fontAfterLoad);
    EXPECT_EQ(maxLength, 40);
    EXPECT_TRUE(sizeEntry.startsWith(QStringLiteral(" 36 - "))) << sizeEntry.toStdString();
    // The clicks wrote colour 4, form 5 and level 2 straight into the globals, and Cancel does not
    // take them back. The click between two groups changed nothing. Only the text is held back
    // until the dialog is accepted.
    EXPECT_EQ(MyTextSettings, (std::array<int16_t, 6>{3, 4, 0, 0, 5, 2}));
    EXPECT_EQ(MyTextLast, keep.last);
    // Accepted: the text, the font and the six choices come back.
    QPoint sheet;
    {
        const auto shown = WhenShown<UI_InpTxt>([&](UI_InpTxt& f) {
            // The second dialog has to open with the choices left by the cancelled one, so nothing
            // may reset MyTextSettings between the two blocks.
            EXPECT_TRUE(f.TxtDfm[5]->isChecked());
            EXPECT_TRUE(f.TxtDfl[2]->isChecked());
            sheet = f.TxtIco[5]->pos();
            f.TxtAng[2]->click();
            f.Fsz->setCurrentIndex(15);
            f.Txt0->setText(QStringLiteral("  Hello  "));
            f.Btn[1]->click();
        });
        EXPECT_EQ(InputText(9, 0, "First", false), "Hello");
    }
    InputTextShow = nullptr;
    // The sheet is moved so that level 2 and form 5 show through. This is the offset of
    // MyTextPreviewOffset(5, 2) in pixels, at 15 units each: 2010 / 15 = 134 and 3000 / 15 = 200.
    EXPECT_EQ(sheet, QPoint(-2 * 67, -5 * 40));
    EXPECT_EQ(MyTextLast, "Hello");
    EXPECT_EQ(DialogTexts[1], MyTextFont);
    EXPECT_EQ((std::array<int16_t, 6>{DialogResults[0], DialogResults[1], DialogResults[2], DialogResults[3],
                                      DialogResults[4], DialogResults[5]}),
              (std::array<int16_t, 6>{15, 4, 0, 2, 5, 2}));
}

// The size list of "My text" writes millimetres for the display units 0 and
// 2 and inches (the inch mark) for the others.
TEST(TextInputDialog, MyTextSizeListFollowsTheDisplayUnits) {
    const MyTextKeep keep;
    // MyTextKeep does not cover the display units, so they are saved here and put back by hand at
    // the end.
    const int16_t units = CfgDspUnits;
    MyTextFont = "DejaVu Sans";
    InputTextShow = InputTextDialogShow;
    const struct {
        int16_t units;
        bool metric;
    } cases[] = {{0, true}, {1, false}, {2, true}, {3, false}, {4, false}};
    for (const auto& c : cases) {
        CfgDspUnits = c.units;
        QString entry;
        {
            // The dialog is opened anew for each case, so that its size list is built with the
            // units just set. Cancel is enough because only the list is read.
            const auto shown = WhenShown<UI_InpTxt>([&](UI_InpTxt& f) {
                entry = f.Fsz->itemText(12);
                f.Btn[0]->click();
            });
            EXPECT_EQ(InputText(9, 0, "Ab", false), "");
        }
        const std::string e = QStringToAnsi(entry);
        EXPECT_TRUE(e.rfind(" 36 - ", 0) == 0) << e;
        if (c.metric) {
            EXPECT_EQ(e.substr(e.size() - 2), "mm") << c.units << " " << e;
        } else {
            // The ending is compared over the full length of QuoteMark, so the check does not
            // depend on how many characters the inch mark has.
            EXPECT_EQ(e.substr(e.size() - QuoteMark.size()), QuoteMark) << c.units << " " << e;
            EXPECT_EQ(e.find("mm"), std::string::npos) << c.units << " " << e;
        }
    }
    InputTextShow = nullptr;
    CfgDspUnits = units;
}

// The turn icons show the letter as the charm turns it: angle 1 counter-
// clockwise (the top of the "A" to the left), angle 2 clockwise.
TEST(TextInputDialog, MyTextTurnIconsPointAsTheCharmTurns) {
    const MyTextKeep keep;
    MyTextFont = "DejaVu Sans";
    InputTextShow = InputTextDialogShow;
    QImage strip;
    {
        const auto shown = WhenShown<UI_InpTxt>([&](UI_InpTxt& f) {
            // The picture is copied while the dialog is still open. ARGB32 gives every pixel an
            // alpha value, which is what counts as ink below.
            strip = f.TxtIco[1]->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            f.Btn[0]->click();
        });
        EXPECT_EQ(InputText(9, 0, "Ab", false), "");
    }
    InputTextShow = nullptr;
    // The angle cells are 13 to 16, each 20 pixels wide, so the strip must reach 17 * 20 pixels
    // for cells 14 and 15 to be read inside the image.
    ASSERT_GE(strip.width(), 17 * 20);
    // How far the ink reaches up and down near the cell's left and right ink edges.
    const auto spans = [&](int cell) {
        int first = -1, last = -1;
        const auto inkAt = [&](int x, int y) { return qAlpha(strip.pixel(cell * 20 + x, y)) > 128; };
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 20; ++y)
                if (inkAt(x, y)) {
                    if (first < 0) first = x;
                    last = x;
                }
        const auto span = [&](int x) {
            // With these start values a column without ink gives -1 - 20 = -21, which is less than
            // any column with ink can give.
            int top = 20, bottom = -1;
            for (int y = 0; y < 20; ++y)
                if (inkAt(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            return bottom - top;
        };
        // Measured one column in from each edge of the ink. An "A" lying on its side is low at its
        // top and high at its feet, so the smaller span shows where the top points.
        return std::pair<int, int>{span(first + 1), span(last - 1)};
    };
    const auto ccw = spans(14), cw = spans(15);
    EXPECT_LT(ccw.first, ccw.second);
    EXPECT_GT(cw.first, cw.second);
}

TEST(TextInputDialog, CodePanelInsertsIntoTheCharmText) {
    // Pens and PenCount are globals that the code panel reads, so both are saved here and put back
    // once the dialog has closed.
    const auto savedPens = Pens;
    const int16_t savedCount = PenCount;
    Pens[1] = ThreadPenTi({"310"});
    Pens[2] = ThreadPenTi({"321", "322"});
    PenCount = 2;
    InputTextShow = InputTextDialogShow;
    bool boldShown = true, caseShown = false, focusKeptCaret = false;
    QString preview;
    const auto shown = WhenShown<UI_InpTxt>([&](UI_InpTxt& f) {
        boldShown = f.Cod[2]->isVisibleTo(&f);
        caseShown = f.Cod[5]->isVisibleTo(&f);
        // The caret stays where it is when the box gets the focus.
        QTextCursor c = f.Txt1->textCursor();
        // Position 5 is the end of "Hello", before the line break, and the first code must land
        // there.
        c.setPosition(5);
        f.Txt1->setTextCursor(c);
        f.Txt1->setFocus();
        QApplication::processEvents();
        focusKeptCaret = !f.Txt1->textCursor().hasSelection();
        // The list counts from 0 and holds pen 1 first, then the threads 2.1 and 2.2, so index 2
        // is thread 2 of pen 2.
        f.Lst[0]->setCurrentIndex(2);   // pen 2, thread 2
        f.Lst[2]->setCurrentIndex(1);   // the floss number
        preview = f.Lgd[3]->text();
        f.CodClick(0);
        // The inserted code stays selected; the next one goes to the end.
        QTextCursor end = f.Txt1->textCursor();
        // Without this move the next code would meet the selection left by the first one instead
        // of the end of the text.
        end.movePosition(QTextCursor::End);
        f.Txt1->setTextCursor(end);
        f.Lst[3]->setCurrentIndex(13);
        f.CodClick(1);
        f.Btn[1]->click();
    });
    const std::string got = InputText(7, 0, "Hello\r\nWorld", false);
    InputTextShow = nullptr;
    Pens = savedPens;
    PenCount = savedCount;
    EXPECT_FALSE(boldShown);
    EXPECT_TRUE(caseShown);
    EXPECT_TRUE(focusKeptCaret);
    EXPECT_EQ(preview, AnsiToQString(Quoted("322", true)));
    // The first code gets a blank in front but none behind, because the line break follows it.
    // Entry 13 of the information list gives "@LW4", again with one blank in front.
    EXPECT_EQ(got, "Hello @PN2.2\r\nWorld @LW4");
}
