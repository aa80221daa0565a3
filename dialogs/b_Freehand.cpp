/*
 * Records mouse strokes as points in twips, paints them as 27-pixel stamps on a black canvas and
 * turns that canvas into a charm picture with its shape description. Mouse calls change both the
 * drawing and the pixels, while loading a work file or importing a shape changes just the
 * FreehandDrawing, so Replay must follow before the canvas shows it. Points begins with a
 * placeholder and StrokeLen ends with a slot for the stroke in progress; recording, removing,
 * saving and reading all depend on both.
 */
#include "dialogs/b_Freehand.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include "core/b_PaletteKeys.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "dialogs/b_CharmBuild.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"
#include "platform/SafeFile.h"
#include "render/FreeImageWrap.h"

namespace tme {

namespace {

// Both tables are indexed by the scale step and must change together. The percentage is about
// 60000 / dpi: 1200 dpi gives 50, 300 dpi gives 200.
constexpr float kDpiFh[10] = {1200, 900, 800, 600, 480, 450, 400, 360, 343, 300};
constexpr int kPercentFh[10] = {50, 66, 75, 100, 125, 133, 150, 166, 175, 200};

int16_t StepFh(int16_t step) { return std::clamp<int16_t>(step, 0, 9); }

// Appends the low byte first whatever the machine's byte order; 1200 (0x04B0) becomes B0 04. Bits
// above the lowest 16 are dropped.
void Put16Fh(std::string& s, int32_t v) {
    const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
    s += static_cast<char>(u & 0xFF);
    s += static_cast<char>(u >> 8);
}
void Put32Fh(std::string& s, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) s += static_cast<char>((u >> (8 * i)) & 0xFF);
}
int16_t Get16Fh(const std::string& s, size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}
int32_t Get32Fh(const std::string& s, size_t at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
    return static_cast<int32_t>(u);
}
// A twips value as whole pixels: both rounded, then divided with truncation.
int32_t PixelFh(float twips, float tpp) {
    // With 15 twips per pixel, 44.6 rounds to 45 and gives pixel 3, while 44.4 rounds to 44 and
    // gives 2. The divisor is at least 1, which prevents a division by zero.
    const auto t = static_cast<int64_t>(std::nearbyint(twips));
    const auto p = std::max<int64_t>(1, static_cast<int64_t>(std::nearbyint(tpp)));
    return static_cast<int32_t>(t / p);
}

// Around each shape the mask is white and the image black. StampDraw relies on this pair: the AND
// then keeps the canvas and the OR adds nothing.
QImage SheetFh() {
    QImage sheet(54, 135, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter p(&sheet);
    // Smoothing would leave grey edge pixels in the mask, which would mix canvas bits into the rim
    // of a stamp.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int k = 0; k < 5; ++k) {
        const int y = 27 * k;
        QPainterPath shape;
        switch (k) {
        case 0: shape.addEllipse(QRectF(1, y + 1, 25, 25)); break;
        case 1: shape.addRoundedRect(QRectF(7, y + 1, 13, 25), 6, 6); break;
        case 2: shape.addEllipse(QRectF(1, y + 1, 25, 25)); break;
        case 3: {
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                // Ten corners, 36 degrees apart, alternate between radius 13 and 5.5. The start at
                // -90 degrees points up because y grows downwards: (13.5, y + 0.5).
                const double a = -M_PI / 2 + i * M_PI / 5, r = (i % 2 == 0) ? 13.0 : 5.5;
                star << QPointF(13.5 + r * std::cos(a), y + 13.5 + r * std::sin(a));
            }
            shape.addPolygon(star);
            shape.closeSubpath();
            break;
        }
        default: {
            QPolygonF d;
            d << QPointF(13.5, y + 0.5) << QPointF(26.5, y + 13.5) << QPointF(13.5, y + 26.5) << QPointF(0.5, y + 13.5);
            shape.addPolygon(d);
            shape.closeSubpath();
            break;
        }
        }
        // Mask: white, the shape black.
        p.fillRect(QRect(0, y, 27, 27), Qt::white);
        p.fillPath(shape, Qt::black);
        // Image: the shape shaded grey on black.
        p.save();
        p.translate(27, 0);
        QBrush brush;
        if (k == 0) {
            brush = QColor(170, 170, 170);
        } else if (k == 1) {
            QLinearGradient g(7, 0, 20, 0);
            g.setColorAt(0, QColor(90, 90, 90));
            g.setColorAt(0.4, QColor(240, 240, 240));
            g.setColorAt(1, QColor(80, 80, 80));
            brush = g;
        } else {
            // The darkest grey here is 70. A black pixel inside a stamp would pass for background
            // in FreehandCharmDescribe and become the key colour.
            QRadialGradient g(QPointF(10, y + 9), 18);
            g.setColorAt(0, QColor(255, 255, 255));
            g.setColorAt(1, QColor(70, 70, 70));
            brush = g;
        }
        p.fillPath(shape, brush);
        p.restore();
    }
    return sheet;
}

