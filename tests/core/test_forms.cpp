// Form dressing, form and control helpers, skins and the busy counter.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include "TestSupport.h"
#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/b_FormDressing.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "platform/Process.h"

using namespace tme;

namespace {

class Forms : public ::testing::Test {
protected:
    void SetUp() override {
        savedTable_ = LangTable;
        savedCount_ = LangCount;
        savedSkin_ = CfgSkinTyp;
        savedKeys_ = CfgShwHKeys;
        savedCursorSet_ = CfgCursrSet;
        savedProgram_ = FolderProgram;
        savedColors_ = SkinColors;
        TwipsPerPixelX = TwipsPerPixelY = 15.0f;
        LangTable = {CodeName{}, CodeName{0x0A1B, "&Open"}, CodeName{0x3001, "Refuse"},
                     CodeName{0x3002, "Con&&firm"}};
        LangCount = 3;
        BusyCounter = 0;
        LastCursor = CursorMemory{};
    }
    void TearDown() override {
        LangTable = savedTable_;
        LangCount = savedCount_;
        CfgSkinTyp = savedSkin_;
        CfgShwHKeys = savedKeys_;
        CfgCursrSet = savedCursorSet_;
        FolderProgram = savedProgram_;
        SkinColors = savedColors_;
        BusyCounter = 0;
        NameTable.assign(1, CodeName{});
        LastCursor = CursorMemory{};
    }

private:
    std::vector<CodeName> savedTable_;
    int16_t savedCount_ = 0, savedSkin_ = 0, savedKeys_ = 0, savedCursorSet_ = 0;
    std::string savedProgram_;
    std::array<Color, 11> savedColors_{};
};

QColor Q(uint32_t bgr) { return QColor::fromRgb(ColorToQRgb(Color(bgr))); }

// ---------------------------------------------------------------------------
// Tags and dressing

TEST_F(Forms, TagsAsTheDressingReadsThem) {
    struct Case {
        std::string tag;
        TagKind kind;
        int16_t id;
    };
    const Case cases[] = {
        {"", TagKind::ColorsOnly, 0},       {"*", TagKind::ColorsOnly, 0},    {"-", TagKind::Keep, 0},
        {"-3001", TagKind::Keep, 0},        {"*-3001", TagKind::Keep, 0},     {"*0A1B", TagKind::Caption, 0x0A1B},
        {"3001", TagKind::Caption, 0x3001}, {"30*01", TagKind::Caption, 0x3001}, {"3001 x", TagKind::Caption, 0x3001},
        {"0a1b", TagKind::Caption, 0x0A1B}, {"xyz", TagKind::Caption, 0},     {"FFFF", TagKind::Caption, -1},
        {"07FFF", TagKind::Caption, 0x7FFF}, {"08000", TagKind::ColorsOnly, 0}, {"123456789", TagKind::ColorsOnly, 0},
    };
    for (const Case& c : cases) {
        int16_t id = 99;
        EXPECT_EQ(TagParse(c.tag, id), c.kind) << c.tag;
        if (c.kind == TagKind::Caption) EXPECT_EQ(id, c.id) << c.tag;
    }
    QPushButton b;
    SetTagId(&b, TextId(0x0A1B));
    EXPECT_EQ(TagOf(&b), "0A1B");
    SetTagId(&b, -1);
    EXPECT_EQ(TagOf(&b), "FFFF");
}

TEST_F(Forms, SkinApplyMapsColoursAndCaptions) {
    CfgSkinTyp = 4;  // Blue
    SkinColorsSet();
    QWidget form;
    SetBackColor(&form, Color(0xC0C0C0));  // the Grey scheme's light colour
    auto* keep = new QLabel("design", &form);
    SetTag(keep, "-");
    SetForeColor(keep, Color(0x000080));
    auto* star = new QLabel("design", &form);
    SetTag(star, "*");
    SetForeColor(star, Color(0x000080));   // Orange's dark colour
    SetBackColor(star, Color(0x123456));   // no scheme colour: stays
    auto* open = new QPushButton("design", &form);
    SetTag(open, "*0A1B");
    auto* confirm = new QPushButton("design", &form);
    SetTagId(confirm, TextId(0x3002));
    auto* box = new QLineEdit(&form);     // a text box: colours, no caption
    SetTagId(box, TextId(0x3001));
    SetBackColor(box, Color(0x80C0FF));
    auto* menu = new QMenu(&form);
    SetTagId(menu, TextId(0x3001));
    auto* item = menu->addAction("design");
    SetTagId(item, TextId(0x0A1B));
    auto* plain = new QPushButton("design", &form);  // no tag, no colours

    CfgShwHKeys = 0;
    FormSkinApply(&form);
    EXPECT_EQ(*BackColorOf(&form), Color(0xFFC0B4));
    EXPECT_EQ(form.palette().color(QPalette::Window), Q(0xFFC0B4));
    EXPECT_EQ(keep->text(), "design");
    EXPECT_EQ(*ForeColorOf(keep), Color(0x000080));
    EXPECT_EQ(star->text(), "design");
    EXPECT_EQ(*ForeColorOf(star), Color(0x000000));
    EXPECT_EQ(star->palette().color(QPalette::WindowText), Q(0x000000));
    EXPECT_EQ(*BackColorOf(star), Color(0x123456));
    EXPECT_EQ(open->text(), "Open");         // accelerator marks hidden
    EXPECT_EQ(confirm->text(), "Con&firm");  // "&&" is one literal "&"
    EXPECT_EQ(*BackColorOf(box), Color(0xFFC0B4));
    EXPECT_EQ(box->palette().color(QPalette::Base), Q(0xFFC0B4));
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(menu->title(), "Refuse");
    EXPECT_EQ(item->text(), "Open");
    EXPECT_EQ(plain->text(), "design");
    EXPECT_FALSE(BackColorOf(plain).has_value());

    // With ShwHKeys on the marks stay; a switch of scheme maps again.
    CfgShwHKeys = -1;
    CfgSkinTyp = 0;
    SkinColorsSet();
    FormSkinApply(&form);
    EXPECT_EQ(open->text(), "&Open");
    EXPECT_EQ(*BackColorOf(&form), Color(0x80C0FF));
    EXPECT_EQ(*ForeColorOf(star), Color(0x000080));
}

// The tag and colours read back as the object's own properties give them,
// whatever else the object carries or once carried.
TEST_F(Forms, TagsAndColoursReadAsTheObjectsPropertiesGiveThem) {
    QWidget form;
    struct Case {
        const char* what;
        QObject* object;
    };
    auto* label = new QLabel("design", &form);
    SetTag(label, "1570");
    SetBackColor(label, Color(0x123456));
    SetForeColor(label, Color(0x654321));
    auto* other = new QPushButton("design", &form);
    other->setProperty("tmSomething", 5);  // a property of another name only
    auto* removed = new QLabel(&form);
    SetTag(removed, "1570");
    SetBackColor(removed, Color(0x123456));
    removed->setProperty("tag", QVariant());  // set, then taken away
    removed->setProperty("BackColor", QVariant());
    auto* empty = new QLabel(&form);
    SetTag(empty, "");
    auto* bordered = new QLabel(&form);
    bordered->setProperty("BorderColor", 0x00FF00u);
    bordered->setProperty("tmSomething", 1);
    SetForeColor(bordered, Color(0x0000FF));
    auto* menu = new QMenu(&form);
    QAction* item = menu->addAction("item");
    QAction* tagged = menu->addAction("tagged");
    SetTagId(tagged, TextId(0x3001));
    const Case cases[] = {{"tag and colours", label}, {"another property", other}, {"removed", removed},
                          {"empty tag", empty},         {"border colour", bordered}, {"menu", menu},
                          {"plain item", item},         {"tagged item", tagged},     {"nothing set", &form}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QVariant tag = c.object->property("tag");
        EXPECT_EQ(TagOf(c.object), tag.isValid() ? QStringToAnsi(tag.toString()) : std::string());
        if (auto* w = qobject_cast<QWidget*>(c.object)) {
            const auto colour = [w](const char* name) -> std::optional<Color> {
                const QVariant v = w->property(name);
                if (!v.isValid()) return std::nullopt;
                return Color(v.toUInt());
            };
            EXPECT_EQ(BackColorOf(w), colour("BackColor"));
            EXPECT_EQ(ForeColorOf(w), colour("ForeColor"));
        }
    }
    EXPECT_EQ(TagOf(label), "1570");
    EXPECT_EQ(TagOf(tagged), "3001");
    EXPECT_EQ(BackColorOf(label), Color(0x123456));
    EXPECT_FALSE(BackColorOf(removed).has_value());
    EXPECT_EQ(ForeColorOf(bordered), Color(0x0000FF));
}

TEST_F(Forms, BorderRectanglesAndPixels) {
    // Client area 100 by 50 pixels: ClientWidth/ClientHeight read 101 and 51,
    // the lines stand at those values less two pixels, 1 pixel inward each.
    const Color back(0x80C0FF);
    const auto rects = FormBorderRects(101 * 15, 51 * 15, back);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rects[static_cast<size_t>(i)].Rect, QRect(QPoint(i, i), QPoint(99 - i, 49 - i)));
        EXPECT_EQ(rects[static_cast<size_t>(i)].LineColor, ColorBlend(Color(0), back, static_cast<int16_t>(12 + i), -1));
    }
    // Darkest outside.
    EXPECT_LT(rects[0].LineColor.Red(), rects[3].LineColor.Red());

    QWidget form;
    form.resize(100, 50);
    SetBackColor(&form, back);
    auto* b = new QPushButton("x", &form);
    b->setGeometry(40, 20, 20, 10);
    FormBorderDraw(&form);
    const QImage shot = form.grab().toImage();
    EXPECT_EQ(ColorFromQRgb(shot.pixel(0, 0)), rects[0].LineColor);
    EXPECT_EQ(ColorFromQRgb(shot.pixel(99, 49)), rects[0].LineColor);
    EXPECT_EQ(ColorFromQRgb(shot.pixel(3, 25)), rects[3].LineColor);
    EXPECT_EQ(ColorFromQRgb(shot.pixel(96, 10)), rects[3].LineColor);
    EXPECT_EQ(ColorFromQRgb(shot.pixel(10, 10)), back);
    // Drawn again after a resize, the frame follows.
    form.resize(120, 60);
    FormBorderDraw(&form);
    EXPECT_EQ(ColorFromQRgb(form.grab().toImage().pixel(119, 59)), rects[0].LineColor);
}

