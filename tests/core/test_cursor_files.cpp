// The program's cursor files: every shipped file reads as a cursor, every
// number the program asks for has a file in both cursor sets, and
// CtlCursorSet takes the file of the chosen set, falls back to set A and
// leaves the pointer alone for a number without a file.
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include "TestSupport.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "core/b_Skins.h"

using namespace tme;

namespace {

const std::string kShipped = std::string(TM_SOURCE_DIR) + "/resources/GUI";

// The cursor numbers the program gives its controls.
const std::vector<int> kAsked = {101,  102,  200,  300,  400,  500,  601,  602,  603,  604,  605,  606,
                                 607,  700,  800,  1300, 1400, 2001, 2002, 2003, 2004, 2005, 2006, 2007,
                                 2008, 2009, 2010, 2011, 2012, 2013, 2014, 2015, 2016, 2017, 2018, 2019, 2020, 2021, 2022,
                                 2023, 2024, 2025, 2026, 2027, 2028, 2029, 3000, 3001, 4001, 4002, 4003,
                                 4004, 5000, 5001, 6002, 6003, 6004, 6005, 6006, 6007, 6008, 6009, 6010,
                                 6011, 6012, 6013, 7000};

std::string Name(int number, char set) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%c.cur", number, set);
    return buf;
}

QByteArray ReadAll(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QPoint FileHotSpot(const QByteArray& b) {
    auto le16 = [&](int at) { return int(uint8_t(b[at])) | (int(uint8_t(b[at + 1])) << 8); };
    return {le16(10), le16(12)};
}

QImage FileImage(const std::string& path) {
    QImage img;
    img.loadFromData(ReadAll(path), "cur");
    return img.convertToFormat(QImage::Format_ARGB32);
}

class CursorFiles : public ::testing::Test {
protected:
    void SetUp() override {
        savedSet_ = CfgCursrSet;
        savedProgram_ = FolderProgram;
        LastCursor = CursorMemory{};
        FolderProgram = program_.path();
        QDir().mkpath(QString::fromStdString(program_.file("GUI")));
    }
    void TearDown() override {
        CfgCursrSet = savedSet_;
        FolderProgram = savedProgram_;
        LastCursor = CursorMemory{};
    }
    // Copies a shipped cursor file into the test's GUI folder.
    void Ship(const std::string& name) {
        ASSERT_TRUE(QFile::copy(QString::fromStdString(kShipped + "/" + name),
                                QString::fromStdString(program_.file("GUI/" + name))))
            << name;
    }
    tmtest::TempDir program_;

private:
    int16_t savedSet_ = 0;
    std::string savedProgram_;
};

} // namespace

