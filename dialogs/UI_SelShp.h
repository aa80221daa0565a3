#pragma once
// The shape and look chooser: one modal catalogue of previewed tiles through
// which many commands let the user pick a cut-out shape, frame, drawing
// shape, charm outline, mask, paper, canvas, grid or stitch look,
// embroidery background, mat or quilting effect.
//
// Contract with a caller (ShapeChooserShow does steps 2 to 4):
//   1. fill the catalogue's list when the mode needs one (ShapeListFill:
//      kind 2 for modes 3 and 4, 3 for 12, 4 for 13 and 17, 5 for 15, 6 for
//      16; FrameListFill for mode 2; the cut-outs, kind 1, for mode 1);
//   2. DialogKind = the mode, DialogTexts[0] the heading line or "",
//      DialogTexts[1] the current item where the mode takes it from the
//      caller (mode 15 the paper's name, mode 17 the current mask's number);
//   3. load, show modally, unload;
//   4. read DialogKind: 0 no choice, k >= 1 tile k (the list entry k for the
//      list modes).
//
// Modes: 1 cut-outs, 2 frames, 3 drawing shapes, 4 the same filled, 5 grid
// looks of cross-stitch views, 6 stitch looks of cross-stitch views, 7
// embroidery backgrounds, 8 knit looks, 9 knot looks, 10 grid looks of
// knitting views, 11 grid looks of latch-hook views, 12 charm outlines, 13
// charm masks, 14 mats, 15 papers, 16 canvases, 17 masks of the empty charm,
// 18 quilting effects, 19 quilting word effects.
#include <array>
#include <cstdint>
#include <string>

#include "core/b_FormDressing.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;

namespace tmw {
class ThreadmoorMW;
}

namespace tme {

class PictureBox;
class ShapeFrame;

// The head of the load: tile size, columns and rows by mode.
struct ChooserHead {
    float CellWidth = 750.0f;
    float CellHeight = 750.0f;
    int16_t Columns = 1;
    int16_t MaxVisibleRows = 8;
    bool Scrollable = false;
    bool StripLayout = false;
    bool AuclShown = false;
    int16_t CaptionId = 0;
};
// mode 1..19; heading: a heading line is given; behavior: the setting
// Behavior; cutouts and frames: the entries of the new-pattern dialog's
// lists (their "none" entry included); mainClientWidth in twips. A column
// count that would be below 1 (a narrow main window, an empty list) is 1.
ChooserHead ChooserHeadFor(int16_t mode, bool heading, int16_t behavior, int32_t cutouts, int32_t frames,
                           float mainClientWidth);

// The items of a mode (the list modes: the entries of their list).
int32_t ChooserItemCount(int16_t mode);
// The tile under a point of the catalogue (twips), counted from 1.
int32_t ChooserTileAt(float x, float y, float cellW, float cellH, int16_t columns);

// What the new-pattern dialog tells the chooser before it opens modes 1, 2
// and 14: the entries of its cut-out and frame lists ("none" included) and
// the names of the selected cut-out and frame ("" none).
struct ChooserNewPatternState {
    int32_t CutoutEntries = 1;
    int32_t FrameEntries = 1;
    std::string CutoutName;
    std::string FrameName;
};
inline ChooserNewPatternState ChooserNewPattern;

class UI_SelShp : public ModalForm {
    Q_OBJECT
public:
    // The load: reads DialogKind and DialogTexts, draws the whole catalogue.
    UI_SelShp();

    QLabel* Lbl = nullptr;
    PictureBox* Bdr = nullptr;
    PictureBox* Prv = nullptr;
    QScrollBar* Sld = nullptr;
    std::array<ShapeFrame*, 2> Csr{};
    PictureBox* TmpPic = nullptr;
    QCheckBox* Aucl = nullptr;
    QPushButton* Btn = nullptr;
    QTimer* Tim = nullptr;

    int16_t Mode = 0;
    float CellWidth = 750.0f, CellHeight = 750.0f;
    int16_t Columns = 1;
    int32_t Rows = 0;
    int16_t MaxVisibleRows = 8;
    int32_t VisibleRows = 0;
    int32_t CurrentRow = 0;
    bool Scrollable = false;
    bool StripLayout = false;
    bool AuclShown = false;

    // Handlers, as the events call them (also from tests).
    void PrvMouseMove(int16_t button, float x, float y);
    void PrvMouseUp(int16_t button, float x, float y);
    void SldChange();
    void TimTick();
    void AuclClick();
    void BtnClick();
    // action 4 a wheel turn; lines > 0 towards the user.
    void WheelAction(int32_t action, int32_t lines, bool focusIn, bool& wheelOff);
    // The dialog's mouse-wheel control: one WheelAction a notch.
    tmw::ThreadmoorMW* Wheel = nullptr;

    // The text the tooltip of the catalogue shows now.
    std::string HoverText;
    // The cursor number the catalogue shows now (2001 over an item, 2003
    // elsewhere).
    int16_t HoverCursor = 0;

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScrollSetup();
    void Layout();
    void ScrollToCurrent();
    void MarkersCentre();
    void MarkTile(int32_t column, int32_t row);
    void ShapeCatalogue();
    void FrameCatalogue();
    void LookCatalogue();
    void VectorTile(const std::string& path, int32_t c, int32_t r);
    void PictureTile(const std::string& path, int32_t c, int32_t r, int source);
    void FrameTile(const std::string& name, int32_t c, int32_t r);
    std::string CurrentName() const;
    void LoadEnd();
    int chosen_ = 0;
};

// The caller's steps 2 to 4: shows the chooser in a mode with a heading
// ("" none) and the current item text of modes 15 and 17; returns the tile
// picked (0 none), also left in DialogKind.
int16_t ShapeChooserShow(int16_t mode, const std::string& heading = std::string(),
                         const std::string& current = std::string());

} // namespace tme
