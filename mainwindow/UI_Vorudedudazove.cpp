// The online pattern library window.
#include "mainwindow/UI_Vorudedudazove.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QShowEvent>
#include <QTimer>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "mainwindow/b_Download.h"
#include "mainwindow/b_HandlerLinks.h"
#include "mainwindow/b_MenuCommands.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_OpenFiles.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "render/FreeImageWrap.h"

namespace tme {

namespace {

// A length of the layout in twips, in pixels of the screen: the window grows
// with the screen's scale as its fonts do.
int VoruPx(int twips) { return PixelsX(twips); }

// Works byte by byte, so which letters change depends on the C locale. The cast to unsigned char
// is needed because toupper is undefined for negative values, which accented ANSI letters give
// where char is signed.
std::string VoruUpper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Zero padding makes numbers compare correctly as text: 950 and 1200 at six digits become "000950"
// and "001200". Negative values count as 0, and a number longer than the width is kept whole, not
// cut.
std::string VoruPad(int32_t v, int digits) {
    const std::string s = std::to_string(v < 0 ? 0 : v);
    const size_t width = digits > 0 ? static_cast<size_t>(digits) : 0;
    return s.size() >= width ? s : std::string(width - s.size(), '0') + s;
}

// Builds one string per record, so a single text comparison sorts by the main field and then by
// the tie-breakers joined after it. Any sort value outside 1..4 falls to the default, which leads
// with the record number.
std::string VoruSortKey(const LibRecord& r, int32_t i, int16_t sort) {
    const std::string date = std::to_string(r.DateValue);
    switch (sort) {
    case 1: return r.Name + date;
    case 2: return VoruPad(r.SizeValue, 6) + r.Name + date;
    case 3: return r.Category + r.Name + date;
    case 4: return r.Designer + r.Name + date;
    default: return VoruPad(i, 4) + date + r.Name;
    }
}

} // namespace

// Filters first, then sorts pairs of key and record number, so the records themselves are neither
// moved nor copied. The numbers returned are indexes into the same vector and hold only until it
// is reloaded.
std::vector<int32_t> LibListOrder(const std::vector<LibRecord>& records, int16_t sort, const std::string& category,
                                  const std::string& designer) {
    std::vector<std::pair<std::string, int32_t>> keys;
    // Element 0 is not a listed record; numbering starts at 1 here, in LibDistinct and in the
    // range checks of the window.
    for (size_t i = 1; i < records.size(); ++i) {
        const LibRecord& r = records[i];
        if (!Like(r.Designer, designer) || !Like(r.Category, category)) continue;
        // The key is upper-cased as a whole, which makes the order ignore case. Records with equal
        // keys keep their record order because the sort is stable.
        keys.emplace_back(VoruUpper(VoruSortKey(r, static_cast<int32_t>(i), sort)), static_cast<int32_t>(i));
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int32_t> order;
    for (const auto& k : keys) order.push_back(k.second);
    // Order 0 shows the highest record number first: records 1, 2, 3 get the keys "0001...",
    // "0002...", "0003..." and come out as 3, 2, 1.
    if (sort == 0) std::reverse(order.begin(), order.end());
    return order;
}

// The set drops exact duplicates and the second sort only reorders what is left. "Anna" and "anna"
// therefore both stay and stand side by side, in the byte order the set gave them.
std::vector<std::string> LibDistinct(const std::vector<LibRecord>& records, bool designers) {
    std::set<std::string> seen;
    for (size_t i = 1; i < records.size(); ++i) seen.insert(designers ? records[i].Designer : records[i].Category);
    std::vector<std::string> v(seen.begin(), seen.end());
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return VoruUpper(a) < VoruUpper(b); });
    return v;
}

// The tabs are the column borders at which ListFill splits the text, so the fields added here must
// match the column count set there.
std::string LibRowText(const LibRecord& r, int32_t number, bool withCategory, bool withDesigner) {
    std::string t = " " + VoruPad(number, 4) + " - " + r.Name + "\t" + r.DatePosted + "\t" + r.Width + "x" + r.Height;
    if (withCategory) t += "\t" + r.Category;
    if (withDesigner) t += "\t" + r.Designer;
    return t;
}

