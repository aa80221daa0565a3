/*
 * Offers the threads that lie between two pens and adds the picked ones to the current pattern.
 * The constructor copies both pens out of the current window's slot, has InBetweenRows turn them
 * into rows of text and colour, and fills the list; AddClick later cuts a row's text apart again
 * to get number and name. The row text is a fixed format shared by these steps: a two-character
 * mark, four characters for maker code and blank, then number, tab and name. Strip slot 6 refers
 * to the form's widgets, so it must be emptied before they go.
 */
#include "dialogs/UI_InBetween.h"

#include <algorithm>

#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>

#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ListTabs.h"
#include "core/b_ProgramState.h"
#include "core/c_Lang.h"
#include "core/b_ListStrips.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"

namespace tme {

namespace {

constexpr int16_t kTxtCaptionInBetween = TextId(0x2400);
constexpr int16_t kTxtAddInBetween = TextId(0x2401);
constexpr int16_t kTxtCloseInBetween = TextId(0x200E);

} // namespace

// A first lookup with -1 chooses the path: a non-empty answer means names come from the maker's
// list, while an empty code, an empty answer or an exception falls through to numbered mixes. Both
// paths walk from a's colour to b's in sixteenths.
std::vector<InBetweenRow> InBetweenRows(const PalEnt& a, const PalEnt& b, std::string& title) {
    std::vector<InBetweenRow> rows;
    const Color ca = a.Colors[1], cb = b.Colors[1];
    const std::string code = a.MakerCode[1];
    title.clear();
    std::string loaded;
    try {
        loaded = code.empty() ? std::string() : ColorNearestName(-1, code, false);
    } catch (const std::exception&) {
        loaded.clear();
    }
    if (!loaded.empty()) {
        title = NearFlossTable.DisplayName;
        std::string last;
        for (int16_t level = 0; level <= 16; ++level) {
            const std::string entry = ColorNearestName(ColorBlend(ca, cb, level, -1).ToLong(), code, false);
            // Neighbouring mixes can share a nearest thread, so a repeat of the previous entry is
            // dropped. Only the previous one is compared; a thread that returns later gets a
            // second row.
            if (level > 0 && entry == last) continue;
            last = entry;
            if (entry.size() < 11) continue;
            // Characters 2 to 7 hold the colour in hex and the row text starts at 10, so the
            // length check above leaves at least one character of text.
            const int32_t colour = static_cast<int32_t>(std::stoul(entry.substr(2, 6), nullptr, 16));
            rows.push_back({entry.substr(10), colour});
        }
        ColorNearestName(-2, code, false);
        return rows;
    }
    rows.push_back({a.MakerCode[1] + " " + a.FlossNo[1] + "\t" + a.FlossName[1], ca.ToLong()});
    int count = 0;
    for (int16_t level = 1; level <= 15; ++level) {
        const Color c = ColorBlend(ca, cb, level, -1);
        // The test is against the last row kept and the count rises after it, so numbers stay
        // consecutive: if level 2 repeats level 1, level 3 becomes number 2.
        if (c.ToLong() == rows.back().Colour) continue;
        ++count;
        rows.push_back({a.MakerCode[1] + " " + std::to_string(count) + " \t", c.ToLong()});
    }
    // Pen b is added without that comparison, so two pens of equal colour still give two rows.
    rows.push_back({b.MakerCode[1] + " " + b.FlossNo[1] + "\t" + b.FlossName[1], cb.ToLong()});
    return rows;
}

bool InBetweenInPalette(const std::string& makerCode, const std::string& number) {
    for (int16_t p = 1; p <= PenCount; ++p)
        if (Pens[static_cast<size_t>(p)].MakerCode[1] == makerCode && Pens[static_cast<size_t>(p)].FlossNo[1] == number)
            return true;
    return false;
}

UI_InBetween::UI_InBetween() : ModalForm(true) {
    Instance = this;
    setWindowTitle(QStringLiteral("In-between colours"));
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPointSizeF(8.25);
    setFont(formFont);
    SetBackColor(this, kDesignBack);
    setFixedSize(PixelsX(5400), PixelsY(4800));
    Prv = new PictureBox(this);
    Prv->setObjectName(QStringLiteral("Prv"));
    Prv->SetBackColor(RGB(255, 255, 255));
    Prv->Move(150, 150, 5100, 3900);
    Pal = new QListWidget(Prv);
    Pal->setObjectName(QStringLiteral("Pal"));
    Pal->setFrameShape(QFrame::NoFrame);
    MoveTw(Pal, 450, 0, 4650, 3900);
    connect(Pal, &QListWidget::currentRowChanged, this, [this] { RowClick(); });
    const char* const captions[2] = {"Close", "Add"};
    const int16_t tags[2] = {kTxtCloseInBetween, kTxtAddInBetween};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("Btn%1").arg(i));
        SetTagId(b, tags[i]);
        Btn[static_cast<size_t>(i)] = b;
    }
    connect(Btn[0], &QPushButton::clicked, this, [this] { CloseWith(0); });
    connect(Btn[1], &QPushButton::clicked, this, [this] { AddClick(); });

    // Load.
    setWindowTitle(AnsiToQString(LangText(kTxtCaptionInBetween)));
    FormSkinApply(this);
    if (WindowSlot* w = WindowIfUsed(CurrentWindow)) {
        // The slot's pen numbers are held within 0 to PenCount before they index Pens. Without a
        // window in use both pens keep their default contents.
        const int16_t a = std::clamp<int16_t>(w->CurPen, 0, PenCount);
        const int16_t b = std::clamp<int16_t>(w->DropPen, 0, PenCount);
        PenA = Pens[static_cast<size_t>(a)];
        PenB = Pens[static_cast<size_t>(b)];
    }
    const std::vector<InBetweenRow> rows = InBetweenRows(PenA, PenB, Title);
    double widest = 0;
    const QFontMetrics fm(Pal->font());
    for (const InBetweenRow& r : rows) {
        // This cut must agree with the one in AddClick, or added rows would not be marked next
        // time. "ABC 3 \t" has its tab at 6 and yields "3 " with the blank, the same number
        // AddClick stores.
        const std::string number = r.Text.size() > 4 ? r.Text.substr(4, r.Text.find('\t') - 4) : std::string();
        const bool marked = InBetweenInPalette(PenA.MakerCode[1], number);
        ListAddItem(Pal, (marked ? "* " : "  ") + r.Text, r.Colour);
        widest = std::max(widest, fm.horizontalAdvance(AnsiToQString("* " + r.Text.substr(0, r.Text.find('\t')))) *
                                      double(TwipsPerPixelX));
    }
    ListTabStopsSet(Pal, {ListTabStopFor(Title.empty() ? 0.0 : widest, fm.horizontalAdvance(QLatin1Char(' ')) * double(TwipsPerPixelX))});
    InBetweenRowKind.assign(rows.size(), PenA.Kind[1]);
    StripTop[6] = -1;
    DialogOpen[8] = -1;
    MoveTw(Btn[1], 1200, 4800 - 450, 1500, 300);
    MoveTw(Btn[0], 2850, 4800 - 450, 1200, 300);
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
    // The swatch strip beside the list, drawn by the main timer while the
    // dialog is open.
    ListStripRegister(6, {Pal, Prv, StripKindsOf(InBetweenRowKind), {}});
}

