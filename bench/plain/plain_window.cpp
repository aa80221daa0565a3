// The plain main window of the toolkit, the baseline of the start-up
// benchmark (bench_startup.cpp): a program of its own that links the widgets
// alone, as a plain program of the toolkit starts. It reports its first
// painting and its peak memory as the editor's start does (FirstPaint.h).
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include "../FirstPaint.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Plain"));
    for (const char* m : {"&File", "&Edit", "&View", "&Options", "&Help"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(m));
        for (int i = 0; i < 8; ++i) menu->addAction(QStringLiteral("Item %1").arg(i));
    }
    window.setCentralWidget(new QLabel(QStringLiteral("Plain main window")));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(800, 600);
    tmbench::FirstPaint watch(window);
    watch.OnPainted = [] {
        tmbench::ReportDrawn();
        // The same idle time as the program's.
        QTimer::singleShot(200, [] { tmbench::ReportIdle(); });
    };
    window.show();
    watch.WatchWindow();
    return app.exec();
}