// Rounded swatches of the eight charm colours.
QImage SwatchSheetFh() {
    static const QRgb kColours[8] = {qRgb(160, 160, 160), qRgb(230, 40, 40),   qRgb(255, 140, 30),  qRgb(60, 190, 60),
                                     qRgb(60, 90, 230),   qRgb(140, 240, 250), qRgb(250, 245, 140), qRgb(250, 150, 210)};
    QImage sheet(160, 40, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 0, 160, 20), Qt::white);
    for (int k = 0; k < 8; ++k) {
        const QRectF r(20 * k + 2, 3, 16, 14);
        QPainterPath shape;
        shape.addRoundedRect(r, 7, 7);
        p.fillPath(shape, Qt::black);
        QLinearGradient g(0, 23, 0, 37);
        const QColor c = QColor::fromRgb(kColours[k]);
        g.setColorAt(0, c.lighter(140));
        g.setColorAt(0.45, c);
        g.setColorAt(1, c.darker(160));
        p.fillPath(shape.translated(0, 20), g);
    }
    return sheet;
}

// A long pill (stamps run together) and two dots apart (stamps spaced).
QImage SpacingSheetFh() {
    QImage sheet(74, 18, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 0, 74, 9), Qt::white);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(1, 0.5, 30, 8), 4, 4);
    shape.addEllipse(QRectF(48, 0.5, 8, 8));
    shape.addEllipse(QRectF(64, 0.5, 8, 8));
    p.fillPath(shape, Qt::black);
    QLinearGradient g(0, 9, 0, 18);
    g.setColorAt(0, QColor(235, 235, 235));
    g.setColorAt(1, QColor(90, 90, 90));
    p.fillPath(shape.translated(0, 9), g);
    return sheet;
}

} // namespace

const QImage& FreehandSwatchSheet() {
    static const QImage sheet = SwatchSheetFh();
    return sheet;
}

const QImage& FreehandSpacingSheet() {
    static const QImage sheet = SpacingSheetFh();
    return sheet;
}

void SheetPaint(QImage& onto, int x, int y, const QImage& sheet, int mx, int my, int ix, int iy, int w, int h) {
    if (onto.format() != QImage::Format_RGB32 && onto.format() != QImage::Format_ARGB32)
        onto = onto.convertToFormat(QImage::Format_RGB32);
    for (int j = 0; j < h; ++j) {
        const int ty = y + j;
        if (ty < 0 || ty >= onto.height() || my + j < 0 || my + j >= sheet.height() || iy + j < 0 ||
            iy + j >= sheet.height())
            continue;
        auto* row = reinterpret_cast<QRgb*>(onto.scanLine(ty));
        for (int i = 0; i < w; ++i) {
            const int tx = x + i;
            if (tx < 0 || tx >= onto.width() || mx + i < 0 || mx + i >= sheet.width() || ix + i < 0 ||
                ix + i >= sheet.width())
                continue;
            const QRgb m = sheet.pixel(mx + i, my + j), im = sheet.pixel(ix + i, iy + j);
            // Where the mask is white and the image black, the pixel stays as it was; where the
            // mask is black, the image colour replaces it. The top byte is set so that the result
            // is opaque.
            row[tx] = 0xFF000000u | (((row[tx] & m) | im) & 0xFFFFFFu);
        }
    }
}

float FreehandScaleDpi(int16_t step) { return kDpiFh[StepFh(step)]; }

std::string FreehandScaleText(int16_t step) {
    return LangText(TextId(0x2C90), std::to_string(kPercentFh[StepFh(step)]), FormatDecimal(kDpiFh[StepFh(step)], 0, false));
}

