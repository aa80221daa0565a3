/*
 * Shows the thread stock as one list and lets the user set a state, quantity, unit and remark for
 * the chosen thread. Selecting a row copies its stock entry into the Edit fields and from there
 * into the controls; a choice or a committed box goes back through the Edit fields into
 * StockEntries, and the row's text is rebuilt. RowStock links list rows to stock indexes, so it
 * must keep the list's order and length. ControlsLoading mutes the handlers while code fills the
 * controls. WriteResults saves the stock when the dialog closes.
 */
#include "dialogs/UI_MyStock.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ListTabs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Floss.h"
#include "core/c_Lang.h"
#include "dialogs/b_ListExport.h"
#include "core/b_ListStrips.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"

namespace tme {

namespace {

constexpr int16_t kTxtCaptionMyStock = TextId(0x7300);
constexpr int16_t kTxtMakerMyStock = TextId(0x7301);
constexpr int16_t kTxtHaveMyStock = TextId(0x7302);
constexpr int16_t kTxtQuantityMyStock = TextId(0x7303);
constexpr int16_t kTxtUnitMyStock = TextId(0x7304);
constexpr int16_t kTxtRemarkMyStock = TextId(0x7305);
constexpr int16_t kTxtThreadMyStock = TextId(0x7306);
constexpr int16_t kTxtColourNameMyStock = TextId(0x7307);
constexpr int16_t kTxtExportMyStock = TextId(0x7308);
constexpr int16_t kTxtPositionMyStock = TextId(0x7309);
constexpr int16_t kTxtStateFirstMyStock = TextId(0x7310);
constexpr int16_t kTxtUnitFirstMyStock = TextId(0x7320);
constexpr int16_t kTxtAllRightMyStock = TextId(0x3801);
constexpr int16_t kTxtStockDamagedMyStock = TextId(0x730A);
// The states 0..6 and units 0..8 as ids (each written out for the check of
// the language file).
constexpr int16_t kTxtStates[7] = {TextId(0x7310), TextId(0x7311), TextId(0x7312), TextId(0x7313),
                                   TextId(0x7314), TextId(0x7315), TextId(0x7316)};
constexpr int16_t kTxtUnits[9] = {TextId(0x7320), TextId(0x7321), TextId(0x7322), TextId(0x7323), TextId(0x7324),
                                  TextId(0x7325), TextId(0x7326), TextId(0x7327), TextId(0x7328)};
// The first ids exist both as single constants and as table entries; this stops the build if the
// two ever differ.
static_assert(kTxtStates[0] == kTxtStateFirstMyStock && kTxtUnits[0] == kTxtUnitFirstMyStock);

// HavePart writes this mark and StockExportText takes it out again by exact match, so both must
// use this one constant.
const std::string kMark = "\xBB ";  // the "I have" part begins with a guillemet

// Mutes the control handlers for the length of a scope. The old value is put back, not 0, so
// scopes can nest: an inner one does not switch the handlers on while an outer one still fills
// controls.
struct SuppressMyStock {
    int16_t saved;
    SuppressMyStock() : saved(ControlsLoading) { ControlsLoading = -1; }
    ~SuppressMyStock() { ControlsLoading = saved; }
};

std::string Lower(const std::string& s) { return QStringToAnsi(AnsiToQString(s).toLower()); }

// A state above 6 shows the text of 6, so an odd value in the stock cannot read past the table.
std::string StateText(uint8_t state) { return TrimBlanks(LangText(kTxtStates[std::min<int>(state, 6)])); }

std::string UnitText(uint8_t unit, float quantity) {
    return LangText(kTxtUnits[std::min<int>(unit, 8)], TrimBlanks(QuantityText(quantity)));
}

// The state, quantity and unit part of a row.
std::string HavePart(uint8_t state, float quantity, uint8_t unit) {
    std::string t;
    // State 0 gives no third column at all, not even its tab. StockExportText depends on this and
    // adds the missing separator itself.
    if (state == 0) return t;
    t = "\t" + kMark + StateText(state);
    // A quantity of 0 and unit 0 are left out, so a row with just a state ends after the state's
    // text.
    if (quantity != 0.0f) t += QuantityText(quantity);
    if (unit != 0) t += " " + Lower(UnitText(unit, quantity));
    return t;
}

} // namespace

// StockExportText cuts this text up by position: with a code of three letters, " DMC - DMC" has
// the code at 1 to 3 and the name from 7 on. A change to the blanks or the dash must be made there
// too.
std::string StockMakerRow(const std::string& code) {
    const int16_t key = FlossFind(kFindKeyCode, code, 1, FlossKeyCount);
    const std::string name = key > 0 ? FlossKeys[static_cast<size_t>(key)].Name : std::string("???");
    return " " + code + " - " + name;
}

std::string StockEntryRowText(const StockEntry& e) {
    return " " + e.Number + "\t" + e.Name + HavePart(e.State, e.Quantity, e.Unit);
}

std::vector<StockRow> StockRowsBuild() {
    std::vector<StockRow> rows;
    // StockEntries is used from index 1, so index 0 can stand for "no thread" in StockRow and
    // RowStock.
    for (int16_t i = 1; i <= StockCount; ++i) {
        const StockEntry& e = StockEntries[static_cast<size_t>(i)];
        // A maker heading comes wherever the brand differs from the entry before. Entries of one
        // brand must therefore lie together in the stock, or the maker gets a second heading
        // further down.
        if (i == 1 || e.Brand != StockEntries[static_cast<size_t>(i - 1)].Brand) {
            rows.push_back({"", -2, 0, 0});
            rows.push_back({StockMakerRow(e.Brand), -3, 0, 0});
            rows.push_back({"", -2, 0, 0});
        }
        rows.push_back({StockEntryRowText(e), e.Colour, i, e.Kind});
    }
    rows.push_back({"", -2, 0, 0});
    return rows;
}

std::string StockExportText(const std::vector<StockRow>& rows, const std::string& separator) {
    const std::string sep = separator.empty() ? std::string("\t") : separator;
    const std::string a1 = TrimBlanks(LangText(kTxtStates[1])) + " ";
    // True while no listed thread has a state above 1. The text of state 1 then says nothing that
    // tells the rows apart, and it is dropped from the quantity column.
    bool allLow = true;
    for (const StockRow& r : rows)
        if (r.Stock > 0 && StockEntries[static_cast<size_t>(r.Stock)].State > 1) allLow = false;
    std::string out = LangText(kTxtMakerMyStock) + sep + LangText(kTxtThreadMyStock) + sep + LangText(kTxtColourNameMyStock) + sep +
                      LangText(kTxtQuantityMyStock) + sep + LangText(kTxtRemarkMyStock) + "\r\n";
    std::string brand, maker;
    for (const StockRow& r : rows) {
        // Maker rows give no line of their own; their code and name are kept for the thread rows
        // below them. Blank rows fall out at the stock index test.
        if (r.ItemData == -3) {
            brand = r.Text.substr(1, 3);
            maker = r.Text.size() > 7 ? r.Text.substr(7) : std::string();
            continue;
        }
        if (r.Stock <= 0) continue;
        const StockEntry& e = StockEntries[static_cast<size_t>(r.Stock)];
        // The row's own tabs become the separators. With brand "DMC" and the row " 310", tab,
        // "Black", the line starts with the maker's name, then "DMC 310", then "Black"; the blank
        // before the number parts it from the code.
        std::string line = maker + sep + TrimBlanks(StrReplace("\t", sep, brand + r.Text));
        if (e.State == 0) {
            // No "I have" part: the column stays empty.
            line += sep;
        } else {
            // The mark and the state's text are removed before the remark is added, so the same
            // words inside a remark are kept.
            line = StrReplace(kMark, "", line);
            if (allLow) line = StrReplace(a1, "", line);
        }
        out += line + sep + e.Remark + "\r\n";
    }
    return out;
}

// ---------------------------------------------------------------------------
// The form

UI_MyStock::UI_MyStock() : ModalForm(true) {
    Instance = this;
    setWindowTitle(QStringLiteral("My stock"));
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPointSizeF(8.25);
    setFont(formFont);
    SetBackColor(this, kDesignBack);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(PixelsX(6000), PixelsY(7200));
    setMinimumHeight(PixelsY(4000));

    cPrv = new PictureBox(this);
    cPrv->setObjectName(QStringLiteral("cPrv"));
    cPrv->SetBackColor(RGB(255, 255, 255));
    // The strip left of the list belongs to cPrv, not to the list, so a click there is turned into
    // a row by its height.
    connect(cPrv, &PictureBox::MouseDown, this, [this](int16_t, int16_t, float, float y) {
        const int32_t row = ListRowAt(cCol, y, 195.0);
        if (row >= 0) cCol->setCurrentRow(row);
    });
    cCol = new QListWidget(cPrv);
    cCol->setObjectName(QStringLiteral("cCol"));
    cCol->setFrameShape(QFrame::NoFrame);
    cCol->setMouseTracking(true);
    connect(cCol, &QListWidget::currentRowChanged, this, [this] {
        if (!ControlsLoading) RowSelect();
    });
    const char* const legends[6] = {"", "I have", "Unit", "Quantity", "Remark", ""};
    const int16_t tags[6] = {0, kTxtHaveMyStock, kTxtUnitMyStock, kTxtQuantityMyStock, kTxtRemarkMyStock, 0};
    // The labels are numbered from 1 to match eLgd; entry 0 stays null. Label 5 has no text id
    // because RowSelect writes the position line into it.
    for (int i = 1; i < 6; ++i) {
        auto* l = new QLabel(QString::fromLatin1(legends[i]), this);
        l->setObjectName(QStringLiteral("eLgd%1").arg(i));
        SetForeColor(l, kDesignText);
        if (tags[i]) SetTagId(l, tags[i]);
        else SetTag(l, "-");
        eLgd[static_cast<size_t>(i)] = l;
    }
    cAdj = new QComboBox(this);
    cAdj->setObjectName(QStringLiteral("cAdj"));
    cUnt = new QComboBox(this);
    cUnt->setObjectName(QStringLiteral("cUnt"));
    // The activated signal comes from the user's choice alone, not from setCurrentIndex, so
    // ShowEdited can set both boxes without starting an edit.
    connect(cAdj, qOverload<int>(&QComboBox::activated), this, [this] { AdjChoose(); });
    connect(cUnt, qOverload<int>(&QComboBox::activated), this, [this] { UnitChoose(); });
    for (int i = 0; i < 2; ++i) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("cTxt%1").arg(i));
        t->setMaxLength(i == 0 ? 10 : 255);
        t->installEventFilter(this);
        connect(t, &QLineEdit::returnPressed, this, [this, i] { BoxCommit(static_cast<int16_t>(i)); });
        // Typing updates the Edit field at once but leaves the stock alone until BoxCommit.
        // Without this, a choice in another control would apply the old quantity or remark through
        // EntryApply.
        connect(t, &QLineEdit::textEdited, this, [this, i] {
            if (ControlsLoading) return;
            if (i == 0) EditQuantity = static_cast<float>(LeadingValue(QStringToAnsi(cTxt[0]->text())));
            else EditRemark = QStringToAnsi(cTxt[1]->text());
        });
        cTxt[static_cast<size_t>(i)] = t;
    }
    const char* const captions[2] = {"All right", "&Export"};
    const int16_t btnTags[2] = {kTxtAllRightMyStock, kTxtExportMyStock};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("cBtn%1").arg(i));
        SetTagId(b, btnTags[i]);
        cBtn[static_cast<size_t>(i)] = b;
    }
    connect(cBtn[0], &QPushButton::clicked, this, [this] { CloseWith(1); });
    connect(cBtn[1], &QPushButton::clicked, this, [this] { ExportClick(); });
    cTim = new QTimer(this);
    cTim->setInterval(100);
    // The focus follows the mouse: ten times a second the control under the pointer gets it.
    // Taking the focus from a text box sends it FocusOut, which is how a typed value can be
    // committed by just moving the pointer away.
    connect(cTim, &QTimer::timeout, this, [this] {
        QWidget* under = QApplication::widgetAt(QCursor::pos());
        for (QWidget* w : {static_cast<QWidget*>(cCol), static_cast<QWidget*>(cAdj), static_cast<QWidget*>(cTxt[0]),
                           static_cast<QWidget*>(cUnt), static_cast<QWidget*>(cTxt[1])}) {
            // The widget under the pointer can be an inner part, such as the list's viewport, so
            // descendants count as the control itself. A control that already has the focus is
            // left alone, which keeps the text selection.
            if (under && (under == w || w->isAncestorOf(under)) && w->isEnabled() && !w->hasFocus()) w->setFocus();
        }
    });

    // Load.
    loadWidth_ = WidthTw(this);
    setWindowTitle(AnsiToQString(LangText(kTxtCaptionMyStock)));
    FormSkinApply(this);
    SuppressMyStock s;
    for (int k = 0; k <= 6; ++k) cAdj->addItem(AnsiToQString(" " + LangText(kTxtStates[k])));
    for (int k = 0; k <= 8; ++k) cUnt->addItem(AnsiToQString(" " + LangText(kTxtUnits[k], "0")));
    // StockDialogShow has already loaded the stock; this serves a form that is created without it.
    if (StockLoaded == 0) StockLoad();
    const std::vector<StockRow> rows = StockRowsBuild();
    RowStock.clear();
    StockRowKind.clear();
    // The widest number and the widest name, in twips, set the tab stops. The second stop is
    // counted from the first, so the name column moves along when the numbers get wider.
    double wc = 0, wn = 0;
    const QFontMetrics fm(cCol->font());
    for (const StockRow& r : rows) {
        ListAddItem(cCol, r.Text, r.ItemData);
        RowStock.push_back(r.Stock);
        // One kind is pushed for every row, 0 for blank and maker rows, so that StockRowKind keeps
        // the same row numbers as the list.
        StockRowKind.push_back(r.Stock > 0 ? r.Kind : uint8_t(0));
        if (r.Stock > 0) {
            const StockEntry& e = StockEntries[static_cast<size_t>(r.Stock)];
            wc = std::max(wc, fm.horizontalAdvance(AnsiToQString(" " + e.Number)) * double(TwipsPerPixelX));
            wn = std::max(wn, fm.horizontalAdvance(AnsiToQString(e.Name)) * double(TwipsPerPixelX));
        }
    }
    const double blank = fm.horizontalAdvance(QLatin1Char(' ')) * double(TwipsPerPixelX);
    const int32_t t1 = ListTabStopFor(wc, blank);
    ListTabStopsSet(cCol, {t1, ListTabStopFor(wn, blank) + t1});
    // The handlers are switched on before the first selection, since currentRowChanged is ignored
    // while the flag is set. Row 3 is the first thread: a blank row, the maker and a blank row
    // come before it. An empty stock has one blank row, so row 0 is taken.
    ControlsLoading = 0;
    cCol->setCurrentRow(std::min(3, cCol->count() - 1));
    RowSelect();
    DialogOpen[10] = -1;
    StripTop[8] = -1;
    cTim->start();
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
    // The swatch strip beside the list, drawn by the main timer while the
    // dialog is open.
    ListStripRegister(8, {cCol, cPrv, StripKindsOf(StockRowKind), {}});
}

