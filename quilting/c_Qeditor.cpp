// The quilting path editor: data, settings, stored form, geometry and the
// links between the path and the live pattern's quilting line.
#include "quilting/c_Qeditor.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/b_Dialogs.h"
#include "core/b_Geom2D.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "quilting/b_Quilting.h"

namespace tme {

namespace {
constexpr float kQedTwoPi = 6.2831855f;
// Stitch points of one path: at most what a reader may make of a file.
constexpr int64_t kQedStitchesMax = kQltPointsMax;
}

c_Qeditor::c_Qeditor(int16_t windowSlot) : WinSlot(windowSlot) {
    PickRadius = CInt(6.0 * TwipsPerPixelX);
    QedApplyBehaviour();
}

c_Qeditor::~c_Qeditor() = default;

std::string c_Qeditor::ClassPos(float x, float y) {
    float px = QedToPathX(x);
    float py = QedToPathY(y);
    if (BehaveA & 1) {
        // The position a click would place: the snap grid with its offset.
        const QltPathPoint p = QedSnapPoint(x, y, true);
        px = p.X;
        py = p.Y;
    }
    const std::string count = LangText(0x4038, std::to_string(PathCount));
    return LangText(0x4008, FormatDecimal(px, 2, true), FormatDecimal(RefH - py, 2, true), count);
}

void c_Qeditor::Behaviour(int16_t code, int16_t value) {
    const int16_t b = value != 0 ? 1 : 0;
    auto setBit = [](int16_t& word, int bit, int16_t on) {
        word = static_cast<int16_t>(on ? (word | (1 << bit)) : (word & ~(1 << bit)));
    };
    const bool override = BehaveSave[0] != 0;
    switch (code) {
    case -9: AutoApply = b; return;
    case -1:
        QedBehaviourReset();
        QedUndoSave(2, 0, 255, 255, 0.0f);
        Mode = value;
        SubMode = 0;
        QedRefresh(0, 0);
        break;
    case 0:
        BehaveA = value;
        if (override) BehaveA |= 2;
        break;
    case 1:
        BehaveB = value;
        if (override) BehaveB |= 2;
        break;
    case 2: PickRadius = CInt(static_cast<double>(value) * TwipsPerPixelX); break;
    case 3:
        if (value != 0) GridStep = value;
        Behaviour(20, b);
        return;
    case 10: setBit(BehaveA, 0, b); break;
    case 11:
        if (!override) setBit(BehaveA, 1, b);
        break;
    case 12: setBit(BehaveA, 2, b); break;
    case 13: setBit(BehaveA, 3, b); break;
    case 18: setBit(BehaveA, 8, b); break;
    case 19: setBit(BehaveA, 9, b); break;
    case 20: setBit(BehaveB, 0, b); break;
    case 21:
        if (!override) setBit(BehaveB, 1, b);
        break;
    case 22: case 23: case 24: case 25: case 26: case 27: setBit(BehaveB, code - 20, b); break;
    default: break;
    }
    if (AutoApply == 1) {
        QedApplyBehaviour();
        QedDraw(0, true);
    }
}

int16_t c_Qeditor::Behaviour(int16_t code) const {
    switch (code) {
    case -1: return Mode;
    case 0: return BehaveA;
    case 1: return BehaveB;
    case 2: return static_cast<int16_t>(std::floor(PickRadius / TwipsPerPixelX));
    case 3: return GridStep;
    default: return 0;
    }
}

void c_Qeditor::GridResol(int16_t value) { GridResolution = std::clamp<int16_t>(value, 1, 50); }

void c_Qeditor::StitchLength(float value) {
    const double top = std::get<double>(QltFillLengthList(2, 29, false));
    StitchLen = static_cast<float>(std::clamp<double>(value, 0.0, top));
}

std::string c_Qeditor::StitchLenStr() const {
    // The list holds doubles; the editor keeps the length in single precision.
    int32_t index = 0;
    for (int32_t i = 0; i <= 29; ++i)
        if (static_cast<float>(std::get<double>(QltFillLengthList(2, i, false))) == StitchLen) index = i;
    std::string label = std::get<std::string>(QltFillLengthList(1, index, false));
    // Only the first unit: "1/10 in" stays, a bracketed second unit goes.
    const size_t bracket = label.find("  (");
    if (bracket != std::string::npos) label.erase(bracket);
    return label;
}

void c_Qeditor::Init(float pictureWidthTwips, float pictureHeightTwips, int16_t refWidth, int16_t refHeight,
                     int16_t originX, int16_t originY, int16_t viewWidth, int16_t viewHeight, int32_t colour1,
                     int32_t colour2, int32_t colour3, bool redraw) {
    OrgX = originX;
    OrgY = originY;
    ScaleX = pictureWidthTwips > 0 ? viewWidth / pictureWidthTwips : 1.0f;
    ScaleY = pictureHeightTwips > 0 ? viewHeight / pictureHeightTwips : 1.0f;
    RefW = refWidth;
    RefH = refHeight;
    ViewW = viewWidth;
    ViewH = viewHeight;
    ColPath = colour1;
    ColGrid = colour2;
    ColGrid2 = colour3;
    if (viewWidth > 0 && TwipsPerPixelX > 0) {
        const double cell = std::floor(pictureWidthTwips * 0.75 / viewWidth / TwipsPerPixelX);
        MarkSize = static_cast<int16_t>(std::min(16.0, cell));
    }
    QedApplyBehaviour();
    QedDraw(0, redraw);
}

void c_Qeditor::Init(DrawSurface* view, int16_t refWidth, int16_t refHeight, int16_t originX, int16_t originY,
                     int16_t viewWidth, int16_t viewHeight, int32_t colour1, int32_t colour2, int32_t colour3,
                     bool redraw) {
    ViewPic = view;
    ViewImage = view ? view->Image().copy() : QImage();
    const float w = view ? view->Width() : 0.0f;
    const float h = view ? view->Height() : 0.0f;
    Init(w, h, refWidth, refHeight, originX, originY, viewWidth, viewHeight, colour1, colour2, colour3, redraw);
}

void c_Qeditor::ClassPushControls() {
    pushed_.push_back({OrgX, OrgY, ScaleX, ScaleY, ViewW, ViewH, ColPath, ColGrid, ColGrid2, MarkSize, ViewPic,
                       ViewImage});
}

void c_Qeditor::ClassPopControls() {
    if (pushed_.empty()) return;
    const Binding b = pushed_.back();
    pushed_.pop_back();
    OrgX = b.OrgX;
    OrgY = b.OrgY;
    ScaleX = b.ScaleX;
    ScaleY = b.ScaleY;
    ViewW = b.ViewW;
    ViewH = b.ViewH;
    ColPath = b.ColPath;
    ColGrid = b.ColGrid;
    ColGrid2 = b.ColGrid2;
    MarkSize = b.MarkSize;
    ViewPic = b.View;
    ViewImage = b.Image;
}

void c_Qeditor::ClassContentSave(QuiltPathBlock& out) const {
    out.Lead = 10000;
    out.Points.clear();
    out.Points.reserve(static_cast<size_t>(PathCount));
    for (int32_t i = 1; i <= PathCount; ++i) {
        const QltPathPoint& p = Path[static_cast<size_t>(i)];
        out.Points.push_back(PathPoint{std::bit_cast<int32_t>(p.X), std::bit_cast<int32_t>(p.Y), p.Kind});
    }
    out.RefWidth = RefW;
    out.RefHeight = RefH;
    out.StitchLength = StitchLen;
}

bool c_Qeditor::ClassContentLoad(const QuiltPathBlock& block) {
    if (block.Points.size() > static_cast<size_t>(kQltPointsMax)) return false;
    std::vector<QltPathPoint> path(block.Points.size() + 1);
    for (size_t i = 0; i < block.Points.size(); ++i) {
        const PathPoint& p = block.Points[i];
        path[i + 1] = QltPathPoint{std::bit_cast<float>(p.X), std::bit_cast<float>(p.Y), p.Kind};
    }
    Path = std::move(path);
    PathCount = static_cast<int32_t>(block.Points.size());
    if (PathCount != 0) {
        RefW = block.RefWidth;
        RefH = block.RefHeight;
        StitchLen = block.StitchLength;
    }
    return true;
}

void c_Qeditor::QedRefresh(int16_t trackCursor, int16_t subMode) {
    HotPoint = 0;
    QedOverrideOff();
    BehaveA = static_cast<int16_t>(BehaveA & ~16);
    if (Mode == -1) {
        RefCount = 0;
        SubMode = subMode;
        if (subMode != 0) QedOverrideOn();
    } else if (Mode == 0 || Mode == 1) {
        if (PathCount != 0) {
            RefPts[0] = Path[static_cast<size_t>(PathCount)];
            RefCount = 1;
        } else {
            RefCount = 0;
        }
    } else if (Mode >= 2 && Mode <= 9) {
        QedOverrideOn();
        RefCount = 0;
    }
    QedApplyBehaviour();
    QedDraw(0, true);
    QedCursorTrack(trackCursor != 0);
}

void c_Qeditor::QedApplyBehaviour() {
    if (WinSlot < 1 || WinSlot > 64) return;
    WindowSlot& w = WindowTable[WinSlot];
    const bool on = BehaveSave[0] != 0;
    w.QuiltState = {Mode, BehaveB, BehaveA, static_cast<int16_t>(on ? (Mode == 8 ? 14 : 2) : 0),
                    static_cast<int16_t>(on ? (Mode == 8 ? 15 : 2) : 0)};
}

// ---------------------------------------------------------------------------
// Geometry

bool c_Qeditor::QedArcThrough3(float x1, float y1, float x2, float y2, float x3, float y3) {
    const GeoLineRecord a = GeoBisector(x1, y1, x2, y2, 100.0f);
    const GeoLineRecord b = GeoBisector(x2, y2, x3, y3, 100.0f);
    const GeoPointRecord c = GeoIntersect(a, b, 0, 0.01f);
    ArcFound = c.flag;
    ArcCX = c.x;
    ArcCY = c.y;
    if (c.flag == 0) return false;
    ArcR = GeoDistance(ArcCX, ArcCY, x1, y1);
    float m = GeoAngle(GeoLine(ArcCX, ArcCY, x2, y2), 1);
    float s = GeoAngle(GeoLine(ArcCX, ArcCY, x1, y1), 1);
    float e = GeoAngle(GeoLine(ArcCX, ArcCY, x3, y3), 1);
    if ((x3 - x2) * (y1 - y2) - (x1 - x2) * (y3 - y2) > 0) GeoSwap(s, e);
    const float sx = ArcCX + ArcR * std::cos(s);
    const float sy = ArcCY - ArcR * std::sin(s);
    ArcTurn = GeoNear(sx, x1, 0.1) && GeoNear(sy, y1, 0.1) ? 1 : 2;
    if (s >= kQedTwoPi) s -= kQedTwoPi;
    if (e >= kQedTwoPi) e -= kQedTwoPi;
    if (m >= kQedTwoPi) m -= kQedTwoPi;
    const float mean = (s + e + (e < s ? kQedTwoPi : 0.0f)) / 2.0f;
    ArcMidX = ArcCX + ArcR * std::cos(mean);
    ArcMidY = ArcCY - ArcR * std::sin(mean);
    ArcStart = s;
    ArcMidAngle = m;
    ArcEnd = e;
    return true;
}

void c_Qeditor::QedAppendStitch(float x, float y) {
    if (StitchCount >= kQedStitchesMax) RaiseError(ErrOverflow, "too many stitch points in the quilting path");
    StitchPts.push_back({x, ViewH - y});
    ++StitchCount;
}

// Arcs whose three points lie on one line, and an arc point with no point
// after it, are sewn as straight segments. A segment of more than 32767
// steps is refused.
void c_Qeditor::QedStitchPoints() {
    StitchCount = 0;
    StitchPts.assign(1, {0.0f, 0.0f});
    if (PathCount == 0) return;
    auto steps = [](double v) -> int32_t {
        if (!std::isfinite(v) || v > 32767.0) RaiseError(ErrOverflow, "a quilting segment needs too many stitches");
        return std::max<int32_t>(1, static_cast<int32_t>(std::floor(v)));
    };
    QedAppendStitch(Path[1].X, Path[1].Y);
    float cx = Path[1].X, cy = Path[1].Y;
    auto straight = [&](const QltPathPoint& p) {
        const int32_t n = StitchLen == 0.0f ? 1 : steps(GeoDistance(cx, cy, p.X, p.Y) / StitchLen);
        const float dx = (p.X - cx) / static_cast<float>(n);
        const float dy = (p.Y - cy) / static_cast<float>(n);
        for (int32_t j = 1; j <= n; ++j) QedAppendStitch(cx + static_cast<float>(j) * dx, cy + static_cast<float>(j) * dy);
        cx = p.X;
        cy = p.Y;
    };
    int32_t i = 2;
    while (i <= PathCount) {
        const QltPathPoint& p = Path[static_cast<size_t>(i)];
        if (p.Kind == 0) {
            straight(p);
            i += 1;
        } else if (p.Kind == 1) {
            const QltPathPoint& a = Path[static_cast<size_t>(i - 1)];
            if (i == PathCount) {
                straight(p);
                i += 1;
                continue;
            }
            const QltPathPoint& c = Path[static_cast<size_t>(i + 1)];
            if (!QedArcThrough3(a.X, a.Y, p.X, p.Y, c.X, c.Y)) {
                straight(p);
                straight(c);
                i += 2;
                continue;
            }
            if (ArcEnd < ArcStart) ArcEnd += kQedTwoPi;
            const int32_t n = StitchLen == 0.0f ? 8 : steps((ArcEnd - ArcStart) * ArcR / StitchLen);
            for (int32_t j = 1; j <= n; ++j) {
                float ang;
                if (ArcTurn == 1)
                    ang = j == n ? ArcEnd : ArcStart + (ArcEnd - ArcStart) * static_cast<float>(j) / static_cast<float>(n);
                else
                    ang = j == n ? ArcStart
                                 : ArcStart + (ArcEnd - ArcStart) * static_cast<float>(n - j) / static_cast<float>(n);
                const float x = ArcR * std::cos(ang) + ArcCX;
                const float y = ArcCY - ArcR * std::sin(ang);
                QedAppendStitch(x, y);
                cx = x;
                cy = y;
            }
            i += 2;
        } else {
            i += 1;
        }
    }
}

// ---------------------------------------------------------------------------
// The path and the pattern

void c_Qeditor::QedStitchRuns() {
    QedStitchPoints();
    const double w = RoundHalfEven(RefW), h = RoundHalfEven(RefH);
    if (!(w >= 0 && w <= kGridCellsMax && h >= 0 && h <= kGridCellsMax)) {
        StitchPts.assign(1, {0.0f, 0.0f});
        RaiseError(ErrOverflow, "the quilting path's size lies beyond the grid limits");
    }
    std::vector<PathPoint> runs(static_cast<size_t>(StitchCount) + 1);
    bool off = false;
    const double wLimit = w * 100.0, hLimit = h * 100.0;
    for (int32_t i = 1; i <= StitchCount; ++i) {
        const auto& s = StitchPts[static_cast<size_t>(i)];
        const double xv = std::floor(static_cast<double>(s[0]) * 100.0 + 0.5);
        const double yv = std::floor(static_cast<double>(ViewH - s[1]) * 100.0 + 0.5);
        if (!(std::fabs(xv) < 2.0e9 && std::fabs(yv) < 2.0e9)) {
            StitchPts.assign(1, {0.0f, 0.0f});
            RaiseError(ErrOverflow, "a quilting point lies beyond the run coordinates");
        }
        PathPoint& r = runs[static_cast<size_t>(i)];
        r.X = static_cast<int32_t>(xv);
        r.Y = static_cast<int32_t>(yv);
        if (xv < 1 || xv >= wLimit || yv < 1 || yv >= hLimit) off = true;
    }
    PatWidth = static_cast<int16_t>(w);
    PatHeight = static_cast<int16_t>(h);
    CellGrid.Redim(PatWidth, PatHeight);
    EmbRuns = std::move(runs);
    EmbRunCount = StitchCount;
    EmbRunMarked = 0;
    EmbRunFlag = 0;
    OffLimits = off;
    StitchPts.assign(1, {0.0f, 0.0f});
}

namespace {
void QedCompact(std::vector<QltPathPoint>& work) {
    std::vector<QltPathPoint> kept;
    kept.reserve(work.size());
    for (const QltPathPoint& p : work)
        if (p.Kind < 255) kept.push_back(p);
    work = std::move(kept);
}

void QedSpikePass(std::vector<QltPathPoint>& work, int32_t& dropped) {
    const int64_t m = static_cast<int64_t>(work.size());
    if (m < 4) return;
    // work is 0-based here: point i of the description is work[i - 1].
    for (int64_t i = 1; i <= m - 3; ++i) {
        const QltPathPoint& a = work[static_cast<size_t>(i - 1)];
        const QltPathPoint& b = work[static_cast<size_t>(i)];
        const QltPathPoint& c = work[static_cast<size_t>(i + 1)];
        const QltPathPoint& d = work[static_cast<size_t>(i + 2)];
        if (c.X == a.X && c.Y == a.Y && b.X == d.X && b.Y == d.Y) {
            work[static_cast<size_t>(i)].Kind = 255;
            work[static_cast<size_t>(i + 1)].Kind = 255;
            dropped += 2;
            i += 2;
        }
    }
    QedCompact(work);
}
} // namespace

void c_Qeditor::ClassGetData() {
    DataStats = {0, 0, 0, 0, 0};
    const int32_t n = std::clamp<int32_t>(EmbRunCount, 0, static_cast<int32_t>(EmbRuns.size()) - 1);
    DataStats[3] = n;
    std::vector<QltPathPoint> work;
    work.reserve(static_cast<size_t>(n));
    for (int32_t i = 1; i <= n; ++i) {
        const PathPoint& s = EmbRuns[static_cast<size_t>(i)];
        if (i == 1 || s.X != EmbRuns[static_cast<size_t>(i - 1)].X || s.Y != EmbRuns[static_cast<size_t>(i - 1)].Y)
            work.push_back({static_cast<float>(s.X * 0.01), static_cast<float>(s.Y * 0.01), 0});
    }
    DataStats[0] = n - static_cast<int32_t>(work.size());
    QedSpikePass(work, DataStats[2]);
    const int64_t m = static_cast<int64_t>(work.size());
    if (m >= 3) {
        int64_t a = 1;
        for (int64_t i = 2; i <= m - 1; ++i) {
            const QltPathPoint& pa = work[static_cast<size_t>(a - 1)];
            const QltPathPoint& pi = work[static_cast<size_t>(i - 1)];
            const QltPathPoint& pn = work[static_cast<size_t>(i)];
            const float alpha = GeoAngle(GeoLine(pa.X, pa.Y, pi.X, pi.Y), 0);
            const float beta = GeoAngle(GeoLine(pi.X, pi.Y, pn.X, pn.Y), 0);
            if (GeoNear(alpha, beta, 3.1415927 / 180.0)) {
                work[static_cast<size_t>(i - 1)].Kind = 255;
                ++DataStats[1];
            } else {
                a = i;
            }
        }
        QedCompact(work);
    }
    QedSpikePass(work, DataStats[2]);
    Path.assign(1, Path.empty() ? QltPathPoint{-1.0f, 0.0f, 0} : Path[0]);
    Path.insert(Path.end(), work.begin(), work.end());
    PathCount = static_cast<int32_t>(work.size());
}

void c_Qeditor::ClassRepData() {
    if ((DataStats[0] != 0 || DataStats[1] != 0) && DataStats[4] == 0) {
        std::string text = LangText(0x383B, std::to_string(DataStats[3]), std::to_string(DataStats[0]),
                                    std::to_string(DataStats[1]), std::to_string(DataStats[2]));
        const std::string count = std::to_string(PathCount);
        for (size_t at = text.find("%5"); at != std::string::npos; at = text.find("%5", at + count.size()))
            text.replace(at, 2, count);
        TellMe(-100, text);
        DataStats[4] = -1;
    }
}

void c_Qeditor::ClassContentChange(int16_t code, int16_t width, int16_t height, float dx, float dy) {
    if (PathCount == 0) return;
    // A reference size of 0 cannot be scaled: the path stays as it is.
    if (code == 5 && (RefW == 0.0f || RefH == 0.0f)) return;
    const float fx = code == 5 ? width / RefW : 1.0f;
    const float fy = code == 5 ? height / RefH : 1.0f;
    for (int32_t i = 1; i <= PathCount; ++i) {
        QltPathPoint& p = Path[static_cast<size_t>(i)];
        const float x = p.X, y = p.Y;
        switch (code) {
        case 1: p.X = RefH - y; p.Y = x; break;
        case 2: p.X = y; p.Y = RefW - x; break;
        case 3: p.X = RefW - x; break;
        case 4: p.Y = RefH - y; break;
        case 5: p.X = x * fx; p.Y = y * fy; break;
        case 6: p.X = x + dx; p.Y = y + dy; break;
        default: return;
        }
    }
    switch (code) {
    case 1: case 2:
        std::swap(ViewW, ViewH);
        std::swap(RefW, RefH);
        break;
    case 3: std::reverse(Path.begin() + 1, Path.begin() + 1 + PathCount); break;
    case 5: case 6:
        RefW = width;
        RefH = height;
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------

c_Qeditor* QltEditorOf(int16_t windowSlot) {
    if (windowSlot < 1 || windowSlot > 64) return nullptr;
    return WindowTable[windowSlot].Qeditor.get();
}

c_Qeditor& QltEditorCreate(int16_t windowSlot) {
    if (windowSlot < 1 || windowSlot > 64) RaiseError(ErrSubscript, "no such window");
    WindowSlot& w = WindowTable[windowSlot];
    if (!w.Qeditor) w.Qeditor = std::make_shared<c_Qeditor>(windowSlot);
    return *w.Qeditor;
}

} // namespace tme
