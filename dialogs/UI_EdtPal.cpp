/*
 * Edits the colours of one palette list: the factory file gives the rows and their default
 * colours, the user file the changed ones. EditorListRead merges the two into List, and
 * EditorListSave writes the colours into a copy of the factory bytes. In the form, picking a row,
 * typing, moving a slider and reverting lead to Refresh, which takes R, G and B as the truth,
 * stores them in the current row unless NoColour is set, and updates the other controls. Such
 * edits reach the user file only when the dialog closes with choice 1.
 */
#include "dialogs/UI_EdtPal.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QFileInfo>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ListTabs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/b_ListStrips.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_ListFiles.h"
#include "pattern/b_PaletteImport.h"
#include "pattern/b_PaletteLists.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "platform/SafeFile.h"

namespace tme {

namespace {

constexpr int16_t kTxtCaptionEdtPal = TextId(0x7200);
constexpr int16_t kTxtResetAllEdtPal = TextId(0x7201);
constexpr int16_t kTxtFileEdtPal = TextId(0x7202);
constexpr int16_t kTxtUnreadableEdtPal = TextId(0x7203);
constexpr int16_t kTxtAcceptEdtPal = TextId(0x200F);
constexpr int16_t kTxtStandardiseEdtPal = TextId(0x1447);
constexpr int16_t kTxtImportTitleEdtPal = TextId(0x21A0);

// While one of these lives, the handlers that test ControlsLoading do nothing, so values set by
// code are not taken for user input. The old value comes back at the end of the scope, which lets
// the guards nest.
struct SuppressEdtPal {
    int16_t saved;
    SuppressEdtPal() : saved(ControlsLoading) { ControlsLoading = -1; }
    ~SuppressEdtPal() { ControlsLoading = saved; }
};

bool ReadBytes(const std::string& path, std::string& bytes) {
    QFile f(AnsiToQString(path));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray raw = f.readAll();
    bytes.assign(raw.constData(), static_cast<size_t>(raw.size()));
    return true;
}

void MarkersDelete(const std::string& user) {
    const QFileInfo info(AnsiToQString(user));
    QDir dir = info.dir();
    for (const QString& name : dir.entryList({info.fileName() + QStringLiteral(".ver*")}, QDir::Files))
        dir.remove(name);
}

} // namespace

bool EditorListRead(const std::string& factory, const std::string& user, EditorList& out) {
    out = EditorList{};
    ListFile f;
    if (ListFileRead(factory, f) != ListFileStatus::Ok) return false;
    ListFile u;
    // The user file counts only if it has as many entries as the factory file; then a colour is
    // taken over only where the number at the same index agrees. Elsewhere the factory colour
    // stays, without any message.
    const bool sameLayout = ListFileRead(user, u) == ListFileStatus::Ok && u.Entries.size() == f.Entries.size();
    out.Title = f.Title;
    out.SwatchKind = f.HasTrailer && f.SwatchByte <= 1 ? f.SwatchByte : uint8_t(0);
    for (size_t i : ListNumberOrder(f.Entries)) {
        const ListFileEntry& e = f.Entries[i];
        EditorRow row{e.Number, e.Name, e.Colour, e.ColourPos, e.Colour};
        if (sameLayout && u.Entries[i].Number == e.Number) row.Colour = u.Entries[i].Colour;
        out.Rows.push_back(std::move(row));
    }
    return true;
}

bool EditorListSave(const std::string& factory, const std::string& user, const EditorList& list) {
    std::string bytes;
    if (!ReadBytes(factory, bytes)) RaiseError(ErrPathFileAccess, "cannot read " + factory);
    bool changed = false;
    for (const EditorRow& r : list.Rows) {
        // A position without four whole bytes from there on is passed over, so the patch cannot
        // run past the end of the file.
        if (r.Position < 0 || static_cast<size_t>(r.Position) + 4 > bytes.size()) continue;
        // Lowest byte first: 0x00C08040 is stored as 40 80 C0 00, and -1 as four FF bytes.
        for (int k = 0; k < 4; ++k)
            bytes[static_cast<size_t>(r.Position) + static_cast<size_t>(k)] =
                static_cast<char>((static_cast<uint32_t>(r.Colour) >> (8 * k)) & 0xFF);
        changed = changed || r.Colour != r.Factory;
    }
    RefreshList.Code = kRefreshListStale;
    // With no difference left, the user file and its markers are removed; the constructor makes a
    // fresh copy the next time the editor opens. The false returned here is not a failure, as
    // failures are raised as errors.
    if (!changed) {
        QFile::remove(AnsiToQString(user));
        MarkersDelete(user);
        return false;
    }
    const int32_t err = ReplaceFileContents(user, bytes);
    if (err != 0) RaiseError(err, "cannot write " + user);
    QFile marker(AnsiToQString(user + ".ver" + std::to_string(kPaletteListVersion)));
    if (marker.open(QIODevice::WriteOnly)) marker.close();
    return true;
}

std::string EditorRowText(const EditorRow& row) {
    return row.Number + (row.Colour != row.Factory ? " *" : "") + "\t" + row.Name;
}

// ---------------------------------------------------------------------------
// The form

UI_EdtPal::UI_EdtPal() : ModalForm(true) {
    Instance = this;
    setWindowTitle(QStringLiteral("Palette editor"));
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPointSizeF(8.25);
    setFont(formFont);
    SetBackColor(this, kDesignBack);
    setFixedSize(PixelsX(7800), PixelsY(5400));

    Prv = new PictureBox(this);
    Prv->setObjectName(QStringLiteral("Prv"));
    Prv->SetBackColor(RGB(255, 255, 255));
    Prv->Move(150, 150, 3750, 4650);
    // The list is a child of the preview box and starts 450 from its left edge; the part left free
    // is for the swatches.
    Pal = new QListWidget(Prv);
    Pal->setObjectName(QStringLiteral("Pal"));
    Pal->setFrameShape(QFrame::NoFrame);
    Pal->setMouseTracking(true);
    Pal->installEventFilter(this);
    MoveTw(Pal, 450, 0, 3300, 4650);
    connect(Pal, &QListWidget::currentRowChanged, this, [this] {
        if (!ControlsLoading) RowClick();
    });
    const int x = 4050;
    // Entry 0 shows the edited colour, 2 the factory colour and 3 to 5 the hue, saturation and
    // lightness strips; entry 1 gets no box here.
    cClr[0] = new PictureBox(this);
    cClr[0]->Move(x, 150, 1500, 855);
    cClr[2] = new PictureBox(this);
    cClr[2]->Move(x + 1650, 150, 705, 855);
    for (int i = 3; i <= 5; ++i) {
        cClr[static_cast<size_t>(i)] = new PictureBox(this);
        cClr[static_cast<size_t>(i)]->Move(x + 300, 2100 + 600 * (i - 3), 3030, 284);
    }
    const Color tints[3] = {RGB(255, 210, 210), RGB(210, 255, 210), RGB(210, 210, 255)};
    for (int i = 0; i < 6; ++i) {
        auto* s = new QScrollBar(Qt::Horizontal, this);
        s->setObjectName(QStringLiteral("cSld%1").arg(i));
        // Red, green and blue run to 255. The others run to 240: hue has 40 steps to the unit, so
        // it covers 0 to 6, while saturation and lightness have 240, so they cover 0 to 1.
        s->setRange(0, i < 3 ? 255 : 240);
        cSld[static_cast<size_t>(i)] = s;
        connect(s, &QScrollBar::valueChanged, this, [this, i] { SliderChange(static_cast<int16_t>(i)); });
        if (i < 3) MoveTw(s, x + 600, 1110 + 300 * i, 2730, 240);
        else MoveTw(s, x + 300, 2100 + 600 * (i - 3) + 284, 3030, 240);
    }
    for (int i = 0; i < 3; ++i) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("cTxt%1").arg(i));
        t->setMaxLength(3);
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SetBackColor(t, tints[i]);
        SetTag(t, "-");
        t->installEventFilter(this);
        MoveTw(t, x, 1110 + 300 * i, 540, 240);
        connect(t, &QLineEdit::textEdited, this, [this, i] { TextChange(static_cast<int16_t>(i)); });
        cTxt[static_cast<size_t>(i)] = t;
        auto* l = new QLabel(QString::fromLatin1(i == 0 ? "H" : i == 1 ? "S" : "L"), this);
        l->setObjectName(QStringLiteral("Lbl%1").arg(i));
        SetTag(l, "-");
        SetForeColor(l, kDesignText);
        MoveTw(l, x, 2100 + 600 * i, 240, 284);
        Lbl[static_cast<size_t>(i)] = l;
    }
    const char* const captions[4] = {"Accept", "\u21B6", "Reset all", "File..."};
    const int16_t tags[4] = {kTxtAcceptEdtPal, 0, kTxtResetAllEdtPal, kTxtFileEdtPal};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("cBtn%1").arg(i));
        if (tags[i]) SetTagId(b, tags[i]);
        else SetTag(b, "-");
        cBtn[static_cast<size_t>(i)] = b;
    }
    MoveTw(cBtn[1], x + 2400, 150, 420, 420);
    MoveTw(cBtn[2], x, 4500, 1500, 300);
    MoveTw(cBtn[3], x + 1650, 4500, 1500, 300);
    MoveTw(cBtn[0], 3300, 5400 - 450, 1200, 300);
    connect(cBtn[0], &QPushButton::clicked, this, [this] { CloseWith(1); });
    connect(cBtn[1], &QPushButton::clicked, this, [this] { Revert(); });
    connect(cBtn[2], &QPushButton::clicked, this, [this] { ResetAll(); });
    connect(cBtn[3], &QPushButton::clicked, this, [this] { ImportClick(); });
    Opt = new QCheckBox(this);
    Opt->setObjectName(QStringLiteral("Opt0"));
    MoveTw(Opt, x, 4020, 240, 240);
    Opl = new QLabel(QStringLiteral("Standardize palette"), this);
    Opl->setObjectName(QStringLiteral("Opl0"));
    SetForeColor(Opl, kDesignText);
    SetTagId(Opl, kTxtStandardiseEdtPal);
    Opl->installEventFilter(this);
    MoveTw(Opl, x + 300, 4020, 3000, 240);

    // Load.
    FormSkinApply(this);
    if (PalImportType < 1 || PalImportType > 3) PalImportType = 1;
    const std::string code = CfgPalDeflt;
    Factory = AddBackslash(FolderPalettes) + code + ".plx";
    User = AddBackslash(FolderUserPalettes) + code + ".plx";
    // A missing user file starts as a copy of the factory file; an existing one is left alone. The
    // folder is made first, or the copy would have nowhere to go.
    if (!FileExists(User) && FileExists(Factory)) {
        QDir().mkpath(AnsiToQString(FolderUserPalettes));
        CopyFileSafely(Factory, User);
    }
    LoadList();
    // The hue strip.
    for (int v = 0; v <= 100; ++v)
        cClr[3]->Box(30.0f * v, 0.0f, 30.0f * v + 29.0f, 284.0f, ColorFromHsl(0.06f * v, 1.0f, 0.5f), true);
    cClr[3]->PictureFromImage();
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
    // The swatch strip beside the list, drawn by the main timer while the
    // dialog is open.
    ListStripRegister(9, {Pal, Prv, [](int) { return EditorRowKind; }, {}});
}