// Repeats the clean-up of WriteResults for a form that goes away without it. The strip holds
// pointers to cCol and cPrv and has to be given up before Qt deletes these children.
UI_MyStock::~UI_MyStock() {
    DialogOpen[10] = 0;
    ListStripRegister(8, {});
    if (Instance == this) Instance = nullptr;
}

// Lays out the form in twips, with the edit controls and buttons tied to the bottom edge so that
// the list takes the extra height. The constructor's resize does not get here too early: Qt holds
// the event of a hidden widget until it is shown.
void UI_MyStock::resizeEvent(QResizeEvent* event) {
    ModalForm::resizeEvent(event);
    const int32_t h = ClientHeight(this, true), w = ClientWidth(this, true);
    eLgd[1]->setGeometry(0, 0, 0, 0);
    MoveTw(eLgd[1], 150, h - 1950, 1800, 225);
    MoveTw(eLgd[3], 2100, h - 1950, 1200, 225);
    MoveTw(eLgd[2], 3450, h - 1950, 1800, 225);
    MoveTw(cAdj, 150, h - 1725, 1800, 315);
    MoveTw(cTxt[0], 2100, h - 1725, 1200, 315);
    MoveTw(cUnt, 3450, h - 1725, std::max(600, w - 3600), 315);
    MoveTw(eLgd[4], 150, h - 1275, 3000, 225);
    MoveTw(cTxt[1], 150, h - 1050, std::max(600, w - 300), 315);
    MoveTw(eLgd[5], 150, 90, std::max(600, w - 300), 225);
    // The preview box starts at 330 and ends at h - 2010, which is 60 above the labels at h -
    // 1950. The list sits inside it from 450 on and leaves that width free for the swatches.
    cPrv->Move(150, 330, static_cast<float>(std::max(600, w - 300)), static_cast<float>(std::max(600, h - 2340)));
    MoveTw(cCol, 450, 0, std::max(300, w - 750), std::max(600, h - 2340));
    const QFontMetrics fm(cBtn[1]->font());
    // The Export button grows with its translated caption, and both buttons are centred as a pair:
    // 1350 is the gap of 150 plus the other button's 1200. With w 6000 and ew 900, left is 1875
    // and the pair ends at 4125, again 1875 from the edge.
    const int32_t ew = TwipsX(fm.horizontalAdvance(cBtn[1]->text())) + 300;
    const int32_t left = (w - ew - 1350) / 2;
    MoveTw(cBtn[1], left, h - 450, ew, 300);
    MoveTw(cBtn[0], left + ew + 150, h - 450, 1200, 300);
    StripTop[8] = -1;
    IgnoreErrors([&] { FormBorderDraw(this); });
}

