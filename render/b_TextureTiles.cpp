// Cell records drawn from tinted stitch pictures into the tile sheet.
#include "render/b_TextureTiles.h"

#include <algorithm>
#include <memory>

#include "core/b_Controls.h"
#include "core/c_Config.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"
#include "render/b_CellSymbols.h"
#include "render/b_StitchTextures.h"
#include "render/b_TintTables.h"

namespace tme {

namespace {

// A usable texture is loaded in StitchPictureBox(0).
bool TextureReady = false;
// The tinted texture's frames are tinted on demand: each frame holds the
// tint of one pen (-1 none yet). A frame's tint is the texture's colour
// table mapped through the pen's tint table exactly as PictureApplyTint maps
// the whole picture (entry i takes the shade of the first grey-palette entry
// of its colour), so only the 42 x 42 pixels drawn are recoloured.
std::array<int16_t, 7> FramePen{-1, -1, -1, -1, -1, -1, -1};
// For each colour-table entry of the texture, the first entry of the grey
// palette with its colour (256 when none).
std::array<int, 256> FirstGrey{};
// The tinted colour tables built so far in this drawing, by pen.
std::vector<std::vector<QRgb>>& PenTables() {
    static std::vector<std::vector<QRgb>> tables;
    return tables;
}

// Must run whenever the texture, the pens or the colour set change: the frames and pen tables kept
// from the previous drawing would otherwise be taken as current.
void TintStateReset(const QImage& texture) {
    FramePen.fill(-1);
    PenTables().clear();
    const QList<QRgb> table = texture.colorTable();
    for (int i = 0; i < 256; ++i) {
        FirstGrey[static_cast<size_t>(i)] = 256;
        if (i >= table.size()) continue;
        for (int j = 0; j < 256 && static_cast<size_t>(j) < GreyPalette.size(); ++j) {
            const RGBQUAD& g = GreyPalette[static_cast<size_t>(j)];
            // The opaque alpha is forced on because qRgb sets it on the other side; a table colour
            // with a different alpha could not match otherwise.
            if (qRgb(g.rgbRed, g.rgbGreen, g.rgbBlue) == (table[i] | 0xFF000000u)) {
                FirstGrey[static_cast<size_t>(i)] = j;
                break;
            }
        }
    }
}

// Builds the table of a pen on first request and keeps it for the rest of the drawing. The pen
// must be at least 1, which StitchesDraw ensures. The reference may become invalid when a later
// call for a higher pen enlarges the outer vector, so use it before asking for another pen.
const std::vector<QRgb>& PenTable(int16_t pen) {
    auto& tables = PenTables();
    if (tables.size() <= static_cast<size_t>(pen)) tables.resize(static_cast<size_t>(pen) + 1);
    std::vector<QRgb>& t = tables[static_cast<size_t>(pen)];
    if (t.empty()) {
        t.assign(256, qRgb(0, 0, 0));
        // PenTints holds 256 shades per pen, starting with pen 1: pen 3 with grey entry 10 reads 2
        // x 256 + 10 = 522. Entries without a grey match or beyond the end of PenTints stay black.
        const size_t base = static_cast<size_t>(pen - 1) * 256;
        for (int i = 0; i < 256; ++i) {
            const int j = FirstGrey[static_cast<size_t>(i)];
            if (j < 256 && base + static_cast<size_t>(j) < PenTints.size()) {
                const RGBQUAD& q = PenTints[base + static_cast<size_t>(j)];
                t[static_cast<size_t>(i)] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
            }
        }
    }
    return t;
}

// Frame f of the tinted texture shows pen p.
void TintFrame(const DrawSurface& texture, DrawSurface& tinted, int frameX, int16_t pen) {
    const size_t f = static_cast<size_t>(frameX / kStitchFrame);
    // Neighbouring records often share pens, so a frame that already shows this pen is not painted
    // again.
    if (f >= FramePen.size() || FramePen[f] == pen) return;
    const std::vector<QRgb>& table = PenTable(pen);
    const QImage& src = texture.Picture();
    QImage& out = tinted.ImageRef();
    // The copy is limited to what both images hold, so a frame at the right edge cannot read or
    // write past a scan line.
    const int w = std::min({kStitchFrame, src.width() - frameX, out.width() - frameX});
    const int h = std::min({kStitchFrame, src.height(), out.height()});
    for (int y = 0; y < h; ++y) {
        // The source is read as one byte per pixel, which LoadTexture ensures by accepting only
        // Indexed8. The target is written as QRgb, so the tinted image must have 32 bits per
        // pixel.
        const uchar* in = src.constScanLine(y) + frameX;
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y)) + frameX;
        for (int x = 0; x < w; ++x) o[x] = table[in[x]];
    }
    FramePen[f] = pen;
}

std::array<std::unique_ptr<DrawSurface>, 4>& TileBoxes() {
    static std::array<std::unique_ptr<DrawSurface>, 4> boxes;
    return boxes;
}