// ---------------------------------------------------------------------------
// The closing path of a modal form, as every later form uses it.

class SampleForm : public ModalForm {
public:
    SampleForm() : ModalForm(true) {}
    int written = -100;
    int CancelChoice() const override { return 7; }

protected:
    void WriteResults(int choice) override { written = choice; }
};

TEST_F(Forms, ModalFormHasOneClosingPath) {
    BusyCounter = 1;
    for (int way = 0; way < 3; ++way) {
        SampleForm f;
        EXPECT_EQ(BusyCounter, 2);
        QTimer::singleShot(0, &f, [&] {
            if (way == 0) f.CloseWith(3);
            if (way == 1) QTest::keyClick(&f, Qt::Key_Escape);
            if (way == 2) f.close();
            f.CloseWith(4);  // a second close does nothing
        });
        f.Run();
        EXPECT_EQ(f.written, way == 0 ? 3 : 7);
        EXPECT_EQ(BusyCounter, 1);
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_EQ(BusyCounter, 1);
}

TEST_F(Forms, BusyCounterLimits) {
    BusyCounter = 32767;
    EXPECT_THROW(BusyCounterAdd(true), RuntimeError);
    EXPECT_EQ(BusyCounter, 32767);
    BusyCounter = 0;
    BusyCounterAdd(false);
    EXPECT_EQ(BusyCounter, -1);  // allowed: reads as busy until raised again
    BusyCounterAdd(true);
    EXPECT_EQ(BusyCounter, 0);
    BusyCounter = -32768;
    EXPECT_THROW(BusyCounterAdd(false), RuntimeError);
}

// ---------------------------------------------------------------------------
// Form and control helpers

TEST_F(Forms, ClientSizeWorkAreaAndTwips) {
    QWidget form;
    form.resize(200, 100);
    EXPECT_EQ(ClientWidth(&form, false), 201);
    EXPECT_EQ(ClientHeight(&form, false), 101);
    EXPECT_EQ(ClientWidth(&form, true), 3015);
    EXPECT_EQ(ClientHeight(&form, true), 1515);
    TwipsPerPixelX = 12.5f;
    EXPECT_EQ(ClientWidth(&form, true), 2512);  // 2512.5 to even
    TwipsPerPixelX = 15.0f;

    std::array<int32_t, 4> area{-1, -1, -1, -1};
    WorkAreaGet(area);
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(area, (std::array<int32_t, 4>{a.x() * 15, a.y() * 15, (a.x() + a.width()) * 15,
                                           (a.y() + a.height()) * 15}));

    MoveTw(&form, 1500, 750, 3000, 1500);
    EXPECT_EQ(form.geometry(), QRect(100, 50, 200, 100));
    EXPECT_EQ(LeftTw(&form), 1500);
    EXPECT_EQ(HeightTw(&form), 1500);
}

TEST_F(Forms, CursorToControl) {
    QWidget form;
    form.setGeometry(200, 100, 300, 200);
    auto* button = new QPushButton("b", &form);
    button->setGeometry(20, 30, 80, 20);
    auto* label = new QLabel("l", &form);
    label->setGeometry(120, 40, 60, 16);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // Middle of a control with its own window, and focus.
    CursorToControl(button);
    EXPECT_EQ(QCursor::pos(), button->mapToGlobal(QPoint(40, 10)));
    EXPECT_EQ(QApplication::focusWidget(), button);
    // Half a pixel (7.5 twips) goes to pixel 1.
    CursorToControl(button, 7.5f, 0.0f);
    EXPECT_EQ(QCursor::pos(), button->mapToGlobal(QPoint(1, 0)));
    // A windowless control: its middle, whatever x was given.
    CursorToControl(label, 30.0f, -1.0f);
    EXPECT_EQ(QCursor::pos(), form.mapToGlobal(QPoint(150, 48)));
    // A disabled control gets the pointer but not the focus.
    button->setEnabled(false);
    form.setFocus();
    CursorToControl(button);
    EXPECT_EQ(QCursor::pos(), button->mapToGlobal(QPoint(40, 10)));
    EXPECT_NE(QApplication::focusWidget(), button);
}

TEST_F(Forms, ListKeepsARowOfRoom) {
    struct Case {
        int32_t li, ti, expected;
    };
    // 10 items, 5 rows visible.
    const Case cases[] = {{4, 0, 1}, {2, 0, -1}, {3, 3, 2}, {0, 0, -1}, {9, 5, 6}, {10, 0, -1}, {-1, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ListShowIndexTop(c.li, c.ti, 10, 1500.0f, 300.0f), c.expected) << c.li << "," << c.ti;
    EXPECT_THROW(ListShowIndexTop(1, 0, 10, 1500.0f, 0.0f), RuntimeError);

    QListWidget list;
    for (int i = 0; i < 10; ++i) list.addItem(QString::number(i));
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list.resize(100, 100);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const int row = list.sizeHintForRow(0);
    list.setCurrentRow(0);
    list.verticalScrollBar()->setValue(0);
    const float height = static_cast<float>(HeightTw(&list));
    const int rows = static_cast<int>(height / static_cast<float>(row * 15));
    list.setCurrentRow(rows - 1);
    list.verticalScrollBar()->setValue(0);
    ListShowIndex(&list, static_cast<float>(row * 15));
    EXPECT_EQ(list.verticalScrollBar()->value(), 1);
}

// On a list that shows a row in part below its whole rows (a list box of
// whole rows never does), a selected row outside the whole rows is first
// brought to their edge and then given its row of room.
TEST_F(Forms, ListShowsARowCutAtTheBottomWhole) {
    QListWidget list;
    for (int i = 0; i < 10; ++i) list.addItem(QString::number(i));
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list.setAutoScroll(false);   // the list itself scrolls nothing
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const int row = list.sizeHintForRow(0);
    // Four whole rows and half of a fifth.
    list.resize(100, 4 * row + row / 2 + 2 * list.frameWidth());
    QCoreApplication::processEvents();
    ASSERT_EQ(list.viewport()->height() / row, 4);
    struct Case {
        int top, selected, expected;
    };
    const Case cases[] = {
        {0, 4, 2},   // the cut row: whole, and a row of room below it
        {0, 3, 1},   // the last whole row: a row of room
        {0, 1, 0},   // inside: nothing
        {5, 2, 1},   // above the first visible row: to the top edge, a row of room above
        {0, 9, 6},   // far below: the list ends with it
        {6, 9, 6},
    };
    for (const Case& c : cases) {
        list.verticalScrollBar()->setValue(c.top);
        list.setCurrentRow(c.selected);
        list.verticalScrollBar()->setValue(c.top);
        ListShowIndex(&list, static_cast<float>(row) * TwipsPerPixelY);
        EXPECT_EQ(list.verticalScrollBar()->value(), c.expected) << c.top << ", " << c.selected;
        EXPECT_TRUE(list.viewport()->rect().contains(list.visualItemRect(list.item(c.selected))))
            << c.top << ", " << c.selected;
    }
    EXPECT_FLOAT_EQ(ListRowTwips(&list), static_cast<float>(row) * TwipsPerPixelY);
    list.clear();
    EXPECT_FLOAT_EQ(ListRowTwips(&list), 195.0f);
}

// A press on the row cut at the bottom of a list that shows its chosen row
// whole, and of a tree that scrolls its chosen row into view: the view holds
// still under the held button, so the press, a move of the hand while it is
// down and the release all stay on the row pressed; the row is brought whole
// once the button is up. The press comes through the window as the system's
// pointer brings it (the held button known).
TEST_F(Forms, ARowPressedAtTheCutEdgeIsTheRowTaken) {
    for (const bool tree : {false, true}) {
        SCOPED_TRACE(tree ? "tree" : "list");
        QListWidget list;
        QTreeWidget trunk;
        trunk.setHeaderHidden(true);
        QAbstractItemView* view = tree ? static_cast<QAbstractItemView*>(&trunk) : &list;
        for (int i = 0; i < 10; ++i) {
            list.addItem(QString::number(i));
            trunk.addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i)}));
        }
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QObject::connect(&list, &QListWidget::currentRowChanged, &list,
                         [&list] { ListShowIndex(&list, ListRowTwips(&list)); });
        QObject::connect(&trunk, &QTreeWidget::itemSelectionChanged, &trunk, [&trunk] {
            ViewScrollWhenReleased(&trunk, [&trunk] { trunk.scrollToItem(trunk.currentItem()); });
        });
        const auto item = [&](int r) { return view->model()->index(r, 0); };
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        const int row = view->visualRect(item(0)).height();
        // Four whole rows and half of a fifth.
        view->resize(100, view->height() - view->viewport()->height() + 4 * row + row / 2);
        QCoreApplication::processEvents();
        ASSERT_EQ(view->viewport()->height() / row, 4);
        view->setCurrentIndex(item(1));
        view->verticalScrollBar()->setValue(0);
        QWindow* window = view->windowHandle();
        ASSERT_NE(window, nullptr);
        const QRect cut = view->visualRect(item(4));
        const QPoint at = view->viewport()->mapTo(view, QPoint(cut.center().x(), cut.top() + 2));
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        EXPECT_EQ(view->verticalScrollBar()->value(), 0);   // still while the button is down
        // Nor does the view scroll by itself while the button is held near
        // its edge (the rows coming under the pointer would be taken).
        EXPECT_FALSE(view->hasAutoScroll());
        QTest::mouseMove(window, at + QPoint(1, 1));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(1, 1));
        const auto whole = [&](int r) {
            const QRect drawn = view->visualRect(item(r));
            return drawn.top() >= 0 && drawn.bottom() < view->viewport()->height();
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return whole(4); }, 2000))
            << "the scroll after the release: " << view->verticalScrollBar()->value();
        EXPECT_EQ(view->currentIndex().row(), 4);
        const QModelIndexList chosen = view->selectionModel()->selectedRows();
        ASSERT_EQ(chosen.size(), 1);
        EXPECT_EQ(chosen[0].row(), 4);
        // The list gives its row of room below it.
        if (!tree) EXPECT_EQ(view->verticalScrollBar()->value(), 2);
        // At once the row cut now (two rows further down): its press is
        // waited out as well, and the list moves on with it.
        const int next = view->verticalScrollBar()->value() + 4;
        const QRect cutNext = view->visualRect(item(next));
        const QPoint atNext = view->viewport()->mapTo(view, QPoint(cutNext.center().x(), cutNext.top() + 2));
        QTest::mousePress(window, Qt::LeftButton, {}, atNext);
        QTest::mouseRelease(window, Qt::LeftButton, {}, atNext);
        EXPECT_TRUE(QTest::qWaitFor([&] { return whole(next); }, 2000)) << "the second row stays cut";
        EXPECT_EQ(view->currentIndex().row(), next);
    }
}

