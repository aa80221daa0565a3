#pragma once
// The show-palettes dialog: every thread list of the program's Palettes
// folder with a check box (checked: offered by the main window). "All right"
// writes a hide marker (FolderUserPalettes/<file>.hid) for every unchecked
// list and deletes the marker of every checked one; the two marking buttons
// check or uncheck the lists that pass the kind and name filters.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/b_FormDressing.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace tme {

// Whether a list file passes a row of the kind filter (0..11) and of the
// name filter (0..2).
bool ShownListPassesKind(int16_t kindRow, int16_t listKind, int16_t bits);
bool ShownListPassesName(int16_t styleRow, const std::string& fileName);

class UI_ShwPal : public ModalForm {
    Q_OBJECT
public:
    UI_ShwPal();
    std::vector<std::string> ListFiles;  // by item data - 1
    QListWidget* Pal = nullptr;
    QListWidget* Typ = nullptr;
    QListWidget* Sty = nullptr;
    std::array<QPushButton*, 3> Btn{};
    QLabel* Lgd = nullptr;

    // "All right": true when at least one list stays shown (the dialog
    // closes); with none checked the markers are written and it stays open.
    bool AllRight();
    void Mark(bool check);

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
};

// The available-palette menu's "Show palettes".
void ShowPalettesDialogShow();

} // namespace tme
