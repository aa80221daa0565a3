#pragma once
// Waiting on the window's thread for work that goes on elsewhere (another
// process, the network). The window's events run meanwhile: the windows stay
// painted and their timers fire, while the user's input waits; when the work
// takes longer than a moment the wait window comes, modal, with a line of
// text and Cancel. The busy counter is raised and a long job held (a close
// of a window or of the program waits for the end) for as long as it lasts.
#include <cstdint>
#include <memory>
#include <string>

#include <QPointer>

#include "core/b_LongJobs.h"
#include "platform/PictureChild.h"

class QDialog;
class QLabel;
class QString;

namespace tme {

// How long a wait goes on before its wait window comes.
constexpr int kWaitWindowAfterMs = 400;
// The object names of the wait windows.
constexpr const char* kPictureWaitName = "PictureWait";

// A wait window, hidden: its title, the text (in the label "Msg", handed
// back in *label) and Cancel ("BtnCancel"), which rejects it, as Escape and
// the close box do. Over the active window, modal for the program.
QDialog* WaitWindowMake(const char* objectName, const QString& title, const QString& text, QPointer<QLabel>* label);

// One wait of the window's thread, from its making to its end; each Until
// lets events run until its condition.
class WindowWait {
public:
    // The wait window's object name, title and text.
    WindowWait(std::string objectName, std::string title, std::string text);
    ~WindowWait();
    WindowWait(const WindowWait&) = delete;
    WindowWait& operator=(const WindowWait&) = delete;

    // Until fd can be read (fd -1: the time alone), at most ms: 1 fd can be
    // read, 0 the time passed, -1 the user cancelled (at once ever after).
    int Until(int fd, int64_t ms);
    bool Cancelled() const { return cancelled_; }
    // The wait window while it shows.
    QDialog* Window() const;

private:
    std::string name_, title_, text_;
    int64_t startMs_;
    bool cancelled_ = false;
    bool busy_ = false;
    QPointer<QDialog> window_;
    LongJob job_;
};

// The wait of the window's thread for the reader of outside pictures, with
// the picture's name in its wait window; none on any other thread.
std::unique_ptr<PictureChildWaiting> PictureWaitMake(const std::string& name);

} // namespace tme