QImage LibSamplePicture(const std::string& name, const std::string& address) {
    // A download is kept only when it is a sample picture the road of
    // outside pictures reads.
    const auto check = [&name](const std::string& bytes) { return LibSampleCheck(name, bytes); };
    // A null picture stands for every failure, so callers need to test only isNull().
    if (!LibCacheFetch(name, address, check)) return {};
    const std::string path = LibCachePath(name);
    // A kept one is read by that road too; what is no picture, or too large
    // a one, is not kept.
    const QImage picture = PictureLoadChecked(path, kLibSampleMaxPixels);
    // Removing the file keeps an unreadable picture from being found in the cache next time.
    if (picture.isNull()) QFile::remove(AnsiPath(path));
    return picture;
}

// Creates the controls at fixed twip positions, connects them and ends with FillControls, which
// needs them all to exist. The close button is not among the window flags, so the ways out are
// Cancel, Escape and a successful Open.
UI_Vorudedudazove::UI_Vorudedudazove(QWidget* parent) : QDialog(parent) {
    setObjectName("UI_Vorudedudazove");
    setFixedSize(VoruPx(10785), VoruPx(6780));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    const auto place = [](QWidget* w, int l, int t, int wd, int h) { w->setGeometry(VoruPx(l), VoruPx(t), VoruPx(wd), VoruPx(h)); };
    Srt = new QComboBox(this);
    Srt->setObjectName("Srt");
    place(Srt, 150, 150, 3420, 315);
    Cat = new QComboBox(this);
    Cat->setObjectName("Cat");
    place(Cat, 3690, 150, 3420, 315);
    Aut = new QComboBox(this);
    Aut->setObjectName("Aut");
    place(Aut, 7260, 150, 3420, 315);
    Toc = new QTreeWidget(this);
    Toc->setObjectName("Toc");
    Toc->setRootIsDecorated(false);
    Toc->setUniformRowHeights(true);
    Toc->setHeaderHidden(true);
    Toc->setSelectionMode(QAbstractItemView::SingleSelection);
    place(Toc, 150, 630, 10500, 3960);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    place(Image1, 180, 4965, 5760, 780);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setText(AnsiToQString(LangText(TextId(0x2C51))));
    place(Label1, 240, 5745, 5670, 780);
    const QString tip = " " + AnsiToQString(LibSiteBase()) + " ";
    Image1->setToolTip(tip);
    Label1->setToolTip(tip);
    IgnoreErrors([&] {
        CtlCursorSet(Image1, 7000, 0);
        CtlCursorSet(Label1, 7000, 0);
    });
    Image1->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, and the cursor over the banner's
    // spot could not follow the Ctrl key.
    Image1->setMouseTracking(true);
    Label1->installEventFilter(this);
    Prv = new QLabel(this);
    Prv->setObjectName("Prv");
    Prv->setAlignment(Qt::AlignCenter);
    place(Prv, 6540, 4935, 1500, 1500);
    Prv->hide();
    Prv->setMouseTracking(true);
    Prv->installEventFilter(this);
    PrvBig = new QLabel(this);
    PrvBig->setObjectName("PrvBig");
    // The label stretches its picture to its own size; the event filter relies on this when it
    // shows the small picture at double size.
    PrvBig->setScaledContents(true);
    PrvBig->hide();
    PrvBig->installEventFilter(this);
    const auto button = [&](const char* name, int16_t id, int top) {
        auto* b = new QPushButton(AnsiToQString(LangText(id)), this);
        b->setObjectName(name);
        place(b, 8640, top, 2010, 300);
        // Keeps Enter in the list or a box from pressing one of these buttons.
        b->setAutoDefault(false);
        return b;
    };
    BtnReload = button("BtnReload", TextId(0x4203), 4740);
    BtnClear = button("BtnClear", TextId(0x4204), 5130);
    BtnOpen = button("BtnOpen", TextId(0x4201), 5520);
    BtnCancel = button("BtnCancel", TextId(0x4202), 6300);
    Opt = new QCheckBox(AnsiToQString(LangText(TextId(0x4205))), this);
    Opt->setObjectName("Opt");
    place(Opt, 8640, 5850, 2010, 255);
    // Both stay off until SelectionStep has a usable pattern file in the cache.
    BtnOpen->setEnabled(false);
    Opt->setEnabled(false);
    setMouseTracking(true);
    Toc->viewport()->setMouseTracking(true);
    // Mouse events over the rows go to the viewport, not to the tree widget, so the filter has to
    // sit there.
    Toc->viewport()->installEventFilter(this);

    connect(BtnCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(BtnOpen, &QPushButton::clicked, this, [this] { OpenClick(); });
    connect(BtnReload, &QPushButton::clicked, this, [this] { ReloadClick(); });
    connect(BtnClear, &QPushButton::clicked, this, [this] { ClearCacheClick(); });
    // The setting is stored at once, as -1 for on and 0 for off; readers test it against 0.
    connect(Opt, &QCheckBox::clicked, this, [this](bool on) {
        if (!filling_) CfgCyberRtn = on ? -1 : 0;
    });
    connect(Cat, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!filling_) ListFill();
    });
    connect(Aut, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!filling_) ListFill();
    });
    // Sorting by category (3) or designer (4) sets that filter back to its "all" entry, so the
    // list covers every group. filling_ is raised while the boxes change, and the list is then
    // filled once.
    connect(Srt, qOverload<int>(&QComboBox::activated), this, [this](int s) {
        if (filling_) return;
        filling_ = true;
        if (s == 3) Cat->setCurrentIndex(0);
        if (s == 4) Aut->setCurrentIndex(0);
        filling_ = false;
        ListFill();
    });
    // Clearing and refilling the tree also changes the selection; filling_ keeps that from
    // starting downloads.
    connect(Toc, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!filling_) SelectionStep();
    });
    // Double-click obeys the button's state, so it does nothing for a pattern that is not
    // available or while the check has the button switched off.
    connect(Toc, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (BtnOpen->isEnabled()) OpenClick();
    });
    FillControls();
}

