#pragma once
// The whole view: the pattern of the current pattern window on a borderless
// window over the whole screen, with its key at the right edge, a help
// balloon in the top-left corner, a cell cursor with optional row and column
// bands for measuring, keyboard scrolling of the view and the key, and wheel
// zoom. While it is shown it takes the window slot's form place and the
// pattern object draws into its controls; both are given back when it
// closes. One instance at a time, shown modally by the View menu's
// "Full screen" command.
//
// Every way the window closes (Esc, or the window being closed otherwise)
// goes through the one closing path: the centre-mark settings are put back,
// the key and band options are stored in FullVwOp and the busy counter is
// lowered.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/b_FormDressing.h"
#include "editor/b_PatternWindow.h"

class QTimer;

namespace tmw {
class ThreadmoorMW;
}

namespace tme {

class c_Object;
class PictureBox;
class ShapeFrame;
struct WindowSlot;

// ---------------------------------------------------------------------------
// Plain logic of the whole view

// The cell (pattern column and row, 0-based as the view counts) under the
// point x, y (twips) of a canvas of canvasW x canvasH twips that shows cols x
// rows cells from (viewLeft, viewTop).
struct WholeViewCell {
    int32_t Col = 0;
    int32_t Row = 0;
};
WholeViewCell WholeViewCellAt(float x, float y, float canvasW, float canvasH, int16_t viewLeft, int16_t viewTop,
                              int16_t cols, int16_t rows);

// The arrow keys 37..40 move the requested view centre of the slot within
// the pattern of w x h cells; true for an arrow key (the view is drawn again).
bool WholeViewArrowKey(WindowSlot& slot, int32_t key, int16_t patternW, int16_t patternH);

// Page Up (33), Page Down (34), End (35) and Home (36) on a key picture of
// keyHeight at keyTop in a client area of clientHeight (twips): the new key
// top in keyTop; true when the view is drawn again instead (the key fits and
// the key was not Home). Other keys: false, nothing changed.
bool WholeViewKeyScroll(int32_t key, float& keyTop, float keyHeight, float clientHeight);

// The canvas tooltip: "" without a cursor, else " dx , dy " with the
// distance in cells from the cursor.
std::string WholeViewDistanceText(int32_t cursorCol, int32_t cursorRow, int32_t col, int32_t row);

// FullVwOp of the three options and back.
int16_t WholeViewOptionsPack(bool showAxes, bool keyNames, bool keyLarge);


// True while the whole view is loaded (the view layout reads it as
// WholeViewActive).
bool WholeViewIsOpen();

// The space of the whole view that shows object, for zoom to fit: its client
// and the key beside the view. False when no whole view shows it.
bool WholeViewFitArea(const c_Object& object, struct ZoomFitArea& area);

// ---------------------------------------------------------------------------
// The form

class UI_WholeView : public ModalForm {
    Q_OBJECT
public:
    UI_WholeView();
    ~UI_WholeView() override;

    PictureBox* Prv = nullptr;
    PictureBox* Prs = nullptr;
    PictureBox* Dsp = nullptr;
    PictureBox* Unl = nullptr;
    PictureBox* Key = nullptr;
    PictureBox* Hlp = nullptr;
    PictureBox* Ico = nullptr;
    std::array<ShapeFrame*, 6> Shp{};
    std::array<QWidget*, 2> Shp2{};
    std::array<QWidget*, 4> Axis{};
    QWidget* CsrX = nullptr;
    QWidget* CsrY = nullptr;
    QTimer* Tim = nullptr;

    int32_t CursorCol = -1;
    int32_t CursorRow = 0;
    bool ShowAxes = false;
    int16_t HelpCountdown = 0;
    bool KeyNames = false;
    bool KeyLarge = false;
    int16_t MouseArea = 0;
    bool HelpShown = false;
    int16_t KeyHighlightPos = 0;
    std::array<int16_t, 2> SavedCentreDisplay{};
    QWidget* SavedForm = nullptr;
    std::shared_ptr<c_Object> Pattern;
    int16_t Slot = 0;
    bool StitchKindPattern = false;

    void WholeViewCursorShow();
    // The unload's steps, once: the slot's form place and the object's
    // controls go back to the pattern window and the grid is laid out for
    // it again. Run by the destructor, or earlier when the pattern window
    // closes while the whole view is shown.
    void GiveBack();
    void WholeViewHelpShow(bool show);
    void ViewDraw();
    void TimerTick();
    // Handlers (also called by tests with the values of an event).
    void KeyDown(int32_t key);
    void KeyPress(int32_t character);
    void CanvasMouseDown(int16_t button, float x, float y);
    void CanvasMouseMove(float x, float y);
    void KeyMouseDown(int16_t button);
    void KeyMouseMove();
    void HelpMouseMove();
    // The wheel turned by lines (> 0 toward the user) with the pointer at
    // (px, py) pixels of the form.
    void WheelAction(int32_t lines, QPoint px);
    // The window's mouse-wheel control: one WheelAction a notch.
    tmw::ThreadmoorMW* Wheel = nullptr;

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HelpBalloonBuild();
    float ClientH() const;
    bool busyHeld_ = false;
    bool givenBack_ = false;
};

// A close of the pattern window of `slot` while the whole view shows it: the
// whole view ends first (its settings are written back, the busy counter
// lowered) and gives the window its form place back, so that the window's
// own close handling runs. False when no whole view shows that slot.
bool WholeViewEndForClose(int16_t slot);

// The View menu's "Full screen": shows the whole view of the current window
// modally; nothing without a current pattern window.
void WholeViewShow();

} // namespace tme
