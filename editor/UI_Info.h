#pragma once
// The information dialog: the nine information texts of the pattern of the
// current pattern window, its cover option "Use notes" and its logo
// ("My logo") in pattern mode; the seven default texts of new patterns and
// the user's default logo in default mode.
//
// The caller sets DialogKind (0 default mode, else the object-table index of
// the window's pattern), shows the dialog modally and reads DialogKind back:
// -1 accepted, 0 cancelled or closed. In pattern mode the texts are edited in
// the live pattern: the caller makes the window's pattern current before and
// copies it back after an Accept (InfoDialogForWindow does both). The texts
// are stored only by Accept; the two check boxes act the moment they are
// clicked, and Cancel does not undo them.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>

#include "core/b_FormDressing.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;

namespace tme {

class PictureBox;

// ---------------------------------------------------------------------------
// Plain logic of the dialog

// The fabric-count lines of the add-on menu for a pattern family (0 cross
// stitch: counts 8..18, 2 knitting: 3..7, 3 latch hook: 1..5, any other:
// none) and a pattern of w x h cells, in menu order.
std::vector<std::string> InfoCountLines(int16_t family, int16_t w, int16_t h);
// The caption of one fabric-count line for count n.
std::string InfoCountLine(int16_t n, int16_t w, int16_t h);

// The notes after choosing an add-on item with that caption: the part before
// the first " | " is appended, on a new line unless the notes are empty or
// the item is item 1 (the copyright sign).
std::string InfoNotesAppend(const std::string& notes, const std::string& caption, int16_t item);

// The cover flags after "Use notes" was set to checked: bit 16 from the box,
// the other bits of the low byte kept, nothing above the low byte.
int16_t InfoCoverFlags(int16_t coverFlags, bool checked);

// The file of logo picture n: FolderTemp/MyLogo<n>.bmp.
std::string InfoLogoFile(int32_t n);

// Where the logo preview window goes (screen pixels): beside the dialog's
// frame on the right, on the left when the screen has no room on the right,
// at `top` kept on the screen (an invalid screen rectangle keeps it as is).
QPoint InfoPreviewPlace(const QRect& dialog, const QSize& preview, int top, const QRect& screen);

// The shared value the cover option is copied into while the dialog is open.
inline int16_t CoverFlags = 0;

// The chosen logo file of the "My logo" box: tests and other callers may put
// their own chooser in place of the open dialog (the path, "" cancelled).
// Unset: the open-file dialog.
inline std::function<std::string()> InfoLogoChooser;

// ---------------------------------------------------------------------------
// The form

class UI_Info : public ModalForm {
    Q_OBJECT
public:
    UI_Info();

    // Mode: 0 default mode, 1 pattern mode.
    int16_t Mode = 0;
    // The height (twips of the client area) the dialog cannot go below.
    float MinimumHeight = 0.0f;
    int16_t LogoPresent = 0;
    int16_t UseNotes = 0;
    int16_t Placed = 0;

    QLabel* Image1 = nullptr;
    std::array<QLabel*, 10> Lbl{};
    // Txt(0..5, 8) are one-line boxes, Txt(6) Notes and Txt(7) Cover page
    // text several-line boxes; BoxText / SetBoxText read and write any.
    std::array<QWidget*, 9> Txt{};
    std::array<QCheckBox*, 2> Opt{};
    std::array<QPushButton*, 5> Btn{};
    std::array<PictureBox*, 2> Prv{};
    QMenu* m_Addon = nullptr;
    std::map<int16_t, QAction*> m_AddonOp;

    std::string BoxText(int i) const;
    void SetBoxText(int i, const std::string& text);

    // Handlers.
    void BtnClick(int16_t index);
    void AddonClick(int16_t index);
    void UseNotesClick();
    void MyLogoClick();
    void LogoPreview();
    void LayoutControls();

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddonBuild();
    void AddonItem(int16_t index, const std::string& caption);
};

// Shows the dialog in the mode of kind (0 default mode, else pattern mode
// with that object index) and returns DialogKind (-1 accepted, 0 not).
int16_t InfoDialogShow(int16_t kind);

// The information button of a pattern window: the window's pattern becomes
// current, the dialog opens in pattern mode, and after an Accept the live
// pattern goes back into the object, the view is redrawn and the caption is
// refreshed (flag 0x10). Returns DialogKind. A slot without a window or
// pattern is an error (ErrSubscript).
int16_t InfoDialogForWindow(int16_t slot);

} // namespace tme