UI_EdtPal::~UI_EdtPal() {
    // The registered strip refers to Pal and Prv, which go away with the form, so it is withdrawn
    // here as well as in WriteResults.
    ListStripRegister(9, {});
    DialogOpen[11] = 0;
    if (Instance == this) Instance = nullptr;
}

void UI_EdtPal::LoadList() {
    SuppressEdtPal s;
    Pal->clear();
    // On failure EditorListRead leaves List empty, so the row lookups elsewhere find nothing and
    // WriteResults saves nothing; the list shows just the message.
    if (!EditorListRead(Factory, User, List)) {
        setWindowTitle(AnsiToQString(LangText(kTxtUnreadableEdtPal, CfgPalDeflt)));
        ListAddItem(Pal, LangText(kTxtUnreadableEdtPal, CfgPalDeflt), -2);
        for (QWidget* w : {static_cast<QWidget*>(cBtn[1]), static_cast<QWidget*>(cBtn[2]), static_cast<QWidget*>(cBtn[3])})
            w->setEnabled(false);
        return;
    }
    setWindowTitle(AnsiToQString(LangText(kTxtCaptionEdtPal, List.Title)));
    EditorRowKind = List.SwatchKind;
    double widest = 0;
    const QFontMetrics fm(Pal->font());
    // Measured with the change mark for each row, changed or not, so the tab stop still fits when
    // a row gets its mark later.
    for (const EditorRow& r : List.Rows)
        widest = std::max(widest, fm.horizontalAdvance(AnsiToQString(" *" + r.Number)) * double(TwipsPerPixelX));
    ListTabStopsSet(Pal, {});
    ListTabStopsSet(Pal, {ListTabStopFor(widest, fm.horizontalAdvance(QLatin1Char(' ')) * double(TwipsPerPixelX))});
    for (const EditorRow& r : List.Rows) ListAddItem(Pal, EditorRowText(r), r.Colour);
    StripTop[9] = -1;
    DialogOpen[11] = -1;
    // The guard would swallow the row change below, so it is lifted here; its destructor still
    // restores the earlier value. If row 0 is already current, Qt sends no signal and RowClick is
    // called directly.
    ControlsLoading = 0;
    if (Pal->count() > 0) {
        if (Pal->currentRow() == 0) RowClick();
        else Pal->setCurrentRow(0);
    }
}