TEST_F(Forms, PictureClearShrinksToOnePixel) {
    PictureBox box;
    box.SetSize(1500, 900);
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    box.SetPicture(picture);
    box.SetFontBold(true);
    box.SetFontItalic(true);
    box.SetFontUnderline(true);
    box.SetFontStrikethru(true);
    PictureClear(box);
    EXPECT_EQ(box.PixelWidth(), 1);
    EXPECT_EQ(box.PixelHeight(), 1);
    EXPECT_FALSE(box.HasPicture());
    EXPECT_FALSE(box.FontBold());
    EXPECT_FALSE(box.FontItalic());
    EXPECT_FALSE(box.FontUnderline());
    EXPECT_TRUE(box.FontStrikethru());  // not one of the three
}

TEST_F(Forms, CharGridOfASymbolFont) {
    CfgSkinTyp = 0;
    SkinColorsSet();
    PictureBox grid;
    grid.SetBackColor(Color(0xFFFFFF));
    grid.SetForeColor(Color(0x000000));
    grid.SetSize(7 * 540, 32 * 540);
    std::array<bool, 256> used{};
    used[33] = true;
    CharGridDraw(grid, used, "DejaVu Sans", 40);
    EXPECT_EQ(grid.FontName(), "DejaVu Sans");
    EXPECT_EQ(grid.FontSize(), 18.0f);
    ASSERT_TRUE(grid.HasPicture());
    const QImage& img = grid.Image();
    // Code 33 (row 1, column 2) is used: its cell is filled.
    EXPECT_EQ(ColorFromQRgb(img.pixel(39, 31)), SkinColors[3]);
    EXPECT_EQ(ColorFromQRgb(img.pixel(3, 31)), Color(0xFFFFFF));
    // Code 40 (row 2, column 2) is selected: a red frame inside its border.
    EXPECT_EQ(ColorFromQRgb(img.pixel(37, 55)), RGB(255, 0, 0));
    EXPECT_EQ(ColorFromQRgb(img.pixel(3, 55)), Color(0xFFFFFF));
    // Every cell has its sunken border; the last one (code 255) too.
    EXPECT_NE(ColorFromQRgb(img.pixel(6 * 36, 31 * 36 + 10)), Color(0xFFFFFF));
    // A glyph is printed in the middle of the cell of "W" (87: row 9, column 7).
    bool ink = false;
    for (int y = 8 * 36 + 6; y < 8 * 36 + 30; ++y)
        for (int x = 6 * 36 + 6; x < 6 * 36 + 30; ++x) ink |= ColorFromQRgb(img.pixel(x, y)) == Color(0);
    EXPECT_TRUE(ink);

    QDir().mkpath(QString::fromLatin1(tmtest::ShotsDir()));
    EXPECT_TRUE(img.save(QString::fromLatin1(tmtest::ShotsDir()) + QStringLiteral("/chargrid.png")));
    // A font that cannot be set gives way to the symbol font setting.
    CharGridDraw(grid, used, "No Such Font 12345", 0);
    EXPECT_EQ(grid.FontName(), CfgSymbFont);
}

