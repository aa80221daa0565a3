// Picture sizes from the headers: every frame, layer, icon and thumbnail
// that a decoder would allocate is counted, the largest wins. The work is
// bounded by the file's bytes, whatever its headers name.
#include "platform/PictureSize.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "platform/Ansi.h"

namespace tme {

namespace {

// The work of one measure, shared by every picture nested in the file: each
// header, directory, entry, block, segment and stray byte visited is a step,
// and so is every 64 bytes brought in from the file. The steps allowed grow
// with the file's bytes (an honest file takes far fewer) up to a bound of
// their own (PictureWorkAllowed); a measure that runs out of them is no
// measure. Each picture nested in the file (a thumbnail, an icon's picture,
// an Exif block) is measured once, at the shallowest depth it is named from,
// and its extent kept for every other place that names it.
constexpr uint64_t kBytesPerStep = 64;

class Work {
public:
    explicit Work(uint64_t bytes)
        : left_(static_cast<uint64_t>(PictureWorkAllowed(
              static_cast<int64_t>(std::min<uint64_t>(bytes, std::numeric_limits<int64_t>::max()))))) {}
    // False (and from then on) once the steps run out.
    bool Spend(uint64_t steps = 1) {
        if (out_) return false;
        if (steps > left_) {
            spent_ += left_;
            left_ = 0;
            out_ = true;
            return false;
        }
        left_ -= steps;
        spent_ += steps;
        return true;
    }
    bool Out() const { return out_; }
    uint64_t Spent() const { return spent_; }

