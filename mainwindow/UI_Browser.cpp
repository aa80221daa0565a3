// The file browser window.
#include "mainwindow/UI_Browser.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <QCheckBox>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIcon>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>

#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_MenuCommands.h"
#include "pattern/b_Compress.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"

namespace tme {

// Lets the user pick a pattern file from a folder tree, shown as a page of thumbnails or as a
// report list, and leaves the chosen path in DialogFile, empty after a cancel. DriveChange sets
// the root, FolderShow the folder, and ListRefresh reads the file names and fills the view in use.
// A file's place in that sorted list, counted from 1, links its thumbnail file, its cell, its
// report row and the call to Choose. Filling handles events along the way, so busy_, again_ and
// cancelled_ keep one fill from starting inside another. The window is kept between showings, with
// its folder and finished lists.
bool FolderTreeBefore(const std::string& a, const std::string& b, const std::string& documents) {
    // Trailing separators go, so "/home/ann/Docs/" equals "/home/ann/Docs"; a lone "/" is kept.
    const auto plain = [](std::string p) {
        while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
        return p;
    };
    const std::string d = plain(documents);
    // An empty documents path matches neither side, so the order is then by name alone.
    const bool ad = !d.empty() && plain(a) == d, bd = !d.empty() && plain(b) == d;
    // The documents folder comes first whatever its name. When both sides or neither are that
    // folder, the names decide.
    if (ad != bd) return ad;
    const QString na = AnsiToQString(FilePart(1, plain(a))), nb = AnsiToQString(FilePart(1, plain(b)));
    // Names that differ only in case compare equal here and fall back to the case-sensitive order,
    // so "Art" comes before "art". Equal names give false both ways, as a sort needs.
    const int c = QString::compare(na, nb, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : na < nb;
}

// A folder counts as shared when users other than its owner and group may both read and write it:
// mode 777 is shared, 755 is not. A file or a path that does not exist gives false.
bool FolderIsShared(const std::string& path) {
    const QFileInfo info(AnsiPath(path));
    if (!info.isDir()) return false;
    const QFile::Permissions p = info.permissions();
    return (p & QFileDevice::ReadOther) && (p & QFileDevice::WriteOther);
}

// The order and the overlays of the folder tree over the file-system model.
class FolderTreeOrder : public QSortFilterProxyModel {
public:
    explicit FolderTreeOrder(QObject* parent) : QSortFilterProxyModel(parent) {
        // Held in the same text form that lessThan gets from PathFromSys; otherwise the comparison
        // with the tree's paths would miss.
        Documents = BrowserDocumentsFolder.empty()
                        ? PathFromSys(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString())
                        : BrowserDocumentsFolder;
    }
    std::string Documents;

    // Changes only the icon of the name column and answers the overlay role; other requests go
    // straight to the base class.
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.column() != 0 || (role != Qt::DecorationRole && role != kFolderOverlayRole))
            return QSortFilterProxyModel::data(index, role);
        const bool shared = FolderIsShared(PathOf(index));
        // Answers 1 or 0, so a caller can ask for the overlay without looking at the icon.
        if (role == kFolderOverlayRole) return shared ? 1 : 0;
        const QVariant base = QSortFilterProxyModel::data(index, role);
        if (!shared) return base;
        // The icon with the shared overlay: a small hand of two linked rings
        // in its lower left corner.
        const QIcon icon = base.value<QIcon>();
        // A folder without an icon gets an empty picture to carry the overlay. A new pixmap has
        // undefined content, hence the transparent fill.
        QPixmap pm = icon.isNull() ? QPixmap(16, 16) : icon.pixmap(16, 16);
        if (icon.isNull()) pm.fill(Qt::transparent);
        QPainter g(&pm);
        g.setRenderHint(QPainter::Antialiasing, true);
        g.setPen(QPen(QColor(0, 0, 160), 1.5));
        g.setBrush(QColor(255, 255, 255));
        g.drawEllipse(QRectF(0.5, 8.5, 7, 7));
        g.drawLine(QPointF(2, 12), QPointF(6, 12));
        g.drawLine(QPointF(4, 10), QPointF(4, 14));
        // The painter must let go of the pixmap before the icon takes it.
        g.end();
        return QIcon(pm);
    }

protected:
    // Both indexes belong to the source model already, so they are not mapped. The cast holds
    // because the browser's constructor sets a QFileSystemModel as the source.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const auto* m = static_cast<const QFileSystemModel*>(sourceModel());
        return FolderTreeBefore(PathFromSys(m->filePath(left).toStdString()),
                                PathFromSys(m->filePath(right).toStdString()), Documents);
    }

