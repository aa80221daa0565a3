#pragma once
// The display settings dialog "Settings": how pattern views are drawn (grid,
// stitch and back-stitch styles, outlines, sparkles, rulers and units, the
// embroidery view's background and stitch display, realistic thread and bead
// textures) and the program's cursor set. It has no Cancel: every change is
// written into the settings the moment it is made and applied at once to the
// open pattern windows. Escape only closes an open picker.
//
// DialogKind is the change mask while it is open: 1 the cross-stitch views
// must be redrawn, 2 the embroidery views, 4 the current window's colour
// strip. SettingsApply applies and clears it; with no pattern window open the
// bits stay for the caller.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/b_FormDressing.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace tmw {
class ThreadmoorMW;
}

namespace tme {

class PictureBox;

// The scroll position of the dialog, kept until the program ends.
inline float SettingsScrollPos = 0.0f;

// The marker place (twips, left and top) of a picker for its value: 1 the
// embroidery background (value = hue scheme x 100 + brightness / 10 + 7), 2
// the grid texture (1..42), 3 the stitch texture (0..39), 4 thread and 5
// bead kinds (top only).
std::array<int32_t, 2> SettingsMarkerPlace(int16_t picker, int32_t value);

class UI_Settings : public ModalForm {
    Q_OBJECT
public:
    UI_Settings();
    ~UI_Settings() override;

    QWidget* Hdr = nullptr;
    QWidget* Ftr = nullptr;
    QLabel* Image1 = nullptr;
    QWidget* Ctr = nullptr;
    std::array<QGroupBox*, 3> Frm{};
    std::array<QLabel*, 4> Sti{};
    QScrollBar* Sld = nullptr;
    std::array<QPushButton*, 4> Btn{};
    // Option groups by their number (10, 20 .. 130), options by index.
    std::map<int, std::vector<QRadioButton*>> Grd;
    std::array<QCheckBox*, 15> Box{};
    QScrollBar* Sld10 = nullptr;
    QScrollBar* Sld20 = nullptr;
    QScrollBar* Scr10 = nullptr;
    QComboBox* Lst10 = nullptr;
    QComboBox* Msl = nullptr;
    // Swatches (0) and pickers (1, and Tex30(2) the stitch textures).
    std::array<PictureBox*, 2> Tex10{};
    std::array<PictureBox*, 2> Tex20{};
    std::array<PictureBox*, 3> Tex30{};
    std::array<PictureBox*, 2> Tex40{};
    QFrame* Shcc = nullptr;
    QFrame* Txgc = nullptr;
    QFrame* Txsc = nullptr;
    QFrame* Txcc = nullptr;
    QFrame* Txbc = nullptr;
    std::array<QLabel*, 3> Shp11{};
    std::array<QRadioButton*, 2> Mou{};
    std::array<PictureBox*, 3> Cur{};
    tmw::ThreadmoorMW* Wheel = nullptr;

    // The handlers.
    void GrdClick(int group, int index);
    void BoxClick(int index);
    void Sld10Change();
    void Sld20Change();
    void Scr10Change();
    void Lst10Click();
    void MslClick();
    void SldChange();
    void WheelAction(int32_t action, int32_t lines, bool focusIn, bool& wheelOff);
    void PickerButtonClick(int index);           // Btn 1..3
    void SwatchClick(int kind);                  // 20 thread, 40 bead
    void PickerMouseDown(PictureBox* picker, float x, float y);
    void PickerHover(float x, float y);           // over Tex30(2)
    void MouClick(int index);
    void CurClick(int index);
    void EscapePressed();
    void SettingsApply();
    void SettingsControlsFill();
    void EmbBackSwatchesDraw();
    void RealisticSwatchesDraw(bool apply);
    void PickerCursorsSet();
    // Cur(0) gets the pictures of both cursor sets; Cur(1) and Cur(2) show
    // one each on the dialog's background.
    void CursorSetPicturesDraw();

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    int CancelChoice() const override { return 0; }
    void reject() override;

private:
    void Build();
    void PickerClose(QPushButton* opener, PictureBox* picker);
    void PickerOpen(PictureBox* picker, QFrame* marker, int16_t kind, int32_t value);
    void GridPickerRender();
    void EmbPickerRender();
    void StitchPickerRender();
    void KindPickerRender(PictureBox* picker, int rows);
};

// The pictures of the two cursor sets one above the other, 50 x 64 pixels:
// the standard set in the upper half, the large set in the lower, on
// magenta (0xFF00FF), which stands for the background they are shown on.
QImage CursorSetsPicture();

// View > Settings...: the dialog over the main window; its change bits that
// could not be applied are left in DialogKind.
void SettingsDialogShow();

} // namespace tme
