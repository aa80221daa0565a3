#pragma once
// The duplicate colour choice dialog: one block per pen of a group of
// duplicate pens (DupList 0..n), each with an option, a swatch with the pen's
// symbol and one line per thread of its blend. The chosen pen comes back in
// DialogKind; closing without the button leaves DialogKind as it was.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/b_FormDressing.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace tme {

class PictureBox;
struct PalEnt;

// The description of a thread of a pen: its strands (text 5013), maker name,
// number and name.
std::string DupThreadText(const PalEnt& pen, int thread);

class UI_ChooseDup : public ModalForm {
    Q_OBJECT
public:
    UI_ChooseDup();
    std::vector<QRadioButton*> Opt;
    std::vector<std::array<PictureBox*, 4>> Col;
    std::vector<std::array<QLabel*, 4>> Dsc;
    QPushButton* Btn = nullptr;

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;

private:
    int16_t before_ = 0;
};

// Shows the dialog for DupList and returns the chosen pen.
int16_t DupChoiceShow();

} // namespace tme
