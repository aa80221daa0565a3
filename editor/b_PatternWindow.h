#pragma once
// The pattern window's rules as plain functions, and the links through which
// the window reaches the editor's mouse handling and the companion parts of
// the window that live in their own modules.
//
// The form (UI_Editor) only carries these: the scroll steps of the keys, the
// wheel's zoom command, anchor and pointer follow, the zoom button's
// diagonal, the hover text that fits, the docking of the scroll bars, the
// sequence strip's rows, the dragged marker handle, the recovery file's name
// and the button states of the window's timer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/b_ViewContext.h"

class QMdiArea;
class QRect;
class QWidget;

namespace tme {

class PictureBox;
class UI_Editor;

// ---------------------------------------------------------------------------
// Links

// Where the canvas hands its mouse events and commands: a press (also a
// move with a button held), a move without a button, a release, a gesture
// whose release was lost, with the position as fractions of the canvas
// (0..1), and the command dispatcher of the window's pattern object (copy,
// cut, Space, Ctrl+Q ...; the zoom commands 496 to 499 are run by the window
// itself). Unset, they go to the editor's entries (editor/b_CanvasMouse.h);
// tests set them to watch what the canvas passes on.
inline std::function<void(int16_t slot, int16_t button, float fx, float fy, int16_t shift)> CanvasMouseDownLink;
inline std::function<void(int16_t slot, float fx, float fy, int16_t shift)> CanvasMouseMoveLink;
inline std::function<void(int16_t slot, int16_t button, float fx, float fy, int16_t shift)> CanvasMouseUpLink;
inline std::function<void(int16_t slot)> CanvasMouseCancelLink;
inline std::function<bool(int16_t slot, int16_t id, const std::string& text, int16_t a, int16_t b, int16_t c)>
    CanvasMenuClickLink;

// Parts of a pattern window that tests or other modules may take over: the
// panel pictures and button cursors (by default the window's own, with its
// sequence strip).
struct EditorPartLinks {
    std::function<void(UI_Editor& form, bool full)> PanelLayout;
    std::function<void(UI_Editor& form)> ButtonCursorsApply;
    // Rebuilds the shared embroidery background picture after the user
    // chose another background on the properties button of an embroidery
    // window (the windows are flagged for their repaint in any case).
    std::function<void()> EmbBackgroundRefresh;
};
inline EditorPartLinks EditorParts;

// The dialogs and companion windows that a button of the window opens, by
// the button's name ("Att" attachments, "Zin" information, "Zfv" full view,
// "Zpr" properties, "Zup" underlay). True when it was shown. Unset, or false
// for a name: the user is told that the command is not available here.
inline std::function<bool(UI_Editor& form, const std::string& button)> EditorDialogLink;

// The base-line dialog of a stitched font's window (the properties button of
// a window whose pattern is a stitched font). Unset: the user is told that it
// is not available.
inline std::function<void(int16_t slot)> FontCellDialogLink;

// The cell column and row about which a wheel zoom zooms (0: none). The
// wheel sets them before commands 496 and 497; they become 0 when the zoom
// step could not be made. They are the view drawing's requested centre: the
// next laid-out view is centred on that cell, which leaves the row at -1.
inline int32_t& ZoomAnchorX = RequestedCentreX;
inline int32_t& ZoomAnchorY = RequestedCentreY;

// The clock of the pattern windows' timers: seconds on a monotonic clock, so
// that periods go on over midnight. Tests may set it.
inline std::function<double()> EditorClockLink;
double EditorClock();

// The places of `count` pattern windows in the client area `area`
// (x, y, width, height in pixels) for the Window menu: 0 cascaded (each
// 24 pixels down and right of the one before, two thirds of the area), 1 and
// 3 tiled side by side, 2 tiled one above the other. The last tile takes
// what the division leaves over. Empty for no windows or another kind.
struct WindowPlace {
    int X = 0, Y = 0, W = 0, H = 0;
    bool operator==(const WindowPlace&) const = default;
};
std::vector<WindowPlace> WindowArrangePlaces(int16_t kind, const WindowPlace& area, int count);

// The Window menu: 0 cascade, 1 and 3 tile vertically, 2 tile
// horizontally, 4 the whole-view command of every open window.
void WindowMenuClick(int16_t index);

// The pattern window of a slot whose record and pattern object are ready:
// made, loaded and shown inside the main window's client. False when it could
// not be shown (the slot's form is then cleared again).
bool PatternWindowShow(int16_t slot);
// Closes the window of a slot through its own close handling (which may ask
// to save); a slot without a form gets the plain close. True when it closed.
bool PatternWindowCloseBy(int16_t slot);
// Whether the window of a slot is maximised; sets its state (0 normal, 1
// minimised, 2 maximised).
bool PatternWindowMaximized(int16_t slot);
void PatternWindowStateSet(int16_t slot, int16_t state);

// Installs the pattern window into the links of the view's zoom.
void PatternWindowInstall();

// What the pattern windows need of the main window that holds them; the
// program's wiring installs it. Unset, a window stands on its own: it is
// 900 x 640 pixels, notices go to the log, and there are no strips to draw.
struct EditorHostLinks {
    // The area that holds the pattern windows as framed child windows (null
    // without a shown main window).
    std::function<QMdiArea*()> Client;
    // Draws the tool palette and the colour strip for the active pattern.
    std::function<void()> StripsDraw;
    // The colour strip and the mark that points at the pen under a window's
    // pointer (null without them).
    std::function<PictureBox*()> ColourStrip;
    std::function<PictureBox*()> PenMark;
    // Sets the items of a pop-up group from the current state before the
    // list opens (the codes of the main window's menu state).
    std::function<void(int16_t code)> MenuGroupState;
    // The area of a button dragged with the selection tool: makes the button
    // of width x height cells at the pattern's fabric counts.
    std::function<void(int16_t width, int16_t height, int16_t countX, int16_t countY)> ButtonAreaDrawn;
};
inline EditorHostLinks EditorHost;
// A notice in the host's status line (the log while there is none).
void EditorNotice(const std::string& text);

// Redo of the pattern window in the slot (Edit > Redo, Ctrl+Y): gives back
// what the last undo took back; where it can give nothing, the status line
// says why. True when a step was given back.
bool PatternRedo(int16_t slot);
// Whether the window in the slot has a step that redo gives back.
bool PatternRedoAvailable(int16_t slot);
// Why redo gives nothing: the step on top cannot be given back (the code of
// its first entry that no redo gives back), or nothing was undone
// (top 0).
std::string RedoRefusal(int16_t top, int16_t stopCode);

// The save question of a window that is being closed: true when it may
// close (saved, or the user chose not to save); false keeps it open (the
// question was cancelled, or the save was cancelled or failed). userClose:
// the user closed this window (three answers), else the program ends.
bool PatternCloseQuery(int16_t slot, bool userClose);
// Frees the window's objects and its slot (after the question).
void PatternCloseRelease(int16_t slot);

// ---------------------------------------------------------------------------
// Keys and scroll bars

// The step of an arrow key by the modifier state (1 Shift, 2 Ctrl, 3
// Ctrl+Shift, 4..6 with Alt): small, large x 5, large, large x 10, small.
int32_t ScrollKeyStep(int16_t shift, int32_t smallChange, int32_t largeChange);

// A scroll bar's value after an arrow key towards the start (toStart) or the
// end; the value unchanged when the bar is disabled or at that end.
int32_t ScrollKeyValue(bool toStart, int32_t value, int32_t maximum, int32_t step, bool enabled);

// A pointer position on the canvas as a fraction of its size, kept within
// 0..1 (a drag may leave the canvas); 0 for a canvas of no size.
float CanvasFraction(float position, float size);
// The same for the pixel the pointer is on: the fraction of that pixel's
// centre (position is its left or top edge, size spans `pixels` pixels), so
// that the pixel drawn as a grid line or a cell's edge names the cell it
// belongs to, whatever the rounding of the fraction.
float CanvasPixelFraction(float position, float size, int pixels);

// The centre cell that a scroll bar's value asks for.
int16_t ScrollCentre(int32_t value, int16_t visible);

// ---------------------------------------------------------------------------
// The mouse wheel

// The zoom command of a wheel turn: 497 (out) for a turn toward the user
// (lines > 0), 496 (in) otherwise; bit 128 of behavior swaps them.
int16_t WheelZoomCommand(double scrollLines, int16_t behavior);

// An embroidery window (family 1) makes at most one zoom step in 25 ms; a
// clock that went back (a new day of a wall clock) never blocks.
bool WheelRateLimited(int16_t family, double now, double lastStep);

// The fractional cell under canvas pixel (x, y) and the anchor it gives:
// fx = x * tppX / canvasWidthTw * cols + left, likewise fy; anchor = Int(f +
// 0.5). Computed in double; the anchor is clamped to 0..32767.
struct WheelPoint {
    double Fx = 0.0;
    double Fy = 0.0;
    int32_t AnchorX = 0;
    int32_t AnchorY = 0;
};
WheelPoint WheelAnchor(int32_t x, int32_t y, float tppX, float tppY, float canvasWidthTw, float canvasHeightTw,
                       int16_t viewLeft, int16_t viewTop, int16_t viewCols, int16_t viewRows);

// The canvas pixel of fractional cell (fx, fy) in the view after the zoom:
// RoundEven((fx - left) * width / cols / tppX), likewise y; clamped to the
// 32-bit range. False when the view has no columns or rows.
bool WheelFollowPixel(double fx, double fy, float tppX, float tppY, float canvasWidthTw, float canvasHeightTw,
                      int16_t viewLeft, int16_t viewTop, int16_t viewCols, int16_t viewRows, int32_t& px,
                      int32_t& py);

// ---------------------------------------------------------------------------
// Buttons and hover texts

// The zoom button: a left press above its diagonal (y < x) zooms in (498),
// on or below it out (499).
int16_t ZoomButtonCommand(float x, float y);

// A hover text that fits: while it is wider than the room, its last character
// goes while it is wider than room - ellipsis and longer than one character,
// and "..." is appended.
std::string HoverTextFit(const std::string& text, float room, float ellipsisWidth,
                         const std::function<float(const std::string&)>& widthOf);

// The pen description of the hover display read as its three tab-separated
// fields: the symbol (font, ";", code), the pen colour and the visible text.
// A missing or unreadable part gives an empty font, code 0 or colour 0; text
// without separators is all visible text.
struct HoverFields {
    std::string SymbolFont;
    int16_t SymbolCode = 0;
    uint32_t PenColour = 0;
    std::string Shown;
};
HoverFields HoverFieldsOf(const std::string& text);

// The colour box shows a square when no pen was found or the pen's first
// thread is a floss (kind 0), a disc for a bead.
inline bool HoverShowsSquare(int16_t foundPen, uint8_t kind) { return foundPen == 0 || kind == 0; }

// The palette cursor's offset (twips) inside the palette strip for palette
// position p when the strip shows from position first + 1 on: one 300-twip
// cell per position; negative before the shown part.
inline float PaletteCursorOffset(int16_t position, int16_t first) {
    return static_cast<float>((static_cast<int32_t>(position) - first - 1) * 300);
}

// ---------------------------------------------------------------------------
// Layout (twips)

// The minimum client size of a window: 3300 x 3300, 5580 wide with the
// sequence strip or the picture tools.
struct EditorMinimum {
    float Width = 3300.0f;
    float Height = 3300.0f;
};
EditorMinimum EditorMinimumSize(bool wideSide);

// Where the scroll bars, the corner button, the colour box and the hover text
// go in a client of w x h twips.
struct EditorDock {
    float SldvLeft, SldvTop, SldvWidth, SldvHeight;
    float SldhLeft, SldhTop, SldhWidth, SldhHeight;
    float CutLeft, CutTop;
    float InfoRight;
    float PColLeft;
    float PInfLeft;
};
EditorDock EditorDockLayout(float w, float h, float pinfWidth);

// The sequence strip: the rows that fit, the frame height and the slider.
struct SequenceStripGeometry {
    int16_t Rows = 0;
    float FrameHeight = 0.0f;
    int32_t SliderMax = 1;
    bool SliderEnabled = false;
};
SequenceStripGeometry SequenceStripLayout(float h, float rulerHeight, float sldhHeight, int16_t count);

// A dragged marker handle's position on its ruler (twips): handle edge + X
// - 15, kept within 15 .. span - 30.
float MarkerDragPosition(float handleEdge, float pointer, float canvasSpan);

// ---------------------------------------------------------------------------
// The window's timer

// The recovery file of a window loaded at the given local time:
// folder/yyyymmdd-hhnnss-slot.kxbpt.
std::string RecoverFileName(const std::string& folder, int year, int month, int day, int hour, int minute,
                            int second, int16_t slot);

// A recovery copy is due: the period is on, has passed since the last copy,
// the pattern is not under the picture tools and has unsaved changes.
bool RecoveryDue(int32_t period, double now, double last, bool pictureTools, int32_t updateFlags);
// The save reminder is due (flag 0x400 to raise).
bool ReminderDue(int32_t period, double now, double lastSave, int32_t updateFlags);

// The enabled states of the window's buttons on a full tick.
struct EditorButtonStates {
    bool Zup = false, Zpr = false, Zin = false, Zfv = false;
    bool Zps0 = false, Zps1 = false, Zun = false, Zsy = false;
    bool His = false, Eed = false, Seq = false, Bis = false;
    uint8_t PasteBits = 0;
};
struct EditorTickFacts {
    int16_t Family = 0;           // 0 cross stitch, 1 machine or quilting, 2 knitting, 3 latch hook
    bool QuiltMode = false;
    bool Working = false;         // the object is busy
    bool PictureAdjust = false;   // the picture tools are open
    bool ClipboardObject = false;
    int16_t ClipboardFamily = 0;
    uint8_t ClipboardType = 0;    // the clipboard's object-table type byte
    int32_t QuiltClipCount = 0;
    bool QuiltHasUndo = false;
    int32_t UpdateFlags = 0;
};
EditorButtonStates EditorButtonStatesOf(const EditorTickFacts& f);

} // namespace tme