void UI_EdtPal::RowClick() {
    const int32_t row = Pal->currentRow();
    if (row < 0 || row >= static_cast<int32_t>(List.Rows.size())) return;
    const EditorRow& r = List.Rows[static_cast<size_t>(row)];
    // A factory value of -1 means the row has no colour: its swatch is crossed out, and Refresh
    // stores nothing into the row while NoColour is set.
    NoColour = r.Factory == -1;
    cClr[2]->SetBackColor(Color(static_cast<uint32_t>(r.Factory) & 0xFFFFFFu));
    if (NoColour) {
        cClr[2]->Line(0, 0, 705, 854, Color(0));
        cClr[2]->Line(705, 0, 0, 854, Color(0));
    }
    cClr[2]->Refresh();
    // The mask turns -1 into 0xFFFFFF, so a row without a colour shows as white, 255 in each
    // field.
    ColorSplit(Color(static_cast<uint32_t>(r.Colour) & 0xFFFFFFu));
    R = ColorR;
    G = ColorG;
    B = ColorB;
    Refresh();
}

void UI_EdtPal::Refresh() {
    // Without the guard, the setValue calls below would run SliderChange, and the rounded hue,
    // saturation and lightness would be converted back to a slightly different colour.
    SuppressEdtPal s;
    R = std::clamp<int16_t>(R, 0, 255);
    G = std::clamp<int16_t>(G, 0, 255);
    B = std::clamp<int16_t>(B, 0, 255);
    const int16_t rgb[3] = {R, G, B};
    for (int i = 0; i < 3; ++i) {
        cTxt[static_cast<size_t>(i)]->setText(QString::number(rgb[i]));
        cSld[static_cast<size_t>(i)]->setValue(rgb[i]);
    }
    const Color c = RGB(static_cast<uint8_t>(R), static_cast<uint8_t>(G), static_cast<uint8_t>(B));
    cClr[0]->SetBackColor(c);
    cClr[0]->Refresh();
    const int32_t row = Pal->currentRow();
    if (!NoColour && row >= 0 && row < static_cast<int32_t>(List.Rows.size())) {
        List.Rows[static_cast<size_t>(row)].Colour = c.ToLong();
        ListItemDataSet(Pal, row, c.ToLong());
        StripTop[9] = -1;
    }
    MarkRow(row);
    ColorToHsl(c);
    H = ColorH;
    S = ColorS;
    L = ColorL;
    // Each strip varies one value from 0 to 1 and holds the other two, so both depend on the
    // current colour; the hue strip does not and is drawn once, in the constructor.
    for (int v = 0; v <= 100; ++v) {
        cClr[4]->Box(30.0f * v, 0.0f, 30.0f * v + 29.0f, 284.0f, ColorFromHsl(H, 0.01f * v, L), true);
        cClr[5]->Box(30.0f * v, 0.0f, 30.0f * v + 29.0f, 284.0f, ColorFromHsl(H, S, 0.01f * v), true);
    }
    cClr[4]->PictureFromImage();
    cClr[5]->PictureFromImage();
    cClr[4]->Refresh();
    cClr[5]->Refresh();
    // Rounds to the nearest step: a hue of 2.51 gives 100.4 and so 100, which SliderChange would
    // read as 2.5.
    cSld[3]->setValue(static_cast<int>(std::floor(H * 40 + 0.5)));
    cSld[4]->setValue(static_cast<int>(std::floor(S * 240 + 0.5)));
    cSld[5]->setValue(static_cast<int>(std::floor(L * 240 + 0.5)));
}