UI_InBetween::~UI_InBetween() {
    ListStripRegister(6, {});
    DialogOpen[8] = 0;
    if (Instance == this) Instance = nullptr;
}

void UI_InBetween::RowClick() {
    const std::string t = ListText(Pal, Pal->currentRow());
    Btn[1]->setEnabled(t.empty() || t[0] != '*');
}

// Adds the current row to the pattern and leaves the dialog open for more. Nothing is changed when
// no row is current, the row is marked, or the window has no pattern object.
void UI_InBetween::AddClick() {
    const int32_t row = Pal->currentRow();
    if (row < 0) return;
    std::string text = ListText(Pal, row);
    if (text.empty() || text[0] == '*') return;
    text = text.substr(2);
    const size_t tab = text.find('\t');
    const std::string number = tab != std::string::npos && tab > 4 ? text.substr(4, tab - 4) : std::string();
    const std::string name = tab == std::string::npos ? std::string() : text.substr(tab + 1);
    const uint8_t kind = PenA.Kind[1];
    auto object = ObjectOfWindowIfAny(CurrentWindow);
    if (!object) return;
    object->LeaveAnySelected(0);
    object->ColorAdd(kind, PenA.MakerCode[1], Title, number, name, Color::FromLong(ListItemData(Pal, row)),
                     kind == 1 ? 16 : 47, -1);
    WindowFlagsSet(CurrentWindow, 1, false);
    ListTextSet(Pal, row, "* " + text);
    // The current row stays the same, so RowClick is not triggered and the button must be disabled
    // here.
    Btn[1]->setEnabled(false);
}

void UI_InBetween::WriteResults(int) {
    ListStripRegister(6, {});
    DialogOpen[8] = 0;
}

void UI_InBetween::FormActivate() { IgnoreErrors([&] { CursorToControl(Btn[0]); }); }

void InBetweenDialogShow() {
    if (!ObjectOfWindowIfAny(CurrentWindow)) return;
    UI_InBetween form;
    form.Run();
}

} // namespace tme
