// The grid picture and the centre mark.
#include "render/b_GridPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_StitchedFonts.h"
#include "pattern/c_Object.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "platform/SafeFile.h"
#include "render/FreeImageWrap.h"
#include "render/b_GridLines.h"
#include "render/b_ViewContext.h"
#include "render/b_ViewOutline.h"
#include "render/b_WorkPictures.h"

namespace tme {

namespace {

// The first column and row a drawing starts at: the rendered area's while
// rendering into a picture, else the view's (nothing scrolled for an object
// of no window).
std::array<int32_t, 2> GridPictureOrigin(const c_Object& object) {
    if (Render.Active != 0) return {Render.OriginX, Render.OriginY};
    if (const WindowSlot* w = WindowIfUsed(object.OwnerWindow)) return {w->ViewFirst[0], w->ViewFirst[1]};
    return {0, 0};
}

// Pen width of the grid: a screen pixel scaled to the page while chart pages
// are printed, else 1.
int16_t GridPictureWidth() {
    if (Render.Dpi != 0) return std::max<int16_t>(static_cast<int16_t>(std::floor(Render.Dpi / 96.0 + 0.5)), 1);
    return 1;
}

// Positions 0, step, 2 step ... up to the limit, both ends included (the
// position accumulated as a single); nothing for a step that is not above 0,
// and the walk stops where the position no longer grows.
template <typename F>
void GridPictureSteps(float step, float limit, F&& each) {
    if (!std::isfinite(step) || step <= 0.0f) return;
    int32_t index = 0;
    for (float at = 0.0f; at <= limit; ++index) {
        each(at, index);
        const float next = at + step;
        if (!(next > at)) break;
        at = next;
    }
}

// ---------------------------------------------------------------------------
// Fabric texture

// Contrast steps 1..5 of the texture: darkness factor and lift.
constexpr std::array<double, 5> kTextureFactor{0.4, 0.6, 0.8, 1.0, 1.2};
constexpr std::array<double, 5> kTextureLift{96, 72, 48, 24, 0};

uint16_t TextureLe16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

uint32_t TextureLe32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}

// Recolours the grey palette of a template's bytes for the back colour and
// contrast step: a grey level L keeps its darkness 255 - L stretched by the
// step's factor and lifted by its offset, as a blend from black to the back
// colour. Only palettes of 1 to 8 bits are touched, and only the entries
// that lie in the file before its pixels.
void TexturePaletteRecolour(std::string& bytes, Color back, int16_t contrast) {
    constexpr size_t kPalette = 54;
    if (bytes.size() < kPalette) return;
    const int bits = TextureLe16(bytes, 28);
    if (bits < 1 || bits > 8) return;
    const size_t entries = size_t{1} << bits;
    size_t n = entries;
    const uint32_t pixels = TextureLe32(bytes, 10);
    const size_t room = std::min<size_t>(bytes.size(), pixels >= kPalette ? pixels : bytes.size());
    n = std::min(n, (room - kPalette) / 4);
    const size_t step = static_cast<size_t>(std::clamp<int16_t>(contrast, 1, 5) - 1);
    for (size_t i = 0; i < n; ++i) {
        const size_t at = kPalette + 4 * i;
        const double d = 255 - static_cast<uint8_t>(bytes[at]);
        const double l2 = 255 - std::min(std::min(d * kTextureFactor[step], 255.0) + kTextureLift[step], 255.0);
        Color c;
        if (entries == 4) c = ColorBlend(Color(0), back, CInt(l2 * 16.0 / 255.0), 1);
        else c = ColorBlend(Color(0), back, CInt(l2), 0);
        bytes[at] = static_cast<char>(c.Blue());
        bytes[at + 1] = static_cast<char>(c.Green());
        bytes[at + 2] = static_cast<char>(c.Red());
    }
}

// The recoloured copy of the view's template for the back colour and the
// contrast setting, made in the temporary folder on first use; "" when the
// template is missing (or no copy can be written).
std::string TextureCopyFor(uint8_t craftKind, Color back) {
    std::string name;
    switch (craftKind) {
    case 1: name = "GridK" + std::to_string(CfgDispTexK); break;
    case 2: name = "GridLH" + std::to_string(CfgDispTexL); break;
    default: name = "Grid" + std::to_string(CfgDispTexC); break;
    }
    if (FolderTemp.empty()) return {};
    const std::string copy = AddBackslash(FolderTemp) + name + "-" +
                             PadNumber(static_cast<int32_t>(back.value & 0xFFFFFF), -6, '0') + "-" +
                             std::to_string(CfgDispConC) + ".bmp";
    if (FileExists(copy)) return copy;
    const std::string source = AddBackslash(GuiFolder()) + name + ".bmp";
    std::string bytes;
    if (!FileExists(source) || !FileReadWhole(source, bytes)) return {};
    TexturePaletteRecolour(bytes, back, CfgDispConC);
    // Written whole or not at all: a copy is used again unchanged.
    if (ReplaceFileContents(copy, bytes) != 0) return {};
    return copy;
}

// One tile of the texture: the square of side s at (0, top) of the template
// stretched onto a whole work picture of one cell.
void TextureTileMake(PictureBox& source, PictureBox& tile, int s, int top, float cellW, float cellH) {
    tile.SetSize(cellW, cellH);
    Dc& dc = tile.hDC();
    if (SetStretchBltMode(dc, HALFTONE) == 0) SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, 0, 0, tile.PixelWidth(), tile.PixelHeight(), source.hDC(), 0, top, s, s, SRCCOPY);
}

