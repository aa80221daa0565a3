// Device contexts, drawing objects, bitmaps, pixel access and span painting.
#include "platform/Gdi.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cstring>

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include "platform/Gdi_Internal.h"

namespace tme {

namespace gdi {

namespace {

// Index of the "white" bit of a monochrome image: 1 unless its table says
// otherwise.
int MonoWhiteBit(const QImage& image) {
    // The lighter of the first two entries counts as white, so an image with a reversed table
    // still reads and writes correctly. Equal brightness gives bit 1.
    const QList<QRgb> table = image.colorTable();
    if (table.size() >= 2) {
        const auto lum = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); };
        return lum(table[0]) > lum(table[1]) ? 0 : 1;
    }
    return 1;
}

// Format_Mono keeps the leftmost pixel in the highest bit, the LSB format in the lowest. Pixel 10
// lies in byte 1 at offset 2: shift 5 for Format_Mono, shift 2 for the other.
inline int MonoBit(const uchar* line, QImage::Format f, int x) {
    if (f == QImage::Format_Mono) return (line[x >> 3] >> (7 - (x & 7))) & 1;
    return (line[x >> 3] >> (x & 7)) & 1;
}

// Changes one bit and leaves the seven neighbours in the byte as they were.
inline void SetMonoBit(uchar* line, QImage::Format f, int x, int bit) {
    const uchar mask = f == QImage::Format_Mono ? static_cast<uchar>(0x80 >> (x & 7))
                                                : static_cast<uchar>(1 << (x & 7));
    if (bit) line[x >> 3] |= mask;
    else line[x >> 3] &= static_cast<uchar>(~mask);
}

// Picks the table entry with the smallest squared distance over red, green and blue. An exact
// match ends the search, a tie keeps the lower index, and an empty table gives 0.
int NearestIndex(const QImage& image, uint32_t rgb) {
    const int n = image.colorCount();
    int best = 0;
    // -1 marks that no entry has been measured yet, so the first one is always taken.
    int64_t bestDist = -1;
    const int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
              b = static_cast<int>(rgb & 0xFF);
    for (int i = 0; i < n; ++i) {
        const QRgb c = image.color(i);
        if ((c & 0xFFFFFFu) == rgb) return i;
        const int dr = qRed(c) - r, dg = qGreen(c) - g, db = qBlue(c) - b;
        const int64_t d = static_cast<int64_t>(dr) * dr + static_cast<int64_t>(dg) * dg +
                          static_cast<int64_t>(db) * db;
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

} // namespace

// Sorts formats by how their pixels can be reached: 32-bit words, single bits or table indexes
// directly, and the rest through QImage's slower pixel calls.
Kind KindOf(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return Kind::Colour;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return Kind::Mono;
    case QImage::Format_Indexed8:
        return Kind::Indexed;
    default:
        return Kind::Other;
    }
}

// Returns 0xRRGGBB with the top byte cleared, whatever the format. The caller must keep x and y
// inside the image, since the scan line is indexed unchecked.
uint32_t ReadPixel(const QImage& image, int x, int y) {
    switch (KindOf(image)) {
    case Kind::Colour:
        // constScanLine does not detach a shared image, so reading never causes a copy.
        return reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x] & 0xFFFFFFu;
    case Kind::Mono:
        return MonoBit(image.constScanLine(y), image.format(), x) == MonoWhiteBit(image)
                   ? 0xFFFFFFu
                   : 0u;
    case Kind::Indexed: {
        const int i = image.constScanLine(y)[x];
        // An index beyond the colour table reads as black.
        return i < image.colorCount() ? (image.color(i) & 0xFFFFFFu) : 0u;
    }
    default:
        return image.pixel(x, y) & 0xFFFFFFu;
    }
}