    // A nested picture: its place in the file, its size and what it is read as.
    using Key = std::tuple<uint64_t, uint64_t, int>;
    struct Kept {
        int Depth;
        PictureExtent Extent;
    };
    std::map<Key, Kept> Nested;

private:
    uint64_t left_;
    uint64_t spent_ = 0;
    bool out_ = false;
};

// Copies n bytes; the few bytes of a header field without a call.
inline void CopyBytes(uint8_t* out, const uint8_t* in, size_t n) {
    if (n > 16) {
        std::memcpy(out, in, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) out[i] = in[i];
}

// Bytes read at offsets; reads past the end fail.
class Source {
public:
    virtual ~Source() = default;
    virtual uint64_t Size() const = 0;
    virtual bool Read(uint64_t offset, size_t n, uint8_t* out) = 0;
    // Where offset 0 lies in the whole file.
    virtual uint64_t At() const { return 0; }
};

class MemorySource final : public Source {
public:
    MemorySource(const uint8_t* data, uint64_t size) : data_(data), size_(size) {}
    uint64_t Size() const override { return size_; }
    bool Read(uint64_t offset, size_t n, uint8_t* out) override {
        if (offset > size_ || n > size_ - offset) return false;
        CopyBytes(out, data_ + offset, n);
        return true;
    }

private:
    const uint8_t* data_;
    uint64_t size_;
};

// A regular file, read through a window of 64 KB (from a little before the
// place asked for, so that a walk backwards hits it too) so that walking
// many small blocks costs few system calls. Each read from the file is paid
// for from the work.
class FileSource final : public Source {
public:
    explicit FileSource(const std::string& path) {
        fd_ = ::open(SysPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) return;
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        size_ = static_cast<uint64_t>(st.st_size);
    }
    ~FileSource() override {
        if (fd_ >= 0) ::close(fd_);
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    bool Open() const { return fd_ >= 0; }
    void PayFrom(Work& work) { work_ = &work; }
    uint64_t Size() const override { return size_; }
    bool Read(uint64_t offset, size_t n, uint8_t* out) override {
        if (fd_ < 0 || offset > size_ || n > size_ - offset) return false;
        while (n > 0) {
            if (offset < start_ || offset >= start_ + window_.size()) {
                if (!Fill(offset)) return false;
            }
            const size_t at = static_cast<size_t>(offset - start_);
            const size_t take = std::min(n, window_.size() - at);
            CopyBytes(out, window_.data() + at, take);
            out += take;
            offset += take;
            n -= take;
        }
        return true;
    }

private:
    bool Fill(uint64_t offset) {
        const uint64_t start = offset - std::min<uint64_t>(offset, kBehind);
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kWindow, size_ - start));
        if (work_ && !work_->Spend(1 + want / kBytesPerStep)) {
            window_.clear();
            return false;
        }
        window_.resize(want);
        ssize_t got;
        do {
            got = ::pread(fd_, window_.data(), want, static_cast<off_t>(start));
        } while (got < 0 && errno == EINTR);
        if (got <= 0 || start + static_cast<uint64_t>(got) <= offset) {
            window_.clear();
            return false;
        }
        window_.resize(static_cast<size_t>(got));
        start_ = start;
        return true;
    }
    static constexpr size_t kWindow = 64 * 1024;
    static constexpr uint64_t kBehind = 16 * 1024;
    Work* work_ = nullptr;
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t start_ = 0;
    std::vector<uint8_t> window_;
};

// A part of another source.
class PartSource final : public Source {
public:
    PartSource(Source& base, uint64_t offset, uint64_t size) : base_(base), offset_(offset) {
        const uint64_t total = base.Size();
        size_ = offset > total ? 0 : std::min(size, total - offset);
    }
    uint64_t Size() const override { return size_; }
    bool Read(uint64_t offset, size_t n, uint8_t* out) override {
        if (offset > size_ || n > size_ - offset) return false;
        return base_.Read(offset_ + offset, n, out);
    }
    uint64_t At() const override { return base_.At() + offset_; }

private:
    Source& base_;
    uint64_t offset_;
    uint64_t size_;
};

// Reads a source byte after byte through a buffer of its own.
class ByteCursor {
public:
    explicit ByteCursor(Source& s) : s_(s) {}
    bool Get(uint64_t at, uint8_t& b) {
        if (at < start_ || at - start_ >= have_) {
            const uint64_t size = s_.Size();
            if (at >= size) return false;
            have_ = static_cast<size_t>(std::min<uint64_t>(sizeof buffer_, size - at));
            if (!s_.Read(at, have_, buffer_)) {
                have_ = 0;
                return false;
            }
            start_ = at;
        }
        b = buffer_[at - start_];
        return true;
    }

private:
    Source& s_;
    uint64_t start_ = 0;
    size_t have_ = 0;
    uint8_t buffer_[256];
};

// Reads numbers; a read that fails gives 0 and clears ok.
struct In {
    Source& s;
    bool ok = true;
    uint64_t Un(uint64_t at, int n, bool little) {
        uint8_t b[8] = {};
        if (!ok || !s.Read(at, static_cast<size_t>(n), b)) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(b[little ? i : n - 1 - i]) << (8 * i);
        return v;
    }
    uint8_t U8(uint64_t at) { return static_cast<uint8_t>(Un(at, 1, true)); }
    uint32_t Le16(uint64_t at) { return static_cast<uint32_t>(Un(at, 2, true)); }
    uint32_t Be16(uint64_t at) { return static_cast<uint32_t>(Un(at, 2, false)); }
    uint32_t Le32(uint64_t at) { return static_cast<uint32_t>(Un(at, 4, true)); }
    uint32_t Be32(uint64_t at) { return static_cast<uint32_t>(Un(at, 4, false)); }
    bool Bytes(uint64_t at, const char* text, size_t n) {
        uint8_t b[16] = {};
        if (n > sizeof b || !s.Read(at, n, b)) return false;
        return std::memcmp(b, text, n) == 0;
    }
};

constexpr int kNestingMax = 3;

int64_t Saturated(uint64_t w, uint64_t h) {
    constexpr uint64_t top = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (w == 0 || h == 0) return 0;
    if (w > top / h) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(w * h);
}

// Counts one frame, layer, icon or thumbnail.
void Take(PictureExtent& e, uint64_t w, uint64_t h) {
    const int64_t pixels = Saturated(w, h);
    if (pixels > e.Pixels) {
        e.Pixels = pixels;
        e.Width = static_cast<int64_t>(std::min<uint64_t>(w, uint64_t(1) << 62));
        e.Height = static_cast<int64_t>(std::min<uint64_t>(h, uint64_t(1) << 62));
    }
}

void TakeNested(PictureExtent& e, const PictureExtent& inner) {
    if (inner.Measured) Take(e, static_cast<uint64_t>(inner.Width), static_cast<uint64_t>(inner.Height));
}

// What a nested part is read as, beside the kinds.
constexpr int kNestedIconBitmap = 100;
constexpr int kNestedExif = 101;

// The extent of a part of the file read as `what` at `depth`: measured the
// first time (and again only from a shallower depth, which reads deeper),
// else the one kept.
template <class F>
PictureExtent Nested(Work& work, Source& part, int what, int depth, F measure) {
    if (!work.Spend()) return {};
    const Work::Key key{part.At(), part.Size(), what};
    const auto found = work.Nested.find(key);
    if (found != work.Nested.end() && found->second.Depth <= depth) return found->second.Extent;
    const PictureExtent e = measure();
    work.Nested[key] = Work::Kept{depth, e};
    return e;
}

PictureExtent MeasureSource(Source& s, PictureKind kind, int depth, Work& work);

// --- GIF: the logical screen and every image descriptor.
PictureExtent MeasureGif(Source& s, Work& work) {
    PictureExtent e;
    e.Kind = PictureKind::Gif;
    In in{s};
    if (!in.Bytes(0, "GIF87a", 6) && !in.Bytes(0, "GIF89a", 6)) return e;
    const uint32_t sw = in.Le16(6), sh = in.Le16(8);
    const uint8_t flags = in.U8(10);
    if (!in.ok) return e;
    e.Measured = true;
    Take(e, sw, sh);
    uint64_t pos = 13;
    if (flags & 0x80) pos += 3u << ((flags & 7) + 1);
    // Data sub-blocks: a length byte and that many bytes, up to a length 0.
    auto skipBlocks = [&](uint64_t& p) {
        for (;;) {
            uint8_t len = 0;
            if (!work.Spend() || !s.Read(p, 1, &len)) return false;
            p += 1 + static_cast<uint64_t>(len);
            if (len == 0) return true;
        }
    };
    for (;;) {
        uint8_t block = 0;
        if (!work.Spend() || !s.Read(pos, 1, &block) || block == 0x3B) break;
        if (block == 0x21) {
            pos += 2;
            if (!skipBlocks(pos)) break;
        } else if (block == 0x2C) {
            In d{s};
            const uint32_t fw = d.Le16(pos + 5), fh = d.Le16(pos + 7);
            const uint8_t f = d.U8(pos + 9);
            if (!d.ok) break;
            Take(e, fw, fh);
            pos += 10;
            if (f & 0x80) pos += 3u << ((f & 7) + 1);
            pos += 1;  // the code size
            if (!skipBlocks(pos)) break;
        } else {
            break;  // the decoders stop at anything else
        }
    }
    return e;
}

// --- PNG: the header chunk.
PictureExtent MeasurePng(Source& s) {
    PictureExtent e;
    e.Kind = PictureKind::Png;
    In in{s};
    if (!in.Bytes(0, "\x89PNG\r\n\x1a\n", 8) || !in.Bytes(12, "IHDR", 4)) return e;
    const uint32_t w = in.Be32(16), h = in.Be32(20);
    if (!in.ok || w == 0 || h == 0) return e;
    e.Measured = true;
    Take(e, w, h);
    return e;
}

// --- TIFF structure (also inside Exif blocks).
struct TiffHead {
    bool ok = false;
    bool little = true;
    bool big = false;
    uint64_t first = 0;
};

TiffHead TiffHeader(Source& s) {
    TiffHead t;
    In in{s};
    if (in.Bytes(0, "II", 2)) t.little = true;
    else if (in.Bytes(0, "MM", 2)) t.little = false;
    else return t;
    const uint64_t version = in.Un(2, 2, t.little);
    if (version == 42) {
        t.first = in.Un(4, 4, t.little);
    } else if (version == 43) {
        if (in.Un(4, 2, t.little) != 8 || in.Un(6, 2, t.little) != 0) return t;
        t.big = true;
        t.first = in.Un(8, 8, t.little);
    } else {
        return t;
    }
    t.ok = in.ok;
    return t;
}

struct TiffDir {
    uint64_t Width = 0, Height = 0, TileWidth = 0, TileHeight = 0;
    uint64_t JpegOffset = 0, JpegLength = 0;
    bool HasWidth = false, HasHeight = false;
    uint64_t Next = 0;
};

// One directory; false when it cannot be read (or the work ran out). Each
// entry read is a step.
bool TiffDirRead(Source& s, const TiffHead& t, uint64_t at, Work& work, TiffDir& d) {
    In in{s};
    const uint64_t count = in.Un(at, t.big ? 8 : 2, t.little);
    if (!in.ok) return false;
    const uint64_t entrySize = t.big ? 20 : 12;
    const uint64_t first = at + (t.big ? 8 : 2);
    for (uint64_t i = 0; i < count; ++i) {
        if (!work.Spend()) return false;
        const uint64_t e = first + i * entrySize;
        const uint32_t tag = static_cast<uint32_t>(in.Un(e, 2, t.little));
        const uint32_t type = static_cast<uint32_t>(in.Un(e + 2, 2, t.little));
        const uint64_t field = e + (t.big ? 12 : 8);
        if (!in.ok) return false;
        if (tag != 256 && tag != 257 && tag != 322 && tag != 323 && tag != 513 && tag != 514) continue;
        uint64_t value;
        if (type == 3) value = in.Un(field, 2, t.little);
        else if (type == 4 || type == 13) value = in.Un(field, 4, t.little);
        else if (type == 16 && t.big) value = in.Un(field, 8, t.little);
        else continue;
        if (!in.ok) return false;
        switch (tag) {
        case 256: d.Width = value; d.HasWidth = true; break;
        case 257: d.Height = value; d.HasHeight = true; break;
        case 322: d.TileWidth = value; break;
        case 323: d.TileHeight = value; break;
        case 513: d.JpegOffset = value; break;
        case 514: d.JpegLength = value; break;
        default: break;
        }
    }
    d.Next = in.Un(first + count * entrySize, t.big ? 8 : 4, t.little);
    if (!in.ok) d.Next = 0;
    return true;
}

// Walks the chain of directories, each once (a chain that comes back to a
// directory ends there); calls take for each one read. False when the first
// cannot be read.
template <class F>
bool TiffWalk(Source& s, const TiffHead& t, Work& work, F take) {
    std::set<uint64_t> seen;
    uint64_t at = t.first;
    for (int i = 0; at != 0 && work.Spend() && seen.insert(at).second; ++i) {
        TiffDir d;
        if (!TiffDirRead(s, t, at, work, d)) return i > 0;
        take(i, d);
        at = d.Next;
    }
    return !seen.empty();
}

PictureExtent MeasureTiff(Source& s, Work& work) {
    PictureExtent e;
    e.Kind = PictureKind::Tiff;
    const TiffHead t = TiffHeader(s);
    if (!t.ok) return e;
    bool firstHasSize = false;
    const bool read = TiffWalk(s, t, work, [&](int index, const TiffDir& d) {
        if (index == 0) firstHasSize = d.HasWidth && d.HasHeight && d.Width > 0 && d.Height > 0;
        if (d.HasWidth && d.HasHeight) Take(e, d.Width, d.Height);
        Take(e, d.TileWidth, d.TileHeight);
    });
    e.Measured = read && firstHasSize;
    return e;
}

PictureExtent MeasureJpeg(Source& s, int depth, Work& work);

// --- Exif: the thumbnail of every directory after the first, a JPEG picture
// of its own. The extent of the largest (measured when one is).
PictureExtent MeasureExif(Source& exif, int depth, Work& work) {
    PictureExtent e;
    const TiffHead t = TiffHeader(exif);
    if (!t.ok || t.big) return e;
    TiffWalk(exif, t, work, [&](int index, const TiffDir& d) {
        if (index == 0 || d.JpegOffset == 0 || d.JpegLength == 0) return;
        PartSource thumb(exif, d.JpegOffset, d.JpegLength);
        const PictureExtent inner = Nested(work, thumb, static_cast<int>(PictureKind::Jpeg), depth + 1,
                                           [&] { return MeasureJpeg(thumb, depth + 1, work); });
        if (inner.Measured) {
            e.Measured = true;
            TakeNested(e, inner);
        }
    });
    return e;
}

// --- JPEG: the frame header, and the thumbnails of its Exif blocks.
PictureExtent MeasureJpeg(Source& s, int depth, Work& work) {
    PictureExtent e;
    e.Kind = PictureKind::Jpeg;
    In in{s};
    if (!in.Bytes(0, "\xFF\xD8", 2)) return e;
    uint64_t pos = 2;
    bool frame = false;
    const uint64_t size = s.Size();
    ByteCursor bytes(s);
    while (pos < size && work.Spend()) {
        // The next marker: stray bytes are passed over, as the decoder does.
        uint8_t b = 0;
        if (!bytes.Get(pos, b)) break;
        if (b != 0xFF) {
            ++pos;
            continue;
        }
        uint8_t m = 0xFF;
        while (m == 0xFF) {
            ++pos;
            if (!work.Spend() || !bytes.Get(pos, m)) return e;
        }
        // pos is on the marker's code.
        if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            ++pos;
            continue;
        }
        if (m == 0xD9 || m == 0xDA) break;  // the end, or the scan: every header was seen
        In seg{s};
        const uint32_t len = seg.Be16(pos + 1);
        if (!seg.ok || len < 2) break;
        const uint64_t data = pos + 3;
        const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (sof && !frame) {
            const uint32_t h = seg.Be16(data + 1), w = seg.Be16(data + 3);
            if (!seg.ok) break;
            frame = true;
            if (h == 0 || w == 0) return e;  // a height given later is not read by the decoders
            Take(e, w, h);
        } else if (m == 0xE1 && depth < kNestingMax && len >= 8 && In{s}.Bytes(data, "Exif\0\0", 6)) {
            PartSource exif(s, data + 6, len - 8);
            TakeNested(e, Nested(work, exif, kNestedExif, depth, [&] { return MeasureExif(exif, depth, work); }));
        }
        pos = pos + 1 + len;
    }
    e.Measured = frame;
    return e;
}

// --- BMP: the information header.
PictureExtent MeasureBmpHeader(Source& s, uint64_t at, bool icon) {
    PictureExtent e;
    e.Kind = PictureKind::Bmp;
    In in{s};
    const uint32_t headerSize = in.Le32(at);
    if (!in.ok) return e;
    uint64_t w, h;
    if (headerSize == 12) {
        w = in.Le16(at + 4);
        h = in.Le16(at + 6);
    } else if (headerSize >= 16 && headerSize <= 124) {
        const int32_t sw = static_cast<int32_t>(in.Le32(at + 4));
        const int32_t sh = static_cast<int32_t>(in.Le32(at + 8));
        w = sw < 0 ? uint64_t(0) - uint64_t(int64_t(sw)) : uint64_t(sw);
        h = sh < 0 ? uint64_t(0) - uint64_t(int64_t(sh)) : uint64_t(sh);
    } else {
        return e;
    }
    if (!in.ok) return e;
    if (icon) h /= 2;  // the picture and its mask
    if (w == 0 || h == 0) return e;
    e.Measured = true;
    Take(e, w, h);
    return e;
}

PictureExtent MeasureBmp(Source& s) {
    if (!In{s}.Bytes(0, "BM", 2)) {
        PictureExtent e;
        e.Kind = PictureKind::Bmp;
        return e;
    }
    return MeasureBmpHeader(s, 14, false);
}

// --- ICO and CUR: every entry of the directory and the picture it points to.
PictureExtent MeasureIco(Source& s, int depth, Work& work) {
    PictureExtent e;
    e.Kind = PictureKind::Ico;
    In in{s};
    const uint32_t reserved = in.Le16(0), type = in.Le16(2), count = in.Le16(4);
    if (!in.ok || reserved != 0 || (type != 1 && type != 2) || count == 0) return e;
    for (uint32_t i = 0; i < count; ++i) {
        if (!work.Spend()) return e;
        const uint64_t at = 6 + 16 * static_cast<uint64_t>(i);
        const uint32_t bw = in.U8(at), bh = in.U8(at + 1);
        const uint32_t length = in.Le32(at + 8), offset = in.Le32(at + 12);
        if (!in.ok) return e;
        Take(e, bw ? bw : 256, bh ? bh : 256);
        if (depth >= kNestingMax) continue;
        PartSource part(s, offset, length);
        const bool png = In{part}.Bytes(0, "\x89PNG", 4);
        const PictureExtent inner =
            Nested(work, part, png ? static_cast<int>(PictureKind::Png) : kNestedIconBitmap, depth + 1,
                   [&] { return png ? MeasurePng(part) : MeasureBmpHeader(part, 0, true); });
        // An entry whose own header cannot be read would be decoded blind,
        // with whatever size its bytes happen to give.
        if (!inner.Measured) return e;
        TakeNested(e, inner);
    }
    e.Measured = true;
    return e;
}

// --- Targa: the header (the format has no signature).
PictureExtent MeasureTarga(Source& s) {
    PictureExtent e;
    e.Kind = PictureKind::Targa;
    In in{s};
    const uint8_t mapType = in.U8(1), imageType = in.U8(2), bpp = in.U8(16);
    const uint32_t w = in.Le16(12), h = in.Le16(14);
    if (!in.ok || mapType > 1) return e;
    static const uint8_t types[] = {1, 2, 3, 9, 10, 11, 32, 33};
    if (std::find(std::begin(types), std::end(types), imageType) == std::end(types)) return e;
    if (bpp != 1 && bpp != 8 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) return e;
    if (w == 0 || h == 0) return e;
    // A body that cannot hold the pixels the header claims is not there: each
    // stored pixel takes its bytes, and a packet of a run-length body (a
    // byte, then one pixel) gives at most 128 pixels. Such a file is damaged,
    // whatever a loader would fill the rest with. (A claim above the largest
    // picture is measured all the same: it is refused with its size.)
    if (imageType <= 11 && uint64_t(w) * h <= uint64_t(kPictureMaxPixels)) {
        const uint64_t id = in.U8(0), mapLength = in.Le16(5), mapBits = in.U8(7);
        if (!in.ok) return e;
        const uint64_t body = 18 + id + (mapType == 1 ? mapLength * ((mapBits + 7) / 8) : 0);
        const uint64_t pixels = uint64_t(w) * h, pixelBytes = (uint64_t(bpp) + 7) / 8;
        const uint64_t least = imageType >= 9 ? (pixels + 127) / 128 * (1 + pixelBytes) : (pixels * bpp + 7) / 8;
        if (s.Size() < body || s.Size() - body < least) return e;
    }
    e.Measured = true;
    Take(e, w, h);
    return e;
}

// --- PSD and PSB: the canvas, the thumbnails and every layer.
PictureExtent MeasurePsd(Source& s, int depth, Work& work) {
    PictureExtent e;
    e.Kind = PictureKind::Psd;
    In in{s};
    if (!in.Bytes(0, "8BPS", 4)) return e;
    const uint32_t version = in.Be16(4);
    const uint32_t h = in.Be32(14), w = in.Be32(18);
    if (!in.ok || (version != 1 && version != 2) || w == 0 || h == 0) return e;
    const bool big = version == 2;
    e.Measured = true;
    Take(e, w, h);
    uint64_t pos = 26;
    pos += 4 + static_cast<uint64_t>(in.Be32(pos));  // colour mode data
    // Image resources: the thumbnails are JPEG pictures of their own.
    const uint64_t resources = in.Be32(pos);
    if (!in.ok) return e;
    const uint64_t resEnd = pos + 4 + resources;
    for (uint64_t p = pos + 4; p + 12 <= resEnd && work.Spend();) {
        In r{s};
        const uint32_t id = r.Be16(p + 4);
        const uint32_t nameLength = r.U8(p + 6);
        const uint64_t afterName = p + 6 + ((1 + static_cast<uint64_t>(nameLength) + 1) & ~uint64_t(1));
        const uint64_t size = r.Be32(afterName);
        if (!r.ok) break;
        const uint64_t data = afterName + 4;
        if ((id == 1033 || id == 1036) && size >= 28) {
            Take(e, r.Be32(data + 4), r.Be32(data + 8));
            if (depth < kNestingMax) {
                PartSource jpeg(s, data + 28, size - 28);
                TakeNested(e, Nested(work, jpeg, static_cast<int>(PictureKind::Jpeg), depth + 1,
                                     [&] { return MeasureJpeg(jpeg, depth + 1, work); }));
            }
        }
        p = data + size + (size & 1);
    }
    // Layers: each has a rectangle of its own.
    pos = resEnd;
    const uint64_t maskSection = in.Un(pos, big ? 8 : 4, false);
    if (!in.ok || maskSection == 0) return e;
    const uint64_t layerInfo = pos + (big ? 8 : 4);
    In l{s};
    const uint64_t layerLength = l.Un(layerInfo, big ? 8 : 4, false);
    const int16_t rawCount = static_cast<int16_t>(l.Be16(layerInfo + (big ? 8 : 4)));
    if (!l.ok || layerLength == 0) return e;
    const int count = rawCount < 0 ? -static_cast<int>(rawCount) : rawCount;
    uint64_t p = layerInfo + (big ? 8 : 4) + 2;
    for (int i = 0; i < count && work.Spend(); ++i) {
        const int32_t top = static_cast<int32_t>(l.Be32(p)), left = static_cast<int32_t>(l.Be32(p + 4));
        const int32_t bottom = static_cast<int32_t>(l.Be32(p + 8)), right = static_cast<int32_t>(l.Be32(p + 12));
        const uint32_t channels = l.Be16(p + 16);
        if (!l.ok) break;
        if (bottom > top && right > left)
            Take(e, static_cast<uint64_t>(int64_t(right) - left), static_cast<uint64_t>(int64_t(bottom) - top));
        p += 18 + static_cast<uint64_t>(channels) * (big ? 10 : 6);
        if (!l.Bytes(p, "8BIM", 4)) break;
        p += 12;
        const uint64_t extra = l.Be32(p);
        if (!l.ok) break;
        p += 4 + extra;
    }
    return e;
}

// --- PCX: the window of the header.
PictureExtent MeasurePcx(Source& s) {
    PictureExtent e;
    e.Kind = PictureKind::Pcx;
    In in{s};
    const uint8_t maker = in.U8(0), version = in.U8(1), encoding = in.U8(2);
    const uint32_t x0 = in.Le16(4), y0 = in.Le16(6), x1 = in.Le16(8), y1 = in.Le16(10);
    if (!in.ok || maker != 0x0A || version > 5 || encoding > 1) return e;
    if (x1 < x0 || y1 < y0) return e;
    e.Measured = true;
    Take(e, uint64_t(x1) - x0 + 1, uint64_t(y1) - y0 + 1);
    return e;
}

// --- Portable bit, grey and pixel maps: the size in text after the magic.
PictureExtent MeasurePnm(Source& s) {
    PictureExtent e;
    e.Kind = PictureKind::Pnm;
    uint8_t buf[4096] = {};
    const size_t n = static_cast<size_t>(std::min<uint64_t>(s.Size(), sizeof buf));
    if (n < 3 || !s.Read(0, n, buf) || buf[0] != 'P' || buf[1] < '1' || buf[1] > '6') return e;
    size_t p = 2;
    uint64_t values[2] = {};
    for (uint64_t& v : values) {
        for (;;) {
            while (p < n && (buf[p] == ' ' || buf[p] == '\t' || buf[p] == '\r' || buf[p] == '\n' || buf[p] == '\f' ||
                             buf[p] == '\v'))
                ++p;
            if (p < n && buf[p] == '#') {
                while (p < n && buf[p] != '\n' && buf[p] != '\r') ++p;
                continue;
            }
            break;
        }
        if (p >= n || buf[p] < '0' || buf[p] > '9') return e;
        int digits = 0;
        while (p < n && buf[p] >= '0' && buf[p] <= '9') {
            if (++digits > 12) return e;
            v = v * 10 + (buf[p++] - '0');
        }
    }
    if (values[0] == 0 || values[1] == 0) return e;
    e.Measured = true;
    Take(e, values[0], values[1]);
    return e;
}

// --- PhotoCD: the decoder reads the base picture, which has one size.
PictureExtent MeasurePcd(Source& s) {
    PictureExtent e;
    e.Kind = PictureKind::Pcd;
    if (!In{s}.Bytes(0x800, "PCD_IPI", 7)) return e;
    e.Measured = true;
    Take(e, 768, 512);
    return e;
}

PictureKind KindOfSource(Source& s) {
    uint8_t b[16] = {};
    const size_t n = static_cast<size_t>(std::min<uint64_t>(s.Size(), sizeof b));
    if (!s.Read(0, n, b)) return PictureKind::Unknown;
    const std::string head(reinterpret_cast<const char*>(b), n);
    const PictureKind kind = PictureKindOf(head);
    if (kind != PictureKind::Unknown) return kind;
    if (In{s}.Bytes(0x800, "PCD_IPI", 7)) return PictureKind::Pcd;
    return PictureKind::Unknown;
}

PictureExtent MeasureSource(Source& s, PictureKind kind, int depth, Work& work) {
    if (kind == PictureKind::Unknown) kind = KindOfSource(s);
    switch (kind) {
    case PictureKind::Bmp: return MeasureBmp(s);
    case PictureKind::Ico: return MeasureIco(s, depth, work);
    case PictureKind::Gif: return MeasureGif(s, work);
    case PictureKind::Jpeg: return MeasureJpeg(s, depth, work);
    case PictureKind::Png: return MeasurePng(s);
    case PictureKind::Tiff: return MeasureTiff(s, work);
    case PictureKind::Targa: return MeasureTarga(s);
    case PictureKind::Psd: return MeasurePsd(s, depth, work);
    case PictureKind::Pcx: return MeasurePcx(s);
    case PictureKind::Pnm: return MeasurePnm(s);
    case PictureKind::Pcd: return MeasurePcd(s);
    case PictureKind::Unknown: break;
    }
    return {};
}

// The whole file: a measure whose work ran out measures nothing.
PictureExtent MeasureWhole(Source& s, PictureKind kind, Work& work) {
    PictureExtent e = MeasureSource(s, kind, 0, work);
    if (work.Out()) e.Measured = false;
    e.Work = static_cast<int64_t>(work.Spent());
    return e;
}

} // namespace

