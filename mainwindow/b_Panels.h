#pragma once
// The main window's docked panels: the strip across the top (UpPanel with the
// tool palette pPal and the colour strip cPal), the web-sites strip at the
// bottom (DnPanel), the list panels at the side (available colours, colour
// properties, symbols, specialty stitches, library, text) and the clock.
//
// The controls live in one MainPanels record that the main window creates
// (MainPanelsCreate) and that every panel procedure reads through the
// program-wide pointer Panels. The layouts are plain functions of heights in
// twips (AvailLayout, SpecialtyLayout ...) that the tests call without a
// window; the procedures named as the main window names them
// (AvailPanelArrange ...) apply them to the controls.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "core/b_FormDressing.h"
#include "core/b_ListStrips.h"
#include "mainwindow/b_PanelControls.h"

class QMenu;

namespace tmw {
class ThreadmoorMW;
}

namespace tme {

class PictureBox;
class c_ToolTip;

// The client area of the main window: shows its background picture (the
// start logo on the window's colour) and holds the docked panels.
class MainClient : public QWidget {
    Q_OBJECT
public:
    explicit MainClient(QWidget* parent = nullptr);
    // The background: a canvas of the given size in its colour with the
    // piece at the given place on it (an empty canvas: none); the rest of
    // the client in the window's colour.
    void SetStartLogo(const QImage& piece, QPoint at, QSize canvas, QColor canvasColor);
    // Called after every resize (the main window's layouts).
    std::function<void()> Resized;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage piece_;
    QPoint at_;
    QSize canvas_;
    QColor canvasColor_;
};


// Creates the panels in the main window (its central widget becomes the
// client) and publishes them in Panels.
MainPanels* MainPanelsCreate(QMainWindow* form);
// Forgets Panels when it is this record (the widgets go with the window).
void MainPanelsForget(MainPanels* panels);
// The tip of a panel control: through the main window's tooltip object for
// the controls it shows tips of, else the control's own tooltip.
void PanelTipSet(QWidget* control, const std::string& text);

// Files dropped on the main window: the first one, when the program opens
// its kind, goes to the File menu's Open command and the current window is
// asked to refresh its palette, tools and colours. False when nothing was
// opened.
bool MainFilesDropped(const std::vector<std::string>& files);

// Lets the status line of the main window follow the user's input: a notice
// clears at the next key or mouse press anywhere in the program.
void MainStatusFollowInput(QMainWindow* form);

// The Window menu's list of the open pattern windows, after its own items:
// one entry a window (its title, "*" when changed), the active one checked;
// choosing one activates it. Filled anew each time the menu opens.
void WindowListFill(QMenu* menu);

// Shows the top strip with the tool palette and the colour strip for a
// pattern window (the same as the main timer's panel rule, at once) and lays
// the panels out.
void PanelsForPatternShow();


// The dressing of the main window during the start: the clock shown when
// DspClock is on outside the simple interface, the skin pictures, the
// embroidery background, the panel cursors and the client's colour.
void MainDressAtStart();
// Gives the panels' picture boxes the current skin's colours (the colour
// mapping of the form dressing, also for what the boxes draw themselves).
void PanelsSkinColours();
// What a resize of the main window's client does: places the panels, moves
// the clock to the right edge, lays out the list panels, redraws the first
// swatch strip in full, rebuilds the web-sites list while it is shown and
// centres the start logo again.
void MainResizeUpkeep();

// The height of the main window's client area in twips (what the layouts
// call the client height) and its width.
int32_t MainClientHeightTw();
int32_t MainClientWidthTw();

// ---------------------------------------------------------------------------
// Layouts (twips)

// What the available-colours panel gets: the list (and preview) height, the
// top of the shade strip, the search row and its command labels.
struct AvailLayoutResult {
    double ListHeight;
    double StripTop;
    double FindTop;       // sFnd; sPic 1 is 30 below it
    double CommandsTop;   // AvColCmd 0 and 1
};
AvailLayoutResult AvailLayout(double clientHeight, double upHeight, double previewTop, double downShare);

// The slider placed beside a list, or hidden.
struct SliderLayout {
    bool Visible = false;
    int32_t Maximum = 0;
    int32_t Value = 0;
};
struct ListLayoutResult {
    int32_t Rows;          // whole rows that fit
    double FrameHeight;    // rows x row height
    double ListTop;        // the list's top inside its frame (0 or less)
    SliderLayout Slider;
    double PanelWidth;
};
// The specialty panel: rows of 1800 twips.
ListLayoutResult SpecialtyLayout(double clientHeight, double upHeight, double downShare, int16_t count,
                                 double listTop);
// The library panel: view kind 10 (motifs) or 11 (charms), rows of 1140, in
// the room above the strip of links when it shows (downShare).
ListLayoutResult LibraryLayout(double clientHeight, double upHeight, double frameTop, double downShare,
                               int16_t viewKind, int32_t count, double listTop);

struct SymbolsLayoutResult {
    double ViewportHeight;
    double PreviewTop;
    bool SliderEnabled;
    int32_t SliderMaximum;
};
SymbolsLayoutResult SymbolsLayout(double clientHeight, double upHeight, double viewportTop, double downShare);

// The text panel: the stitched-font list height and the preview's top.
struct TextLayoutResult {
    double ListHeight;
    double PreviewTop;
};
TextLayoutResult TextLayout(double clientHeight, double upHeight, double listTop, double downShare);

// ---------------------------------------------------------------------------
// The procedures on the controls

inline int16_t SpecialtyCount = 0;
inline bool SymbolsLayoutSkip = false;
inline bool PanelMaximizedFlag = false;

// The view kind of the current pattern window: its tool (0 without one).
int16_t CurrentViewKind();

void AvailPanelArrange();
void SpecialtyPanelLayout();
void SymbolsPanelLayout();
void LibraryPanelLayout();
// Slider element n changed (or scrolled): moves its list.
void SliderChanged(int n);
// The squares of ShadeStripDraw: (left, top, width, height) in twips of
// square i, outer (inner false) or inner.
struct StripSquare {
    double Left, Top, Width, Height;
};
StripSquare ShadeStripSquare(int i, bool inner);

// The next sound is skipped while a list panel is open.
void SoundSkipIfListPanel();

// ---------------------------------------------------------------------------
// Mouse wheel

// The wheel control's report (action 4: turned; lines > 0 towards the user).
// Sets wheelOff when the report came from elsewhere.
void MainWheelAction(int32_t action, int32_t scrollLines, bool focusIn, bool& wheelOff);
// The new value of a slider after d notches of size step, kept in 0..maximum.
int32_t WheelSliderValue(int32_t value, int32_t d, int32_t step, int32_t maximum);

// ---------------------------------------------------------------------------
// Cursors and text sizes

// The cursor set the panel cursors were last given for (-1: never).
inline int16_t PanelCursorSet = -1;
// The panel controls and the cursor number each gets, in the order given.
struct PanelCursorEntry {
    QWidget* Control;
    int16_t Number;
};
std::vector<PanelCursorEntry> PanelCursorTable(const MainPanels& p, bool tinyGui);
void PanelCursorsSet();

// The size list of the text panel for a font: the size the font takes for
// 8..72 points, and the index to select for the current size.
struct TextSizeList {
    std::vector<int> Sizes;
    int Selected = 0;
};
TextSizeList TextSizesFor(const std::function<int(int)>& sizeTaken, int currentSize);

} // namespace tme