void TileClearTo(DrawSurface& box, Color c) {
    if (box.HasPicture()) box.ClearPicture();
    box.SetBackColor(c);
}

bool LoadTexture(uint8_t kindByte) {
    const std::string file = StitchTextureFile(kindByte);
    if (file.empty()) return TextureReady;   // another kind keeps the texture loaded before
    const QImage picture = PictureLoadAny(file);
    DrawSurface& texture = StitchPictureBox(0);
    // The least size is 7 x 42 = 294 by 2 x 42 = 84 pixels, so that each frame and its mask can be
    // read. A refusal also clears TextureReady, which makes the later calls of the same drawing
    // return false.
    if (picture.isNull() || picture.format() != QImage::Format_Indexed8 ||
        picture.width() < 7 * kStitchFrame || picture.height() < 2 * kStitchFrame) {
        TextureReady = false;
        return false;
    }
    texture.SetPixelSize(picture.width(), picture.height());
    texture.SetPicture(picture);
    TextureReady = true;
    return true;
}

// Quarter numbers run top-left, top-right, bottom-left, bottom-right, and the same numbers are the
// bit positions in Marks.
int16_t PenAt(const CellRecord& r, int q) {
    switch (q) {
    case 0: return r.PenTL;
    case 1: return r.PenTR;
    case 2: return r.PenBL;
    default: return r.PenBR;
    }
}

} // namespace

DrawSurface& StitchPictureBox(int index) {
    if (index < 0 || index >= 4) RaiseError(ErrSubscript, "subscript out of range");
    DrawSurface* box = StitchPictures[static_cast<size_t>(index)];
    if (box) return *box;
    auto& own = TileBoxes()[static_cast<size_t>(index)];
    if (!own) own = std::make_unique<DrawSurface>();
    return *own;
}

// The pen bookkeeping is dropped together with the pictures; otherwise TintFrame would skip frames
// whose pixels are gone.
void StitchPicturesRelease() {
    for (int i = 0; i < 4; ++i) PictureClear(StitchPictureBox(i));
    TextureReady = false;
    FramePen.fill(-1);
    PenTables().clear();
}

std::string StitchTextureFile(uint8_t kindByte) {
    switch (kindByte) {
    case 0: return TextureFileName("Stitch", CfgDispTsxC);
    case 1: return TextureFileName("Knit", CfgDispTsxK);
    case 2: return TextureFileName("Knot", CfgDispTsxL);
    default: return {};
    }
}

// Handles the two diagonals one after the other. The parts from bottom-right and top-left come
// last, so where they overlap the other leg they are drawn over it.
std::vector<StitchPart> StitchPartsOf(const CellRecord& r) {
    std::vector<StitchPart> parts;
    const auto sel = [&](int q) { return ((r.Marks >> q) & 1u) != 0; };
    bool whole = false;
    if (r.PenBL != 0) {
        if (sel(2)) parts.push_back({0, 0, 21, r.PenBL});
        else if (!sel(1) && r.PenTR == r.PenBL) {
            parts.push_back({252, 0, 0, r.PenBL});
            whole = true;
        } else parts.push_back({126, 0, 0, r.PenBL});
    }
    if (r.PenTR != 0 && !whole) {
        if (sel(1)) parts.push_back({0, 21, 0, r.PenTR});
        else parts.push_back({84, 0, 0, r.PenTR});
    }
    // The flag is used again for the second diagonal, so it must be cleared or a whole first leg
    // would suppress the top-left part.
    whole = false;
    if (r.PenBR != 0) {
        if (sel(3)) parts.push_back({0, 21, 21, r.PenBR});
        else if (!sel(0) && r.PenTL == r.PenBR) {
            parts.push_back({210, 0, 0, r.PenBR});
            whole = true;
        } else parts.push_back({168, 0, 0, r.PenBR});
    }
    if (r.PenTL != 0 && !whole) {
        if (sel(0)) parts.push_back({0, 0, 0, r.PenTL});
        else parts.push_back({42, 0, 0, r.PenTL});
    }
    return parts;
}

