#pragma once
// Shared pieces of the benchmarks.
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QDir>

#include "mainwindow/b_MainState.h"

namespace tmbench {

// The application object for benchmarks that draw text or show dialogs:
// a widget application on the offscreen platform, made once and kept to the
// end of the process (never destroyed after the toolkit's own statics).
inline void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "tm_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// The program's temporary folder set to QDir::tempPath()/name (made when
// missing) while it lives, then put back.
class BenchTempFolder {
public:
    explicit BenchTempFolder(const std::string& name) {
        const QString dir = QDir::tempPath() + "/" + QString::fromStdString(name);
        QDir().mkpath(dir);
        tme::FolderTemp = dir.toStdString();
    }
    ~BenchTempFolder() { tme::FolderTemp = saved_; }
    BenchTempFolder(const BenchTempFolder&) = delete;
    BenchTempFolder& operator=(const BenchTempFolder&) = delete;

private:
    std::string saved_ = tme::FolderTemp;
};

} // namespace tmbench
