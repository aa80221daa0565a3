#pragma once
// The palette list selection dialog: the thread lists of the program's
// Palettes folder that suit a pattern kind (DialogParams[0]: 0 cross stitch,
// 1 knitting, 2 latch hook), each with its colour count, and the colours of
// the highlighted list. Accept hands back the list's code in
// DialogResultText; Cancel, Escape and the close box hand back "".
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/b_FormDressing.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace tme {

class PictureBox;

// A list offered for a kind: its code (file name without ".plx"), title and
// colour count.
struct OfferedList {
    std::string Code;
    std::string Title;
    int32_t Count = 0;
};
// The lists of the folder that suit the kind (list kind 0 and the kind's bit
// among the pattern-kind bits; a list without trailer counts as cross
// stitch only), in title order. Damaged lists are left out.
std::vector<OfferedList> OfferedListsFor(int16_t kind, const std::string& paletteFolder);

// The pattern-kind bit of a selection mode: 1, 8, 128.
int32_t ListKindMask(int16_t mode);

class UI_SelPal : public ModalForm {
    Q_OBJECT
public:
    enum : int { kCancel = 0, kAccept = 1 };
    UI_SelPal();
    ~UI_SelPal() override;
    static inline UI_SelPal* Instance = nullptr;

    int16_t Mode = 0;
    std::vector<OfferedList> Lists;  // ListCodes and ListColourCounts, by item data - 1

    QLabel* Image1 = nullptr;
    QLabel* Lbl = nullptr;
    std::array<QListWidget*, 2> Pal{};
    PictureBox* Prv = nullptr;
    std::array<QPushButton*, 2> cBtn{};

    void Pal0Click();
    // The code of the highlighted list ("" when none).
    std::string ChosenCode() const;

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Shows the dialog for a kind and returns the chosen list's code ("" when
// cancelled). The hide marker of a chosen list is the caller's to delete.
std::string PaletteListChoose(int16_t kind);

} // namespace tme