TEST_F(Forms, NameTableCountsNames) {
    NameTable.assign(1, CodeName{});
    NameTableSet("DMC 310", false);
    NameTableSet("DMC 310", false);
    NameTableSet("dmc 310", false);
    ASSERT_EQ(NameTable.size(), 3u);
    EXPECT_EQ(NameTable[1].Name, "DMC 310");
    EXPECT_EQ(NameTable[1].Code, 2);
    EXPECT_EQ(NameTable[2].Code, 1);
    NameTableSet("Anchor", true);
    NameTableSet("Anchor", false);
    ASSERT_EQ(NameTable.size(), 5u);
    EXPECT_EQ(NameTable[3].Name, std::string("Anchor\x01"));
    EXPECT_EQ(NameTable[4].Name, "Anchor");
    NameTable[4].Code = 32767;
    EXPECT_THROW(NameTableSet("Anchor", false), RuntimeError);
    EXPECT_EQ(NameTable[4].Code, 32767);
}

TEST_F(Forms, GlideMovesInTenStepsAndClearsTheFlagLast) {
    QWidget form;
    form.setGeometry(10, 10, 200, 100);
    form.show();
    std::vector<bool> seen;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] { seen.push_back(AnimationRunning); });
    probe.start();
    AnimationRunning = false;
    ControlGlide(&form, 150.0f, 150.0f, 1650.0f, 3150.0f, 300.0f);
    probe.stop();
    EXPECT_FALSE(AnimationRunning);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(seen.front());
    EXPECT_FALSE(seen.back());
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(110, 210));
    EXPECT_EQ(form.frameGeometry().height(), 20);
    EXPECT_EQ(form.width(), 200);
}

