// The overlay pass.
#include "render/b_Overlay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "core/c_GradFill.h"
#include "core/c_Lang.h"
#include "core/c_Shifts.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_BackStitches.h"
#include "render/b_CellSymbols.h"
#include "render/b_CharmKeep.h"
#include "render/b_CharmTiles.h"
#include "render/b_EmbDrawing.h"
#include "render/b_PointStitches.h"
#include "render/b_ViewColors.h"
#include "render/b_ViewContext.h"
#include "render/b_ViewOutline.h"
#include "render/b_WorkPictures.h"
#include "render/c_Sparkle.h"

namespace tme {

namespace {

// The values every pass of one call reads beside the frame.
struct OverlayWindowValues {
    int16_t ColorSet = 0;      // which colour of a pen is shown (-1..4)
    int16_t ShowSymbols = 0;
    int16_t LastPen = 0;       // highest pen that a record may name
};

// The last record of a list that a count may name: a count beyond the list
// reads only what is there.
size_t OverlayLast(int32_t count, size_t size) {
    if (count <= 0 || size == 0) return 0;
    return std::min(static_cast<size_t>(count), size - 1);
}

bool OverlayPenOk(int16_t pen, const OverlayWindowValues& w) { return pen >= 0 && pen <= w.LastPen; }

// The canvas an item may reach, in the canvas's units: an item whose every
// point lies more than its margin outside the canvas sets none of its pixels
// and is passed over. The last item a pass draws is drawn wherever it lies,
// so that the pass leaves the canvas's pen position, colours and font as the
// drawing of every item does.
struct OverlayReach {
    bool On = false;
    float Right = 0.0f, Bottom = 0.0f;   // the canvas's extent
    float Pixel = 1.0f;                  // one pixel across

    bool Misses(float x1, float y1, float x2, float y2, float margin) const {
        return On && (std::max(x1, x2) < -margin || std::min(x1, x2) > Right + margin ||
                      std::max(y1, y2) < -margin || std::min(y1, y2) > Bottom + margin);
    }
};

// Which sides of the reach each half-cell index 0..last lies beyond (1 left,
// 2 right across; 4 above, 8 below down), its twips worked out as the items'
// are: an item between two indices misses the reach when both lie beyond one
// same side, as OverlayReach::Misses finds from their twips (the twips hold
// no NaN when the cell is finite, and std::max and std::min of two numbers
// are one of them).
struct OverlaySides {
    std::vector<uint8_t> Of;   // empty: not usable, the twips are compared

