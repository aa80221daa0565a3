#pragma once
// The button designer: the outer shape (round or square), size and rim
// shadow, a hollow and an emboss with their sizes and shadows, none, two or
// four holes with their size and spacing, a colour from a field of hue and
// lightness swatches, and whether the button lies above all other items.
// Every change writes the button as a shape description (filled circles or
// squares), makes it the current window's button being placed (the
// placing table of tool 11) and shows it in the preview.
#include <array>
#include <cstdint>
#include <string>

#include "core/b_FormDressing.h"
#include "platform/Color.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tme {

class PictureBox;
class ShapeFrame;

// The values of the last confirmation, indexes -1..12 (element i + 1 holds
// index i): -1 the unit (-1 millimetres, 0 inches), 0 -1 once confirmed, 1
// the shape, 2 outer size, 3 outer shadow, 4 hollow size, 5 hollow shadow,
// 6 the hole count's list index, 7 hole size, 8 hole spacing, 9 the swatch
// (column + row / 10), 10 emboss size, 11 emboss shadow, 12 the colour.
inline std::array<float, 14> ButtonSettingsStore{};
inline float& ButtonSettings(int index) { return ButtonSettingsStore.at(static_cast<size_t>(index + 1)); }
// The Z-position of new buttons: 0 above all, 2 above cut-outs.
inline int16_t ButtonZPosition = 0;

// What the description is made of.
struct ButtonValues {
    int16_t Shape = 0;         // 0 round, 1 square
    std::string ShapeName;     // the text of the shape's list item
    float Outer = 0, OuterShadow = 0, Hollow = 0, HollowShadow = 0;
    int16_t Holes = 0;         // 0 none, 1 two, 2 four
    float HoleSize = 0, HoleSpacing = 0, Emboss = 0, EmbossShadow = 0;
    int32_t Colour = 204;
    bool Inches = false;
};
// The three colours of a chosen colour: body, light and dark.
std::array<Color, 3> ButtonColours(Color c);
// The shape description: the CO, UN and HT records, the outer part, the
// hollow and emboss (the smaller on top) and the holes, each record ending
// with CR LF.
std::string ButtonShapeText(const ButtonValues& v);
// The display name: text 0x5430 with the shape and the size, ", #" and the
// colour in lower-case hexadecimal.
std::string ButtonObjectName(const ButtonValues& v);
// The value written back into a length box after Enter or leaving it (index
// 0..7 as the boxes; 6 and 7 keep their text), with the other boxes' values.
std::string ButtonBoxChecked(int index, const std::string& text, float maxSize, float outer, float hollow,
                             float holeSize);
// The number at the start of a box's text (0 without one).
float ButtonBoxValue(const std::string& text);
// The colour of swatch (column, row) of the field: hue 0.2 x column, lightness
// 0.9 - 0.1 x row, saturation 1.
Color ButtonSwatchColour(int column, int row);

class UI_MyButton : public ModalForm {
    Q_OBJECT
public:
    enum : int { kCancel = 0, kAccept = 1 };
    UI_MyButton();

    std::array<QComboBox*, 2> Lst{};
    std::array<QLineEdit*, 8> Txt{};
    std::array<QLabel*, 15> Lbl{};
    PictureBox* HSL = nullptr;
    ShapeFrame* Clr = nullptr;
    QCheckBox* Zpo = nullptr;
    PictureBox* Prv = nullptr;
    PictureBox* Dsp = nullptr;
    std::array<QPushButton*, 2> Btn{};

    float MaxSize = 40.0f;
    std::string ShapeText;
    std::string ObjectName;
    bool ControlEventsOff = false;

    // Handlers.
    void ButtonBuild();
    void TxtEnter(int index);
    void HslMouseDown(float x, float y);
    void ZpoClick();
    ButtonValues Values() const;

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The charm and button menu's first item: the designer, then, when it was
// confirmed, the current window takes the button-placing tool (11); when it
// was cancelled a window on that tool goes back to tool 0. True when
// confirmed.
bool ButtonDesignerRun();

} // namespace tme
