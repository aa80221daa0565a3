// The 3-D views.
#include "render/b_View3D.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/b_Controls.h"
#include "core/b_ProgramState.h"
#include "platform/Errors.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"
#include "render/b_BitmapColors.h"
#include "render/b_PatternPicture.h"
#include "render/b_PictureEffects.h"

namespace tme {

namespace {

// Twips per pixel, made whole.
int32_t TpxV3D() { return std::max<int32_t>(static_cast<int32_t>(CLng(TwipsPerPixelX)), 1); }
int32_t TpyV3D() { return std::max<int32_t>(static_cast<int32_t>(CLng(TwipsPerPixelY)), 1); }
// A twips value in pixels: made whole (halves to even), then an integer
// quotient.
int XV3D(double twips) { return static_cast<int>(CLng(twips) / TpxV3D()); }
// Fractions are dropped here: at 15 twips per pixel, 119 twips give 7 pixels, while SnapV3D rounds
// the same size to 8.
int YV3D(double twips) { return static_cast<int>(CLng(twips) / TpyV3D()); }

void StretchModeV3D(DrawSurface& s) {
    // A result of 0 means the averaging mode was refused; the fallback simply drops surplus rows
    // and columns.
    if (SetStretchBltMode(s.hDC(), HALFTONE) == 0) SetStretchBltMode(s.hDC(), COLORONCOLOR);
}

// Sizes a box to the nearest whole pixels of a size in twips (snapping).
void SnapV3D(DrawSurface& box, double wTw, double hTw) {
    StretchModeV3D(box);
    const double px = TwipsPerPixelX, py = TwipsPerPixelY;
    box.SetPixelSize(static_cast<int>(std::floor(wTw / px + 0.5)), static_cast<int>(std::floor(hTw / py + 0.5)));
}

// A box sized in twips (pixels rounded down) and cleared to a colour.
void BlankV3D(DrawSurface& box, double wTw, double hTw, Color back) {
    box.ClearPicture();
    box.SetBackColor(back);
    box.SetSize(static_cast<float>(wTw), static_cast<float>(hTw));
    box.Cls();
}

// The work pictures shrink to one pixel on every way out.
class WorkClearV3D {
public:
    WorkClearV3D() = default;
    // Each picture has its own try, so one failure neither keeps the others from shrinking nor
    // lets an exception leave the destructor, which would end the program.
    ~WorkClearV3D() {
        for (int i : {0, 1, 2, 3}) {
            try {
                PictureClear(PatTmp(i));
            } catch (...) {
            }
        }
    }
    // A copy would clear the shared work pictures while a builder still draws on them.
    WorkClearV3D(const WorkClearV3D&) = delete;
    WorkClearV3D& operator=(const WorkClearV3D&) = delete;
};

// The assembly framed: grown by dw x dh twips, the drawing moved by
// (mx, my) pixels, black bands of bandTop and bandLeft twips along the top
// and left edge.
void MarginV3D(DrawSurface& a, double dw, double dh, int mx, int my, double bandTop, double bandLeft) {
    // Growing comes first to make room at the right and bottom for the moved drawing. The move
    // leaves the old pixels standing along the top and left, which the bands then cover.
    a.SetSize(static_cast<float>(a.Width() + dw), static_cast<float>(a.Height() + dh));
    BitBlt(a.hDC(), mx, my, a.PixelWidth(), a.PixelHeight(), a.hDC(), 0, 0, SRCCOPY);
    a.Box(0.0f, 0.0f, a.Width(), static_cast<float>(bandTop), Color(0), true);
    a.Box(0.0f, 0.0f, static_cast<float>(bandLeft), a.Height(), Color(0), true);
}

// The whole assembly stretched onto the whole target, which becomes its
// picture.
void FitV3D(DrawSurface& target, DrawSurface& a, double wTw, double hTw) {
    target.ClearPicture();
    target.SetSize(static_cast<float>(wTw), static_cast<float>(hTw));
    StretchModeV3D(target);
    StretchBlt(target.hDC(), 0, 0, target.PixelWidth(), target.PixelHeight(), a.hDC(), 0, 0, a.PixelWidth(),
               a.PixelHeight(), SRCCOPY);
    target.PictureFromImage();
}

// The work picture made square, the pattern at its top left, the strip added
// in the box's background colour.
void MakeSquareV3D(DrawSurface& s) {
    const int w = s.PixelWidth(), h = s.PixelHeight();
    // A turned square touches the middle of each side of its bounding box, and the quarter and
    // half cuts of the builders count on that.
    if (w > h) s.SetPixelSize(w, w);
    else if (w < h) s.SetPixelSize(h, h);
}

// The turned square: the image of PatTmp(2) turned by 45 degrees into its
// bounding box with black corners, as the picture of PatTmp(3) at the top
// left of a box of dw x dh twips. A picture the library cannot turn leaves
// the box black.
void TurnedSquareV3D(double dw, double dh) {
    DrawSurface& s = PatTmp(2);
    DrawSurface& t = PatTmp(3);
    t.SetBackColor(Color(0));
    t.SetPixelSize(s.PixelWidth(), s.PixelHeight());
    t.SetPicture(s.Image());
    // The turn reads PatTmp(2) without changing it, as the builders later cut upright faces from
    // it.
    const QImage turned = PictureRotateAngle(s.Image(), 45.0, Color(0));
    t.ClearPicture();
    t.SetSize(static_cast<float>(dw), static_cast<float>(dh));
    t.Cls();
    if (!turned.isNull()) t.SetPicture(turned.convertToFormat(QImage::Format_RGB32));
}

// The first steps of the kinds built on the turned square: the pattern as
// the work picture, made square (its size sw x sh), and turned by 45 degrees
// into a box of dw x dh twips.
struct TurnedV3D {
    // In twips: the side lengths of the squared pattern, and the box around it once turned.
    double sw, sh, dw, dh;
};
TurnedV3D PatternTurnedV3D() {
    PatternToWorkPicture();
    DrawSurface& p2 = PatTmp(2);
    MakeSquareV3D(p2);
    // The size is read after squaring, so a pattern of 3000 x 2000 twips counts as 3000 x 3000.
    TurnedV3D q{static_cast<double>(p2.Width()), static_cast<double>(p2.Height()), 0.0, 0.0};
    // The diagonal of the square is its side times the root of 2: 3000 twips give 4242.64, rounded
    // to 4243.
    q.dw = std::floor(q.sw * 1.4142135 + 0.5);
    q.dh = std::floor(q.sh * 1.4142135 + 0.5);
    TurnedSquareV3D(q.dw, q.dh);
    return q;
}

} // namespace

// ---------------------------------------------------------------------------
// Kind 1

void View3DBiscornu(DrawSurface& target, float width) {
    // PatTmp(0) holds the piece in work and PatTmp(1) the growing assembly. The top, lower corner
    // and flaps come from the turned square in PatTmp(3), the lower front faces from the upright
    // one in PatTmp(2). Pieces may cover earlier ones, so their order matters.
    WorkClearV3D clear;
    const double px = TwipsPerPixelX, py = TwipsPerPixelY;
    PictureBox& p0 = PatTmp(0);
    PictureBox& p1 = PatTmp(1);
    PictureBox& p2 = PatTmp(2);
    PictureBox& p3 = PatTmp(3);
    // 1 to 5.
    const auto [sw, sh, dw, dh] = PatternTurnedV3D();
    const int dpx = XV3D(dw), dpy = YV3D(dh);
    // 6.
    BlankV3D(p1, dw, dh * 0.45745, Color(0));
    // 7. The top face.
    p0.ClearPicture();
    SnapV3D(p0, double(CLng(dw) / 2), dh * 0.4149 / 2);
    // The middle half of the box, from a quarter to three quarters on both axes, is the largest
    // upright square inside the diamond, so no black corner gets into the top face. Its height is
    // squashed from 0.5 to about 0.207 of dh.
    StretchBlt(p0.hDC(), 0, 0, p0.PixelWidth(), p0.PixelHeight(), p3.hDC(), dpx / 4, dpy / 4, dpx / 2, dpy / 2,
               SRCCOPY);
    BitBlt(p1.hDC(), dpx / 4, 0, p0.PixelWidth(), p0.PixelHeight(), p0.hDC(), 0, 0, SRCCOPY);
    // The height after snapping, not the computed one, so that the lower corner and the edges join
    // the face without a gap. Top face and corner together take 0.20745 + 0.25 = 0.45745 of dh,
    // the height of the assembly.
    const double t = p0.Height();
    // 8. The lower corner.
    BitBlt(p1.hDC(), 0, YV3D(t), dpx, dpy / 4, p3.hDC(), 0, static_cast<int>(std::floor(dh * 0.75 / py + 0.5)),
           SRCCOPY);
    // 9. The left flap.
    SnapV3D(p0, double(CLng(dw) / 4), dh * 0.4149 / 2);
    // The outer quarter of the box holds the left tip of the diamond, which the shear slants to
    // lie against the top face.
    StretchBlt(p0.hDC(), 0, 0, p0.PixelWidth(), p0.PixelHeight(), p3.hDC(), 0, dpy / 4, dpx / 4, dpy / 2, SRCCOPY);
    PictureSkewVertical(p0, 47.7f, Color(0));
    // A plain copy does no harm here: the lower corner fills only the middle half of the width, so
    // this column held nothing but black.
    BitBlt(p1.hDC(), 0, 0, p0.PixelWidth(), p0.PixelHeight(), p0.hDC(), 0, 0, SRCCOPY);
    // 10. The right flap.
    SnapV3D(p0, double(CLng(dw) / 4), dh * 0.4149 / 2);
    StretchBlt(p0.hDC(), 0, 0, p0.PixelWidth(), p0.PixelHeight(), p3.hDC(), XV3D(dw * 0.75), dpy / 4, dpx / 4, dpy / 2,
               SRCCOPY);
    // Half brightness on the right and none taken off the left makes the light seem to come from
    // the left.
    PictureScaleBrightness(p0, 0.5f);
    PictureSkewVertical(p0, -47.7f, Color(0));
    BitBlt(p1.hDC(), XV3D(p1.Width() * 0.75), 0, p0.PixelWidth(), p0.PixelHeight(), p0.hDC(), 0, 0, SRCCOPY);
    // 11, 12. The lower front faces, from the upper quarters of the square.
    const int spx = XV3D(sw), spy = YV3D(sh);
    // Side 0 is the left face, side 1 the right one, mirrored by the signs of the angles.
    for (int side = 0; side < 2; ++side) {
        // The width, 0.3535 of sw, equals a quarter of dw, because dw is 1.4142 times sw.
        SnapV3D(p0, sw * 0.707 / 2, sh * 0.4149 * 2 * 0.707);
        StretchBlt(p0.hDC(), 0, 0, p0.PixelWidth(), p0.PixelHeight(), p2.hDC(), side == 0 ? 0 : spx / 2, 0, spx / 2,
                   spy / 2, SRCCOPY);
        PictureScaleBrightness(p0, side == 0 ? 0.9f : 0.75f);
        p0.PictureFromImage();
        // A fan of black lines blacks out the half away from the middle.
        const float w0 = p0.Width(), h0 = p0.Height();
        const int last = p0.PixelWidth() + 1;
        for (int k = 0; k <= last; ++k) {
            if (side == 0) {
                p0.Line(static_cast<float>(k * px), h0, w0, static_cast<float>(k), Color(0));
            } else {
                p0.Line(static_cast<float>((last - k) * px), h0, 0.0f, static_cast<float>(k), Color(0));
            }
        }
        PictureSkewHorizontal(p0, side == 0 ? 30.5f : -30.5f, Color(0));
        PictureSkewVertical(p0, side == 0 ? -45.0f : 45.0f, Color(0));
        // The shears add black margins; without trimming them, the width and height used for the
        // placing below would not be those of the visible face.
        PictureCropToContent(p0, Color(0), false);
        const double w1 = p1.Width(), h1 = p1.Height();
        // The faces keep two pixels clear of the middle on either side.
        const int x = side == 0 ? XV3D(w1 / 2 - p0.Width()) - 2 : XV3D(w1) / 2 + 2;
        const int y = YV3D(h1 - p0.Height()) + 1;
        // The OR leaves what is already drawn wherever the piece is black; a plain copy would wipe
        // out parts of the corner and flaps with its black triangles.
        BitBlt(p1.hDC(), x, y, p0.PixelWidth(), p0.PixelHeight(), p0.hDC(), 0, 0, SRCPAINT);
    }
    // 13. The edges.
    {
        const float w1 = p1.Width(), h1 = p1.Height(), tt = static_cast<float>(t);
        // Height of the outer corners, 68 percent of the way from the top face to the bottom: with
        // tt 885 and h1 1935 it is 885 + 714 = 1599.
        const float l = tt + (h1 - tt) * 0.68f;
        const Color grey(0x808080);
        p1.SetDrawWidth(3);
        // Joins the points in order and needs at least one; a closed outline repeats its first
        // point at the end.
        const auto path = [&](std::initializer_list<std::pair<float, float>> points) {
            auto it = points.begin();
            std::pair<float, float> from = *it;
            for (++it; it != points.end(); ++it) {
                p1.Line(from.first, from.second, it->first, it->second, grey);
                from = *it;
            }
        };
        path({{w1 / 4, 0}, {w1 * 0.75f, 0}, {w1 * 0.75f, tt}, {w1 / 4, tt}, {w1 / 4, 0}});
        path({{w1 / 4, tt}, {w1 / 2, h1}, {w1 * 0.75f, tt}});
        path({{w1 / 4, tt}, {0, l}, {w1 / 2, h1}, {w1, l}, {w1 * 0.75f, tt}});
        path({{w1 * 0.75f, 0}, {w1, l}});
        path({{w1 / 4, 0}, {0, l}});
        // Back to one pixel, since the work picture is shared and the margin bands are drawn on it
        // next.
        p1.SetDrawWidth(1);
    }
    // 14, 15.
    MarginV3D(p1, 240.0, 480.0, 8, 16, 225.0, 105.0);
    // Taken after the framing, which changes the width. With the assembly at 4500 x 2410 twips and
    // a width of 9000, k is 2 and the height 4820, cut to 321 whole pixels or 4815 twips at 15
    // twips per pixel.
    const double k = width / p1.Width();
    FitV3D(target, p1, width, std::floor(p1.Height() * k / py) * py);
}

// ---------------------------------------------------------------------------
// Kind 2

void View3DCube(DrawSurface& target, float width) {
    // The top face is the turned square flattened; both side faces show the whole upright square,
    // so the pattern appears three times.
    WorkClearV3D clear;
    const double px = TwipsPerPixelX, py = TwipsPerPixelY;
    PictureBox& p0 = PatTmp(0);
    PictureBox& p1 = PatTmp(1);
    PictureBox& p2 = PatTmp(2);
    PictureBox& p3 = PatTmp(3);
    const auto [sw, sh, dw, dh] = PatternTurnedV3D();
    // 6.
    BlankV3D(p1, dw, dh * 1.059, Color(0));
    // 7. The top face: the diamond at half its height.
    p0.ClearPicture();
    SnapV3D(p0, dw, dh * 0.5);
    StretchBlt(p0.hDC(), 0, 0, p0.PixelWidth(), p0.PixelHeight(), p3.hDC(), 0, 0, XV3D(dw), YV3D(dh), SRCCOPY);
    BitBlt(p1.hDC(), 0, 0, p0.PixelWidth(), p0.PixelHeight(), p0.hDC(), 0, 0, SRCCOPY);
    // 8, 9. The side faces.
    for (int side = 0; side < 2; ++side) {
        // Half of dw wide and about 0.559 of dh high. With a quarter of dh above the face and
        // another quarter for its slant, this gives the 1.059 of dh the assembly is high.
        SnapV3D(p0, sw * 0.7071, sh * 0.7904);
        StretchBlt(p0.hDC(), 0, 0, p0.PixelWidth(), p0.PixelHeight(), p2.hDC(), 0, 0, p2.PixelWidth(),
                   p2.PixelHeight(), SRCCOPY);
        PictureScaleBrightness(p0, side == 0 ? 0.75f : 0.5f);
        // The tangent of 26.565 degrees is 0.5, so over a width of dw / 2 the slant is dw / 4,
        // exactly the slope of the lower edges of the flattened diamond. Changing the angle opens
        // a gap to the top face.
        PictureSkewVertical(p0, side == 0 ? -26.565f : 26.565f, Color(0));
        // The black triangles left by the shear lie over the top face, and the OR keeps it visible
        // there.
        BitBlt(p1.hDC(), side == 0 ? 0 : XV3D(dw) / 2, YV3D(dh) / 4, p0.PixelWidth(), p0.PixelHeight(), p0.hDC(), 0, 0,
               SRCPAINT);
    }
    // 10. The edges.
    {
        const float w = static_cast<float>(dw), h = static_cast<float>(dh), h1 = p1.Height();
        // Drawn two pixels inside, as half of a three-pixel line on the very edge would be cut
        // off.
        const float right = w - 2.0f * static_cast<float>(px);
        const Color grey(0x808080);
        p1.SetDrawWidth(3);
        const auto path = [&](std::initializer_list<std::pair<float, float>> points) {
            auto it = points.begin();
            std::pair<float, float> from = *it;
            for (++it; it != points.end(); ++it) {
                p1.Line(from.first, from.second, it->first, it->second, grey);
                from = *it;
            }
        };
        path({{w / 2, 0}, {w, h / 4}, {w / 2, h / 2}, {0, h / 4}, {w / 2, 0}});
        // The outer side edges end at (0.25 + 0.559) / 1.059, about 0.76 of the height.
        path({{0, h / 4}, {0, h1 * 0.76f}, {w / 2, h1}, {right, h1 * 0.76f}, {right, h / 4}});
        path({{w / 2, h / 2}, {w / 2, h1}});
        p1.SetDrawWidth(1);
    }
    // 11, 12.
    MarginV3D(p1, 240.0, 240.0, 8, 8, 105.0, 105.0);
    const double k = width / p1.Width();
    FitV3D(target, p1, width, std::floor(p1.Height() * k / py) * py);
}

// ---------------------------------------------------------------------------
// Kinds 3 to 5

namespace {

// One upright strip of a half wall, counted from the middle outwards: c is its width as a share of
// the assembly's width, a its shear in degrees, r and g the vertical step to the next strip on the
// rear and front wall, also as shares of the width.
struct CylinderStripV3D {
    double c, a, r, g;
};
// Seven equal arcs of a quarter circle seen from the front: the first width is 0.5 x sin(90 / 7
// degrees) = 0.1113, and all seven add up to half the width. Strips therefore get narrower and
// steeper towards the edge. The last g is 0 because no strip follows it.
constexpr std::array<CylinderStripV3D, 7> kStrips{{{0.1113, 3.2244, 0.0063, 0.0185},
                                                {0.1057, 9.9239, 0.0185, 0.0298},
                                                {0.0948, 17.4412, 0.0298, 0.0396},
                                                {0.0792, 26.5651, 0.0396, 0.0474},
                                                {0.0596, 38.5109, 0.0474, 0.0528},
                                                {0.037, 55.0145, 0.0528, 0.0556},
                                                {0.0125, 77.3008, 0.0556, 0.0}}};

// Strip i (1..7) of the pattern picture into PatTmp(0), sheared and trimmed;
// returns its width w_i before trimming (twips). The left passes (direction
// bit 1) first move x to the strip's left edge.
double StripPrepareV3D(int i, double& x, int direction) {
    const double px = TwipsPerPixelX;
    PictureBox& p0 = PatTmp(0);
    PictureBox& p1 = PatTmp(1);
    PictureBox& p2 = PatTmp(2);
    const CylinderStripV3D& s = kStrips[static_cast<size_t>(i - 1)];
    // At least one pixel, or the narrowest strip could vanish: 0.0125 of 900 twips is 11.25, less
    // than a pixel of 15.
    const double w = std::max(s.c * p1.Width(), px);
    if ((direction & 1) != 0) x -= w;
    p0.ClearPicture();
    p0.SetBackColor(Color(0));
    p0.SetSize(static_cast<float>(w), p2.Height());
    // The assembly is as wide as the pattern, so the same x serves as source column here and as
    // target column in the caller.
    BitBlt(p0.hDC(), 0, 0, XV3D(w), p2.PixelHeight(), p2.hDC(), XV3D(x), 0, SRCCOPY);
    p0.PictureFromImage();
    // Bit 2 turns the slant round. The callers pass 2 and 1 for the right and left half of the
    // rear wall, 0 and 3 for those of the front wall, which makes the two walls curve opposite
    // ways.
    PictureSkewVertical(p0, static_cast<float>((direction & 2) != 0 ? -s.a : s.a), Color(0));
    // Trimming can also take off columns at the sides, so the picture may end up narrower than the
    // returned width; callers compare the two to close the gaps.
    PictureCropToContent(p0, Color(0), false);
    return w;
}

void StripPlaceV3D(int x, int y, int w, int16_t mode) {
    PictureBox& p0 = PatTmp(0);
    PictureBox& p1 = PatTmp(1);
    if (mode == 3) {
        PictureBox& p3 = PatTmp(3);
        // For the whole cylinder the rear wall must stay visible around the slanted strip. The AND
        // with the mask has to come first to prepare the ground, then the OR lays the strip into
        // it.
        PictureMaskByColor(p0, p3, 0, 1);
        BitBlt(p1.hDC(), x, y, w, p0.PixelHeight(), p3.hDC(), 0, 0, SRCAND);
        BitBlt(p1.hDC(), x, y, w, p0.PixelHeight(), p0.hDC(), 0, 0, SRCPAINT);
    } else {
        // In mode 2 no rear wall lies behind, so the strip can be copied with its black.
        BitBlt(p1.hDC(), x, y, w, p0.PixelHeight(), p0.hDC(), 0, 0, SRCCOPY);
    }
}

} // namespace

// Bit 1 of mode draws the rear wall, bit 2 the front wall; the rear comes first so that the front
// can cover it. Each wall is laid in two passes from the middle outwards, first to the right, then
// to the left.
void View3DCylinder(DrawSurface& target, float height, int16_t mode) {
    WorkClearV3D clear;
    const double px = TwipsPerPixelX;
    PictureBox& p0 = PatTmp(0);
    PictureBox& p1 = PatTmp(1);
    PictureBox& p2 = PatTmp(2);
    PatternToWorkPicture();
    const double sw = p2.Width(), sh = p2.Height();
    BlankV3D(p1, sw, 0.5 * sw + sh + 120.0, Color(0));
    const double aw = p1.Width();
    if ((mode & 1) != 0) {
        // The whole cylinder starts at the very top; a rear wall alone sits an eighth of the width
        // lower.
        const double y0 = mode == 3 ? 0.0 : double(CLng(sw) / 8);
        double x = aw * 0.5, y = y0;
        for (int i = 1; i <= 7; ++i) {
            const double w = StripPrepareV3D(i, x, 2);
            // Shading falls from 0.74 at the middle to 0.38 at the edge. The left half is 0.06
            // darker, and the front wall 0.2 lighter than the rear.
            PictureScaleBrightness(p0, static_cast<float>(0.8 - 0.06 * i));
            BitBlt(p1.hDC(), XV3D(x), YV3D(y), XV3D(w), p0.PixelHeight(), p0.hDC(), 0, 0, SRCCOPY);
            // Advances by the trimmed width, so the next strip touches this one, and is also cut
            // from the pattern at that column.
            x += p0.Width();
            // The rear wall sinks towards the edge; the seven steps sum to 0.25 of the width, the
            // last one moving no strip any more.
            y += kStrips[static_cast<size_t>(i - 1)].r * aw;
        }
        // The left half begins one pixel over the right one, which hides the seam in the middle.
        x = aw * 0.5 + px;
        y = y0;
        double adj = 0.0;
        for (int i = 1; i <= 7; ++i) {
            const double w = StripPrepareV3D(i, x, 1);
            PictureScaleBrightness(p0, static_cast<float>(0.74 - 0.06 * i));
            // A trimmed strip must move right to meet its neighbour, and all strips after it move
            // along: 300 twips trimmed to 285 add 15. x itself stays uncorrected, as the pattern
            // is cut by it.
            adj += w - p0.Width();
            BitBlt(p1.hDC(), XV3D(x + adj), YV3D(y), XV3D(w), p0.PixelHeight(), p0.hDC(), 0, 0, SRCCOPY);
            y += kStrips[static_cast<size_t>(i - 1)].r * aw;
        }
    }
    if ((mode & 2) != 0) {
        // In the whole cylinder the front starts half the width down, leaving room above for the
        // opening; alone it needs only a third, as its strips climb towards the edge.
        const double y0 = mode == 3 ? sw * 0.5 : double(CLng(sw) / 3);
        double x = aw * 0.5, y = y0;
        for (int i = 1; i <= 7; ++i) {
            const double w = StripPrepareV3D(i, x, 0);
            PictureScaleBrightness(p0, static_cast<float>(1.0 - 0.06 * i));
            StripPlaceV3D(XV3D(x), YV3D(y), XV3D(w), mode);
            x += p0.Width();
            y -= kStrips[static_cast<size_t>(i - 1)].g * aw;
        }
        x = aw * 0.5 + px;
        y = y0;
        double adj = 0.0;
        for (int i = 1; i <= 7; ++i) {
            const double w = StripPrepareV3D(i, x, 3);
            PictureScaleBrightness(p0, static_cast<float>(0.94 - 0.06 * i));
            StripPlaceV3D(XV3D(x + adj), YV3D(y), XV3D(w), mode);
            adj += w - p0.Width();
            y -= kStrips[static_cast<size_t>(i - 1)].g * aw;
        }
    }
    // 5, 6.
    MarginV3D(p1, 240.0, 240.0, 8, 8, 105.0, 105.0);
    // Here the height is given and the width follows, cut to whole pixels.
    const double k = height / p1.Height();
    FitV3D(target, p1, std::floor(p1.Width() * k / px) * px, height);
}

// ---------------------------------------------------------------------------
// Kind 6

void View3DPerspective(DrawSurface& target, float size, bool axis, int16_t preset, int16_t mode, bool shade) {
    WorkClearV3D clear;
    PictureBox& p2 = PatTmp(2);
    PictureBox& p3 = PatTmp(3);
    PatternToWorkPicture();
    PicturePerspective(p2, p3, axis, preset, mode);
    const double w3 = p3.Width(), h3 = p3.Height();
    double w = size, h = size;
    // The longer side gets the full size: 4000 x 3000 at size 7500 becomes 7500 x 5625. Equal
    // sides take the other branch and give a square.
    if (w3 > h3) h = h3 * size / w3;
    else w = w3 * size / h3;
    target.ClearPicture();
    target.SetBackColor(Color(0));
    target.SetSize(static_cast<float>(w), static_cast<float>(h));
    target.Cls();
    StretchModeV3D(target);
    // Leaves a black border of ten pixels on each side.
    StretchBlt(target.hDC(), 10, 10, target.PixelWidth() - 20, target.PixelHeight() - 20, p3.hDC(), 0, 0,
               p3.PixelWidth(), p3.PixelHeight(), SRCCOPY);
    target.PictureFromImage();
    // Shading works on the finished target, so it must follow the stretch; presets above 5 reverse
    // its direction.
    if (shade) PictureShadeGradient(target, axis, preset > 5);
}

// Kinds 3, 4 and 5 map to cylinder modes 3, 1 and 2. The axis, preset, mode and shade arguments
// matter to kind 6 alone, and an unknown kind raises the error before anything is drawn.
void View3DDraw(DrawSurface& target, int16_t kind, bool axis, int16_t preset, int16_t mode, bool shade) {
    switch (kind) {
    case 1: View3DBiscornu(target, 9000.0f); break;
    case 2: View3DCube(target, 7500.0f); break;
    case 3: View3DCylinder(target, 7500.0f, 3); break;
    case 4: View3DCylinder(target, 7500.0f, 1); break;
    case 5: View3DCylinder(target, 7500.0f, 2); break;
    case 6: View3DPerspective(target, 7500.0f, axis, preset, mode, shade); break;
    default: RaiseError(ErrInvalidArgument, "3-D view kind");
    }
}

} // namespace tme
