// The gradient pairs of a view's pens and the layer filter.
#include "render/b_ViewColors.h"

#include <algorithm>

#include "core/b_Colors.h"
#include "core/c_Config.h"
#include "core/c_GradFill.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"

namespace tme {

namespace {

Color BackgroundOfView(const c_Object& object, int16_t useWindowFabric, const CellLayerView& view,
                       const RenderFlags& render) {
    if (render.Active != 0) return render.BackColor;
    const bool emb = object.ClassIsTyp(0) != 0;
    if ((!emb && CfgDispBack != 0) || (CfgDspEmbTx != 0 && emb)) {
        if (object.ObjectId != view.PatternObject || useWindowFabric != 0) {
            const c_Object* owner = view.WindowObject ? view.WindowObject : &object;
            return owner->ClassGetFabCol();
        }
        if (emb) return EmbBackColor(1000, 1000);
        return object.ClassGetFabCol();
    }
    return SkinColors[0];
}

} // namespace

void DrawGetViewColors(const c_Object& object, int16_t style, int16_t useWindowFabric,
                       const CellLayerView& view, const RenderFlags& render) {
    GradTableBuild(0, Color(0), Color(0));
    const int16_t pens = std::min<int16_t>(object.PenCount, static_cast<int16_t>(object.Pens.size() - 1));
    if (style == 1) {
        const Color back = BackgroundOfView(object, useWindowFabric, view, render);
        for (int16_t i = 1; i <= pens; ++i) GradTableBuild(i, object.Pens[static_cast<size_t>(i)].Colors[1], back);
    } else if (style == 2) {
        for (int16_t i = 1; i <= pens; ++i) {
            const Color c = object.Pens[static_cast<size_t>(i)].Colors[view.ColorChoice];
            ColorSplit(c);
            const int16_t luma = ColorComponent(3, ColorR, ColorG, ColorB);
            if (luma < 128) GradTableBuild(i, ColorBlend(c, Color(0xFFFFFF), 4, -1), c);
            else GradTableBuild(i, c, ColorBlend(c, Color(0), 4, -1));
        }
    }
}

bool ClassIsLayerShown(int16_t pen, int16_t layerStep, int16_t layerStepMode) {
    if (layerStep == 0) return true;
    if (layerStepMode == 0) return pen == layerStep;
    if (layerStepMode == 1) return pen <= layerStep;
    return false;
}

} // namespace tme
