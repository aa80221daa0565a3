#pragma once
// The size dialog behind InputSize (core/UI_Input.h): two number fields for a
// width and a height with their limits, a "keep aspect ratio" check box, and
// Cancel / Accept. Reads DialogInts[0..3] when it loads; writes DialogKind and
// DialogInts[0..1] when it closes.
#include <array>

#include "core/UI_Input.h"
#include "core/b_FormDressing.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tme {

class UI_InpSiz : public ModalForm {
    Q_OBJECT
public:
    // Choices of the closing path.
    enum : int { kCancel = 0, kAccept = 1 };

    UI_InpSiz();

    QCheckBox* Kar = nullptr;
    std::array<QLineEdit*, 2> Txt{};
    std::array<QLabel*, 2> Lbl{};
    std::array<QPushButton*, 2> Btn{};
    QLabel* Image1 = nullptr;

    // The limits and ratios of the two fields.
    const SizeFields& Fields() const { return fields_; }

    // The change handler of field i (runs from the text boxes' changes).
    void TxtChange(int i);

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SizeFields fields_;
};

} // namespace tme
