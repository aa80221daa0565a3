// The lessons and bonus window.
#include "mainwindow/UI_DwnLoad.h"

#include <QCursor>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_Text.h"
#include "core/b_ProgramState.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Registry.h"
#include "mainwindow/b_Download.h"
#include "mainwindow/b_MenuCommands.h"
#include "output/rw_PDF.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"

namespace tme {

namespace {

// A length of the layout in twips, in pixels of the screen: the window grows
// with the screen's scale as its fonts do.
int DwnPx(int twips) { return PixelsX(twips); }

} // namespace

// Everything is laid out in twips on a 9000 by 6300 sheet and converted by DwnPx, so a new control
// should be placed in the same units. The kind picks the title, the heading picture and the Open
// caption here, and later the PDF rules of ItemFile, DownloadClick and OpenClick.
UI_DwnLoad::UI_DwnLoad(int16_t kind, QWidget* parent) : QDialog(parent), kind_(kind) {
    setObjectName("UI_DwnLoad");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowTitle(AnsiToQString(LangText(kind == 1 ? TextId(0x7400) : TextId(0x7404))));
    setFixedSize(DwnPx(9000), DwnPx(6300));
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(DwnPx(150), DwnPx(120), DwnPx(8700), DwnPx(900));
    const QPixmap heading(AnsiToQString(AddBackslash(SkinFolder()) + (kind == 1 ? "Lessons" : "Bonus") + ".jpg"));
    // Without a readable picture in the skin folder the label stays empty, and the tooltip still
    // tells the kind.
    if (!heading.isNull()) Image1->setPixmap(heading);
    Image1->setToolTip(kind == 1 ? " PDF " : " EXE ");
    Lst = new QTreeWidget(this);
    Lst->setObjectName("Lst");
    Lst->setRootIsDecorated(false);
    Lst->setHeaderHidden(true);
    Lst->setColumnCount(2);
    Lst->setGeometry(DwnPx(150), DwnPx(1140), DwnPx(8700), DwnPx(3900));
    Msg = new QLabel(this);
    Msg->setObjectName("Msg");
    Msg->setStyleSheet("color: #800000");
    Msg->setGeometry(DwnPx(150), DwnPx(5100), DwnPx(8700), DwnPx(240));
    Msg->hide();
    Lbl = new QLabel(AnsiToQString(LangText(TextId(0x7406))), this);
    Lbl->setObjectName("Lbl");
    Lbl->setStyleSheet("color: #800000");
    // Lbl takes the same rectangle as Msg, so the two must not be shown together; DownloadClick
    // and ListFill see to that.
    Lbl->setGeometry(DwnPx(150), DwnPx(5100), DwnPx(8700), DwnPx(240));
    Lbl->hide();
    const int centre = 9000 / 2;
    const int top = 6300 - 450 - 60;
    const auto button = [&](const char* name, const std::string& caption, int left, int width) {
        auto* b = new QPushButton(AnsiToQString(caption), this);
        b->setObjectName(name);
        b->setGeometry(DwnPx(left), DwnPx(top), DwnPx(width), DwnPx(360));
        b->setAutoDefault(false);
        return b;
    };
    // The three main buttons lie evenly about the centre at 4500: they span 1950 to 3450, 3750 to
    // 5250 and 5550 to 7050, with gaps of 300.
    BtnCancel = button("BtnCancel", LangText(TextId(0x360E)), centre - 2550, 1500);
    BtnDownload = button("BtnDownload", LangText(TextId(0x7401)), centre - 750, 1500);
    BtnOpen = button("BtnOpen", LangText(kind == 1 ? TextId(0x7402) : TextId(0x7405)), centre + 1050, 1500);
    BtnSwap = button("BtnSwap", "\xe2\x87\x84", 8550, 300);
    BtnSwap->setText(QString(QChar(0x21C4)));
    BtnSwap->setToolTip(AnsiToQString(" " + LangText(TextId(0x7403)) + " "));
    BtnDownload->setEnabled(false);
    BtnOpen->setEnabled(false);
    Tim = new QTimer(this);
    Tim->setInterval(3000);
    // While a download runs the list is disabled and the tick does nothing, so the rows are not
    // rebuilt under it.
    connect(Tim, &QTimer::timeout, this, [this] {
        if (Lst->isEnabled()) ListFill();
    });
    // Cancel has two meanings: during a download it only ends that download and the window stays;
    // otherwise it closes the window.
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        if (downloading_) {
            DownloadCancel();
            return;
        }
        Tim->stop();
        accept();
    });
    connect(BtnDownload, &QPushButton::clicked, this, [this] { DownloadClick(); });
    connect(BtnOpen, &QPushButton::clicked, this, [this] { OpenClick(); });
    connect(BtnSwap, &QPushButton::clicked, this, [this] { SwapClick(); });
    connect(Lst, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    // The first fill comes last because it uses the list, both labels, the buttons and the timer
    // made above.
    ListFill();
}