// Runs at construction and after each successful reload. The boxes are set from the saved
// settings, which CloseWindow writes, not from what they showed before. filling_ stays raised to
// the end, so restoring the kept row here does not fetch anything; showEvent does that once the
// window is up.
void UI_Vorudedudazove::FillControls() {
    setWindowTitle(AnsiToQString(LangText(TextId(0x4200))));
    const QPixmap banner(AnsiToQString(AddBackslash(SkinFolder()) + "dlg-cyb.png"));
    if (!banner.isNull()) Image1->setPixmap(banner);
    filling_ = true;
    Srt->clear();
    for (const int16_t id : {TextId(0x4210), TextId(0x4211), TextId(0x4212), TextId(0x4213), TextId(0x4214)})
        Srt->addItem(AnsiToQString(" " + LangText(id)));
    // A saved order outside 0..4 is brought to the nearest valid entry.
    Srt->setCurrentIndex(std::clamp<int>(CfgCyberSrt, 0, 4));
    const auto fill = [](QComboBox* box, bool designers, int16_t allId, const std::string& chosen) {
        box->clear();
        box->addItem(AnsiToQString(" " + LangText(allId)));
        int pick = 0;
        for (const std::string& v : LibDistinct(LibRecords, designers)) {
            // The shown text has a leading space, so the bare value is kept as item data; ListFill
            // and CloseWindow read that, not the text.
            box->addItem(AnsiToQString(" " + v), AnsiToQString(v));
            // A saved value that is no longer in the table leaves pick at 0, the "all" entry.
            if (pick == 0 && !chosen.empty() && v == chosen) pick = box->count() - 1;
        }
        box->setCurrentIndex(pick);
    };
    fill(Cat, false, TextId(0x4220), CfgCyberCat);
    fill(Aut, true, TextId(0x4230), CfgCyberAut);
    ListFill();
    if (Toc->topLevelItemCount() > 0) {
        Toc->scrollToItem(Toc->topLevelItem(std::clamp<int>(KeptTopRow, 0, Toc->topLevelItemCount() - 1)),
                          QAbstractItemView::PositionAtTop);
        // KeptRow counts from 1, with 0 for no row, while KeptTopRow counts from 0. Both are
        // clamped because a reloaded list may be shorter: KeptRow 40 in a list of 25 rows selects
        // index 24.
        if (KeptRow != 0)
            Toc->setCurrentItem(Toc->topLevelItem(std::clamp<int>(KeptRow - 1, 0, Toc->topLevelItemCount() - 1)));
    }
    Opt->setChecked(CfgCyberRtn != 0);
    filling_ = false;
}

