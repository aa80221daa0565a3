#pragma once
// The controls of the main window's docked panels and the few services of
// the panel frame that the list panels (available colours, text) call back:
// what they need of b_Panels without the whole of it.
#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QMdiArea;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QWidget;

namespace tmw {
class ThreadmoorMW;
}

namespace tme {

class MainClient;
class PictureBox;
class c_ToolTip;

struct MainPanels {
    QMainWindow* Form = nullptr;
    tmw::ThreadmoorMW* Wheel = nullptr;   // the main window's mouse-wheel control
    MainClient* Client = nullptr;
    // The pattern windows' area: the client's room left by the docked
    // panels, where each pattern window is a framed child window.
    QMdiArea* Area = nullptr;

    PictureBox* UpPanel = nullptr;
    PictureBox* pPal = nullptr;   // tool palette
    PictureBox* cPal = nullptr;   // colour strip
    PictureBox* cPmv = nullptr;   // colour strip scroller
    PictureBox* CCol = nullptr;   // palette cursor: marks the pen under a pattern window's pointer
    std::array<PictureBox*, 5> pMsk{};  // function pictures of the tool palette
    PictureBox* cMsk = nullptr;   // button picture of the colour strip
    PictureBox* Clock = nullptr;

    // Available colours.
    PictureBox* AvPanel = nullptr;
    QLabel* AvCl = nullptr;
    QComboBox* AvPal = nullptr;       // the palette lists; choosing one loads it
    PictureBox* AvPalSel = nullptr;   // picture button: the palette lists' pop-up
    PictureBox* AvPrv = nullptr;
    QListWidget* AvLst = nullptr;
    QLabel* AvNote = nullptr;         // what the panel says when a maker's colours are not there
    PictureBox* sPal = nullptr;
    std::array<PictureBox*, 2> sPic{};
    QLineEdit* sFnd = nullptr;
    std::array<QPushButton*, 2> AvColCmd{};
    std::array<PictureBox*, 2> AvInf{};

    // Colour properties: CpFrm 0..3 the threads, 4 the stitch kinds, 5 the
    // back-stitch style, 6 the latch-hook cut; CpOpt 1, 2, 3, 4 and 6 (no 0
    // and 5).
    PictureBox* CpPanel = nullptr;
    QLabel* CpCl = nullptr;
    std::array<QGroupBox*, 7> CpFrm{};
    std::array<PictureBox*, 4> CpCol{};
    std::array<QComboBox*, 4> CpStr{};
    std::array<QLabel*, 4> CpInf{};
    std::array<QCheckBox*, 7> CpOpt{};
    QComboBox* BsTyp = nullptr;
    QComboBox* LhCut = nullptr;
    QLabel* SmCl = nullptr;           // the arrow beside CpCol 0 that opens and closes the symbols panel

    // Symbols.
    PictureBox* SmPanel = nullptr;
    std::array<PictureBox*, 2> SmChr{};  // 0 the viewport, 1 the table inside it
    QComboBox* SmFnt = nullptr;
    QLabel* SmFntPrv = nullptr;
    QPushButton* SmFunSel = nullptr;

    // Specialty stitches.
    PictureBox* CsPanel = nullptr;
    QLabel* CsCl = nullptr;
    PictureBox* CsFrm = nullptr;
    PictureBox* CsLst = nullptr;

    // Library.
    PictureBox* LbPanel = nullptr;
    QLabel* LbCl = nullptr;
    PictureBox* LbFrm = nullptr;
    PictureBox* LbLst = nullptr;
    PictureBox* LbInf = nullptr;
    QComboBox* LbFil = nullptr;      // the chooser of libraries
    QPushButton* LbFunSel = nullptr; // the library palette pop-up (motifs)
    QLabel* LbWrn = nullptr;         // the warning sign over a row too large

    // Text.
    PictureBox* TxPanel = nullptr;
    QLabel* TxCl = nullptr;
    PictureBox* tPal = nullptr;
    QComboBox* TxFnt = nullptr;
    QComboBox* TxSiz = nullptr;
    QListWidget* TxStf = nullptr;
    PictureBox* TxPrv = nullptr;
    PictureBox* TxDsp = nullptr;
    QLabel* TxLbl = nullptr;                   // "Font size", Lbl(0) of the panel
    std::array<QPlainTextEdit*, 3> TxInp{};    // the text, one box per alignment
    QCheckBox* TxFntTyp = nullptr;             // "Rather use stitched font"

    // Web sites.
    PictureBox* DnPanel = nullptr;
    QLabel* DnCl = nullptr;
    std::array<PictureBox*, 6> DnSite{};  // element 0 from the start, 1..5 made by SitesListBuild
    QLabel* DnInfo = nullptr;

    // The shared sliders: 0 library list, 1 specialty list, 2 symbols table.
    std::array<QScrollBar*, 3> VSldr{};

    c_ToolTip* MainToolTip = nullptr;
};

// The panels of the main window (null before it exists and in tests that
// make none).
inline MainPanels* Panels = nullptr;

// True while code fills the panels' controls: their change handlers then
// do nothing.
inline bool EventsSuspended = false;
// True while the available-colours panel's width is dragged with the current
// pattern window maximised (the pattern windows then skip their resize).
inline bool PanelResizing = false;

// The docked list the wheel acts on: 1 specialty list, 2 library list,
// 3 available colours, 4 text list, 5 symbols table, 0 none.
inline int16_t WheelTarget = 0;

// Places the docked panels after a change of the client size or of a
// panel's visibility: the top strip across the top, the web-sites strip at
// the bottom, the visible side panels one beside the other below the top
// strip. Client sizes in pixels.
void PanelsPlace();
// The text panel laid out anew, and its size list filled for its font.
void TextPanelLayout();
void TextSizeSet();

// Draws the eight squares of sPal, the one of PalOrder in the mark colours.
void ShadeStripDraw();

// A panel slides open or closed in 19 steps of 1 ms (bit 32 of Behavior),
// the height or, with horizontal, the width; without the animation it only
// shows or hides.
void PanelSlideOpen(QWidget* panel, bool horizontal);
void PanelSlideClose(QWidget* panel, bool horizontal);

} // namespace tme