void UI_DwnLoad::reject() {
    // Escape or the close box: as Cancel.
    BtnCancel->click();
}

void UI_DwnLoad::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimising; the
    // cursor is moved just for the program's own showing.
    if (event->spontaneous()) return;
    // Put off to the event loop, so the cursor moves after the show event is done; by then the
    // window may be hidden again, hence the test.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) IgnoreErrors([&] { CursorToControl(BtnCancel); });
    });
}

int16_t UI_DwnLoad::SelectedLine() const {
    const QTreeWidgetItem* item = Lst->currentItem();
    return item ? static_cast<int16_t>(item->data(0, Qt::UserRole).toInt()) : int16_t(0);
}

// Rebuilds all rows from LessonTable while keeping the selected line and the scroll position,
// since the timer calls it again and again under the user's eyes.
void UI_DwnLoad::ListFill() {
    const int16_t kept = SelectedLine();
    // An empty list gives -1 here, and then no scrolling is done below.
    const int top = Lst->indexOfTopLevelItem(Lst->itemAt(0, 0));
    // Clearing and selecting would otherwise run SelectionChanged on a half-built list; it is
    // called once at the end instead.
    Lst->blockSignals(true);
    Lst->clear();
    const int f = (LessonColumnSwap % 2 == 0) ? 1 : 2;
    bool any = false;
    QTreeWidgetItem* select = nullptr;
    for (size_t i = 1; i < LessonTable.size() && i < 32767; ++i) {
        const auto line = static_cast<int16_t>(i);
        const bool marked = LessonItemPending(line, kLessonRegistryKey);
        any = any || marked;
        const std::string& d = LessonTable[i][1];
        // The description splits at its first colon: "A:B:C" gives "A" and "B:C". Without a colon
        // the second text is empty.
        const size_t colon = d.find(':');
        const std::string t1 = colon == std::string::npos ? d : d.substr(0, colon);
        const std::string t2 = colon == std::string::npos ? std::string() : d.substr(colon + 1);
        auto* item = new QTreeWidgetItem(QStringList{AnsiToQString(" " + (f == 1 ? t1 : t2)),
                                                     AnsiToQString((f == 1 ? t2 : t1) + (marked ? "  \xA4" : ""))});
        item->setData(0, Qt::UserRole, line);
        Lst->addTopLevelItem(item);
        // The kept line is selected again; with none kept, the first row is. A kept line that is
        // no longer in the table leaves nothing selected.
        if (line == kept || (!select && kept == 0)) select = item;
    }
    Lst->resizeColumnToContents(0);
    if (select) Lst->setCurrentItem(select);
    if (top > 0 && top < Lst->topLevelItemCount())
        Lst->scrollToItem(Lst->topLevelItem(top), QAbstractItemView::PositionAtTop);
    Lst->blockSignals(false);
    SelectionChanged();
    pending_ = any;
    // The list is polled just as long as some line is marked; the fill that finds none stops the
    // timer.
    if (any) Tim->start();
    else Tim->stop();
    Lbl->setVisible(any && !Msg->isVisible());
}

std::string UI_DwnLoad::ItemFile(int16_t line) const {
    const std::string file = LessonFileName(line);
    // A lesson is a PDF document, whatever the list says.
    if (kind_ == 1 && !PdfName(file)) return {};
    return file;
}

void UI_DwnLoad::SelectionChanged() {
    const int16_t line = SelectedLine();
    const std::string file = ItemFile(line);
    // The test of the list keeps both buttons off during a download, when the list is disabled.
    BtnDownload->setEnabled(line > 0 && !file.empty() && Lst->isEnabled());
    BtnOpen->setEnabled(!file.empty() && FileExists(AddBackslash(FolderLessons) + file) && Lst->isEnabled());
}