void UI_MyStock::RowSelect() {
    const int32_t row = cCol->currentRow();
    if (row >= 0) ListShowIndex(cCol, 195.0f);
    // Blank and maker rows give 0, and EntryApply does nothing for 0. The Edit fields then still
    // hold the last thread's values, so SelStock has to be tested before they are used.
    SelStock = row >= 0 && row < static_cast<int32_t>(RowStock.size()) ? RowStock[static_cast<size_t>(row)] : int16_t(0);
    if (SelStock != 0) {
        eLgd[5]->setText(AnsiToQString(LangText(kTxtPositionMyStock, std::to_string(SelStock), std::to_string(StockCount))));
        const StockEntry& e = StockEntries[static_cast<size_t>(SelStock)];
        EditState = e.State;
        EditQuantity = e.Quantity;
        EditUnit = e.Unit;
        EditRemark = e.Remark;
        ShowEdited();
    } else {
        eLgd[5]->setText(AnsiToQString(LangText(kTxtPositionMyStock, "??", std::to_string(StockCount))));
    }
    ControlsEnable();
}

// Puts the Edit fields into the controls, so they are the one source of what is shown. A committed
// quantity comes back in the normal form of QuantityText, whatever way it was typed.
void UI_MyStock::ShowEdited() {
    SuppressMyStock s;
    cAdj->setCurrentIndex(std::min<int>(EditState, 6));
    cTxt[0]->setText(AnsiToQString(TrimBlanks(QuantityText(EditQuantity))));
    cUnt->setCurrentIndex(std::min<int>(EditUnit, 8));
    cTxt[1]->setText(AnsiToQString(EditRemark));
}

