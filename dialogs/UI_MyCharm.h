#pragma once
// The picture charm designer: a picture (a file, the clipboard or the
// default picture) flipped, turned, reduced at a chosen resolution and
// retouched with eleven tools on its preview, made at every change into the
// current window's charm being placed; " + " exports it as a one-entry charm
// library beside a copy of its picture in the advanced-user folder.
#include <array>
#include <cstdint>
#include <string>

#include <QImage>

#include "core/b_FormDressing.h"
#include "dialogs/b_CharmBuild.h"
#include "platform/Color.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace tme {

class PictureBox;

class UI_MyCharm : public ModalForm {
    Q_OBJECT
public:
    enum : int { kCancel = 0, kAccept = 1 };
    UI_MyCharm();

    QWidget* Bdr = nullptr;
    // 0 the preview, 1 the loupe, 2 the thumbnail, 3 and 4 the vertical and
    // horizontal guide lines.
    std::array<PictureBox*, 5> Prv{};
    QScrollBar* Sldh = nullptr;
    QScrollBar* Sldv = nullptr;
    PictureBox* sPal = nullptr;
    QComboBox* Dpi = nullptr;
    QScrollBar* Dps = nullptr;
    QComboBox* Ang = nullptr;
    std::array<QRadioButton*, 3> Zo{};
    std::array<QPushButton*, 10> Btn{};
    std::array<QLabel*, 2> Lbl{};
    QPushButton* Adv = nullptr;

    std::string LibraryText, LibraryPictureName, ObjectName, ShapeText;
    int16_t CharmNumber = 0;
    int16_t PictureOp = 0;
    Color PickedColor{0};
    int16_t ToolIndex = 5;
    std::string SavedPictureFile;
    bool ControlEventsOff = false;
    std::string LastError;   // why the last build made nothing ("" none)

    // Rebuilds the charm from CharmPictureFile; false when the picture could
    // not be read (nothing changed then).
    bool CharmPictureBuild();
    void ToolStripDraw();
    void ToolStripMouseDown(float x, float y);   // twips on the strip
    // A press with the current tool on the preview at pixel (x, y).
    void PreviewMouseDown(int x, int y);
    // The pointer over the preview at (x, y) twips: the loupe (tools 0..6)
    // or the guide line of the tool (7, 8 vertical; 9, 10 horizontal)
    // follows it.
    void PreviewMouseMove(float x, float y);
    // Hides the loupe and both guide lines.
    void LoupeHide();
    // A picture file chosen: false (and a message) when it cannot be read.
    bool PictureChosen(const std::string& path);
    void ClipboardTake();
    void OperationClick(int16_t op);
    void DpiClick(int index);
    void DpsChange(int value);
    void ZoClick(int16_t k);
    // The export: true when both files were written.
    bool Export();
    QImage PreviewImage() const;

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The designer shown from the charm menu: true when it was confirmed (the
// current window then places the charm with tool 11; a cancel puts a window
// on tool 11 back on tool 0).
bool PictureCharmDesignerRun();

} // namespace tme
