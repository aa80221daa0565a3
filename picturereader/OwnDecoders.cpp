#include "picturereader/OwnDecoders.h"

#include <sys/types.h>

#include <cstring>
#include <vector>

namespace tme::picturereader {

namespace {

// Reads through a file whose size is known: every read and skip stays inside
// it, and a failure sticks (ok turns false and every later read gives 0).
class Bytes {
public:
    // The size is found by seeking (the decoding process may do little
    // more than read and seek its picture).
    Bytes(FreeImageIO* io, fi_handle h) : io_(io), h_(h) {
        const long at = io->tell_proc(h);
        const long end = io->seek_proc(h, 0, SEEK_END) == 0 ? io->tell_proc(h) : -1;
        if (at < 0 || end < at || io->seek_proc(h, at, SEEK_SET) != 0) {
            ok = false;
            return;
        }
        size_ = static_cast<uint64_t>(end);
        at_ = static_cast<uint64_t>(at);
    }

    bool ok = true;

    bool Read(void* out, uint64_t n) {
        if (!ok || n > size_ - at_ || n > 0xFFFFFFFFu || (n > 0 && io_->read_proc(out, static_cast<unsigned>(n), 1, h_) != 1)) {
            ok = false;
            return false;
        }
        at_ += n;
        return true;
    }
    bool Skip(uint64_t n) {
        if (!ok || n > size_ - at_) {
            ok = false;
            return false;
        }
        at_ += n;
        if (io_->seek_proc(h_, static_cast<long>(at_), SEEK_SET) != 0) ok = false;
        return ok;
    }
    uint64_t Be(int bytes) {
        uint8_t b[8] = {};
        if (!Read(b, static_cast<uint64_t>(bytes))) return 0;
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | b[i];
        return v;
    }
    // The next byte, -1 at the end or after a failure.
    int Next() {
        uint8_t b = 0;
        return Read(&b, 1) ? b : -1;
    }

private:
    FreeImageIO* io_;
    fi_handle h_;
    uint64_t size_ = 0;
    uint64_t at_ = 0;
};

// Owner of a bitmap until it is handed on.
struct Made {
    FIBITMAP* dib = nullptr;
    ~Made() {
        if (dib) FreeImage_Unload(dib);
    }
    FIBITMAP* Release() {
        FIBITMAP* d = dib;
        dib = nullptr;
        return d;
    }
};

// A bitmap of 8 bits a pixel, its table and its rows left to be filled.
FIBITMAP* IndexedBitmap(uint32_t width, uint32_t height, const uint8_t (*table)[3]) {
    FIBITMAP* dib = FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 8);
    if (!dib) return nullptr;
    RGBQUAD* pal = FreeImage_GetPalette(dib);
    for (int i = 0; i < 256; ++i) {
        pal[i].rgbRed = table[i][0];
        pal[i].rgbGreen = table[i][1];
        pal[i].rgbBlue = table[i][2];
        pal[i].rgbReserved = 0;
    }
    return dib;
}

// Row y from the top of a bitmap.
uint8_t* RowFromTop(FIBITMAP* dib, uint32_t y) {
    return FreeImage_GetScanLine(dib, static_cast<int>(FreeImage_GetHeight(dib) - 1 - y));
}

// --- PSD and PSB in indexed colour ----------------------------------------

// One row of PackBits: a count byte n, then n + 1 bytes as they stand
// (n 0..127), or one byte repeated 1 - n times (n -127..-1); -128 is
// nothing. True when the row's bytes give exactly the row's pixels.
bool UnpackRow(const uint8_t* in, size_t n, uint8_t* out, size_t width) {
    size_t at = 0, x = 0;
    while (at < n && x < width) {
        const int c = static_cast<int8_t>(in[at++]);
        if (c >= 0) {
            const size_t run = static_cast<size_t>(c) + 1;
            if (run > n - at || run > width - x) return false;
            std::memcpy(out + x, in + at, run);
            at += run;
            x += run;
        } else if (c != -128) {
            const size_t run = static_cast<size_t>(1 - c);
            if (at >= n || run > width - x) return false;
            std::memset(out + x, in[at++], run);
            x += run;
        }
    }
    return x == width;
}

FIBITMAP* IndexedPsd(Bytes& in, int64_t maxPixels) {
    // The header: signature, version (1 PSD, 2 PSB), six reserved bytes,
    // channels, rows, columns, depth, colour mode.
    char signature[4];
    in.Read(signature, 4);
    const uint64_t version = in.Be(2);
    in.Skip(6);
    const uint64_t channels = in.Be(2), height = in.Be(4), width = in.Be(4), depth = in.Be(2);
    in.Be(2);
    const uint64_t most = version == 1 ? 30000 : 300000;
    if (!in.ok || std::memcmp(signature, "8BPS", 4) != 0 || (version != 1 && version != 2) || channels < 1 ||
        channels > 56 || width < 1 || height < 1 || width > most || height > most || depth != 8)
        return nullptr;
    if (static_cast<int64_t>(width * height) > maxPixels) return nullptr;
    // The colour table: 256 reds, 256 greens, 256 blues.
    if (in.Be(4) != 768) return nullptr;
    uint8_t planes[768];
    if (!in.Read(planes, sizeof planes)) return nullptr;
    uint8_t table[256][3];
    for (int i = 0; i < 256; ++i) {
        table[i][0] = planes[i];
        table[i][1] = planes[256 + i];
        table[i][2] = planes[512 + i];
    }
    // The image resources, then the layers and masks: the merged picture
    // after them is the picture.
    in.Skip(in.Be(4));
    in.Skip(in.Be(version == 1 ? 4 : 8));
    const uint64_t compression = in.Be(2);
    if (!in.ok || compression > 1) return nullptr;
    Made made;
    made.dib = IndexedBitmap(static_cast<uint32_t>(width), static_cast<uint32_t>(height), table);
    if (!made.dib) return nullptr;
    if (compression == 0) {
        // The planes of the channels one after the other: the first is the
        // picture's indices.
        for (uint32_t y = 0; y < height; ++y)
            if (!in.Read(RowFromTop(made.dib, y), width)) return nullptr;
        return made.Release();
    }
    // Run lengths: the byte count of every row of every channel, then the
    // rows of the channels in that order.
    const int countBytes = version == 1 ? 2 : 4;
    std::vector<uint32_t> counts(static_cast<size_t>(height));
    for (uint32_t& c : counts) c = static_cast<uint32_t>(in.Be(countBytes));
    in.Skip((channels - 1) * height * static_cast<uint64_t>(countBytes));
    if (!in.ok) return nullptr;
    // No row of PackBits needs more than twice its pixels.
    const uint64_t rowMost = 2 * width + 16;
    std::vector<uint8_t> packed;
    for (uint32_t y = 0; y < height; ++y) {
        if (counts[y] > rowMost) return nullptr;
        packed.resize(counts[y]);
        if (!in.Read(packed.data(), counts[y])) return nullptr;
        if (!UnpackRow(packed.data(), packed.size(), RowFromTop(made.dib, y), static_cast<size_t>(width)))
            return nullptr;
    }
    return made.Release();
}

// --- Grey maps of more than 8 bits -----------------------------------------

bool Space(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The next number in the text of a map, after blanks and comments (from "#"
// to the end of the line); c holds the byte read last and is left at the
// byte after the number. -1 when there is none.
int64_t Number(Bytes& in, int& c) {
    for (;;) {
        if (c == '#') {
            while (c >= 0 && c != '\n' && c != '\r') c = in.Next();
        } else if (Space(c)) {
            c = in.Next();
        } else {
            break;
        }
    }
    if (c < '0' || c > '9') return -1;
    int64_t v = 0;
    while (c >= '0' && c <= '9') {
        v = v * 10 + (c - '0');
        if (v > 0xFFFFFFFF) return -1;
        c = in.Next();
    }
    return v;
}

// The samples after the header (c the byte after its last number).
FIBITMAP* WideGreyMap(Bytes& in, int c, bool plain, int64_t width, int64_t height, int64_t maxval) {
    uint8_t greys[256][3];
    for (int i = 0; i < 256; ++i) greys[i][0] = greys[i][1] = greys[i][2] = static_cast<uint8_t>(i);
    Made made;
    made.dib = IndexedBitmap(static_cast<uint32_t>(width), static_cast<uint32_t>(height), greys);
    if (!made.dib) return nullptr;
    std::vector<uint8_t> raw(plain ? 0 : static_cast<size_t>(width) * 2);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = RowFromTop(made.dib, y);
        if (!plain && !in.Read(raw.data(), raw.size())) return nullptr;
        for (uint32_t x = 0; x < width; ++x) {
            int64_t v;
            if (plain) {
                v = Number(in, c);
                if (v < 0 || (c >= 0 && !Space(c) && c != '#')) return nullptr;
            } else {
                v = (int64_t(raw[2 * x]) << 8) | raw[2 * x + 1];
            }
            if (v > maxval) return nullptr;
            row[x] = static_cast<uint8_t>((v * 255 + maxval / 2) / maxval);
        }
    }
    return made.Release();
}

} // namespace

FIBITMAP* OwnDecode(FREE_IMAGE_FORMAT fif, FreeImageIO* io, fi_handle f, int64_t maxPixels, bool* taken) {
    *taken = false;
    if (io->seek_proc(f, 0, SEEK_SET) != 0) return nullptr;
    FIBITMAP* out = nullptr;
    if (fif == FIF_PSD) {
        uint8_t head[26];
        if (io->read_proc(head, sizeof head, 1, f) == 1 && head[24] == 0 && head[25] == 2) {
            *taken = true;
            io->seek_proc(f, 0, SEEK_SET);
            Bytes in(io, f);
            out = IndexedPsd(in, maxPixels);
        }
    } else if (fif == FIF_PBM || fif == FIF_PBMRAW || fif == FIF_PGM || fif == FIF_PGMRAW || fif == FIF_PPM ||
               fif == FIF_PPMRAW) {
        // The library takes every portable map for any of its formats.
        Bytes in(io, f);
        const int p = in.Next(), kind = in.Next();
        int c = in.Next();
        const int64_t width = Number(in, c);
        const int64_t height = width < 0 ? -1 : Number(in, c);
        const int64_t maxval = height < 0 ? -1 : Number(in, c);
        // Taken only for samples of more than a byte; a map whose header
        // cannot be read stays the library's. One blank ends the header.
        if (p == 'P' && (kind == '2' || kind == '5') && width > 0 && height > 0 && maxval > 255 &&
            maxval <= 65535 && Space(c)) {
            *taken = true;
            if (width * height <= maxPixels) out = WideGreyMap(in, c, kind == '2', width, height, maxval);
        }
    }
    if (!*taken) io->seek_proc(f, 0, SEEK_SET);
    return out;
}

} // namespace tme::picturereader