void UI_MyStock::ControlsEnable() {
    const bool sel = SelStock >= 1;
    // States 1 to 5 carry a quantity, unit and remark; 0 and 6 do not. AdjChoose tests the same
    // range, so the boxes it clears are the ones greyed here.
    const bool amount = sel && EditState >= 1 && EditState <= 5;
    eLgd[1]->setEnabled(sel);
    cAdj->setEnabled(sel);
    for (QWidget* w : {static_cast<QWidget*>(eLgd[2]), static_cast<QWidget*>(eLgd[3]), static_cast<QWidget*>(eLgd[4]),
                       static_cast<QWidget*>(cTxt[0]), static_cast<QWidget*>(cUnt), static_cast<QWidget*>(cTxt[1])})
        w->setEnabled(amount);
}

void UI_MyStock::AdjChoose() {
    if (ControlsLoading) return;
    EditState = static_cast<uint8_t>(std::max(0, cAdj->currentIndex()));
    if (EditState < 1 || EditState > 5) {
        EditQuantity = 0.0f;
        EditUnit = 0;
        EditRemark.clear();
        ShowEdited();
    }
    ControlsEnable();
    EntryApply();
}

void UI_MyStock::UnitChoose() {
    if (ControlsLoading) return;
    EditUnit = static_cast<uint8_t>(std::max(0, cUnt->currentIndex()));
    EntryApply();
}

