#pragma once
// The report window: a plain, resizable window that shows a ready-made text
// report in a scrolling text box with one close button. The pattern window
// keeps one per pattern window (its usage report), sets its caption
// (ReportCaption), puts the report into Txt, places it and shows it without
// waiting; the close button only hides it, so it can be shown again.
#include <array>
#include <cstdint>
#include <string>

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace tme {

// The smallest outer width and height of the window (twips).
constexpr int32_t kReportMinSize = 5400;

// Where the controls go in a client area of clientW by clientH twips: the text
// box fills (0, 0)-(W, H - 600), the button (1200 wide) is centred 450 twips
// above the bottom.
struct ReportLayout {
    int32_t TxtWidth = 0, TxtHeight = 0;
    int32_t BtnLeft = 0, BtnTop = 0;
};
ReportLayout ReportLayoutFor(int32_t clientW, int32_t clientH);

// The caption of a pattern's usage report: the title, " - [", text 3200, "]".
std::string ReportCaption(const std::string& title);

class UI_Report : public QWidget {
    Q_OBJECT
public:
    explicit UI_Report(QWidget* parent = nullptr);

    QPlainTextEdit* Txt = nullptr;
    std::array<QPushButton*, 1> Btn{};

    // Puts a report (Windows-1252, lines ending in CR LF or LF) into Txt.
    void SetReport(const std::string& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Arrange();
    bool arranging_ = false;
};

} // namespace tme
