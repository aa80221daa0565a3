#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QFileInfo>

#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/c_Lang.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_Startup.h"
#include "mainwindow/b_Wiring.h"
#include "pattern/b_HandlerObjects.h"
#include "platform/Ansi.h"
#include "platform/Folders.h"
#include "platform/Memory.h"
#include "render/b_FloatingObjects.h"
#include "render/b_Redraw.h"
#include "render/b_ViewLayout.h"

int main(int argc, char* argv[]) {
    tme::PlatformMemorySetup();
    QApplication app(argc, argv);
    // Numbers in files are written with a decimal point whatever the user's
    // language: the toolkit takes the locale from the environment, the C
    // library's number formatting keeps the plain one.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("ThreadmoorEdt"));
    // The command line holds the system's names (a file manager passes the
    // file's name as the file system spells it): they become program text
    // through the one conversion of paths.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(tme::PathFromSys(std::string(argv[i])));

    // One editor per user: a second start hands its file over and ends.
    const std::string user = tme::SpecialFolderPath(tme::SpecialFolder::AppData);
    if (!tme::InstanceLockAcquire(user)) {
        std::string path = tme::CommandLineNormalize(args);
        // The running editor has another working folder.
        if (!path.empty() && path.front() != '/')
            path = tme::PathToAnsi(QFileInfo(tme::AnsiPath(path)).absoluteFilePath());
        if (!path.empty() && !tme::RequestFileAppend(user, path))
            std::fprintf(stderr, "ThreadmoorEdt: the file could not be handed to the running editor.\n");
        return 0;
    }

    // Every link of the program, in one place (mainwindow/b_Wiring.h).
    tme::ProgramWire();
    tme::StartupPrepare(args);
    // Working files, saves and archives all need the private temporary
    // folder: without one the program stops before anything is written.
    if (tme::FolderTemp.empty()) {
        tme::TellMe(-100, tme::LangText(tme::TextId(0x3857)));
        tme::InstanceLockRelease();
        return 1;
    }
    tme::UI_Main window;
    window.StartupRun();
    const int rc = app.exec();
    tme::InstanceLockRelease();
    return rc;
}