// Takes 0xRRGGBB and expects x and y inside the image. scanLine detaches, so an image sharing its
// pixels gets its own copy first.
void WritePixel(QImage& image, int x, int y, uint32_t value) {
    switch (KindOf(image)) {
    case Kind::Colour:
        // The top byte is always set to opaque, which the ARGB formats need for the pixel to show.
        reinterpret_cast<uint32_t*>(image.scanLine(y))[x] = (value & 0xFFFFFFu) | 0xFF000000u;
        break;
    case Kind::Mono: {
        const int white = MonoWhiteBit(image);
        // Only bit 0 of the value counts, so callers pass 0 or 0xFFFFFF as DeviceValue makes them:
        // 0xFFFFFF sets white, while 0x808080 would set black.
        SetMonoBit(image.scanLine(y), image.format(), x, (value & 1u) ? white : 1 - white);
        break;
    }
    case Kind::Indexed:
        image.scanLine(y)[x] = static_cast<uchar>(NearestIndex(image, value & 0xFFFFFFu));
        break;
    default:
        image.setPixel(x, y, (value & 0xFFFFFFu) | 0xFF000000u);
        break;
    }
}

// Gives the same values as ReadPixel for n pixels from x, but settles format, scan line and colour
// table once for the row. The whole run must lie inside the image.
void ReadRow(const QImage& image, int x, int y, int n, uint32_t* out) {
    const Kind k = KindOf(image);
    if (k == Kind::Colour) {
        const uint32_t* p = reinterpret_cast<const uint32_t*>(image.constScanLine(y)) + x;
        for (int i = 0; i < n; ++i) out[i] = p[i] & 0xFFFFFFu;
        return;
    }
    if (k == Kind::Mono) {
        const uchar* line = image.constScanLine(y);
        const int white = MonoWhiteBit(image);
        for (int i = 0; i < n; ++i)
            out[i] = MonoBit(line, image.format(), x + i) == white ? 0xFFFFFFu : 0u;
        return;
    }
    if (k == Kind::Indexed) {
        const uchar* line = image.constScanLine(y) + x;
        const QList<QRgb> table = image.colorTable();
        for (int i = 0; i < n; ++i)
            out[i] = line[i] < table.size() ? (table[line[i]] & 0xFFFFFFu) : 0u;
        return;
    }
    for (int i = 0; i < n; ++i) out[i] = image.pixel(x + i, y) & 0xFFFFFFu;
}

// The row form of WritePixel, with the same rule for monochrome images that bit 0 alone decides.
void WriteRow(QImage& image, int x, int y, int n, const uint32_t* values) {
    const Kind k = KindOf(image);
    if (k == Kind::Colour) {
        uint32_t* p = reinterpret_cast<uint32_t*>(image.scanLine(y)) + x;
        for (int i = 0; i < n; ++i) p[i] = values[i] | 0xFF000000u;
        return;
    }
    if (k == Kind::Mono) {
        uchar* line = image.scanLine(y);
        const int white = MonoWhiteBit(image);
        for (int i = 0; i < n; ++i)
            SetMonoBit(line, image.format(), x + i, (values[i] & 1u) ? white : 1 - white);
        return;
    }
    if (k == Kind::Indexed) {
        uchar* line = image.scanLine(y) + x;
        // No masked 24-bit value can equal this, so the first pixel always searches the table.
        // After that, runs of one colour reuse the index found.
        uint32_t lastValue = 0xFFFFFFFFu;
        int lastIndex = 0;
        for (int i = 0; i < n; ++i) {
            const uint32_t v = values[i] & 0xFFFFFFu;
            if (v != lastValue) {
                lastValue = v;
                lastIndex = NearestIndex(image, v);
            }
            line[i] = static_cast<uchar>(lastIndex);
        }
        return;
    }
    for (int i = 0; i < n; ++i) image.setPixel(x + i, y, (values[i] & 0xFFFFFFu) | 0xFF000000u);
}

// Turns a colour into the value the image's pixels work with, so that raster operations combine
// like with like.
uint32_t DeviceValue(const QImage& image, Color color) {
    if (KindOf(image) == Kind::Mono) {
        const int sum = color.Red() + color.Green() + color.Blue();
        // The channel sum runs from 0 to 765, and 383 is the first whole number above half. Grey
        // 128 sums to 384 and becomes white; grey 127 sums to 381 and becomes black.
        return sum >= 383 ? 0xFFFFFFu : 0u;
    }
    return Rgb24(color);
}