private:
    // Takes an index of the sorted tree, which has to be mapped back before the file-system model
    // can name its path.
    std::string PathOf(const QModelIndex& proxyIndex) const {
        const auto* m = static_cast<const QFileSystemModel*>(sourceModel());
        return PathFromSys(m->filePath(mapToSource(proxyIndex)).toStdString());
    }
};

// The page of thumbnails: 5 x 5 cells of 100 pixels.
class BrowserPage : public QWidget {
public:
    explicit BrowserPage(UI_Browser* owner) : QWidget(owner), owner_(owner) {
        setObjectName("Prv");
        setFixedSize(500, 500);
        // Without tracking, move events would come only while a button is held, and the tip and
        // cursor would not follow the mouse.
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }
    // The row of files at the top of the page, from 0. Painting and hit testing both count from
    // it, so they agree after a scroll.
    int FirstRow = 0;

protected:
    // Loads the thumbnails from disk at each paint, so a picture finished during a fill appears
    // with the next update and no cache has to be kept in step.
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        const auto& files = owner_->Files();
        const int first = FirstRow * 5;
        // With FirstRow 2 and 33 files, first is 10 and last is 33: files 11 to 33 are drawn, and
        // file 26 lands in column 0 of row 3.
        const int last = std::min<int>(first + 25, static_cast<int>(files.size()));
        const QFontMetrics fm(font());
        for (int i = first + 1; i <= last; ++i) {
            const int col = (i - first - 1) % 5, row = (i - first - 1) / 5;
            const QImage thumb(AnsiToQString(BrowserThumbFile(i)));
            if (!thumb.isNull()) {
                g.drawImage(QPoint(col * 100 + 12, row * 100 + 6), thumb, QRect(0, 0, 75, 75));
            } else {
                // No readable thumbnail yet, or none could be made: a small grey box marks the
                // middle of the picture's place.
                g.setPen(QColor(160, 160, 160));
                g.drawRect(col * 100 + 42, row * 100 + 36, 15, 15);
            }
            const std::string& name = files[static_cast<size_t>(i - 1)];
            const size_t dot = name.rfind('.');
            // Only the last extension is dropped, so "rose.v2.kxpat" is captioned "rose.v2". The
            // tip shows the full name.
            const QString caption =
                fm.elidedText(AnsiToQString(dot == std::string::npos ? name : name.substr(0, dot)), Qt::ElideRight, 100);
            g.setPen(Qt::black);
            g.drawText(QRect(col * 100, row * 100 + 82, 100, 18), Qt::AlignHCenter | Qt::AlignBottom, caption);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Clicks are ignored during a fill, because thumbnail requests use DialogFile, which
        // Choose would overwrite.
        if (owner_->Busy() || e->button() != Qt::LeftButton) return;
        const int32_t n = BrowserThumbAt(e->position().toPoint().x(), e->position().toPoint().y(), FirstRow,
                                         static_cast<int32_t>(owner_->Files().size()));
        if (n >= 1) owner_->Choose(n);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const int32_t n = BrowserThumbAt(e->position().toPoint().x(), e->position().toPoint().y(), FirstRow,
                                         static_cast<int32_t>(owner_->Files().size()));
        const QString tip = n >= 1 ? AnsiToQString(" " + owner_->Files()[static_cast<size_t>(n - 1)] + " ") : QString();
        if (toolTip() != tip) setToolTip(tip);
        setCursor(n >= 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

private:
    UI_Browser* owner_;
};

namespace {

std::string BrwLower(std::string s) {
    // The cast matters: tolower is undefined for negative values, which bytes above 127 can be
    // where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Runs one thumbnail request through the main window's timer (or the Open
// command itself where no main window runs) and waits for it.
void BrwThumbRequest(const std::string& path, int32_t n) {
    // Set before the request is raised, since the wait below ends as soon as it turns false.
    BrowserThumbPending = true;
    DialogFile = path;
    DialogKind = static_cast<int16_t>(n);
    if (MainWindowOf() && MainWindowOf()->isVisible()) {
        WindowFlagsSet(0, 0x8000, true);
        QElapsedTimer clock;
        clock.start();
        // Handling events lets the main window's timer serve the request and keeps Cancel working.
        // After 20 seconds the wait gives up, so one file cannot hold the browser for good.
        while (BrowserThumbPending && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    } else {
        FileOpenCommand();
    }
    // Also withdraws a request that ran out of time.
    BrowserThumbPending = false;
}

} // namespace

// Lists one folder without its subfolders. A folder that cannot be read gives an empty list, and
// an error on the way ends the list early; the error codes keep the directory calls from throwing.
std::vector<std::string> BrowserFolderFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(SysFsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        // Follows symbolic links, so a link to a pattern file is listed; an entry whose type
        // cannot be read is skipped.
        if (!it->is_regular_file(e2)) continue;
        const std::string name = PathFromSys(it->path().filename());
        if (name.empty() || name[0] == '.') continue;
        const size_t dot = name.rfind('.');
        const std::string ext = dot == std::string::npos ? std::string() : BrwLower(name.substr(dot + 1));
        if (ext == "kxpat" || ext == "uxs") names.push_back(name);
    }
    // This order gives the files their numbers, so it must be settled before thumbnails or report
    // rows are made.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return QString::compare(AnsiToQString(a), AnsiToQString(b), Qt::CaseInsensitive) < 0;
    });
    return names;
}

// Turns a point on the page into a file number, or 0 outside the page and on a cell past the last
// file. Point (250, 130) with firstRow 2 gives (1 + 2) * 5 + 2 + 1 = 18.
int32_t BrowserThumbAt(int x, int y, int firstRow, int32_t count) {
    // Negative values must be caught first: -5 / 100 is 0 in C++ and would hit the first cell.
    if (x < 0 || y < 0 || x >= 500 || y >= 500) return 0;
    const int32_t n = (y / 100 + firstRow) * 5 + x / 100 + 1;
    return n >= 1 && n <= count ? n : 0;
}

// ThumbsMake clears old thumbnails by this "Browser" prefix and ".jpg" ending, so the two must
// change together.
std::string BrowserThumbFile(int32_t n) { return AddBackslash(FolderTemp) + "Browser" + std::to_string(n) + ".jpg"; }

// Loads the pattern into a temporary object to read its details, then frees it. Another file type
// or a failed load still gives the name with two empty fields, so the caller's split at the tabs
// yields three columns.
std::string BrowserReportLine(const std::string& path) {
    const std::string name = FilePart(1, path);
    std::string author, words;
    if (BrwLower(FilePart(8, path)) == "kxpat") {
        int16_t slot = 0;
        try {
            std::string content;
            if (PatternContentRead(path, content)) {
                ObjectNoSnapshot = -1;
                slot = ObjectCreate(-1, "Pattern", -1, 0, 0, 0, 0, 0, 0);
                ObjectNoSnapshot = 0;
                std::shared_ptr<c_Object> obj = ObjectTable[slot].Obj;
                obj->ClassContentLoadData(content, 0, 0, 0, 0, 0, path);
                ContentTmpKill();
                if (!ContentLoadFailed) {
                    author = obj->ClassPtnInfo(2);
                    words = obj->ClassPtnInfo(6);
                }
            }
        } catch (const std::exception&) {
        }
        // Repeated here because an exception in ObjectCreate skips the reset above.
        ObjectNoSnapshot = 0;
        // Slot 0 means that no object was created, so there is nothing to free.
        if (slot > 0) ObjectFree(slot, true);
        if (auto cur = ObjectOfWindowIfAny(CurrentWindow)) cur->ClassSetData(0, 0);
    }
    return name + "\t" + author + "\t" + words;
}

// Builds the controls and their links but fills nothing; ShowModal chooses the first folder. The
// thumbnail page and the report share one area, and ListRefresh shows one of them.
UI_Browser::UI_Browser(QWidget* parent) : QDialog(parent) {
    setObjectName("UI_Browser");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setFixedSize(790, 580);
    Drive1 = new QComboBox(this);
    Drive1->setObjectName("Drive1");
    Drive1->setGeometry(8, 8, 250, 24);
    TreeModel = new QFileSystemModel(this);
    TreeModel->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    TreeModel->setReadOnly(true);
    TreeView1 = new QTreeView(this);
    TreeView1->setObjectName("TreeView1");
    TreeOrder = new FolderTreeOrder(this);
    TreeOrder->setSourceModel(TreeModel);
    // The file-system model loads folders in the background; with this set, those arriving late
    // are still sorted into place.
    TreeOrder->setDynamicSortFilter(true);
    TreeOrder->sort(0);
    TreeView1->setModel(TreeOrder);
    TreeView1->setIndentation(19);
    TreeView1->setHeaderHidden(true);
    for (int c = 1; c < TreeModel->columnCount(); ++c) TreeView1->hideColumn(c);
    TreeView1->setGeometry(8, 38, 250, 492);
    Prv = new BrowserPage(this);
    Prv->move(268, 30);
    Sld = new QScrollBar(Qt::Vertical, this);
    Sld->setObjectName("Sld");
    Sld->setGeometry(770, 30, 16, 500);
    Sld->hide();
    Rpt = new QTreeWidget(this);
    Rpt->setObjectName("Rpt");
    Rpt->setRootIsDecorated(false);
    Rpt->setColumnCount(3);
    Rpt->setHeaderHidden(true);
    Rpt->setGeometry(268, 30, 516, 500);
    Rpt->hide();
    Lbl = new QLabel(this);
    Lbl->setObjectName("Lbl");
    Lbl->setGeometry(268, 8, 400, 20);
    Sel = new QPushButton(this);
    Sel->setObjectName("Sel");
    Sel->setGeometry(700, 4, 84, 24);
    Aucl = new QCheckBox(AnsiToQString(LangText(TextId(0x201F))), this);
    Aucl->setObjectName("Aucl");
    Aucl->setGeometry(268, 545, 300, 24);
    Aucl->setChecked(CfgBrowsrCl != 0);
    Btn = new QPushButton(AnsiToQString(LangText(TextId(0x4302))), this);
    Btn->setObjectName("Btn");
    Btn->setGeometry(684, 542, 100, 28);
    // Keeps Enter from pressing Cancel when the focus is elsewhere in the dialog.
    Btn->setAutoDefault(false);
    setWindowTitle(AnsiToQString(LangText(TextId(0x4300))));

    // The "drives": the user's folders and the root of the file system.
    QStringList roots;
    for (const std::string& f : {FolderDocuments, FolderDesigns})
        if (!f.empty() && FolderExists(f)) roots << AnsiPath(f);
    // The order counts: ShowModal takes the first entry that holds the start folder, so the wide
    // ones, home and "/", come last.
    roots << QDir::homePath() << QStringLiteral("/");
    roots.removeDuplicates();
    for (const QString& r : roots) {
        // The full path is kept as item data, since DriveCaptionsFit shortens the visible text.
        Drive1->addItem(r, r);
        Drive1->setItemData(Drive1->count() - 1, r, Qt::ToolTipRole);
    }
    DriveCaptionsFit();

    // This signal comes only from the user's choice, so setting the index in code does not reload
    // the tree. The tip uses currentIndexChanged and follows both.
    connect(Drive1, &QComboBox::activated, this, [this](int i) { DriveChange(DrivePath(i)); });
    connect(Drive1, &QComboBox::currentIndexChanged, this, [this](int i) { Drive1->setToolTip(DrivePath(i)); });
    connect(TreeView1, &QTreeView::clicked, this, [this](const QModelIndex& i) {
        if (!busy_) FolderShow(PathFromSys(TreeModel->filePath(TreeOrder->mapToSource(i)).toStdString()));
    });
    // Scrolling only repaints; the thumbnails of the whole folder are made beforehand.
    connect(Sld, &QScrollBar::valueChanged, this, [this](int v) {
        Prv->FirstRow = v;
        Prv->update();
    });
    connect(Sel, &QPushButton::clicked, this, [this] { ViewSwitch(); });
    connect(Aucl, &QCheckBox::clicked, this, [](bool on) { CfgBrowsrCl = on ? -1 : 0; });
    connect(Btn, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(Rpt, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!busy_ && item) Choose(item->data(0, Qt::UserRole).toInt());
    });
    Sel->setText(QStringLiteral("\u2261 / \u25A6"));
}

