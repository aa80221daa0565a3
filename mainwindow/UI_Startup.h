#pragma once
// The start-up dialog: five ways to begin, help and up to eight recent files
// as clickable labels. A click leaves its result code in DialogKind (0 close,
// 1 new, 2 open, 3 sample, 4 outside site, 5 clipboard, 6 help, 101..108 a
// recent file) and closes the dialog; the main window runs the command.
#include <array>

#include <QLabel>

#include "core/b_FormDressing.h"

namespace tme {

class UI_Startup : public ModalForm {
    Q_OBJECT
public:
    UI_Startup();
    ~UI_Startup() override;

    std::array<QLabel*, 7> Cmd{};
    std::array<QLabel*, 8> Rec{};
    QLabel* Lbl = nullptr;
    // Highlighted command and recent labels, -1 for none.
    int CmdHover = -1;
    int RecHover = -1;

    // A click on Cmd element n (Rec: 101 + n).
    void CmdClick(int n);
    void RecClick(int n);

protected:
    void WriteResults(int choice) override;
    // The pointer goes to "New..." and it takes the focus.
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void HoverSet(int cmd, int rec, QLabel* lit);
};

inline UI_Startup* StartupForm = nullptr;

} // namespace tme
