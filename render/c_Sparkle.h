#pragma once
// The sparkle animation of a pattern window: small star sprites that flare
// up and die away over the stitches of glittering pens (pens whose kind byte
// is 1). Each window owns one animator (WindowSlot::Sparkle). It keeps a copy
// of the finished view (the background), one item per glittering stitch and
// a sprite picture; at every tick of the window's timer it copies the
// background back into the view, draws the sprite of every item on top and
// advances each item's frame.
//
// Entries number the things whose pens may sparkle: 0 the window's pattern
// object, i placement i of it. Sparkle mode (the setting Sparkles, two low
// bits): 0 every sparkle on its own, 1 sparkles of one colour together, 2 all
// together, 3 falling glitter; its bit 4 switches the sparkles on.
//
// The sprite picture: six frames of 15 x 17 pixels side by side (frame 1
// the largest star), in four bands of 17 rows: mask and image of look 0,
// then of look 1; a star's centre at column 7, row 8 of its frame.
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "render/b_CellStitches.h"

namespace tme {

class DrawSurface;

// One sparkle.
struct SparkleItem {
    int16_t X = 0;         // view position in pixels
    int16_t Y = 0;
    int16_t Step = 0;      // +1 or -1: the way the frame moves
    uint8_t Frame = 0;     // 1..6 drawn, 7 and above the dark pause
    uint8_t Variant = 0;   // which of the two looks
    uint8_t Period = 0;    // ticks of the dark pause: 7..13 (modes 0, 1), 7 (mode 2), 0 (mode 3)
};

// The recording of an animated picture of the view: while FramesLeft is
// not 0, every drawn tick saves one frame "<n>.gif" (n = FramesTotal -
// FramesLeft) into Folder, appends " <n>.gif" to GifCommand and counts
// FramesLeft down. The picture export sets it up and waits for the count.
struct SparkleRecording {
    int16_t FramesTotal = 0;
    int16_t FramesLeft = 0;
    std::string GifCommand;
    std::string Folder;
};
inline SparkleRecording SparkleFrames;

// What the frame grab needs of the picture export: the screen image of the
// current pattern view with its frame margins, captured into the picture.
// While it is unset a grab fails (ErrInvalidArgument) and records nothing.
struct SparkleGrabLinks {
    std::function<void(DrawSurface& picture)> ViewCapture;
};
inline SparkleGrabLinks SparkleGrab;

// The uniform random numbers in [0, 1) of every window's sparkles (one
// shared generator); a test may put its own sequence here.
inline std::function<double()> SparkleRandom;

// The sparkles' engine: std::mt19937's twister on 32-bit words, the very
// same numbers from the same seed, its state half the size, its draw small
// enough to be laid into the caller and its refill out of the way.
class SparkleTwister {
public:
    using result_type = uint32_t;
    static constexpr result_type default_seed = 5489u;
    static constexpr result_type min() { return 0u; }
    static constexpr result_type max() { return 0xFFFFFFFFu; }

    explicit SparkleTwister(result_type seed = default_seed) {
        state_[0] = seed;
        for (uint32_t i = 1; i < kN; ++i) state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
    }
    result_type operator()() {
        if (at_ >= kN) Refill();
        uint32_t z = state_[at_++];
        z ^= z >> 11;
        z ^= (z << 7) & 0x9d2c5680u;
        z ^= (z << 15) & 0xefc60000u;
        return z ^ (z >> 18);
    }

private:
    static constexpr uint32_t kN = 624, kM = 397;
    static constexpr uint32_t Twist(uint32_t hi, uint32_t lo, uint32_t far) {
        const uint32_t y = (hi & 0x80000000u) | (lo & 0x7FFFFFFFu);
        return far ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908b0dfu : 0u);
    }
    [[gnu::noinline]] void Refill() {
        uint32_t k = 0;
        for (; k < kN - kM; ++k) state_[k] = Twist(state_[k], state_[k + 1], state_[k + kM]);
        for (; k < kN - 1; ++k) state_[k] = Twist(state_[k], state_[k + 1], state_[k + kM - kN]);
        state_[kN - 1] = Twist(state_[kN - 1], state_[0], state_[kM - 1]);
        at_ = 0;
    }
    std::array<uint32_t, kN> state_{};
    uint32_t at_ = kN;
};

