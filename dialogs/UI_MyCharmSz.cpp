/*
 * Lets the user take a whole picture, a dragged area or a fixed-size region, and shows on a red to
 * green bar how much of the resolution is kept. The selection is held in twips of the preview;
 * ViewScale converts between these and twips of the picture, and WriteResults divides by it.
 * Indices 1 and 2 of the Sel arrays belong to the area and the region, while SelLeft[0] and
 * SelTop[0] hold the starting corner of a drag, with -1 for none. Mouse events change the arrays
 * and then call OptClick, which redraws the frame and the marker.
 */
#include "dialogs/UI_MyCharmSz.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "core/b_Skins.h"

namespace tme {

namespace {
// The choice sent by Btn1; WriteResults takes any other value as closing without a selection.
constexpr int kChoiceSz = 1;
// Rounds to the nearest whole number; in the default rounding mode a tie goes to the even one, so
// 2.5 gives 2 and 3.5 gives 4.
int32_t WholeSz(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The marker: a shaded triangle pointing down, 16 x 8 pixels.
QImage MarkerSz() {
    QImage img(16, 8, QImage::Format_RGB32);
    img.fill(QColor(40, 40, 40));
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 8);
    g.setColorAt(0, QColor(250, 250, 250));
    g.setColorAt(1, QColor(70, 70, 70));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPolygon(QPolygonF({QPointF(1, 0), QPointF(15, 0), QPointF(8, 7.5)}));
    return img;
}

// The option icons, 16 x 16 pixels: the whole picture, a free area dragged
// out, a region of fixed size moved about.
QImage IconSz(int k) {
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QColor(70, 110, 170));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (k) {
    case 0:   // a little landscape filling the circle
        p.fillRect(QRect(0, 9, 16, 7), QColor(80, 160, 70));
        p.setBrush(QColor(250, 220, 60));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(4, 3, 5, 5));
        break;
    case 1:   // a dashed frame dragged from a corner
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        p.drawRect(QRect(3, 3, 9, 8));
        p.setPen(QPen(QColor(250, 220, 60), 1));
        p.drawLine(12, 11, 14, 13);
        break;
    default:   // a solid frame with arrows out to the sides
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(QRect(5, 5, 5, 5));
        p.setPen(QPen(QColor(250, 220, 60), 1));
        p.drawLine(1, 7, 3, 7);
        p.drawLine(12, 7, 14, 7);
        p.drawLine(7, 1, 7, 3);
        p.drawLine(7, 12, 7, 14);
        break;
    }
    return img;
}
} // namespace

