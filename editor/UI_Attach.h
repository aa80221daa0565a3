#pragma once
// The attachments dialog: the files attached to the pattern of the current
// pattern window, with Add, Remove and Open. The pattern object keeps the
// attachments (ClassContentAttach); the dialog only drives it. Adding and
// removing act on the pattern object at once and raise the window's flag
// 0x80 (changed since saved); the pattern file changes when it is saved.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/b_FormDressing.h"

class QListWidget;
class QPushButton;

namespace tme {

class c_Object;

// The chooser of the file to attach: the path ("" cancelled), with the
// folder and filter index the choice was made in. Tests and other callers
// may put their own in place of the open dialog. Unset: the open-file
// dialog.
struct AttachChoice {
    std::string Path;
    std::string Folder;
    int16_t FilterIndex = 1;
};
inline std::function<AttachChoice(const std::string& folder, int16_t filterIndex)> AttachFileChooser;

class UI_Attach : public ModalForm {
    Q_OBJECT
public:
    UI_Attach();

    // The pattern of the current window, taken at load.
    std::shared_ptr<c_Object> Pattern;
    std::string LastFolder;
    int16_t LastFilterIndex = 1;

    QListWidget* Fil = nullptr;
    std::array<QPushButton*, 4> cBtn{};

    // Refills the list from the pattern and sets the buttons.
    void AttachListFill();
    void BtnClick(int16_t index);
    // The attachment number (item data) of the selected line, 0 none.
    int16_t SelectedAttachment() const;

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
};

// Shows the dialog for the current window (the window's attachment button
// and the File menu's Attach command). Without a current pattern window
// nothing is shown and false is returned.
bool AttachDialogShow();

} // namespace tme