    static OverlaySides Make(const OverlayReach& r, const OverlayFrame& f, float margin, int32_t last) {
        OverlaySides s;
        if (!r.On || last < 0 || !std::isfinite(f.CellW) || !std::isfinite(f.CellH)) return s;
        s.Of.resize(static_cast<size_t>(last) + 1);
        for (int32_t i = 0; i <= last; ++i) {
            const float x = (static_cast<float>(i) * 0.5f - f.OffX) * f.CellW;
            const float y = (static_cast<float>(i) * 0.5f - f.OffY) * f.CellH;
            s.Of[static_cast<size_t>(i)] =
                static_cast<uint8_t>((x < -margin ? 1 : 0) | (x > r.Right + margin ? 2 : 0) |
                                     (y < -margin ? 4 : 0) | (y > r.Bottom + margin ? 8 : 0));
        }
        return s;
    }
    bool Usable() const { return !Of.empty(); }
    bool Holds(int16_t i) const { return i >= 0 && static_cast<size_t>(i) < Of.size(); }
    // Indices the table holds.
    bool Misses(int16_t x1, int16_t y1, int16_t x2, int16_t y2) const {
        const auto at = [&](int16_t i) { return Of[static_cast<size_t>(i)]; };
        return ((at(x1) & at(x2) & 3) | (at(y1) & at(y2) & 12)) != 0;
    }
};

OverlayReach OverlayReachOf(const DrawSurface& canvas) {
    OverlayReach r;
    if (!OverlayLeanOn || canvas.PixelWidth() <= 0 || canvas.PixelHeight() <= 0) return r;
    r.Right = canvas.ScaleWidth();
    r.Bottom = canvas.ScaleHeight();
    r.Pixel = std::max(r.Right / static_cast<float>(canvas.PixelWidth()),
                       r.Bottom / static_cast<float>(canvas.PixelHeight()));
    r.On = std::isfinite(r.Right) && std::isfinite(r.Bottom) && std::isfinite(r.Pixel) && r.Pixel > 0.0f;
    return r;
}

// Pass 1: the back stitches, then the arc records of this screen drawing
// turned into half cells of the pattern.
void OverlayBackStitches(c_Object& o, DrawSurface& canvas, OverlayFrame& f, const OverlayWindowValues& w) {
    const int32_t N = (std::max<int32_t>(o.Width, o.Height) + 1) * 2;
    f.PtTable.assign(static_cast<size_t>(std::max<int32_t>(N, 0)) + 1, {});
    for (int32_t i = 0; i <= N; ++i) {
        f.PtTable[static_cast<size_t>(i)][0] = (static_cast<float>(i) * 0.5f - f.OffX) * f.CellW;
        f.PtTable[static_cast<size_t>(i)][1] = (static_cast<float>(i) * 0.5f - f.OffY) * f.CellH;
    }
    const auto inTable = [&](int16_t h) { return h >= 0 && h <= N; };

    canvas.SetDrawWidth(f.BsWidthPx);
    int16_t look = CfgDspBck3D;
    if (look == 1 && f.BsHalfWidth == 0) look = 0;
    const size_t last = OverlayLast(o.BackStitchCount, o.BackStitches.size());
    // A stitch whose ends or pen lie outside the pattern is not drawn.
    const auto drawable = [&](const BSRecord& s) {
        return inTable(s.X1) && inTable(s.Y1) && inTable(s.X2) && inTable(s.Y2) && OverlayPenOk(s.Pen, w);
    };
    size_t lastDrawn = 0;
    for (size_t k = last; k >= 1 && lastDrawn == 0; --k)
        if (drawable(o.BackStitches[k])) lastDrawn = k;
    // A straight stitch reaches its line's width and its ties or waves (a
    // fraction of a cell) beyond its ends; a curve is always drawn (it keeps
    // its arc record).
    const OverlayReach reach = OverlayReachOf(canvas);
    const float margin =
        f.CellW + static_cast<float>(2 * std::max(f.BsWidthPx, f.BsMinHalfWidth) + 4) * reach.Pixel;
    const OverlaySides sides = OverlaySides::Make(reach, f, margin, N);
    for (size_t k = 1; k <= last; ++k) {
        const BSRecord& s = o.BackStitches[k];
        if (!drawable(s)) continue;
        if (sides.Usable() && k != lastDrawn && (s.Style & 56) == 0 && sides.Misses(s.X1, s.Y1, s.X2, s.Y2)) continue;
        const float x1 = f.PtTable[static_cast<size_t>(s.X1)][0], y1 = f.PtTable[static_cast<size_t>(s.Y1)][1];
        const float x2 = f.PtTable[static_cast<size_t>(s.X2)][0], y2 = f.PtTable[static_cast<size_t>(s.Y2)][1];
        if (!sides.Usable() && k != lastDrawn && (s.Style & 56) == 0 && reach.Misses(x1, y1, x2, y2, margin)) continue;
        const int32_t record = static_cast<int32_t>(k);
        if (look == 1) {
            canvas.SetDrawWidth(f.BsWidthPx);
            BackStitchCurveDraw(canvas, x1, y1, x2, y2, f.CellW, GradTableGet(s.Pen, 1), s.Style, f.BsWidthPx, o.Arcs,
                                record);
            canvas.SetDrawWidth(f.BsHalfWidth);
            BackStitchCurveDraw(canvas, x1, y1, x2, y2, f.CellW, GradTableGet(s.Pen, 0), s.Style, f.BsWidthPx, o.Arcs,
                                0);
        } else if (look == 2) {
            GradFillShape(canvas, x1, y1, x2, y2, s.Pen, f.BsMinHalfWidth, 3);
        } else {
            const Color colour = o.Pens[static_cast<size_t>(s.Pen)].Colors[w.ColorSet];
            BackStitchCurveDraw(canvas, x1, y1, x2, y2, f.CellW, colour, s.Style, f.BsWidthPx, o.Arcs, record);
        }
    }
    canvas.SetDrawWidth(1);

    if (Render.Dpi == 0 && Render.Active == 0) {
        for (size_t i = 1; i < o.Arcs.size(); ++i) {
            ArcRecord& a = o.Arcs[i];
            a.CentreX1 = (a.CentreX1 / f.CellW + f.OffX) * 2.0f;
            a.CentreX2 = (a.CentreX2 / f.CellW + f.OffX) * 2.0f;
            a.CentreY1 = (a.CentreY1 / f.CellH + f.OffY) * 2.0f;
            a.CentreY2 = (a.CentreY2 / f.CellH + f.OffY) * 2.0f;
            a.Radius1 = a.Radius1 * 2.0f / f.CellW;
            a.Radius2 = a.Radius2 * 2.0f / f.CellW;
        }
    }
}

// Pass 2: every French knot.
void OverlayKnots(c_Object& o, DrawSurface& canvas, const OverlayFrame& f, const OverlayWindowValues& w) {
    const size_t last = OverlayLast(o.PointCount, o.PointRecords.size());
    size_t lastDrawn = 0;
    for (size_t k = last; k >= 1 && lastDrawn == 0; --k)
        if (OverlayPenOk(o.PointRecords[k].Pen, w)) lastDrawn = k;
    // A knot reaches its discs and its symbol's box about its centre.
    const OverlayReach reach = OverlayReachOf(canvas);
    const float margin = 2.0f * (f.CellW + f.CellH) + 4.0f * reach.Pixel;
    const OverlaySides sides =
        OverlaySides::Make(reach, f, margin, (std::max<int32_t>(o.Width, o.Height) + 1) * 2);
    for (size_t k = 1; k <= last; ++k) {
        const PointRecord& p = o.PointRecords[k];
        if (!OverlayPenOk(p.Pen, w)) continue;
        const bool held = sides.Holds(p.X) && sides.Holds(p.Y);
        if (held && k != lastDrawn && sides.Misses(p.X, p.Y, p.X, p.Y)) continue;
        const float x = static_cast<float>(p.X) * 0.5f - f.OffX, y = static_cast<float>(p.Y) * 0.5f - f.OffY;
        if (!held && k != lastDrawn && reach.Misses(x * f.CellW, y * f.CellH, x * f.CellW, y * f.CellH, margin))
            continue;
        KnotDraw(canvas, w.ShowSymbols, x, y, f.CellW, f.CellH, o.Pens[static_cast<size_t>(p.Pen)], w.ColorSet, p.Pen);
    }
}

// The bead sprites of the last screen drawing, kept with everything they
// were drawn from: a drawing with the same key lays its sprites from the
// picture taken before its last sprite was drawn and draws only that one (so
// that the sprite picture's pen, colours and font end as drawing them all
// leaves them).
struct BeadSpritesKey {
    float CellW = 0.0f, CellH = 0.0f, TppX = 0.0f, TppY = 0.0f;
    int16_t Symbols = 0, Style = 0, Look = 0, Outline = 0, ScaleMode = 0;
    bool PenNumbers = false;
    uint32_t Fonts = 0;
    int Width = 0, Height = 0;
    int32_t Columns = 0;
    std::vector<int16_t> BeadPens;
    std::vector<char> Drawn;
    bool operator==(const BeadSpritesKey&) const = default;
};

// What a bead's sprite takes from its pen (BeadDraw reads no more of it).
struct BeadLook {
    Color Body, SymbolColour;
    int16_t Symbol = 0;
    std::string Font;
    static BeadLook Of(const PalEnt& pen) { return {pen.Colors[1], pen.Colors[-1], pen.Symbol, pen.SymbolFont}; }
    bool Is(const PalEnt& pen) const {
        return Body == pen.Colors[1] && SymbolColour == pen.Colors[-1] && Symbol == pen.Symbol && Font == pen.SymbolFont;
    }
};

struct KeptBeadSprites {
    bool Valid = false;
    BeadSpritesKey Key;
    std::vector<BeadLook> Pens;   // the looks of the sprites' pens (Key.BeadPens), in their order
    QImage BeforeLast;   // the sprites before the last one drawn
};

KeptBeadSprites& BeadSpritesKept() {
    static KeptBeadSprites kept;
    return kept;
}

// Pass 3: the beads as sprites: one drawing per distinct bead pen in the
// work picture beside a disc mask, then a mask and a sprite copy per bead.
void OverlayBeads(c_Object& o, DrawSurface& canvas, DrawSurface*& workPic, const OverlayFrame& f,
                  const OverlayWindowValues& w) {
    const size_t last = OverlayLast(o.BeadCount, o.Beads.size());
    // Slot of each pen among the sprites (0: no bead uses it), and the pens.
    std::vector<int16_t> slotOfPen(static_cast<size_t>(w.LastPen) + 1, 0);
    for (size_t k = 1; k <= last; ++k)
        if (OverlayPenOk(o.Beads[k].Pen, w)) slotOfPen[static_cast<size_t>(o.Beads[k].Pen)] = -1;
    std::vector<int16_t> beadPens{0};
    for (int16_t p = 0; p <= w.LastPen; ++p)
        if (slotOfPen[static_cast<size_t>(p)] != 0) {
            beadPens.push_back(p);
            slotOfPen[static_cast<size_t>(p)] = static_cast<int16_t>(beadPens.size() - 1);
        }
    const size_t n = beadPens.size() - 1;
    if (n == 0) return;   // no bead names a pen of the pattern

    if (workPic == nullptr) workPic = &WorkPicture(WorkPictureKind::AnyObjDsp, 0);
    DrawSurface& sprites = *workPic;
    // The work picture is left shrunk and cleared on every way out.
    struct SpriteRelease {
        DrawSurface& pic;
        ~SpriteRelease() {
            try {
                PictureClear(pic);
            } catch (...) {
            }
        }
    } release{sprites};

    const float tx = TwipsPerPixelX, ty = TwipsPerPixelY;
    // Sprite cells per row: as many as fit in 2000 pixels, at least one.
    const int32_t columns = std::max<int32_t>(1, CheckedRound<int32_t>(std::floor(2000.0 * tx / f.CellW)));
    std::vector<std::array<int32_t, 2>> cells(n + 1);
    int32_t col = 0, rows = 0;
    for (size_t j = 0; j <= n; ++j) {
        cells[j] = {col, rows};
        if (col >= columns - 1) {
            col = 0;
            ++rows;
        } else {
            ++col;
        }
    }
    sprites.SetSize(static_cast<float>(columns) * f.CellW, static_cast<float>(rows + 1) * f.CellH);
    sprites.SetBackColor(Color(0));
    sprites.Cls();
    // The mask in cell 0: a black disc on white.
    sprites.Box(0, 0, f.CellW - tx, f.CellH - ty, Color(0xFFFFFF), true);
    sprites.SetFillColor(Color(0));
    sprites.SetFillStyle(vbFSSolid);
    sprites.Circle(std::floor(0.5f * f.CellW + 0.5f), std::floor(0.5f * f.CellH + 0.5f),
                   std::max(15.0f, 0.4f * f.CellW), Color(0));
    sprites.SetFillStyle(vbFSTransparent);
    const int32_t pxW = Narrow32(IntDiv(f.CellW, tx)), pxH = Narrow32(IntDiv(f.CellH, ty));
    Dc& dst = canvas.hDC();
    // Where a bead's copy goes, and whether it meets the canvas (a bead
    // wholly off it copies nothing; its sparkle stays).
    const auto target = [&](const PointRecord& b, int32_t& dx, int32_t& dy) {
        const double cx = b.X * 0.5 - f.OffX, cy = b.Y * 0.5 - f.OffY;
        dx = CLng((cx - 0.5) * pxW);
        dy = CLng((cy - 0.5) * pxH);
        return !OverlayLeanOn || (static_cast<int64_t>(dx) + pxW > 0 && dx < dst.Width() &&
                                  static_cast<int64_t>(dy) + pxH > 0 && dy < dst.Height());
    };
    // The sprites drawn: those of the pens of beads on the canvas and of
    // their neighbours on the sheet (a symbol may reach into the sprite
    // above or below it, small discs into those beside it); the mask's cell
    // counts as one on the canvas. From 10 whole pixels a cell (15 broken
    // ones) a bead's discs stay inside its cell and its symbol is cut at the
    // cell's sides: the sprites beside it take nothing of it.
    const float cellPx = f.CellW / tx;
    const int32_t across = cellPx >= 15.0f || (cellPx >= 10.0f && cellPx == std::floor(cellPx)) ? 0 : 1;
    std::vector<char> shown(n + 1, OverlayLeanOn ? 0 : 1);
    shown[0] = 1;
    // Each bead's copy as worked out here (x, y, on the canvas), for the
    // copies below.
    thread_local std::vector<std::array<int32_t, 3>> targets;
    const bool targetsKept = OverlayLeanOn && pxW > 0 && pxH > 0;
    if (targetsKept) {
        targets.assign(last + 1, {0, 0, 0});
        for (size_t k = 1; k <= last; ++k) {
            const PointRecord& b = o.Beads[k];
            if (!OverlayPenOk(b.Pen, w)) continue;
            std::array<int32_t, 3>& t = targets[k];
            t[2] = target(b, t[0], t[1]) ? 1 : 0;
            if (t[2] != 0) shown[static_cast<size_t>(slotOfPen[static_cast<size_t>(b.Pen)])] = 1;
        }
    }
    const auto drawn = [&](size_t j) {
        for (int32_t dr = -1; dr <= 1; ++dr)
            for (int32_t dc = -across; dc <= across; ++dc) {
                const int64_t c = cells[j][0] + dc, r = cells[j][1] + dr;
                if (c < 0 || c >= columns || r < 0) continue;
                const int64_t at = r * columns + c;
                if (at <= static_cast<int64_t>(n) && shown[static_cast<size_t>(at)]) return true;
            }
        return false;
    };
    const auto spriteDraw = [&](size_t j) {
        BeadDraw(sprites, w.ShowSymbols, static_cast<float>(cells[j][0]) + 0.5f, static_cast<float>(cells[j][1]) + 0.5f,
                 f.CellW, f.CellH, o.Pens[static_cast<size_t>(beadPens[j])], beadPens[j]);
    };
    // A screen drawing keeps its sprites for the next one.
    const bool keep = OverlayLeanOn && Render.Active == 0 && Render.Dpi == 0 && Render.ForPrint == 0;
    BeadSpritesKey key;
    size_t lastSprite = 0;
    if (keep) {
        key.CellW = f.CellW;
        key.CellH = f.CellH;
        key.TppX = tx;
        key.TppY = ty;
        key.Symbols = w.ShowSymbols;
        key.Style = CfgDispStyl;
        key.Look = CfgDspBck3D;
        key.Outline = CfgDispBdOl;
        key.ScaleMode = sprites.ScaleMode();
        key.PenNumbers = PenNumbersShown();
        key.Fonts = SymbolFontGeneration();
        key.Width = sprites.Image().width();
        key.Height = sprites.Image().height();
        key.Columns = columns;
        key.BeadPens = beadPens;
        key.Drawn.assign(n + 1, 0);
        for (size_t j = 1; j <= n; ++j)
            if (drawn(j)) {
                key.Drawn[j] = 1;
                lastSprite = j;
            }
    }
    KeptBeadSprites& kept = BeadSpritesKept();
    QImage& spriteImage = sprites.ImageRef();
    // The sprites are drawn from their own pens alone.
    const auto samePens = [&] {
        if (kept.Pens.size() != n + 1) return false;
        for (size_t j = 1; j <= n; ++j)
            if (!kept.Pens[j].Is(o.Pens[static_cast<size_t>(beadPens[j])])) return false;
        return true;
    };
    if (keep && lastSprite != 0 && kept.Valid && kept.Key == key && samePens() &&
        kept.BeforeLast.size() == spriteImage.size() && kept.BeforeLast.format() == spriteImage.format()) {
        spriteImage = kept.BeforeLast.copy();
        spriteDraw(lastSprite);
    } else {
        if (keep) kept.Valid = false;
        for (size_t j = 1; j <= n; ++j) {
            if (!drawn(j)) continue;
            if (keep && j == lastSprite) {
                kept.BeforeLast = spriteImage.copy();
                kept.Key = key;
                kept.Pens.assign(1, BeadLook{});
                for (size_t p = 1; p <= n; ++p) kept.Pens.push_back(BeadLook::Of(o.Pens[static_cast<size_t>(beadPens[p])]));
                kept.Valid = true;
            }
            spriteDraw(j);
        }
    }
    sprites.PictureFromImage();

    if (pxW <= 0 || pxH <= 0) return;   // beads smaller than a pixel: nothing to copy
    for (size_t j = 1; j <= n; ++j) cells[j] = {cells[j][0] * pxW, cells[j][1] * pxH};

    const bool sparkle = Render.Dpi == 0 && Render.Active == 0 && DrawingFloatingObject == 0 && f.Entry != -1 &&
                         BitsSet(CfgSparkles, 4);
    const std::shared_ptr<c_Sparkle> animator = sparkle ? WindowSparkle(o.OwnerWindow) : nullptr;
    Dc& src = sprites.hDC();
    // The canvas's rows under the next bead on it are fetched while this
    // one is copied.
    size_t ahead = 1;
    const auto fetchAhead = [&](size_t k) {
        if (!targetsKept) return;
        ahead = std::max(ahead, k + 1);
        while (ahead <= last && targets[ahead][2] == 0) ++ahead;
        if (ahead <= last) BlockPrefetch(dst, targets[ahead][0], targets[ahead][1], pxW, pxH);
        ++ahead;
    };
    for (size_t k = 1; k <= last; ++k) {
        const PointRecord& b = o.Beads[k];
        if (!OverlayPenOk(b.Pen, w)) continue;
        const double cx = b.X * 0.5 - f.OffX, cy = b.Y * 0.5 - f.OffY;
        int32_t dx = 0, dy = 0;
        bool onCanvas = false;
        if (targetsKept) {
            dx = targets[k][0];
            dy = targets[k][1];
            onCanvas = targets[k][2] != 0;
        } else {
            onCanvas = target(b, dx, dy);
        }
        const auto& cell = cells[static_cast<size_t>(slotOfPen[static_cast<size_t>(b.Pen)])];
        if (onCanvas) {
            fetchAhead(k);
            BitBltMaskThenPaint(dst, dx, dy, pxW, pxH, src, 0, 0, src, cell[0], cell[1]);
        }
        if (animator) {
            // A bead beyond the reach of a view position has no sparkle.
            const double sx = RoundHalfEven((cx + 0.25) * pxW), sy = RoundHalfEven((cy - 0.25) * pxH);
            if (sx >= INT16_MIN && sx <= INT16_MAX && sy >= INT16_MIN && sy <= INT16_MAX)
                animator->ClassAddItem(static_cast<int16_t>(sx), static_cast<int16_t>(sy), f.Entry, b.Pen);
        }
    }
    canvas.Refresh();
}

} // namespace

void DrawOverItems(c_Object& object, int32_t entry, DrawSurface& canvas, DrawSurface*& workPic, int16_t useViewOrigin,
                   float cellW, float cellH, int16_t columnBase, int16_t rowBase, Color baseColor, Color baseColor2) {
    ViewLayerEnter("DrawOverItems");
    // The many items ask the view to show itself once, at the end.
    DrawPass pass(canvas);
    if (Render.Dpi != 0) FloatMsgShow(2, Render.ProgressText + "\n" + LangText(0x5025, std::to_string(entry)), 0, -1);
    object.CharmViewColors = {baseColor, baseColor2};

    OverlayFrame f;
    f.Entry = entry;
    f.CellW = cellW;
    f.CellH = cellH;
    if (columnBase != 0) f.OffX = CheckedSub<int16_t>(1, columnBase);
    if (rowBase != 0) f.OffY = CheckedSub<int16_t>(1, rowBase);
    const CellLayerView view = CellLayerViewOf(object);
    if (Render.Active != 0) {
        f.OffX = CheckedAdd<int16_t>(f.OffX, Narrow16(Render.OriginX));
        f.OffY = CheckedAdd<int16_t>(f.OffY, Narrow16(Render.OriginY));
    } else if (useViewOrigin != 0) {
        f.OffX = CheckedAdd<int16_t>(f.OffX, view.OriginX);
        f.OffY = CheckedAdd<int16_t>(f.OffY, view.OriginY);
    }
    f.BsWidthPx = std::max<int16_t>(1, CInt(BackStitchWidthFactor(0) * cellW / TwipsPerPixelX));
    f.BsHalfWidth = f.BsWidthPx > 1 ? static_cast<int16_t>(f.BsWidthPx / 2) : int16_t{0};
    f.BsMinHalfWidth = std::max<int16_t>(static_cast<int16_t>(f.BsWidthPx / 2), 2);

    const bool embroidery = object.ClassIsTyp(0) != 0;
    // The pieces of earlier charms noted for this view are laid before
    // anything but this object's own charm pieces is drawn on it.
    if (object.BackStitchCount != 0 || object.PointCount != 0 || object.BeadCount != 0 || embroidery || entry == 0 ||
        Render.Active != 0 || Render.Dpi != 0 || OverlayHost.CharmElementsDraw)
        CharmLayFlush();
    if (CfgDispStyl > 0 || CfgDspBck3D > 0 || (embroidery && (CfgDspEmb3D == 2 || CfgDspEmb3D == 3)))
        DrawGetViewColors(object, 2, 0, view, Render);
    if (Render.Active == 0) object.Arcs.assign(1, ArcRecord{});

    OverlayWindowValues w;
    // A colour set outside the pen's colours shows the display colour.
    w.ColorSet = view.ColorChoice >= -1 && view.ColorChoice <= 4 ? view.ColorChoice : int16_t{0};
    w.ShowSymbols = view.ShowSymbols;
    w.LastPen = static_cast<int16_t>(
        std::min<int32_t>(object.PenCount, static_cast<int32_t>(object.Pens.size()) - 1));

    if (object.BackStitchCount != 0) OverlayBackStitches(object, canvas, f, w);
    if (object.PointCount != 0) OverlayKnots(object, canvas, f, w);
    if (object.BeadCount != 0) OverlayBeads(object, canvas, workPic, f, w);
    if (embroidery) EmbroideryDraw(object, canvas, f);
    if (object.CharmElementCount != 0) {
        if (OverlayHost.CharmElementsDraw) OverlayHost.CharmElementsDraw(object, canvas, f);
        else DrawCharmElements(object, canvas, f);
    }
    if (entry == 0) DrawViewDecorations(object, entry, canvas, cellW, cellH);
}

} // namespace tme
