#pragma once
// The thread usage dialog: for every pen of the current pattern, and every
// thread of a blend, the stitches of each kind and the length of thread the
// pattern needs, closed by a totals row; pointing at a swatch tells what the
// thread stock holds. The list can be copied or exported.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/b_FormDressing.h"

class QListWidget;
class QPushButton;

namespace tme {

class PictureBox;
class c_Object;

// Per list row: the swatch kind and the stock index of its thread, read by
// the swatch painter.
inline std::vector<uint8_t> UsageRowKind;
inline std::vector<int16_t> UsageRowStock;

struct UsageRow {
    std::array<std::string, 10> Cells;
    int32_t ItemData = -2;  // the thread's colour, -2 no swatch
    uint8_t Kind = 0;
    int16_t Stock = 0;
    std::string LatchSuffix;
};
// The rows of the object's usage (header, separator, one row per thread of
// each pen in palette order, totals) for pattern kind k (ClassIsTyp -1).
std::vector<UsageRow> UsageRowsBuild(c_Object& object, int16_t kind);
// A row's text in the layout of the kind.
std::string UsageRowText(const UsageRow& row, int16_t kind);
// The export text of the list's row texts: the separator row left out, the
// thread and name quoted, the length padded to the unit's decimals, tabs
// replaced by the separator ("" keeps the tabs).
std::string UsageExportText(const std::vector<std::string>& rows, const std::string& separator, int16_t units);
// The stock tooltip of a stock index (empty for 0).
std::string UsageStockTip(int16_t stock);

class UI_Usage : public ModalForm {
    Q_OBJECT
public:
    UI_Usage();
    ~UI_Usage() override;
    static inline UI_Usage* Instance = nullptr;

    int16_t Kind = 0;
    float MinimumWidth = 0.0f;
    QListWidget* Pal = nullptr;
    PictureBox* Prv = nullptr;
    std::array<QPushButton*, 3> Btn{};

    void CopyClick();
    void ExportClick();
    bool ExportTo(const std::string& path, const std::string& separator);
    void PrvMove(float y);

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    void resizeEvent(QResizeEvent* event) override;
};

// Palette menu "Floss usage...": the dialog for the current window's
// pattern.
void UsageDialogShow();

} // namespace tme
