#pragma once
// The empty charm dialog: the outline (five shapes or a mask of the shape
// library), the size in stitches or "Select" (the area is dragged in the
// pattern), and one of eight colours. The choices live in
// EmptyCharmSettings; on closing DialogKind is -1 for "All right" and 0 for
// "Cancel", and DialogValues 0..4 hold the select flag, width, height, colour
// and shape (minus the mask number for a mask).
#include <array>
#include <cstdint>
#include <string>

#include "core/b_FormDressing.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tme {

class PictureBox;

// The width and height limits of a fabric count.
int16_t EmptyCharmWidthLimit(int16_t fabricX);
int16_t EmptyCharmHeightLimit(int16_t fabricY);
// The number at the start of a size box's text (0 without one; beyond 16
// bits counts as above every limit).
int32_t EmptyCharmBoxValue(const std::string& text);

class UI_MyCharmE : public ModalForm {
    Q_OBJECT
public:
    enum : int { kCancel = 0, kAccept = 1 };
    UI_MyCharmE();

    std::array<QRadioButton*, 6> Shp{};
    std::array<QPushButton*, 3> Btn{};
    std::array<QLineEdit*, 2> TxtSiz{};
    QCheckBox* Opt = nullptr;
    PictureBox* TxtIco1 = nullptr;
    std::array<QRadioButton*, 8> TxtClr{};
    bool ControlEventsOff = false;

    void SizeChange(int i);
    void OptClick();
    void ShpClick(int i);
    void ClrClick(int i);
    void IconMouseDown(float x, float y);   // twips
    void MaskChoose();

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    // A text box that takes the focus selects its whole text.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tme
