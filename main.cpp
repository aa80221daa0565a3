#include <QApplication>
#include <QMainWindow>

#include "pattern/b_HandlerObjects.h"
#include "render/b_FloatingObjects.h"
#include "render/b_Redraw.h"
#include "render/b_ViewLayout.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ThreadmoorEdt"));
    // Pattern objects reach the window and object tables through these links.
    tme::ObjectHostLink();
    // The view answers the objects' requests about floating boxes and cut regions.
    tme::FloatingObjectsLink();
    tme::ViewLayoutLink();
    // The view drawing answers the pattern objects' repaints.
    tme::ViewPipelineLink();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ThreadmoorEdt"));
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