// Rebuilds the tree from LibRecords with the filters and order now in the boxes. The selection is
// lost, so both pictures are hidden.
void UI_Vorudedudazove::ListFill() {
    const std::string cat = Cat->currentIndex() <= 0 ? "*" : QStringToAnsi(Cat->currentData().toString());
    const std::string aut = Aut->currentIndex() <= 0 ? "*" : QStringToAnsi(Aut->currentData().toString());
    const bool withCat = cat == "*", withAut = aut == "*";
    // The old value is put back at the end instead of false, so a call from within FillControls
    // does not lift the guard early.
    const bool was = filling_;
    filling_ = true;
    Toc->clear();
    // Three columns are always there; category and designer get one only when not filtered, since
    // a filtered column would repeat one value in every row.
    Toc->setColumnCount(3 + (withCat ? 1 : 0) + (withAut ? 1 : 0));
    QList<QTreeWidgetItem*> rows;
    for (const int32_t i : LibListOrder(LibRecords, static_cast<int16_t>(std::max(0, Srt->currentIndex())), cat, aut)) {
        const std::string text = LibRowText(LibRecords[static_cast<size_t>(i)], i, withCat, withAut);
        auto* item = new QTreeWidgetItem(AnsiToQString(text).split('\t'));
        // The row carries its record number, because its position changes with sorting and
        // filtering.
        item->setData(0, Qt::UserRole, i);
        rows << item;
    }
    Toc->addTopLevelItems(rows);
    for (int c = 0; c < Toc->columnCount(); ++c) Toc->resizeColumnToContents(c);
    Toc->setEnabled(!rows.isEmpty());
    Prv->hide();
    PrvBig->hide();
    filling_ = was;
}

// Takes the current row to its record, fetches pattern and sample picture through the cache, and
// sets the buttons and preview by the result. DialogFile is set even when the fetch fails;
// OpenClick and LibCacheCheck read it afterwards.
void UI_Vorudedudazove::SelectionStep() {
    QTreeWidgetItem* item = Toc->currentItem();
    if (!item) return;
    // The QPointer turns null when the tree is destroyed, so the callback does nothing if it runs
    // after the window has gone.
    ViewScrollWhenReleased(Toc, [tree = QPointer<QTreeWidget>(Toc)] {
        if (tree && tree->currentItem()) tree->scrollToItem(tree->currentItem());
    });
    const int32_t i = item->data(0, Qt::UserRole).toInt();
    if (i < 1 || static_cast<size_t>(i) >= LibRecords.size()) return;
    const LibRecord& r = LibRecords[static_cast<size_t>(i)];
    DialogFile = LibCachePath(r.FileName);
    // Only a pattern file of this program is kept in the cache.
    if (CheckRunning) {
        // The check fetches the pattern only.
        LibCacheFetch(r.FileName, LibPatternUrl(r.FileName), LibPatternCheck, &CheckRefused);
        return;
    }
    setCursor(Qt::WaitCursor);
    bool refused = false;
    // Taken before the fetch, so it tells whether a copy was already in the cache; with one there,
    // a failed fetch is not reported.
    const bool there = FileExists(DialogFile);
    bool available = LibCacheFetch(r.FileName, LibPatternUrl(r.FileName), LibPatternCheck, &refused);
    // Why the pattern could not be had: said once a reason while the window
    // is open (a cancelled fetch was the user's own choice), and every time
    // for an answer that is no pattern file.
    std::string why;
    // The insert stands last because it also records the reason. With refused set it is skipped,
    // so the message comes each time; otherwise only the first insert of a reason succeeds.
    if (!available && !there && !DialogFile.empty() && DownloadLastError != DownloadCancelledText() &&
        !DownloadLastError.empty() && (refused || told_.insert(DownloadLastError).second))
        why = DownloadLastError;
    const QImage picture = LibSamplePicture(r.SampleImage, LibImageUrl(r.SampleImage));
    // A pattern that is already open in the program cannot be opened again from here.
    if (available && FileIsOpen(DialogFile) != 0) available = false;
    BtnOpen->setEnabled(available);
    Opt->setEnabled(available);
    if (!picture.isNull()) {
        // Shown at its own size; only a picture larger than its box is
        // made smaller.
        const QSize box(VoruPx(1500), VoruPx(1500));
        QPixmap pm = QPixmap::fromImage(picture);
        if (pm.width() > box.width() || pm.height() > box.height())
            pm = pm.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        Prv->setPixmap(pm);
        // The label shrinks to the picture and is centred in the box: with a box of 100 pixels, a
        // picture of 80 x 60 moves 10 right and 20 down.
        Prv->setGeometry(VoruPx(6540) + (box.width() - pm.width()) / 2, VoruPx(4905) + (box.height() - pm.height()) / 2,
                         pm.width(), pm.height());
        Prv->show();
    } else {
        Prv->hide();
    }
    unsetCursor();
    // The message waits until here so that the normal cursor is back and the preview is up to date
    // before it appears.
    if (!why.empty()) TellMe(-100, LangText(TextId(0x7407), why + " (" + FilePart(1, DialogFile) + ")"));
}

