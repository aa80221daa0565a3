#pragma once
// The new-pattern dialog: sets up a new pattern (type, size, cloth counts,
// cloth colour and thread palette), or changes the size, cloth and window
// decorations (frame, mount, mirror) of the pattern of the current window.
//
// The caller sets DialogKind (0 a new pattern, else the object-table slot of
// the current window's pattern, made current before), shows the dialog
// modally and reads DialogKind (-1 accepted, 0 cancelled) and DialogResults
// (0 crop -1, 1 margin, 2 pattern type). Accept builds the live pattern
// (PatternNewSetup); Cancel, Escape and the close box restore the window's
// decorations as they were when the dialog opened.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/b_FormDressing.h"
#include "dialogs/b_NewPattern.h"
#include "pattern/b_HandlerWindows.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace tme {

class PictureBox;

class UI_New : public ModalForm {
    Q_OBJECT
public:
    enum : int { kCancel = 0, kAccept = 1 };

    UI_New();
    ~UI_New() override;

    // The open instance (the swatch painter reaches its list through it).
    static inline UI_New* Instance = nullptr;

    // The dialog's fields.
    int16_t Mode = 0;          // 0 new pattern, else the object-table slot
    int16_t PatternType = 0;   // 0..3
    std::array<int32_t, 2> Reference{1, 1};
    bool SizeMenuHeight = false;
    WindowSlot SavedWindow;    // the window record as the dialog found it
    WindowSlot SecondWindow;   // the edited record while Accept sets up
    int16_t R = 255, G = 255, B = 255, Y = 0, Cb = 0, Cr = 0;
    std::string ClothNumber;
    PaletteChoice Palettes;    // PalCodes and the entries of AvPl2
    ClothChoice Cloths;        // ClothCodes and the entries of AvPal
    std::vector<PalEnt> PreviewPens;
    std::vector<std::pair<std::string, std::string>> FrameShapeList;  // base name, display name
    std::vector<std::pair<std::string, std::string>> MountShapeList;  // file name, label

    // Controls (13.101, 13.102).
    QLabel* Image1 = nullptr;
    PictureBox* Image2 = nullptr;
    std::array<QRadioButton*, 4> cTyp{};
    QLineEdit* Wid = nullptr;
    QLineEdit* Hig = nullptr;
    QLineEdit* Hrs = nullptr;
    QLineEdit* Vrs = nullptr;
    QCheckBox* Sqw = nullptr;
    std::array<QLabel*, 14> Lbl{};
    std::array<QPushButton*, 11> Btn{};
    QMenu* m_Sizes = nullptr;
    std::map<int16_t, QAction*> m_Size;
    QMenu* m_Counts = nullptr;
    std::map<int16_t, QAction*> m_Count;
    QCheckBox* Crp = nullptr;
    QLineEdit* Mrg = nullptr;
    // Thread palette (13.105).
    QComboBox* AvPl2 = nullptr;
    PictureBox* AvFls = nullptr;
    // Cloth lists (13.106) and the custom colour panel (13.103).
    QComboBox* AvPal = nullptr;
    PictureBox* AvPrv = nullptr;
    QListWidget* AvLst = nullptr;
    QWidget* AvUsr = nullptr;
    PictureBox* HSL = nullptr;
    std::array<PictureBox*, 2> cClr{};
    std::array<QLineEdit*, 8> cTxt{};
    std::array<QScrollBar*, 4> cSld{};
    // Frame, mount and mirror (13.104).
    QComboBox* Frames = nullptr;
    QComboBox* Cutouts = nullptr;
    QComboBox* Brd = nullptr;
    QCheckBox* Kar = nullptr;
    QCheckBox* Kat = nullptr;
    PictureBox* Shc = nullptr;
    QFrame* Shcc = nullptr;
    QGroupBox* Choice = nullptr;
    std::array<QRadioButton*, 4> Mir{};

    // Handlers.
    void BtnClick(int16_t index);
    void SizeConfirm(QLineEdit* box);
    void CountConfirm(QLineEdit* box);
    void SqwClick();
    void TypeClick(int16_t type);
    void SizeMenuClick(int16_t index);
    void CountMenuClick(int16_t index);
    void SizeLabelsUpdate();
    void TypeLayoutApply();
    void PaletteListFill();
    void AvPl2Click();
    void ClothListFill(int16_t type);
    void AvPalClick();
    void AvLstClick();
    void AvPrvMouseDown(float y);
    void ClothColorRefresh();
    void ClothSwatchShow(Color colour);
    void HslPick(float x, float y);
    void RgbTextChange(int16_t index);
    void SliderChange(int16_t index);
    void ColourFromPattern();
    void CrpClick();
    void MrgConfirm();
    void FramesClick();
    void CutoutsClick();
    void BrdClick();
    void KarClick();
    void KatClick();
    void MirClick(int16_t index);
    void ShcPick(float x, float y);
    void ShapeButton(int16_t index);
    void PaletteDelete();
    void PatternInfo();
    // Accept: checks the sizes, sets up the pattern and closes; a size
    // beyond the limits or a palette that cannot be read is said and the
    // dialog stays open.
    void AcceptClick();

    // The palette code Accept hands over.
    std::string ChosenPaletteCode() const;

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void FramesLoad();
    void WindowRedraw();
    WindowSlot* Window();
    bool accepted_ = false;
};

// File > New: shows the dialog for a new pattern; true when the user
// accepted and the live pattern is set up, with its type in kind.
bool NewPatternDialogShow(int16_t& kind);

// The property button of a pattern window: the window's pattern becomes
// current and the dialog changes it; after an Accept the live pattern goes
// back into the object, cropped to its used area when asked, the symmetry
// axes are reset and the view is redrawn. Returns DialogKind.
int16_t PatternPropertiesShow(int16_t slot);

} // namespace tme