std::string FreehandSpacingText(int16_t spacing) {
    // Rounds to the nearest percent of the 27-pixel stamp: 14 pixels give 51.9, shown as 52.
    // Spacing 1 would come out as 4 but is shown as 0.
    const int p = spacing == 1 ? 0 : static_cast<int>(std::floor(spacing * 100.0 / 27.0 + 0.5));
    return LangText(TextId(0x2C85), std::to_string(p), std::to_string(spacing));
}

std::string FreehandColourRecord(int16_t index) {
    static const char* const kRecords[8] = {
        "DG,2,FFFFFF,808080,808080,000000", "DG,2,FFFFFF,8080FF,8080FF,000080", "DG,2,FFFFFF,4080FF,4080FF,004080",
        "DG,2,FFFFFF,80FF80,80FF80,004000", "DG,2,FFFFFF,FF8080,FF8080,800000", "DG,2,FFFFFF,FF8020,FF8020,804000",
        "DG,2,FFFFFF,80FFFF,80FFFF,008080", "DG,2,FFFFFF,FF80FF,FF80FF,800080"};
    // An index outside 0..7 yields an empty string, and FreehandCharmDescribe then leaves the
    // colour record out.
    return index >= 0 && index <= 7 ? kRecords[index] : std::string();
}

const QImage& FreehandStampSheet() {
    static const QImage sheet = SheetFh();
    return sheet;
}

// Leaves the settings alone. One length must remain, because MouseDown writes to
// StrokeLen[StrokeCount], and one placeholder point, so that PointCount gives 0.
void FreehandDrawing::Clear() {
    StrokeCount = 0;
    StrokeLen.assign(1, 0);
    Points.assign(1, {0, 0});
}

// Writes seven 16-bit values, a 32-bit length per finished stroke, the 32-bit point count and two
// 16-bit pixel positions per point. One stroke of two points takes 14 + 4 + 4 + 8 = 30 bytes.
// Fractions of a pixel are lost.
std::string FreehandWorkBytes(const FreehandDrawing& d, float tppX, float tppY) {
    std::string s;
    for (int16_t v : {d.Style1, d.Style2, d.ColorIndex, d.Spacing, d.ScaleStep, d.GridKind, d.StrokeCount})
        Put16Fh(s, v);
    for (int16_t k = 0; k < d.StrokeCount; ++k) Put32Fh(s, d.StrokeLen[static_cast<size_t>(k)]);
    Put32Fh(s, d.PointCount());
    for (int32_t k = 1; k <= d.PointCount(); ++k) {
        Put16Fh(s, PixelFh(d.Points[static_cast<size_t>(k)][0], tppX));
        Put16Fh(s, PixelFh(d.Points[static_cast<size_t>(k)][1], tppY));
    }
    return s;
}

bool FreehandWorkRead(const std::string& s, FreehandDrawing& d, float tppX, float tppY) {
    if (s.size() < 18) return false;
    const int16_t v[7] = {Get16Fh(s, 0), Get16Fh(s, 2), Get16Fh(s, 4), Get16Fh(s, 6),
                          Get16Fh(s, 8), Get16Fh(s, 10), Get16Fh(s, 12)};
    const auto in = [](int16_t x, int lo, int hi) { return x >= lo && x <= hi; };
    if (!in(v[0], 0, 4) || !in(v[1], 0, 4) || !in(v[2], 0, 7) || !in(v[3], 1, 27) || !in(v[4], 0, 9) ||
        !in(v[5], 0, 2) || v[6] < 0)
        return false;
    const size_t n = static_cast<size_t>(v[6]);
    if (s.size() < 18 + 4 * n) return false;
    const int32_t m = Get32Fh(s, 14 + 4 * n);
    // The size must match exactly, so a truncated file or one with extra bytes at the end is
    // refused, and the point loop below needs no bounds check.
    if (m < 0 || s.size() != 18 + 4 * n + 4 * static_cast<size_t>(m)) return false;
    std::vector<int32_t> lens(n + 1, 0);
    int64_t total = 0;
    for (size_t k = 0; k < n; ++k) {
        lens[k] = Get32Fh(s, 14 + 4 * k);
        if (lens[k] < 0) return false;
        total += lens[k];
    }
    if (total != m) return false;
    FreehandDrawing r;
    r.Style1 = v[0];
    r.Style2 = v[1];
    r.ColorIndex = v[2];
    r.Spacing = v[3];
    r.ScaleStep = v[4];
    r.GridKind = v[5];
    r.StrokeCount = v[6];
    r.StrokeLen = std::move(lens);
    r.Points.assign(static_cast<size_t>(m) + 1, {0, 0});
    for (int32_t k = 1; k <= m; ++k) {
        const size_t at = 18 + 4 * n + 4 * static_cast<size_t>(k - 1);
        r.Points[static_cast<size_t>(k)] = {Get16Fh(s, at) * tppX, Get16Fh(s, at + 2) * tppY};
    }
    d = std::move(r);
    return true;
}

