#pragma once
// The size and selection dialog of a large charm picture: the whole picture
// reduced to 1200 pixels, an area dragged out (reduced when larger), or a
// region of fixed size moved over the picture at full resolution. Results in
// DialogKind (1 whole, 2 area, 3 region; 0 closed without a choice),
// DialogValues 0 and 1 (the selection's size in twips of the picture) and
// DialogInts 2 and 3 (its corner in pixels of the picture).
#include <array>
#include <cstdint>

#include <QImage>

#include "core/b_FormDressing.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace tme {

class PictureBox;
class ShapeFrame;

class UI_MyCharmSz : public ModalForm {
    Q_OBJECT
public:
    // The picture and the region's proposed size (twips of the picture).
    UI_MyCharmSz(const QImage& picture, float regionW, float regionH);

    PictureBox* Dpi = nullptr;
    PictureBox* DpiMrk = nullptr;   // the triangle pointing at the bar
    std::array<PictureBox*, 3> Ico{};   // the options' round icons
    PictureBox* Prv = nullptr;
    // The selection frame: 0 red, its colour pulsing, 1 white, its dots
    // running; both hidden for the whole picture.
    std::array<ShapeFrame*, 2> Box{};
    QTimer* Tim = nullptr;
    std::array<QRadioButton*, 3> Opt{};
    QPushButton* Btn1 = nullptr;

    float ViewScale = 1.0f;
    int16_t SelKind = 0;
    std::array<float, 3> SelLeft{}, SelTop{}, SelWidth{}, SelHeight{}, SelRatio{};
    float PictureW = 0, PictureH = 0;     // twips
    float PreviewW = 0, PreviewH = 0;     // twips

    void OptClick(int16_t k);
    // Button state 1 the left button; x, y twips on the preview.
    void PrvMouseDown(int16_t button, float x, float y);
    void PrvMouseMove(int16_t button, float x, float y);
    void PrvMouseUp();
    void DpiMarkerShow(int16_t k);
    QString DpiTip() const;
    // A tick of Tim: the frame pulses while it is shown.
    void TimTick();

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
};

} // namespace tme
