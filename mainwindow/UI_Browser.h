#pragma once
// The file browser: a folder tree, and the pattern files of the chosen folder
// as a page of 5 x 5 thumbnails with a scroll bar or as a report list (name,
// author, key words). Choosing a file hides the window and leaves its path
// in DialogFile.
#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QScrollBar;
class QTreeView;
class QTreeWidget;

namespace tme {

// BrowserFlags: bit 0 the report view; bit 7 captions and skin to renew.
inline int16_t BrowserFlags = 0;

// The pattern files ("kxpat", "uxs") of a folder, names only, in name order.
std::vector<std::string> BrowserFolderFiles(const std::string& folder);
// The 1-based file under a point of the thumbnail page (pixels, 100 a cell,
// 5 cells a row) with the page's first row; 0 when none of `count` files.
int32_t BrowserThumbAt(int x, int y, int firstRow, int32_t count);
// A file's report line: name, tab, author, tab, key words.
std::string BrowserReportLine(const std::string& path);
// The thumbnail file of file n.
std::string BrowserThumbFile(int32_t n);

// The folder tree's order: the user's documents folder first among its
// siblings, then the folders by name ignoring case.
bool FolderTreeBefore(const std::string& a, const std::string& b, const std::string& documents);
// True when a folder is shared: others may read and write it. The tree shows
// such folders with the shared overlay.
bool FolderIsShared(const std::string& path);
// The item data role of the tree that answers 1 for a node with the shared
// overlay, 0 otherwise.
constexpr int kFolderOverlayRole = Qt::UserRole + 41;
// The user's documents folder that the tree shows first; empty: the
// system's documents folder.
inline std::string BrowserDocumentsFolder;

class BrowserPage;
class FolderTreeOrder;

class UI_Browser : public QDialog {
    Q_OBJECT
public:
    explicit UI_Browser(QWidget* parent = nullptr);
    ~UI_Browser() override;

    // Shows the window modally; DialogFile holds the chosen path ("" none).
    void ShowModal();
    // The "drives": the folder each entry of Drive1 stands for (its item
    // data); the entry shows it shortened in the middle where it is wider
    // than the box, with the whole path as its tooltip.
    QString DrivePath(int index) const;
    void DriveCaptionsFit();

    QComboBox* Drive1 = nullptr;
    QTreeView* TreeView1 = nullptr;
    QFileSystemModel* TreeModel = nullptr;
    FolderTreeOrder* TreeOrder = nullptr;   // the tree's order and overlays over TreeModel
    BrowserPage* Prv = nullptr;
    QScrollBar* Sld = nullptr;
    QTreeWidget* Rpt = nullptr;
    QPushButton* Sel = nullptr;
    QLabel* Lbl = nullptr;
    QCheckBox* Aucl = nullptr;
    QPushButton* Btn = nullptr;

    // Lists a folder and builds the current view.
    void FolderShow(const std::string& folder);
    void ListRefresh();
    void ViewSwitch();
    void Choose(int32_t n);
    void CancelClick();
    bool Busy() const { return busy_; }
    const std::vector<std::string>& Files() const { return files_; }
    const std::string& CurrentFolder() const { return folder_; }

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void DriveChange(const QString& root);
    void ThumbsMake();
    std::string folder_, drive_, thumbFolder_, reportFolder_;
    std::vector<std::string> files_;
    bool busy_ = false;
    bool again_ = false;
    bool cancelled_ = false;
};

// The File menu's file browser (made once a run, hidden between showings).
void FileBrowserShow();
// Ends the browser at Exit.
void FileBrowserEnd();

} // namespace tme