PictureKind PictureKindOf(const std::string& head) {
    auto starts = [&](const char* sig, size_t n) { return head.size() >= n && head.compare(0, n, sig, n) == 0; };
    if (starts("\x89PNG\r\n\x1a\n", 8)) return PictureKind::Png;
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return PictureKind::Gif;
    if (starts("\xFF\xD8\xFF", 3)) return PictureKind::Jpeg;
    if (starts("BM", 2)) return PictureKind::Bmp;
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4)) return PictureKind::Tiff;
    if (starts("8BPS", 4)) return PictureKind::Psd;
    if (starts("\0\0\1\0", 4) || starts("\0\0\2\0", 4)) return PictureKind::Ico;
    if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' &&
        std::strchr(" \t\r\n#", head[2]) != nullptr && head[2] != '\0')
        return PictureKind::Pnm;
    if (head.size() >= 3 && static_cast<uint8_t>(head[0]) == 0x0A && static_cast<uint8_t>(head[1]) <= 5 &&
        static_cast<uint8_t>(head[2]) <= 1)
        return PictureKind::Pcx;
    return PictureKind::Unknown;
}

PictureKind PictureKindOfExtension(const std::string& extension) {
    std::string x = extension;
    for (char& c : x)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (x == "bmp" || x == "dib") return PictureKind::Bmp;
    if (x == "ico" || x == "cur") return PictureKind::Ico;
    if (x == "gif") return PictureKind::Gif;
    if (x == "jpg" || x == "jpeg" || x == "jpe" || x == "jif") return PictureKind::Jpeg;
    if (x == "png") return PictureKind::Png;
    if (x == "tif" || x == "tiff") return PictureKind::Tiff;
    if (x == "tga" || x == "targa") return PictureKind::Targa;
    if (x == "psd" || x == "psb") return PictureKind::Psd;
    if (x == "pcx") return PictureKind::Pcx;
    if (x == "pbm" || x == "pgm" || x == "ppm" || x == "pnm") return PictureKind::Pnm;
    if (x == "pcd") return PictureKind::Pcd;
    return PictureKind::Unknown;
}

PictureExtent PictureMeasureBytes(const std::string& bytes, PictureKind kind) {
    MemorySource s(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    Work work(s.Size());
    return MeasureWhole(s, kind, work);
}

PictureExtent PictureMeasureFile(const std::string& path, PictureKind kind) {
    FileSource s(path);
    if (!s.Open()) return {};
    Work work(s.Size());
    s.PayFrom(work);
    return MeasureWhole(s, kind, work);
}

} // namespace tme