bool HatchBit(int hatch, int x, int y) {
    // The pattern repeats every 8 pixels. Masking also works left of and above the origin: -1 & 7
    // is 7, the last column of the tile before.
    const int xx = x & 7, yy = y & 7;
    switch (hatch) {
    case HS_HORIZONTAL: return yy == 0;
    case HS_VERTICAL: return xx == 0;
    case HS_FDIAGONAL: return ((xx - yy) & 7) == 0;
    // The sum of two values from 0 to 7 is at most 14, so only a sum of 7 matches: the diagonal
    // from (0, 7) to (7, 0).
    case HS_BDIAGONAL: return ((xx + yy) & 7) == 7;
    case HS_CROSS: return yy == 0 || xx == 0;
    case HS_DIAGCROSS: return ((xx - yy) & 7) == 0 || ((xx + yy) & 7) == 7;
    default: return false;
    }
}

// Gives the brush's value at one pixel for callers that combine it themselves. Gaps in a hatch get
// the background colour whatever bkMode says, unlike PaintBrushSpan. The context must have a
// bitmap.
uint32_t PatternValue(const Dc& dc, const Brush& brush, int x, int y) {
    const QImage& im = *dc.bitmap;
    if (brush.style == BS_HATCHED)
        return HatchBit(brush.hatch, x - dc.brushOrigin.x(), y - dc.brushOrigin.y())
                   ? DeviceValue(im, brush.color)
                   : DeviceValue(im, dc.bkColor);
    if (brush.style == BS_NULL) return 0;
    return DeviceValue(im, brush.color);
}

void Changed(Dc& dc) {
    // A widget that is not shown takes no repaint request: not asked.
    if (dc.widget && dc.widget->isVisible()) dc.widget->update();
}

// Clips to the bitmap, so callers may pass coordinates outside it. It asks for no repaint; that is
// left to Changed.
void PaintPixel(Dc& dc, int x, int y, uint32_t value, int rop2) {
    QImage& im = *dc.bitmap;
    if (x < 0 || y < 0 || x >= im.width() || y >= im.height() || rop2 == R2_NOP) return;
    // A plain copy does not depend on the old pixel, so the read is saved.
    if (rop2 == R2_COPYPEN) WritePixel(im, x, y, value);
    else WritePixel(im, x, y, Rop2(rop2, value, ReadPixel(im, x, y)));
}

// Paints x0 up to but not including x1: 3 to 7 covers the pixels 3, 4, 5 and 6. Reversed or empty
// spans paint nothing.
void PaintSpan(Dc& dc, int y, int x0, int x1, uint32_t value, int rop2) {
    QImage& im = *dc.bitmap;
    if (y < 0 || y >= im.height() || rop2 == R2_NOP) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, im.width());
    if (x0 >= x1) return;
    // 32-bit images take the whole clipped run at once; the other formats go pixel by pixel
    // through PaintPixel.
    if (KindOf(im) == Kind::Colour) {
        MixColourRun(reinterpret_cast<uint32_t*>(im.scanLine(y)), x0, x1, value, rop2);
        return;
    }
    for (int x = x0; x < x1; ++x) PaintPixel(dc, x, y, value, rop2);
}

// A null brush leaves the span untouched and a brush without hatch becomes a one-value PaintSpan.
// For a hatch, bkMode decides whether the gaps are filled with the background colour or left as
// they are.
void PaintBrushSpan(Dc& dc, const Brush& brush, int y, int x0, int x1, int rop2) {
    if (brush.style == BS_NULL) return;
    const QImage& im = *dc.bitmap;
    if (brush.style != BS_HATCHED) {
        PaintSpan(dc, y, x0, x1, DeviceValue(im, brush.color), rop2);
        return;
    }
    // Clipped here only to shorten the loop; a y outside the bitmap is still caught by PaintPixel.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, im.width());
    const uint32_t ink = DeviceValue(im, brush.color);
    const uint32_t back = DeviceValue(im, dc.bkColor);
    for (int x = x0; x < x1; ++x) {
        if (HatchBit(brush.hatch, x - dc.brushOrigin.x(), y - dc.brushOrigin.y()))
            PaintPixel(dc, x, y, ink, rop2);
        else if (dc.bkMode == OPAQUE)
            PaintPixel(dc, x, y, back, rop2);
    }
}