UI_MyCharmSz::UI_MyCharmSz(const QImage& picture, float regionW, float regionH) : ModalForm(true) {
    setWindowFlags(FixedDialogFlags());
    SetBackColor(this, kDesignBack);
    Dpi = new PictureBox(this);
    Dpi->setObjectName(QStringLiteral("Dpi"));
    Dpi->Move(210, 90, 4500, 180);
    for (int x = 0; x < 300; ++x) {
        // Red falls as green rises, and red sits in the low byte: x = 0 gives 255 and 0, x = 150
        // gives 128 and 127, x = 299 gives 0 and 255.
        const int r = 255 - x * 255 / 299, g = x * 255 / 299;
        Dpi->SetScaleMode(vbPixels);
        Dpi->Line(static_cast<float>(x), 0, static_cast<float>(x), 12, Color(static_cast<uint32_t>(r | (g << 8))));
    }
    Dpi->PictureFromImage();
    DpiMrk = new PictureBox(this);
    DpiMrk->setObjectName(QStringLiteral("DpiMrk"));
    DpiMrk->Move(0, 60, 240, 120);
    DpiMrk->SetPicture(MarkerSz());
    // Lets the pointer reach the bar beneath, which carries the tool tip.
    DpiMrk->setAttribute(Qt::WA_TransparentForMouseEvents);
    Prv = new PictureBox(this);
    Prv->setObjectName(QStringLiteral("Prv"));
    for (size_t i = 0; i < 2; ++i) {
        // Children of the preview, so their geometry counts from its corner, in pixels.
        Box[i] = new ShapeFrame(Prv);
        Box[i]->SetBorderColor(Color(i == 0 ? 0x0000FF : 0xFFFFFF));
        Box[i]->SetBorderWidth(i == 0 ? 2 : 1);
        Box[i]->SetBorderStyle(i == 0 ? ShapeFrame::kSolid : ShapeFrame::kDot);
        Box[i]->setVisible(false);
    }
    Tim = new QTimer(this);
    Tim->setInterval(150);
    connect(Tim, &QTimer::timeout, this, [this] { TimTick(); });
    const int16_t ids[3] = {0x5581, 0x5582, 0x5583};
    for (int k = 0; k < 3; ++k) {
        auto* o = new QRadioButton(this);
        o->setObjectName(QStringLiteral("Opt%1").arg(k));
        SetTagId(o, TextId(ids[k]));
        MoveTw(o, 450, 4950 + 300 * k, 3600, 285);
        connect(o, &QRadioButton::clicked, this, [this, k] { OptClick(static_cast<int16_t>(k)); });
        Opt[static_cast<size_t>(k)] = o;
        auto* icon = new PictureBox(this);
        icon->setObjectName(QStringLiteral("Ico%1").arg(k));
        icon->Move(210, 4950 + 300 * k + 22, 240, 240);
        icon->SetPicture(IconSz(k));
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        Ico[static_cast<size_t>(k)] = icon;
    }
    Opt[0]->setChecked(true);
    Btn1 = new QPushButton(QStringLiteral("All right"), this);
    Btn1->setObjectName(QStringLiteral("Btn1"));
    SetTagId(Btn1, TextId(0x3801));
    connect(Btn1, &QPushButton::clicked, this, [this] { CloseWith(kChoiceSz); });
    connect(Prv, &PictureBox::MouseDown, this, [this](int16_t b, int16_t, float x, float y) { PrvMouseDown(b, x, y); });
    connect(Prv, &PictureBox::MouseMove, this, [this](int16_t b, int16_t, float x, float y) { PrvMouseMove(b, x, y); });
    connect(Prv, &PictureBox::MouseUp, this, [this](int16_t, int16_t, float, float) { PrvMouseUp(); });

    // Load.
    setWindowTitle(AnsiToQString(LangText(0x5580)));
    FormSkinApply(this);
    const float tpx = TwipsPerPixelX, tpy = TwipsPerPixelY;
    PictureW = picture.width() * tpx;
    PictureH = picture.height() * tpy;
    // The floor of 1 keeps the divisions below valid for an empty picture.
    const float longer = std::max({PictureW, PictureH, 1.0f});
    // The share of resolution left when the longer side is brought to 1200 pixels: 3000 pixels
    // give 0.4. Smaller pictures stay at 1 and are not enlarged.
    SelRatio[0] = std::min(1200.0f * tpx / longer, 1.0f);
    SelRatio[1] = SelRatio[2] = 1.0f;
    // At 15 twips a pixel, 3000 pixels are 45000 twips, so the scale is 0.1.
    ViewScale = 4500.0f / longer;
    // Rounds a length up to whole pixels: 3370 twips at 15 a pixel are 224 pixels and 10 twips
    // over, so 225 pixels or 3375 twips. The inner floor of 1 prevents a division by zero.
    const auto whole = [](float v, float tpp) {
        const auto w = static_cast<int64_t>(std::floor(v + 0.5f));
        const auto p = std::max<int64_t>(1, static_cast<int64_t>(std::nearbyint(tpp)));
        return static_cast<float>(w / p + (w % p > 0 ? 1 : 0)) * tpp;
    };
    PreviewW = whole(PictureW * ViewScale, tpx);
    PreviewH = whole(PictureH * ViewScale, tpy);
    Prv->Move(210, 330, PreviewW, PreviewH);
    Prv->SetPicture(picture.scaled(PixelsX(PreviewW), PixelsY(PreviewH), Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation));
    // The area and the region start as the same centred frame, in preview twips, and part once
    // either is changed.
    SelWidth[1] = SelWidth[2] = regionW * ViewScale;
    SelHeight[1] = SelHeight[2] = regionH * ViewScale;
    for (size_t k : {size_t(1), size_t(2)}) {
        SelLeft[k] = (PreviewW - SelWidth[1]) * 0.5f;
        SelTop[k] = (PreviewH - SelHeight[1]) * 0.5f;
    }
    SelLeft[0] = -1;
    // Option 0 is checked at the start and has nothing to drag.
    Prv->setEnabled(false);
    // The icons are round, the marker a triangle pointing down at the bar.
    for (PictureBox* icon : Ico) icon->setMask(QRegion(0, 0, 15, 15, QRegion::Ellipse));
    DpiMrk->setMask(QRegion(QPolygon({QPoint(0, 0), QPoint(16, 0), QPoint(8, 8)})));
    // Reads SelRatio[0], so it has to follow the ratios above.
    DpiMarkerShow(0);
    const float cw = 4920, ch = 6300;
    setFixedSize(PixelsX(cw), PixelsY(ch));
    MoveTw(Btn1, cw / 2 - 600, ch - 450, 1200, 300);
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
    Tim->start();
}

void UI_MyCharmSz::TimTick() {
    if (Box[0]->isHidden()) return;
    CursorFrameMove(*Box[0], *Box[1], 2, 0, 0, 0, 0);
}

// Serves both a click on an option and each step of a drag. It brings the frame, the marker and
// the preview's enabled state into line with k and forgets the drag's starting corner, so a caller
// in mid-drag must put that corner back.
void UI_MyCharmSz::OptClick(int16_t k) {
    SelKind = k;
    Prv->setEnabled(k > 0);
    for (ShapeFrame* b : Box) {
        if (k > 0) {
            const size_t i = static_cast<size_t>(k);
            // A frame narrower than a pixel is still drawn one pixel wide.
            b->setGeometry(PixelsX(SelLeft[i]), PixelsY(SelTop[i]), std::max(1, PixelsX(SelWidth[i])),
                           std::max(1, PixelsY(SelHeight[i])));
        }
        b->setVisible(k > 0);
    }
    DpiMarkerShow(k);
    SelLeft[0] = -1;
}

