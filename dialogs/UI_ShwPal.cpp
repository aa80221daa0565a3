/*
 * Lets the user choose which palette files are shown, and keeps that choice as marker files in the
 * user's palette folder. The constructor lists the .plx files of the palette folder and checks the
 * ones without a marker. Mark then checks or unchecks in bulk the rows that pass both the kind and
 * the name filter, changing only the list on screen. AllRight alone writes to disk, and the dialog
 * closes through its button only if at least one palette stays checked. ListFiles ties these steps
 * together: each row carries a position in it, so rows can be sorted by title without losing their
 * file.
 */
#include "dialogs/UI_ShwPal.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "core/SortedList.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "pattern/b_ListFiles.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"

namespace tme {

namespace {

constexpr int16_t kTxtCaptionShwPal = TextId(0x1F00);
constexpr int16_t kTxtCountShwPal = TextId(0x1F10);
constexpr int16_t kTxtAllRightShwPal = TextId(0x3801);
constexpr int16_t kTxtUncheckShwPal = TextId(0x151D);
constexpr int16_t kTxtCheckShwPal = TextId(0x151C);
// The order is that of the rows in Typ, and ShownListPassesKind tests those row numbers, so moving
// an entry here means changing its cases too.
constexpr int16_t kTxtTyp[12] = {TextId(0x1F01), TextId(0x1F02), TextId(0x1F03), TextId(0x1F04),
                                 TextId(0x1F05), TextId(0x1F06), TextId(0x1F07), TextId(0x1F08),
                                 TextId(0x1F09), TextId(0x1F0A), TextId(0x1F0B), TextId(0x1F0C)};
// Row order again matters: ShownListPassesName takes row 1 as names without the plus form and row
// 2 as names with it. Row 0 shares its text with row 0 of Typ, and neither filters anything.
constexpr int16_t kTxtSty[3] = {TextId(0x1F01), TextId(0x1F11), TextId(0x1F12)};

// The full file name is kept, so "abc.plx" gets the marker "abc.plx.hid". Only the marker's
// existence counts; its content is not read here.
std::string MarkerOf(const std::string& file) { return AddBackslash(FolderUserPalettes) + file + ".hid"; }

} // namespace

// Rows 1 to 7 each test one bit of a kind 0 list: row 5 tests 1 << 4 = 16. Row 11 tests 128, while
// rows 8 to 10 compare the kind and ignore the bits. An unknown row passes nothing.
bool ShownListPassesKind(int16_t kindRow, int16_t listKind, int16_t bits) {
    switch (kindRow) {
    case 0: return true;
    case 8: return listKind == 1;
    case 9: return listKind == 4;
    case 10: return listKind == 5;
    case 11: return listKind == 0 && (bits & 128) != 0;
    default:
        if (kindRow >= 1 && kindRow <= 7) return listKind == 0 && (bits & (1 << (kindRow - 1))) != 0;
        return false;
    }
}

// "abc+.plx" has 3 + 1 + 4 = 8 characters and matches; "abcd+.plx" has 9 and does not. The size
// test comes first, so the index 3 is valid for short names.
bool ShownListPassesName(int16_t styleRow, const std::string& fileName) {
    // "???+.plx": three characters, a plus sign and ".plx".
    const bool subRange = fileName.size() == 8 && fileName[3] == '+' && fileName.compare(4, 4, ".plx") == 0;
    switch (styleRow) {
    case 1: return !subRange;
    case 2: return subRange;
    default: return true;
    }
}

UI_ShwPal::UI_ShwPal() : ModalForm(true) {
    setWindowTitle(QStringLiteral("Show palettes"));
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPointSizeF(8.25);
    setFont(formFont);
    SetBackColor(this, kDesignBack);
    setFixedSize(PixelsX(6600), PixelsY(5985));
    Pal = new QListWidget(this);
    Pal->setObjectName(QStringLiteral("Pal"));
    MoveTw(Pal, 150, 150, 4350, 5685);
    Typ = new QListWidget(this);
    Typ->setObjectName(QStringLiteral("Typ"));
    MoveTw(Typ, 4650, 150, 1800, 2400);
    Sty = new QListWidget(this);
    Sty->setObjectName(QStringLiteral("Sty"));
    MoveTw(Sty, 4650, 2670, 1800, 645);
    const char* const captions[3] = {"All right", "-", "+"};
    const int16_t tags[3] = {kTxtAllRightShwPal, kTxtUncheckShwPal, kTxtCheckShwPal};
    const int tops[3] = {5520, 3615, 4005};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("Btn%1").arg(i));
        SetTagId(b, tags[i]);
        MoveTw(b, 4650, tops[i], 1800, 300);
        Btn[static_cast<size_t>(i)] = b;
    }
    connect(Btn[0], &QPushButton::clicked, this, [this] {
        if (AllRight()) CloseWith(1);
    });
    connect(Btn[1], &QPushButton::clicked, this, [this] { Mark(false); });
    connect(Btn[2], &QPushButton::clicked, this, [this] { Mark(true); });
    Lgd = new QLabel(this);
    Lgd->setObjectName(QStringLiteral("Lgd"));
    SetForeColor(Lgd, kDesignText);
    MoveTw(Lgd, 4680, 4800, 1800, 300);

    // Load.
    setWindowTitle(AnsiToQString(LangText(kTxtCaptionShwPal)));
    FormSkinApply(this);
    struct Row {
        std::string Title;
        size_t Index;
    };
    std::vector<Row> rows;
    for (const std::string& name : FolderFilesWithExtension(FolderPalettes, ".plx")) {
        ListFile list;
        ListFileRead(AddBackslash(FolderPalettes) + name, list, true);
        ListFiles.push_back(name);
        // The size is taken after the push, so the stored index counts from 1. Readers subtract 1,
        // and 0, which toInt gives for a row without data, stays invalid.
        rows.push_back({" " + list.Title, ListFiles.size()});
    }
    // Equal titles keep the order in which the folder listing gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return CompareNoCase(a.Title, b.Title) < 0; });
    for (const Row& r : rows) {
        auto* item = new QListWidgetItem(AnsiToQString(r.Title), Pal);
        item->setData(Qt::UserRole, static_cast<int>(r.Index));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(FileExists(MarkerOf(ListFiles[r.Index - 1])) ? Qt::Unchecked : Qt::Checked);
    }
    Lgd->setText(AnsiToQString(LangText(kTxtCountShwPal, std::to_string(ListFiles.size()))));
    if (Pal->count() > 0) Pal->setCurrentRow(0);
    for (int16_t id : kTxtTyp) Typ->addItem(AnsiToQString(" " + LangText(id)));
    for (int16_t id : kTxtSty) Sty->addItem(AnsiToQString(" " + LangText(id)));
    Typ->setCurrentRow(0);
    Sty->setCurrentRow(0);
    IgnoreErrors([&] { CtlCursorSet(Typ, 2001, 0); });
    IgnoreErrors([&] { CtlCursorSet(Sty, 2001, 0); });
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
}

