// Undo entries of placed objects and charms: each entry recorded before the
// change gives back the pattern, the charm and the object-table records byte
// for byte (their saved content compared), repaints what it should, and the
// outline files of the charm's own entries.
#include <gtest/gtest.h>

#include <bit>
#include <memory>

#include "ObjectTestSupport.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "platform/Errors.h"

using namespace tme;
using namespace tmtest;

namespace {

class CharmUndoTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        WindowTable.Reset();
        FillSample(doc_);
        Attach(doc_, 1, 1);
        // The charm: a text element, a picture element with outline style 5
        // (its outline is saved with it) and a number element.
        charm_.Width = 3;
        charm_.Height = 3;
        charm_.CellGrid.Redim(3, 3);
        charm_.CharmElements = {CharmElement{}, CharmElement{11, 0, 0, 1, 1, 2, 1, 0, 0, 0, 0},
                                CharmElement{13, 0, 0, 1, 1, 0, 0x28 | 0x40, 0x80, 0, 0x1A, 0x05},
                                CharmElement{50, 0, 0, 1, 1, 0, 0, 0, 3, 0, 0}};
        charm_.CharmElementCount = 3;
        charm_.CharmText = "Hello";
        charm_.CharmFile = FolderCharms + "/rose.png";
        charm_.CharmOutline = {OutlinePoint{1, 2}, OutlinePoint{3, 4}, OutlinePoint{5, 6}};
        charm_.CharmMask = 4;
        charm_.CharmGradient = {10, 20, 30, 40};
        charm_.CharmStyle = 2;
        charm_.PicZoom = {0.5f, 0.25f, 0.125f};
        Attach(charm_, 1, 2, false);
        tables_.Slot(2).Name = "Rose";
        tables_.Slot(2).FloatKind = 1;
        tables_.Slot(2).FloatState = 1;
        tables_.Slot(2).Layer = 1;
        doc_.CharmPlacements = {CharmPlace{}, CharmPlace{2, 2, 1, 3, 3, 0}};
        doc_.CharmPlaceCount = 1;
        view_ = std::make_unique<ViewCalls>();
    }
    void TearDown() override {
        view_.reset();
        WindowTable.Reset();
        ObjectTest::TearDown();
    }
    std::string Content(c_Object& o) {
        const std::string f = work_.file("content.bin");
        o.ClassContentSave(f, 0, 0);
        return ReadFile(f);
    }
    // The pattern, the charm (with its table record) and the floating object.
    std::string Everything() { return Content(doc_) + Content(charm_) + (floating_ ? Content(*floating_) : ""); }
    void SetOutline(std::vector<OutlinePoint> points) {
        std::string text = "Outline\r\n" + std::to_string(points.size()) + "\r\n";
        for (const OutlinePoint& p : points) text += std::to_string(p.X) + "," + std::to_string(p.Y) + "\r\n";
        const std::string file = work_.file("outline.txt");
        WriteFile(file, text);
        charm_.ClassEditCharm(7, file, 0, 0, 0, 0, 0);
    }

    c_Object doc_;
    c_Object charm_;
    c_Object* floating_ = nullptr;
    std::unique_ptr<ViewCalls> view_;
    std::vector<int16_t> Draws() const { return view_->Slots("DrawObject"); }
};

