// The pattern window as the user sees it, driven by synthetic events on its
// canvas: what the window shows after a gesture is what the pattern holds
// (read from the window's surface), the tool's marker leaves with the
// pointer, the point under the pointer names its cell on and beside the
// grid lines at every zoom, a fast drag stitches every cell it crosses and a
// dragged selection follows the whole way, redo gives back what undo took
// and says where it cannot, and Shift with the wheel scrolls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>

#include "EditorTestSupport.h"
#include "core/b_FormDressing.h"
#include "editor/UI_Editor.h"
#include "editor/b_CanvasMouse.h"
#include "editor/b_PatternWindow.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"
#include "render/b_Zoom.h"

using namespace tme;
using namespace etest;

namespace {

class ScreenGestureTest : public LiveWindowTest {
protected:
    void SetUp() override {
        LiveWindowTest::SetUp();
        CfgTinyGUI = 0;
        WindowKeepSize = true;
        savedShape_ = ShapeKind;
        ShapeKind = 0;
        savedMode_ = BackStitchMode;
        BackStitchMode = 0;
        // The lines the main window's status bar shows.
        savedMain_ = MainForm;
        MainForm = &main_;
        QObject::connect(main_.statusBar(), &QStatusBar::messageChanged, [this](const QString& text) {
            if (!text.isEmpty()) notices_.push_back(QStringToAnsi(text));
        });
        // An empty 30 x 20 pattern of three pens with a ring of pen 3 around
        // the empty cells 21..23 x 5..7.
        LivePattern(30, 20, 3);
        for (int32_t y = 1; y <= 20; ++y)
            for (int32_t x = 1; x <= 30; ++x) {
                const bool ring = x >= 20 && x <= 24 && y >= 4 && y <= 8 && (x == 20 || x == 24 || y == 4 || y == 8);
                CellGrid(x, y) = ring ? 3 : 0;
            }
        BackStitchCount = 0;
        PointRecordCount = 0;
        BeadCount = 0;
        OpenLiveWindow();
        w_ = &WindowTable[slot_];
        w_->CurPen = 1;
    }
    void TearDown() override {
        CloseLiveWindow();
        WindowKeepSize = false;
        ShapeKind = savedShape_;
        BackStitchMode = savedMode_;
        MainForm = savedMain_;
        LiveWindowTest::TearDown();
    }

