#pragma once
// The notice dialog behind TellMe: a message built from the code in
// DialogKind and the text in DialogTexts[0], centred or (DialogValues[0] not
// 0) flush left, a picture and one button.
#include <array>
#include <cstdint>
#include <string>

#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"

class QLabel;
class QPushButton;

namespace tme {

// The sentence of a notice code with its text (the table of the notice
// dialog); "" for a code outside the table.
std::string TellMeMessage(int16_t code, const std::string& t0);

class UI_TellMe : public ModalForm {
    Q_OBJECT
public:
    // The form's load: reads DialogKind, DialogTexts[0] and DialogValues[0].
    UI_TellMe();

    QLabel* Txt = nullptr;
    QLabel* Image1 = nullptr;
    std::array<QPushButton*, 1> Btn{};

    // The layout the load applied (twips).
    MessageLayout Layout;

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
};

} // namespace tme