// Every setting entry: recorded, the setting changed, undone: the content
// is as before, and the charm repainted once (the layer and the lock are
// not repainted).
TEST_F(CharmUndoTest, SettingEntriesGiveBackTheContentBytes) {
    struct Case {
        int16_t code;
        std::function<void(c_Object& charm, TableRows& t)> change;
        size_t draws;
    };
    const std::vector<Case> cases = {
        {901, [](c_Object& c, TableRows&) { c.ClassEditCharm(3, "Changed", 0, 0, 0, 0, 0); }, 1},
        {902, [](c_Object& c, TableRows&) { c.ClassEditCharm(4, "", 7, 0, 0, 0, 0); }, 1},
        {904, [](c_Object& c, TableRows&) { c.ClassEditCharm(6, "", 6, 0, 0, 0, 0); }, 1},
        {905, [](c_Object& c, TableRows&) { c.ClassEditCharm(8, "", 0xA0, 0, 0, 0, 0); }, 1},
        {906, [](c_Object&, TableRows& t) { t.Slot(2).Layer = 2; }, 0},
        {908,
         [](c_Object& c, TableRows&) {
             c.ClassEditCharm(11, "", 0, 3, 0, 0, 0);
             c.ClassEditCharm(10, "", 0, 0, 1.0f, 0.5f, 0);
             c.ClassEditCharm(12, FolderCharms + "/tulip.png", 0, 0, 0, 0, 0);
         },
         1},
        {909, [](c_Object& c, TableRows&) { c.ClassEditCharm(19, "", 0xC0, 0, 0, 0, 0); }, 1},
        {910, [](c_Object& c, TableRows&) { c.ClassEditCharm(13, "", 6, 0, 0, 0, 0); }, 1},
        {911,
         [](c_Object& c, TableRows&) {
             c.ClassEditCharm(18, "", 5 * 8, 0, 0, 0, 0);
             for (int16_t k = 14; k <= 17; ++k) c.ClassEditCharm(k, "", 0, 0, 0, 0, 0x111111 * k);
         },
         1},
        {912, [](c_Object& c, TableRows&) { c.ClassEditCharm(20, "", 2, 0, 0, 0, 0); }, 1},
        {913, [](c_Object& c, TableRows&) { c.ClassEditCharm(21, "", 12, 0, 0, 0, 0); }, 1},
        {914, [](c_Object& c, TableRows&) { c.ClassEditCharm(22, "", 9, 0, 0, 0, 0); }, 1},
    };
    for (const Case& c : cases) {
        const std::string before = Everything();
        view_->all.clear();
        doc_.UndoSave(c.code, 2);
        c.change(charm_, tables_);
        ASSERT_NE(Everything(), before) << c.code;
        doc_.UndoLoad();
        EXPECT_EQ(Everything(), before) << c.code;
        EXPECT_EQ(Draws().size(), c.draws) << c.code;
        if (!Draws().empty()) {
            EXPECT_EQ(Draws()[0], 2) << c.code;
        }
        EXPECT_EQ(doc_.UndoEntryCount, 0) << c.code;
    }
}

TEST_F(CharmUndoTest, UnlockIsInvertedNotSet) {
    doc_.NearObject = 1;
    const std::string before = Everything();
    doc_.UndoSave(7);
    tables_.Slot(2).FloatState = 0;   // "Unlock"
    doc_.UndoLoad();
    EXPECT_EQ(tables_.records[2].Locked, 1);
    EXPECT_EQ(Everything(), before);
    EXPECT_TRUE(Draws().empty());
    // Locked again by another command in between: the undo leaves it unlocked.
    doc_.UndoSave(7);
    tables_.Slot(2).FloatState = 0;
    tables_.Slot(2).FloatState = 1;
    doc_.UndoLoad();
    EXPECT_EQ(tables_.records[2].Locked, 0);
    // No placement there: nothing is recorded.
    doc_.NearObject = 2;
    EXPECT_EQ(ErrorOf([&] { doc_.UndoSave(7); }), ErrSubscript);
    EXPECT_EQ(doc_.UndoEntryCount, 0);
}

TEST_F(CharmUndoTest, OutlineChangesUndoStepByStep) {
    const std::string original = Everything();
    // First change: new points, the same style.
    doc_.UndoSave(903, 2);
    EXPECT_EQ(doc_.UndoFileCount, 1);
    EXPECT_EQ(charm_.UndoEntryCount, 1);
    EXPECT_EQ(charm_.UndoLastCode, 907);
    SetOutline({OutlinePoint{7, 7}, OutlinePoint{8, 8}});
    const std::string first = Everything();
    // Second change: the mask outline and other points.
    doc_.UndoSave(903, 2);
    EXPECT_EQ(doc_.UndoFileCount, 2);
    charm_.ClassEditCharm(5, "", 6 * 8, 9, 0, 0, 0);
    SetOutline({OutlinePoint{-1, 5}, OutlinePoint{2, 3}, OutlinePoint{0, 0}, OutlinePoint{4, 4}});
    ASSERT_NE(Everything(), first);
    doc_.UndoLoad();
    EXPECT_EQ(Everything(), first);
    EXPECT_EQ(doc_.UndoFileCount, 1);
    EXPECT_EQ(charm_.UndoEntryCount, 1);
    doc_.UndoLoad();
    EXPECT_EQ(Everything(), original);
    EXPECT_EQ(doc_.UndoFileCount, 0);
    EXPECT_EQ(charm_.UndoEntryCount, 0);
    EXPECT_EQ(charm_.CharmMask, 4);
    EXPECT_EQ(charm_.CharmElements[2].Style, 0x28 | 0x40);
    EXPECT_EQ(Draws(), (std::vector<int16_t>{2, 2}));
}