// Takes over a finished box, on Enter, on leaving it or on closing. The quantity is the number at
// the start of the text, so anything behind it is dropped when ShowEdited writes the box again.
void UI_MyStock::BoxCommit(int16_t index) {
    if (ControlsLoading) return;
    if (index == 0) {
        EditQuantity = static_cast<float>(LeadingValue(QStringToAnsi(cTxt[0]->text())));
        if (EditQuantity == 0.0f && EditState != 6) {
            // A quantity of 0 takes the thread out of the stock.
            EditState = 0;
            EditUnit = 0;
            EditRemark.clear();
        }
    } else {
        // Commas and semicolons become blanks because the export can use either as its separator
        // and puts no quotes round the remark.
        const std::string t = CharsReplace(",;", " ", QStringToAnsi(cTxt[1]->text()));
        EditRemark = TrimBlanks(t);
    }
    ControlsEnable();
    ShowEdited();
    EntryApply();
    // Marks the box as done, so that WriteResults does not commit it a second time.
    FocusBox = -1;
}

void UI_MyStock::EntryApply() {
    if (SelStock == 0) return;
    StockEntry& e = StockEntries[static_cast<size_t>(SelStock)];
    const int32_t row = cCol->currentRow();
    // A thread with state 0 keeps its entry and its row; its values are just emptied. The number
    // of rows does not change, so RowStock stays right.
    if (EditState < 1) {
        e.State = 0;
        e.Quantity = 0.0f;
        e.Unit = 0;
        e.Remark.clear();
    } else {
        if (EditState == 6) {
            EditQuantity = 0.0f;
            EditUnit = 0;
            EditRemark.clear();
        }
        e.State = EditState;
        e.Quantity = EditQuantity;
        e.Unit = EditUnit;
        e.Remark = EditRemark;
    }
    // Just the text of the row is replaced. Its item data, the swatch colour, is not touched.
    ListTextSet(cCol, row, StockEntryRowText(e));
}

