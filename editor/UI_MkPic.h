#pragma once
// The dialog "Picture": makes a picture file of the current pattern window:
// a static picture of the view, an animated GIF of the view (colour steps
// for machine embroidery, sparkles for beads), or a picture of the whole
// pattern at a chosen size. The file goes into the export folder (setting
// FolderPT) under the pattern's title; "..." chooses another folder and name.
#include <array>
#include <cstdint>
#include <string>

#include "core/b_FormDressing.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tme {

class UI_MkPic : public ModalForm {
    Q_OBJECT
public:
    UI_MkPic();

    std::array<QRadioButton*, 3> Typ{};
    std::array<QComboBox*, 4> Fmt{};
    QCheckBox* Opt = nullptr;
    std::array<QLabel*, 2> Lbl{};
    QLineEdit* Txt = nullptr;
    std::array<QPushButton*, 3> Btn{};

    std::string BaseName;
    bool Embroidery = false;   // the pattern has machine stitches (colour steps)

    // The kind chosen (0 view, 1 animation, 2 whole pattern).
    int16_t Kind() const;
    // The destination as it will be written: folder, base name, extension.
    std::string DestinationPath() const;
    void TypClick(int16_t index);
    void FmtChange(int16_t index);
    // "...": takes a chosen file (its filter index from 1) as a save dialog
    // answers.
    void FileChosen(const std::string& path, int32_t filterIndex);
    // Shows the destination path.
    void PathShow();

    // After Run: -1 "Create", 0 "Cancel" or closed.
    int Choice = 0;

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BrowseClick();
};

// Tools > Picture creation tool: the dialog over the current pattern window,
// then the picture it asks for. Reports a picture that cannot be made.
void PictureExportCommand();

// Makes the picture the closed dialog asks for (the dialog's kind and
// choices); false with PictureExportFailure when it could not be written.
bool PictureExportCreate(const UI_MkPic& form);

} // namespace tme