// Run lengths in pixels, drawn and skipped by turns: 9, 6, 3, 6 is a dash, a gap, a dot and a gap,
// 24 pixels in all. An empty list means an unbroken line. The lists are static, so the reference
// stays valid.
const std::vector<int>& DashPattern(int style) {
    static const std::vector<int> solid;
    static const std::vector<int> dash{18, 6};
    static const std::vector<int> dot{3, 3};
    static const std::vector<int> dashDot{9, 6, 3, 6};
    static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return solid;
    }
}

// Only pens one pixel wide are dashed. The range test relies on the four dash styles having
// consecutive numbers.
bool PenIsStyled(const Pen& pen) {
    return PenWidth(pen) == 1 && pen.style >= PS_DASH && pen.style <= PS_DASHDOTDOT;
}

} // namespace gdi

using namespace gdi;

// ---------------------------------------------------------------------------
// Drawing objects and contexts

bool Dc::IsMono() const { return HasBitmap() && KindOf(*bitmap) == Kind::Mono; }

// Starts with a monochrome bitmap of one pixel, so the context has something to draw on until a
// real bitmap is selected.
MemoryDc::MemoryDc() : MemoryDc(1, 1, true) {}

// bitmap points at this object's own member, so it holds only while the object stays in place. A
// width or height of zero or less leaves a null image there.
MemoryDc::MemoryDc(int w, int h, bool monochrome) {
    own = monochrome ? CreateBitmap(w, h, 1, 1) : CreateBitmap(w, h, 1, 32);
    bitmap = &own;
}

// Each overload returns what was selected before, so the caller can put it back when done.
Pen SelectObject(Dc& dc, const Pen& pen) { return std::exchange(dc.pen, pen); }
Brush SelectObject(Dc& dc, const Brush& brush) { return std::exchange(dc.brush, brush); }
QFont SelectObject(Dc& dc, const QFont& font) { return std::exchange(dc.font, font); }
// Only the pointer is exchanged: the context does not take ownership, and the image must outlive
// its selection.
QImage* SelectObject(Dc& dc, QImage* bitmap) { return std::exchange(dc.bitmap, bitmap); }

// An unknown mode changes nothing and returns 0. Valid modes start at 1, so 0 cannot be mistaken
// for a previous mode; the other mode setters below work the same way.
int SetROP2(Dc& dc, int mode) {
    if (mode < R2_BLACK || mode > R2_WHITE) return 0;
    return std::exchange(dc.rop2, mode);
}
int GetROP2(const Dc& dc) { return dc.rop2; }
int SetBkMode(Dc& dc, int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return std::exchange(dc.bkMode, mode);
}
Color SetBkColor(Dc& dc, Color color) { return std::exchange(dc.bkColor, color); }
Color SetTextColor(Dc& dc, Color color) { return std::exchange(dc.textColor, color); }
int SetStretchBltMode(Dc& dc, int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return std::exchange(dc.stretchMode, mode);
}
int GetStretchBltMode(const Dc& dc) { return dc.stretchMode; }
int SetPolyFillMode(Dc& dc, int mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return std::exchange(dc.polyFillMode, mode);
}
QPoint SetBrushOrgEx(Dc& dc, int x, int y) { return std::exchange(dc.brushOrigin, QPoint(x, y)); }

// ---------------------------------------------------------------------------
// Bitmaps

QImage CreateBitmap(int w, int h, int planes, int bitsPerPixel) {
    // A null image is the answer to bad sizes, more than one plane, or a failed allocation.
    if (w <= 0 || h <= 0 || planes != 1) return {};
    if (bitsPerPixel == 1) {
        QImage im(w, h, QImage::Format_Mono);
        if (im.isNull()) return {};
        // Entry 1 is white, in line with what MonoWhiteBit assumes for an image without a table.
        // The fill with index 0 then makes the bitmap black.
        im.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        im.fill(0);
        return im;
    }
    if (bitsPerPixel == 8) {
        QImage im(w, h, QImage::Format_Indexed8);
        if (im.isNull()) return {};
        QList<QRgb> table;
        // A grey ramp, where index and brightness are the same number.
        for (int i = 0; i < 256; ++i) table.push_back(qRgb(i, i, i));
        im.setColorTable(table);
        im.fill(0);
        return im;
    }
    // Every depth other than 1 and 8 becomes a 32-bit image; the depth asked for is not kept.
    QImage im(w, h, QImage::Format_RGB32);
    if (im.isNull()) return {};
    im.fill(0xFF000000u);
    return im;
}

