#pragma once
// The dialog "Underlay picture" of a pattern window: takes a picture (a
// file, the clipboard or a paper texture), chooses how large it is drawn
// against the stitch grid, moves, mirrors and turns it, zooms the view and
// removes the picture. Every change goes at once into the window's underlay
// fields and the view is redrawn: there is no Cancel. The picture lives in
// the window's hidden box Unl and as a working copy in the private
// temporary folder (the window's underlay file), which the pattern file and
// the undo step keep.
#include <array>
#include <cstdint>
#include <string>

#include <QImage>

#include "core/b_FormDressing.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

namespace tme {

class PictureBox;

// The fitted pixels per stitch of a picture of W x H pixels over w x h
// stitches: the larger of W / w and H / h, rounded down, kept in 1..100.
int16_t UnderlayFittedScale(int32_t pictureW, int32_t pictureH, int32_t stitchesW, int32_t stitchesH);

// A picture of 3000 pixels or more on a side is halved once (each side
// rounded); others come back as they are.
QImage UnderlayHalved(const QImage& picture);

// The largest picture the dialog takes, in pixels.
constexpr int64_t kUnderlayMaxPixels = 100'000'000;

class UI_Underlay : public ModalForm {
    Q_OBJECT
public:
    // The dialog of the window in DialogKind.
    UI_Underlay();

    QLabel* Image1 = nullptr;
    std::array<QLabel*, 6> Lbl{};
    std::array<QPushButton*, 20> Btn{};
    std::array<QRadioButton*, 4> Typ{};
    std::array<QSlider*, 3> Siz{};
    QCheckBox* Fin = nullptr;

    int16_t Slot = 0;
    PictureBox* Unl = nullptr;
    int16_t PixelsPerStitch = 1;
    bool UnderlayRenamed = false;

    // The handlers as the controls raise them.
    void BtnClick(int16_t index);
    void TypClick();
    void SizChange(int16_t index);
    void ControlsEnable(bool enable);

    // "Select picture..." and "Clipboard" after the source is known: the
    // picture of a file (read as untrusted input) or the given picture under
    // the source name "-.bmp". False, with the window left without an
    // underlay picture, when the picture cannot be taken.
    bool PictureFileTake(const std::string& path);
    bool PictureTake(const QImage& picture, const std::string& sourceName);
    // "Texture...": the paper of the Papers folder named name.
    bool TextureTake(const std::string& name);

    // Why the last command failed (empty after success).
    std::string Failure;

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;

private:
    void Redraw();
    void ValueLabel(int16_t pixelsPerStitch);
    int16_t SelectedTyp() const;
    void MirrorOrTurn(int16_t index);
    bool eventsOff_ = false;
};

// The Zup button's dialog for a window slot (DialogKind is set and cleared
// around it).
void UnderlayDialogShow(int16_t slot);

} // namespace tme
