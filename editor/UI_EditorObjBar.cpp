// The pattern window's object toolbar: its pointer events go to the toolbar
// logic (b_ObjectBar) with the window's parts it needs.
#include "editor/UI_Editor.h"

#include <exception>

#include "core/b_Controls.h"
#include "dialogs/b_ChooserCommands.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"

namespace tme {

namespace {

template <class F>
void ObjBarGuard(F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        qWarning("Pattern window, object toolbar: %s", e.what());
    }
}

} // namespace

void UI_Editor::ObjBarConnect() {
    const auto window = [this] {
        ObjBarWindow w;
        w.Width = ObjBar->Width();
        w.Height = ObjBar->Height();
        w.Escape = [this] { EditorKeyDown(27, 0); };
        w.PointerTo = [this](float x, float y) { CursorToControl(ObjBar, x, y); };
        w.PanShow = [this](bool shown) {
            if (shown) Pan->Move(ObjBar->Left() + 2250.0f, ObjBar->Top() + 750.0f);
            Pan->setVisible(shown);
            if (shown) Pan->raise();
        };
        w.BarCursor = [this](int16_t cursor) { CtlCursorSet(ObjBar, cursor, 0); };
        // "Shape..." and "Mask..." are picked in the shape chooser first.
        w.OutlineSet = [](int16_t index) { CharmOutlineChoose(index); };
        w.GradientDialog = [] { CharmGradientDialog(); };
        return w;
    };
    // The hover texts follow every move over the toolbar.
    ObjBar->setMouseTracking(true);
    // The handlers do not make the window current: the toolbar shows only
    // over the current window's floating object.
    QObject::connect(ObjBar, &PictureBox::MouseDown, this, [this, window](int16_t, int16_t, float x, float y) {
        if (!WinObject) return;
        ObjBarGuard([&] { ObjBarMouseDown(*WinObject, ObjBarPan, x, y, window()); });
    });
    QObject::connect(ObjBar, &PictureBox::MouseMove, this, [this, window](int16_t, int16_t, float x, float y) {
        if (!WinObject) return;
        ObjBarGuard([&] {
            bool hover = false;
            const std::string text = ObjBarMouseMove(*WinObject, ObjBarPan, x, y, window(), hover);
            if (hover) ObjBar->setToolTip(AnsiToQString(text));
        });
    });
    QObject::connect(ObjBar, &PictureBox::MouseUp, this, [this, window](int16_t, int16_t, float, float) {
        if (!WinObject) return;
        ObjBarGuard([&] { ObjBarMouseUp(*WinObject, ObjBarPan, window()); });
    });
}

} // namespace tme
