#pragma once
// The text input dialog behind InputText (core/UI_Input.h). It reads the mode
// from DialogKind, the starting text from DialogTexts[0] and the box and
// markup flags from DialogParams[0]; it hands back DialogKind (-1 Accept,
// 0 Cancel) and the trimmed text in DialogTexts[0], and in mode 9 the font in
// DialogTexts[1] and the six "My text" choices in DialogResults[0..5].
#include <array>
#include <cstdint>
#include <string>

#include "core/b_FormDressing.h"
#include "dialogs/b_TextInput.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace tme {

class UI_InpTxt : public ModalForm {
    Q_OBJECT
public:
    enum : int { kCancel = 0, kAccept = 1 };

    UI_InpTxt();

    int16_t Mode() const { return mode_; }
    const InputTextLayout& Layout() const { return layout_; }

    QLabel* Lbl = nullptr;
    QLineEdit* Txt0 = nullptr;        // the one-line box Txt(0)
    QPlainTextEdit* Txt1 = nullptr;   // the several-line box Txt(1)
    std::array<QPushButton*, 2> Btn{};
    QLabel* Image1 = nullptr;
    // The code panel (mode 7).
    QWidget* Var = nullptr;
    std::array<QLabel*, 5> Lgd{};
    std::array<QComboBox*, 4> Lst{};  // 0 threads, 2 thread choices, 3 information codes
    std::array<QPushButton*, 8> Cod{};
    // The "My text" choices (mode 9).
    QComboBox* Fnt = nullptr;
    QComboBox* Fsz = nullptr;
    std::array<QLabel*, 6> TxtIco{};
    std::array<QWidget*, 5> TxtGrp{};
    std::array<QRadioButton*, 8> TxtClr{};
    std::array<QRadioButton*, 3> TxtSty{};
    std::array<QRadioButton*, 4> TxtAng{};
    std::array<QRadioButton*, 7> TxtDfm{};
    std::array<QRadioButton*, 4> TxtDfl{};

    // The used box's text (line breaks as CR LF) and its setter.
    std::string BoxText() const;
    void SetBoxText(const std::string& text);

    // Handlers that tests run as a click would.
    void FntClick();
    void StripMouseDown(int strip, double xTwips);
    void CodClick(int index);
    void LstClick(int index);
    // Whether a typed character reaches the box (the key filter).
    bool KeyPasses(int32_t code) const { return InputTextKeyPasses(mode_, code); }

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildCodePanel();
    void BuildMyText();
    void FillCodePanel();
    void MyTextOption(int group, int index);
    void TxtChange();

    int16_t mode_ = 0;
    int16_t boxIndex_ = 0;
    bool markup_ = false;
    InputTextLayout layout_;
};

// Shows the dialog for InputText (DialogKind and friends set by the caller).
void InputTextDialogShow();

} // namespace tme
