#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ThreadmoorEdt"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ThreadmoorEdt"));
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
