#pragma once
// The quilting editor's place in the pattern window: the panel of its
// controls (Qedit) that replaces the right-hand column while the editor is
// open, the links through which the window hands the editor its view and its
// input, and the click handlers of the editor's pop-up menus.
#include <array>
#include <cstdint>
#include <map>

#include <QPointer>

#include "platform/PictureBox.h"

class QCheckBox;
class QImage;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace tme {

class UI_Editor;
class c_Qeditor;

class UI_QltPanel : public PictureBox {
    Q_OBJECT
public:
    explicit UI_QltPanel(UI_Editor* form, int16_t slot);

    std::array<QRadioButton*, 11> Qcm{};
    std::map<int, QCheckBox*> Qco;
    QComboBox* Qcg = nullptr;
    QComboBox* Qcs = nullptr;
    QComboBox* Qcl = nullptr;
    QPushButton* QedImode = nullptr;
    QPushButton* Qedmore = nullptr;
    QPushButton* QedOK = nullptr;
    int16_t QeditHover = 0;
    int16_t WinSlot = 0;

    // Fills every control from the editor (the editor open).
    void Fill(c_Qeditor& e);
    // The timer's refresh from the window's published editor state.
    void Refresh();
    // The click map of the panel picture: the target under a pixel.
    int16_t HoverAt(int x, int y) const;
    void PanelMove(int16_t button, int16_t shift, float x, float y);
    void PanelClick();
    void QcmClick(int index);
    void QcoClick(int index);
    void QedOKClick();
};

// The text id of the tooltip of a click-map target (QeditHover: 10..27 a
// check box, -1..-11 an option button); 0 none.
int16_t QltTargetTip(int16_t target);

// The pictures of the panel's two menu buttons, 16 x 16 pixels: kind 0 the
// insert modes, 1 the further commands; a disabled button is drawn grey.
QImage QltButtonPicture(int kind, bool enabled);

// The panel of a window (created on first use; nullptr without a window).
UI_QltPanel* QltPanelOf(int16_t slot, bool create);
// Switches the window between its normal column and the quilting panel.
void QltControlsSync(int16_t slot, int16_t mode);
void QltControlsRefresh(int16_t slot);
// The click handlers of m_QedInsOp and m_QedMoreOp*.
void QltMenuClick(const std::string& menu, int16_t index);
// Sets the links of the editor into the pattern window.
void QltInstallEditorLinks();
// Sends event to the quilting editor of a window (-1: the tool changed, -2:
// leave the editor).
void QltEditorEvent(int16_t window, int16_t event);
// The window's input for its quilting editor (nothing without one): code -2
// leave the editor, -1 undo, 0 a key (button = the key), 1 a move, 3 a
// release.
void QltEditorInput(int16_t slot, int16_t code, int16_t button, int16_t shift, float x, float y);
// The click handlers of the editor's pop-up menus (with the others of the
// menu bar, whenever the menus are built).
void QltMenusHandlersInstall();

} // namespace tme