// A monochrome context gives a monochrome bitmap, and every other one, also a context without a
// bitmap, a 32-bit one.
QImage CreateCompatibleBitmap(const Dc& dc, int w, int h) {
    return CreateBitmap(w, h, 1, dc.IsMono() ? 1 : 32);
}

// Entries past the 256th are ignored, as an 8-bit index cannot reach them.
QImage CreateDIBSection8(int w, int h, const std::vector<RGBQUAD>& table) {
    if (w <= 0 || h <= 0) return {};
    QImage im(w, h, QImage::Format_Indexed8);
    if (im.isNull()) return {};
    QList<QRgb> colors;
    for (size_t i = 0; i < table.size() && i < 256; ++i)
        colors.push_back(qRgb(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue));
    // The fill below uses index 0, so at least one entry has to exist.
    if (colors.isEmpty()) colors.push_back(qRgb(0, 0, 0));
    im.setColorTable(colors);
    im.fill(0);
    return im;
}

// Copies up to count entries from start and returns how many there were. With a table of 16, start
// 10 and count 20, it gives 6. Images without a colour table give 0.
int GetDIBColorTable(const QImage& bitmap, int start, int count, RGBQUAD* entries) {
    if (bitmap.isNull() || start < 0 || count <= 0 || entries == nullptr) return 0;
    const Kind k = KindOf(bitmap);
    if (k != Kind::Indexed && k != Kind::Mono) return 0;
    const QList<QRgb> table = bitmap.colorTable();
    int n = 0;
    for (int i = start; i < table.size() && n < count; ++i, ++n) {
        const QRgb c = table[i];
        entries[n] = RGBQUAD{static_cast<uint8_t>(qBlue(c)), static_cast<uint8_t>(qGreen(c)),
                             static_cast<uint8_t>(qRed(c)), 0};
    }
    return n;
}

// Pixels keep their indexes, so changing an entry recolours every pixel that uses it. On a
// monochrome image it can also change which bit MonoWhiteBit takes as white.
int SetDIBColorTable(QImage& bitmap, int start, int count, const RGBQUAD* entries) {
    if (bitmap.isNull() || start < 0 || count <= 0 || entries == nullptr) return 0;
    const Kind k = KindOf(bitmap);
    if (k != Kind::Indexed && k != Kind::Mono) return 0;
    QList<QRgb> table = bitmap.colorTable();
    // A monochrome image has two entries: start 1 with count 5 sets entry 1 alone and returns 1.
    const int limit = k == Kind::Mono ? 2 : 256;
    int n = 0;
    for (int i = start; i < limit && n < count; ++i, ++n) {
        while (table.size() <= i) table.push_back(qRgb(0, 0, 0));
        // The table has been padded with black up to i, so an entry beyond its old end can be set.
        table[i] = qRgb(entries[n].rgbRed, entries[n].rgbGreen, entries[n].rgbBlue);
    }
    bitmap.setColorTable(table);
    return n;
}

namespace {

// Walks the scan lines of a DIB transfer: for line i of the caller's buffer
// (width values each) calls visit(i, y) with the bitmap row y it stands for;
// a bottom-up DIB (height > 0) counts its scan lines from the bottom row.
// Lines outside the bitmap are passed with y = -1. Returns the rows visited
// inside the bitmap.
template <typename Visit>
int DibScanWalk(const QImage& bitmap, int startScan, int scanCount, bool haveBits, int width,
                int height, Visit&& visit) {
    if (bitmap.isNull() || !haveBits || width <= 0 || height == 0 || scanCount <= 0 || startScan < 0)
        return 0;
    const int total = height < 0 ? -height : height;
    // Zero or less when startScan lies at or beyond the end of the DIB; the loop then does not run
    // and 0 is returned.
    const int n = std::min(scanCount, total - startScan);
    int copied = 0;
    for (int i = 0; i < n; ++i) {
        const int scan = startScan + i;
        int y = height < 0 ? scan : (bitmap.height() - 1 - scan);
        if (y < 0 || y >= bitmap.height()) y = -1;
        visit(i, y);
        if (y >= 0) ++copied;
    }
    return copied;
}

} // namespace