TEST(CursorFilesShipped, EveryFileReadsAsACursor) {
    const QStringList files = QDir(QString::fromStdString(kShipped)).entryList({"*.cur"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    std::vector<std::string> args;
    for (const QString& f : files) args.push_back(kShipped + "/" + f.toStdString());
    std::string out;
    ASSERT_TRUE(tmtest::RunPython("cur_check.py", args, &out)) << out;
    std::istringstream lines(out);
    std::string name;
    int w = 0, h = 0, hx = 0, hy = 0, visible = 0, count = 0;
    while (lines >> name >> w >> h >> hx >> hy >> visible) {
        ++count;
        EXPECT_EQ(w, 32) << name;
        EXPECT_EQ(h, 32) << name;
        EXPECT_GT(visible, 20) << name;
        // Qt reads the same picture and the same hot spot.
        QCursor c;
        ASSERT_TRUE(CursorFileLoad(kShipped + "/" + name, c)) << name;
        EXPECT_EQ(c.hotSpot(), QPoint(hx, hy)) << name;
        EXPECT_EQ(c.pixmap().size(), QSize(32, 32)) << name;
    }
    EXPECT_EQ(count, files.size());
}

TEST(CursorFilesShipped, EveryAskedNumberHasBothSets) {
    for (int n : kAsked)
        for (char set : {'A', 'B'})
            EXPECT_TRUE(QFile::exists(QString::fromStdString(kShipped + "/" + Name(n, set)))) << Name(n, set);
}

TEST(CursorFilesShipped, SetBIsTheSameCursorDrawnLargerInWhite) {
    // At the centre of the cross-hair: black in set A, white in set B.
    EXPECT_EQ(FileImage(kShipped + "/2005A.cur").pixel(15, 15), qRgba(0, 0, 0, 255));
    EXPECT_EQ(FileImage(kShipped + "/2005B.cur").pixel(15, 15), qRgba(255, 255, 255, 255));
    // Set B: white shapes on a black edge, more pixels drawn; set A: black
    // shapes on a white edge; the hot spot is the same.
    for (int n : kAsked) {
        if (n < 601 || n > 607 || n == 602) {   // set A of the others is drawn elsewhere
            const QImage a = FileImage(kShipped + "/" + Name(n, 'A'));
            const QImage b = FileImage(kShipped + "/" + Name(n, 'B'));
            ASSERT_FALSE(a.isNull()) << n;
            ASSERT_FALSE(b.isNull()) << n;
            const QPoint ha = FileHotSpot(ReadAll(kShipped + "/" + Name(n, 'A')));
            const QPoint hb = FileHotSpot(ReadAll(kShipped + "/" + Name(n, 'B')));
            EXPECT_EQ(ha, hb) << n;
            int drawnA = 0, drawnB = 0, whiteA = 0, whiteB = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
                    if (qAlpha(pa) > 127) ++drawnA, whiteA += qRed(pa) > 127;
                    if (qAlpha(pb) > 127) ++drawnB, whiteB += qRed(pb) > 127;
                }
            EXPECT_GT(drawnB, drawnA) << n;
            EXPECT_GE((drawnA - whiteA) * 3, drawnA) << n;        // black shapes, thin white edge
            EXPECT_GT(whiteB * 5, drawnB) << n;                   // white shapes, thick black edge
        }
    }
}

TEST_F(CursorFiles, SetBGivesTheBFile) {
    Ship("2001A.cur");
    Ship("2001B.cur");
    CfgCursrSet = 1;
    QWidget w;
    CtlCursorSet(&w, 2001, 0);
    ASSERT_EQ(w.cursor().shape(), Qt::BitmapCursor);
    const std::string bFile = program_.file("GUI/2001B.cur");
    EXPECT_EQ(w.cursor().hotSpot(), FileHotSpot(ReadAll(bFile)));
    const QImage shown = w.cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, FileImage(bFile));
    EXPECT_NE(shown, FileImage(program_.file("GUI/2001A.cur")));
}

TEST_F(CursorFiles, SetAGivesTheAFile) {
    Ship("2005A.cur");
    Ship("2005B.cur");
    CfgCursrSet = 0;
    QWidget w;
    CtlCursorSet(&w, 2005, 0);
    ASSERT_EQ(w.cursor().shape(), Qt::BitmapCursor);
    const QImage shown = w.cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, FileImage(program_.file("GUI/2005A.cur")));
    EXPECT_EQ(w.cursor().hotSpot(), QPoint(15, 15));
}

TEST_F(CursorFiles, MissingBFileFallsBackToA) {
    Ship("5001A.cur");
    CfgCursrSet = 1;
    QWidget w;
    CtlCursorSet(&w, 5001, 0);
    ASSERT_EQ(w.cursor().shape(), Qt::BitmapCursor);
    const std::string aFile = program_.file("GUI/5001A.cur");
    EXPECT_EQ(w.cursor().hotSpot(), FileHotSpot(ReadAll(aFile)));
    EXPECT_EQ(w.cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32), FileImage(aFile));
}

// A cursor asked for again comes from its file as the file is now: one
// replaced in between (the same name, another picture) gives its new picture.
TEST_F(CursorFiles, AReplacedFileGivesItsNewPicture) {
    CfgCursrSet = 0;
    const std::string file = program_.file("GUI/2001A.cur");
    for (const char* source : {"2001A.cur", "2005A.cur", "2001A.cur"}) {
        SCOPED_TRACE(source);
        QFile::remove(QString::fromStdString(file));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(kShipped + "/" + source), QString::fromStdString(file)));
        QWidget w;
        CtlCursorSet(&w, 2001, 0);
        ASSERT_EQ(w.cursor().shape(), Qt::BitmapCursor);
        EXPECT_EQ(w.cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32), FileImage(file));
        EXPECT_EQ(w.cursor().hotSpot(), FileHotSpot(ReadAll(file)));
    }
}

