// Picture to pattern (see b_PictureToPattern.h).
#include "render/b_PictureToPattern.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include "core/b_Dialogs.h"
#include "core/b_PictureLimit.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "pattern/b_Speckles.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"
#include "render/b_PictureEffects.h"

namespace tme {

namespace {

// Turns a picture into the live pattern by giving each pixel the pen of its cell in a coarse RGB
// grid. The picture goes from file, clipboard or source surface into work, where one adjustment
// after another replaces it, and P2pMap then fills the pattern's globals from the final pixels.
// RgbPaletteBuild has to run before the mapping with the same level count, because it sizes the
// pen map and lays out the entries in the order RgbGridIndex counts them. Errors raised on the way
// become a text in PictureToPatternFailure and a false result.
int16_t P2pLevel(int k, int n) {
    return static_cast<int16_t>(std::nearbyint(static_cast<double>(k) * 255.0 / static_cast<double>(n - 1)));
}

// The work picture as a colour picture (RGB32).
QImage P2pImage(const DrawSurface& box) { return box.Image().convertToFormat(QImage::Format_RGB32); }

// Results of the picture adjustments pass through here, so a step that returns a null picture ends
// the conversion with an error.
void P2pSet(DrawSurface& box, const QImage& picture) {
    if (picture.isNull()) RaiseError(ErrInvalidArgument, "the picture could not be adjusted");
    box.SetPixelSize(picture.width(), picture.height());
    box.SetPicture(picture.convertToFormat(QImage::Format_RGB32));
}

// Maps the pixels onto the grid; false when more pens would be needed than
// a pattern holds.
bool P2pMap(const QImage& img, int16_t n) {
    const int w = img.width(), h = img.height();
    // A second pass after an aborted one needs this too: a stale number would point at a pen the
    // new pass has not made.
    std::fill(RgbPenMap.begin(), RgbPenMap.end(), int16_t(0));
    PatWidth = static_cast<int16_t>(w);
    PatHeight = static_cast<int16_t>(h);
    CellGrid.Redim(w, h);
    // Record 0 stays blank, which keeps record and pen numbers equal from 1 on.
    std::vector<CellRecord> records{CellRecord{}};
    int32_t k = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const int32_t i = RgbGridIndex(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), n);
            if (RgbPenMap[size_t(i)] == 0) {
                // By now the grid, the pattern size and the pens are partly overwritten, while
                // CellRecords and PenCount are not yet set, so the caller must map again or raise
                // an error.
                if (k >= kPensMax) return false;
                ++k;
                Pens[size_t(k)] = RgbPalette[size_t(i)];
                records.push_back(CellRecord{int16_t(k), int16_t(k), int16_t(k), int16_t(k), 0});
                RgbPenMap[size_t(i)] = static_cast<int16_t>(k);
            }
            CellGrid(x + 1, y + 1) = RgbPenMap[size_t(i)];
        }
    }
    CellRecords = std::move(records);
    PenCount = static_cast<int16_t>(k);
    return true;
}

} // namespace

// Splits each channel into n equal ranges; 255 * n / 256 stays below n, so the index runs from 1
// to n^3. With n = 6 the colour (255, 128, 0) gives steps 5, 3 and 0, hence 1 + 5 + 18 = 24.
int32_t RgbGridIndex(int r, int g, int b, int n) {
    return 1 + (r * n / 256) + (g * n / 256) * n + (b * n / 256) * n * n;
}

