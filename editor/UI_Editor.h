#pragma once
// The pattern window: the document window that shows one pattern. It is made
// for a slot that the opening code has prepared (window record and pattern
// object); it keeps its canvas, rulers, scroll bars and buttons, passes the
// canvas's mouse to the editor's mouse handling, scrolls and zooms, runs its
// own timer (recovery copies, button states, requests left in its update
// flags) and closes only after the user's answer about unsaved changes.
//
// Inside the main window the window is a framed child window of its area for
// pattern windows (the frame gives its title, changed mark, minimise,
// maximise and close); without a main window it stands alone. The rules it follows are plain
// functions (b_PatternWindow.h).
#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "editor/b_ObjectBar.h"
#include "editor/UI_EditorSequence.h"

class QComboBox;
class QMdiSubWindow;
class QLabel;
class QRadioButton;
namespace tmw {
class ThreadmoorMW;
}
class QScrollBar;
class QToolButton;

class QImage;

namespace tme {

class c_Object;
class c_ToolTip;
class PictureBox;
class ShapeFrame;

// Shared flags of the windows (program-wide).
// Raised while code sets controls: their change handlers return at once.
inline bool ControlsUpdating = false;

// The caption of a picture-tool slider's label: the text alone at 0, else
// the text, ": ", "+" for a positive value, the value and "%".
std::string PictureToolValueLabel(int16_t textId, int16_t value);
// Frames that the animated-picture export still waits for.
inline int16_t FramesToGrab = 0;
// Quilting path points held in the quilting path clipboard.
inline int32_t QuiltClipCount = 0;
// The next first activation leaves the pointer where it is.
inline bool CursorJumpSuppressed = false;
// A new window keeps its own size instead of filling the main window.
inline bool WindowKeepSize = false;
// Shows a button's pop-up list at the pointer; unset: the list opens at the
// mouse pointer and the press returns when it closes.
inline std::function<void(const std::string& list)> EditorPopupShowLink;

class UI_Editor : public QWidget {
    Q_OBJECT
public:
    explicit UI_Editor(QWidget* owner = nullptr);
    ~UI_Editor() override;

    // -- The stitching-sequence strip and the slow-redraw button: their
    // controls are the window's Seq..., SeqFrm, SeqSld, SeqSrs, SeqCsr and
    // Slw below, and the fields they share with the window (SeqCount,
    // SeqToggle, WheelTarget, SlowButtonBusy) are the strip's own.
    SequenceStrip* const Strip = new SequenceStrip(this, 0);

    // -- Form state
    int16_t WinSlot = 0;
    int16_t WinObjIndex = 0;
    std::shared_ptr<c_Object> WinObject;
    std::shared_ptr<c_ToolTip> WinTips;
    int16_t WinFamily = 0;
    std::string RecoverPath;
    double RecoverTime = 0.0;
    float InfoRight = 0.0f;
    float EllipsisWidth = 0.0f;
    std::array<bool, 3> LoadStage{};
    std::array<QPointer<QWidget>, 2> CompanionForms{};
    int16_t& SeqCount = Strip->SeqCount;
    int16_t SeqRows = 0;
    int16_t& SeqToggle = Strip->SeqCumulative;
    int16_t& WheelTarget = Strip->WheelTarget;
    double WheelZoomTime = -1.0;
    int16_t TickParity = 0;
    int16_t CursorSetShown = -1;
    bool RelayedClick = false;
    int16_t& SlowButtonBusy = Strip->SlowButtonBusy;