void UI_EdtPal::MarkRow(int32_t row) {
    if (row < 0 || row >= static_cast<int32_t>(List.Rows.size())) return;
    const EditorRow& r = List.Rows[static_cast<size_t>(row)];
    ListTextSet(Pal, row, EditorRowText(r));
    cBtn[1]->setEnabled(r.Colour != r.Factory);
}

void UI_EdtPal::TextChange(int16_t index) {
    if (ControlsLoading) return;
    const std::string t = QStringToAnsi(cTxt[static_cast<size_t>(index)]->text());
    // The limit of 1000 keeps the cast inside int16_t; Refresh then narrows the value, so 999
    // becomes 255. Text that is not a number counts as 0.
    const int16_t v = TextIsNumber(t) ? static_cast<int16_t>(std::clamp(LeadingValue(t), -1000.0, 1000.0)) : int16_t(0);
    (index == 0 ? R : index == 1 ? G : B) = v;
    Refresh();
}

void UI_EdtPal::SliderChange(int16_t index) {
    if (ControlsLoading) return;
    const int v = cSld[static_cast<size_t>(index)]->value();
    if (index < 3) {
        (index == 0 ? R : index == 1 ? G : B) = static_cast<int16_t>(v);
    } else {
        if (index == 3) H = v / 40.0f;
        else if (index == 4) S = v / 240.0f;
        else L = v / 240.0f;
        // Called for its side effect: the parts are left in ColorR, ColorG and ColorB. The two
        // values not being moved are those of the last Refresh.
        ColorFromHsl(H, S, L);
        R = ColorR;
        G = ColorG;
        B = ColorB;
    }
    NoColour = false;
    Refresh();
}