// The buffer must hold width values for each line delivered. Parts of a line beyond the bitmap's
// right edge, and whole lines outside it, are filled with 0.
int GetDIBits(const QImage& bitmap, int startScan, int scanCount, uint32_t* bits, int width,
              int height) {
    const int copyW = std::min(width, bitmap.width());
    // The size is held at 0 or more because a negative width is refused only later, inside
    // DibScanWalk.
    std::vector<uint32_t> row(static_cast<size_t>(std::max(copyW, 0)));
    return DibScanWalk(bitmap, startScan, scanCount, bits != nullptr, width, height, [&](int i, int y) {
        uint32_t* out = bits + static_cast<size_t>(i) * static_cast<size_t>(width);
        std::fill(out, out + width, 0u);
        if (y < 0) return;
        ReadRow(bitmap, 0, y, copyW, row.data());
        std::copy(row.begin(), row.end(), out);
    });
}

// Only the overlap of the DIB and the bitmap is written; bitmap pixels right of the DIB's width
// keep their values.
int SetDIBits(QImage& bitmap, int startScan, int scanCount, const uint32_t* bits, int width,
              int height) {
    const int copyW = std::min(width, bitmap.width());
    std::vector<uint32_t> row(static_cast<size_t>(std::max(copyW, 0)));
    return DibScanWalk(bitmap, startScan, scanCount, bits != nullptr, width, height, [&](int i, int y) {
        if (y < 0) return;
        const uint32_t* in = bits + static_cast<size_t>(i) * static_cast<size_t>(width);
        // The top byte of the caller's values carries no colour and is cleared before the row is
        // written.
        for (int x = 0; x < copyW; ++x) row[static_cast<size_t>(x)] = in[x] & 0xFFFFFFu;
        WriteRow(bitmap, 0, y, copyW, row.data());
    });
}

// ---------------------------------------------------------------------------
// Pixels

Color SetPixel(Dc& dc, int x, int y, Color color) {
    if (!dc.HasBitmap() || x < 0 || y < 0 || x >= dc.Width() || y >= dc.Height())
        return CLR_INVALID;
    WritePixel(*dc.bitmap, x, y, DeviceValue(*dc.bitmap, color));
    Changed(dc);
    // Reads the pixel back, since the bitmap may not hold the exact colour: on a monochrome one,
    // RGB(200, 200, 200) sums to 600 and returns white.
    return ColorOfRgb24(ReadPixel(*dc.bitmap, x, y));
}

// CLR_INVALID stands for a missing bitmap or a point outside it.
Color GetPixel(const Dc& dc, int x, int y) {
    if (!dc.HasBitmap() || x < 0 || y < 0 || x >= dc.Width() || y >= dc.Height())
        return CLR_INVALID;
    return ColorOfRgb24(ReadPixel(*dc.bitmap, x, y));
}

// ---------------------------------------------------------------------------
// Rectangles and system colours

bool IsRectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool IntersectRect(RECT& result, const RECT& a, const RECT& b) {
    // Built in a local first, so result may be the same object as a or b. Rectangles that only
    // touch do not intersect: 0 to 10 and 10 to 20 give left 10 and right 10, which is empty.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (IsRectEmpty(a) || IsRectEmpty(b) || IsRectEmpty(r)) {
        result = RECT{};
        return false;
    }
    result = r;
    return true;
}