void UI_DwnLoad::DownloadClick() {
    const int16_t line = SelectedLine();
    const std::string file = ItemFile(line);
    if (file.empty() || downloading_) return;
    setCursor(Qt::BusyCursor);
    // The download's label and text are shared globals, so the former ones are put back
    // afterwards. QPointer turns null should the former label be destroyed meanwhile.
    const QPointer<QLabel> keptLabel = DownloadLabel;
    const int16_t keptText = DownloadTextId;
    DownloadLabel = Msg;
    DownloadTextId = TextId(0x38FA);
    DownloadSize = 0;
    Msg->setText(AnsiToQString(LangText(TextId(0x38FA), std::string(), "0")));
    // Cancel stays: during the download it ends the download.
    for (QWidget* w : std::initializer_list<QWidget*>{Lst, BtnDownload, BtnOpen, BtnSwap}) w->setEnabled(false);
    Msg->show();
    Lbl->hide();
    SiteBaseSet();
    FolderCreate(FolderLessons);
    // The answer replaces the kept file only when whole, and a lesson only
    // when it is a PDF document.
    downloading_ = true;
    const bool ok = InternetDownloadFile(SiteBase + file, AddBackslash(FolderLessons) + file, true, 0,
                                         kind_ == 1 ? DownloadCheck(PdfCheck) : DownloadCheck());
    downloading_ = false;
    // The version is recorded after a successful lesson download and before ListFill works out the
    // marks again. With "7" in column 2 and "12" in column 3, the value "Version7" becomes "12".
    if (ok && kind_ == 1)
        SettingSave("HKLM", kLessonRegistryKey, "Version" + LessonTable[static_cast<size_t>(line)][2], "S",
                    SettingValue(LessonTable[static_cast<size_t>(line)][3]));
    const std::string error = DownloadLastError;
    DownloadLabel = keptLabel;
    DownloadTextId = keptText;
    // Download and Open are left out here: ListFill ends in SelectionChanged, which enables them
    // by the selected line and the files present.
    for (QWidget* w : std::initializer_list<QWidget*>{Lst, BtnCancel, BtnSwap}) w->setEnabled(true);
    Msg->hide();
    unsetCursor();
    ListFill();
    if (!ok) {
        std::string why = error.empty() ? std::string("?") : error;
        // A file of that name still in the folder after the failure changes the wording of the
        // reason.
        if (FileExists(AddBackslash(FolderLessons) + file)) why = LangText(TextId(0x2C9F), why);
        TellMe(-100, LangText(TextId(0x7407), why));
    }
}

void UI_DwnLoad::OpenClick() {
    const std::string file = ItemFile(SelectedLine());
    if (file.empty()) return;
    const std::string path = AddBackslash(FolderLessons) + file;
    // Tested again because the file may have gone since the button was enabled.
    if (!FileExists(path)) return;
    if (kind_ == 1) {
        // Only a PDF document goes to the viewer.
        std::string bytes;
        const bool read = FileReadWhole(path, bytes);
        const std::string wrong = read ? PdfCheck(bytes) : std::string();
        if (!read || !wrong.empty()) {
            const std::string text = LangText(TextId(0x3802), Quoted(path, true));
            TellMe(-100, wrong.empty() ? text : text + " " + wrong);
            return;
        }
        PdfShow(path);
        return;
    }
    // A bonus item is never started: its folder is shown.
    const std::string url = QUrl::fromLocalFile(AnsiPath(FolderLessons)).toString().toStdString();
    if (MenuLinks.DocumentOpen) MenuLinks.DocumentOpen(url);
    else QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

void UI_DwnLoad::SwapClick() {
    // The xor flips the value between 0 and 1, and ListFill takes an even value as the first text
    // in front.
    LessonColumnSwap = static_cast<int16_t>(LessonColumnSwap ^ 1);
    ListFill();
}

void DownloadListShow(int16_t kind) {
    UI_DwnLoad window(kind);
    // The two counter calls must stay paired around exec, which returns when the window closes.
    BusyCounterAdd(true);
    window.exec();
    BusyCounterAdd(false);
}

} // namespace tme