UI_Browser::~UI_Browser() = default;

// An index out of range, such as -1 for no selection, gives an empty string, which DriveChange
// refuses.
QString UI_Browser::DrivePath(int index) const {
    return index >= 0 && index < Drive1->count() ? Drive1->itemData(index).toString() : QString();
}

void UI_Browser::DriveCaptionsFit() {
    QStyleOptionComboBox o;
    o.initFrom(Drive1);
    const int room =
        Drive1->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, Drive1).width() - 2;
    const QFontMetrics fm(Drive1->font());
    // Shortens from the stored path, not from the caption, so repeated calls do not cut it
    // further.
    for (int i = 0; i < Drive1->count(); ++i)
        Drive1->setItemText(i, fm.elidedText(DrivePath(i), Qt::ElideMiddle, std::max(room, 0)));
    Drive1->setToolTip(DrivePath(Drive1->currentIndex()));
}

void UI_Browser::showEvent(QShowEvent* event) {
    // The box's font is the one it is drawn in from now on.
    DriveCaptionsFit();
    QDialog::showEvent(event);
}

// Changes nothing when the folder is gone, for instance on a removed disk, and sets the box back
// to the root still in use.
void UI_Browser::DriveChange(const QString& root) {
    if (root.isEmpty() || !QDir(root).exists()) {
        Drive1->setCurrentIndex(Drive1->findData(AnsiPath(drive_)));
        return;
    }
    drive_ = PathFromSys(root.toStdString());
    TreeModel->setRootPath(root);
    TreeView1->setRootIndex(TreeOrder->mapFromSource(TreeModel->index(root)));
    FolderShow(drive_);
}

