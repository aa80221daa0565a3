// The quilting path editor's view: the repaint, picking and the grid snap,
// the feedback drawn by exclusive or between repaints, and the tracking of
// the pointer.
#include <QCursor>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QPoint>

#include <algorithm>
#include <cmath>

#include "core/b_Colors.h"
#include "core/b_Geom2D.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_ToolTip.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "quilting/b_QltFont.h"
#include "quilting/c_Qeditor.h"
#include "render/b_BitmapColors.h"
#include "render/b_Markers.h"
#include "render/b_Zoom.h"

namespace tme {

namespace {
constexpr float kQvTwoPi = 6.2831855f;
constexpr float kQvPi = 3.1415927f;
// XOR mode with white inverts the pixels underneath, so drawing the same shape a second time
// restores them. The tracking feedback erases itself this way.
constexpr int16_t kQvXorPen = 7;
constexpr int16_t kQvCopyPen = 13;
const Color kQvWhite{0xFFFFFF};
const Color kQvBlack{0};

// Red sits in the low byte: QvRgb(255, 128, 0) gives 0x0080FF.
Color QvRgb(int r, int g, int b) { return Color(static_cast<uint32_t>(r | (g << 8) | (b << 16))); }

// Rounds halves to the even neighbour and saturates at the 16-bit limits. With 15 twips to the
// pixel and a draw width of 1, the large mark's 22.5 becomes 22 and the small mark's 7.5 becomes
// 8.
int16_t QvSize(float v) { return static_cast<int16_t>(std::clamp<double>(RoundHalfEven(v), -32768, 32767)); }

// A dot or mark: a circle of the size as radius with a black outline.
void QvDot(DrawSurface& v, float x, float y, float size, Color fill) {
    v.SetFillStyle(vbFSSolid);
    v.SetFillColor(fill);
    v.Circle(x, y, size, kQvBlack);
}
// The size is half the side, so the square is as wide as a QvDot circle of the same size. Both
// leave the fill style solid and the fill colour changed; callers set the style back to
// transparent.
void QvSquare(DrawSurface& v, float x, float y, float size, Color fill) {
    v.SetFillStyle(vbFSSolid);
    v.SetFillColor(fill);
    v.Box(x - size, y - size, x + size, y + size, kQvBlack, false);
}
} // namespace

// Turns a signed pick index into a point: 3 is path point 3, -3 is handle 3. An index of 0 or one
// out of range gives a default point instead of reading past the arrays.
QltPathPoint c_Qeditor::ElemPt(int32_t i) const {
    if (i > 0 && i <= PathCount) return Path[static_cast<size_t>(i)];
    if (i < 0 && -i <= PathAltCount) return PathAlt[static_cast<size_t>(-i)];
    return QltPathPoint{};
}

// ---------------------------------------------------------------------------
// Repaint

void c_Qeditor::QedDrawArc(DrawSurface& pic, float cx, float cy, float r, int32_t colour, float start, float end) {
    // Negative angles move up by one turn, so -1.5708 becomes 4.7124, and the clamp below keeps
    // the result between 0 and two pi.
    if (start < 0) start += kQvTwoPi;
    if (end < 0) end += kQvTwoPi;
    // Written as a negation so that a NaN radius is refused along with zero and negative ones.
    if (!(r > 0.0f) || !std::isfinite(r)) return;
    start = std::clamp(start, 0.0f, kQvTwoPi);
    end = std::clamp(end, 0.0f, kQvTwoPi);
    pic.Circle(cx, cy, r, Color(static_cast<uint32_t>(colour)), start, end);
}

// Points on the border count as inside, an empty path fits, and a NaN coordinate fails because the
// comparison is negated.
bool c_Qeditor::QedFitsArea() const {
    for (int32_t i = 1; i <= PathCount; ++i) {
        const QltPathPoint& p = Path[static_cast<size_t>(i)];
        if (!(p.X >= 0 && p.X <= RefW && p.Y >= 0 && p.Y <= RefH)) return false;
    }
    return true;
}

// Gives the area a new whole-number size and moves the path into it. Returns true only when it has
// done so, which QedDraw takes as the sign that the pattern must be updated.
bool c_Qeditor::QedFitArea() {
    if (PathCount == 0) return false;
    float minX = 20000.0f, minY = 20000.0f, maxX = 0.0f, maxY = 0.0f;
    for (int32_t i = 1; i <= PathCount; ++i) {
        const QltPathPoint& p = Path[static_cast<size_t>(i)];
        minX = std::min(minX, p.X);
        minY = std::min(minY, p.Y);
        maxX = std::max(maxX, p.X);
        maxY = std::max(maxY, p.Y);
    }
    if (minX >= 0 && maxX <= RefW && minY >= 0 && maxY <= RefH) return false;
    const float ex = maxX - minX, ey = maxY - minY;
    // Both sides are replaced even if the path left the area on one axis only. Example: X from -2
    // to 7.5 has an extent of 9.5, so the width becomes 10, the shift is 2, and the points then
    // run from 0 to 9.5.
    const float w = std::ceil(ex), h = std::ceil(ey);
    const float sx = static_cast<float>(static_cast<int64_t>(RoundHalfEven(w - ex)) / 2) - minX;
    const float sy = static_cast<float>(static_cast<int64_t>(RoundHalfEven(h - ey)) / 2) - minY;
    RefW = w;
    RefH = h;
    for (int32_t i = 1; i <= PathCount; ++i) {
        Path[static_cast<size_t>(i)].X += sx;
        Path[static_cast<size_t>(i)].Y += sy;
    }
    return true;
}

// Draws a filled arrow head with its tip at (xa, ya); the other two points supply only the
// direction. The corners lie at 165 and 195 degrees from that direction, so 15 degrees either side
// of straight back.
void c_Qeditor::QedDrawArrow(float x1, float y1, float x2, float y2, float xa, float ya) {
    if (!ViewPic) return;
    DrawSurface& v = *ViewPic;
    const float a = GeoAngle(GeoLine(x1, y1, x2, y2), 0);
    // Six draw widths long. It has to be read before the width is set to 1 below, or arrows would
    // no longer grow with the line.
    const float len = static_cast<float>(static_cast<int16_t>(v.DrawWidth() * 6)) * TwipsPerPixelX;
    const GeoLineRecord c1 = GeoPolar(xa, ya, a + 11.0f * kQvPi / 12.0f, len);
    const GeoLineRecord c2 = GeoPolar(xa, ya, a + 13.0f * kQvPi / 12.0f, len);
    const int16_t w = v.DrawWidth(), fs = v.FillStyle();
    const Color fc = v.FillColor(), fore = v.ForeColor();
    const float cx = v.CurrentX(), cy = v.CurrentY();
    v.SetDrawWidth(1);
    v.SetFillColor(QvRgb(0, 128, 255));
    v.SetFillStyle(vbFSSolid);
    v.SetForeColor(kQvBlack);
    // Polygon works on the device context in pixels, while the coordinates here are twips. The
    // lower limit of 1 keeps the division in px from dividing by zero.
    const int tp = std::max(1, static_cast<int>(TwipsPerPixelX));
    auto px = [tp](float t) { return static_cast<int>(static_cast<int64_t>(RoundHalfEven(t)) / tp); };
    const QPoint pts[3] = {{px(xa), px(ya)}, {px(c1.x2), px(c1.y2)}, {px(c2.x2), px(c2.y2)}};
    Polygon(v.hDC(), pts, 3);
    // The caller is in the middle of drawing the path, so pen, fill and current position go back
    // to what they were.
    v.SetDrawWidth(w);
    v.SetFillColor(fc);
    v.SetFillStyle(fs);
    v.SetForeColor(fore);
    v.SetCurrentX(cx);
    v.SetCurrentY(cy);
}

// Repaints the view, with the segments at point hiPt stressed if it is not 0. The handles in
// PathAlt and PathAltAux are rebuilt even without a view, because QedTrack picks from them; the
// code therefore tests v at each drawing step and leaves only after the dial handles are in place.
void c_Qeditor::QedDraw(int32_t hiPt, bool reset) {
    ++DrawCount;
    // 1. A path that has left its area refits the pattern around it. After
    // a change of this editing session the refit is undone together with
    // that change (a snapshot chained to the change's record), so that an
    // undo gives the path back point for point.
    if (!RefitBusy && PathCount != 0 && !QedFitsArea() && UndoCount > 0 && !Undoing && UndoCount < 32767 &&
        UndoSerial < 32767) {
        // Has to come before QedFitArea below, which moves the points; a snapshot taken afterwards
        // would hold the shifted path.
        QedUndoSave(0, 0, 0, 0, 0.0f);
        UndoList[static_cast<size_t>(UndoCount)].Extra1 = 1;
    }
    if (!RefitBusy && QedFitArea()) {
        if (c_Object* o = PatObj()) {
            // While this flag is up, a QedDraw reached from the calls below skips both refit steps
            // and goes straight on to drawing, so the refit can't nest.
            RefitBusy = true;
            try {
                QedStitchRuns();
                o->ClassGetData();
                OffLimits = true;
                o->ClassContentChange(14, false, false);
                ChangeGrid(*o, -1);
            } catch (...) {
                // Both flags must drop before the exception travels on. If RefitBusy stayed up,
                // later paths leaving the area would no longer be refitted.
                OffLimits = false;
                RefitBusy = false;
                throw;
            }
            OffLimits = false;
            RefitBusy = false;
            // After a refit through the pattern object this pass ends without drawing. When there
            // is no pattern object it carries on and draws the path in its new area.
            return;
        }
    }
    // 2.
    if (reset) {
        // An X of -1 means that no such feedback is on the view. Once the background is restored
        // the old marks are gone, and redrawing them to erase them would leave stray lines, so the
        // records are emptied along with the picture.
        Mark1.X = Mark2.X = Mark3.X = -1.0f;
        Path[0].X = -1.0f;
        XformVals[2] = 0;
        MarkState = 0;
    }
    DrawSurface* v = ViewPic;
    // 3. The background captured when the view was bound.
    if (v && !ViewImage.isNull() && ViewImage.size() == v->Image().size()) v->ImageRef() = ViewImage.copy();
    // 4.
    const Color path = Color(static_cast<uint32_t>(ColPath));
    const Color dim = v ? ColorBlend(v->BackColor(), path, 8, -1) : path;
    // With a highlighted point the whole path is drawn in the blended colour, and stage 11 then
    // goes over the segments at that point in the full colour. Without one the path gets the full
    // colour at once.
    const Color c0 = hiPt != 0 ? dim : path, c1 = hiPt != 0 ? path : dim;
    const int16_t w = v ? v->DrawWidth() : 1;
    auto sx = [this](const QltPathPoint& p) { return QedToScreenX(p.X); };
    auto sy = [this](const QltPathPoint& p) { return QedToScreenY(p.Y); };
    auto P = [this](int32_t i) -> const QltPathPoint& { return Path[static_cast<size_t>(i)]; };
    // 6. Grid.
    if (v && (BehaveB & 1) != 0 && ViewW > 0 && ViewH > 0) {
        v->SetDrawWidth(1);
        // ViewW and ViewH are the path units shown across the view, so a step is the size of one
        // unit on the screen.
        const float stepX = v->Width() / ViewW, stepY = v->Height() / ViewH;
        // Besides leaving out a grid too dense to read, this test bounds the loop. A view of width
        // 0 would give a step of 0, and t would never get past the end.
        if (stepX > 0.5f) {
            // k numbers the lines from the view's origin, so the stronger lines stay on multiples
            // of GridStep when the view scrolls. With OrgX 3 and GridStep 4, the first line is
            // number 3 and the second, number 4, gets ColGrid2.
            int64_t k = static_cast<int64_t>(RoundHalfEven(OrgX));
            // CurPt is an offset in path units, and the division brings it to the screen.
            // QedSnapPoint adds the same offset, so grid and snap shift together.
            const float x0 = ScaleX != 0 ? CurPt.X / ScaleX : 0.0f;
            for (float t = 0; t <= v->Width(); t += stepX, ++k)
                v->Line(t + x0, 0, t + x0, v->Height(),
                        Color(static_cast<uint32_t>(GridStep != 0 && k % GridStep == 0 ? ColGrid2 : ColGrid)));
        }
        if (stepY > 0.5f) {
            int64_t k = static_cast<int64_t>(RoundHalfEven(OrgY));
            const float y0 = ScaleY != 0 ? CurPt.Y / ScaleY : 0.0f;
            for (float t = 0; t <= v->Height(); t += stepY, ++k)
                v->Line(0, t + y0, v->Width(), t + y0,
                        Color(static_cast<uint32_t>(GridStep != 0 && k % GridStep == 0 ? ColGrid2 : ColGrid)));
        }
        v->SetDrawWidth(w);
    }
    // 7. Handles.
    PathAlt.assign(1, QltPathPoint{});
    // Entry 0 of PathAlt is a filler. Handles count from 1 because HoverPoint stores handle i as
    // -i and needs 0 for nothing hit.
    PathAltCount = 0;
    // Maps the end point of an arc to the handle at its centre, with 0 for points that end no arc.
    PathAltAux.assign(static_cast<size_t>(PathCount) + 2, 0);
    // Returns the index of the new handle. The kind doubles as a bit in BehaveA: 4 for a segment's
    // middle, 8 for an arc's centre, 16 for a dial dot.
    auto addAlt = [this](float x, float y, uint8_t kind) {
        PathAlt.push_back({x, y, kind});
        return ++PathAltCount;
    };
    // The handle lists are already empty here, so handles of an earlier path can't be picked on an
    // empty one.
    if (PathCount == 0) {
        if (v) v->Refresh();
        return;
    }
    // 8. Mark sizes.
    const float large = QvSize(w * 1.5f * TwipsPerPixelX), medium = QvSize(w * TwipsPerPixelX),
                small = QvSize(w * 0.5f * TwipsPerPixelX);
    // With a scale of 0 the screen positions say nothing about the shape of the path, so a failed
    // arc test must not be allowed to change the kind of a point.
    const bool scaled = ScaleX != 0.0f && ScaleY != 0.0f;
    // Straight segments go to the picture in one pass when nothing is drawn
    // between them (no dots, arrows or construction lines): a long path
    // redraws in a fraction of the time of one line call each.
    const bool batch = v && (BehaveB & (4 | 8 | 64)) == 0 && v->DrawMode() == kQvCopyPen && v->DrawStyle() == 0 &&
                       v->ScaleMode() == vbTwips;
    std::vector<QLineF> lines;
    struct QvArc {
        // In pixels, not twips, since QPainter draws directly on the image.
        QRectF box;
        // In sixteenths of a degree, the unit of QPainter::drawArc, where a positive span runs
        // counter-clockwise.
        int start, span;
    };
    std::vector<QvArc> arcs;
    // 9. Segments.
    for (int32_t i = 2; i <= PathCount;) {
        QltPathPoint& p = Path[static_cast<size_t>(i)];
        if (p.Kind == 1 && i < PathCount) {
            const QltPathPoint &a = P(i - 1), &b = P(i + 1);
            // The result comes back in the members ArcCX, ArcCY, ArcR, ArcStart, ArcEnd and their
            // companions. They describe this arc until the next call, so they must be used before
            // another arc is worked out.
            if (QedArcThrough3(sx(a), sy(a), sx(p), sy(p), sx(b), sy(b))) {
                if (batch) {
                    // Counter-clockwise as seen from the start to the end angle.
                    float start = ArcStart < 0 ? ArcStart + kQvTwoPi : ArcStart;
                    float end = ArcEnd < 0 ? ArcEnd + kQvTwoPi : ArcEnd;
                    float span = end - start;
                    // An arc that crosses angle 0 has its end below its start. From 5.5 to 0.5 the
                    // difference of -5 becomes a span of about 1.283.
                    if (span < 0) span += kQvTwoPi;
                    const double rx = ArcR / TwipsPerPixelX, ry = ArcR / TwipsPerPixelY;
                    arcs.push_back({QRectF(ArcCX / TwipsPerPixelX - rx, ArcCY / TwipsPerPixelY - ry, 2 * rx, 2 * ry),
                                    static_cast<int>(std::lround(start * 180.0 / kQvPi * 16.0)),
                                    static_cast<int>(std::lround(span * 180.0 / kQvPi * 16.0))});
                } else if (v) {
                    QedDrawArc(*v, ArcCX, ArcCY, ArcR, static_cast<int32_t>(c0.value), ArcStart, ArcEnd);
                }
                // Filed under the arc's end point. When the path ends there, QedTrack finds the
                // centre by that index and measures its angle snap from the radius.
                PathAltAux[static_cast<size_t>(i + 1)] = addAlt(QedToPathX(ArcCX), QedToPathY(ArcCY), 8);
                if (v && (BehaveB & 8) != 0) {
                    v->SetDrawWidth(1);
                    v->SetDrawStyle(2);
                    v->Line(sx(a), sy(a), ArcCX, ArcCY, path);
                    v->Line(ArcCX, ArcCY, sx(b), sy(b), path);
                    v->Line(ArcCX, ArcCY, sx(p), sy(p), path);
                    QedDrawArc(*v, ArcCX, ArcCY, ArcR / 5.0f, ColPath, ArcStart, ArcEnd);
                    v->SetDrawStyle(0);
                    QvDot(*v, ArcCX, ArcCY, small, QvRgb(255, 192, 192));
                    // QvDot left the fill solid; without this, boxes drawn later as outlines would
                    // be filled.
                    v->SetFillStyle(vbFSTransparent);
                    v->SetDrawWidth(w);
                }
                if (v && (BehaveB & 64) != 0) QedDrawArrow(sx(a), sy(a), sx(b), sy(b), ArcMidX, ArcMidY);
                i += 2;
                continue;
            }
            // Collinear on the screen: an ordinary point from now on.
            if (scaled) p.Kind = 0;
        }
        // Kind 1 also arrives here if its arc could not be formed, or if it is the last point and
        // so has no end point to bend towards. It is drawn as a straight segment.
        if (p.Kind == 0 || p.Kind == 1) {
            const QltPathPoint& a = P(i - 1);
            if (batch)
                lines.emplace_back(sx(a) / TwipsPerPixelX, sy(a) / TwipsPerPixelY, sx(p) / TwipsPerPixelX,
                                   sy(p) / TwipsPerPixelY);
            else if (v)
                v->Line(sx(a), sy(a), sx(p), sy(p), c0);
            const float mx = (a.X + p.X) / 2.0f, my = (a.Y + p.Y) / 2.0f;
            // The handle is recorded whether or not its dot is shown: the dot depends on value 4
            // in BehaveB, picking on value 4 in BehaveA.
            addAlt(mx, my, 4);
            if (v && (BehaveB & 4) != 0) {
                v->SetDrawWidth(1);
                QvDot(*v, QedToScreenX(mx), QedToScreenY(my), small, QvRgb(192, 255, 255));
                v->SetFillStyle(vbFSTransparent);
                v->SetDrawWidth(w);
            }
            if (v && (BehaveB & 64) != 0) QedDrawArrow(sx(a), sy(a), sx(p), sy(p), QedToScreenX(mx), QedToScreenY(my));
        }
        ++i;
    }
    if (batch && (!lines.empty() || !arcs.empty())) {
        // Runs before the dial, marks and numbers so that these end up on top of the path. The
        // painter has to be gone by the end of this block, because Qt allows one active painter
        // per image and the later stages draw on the same one.
        QPainter painter(&v->ImageRef());
        painter.setPen(QPen(QColor::fromRgb(ColorToQRgb(c0)), std::max<int>(1, w), Qt::SolidLine, Qt::FlatCap));
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
        for (const QvArc& a : arcs) painter.drawArc(a.box, a.start, a.span);
    }
    // 10. The angle dial of a rotation or reflection.
    if (SubMode == 3 || SubMode == 4 || SubMode == 10) {
        // The dial sits on the last path point in SubMode 10, and on the first reference point in
        // the other two.
        const QltPathPoint c = SubMode == 10 ? P(PathCount) : RefPts[0];
        if (v) v->SetDrawWidth(1);
        int32_t j = 0;
        // Dots 15 degrees apart on a radius of 5 path units. Each third one, at multiples of 45
        // degrees, is larger and full red.
        for (float a = 0.0f; a <= kQvTwoPi; a += kQvPi / 12.0f, ++j) {
            const GeoLineRecord r = GeoPolar(c.X, c.Y, a, 5.0f);
            addAlt(r.x2, r.y2, 16);
            if (v) QvDot(*v, QedToScreenX(r.x2), QedToScreenY(r.y2), j % 3 == 0 ? medium : small,
                         j % 3 == 0 ? QvRgb(255, 0, 0) : QvRgb(255, 128, 128));
        }
        j = 0;
        for (float a = 0.0f; a <= kQvTwoPi; a += kQvPi / 36.0f, ++j) {
            // The outer ring goes in steps of 5 degrees and leaves out multiples of 15, which the
            // inner ring already offers.
            if (j % 3 == 0) continue;
            const GeoLineRecord r = GeoPolar(c.X, c.Y, a, 6.0f);
            addAlt(r.x2, r.y2, 16);
            if (v) QvDot(*v, QedToScreenX(r.x2), QedToScreenY(r.y2), small, QvRgb(255, 192, 192));
        }
        if (v) {
            v->SetFillStyle(vbFSTransparent);
            v->SetDrawWidth(w);
        }
    }
    if (!v) return;
    // 11. The segments next to the highlighted point.
    if (hiPt >= 1 && hiPt <= PathCount) {
        const int32_t n = hiPt;
        const QltPathPoint& pn = P(n);
        if (pn.Kind == 0) {
            if (n > 1) {
                const QltPathPoint& q = P(n - 1);
                if (q.Kind == 1 && n > 2) {
                    // Point n ends this arc, and just the part from the arc's middle point to n is
                    // recoloured. The angles must be given in drawing order, so ArcTurn decides:
                    // at 1 that part is ArcMidAngle to ArcEnd, otherwise ArcStart to ArcMidAngle.
                    if (QedArcThrough3(sx(P(n - 2)), sy(P(n - 2)), sx(q), sy(q), sx(pn), sy(pn)))
                        QedDrawArc(*v, ArcCX, ArcCY, ArcR, static_cast<int32_t>(c1.value),
                                   ArcTurn == 1 ? ArcMidAngle : ArcStart, ArcTurn == 1 ? ArcEnd : ArcMidAngle);
                } else {
                    v->Line(sx(q), sy(q), sx(pn), sy(pn), c1);
                }
            }
            if (n < PathCount) {
                const QltPathPoint& q = P(n + 1);
                if (q.Kind == 1 && n + 2 <= PathCount) {
                    // The mirror case: n begins the arc, so the two choices of angles are swapped.
                    if (QedArcThrough3(sx(pn), sy(pn), sx(q), sy(q), sx(P(n + 2)), sy(P(n + 2))))
                        QedDrawArc(*v, ArcCX, ArcCY, ArcR, static_cast<int32_t>(c1.value),
                                   ArcTurn == 1 ? ArcStart : ArcMidAngle, ArcTurn == 1 ? ArcMidAngle : ArcEnd);
                } else {
                    v->Line(sx(pn), sy(pn), sx(q), sy(q), c1);
                }
            }
        } else if (pn.Kind == 1 && n > 1 && n < PathCount) {
            // The highlighted point is the middle of an arc, so the whole arc is recoloured.
            if (QedArcThrough3(sx(P(n - 1)), sy(P(n - 1)), sx(pn), sy(pn), sx(P(n + 1)), sy(P(n + 1))))
                QedDrawArc(*v, ArcCX, ArcCY, ArcR, static_cast<int32_t>(c1.value), ArcStart, ArcEnd);
        }
    }
    // 12. The shown area.
    const bool marks = (BehaveB & 2) != 0, numbers = (BehaveB & 32) != 0 && MarkSize > 1;
    const float left = QedToPathX(0), right = QedToPathX(v->Width()), top = QedToPathY(0),
                bottom = QedToPathY(v->Height());
    // Works in path units with the borders included. A point just outside gets no mark, even if
    // part of the mark would have reached into the view.
    auto visible = [&](const QltPathPoint& p) { return left <= p.X && p.X <= right && top <= p.Y && p.Y <= bottom; };
    // 13. Point marks.
    if (marks) {
        v->SetDrawWidth(1);
        for (int32_t i = 1; i <= PathCount; ++i) {
            const QltPathPoint& p = P(i);
            if (!visible(p)) continue;
            if (i == 1) QvSquare(*v, sx(p), sy(p), large, QvRgb(128, 255, 128));
            if (i > 1 && i < PathCount)
                QvDot(*v, sx(p), sy(p), medium, p.Kind == 1 ? QvRgb(255, 128, 255) : QvRgb(255, 255, 128));
            // The last point is drawn after the first one's test, so a path of a single point ends
            // up with this square over the starting one.
            if (i == PathCount) QvSquare(*v, sx(p), sy(p), large, QvRgb(255, 128, 128));
        }
        v->SetFillStyle(vbFSTransparent);
        v->SetDrawWidth(w);
    }
    // 14. Point numbers.
    if (numbers) QedDrawNumbers(left, right, top, bottom, medium);
    // 15. The pattern's guide markers.
    if (c_Object* o = PatObj(); o && ViewPic && (BehaveB & 0x4000) == 0) {
        // A RuntimeError from the markers ends this stage alone; the draw width is still restored
        // and the view refreshed.
        try {
            DrawMarkers(*o, 0);
        } catch (const RuntimeError&) {
        }
    }
    v->SetDrawWidth(w);
    v->Refresh();
}

// Prints the labels white on a black surface the size of the view, then lays it over the view with
// one XOR. Black leaves the picture as it is and white inverts it. ViewPic is used unchecked, so a
// view must be bound. The borders are in path units, medium in twips.
void c_Qeditor::QedDrawNumbers(float left, float right, float top, float bottom, float medium) {
    DrawSurface& v = *ViewPic;
    // Points on one spot share one label ("3-7").
    std::vector<int32_t> link(static_cast<size_t>(PathCount) + 1, 0);
    // Chains points with exactly equal coordinates: link holds the next point on the spot, or 0 at
    // the end. If 2, 5 and 9 coincide, link[2] is 5 and link[5] is 9; when i reaches 5 it is
    // skipped as already chained.
    for (int32_t i = 1; i < PathCount; ++i) {
        if (link[static_cast<size_t>(i)] != 0) continue;
        int32_t last = i;
        for (int32_t j = i + 1; j <= PathCount; ++j) {
            if (Path[static_cast<size_t>(j)].X == Path[static_cast<size_t>(i)].X &&
                Path[static_cast<size_t>(j)].Y == Path[static_cast<size_t>(i)].Y) {
                link[static_cast<size_t>(last)] = j;
                last = j;
            }
        }
    }
    DrawSurface work;
    work.SetPixelSize(v.PixelWidth(), v.PixelHeight());
    work.SetBackColor(kQvBlack);
    work.SetForeColor(kQvWhite);
    work.SetFontName(MarkSize <= 7 ? "Small Fonts" : "Arial");
    work.SetFontSize(MarkSize);
    work.SetFontBold(false);
    // The first ink pixel of a "0" in this font: the labels are placed by
    // their ink, not by the top left of their text cell.
    float inkL = 1.0f, inkT = 1.0f;
    {
        DrawSurface probe;
        probe.SetBackColor(kQvBlack);
        probe.SetForeColor(kQvWhite);
        probe.SetFontName(work.FontName());
        probe.SetFontSize(MarkSize);
        probe.SetFontBold(false);
        // The probe is cut to the size of one character cell, so the crop below measures the blank
        // edge inside that cell.
        const int pw = std::max(1, static_cast<int>(probe.TextWidth("0") / TwipsPerPixelX));
        const int ph = std::max(1, static_cast<int>(probe.TextHeight("0") / TwipsPerPixelY));
        probe.SetPixelSize(pw, ph);
        probe.Cls();
        probe.SetCurrentX(0);
        probe.SetCurrentY(0);
        probe.Print("0", false);
        PictureCropToContent(probe, kQvBlack, true);
        // With a negative edge the defaults of 1 remain, and as the formulas below subtract 1, the
        // labels then get no ink correction.
        if (ContentRect.Left >= 0 && ContentRect.Top >= 0) {
            inkL = static_cast<float>(ContentRect.Left);
            inkT = static_cast<float>(ContentRect.Top);
        }
    }
    // An offset of 0.71 of the radius in both directions lands about on the circle's edge, to the
    // lower right. With 15 twips to the pixel, medium 15 and the ink starting at 2, dx is 10.65 -
    // 15 = -4.35.
    const float dx = medium * 0.71f - TwipsPerPixelX * (inkL - 1.0f);
    const float dy = medium * 0.71f - TwipsPerPixelY * (inkT - 1.0f);
    for (int32_t i = 1; i <= PathCount; ++i) {
        const QltPathPoint& p = Path[static_cast<size_t>(i)];
        // Marked with -1 further down: this point's number already stands in the label of an
        // earlier point on the same spot.
        if (link[static_cast<size_t>(i)] == -1) continue;
        if (!(left <= p.X && p.X <= right && top <= p.Y && p.Y <= bottom)) continue;
        std::string label = std::to_string(i);
        int32_t k = i;
        bool more = false;
        while (link[static_cast<size_t>(k)] > 0) {
            const int32_t next = link[static_cast<size_t>(k)];
            label += "-" + std::to_string(next);
            link[static_cast<size_t>(k)] = -1;
            k = next;
            more = true;
        }
        // The last point of the chain has link 0, so the loop did not mark it. Left that way, it
        // would print its own number over the shared label.
        if (more) link[static_cast<size_t>(k)] = -1;
        work.SetCurrentX(QedToScreenX(p.X) + dx);
        work.SetCurrentY(QedToScreenY(p.Y) + dy);
        work.Print(label, false);
    }
    BitBlt(v.hDC(), 0, 0, work.PixelWidth(), work.PixelHeight(), work.hDC(), 0, 0, SRCINVERT);
}

// ---------------------------------------------------------------------------
// Picking and the grid snap

bool c_Qeditor::QedHitTest(int32_t i) {
    // Answers whether point i may be picked in the current Mode and SubMode, not whether the
    // pointer is on it; QedTrack tests the distance separately.
    if (i < 1 || i > PathCount) return false;
    const uint8_t kind = Path[static_cast<size_t>(i)].Kind;
    switch (Mode) {
    case -1:
        return ((SubMode == 7 || SubMode == 8) && kind == 0) || (SubMode >= 1 && SubMode <= 6) ||
               (SubMode == 10 && i != PathCount) || SubMode == 9;
    case 0: case 1: case 3: case 8: case 9: return true;
    // Once a point is held, the direct neighbours of the held points are ruled out as targets.
    case 2: return HotPoint == 0 || QedNotAdjacent(i);
    case 4: case 5: return kind == 0;
    case 6:
        // Needs an inner point with straight segments on both sides. With kinds 0, 0, 1, 0 point 2
        // is refused, because point 3 is the middle of an arc.
        return i > 1 && i < PathCount && PathCount >= 3 && kind == 0 && Path[static_cast<size_t>(i - 1)].Kind == 0 &&
               Path[static_cast<size_t>(i + 1)].Kind == 0;
    case 7: return kind == 1;
    default: return false;
    }
}

// With point 4 in the near list, 3 and 5 are refused, while 4 itself and points further off are
// accepted. With an empty list or no hot point nothing is refused.
bool c_Qeditor::QedNotAdjacent(int32_t i) const {
    const int32_t n = NearCount();
    if (n < 1 || HotPoint == 0) return true;
    for (int32_t k = 1; k <= n; ++k)
        if (std::abs(NearAt(k) - i) == 1) return false;
    return true;
}

// Rounds to r steps per path unit, then adds the grid offset. At a resolution of 4, a path X of
// 2.3 gives floor(9.2 + 0.5) / 4 = 2.25, before CurPt. Adding a half and taking the floor rounds
// halves upward for negative values too.
QltPathPoint c_Qeditor::QedSnapPoint(float x, float y, bool inPathUnits) const {
    // The lower limit of 1 keeps a resolution of 0 from dividing by zero.
    const float r = static_cast<float>(std::max<int16_t>(GridResolution, 1));
    float px = std::floor(r * QedToPathX(x) + 0.5f) / r + CurPt.X;
    float py = std::floor(r * QedToPathY(y) + 0.5f) / r + CurPt.Y;
    if (!inPathUnits) {
        px = QedToScreenX(px);
        py = QedToScreenY(py);
    }
    return {px, py, 0};
}

// ---------------------------------------------------------------------------
// Feedback

void c_Qeditor::QedOverlay(int16_t mode, int16_t width) {
    // Mode 1 readies a black surface as large as the view, on which the caller draws in white;
    // mode 2 XORs it onto the view. Sending the same drawing twice therefore takes it off again.
    // With no view nothing happens, and overlay_ may stay null, so callers test it.
    if (!ViewPic) return;
    if (!overlay_) overlay_ = std::make_unique<DrawSurface>();
    DrawSurface& o = *overlay_;
    if (mode == 1) {
        if (o.PixelWidth() != ViewPic->PixelWidth() || o.PixelHeight() != ViewPic->PixelHeight())
            o.SetPixelSize(ViewPic->PixelWidth(), ViewPic->PixelHeight());
        o.SetBackColor(kQvBlack);
        o.SetForeColor(kQvWhite);
        o.SetDrawWidth(std::max<int16_t>(width, 1));
        o.SetDrawStyle(0);
    } else if (mode == 2) {
        BitBlt(ViewPic->hDC(), 0, 0, o.PixelWidth(), o.PixelHeight(), o.hDC(), 0, 0, SRCINVERT);
        ViewPic->Refresh();
    }
    // Cleared in both modes, so that lines already sent are not XORed a second time with the next
    // drawing.
    o.Cls();
}

// Index 0 is allowed on purpose: Path[0] holds the position of the point being dragged.
void c_Qeditor::QedOverlayLine(int32_t i, int32_t j) {
    if (!overlay_ || i < 0 || j < 0 || i > PathCount || j > PathCount) return;
    const QltPathPoint &a = Path[static_cast<size_t>(i)], &b = Path[static_cast<size_t>(j)];
    overlay_->Line(QedToScreenX(a.X), QedToScreenY(a.Y), QedToScreenX(b.X), QedToScreenY(b.Y), kQvWhite);
}

// Takes point indices, with 0 again for the dragged position. If the three points form no arc, the
// two straight connections are drawn instead.
void c_Qeditor::QedOverlayArc(int32_t a, int32_t b, int32_t c) {
    if (!overlay_ || a < 0 || b < 0 || c < 0 || a > PathCount || b > PathCount || c > PathCount) return;
    try {
        const QltPathPoint &p = Path[static_cast<size_t>(a)], &q = Path[static_cast<size_t>(b)],
                           &r = Path[static_cast<size_t>(c)];
        if (QedArcThrough3(QedToScreenX(p.X), QedToScreenY(p.Y), QedToScreenX(q.X), QedToScreenY(q.Y),
                           QedToScreenX(r.X), QedToScreenY(r.Y))) {
            QedDrawArc(*overlay_, ArcCX, ArcCY, ArcR, 0xFFFFFF, ArcStart, ArcEnd);
        } else {
            QedOverlayLine(a, b);
            QedOverlayLine(b, c);
        }
    } catch (const RuntimeError&) {
    }
}

void c_Qeditor::QedDragBand() {
    const int32_t k = HotPoint, n = PathCount;
    if (k < 1 || k > n || n < 2 || !ViewPic) return;
    QedOverlay(1, ViewPic->DrawWidth());
    auto kind = [this](int32_t i) { return Path[static_cast<size_t>(i)].Kind; };
    if (k == 1) {
        if (kind(2) == 1 && n >= 3) QedOverlayArc(0, 2, 3);
        else QedOverlayLine(0, 2);
    } else if (k == n) {
        if (kind(n - 1) == 1 && n >= 3) QedOverlayArc(n - 2, n - 1, 0);
        else QedOverlayLine(n - 1, 0);
    } else if (kind(k) == 0) {
        // The test for k >= 3 matters because k - 2 would otherwise be 0, which means the dragged
        // position and not a path point.
        if (kind(k - 1) == 1 && k >= 3) QedOverlayArc(k - 2, k - 1, 0);
        else QedOverlayLine(k - 1, 0);
        if (kind(k + 1) == 1 && k + 2 <= n) QedOverlayArc(0, k + 1, k + 2);
        else QedOverlayLine(0, k + 1);
    } else if (kind(k) == 1) {
        // The middle of an arc is being dragged: both ends stay put and the arc bends through the
        // new position.
        QedOverlayArc(k - 1, 0, k + 1);
    }
    QedOverlay(2, 1);
}

void c_Qeditor::QedDragFeedback(float x, float y) {
    // The old band must be drawn again before Path[0] changes, since the erasing relies on
    // identical lines. An X of -1 says that there is no band yet.
    if (Path[0].X != -1.0f) QedDragBand();
    if (HoverPoint > 0 || HoverPoint < 0) {
        // A point or handle under the pointer takes precedence over the grid snap, and the grid
        // snap over the raw pointer.
        Path[0] = ElemPt(HoverPoint);
    } else if ((BehaveA & 1) != 0) {
        const QltPathPoint s = QedSnapPoint(x, y, true);
        Path[0].X = s.X;
        Path[0].Y = s.Y;
    } else {
        Path[0].X = QedToPathX(x);
        Path[0].Y = QedToPathY(y);
    }
    QedDragBand();
}

// Mark3 is kept in screen units, unlike Mark1, which is in path units. The caller must have set
// the XOR mode and checked that there is a view.
void c_Qeditor::QedCross() {
    DrawSurface& v = *ViewPic;
    v.SetDrawWidth((BehaveB & 1) != 0 ? 3 : 1);
    v.SetDrawStyle(2);
    v.Line(0, Mark3.Y, v.Width(), Mark3.Y, kQvWhite);
    v.Line(Mark3.X, 0, Mark3.X, v.Height(), kQvWhite);
}

// Draws the band from the reference points to Mark1. QedTrackFeedback calls it before and after
// moving Mark1, to erase and to redraw, so both calls must see the same SubMode and reference
// points.
void c_Qeditor::QedBand(float savedWidth) {
    DrawSurface& v = *ViewPic;
    if (SubMode == 3 || SubMode == 4 || SubMode == 10) {
        v.SetDrawWidth(1);
        v.SetDrawStyle(3);
    } else {
        v.SetDrawWidth(static_cast<int16_t>(savedWidth));
        v.SetDrawStyle(0);
    }
    const float mx = QedToScreenX(Mark1.X), my = QedToScreenY(Mark1.Y);
    if (RefCount == 0) {
        if (SubMode == 10 && PathCount > 0) {
            const QltPathPoint& l = Path[static_cast<size_t>(PathCount)];
            v.Line(QedToScreenX(l.X), QedToScreenY(l.Y), mx, my, kQvWhite);
        }
    } else if (RefCount == 1) {
        v.Line(QedToScreenX(RefPts[0].X), QedToScreenY(RefPts[0].Y), mx, my, kQvWhite);
    } else if (RefCount == 2) {
        const float r0x = QedToScreenX(RefPts[0].X), r0y = QedToScreenY(RefPts[0].Y);
        const float r1x = QedToScreenX(RefPts[1].X), r1y = QedToScreenY(RefPts[1].Y);
        if (SubMode == 3) {
            v.Line(r0x, r0y, mx, my, kQvWhite);
        } else if (SubMode == 4) {
            // Two legs from RefPts[0]: the fixed one to RefPts[1] and the moving one to the
            // pointer. QedTrack reports their angles as a0 and a1.
            v.Line(r1x, r1y, r0x, r0y, kQvWhite);
            v.Line(r0x, r0y, mx, my, kQvWhite);
        } else if (!(Mark1.X == RefPts[1].X && Mark1.Y == RefPts[1].Y)) {
            // Two reference points and the pointer define an arc; if they lie in a line, two
            // straight pieces are shown. Nothing is drawn while the pointer is exactly on the
            // second reference point.
            if (QedArcThrough3(r0x, r0y, r1x, r1y, mx, my)) {
                QedDrawArc(v, ArcCX, ArcCY, ArcR, 0xFFFFFF, ArcStart, ArcEnd);
            } else {
                v.Line(r0x, r0y, r1x, r1y, kQvWhite);
                v.Line(r1x, r1y, mx, my, kQvWhite);
            }
        }
    }
}

// Expects screen coordinates. The half side is PickRadius, the same distance QedTrack allows for a
// hit, so the box outlines the area in which the point is caught.
void c_Qeditor::QedHoverBox(DrawSurface& pic, const QltPathPoint& c) {
    pic.SetDrawWidth(1);
    pic.SetDrawStyle(0);
    const float r = PickRadius;
    pic.Box(c.X - r, c.Y - r, c.X + r, c.Y + r, kQvWhite, false);
}

// The ends may come in either order and are cut to the path: 6 and 3 box the points 3 to 6. A
// second call with the same ends removes the boxes.
void c_Qeditor::QedRangeBoxes(int32_t a, int32_t b) {
    QedOverlay(1, 1);
    if (overlay_) {
        for (int32_t j = std::max(1, std::min(a, b)); j <= std::min(PathCount, std::max(a, b)); ++j) {
            const QltPathPoint& p = Path[static_cast<size_t>(j)];
            QedHoverBox(*overlay_, {QedToScreenX(p.X), QedToScreenY(p.Y), 0});
        }
    }
    QedOverlay(2, 1);
}

void c_Qeditor::QedWordPreview(int16_t width) {
    if (WordAnchor < 1 || WordAnchor > PathCount) return;
    QedOverlay(1, width);
    if (overlay_) {
        const QltPathPoint& a = Path[static_cast<size_t>(WordAnchor)];
        float cx = QedToScreenX(a.X), cy = QedToScreenY(a.Y);
        // WordPreview is read from entry 1, and the polyline starts at the anchor point. The size
        // test guards against a WordCount greater than what has been filled in.
        for (int32_t j = 1; j <= WordCount && j < static_cast<int32_t>(WordPreview.size()); ++j) {
            const float nx = QedToScreenX(WordPreview[static_cast<size_t>(j)].X);
            const float ny = QedToScreenY(WordPreview[static_cast<size_t>(j)].Y);
            overlay_->Line(cx, cy, nx, ny, kQvWhite);
            cx = nx;
            cy = ny;
        }
    }
    QedOverlay(2, 1);
}

// Erases the old feedback, moves the marks, then draws them anew. That order is essential, since
// XOR removes a shape only if it is repeated with the old values. Without a view the marks are
// still updated.
void c_Qeditor::QedTrackFeedback(float x, float y) {
    DrawSurface* v = ViewPic;
    // Without a view only the records move.
    const int16_t savedWidth = v ? v->DrawWidth() : 1, savedStyle = v ? v->DrawStyle() : 0;
    if (v) v->SetDrawMode(kQvXorPen);
    if (v && Mark3.X != -1.0f) QedCross();
    if (v && Mark1.X != -1.0f) QedBand(savedWidth);
    if (HoverPoint != 0) {
        const QltPathPoint t = ElemPt(HoverPoint);
        Mark1.X = t.X;
        Mark1.Y = t.Y;
    } else if ((BehaveA & 1) != 0) {
        Mark1 = QedSnapPoint(x, y, true);
    } else {
        Mark1.X = QedToPathX(x);
        Mark1.Y = QedToPathY(y);
    }
    if (v) QedBand(savedWidth);
    // Takes the previous hover box off; Mark2 is already in screen units and still holds the old
    // place.
    if (v && Mark2.X != -1.0f) QedHoverBox(*v, Mark2);
    if (XformVals[2] != 0) {
        if (v) {
            v->SetDrawMode(kQvCopyPen);
            // XformVals[2] is the moving end of the range boxed last time, XformVals[0] the fixed
            // end, so this repeats the old boxes to erase them. The overlay does its XOR in the
            // blit, hence the copy mode around it.
            QedRangeBoxes(XformVals[2], XformVals[0]);
            v->SetDrawMode(kQvXorPen);
        }
        XformVals[2] = 0;
    }
    if (XformVals[0] > 0 && HoverPoint > 0) {
        if (v) {
            v->SetDrawMode(kQvCopyPen);
            QedRangeBoxes(HoverPoint, XformVals[0]);
            v->SetDrawMode(kQvXorPen);
        }
        // The range boxes take the place of the single hover box, so Mark2 is emptied, and the
        // moving end is remembered for the next erasing.
        Mark2.X = -1.0f;
        XformVals[2] = HoverPoint;
    } else if (HoverPoint != 0) {
        const QltPathPoint t = ElemPt(HoverPoint);
        Mark2 = {QedToScreenX(t.X), QedToScreenY(t.Y), 0};
        if (v) QedHoverBox(*v, Mark2);
    } else {
        Mark2.X = -1.0f;
    }
    if (SubMode == 9 && WordAnchor >= 1 && WordAnchor <= PathCount) {
        if (v) v->SetDrawMode(kQvCopyPen);
        // The old preview has to go before QltWaveSegment overwrites WordPreview, as the erasing
        // needs the old points. MarkState tells whether one is on the view.
        if (v && MarkState != 0) QedWordPreview(savedWidth);
        const QltPathPoint& a = Path[static_cast<size_t>(WordAnchor)];
        QltWaveSegment(WordPts, WordCount, a.X, a.Y, Mark1.X, Mark1.Y, WordPreview, true, WordEffectCode, WordRotOff);
        if (v) QedWordPreview(savedWidth);
        MarkState = -1;
        if (v) v->SetDrawMode(kQvXorPen);
    }
    if (Mode != -1 && (BehaveB & 128) != 0) {
        if ((BehaveA & 1) != 0) Mark3 = QedSnapPoint(x, y, false);
        else Mark3 = {x, y, 0};
        if (v) QedCross();
    }
    if (v) {
        v->SetDrawWidth(savedWidth);
        v->SetDrawStyle(savedStyle);
        v->SetDrawMode(kQvCopyPen);
        v->Refresh();
    }
}

void c_Qeditor::QedCursorTrack(bool readCursor) {
    float x = 0.0f, y = 0.0f;
    if (readCursor) {
        // A picture box can translate the global cursor position, which comes in pixels and is
        // scaled to twips. Any other surface falls back on the last recorded pointer position.
        if (auto* box = dynamic_cast<PictureBox*>(ViewPic)) {
            const QPoint p = box->mapFromGlobal(QCursor::pos());
            x = static_cast<float>(p.x()) * TwipsPerPixelX;
            y = static_cast<float>(p.y()) * TwipsPerPixelY;
        } else {
            x = PointerX;
            y = PointerY;
        }
    }
    QedCursorSet();
    QedTrackFeedback(x, y);
}

void c_Qeditor::QedCursorSet() {
    // A SubMode takes precedence over Mode, and a held point selects the entry 8 places on. Mode 2
    // with a held point gives 2 + 1 + 8 = 11; Mode -1 without a SubMode gives 0. The clamp below
    // keeps odd combinations inside the table.
    int32_t index = SubMode != 0 ? SubMode + 11 : Mode + 1;
    if (HotPoint >= 1) index += 8;
    index = std::clamp<int32_t>(index, 0, static_cast<int32_t>(CursorIds.size()) - 1);
    CursorNumber = CursorIds[static_cast<size_t>(index)];
    if (auto* box = dynamic_cast<PictureBox*>(ViewPic)) {
        try {
            CtlCursorSet(box, CursorNumber, 0);
        } catch (const RuntimeError&) {
        }
    }
}

// ---------------------------------------------------------------------------
// Tracking

void c_Qeditor::QedNearResetTo(int32_t count, int32_t first) { NearList = {0, count, first}; }

// Finds what the pointer is on and builds the feedback text. A path point wins over a handle, and
// both over the marker and angle snaps. HoverPoint receives the signed index, TrackX and TrackY
// the snapped place in path units, with TrackX -1 for none. A snap also moves x and y, which are
// references, so the caller goes on with the snapped position.
void c_Qeditor::QedTrack(float& x, float& y, int16_t) {
    if (EntryBusy) return;
    bool found = false;
    bool p0on = false, coordOn = false, deltaOn = false, angleOn = false, suppress = false;
    QltPathPoint p0{}, p1{};
    auto pointer = [&]() {
        if ((BehaveA & 1) != 0) return QedSnapPoint(x, y, true);
        return QltPathPoint{QedToPathX(x), QedToPathY(y), 0};
    };
    int16_t markerCode = 0;
    auto markerSnap = [&]() {
        float mx = QedToPathX(x), my = QedToPathY(y);
        // The code is kept outside the lambda because the angle snap later needs to know which
        // kind of marker was caught.
        if (c_Object* o = PatObj()) markerCode = MarkerSnap(*o, mx, my, 0.5f);
        if (markerCode != 0) {
            TrackX = mx;
            TrackY = my;
            x = QedToScreenX(mx);
            y = QedToScreenY(my);
        }
    };
    if (PathCount == 0) {
        if (Mode == 0 || Mode == 1) {
            TrackX = -1.0f;
            if ((BehaveA & 512) != 0) markerSnap();
            if (RefCount > 0) {
                // The latest reference point, capped at the third: RefCount 2 selects RefPts[1].
                p0 = RefPts[static_cast<size_t>(std::min<int32_t>(RefCount - 1, 2))];
                p0on = deltaOn = true;
            }
            p1 = TrackX != -1.0f ? QltPathPoint{TrackX, TrackY, 0} : pointer();
            coordOn = true;
        }
    } else {
        // 2. A path point under the pointer.
        if ((BehaveA & 2) != 0) {
            for (int32_t i = 1; i <= PathCount; ++i) {
                if (!QedHitTest(i)) continue;
                const QltPathPoint& p = Path[static_cast<size_t>(i)];
                // A square test on the screen, so the catch area does not change with the zoom.
                // The first match ends the search, which gives the lowest index among points on
                // one spot.
                if (std::fabs(QedToScreenX(p.X) - x) <= PickRadius && std::fabs(QedToScreenY(p.Y) - y) <= PickRadius) {
                    HoverPoint = i;
                    found = true;
                    break;
                }
            }
        }
        // 3.
        if (HotPoint == 0) QedNearResetTo(found ? 1 : 0, found ? HoverPoint : 0);
        // 4. Points on the same spot.
        if (found && HotPoint == 0 && HoverPoint < PathCount &&
            (Mode > 1 || (Mode == -1 && SubMode >= 5 && SubMode <= 8))) {
            const QltPathPoint h = Path[static_cast<size_t>(HoverPoint)];
            // Looking at later points is enough: an earlier one on the same spot that may be
            // picked would have been hit first.
            for (int32_t j = HoverPoint + 1; j <= PathCount; ++j) {
                const QltPathPoint& p = Path[static_cast<size_t>(j)];
                if (p.X == h.X && p.Y == h.Y && QedHitTest(j)) {
                    NearList.push_back(j);
                    ++NearList[1];
                }
            }
        }
        // 5. A handle under the pointer.
        const bool handles = (Mode == 0 || Mode == 1 || Mode == 8) || (Mode == 2 && HotPoint > 0) ||
                             (Mode == -1 && ((SubMode >= 2 && SubMode <= 4) || (SubMode >= 9 && SubMode <= 10)));
        // 28 is 4 + 8 + 16, the three handle kinds; the loop then tests each handle's own bit
        // against BehaveA.
        if (!found && (BehaveA & 28) != 0 && handles) {
            for (int32_t i = 1; i <= PathAltCount; ++i) {
                const QltPathPoint& p = PathAlt[static_cast<size_t>(i)];
                if ((p.Kind & BehaveA) == 0) continue;
                if (std::fabs(QedToScreenX(p.X) - x) <= PickRadius && std::fabs(QedToScreenY(p.Y) - y) <= PickRadius) {
                    HoverPoint = -i;
                    found = true;
                    break;
                }
            }
        }
        // 6. Marker snap.
        TrackX = -1.0f;
        if ((BehaveA & 512) != 0 && Mode >= 0 && Mode <= 5 && Mode != 3 && !found) markerSnap();
        // 7. Angle snap while drawing on.
        bool snapped = false;
        if ((BehaveA & 256) != 0 && Mode == 0 && !found && PathCount >= 2) {
            const int32_t n = PathCount;
            const QltPathPoint& pn = Path[static_cast<size_t>(n)];
            // Not 0 when the last point ends an arc. The reference direction is then the radius
            // from the centre to that point, so going on along the tangent shows as a right angle.
            const int32_t aux = n < static_cast<int32_t>(PathAltAux.size()) ? PathAltAux[static_cast<size_t>(n)] : 0;
            const bool afterArc = aux != 0 && n >= 3 && aux <= PathAltCount;
            float alpha;
            if (!afterArc) {
                const QltPathPoint& pm = Path[static_cast<size_t>(n - 1)];
                alpha = GeoAngle(GeoLine(pm.X, pm.Y, pn.X, pn.Y), 1);
            } else {
                const QltPathPoint& c = PathAlt[static_cast<size_t>(aux)];
                alpha = GeoAngle(GeoLine(c.X, c.Y, pn.X, pn.Y), 1);
            }
            const float qx = QedToPathX(x), qy = QedToPathY(y);
            const GeoLineRecord toPointer = GeoLine(pn.X, pn.Y, qx, qy);
            float beta = GeoAngle(toPointer, 1);
            const float len = GeoLength(toPointer);
            if (alpha > kQvTwoPi) alpha -= kQvTwoPi;
            if (beta > kQvTwoPi) beta -= kQvTwoPi;
            const float d = std::fabs(beta - alpha);
            // Five degrees either way.
            const float tol = kQvPi / 36.0f;
            const float half = kQvPi / 2.0f;
            bool match = false;
            float t = 0.0f;
            auto test = [&](int which) {
                if (match) return;
                switch (which) {
                case 0: if (GeoNear(d, 0.0f, tol)) { t = 0.0f; match = true; } break;
                // The sign of t tells on which side of the reference direction the pointer lies,
                // since d has lost it.
                case 1: if (GeoNear(d, half, tol)) { t = alpha < beta ? -half : half; match = true; } break;
                case 2: if (GeoNear(d, kQvPi, tol)) { t = kQvPi; match = true; } break;
                case 3: if (GeoNear(d, 3.0f * half, tol)) { t = beta >= alpha ? half : -half; match = true; } break;
                default: break;
                }
            };
            // After a straight segment, going straight on is tested first; after an arc, the right
            // angles to the radius come first. The first match wins.
            if (!afterArc) { test(0); test(1); test(2); test(3); }
            else { test(1); test(3); test(0); test(2); }
            if (match && len > 0.0f) {
                // GeoPolar's angle runs opposite to alpha, hence the subtraction. With alpha 30
                // and beta 118 degrees, d is 88 and matches the right angle, t is -90, and the
                // direction is 360 - 30 - 90 = 240, which is 120 reversed.
                const float dir = kQvTwoPi - alpha + t;
                const GeoLineRecord ray = GeoPolar(pn.X, pn.Y, dir, len);
                float tx = ray.x2, ty = ray.y2;
                if (markerCode == 1 || markerCode == 2) {
                    // A marker line was caught too, so the ray is lengthened and cut with it to
                    // satisfy both snaps. Code 1 fixes Y, code 2 fixes X. If they don't cross, the
                    // point on the ray at the pointer's distance stays.
                    const GeoLineRecord far = GeoPolar(pn.X, pn.Y, dir, std::max(len, 1.0f) * 1000.0f);
                    const GeoLineRecord ruler = markerCode == 1 ? GeoLine(-1.0e5, TrackY, 1.0e5, TrackY)
                                                                : GeoLine(TrackX, -1.0e5, TrackX, 1.0e5);
                    const GeoPointRecord cross = GeoIntersect(GeoLine(pn.X, pn.Y, far.x2, far.y2), ruler, 0, 0.01f);
                    if (cross.flag != 0) {
                        tx = cross.x;
                        ty = cross.y;
                    }
                }
                TrackX = tx;
                TrackY = ty;
                snapped = true;
            }
        }
        if (snapped) {
            x = QedToScreenX(TrackX);
            y = QedToScreenY(TrackY);
        }
        // 9. What the feedback text says.
        if (HoverPoint > 0 && found) {
            // HoverPoint may still carry the value of an earlier call here, so found has to be
            // tested with it; it is cleared only at the end.
            p1 = Path[static_cast<size_t>(HoverPoint)];
        } else if (HoverPoint < 0 && found) {
            p1 = PathAlt[static_cast<size_t>(-HoverPoint)];
            // The coordinates of a dial dot are left out of the text; the angle lines still
            // appear.
            suppress = p1.Kind == 16;
        } else {
            p1 = TrackX != -1.0f ? QltPathPoint{TrackX, TrackY, 0} : pointer();
        }
        switch (Mode) {
        case 0: case 1:
            coordOn = true;
            if (RefCount > 0) {
                p0 = RefPts[static_cast<size_t>(std::min<int32_t>(RefCount - 1, 2))];
                p0on = deltaOn = true;
            }
            break;
        case 2: case 4: case 5:
            coordOn = HotPoint != 0 || found;
            if (HotPoint > 0 && HotPoint <= PathCount) {
                // Distances are measured from where the held point still lies in the path to where
                // the pointer would put it.
                p0 = Path[static_cast<size_t>(HotPoint)];
                p0on = deltaOn = true;
            }
            break;
        case 3: case 6: case 7: case 8: case 9: coordOn = found; break;
        case -1:
            if (SubMode == 1) coordOn = found && HoverPoint > 0;
            else if ((SubMode >= 2 && SubMode <= 8) || SubMode == 10) {
                coordOn = found;
                angleOn = SubMode == 3 || SubMode == 4;
            }
            break;
        default: break;
        }
    }
    (void)p0on;
    std::string text;
    if ((BehaveB & 16) != 0) {
        // Brings an angle into the range from -180 to 180 degrees, so 270 is shown as -90.
        auto deg = [](float a) {
            if (a >= kQvTwoPi) a -= kQvTwoPi;
            if (a > kQvPi) a -= kQvTwoPi;
            return FormatDecimal(a * 180.0f / kQvPi, 1, false);
        };
        // Y is stored downward but shown from the bottom edge: with RefH 10, a Y of 3 reads as 7.
        // The sign of dy below is turned for the same reason.
        if (coordOn && !suppress) text = FormatDecimal(p1.X, 2, false) + " , " + FormatDecimal(RefH - p1.Y, 2, false);
        if (angleOn) {
            if (SubMode == 4)
                text = TrimNewlines(text + "\r\n" + "a0 = " +
                                        deg(GeoAngle(GeoLine(RefPts[0].X, RefPts[0].Y, RefPts[1].X, RefPts[1].Y), 1)) +
                                        "\xB0",
                                    false);
            text = TrimNewlines(text + "\r\n" + "a" + (SubMode == 4 ? "1" : "") + " = " +
                                    deg(GeoAngle(GeoLine(RefPts[0].X, RefPts[0].Y, p1.X, p1.Y), 1)) + "\xB0",
                                false);
        }
        if (deltaOn) {
            const GeoLineRecord l = GeoLine(p0.X, p0.Y, p1.X, p1.Y);
            text += "\r\ndx = " + FormatDecimal(p1.X - p0.X, 2, false);
            text += "\r\ndy = " + FormatDecimal(p0.Y - p1.Y, 2, false);
            text += "\r\nds = " + FormatDecimal(GeoLength(l), 2, false);
            text += "\r\nda = " + deg(GeoAngle(l, 1)) + "\xB0";
        }
    }
    FeedbackText = text;
    if (auto* box = dynamic_cast<PictureBox*>(ViewPic)) {
        if (std::shared_ptr<c_ToolTip> tip = WindowToolTip(WinSlot)) {
            // AddTool is used when the box has no tip text yet and there is something to show;
            // otherwise the text is replaced, possibly by an empty one.
            if (tip->ToolText(box).empty() && !text.empty()) tip->AddTool(box, text);
            else tip->SetToolText(box, text);
        }
        box->Refresh();
    }
    if (!found) HoverPoint = 0;
}

void c_Qeditor::QedOverrideOn() {
    // A second call must not save again, or the override's own settings would be stored as the
    // ones to return to.
    if (BehaveSave[0] != 0) return;
    BehaveSave[0] = 1;
    BehaveSave[1] = BehaveA;
    BehaveA = static_cast<int16_t>(BehaveA | 2);
    // BehaveSave[3] and [4] are masks of the bits the override has taken over in BehaveA and
    // BehaveB; slots 1 and 2 hold the full old values.
    BehaveSave[3] = 2;
    BehaveSave[2] = BehaveB;
    BehaveB = static_cast<int16_t>(BehaveB | 2);
    BehaveSave[4] = 2;
    if (Mode == 8) {
        BehaveA = static_cast<int16_t>((BehaveA & ~1) | 12);
        // 15 covers the 2 set above, the 12 added here and the 1 cleared here. The cleared bit
        // must be in the mask too, or the grid snap would not come back.
        BehaveSave[3] = 15;
        BehaveB = static_cast<int16_t>(BehaveB | 12);
        BehaveSave[4] = 14;
    }
    HotPoint = 0;
    QedDraw(0, true);
}

void c_Qeditor::QedOverrideOff() {
    if (BehaveSave[0] == 0) return;
    BehaveSave[0] = 0;
    // Only the masked bits return to their saved state, so other settings changed in the meantime
    // survive. BehaveA 1 becomes 3 under the override; if 256 is added, the result here is 257.
    BehaveA = static_cast<int16_t>((BehaveA & ~BehaveSave[3]) | (BehaveSave[1] & BehaveSave[3]));
    HotPoint = 0;
    BehaveB = static_cast<int16_t>((BehaveB & ~BehaveSave[4]) | (BehaveSave[2] & BehaveSave[4]));
    QedDraw(0, true);
}

// Goes back from Mode 2 to a waiting Mode 4 or 5 and returns true if it did. In other cases
// nothing is touched.
bool c_Qeditor::QedBehaviourReset() {
    if (Mode == 2 && (PendingMode == 4 || PendingMode == 5)) {
        const int16_t pending = PendingMode;
        // Copied and cleared before the calls below, so code reached from them no longer finds a
        // waiting mode.
        PendingMode = 0;
        QedUndoLoad();
        Mode = pending;
        QedRefresh(-1, 0);
        return true;
    }
    return false;
}

} // namespace tme