void UI_MyCharmSz::PrvMouseDown(int16_t button, float x, float y) {
    // A press is treated as a move: it sets the starting corner of an area, or centres the region
    // on the pointer at once.
    if (button == 1) PrvMouseMove(button, x, y);
}

void UI_MyCharmSz::PrvMouseMove(int16_t button, float x, float y) {
    if (button != 1 || SelKind == 0) return;
    if (SelKind == 2) {
        // The region is centred on the pointer but kept inside: with a preview of 4500 and a width
        // of 1000, x = 300 would give -200 and becomes 0. The inner max keeps the upper bound from
        // falling below the lower one when the region is wider than the preview.
        SelLeft[2] = std::clamp(x - SelWidth[2] / 2, 0.0f, std::max(0.0f, PreviewW - SelWidth[2]));
        SelTop[2] = std::clamp(y - SelHeight[2] / 2, 0.0f, std::max(0.0f, PreviewH - SelHeight[2]));
        OptClick(2);
        return;
    }
    // The first event of a drag only records the corner; the area appears once the pointer has
    // moved on both axes.
    if (SelLeft[0] == -1) {
        SelLeft[0] = x;
        SelTop[0] = y;
        return;
    }
    if (x == SelLeft[0] || y == SelTop[0]) return;
    // The pointer can leave the preview while the button is held. From a corner at 0, x = -50 is
    // clamped to 0 and the step is dropped by the test below.
    const float cx = std::clamp(x, 0.0f, PreviewW), cy = std::clamp(y, 0.0f, PreviewH);
    if (cx == SelLeft[0] || cy == SelTop[0]) return;   // no zero-sized area
    // Works in every direction: from 3000 back to 1200 the left edge is 1200 and the width 1800.
    SelLeft[1] = std::min(SelLeft[0], cx);
    SelTop[1] = std::min(SelTop[0], cy);
    SelWidth[1] = std::fabs(cx - SelLeft[0]);
    SelHeight[1] = std::fabs(cy - SelTop[0]);
    // OptClick resets SelLeft[0], which would make the next move start a new area.
    const float start[2] = {SelLeft[0], SelTop[0]};
    OptClick(1);
    SelLeft[0] = start[0];
    SelTop[0] = start[1];
    // An area 3600 wide at scale 0.1 is 36000 twips or 2400 pixels of the picture, so the ratio is
    // 0.5; up to 1200 pixels it stays 1.
    SelRatio[1] = std::min(1200.0f * TwipsPerPixelX / (std::max(SelWidth[1], SelHeight[1]) / ViewScale), 1.0f);
    // OptClick has already placed the marker, but by the former ratio.
    DpiMarkerShow(1);
}

void UI_MyCharmSz::PrvMouseUp() { SelLeft[0] = -1; }

QString UI_MyCharmSz::DpiTip() const { return Dpi->toolTip(); }

void UI_MyCharmSz::DpiMarkerShow(int16_t k) {
    const float r = SelRatio[static_cast<size_t>(k)];
    // The marker is 240 wide and the bar starts at 210, so the offset 90 puts its tip on the
    // value: ratio 0.4 gives left 1890 and tip 2010, which is 1800 along the bar.
    DpiMrk->Move(r * 4500 + 90, 60, 240, 120);
    Dpi->setToolTip(AnsiToQString(" " + LangText(TextId(0x2C8F), FormatDecimal(r * 100.0, 1, false)) + " "));
}

void UI_MyCharmSz::WriteResults(int choice) {
    Tim->stop();
    if (choice != kChoiceSz) {
        DialogKind = 0;   // no selection: the build keeps the picture as it was
        return;
    }
    const size_t k = static_cast<size_t>(SelKind);
    // Shifted by one to keep 0 for no selection.
    DialogKind = static_cast<int16_t>(SelKind + 1);
    DialogValues[0] = WholeSz(SelWidth[k] / ViewScale);
    DialogValues[1] = WholeSz(SelHeight[k] / ViewScale);
    // Index 0 holds the drag corner, not a selection, so the whole picture starts at 0, 0.
    const float left = k == 0 ? 0.0f : SelLeft[k], top = k == 0 ? 0.0f : SelTop[k];
    // The corner goes out in pixels, the size above in twips: left 1200 at scale 0.1 is 12000
    // twips, or 800 pixels at 15 twips each.
    DialogInts[2] = static_cast<int16_t>(WholeSz(left / ViewScale / TwipsPerPixelX));
    DialogInts[3] = static_cast<int16_t>(WholeSz(top / ViewScale / TwipsPerPixelY));
}

void UI_MyCharmSz::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Btn1); });
}

} // namespace tme