void RgbPaletteBuild(int16_t r, int16_t g, int16_t b) {
    // A single level would make P2pLevel divide by zero.
    if (r < 2 || g < 2 || b < 2) RaiseError(ErrOverflow, "too few colour levels");
    const int32_t count = int32_t(r) * g * b;
    // With equal counts, 31 levels make 29791 entries and pass, while 32 make 32768 and are
    // refused.
    if (count > 32767 || int32_t(r) * g > 32767) RaiseError(ErrOverflow, "too many colour levels");
    // Cleared ahead of the early return, since a reused palette still needs a map free of the last
    // pattern's pens.
    RgbPenMap.assign(size_t(count) + 1, 0);
    // The entries keep the CfgSymbFont of the time they were built; setting RgbPaletteBuilt to 0
    // makes the next call build them anew.
    if (RgbPaletteBuilt != 0 && RgbPaletteLevels == r && RgbPalette.size() == size_t(count) + 1) return;
    RgbPalette.assign(size_t(count) + 1, PalEnt{});
    size_t e = 0;
    // Red must stay the innermost loop and blue the outermost, or e no longer agrees with
    // RgbGridIndex and pixels get the wrong colours.
    for (int ib = 0; ib < b; ++ib)
        for (int ig = 0; ig < g; ++ig)
            for (int ir = 0; ir < r; ++ir) {
                // Both ends of the range are included: 6 levels are 0, 51, 102, 153, 204 and 255.
                const int16_t rv = P2pLevel(ir, r), gv = P2pLevel(ig, g), bv = P2pLevel(ib, b);
                PalEnt& p = RgbPalette[++e];
                const Color c = RGB(uint8_t(rv), uint8_t(gv), uint8_t(bv));
                char hex[16];
                std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(c.value & 0xFFFFFF));
                p.MakerCode[1] = "CUS";
                p.MakerName[1] = "RGB";
                p.FlossNo[1] = hex;
                p.FlossName[1] = "(R=" + std::to_string(rv) + ", G=" + std::to_string(gv) + ", B=" +
                                 std::to_string(bv) + ")";
                p.Colors[1] = c;
                p.Strands[1] = 2;
                p.Wish = 47;
                p.UsedBy = 1;
                p.SymbolFont = CfgSymbFont;
            }
    RgbPaletteBuilt = -1;
    RgbPaletteLevels = r;
}