    // -- Controls
    PictureBox* Prv = nullptr;        // the canvas
    PictureBox* Prs = nullptr;        // the floating object's box
    PictureBox* Dsp = nullptr;
    PictureBox* Unl = nullptr;        // the underlay picture
    QScrollBar* Sldh = nullptr;
    QScrollBar* Sldv = nullptr;
    PictureBox* Cut = nullptr;        // corner button
    QToolButton* CloseBox = nullptr;  // the window's close box
    PictureBox* RulerH = nullptr;     // the horizontal and vertical ruler
    PictureBox* RulerV = nullptr;
    std::array<PictureBox*, 2> Ruler{};
    std::array<QWidget*, 2> RulPos{};
    std::array<PictureBox*, 64> MrkTri{};
    std::array<PictureBox*, 64> MrkLin{};
    PictureBox* ObjBar = nullptr;
    std::array<PictureBox*, 2> Zps{};
    PictureBox *Zin = nullptr, *Zun = nullptr, *Zfv = nullptr, *Zpr = nullptr, *Zup = nullptr, *Zsy = nullptr,
               *Zpc = nullptr;
    PictureBox *Att = nullptr, *Bis = nullptr, *Eed = nullptr, *His = nullptr;
    PictureBox* Slw = nullptr;
    PictureBox* Seq = nullptr;
    QWidget* Sequence = nullptr;       // the stitching-sequence strip's panel
    std::array<PictureBox*, 2> SeqFrm{};
    QScrollBar* SeqSld = nullptr;
    PictureBox* SeqSrs = nullptr;
    std::array<ShapeFrame*, 2> SeqCsr{};
    PictureBox* PCol = nullptr;
    QLabel* PInf = nullptr;
    PictureBox* Pan = nullptr;
    std::array<PictureBox*, 2> Icons{};
    PictureBox* Sbck = nullptr;
    PictureBox* Smsk = nullptr;
    std::array<PictureBox*, 2> Src{};
    QWidget* Settings = nullptr;       // picture tools
    QWidget* PicOK = nullptr;
    QComboBox *PicSz = nullptr, *PicRot = nullptr, *PicMir = nullptr, *PicClr = nullptr, *PicRed = nullptr,
              *PicSpk = nullptr, *PicShp = nullptr;
    QScrollBar *PicBal = nullptr, *PicCon = nullptr, *PicBri = nullptr, *PicAlg = nullptr;
    std::array<QLabel*, 11> PicLbl{};            // the picture tools' labels (Lbl 0..10)
    std::array<QRadioButton*, 3> PicQnt{};       // colour matching "A", "B", "C"
    tmw::ThreadmoorMW* Wheel = nullptr;          // the mouse-wheel control of the window
    int16_t PicLevels = 0;                       // the last PicAlg value, 0 before the first change
    int16_t PicColours = 0;                      // the colours the rebuilt pattern is reduced to
    PictureBox* Mat = nullptr;
    std::array<ShapeFrame*, 6> Shp{};
    std::array<QWidget*, 2> Shp2{};
    std::array<QWidget*, 4> Axis{};
    QTimer Tim;

    // -- Lifecycle
    // Load: takes the slot of CurrentWindow; the record and object must exist.
    void Load();
    void Activate();
    // Where the pattern's first cell stands on the screen, shown or scrolled
    // away (the canvas's top left pixel less the cells scrolled past).
    QPoint CanvasScreenOrigin() const;
    // After the window moved with the area of the pattern windows (a panel
    // opened or closed beside it): a scrolled view scrolls by as many whole
    // cells as the canvas moved, so that the cells (the one under the pointer
    // too) stay where they stood on the screen. A view that shows the whole
    // pattern cannot follow. before: CanvasScreenOrigin before the move.
    void CellsKeepOnScreen(const QPoint& before);
    void ActivateIfNotCurrent();
    // The close question and the release. userClose: this window's own close
    // box (three answers), else the program closes it. False: it stays open.
    bool QueryUnload(bool userClose);
    // The program closes the window (Exit, the simple interface's one window).
    bool CloseFromProgram();
    // The window as the user moves, sizes, minimises and closes it: its
    // frame in the main window's area, or the window itself when it stands
    // alone.
    QWidget* Frame() const;
    QMdiSubWindow* SubFrame() const;
    // The title: the pattern's, with the frame's changed mark; set on the
    // window (and its frame and window-system window).
    QString TitleOfPattern() const;
    void TitleSet(const QString& title);
    void ChangedMarkSet(bool changed);

    // -- Layout
    void EditorResize();
    // The window was laid out and its view drawn at the size it has now.
    bool LaidOutAtSize() const { return laidOutAt_ == size(); }

    // -- Canvas, keys, scroll bars
    void CanvasMouseDown(int16_t button, int16_t shift, float x, float y);
    void CanvasMouseMove(int16_t button, int16_t shift, float x, float y);
    void CanvasMouseUp(int16_t button, int16_t shift, float x, float y);
    // The button of the gesture the canvas has under way (0 none), and its
    // end when the release is lost to another window.
    int16_t GestureButton = 0;
    void CanvasGestureLost();
    void BackgroundMouseMove();
    void EditorKeyDown(int keyCode, int16_t shift);
    void EditorKeyPress(int keyAscii);
    void SldhChange();
    void SldvChange();