void UI_Browser::FolderShow(const std::string& folder) {
    folder_ = folder;
    const QModelIndex i = TreeOrder->mapFromSource(TreeModel->index(AnsiPath(folder)));
    // A folder the tree cannot find is still listed; only the highlight stays where it was.
    if (i.isValid()) {
        TreeView1->setCurrentIndex(i);
        TreeView1->scrollTo(i);
    }
    ListRefresh();
}

// Fills the view in use. A call during a running fill only sets again_: the running one then stops
// early and starts over with the current folder and view, so two fills never work on files_ at
// once.
void UI_Browser::ListRefresh() {
    if (busy_) {
        again_ = true;
        return;
    }
    busy_ = true;
    do {
        again_ = false;
        files_ = BrowserFolderFiles(folder_);
        const auto count = static_cast<int32_t>(files_.size());
        Drive1->setEnabled(false);
        TreeView1->setEnabled(false);
        // Rounds up: 26 files make 6 rows, so the bar runs from 0 to 1. With 25 or fewer it stays
        // hidden.
        const int rows = (count + 4) / 5;
        Sld->setValue(0);
        Sld->setRange(0, std::max(0, rows - 5));
        Sld->hide();
        Prv->FirstRow = 0;
        if (BrowserFlags & 1) {
            Prv->hide();
            Rpt->show();
            Rpt->setEnabled(count > 0);
            // A finished report is kept with its folder, so switching views does not load every
            // pattern again.
            if (reportFolder_ != folder_) {
                reportFolder_ = folder_;
                Rpt->clear();
                for (int32_t i = 1; i <= count && !cancelled_ && !again_; ++i) {
                    Lbl->setText(AnsiToQString(LangText(TextId(0x4301), std::to_string(i), std::to_string(count))));
                    const std::string line = BrowserReportLine(AddBackslash(folder_) + files_[static_cast<size_t>(i - 1)]);
                    auto* item = new QTreeWidgetItem(AnsiToQString(line).split('\t'));
                    // The file number travels with the row, and a click hands it to Choose.
                    item->setData(0, Qt::UserRole, i);
                    item->setToolTip(0, AnsiToQString(line).replace('\t', " - "));
                    Rpt->addTopLevelItem(item);
                    // Lets the window repaint and takes clicks on Cancel or the view button, which
                    // set the flags the loop tests.
                    QCoreApplication::processEvents();
                }
                // A report cut short must not count as finished, or the next visit would show only
                // part of the folder.
                if (again_ || cancelled_) reportFolder_.clear();
                for (int c = 0; c < 3; ++c) Rpt->resizeColumnToContents(c);
                Lbl->clear();
            }
        } else {
            Rpt->hide();
            Prv->show();
            Prv->setEnabled(count > 0);
            if (thumbFolder_ != folder_) ThumbsMake();
            Sld->setVisible(rows > 5);
            Prv->update();
        }
        Drive1->setEnabled(true);
        TreeView1->setEnabled(true);
    } while (again_ && !cancelled_);
    busy_ = false;
}