void UI_Vorudedudazove::ReloadClick() {
    setCursor(Qt::WaitCursor);
    const bool ok = LibLoadToc(true);
    unsetCursor();
    if (ok) {
        FillControls();
    } else {
        // During the check no message is shown; LibCacheCheck reads this flag instead.
        ReloadFailed = true;
        if (!CheckRunning)
            TellMe(-100, LibLoadFailureText());
    }
}

// The check has had its own confirmation, so it is not asked again here. Only regular files
// directly in the cache folder go; subfolders stay.
void UI_Vorudedudazove::ClearCacheClick() {
    if (CheckRunning || AskMe(18, 0) == kAnswerConfirm) {
        setCursor(Qt::WaitCursor);
        std::error_code ec;
        // The error-code forms do not throw: a file that cannot be removed is passed over, and a
        // missing folder ends the loop at once.
        for (std::filesystem::directory_iterator it(SysFsPath(FolderCyber), ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code e2;
            if (it->is_regular_file(e2)) std::filesystem::remove(it->path(), e2);
        }
        unsetCursor();
    }
    // Fetches the selected pattern and picture again, since their cached files may just have been
    // removed.
    if (Toc->currentItem()) SelectionStep();
}

void UI_Vorudedudazove::OpenClick() {
    QTreeWidgetItem* item = Toc->currentItem();
    if (!item) return;
    // An empty spot gives index -1, which becomes 0.
    KeptTopRow = static_cast<int16_t>(std::max(0, Toc->indexOfTopLevelItem(Toc->itemAt(0, 0))));
    KeptRow = static_cast<int16_t>(Toc->indexOfTopLevelItem(item) + 1);
    std::string head;
    std::string bytes;
    // The first 17 bytes must be the program's signature. A file that cannot be read leaves head
    // empty and is turned down the same way, with the window staying open.
    if (FileReadWhole(DialogFile, bytes)) head = bytes.substr(0, 17);
    if (head != "Threadmoor editor") {
        TellMe(-100, LangText(TextId(0x3838)));
        return;
    }
    kind_ = -1;
    CloseWindow();
}

// While the check runs, this only asks its loop to stop; the window stays open until the check has
// ended.
void UI_Vorudedudazove::CancelClick() {
    if (CheckRunning) {
        CheckCancel = true;
        return;
    }
    kind_ = 0;
    CloseWindow();
}

// Escape and a close request from the system arrive here, so they follow the same rules as the
// Cancel button.
void UI_Vorudedudazove::reject() { CancelClick(); }

// Shared by Open and Cancel, so the filters and order are saved either way. The caller sets kind_
// first; the dialog's own result is always 0 and carries no meaning.
void UI_Vorudedudazove::CloseWindow() {
    CfgCyberSrt = static_cast<int16_t>(std::max(0, Srt->currentIndex()));
    CfgCyberCat = Cat->currentIndex() <= 0 ? std::string() : QStringToAnsi(Cat->currentData().toString());
    CfgCyberAut = Aut->currentIndex() <= 0 ? std::string() : QStringToAnsi(Aut->currentData().toString());
    PrvBig->hide();
    hide();
    done(0);
}

void UI_Vorudedudazove::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and must not fetch again.
    if (event->spontaneous()) return;
    // Once the window is up: the kept row's picture and buttons, and the
    // pointer onto Cancel.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible()) return;
        if (KeptRow != 0 && Toc->currentItem()) IgnoreErrors([&] { SelectionStep(); });
        IgnoreErrors([&] { CursorToControl(BtnCancel); });
    });
}