bool PictureToPattern(const std::string& path, int16_t levels, DrawSurface& source, DrawSurface& work,
                      int16_t maxSize, int16_t rotate, int16_t mirror, int16_t tint, int16_t contrast,
                      int16_t brightness, int16_t shape, int16_t load, int16_t colours, int16_t quantizer,
                      int16_t despeckle, int16_t levelsCut) {
    PictureToPatternFailure.clear();
    // Comes before the checks, so a conversion that fails has already reset the previous pattern.
    PatternReset(false);
    bool ok = true;
    try {
        if (load != 0) {
            PatZoom = 0.4f;
            QImage picture;
            const std::string clip = ".clipboard";
            const bool fromClipboard =
                path.size() >= clip.size() && path.compare(path.size() - clip.size(), clip.size(), clip) == 0;
            if (fromClipboard) {
                if (QClipboard* cb = QGuiApplication::clipboard()) picture = cb->image();
                if (picture.isNull()) RaiseError(ErrInvalidArgument, "the clipboard holds no picture");
                if (int64_t(picture.width()) * picture.height() > kPictureToPatternMaxPixels) {
                    PictureExtent extent;
                    extent.Width = picture.width();
                    extent.Height = picture.height();
                    RaiseError(ErrOutOfMemory, PictureTooLargeText(FilePart(5, path), extent, kPictureToPatternMaxPixels));
                }
            } else {
                if (!QFile::exists(AnsiPath(path))) {
                    PictureToPatternFailure = LangText(TextId(0x2C44));
                    return false;
                }
                FloatMsgShow(1, LangText(TextId(0x3A07)), load == -1 ? -1 : 0, 0);
                bool tooLarge = false;
                picture = PictureLoadChecked(path, kPictureToPatternMaxPixels, &tooLarge);
                // Called before the null check, so the loading message is not left up when the
                // picture is refused.
                FloatMsgShow(0, std::string());
                // The loader's own sentence: the picture's name and, for one
                // too large, its size and the limit.
                if (picture.isNull())
                    RaiseError(tooLarge ? ErrOutOfMemory : ErrInvalidArgument, PictureRefusalText(path));
            }
            P2pSet(source, picture);
        }
        const int sw = source.PixelWidth(), sh = source.PixelHeight();
        if (sw <= 0 || sh <= 0) RaiseError(ErrInvalidArgument, "there is no picture to convert");
        // Scale (in twips as the screen measures them): the larger side at
        // most maxSize pixels, never enlarged.
        const double wTw = double(sw) * TwipsPerPixelX, hTw = double(sh) * TwipsPerPixelY;
        // The twips cancel out: 1200 x 800 with maxSize 300 takes the smaller of 0.375 and 0.25
        // and becomes 300 x 200.
        double scale = std::min(double(maxSize) * TwipsPerPixelY / hTw, double(maxSize) * TwipsPerPixelX / wTw);
        if (scale > 1.0) scale = 1.0;
        // A thin side keeps at least one pixel: 2000 x 3 at maxSize 100 would otherwise round 0.15
        // down to 0.
        const int ww = std::max(1, int(std::floor(double(sw) * scale + 0.5)));
        const int wh = std::max(1, int(std::floor(double(sh) * scale + 0.5)));
        const QImage src = P2pImage(source);
        // The adjustments work on this copy, so source keeps its full size for a later call with
        // load 0.
        P2pSet(work, (ww == sw && wh == sh) ? src : src.scaled(ww, wh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        RgbPaletteBuild(levels, levels, levels);
        // Turning comes before mirroring; a quarter turn and a flip give a different picture in
        // the other order.
        if (rotate == 1) PictureRotate90(work, false);
        if (rotate == 2) PictureRotate90(work, true);
        if (mirror == 1) P2pSet(work, PictureFlipHorizontal(P2pImage(work)));
        if (mirror == 2) P2pSet(work, PictureFlipVertical(P2pImage(work)));
        if (brightness != 0 || contrast != 0) P2pSet(work, PictureAdjustColors(P2pImage(work), brightness, contrast));
        if (tint != 0) PictureTintRamp(work, tint);
        // The sign picks the argument: -5 passes 5 and 0, while 5 passes 0 and 5.
        if (levelsCut != 0)
            PictureAutoLevels(work, int16_t(std::max<int>(-levelsCut, 0)), int16_t(std::max<int>(levelsCut, 0)));
        if (shape != 0) PictureShapeCut(work, shape);
        // quantizer counts from 1, with 0 for no reduction, while PictureColorQuantize is given a
        // number from 0.
        if (colours >= 2 && colours <= 256 && quantizer > 0)
            P2pSet(work, PictureColorQuantize(P2pImage(work), quantizer - 1, colours));
        QImage pixels = P2pImage(work);
        if (!P2pMap(pixels, levels)) {
            // More grid colours than a pattern has pens: the picture is
            // reduced to 256 colours first.
            pixels = PictureColorQuantize(pixels, 0, 256);
            // Equal colours share one grid entry, so 256 colours need at most 256 pens in this
            // second pass.
            if (pixels.isNull() || !P2pMap(pixels, levels)) RaiseError(ErrOverflow, "too many colours");
        }
        Pens[0].Colors[1] = Color(0xFFFFFF);
        // Runs after the mapping because it takes no picture and works on the live pattern.
        if (despeckle != 0) Despeckle(static_cast<uint8_t>(despeckle));
        PatTitle = CfgDefInfo[0];
        PatAuthor = CfgDefInfo[1];
        PatCopyright = CfgDefInfo[2];
        PatCompany = CfgDefInfo[3];
        PatWebsite = CfgDefInfo[4];
        PatKeywords = CfgDefInfo[5];
        PatEmail = CfgDefInfo[6];
    } catch (const RuntimeError& e) {
        PictureToPatternFailure = e.what();
        ok = false;
    } catch (const std::exception& e) {
        PictureToPatternFailure = e.what();
        ok = false;
    }
    // Reached after success and after a caught error alike; only the exit for a file that does not
    // exist bypasses it.
    PatFromPicture = -1;
    return ok;
}

} // namespace tme
