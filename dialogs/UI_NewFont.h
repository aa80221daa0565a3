#pragma once
// The new-font dialog (mode 0, DialogKind 0 on opening) and the base-line
// dialog of a stitched font (mode 1): glyph cell width 1..75, height 2..75 and
// rows below the base line 0..Int(height / 2). Writes DialogKind (-1 Accept,
// 0 Cancel) and DialogResults[0..2] (width, height, rows below).
//
// The font creation tool UI_Fonter: a system font, one of the sizes it takes
// between 8 and 48 points, bold, italic, underline and one of fifteen
// creation styles. Writes DialogKind (-1 Create, 0 Cancel),
// DialogResultText (font), DialogSingles[0] (size), DialogResults[1] (style
// bits) and DialogResults[2] (creation style).
#include <array>
#include <cstdint>

#include "core/b_FormDressing.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace tme {

class UI_NewFont : public ModalForm {
    Q_OBJECT
public:
    UI_NewFont();

    QComboBox* Wid = nullptr;
    QComboBox* Hig = nullptr;
    QComboBox* Sbl = nullptr;
    std::array<QLabel*, 3> Lbl{};
    QLabel* Image1 = nullptr;
    std::array<QPushButton*, 2> Btn{};

    // The height list's change: refills the rows below the base line.
    void HigClick();

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;

private:
    int16_t mode_ = 0;
};

class UI_Fonter : public ModalForm {
    Q_OBJECT
public:
    UI_Fonter();

    QComboBox* Fnt = nullptr;
    QComboBox* Siz = nullptr;
    std::array<QCheckBox*, 3> Opt{};
    QLabel* Sty = nullptr;
    std::array<QFrame*, 2> Csr{};
    std::array<QLabel*, 4> Lbl{};
    std::array<QPushButton*, 2> Btn{};
    QTimer* Tim = nullptr;

    int16_t Style() const { return style_; }
    void FntClick();
    void SampleUpdate();
    // A press on the style picture at (x, y) twips.
    void StyMouseDown(float x, float y);

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int16_t style_ = 1;
    bool pulse_ = false;
};

// The picture of the fifteen creation styles ("Aa" in each, 5 x 3 cells of
// 60 x 35 pixels).
QImage FontStylesPicture();

} // namespace tme
