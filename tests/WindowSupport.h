#pragma once
// The pattern windows a test opens through the program's own roads (File >
// Open, New, the conversions, the online lists): which ones show, closing
// them all before a fixture resets the tables, and a window whose building
// fails.
#include <cstdint>
#include <new>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>

#include "editor/UI_Editor.h"
#include "editor/b_PatternWindow.h"
#include "pattern/b_HandlerWindows.h"

namespace tmtest {

// The slots whose pattern window shows, lowest first.
inline std::vector<int16_t> ShownWindows() {
    std::vector<int16_t> shown;
    for (int16_t s = 1; s <= tme::kWindowSlotMax; ++s)
        if (tme::WindowIfUsed(s) && tme::EditorOfSlot(s)) shown.push_back(s);
    return shown;
}

// Closes every pattern window that shows, without asking (changes are
// dropped), and deletes its form; slots without a form stay.
inline void ShownWindowsClose() {
    for (int16_t s : ShownWindows()) {
        tme::WindowFlagsClear(s, 0x80);
        if (tme::UI_Editor* f = tme::EditorOfSlot(s)) f->CloseFromProgram();
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Closes the window of a slot without asking: its form when one shows,
// else the record alone.
inline void WindowClose(int16_t slot) {
    if (!tme::WindowIfUsed(slot)) return;
    tme::WindowFlagsClear(slot, 0x80);
    tme::WindowTable[slot].QuiltMode = 0;
    if (tme::UI_Editor* f = tme::EditorOfSlot(slot)) {
        f->CloseFromProgram();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } else {
        tme::PatternCloseRelease(slot);
    }
}

// The pattern-window forms still alive whose slot no longer holds them (a
// slot released under a showing window); they are taken down.
inline int StrayWindowsTakeDown() {
    std::vector<tme::UI_Editor*> stray;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<tme::UI_Editor*>(w)) {
            bool held = false;
            for (int16_t s = 1; s <= tme::kWindowSlotMax && !held; ++s)
                held = tme::WindowIfUsed(s) && tme::EditorOfSlot(s) == f;
            if (!held) stray.push_back(f);
        }
    for (tme::UI_Editor* f : stray) {
        f->Tim.stop();
        if (QMdiSubWindow* sub = f->SubFrame()) delete sub;
        else delete f;
    }
    return static_cast<int>(stray.size());
}

// While alive, building a pattern window fails as it does when memory runs
// out while its panel pictures are drawn: the window is made, its load
// throws and the window is taken down again.
class WindowBuildFails {
public:
    WindowBuildFails() {
        tme::EditorParts.PanelLayout = [this](tme::UI_Editor&, bool) {
            ++tries_;
            throw std::bad_alloc();
        };
    }
    ~WindowBuildFails() { tme::EditorParts.PanelLayout = nullptr; }
    WindowBuildFails(const WindowBuildFails&) = delete;
    WindowBuildFails& operator=(const WindowBuildFails&) = delete;
    // How many windows were begun.
    int tries() const { return tries_; }

private:
    int tries_ = 0;
};

} // namespace tmtest
