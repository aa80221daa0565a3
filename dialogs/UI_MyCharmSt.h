#pragma once
// The charm style dialog: the picture of the selected charm restyled by one
// of nineteen styles or by ten sliders, with a preview that follows every
// move; four user styles are stored in the settings. On accept with values
// that change the picture, the styled picture goes to a new temporary bitmap
// named in DialogTexts[0] (DialogKind 1); otherwise DialogKind is 0.
#include <array>
#include <cstdint>
#include <string>

#include <QImage>

#include "core/b_FormDressing.h"
#include "dialogs/b_CharmStyle.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;

namespace tme {

class PictureBox;
class ShapeFrame;

class UI_MyCharmSt : public ModalForm {
    Q_OBJECT
public:
    enum : int { kAccept = 1 };
    UI_MyCharmSt();

    std::array<PictureBox*, 2> Prv{};   // 1 the preview (0, the full picture, is FullPicture)
    std::array<ShapeFrame*, 2> Shl{};
    std::array<QScrollBar*, 10> Sld{};
    std::array<QLabel*, 9> Lbl{};       // 7 unused
    QLabel* Image1 = nullptr;           // the sliders' icons, from the skin
    std::array<QRadioButton*, kCharmStyleCount> Flt{};
    std::array<QPushButton*, 6> Btn{};
    QTimer* Tim = nullptr;

    int16_t CurStyle = 0;
    std::array<CharmStyleRow, kCharmStyleCount> StyleTable{};
    bool ControlEventsOff = false;
    QImage Source;        // the charm's picture
    QImage FullPicture;   // the last final result
    QRectF SpotRect;

    CharmStyleRow Values() const;
    void FltClick(int16_t i);
    void SldChange(int16_t r);
    void ResetClick();
    void StoreClick(int16_t k);
    // A tick of Tim with the control under the pointer: over the spot's
    // sliders the two markers show where the spot falls and pulse.
    void TimTick(QWidget* under);
    // mode 1 preview, 0 final.
    void CharmStyleApply(int16_t mode);
    int CancelChoice() const override { return kAccept; }

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
};

// The style dialog as the charm menu shows it: DialogTexts[0] the charm's
// picture in and the new one out, DialogKind 0 no change.
void CharmStyleDialogShow();

} // namespace tme
