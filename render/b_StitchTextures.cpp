// Thread, bead and fabric textures recoloured in a pen's colour through the
// shade slotCount of their colour tables.
#include "render/b_StitchTextures.h"

#include <memory>
#include <vector>

#include "core/b_Colors.h"
#include "core/c_Config.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "core/b_Skins.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"

namespace tme {

namespace {

// Thread shade factors a - b x S: {a, b} per texture number and slot.
struct AB {
    double a;
    double b;
};
// The row is the texture number and the column the colour table slot. Each row has one slot {1,
// 0}, which keeps the full luma whatever the contrast. Row 0, slot 0 at contrast 0.5 gives 0.75 -
// 0.33 x 0.5 = 0.585. A negative b makes the slot brighter as the contrast grows.
constexpr AB kThreadAB[kThreadTextures][kThreadSlots] = {
    {{0.75, 0.33}, {0.9, 0.13}, {0.83, 0.28}, {1, 0}, {0.78, 0.33}, {0.94, 0.11}, {0.87, 0.21}},
    {{0.84, 0.37}, {0.95, 0.12}, {0.9, 0.15}, {1, 0}, {0.92, 0.18}, {0.98, 0.07}, {0.86, 0.33}},
    {{0.65, 0.32}, {0.86, 0.15}, {0.77, 0.23}, {1, 0}, {0.72, 0.28}, {0.91, 0.08}, {0.81, 0.18}},
    {{0.8, 0.39}, {0.94, 0.13}, {1, 0}, {0.87, 0.27}, {0.97, 0.05}, {0.9, 0.19}, {0.83, 0.34}},
    {{0.75, 0.46}, {0.94, 0.15}, {0.88, 0.29}, {0.83, 0.35}, {1, 0}, {0.91, 0.21}, {0.96, 0.07}},
    {{0.7, 0.18}, {0.86, 0.05}, {1, 0}, {0.77, 0.13}, {0.92, 0.02}, {0.8, 0.09}, {0.71, 0.18}},
    {{0.87, 0.27}, {0.95, 0.13}, {0.99, 0.03}, {0.9, 0.21}, {0.97, 0.08}, {0.92, 0.16}, {1, 0}},
    {{0.71, 0.46}, {0.91, 0.19}, {0.82, 0.35}, {0.85, 0.28}, {0.96, 0.07}, {0.77, 0.41}, {1, 0}},
    {{0.64, 0.45}, {0.86, 0.15}, {1, 0}, {0.78, 0.33}, {0.92, 0.08}, {0.81, 0.23}, {0.7, 0.4}},
    {{0.83, 0.37}, {0.92, 0.18}, {0.87, 0.31}, {0.97, 0.07}, {0.89, 0.25}, {0.95, 0.12}, {1, 0}},
    {{0.54, 0.12}, {0.81, 0.02}, {0.67, 0.07}, {1, 0}, {0.9, 0.01}, {0.61, 0.09}, {0.74, 0.05}},
    {{0.59, 0.15}, {0.86, 0.05}, {0.73, 0.09}, {0.8, 0.07}, {1, 0}, {0.66, 0.12}, {0.91, 0.03}},
    {{0.28, 0.27}, {0.63, 0.11}, {0.72, -0.05}, {0.53, 0.3}, {1, 0}, {0.59, 0.2}, {0.67, 0.03}},
    {{0.28, 0.27}, {0.63, 0.09}, {0.72, -0.05}, {0.42, 0.19}, {1, 0}, {0.59, 0.2}, {0.67, 0.03}},
};

// Bead and fabric factors; 0 stands for the skin's background colour.
constexpr double kBeadShades[kBeadTextures][kBeadSlots] = {
    {0, 0.7, 0.5, 0.9, 0.4, 0.6, 1, 0.8},
    {0, 0.4, 0.8, 0.6, 0.9, 0.7, 0.5, 1},
    {0, 0.6, 0.9, 0.75, 0.7, 0.3, 1, 0.45},
};
// None of these is 0, so fabric slots filled from here take the luma path in Tint even though
// TextureLoadFabric allows the skin colour.
constexpr double kFabricShades[kFabricSlots] = {0.61, 0.83, 0.94, 0.71, 0.89, 0.67, 1, 0.76};

std::array<std::unique_ptr<DrawSurface>, 6>& TextureBoxes() {
    static std::array<std::unique_ptr<DrawSurface>, 6> boxes;
    return boxes;
}

// Loads the file into the source box (sized to it) and sizes the tinted box
// alike; a file that cannot be read changes nothing.
void LoadInto(const std::string& file, int sourceIndex) {
    const QImage picture = PictureLoadAny(file);
    if (picture.isNull()) return;
    DrawSurface& source = RealThrBox(sourceIndex);
    source.SetPixelSize(picture.width(), picture.height());
    source.SetPicture(picture);
    DrawSurface& tinted = RealThrBox(sourceIndex + 1);
    tinted.SetPixelSize(source.PixelWidth(), source.PixelHeight());
}

// The tinted box becomes the source picture with its first slotCount recoloured;
// false when that could not be done.
bool Tint(int sourceIndex, Color c, const float* factors, int slotCount, bool zeroIsSkin) {
    // The source box is only read, so tinting for another colour starts again from the file's own
    // colour table and not from an earlier tint.
    DrawSurface& source = RealThrBox(sourceIndex);
    DrawSurface& tinted = RealThrBox(sourceIndex + 1);
    const QImage& picture = source.Picture();
    // Recolouring works on the colour table, so a picture without an 8-bit one is refused; LoadFor
    // turns that refusal into CfgRealThrd = 0.
    if (picture.isNull() || picture.format() != QImage::Format_Indexed8) return false;
    tinted.SetPicture(picture);
    RGBQUAD from[16]{};
    GetDIBColorTable(picture, 0, 16, from);
    // ColorSplit leaves its result in the shared ColorR, ColorG and ColorB, so the three reads
    // below must follow it before anything else splits a colour.
    ColorSplit(c);
    const int16_t y = ColorComponent(0, ColorR, ColorG, ColorB);
    const int16_t cb = ColorComponent(1, ColorR, ColorG, ColorB);
    const int16_t cr = ColorComponent(2, ColorR, ColorG, ColorB);
    RGBQUAD to[16]{};
    for (int k = 0; k < slotCount; ++k) {
        Color shade;
        // The exact comparison with 0 works because the factors are copied from literal zeros in
        // the table and not computed.
        if (zeroIsSkin && factors[k] == 0.0f) {
            shade = SkinColors[0];
        } else {
            // Only the luma is scaled, while cb and cr pass unchanged, so the hue is kept: luma
            // 200 with factor 0.7 becomes 140.
            const float product = static_cast<float>(y) * factors[k];
            shade = ColorFromYCbCr(CInt(product), cb, cr, 0);
        }
        to[k] = QuadFromColor(shade);
    }
    // The mapping is done on a separate image and put back only when it succeeded; after a failure
    // the tinted box still holds the plain source picture set above.
    QImage mapped = tinted.Picture();
    PictureApplyColorMapping(mapped, from, to, 16);
    if (mapped.isNull()) return false;
    tinted.SetPicture(mapped);
    tinted.Refresh();
    return true;
}

// The three kinds share this path. The factors pointer is taken before the reload, which is fine
// because it points at the shared shade array that the reload fills in place, so Tint sees the new
// values.
void LoadFor(bool& ready, void (*reload)(), int sourceIndex, Color c, const float* factors, int slotCount,
             bool zeroIsSkin) {
    if (!ready) reload();
    bool ok = false;
    try {
        ok = Tint(sourceIndex, c, factors, slotCount, zeroIsSkin);
    } catch (const std::exception&) {
        ok = false;
    }
    // The one switch covers threads, beads and fabric, so a failure of one kind turns the
    // realistic look off for the others too. Nothing in this module turns it on again.
    if (!ok) CfgRealThrd = 0;
}

} // namespace

// A box set in RealThr takes precedence over the module's own box. The own box is created on first
// use and its content is not carried over if the entry is set later, so the pointers should be in
// place before the first load.
DrawSurface& RealThrBox(int index) {
    if (index < 0 || index >= 6) RaiseError(ErrSubscript, "subscript out of range");
    DrawSurface* box = RealThr[static_cast<size_t>(index)];
    if (box) return *box;
    auto& own = TextureBoxes()[static_cast<size_t>(index)];
    if (!own) own = std::make_unique<DrawSurface>();
    return *own;
}

std::string TextureFolder() { return GuiFolder(); }

std::string TextureFileName(const std::string& kind, int number) {
    return AddBackslash(TextureFolder()) + kind + std::to_string(number) + ".bmp";
}

float ThreadShadeFactor(int number, int slot, float contrast) {
    // The range check protects the table lookup and gives the neutral factor 1, which leaves the
    // luma unchanged.
    if (number < 0 || number >= kThreadTextures || slot < 0 || slot >= kThreadSlots) return 1.0f;
    const AB& ab = kThreadAB[number][slot];
    return static_cast<float>(ab.a - ab.b * static_cast<double>(contrast));
}

void TextureReloadThread() {
    try {
        // A failed load is swallowed so that the shades and the ready flag are still set. Without
        // that, each later tint would try the file again.
        LoadInto(TextureFileName("Thread", CfgRealThID), 0);
    } catch (const std::exception&) {
    }
    // ThreadShadeFactor would return 1 for an unknown number; this test keeps the previous shades
    // instead of overwriting them with ones.
    if (CfgRealThID >= 0 && CfgRealThID < kThreadTextures)
        for (int k = 0; k < kThreadSlots; ++k)
            ThreadShades[static_cast<size_t>(k)] = ThreadShadeFactor(CfgRealThID, k, CfgRealThCo);
    ThreadTextureReady = true;
}

void TextureReloadBead() {
    try {
        LoadInto(TextureFileName("Bead", CfgRealBdID), 2);
    } catch (const std::exception&) {
    }
    // Unlike the thread case, the table is indexed directly here, so this test is also what keeps
    // the access in bounds.
    if (CfgRealBdID >= 0 && CfgRealBdID < kBeadTextures)
        for (int k = 0; k < kBeadSlots; ++k)
            BeadShades[static_cast<size_t>(k)] = static_cast<float>(kBeadShades[CfgRealBdID][k]);
    BeadTextureReady = true;
}

void TextureReloadFabric() {
    try {
        LoadInto(TextureFileName("Fabric", 0), 4);
    } catch (const std::exception&) {
    }
    for (int k = 0; k < kFabricSlots; ++k) FabricShades[static_cast<size_t>(k)] = static_cast<float>(kFabricShades[k]);
    FabricTextureReady = true;
}

void TextureLoadThread(Color c) {
    // The index names the source box and its tinted box is the next one, so the pairs are 0 and 1,
    // 2 and 3, 4 and 5. Threads pass false because their factors have no skin slot: a computed
    // factor of 0 means black luma.
    LoadFor(ThreadTextureReady, &TextureReloadThread, 0, c, ThreadShades.data(), kThreadSlots, false);
}

void TextureLoadBead(Color c) {
    LoadFor(BeadTextureReady, &TextureReloadBead, 2, c, BeadShades.data(), kBeadSlots, true);
}

void TextureLoadFabric(Color c) {
    LoadFor(FabricTextureReady, &TextureReloadFabric, 4, c, FabricShades.data(), kFabricSlots, true);
}

} // namespace tme
