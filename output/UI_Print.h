#pragma once
// The print dialog: printer, paper size and margin, scale or pages across and
// down, which chart pages, and what else goes into the print-out (colour key,
// information and notes, cover page, rulers, charms, mirror printing, duplex,
// knitting cards), with a map of how the chart falls on the pages.
//
// The arithmetic of the page map, the margin rules and the option word are
// plain functions beside the form, so that tests drive them without a window.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

#include "core/b_FormDressing.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace tme {

class c_Object;

// --- Margins ---------------------------------------------------------------
// A rule of "Margins.txt": printer names matching the pattern (upper case,
// wildcards as Like) cannot print margin entries below Minimum (0..6).
struct MarginRule {
    std::string Pattern;
    int16_t Minimum = 0;
};
// Reads the rules of the file (no file: none). Comment lines start with ";";
// lines without a comma are skipped; a minimum outside 0..6 is clamped.
std::vector<MarginRule> MarginsFileLoad(const std::string& path);
// The smallest margin entry for the printer (0 when no rule matches); found
// tells whether a rule matched (the first matching rule wins).
int16_t MarginMinimum(const std::vector<MarginRule>& rules, const std::string& printerName, bool& found);
// The text of margin entry 0..6 (text 5008 with inches and centimetres).
std::string MarginEntryText(int16_t entry);

// --- Page map ----------------------------------------------------------------
struct PageMapInput {
    int32_t Width = 1, Height = 1;        // pattern, cells
    int32_t FabricX = 14, FabricY = 14;
    bool Millimetres = false;             // a machine-embroidery pattern
    float PaperW = 11906, PaperH = 16838; // twips
    float KeyText = 0;                    // printer width of "XXX XXXXX" in Arial 8 (0: no key column)
    bool Rulers = false;
    int16_t Scale = 0;                    // PrintScl
    int16_t ScaleEntry = 0;               // entry chosen in the scale list
    int32_t Across = 1, Down = 1;
    int32_t MaxAcross = 1, MaxDown = 1;   // entries of the pages lists
    bool Mirror = false;
    bool CardsLandscape = false;          // knitting cards ticked on paper the cards turn
    int16_t Units = 0;                    // DspUnits
    float Margin = 1440;
    float ThumbW = 3000, ThumbH = 3000;   // the thumbnail, twips
    float Tpp = 15;                       // screen twips per pixel
};
struct PageMapResult {
    int32_t Across = 1, Down = 1;
    std::string PerPageW, PerPageH;       // Lbl(7), Lbl(8)
    std::string StitchSize;               // Lbl(10)
    std::string ScaleEntry0;              // entry 0 of the scale list
    bool Landscape = false;
    float W = 0, H = 0;                   // one page in the map, twips
    float PW = 0, PH = 0;
    float UsableW = 0, UsableH = 0, BandW = 0, BandH = 0;
    float CutW = 0, CutH = 0, Zoom = 0, DrawW = 0, DrawH = 0;
    int32_t MirrorPct = 100;
};
PageMapResult PageMapCompute(const PageMapInput& in);
// The map picture: sheets with their share of the thumbnail, hatched when not
// chosen, framed in dark red and numbered (the mirror print: its percentage).
QImage PageMapDraw(const QImage& thumbnail, const PageMapResult& map, const std::string& pageList, bool mirror,
                   float tpp);

// --- The dialog -------------------------------------------------------------
class UI_Print : public ModalForm {
    Q_OBJECT
public:
    explicit UI_Print(int16_t window);

    QComboBox *Dev = nullptr, *Qua = nullptr, *Mrg = nullptr, *Scl = nullptr, *Pgh = nullptr, *Pgv = nullptr;
    std::array<QComboBox*, 5> Opm{};
    std::array<QCheckBox*, 12> Opt{};
    std::array<QLabel*, 12> Opl{};
    std::array<QLabel*, 13> Lbl{};
    std::array<QPushButton*, 2> Btn{};
    QLabel* Map = nullptr;       // the page map (Lst(1))
    QFrame* MrgBox = nullptr;
    QLabel* Wrn = nullptr;       // the warning icon of the margin check
    QLabel* Image1 = nullptr;    // the skin's picture of the dialog
    QFrame* Frame1 = nullptr;
    QTimer* Tim = nullptr;

    // What the map shows now.
    PageMapResult MapNow;
    QImage Thumbnail;
    std::vector<MarginRule> MarginRules;

    // The handlers (the controls' signals call them; tests too).
    void DevClick();
    void QuaClick();
    void MrgClick();
    void SclClick();
    void PagesClick();
    void OptClick(int i);
    void OplClick(int i);
    void OpmClick(int i);
    void MapMouseDown(float x, float y);
    void OptionListsFill();
    void PageMapUpdate();
    int16_t MarginCheck();
    // The option word of the choices.
    int32_t OptionWord() const;

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaperListFill();
    void Thumb();
    int16_t window_ = 0;
    bool active_ = false;
    bool updating_ = false;
    bool mapBusy_ = false;
    bool cards_ = false;   // the pattern can be printed as knitting cards
    void CardLabelUpdate();
};

// The File menu's print services.
// True when a printer can be used: the installed printers, or the PDF printer
// when none is installed (PrinterList then holds it alone).
bool PrintPrintersFind();
// The print dialog for the current window; true when the user chose Print:
// DialogValues 0..3 hold pages across, pages down, the option word and the
// card-only flag, PrintPageList the chosen chart pages, and the printer
// object is set up (for the PDF printer, its file chosen).
bool PrintDialogShow();
// Asks for the file the PDF printer writes ("" cancels). Unset: the save
// dialog of the program.
inline std::function<std::string(const std::string& suggested)> PrintPdfTargetLink;

} // namespace tme