    // One event at a pixel of the canvas.
    void SendPx(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
                Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QWidget* canvas = form_->Prv;
        QMouseEvent e(type, QPointF(p), QPointF(canvas->mapToGlobal(p)), button, held, keys);
        QApplication::sendEvent(canvas, &e);
    }
    // The pointer comes over the first point, presses, moves through the
    // others in one event each and releases at the last.
    void DragPx(const std::vector<QPoint>& pts, Qt::MouseButton b = Qt::LeftButton,
                Qt::KeyboardModifiers keys = Qt::NoModifier) {
        SendPx(QEvent::MouseMove, pts.front(), Qt::NoButton, Qt::NoButton, keys);
        SendPx(QEvent::MouseButtonPress, pts.front(), b, b, keys);
        for (size_t i = 1; i < pts.size(); ++i) SendPx(QEvent::MouseMove, pts[i], Qt::NoButton, b, keys);
        SendPx(QEvent::MouseButtonRelease, pts.back(), b, Qt::NoButton, keys);
    }
    void Drag(const std::vector<CellPoint>& pts, Qt::MouseButton b = Qt::LeftButton) {
        std::vector<QPoint> px;
        for (const CellPoint& p : pts) px.push_back(At(p));
        DragPx(px, b);
    }
    void Key(int key, Qt::KeyboardModifiers keys) {
        QKeyEvent down(QEvent::KeyPress, key, keys);
        QApplication::sendEvent(form_->Prv, &down);
    }
    // Pixels per cell of the view, and the pixel of the top-left corner of
    // cell (c, r) on the canvas (where the grid lines cross).
    int CellPx() const { return static_cast<int>(doc_->ZoomX[0] / TwipsPerPixelX + 0.5f); }
    QPoint CornerPx(int c, int r) const {
        return QPoint((c - 1 - w_->ViewFirst[0]) * CellPx(), (r - 1 - w_->ViewFirst[1]) * CellPx());
    }
    int16_t CellPen(int c, int r) const { return doc_->CellRecords.at(static_cast<size_t>(doc_->CellGrid(c, r))).PenTL; }
    // The window's surface as the screen shows it.
    QImage Surface() const {
        QCoreApplication::processEvents();
        QWidget* top = form_->window();
        return top->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QRgb ShownAt(const QImage& shot, const CellPoint& p) const {
        return shot.pixel(form_->Prv->mapTo(form_->window(), At(p))) & 0xFFFFFF;
    }
    QRgb PenRgb(int16_t pen) const {
        const Color c = doc_->Pens.at(static_cast<size_t>(pen)).Colors[0];
        return qRgb(c.Red(), c.Green(), c.Blue()) & 0xFFFFFF;
    }

    WindowSlot* w_ = nullptr;
    std::vector<std::string> notices_;

private:
    int16_t savedShape_ = 0, savedMode_ = 0;
    QMainWindow main_;
    QWidget* savedMain_ = nullptr;
};

// Crosses clicked one by one, a right-button drag that erases, a fill inside
// the ring: the window shows each cell as the pattern holds it.
TEST_F(ScreenGestureTest, TheWindowShowsWhatEachGestureLaid) {
    w_->Tool = 1;
    for (int c : {5, 7, 9, 11}) Drag({{c + 0.5, 12.5}});
    Drag({{3.5, 15.5}, {4.5, 15.5}, {5.5, 15.5}, {6.5, 15.5}, {7.5, 15.5}});
    Drag({{6.5, 15.5}, {5.5, 15.5}, {4.5, 15.5}}, Qt::RightButton);
    w_->Tool = 13;
    w_->CurPen = 2;
    Drag({{22.5, 6.5}});
    SendPx(QEvent::MouseMove, QPoint(2, 2), Qt::NoButton, Qt::NoButton);
    const QImage shot = Surface();
    ASSERT_FALSE(shot.isNull());
    const QRgb fabric = ShownAt(shot, {14.3, 18.3});
    for (int c : {5, 7, 9, 11}) {
        EXPECT_EQ(CellPen(c, 12), 1);
        EXPECT_EQ(ShownAt(shot, {c + 0.3, 12.3}), PenRgb(1)) << c;
    }
    for (int c : {3, 7}) EXPECT_EQ(ShownAt(shot, {c + 0.3, 15.3}), PenRgb(1)) << c;
    for (int c : {4, 5, 6}) {
        EXPECT_EQ(CellPen(c, 15), 0);
        EXPECT_EQ(ShownAt(shot, {c + 0.3, 15.3}), fabric) << c;
    }
    for (int c = 21; c <= 23; ++c)
        for (int r = 5; r <= 7; ++r) {
            EXPECT_EQ(CellPen(c, r), 2);
            EXPECT_EQ(ShownAt(shot, {c + 0.3, r + 0.3}), PenRgb(2)) << c << "," << r;
        }
}

// The tool's marker follows the pointer over the canvas and leaves with it.
TEST_F(ScreenGestureTest, TheCursorMarkerLeavesWithThePointer) {
    w_->Tool = 1;
    QWidget* marker = doc_->HandleShapes[3].data();
    ASSERT_NE(marker, nullptr);
    Send(QEvent::MouseMove, {6.5, 6.5}, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(marker->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form_->Prv, &leave);
    EXPECT_FALSE(marker->isVisible());
    // Back over the canvas it is there again; a move over the window beside
    // the canvas takes it off as well.
    Send(QEvent::MouseMove, {8.5, 6.5}, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(marker->isVisible());
    QMouseEvent beside(QEvent::MouseMove, QPointF(3, 3), QPointF(form_->mapToGlobal(QPoint(3, 3))), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form_, &beside);
    EXPECT_FALSE(marker->isVisible());
}

// At every zoom whose cells are at least 6 pixels: a back stitch dragged from
// a grid corner's pixel to another's ends on that corner, and so it does from
// the pixels beside it; a knot clicked there lies on the corner; a cross
// clicked on the pixel of a grid line goes into the cell that begins there,
// one clicked on the pixel before it into the cell before.
TEST_F(ScreenGestureTest, ThePointUnderThePointerNamesItsCellAtEveryZoom) {
    int zooms = 0;
    std::vector<int16_t> counts;
    for (int16_t k = 0; k <= kZoomStepLast; ++k) {
        ZoomMenuCommand(*doc_, static_cast<int16_t>(500 + k));
        QCoreApplication::processEvents();
        const int cpx = CellPx();
        if (cpx < 6 || w_->ViewCount[0] < 4 || w_->ViewCount[1] < 2) continue;
        ++zooms;
        SCOPED_TRACE("zoom step " + std::to_string(k) + ", " + std::to_string(cpx) + " pixels a cell");
        const int a = w_->ViewFirst[0] + 2, b = w_->ViewFirst[0] + w_->ViewCount[0] - 1;
        const int r = w_->ViewFirst[1] + w_->ViewCount[1];
        for (const int dx : {0, -1, 1}) {
            SCOPED_TRACE("pixels beside the corners: " + std::to_string(dx));
            const QPoint d(dx, dx);
            w_->Tool = 6;
            const int32_t before = doc_->BackStitchCount;
            DragPx({CornerPx(a, r) + d, CornerPx((a + b) / 2, r) + d, CornerPx(b, r) + d});
            ASSERT_EQ(doc_->BackStitchCount, before + 1);
            const BSRecord& s = doc_->BackStitches.at(static_cast<size_t>(doc_->BackStitchCount));
            EXPECT_EQ(s.X1, 2 * (a - 1));
            EXPECT_EQ(s.X2, 2 * (b - 1));
            EXPECT_EQ(s.Y1, 2 * (r - 1));
            EXPECT_EQ(s.Y2, 2 * (r - 1));
            // (A knot on a point replaces the one there: the last one is the
            // new one.)
            if (dx != 0) continue;
            w_->Tool = 7;
            DragPx({CornerPx(b, r) + d});
            ASSERT_GE(doc_->PointCount, 1);
            EXPECT_EQ(doc_->PointRecords.at(static_cast<size_t>(doc_->PointCount)).X, 2 * (b - 1));
            EXPECT_EQ(doc_->PointRecords.at(static_cast<size_t>(doc_->PointCount)).Y, 2 * (r - 1));
        }
        // The exact fraction of each grid line across the view (as a pointer
        // without the pixel's middle gives it): a back stitch ends on the
        // corner of that line, never one cell further.
        // (The fraction depends on the number of columns shown alone: once
        // for each of the first few.)
        w_->Tool = 6;
        const float fy = static_cast<float>(r - 1 - w_->ViewFirst[1]) / static_cast<float>(w_->ViewCount[1]);
        const float fa = static_cast<float>(1) / static_cast<float>(w_->ViewCount[0]);
        const bool newCount =
            counts.size() < 4 && std::find(counts.begin(), counts.end(), w_->ViewCount[0]) == counts.end();
        if (newCount) counts.push_back(w_->ViewCount[0]);
        for (int line = 2; newCount && line <= w_->ViewCount[0]; ++line) {
            const float fx = static_cast<float>(line * cpx) / static_cast<float>(w_->ViewCount[0] * cpx);
            CanvasMouseDown(slot_, 1, 0, fa, fy);
            CanvasMouseDown(slot_, 1, 0, fx, fy);
            CanvasMouseUp(slot_, 1, 0, fx, fy);
            ASSERT_GE(doc_->BackStitchCount, 1);
            const BSRecord& s = doc_->BackStitches.at(static_cast<size_t>(doc_->BackStitchCount));
            EXPECT_EQ(s.X2, 2 * (line + w_->ViewFirst[0])) << "line " << line;
            EXPECT_EQ(s.Y2, 2 * (r - 1)) << "line " << line;
        }
        w_->Tool = 1;
        DragPx({CornerPx(b, r) + QPoint(0, cpx / 2)});
        DragPx({CornerPx(a, r) + QPoint(-1, cpx / 2)});
        EXPECT_EQ(CellPen(b, r), 1);
        EXPECT_EQ(CellPen(b - 1, r), 0);
        EXPECT_EQ(CellPen(a - 1, r), 1);
        EXPECT_EQ(CellPen(a, r), 0);
        doc_->UndoLoad(0);
        doc_->UndoLoad(0);
    }
    EXPECT_GE(zooms, 5);
}

// One pointer event far from the last: a freehand drag stitches every cell
// between them as a line, and erases the same way; modifier keys give their
// stitch kind to the cells between too.
TEST_F(ScreenGestureTest, AFastDragStitchesEveryCellItCrosses) {
    w_->Tool = 1;
    Drag({{3.5, 3.5}, {13.5, 3.5}, {13.5, 9.5}, {8.5, 11.5}});
    for (int c = 3; c <= 13; ++c) EXPECT_EQ(CellPen(c, 3), 1) << c;
    for (int r = 4; r <= 9; ++r) EXPECT_EQ(CellPen(13, r), 1) << r;
    int diagonal = 0;
    for (int c = 8; c <= 12; ++c)
        for (int r = 9; r <= 11; ++r) diagonal += CellPen(c, r) == 1 ? 1 : 0;
    EXPECT_GE(diagonal, 5);   // the line from (13, 9) to (8, 11) without a gap
    EXPECT_EQ(CellPen(8, 11), 1);
    // One undo takes the whole drag back.
    doc_->UndoLoad(0);
    for (int c = 3; c <= 13; ++c) EXPECT_EQ(CellPen(c, 3), 0) << c;
    Drag({{3.5, 3.5}, {13.5, 3.5}});
    Drag({{12.5, 3.5}, {4.5, 3.5}}, Qt::RightButton);
    for (int c = 4; c <= 12; ++c) EXPECT_EQ(CellPen(c, 3), 0) << c;
    EXPECT_EQ(CellPen(3, 3), 1);
    EXPECT_EQ(CellPen(13, 3), 1);
    // With Ctrl, quarter stitches in the quarter of the pointer all the way.
    SendPx(QEvent::MouseMove, At({2.25, 14.25}), Qt::NoButton, Qt::NoButton, Qt::ControlModifier);
    SendPx(QEvent::MouseButtonPress, At({2.25, 14.25}), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    SendPx(QEvent::MouseMove, At({9.25, 14.25}), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    SendPx(QEvent::MouseButtonRelease, At({9.25, 14.25}), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    for (int c = 2; c <= 9; ++c) {
        const CellRecord& rec = doc_->CellRecords.at(static_cast<size_t>(doc_->CellGrid(c, 14)));
        EXPECT_EQ(rec.PenTL, 1) << c;
        EXPECT_EQ(rec.PenBR, 0) << c;
    }
}

// A selection dragged with the pointer's whole offset in one event, and in
// several: it lands where the pointer took it.
TEST_F(ScreenGestureTest, ADraggedSelectionFollowsThePointerAllTheWay) {
    // A block of pen 1 at 3..5 x 12..13.
    for (int c = 3; c <= 5; ++c)
        for (int r = 12; r <= 13; ++r) CellRecordFindAdd(c, r, doc_->CellGrid, doc_->CellRecords, CellRecord{1, 1, 1, 1, 0});
    w_->Tool = 0;
    Drag({{2.8, 11.8}, {4.5, 12.5}, {6.2, 14.2}});
    ASSERT_NE(doc_->SelRect[0], 0);
    const ObjectSlot& area = ObjectTable[doc_->SelObject];
    ASSERT_EQ(area.PosX, 3);
    Drag({{4.5, 12.5}, {24.5, 12.5}});
    EXPECT_EQ(area.PosX, 23);
    EXPECT_EQ(area.PosY, 12);
    Drag({{24.5, 12.5}, {20.5, 14.5}, {12.5, 17.5}, {10.5, 16.5}});
    EXPECT_EQ(area.PosX, 9);
    EXPECT_EQ(area.PosY, 16);
    // Beyond the border it stops there.
    Drag({{10.5, 16.5}, {29.9, 19.9}});
    EXPECT_EQ(area.PosX, 28);
    EXPECT_EQ(area.PosY, 19);
    // Put down beside it: the block lies where the area was left.
    Drag({{2.5, 2.5}});
    EXPECT_EQ(doc_->SelRect[0], 0);
    for (int c = 28; c <= 30; ++c)
        for (int r = 19; r <= 20; ++r) EXPECT_EQ(CellPen(c, r), 1) << c << "," << r;
    EXPECT_EQ(CellPen(4, 12), 0);
}

// Ctrl+Z back past a pen choice and Ctrl+Y forward again: every step comes
// back in its order, the pen choice too. A step that cannot be given back
// stops the redo, and the status line says so, as it does when there is
// nothing to give back.
TEST_F(ScreenGestureTest, RedoGivesBackWhatUndoTookInItsOrderAndSaysWhereItStops) {
    w_->Tool = 1;
    Drag({{3.5, 3.5}, {4.5, 3.5}});
    doc_->UndoSave(10);   // a pen chosen on the palette strip
    w_->CurPen = 2;
    Drag({{3.5, 5.5}, {6.5, 5.5}});
    const std::string after = Content(*doc_, "after.kxpat");
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(CellPen(3, 3), 0);
    EXPECT_EQ(w_->CurPen, 1);
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Content(*doc_, "redone.kxpat"), after);
    EXPECT_EQ(w_->CurPen, 2);
    EXPECT_TRUE(notices_.empty());
    // Nothing more to give back.
    Key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_.back(), "Nothing to redo: no step was undone since the last change.");
    // A back stitch and crosses after it; undone both, redo gives the
    // crosses back and stops at the back stitch.
    w_->Tool = 6;
    Drag({{8.0, 8.0}, {12.0, 8.0}});
    ASSERT_EQ(doc_->BackStitchCount, 1);
    w_->Tool = 1;
    Drag({{9.5, 10.5}});
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc_->BackStitchCount, 0);
    const std::string undone = Content(*doc_, "undone.kxpat");
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Content(*doc_, "stopped.kxpat"), undone);
    ASSERT_EQ(notices_.size(), 2u);
    EXPECT_EQ(notices_.back(), "Redo stops here: a change of back stitches cannot be given back. Redo gives back "
                               "stitched cells, pen choices and views.");
    // A new change empties the list.
    Drag({{14.5, 10.5}});
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(notices_.back(), "Nothing to redo: no step was undone since the last change.");
}

// A zoom taken back and given back again brings back the view.
TEST_F(ScreenGestureTest, RedoGivesBackAZoom) {
    const float before = doc_->Zoom;
    ZoomMenuCommand(*doc_, 496);
    const float zoomed = doc_->Zoom;
    ASSERT_NE(zoomed, before);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc_->Zoom, before);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(doc_->Zoom, zoomed);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc_->Zoom, before);
}

// Shift with the wheel over the canvas scrolls the view across and leaves
// the zoom; the plain wheel zooms.
TEST_F(ScreenGestureTest, ShiftAndTheWheelScrollAcrossThePlainWheelZooms) {
    // Zoomed in until the pattern is wider than the view.
    for (int16_t k = 0; k <= kZoomStepLast && w_->ViewCount[0] >= doc_->Width; ++k) {
        ZoomMenuCommand(*doc_, static_cast<int16_t>(500 + k));
        QCoreApplication::processEvents();
    }
    Send(QEvent::MouseMove, {w_->ViewFirst[0] + 2.5, 5.5}, Qt::NoButton, Qt::NoButton);
    ASSERT_LT(w_->ViewCount[0], doc_->Width);
    ASSERT_TRUE(form_->Sldh->isEnabled());
    const float zoom = doc_->Zoom;
    const int16_t first = w_->ViewFirst[0];
    const QPoint at(form_->Prv->width() / 2, form_->Prv->height() / 2);
    QWheelEvent shifted(QPointF(at), QPointF(form_->Prv->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form_->Prv, &shifted);
    QCoreApplication::processEvents();
    EXPECT_EQ(doc_->Zoom, zoom);
    EXPECT_GT(w_->ViewFirst[0], first);
    QWheelEvent plain(QPointF(at), QPointF(form_->Prv->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form_->Prv, &plain);
    QCoreApplication::processEvents();
    EXPECT_NE(doc_->Zoom, zoom);
}

// After a Shift+wheel scroll and after a wheel zoom, with the pointer left
// where it is, the cursor marker and the window's information line name the
// cell now under the pointer at once: what a move to the same place shows.
TEST_F(ScreenGestureTest, AfterTheWheelTheMarkerAndTheLineFollowTheCellUnderThePointer) {
    for (int16_t k = 0; k <= kZoomStepLast && w_->ViewCount[0] >= doc_->Width; ++k) {
        ZoomMenuCommand(*doc_, static_cast<int16_t>(500 + k));
        QCoreApplication::processEvents();
    }
    ASSERT_LT(w_->ViewCount[0], doc_->Width);
    // Columns of pens 1 and 2 in turn: a column names its own pen.
    for (int32_t y = 1; y <= doc_->Height; ++y)
        for (int32_t x = 1; x <= doc_->Width; ++x) doc_->CellGrid(x, y) = static_cast<int16_t>(1 + x % 2);
    w_->Tool = 1;
    QWidget* marker = doc_->HandleShapes[3].data();
    ASSERT_NE(marker, nullptr);
    QPoint at(form_->Prv->width() / 2, form_->Prv->height() / 2);
    QCursor::setPos(form_->Prv->mapToGlobal(at));
    SendPx(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(marker->isVisible());
    // What the window shows for the pointer at `p`: the marker's place and
    // the information line.
    const auto shown = [&] { return std::make_pair(marker->geometry(), form_->PInf->text()); };
    const auto moveShows = [&](QPoint p) {
        SendPx(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        return shown();
    };
    const auto before = shown();
    ASSERT_FALSE(before.second.isEmpty());
    struct Turn {
        const char* What;
        Qt::KeyboardModifiers Keys;
    };
    for (const Turn& t : {Turn{"Shift and the wheel", Qt::ShiftModifier}, Turn{"the wheel", Qt::NoModifier}}) {
        SCOPED_TRACE(t.What);
        const auto was = shown();
        const int16_t first = w_->ViewFirst[0];
        const float zoom = doc_->Zoom;
        QWheelEvent turn(QPointF(at), QPointF(form_->Prv->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                         t.Keys, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form_->Prv, &turn);
        ASSERT_TRUE(w_->ViewFirst[0] != first || doc_->Zoom != zoom);
        // The zoom keeps the cell under the pointer and brings the pointer
        // onto it.
        at = form_->Prv->mapFromGlobal(QCursor::pos());
        const auto now = shown();
        EXPECT_NE(now, was);
        EXPECT_EQ(now, moveShows(at));
    }
}

// A fill that changes nothing says so; with a filling pattern of two fabric
// colours it says where the colours are chosen.
TEST_F(ScreenGestureTest, AFillThatChangesNothingSaysWhatToDo) {
    w_->Tool = 13;
    w_->CurPen = 3;
    Drag({{20.5, 4.5}});   // the ring is pen 3 already
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_.back(), "The fill changed nothing: the region already holds that colour.");
    const int16_t savedMode = FillMode, savedPen1 = FillPen1, savedPen2 = FillPen2;
    FillMode = 7;   // the checkerboard
    FillPen1 = 0;
    FillPen2 = 0;
    Drag({{22.5, 6.5}});
    FillMode = savedMode;
    FillPen1 = savedPen1;
    FillPen2 = savedPen2;
    ASSERT_EQ(notices_.size(), 2u);
    EXPECT_EQ(notices_.back(), "The fill changed nothing: both colours of the filling pattern are the fabric. "
                               "Choose them in Tools > Fill > With a motif...");
    EXPECT_EQ(CellPen(22, 6), 0);
    // The notice is the language's text: where it says otherwise, so does
    // the notice.
    LangTable[static_cast<size_t>(LangFind(TextId(0x2C23)))].Name = "[nothing to fill]";
    Drag({{20.5, 4.5}});
    ASSERT_EQ(notices_.size(), 3u);
    EXPECT_EQ(notices_.back(), "[nothing to fill]");
}

} // namespace