bool UI_MyStock::ExportTo(const std::string& path, const std::string& separator) {
    std::vector<StockRow> rows;
    // The rows are read back from the list, so the file has what the user sees, edits included.
    // Kind is set to 0 because the export text does not use it.
    for (int32_t r = 0; r < cCol->count(); ++r) {
        const int16_t s = r < static_cast<int32_t>(RowStock.size()) ? RowStock[static_cast<size_t>(r)] : int16_t(0);
        rows.push_back({ListText(cCol, r), ListItemData(cCol, r), s, 0});
    }
    std::string error;
    if (!ExportTextWrite(path, StockExportText(rows, separator), &error)) {
        TellMe(-100, error);
        return false;
    }
    return true;
}

void UI_MyStock::ExportClick() {
    const ExportTarget t = ExportTargetAsk(this, LangText(kTxtCaptionMyStock));
    IgnoreErrors([&] { CursorToControl(cBtn[1]); });
    if (t.Path.empty()) return;
    ExportTo(t.Path, t.Separator);
}

void UI_MyStock::WriteResults(int) {
    // A box that still has the focus is committed before the save; otherwise the value typed last
    // would be missing from the file.
    if (FocusBox >= 0) BoxCommit(FocusBox);
    // Stopped before the save, so that the timer no longer moves the focus while an error message
    // is up.
    cTim->stop();
    DialogOpen[10] = 0;
    ListStripRegister(8, {});
    try {
        StockSave(false, false);
    } catch (const std::exception& e) {
        TellMe(-100, LangText(kTxtStockDamagedMyStock, e.what()));
    }
}

void UI_MyStock::FormActivate() { IgnoreErrors([&] { CursorToControl(cBtn[0]); }); }

bool UI_MyStock::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cTxt[0] || watched == cTxt[1]) {
        const int16_t k = watched == cTxt[0] ? 0 : 1;
        if (event->type() == QEvent::FocusIn) {
            FocusBox = k;
            QLineEdit* box = cTxt[static_cast<size_t>(k)];
            // The selection waits for the next turn of the event loop, because the mouse press
            // that gave the focus would otherwise undo it. With the box as context, the call is
            // dropped if the box has been deleted by then.
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
        } else if (event->type() == QEvent::FocusOut) {
            if (FocusBox == k) BoxCommit(k);
            FocusBox = -1;
        } else if (event->type() == QEvent::KeyPress && k == 0) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const int code = key->key();
            // These keys pass before the character test, which would eat them: they commit, leave,
            // close or move the cursor.
            if (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Tab || code == Qt::Key_Backtab ||
                code == Qt::Key_Escape || code == Qt::Key_Left || code == Qt::Key_Right)
                return ModalForm::eventFilter(watched, event);
            const QString text = key->text();
            // Only digits and the point can be typed into the quantity.
            if (text.isEmpty() || !(text.at(0).isDigit() || text.at(0) == QLatin1Char('.'))) return true;
        }
    }
    return ModalForm::eventFilter(watched, event);
}

void StockDialogShow() {
    try {
        // The sort comes before the load because StockRowsBuild needs the entries of a brand side
        // by side. An exception from either ends here, before a form exists that could save over
        // the file.
        StockSort();
        StockLoad();
    } catch (const std::exception& e) {
        TellMe(-100, LangText(kTxtStockDamagedMyStock, e.what()));
        return;
    }
    UI_MyStock form;
    form.Run();
}

} // namespace tme
