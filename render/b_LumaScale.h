#pragma once
// The luma scaling of a pixel by a grey of a shadow's mask, as every way of
// laying a shadow over a view does it: the luma scaled by grey / 255 when
// the grey is one of the band set's levels and by 0 when it is not, the
// chroma kept, the result opaque.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/b_Colors.h"
#include "platform/Color.h"
#include "platform/Numeric.h"

namespace tme {

// A view has few colours: the results are kept (the last pixel's, and a
// table of earlier ones for each set of bands, which later scalings of the
// thread find again).
class LumaScaler {
public:
    // Band sets 1: 128..224 step 16, 2: 120..240 step 12, 3: 128..240 step
    // 8, any other: 1..254.
    explicit LumaScaler(int16_t bandSet) : kept_(KeptOf(bandSet)) {
        auto band = [&](int from, int to, int step) {
            for (int v = from; v <= to; v += step) k_[v] = static_cast<float>(v / 255.0);
        };
        switch (bandSet) {
        case 1: band(128, 224, 16); break;
        case 2: band(120, 240, 12); break;
        case 3: band(128, 240, 8); break;
        default: band(1, 254, 1); break;
        }
    }
    // level 0..254; red, green and blue 0..255: the scaled colour.
    Color Scale(int level, uint8_t red, uint8_t green, uint8_t blue) {
        const uint32_t in = (static_cast<uint32_t>(level) << 24) | (static_cast<uint32_t>(red) << 16) |
                            (static_cast<uint32_t>(green) << 8) | blue;
        if (in != lastIn_) Find(in);
        return lastOut_;
    }
    // A 32-bit view pixel (its opaque byte not read) scaled: opaque.
    uint32_t Pixel(int level, uint32_t v) {
        const uint32_t in = (static_cast<uint32_t>(level) << 24) | (v & 0xFFFFFFu);
        if (in != lastIn_) Find(in);
        return lastWord_;
    }
    // Pixels side by side scaled in place, each by its level.
    void Row(uint32_t* px, const uint8_t* levels, size_t n) {
        for (size_t i = 0; i < n; ++i) px[i] = Pixel(levels[i], px[i]);
    }

private:
    // No pixel has the key 0xFFFFFFFF (its level would be 255).
    struct Kept {
        uint32_t In = 0xFFFFFFFFu;
        Color Out{0};
        uint32_t Word = 0;   // Out as an opaque 32-bit view pixel
    };
    // The key (level, red, green, blue) made the last one, its colour
    // worked out when the table does not hold it.
    void Find(uint32_t in) {
        Kept& kept = kept_[(in * 2654435761u) >> (32 - kKeptBits)];
        if (kept.In != in) Work(kept, in);
        lastIn_ = in;
        lastOut_ = kept.Out;
        lastWord_ = kept.Word;
    }
    [[gnu::noinline]] void Work(Kept& kept, uint32_t in) const {
        const int level = static_cast<int>(in >> 24);
        const double R = (in >> 16) & 0xFFu, G = (in >> 8) & 0xFFu, B = in & 0xFFu;
        const int16_t Y = CInt((0.587 * G + 0.299 * R + 0.114 * B) * static_cast<double>(k_[level]));
        const int16_t Cb = CInt(-0.168736 * R - 0.331264 * G + 0.5 * B + 128.0);
        const int16_t Cr = CInt(0.5 * R - 0.418688 * G - 0.081312 * B + 128.0);
        kept.Out = ColorFromYCbCr(Y, Cb, Cr, 0);
        kept.Word = 0xFF000000u | (static_cast<uint32_t>(kept.Out.Red()) << 16) |
                    (static_cast<uint32_t>(kept.Out.Green()) << 8) | kept.Out.Blue();
        kept.In = in;
    }
    static constexpr int kKeptBits = 12;
    using KeptTable = std::array<Kept, size_t(1) << kKeptBits>;
    // The table of the band set (1, 2, 3, any other the bands of every level).
    static KeptTable& KeptOf(int16_t bandSet) {
        thread_local std::array<KeptTable, 4> tables{};
        return tables[bandSet >= 1 && bandSet <= 3 ? static_cast<size_t>(bandSet) : 0];
    }
    float k_[256] = {};
    uint32_t lastIn_ = 0xFFFFFFFFu;
    Color lastOut_{0};
    uint32_t lastWord_ = 0;
    KeptTable& kept_;
};

} // namespace tme