int16_t UI_Vorudedudazove::ShowModal() {
    // Reset on each showing, because a kept window still holds the -1 of its last Open.
    kind_ = 0;
    BusyCounterAdd(true);
    exec();
    BusyCounterAdd(false);
    DialogKind = kind_;
    return kind_;
}

// Both ends of each range count. At 15 twips a pixel the spot is x 0..26 and y 29..44.
bool UI_Vorudedudazove::CheckSpot(int xTwips, int yTwips) {
    return xTwips >= 0 && xTwips <= 390 && yTwips >= 435 && yTwips <= 660;
}

void UI_Vorudedudazove::LibCacheCheck() {
    // Events are processed during the check, so another Ctrl+click could otherwise start a second
    // run inside the first.
    if (CheckRunning) return;
    if (AskMe(-100, 1, LangText(TextId(0x2C4A))) != kAnswerConfirm) return;
    const bool byTitle = AskMe(-100, 0, LangText(TextId(0x2C4B))) == kAnswerConfirm;
    // Cancel and the list are left out on purpose: Cancel must stay usable to stop the run.
    for (QWidget* w : {static_cast<QWidget*>(BtnOpen), static_cast<QWidget*>(BtnReload),
                       static_cast<QWidget*>(BtnClear), static_cast<QWidget*>(Srt), static_cast<QWidget*>(Cat),
                       static_cast<QWidget*>(Aut)})
        w->setEnabled(false);
    CheckRunning = true;
    CheckCancel = false;
    Prv->hide();
    const auto enable = [this] {
        CheckRunning = false;
        for (QWidget* w : {static_cast<QWidget*>(BtnOpen), static_cast<QWidget*>(BtnReload),
                           static_cast<QWidget*>(BtnClear), static_cast<QWidget*>(Srt), static_cast<QWidget*>(Cat),
                           static_cast<QWidget*>(Aut)})
            w->setEnabled(true);
    };
    ReloadClick();
    // CheckRunning has to be cleared by enable() before CancelClick, which would otherwise only
    // set CheckCancel and leave the window open.
    if (ReloadFailed) {
        ReloadFailed = false;
        enable();
        CancelClick();
        return;
    }
    QCoreApplication::processEvents();
    ClearCacheClick();
    if (byTitle && Srt->currentIndex() != 1) {
        // Setting the index from code does not emit activated, so the list is refilled by hand.
        Srt->setCurrentIndex(1);
        ListFill();
    }
    CheckReport.clear();
    CheckErrors = 0;
    QElapsedTimer started;
    started.start();
    for (int row = 0; row < Toc->topLevelItemCount(); ++row) {
        // Cleared for each row, so that a refusal of one pattern is not reported for the next.
        CheckRefused = false;
        Toc->setCurrentItem(Toc->topLevelItem(row));
        SelectionStep();
        const std::string name = FilePart(1, DialogFile);
        std::string ext = FilePart(9, DialogFile);
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // An empty line means the pattern passed. Refusal is tested before absence, so a file
        // turned down by the check is not reported as missing.
        std::string line;
        if (ext != "kxpat") {
            line = LangText(TextId(0x2C4C), name);
        } else if (CheckRefused) {
            line = LangText(TextId(0x2C4E), name);
        } else if (!FileExists(DialogFile)) {
            line = LangText(TextId(0x2C4D), name);
        } else {
            std::string bytes;
            if (!FileReadWhole(DialogFile, bytes) || bytes.compare(0, 17, "Threadmoor editor") != 0)
                line = LangText(TextId(0x2C4E), name);
        }
        if (!line.empty()) {
            CheckReport += line + "\r\n";
            ++CheckErrors;
        }
        // The timer is not restarted: once half a second has passed, events are processed after
        // every row, which lets a click on Cancel set CheckCancel.
        if (started.elapsed() > 500) QCoreApplication::processEvents();
        // A stopped check still goes through the steps below and reports on the rows done so far.
        if (CheckCancel) break;
    }
    // With no current item SelectionStep returns at once, so dropping the selection fetches
    // nothing.
    Toc->setCurrentItem(nullptr);
    Toc->clearSelection();
    enable();
    if (CheckErrors > 0) {
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(AnsiToQString(CheckReport));
        TellMe(-100, LangText(TextId(0x2C4F), std::to_string(CheckErrors)));
    } else {
        TellMe(-100, LangText(TextId(0x2C50)));
    }
}

