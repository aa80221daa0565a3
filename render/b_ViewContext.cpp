// The window's values of the cell layer and the bound controls as surfaces.
#include "render/b_ViewContext.h"
#include "core/b_Controls.h"

#include <string>

#include <QWidget>

#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"

namespace tme {

CellLayerView CellLayerViewOf(const c_Object& object) {
    CellLayerView v;
    const WindowSlot* w = WindowIfUsed(object.OwnerWindow);
    if (!w) return v;
    v.PatternObject = w->ObjIndex;
    v.WindowObject = c_Object::ObjectAtSlot(w->ObjIndex);
    v.OriginX = w->ViewFirst[0];
    v.OriginY = w->ViewFirst[1];
    v.VisibleCols = w->ViewCount[0];
    v.VisibleRows = w->ViewCount[1];
    v.CraftKind = w->CraftKind;
    v.ColorChoice = w->ShownColor;
    v.ShowSymbols = w->ShowSymbols;
    v.PictureSource = w->FromPicture;
    v.LayerStep = w->SeqLayer;
    v.LayerStepMode = w->SeqMode;
    return v;
}

void ViewLayerEnter(const char* layer, std::initializer_list<double> values) {
    if (!ViewLayerTrace) return;
    std::string s(layer);
    for (double v : values) {
        std::string n = std::to_string(v);
        // Shortest form: no trailing zeros, no dot of a whole number.
        while (n.find('.') != std::string::npos && n.back() == '0') n.pop_back();
        if (!n.empty() && n.back() == '.') n.pop_back();
        s += " " + n;
    }
    ViewLayerTrace(s.c_str());
}

PictureBox* BoxOf(const QPointer<QWidget>& control) { return qobject_cast<PictureBox*>(control.data()); }

DrawSurface* FormSurfaceOf(QWidget* control) {
    if (!control) return nullptr;
    QWidget* form = FormOf(control);
    if (form == control) return nullptr;
    return dynamic_cast<DrawSurface*>(form);
}

} // namespace tme
