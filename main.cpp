#include <QApplication>
#include <QMainWindow>

#include "pattern/b_HandlerObjects.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ThreadmoorEdt"));
    // Pattern objects reach the window and object tables through these links.
    tme::ObjectHostLink();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ThreadmoorEdt"));
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
