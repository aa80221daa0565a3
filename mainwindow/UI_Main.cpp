#include "mainwindow/UI_Main.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QMimeData>
#include <QUrl>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include "core/b_Activation.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/b_HandlerFonts.h"
#include "core/c_Config.h"
#include "core/c_Floss.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Recent.h"
#include "core/c_Registry.h"
#include "core/c_Shifts.h"
#include "core/c_WinTrans.h"
#include "mainwindow/UI_Startup.h"
#include "mainwindow/b_FileCommands.h"
#include "editor/UI_WholeView.h"
#include "mainwindow/b_MainClock.h"
#include "core/b_ProgramState.h"
#include "mainwindow/b_MainTick.h"
#include "mainwindow/b_Pages.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_ToolPalette.h"
#include "platform/PictureBox.h"
#include "mainwindow/b_SkinPictures.h"
#include "mainwindow/b_MenuCommands.h"
#include "mainwindow/b_MenuState.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_Startup.h"
#include "core/b_TablesLoad.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_OpenFiles.h"
#include "pattern/b_PaletteLists.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "pattern/b_SaveQueue.h"
#include "platform/SafeFile.h"

namespace tme {

namespace {

namespace mfs = std::filesystem;

const char kMainKey[] = "Software\\ThreadmoorEdt";
constexpr int32_t kMainMinWidthTw = 12000;
constexpr int32_t kMainMinHeightTw = 9000;
// The share of the work area a first start takes.
constexpr double kMainDefaultShare = 0.85;
// The longest the start waits for the window system to have the window
// shown and painted (a window that is never exposed, such as one started
// minimised, goes on after it).
constexpr int kFirstPaintWaitMs = 2000;

std::vector<std::string> MainArgs;

} // namespace

namespace {
// The count of this start while it waits to be written.
bool LaunchCountUnstored = false;
} // namespace

int32_t LaunchCountPeek() {
    SettingValue v(std::string{});
    SettingGet("HKLM", kMainKey, "Counter", "S", SettingValue(std::string()), v);
    const std::string s = v.Text();
    int64_t n = 0;
    bool number = !s.empty();
    for (char c : s) number = number && c >= '0' && c <= '9' && (n = n * 10 + (c - '0')) < INT32_MAX;
    return number ? static_cast<int32_t>(n + 1) : 1;
}

void LaunchCountStore(int32_t count) {
    SettingSave("HKLM", kMainKey, "Counter", "S", SettingValue(std::to_string(count)));
}

int32_t LaunchCountNext() {
    const int32_t next = LaunchCountPeek();
    LaunchCountStore(next);
    return next;
}

void LaunchCountStorePending() {
    if (!LaunchCountUnstored) return;
    LaunchCountUnstored = false;
    LaunchCountStore(LaunchCount);
}

void WindowPlaceDefault() {
    std::array<int32_t, 4> area{};
    WorkAreaGet(area);  // left, top, right, bottom in twips
    WindowPlaceIn(area);
}

void WindowPlaceIn(const std::array<int32_t, 4>& area) {
    // A size that suits the screen: most of the work area, never below the
    // window's minimum, centred in it.
    const int32_t areaW = area[2] - area[0];
    const int32_t areaH = area[3] - area[1];
    CfgWindowWidth = std::max(kMainMinWidthTw, static_cast<int32_t>(areaW * kMainDefaultShare));
    CfgWindowHeight = std::max(kMainMinHeightTw, static_cast<int32_t>(areaH * kMainDefaultShare));
    CfgWindowLeft = static_cast<int32_t>(area[0] + std::max(0.0, (areaW - CfgWindowWidth) / 2.0) + 0.5);
    CfgWindowTop = static_cast<int32_t>(area[1] + std::max(0.0, (areaH - CfgWindowHeight) / 2.0) + 0.5);
}

std::pair<std::string, int16_t> StartupChoiceCommand(int16_t code) {
    switch (code) {
    case 1: return {"m_FileOp", 0};
    case 2: return {"m_FileOp", 2};
    case 3: return {"m_FileMoreOp", 0};
    case 4: return {"m_FileMoreOp", 1};
    case 5: return {"m_FileMoreOp", 11};
    case 6: return {"m_HelpOp", 1};
    default:
        if (code >= 101 && code <= 108) return {"m_FileOp", code};
        return {"", 0};
    }
}

void SaveLeftoversRemove() {
    // Beside the recent files and the recovery copies: the working files of
    // saves that never ended.
    for (size_t i = kRecentEntries; i < RecentList.size(); ++i)
        if (!RecentList[i].empty()) FileWorkLeftoverRemove(RecentList[i]);
    if (FolderRecover.empty()) return;
    std::error_code ec;
    for (mfs::directory_iterator it(SysFsPath(FolderRecover), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().native();
        if (name.size() > 8 && name.front() == '.' && name.compare(name.size() - 7, 7, ".saving") == 0)
            FileWorkLeftoverRemove(PathFromSys(it->path().parent_path() / name.substr(1, name.size() - 8)));
    }
}

void StartupPrepare(const std::vector<std::string>& args) { StartupPrepare(args, FolderTreeRootsDefault()); }

void StartupPrepare(const std::vector<std::string>& args, const FolderTreeRoots& roots) {
    MainArgs = args;
    // Own-format saves are packed and written after the window is free again.
    SaveInBackground = true;
    UsageStart = MainClockNow();
    LaunchCount = LaunchCountPeek();
    LaunchCountUnstored = true;
    StartupIdleWorkDone = false;
    if (QGuiApplication::primaryScreen()) {
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
        if (dpi > 0) TwipsPerPixelX = TwipsPerPixelY = static_cast<float>(1440.0 / dpi);
    }
    FolderTreeBuild(roots);
    ConfigDefaults();
    WindowPlaceDefault();
    // First values of state that other parts of the editor keep.
    IslandMode = 1;
    LegendOptions = 7;
    // The working copy of the user's own logo.
    std::error_code ec;
    const std::string logo = AddBackslash(FolderUser) + "MyLogo.bmp";
    if (!FolderTemp.empty() && mfs::is_regular_file(SysFsPath(logo), ec))
        mfs::copy_file(SysFsPath(logo), SysFsPath(AddBackslash(FolderTemp) + "MyLogo1.bmp"),
                       mfs::copy_options::overwrite_existing, ec);
    ShiftTablesInit();
    if (!ConfigFile.empty()) ConfigRead();
    SaveLeftoversRemove();
    PaletteListsUpdate();
    std::string joined;
    for (const auto& a : args) joined += (joined.empty() ? "" : " ") + a;
    std::string unquoted;
    for (char c : joined) if (c != '"') unquoted += c;
    if (CfgLngCmpl != 0 && unquoted == "/I" && !FolderUser.empty()) {
        for (mfs::directory_iterator it(SysFsPath(FolderUser), ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".lnx") mfs::remove(it->path(), ec);
    }
    ConfigRepair();
    // A symbol font that is not installed falls back to Arial (before the
    // program's own symbol fonts are added).
    if (!QFontDatabase::families().contains(AnsiToQString(CfgSymbFont))) CfgSymbFont = "Arial";
    LangLoad();
    if (CfgTinyGUI != 0) SimpleDisplayReset();
    if (CfgDspUnits == -1) {
        try {
            CfgDspUnits = static_cast<int16_t>(std::lround(std::stod(LangText(0x0FFD))));
        } catch (...) {
            CfgDspUnits = 0;
        }
    }
    SkinColorsSet();
    SkinShadesMake();
    ThreadTablesDamaged.clear();
    if (FlossKeysLoad() == TableStatus::Damaged) ThreadTablesDamaged.push_back("PalKeys.tbl");
    // The program's symbol fonts: those of the last run (and the fonts its
    // patterns embedded) go, then they are added anew.
    FontsSymbolInstall(0);
    FontsSymbolInstall(-1);
    PulseLevel = 255;
    PulseDirection = -1;
    // A damaged table is left out (its maker has no threads) and told once
    // the window is up.
    for (std::string& name : ThreadTablesLoad()) ThreadTablesDamaged.push_back(std::move(name));
    PendingOpenPath = CommandLineNormalize(args);
}

UI_Main::UI_Main(QWidget* parent) : QMainWindow(parent) {
    MainForm = this;
    setObjectName(QStringLiteral("UI_Main"));
    setWindowTitle(QStringLiteral("Threadmoor editor"));
    setAcceptDrops(true);
    PanelSet = MainPanelsCreate(this);
    cTim.setInterval(kMainTickMs);
    cTim.setTimerType(Qt::PreciseTimer);
    MainTickWindow = this;
    QObject::connect(&cTim, &QTimer::timeout, this, [] {
        try {
            MainTick(MainClockNow());
        } catch (const std::exception& e) {
            qWarning("Main timer: %s", e.what());
        }
    });
    // The menu bar shows its titles from the first painting; the rest of the
    // tree is built right after it, or before, on its first need (the first
    // key or click included).
    MenusBuildDeferred(menuBar(), this, [this] {
        // The View menu's skins.
        MenuHandlerSet("m_SkinOp", [](int16_t index) { SkinSwitch(index); });
        LanguageMenuFill();
        // The clock's alarm menu.
        MenuHandlerSet("m_ClockOp", [](int16_t index) { ClockOpClick(index); });
        // The Window menu lists the open pattern windows.
        if (QMenu* windows = MenuList("m_Window"))
            connect(windows, &QMenu::aboutToShow, this, [windows] { WindowListFill(windows); });
    });
    MainStatusFollowInput(this);
    // A notice or wait window that goes hands the activation back.
    ActivationReturnFollow();
    // The clock: its alarm menu on a click, the time as its tooltip.
    if (PanelSet && PanelSet->Clock) {
        connect(PanelSet->Clock, &PictureBox::Click, this, [] { ClockClick(); });
        connect(PanelSet->Clock, &PictureBox::MouseMove, this, [](int16_t, int16_t, float, float) { ClockTipUpdate(); });
    }
    // The links of the main window are installed by the program's wiring
    // (b_Wiring.cpp); they reach this window through MainWindowOf().
}

UI_Main::~UI_Main() {
    cTim.stop();
    if (MainTickWindow == this) MainTickWindow = nullptr;
    MainPanelsForget(PanelSet);
    delete PanelSet;
    MenusForget();
    if (MainForm == this) MainForm = nullptr;
}

UI_Main* MainWindowOf() { return qobject_cast<UI_Main*>(MainForm); }

void UI_Main::ExitFadeOut() {
    if (CfgWinFadit == 0 || NoFade) return;
    FadeAlpha = 255;
    WinFadeOutStep(this);
    // Ten ticks carry the fade down to its last step; should they stop
    // coming, the rest of the steps are taken here so that Exit always ends.
    QElapsedTimer waited;
    waited.start();
    const qint64 patience = 40LL * std::max(cTim.interval(), kMainTickMs);
    while (FadeState == 2 && FadeAlpha > kFadeOutFloor) {
        if (cTim.isActive() && PanelSliding == 0 && !waited.hasExpired(patience))
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        else
            WinFadeTick(this);
    }
}

void UI_Main::RunCommand(const std::string& menu, int16_t index) {
    if (menu.empty()) return;
    MenuClick(menu, index);
}

void UI_Main::StartupRun() {
    MainDressAtStart();
    FormSkinApply(this);
    const int px = static_cast<int>(CfgWindowLeft / TwipsPerPixelX);
    const int py = static_cast<int>(CfgWindowTop / TwipsPerPixelY);
    const int pw = static_cast<int>(CfgWindowWidth / TwipsPerPixelX);
    const int ph = static_cast<int>(CfgWindowHeight / TwipsPerPixelY);
    // The stored place is the window's outer rectangle: its left and top
    // place the frame, and the frame's own size comes off the width and
    // height once the window system has framed the window.
    resize(pw, ph);
    move(px, py);
    if (CfgMaximize != 0) setWindowState(windowState() | Qt::WindowMaximized);
    // The window system tells the frame some time after the window is shown
    // (a move or resize comes with it, or nothing at all): until then the
    // frame is taken off as soon as it is known, so that the window keeps the
    // outer size it was left at.
    OuterPending = QSize(pw, ph);
    QApplication::processEvents();
    FrameFit();
    auto* wait = new QTimer(this);
    wait->setInterval(50);
    connect(wait, &QTimer::timeout, this, [this, wait, ticks = 0]() mutable {
        if (FrameFit() || OuterPending.isEmpty() || ++ticks >= 80) {
            OuterPending = QSize();
            wait->stop();
            wait->deleteLater();
        }
    });
    wait->start();
    if (CfgWinFadit != 0) {
        FadeState = 1;
        WinFadeInStep(this, 90);
    }
    StartupBusy = true;
    if (CfgAutoChk != 0) {
        show();
        // The window is drawn before the check and the rest of the start.
        FirstPaintWait(kFirstPaintWaitMs);
        AutoCheckRunning = true;
        RunCommand("m_HelpOp", 11);
        AutoCheckRunning = false;
    }
    if (CfgDownPanl != 0) {
        PanelSet->DnPanel->show();
        PanelsPlace();
        SitesListBuild();
    }
    if (PendingOpenPath.empty() && CfgWelcomeW != 0) RunCommand("m_HelpOp", -1);
    StartupBusy = false;
    if (CfgAutoChk != 0) {
        FirstActivation();
        return;
    }
    show();
    // The first activation normally follows the window's activation; a
    // window system that never activates it (no window manager, focus kept
    // elsewhere) must not leave the main timer off.
    QTimer::singleShot(1500, this, [this] {
        if (!FirstActivationDone) FirstActivation();
    });
}

void UI_Main::FirstActivation() {
    if (StartupBusy || FirstActivationDone) return;
    // What the first open would otherwise wait for, while the window idles.
    QTimer::singleShot(0, this, [] { StartupIdleWork(); });
    // The recent menus are filled before anything can be chosen from them.
    RecentFoldersMenuFill();
    RecentFilesMenuFill();
    cTim.start();
    FirstActivationDone = true;
    if (!ThreadTablesDamaged.empty()) {
        const std::string told = ThreadTablesDamagedText(ThreadTablesDamaged);
        ThreadTablesDamaged.clear();
        TellMe(-100, told);
    }
    if (!PendingOpenPath.empty()) {
        OpenFolderSet(true, CfgFolderIN, 1);
        RunCommand("m_FileOp", 2);
        OpenFolderSet(false, std::string(), 1);
        return;
    }
    if (CfgTinyGUI != 0) return;
    StartActionRun();
}

void UI_Main::StartActionRun() {
    switch (CfgStartDlg) {
    case 1: {
        int16_t code = 0;
        {
            UI_Startup dlg;
            dlg.Run();
            code = DialogKind;
        }
        QApplication::processEvents();
        const auto cmd = StartupChoiceCommand(code);
        RunCommand(cmd.first, cmd.second);
        break;
    }
    case 0: DialogShow(1); break;
    case 2: RunCommand("m_FileOp", 2); break;
    case 3: RunCommand("m_FileOp", 0); break;
    case 4: case 5: case 6: case 7:
        // A new pattern of the kind without the dialog.
        PendingNewKind = static_cast<int16_t>(CfgStartDlg - 3);
        RunCommand("m_FileOp", 0);
        break;
    case 8:
        if (!RecentList[8].empty()) RunCommand("m_FileOp", 101);
        break;
    case 9:
        OpenAllRecent = true;
        for (int16_t i = 108; i >= 101; --i)
            if (!RecentList[i - 93].empty()) RunCommand("m_FileOp", i);
        OpenAllRecent = false;
        RunCommand("m_WindowOp", 1);
        break;
    default: break;
    }
}

void UI_Main::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The first activation runs once the activation itself is done: a modal
    // dialog opened from inside the window system's activation is not painted.
    // An activation that comes before the window's first painting waits for
    // it: the window is drawn before the start action's dialog and the idle
    // work.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !FirstActivationDone) {
        if (FirstPaintDone) QTimer::singleShot(0, this, [this] { FirstActivation(); });
        else FirstActivationAfterPaint = true;
    }
}

void UI_Main::FirstPaintWait(int waitMs) {
    if (FirstPaintDone || !isVisible()) return;
    QElapsedTimer clock;
    clock.start();
    // A timer of its own wakes the wait when nothing else comes.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(waitMs);
    while (!FirstPaintDone && clock.elapsed() < waitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
}

void UI_Main::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FrameFit();
    if (isMinimized() || isMaximized() || isFullScreen()) return;
    const int minW = static_cast<int>(kMainMinWidthTw / TwipsPerPixelX);
    const int minH = static_cast<int>(kMainMinHeightTw / TwipsPerPixelY);
    if (width() < minW || height() < minH) resize(std::max(width(), minW), std::max(height(), minH));
}

bool UI_Main::FrameFit() {
    if (OuterPending.isEmpty()) return false;
    if (isMaximized() || isMinimized() || isFullScreen()) return false;
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0) return false;
    const QSize want = OuterPending - frame;
    OuterPending = QSize();
    if (size() != want) resize(want);
    return true;
}

