#pragma once
// Shared pieces of the benchmarks.
#include <cstdlib>

#include <QApplication>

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

} // namespace tmbench