// The fabric texture: tile A on the cells whose column + row (counted from
// 1) is odd, tile B on the others, so that it stays with the pattern's cells
// when the view scrolls. A missing template leaves the cells untouched.
void TextureDraw(c_Object& object, DrawSurface& picture, float cellW, float cellH) {
    const WindowSlot* w = WindowIfUsed(object.OwnerWindow);
    const std::string copy = TextureCopyFor(w ? w->CraftKind : 0, TranslateColor(picture.BackColor()));
    if (copy.empty()) return;
    const QImage loaded = PictureLoadAny(copy);
    if (loaded.isNull()) return;

    PictureBox& source = WorkPicture(WorkPictureKind::XFerPI, 0);
    PictureBox& tileA = WorkPicture(WorkPictureKind::XFerPI, 1);
    PictureBox& tileB = WorkPicture(WorkPictureKind::XFerPI, 2);
    const bool autoSize = source.AutoSize();
    source.SetAutoSize(true);
    source.SetPicture(loaded.convertToFormat(QImage::Format_RGB32));
    source.SetAutoSize(autoSize);
    const int s = source.PixelHeight() / 2;
    if (s > 0) {
        TextureTileMake(source, tileA, s, 0, cellW, cellH);
        TextureTileMake(source, tileB, s, s, cellW, cellH);
        const auto origin = GridPictureOrigin(object);
        const int64_t tppX = CLng(TwipsPerPixelX), tppY = CLng(TwipsPerPixelY);
        const int tw = static_cast<int>(CLng(cellW) / tppX), th = static_cast<int>(CLng(cellH) / tppY);
        Dc& dc = picture.hDC();
        GridPictureSteps(cellH, picture.Height(), [&](float y, int32_t row) {
            GridPictureSteps(cellW, picture.Width(), [&](float x, int32_t col) {
                const bool a = ((static_cast<int64_t>(origin[0]) + origin[1] + row + col) & 1) != 0;
                BitBlt(dc, static_cast<int>(CLng(x) / tppX), static_cast<int>(CLng(y) / tppY), tw, th,
                       (a ? tileA : tileB).hDC(), 0, 0, SRCCOPY);
            });
        });
    }
    PictureClear(source);
    PictureClear(tileA);
    PictureClear(tileB);
}

// ---------------------------------------------------------------------------
// Glyph boxes and the embroidery grid

