#pragma once
// The repeat dialog of the selected floating object: how many further copies
// stand to its right and below it, the gap (or overlap) between copies, and
// whether every second copy is mirrored. Reads the object's repeat settings
// through the current window's document (ClassGetRepeat) when it loads;
// leaves DialogValues 0..4 (horizontal repeats, horizontal offset, vertical
// repeats, vertical offset, style) and DialogKind (-1 accepted, 0 not) when
// it closes. ObjectRepeatRun opens it and, when accepted, repeats the object
// as one undoable step.
#include <array>
#include <cstdint>
#include <string>

#include "core/b_FormDressing.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace tme {

class PictureBox;
class ShapeFrame;
class c_Object;

// The text of a list entry: " n" for n from 0, "-n" below, "+n" for offsets
// from 1 when plus is set.
std::string RepeatEntryText(int32_t n, bool plus);
// The style after a click on option `option` (0..3, clamped) of the
// horizontal strip (vertical false) or the vertical strip.
int16_t RepeatStyleClick(int16_t style, bool vertical, int32_t option);

class UI_ObjRep : public ModalForm {
    Q_OBJECT
public:
    enum : int { kCancel = 0, kAccept = 1 };
    UI_ObjRep();

    std::array<QLabel*, 4> Lgd{};
    std::array<QComboBox*, 4> Cnt{};
    std::array<PictureBox*, 2> Sty{};
    std::array<ShapeFrame*, 4> Csr{};
    QTimer* Tim = nullptr;
    std::array<QPushButton*, 2> Btn{};
    int16_t RepeatStyle = 0;

    // Handlers, as the events call them.
    void CntClick(int index);
    void StyMouseDown(int index, float x, float y);
    void TimTick();
    // The numeric value of the selected entry of a list (0 none).
    int32_t CntValue(int index) const;

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;

private:
    void DrawOptions();
    bool filling_ = false;
};

// The object menu's "Repeats..." item on the current window: the dialog,
// then, when accepted, the repeat of the object being edited with undo
// (kind 22), its new size in its object-table record and a redraw. False
// when nothing was changed.
bool ObjectRepeatRun();

// The repeat of the object being edited in `document` with the values of
// DialogValues (command 150 of the pattern object). False, with a message,
// when the object cannot hold the layout.
bool ObjectRepeatApply(c_Object& document);

} // namespace tme