TEST_F(Forms, KeysAndButtonsUpWithoutInput) {
    EXPECT_FALSE(MouseButtonDown());
    EXPECT_FALSE(KeyIsDown(17));
    EXPECT_FALSE(KeyIsDown(65));
}

// ---------------------------------------------------------------------------
// Skins

TEST_F(Forms, SkinColoursAndMapping) {
    CfgSkinTyp = 4;
    SkinColorsSet();
    EXPECT_EQ(SkinColorMap(Color(0xC0C0C0)), Color(0xFFC0B4));
    EXPECT_EQ(SkinColorMap(Color(0x123456)), Color(0x123456));
    EXPECT_EQ(SkinColorMap(Color(0x303030)), Color(0xFFB0A4));  // Black's main colour
    EXPECT_EQ(SkinColorMap(Color(0x720609)), Color(0x000000));  // Yellow's dark colour

    CfgSkinTyp = 3;
    SkinColorsSet();
    EXPECT_EQ(SkinColors[9], Color(0x0060FF));
    EXPECT_EQ(SkinColors[10], Color(0x0080FF));
    EXPECT_EQ(SkinColors[0], Color(0x303030));
    CfgSkinTyp = 0;
    SkinColorsSet();
    EXPECT_EQ(SkinColors[9], Color(0x606060));
    EXPECT_EQ(SkinColors[10], Color(0xFFFFFF));
    EXPECT_EQ(SkinColors[3], Color(0x40C0FF));
    // An unknown scheme keeps 0..8 and resets 9 and 10.
    CfgSkinTyp = 3;
    SkinColorsSet();
    CfgSkinTyp = 9;
    SkinColorsSet();
    EXPECT_EQ(SkinColors[0], Color(0x303030));
    EXPECT_EQ(SkinColors[9], Color(0x606060));
}