// The 144 glyph boxes of a stitched-font design, 12 by 12 from the pattern's
// cell 1, 1, one free column and row between them, each with its baseline
// where the glyphs have a descent.
void GlyphBoxesDraw(c_Object& object, DrawSurface& picture, float cellW, float cellH, Color c) {
    const WindowSlot* w = WindowIfUsed(object.OwnerWindow);
    if (!w) return;
    if (w->FontBelow > w->FontHeight) RaiseError(ErrOverflow, "the glyph descent exceeds the glyph height");
    const float a = w->FontWidth * cellW, b = w->FontHeight * cellH;
    const float base = static_cast<float>(CLng((w->FontHeight - w->FontBelow) * static_cast<double>(cellH)));
    const float stepX = a + cellW, stepY = b + cellH;
    const auto origin = GridPictureOrigin(object);
    picture.SetFontName("Arial");
    picture.SetFontSize(std::clamp(a * 72.0f / 1440.0f / 2.0f, 1.0f, 2160.0f));
    picture.SetFontBold(true);
    picture.SetFontItalic(false);
    picture.SetForeColor(Color(0xC0C0C0));
    int m = 0;
    for (int r = 0; r < 12; ++r) {
        for (int k = 0; k < 12; ++k) {
            ++m;
            const float x = (1 - origin[0]) * cellW + k * stepX;
            const float y = (1 - origin[1]) * cellH + r * stepY;
            picture.Box(x, y, x + a, y + b, c);
            if (base != b) picture.Line(x, y + base, x + a, y + base, c);
            // The box's character, as the stitched-font table names it.
            const int16_t code = FontChars[static_cast<size_t>(m)].Code;
            if (code <= 0 || code > 255) continue;
            const std::string text(1, static_cast<char>(code));
            picture.SetCurrentX(x + (a - picture.TextWidth(text)) * 0.5f);
            picture.SetCurrentY(y + (b - picture.TextHeight(text)) * 0.5f);
            picture.Print(text);
        }
    }
}

// The grid and frame of an embroidery design.
void EmbroideryGridDraw(c_Object& object, DrawSurface& picture, float cellW, float cellH) {
    const int16_t style = CfgDispGrdE;
    if (style < 1 || style > 4) return;
    const int16_t width = GridPictureWidth();
    const bool linesShown = !((object.Zoom <= 0.2f && style <= 1 && Render.Dpi <= 0) || CfgDspEmbBH == -1);
    if (linesShown) {
        constexpr std::array<float, 4> kLeast{60.0f, 12.0f, 0.0f, 0.0f};
        if (object.ClassIsTyp(2) != 0 && cellW < kLeast[static_cast<size_t>(style - 1)]) return;
        constexpr std::array<int32_t, 4> kSteps{1, 5, 10, 25};
        const int32_t step = kSteps[static_cast<size_t>(style - 1)];
        picture.SetDrawWidth(width);
        const auto origin = GridPictureOrigin(object);
        const float pw = picture.Width(), ph = picture.Height();
        GridPictureSteps(cellW, pw, [&](float x, int32_t i) {
            if ((static_cast<int64_t>(origin[0]) + i) % step != 0) return;
            const float at = x == pw ? x - TwipsPerPixelX : x;
            picture.Line(at, 0.0f, at, ph, Color(0));
        });
        GridPictureSteps(cellH, ph, [&](float y, int32_t i) {
            if ((static_cast<int64_t>(origin[1]) + i) % step != 0) return;
            const float at = y == ph ? y - TwipsPerPixelY : y;
            picture.Line(0.0f, at, pw, at, Color(0));
        });
    }
    picture.SetDrawWidth(std::max<int16_t>(static_cast<int16_t>(width / 2), 1));
    picture.Box(0.0f, 0.0f, (picture.PixelWidth() - 1) * TwipsPerPixelX, (picture.PixelHeight() - 1) * TwipsPerPixelY,
                CfgDspEmbBH == -1 ? Color(0) : Color(0x808080));
}

} // namespace