// Brings the markers in line with the check boxes and tells whether any palette is still shown. On
// false the dialog stays open, with the markers already updated.
bool UI_ShwPal::AllRight() {
    int shown = 0;
    // Opening a marker for writing does not create missing folders, so the folder has to exist
    // first.
    QDir().mkpath(AnsiToQString(FolderUserPalettes));
    for (int r = 0; r < Pal->count(); ++r) {
        QListWidgetItem* item = Pal->item(r);
        const int data = item->data(Qt::UserRole).toInt();
        if (data < 1 || data > static_cast<int>(ListFiles.size())) continue;
        const QString marker = AnsiToQString(MarkerOf(ListFiles[static_cast<size_t>(data - 1)]));
        if (item->checkState() == Qt::Checked) {
            ++shown;
            QFile::remove(marker);
        } else {
            QFile f(marker);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.close();
        }
    }
    return shown > 0;
}

// Rows that fail a filter keep their state, so several passes with different filters add up.
void UI_ShwPal::Mark(bool check) {
    const int16_t typ = static_cast<int16_t>(std::max(0, Typ->currentRow()));
    const int16_t sty = static_cast<int16_t>(std::max(0, Sty->currentRow()));
    for (int r = 0; r < Pal->count(); ++r) {
        QListWidgetItem* item = Pal->item(r);
        const int data = item->data(Qt::UserRole).toInt();
        if (data < 1 || data > static_cast<int>(ListFiles.size())) continue;
        const std::string& file = ListFiles[static_cast<size_t>(data - 1)];
        // These values matter only to kind row 0, which passes everything, so no file needs
        // reading then.
        int16_t kind = 0, bits = 1;
        if (typ != 0) {
            ListFile list;
            // A list that cannot be read passes no kind filter.
            if (ListFileRead(AddBackslash(FolderPalettes) + file, list) != ListFileStatus::Ok) continue;
            // A list without a trailer counts as kind 0 with bit 1, so among the kind filters it
            // passes row 1 only.
            kind = list.HasTrailer ? list.ListKind : int16_t(0);
            bits = list.HasTrailer ? list.Bits : int16_t(1);
        }
        if (ShownListPassesKind(typ, kind, bits) && ShownListPassesName(sty, file))
            item->setCheckState(check ? Qt::Checked : Qt::Unchecked);
    }
    Pal->setCurrentRow(-1);
}

// Nothing is left to do here, as AllRight has stored the choice before CloseWith is called.
void UI_ShwPal::WriteResults(int) {}

void UI_ShwPal::FormActivate() { IgnoreErrors([&] { CursorToControl(Btn[0]); }); }

void ShowPalettesDialogShow() {
    UI_ShwPal form;
    form.Run();
}

} // namespace tme