TEST_F(Forms, SkinFolders) {
    FolderProgram = "/opt/tm";
    const char* names[] = {"Orange", "Grey", "Yellow", "Black", "Blue"};
    for (int16_t i = 0; i < 5; ++i) {
        CfgSkinTyp = i;
        EXPECT_EQ(SkinFolder(), std::string("/opt/tm/Skins/") + names[i] + "/");
    }
    CfgSkinTyp = 5;
    EXPECT_EQ(SkinFolder(), "/opt/tm/Skins/");
    CfgSkinTyp = -1;
    EXPECT_EQ(SkinFolder(), "/opt/tm/Skins/");
}

TEST_F(Forms, SkinShadesAreDarkerVersionsOfTheMainColour) {
    for (int16_t scheme = 0; scheme < 5; ++scheme) {
        CfgSkinTyp = scheme;
        SkinColorsSet();
        const Color main = SkinColors[0];
        const int y = ColorComponent(0, main.Red(), main.Green(), main.Blue());
        EXPECT_EQ(SkinShadesMake(), SkinShades[7]);
        int last = -1;
        for (int i = 0; i < 8; ++i) {
            const Color s = SkinShades[static_cast<size_t>(i)];
            const int sy = ColorComponent(0, s.Red(), s.Green(), s.Blue());
            EXPECT_NEAR(sy, (0.6 + 0.05 * i) * y, 2.0) << scheme << " shade " << i;
            EXPECT_LT(sy, y);
            EXPECT_GE(sy, last);
            last = sy;
        }
    }
}

