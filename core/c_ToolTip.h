#pragma once
// c_ToolTip: the tooltips of one form. A form creates an instance, attaches it
// with Create, registers its controls with AddTool and a text each, and later
// changes texts with SetToolText; the tip window itself does the hovering,
// timing and drawing. A tool is identified by its control.
//
// The tip window keeps the settings of a system tooltip: back and text
// colours, the three delays (initial, auto-pop, reshow), margins around the
// text and a maximum width (no maximum: one line; with one: the text wraps and
// CR LF breaks lines). Texts are Windows-1252.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "platform/Color.h"

namespace tme {

// Delay kinds (the kind is taken AND 3).
constexpr int32_t kTipDelayAutomatic = 0;
constexpr int32_t kTipDelayReshow = 1;
constexpr int32_t kTipDelayAutoPop = 2;
constexpr int32_t kTipDelayInitial = 3;

// The tip window of a c_ToolTip (a tool-tip window owned by the form).
class TipWindow : public QLabel {
public:
    explicit TipWindow(QWidget* owner);

    struct Tool {
        QPointer<QWidget> Control;
        std::string Text;
    };
    // The registered tools in the order of registration (gone controls are
    // dropped when the list is read).
    std::vector<Tool>& Tools();

    Color Back;
    Color Fore;
    std::array<int32_t, 4> Delays{};   // by kind: [1] reshow, [2] auto-pop, [3] initial
    std::array<int32_t, 4> Margins{};  // left, top, right, bottom (pixels)
    int32_t MaxWidth = -1;             // -1: no maximum

    // The control whose tip is shown or waited for.
    QWidget* Current() const { return current_; }
    // Shows the tip of a registered control now, at the given screen point.
    void ShowFor(QWidget* control, const QPoint& at);
    void HideTip();
    // A control under the pointer whose text changed (the pointer went on
    // to another part of a strip) waits for its tip again, as on entering
    // it: a click or the tip's time-out hid the one before.
    void Rearm(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Tool* Find(QWidget* control);
    std::vector<Tool> tools_;
    QTimer show_;
    QTimer pop_;
    QTimer follow_;
    QPointer<QWidget> current_;
    std::chrono::steady_clock::time_point hiddenAt_{};
};

class c_ToolTip {
public:
    c_ToolTip() = default;
    ~c_ToolTip();
    c_ToolTip(const c_ToolTip&) = delete;
    c_ToolTip& operator=(const c_ToolTip&) = delete;

    // Creates the tip window for the form unless there is one; true when a
    // tip window exists.
    bool Create(QWidget* parentForm);
    // Registers the control with its text (an empty text: no tip); false when
    // it is registered already (nothing changes) or there is no tip window.
    bool AddTool(QWidget* control, const std::string& text);
    // Removes the control's tool; true only when it was registered.
    bool RemoveTool(QWidget* control);
    // True while the control is registered.
    bool HasTool(QWidget* control) const { return TipToolInfo(control) != nullptr; }

    Color BackColor() const;
    void SetBackColor(Color c);
    // Milliseconds of a delay kind. Setting the automatic kind sets all three
    // (initial t, auto-pop 10 t, reshow t / 5); a negative time restores the
    // default(s). Reading the automatic kind gives the initial delay.
    int32_t DelayTime(int32_t kind) const;
    void SetDelayTime(int32_t kind, int32_t milliseconds);
    Color ForeColor() const;
    void SetForeColor(Color c);
    // The tip window (nullptr before Create).
    QWidget* hWnd() const;
    // Margin of a side: 0 left, 1 top, 2 right, 3 bottom; another side reads 0
    // and is not written.
    int32_t Margin(int32_t side) const;
    void SetMargin(int32_t side, int32_t value);
    // The maximum width in pixels as a 16-bit unsigned value: 65535 for none.
    int32_t MaxTipWidth() const;
    // A width below 1 means no maximum.
    void SetMaxTipWidth(int32_t width);
    int32_t ToolCount() const;
    QWidget* ToolTipHandle() const { return hWnd(); }
    // The control's text, or "" when it is not registered.
    std::string ToolText(QWidget* control) const;
    // Replaces a registered control's text; nothing for another control.
    void SetToolText(QWidget* control, const std::string& text);

    // 1 + the length of the longest text ever given: the size of the buffer
    // texts are read back through.
    int32_t LongestText() const { return longest_; }

private:
    const TipWindow::Tool* TipToolInfo(QWidget* control) const;
    QPointer<TipWindow> tip_;
    int32_t longest_ = 0;
};

} // namespace tme
