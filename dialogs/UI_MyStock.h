#pragma once
// The thread stock dialog: the whole stock grouped by maker, with the "I
// have" choice, a quantity with its unit and a remark per thread; edits go
// into the stock in memory at once and into the stock file when the dialog
// closes ("All right", Escape and the close box alike), and the list can be
// exported as a comma-, semicolon- or tab-separated file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/b_FormDressing.h"
#include "pattern/b_ThreadStock.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace tme {

class PictureBox;

// The swatch kind of each row of the stock list, read by the swatch painter.
inline std::vector<uint8_t> StockRowKind;

// A row of the stock list: its text, item data (a colour, -2 a blank row,
// -3 a maker row) and the stock index of its thread (0 for other rows).
struct StockRow {
    std::string Text;
    int32_t ItemData = -2;
    int16_t Stock = 0;
    uint8_t Kind = 0;
};
// The rows of the stock in stock order: per maker a blank row, the maker row
// and a blank row, then its threads; one blank row at the end.
std::vector<StockRow> StockRowsBuild();
// The maker row of a code: " DMC - DMC" (the maker's name from the table of
// makers, "???" when the code is not there).
std::string StockMakerRow(const std::string& code);
// The text of an entry row: number, tab, name and, for a state, tab, "» ",
// the state's text, the quantity and the unit.
std::string StockEntryRowText(const StockEntry& e);
// The export of the rows (the header line first), each line ended by CR LF;
// separator "" is a tab.
std::string StockExportText(const std::vector<StockRow>& rows, const std::string& separator);

class UI_MyStock : public ModalForm {
    Q_OBJECT
public:
    UI_MyStock();
    ~UI_MyStock() override;
    static inline UI_MyStock* Instance = nullptr;

    int16_t SelStock = 0;
    uint8_t EditState = 0;
    float EditQuantity = 0.0f;
    uint8_t EditUnit = 0;
    std::string EditRemark;
    int16_t FocusBox = -1;
    std::vector<int16_t> RowStock;

    QListWidget* cCol = nullptr;
    PictureBox* cPrv = nullptr;
    QComboBox* cAdj = nullptr;
    QComboBox* cUnt = nullptr;
    std::array<QLineEdit*, 2> cTxt{};
    std::array<QLabel*, 6> eLgd{};
    std::array<QPushButton*, 2> cBtn{};
    QTimer* cTim = nullptr;

    void RowSelect();
    void ControlsEnable();
    void AdjChoose();
    void UnitChoose();
    void BoxCommit(int16_t index);
    void EntryApply();
    void ExportClick();
    // Writes the export to a chosen target (the button asks for it first).
    bool ExportTo(const std::string& path, const std::string& separator);

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowEdited();
    int32_t loadWidth_ = 0;
};

// Opens the stock dialog: the stock is sorted first and saved when the
// dialog closes. A damaged stock file is said and the dialog does not open.
void StockDialogShow();

} // namespace tme