// A draw in [0, 1) from a generator of 32-bit values (min 0, max 2^32 - 1):
// the number std::uniform_real_distribution<double>(0, 1) makes of the same
// two values, without its work in long double.
template <typename Generator>
double SparkleUniform(Generator& g) {
    static_assert(Generator::min() == 0 && Generator::max() == 0xFFFFFFFFu);
    double sum = static_cast<double>(g());
    sum += static_cast<double>(g()) * 4294967296.0;
    const double r = sum / 18446744073709551616.0;
    return r >= 1.0 ? 0x1.fffffffffffffp-1 : r;
}

// Draws the sprite strip (90 x 68 pixels: six frames of 15 x 17 in the four
// bands) into the surface, sizing it.
void SparkleSpritesMake(DrawSurface& sprites);

class c_Sparkle {
public:
    std::vector<SparkleItem> Items{SparkleItem{}};   // 1..ItemCount
    int32_t ItemCount = 0;
    int16_t Paused = 0;                              // -1: a tick draws nothing
    std::vector<int32_t> LastItemOfColour{0};        // per colour number: its first item, 0 none yet
    std::vector<Color> Colours{Color{}};             // 1..n: the distinct colours of the registered pens
    std::vector<std::vector<int16_t>> ColourOfPen;   // [entry][pen]: colour number, 0 none
    int32_t EntryCount = 0;                          // highest entry of the configuration
    DrawSurface* BackBox = nullptr;                  // the saved view (the window's hidden box)
    std::array<int32_t, 2> BackSize{};               // its size in pixels
    DrawSurface* SpriteBox = nullptr;                // the sprite picture (the window's hidden box)
    // Milliseconds on a monotonic clock of the last tick that drew (0 none
    // yet); the window's timer may pace its ticks with it.
    int64_t LastTickMs = 0;

    // Keeps the window's background and sprite boxes.
    void ClassIni(DrawSurface& backBox, DrawSurface& spriteBox);
    // A new configuration of entries 0..entries: no items, no colours.
    void ClassNewConfig(int32_t entries);
    // Registers pen of entry with its colour (one colour number per distinct
    // colour).
    void ClassAddColor(int32_t entry, int16_t pen, Color colour);
    // Adds a sparkle at (x, y) view pixels for pen of entry, fresh or joined
    // to its colour or to all by the sparkle mode. An entry or pen outside
    // the table gets a fresh item.
    void ClassAddItem(int16_t x, int16_t y, int32_t entry, int16_t pen);
    // One tick: the background into target's picture, every visible item's
    // sprite on top, every item one frame on; grabs a frame of the GIF export
    // while one is recorded. Nothing without items or while paused.
    void ClassDrwAll(DrawSurface& target);
    // The finished view becomes the background.
    void ClassUpdBack(DrawSurface& view);
    // Lets the background go (no pixels kept) until ClassUpdBack gives a new
    // one: a redraw that draws the whole view drops it first, so that the
    // view's pixels are not shared while it draws.
    void ClassDropBack();
    // The view's picture becomes the background again.
    void ClassRstBack(DrawSurface& view);
    // Brightens (brighten -1) or restores (0) the background under the mask
    // in the rectangle x1..x2, y1..y2 (pixels), through the PictureBrighten
    // effect (skipped while it is unset).
    void ClassBrtBack(const PixelMaskGrid& mask, int16_t brighten, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    // Pauses (-1) or resumes the animation.
    void ClassPause(int16_t paused);

private:
    // Records one frame of the animated GIF export (fails while the export's
    // services are not linked in).
    void ClassGrabFrames();
};

} // namespace tme