bool UI_Vorudedudazove::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && (watched == Image1 || watched == Label1)) {
        const auto* m = static_cast<QMouseEvent*>(event);
        const QPoint p = m->position().toPoint();
        // Ctrl must be the only modifier. A Ctrl+click beside the spot does nothing, as the site
        // opens only on a click without modifiers.
        if (watched == Image1 && m->button() == Qt::LeftButton && m->modifiers() == Qt::ControlModifier &&
            CheckSpot(TwipsX(p.x()), TwipsY(p.y())))
            LibCacheCheck();
        else if (m->button() == Qt::LeftButton && m->modifiers() == Qt::NoModifier)
            WebPageOpen(LibSiteBase());
    } else if (event->type() == QEvent::MouseMove && watched == Image1) {
        const auto* m = static_cast<QMouseEvent*>(event);
        const QPoint p = m->position().toPoint();
        const bool spot = m->modifiers() == Qt::ControlModifier && CheckSpot(TwipsX(p.x()), TwipsY(p.y()));
        IgnoreErrors([&] { CtlCursorSet(Image1, spot ? 2001 : 7000, 0); });
    } else if (event->type() == QEvent::Enter && watched == Prv && !PrvBig->isVisible() && Prv->isVisible()) {
        // The enlarged picture: the "200x200" file when the site has one,
        // else the small one stretched to twice its size.
        QTreeWidgetItem* item = Toc->currentItem();
        if (item) {
            const int32_t i = item->data(0, Qt::UserRole).toInt();
            if (i >= 1 && static_cast<size_t>(i) < LibRecords.size()) {
                // For example "rose100x100.jpg" becomes "rose200x200.jpg". A name without
                // "100x100" stays as it is, and the small picture is then loaded and stretched.
                const std::string big = StrReplace("100x100", "200x200", LibRecords[static_cast<size_t>(i)].SampleImage);
                const std::string name = LibCachePath(big);
                const QImage image = name.empty() ? QImage() : LibSamplePicture(big, LibImageUrl(FilePart(1, name)));
                if (!image.isNull()) PrvBig->setPixmap(QPixmap::fromImage(image));
                else PrvBig->setPixmap(Prv->pixmap());
                const int w = Prv->width() * 2, h = Prv->height() * 2;
                // Centred over the small picture, but kept inside the right and lower limits. At
                // 15 twips a pixel, a 100-pixel picture at x 436 gives min(572 - 200, 436 - 50) =
                // 372.
                PrvBig->setGeometry(std::min(VoruPx(8580) - w, Prv->x() - Prv->width() / 2),
                                    std::min(VoruPx(6600) - h, Prv->y() - Prv->height() / 2), w, h);
                PrvBig->show();
                PrvBig->raise();
            }
        }
    } else if (event->type() == QEvent::Leave && watched == PrvBig) {
        // The enlarged picture covers the small one, so it is the enlarged one that the pointer
        // leaves.
        PrvBig->hide();
    } else if (event->type() == QEvent::MouseMove && watched == Toc->viewport()) {
        PrvBig->hide();
        // Focus follows the pointer to the list, except while the middle button is held.
        if (!(static_cast<QMouseEvent*>(event)->buttons() & Qt::MiddleButton)) Toc->setFocus();
    }
    // The filter only watches; the events still go on to their widgets.
    return QDialog::eventFilter(watched, event);
}

int16_t OnlineLibraryShow() {
    // The QPointer also turns null if the window is destroyed elsewhere, and a new one is then
    // made.
    static QPointer<UI_Vorudedudazove> window;
    if (!window) window = new UI_Vorudedudazove();
    const int16_t kind = window->ShowModal();
    // The window is kept only to come back to ("And return"); otherwise it
    // goes, and the next opening starts afresh.
    if (kind == 0 || CfgCyberRtn == 0) {
        // deleteLater destroys the window only when control is back in an event loop, so the
        // pointer is cleared by hand; a call before then would otherwise reuse a window about to
        // go.
        window->deleteLater();
        window = nullptr;
    }
    return kind;
}

} // namespace tme
