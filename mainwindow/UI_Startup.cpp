#include "mainwindow/UI_Startup.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMimeData>
#include <QMouseEvent>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Recent.h"
#include "core/b_ProgramState.h"
#include "platform/Ansi.h"

namespace tme {

namespace {

// Twips of the form's layout.
constexpr int kStartupMarginTw = 150;

int StartupPx(int twips) { return static_cast<int>(twips / TwipsPerPixelX + 0.5); }

} // namespace

UI_Startup::UI_Startup() : ModalForm(true, nullptr) {
    StartupForm = this;
    setObjectName(QStringLiteral("UI_Startup"));
    setMouseTracking(true);
    // The form draws its own border and carries its own " ? " and " X ":
    // no title bar of the window system over them.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    const int16_t hkeys = CfgShwHKeys;
    CfgShwHKeys = 0;
    FormSkinApply(this);
    CfgShwHKeys = hkeys;
    static const char* const captions[7] = {" X ", "New...", "Open...", "Open sample...",
                                            "Open from VorudEdudazove...", "Open from clipboard", " ? "};
    static const int16_t ids[7] = {0, 0x1100, 0x1102, 0x1180, 0x1181, 0x1182, 0};
    for (int i = 0; i < 7; ++i) {
        std::string text = captions[i];
        if (ids[i] != 0) {
            const std::string t = LangText(ids[i]);
            if (!t.empty()) text = t;
        }
        Cmd[i] = new QLabel(AnsiToQString(text), this);
        Cmd[i]->setObjectName(QStringLiteral("Cmd%1").arg(i));
        Cmd[i]->setTextFormat(Qt::PlainText);
        Cmd[i]->adjustSize();
        Cmd[i]->installEventFilter(this);
        Cmd[i]->setCursor(Qt::PointingHandCursor);
        Cmd[i]->setMouseTracking(true);
    }
    Lbl = new QLabel(AnsiToQString(LangText(0x1383)), this);
    Lbl->setObjectName(QStringLiteral("Lbl"));
    QFont title = Lbl->font();
    title.setBold(true);
    Lbl->setFont(title);
    Lbl->adjustSize();
    Lbl->move(StartupPx(kStartupMarginTw), StartupPx(kStartupMarginTw));

    int w = 0;
    for (int i = 1; i <= 5; ++i) w = std::max(w, Cmd[i]->width());
    int y = Lbl->geometry().bottom() + StartupPx(300);
    for (int i = 1; i <= 5; ++i) {
        Cmd[i]->move(0, y);
        y += Cmd[i]->height() + StartupPx(90);
    }
    int k = -1;
    int recY = Cmd[5]->geometry().bottom() + StartupPx(300);
    for (int i = 0; i < 8; ++i) {
        Rec[i] = new QLabel(this);
        Rec[i]->setObjectName(QStringLiteral("Rec%1").arg(i));
        Rec[i]->setTextFormat(Qt::PlainText);
        Rec[i]->setFont(QFont(QStringLiteral("Arial")));
        Rec[i]->installEventFilter(this);
        Rec[i]->setMouseTracking(true);
        Rec[i]->hide();
    }
    for (int i = 0; i < 8; ++i) {
        const std::string& path = RecentList[8 + i];
        if (path.empty()) continue;
        ++k;
        // A label shows text as is: the doubled ampersand of a menu caption
        // would be seen twice here, so the name goes in once.
        const std::string caption = std::to_string(i + 1) + "  " + FilePart(1, path);
        Rec[k]->setText(AnsiToQString(caption));
        Rec[k]->setCursor(Qt::PointingHandCursor);
        Rec[k]->adjustSize();
        Rec[k]->move(StartupPx(kStartupMarginTw), recY);
        recY += Rec[k]->height() + StartupPx(45);
        Rec[k]->show();
    }
    const int height = k < 0 ? Cmd[5]->geometry().bottom() + StartupPx(300)
                             : Rec[k]->geometry().bottom() + StartupPx(kStartupMarginTw);
    const int width = std::max(w + 2 * StartupPx(kStartupMarginTw),
                               Lbl->geometry().right() + StartupPx(kStartupMarginTw) +
                                   Cmd[0]->width() + Cmd[6]->width() + 2 * StartupPx(kStartupMarginTw));
    setFixedSize(width, height);
    Cmd[0]->move(width - Cmd[0]->width() - StartupPx(kStartupMarginTw), StartupPx(kStartupMarginTw));
    Cmd[6]->move(Cmd[0]->x() - Cmd[6]->width() - StartupPx(kStartupMarginTw), StartupPx(kStartupMarginTw));
    const QMimeData* clip = QApplication::clipboard() ? QApplication::clipboard()->mimeData() : nullptr;
    Cmd[5]->setEnabled(clip && clip->hasImage());
    for (int i = 1; i <= 5; ++i) Cmd[i]->move((width - Cmd[i]->width()) / 2, Cmd[i]->y());
    PlaceOverMainForm();
    FormBorderDraw(this);
    CmdHover = RecHover = -1;
}

UI_Startup::~UI_Startup() {
    if (StartupForm == this) StartupForm = nullptr;
}

void UI_Startup::HoverSet(int cmd, int rec, QLabel* lit) {
    auto mark = [](QLabel* l, bool on) {
        if (!l) return;
        QFont f = l->font();
        if (f.underline() != on) {
            f.setUnderline(on);
            l->setFont(f);
        }
    };
    // Both old highlights go; only the label under the pointer lights up
    // (the other kind's index is remembered but stays dark).
    if (CmdHover >= 0) mark(Cmd[CmdHover], false);
    if (RecHover >= 0) mark(Rec[RecHover], false);
    CmdHover = cmd;
    RecHover = rec;
    mark(lit, true);
}

void UI_Startup::FormActivate() { CursorToControl(Cmd[1]); }

void UI_Startup::CmdClick(int n) {
    if (n < 0 || n > 6 || !Cmd[n]->isEnabled()) return;
    CloseWith(n);
}

void UI_Startup::RecClick(int n) {
    if (n < 0 || n > 7 || !Rec[n]->isVisible()) return;
    CloseWith(101 + n);
}

void UI_Startup::WriteResults(int choice) { DialogKind = static_cast<int16_t>(choice); }

bool UI_Startup::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < 7; ++i) {
        if (watched != Cmd[i]) continue;
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) HoverSet(i, RecHover, Cmd[i]);
        if (event->type() == QEvent::MouseButtonRelease) CmdClick(i);
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        if (watched != Rec[i]) continue;
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) HoverSet(CmdHover, i, Rec[i]);
        if (event->type() == QEvent::MouseButtonRelease) RecClick(i);
        return false;
    }
    return ModalForm::eventFilter(watched, event);
}

void UI_Startup::mouseMoveEvent(QMouseEvent* event) {
    HoverSet(-1, -1, nullptr);
    ModalForm::mouseMoveEvent(event);
}

} // namespace tme
