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

class QGroupBox;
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

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QWidget* Prv0 = nullptr;       // the viewport
    PictureBox* Prv1 = nullptr;    // the canvas
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    std::array<QRadioButton*, 5> Sty{};
    std::array<QRadioButton*, 5> Sty2{};
    PictureBox* StyPrv = nullptr;  // the five stamps, clickable
    PictureBox* Ico1 = nullptr;    // the colour swatches, clickable
    PictureBox* Ico3 = nullptr;    // the spacing picture
    std::array<QLabel*, 21> LGX{}; // grid numbers along the vertical centre line
    std::array<QLabel*, 21> LGY{}; // and along the horizontal one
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
    // Presses on the stamp preview and the swatches (twips).
    void StyPrvMouseDown(int button, float y);
    void Ico1MouseDown(float x, float y);
    void Ico1MouseMove(float y);
    // The grid lines' positions on the canvas (twips), member 0..20.
    static float GridLineAt(int k, double unit, float tpp);

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    void paintGrid();
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormLayout();
};

// The dialog as the charm menu shows it: true when a charm was made.
bool FreehandCharmDialogShow();

} // namespace tme