// A group of controls given one cursor gets, control for control, what
// each would get alone; null controls are passed over, and a number without
// a file leaves the group's cursors alone.
TEST_F(CursorFiles, EachControlOfAGroupGetsWhatItWouldGetAlone) {
    Ship("2001A.cur");
    Ship("2001B.cur");
    CfgCursrSet = 1;
    QWidget alone;
    CtlCursorSet(&alone, 2001, 0);
    ASSERT_EQ(alone.cursor().shape(), Qt::BitmapCursor);
    const QImage expected = alone.cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QWidget a, b;
    CtlCursorSetEach({&a, nullptr, &b}, 2001);
    for (QWidget* w : {&a, &b}) {
        ASSERT_EQ(w->cursor().shape(), Qt::BitmapCursor);
        EXPECT_EQ(w->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32), expected);
        EXPECT_EQ(w->cursor().hotSpot(), alone.cursor().hotSpot());
    }
    EXPECT_EQ(LastCursor.Control, &b);
    EXPECT_EQ(LastCursor.Number, 2001);
    QWidget c;
    c.setCursor(Qt::PointingHandCursor);
    CtlCursorSetEach({&c, &a}, 2099);
    EXPECT_EQ(c.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(a.cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32), expected);
    EXPECT_EQ(LastCursor.Control, &b);
}

// Cursors decoded ahead of their use (the idle main window's) are the
// cursors of their files: of the chosen set, falling back to set A, as the
// file is when asked for; a missing or damaged file is left to its use.
TEST_F(CursorFiles, PreparedCursorsAreTheCursorsOfTheirFiles) {
    Ship("2001A.cur");
    Ship("2001B.cur");
    Ship("2002A.cur");
    tmtest::WriteFile(program_.file("GUI/2003B.cur"), "not a cursor");
    CfgCursrSet = 1;
    EXPECT_NO_THROW(CursorsPrepare({2001, 2002, 2003, 2099}));
    const auto shown = [](int16_t number) {
        QWidget w;
        CtlCursorSet(&w, number, 0);
        EXPECT_EQ(w.cursor().shape(), Qt::BitmapCursor) << number;
        return std::make_pair(w.cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32), w.cursor().hotSpot());
    };
    const std::string b = program_.file("GUI/2001B.cur"), a = program_.file("GUI/2002A.cur");
    EXPECT_EQ(shown(2001), std::make_pair(FileImage(b), FileHotSpot(ReadAll(b))));
    EXPECT_EQ(shown(2002), std::make_pair(FileImage(a), FileHotSpot(ReadAll(a))));
    // A file replaced after the preparation gives its new picture.
    QFile::remove(QString::fromStdString(b));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(kShipped + "/2005A.cur"), QString::fromStdString(b)));
    EXPECT_EQ(shown(2001).first, FileImage(b));
}

TEST_F(CursorFiles, DragIconOfSetB) {
    Ship("3000A.cur");
    Ship("3000B.cur");
    CfgCursrSet = 1;
    QWidget w;
    w.setCursor(Qt::CrossCursor);
    CtlCursorSet(&w, 3000, 1);
    EXPECT_EQ(w.cursor().shape(), Qt::CrossCursor);   // the mouse cursor is not the drag icon
    const QVariant v = w.property("DragIcon");
    ASSERT_TRUE(v.canConvert<QCursor>());
    const QCursor drag = v.value<QCursor>();
    EXPECT_EQ(drag.hotSpot(), FileHotSpot(ReadAll(program_.file("GUI/3000B.cur"))));
    EXPECT_EQ(drag.pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              FileImage(program_.file("GUI/3000B.cur")));
}

TEST_F(CursorFiles, NumberWithoutFileLeavesTheCursor) {
    Ship("2006A.cur");
    Ship("2006B.cur");
    for (int16_t set : {int16_t(0), int16_t(1)}) {
        CfgCursrSet = set;
        LastCursor = CursorMemory{};
        QWidget plain;
        plain.setCursor(Qt::PointingHandCursor);
        CtlCursorSet(&plain, 2099, 0);
        EXPECT_EQ(plain.cursor().shape(), Qt::PointingHandCursor);

        QWidget w;
        CtlCursorSet(&w, 2006, 0);
        ASSERT_EQ(w.cursor().shape(), Qt::BitmapCursor);
        const QImage before = w.cursor().pixmap().toImage();
        CtlCursorSet(&w, 2099, 0);
        EXPECT_EQ(w.cursor().shape(), Qt::BitmapCursor);
        EXPECT_EQ(w.cursor().pixmap().toImage(), before);
        EXPECT_EQ(LastCursor.Number, 2006);
    }
}