TEST_F(CharmUndoTest, OutlineFileHoldsTheCountAndThePoints) {
    // Points are single-precision fractions of the picture element.
    charm_.CharmOutline = {OutlinePoint{0.25f, -0.5f}, OutlinePoint{3, 4}, OutlinePoint{5, 6}, OutlinePoint{7, 8}};
    doc_.UndoSave(903, 2);
    std::string bytes = ReadFile(charm_.UndoTempName(1, 1));
    Out expect;
    expect.i16(4);
    for (float v : {0.25f, -0.5f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f}) expect.i32(std::bit_cast<uint32_t>(v));
    EXPECT_EQ(bytes, expect.b);
    // The empty outline (one zero point) is the count 0, and comes back as
    // one zero point.
    charm_.CharmOutline = {OutlinePoint{}};
    doc_.UndoSave(903, 2);
    EXPECT_EQ(ReadFile(charm_.UndoTempName(2, 1)), Out().i16(0).b);
    SetOutline({OutlinePoint{9, 9}});
    doc_.UndoLoad();
    EXPECT_EQ(charm_.CharmOutline, (std::vector<OutlinePoint>{OutlinePoint{}}));
    // One point that is not zero is kept as it is.
    charm_.CharmOutline = {OutlinePoint{5, 5}};
    doc_.UndoSave(903, 2);
    SetOutline({});
    doc_.UndoLoad();
    EXPECT_EQ(charm_.CharmOutline, (std::vector<OutlinePoint>{OutlinePoint{5, 5}}));
}

TEST_F(CharmUndoTest, AnOutlineEntryTheCharmDidNotRecordIsNotTakenFromIt) {
    charm_.UndoSave(4000);   // an entry of the charm's own
    charm_.UndoSuspended = -1;
    doc_.UndoSave(903, 2);
    EXPECT_EQ(charm_.UndoEntryCount, 1);
    charm_.ClassEditCharm(5, "", 8, 1, 0, 0, 0);
    doc_.UndoLoad();
    EXPECT_EQ(charm_.CharmMask, 4);
    EXPECT_EQ(charm_.CharmElements[2].Style, 0x28 | 0x40);
    EXPECT_EQ(charm_.UndoEntryCount, 1);
    EXPECT_EQ(charm_.UndoLastCode, 4000);
    EXPECT_EQ(doc_.UndoFileCount, 0);
}