void UI_EdtPal::Revert() {
    const int32_t row = Pal->currentRow();
    if (row < 0 || row >= static_cast<int32_t>(List.Rows.size())) return;
    EditorRow& r = List.Rows[static_cast<size_t>(row)];
    // R, G and B cannot express a missing colour, so -1 is written directly; RowClick then sets
    // NoColour again, which keeps Refresh from overwriting it with white.
    if (r.Factory == -1) {
        r.Colour = -1;
        ListItemDataSet(Pal, row, -1);
        StripTop[9] = -1;
        RowClick();
    } else {
        ColorSplit(Color(static_cast<uint32_t>(r.Factory)));
        R = ColorR;
        G = ColorG;
        B = ColorB;
        Refresh();
        MarkRow(row);
    }
    IgnoreErrors([&] { CursorToControl(Pal); });
}

// The user file is overwritten at once, so closing the dialog without accepting does not bring the
// earlier colours back.
void UI_EdtPal::ResetAll() {
    if (AskMe(24, 0) != kAnswerConfirm) return;
    CopyFileSafely(Factory, User);
    LoadList();
}

bool UI_EdtPal::ImportFrom(const std::string& path, int16_t fileType) {
    // Reloading replaces List, so edits not yet saved are lost on success; on either failure List
    // stays as it was.
    if (PaletteFileImport(path, fileType) == 0) return false;
    if (PaletteListColorsUpdate(User) != TableStatus::Loaded) return false;
    LoadList();
    return true;
}

void UI_EdtPal::ImportClick() {
    BusyCounterAdd(true);
    int32_t factor = 4;
    const std::string folder = FileOpenDialogList(this, CfgFolderXP, false, FileFilter(15, false, 0), PalImportType,
                                                  factor, std::string(), true, LangText(kTxtImportTitleEdtPal));
    BusyCounterAdd(false);
    IgnoreErrors([&] { CursorToControl(cBtn[3]); });
    if (FileCount < 1) return;
    if (!folder.empty()) CfgFolderXP = folder;
    PalImportType = static_cast<int16_t>(std::clamp<int32_t>(FilterIndexChosen, 1, 3));
    ImportFrom(FileList[1], PalImportType);
}

void UI_EdtPal::WriteResults(int choice) {
    ListStripRegister(9, {});
    DialogOpen[11] = 0;
    if (choice != 1) {
        DialogKind = 0;
        return;
    }
    if (!List.Rows.empty()) {
        try {
            // A failed save is reported, and the result below is set all the same.
            EditorListSave(Factory, User, List);
        } catch (const std::exception& e) {
            TellMe(-100, e.what());
        }
    }
    DialogKind = Opt->isChecked() ? int16_t(-1) : int16_t(0);
}

void UI_EdtPal::FormActivate() { IgnoreErrors([&] { CursorToControl(cBtn[0]); }); }

bool UI_EdtPal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Opl && event->type() == QEvent::MouseButtonPress) Opt->toggle();
    if (watched == Pal && event->type() == QEvent::MouseMove && !Pal->hasFocus()) Pal->setFocus();
    // The selection waits for the event loop, because a mouse press handled after the focus change
    // would place the caret and drop it. With t as the timer's context, the call is cancelled if
    // the field is gone.
    if (event->type() == QEvent::FocusIn)
        for (QLineEdit* t : cTxt)
            if (watched == t) QTimer::singleShot(0, t, [t] { t->selectAll(); });
    return ModalForm::eventFilter(watched, event);
}

void PaletteEditorShow() {
    // Cleared first, so it stays 0 unless the dialog is accepted with the box checked, which gives
    // -1.
    DialogKind = 0;
    UI_EdtPal form;
    form.Run();
}

} // namespace tme