bool WorkFileSave(const std::string& path, const FreehandDrawing& d, float tppX, float tppY) {
    return ReplaceFileContents(path, FreehandWorkBytes(d, tppX, tppY)) == 0;
}

bool WorkFileLoad(const std::string& path, FreehandDrawing& d, float tppX, float tppY) {
    QFile f(AnsiPath(path));
    if (!f.exists() || f.size() > (int64_t(1) << 26) || !f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    return FreehandWorkRead(std::string(bytes.constData(), static_cast<size_t>(bytes.size())), d, tppX, tppY);
}

bool ShapeFileImport(const std::string& path, FreehandDrawing& d, float cx, float cy, float sx, float sy, float tppX,
                     float tppY) {
    if (!QFile::exists(AnsiPath(path))) return false;
    std::vector<ShapePoint> pts;
    try {
        const int16_t fn = FreeFile();
        FileOpen(fn, path, FileMode::Input);
        FileGuard guard(fn);
        // The first field is read and dropped, so that ShapePointsLoad starts at the one after it.
        ReadTextField(fn);
        ShapePointsLoad(fn, pts, cx * tppX, cy * tppY, sx * tppX, sy * tppY);
    } catch (const RuntimeError&) {
        return false;
    }
    if (pts.empty()) return false;
    FreehandDrawing r = d;
    const size_t n = pts.size();
    r.StrokeCount = 1;
    r.StrokeLen = {static_cast<int32_t>(n), 0};
    r.Points.assign(n + 1, {0, 0});
    for (size_t i = 0; i < n; ++i) r.Points[i + 1] = {pts[i].X * tppX, pts[i].Y * tppY};
    // Closes the outline when its ends differ: four corners become five points and StrokeLen {5,
    // 0}. An outline already closed gets no extra point.
    if (r.Points[n][0] != r.Points[1][0] || r.Points[n][1] != r.Points[1][1]) {
        r.Points.push_back(r.Points[1]);
        r.StrokeLen[0] = static_cast<int32_t>(n + 1);
    }
    d = std::move(r);
    return true;
}

// ---------------------------------------------------------------------------
// The canvas

FreehandCanvas::FreehandCanvas() : Canvas(kFreehandCanvas, kFreehandCanvas, QImage::Format_RGB32) {
    Canvas.fill(Qt::black);
}

// Overlays one stamp centred on a position in twips. With a spacing above 1 and two different
// styles the stamps alternate, beginning with Style1 because curStamp_ is -1 when a stroke starts.
void FreehandCanvas::StampDraw(float x, float y) {
    int16_t stamp = Drawing.Style1;
    if (Drawing.Spacing > 1 && Drawing.Style1 != Drawing.Style2)
        stamp = curStamp_ == Drawing.Style1 ? Drawing.Style2 : Drawing.Style1;
    curStamp_ = stamp;
    // 13 is the offset of the middle pixel of 27. x = 300 is pixel 20, so the stamp covers columns
    // 7..33; parts beyond the canvas are skipped below.
    const int px = static_cast<int>(x) / 15 - 13, py = static_cast<int>(y) / 15 - 13;
    const QImage& sheet = FreehandStampSheet();
    const int sy = 27 * std::clamp<int16_t>(stamp, 0, 4);
    for (int j = 0; j < kFreehandStamp; ++j) {
        const int cy = py + j;
        if (cy < 0 || cy >= Canvas.height()) continue;
        auto* line = reinterpret_cast<QRgb*>(Canvas.scanLine(cy));
        const auto* src = reinterpret_cast<const QRgb*>(sheet.constScanLine(sy + j));
        for (int i = 0; i < kFreehandStamp; ++i) {
            const int cx = px + i;
            if (cx < 0 || cx >= Canvas.width()) continue;
            line[cx] = ((line[cx] & src[i]) | src[27 + i]) | 0xFF000000;
        }
    }
}

void FreehandCanvas::MouseDown(int button, float x, float y) {
    // A replay leaves the slot of the open stroke alone, since Replay still has to read it.
    if (!replaying_) Drawing.StrokeLen[static_cast<size_t>(Drawing.StrokeCount)] = 0;
    if (button == 1) {
        curStamp_ = -1;
        MouseMove(button, x, y);
    }
}

// Sets stamps from the last accepted point to this one, a spacing step apart along the axis of the
// larger movement. Just the mouse point is recorded; Replay gets the stamps between again by the
// same calculation.
void FreehandCanvas::MouseMove(int button, float x, float y) {
    if (button != 1) return;
    const float stepX = Drawing.Spacing * TppX, stepY = Drawing.Spacing * TppY;
    // A movement shorter than a step on both axes is ignored without updating the last point, so
    // slow motion adds up until a step is reached.
    if (std::fabs(x - lastX_) < stepX && std::fabs(y - lastY_) < stepY) return;
    // A lastX_ of 0 marks the start of a stroke: one stamp is set, with no line from the previous
    // stroke.
    if (lastX_ <= 0 || (x == lastX_ && y == lastY_)) {
        StampDraw(x, y);
    } else if (y == lastY_ || (x != lastX_ && std::fabs(y - lastY_) < std::fabs(x - lastX_))) {
        const float s = x > lastX_ ? 1.0f : -1.0f;
        // From (150, 150) to (250, 180) with steps of 30 twips, stamps fall at x = 180, 210 and
        // 240 with y = 159, 168 and 177.
        for (float v = lastX_ + s * stepX; s > 0 ? v <= x : v >= x; v += s * stepX)
            StampDraw(v, y == lastY_ ? y : lastY_ + (v - lastX_) * (y - lastY_) / (x - lastX_));
    } else {
        const float s = y > lastY_ ? 1.0f : -1.0f;
        for (float w = lastY_ + s * stepY; s > 0 ? w <= y : w >= y; w += s * stepY)
            StampDraw(x == lastX_ ? x : lastX_ + (w - lastY_) * (x - lastX_) / (y - lastY_), w);
    }
    // Recording during a replay would double the drawing, and the push_back could move Points
    // while Replay holds a reference into it.
    if (!replaying_) {
        ++Drawing.StrokeLen[static_cast<size_t>(Drawing.StrokeCount)];
        Drawing.Points.push_back({x, y});
    }
    lastX_ = x;
    lastY_ = y;
}

void FreehandCanvas::MouseUp() {
    lastX_ = 0;
    // StrokeCount has 16 bits, so counting stops at 32767. The added 0 is the slot of the next
    // stroke and keeps StrokeLen one entry longer than StrokeCount.
    if (!replaying_ && Drawing.StrokeCount < 32767) {
        ++Drawing.StrokeCount;
        Drawing.StrokeLen.push_back(0);
    }
}

// Feeds the stored points back through the mouse methods, so strokes already drawn take on a
// changed style or spacing. The loop runs to StrokeCount inclusive to cover the stroke in
// progress, and lastX_ returns to 0 so that strokes are not joined.
void FreehandCanvas::Replay() {
    Canvas.fill(Qt::black);
    curStamp_ = -1;
    replaying_ = true;
    lastX_ = 0;
    size_t at = 1;
    for (int16_t s = 0; s <= Drawing.StrokeCount; ++s) {
        const int32_t len = Drawing.StrokeLen[static_cast<size_t>(s)];
        for (int32_t k = 0; k < len && at < Drawing.Points.size(); ++k, ++at) {
            const auto& p = Drawing.Points[at];
            if (k == 0) MouseDown(1, p[0], p[1]);
            else MouseMove(1, p[0], p[1]);
        }
        lastX_ = 0;
    }
    replaying_ = false;
}

// Makes the slot of the last finished stroke the open one. Lengths {3, 2, 0} with 5 points become
// {3, 0} with 3 points: the resize drops the old open slot, and the 2 says how many points to cut.
void FreehandCanvas::RemoveLast() {
    if (Drawing.StrokeCount < 1) return;
    --Drawing.StrokeCount;
    Drawing.StrokeLen.resize(static_cast<size_t>(Drawing.StrokeCount) + 1);
    const int32_t len = Drawing.StrokeLen[static_cast<size_t>(Drawing.StrokeCount)];
    Drawing.Points.resize(static_cast<size_t>(std::max<int32_t>(0, Drawing.PointCount() - len)) + 1);
    Drawing.StrokeLen[static_cast<size_t>(Drawing.StrokeCount)] = 0;
    Replay();
}

void FreehandCanvas::ClearAll() {
    Drawing.Clear();
    Canvas.fill(Qt::black);
    lastX_ = 0;
}

// ---------------------------------------------------------------------------
// The charm

FreehandCharm FreehandCharmDescribe(const QImage& canvas, int16_t colourIndex, int16_t scaleStep, int16_t number,
                                    const std::string& fileName, float tppX, float tppY) {
    FreehandCharm c;
    const QImage src = canvas.convertToFormat(QImage::Format_RGB32);
    // The bounds start inverted, so maxX stays -1 on a wholly black canvas, which is then taken
    // uncropped.
    int minX = src.width(), maxX = -1, minY = src.height(), maxY = -1;
    for (int y = 0; y < src.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < src.width(); ++x)
            if ((line[x] & 0xFFFFFF) != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    }
    QImage cropped = maxX < 0 ? src : src.copy(minX, minY, maxX - minX + 1, maxY - minY + 1);
    for (int y = 0; y < cropped.height(); ++y) {
        // scanLine detaches the picture from shared pixel data, so the caller's canvas keeps its
        // black even when nothing was cropped.
        auto* line = reinterpret_cast<QRgb*>(cropped.scanLine(y));
        for (int x = 0; x < cropped.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0) line[x] = kCharmKeyRgb;
    }
    c.Picture = cropped;
    c.WidthPx = cropped.width();
    c.HeightPx = cropped.height();
    const float dpi = FreehandScaleDpi(scaleStep);
    const float wTw = c.WidthPx * tppX, hTw = c.HeightPx * tppY;
    // Half the width and height in millimetres; the twips cancel out. 600 pixels at 600 dpi give
    // 300 * 25.4 / 600 = 12.7, while the name below states the full 25.4 mm.
    const float hw = wTw / 2.0f / tppX * 25.4f / dpi, hh = hTw / 2.0f / tppY * 25.4f / dpi;
    std::string def = "+MS\r\n+TX\r\nDS,1\r\n";
    const std::string colour = FreehandColourRecord(colourIndex);
    if (!colour.empty()) def += colour + "\r\n";
    def += "CO,000000\r\nUN,MM\r\nSP,0,0," + FormatDecimal(hw, 8, false) + "," + FormatDecimal(hh, 8, false) + "," +
           Quoted(fileName, false);
    c.Definition = def;
    const double wIn = c.WidthPx / static_cast<double>(dpi), hIn = c.HeightPx / static_cast<double>(dpi);
    c.Name = LangText(0x5535, std::to_string(number)) + " - " +
             LangText(0x5042, FormatDecimal(wIn * 25.4, 1, false), FormatDecimal(hIn * 25.4, 1, false),
                      FormatDecimal(wIn, 2, false), FormatDecimal(hIn, 2, false));
    return c;
}

bool FreehandCharmBuild(const QImage& canvas, int16_t colourIndex, int16_t scaleStep) {
    if (FolderTemp.empty()) return false;
    const int16_t n = ++FreehandCharmCounter;
    // Its own name: the picture charm designer numbers "TmpCha<n>.bmp" from
    // another counter, and a charm already made keeps reading its picture.
    const std::string file = "TmpChaF" + std::to_string(n) + ".bmp";
    const FreehandCharm c = FreehandCharmDescribe(canvas, colourIndex, scaleStep, n, file, TwipsPerPixelX, TwipsPerPixelY);
    try {
        // The picture is saved first because the definition refers to it by file name; a failed
        // save ends here, before a charm object is created.
        PictureSaveAny(c.Picture, AddBackslash(FolderTemp) + file);
    } catch (const RuntimeError& e) {
        qWarning("Freehand charm: %s", e.what());
        return false;
    }
    return CharmObjectCreate(c.Definition, c.Name, FolderTemp, ObjectZPosition[1]) != 0;
}

} // namespace tme
