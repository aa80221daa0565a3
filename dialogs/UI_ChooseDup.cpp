/*
 * Builds a dialog from the DupList and Pens tables and hands the result back through the shared
 * DialogKind. The constructor does the whole layout: it walks the list once, letting y grow by one
 * line per shown thread and w keep the widest text, and only then sizes the form. WriteResults
 * turns the checked option into a pen number, or puts back the value saved at the start.
 * DupChoiceShow runs the form and reads DialogKind, so DupList has to be filled before it is
 * called.
 */
#include "dialogs/UI_ChooseDup.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/c_Lang.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_CellSymbols.h"

namespace tme {

namespace {
constexpr int16_t kTxtCaptionChooseDup = TextId(0x2800);
constexpr int16_t kTxtStrandsChooseDup = TextId(0x5013);
constexpr int16_t kTxtAllRightChooseDup = TextId(0x3801);
} // namespace

// The thread number indexes the pen's arrays directly, and the dialog passes 1 to 4. An unused
// thread still yields a text; the dialog hides it.
std::string DupThreadText(const PalEnt& pen, int thread) {
    return LangText(kTxtStrandsChooseDup, std::to_string(pen.Strands[thread])) + " " + pen.MakerName[thread] + " " +
           pen.FlossNo[thread] + " " + pen.FlossName[thread];
}

UI_ChooseDup::UI_ChooseDup() : ModalForm(false) {
    before_ = DialogKind;
    setWindowTitle(QStringLiteral("Duplicate colours"));
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPointSizeF(8.25);
    setFont(formFont);
    SetBackColor(this, kDesignBack);
    Btn = new QPushButton(QStringLiteral("All right"), this);
    Btn->setObjectName(QStringLiteral("Btn0"));
    SetTagId(Btn, kTxtAllRightChooseDup);
    connect(Btn, &QPushButton::clicked, this, [this] { CloseWith(1); });
    setWindowTitle(AnsiToQString(LangText(kTxtCaptionChooseDup)));
    FormSkinApply(this);

    int32_t y = 150;
    double w = 0;
    // Measures in the form's font, so it must be made after setFont and the skin.
    const QFontMetrics fm(font());
    for (size_t k = 0; k < DupList.size(); ++k) {
        const int16_t p = DupList[k];
        if (p < 0 || p > PenCount) continue;
        const PalEnt& pen = Pens[static_cast<size_t>(p)];
        IgnoreErrors([&] {
            auto* opt = new QRadioButton(this);
            opt->setObjectName(QStringLiteral("Opt%1").arg(k));
            MoveTw(opt, 150, y, 285, 285);
            Opt.push_back(opt);
            std::array<PictureBox*, 4> cols{};
            std::array<QLabel*, 4> dscs{};
            // All four threads get controls, so the arrays stay indexed by thread - 1. A thread
            // other than 1 with an empty MakerCode is hidden and does not advance y, so the next
            // shown line closes the gap.
            for (int t = 1; t <= 4; ++t) {
                const bool present = t == 1 || !pen.MakerCode[t].empty();
                auto* col = new PictureBox(this);
                col->setObjectName(QStringLiteral("Col%1_%2").arg(t).arg(k));
                col->Move(450, static_cast<float>(y), 300, 285);
                col->SetBackColor(pen.Colors[t]);
                if (t == 1) {
                    SymbolFontStale = -1;
                    CellSymbolDraw(*col, 15, 15, 240, 225, pen.SymbolFont, PenNumbersShown() ? p : pen.Symbol,
                                   ContrastColor(pen.Colors[1]), pen.Colors[1].ToLong());
                    col->PictureFromImage();
                }
                col->setVisible(present);
                auto* dsc = new QLabel(AnsiToQString(DupThreadText(pen, t)), this);
                dsc->setObjectName(QStringLiteral("Dsc%1_%2").arg(t).arg(k));
                SetForeColor(dsc, kDesignText);
                MoveTw(dsc, 870, y + 45, std::max(1200, TwipsX(fm.horizontalAdvance(dsc->text())) + 60), 195);
                dsc->setVisible(present);
                cols[static_cast<size_t>(t - 1)] = col;
                dscs[static_cast<size_t>(t - 1)] = dsc;
                if (present) {
                    w = std::max(w, static_cast<double>(TwipsX(fm.horizontalAdvance(dsc->text()))));
                    y += 300;
                }
            }
            Col.push_back(cols);
            Dsc.push_back(dscs);
        });
    }
    SymbolFontStale = -1;
    if (!Opt.empty()) Opt[0]->setChecked(true);
    // 870 is where the text starts and 300 the right margin. Three shown lines bring y from 150 to
    // 1050, so the height is 1650 and the button sits at 1200, with 150 left below it.
    const int32_t width = std::max<int32_t>(5700, static_cast<int32_t>(w) + 870 + 300);
    const int32_t height = 600 + y;
    setFixedSize(PixelsX(width), PixelsY(height));
    MoveTw(Btn, (width - 1200) / 2, height - 450, 1200, 300);
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
}

void UI_ChooseDup::WriteResults(int choice) {
    if (choice != 1) {
        DialogKind = before_;
        return;
    }
    for (size_t k = 0; k < Opt.size() && k < DupList.size(); ++k)
        if (Opt[k]->isChecked()) {
            DialogKind = DupList[k];
            return;
        }
}

void UI_ChooseDup::FormActivate() { IgnoreErrors([&] { CursorToControl(Btn); }); }

int16_t DupChoiceShow() {
    UI_ChooseDup form;
    form.Run();
    return DialogKind;
}

} // namespace tme