    // -- The wheel: action 4 a turn, lines > 0 toward the user; global the
    // pointer's screen position. wheelOff is set for another window.
    void WheelAction(int32_t action, double lines, bool focusIn, bool& wheelOff, const QPoint& global);
    // The hover of the cell under the pointer at global (screen pixels) with
    // the shift keys (1 Shift, 2 Ctrl, 4 Alt), as a move there does: the
    // cursor marker and the status line follow a view that the wheel zoomed
    // or scrolled under a pointer that stayed still. Nothing off the canvas.
    void HoverAtPointer(const QPoint& global, int16_t shift);

    // -- Buttons
    void IconSet(PictureBox* button, bool state);
    // The window's controls that the panel pictures and button cursors dress.
    struct EditorChromeControls ChromeControls() const;
    void ZpcMouseDown(int16_t button, int16_t shift, float x, float y);
    void ZpcMouseMove(int16_t shift, float x, float y);
    void ZunClick();
    void ZpsClick(int16_t index);
    void CutMouseDown();
    void HisClick();
    void ZfvClick();
    void ZinClick();
    void ZprMouseDown(int16_t button);
    void ZupMouseDown(int16_t button);
    void AttClick();
    void BisClick();
    void ZsyClick();
    void EedClick();
    // The plain hover text of a button (its own tooltip).
    std::string ButtonHoverText(const PictureBox* button) const;

    // -- Rulers and marker handles
    void RulerMouseDown(int index, int16_t button, float x, float y);
    void RulerMouseMove(int index);
    void MrkTriMouseDown(int index, int16_t button);
    void MrkTriMouseMove(int index, int16_t button, float x, float y);

    // -- Timer
    void TimTick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    // The side panels (UI_EditorSide.cpp): the sequence strip's controls
    // taken into the window and the picture-tool controls made; their places
    // in a client of w x h twips; the source picture taken over from the
    // transfer pictures and the picture-tool lists filled at load; the
    // cursor marker's fill following the highlight pulse.
    void SidePanelsBuild();
    void SidePanelsPlace(float w, float h);
    void PictureSourceTake();
    void PictureToolsFill();
    // The picture tools (UI_EditorPicture.cpp): every change rebuilds the
    // pattern from the kept source picture; "Done" ends the adjustment.
    void PictureToolsConnect();
    // The object toolbar's presses, moves and releases (UI_EditorObjBar.cpp)
    // and its pan drag.
    void ObjBarConnect();
    ObjBarDrag ObjBarPan;
    void PictureToolsApply();
    void PictureToolCaptions();
    void PicListClick();
    void PicSliderChange(QScrollBar* slider, int label, int16_t textId);
    void PicAlgChange();
    void PicRedClick();
    void PicOKClick();
    void CursorMarkerPulse();
    void HoverDisplay(float fx, float fy);
    // The canvas fractions the information line was last filled for
    // (negative: none yet): a change of the pattern fills it again there.
    float hoverX_ = -1.0f, hoverY_ = -1.0f;
    // The main window's palette cursor over the palette position of the
    // found pen (hidden when the pen is not shown in the strip).
    void PaletteCursorPlace(int16_t found);
    void DrawView();
    void DialogOrNotice(const std::string& button);
    // The property button's dialog: the new-pattern dialog in change mode
    // for the window's pattern.
    void PropertiesDialog();
    void PointerReturn(QWidget* button);
    // Shows one of the main window's lists at the pointer, with or without
    // its closing items.
    void PopupAt(const std::string& list, bool closeItems = true);
    bool programClose_ = false;
    // Set while the frame's close asks this window.
    bool viaFrame_ = false;
    bool closing_ = false;
    bool released_ = false;
    // The window's size at its last layout with the view drawn (none yet: empty).
    QSize laidOutAt_;
};

// The pattern window of a slot, or null.
UI_Editor* EditorOfSlot(int16_t slot);

// The picture of a pattern window's canvas as it shows now, with a frame of
// frameW x frameH twips of the window around it on every side (cut at the
// window's edges); a null image without the window or with an empty canvas.
QImage PatternViewSnapshot(int16_t slot, int32_t frameW, int32_t frameH);

} // namespace tme