void UI_Main::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    FirstPaintDone = true;
    if (MenusPending()) QTimer::singleShot(0, this, [] { MenusPendingRun(); });
    if (FirstActivationAfterPaint) {
        FirstActivationAfterPaint = false;
        QTimer::singleShot(0, this, [this] { FirstActivation(); });
    }
}

void UI_Main::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    FrameFit();
}

void UI_Main::GeometryStore() {
    CfgMaximize = isMaximized() ? -1 : 0;
    // The outer rectangle of the window in its normal state: the frame's
    // margins around the normal client rectangle.
    const QRect client = isVisible() ? geometry() : QRect();
    const QRect outer = isVisible() ? frameGeometry() : QRect();
    const QRect n = normalGeometry();
    const QRect g = n.adjusted(outer.left() - client.left(), outer.top() - client.top(),
                               outer.right() - client.right(), outer.bottom() - client.bottom());
    CfgWindowLeft = static_cast<int32_t>(g.x() * TwipsPerPixelX);
    CfgWindowTop = static_cast<int32_t>(g.y() * TwipsPerPixelY);
    CfgWindowWidth = static_cast<int32_t>(g.width() * TwipsPerPixelX);
    CfgWindowHeight = static_cast<int32_t>(g.height() * TwipsPerPixelY);
}

void UI_Main::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void UI_Main::dropEvent(QDropEvent* event) {
    std::vector<std::string> files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files.push_back(QStringToAnsi(url.toLocalFile()));
    if (MainFilesDropped(files)) event->acceptProposedAction();
}

void UI_Main::closeEvent(QCloseEvent* event) {
    if (isMinimized()) showNormal();
    if (ShuttingDown == 0) {
        // Closing the main window is the Exit command: it closes the pattern
        // windows first and stops while one of them stays open.
        if (!ExitRun()) {
            event->ignore();
            return;
        }
        ExitFadeOut();
    }
    cTim.stop();
    InstanceLockRelease();
    event->accept();
}

} // namespace tme
