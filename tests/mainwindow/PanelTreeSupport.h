#pragma once
// The dressed panels of a window as the user meets them, written out as a
// tree: every control with its kind, name, place, state and caption, every
// picture box with the pixels of its image, and the window's own pixels,
// first with no panel shown, then with each panel shown in its place. The
// panels are dressed with a skin of fixed colours (put back afterwards).
//
// The pointer is taken off the window first: a control the pointer is over,
// or was over when the panels took their places, is drawn hovered, and
// where the pointer is depends on what ran before (the program puts it onto
// the buttons of its dialogs). Away from the window, every control is drawn
// as the user sees it with the pointer elsewhere.
#include <array>

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QStringList>

#include "core/b_FormDressing.h"
#include "core/b_Skins.h"
#include "mainwindow/b_PanelControls.h"
#include "mainwindow/b_Panels.h"
#include "platform/PictureBox.h"

namespace tmtest {

inline QPoint AwayFromWindow(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    return frame.bottomRight() + QPoint(100, 100);
}

inline QString DressedPanelTree(QMainWindow& form, tme::MainPanels& p) {
    using namespace tme;
    QCursor::setPos(AwayFromWindow(form));
    QApplication::processEvents();
    const std::array<Color, 11> kept = SkinColors;
    SkinColors = {Color(0xFFC0B4), Color(0xFFB0A4), Color(0x803020), Color(0xE08070), Color(0x402010),
                  Color(0xFFFFFF), Color(0xC0C0C0), Color(0x808080), Color(0x000000), Color(0x2040FF),
                  Color(0x20FF40)};
    PanelsSkinColours();
    FormSkinApply(&form);
    QStringList lines;
    const auto pixels = [](const QImage& image) {
        return QString::fromLatin1(
            QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha1)
                .toHex()
                .left(16));
    };
    const auto dump = [&](const char* when) {
        lines << QString::fromLatin1("== %1").arg(QLatin1String(when));
        for (QWidget* w : form.findChildren<QWidget*>()) {
            QString text;
            if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
            else if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
            const QRect g = w->geometry();
            QString line = QStringLiteral("%1 %2 %3,%4 %5x%6 %7 [%8]")
                               .arg(QLatin1String(w->metaObject()->className()), w->objectName())
                               .arg(g.x())
                               .arg(g.y())
                               .arg(g.width())
                               .arg(g.height())
                               .arg(w->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"), text);
            if (auto* box = dynamic_cast<PictureBox*>(w))
                line += QStringLiteral(" image %1x%2 %3")
                            .arg(box->PixelWidth())
                            .arg(box->PixelHeight())
                            .arg(pixels(box->Image()));
            lines << line;
        }
        lines << QStringLiteral("window ") + pixels(form.grab().toImage().convertToFormat(QImage::Format_RGB32));
    };
    dump("at start");
    for (QWidget* panel : {static_cast<QWidget*>(p.AvPanel), static_cast<QWidget*>(p.CpPanel),
                           static_cast<QWidget*>(p.SmPanel), static_cast<QWidget*>(p.CsPanel),
                           static_cast<QWidget*>(p.LbPanel), static_cast<QWidget*>(p.TxPanel),
                           static_cast<QWidget*>(p.DnPanel)}) {
        panel->show();
        PanelsPlace();
        QApplication::processEvents();
        dump(panel->objectName().toLatin1().constData());
        panel->hide();
        PanelsPlace();
    }
    SkinColors = kept;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace tmtest
