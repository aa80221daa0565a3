// The charm elements drawn tile by tile: the tiles, the element walk and the
// set-up of each element, the finishing and composition of each tile and
// the charm shadow.
#include "render/b_CharmTiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "core/b_Controls.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/b_TextKeys.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_CharmDraw.h"
#include "render/b_CharmKeep.h"
#include "render/b_Overlay.h"
#include "render/b_PictureEffects.h"
#include "render/b_Tiles.h"
#include "render/b_ViewContext.h"
#include "render/b_WorkPictures.h"

namespace tme {

namespace {

constexpr float kCharmTileMmPerInch = 25.4f;
// The largest pixel mask a drawing allocates (bytes); a larger extent is no
// drawing a view makes.
constexpr int64_t kCharmPixelMaskMax = int64_t(512) * 1024 * 1024;

bool CharmOnScreen() { return Render.Active == 0 && Render.Dpi == 0; }

// The serial numbers of the kept tiles: the last one given.
uint64_t CharmTileSerials = 0;

// A tile buffer made ready for the walk: background colour, size, no
// picture, transparent fill, halftone stretching.
void CharmBufferPrepare(DrawSurface& buf, Color back, float tw, float th, int16_t& savedWidth, int16_t& savedStyle) {
    buf.SetScaleMode(vbTwips);
    buf.ClearPicture();
    buf.SetSize(tw, th);
    buf.SetBackColor(back);
    buf.Cls();
    buf.SetFillStyle(vbFSTransparent);
    if (SetStretchBltMode(buf.hDC(), HALFTONE) == 0) SetStretchBltMode(buf.hDC(), COLORONCOLOR);
    savedWidth = buf.DrawWidth();
    savedStyle = buf.DrawStyle();
}

// The shadow picture of the tile's items (white, the greys of the shadow
// below and to the right of the items, white again on the items), built
// from the tile mask alone: Aw x Ah pixels, as the transfer picture A holds
// it. Both tile buffers are reused (the colour picture ends as the
// silhouette, the mask as its inverse); the scratch picture B is released.
void CharmShadowBuild(CharmPass& pass, int32_t tw, int32_t th) {
    DrawSurface& mask = *pass.Mask;
    DrawSurface& colors = *pass.Colors;
    const float tpx = TwipsPerPixelX, tpy = TwipsPerPixelY;
    // 1. S (black items on white) in the colour picture, I (white items on
    // black) in the mask.
    BitBlt(colors.hDC(), 0, 0, tw, th, mask.hDC(), 0, 0, SRCCOPY);
    BitBlt(mask.hDC(), 0, 0, tw, th, mask.hDC(), 0, 0, NOTSRCCOPY);
    Dc& S = colors.hDC();
    Dc& I = mask.hDC();
    // 2.
    const int16_t h = pass.Shadow;
    const int32_t n = h == 1 ? 7 : h == 2 ? 11 : 15;
    uint32_t g = h == 1 ? 0xE0E0E0u : 0xF0F0F0u;
    const uint32_t d = h == 1 ? 0x101010u : h == 2 ? 0x0C0C0Cu : 0x080808u;
    const float s = Render.Dpi != 0 ? static_cast<float>(Render.Dpi) / 96.0f : 1.0f;
    // 3.
    DrawSurface& A = WorkPicture(WorkPictureKind::XFerPI, 1);
    DrawSurface& B = WorkPicture(WorkPictureKind::XFerPI, 0);
    A.SetScaleMode(vbTwips);
    B.SetScaleMode(vbTwips);
    A.ClearPicture();
    A.SetSize((static_cast<float>(n) * s + static_cast<float>(tw)) * tpx,
              (static_cast<float>(n) * s + static_cast<float>(th)) * tpy);
    A.SetBackColor(Color(0xFFFFFF));
    A.Cls();
    B.ClearPicture();
    B.SetSize(static_cast<float>(tw) * tpx, static_cast<float>(th) * tpy);
    // 4. Farthest copy first; nearer copies overwrite farther ones.
    for (int32_t i = n; i >= 1; --i) {
        const int32_t o = CInt(static_cast<double>(i) * s);
        BitBlt(A.hDC(), o, o, tw, th, S, 0, 0, SRCAND);
        B.SetBackColor(Color(g));
        B.Cls();
        BitBlt(B.hDC(), 0, 0, tw, th, I, 0, 0, SRCAND);
        BitBlt(A.hDC(), o, o, tw, th, B.hDC(), 0, 0, SRCPAINT);
        g -= d;
    }
    // 5. The items themselves stay unshaded.
    BitBlt(A.hDC(), 0, 0, tw, th, S, 0, 0, SRCAND);
    BitBlt(A.hDC(), 0, 0, tw, th, I, 0, 0, SRCPAINT);
    // 6. Cut to the silhouette moved by the depth.
    const int32_t o = CInt(static_cast<double>(n) * s);
    B.SetSize(static_cast<float>(tw + o) * tpx, static_cast<float>(th + o) * tpy);
    B.SetBackColor(Color(0));
    B.Cls();
    BitBlt(B.hDC(), o, o, tw, th, I, 0, 0, SRCCOPY);
    BitBlt(A.hDC(), 0, 0, tw + o, th + o, B.hDC(), 0, 0, SRCAND);
    B.SetBackColor(Color(0xFFFFFF));
    B.Cls();
    BitBlt(B.hDC(), o, o, tw, th, S, 0, 0, SRCCOPY);
    BitBlt(A.hDC(), 0, 0, tw + o, th + o, B.hDC(), 0, 0, SRCPAINT);
    PictureClear(B);
    // 7.
    A.PictureFromImage();
}

// The shadow laid on the canvas at (x0, y0): the view under the shadow
// picture (in transfer picture A) darkened by its greys.
void CharmShadowApply(CharmPass& pass, int32_t x0, int32_t y0) {
    DrawSurface& mask = *pass.Mask;
    DrawSurface& canvas = *pass.Canvas;
    DrawSurface& A = WorkPicture(WorkPictureKind::XFerPI, 1);
    const int32_t Aw = A.PixelWidth(), Ah = A.PixelHeight();
    // 8. The view under the shadow.
    mask.ClearPicture();
    mask.SetSize(static_cast<float>(Aw) * TwipsPerPixelX, static_cast<float>(Ah) * TwipsPerPixelY);
    BitBlt(mask.hDC(), 0, 0, Aw, Ah, canvas.hDC(), x0, y0, SRCCOPY);
    mask.PictureFromImage();
    // 9.-11.
    CharmScaleLuma(mask, A, pass.Shadow);
    PictureClear(A);
    BitBlt(canvas.hDC(), x0, y0, Aw, Ah, mask.hDC(), 0, 0, SRCCOPY);
}

// A kept shadow picture put back into transfer picture A (and the scratch
// picture B released), as CharmShadowBuild leaves them.
void CharmShadowTake(const QImage& shadow) {
    DrawSurface& A = WorkPicture(WorkPictureKind::XFerPI, 1);
    DrawSurface& B = WorkPicture(WorkPictureKind::XFerPI, 0);
    A.SetScaleMode(vbTwips);
    B.SetScaleMode(vbTwips);
    B.ClearPicture();
    B.SetBackColor(Color(0xFFFFFF));
    PictureClear(B);
    A.ClearPicture();
    A.SetPixelSize(shadow.width(), shadow.height());
    A.SetBackColor(Color(0xFFFFFF));
    A.SetPicture(shadow);
}

// The tile's size in whole pixels and its place on the canvas.
struct CharmTilePlace {
    int32_t Tw = 0, Th = 0;     // pixels
    int32_t X0 = 0, Y0 = 0;     // on the canvas
    int32_t StartX = 0, StartY = 0;   // in the object's whole extent
};

CharmTilePlace CharmTilePlaceOf(const CharmPass& pass) {
    const OverlayFrame& f = *pass.Frame;
    CharmTilePlace p;
    p.Tw = Narrow32(static_cast<int64_t>(std::floor(pass.TileW / TwipsPerPixelX)));
    p.Th = Narrow32(static_cast<int64_t>(std::floor(pass.TileH / TwipsPerPixelY)));
    p.StartX = Narrow32(static_cast<int64_t>(std::floor(TilesX[pass.TileX][2])));
    p.StartY = Narrow32(static_cast<int64_t>(std::floor(TilesY[pass.TileY][2])));
    p.X0 = Narrow32(static_cast<int64_t>(std::floor(-static_cast<double>(f.OffX) * f.CellW / TwipsPerPixelX) +
                                         static_cast<double>(TilesX[pass.TileX][2])));
    p.Y0 = Narrow32(static_cast<int64_t>(std::floor(-static_cast<double>(f.OffY) * f.CellH / TwipsPerPixelY) +
                                         static_cast<double>(TilesY[pass.TileY][2])));
    return p;
}

// The finished picture of the tile, after the walk: pen put back, then the
// display options (smoothing, outline with white or grey inside). On the
// screen the covered pixels go into covered (tile-sized) rather than into
// the object's pixel mask.
void CharmTileFinishPicture(CharmPass& pass, const CharmTilePlace& at, std::vector<uint8_t>* covered) {
    DrawSurface& mask = *pass.Mask;
    DrawSurface& colors = *pass.Colors;
    c_Object& o = *pass.Obj;
    // 1.
    mask.SetDrawWidth(pass.SavedWidth[0]);
    mask.SetDrawStyle(pass.SavedStyle[0]);
    colors.SetDrawWidth(pass.SavedWidth[1]);
    colors.SetDrawStyle(pass.SavedStyle[1]);
    // 4. Smoothing.
    if ((CfgDispChOl & 8) != 0) CharmEdgeCodes(mask, colors);
    // 5. Outline pass.
    int16_t m = 0;
    if ((CfgDispChOl & 1) != 0) m = static_cast<int16_t>(m + 1);
    if (CharmOnScreen()) m = static_cast<int16_t>(m + 2);
    m = static_cast<int16_t>(m + 2 * (CfgDispChOl & 6));
    if ((m & 3) == 0) return;
    if (covered != nullptr) CharmColorDistancePass(mask, colors, *covered, m);
    else CharmColorDistancePass(mask, colors, o.PixelMask, m, at.StartX, at.StartY);
}

// What is done with the finished tile on every drawing: transparency over
// the view, composition, shadow, buffers released.
void CharmTileCompose(CharmPass& pass, const CharmTilePlace& at, const QImage* keptShadow = nullptr,
                      QImage* builtShadow = nullptr, const CharmKeptTile* kept = nullptr) {
    DrawSurface& mask = *pass.Mask;
    DrawSurface& colors = *pass.Colors;
    DrawSurface& canvas = *pass.Canvas;
    const int32_t tw = at.Tw, th = at.Th, x0 = at.X0, y0 = at.Y0;
    // 6. Transparency.
    const int16_t t = pass.Transparency;
    if (t >= 1 && t <= 3) {
        CharmBlendMasked(canvas, mask, colors, CInt(x0), CInt(y0), t);
    } else if (t >= 4 && t <= 6) {
        // The extent in 32 bits: a charm at a high zoom is wider than 16
        // bits allow.
        CharmShadeEdges(canvas, mask, colors, CInt(x0), CInt(y0), CLng(TilesX[0][0]), CLng(TilesY[0][0]), at.StartX,
                        at.StartY, static_cast<int16_t>(t - 4));
    }
    // 7. Composition (a kept tile left as it was kept: laid by its runs).
    const bool asKept = kept != nullptr && !kept->Runs.Empty() && mask.Image().constBits() == kept->Mask.constBits() &&
                        colors.Image().constBits() == kept->Colors.constBits();
    if (asKept && CharmTileRunsLay(canvas.ImageRef(), x0, y0, tw, th, kept->Runs))
        canvas.RefreshLater();
    else
        BitBltMaskThenPaint(canvas.hDC(), x0, y0, tw, th, mask.hDC(), colors.hDC(), 0, 0);
    // 8. Shadow.
    if (pass.Shadow >= 1 && pass.Shadow <= 3) {
        // The shadow picture depends on the tile alone: kept with it.
        if (keptShadow != nullptr && !keptShadow->isNull()) {
            CharmShadowTake(*keptShadow);
        } else {
            CharmShadowBuild(pass, tw, th);
            if (builtShadow != nullptr) *builtShadow = WorkPicture(WorkPictureKind::XFerPI, 1).Image().copy();
        }
        CharmShadowApply(pass, x0, y0);
    }
    // 9.
    PictureClear(mask);
    PictureClear(colors);
}

// The reach of element coordinates (twips): a figure beyond it, or with a
// coordinate that is no number, is left out.
constexpr float kCharmReach = 1.0e8f;

bool CharmFigureOk(const CharmPass& pass, const CharmElement& e) {
    int used = 4;
    if (e.Kind == 1 || e.Kind == 2) used = 3;
    else if (e.Kind == 6) used = 2;
    else if (e.Kind == 7 || e.Kind == 12 || e.Kind == 14) used = 0;
    for (int i = 0; i < used; ++i)
        if (!(std::fabs(pass.P[static_cast<size_t>(i)]) <= kCharmReach)) return false;
    return true;
}

// The walk of the tile's elements in their stored order.
void CharmTileWalk(CharmPass& pass) {
    c_Object& o = *pass.Obj;
    const size_t stored = o.CharmElements.empty() ? 0 : o.CharmElements.size() - 1;
    const size_t last = std::min(static_cast<size_t>(std::max<int16_t>(o.CharmElementCount, 0)), stored);
    for (size_t i = 1; i <= last; ++i) {
        // A copy: a text element may change the object while it draws.
        const CharmElement e = o.CharmElements[i];
        // An element whose colour index lies outside the colour table has
        // no colours: only the kinds that draw nothing take effect.
        if (e.ColorIndex > 15) {
            if (e.Kind == 7) CharmShapeDraw(pass, e);
            else if (e.Kind == 12) CharmTextBoxDraw(pass, e);
            else if (e.Kind == 14) CharmTextSettings(pass, e);
            continue;
        }
        CharmElementSetUp(pass, e);
        if (!CharmFigureOk(pass, e)) continue;
        switch (e.Kind) {
        case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
            CharmShapeDraw(pass, e);
            break;
        case 11: case 12: CharmTextBoxDraw(pass, e); break;
        case 13: CharmPictureDraw(pass, e); break;
        case 14: CharmTextSettings(pass, e); break;
        default:
            if (e.Kind >= 50 && e.Kind <= 60) CharmLabelDraw(pass, e);
            break;
        }
    }
}

// The key of a kept tile: the values its pixels depend on, as bytes.
template <typename T>
void CharmKeyPut(std::string& key, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The bytes of the key's values (each as CharmKeyPut puts it, a text as its
// length and its characters), gathered and appended to the key a buffer at
// a time.
class CharmKeyBytes {
public:
    explicit CharmKeyBytes(std::string& key) : key_(key) {}
    ~CharmKeyBytes() { Flush(); }
    CharmKeyBytes(const CharmKeyBytes&) = delete;
    CharmKeyBytes& operator=(const CharmKeyBytes&) = delete;
    template <typename T>
    void Put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (sizeof value > sizeof bytes_ - used_) Flush();
        if (sizeof value > sizeof bytes_) {
            CharmKeyPut(key_, value);
            return;
        }
        std::memcpy(bytes_ + used_, &value, sizeof value);
        used_ += sizeof value;
    }
    void PutText(const std::string& text) {
        Put(static_cast<uint32_t>(text.size()));
        Flush();
        key_ += text;
    }
    // What is gathered goes to the key (before the key is written otherwise).
    void Flush() {
        key_.append(bytes_, used_);
        used_ = 0;
    }

private:
    std::string& key_;
    char bytes_[256];
    size_t used_ = 0;
};

// The part of the key that every tile of this drawing of the object shares;
// false when the drawing is not to be kept (not on the screen, a
// "Permanent size" request waiting, keeping switched off, or a value the key
// cannot be made of).
bool CharmKeyOfDrawing(const c_Object& o, const OverlayFrame& f, std::string& key) {
    if (!CharmKeepOn || !CharmOnScreen() || CharmPermanentSize != 0) return false;
    key.clear();
    key.reserve(512);
    CharmKeyBytes w(key);
    w.Put(TwipsPerPixelX);
    w.Put(TwipsPerPixelY);
    w.Put(f.CellW);
    w.Put(f.CellH);
    w.Put(f.BsWidthPx);
    w.Put(CfgDispChOl);
    w.Put(o.Width);
    w.Put(o.Height);
    w.Put(o.FabricX);
    w.Put(o.CharmColors);
    w.Put(o.CharmViewColors[0].value);
    w.Put(o.CharmViewColors[1].value);
    const size_t stored = o.CharmElements.empty() ? 0 : o.CharmElements.size() - 1;
    const size_t last = std::min(static_cast<size_t>(std::max<int16_t>(o.CharmElementCount, 0)), stored);
    w.Put(static_cast<uint32_t>(last));
    bool text = false, pictures = false, symbols = false;
    for (size_t i = 1; i <= last; ++i) {
        const CharmElement& e = o.CharmElements[i];
        w.Put(e.Kind);
        w.Put(e.X1);
        w.Put(e.Y1);
        w.Put(e.X2);
        w.Put(e.Y2);
        w.Put(e.ColorIndex);
        w.Put(e.Style);
        w.Put(e.Flags);
        w.Put(e.Number);
        w.Put(e.PicBits);
        w.Put(e.PicBits2);
        text = text || e.Kind == 11 || e.Kind == 12;
        pictures = pictures || e.Kind == 13;
        symbols = symbols || e.Kind == 50;
    }
    w.Put(CfgDispStyl);   // labels
    if (text) {
        w.PutText(o.CharmText);
        // Lines with field keys, as the library fills them in now.
        if (o.CharmText.find('@') != std::string::npos) {
            w.Put(o.OwnerWindow);
            std::vector<std::string> lines;
            const int16_t n = SplitList(o.CharmText, "\r\n", lines, true);
            for (int16_t li = 1; li <= n; ++li) {
                const std::string& line = lines[static_cast<size_t>(li)];
                if (line.find('@') != std::string::npos) w.PutText(TextKeysExpand(o.OwnerWindow, line));
            }
        }
    }
    if (pictures) {
        w.PutText(o.CharmFile);
        w.Put(o.CharmFlags);
        w.Put(o.PicZoom);
        w.Put(o.CharmGradient);
        w.Put(o.CharmMask);
        w.Put(o.CharmStyle);
        w.Put(static_cast<uint32_t>(o.CharmOutline.size()));
        for (const OutlinePoint& p : o.CharmOutline) {
            w.Put(p.X);
            w.Put(p.Y);
        }
        for (const std::string* folder : {&FolderCharms, &FolderUserCharms, &FolderTemp, &FolderMasks, &FolderGUI})
            w.PutText(*folder);
        w.Flush();   // the stamps are appended to the key itself
        for (size_t i = 1; i <= last; ++i)
            if (o.CharmElements[i].Kind == 13 && !CharmPictureFilesStamp(o, o.CharmElements[i], key)) return false;
    }
    if (symbols) {
        // A pen's symbol: the pen as the window's pattern has it now.
        const std::shared_ptr<c_Object> doc = ObjectOfWindowIfAny(o.OwnerWindow);
        const WindowSlot* win = WindowIfUsed(o.OwnerWindow);
        w.Put(static_cast<int16_t>(win != nullptr ? win->ShowSymbols : 0));
        w.Put(CfgDspByCol);
        w.Put(static_cast<int32_t>(CfgBehavior & 512));
        w.Put(doc != nullptr);
        if (doc) {
            try {
                for (size_t i = 1; i <= last; ++i) {
                    const CharmElement& e = o.CharmElements[i];
                    if (e.Kind != 50) continue;
                    for (int16_t item : {2, 3, 4}) {
                        const c_Object::PenDisplayValue v = doc->ClassPenColor(e.Number, item);
                        w.Put(v.HasValue);
                        w.Put(v.Number);
                        w.PutText(v.Text);
                    }
                }
            } catch (const std::exception&) {
                return false;   // drawn anew, as the drawing meets the same pen
            }
        }
    }
    return true;
}

// What drawing the tile from its elements leaves behind besides its
// pixels: the charm's text and resolution and the buffers' pens.
void CharmKeptStateTake(CharmPass& pass, const CharmKeptTile& kept) {
    DrawSurface& mask = *pass.Mask;
    DrawSurface& colors = *pass.Colors;
    c_Object& o = *pass.Obj;
    if (kept.SetsText && o.CharmText.empty()) o.CharmText = LangText(0x360C);
    if (kept.SetsPicDpi) o.PicDpi = kept.PicDpi;
    mask.SetForeColor(kept.MaskFore);
    mask.SetFillColor(kept.MaskFill);
    colors.SetForeColor(kept.ColorsFore);
    colors.SetFillColor(kept.ColorsFill);
    mask.SetDrawWidth(pass.SavedWidth[0]);
    mask.SetDrawStyle(pass.SavedStyle[0]);
    colors.SetDrawWidth(pass.SavedWidth[1]);
    colors.SetDrawStyle(pass.SavedStyle[1]);
}

// Lays the kept tile into the two buffers, as the walk and the display
// options would have left them; false when it does not fit the buffers.
bool CharmKeptTileTake(CharmPass& pass, const CharmKeptTile& kept, const CharmTilePlace& at) {
    DrawSurface& mask = *pass.Mask;
    DrawSurface& colors = *pass.Colors;
    if (kept.Mask.size() != mask.Image().size() || kept.Colors.size() != colors.Image().size()) return false;
    c_Object& o = *pass.Obj;
    CharmKeptStateTake(pass, kept);
    // Shared with the store; a change (transparency, shadow) copies first.
    mask.ImageRef() = kept.Mask;
    colors.ImageRef() = kept.Colors;
    CharmPixelMaskRecord(o.PixelMask, kept.Covered, kept.Width, kept.Height, at.StartX, at.StartY);
    pass.Transparency = kept.Transparency;
    pass.Shadow = kept.Shadow;
    return true;
}

// Whether the screen's twips per pixel are whole numbers: a size in pixels
// then goes to twips and back unchanged.
bool CharmWholeTwipsPerPixel() {
    return TwipsPerPixelX >= 1.0f && TwipsPerPixelY >= 1.0f && TwipsPerPixelX == std::nearbyint(TwipsPerPixelX) &&
           TwipsPerPixelY == std::nearbyint(TwipsPerPixelY);
}

// A tile buffer with the settings CharmBufferPrepare gives it, but not
// sized to the tile: a kept tile laid from its runs needs no pixels in it
// (the tile's drawing ends with the buffer cleared in either case).
void CharmBufferReady(DrawSurface& buf, Color back, int16_t& savedWidth, int16_t& savedStyle) {
    buf.SetScaleMode(vbTwips);
    buf.ClearPicture();
    buf.SetBackColor(back);
    buf.Cls();
    buf.SetFillStyle(vbFSTransparent);
    if (SetStretchBltMode(buf.hDC(), HALFTONE) == 0) SetStretchBltMode(buf.hDC(), COLORONCOLOR);
    savedWidth = buf.DrawWidth();
    savedStyle = buf.DrawStyle();
}

// Whether a surface is as clearing it leaves it in twips with the pen
// position at the origin (Cls leaves +0): one screen pixel of the back colour
// back (DrawSurface::IsOnePixelOf).
bool CharmClearedTo(DrawSurface& s, Color back) {
    return CharmBuffersLeanOn && s.IsOnePixelOf(back) && s.ScaleMode() == vbTwips && s.CurrentX() == 0.0f &&
           s.CurrentY() == 0.0f && !std::signbit(s.CurrentX()) && !std::signbit(s.CurrentY());
}

// CharmBufferReady of a buffer already so (a transparent fill and halftone
// stretching too): its calls would change nothing of it but its drawing
// context, which the pens set on it next make again. False (nothing done)
// for a buffer that is not so.
bool CharmBufferReadyAsItIs(DrawSurface& buf, Color back, int16_t& savedWidth, int16_t& savedStyle) {
    if (!CharmClearedTo(buf, back) || buf.FillStyle() != vbFSTransparent || buf.hDC().stretchMode != HALFTONE)
        return false;
    savedWidth = buf.DrawWidth();
    savedStyle = buf.DrawStyle();
    return true;
}

// PictureClear; of a surface already as it leaves it only the last of its
// calls, which makes the drawing context again.
void CharmPictureClear(DrawSurface& s) {
    if (CharmBuffersLeanOn && s.IsOnePixelOf(s.BackColor())) s.SetFontUnderline(false);
    else PictureClear(s);
}

// Whether a kept tile is laid straight from its runs onto the canvas: no
// transparency that mixes it with the view, a shadow only with its kept
// shadow picture, and a 32-bit colour canvas.
bool CharmKeptTileLaysDirect(const CharmKeptTile& kept, const DrawSurface& canvas) {
    if (kept.Runs.Empty() || (kept.Transparency >= 1 && kept.Transparency <= 6)) return false;
    if (kept.Shadow >= 1 && kept.Shadow <= 3 && kept.Shadowed.format() != QImage::Format_RGB32) return false;
    return canvas.Image().format() == QImage::Format_RGB32;
}

// The work pictures as a kept shadow laid through them leaves them
// (CharmShadowTake, then CharmShadowApply): both transfer pictures cleared.
// Pictures already so (as the shadow laid before left them) are only cleared
// (CharmPictureClear).
void CharmShadowSettle() {
    DrawSurface& A = WorkPicture(WorkPictureKind::XFerPI, 1);
    DrawSurface& B = WorkPicture(WorkPictureKind::XFerPI, 0);
    const Color white(0xFFFFFF);
    const bool aCleared = CharmClearedTo(A, white), bCleared = CharmClearedTo(B, white);
    if (!aCleared) A.SetScaleMode(vbTwips);
    if (!bCleared) {
        B.SetScaleMode(vbTwips);
        B.ClearPicture();
        B.SetBackColor(white);
    }
    CharmPictureClear(B);
    if (!aCleared) {
        A.ClearPicture();
        A.SetBackColor(white);
    }
    CharmPictureClear(A);
}

// Whether recording the kept tile's covered pixels at its place writes every
// byte of the pixel mask.
bool CharmCoversMask(const PixelMaskGrid& grid, const CharmKeptTile& kept, const CharmTilePlace& at) {
    if (grid.W < 0 || kept.Width < 1 || kept.Height < 1 ||
        kept.Covered.size() < static_cast<size_t>(kept.Width) * static_cast<size_t>(kept.Height))
        return false;
    return at.StartX <= 0 && at.StartY <= 0 && int64_t(at.StartX) + kept.Width >= int64_t(grid.W) + 1 &&
           int64_t(at.StartY) + kept.Height >= int64_t(grid.H) + 1;
}

// A kept tile laid from its runs (CharmKeptTileLaysDirect): what taking it
// into the buffers and composing it gives, without copying it through them.
// The buffers were made ready by CharmBufferReady.
void CharmKeptTileLay(CharmPass& pass, const CharmKeptTile& kept, const CharmTilePlace& at) {
    DrawSurface& mask = *pass.Mask;
    DrawSurface& colors = *pass.Colors;
    DrawSurface& canvas = *pass.Canvas;
    c_Object& o = *pass.Obj;
    CharmKeptStateTake(pass, kept);
    // A mask that holds the tile's covered pixels at this place over every
    // byte already is left as it is.
    PixelMaskGrid& grid = o.PixelMask;
    const bool whole = kept.Serial != 0 && CharmCoversMask(grid, kept, at);
    if (!(CharmMaskKeptOn && whole && grid.KeptFrom == kept.Serial && grid.KeptX == at.StartX &&
          grid.KeptY == at.StartY))
        CharmPixelMaskRecord(grid, kept.Covered, kept.Width, kept.Height, at.StartX, at.StartY);
    if (whole) {
        grid.KeptFrom = kept.Serial;
        grid.KeptX = at.StartX;
        grid.KeptY = at.StartY;
    }
    pass.Transparency = kept.Transparency;
    pass.Shadow = kept.Shadow;
    // Noted when a hold of the view lays the charms' pieces together.
    if (!CharmLayNoteTile(canvas, kept.Runs, at.X0, at.Y0, at.Tw, at.Th))
        CharmTileRunsLay(canvas.ImageRef(), at.X0, at.Y0, at.Tw, at.Th, kept.Runs);
    if (pass.Shadow >= 1 && pass.Shadow <= 3) {
        // The view under the shadow darkened in place; with twips per pixel
        // that are not whole the transfer pictures' sizes may differ from
        // the shadow's, so it goes through them as it was built.
        const bool runs = CharmShadowRunsOn && kept.ShadowRuns.Valid &&
                          kept.ShadowRuns.Width == kept.Shadowed.width() &&
                          kept.ShadowRuns.Height == kept.Shadowed.height();
        const bool whole = CharmWholeTwipsPerPixel();
        if (whole && runs && CharmLayNoteShadow(canvas, kept.ShadowRuns, at.X0, at.Y0, pass.Shadow)) {
            CharmShadowSettle();
        } else if (whole &&
                   (runs ? PictureScaleLumaRunsOnto(canvas.ImageRef(), at.X0, at.Y0, kept.ShadowRuns, pass.Shadow)
                         : PictureScaleLumaOnto(canvas.ImageRef(), at.X0, at.Y0, kept.Shadowed, pass.Shadow))) {
            CharmShadowSettle();
        } else {
            CharmLayFlush();
            CharmShadowTake(kept.Shadowed);
            CharmShadowApply(pass, at.X0, at.Y0);
        }
    }
    canvas.RefreshLater();
    CharmPictureClear(mask);
    CharmPictureClear(colors);
}

} // namespace

void CharmElementSetUp(CharmPass& pass, const CharmElement& e) {
    const OverlayFrame& f = *pass.Frame;
    const c_Object& o = *pass.Obj;
    // 1. Length unit.
    const float u = (e.Flags & 1) != 0 ? f.CellW : pass.MmUnit;
    pass.Unit = u;
    // 2.-5. Colours.
    pass.C[0] = e.ColorIndex != 0 ? Color(0) : Color(0xFFFFFF);
    Color c1(0);
    o.ElementColor(e.ColorIndex, c1);
    pass.C[1] = c1;
    pass.SecondBase = o.CharmColors[e.ColorIndex] == -4;
    if (pass.SecondBase || (CfgDispChOl & 1) == 0) {
        pass.C[2] = c1;
        pass.C[3] = c1;
    } else {
        pass.C[2] = Color(0);
        pass.C[3] = Color(0x10201);
    }
    // 6. Coordinates.
    const float ox = pass.OriginX, oy = pass.OriginY;
    const float a = e.X1, b = e.Y1, c = e.X2, d = e.Y2;
    auto& P = pass.P;
    switch (e.Kind) {
    case 1: case 2:
        P[0] = u * a + ox;
        P[1] = u * b + oy;
        P[2] = u * c;
        break;
    case 3: case 4:
        P[0] = (a - c) * u + ox;
        P[1] = (b - d) * u + oy;
        P[2] = (a + c) * u + ox;
        P[3] = (b + d) * u + oy;
        break;
    case 5: case 8:
        P[0] = u * a + ox;
        P[1] = u * b + oy;
        P[2] = u * c + ox;
        P[3] = u * d + oy;
        break;
    case 6:
        P[0] = u * a + ox;
        P[1] = u * b + oy;
        break;
    case 9: case 10:
        P[0] = u * a + ox;
        P[1] = u * b + oy;
        P[2] = u * c;
        P[3] = u * d;
        break;
    default:
        if (e.Kind == 11 || e.Kind == 13 || (e.Kind >= 50 && e.Kind <= 60)) {
            P[0] = (a - c) * u + ox;
            P[1] = (b - d) * u + oy;
            P[2] = 2.0f * c * u;
            P[3] = 2.0f * d * u;
        }
        break;
    }
}

void DrawCharmElements(c_Object& object, DrawSurface& canvas, OverlayFrame& frame) {
    if (object.CharmElementCount == 0) return;
    // 1.
    TilesPlan(object.Width, object.Height, frame.CellW, frame.CellH);
    // 2. A fresh pixel mask on the screen. The mask of a charm of one tile
    // that a kept tile covers whole is not cleared first: the tile's bytes
    // go over every byte of it. Until then it counts as cleared; whatever
    // else comes (another path, no drawing, an error) clears it first.
    PixelMaskGrid& pixelMask = object.PixelMask;
    bool maskUncleared = false;
    if (CharmOnScreen()) {
        const int64_t w = static_cast<int64_t>(std::floor(TilesX[0][0]));
        const int64_t h = static_cast<int64_t>(std::floor(TilesY[0][0]));
        if (w * h > kCharmPixelMaskMax) RaiseError(ErrOutOfMemory, "the charm is too large to draw");
        const int32_t mw = Narrow32(w - 1), mh = Narrow32(h - 1);
        const bool oneTile = TilesX.size() == 2 && TilesY.size() == 2;
        if (oneTile && mw >= 0 && mh >= 0 && pixelMask.W == mw && pixelMask.H == mh &&
            pixelMask.Bytes.size() == static_cast<size_t>(w) * static_cast<size_t>(h))
            maskUncleared = true;
        else
            pixelMask.Reset(mw, mh);
    }
    struct MaskClear {
        PixelMaskGrid& grid;
        bool& uncleared;
        void Now() {
            if (uncleared) {
                std::fill(grid.Bytes.begin(), grid.Bytes.end(), uint8_t{0});
                grid.KeptFrom = 0;
            }
            uncleared = false;
        }
        ~MaskClear() { Now(); }
    } maskClear{pixelMask, maskUncleared};
    // 3.
    const WindowSlot* win = WindowIfUsed(object.OwnerWindow);
    if (win != nullptr && (win->CharmHide & 1) != 0) return;

    // 4.
    CharmPass pass;
    pass.Obj = &object;
    pass.Frame = &frame;
    pass.Canvas = &canvas;
    pass.Mask = &WorkPicture(WorkPictureKind::AnyObjDsp, 0);
    pass.Colors = &WorkPicture(WorkPictureKind::AnyObjDsp, 1);
    const float tpx = TwipsPerPixelX, tpy = TwipsPerPixelY;
    const float viewW = canvas.Width() / tpx, viewH = canvas.Height() / tpy;
    const size_t rows = TilesY.size() - 1, cols = TilesX.size() - 1;
    // The finished tiles are kept between screen drawings: the key's part
    // that all tiles share is made at the first visible tile.
    std::string drawingKey;
    bool keyMade = false, keep = false;
    // 5.
    for (size_t ty = 1; ty <= rows; ++ty) {
        for (size_t tx = 1; tx <= cols; ++tx) {
            // 5.1 Visibility.
            const float left = TilesX[tx][2] - static_cast<float>(frame.OffX) * frame.CellW / tpx;
            const float top = TilesY[ty][2] - static_cast<float>(frame.OffY) * frame.CellH / tpy;
            if (RectVisible(left, top, TilesX[tx][0] / tpx, TilesY[ty][0] / tpy, viewW, viewH) == 0) continue;
            // 5.2-5.6
            pass.TileX = tx;
            pass.TileY = ty;
            pass.TileW = TilesX[tx][0];
            pass.TileH = TilesY[ty][0];
            pass.OriginX = TilesX[tx][1];
            pass.OriginY = TilesY[ty][1];
            pass.MmUnit = static_cast<float>(object.FabricX) * frame.CellW / kCharmTileMmPerInch;
            const int64_t cellPx = IntDiv(frame.CellW, tpx) - 1;
            pass.BevelWidth = static_cast<int16_t>(ClampValue<int64_t>(cellPx, 1, 7));
            // 5.7
            const CharmTilePlace at = CharmTilePlaceOf(pass);
            if (!keyMade) {
                keep = CharmKeyOfDrawing(object, frame, drawingKey);
                keyMade = true;
            }
            CharmTileStore& store = CharmTiles();
            // The tile's part of the key follows the drawing's part, for
            // this tile alone.
            struct KeyTail {
                std::string& key;
                size_t drawing;
                ~KeyTail() { key.resize(drawing); }
            } tail{drawingKey, drawingKey.size()};
            const std::string& key = drawingKey;
            CharmKeptTile* kept = nullptr;
            if (keep) {
                {
                    CharmKeyBytes w(drawingKey);
                    w.Put(tx);
                    w.Put(ty);
                    w.Put(TilesX[tx]);
                    w.Put(TilesY[ty]);
                    w.Put(pass.MmUnit);
                    w.Put(pass.BevelWidth);
                }
                kept = store.Find(key);
            }
            // A kept tile laid straight from its runs.
            if (kept != nullptr && CharmKeptTileLaysDirect(*kept, canvas)) {
                if (!CharmCoversMask(pixelMask, *kept, at)) maskClear.Now();
                if (!CharmBufferReadyAsItIs(*pass.Mask, Color(0xFFFFFF), pass.SavedWidth[0], pass.SavedStyle[0]))
                    CharmBufferReady(*pass.Mask, Color(0xFFFFFF), pass.SavedWidth[0], pass.SavedStyle[0]);
                if (!CharmBufferReadyAsItIs(*pass.Colors, Color(0), pass.SavedWidth[1], pass.SavedStyle[1]))
                    CharmBufferReady(*pass.Colors, Color(0), pass.SavedWidth[1], pass.SavedStyle[1]);
                ++store.Hits;
                ++store.Laid;
                CharmKeptTileLay(pass, *kept, at);
                maskUncleared = false;   // every byte recorded
                continue;
            }
            maskClear.Now();
            // What is drawn from here on meets the view: the pieces noted
            // for it are laid first.
            CharmLayFlush();
            CharmBufferPrepare(*pass.Mask, Color(0xFFFFFF), pass.TileW, pass.TileH, pass.SavedWidth[0],
                               pass.SavedStyle[0]);
            CharmBufferPrepare(*pass.Colors, Color(0), pass.TileW, pass.TileH, pass.SavedWidth[1],
                               pass.SavedStyle[1]);
            if (!keep) {
                CharmTileWalk(pass);
                CharmTileFinishPicture(pass, at, nullptr);
                CharmTileCompose(pass, at);
                continue;
            }
            if (kept != nullptr && CharmKeptTileTake(pass, *kept, at)) {
                ++store.Hits;
                CharmTileCompose(pass, at, &kept->Shadowed, kept->Shadowed.isNull() ? &kept->Shadowed : nullptr,
                                 kept);
                continue;
            }
            ++store.Misses;
            const bool textEmpty = object.CharmText.empty();
            pass.PictureDrawn = false;
            CharmTileWalk(pass);
            CharmKeptTile tile;
            tile.SetsPicDpi = pass.PictureDrawn;
            tile.PicDpi = object.PicDpi;
            tile.SetsText = textEmpty && !object.CharmText.empty();
            tile.MaskFore = pass.Mask->ForeColor();
            tile.MaskFill = pass.Mask->FillColor();
            tile.ColorsFore = pass.Colors->ForeColor();
            tile.ColorsFill = pass.Colors->FillColor();
            CharmTileFinishPicture(pass, at, &tile.Covered);
            tile.Width = pass.Colors->PixelWidth();
            tile.Height = pass.Colors->PixelHeight();
            CharmPixelMaskRecord(object.PixelMask, tile.Covered, tile.Width, tile.Height, at.StartX, at.StartY);
            if (pass.Keepable) {
                tile.Mask = pass.Mask->Image().copy();
                tile.Colors = pass.Colors->Image().copy();
                tile.Runs = CharmTileRunsOf(tile.Mask, tile.Colors);
                tile.Transparency = pass.Transparency;
                tile.Shadow = pass.Shadow;
                QImage shadow;
                CharmTileCompose(pass, at, nullptr, &shadow);
                tile.Shadowed = std::move(shadow);
                if (!tile.Shadowed.isNull()) tile.ShadowRuns = LumaLevelRunsOf(tile.Shadowed);
                tile.Serial = ++CharmTileSerials;
                store.Keep(key, std::move(tile));
                continue;
            }
            CharmTileCompose(pass, at);
        }
    }
}

} // namespace tme