TEST_F(Forms, CursorFramesPlaceAndPulse) {
    QWidget host;
    ShapeFrame a(&host), b(&host);
    a.hide();
    b.hide();
    CursorFrameMove(a, b, 3, 150.0f, 300.0f, 450.0f, 600.0f);
    EXPECT_EQ(a.geometry(), QRect(10, 20, 30, 40));
    EXPECT_EQ(b.geometry(), a.geometry());
    EXPECT_TRUE(a.isHidden());  // mode 3 leaves visibility alone
    CursorFrameMove(a, b, 3, 300.0f, 150.0f, 0.0f, 0.0f);
    EXPECT_EQ(a.geometry(), QRect(20, 10, 30, 40));
    EXPECT_EQ(b.WidthTw(), 450.0f);
    CursorFrameMove(a, b, 1, 300.0f, 150.0f, 0.0f, 0.0f);
    EXPECT_FALSE(a.isHidden());
    EXPECT_FALSE(b.isHidden());

    b.SetBorderStyle(ShapeFrame::kDot);
    PulseLevel = 255;
    CursorFrameMove(a, b, 2, 0, 0, 0, 0);
    EXPECT_EQ(a.BorderColor(), RGB(255, 0, 0));
    EXPECT_EQ(b.BorderStyle(), ShapeFrame::kDashDot);
    PulseLevel = 0;
    CursorFrameMove(a, b, 2, 0, 0, 0, 0);
    EXPECT_EQ(a.BorderColor(), RGB(0, 0, 255));
    EXPECT_EQ(b.BorderStyle(), ShapeFrame::kDot);
    EXPECT_EQ(a.geometry(), QRect(20, 10, 30, 40));
    // Other modes do nothing.
    CursorFrameMove(a, b, 0, 0, 0, 15, 15);
    EXPECT_EQ(a.geometry(), QRect(20, 10, 30, 40));
}

TEST_F(Forms, CursorFramePixels) {
    // Frame A: a solid red border 3 pixels wide; frame B: white XOR dots.
    QWidget host;
    host.resize(60, 60);
    SetBackColor(&host, Color(0x000000));
    ShapeFrame a(&host), b(&host);
    a.SetBorderColor(Color(0x0000FF));
    a.SetBorderWidth(3);
    a.setGeometry(5, 5, 20, 20);
    b.SetXorPen(true);
    b.SetBorderStyle(ShapeFrame::kSolid);
    b.setGeometry(30, 30, 20, 20);
    const QImage shot = host.grab().toImage();
    EXPECT_EQ(shot.pixel(5, 10), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(7, 10), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(8, 10), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(30, 40), qRgb(255, 255, 255));  // black XOR white
    EXPECT_EQ(shot.pixel(40, 40), qRgb(0, 0, 0));
}


