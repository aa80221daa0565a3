#pragma once
// The settings of the conversion to embroidery: cross shape (with a preview)
// and size, machine passes per stitch kind or from the pens, hidden back
// stitches, beads, the colour order and the curve segment length. Every
// change goes straight into the conversion settings (embroidery/
// b_EmbConvert.h); DialogKind says Accept (true) or Cancel (false).
#include <array>

#include "core/b_FormDressing.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace tme {

class UI_EmbSet : public ModalForm {
    Q_OBJECT
public:
    enum : int { kCancel = 0, kAccept = 1 };

    UI_EmbSet();

    std::array<QLabel*, 8> Lbl{};
    QListWidget* cShp = nullptr;
    QLabel* cPrv = nullptr;
    QListWidget* cSiz = nullptr;
    std::array<QComboBox*, 3> cStrd{};
    QComboBox* cCbs = nullptr;
    QComboBox* cSrt = nullptr;
    std::array<QCheckBox*, 3> Opt{};
    std::array<QLabel*, 3> Opl{};
    std::array<QPushButton*, 2> cBtn{};

    // The handlers of the controls.
    void ShapeChosen(int row);
    void SizeChosen(int row);
    void OptionClicked(int i);

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PreviewDraw();
    bool loading_ = true;
};

// Shows the dialog; true when the user accepted.
bool EmbSettingsAsk();

} // namespace tme
