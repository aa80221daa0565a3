// The sparkle animation.
#include "render/c_Sparkle.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "core/c_Config.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "platform/Errors.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"
#include "render/b_PictureEffects.h"
#include "render/b_WorkPictures.h"

namespace tme {

namespace {

constexpr int kSparkleFrameW = 15;
constexpr int kSparkleFrameH = 17;

// The shared generator, seeded once from the system (the seeding kept out
// of the draws: the system's source is large on the stack).
[[gnu::noinline]] SparkleTwister& SparkleGenerator() {
    static SparkleTwister generator{std::random_device{}()};
    return generator;
}

double SparkleRnd() {
    if (SparkleRandom) return SparkleRandom();
    static SparkleTwister& generator = SparkleGenerator();
    return SparkleUniform(generator);
}

// Int(r x n) for a fresh random r.
int SparkleRndInt(int n) {
    const double v = SparkleRnd() * n;
    // Below 0 the cut toward zero is not the floor.
    return v >= 0.0 ? static_cast<int>(v) : static_cast<int>(std::floor(v));
}

int16_t SparkleMode() { return static_cast<int16_t>(CfgSparkles & 3); }

int64_t SparkleNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SparkleFresh(SparkleItem& item, int16_t mode, int16_t x, int16_t y) {
    if (mode == 2) item.Period = 7;
    else if (mode != 3) item.Period = static_cast<uint8_t>(SparkleRndInt(7) + 7);
    item.Frame = static_cast<uint8_t>(SparkleRndInt(item.Period + 6) + 1);
    item.X = x;
    item.Y = y;
    item.Step = 1;
    item.Variant = SparkleRnd() > 0.5 ? 1 : 0;
}

} // namespace

void SparkleSpritesMake(DrawSurface& sprites) {
    sprites.SetScaleMode(vbPixels);
    sprites.SetPixelSize(6 * kSparkleFrameW, 4 * kSparkleFrameH);
    QImage& im = sprites.ImageRef();
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    for (int y = 0; y < im.height(); ++y) {
        const bool maskBand = (y / kSparkleFrameH) % 2 == 0;
        QRgb* row = reinterpret_cast<QRgb*>(im.scanLine(y));
        std::fill(row, row + im.width(), maskBand ? white : black);
    }
    for (int variant = 0; variant < 2; ++variant)
        for (int f = 1; f <= 6; ++f) {
            const int radius = 8 - f;   // frame 1 the largest star
            const int cx = (f - 1) * kSparkleFrameW + 7;
            const int maskTop = variant * 2 * kSparkleFrameH, imageTop = maskTop + kSparkleFrameH;
            const auto put = [&](int dx, int dy, QRgb colour) {
                im.setPixel(cx + dx, maskTop + 8 + dy, black);
                im.setPixel(cx + dx, imageTop + 8 + dy, colour);
            };
            // Look 0: eight points in pale yellow to gold; look 1: a cross in
            // white and yellow.
            const QRgb centre = variant == 0 ? qRgb(255, 255, 200) : qRgb(255, 255, 255);
            const QRgb ray = variant == 0 ? qRgb(255, 200, 40) : qRgb(255, 255, 90);
            put(0, 0, centre);
            for (int d = 1; d <= radius; ++d) {
                put(d, 0, ray);
                put(-d, 0, ray);
                put(0, d, ray);
                put(0, -d, ray);
                if (variant == 0 && d <= radius * 2 / 3) {
                    put(d, d, ray);
                    put(-d, d, ray);
                    put(d, -d, ray);
                    put(-d, -d, ray);
                }
            }
        }
    sprites.PictureFromImage();
}

void c_Sparkle::ClassIni(DrawSurface& backBox, DrawSurface& spriteBox) {
    BackBox = &backBox;
    SpriteBox = &spriteBox;
}

void c_Sparkle::ClassNewConfig(int32_t entries) {
    if (entries < 0) RaiseError(ErrSubscript, "sparkle entries below 0");
    ItemCount = 0;
    EntryCount = entries;
    Items.assign(1, SparkleItem{});
    Colours.assign(1, Color{});
    ColourOfPen.assign(static_cast<size_t>(entries) + 1, std::vector<int16_t>(1, 0));
    LastItemOfColour.assign(1, 0);
}

void c_Sparkle::ClassAddColor(int32_t entry, int16_t pen, Color colour) {
    if (entry < 0 || entry > EntryCount || pen < 0) RaiseError(ErrSubscript, "sparkle entry or pen outside the table");
    size_t k = 0;
    for (size_t i = 1; i < Colours.size(); ++i)
        if (Colours[i] == colour) {
            k = i;
            break;
        }
    if (k == 0) {
        if (Colours.size() > 0x7FFF) RaiseError(ErrOverflow, "too many sparkle colours");
        Colours.push_back(colour);
        k = Colours.size() - 1;
    }
    const size_t width = std::max(ColourOfPen.empty() ? size_t(1) : ColourOfPen[0].size(), static_cast<size_t>(pen) + 1);
    ColourOfPen.resize(static_cast<size_t>(EntryCount) + 1);
    for (auto& row : ColourOfPen) row.resize(width, 0);
    ColourOfPen[static_cast<size_t>(entry)][static_cast<size_t>(pen)] = static_cast<int16_t>(k);
    LastItemOfColour.assign(Colours.size(), 0);
}

void c_Sparkle::ClassAddItem(int16_t x, int16_t y, int32_t entry, int16_t pen) {
    if (ItemCount == INT32_MAX) RaiseError(ErrOverflow, "too many sparkles");
    ++ItemCount;
    if (Items.size() == static_cast<size_t>(ItemCount)) Items.emplace_back();
    else Items.resize(static_cast<size_t>(ItemCount) + 1);
    SparkleItem& item = Items[static_cast<size_t>(ItemCount)];
    item = SparkleItem{};
    const int16_t mode = SparkleMode();
    if (mode == 1) {
        const bool known = entry >= 0 && static_cast<size_t>(entry) < ColourOfPen.size() && pen >= 0 &&
                           static_cast<size_t>(pen) < ColourOfPen[static_cast<size_t>(entry)].size();
        const int16_t c = known ? ColourOfPen[static_cast<size_t>(entry)][static_cast<size_t>(pen)] : int16_t(-1);
        if (c < 0 || static_cast<size_t>(c) >= LastItemOfColour.size()) {
            SparkleFresh(item, mode, x, y);   // outside the table: no colour remembers it
            return;
        }
        const int32_t e = LastItemOfColour[static_cast<size_t>(c)];
        if (e != 0) {
            item = Items[static_cast<size_t>(e)];
            item.X = x;
            item.Y = y;
        } else {
            SparkleFresh(item, mode, x, y);
            LastItemOfColour[static_cast<size_t>(c)] = ItemCount;
        }
    } else if (mode == 2 && ItemCount != 1) {
        item = Items[1];
        item.X = x;
        item.Y = y;
    } else {
        SparkleFresh(item, mode, x, y);
    }
}

void c_Sparkle::ClassDrwAll(DrawSurface& target) {
    if (ItemCount == 0 || Paused != 0) return;
    const int16_t mode = SparkleMode();
    if (!BackBox || !SpriteBox) RaiseError(ErrInvalidArgument, "the sparkle animation has no pictures");
    LastTickMs = SparkleNowMs();
    target.SetPicture(BackBox->Image());
    Dc& to = target.hDC();
    const Dc& sprites = SpriteBox->hDC();
    const int32_t width = BackSize[0], height = BackSize[1];
    for (int32_t i = 1; i <= ItemCount; ++i) {
        SparkleItem& it = Items[static_cast<size_t>(i)];
        if (it.X >= 0 && it.X <= width && it.Y >= 0 && it.Y <= height && it.Frame >= 1 && it.Frame < 7) {
            const int sx = (it.Frame - 1) * kSparkleFrameW, sy = it.Variant * 2 * kSparkleFrameH;
            BitBlt(to, it.X - 8, it.Y - 8, kSparkleFrameW, kSparkleFrameH, &sprites, sx, sy, SRCAND);
            BitBlt(to, it.X - 8, it.Y - 8, kSparkleFrameW, kSparkleFrameH, &sprites, sx, sy + kSparkleFrameH,
                   SRCPAINT);
        }
        if (mode == 3) {
            int32_t ny = it.Y + (SparkleRndInt(2) + 1) * 4;
            if (ny > height) ny = 0;
            int32_t nx = it.X + (1 - SparkleRndInt(3)) * 4;
            if (nx < 0) nx = width;
            else if (nx > width) nx = 0;
            it.X = Narrow16(nx);
            it.Y = Narrow16(ny);
        }
        it.Frame = static_cast<uint8_t>(it.Frame + it.Step);
        if (it.Frame == 0) {
            it.Frame = 1;
            it.Step = 1;
        } else if (it.Frame == it.Period + 7) {
            it.Frame = 6;
            it.Step = -1;
            if (mode == 0) {
                it.Variant = SparkleRnd() > 0.5 ? 1 : 0;
                it.Period = static_cast<uint8_t>(SparkleRndInt(7) + 7);
            } else {
                it.Variant = static_cast<uint8_t>(1 - it.Variant);
            }
        }
    }
    target.PictureFromImage();
    if (SparkleFrames.FramesLeft != 0) ClassGrabFrames();
}

void c_Sparkle::ClassUpdBack(DrawSurface& view) {
    if (!BackBox) RaiseError(ErrInvalidArgument, "the sparkle animation has no background picture");
    BackBox->SetAutoSize(true);
    BackBox->SetPicture(view.Image());
    BackBox->SetAutoSize(false);
    BackSize[0] = CLng(BackBox->Width()) / CLng(TwipsPerPixelX);
    BackSize[1] = CLng(BackBox->Height()) / CLng(TwipsPerPixelY);
}

void c_Sparkle::ClassDropBack() {
    if (!BackBox) return;
    BackBox->SetPixelSize(0, 0);
    BackBox->ClearPicture();
    BackSize = {0, 0};
}

void c_Sparkle::ClassRstBack(DrawSurface& view) {
    if (!BackBox) RaiseError(ErrInvalidArgument, "the sparkle animation has no background picture");
    view.SetPicture(BackBox->Image());
}

void c_Sparkle::ClassBrtBack(const PixelMaskGrid& mask, int16_t brighten, int16_t x1, int16_t y1, int16_t x2,
                             int16_t y2) {
    if (!BackBox) RaiseError(ErrInvalidArgument, "the sparkle animation has no background picture");
    PictureBrighten(*BackBox, mask, brighten != 0, x1, y1, x2, y2, false);
}

void c_Sparkle::ClassPause(int16_t paused) { Paused = paused; }

void c_Sparkle::ClassGrabFrames() {
    // A frame that cannot be recorded ends the recording (the export waits
    // for the count to reach 0) and the error reaches the caller.
    try {
        if (!SparkleGrab.ViewCapture) RaiseError(ErrInvalidArgument, "recording sparkle frames is not available yet");
        if (SparkleFrames.Folder.empty()) RaiseError(ErrInvalidArgument, "no folder for the sparkle frames");
        PictureBox& frame = WorkPicture(WorkPictureKind::AnyObjDsp, 1);
        SparkleGrab.ViewCapture(frame);
        const int32_t n = static_cast<int32_t>(SparkleFrames.FramesTotal) - SparkleFrames.FramesLeft;
        std::string folder = SparkleFrames.Folder;
        if (folder.back() != '/' && folder.back() != '\\') folder += '/';
        const std::string name = std::to_string(n) + ".gif";
        PictureSaveAny(frame.Image(), folder + name);
        SparkleFrames.GifCommand += " " + name;
        --SparkleFrames.FramesLeft;
    } catch (...) {
        SparkleFrames.FramesLeft = 0;
        throw;
    }
    SoundPlay(3);
}

} // namespace tme