void UI_Browser::ThumbsMake() {
    thumbFolder_ = folder_;
    std::error_code ec;
    // Thumbnails of the previous folder use the same numbers; any left over would appear under the
    // wrong file.
    for (std::filesystem::directory_iterator it(SysFsPath(FolderTemp), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = PathFromSys(it->path().filename());
        if (n.rfind("Browser", 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".jpg") == 0) {
            std::error_code e2;
            std::filesystem::remove(it->path(), e2);
        }
    }
    const auto count = static_cast<int32_t>(files_.size());
    for (int32_t i = 1; i <= count; ++i) {
        // Forgetting the folder makes the next refresh start again instead of keeping a
        // half-filled page.
        if (cancelled_ || again_) {
            thumbFolder_.clear();
            break;
        }
        Lbl->setText(AnsiToQString(LangText(TextId(0x4301), std::to_string(i), std::to_string(count))));
        BrwThumbRequest(AddBackslash(folder_) + files_[static_cast<size_t>(i - 1)], i);
        // The page stands at its top during a fill, so only files 1 to 25 can be in view.
        if (i < 26) Prv->update();
        QCoreApplication::processEvents();
    }
    FileThumbnailsDone();
    // The requests left the last file's path here, which would otherwise pass for the user's
    // choice.
    DialogFile.clear();
    Lbl->clear();
}

void UI_Browser::ViewSwitch() {
    // Flips the lowest bit and leaves the others as they are.
    BrowserFlags = static_cast<int16_t>(BrowserFlags ^ 1);
    ListRefresh();
}

void UI_Browser::Choose(int32_t n) {
    if (n < 1 || n > static_cast<int32_t>(files_.size())) return;
    DialogFile = AddBackslash(folder_) + files_[static_cast<size_t>(n - 1)];
    // The window is used again, so the row must not still be marked at the next showing.
    Rpt->clearSelection();
    hide();
    done(1);
}

void UI_Browser::CancelClick() {
    // Closing does not end a running fill; this flag makes its loops stop at the next file.
    if (busy_) cancelled_ = true;
    DialogFile.clear();
    hide();
    done(0);
}

// Escape arrives here, so it clears DialogFile and stops a fill just as the button does.
void UI_Browser::reject() { CancelClick(); }

void UI_Browser::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        // Forgetting both folders forces thumbnails and report to be made anew, even though the
        // folder is the same.
        thumbFolder_.clear();
        reportFolder_.clear();
        // The model ignores a root path it already has, so it is emptied first. The tree's root
        // index is then looked up again.
        TreeModel->setRootPath(QString());
        TreeModel->setRootPath(AnsiPath(drive_));
        TreeView1->setRootIndex(TreeOrder->mapFromSource(TreeModel->index(AnsiPath(drive_))));
        ListRefresh();
        return;
    }
    QDialog::keyPressEvent(event);
}

