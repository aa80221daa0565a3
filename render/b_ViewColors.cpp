// The gradient pairs of a view's pens and the layer filter.
#include "render/b_ViewColors.h"

#include <algorithm>
#include <array>
#include <vector>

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

// A table as its last build for one pattern and style left it, with the
// colours it was built from (style 1: the background, then each pen's;
// style 2: each pen's shown colour) and the colour channels the build leaves
// behind. The pattern only chooses the slot: a table is laid again only when
// its colours are the same.
struct KeptViewColors {
    bool Valid = false;
    const c_Object* Object = nullptr;
    int16_t Style = 0;
    std::vector<uint32_t> From;
    int16_t Count = 0;
    std::vector<std::array<Color, 2>> Colors;
    std::vector<std::array<GradVertexColor, 2>> Vertex;
    std::array<int16_t, 6> Channels{};
};

// The slot of the pattern and style: its own, else the next one in turn
// (a view draws its pattern and the objects placed on it, each in two
// styles).
KeptViewColors& KeptOf(const c_Object& object, int16_t style) {
    static std::array<KeptViewColors, 32> kept;
    static size_t next = 0;
    for (KeptViewColors& k : kept)
        if (k.Valid && k.Object == &object && k.Style == style) return k;
    KeptViewColors& k = kept[next];
    next = (next + 1) % kept.size();
    k.Valid = false;
    k.Object = &object;
    k.Style = style;
    return k;
}

// The colours a build of the style reads, or false when one is a system
// colour (whose value the system may change between two builds).
bool ViewColorsFrom(const c_Object& object, int16_t style, int16_t pens, Color back, int16_t colorChoice,
                    std::vector<uint32_t>& from) {
    from.clear();
    const auto add = [&](Color c) {
        if ((c.value & 0xFF000000u) == 0x80000000u) return false;
        from.push_back(c.value);
        return true;
    };
    if (style == 1 && !add(back)) return false;
    for (int16_t i = 1; i <= pens; ++i) {
        const PalEnt& pen = object.Pens[static_cast<size_t>(i)];
        if (!add(style == 1 ? pen.Colors[1] : pen.Colors[colorChoice])) return false;
    }
    return true;
}

} // namespace

void DrawGetViewColors(const c_Object& object, int16_t style, int16_t useWindowFabric,
                       const CellLayerView& view, const RenderFlags& render) {
    const int16_t pens = std::min<int16_t>(object.PenCount, static_cast<int16_t>(object.Pens.size() - 1));
    Color back(0);
    if (style == 1) back = BackgroundOfView(object, useWindowFabric, view, render);
    thread_local std::vector<uint32_t> from;
    bool keep = false;
    if (ViewColorsKeepOn && (style == 1 || style == 2)) {
        try {
            keep = ViewColorsFrom(object, style, pens, back, view.ColorChoice, from);
        } catch (...) {
            keep = false;   // the build below meets the same fault
        }
    }
    KeptViewColors* kept = keep ? &KeptOf(object, style) : nullptr;
    if (kept && kept->Valid && kept->From == from) {
        GradCount = kept->Count;
        GradColors = kept->Colors;
        GradVertexColors = kept->Vertex;
        GradTriangle = GRADIENT_TRIANGLE{0, 1, 2};
        ColorR = kept->Channels[0];
        ColorG = kept->Channels[1];
        ColorB = kept->Channels[2];
        ColorY = kept->Channels[3];
        ColorCb = kept->Channels[4];
        ColorCr = kept->Channels[5];
        return;
    }
    GradTableBuild(0, Color(0), Color(0));
    if (style == 1) {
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
    if (kept) {
        kept->Valid = true;
        kept->From = from;
        kept->Count = GradCount;
        kept->Colors = GradColors;
        kept->Vertex = GradVertexColors;
        kept->Channels = {ColorR, ColorG, ColorB, ColorY, ColorCb, ColorCr};
    }
}

bool ClassIsLayerShown(int16_t pen, int16_t layerStep, int16_t layerStepMode) {
    if (layerStep == 0) return true;
    if (layerStepMode == 0) return pen == layerStep;
    if (layerStepMode == 1) return pen <= layerStep;
    return false;
}

} // namespace tme
