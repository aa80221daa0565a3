#pragma once
// The palette order dialog: the pens of the current pattern in the user
// order, rows dragged up and down one exchange at a time; its button stores
// the order in the pattern, sorts the palette and redraws. Opening it makes
// the user order the palette order.
#include <cstdint>
#include <string>
#include <vector>

#include "core/b_FormDressing.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace tme {

class PictureBox;

// The swatch kind of each row, read by the swatch painter.
inline std::vector<uint8_t> OrderRowKind;

class UI_SrtPal : public ModalForm {
    Q_OBJECT
public:
    UI_SrtPal();
    ~UI_SrtPal() override;
    static inline UI_SrtPal* Instance = nullptr;

    int16_t DragRow = -1;
    QLabel* Lbl = nullptr;
    PictureBox* Prv = nullptr;
    QListWidget* Pal = nullptr;
    QPushButton* Btn = nullptr;

    // A press (or a move with the button held) at y twips below the list's
    // top; Release ends the drag.
    void Press(double yTw);
    void Release();

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

void PaletteOrderDialogShow();

} // namespace tme
