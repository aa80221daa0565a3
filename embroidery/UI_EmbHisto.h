#pragma once
// The stitch-length histogram of a machine design: for all pens or one, the
// bars drawn by the pattern object, a summary (stitches, other records,
// average and total length) with the list of lengths, and a readout of the
// bar under the mouse.
#include "core/b_FormDressing.h"

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tme {

class c_Object;
class PictureBox;

class UI_EmbHisto : public ModalForm {
    Q_OBJECT
public:
    explicit UI_EmbHisto(c_Object& object);

    QComboBox* Pen = nullptr;
    PictureBox* Col = nullptr;
    PictureBox* Prv = nullptr;
    QFrame* Sld = nullptr;
    QLabel* Lbl = nullptr;
    QPlainTextEdit* Res = nullptr;
    QPushButton* Btn = nullptr;

    // The pen of the row chosen: its bars and summary.
    void PenChosen(int row);
    // The readout of the bar at x pixels over the histogram.
    void PreviewMouseAt(int x);

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    c_Object& object_;
    bool loading_ = true;
};

// Shows the histogram of the object's design.
void EmbHistoShow(c_Object& object);

} // namespace tme
