#pragma once
// The online pattern library window: the patterns of the outside site's
// table of contents, filtered by category and designer and sorted five ways,
// with a sample picture; "Open pattern" fetches the chosen pattern into the
// cache and hands its path to the caller.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace tme {

struct LibRecord;

// The record numbers listed for a sort order (0..4) and the category and
// designer filters ("*" all; wildcard patterns), in the order shown.
std::vector<int32_t> LibListOrder(const std::vector<LibRecord>& records, int16_t sort, const std::string& category,
                                  const std::string& designer);
// The distinct values (exactly equal counts once), sorted ignoring case.
std::vector<std::string> LibDistinct(const std::vector<LibRecord>& records, bool designers);
// The text of a row: " 0012 - Name", date, size, and the category and
// designer unless filtered, tab-separated.
std::string LibRowText(const LibRecord& r, int32_t number, bool withCategory, bool withDesigner);
// The sample picture of a site name through the cache, read by the checked
// picture loader; null (and nothing kept) when it is no picture or too
// large a one.
QImage LibSamplePicture(const std::string& name, const std::string& address);

class UI_Vorudedudazove : public QDialog {
    Q_OBJECT
public:
    explicit UI_Vorudedudazove(QWidget* parent = nullptr);

    // Shows the window modally; returns DialogKind: 0 cancelled, -1 open the
    // pattern of DialogFile.
    int16_t ShowModal();

    QComboBox* Srt = nullptr;
    QComboBox* Cat = nullptr;
    QComboBox* Aut = nullptr;
    QTreeWidget* Toc = nullptr;
    QLabel* Prv = nullptr;     // the sample picture
    QLabel* PrvBig = nullptr;  // the enlarged sample picture
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnOpen = nullptr;
    QPushButton* BtnReload = nullptr;
    QPushButton* BtnClear = nullptr;
    QCheckBox* Opt = nullptr;

    void ListFill();
    void SelectionStep();
    void ReloadClick();
    void ClearCacheClick();
    void OpenClick();
    void CancelClick();

    // The maintenance check: reloads the table of contents, empties the
    // cache, fetches every pattern and reports the ones that are missing or
    // not pattern files (on the clipboard). Started by a Ctrl+click on the
    // banner's hidden spot (x 0..390, y 435..660 twips of the banner).
    void LibCacheCheck();
    static bool CheckSpot(int xTwips, int yTwips);
    bool CheckRunning = false;
    bool CheckCancel = false;
    bool CheckRefused = false;   // the check's last fetch was no pattern file
    std::string CheckReport;   // the report of the last check
    int32_t CheckErrors = 0;

    bool ReloadFailed = false;
    int16_t KeptTopRow = 0;
    int16_t KeptRow = 0;

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillControls();
    void CloseWindow();
    int16_t kind_ = 0;
    bool filling_ = false;
    std::set<std::string> told_;  // the reasons of failed fetches said already
};

// The File menu's online library: shows the window (made once and kept while
// the user returns to it).
int16_t OnlineLibraryShow();

} // namespace tme