// Zoom entries of one step repaint the charm once, with the last of them.
TEST_F(CharmUndoTest, ZoomEntriesRepaintOncePerStep) {
    const std::string before = Everything();
    doc_.UndoSave(908, 2);
    charm_.ClassEditCharm(9, "", 0, 1, 0, 0, 0);
    doc_.UndoSave(908, 2);
    charm_.ClassEditCharm(10, "", 0, 0, 0.0f, 1.0f, 0);
    doc_.UndoSave(908, 2);
    charm_.ClassEditCharm(12, FolderCharms + "/tulip.png", 0, 0, 0, 0, 0);
    doc_.UndoSave(1002, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
    doc_.UndoLoad();
    EXPECT_EQ(Everything(), before);
    EXPECT_EQ(Draws(), (std::vector<int16_t>{2}));
    view_->all.clear();
    doc_.UndoSave(908, 2);
    charm_.ClassEditCharm(9, "", 0, 1, 0, 0, 0);
    doc_.UndoLoad();
    EXPECT_EQ(Everything(), before);
    EXPECT_EQ(Draws(), (std::vector<int16_t>{2}));
}

TEST_F(CharmUndoTest, FloatingObjectSnapshots) {
    c_Object floating;
    FillSample(floating);
    // The content reader puts the markers it reads at the first places.
    floating.Markers = {};
    floating.Markers[0] = Marker{1, 2.5f, 4, 5, {'A', '1'}};
    Attach(floating, 1, 3, false);
    floating_ = &floating;
    for (int16_t code : {23, 24}) {
        (code == 23 ? doc_.EditObject : doc_.SelObject) = 3;
        const std::string before = Everything();
        view_->all.clear();
        doc_.UndoSave(code);
        EXPECT_EQ(doc_.UndoFileCount, 1);
        // "Use current colour": the object's stitches take another pen.
        floating.Pens[1].Colors[1] = Color(0x0A0B0C);
        floating.CellRecords.Modify()[1].PenTL = 2;
        (code == 23 ? doc_.EditObject : doc_.SelObject) = 0;
        doc_.UndoLoad();
        EXPECT_EQ((code == 23 ? doc_.EditObject : doc_.SelObject), 3);
        EXPECT_EQ(Everything(), before) << code;
        EXPECT_EQ(doc_.UndoFileCount, 0);
        EXPECT_EQ(Draws(), (std::vector<int16_t>{3}));
    }
    // No floating object: nothing is recorded.
    doc_.SelObject = 9;
    EXPECT_EQ(ErrorOf([&] { doc_.UndoSave(24); }), ErrSubscript);
    EXPECT_EQ(doc_.UndoEntryCount, 0);
    EXPECT_EQ(doc_.UndoFileCount, 0);
}

TEST_F(CharmUndoTest, RepeatSettingsOfThePlacedObject) {
    // A layout numbers the cell records by their first use, row by row; an
    // object that was no repeat comes back with its own numbering, whatever
    // it was, and a repeat changed to another comes back as it was.
    for (const bool gridOrder : {true, false}) {
        for (const bool repeated : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "grid order " << gridOrder << ", repeated " << repeated);
            c_Object piece;
            FillSample(piece);
            if (gridOrder)
                for (int y = 1; y <= piece.Height; ++y)
                    for (int x = 1; x <= piece.Width; ++x)
                        piece.CellGrid(x, y) = static_cast<int16_t>((x + y + 1) % 3);
            if (repeated) ASSERT_TRUE(piece.ObjectRepeat(1, 1, 0, 0, 0));
            Attach(piece, 1, 3, false);
            floating_ = &piece;
            tables_.Slot(3).SizeW = piece.Width;
            tables_.Slot(3).SizeH = piece.Height;
            doc_.CharmPlacements.resize(2);
            doc_.CharmPlacements.push_back(CharmPlace{3, 1, 1, piece.Width, piece.Height, 0});
            doc_.CharmPlaceCount = 2;
            doc_.EditObject = 3;
            doc_.NearObject = 2;
            view_->all.clear();
            const std::string before = Everything();
            doc_.UndoSave(22);
            ASSERT_TRUE(piece.ObjectRepeat(2, 3, 1, 0, 5));
            doc_.CharmPlacements[2].Width = piece.Width;
            doc_.CharmPlacements[2].Height = piece.Height;
            doc_.EditObject = 0;
            doc_.NearObject = 0;
            ASSERT_NE(Everything(), before);
            doc_.UndoLoad();
            EXPECT_EQ(Everything(), before);
            EXPECT_EQ(doc_.EditObject, 3);
            EXPECT_EQ(doc_.NearObject, 2);
            EXPECT_EQ(doc_.CharmPlacements[2].Width, piece.Width);
            EXPECT_EQ(tables_.records[3].SizeH, piece.Height);
            EXPECT_EQ(Draws(), (std::vector<int16_t>{3}));
            EXPECT_EQ(doc_.UndoFileCount, 0);
        }
    }
}

TEST_F(CharmUndoTest, AnEntryOfAMissingCharmIsNotRecorded) {
    for (int16_t code : {901, 902, 903, 904, 905, 906, 908, 909, 910, 911, 912, 913, 914}) {
        EXPECT_EQ(ErrorOf([&] { doc_.UndoSave(code, 7); }), ErrSubscript) << code;
        EXPECT_EQ(doc_.UndoEntryCount, 0) << code;
        EXPECT_EQ(doc_.UndoFileCount, 0) << code;
        for (const auto& row : doc_.UndoCounters) EXPECT_EQ(row[1], 0) << code;
    }
}

} // namespace