bool StitchesDraw(DrawSurface& sheet, int16_t colorSet, int16_t showSymbols, int16_t X, int16_t Y, float W,
                  float H, const CellRecord& record, const std::vector<PalEnt>& pens, int16_t firstCall,
                  uint8_t kindByte) {
    DrawSurface& texture = StitchPictureBox(0);
    DrawSurface& tinted = StitchPictureBox(1);
    DrawSurface& maskBuf = StitchPictureBox(2);
    DrawSurface& colourBuf = StitchPictureBox(3);
    // The order matters: the texture has to be loaded before the tinted picture can take its size
    // and the tables can be built from it, and clearing the tinted picture goes with resetting the
    // record of which frames are tinted.
    if (firstCall != 0) {
        if (!LoadTexture(kindByte)) return false;
        maskBuf.SetPixelSize(kStitchFrame, kStitchFrame);
        colourBuf.SetPixelSize(kStitchFrame, kStitchFrame);
        tinted.SetPixelSize(texture.PixelWidth(), texture.PixelHeight());
        TintTablesBuild(texture, pens, colorSet);
        TileClearTo(tinted, Color(0));
        TintStateReset(texture.Picture());
    }
    if (!TextureReady) return false;

    // White is neutral for SRCAND and black for SRCPAINT, so each record starts with a mask that
    // covers nothing and an empty colour buffer.
    TileClearTo(maskBuf, Color(0xFFFFFF));
    TileClearTo(colourBuf, Color(0));
    for (const StitchPart& part : StitchPartsOf(record)) {
        // Pen 0 and pens beyond the list draw nothing, which leaves their area of both buffers
        // open.
        if (part.Pen <= 0 || static_cast<size_t>(part.Pen) >= pens.size()) continue;
        TintFrame(texture, tinted, part.Frame, part.Pen);
        // The three copies go together: the mask is gathered in maskBuf, the same mask blackens
        // its area in colourBuf, and the tinted frame is then ORed in. Without the second copy an
        // overlapping part would mix its bits with the part below instead of replacing it. The
        // masks lie in the texture's lower row, hence the source y of 42.
        BitBlt(maskBuf.hDC(), part.Dx, part.Dy, kStitchFrame, kStitchFrame, texture.hDC(), part.Frame, kStitchFrame,
               SRCAND);
        BitBlt(colourBuf.hDC(), part.Dx, part.Dy, kStitchFrame, kStitchFrame, texture.hDC(), part.Frame,
               kStitchFrame, SRCAND);
        BitBlt(colourBuf.hDC(), part.Dx, part.Dy, kStitchFrame, kStitchFrame, tinted.hDC(), part.Frame, 0, SRCPAINT);
    }

    const int32_t tx = CLng(TwipsPerPixelX), ty = CLng(TwipsPerPixelY);
    // Tiles count from 1 and twips are divided down to whole pixels: with W = 300 and 15 twips per
    // pixel, tile X = 3 starts at 600 / 15 = 40 and is 20 pixels wide.
    const int32_t x = CLng(static_cast<float>(X - 1) * W) / tx;
    const int32_t y = CLng(static_cast<float>(Y - 1) * H) / ty;
    const int32_t w = CLng(W) / tx;
    const int32_t h = CLng(H) / ty;
    Dc& dc = sheet.hDC();
    if (SetStretchBltMode(dc, HALFTONE) == 0) SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, x, y, w, h, maskBuf.hDC(), 0, 0, kStitchFrame, kStitchFrame, SRCAND);
    // The colour tile sits one tile height above the mask tile, so Y must be at least 2 for it to
    // lie on the sheet. Its area is masked before the colours are ORed in, so parts of the tile
    // outside the stitches keep what was there.
    StretchBlt(dc, x, y - h, w, h, maskBuf.hDC(), 0, 0, kStitchFrame, kStitchFrame, SRCAND);
    StretchBlt(dc, x, y - h, w, h, colourBuf.hDC(), 0, 0, kStitchFrame, kStitchFrame, SRCPAINT);

    if ((CfgBehavior & 512) != 0 && showSymbols != 0) {
        // One large symbol stands for the cell when the four quarters share a pen and are either
        // all selected or all unselected; any other record gets one symbol of half size per
        // quarter.
        const bool whole = record.PenTL == record.PenTR && record.PenTL == record.PenBL &&
                           record.PenTL == record.PenBR && (record.Marks == 0 || record.Marks == 15);
        const float px = static_cast<float>(X - 1) * W;
        const float pyColour = static_cast<float>(Y - 2) * H;
        const auto symbol = [&](int16_t p, float bx, float by, float bw, float bh) {
            if (p <= 0 || static_cast<size_t>(p) >= pens.size()) return;
            const PalEnt& pen = pens[static_cast<size_t>(p)];
            const int16_t code = PenNumbersShown() ? p : pen.Symbol;
            CellSymbolDraw(sheet, bx, by, bw, bh, pen.SymbolFont, code, pen.Colors[-1], pen.Colors[1].ToLong());
            // The symbol is repeated in black one tile lower, in the mask tile, so that its pixels
            // count as covered where it reaches beyond the stitches.
            CellSymbolDraw(sheet, bx, by + H, bw, bh, pen.SymbolFont, code, Color(0), pen.Colors[1].ToLong());
        };
        if (whole) {
            symbol(record.PenTL, px, pyColour, W, H);
        } else {
            for (int q = 0; q < 4; ++q) {
                const float qx = (q == 1 || q == 3) ? W / 2.0f : 0.0f;
                const float qy = (q == 2 || q == 3) ? H / 2.0f : 0.0f;
                symbol(PenAt(record, q), px + qx, pyColour + qy, W / 2.0f, H / 2.0f);
            }
        }
    }
    return true;
}

} // namespace tme