namespace {

// The application's palette, copied once and again after it changes (the
// system colours are read for every drawing property a surface sets). The
// generation counts the copies.
const QPalette& AppPalette(uint64_t* generation = nullptr) {
    // Expects a running GUI application, which GetSysColor checks before calling.
    static QPalette kept;
    static bool valid = false;
    static uint64_t copies = 0;
    static QPointer<QGuiApplication> watched;
    // A new application object needs its own connection and makes the kept palette stale. The
    // QPointer turns null when the old object is destroyed, so even a new one at the same address
    // is noticed.
    if (watched != qGuiApp) {
        watched = qGuiApp;
        valid = false;
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QObject::connect(qGuiApp, &QGuiApplication::paletteChanged, [] { valid = false; });
        QT_WARNING_POP
    }
    if (!valid) {
        kept = QGuiApplication::palette();
        valid = true;
        // The first copy already counts as 1, so a caller that starts from generation 0 sees a
        // change on its first call.
        ++copies;
    }
    if (generation) *generation = copies;
    return kept;
}

// Classic values, used without an application palette and for the indexes
// the palette has no role for.
constexpr uint32_t kClassicSysColors[31] = {
    0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
    0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
    0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0xD77800, 0xC8D0D4};

// Always reads the Active colour group, so the result does not vary with window focus. The index
// must lie within 0 to 30, because the default case uses it on the classic table unchecked.
Color SysColorOfPalette(const QPalette& pal, int index) {
    const auto from = [&](QPalette::ColorRole role) {
        const QColor q = pal.color(QPalette::Active, role);
        return RGB(static_cast<uint8_t>(q.red()), static_cast<uint8_t>(q.green()),
                   static_cast<uint8_t>(q.blue()));
    };
    switch (index) {
    case COLOR_WINDOW: return from(QPalette::Base);
    case COLOR_WINDOWTEXT: return from(QPalette::Text);
    case COLOR_HIGHLIGHT: return from(QPalette::Highlight);
    case COLOR_HIGHLIGHTTEXT: return from(QPalette::HighlightedText);
    case COLOR_BTNFACE: return from(QPalette::Button);
    case COLOR_BTNSHADOW: return from(QPalette::Dark);
    case COLOR_BTNTEXT: return from(QPalette::ButtonText);
    case COLOR_BTNHIGHLIGHT: return from(QPalette::Light);
    case COLOR_3DDKSHADOW: return from(QPalette::Shadow);
    case COLOR_3DLIGHT: return from(QPalette::Midlight);
    case COLOR_INFOTEXT: return from(QPalette::ToolTipText);
    case COLOR_INFOBK: return from(QPalette::ToolTipBase);
    default: return Color(kClassicSysColors[index]);
    }
}

// Whether the running application is a GUI one, asked again only when the
// application object changes.
bool GuiApplicationRunning() {
    // The cast runs once per application object; the QPointer clears itself when that object goes,
    // so a successor is examined afresh.
    static QPointer<QCoreApplication> seen;
    static bool gui = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    if (seen != app) {
        seen = app;
        gui = qobject_cast<QGuiApplication*>(app) != nullptr;
    }
    return gui;
}

} // namespace

// Indexes outside 0 to 30 give black. Without a GUI application the classic value is used and
// nothing is cached, so the palette takes over once such an application runs.
Color GetSysColor(int index) {
    if (index < 0 || index > 30) return Color(0);
    if (!GuiApplicationRunning()) return Color(kClassicSysColors[index]);
    // The colours of one copy of the palette, worked out as they are asked.
    static uint64_t tableOf = 0;
    static std::array<std::optional<Color>, 31> table;
    uint64_t generation = 0;
    const QPalette& pal = AppPalette(&generation);
    // The palette was copied again since the table was filled, so all the colours worked out from
    // the old copy are dropped.
    if (generation != tableOf) {
        table.fill(std::nullopt);
        tableOf = generation;
    }
    std::optional<Color>& c = table[static_cast<size_t>(index)];
    if (!c) c = SysColorOfPalette(pal, index);
    return *c;
}

// A top byte of exactly 0x80 marks a system colour whose index is in the low byte: 0x8000000F asks
// GetSysColor for index 15. Other values are plain colours and lose their top byte, so 0x02123456
// becomes 0x123456.
Color TranslateColor(Color color) {
    if ((color.value & 0xFF000000u) == 0x80000000u)
        return GetSysColor(static_cast<int>(color.value & 0xFFu));
    return Color(color.value & 0xFFFFFFu);
}

} // namespace tme
