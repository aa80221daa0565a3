#pragma once
// The dialog "Create PDF sheet": paper size, one of nine colour styles (with
// a preview of the chosen style), coloured or black-and-white chart pages,
// the list of all buttons and charms, and whether the finished document is
// opened. The choices live in the settings (MkPdfSiz, MkPdfSty, MkPdfOpt) and
// are written only by Accept. The choosing itself is PdfDialogChoices, plain
// logic the form drives.
#include <array>
#include <cstdint>
#include <vector>

#include <QRect>

#include "core/b_FormDressing.h"
#include "core/c_Config.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace tme {

class ShapeFrame;

// The stored choices under the names the sheet uses.
inline int16_t& PdfPaperIndex = CfgMkPdfSiz;
inline int16_t& PdfStyle = CfgMkPdfSty;
inline int16_t& PdfOptions = CfgMkPdfOpt;
inline int16_t& EmbSavePdf = CfgEmbSvPDF;

// The dialog's choices while it is open.
struct PdfDialogChoices {
    int16_t Paper = 0;        // 0..3
    int16_t Style = 0;        // 0..8
    bool Coloured = false;    // "Coloured" rather than "Black and white"
    bool AllCharms = false;   // "List all buttons and charms"
    bool OpenDocument = false;
    bool PlainPattern = true; // false for embroidery and quilting: the first three are greyed

    // From the stored values (paper and style kept in range).
    static PdfDialogChoices FromStored(bool plainPattern);
    // The option bits Accept stores.
    int16_t OptionBits() const;
    // Writes paper, style and options back (Accept).
    void Store() const;

    // Swatch i (0..8) in twips within the dialog, the ring around the chosen
    // one and the preview strip's left edge inside its frame.
    static QRect SwatchRect(int16_t i);
    QRect RingRect() const;
    int32_t PreviewLeft() const { return -3000 * Style; }
};

// The form. Accept and Cancel close it; DialogKind is -1 after Accept, 0
// after Cancel or a close request.
class UI_Pdf : public ModalForm {
    Q_OBJECT
public:
    explicit UI_Pdf(bool plainPattern);
    PdfDialogChoices Choices;

    std::array<QPushButton*, 9> Col{};
    std::array<QRadioButton*, 2> Smb{};
    std::array<QRadioButton*, 4> Siz{};
    std::array<QCheckBox*, 2> Opt{};
    std::array<QPushButton*, 2> Btn{};
    QLabel* Prv = nullptr;
    // The two rings around the chosen swatch: the outer one pulses from red
    // to blue, the inner one's dots march (Tim, every 250 ms).
    std::array<ShapeFrame*, 2> Csr{};
    QTimer* Tim = nullptr;

    void ChooseStyle(int16_t i);
    // One tick of the rings.
    void RingsTick();

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The File menu's "Create PDF sheet..." command: shows the dialog and, after
// Accept, saves the sheet (PdfSave: asks for the file name and writes).
void PdfSheetCommand(bool plainPattern);

} // namespace tme
