#pragma once
// The freehand charm dialog: stamps along the mouse path on a black canvas,
// two alternating stamp styles, the stamp spacing, a grid in millimetres or
// stitches at a print resolution, a start from a library shape, undo and
// clear. The drawing is kept in the work file "TmpFH.dat" of the temporary
// folder; "All right" makes it the current window's charm being placed
// (DialogKind -1), "Cancel" and the close box keep the drawing only
// (DialogKind 0).
#include <array>
#include <cstdint>

#include "core/b_FormDressing.h"
#include "dialogs/b_Freehand.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace tme {

class PictureBox;

class UI_MyCharmF : public ModalForm {
    Q_OBJECT
public:
    enum : int { kCancel = 0, kAccept = 1 };
    UI_MyCharmF();

    QWidget* Prv0 = nullptr;       // the viewport
    PictureBox* Prv1 = nullptr;    // the canvas
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    std::array<QRadioButton*, 5> Sty{};
    std::array<QRadioButton*, 5> Sty2{};
    QWidget* Cntr1 = nullptr;
    std::array<QRadioButton*, 8> Clr{};
    QScrollBar* Rep = nullptr;
    QLabel* RepLbl = nullptr;
    QScrollBar* Res = nullptr;
    QLabel* ResLbl = nullptr;
    std::array<QRadioButton*, 3> Grd{};
    std::array<QPushButton*, 6> Btn{};

    FreehandCanvas Work;
    bool ControlEventsOff = false;
    bool Built = false;   // "All right" made the charm

    // Mouse on the canvas, in twips.
    void CanvasDown(int button, float x, float y);
    void CanvasMove(int button, float x, float y);
    void CanvasUp();
    void StrokesReplay();
    void StyClick(int k, bool second);
    void RepChange(int value);
    void ResChange(int value);
    void GrdClick(int k);
    void BtnClick(int i);
    void ColorClick(int k);
    void ButtonsEnable();

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    void paintGrid();
};

// The dialog as the charm menu shows it: true when a charm was made.
bool FreehandCharmDialogShow();

} // namespace tme
