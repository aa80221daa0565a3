#pragma once
// The in-between colours dialog: the threads whose colours lie between two
// pens of the current pattern (the window's current pen A and the pen it was
// dropped on, B). With a palette list for A's maker the candidates are the
// list entries nearest to 17 mixes of A and B; without one, the mixes
// themselves. Candidates the palette already holds are marked "* " and
// cannot be added.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/b_FormDressing.h"
#include "pattern/b_PatternDefinition.h"

class QListWidget;
class QPushButton;

namespace tme {

class PictureBox;

inline std::vector<uint8_t> InBetweenRowKind;

struct InBetweenRow {
    std::string Text;  // maker code, blank, number, tab, name (without the mark)
    int32_t Colour = 0;
};
// The candidates between pens a and b; title receives the list's title (""
// without a list).
std::vector<InBetweenRow> InBetweenRows(const PalEnt& a, const PalEnt& b, std::string& title);
// True when a pen of the live palette has this maker code and number in its
// first thread.
bool InBetweenInPalette(const std::string& makerCode, const std::string& number);

class UI_InBetween : public ModalForm {
    Q_OBJECT
public:
    UI_InBetween();
    ~UI_InBetween() override;
    static inline UI_InBetween* Instance = nullptr;

    PalEnt PenA, PenB;
    std::string Title;
    PictureBox* Prv = nullptr;
    QListWidget* Pal = nullptr;
    std::array<QPushButton*, 2> Btn{};

    void RowClick();
    void AddClick();

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
};

void InBetweenDialogShow();

} // namespace tme