void UI_Browser::ShowModal() {
    DialogFile.clear();
    cancelled_ = false;
    BusyCounterAdd(true);
    // Only the first showing picks a folder; later ones come back as the user left them.
    if (drive_.empty()) {
        // The folder of the last open, inside the first "drive" that holds it.
        // The folder of the last open when it holds patterns, else the
        // sample designs beside the program.
        std::string start = !CfgFolderIN.empty() && FolderExists(CfgFolderIN) && !BrowserFolderFiles(CfgFolderIN).empty()
                                ? CfgFolderIN
                                : FolderDesigns;
        if (start.empty() || !FolderExists(start)) start = PathFromSys(QDir::homePath().toStdString());
        QString root = QStringLiteral("/");
        for (int i = 0; i < Drive1->count(); ++i) {
            const QString r = DrivePath(i);
            // For "/home/ann/work" with the entries "/home/ann/Documents", "/home/ann" and "/",
            // the first does not match and the second is taken. "/" is the value when nothing
            // longer fits.
            if (AnsiPath(start).startsWith(r) && r.size() > (root == "/" ? 1 : root.size())) {
                root = r;
                break;
            }
        }
        Drive1->setCurrentIndex(std::max(0, Drive1->findData(root)));
        drive_ = PathFromSys(root.toStdString());
        TreeModel->setRootPath(root);
        TreeView1->setRootIndex(TreeOrder->mapFromSource(TreeModel->index(root)));
        folder_ = start;
        // Queued, so it runs once exec has started: the window is then on screen while the
        // thumbnails are made, and the fill can be cancelled.
        QMetaObject::invokeMethod(this, [this] { FolderShow(folder_); }, Qt::QueuedConnection);
    }
    exec();
    BusyCounterAdd(false);
}

namespace {
// Turns null by itself when the main window deletes the dialog as its child, so the next call
// makes a new one and FileBrowserEnd does not delete twice.
QPointer<UI_Browser> BrwWindow;
} // namespace

void FileBrowserShow() {
    if (!BrwWindow) BrwWindow = new UI_Browser(MainWindowOf());
    BrwWindow->ShowModal();
}

void FileBrowserEnd() {
    if (BrwWindow) delete BrwWindow.data();
}

} // namespace tme
