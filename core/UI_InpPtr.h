#pragma once
// The small button bar behind InputPointer (core/UI_Input.h): Cancel, Accept
// and two arrow buttons (previous, next), shown at a given place with the
// mouse pointer on one of its buttons. Reads DialogKind and DialogValues[0..3]
// when it loads; leaves the chosen button's number in DialogKind.
#include <array>

#include "core/b_FormDressing.h"

class QPushButton;

namespace tme {

class UI_InpPtr : public ModalForm {
    Q_OBJECT
public:
    UI_InpPtr();

    std::array<QPushButton*, 4> Btn{};

    // Closing the bar without a button is Cancel.
    int CancelChoice() const override { return 0; }

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();
};

} // namespace tme
