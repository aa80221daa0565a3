#pragma once
// The palette editor: new colours for the entries of one maker's list (the
// list of the setting PalDeflt). It works on the user's copy of the list in
// the user Palettes folder, made from the program's (factory) copy when
// missing; Accept writes the colours into the user's copy (the factory
// layout, only the colour fields differ) with its version marker, or deletes
// the copy and its markers when nothing differs from the factory colours.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/b_FormDressing.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace tme {

class PictureBox;

// The swatch kind of all rows, read by the swatch painter.
inline uint8_t EditorRowKind = 0;
// The file type last chosen in the import dialog (1..3).
inline int16_t PalImportType = 1;

// One row of the editor: the entry's number and name, its factory colour,
// the byte position of its colour field and its current colour.
struct EditorRow {
    std::string Number;
    std::string Name;
    int32_t Factory = 0;
    int64_t Position = 0;
    int32_t Colour = 0;
};
struct EditorList {
    std::string Title;
    std::vector<EditorRow> Rows;  // in number order
    uint8_t SwatchKind = 0;
};
// The rows of a list: the factory copy's entries with the user copy's
// colours (by entry, when the copy has the factory's entries). False when
// the factory copy cannot be read.
bool EditorListRead(const std::string& factory, const std::string& user, EditorList& out);
// Writes the rows' colours into the user copy (the factory bytes with the
// colour fields replaced, written safely) and its marker, or, when no row
// differs, deletes the copy and its markers. True when the copy changed.
bool EditorListSave(const std::string& factory, const std::string& user, const EditorList& list);
// A row's text: number, " *" when it differs, tab, name.
std::string EditorRowText(const EditorRow& row);

class UI_EdtPal : public ModalForm {
    Q_OBJECT
public:
    UI_EdtPal();
    ~UI_EdtPal() override;
    static inline UI_EdtPal* Instance = nullptr;

    std::string Factory, User;
    EditorList List;
    int16_t R = 0, G = 0, B = 0;
    float H = 0, S = 0, L = 0;
    bool NoColour = false;

    PictureBox* Prv = nullptr;
    QListWidget* Pal = nullptr;
    std::array<PictureBox*, 6> cClr{};
    std::array<QLineEdit*, 3> cTxt{};
    std::array<QScrollBar*, 6> cSld{};
    std::array<QLabel*, 3> Lbl{};
    std::array<QPushButton*, 4> cBtn{};
    QCheckBox* Opt = nullptr;
    QLabel* Opl = nullptr;

    void LoadList();
    void RowClick();
    void Refresh();
    void MarkRow(int32_t row);
    void TextChange(int16_t index);
    void SliderChange(int16_t index);
    void Revert();
    void ResetAll();
    void ImportClick();
    // Takes the colours of an outside palette file (after its question).
    bool ImportFrom(const std::string& path, int16_t fileType);

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The available-palette menu's "Edit palette": the editor for the list of
// PalDeflt; DialogKind -1 afterwards when the pattern is to be standardised.
void PaletteEditorShow();

} // namespace tme