// A shape control drawn by its shape code: the square kinds take the shorter
// side, centred; the rounded kinds leave their corners out; the circle and
// the oval touch their box only in the middle of its sides.
TEST_F(Forms, ShapeCodesDrawTheirShapes) {
    struct Case {
        int shape;
        QPoint on;                     // a pixel of the border
        std::vector<QPoint> off;       // pixels that stay the background
    };
    // The control is 30 x 20 at (5, 5): the square kinds draw 20 x 20 from
    // x 10; the corners of that square are (10, 5) and (29, 24).
    const Case cases[] = {
        {0, {5, 5}, {}},
        {1, {10, 5}, {{6, 15}}},
        {2, {5, 15}, {{5, 5}, {34, 24}}},
        {3, {10, 15}, {{10, 5}, {6, 15}}},
        {4, {20, 5}, {{5, 5}, {34, 5}, {5, 24}, {34, 24}}},
        {5, {20, 5}, {{10, 5}, {29, 24}, {6, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        QWidget host;
        host.resize(60, 40);
        SetBackColor(&host, Color(0x000000));
        ShapeFrame f(&host);
        f.SetBorderColor(Color(0xFFFFFF));
        f.setGeometry(5, 5, 30, 20);
        f.setProperty("Shape", c.shape);
        const QImage shot = host.grab().toImage();
        EXPECT_EQ(shot.pixel(c.on), qRgb(255, 255, 255)) << c.on.x() << "," << c.on.y();
        for (const QPoint& p : c.off) EXPECT_EQ(shot.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    }
}
TEST_F(Forms, CursorFilesAndTheBackStitchTool) {
    FolderProgram = "/p";
    EXPECT_EQ(CursorFileName(601, 0), "/p/GUI/0601A.cur");
    EXPECT_EQ(CursorFileName(5, 1), "/p/GUI/05B.cur");
    EXPECT_EQ(CursorFileName(12345, 0), "/p/GUI/2345A.cur");
    const int16_t expected[] = {601, 0, 0, 603, 604, 605, 606, 607, 0, 0};
    for (int16_t mode = 0; mode < 10; ++mode) EXPECT_EQ(ToolKindCodeFor(mode), expected[mode]) << mode;
    EXPECT_EQ(ToolKindCodeFor(-1), 0);
}

TEST_F(Forms, CustomCursorsFromFiles) {
    tmtest::TempDir program;
    FolderProgram = program.path();
    std::string out;
    ASSERT_TRUE(ProcessRun("python3", {std::string(TM_SOURCE_DIR) + "/tools/make_skin.py", program.path()}, {},
                           120000, &out)
                    .ok());
    QWidget w;
    CfgCursrSet = 1;  // set B is missing: set A answers
    CtlCursorSet(&w, 603, 0);
    EXPECT_EQ(w.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(w.cursor().hotSpot(), QPoint(7, 7));
    EXPECT_EQ(w.cursor().pixmap().size(), QSize(32, 32));
    // The same request again does not read the file again.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(program.file("GUI/0603A.cur"))));
    CtlCursorSet(&w, 603, 0);
    EXPECT_EQ(w.cursor().shape(), Qt::BitmapCursor);
    // A number without a file changes nothing.
    CtlCursorSet(&w, 608, 0);
    EXPECT_EQ(w.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(LastCursor.Number, 603);
    // The drag cursor goes into its own place.
    CtlCursorSet(&w, 604, 1);
    EXPECT_TRUE(w.property("DragIcon").isValid());
    // Number 0 clears the mouse cursor and forgets the control, so that the
    // former cursor can be given again.
    CtlCursorSet(&w, 601, 0);
    CtlCursorSet(&w, 0, 0);
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    CtlCursorSet(&w, 601, 0);
    EXPECT_EQ(w.cursor().shape(), Qt::BitmapCursor);
    // A damaged cursor file is an error for the caller.
    tmtest::WriteFile(program.file("GUI/0605A.cur"), "damaged");
    EXPECT_THROW(CtlCursorSet(&w, 605, 0), RuntimeError);
}

TEST_F(Forms, GeneratedSkinFilesReadByAnIndependentDecoder) {
    tmtest::TempDir out;
    ASSERT_TRUE(
        ProcessRun("python3", {std::string(TM_SOURCE_DIR) + "/tools/make_skin.py", out.path()}, {}, 120000).ok());
    // A decoder of its own: PNG chunks with their CRCs, the cursor header and
    // its bitmap header.
    const std::string check = R"PY(
import struct, sys, zlib, os
root = sys.argv[1]
for scheme in ("Orange", "Grey", "Yellow", "Black", "Blue"):
    for name in ("img-ask.png", "img-msg.png"):
        d = open(os.path.join(root, "Skins", scheme, name), "rb").read()
        assert d[:8] == b"\x89PNG\r\n\x1a\n"
        pos, idat = 8, b""
        while pos < len(d):
            n, = struct.unpack(">I", d[pos:pos+4]); kind = d[pos+4:pos+8]; body = d[pos+8:pos+8+n]
            assert struct.unpack(">I", d[pos+8+n:pos+12+n])[0] == zlib.crc32(kind + body) & 0xFFFFFFFF
            if kind == b"IHDR": w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            if kind == b"IDAT": idat += body
            pos += 12 + n
        assert (w, h, depth, ctype) == (64, 64, 8, 6)
        assert len(zlib.decompress(idat)) == 64 * (64 * 4 + 1)
for number in ("0601", "0603", "0604", "0605", "0606", "0607"):
    d = open(os.path.join(root, "GUI", number + "A.cur"), "rb").read()
    reserved, kind, count = struct.unpack("<HHH", d[:6])
    w, h, colours, _, hx, hy, size, offset = struct.unpack("<BBBBHHII", d[6:22])
    assert (reserved, kind, count, w, h, hx, hy, offset) == (0, 2, 1, 32, 32, 7, 7, 22)
    assert offset + size == len(d)
    hsize, bw, bh, planes, bits = struct.unpack("<IiiHH", d[22:38])
    assert (hsize, bw, bh, planes, bits) == (40, 32, 64, 1, 32)
    assert size == 40 + 32 * 32 * 4 + 32 * 4
print("ok")
)PY";
    std::string answer;
    ASSERT_TRUE(ProcessRun("python3", {"-c", check, out.path()}, {}, 60000, &answer).ok()) << answer;
    EXPECT_NE(answer.find("ok"), std::string::npos);
    // And the program reads what the generator wrote.
    QCursor c;
    EXPECT_TRUE(CursorFileLoad(out.file("GUI/0607A.cur"), c));
    EXPECT_EQ(c.hotSpot(), QPoint(7, 7));
    QLabel image;
    EXPECT_TRUE(PictureLoad(&image, out.file("Skins/Blue/img-ask.png")));
    EXPECT_EQ(image.pixmap().size(), QSize(64, 64));
    EXPECT_FALSE(PictureLoad(&image, out.file("Skins/Blue/none.png")));
}

} // namespace
