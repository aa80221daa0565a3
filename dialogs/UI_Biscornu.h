#pragma once
// The 3-D view dialog: the pattern of the current window as a biscornu, a
// cube, a cylinder (whole, rear or front half) or a sheet bent in
// perspective, drawn once when the dialog opens; the picture can be copied
// to the clipboard, and for the perspective view buttons change the
// viewpoint, the bend, the shading and the orientation, redrawing at each
// change. Reads the view kind (1..6) from DialogKind when it loads.
#include <array>
#include <cstdint>
#include <string>

#include "core/b_FormDressing.h"

class QPushButton;

namespace tme {

class PictureBox;

// The layout of the dialog (twips): client size, the preview's place and
// the place of each button 0..9 (perspective buttons only for kind 6).
struct BiscornuLayout {
    int32_t ClientW = 0, ClientH = 0;
    float PrvLeft = 0, PrvTop = 0;
    std::array<float, 10> BtnLeft{}, BtnTop{};
};
BiscornuLayout BiscornuLayoutFor(int16_t kind, bool vertical, float prvWidth, float prvHeight);

class UI_Biscornu : public ModalForm {
    Q_OBJECT
public:
    UI_Biscornu();

    std::array<QPushButton*, 10> Btn{};
    PictureBox* Prv = nullptr;

    int16_t ViewKind = 0;
    std::string ViewTitle;
    bool PerspVertical = true;
    int16_t PerspViewpoint = 5;
    int16_t PerspShape = 0;
    bool PerspShaded = false;
    // Set when the last drawing failed (the preview then stays black).
    std::string DrawError;

    void BtnClick(int index);
    // Draws the view of the current state into Prv.
    void Draw();
    void ArrangeDialog();

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
};

// The 3-D menu's item `index` (0..5: the view kinds 1..6): asks first for
// the biscornu and cube views of a pattern that is not square, then opens
// the dialog. Items 9 and above do nothing.
void View3DMenuClick(int16_t index);

} // namespace tme
