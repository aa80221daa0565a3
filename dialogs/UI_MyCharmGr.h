#pragma once
// The charm colour and gradient dialog: the four corner colours of the
// charm's gradient (red, green and blue, luma, a hue and lightness picker and
// 24 sample gradients), buttons that copy, swap, mirror and turn corners, a
// memory of one gradient, and the gradient level 0..7. DialogValues 0..3 the
// corners and 4 the level, in and out; 5 non-zero allows the live
// application through the current window's command 159. DialogKind 1 when a
// change is still to be applied by the caller.
#include <array>
#include <cstdint>

#include "core/b_FormDressing.h"
#include "platform/Color.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace tme {

class PictureBox;

// Corner changes of the buttons 1..16 (corners 0 top left, 1 top right, 2
// bottom left, 3 bottom right); other buttons change nothing.
void GradientCornersButton(std::array<int32_t, 4>& c, int16_t button);
// The four colours of sample 0..23.
std::array<int32_t, 4> GradientSample(int16_t sample);
// The memory: 0 -1 once used, 1..4 the corners, 5 the level.
inline std::array<int32_t, 6> GradientMemory{};

class UI_MyCharmGr : public ModalForm {
    Q_OBJECT
public:
    enum : int { kAccept = 1 };
    UI_MyCharmGr();

    std::array<PictureBox*, 5> Prv{};
    std::array<QRadioButton*, 4> Flt{};
    std::array<QPushButton*, 19> Btn{};
    std::array<QScrollBar*, 4> cSld{};
    std::array<QLineEdit*, 8> cTxt{};   // 5..7
    PictureBox* cClr1 = nullptr;
    PictureBox* HSL = nullptr;
    PictureBox* Smp = nullptr;
    QScrollBar* Lvl = nullptr;
    PictureBox* Lvp = nullptr;
    QCheckBox* Upd = nullptr;

    std::array<int32_t, 4> CornerColors{};
    int16_t CurCorner = 0;
    int16_t R = 0, G = 0, B = 0, Y = 0, Cb = 0, Cr = 0;
    int16_t ApplyPending = 0;
    bool FirstApply = true;
    bool ControlEventsOff = false;

    void GradientColorShow();
    void GradientLiveApply();
    void FltClick(int16_t i);
    void SldChange(int16_t k);
    void TxtChange(int16_t k);
    void HslMouse(float x, float y);   // twips
    void SmpMouseDown(float x, float y);
    void LvpMouseDown(float y);
    void LvlChange();
    void UpdClick();
    void BtnClick(int16_t i);
    int CancelChoice() const override { return kAccept; }

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    // A text box that takes the focus selects its whole text.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Shows the dialog (CharmGradientDialog's link).
void CharmGradientDialogShow();

} // namespace tme
