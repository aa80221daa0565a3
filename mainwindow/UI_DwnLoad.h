#pragma once
// The lessons and bonus window: the items offered on the maker's web site,
// marked when a newer version exists or when fetched and not installed;
// downloads the chosen one into the user's lessons folder and opens it (a
// lesson in the PDF viewer; a bonus item is shown in its folder, never run).
#include <cstdint>
#include <string>

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace tme {

// The order of the two description texts (xor 1 by the swap button), kept
// while the program runs.
inline int16_t LessonColumnSwap = 0;

class UI_DwnLoad : public QDialog {
    Q_OBJECT
public:
    // kind 1 lessons, 2 bonus items (LessonTable read before).
    explicit UI_DwnLoad(int16_t kind, QWidget* parent = nullptr);

    QTreeWidget* Lst = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnDownload = nullptr;
    QPushButton* BtnOpen = nullptr;
    QPushButton* BtnSwap = nullptr;
    QLabel* Msg = nullptr;
    QLabel* Lbl = nullptr;
    QLabel* Image1 = nullptr;
    QTimer* Tim = nullptr;

    void ListFill();
    void DownloadClick();
    void OpenClick();
    void SwapClick();
    bool Pending() const { return pending_; }
    // The table line of the selected entry; 0 none.
    int16_t SelectedLine() const;

    // The file of a line that this window fetches and opens: a plain name,
    // and for a lesson a PDF document's; "" none.
    std::string ItemFile(int16_t line) const;

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void SelectionChanged();
    int16_t kind_;
    bool pending_ = false;
    bool downloading_ = false;
};

// The Help menu's lessons (1) and bonus (2) window, shown modally.
void DownloadListShow(int16_t kind);

} // namespace tme
