#pragma once
// Whether a control shows the program's pointer of a number: its cursor file
// of the chosen set (set A when that set has none), as the GUI folder holds
// it.
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "core/c_Config.h"
#include "core/c_Paths.h"
#include "core/b_Skins.h"

namespace tmtest {

inline bool ShowsCursorFile(const QWidget* w, int16_t number) {
    std::string path = tme::CursorFileName(number, tme::CfgCursrSet);
    if (!tme::FileExists(path)) path = tme::CursorFileName(number, 0);
    QCursor file;
    if (!w || !tme::CursorFileLoad(path, file)) return false;
    const QCursor shown = w->cursor();
    return shown.shape() == Qt::BitmapCursor && shown.hotSpot() == file.hotSpot() &&
           shown.pixmap().toImage() == file.pixmap().toImage();
}

} // namespace tmtest