void DrawGridPicture(c_Object& object, DrawSurface& picture, float cellW, float cellH) {
    ViewLayerEnter("DrawGridPicture");
    const bool embroidery = object.ClassIsTyp(0) != 0;
    {
        // A fill left to the grid's columns waits only for the plain grid
        // lines, with nothing drawn before them.
        const WindowSlot* w = WindowIfUsed(object.OwnerWindow);
        if (embroidery || (w && !w->MountShape.empty()) || CfgDispGrdC < 1 || CfgDispGrdC > 3 ||
            object.LineKind1Exists())
            GridFillFlush();
    }
    if (!embroidery) {
        const WindowSlot* w = WindowIfUsed(object.OwnerWindow);
        if (w && !w->MountShape.empty()) DrawViewOutline(object, picture, 1, cellW, cellH);
        else DrawViewOutline(object, picture, 0, 0.0f, 0.0f);
    }
    Color c = object.GridColor;
    if (embroidery) {
        EmbroideryGridDraw(object, picture, cellW, cellH);
        return;
    }
    const bool glyphs = object.ClassIsTyp(3) != 0;
    const int16_t style = CfgDispGrdC;
    if (style >= 1 && style <= 3) {
        const int16_t step = style == 1 ? 1 : (style == 2 ? 5 : 10);
        if (step == 1 && !glyphs) c = ColorBlend(TranslateColor(picture.BackColor()), object.GridColor, 12, 1);
        const int16_t width = GridPictureWidth();
        const int16_t major = (step > 1 && !glyphs) ? -1 : 0;
        if (object.LineKind1Exists())
            GridMeasuresDraw(object.OwnerWindow, picture, width, cellW, cellH, object.LineRecords,
                             object.LineRecordCount, major, step, c);
        else
            GridLinesDraw(object.OwnerWindow, picture, width, cellW, cellH, major, step, c);
    } else if (style == 4) {
        TextureDraw(object, picture, cellW, cellH);
    }
    if (glyphs) {
        GridFillFlush();   // rows the grid left to the cells
        GlyphBoxesDraw(object, picture, cellW, cellH, c);
    }
}

void DrawCenterMark(c_Object& object, DrawSurface& surface, float cellW, float cellH) {
    ViewLayerEnter("DrawCenterMark");
    const int16_t flag = object.ClassIsTyp(0) != 0 ? CfgDspEmbCe : CfgDispCenC;
    if (flag == 0 || (Render.Active != 0 && Render.Dpi <= 0)) return;
    float px = TwipsPerPixelX, py = TwipsPerPixelY;
    if (Render.Active != 0) {
        px = Render.Dpi * TwipsPerPixelX / 96.0f;
        py = Render.Dpi * TwipsPerPixelY / 96.0f;
    }
    const auto origin = GridPictureOrigin(object);
    const float cx = (object.Width / 2.0f - origin[0]) * cellW;
    const float cy = (object.Height / 2.0f - origin[1]) * cellH;
    const Color c1 = ColorInvert(ContrastColor(TranslateColor(surface.BackColor())));

    surface.SetDrawWidth(std::max<int16_t>(CInt(px * 3.0f / TwipsPerPixelX), 1));
    surface.Line(cx - 9 * px, cy, cx + 9 * px, cy, c1);
    surface.Line(cx, cy - 9 * py, cx, cy + 9 * py, c1);

    surface.SetDrawWidth(1);
    const Color c2 = ColorInvert(c1);
    constexpr std::array<std::array<int, 2>, 12> kEdges{{{0, 8}, {-4, 0}, {0, -8}, {-8, 0}, {0, -4}, {8, 0},
                                                         {0, -8}, {4, 0}, {0, 8}, {8, 0}, {0, 4}, {-8, 0}}};
    float x = cx + 2 * px, y = cy + 2 * py;
    for (const auto& e : kEdges) {
        const float nx = x + e[0] * px, ny = y + e[1] * py;
        surface.Line(x, y, nx, ny, c2);
        x = nx;
        y = ny;
    }
}

} // namespace tme
