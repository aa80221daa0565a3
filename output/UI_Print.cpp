// The print dialog (see UI_Print.h).
#include "output/UI_Print.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QPalette>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/b_Misc.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "output/b_PrintJob.h"
#include "output/b_PrintText.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "platform/Printer.h"
#include "render/FreeImageWrap.h"
#include "render/b_PatternPicture.h"

namespace tme {

namespace {

// The 16 x 16 warning sign beside the Print button: a yellow triangle with
// a dark edge and an exclamation mark, on a transparent ground.
QImage PrnWarningIcon() {
    // A new QImage starts with undefined pixels, so it is cleared before painting. The alpha
    // channel lets the form show through around the triangle.
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF tri[3] = {{8.0, 1.0}, {15.0, 14.5}, {1.0, 14.5}};
    p.setPen(QPen(QColor(120, 80, 0), 1.0));
    p.setBrush(QColor(255, 204, 0));
    p.drawPolygon(tri, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    p.drawRect(QRectF(7.25, 5.0, 1.5, 5.5));
    p.drawRect(QRectF(7.25, 11.5, 1.5, 1.5));
    return icon;
}

// A place on the form in twips, in pixels of the screen: the form grows with
// the screen's scale as its fonts do.
QRect PrnDlgPx(int l, int t, int w, int h) { return QRect(PixelsX(l), PixelsY(t), PixelsX(w), PixelsY(h)); }

const QColor kPrnBoxEdge(96, 96, 96);
const QColor kPrnBoxGreyed(232, 232, 232);

// The boxes of the options on the dialog's light background: a box that
// can be ticked has a dark edge, a greyed one keeps the pale edge and a grey
// inside (the style draws a box's edge from the window colour of its
// state's colours, its inside from the base colour).
void PrnBoxLook(QCheckBox* box) {
    QPalette p = box->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        p.setColor(g, QPalette::Window, kPrnBoxEdge);
    p.setColor(QPalette::Disabled, QPalette::Base, kPrnBoxGreyed);
    box->setPalette(p);
}
// The page map's place: right of the choices, wide enough for the longest.
constexpr int kMapLeftPrn = 7050;
// The map square starts at 7050 twips and is 4800 wide, so it ends at 11850 and leaves 165 twips
// free at the right edge. A change to either value needs a look at the other.
constexpr int kFormWidthPrn = 12015;
QString PrnDlgText(int16_t id, const std::string& a1 = {}, const std::string& a2 = {}, const std::string& a3 = {}) {
    return AnsiToQString(LangText(id, a1, a2, a3));
}
// Rounds down, so 100 stitches over 3 pages show as 33. Callers whose product may land just below
// a whole number must add a tiny amount first.
std::string IntTextPrn(double v) { return std::to_string(static_cast<int64_t>(std::floor(v))); }

// Margin entries in inches, as the list shows them.
const float kMarginInchesPrn[7] = {0.25f, 1.0f / 2.54f, 0.5f, 0.59f, 0.75f, 2.0f / 2.54f, 1.0f};

} // namespace

// Reads one rule per line, a printer name pattern, a comma and the smallest margin entry allowed.
// Blank lines, lines starting with a semicolon and lines without a comma are skipped. A file that
// cannot be opened gives an empty list, so MarginMinimum finds no rule and the dialog shows its
// margin warning. The order of the lines is kept, because the first match wins.
std::vector<MarginRule> MarginsFileLoad(const std::string& path) {
    std::vector<MarginRule> rules;
    QFile f(AnsiToQString(path));
    if (!f.open(QIODevice::ReadOnly)) return rules;
    while (!f.atEnd()) {
        QByteArray raw = f.readLine();
        std::string line(raw.constData(), static_cast<size_t>(raw.size()));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        line = TrimBlanks(line);
        if (line.empty() || line[0] == ';') continue;
        const size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        MarginRule r;
        // The pattern is stored in capitals and MarginMinimum raises the printer name the same
        // way, so the comparison ignores case.
        r.Pattern = QStringToAnsi(AnsiToQString(line.substr(0, comma)).toUpper());
        const double v = LeadingValue(line.substr(comma + 1));
        // The number is an index into the seven margin entries, so it is rounded and held to 0..6:
        // 1.6 becomes 2 and 9 becomes 6.
        r.Minimum = static_cast<int16_t>(std::clamp<double>(std::nearbyint(v), 0, 6));
        rules.push_back(r);
    }
    return rules;
}

// Returns the minimum of the first rule whose pattern fits, so special patterns must stand before
// general ones in the file. The result 0 has two meanings, and found tells them apart: a rule that
// allows every margin, or no rule at all.
int16_t MarginMinimum(const std::vector<MarginRule>& rules, const std::string& printerName, bool& found) {
    const std::string name = QStringToAnsi(AnsiToQString(printerName).toUpper());
    found = false;
    for (const MarginRule& r : rules)
        if (Like(name, r.Pattern)) {
            found = true;
            return r.Minimum;
        }
    return 0;
}

std::string MarginEntryText(int16_t entry) {
    // The entry is held to 0..6 before it indexes the table. The text gets inches first and
    // centimetres second, so entry 2 passes 0.5 and 1.27.
    const float in = kMarginInchesPrn[std::clamp<int16_t>(entry, 0, 6)];
    return LangText(0x5008, FormatDecimal(in, 2, false), FormatDecimal(in * 2.54f, 2, false));
}

// Works out the page grid, the sheet size on the map and the texts beside it. With Scale 0 the
// caller's page counts stand and the loop runs once. With a fixed scale it starts at one page and
// adds columns, then rows, until a page's share fits or the maximum is reached. Each pass computes
// everything afresh, because another page can turn the sheet from landscape to portrait and so
// change the usable area.
PageMapResult PageMapCompute(const PageMapInput& in) {
    PageMapResult r;
    int32_t a = in.Scale == 0 ? in.Across : 1;
    int32_t d = in.Scale == 0 ? in.Down : 1;
    // A fabric count of 0 is raised to 1, since both counts are used as divisors below.
    const double fx = std::max(in.FabricX, 1), fy = std::max(in.FabricY, 1);
    double sc = 0, fi = 0;
    for (;;) {
        r.PerPageW = in.Millimetres ? IntTextPrn(double(in.Width) / a) + " mm" : LangText(0x500E, IntTextPrn(double(in.Width) / a));
        r.PerPageH = in.Millimetres ? IntTextPrn(double(in.Height) / d) + " mm"
                                    : LangText(0x500E, IntTextPrn(double(in.Height) / d));
        r.CutW = in.ThumbW / a;
        r.CutH = in.ThumbH / d;
        float ratio = in.PaperW / in.PaperH;
        // The ratio is short side over long side whichever way the printer reports its paper, so
        // the orientation can be decided separately just below.
        if (ratio > 1) ratio = 1 / ratio;
        // Compares the real width and height of one page's share. A chart of 200 x 100 stitches at
        // 14 per inch is 14.3 x 7.1 inches, so one page lies landscape. Split over two pages
        // across, each share is square, the test is not met and the sheets stand upright.
        r.Landscape = in.CardsLandscape || (float(in.Height / fy / d) < float(in.Width / fx / a));
        if (r.Landscape) {
            r.W = 4800.0f / float(a >= d ? a : d);
            r.H = r.W * ratio;
        } else {
            r.H = 4800.0f / float(d >= a ? d : a);
            r.W = r.H * ratio;
        }
        // Stretches the first guess so that the longer side of the whole grid is 4800 twips. With
        // a paper ratio of 0.7 and two upright sheets across, the guess is W 1680 and H 2400. The
        // grid is 3360 wide and 2400 high, so f is 4800 / 3360 and the sheets become 2400 x 3429.
        const float f = float(d) * r.H < float(a) * r.W ? 4800.0f / (a * r.W) : 4800.0f / (d * r.H);
        r.W *= f;
        r.H *= f;
        r.PW = in.PaperW;
        r.PH = in.PaperH;
        // The paper's sides are swapped when the printer's orientation differs from the sheet on
        // the map. Without this the margins, rulers and key would be taken off the wrong sides.
        // The swap works on the result's copies, so the next pass starts from the input again.
        if ((r.W > r.H) != (r.PW > r.PH)) std::swap(r.PW, r.PH);
        const float ruler = in.Rulers ? 320.0f : 0.0f;
        const float key = in.KeyText > 0 ? in.KeyText + 720.0f : 0.0f;
        // The key takes room from the width alone, and a further 680 twips come off the height.
        // Paper of 12240 x 15840 with a margin of 720, rulers and no key leaves 10480 x 13400.
        r.UsableW = r.PW - 2 * in.Margin - ruler - key;
        r.UsableH = r.PH - 2 * in.Margin - ruler - 480 - 200;
        // The share of the paper that cannot hold chart, brought to the map's size: 1760 lost
        // twips out of 12240 take 14.4 percent of the sheet's drawn width.
        r.BandW = (1 - r.UsableW / r.PW) * r.W;
        r.BandH = (1 - r.UsableH / r.PH) * r.H;
        if (in.Scale != 0) {
            const double s = PrintScaleFactor(in.Scale) * 1440.0;
            const double g = in.Millimetres ? 10 : 1;
            const float needW = float(in.Width * g * s / fx / a);
            // With 280 stitches at 14 per inch and a scale factor of 1, one page would need 28800
            // twips. If 10480 are usable, two pages still need 14400 each, and three need 9600 and
            // fit. The loop must end, since each repeat raises a count that has an upper limit. At
            // that limit the share may still be too large.
            if (needW > r.UsableW && a < in.MaxAcross) {
                ++a;
                continue;
            }
            const float needH = float(in.Height * g * s / fy / d);
            if (needH > r.UsableH && d < in.MaxDown) {
                ++d;
                continue;
            }
        }
        break;
    }
    r.Across = a;
    r.Down = d;
    // Mirror printing: never above the real size.
    if (in.Mirror) {
        // Both values are twips per stitch: real is the fabric's own size, fit the largest that
        // suits both page directions. At 14 per inch real is 102.86. If 200 stitches have 10480
        // twips, fit is 52.4 and the result is 51 percent. The height is multiplied by fx / fy to
        // allow for stitches that are not square.
        const double real = 1440.0 / fx;
        const double fit = std::min(double(r.UsableW) / in.Width, double(r.UsableH) / (in.Height * fx / fy));
        r.MirrorPct = static_cast<int32_t>(std::floor(std::min(fit, real) * 100 / real + 0.5));
    }
    std::string fitText;
    if (in.Millimetres) {
        sc = PrintScaleFactor(in.Scale);
        // The usable width is turned from twips into millimetres, at 1440 twips to the inch, and
        // divided by the width of one page's share. The lower bound of 1 prevents a division by
        // zero when there are more pages than units.
        fi = (r.UsableW * 25.4 / 1440) / std::max(1.0, std::floor(double(in.Width) / a));
        const double v = in.Scale != 0 ? sc : fi;
        r.StitchSize = LangText(0x5010, FormatDecimal(v * 100, 1, false));
    } else {
        if (!in.Mirror) {
            const double a2 = in.ScaleEntry == 0 ? a : 1, d2 = in.ScaleEntry == 0 ? d : 1;
            // The percentage of real size at which the chart fills the page, rounded down in each
            // direction before the smaller is taken. With 10480 usable twips, 200 stitches at 14
            // per inch need 20571, which gives 50. In mirror printing the text stays empty,
            // because the map shows MirrorPct instead.
            const int64_t pctW = static_cast<int64_t>(std::floor(100 * r.UsableW / (1440 * (in.Width / a2) / fx)));
            const int64_t pctH = static_cast<int64_t>(std::floor(100 * r.UsableH / (1440 * (in.Height / d2) / fy)));
            fitText = ": " + std::to_string(std::min(pctW, pctH)) + "%";
        }
        sc = PrintScaleFactor(in.Scale) / fx;
        fi = std::min(r.UsableW / std::max(1.0, std::floor(double(in.Width) / a)),
                      r.UsableH / std::max(1.0, std::floor(double(in.Height) / d))) /
             1440.0;
        // The size of one stitch in inches, from the fixed scale or from the fit to the page.
        // Units 0, 2 and negative values show millimetres: at 14 per inch and a factor of 1 that
        // is 1.81 mm.
        double size = in.Scale != 0 ? sc : fi;
        std::string unit = "in";
        if (in.Units == 0 || in.Units == 2 || in.Units < 0) {
            size *= 25.4;
            unit = "mm";
        }
        r.StitchSize = LangText(0x500F, FormatDecimal(size, 2, false)) + " " + unit;
    }
    r.ScaleEntry0 = " " + LangText(0x5024) + fitText;
    // Fits the cut piece into the sheet, less the unusable band and one pixel on each side. For a
    // fixed scale the next line changes it by the ratio of chosen to fitted stitch size, so a
    // chart printed at half the fitted size also covers half the length on the map.
    r.Zoom = std::min((r.W - 2 * in.Tpp - r.BandW) / r.CutW, (r.H - 2 * in.Tpp - r.BandH) / r.CutH);
    if (in.Scale != 0 && fi > 0) r.Zoom = float(r.Zoom * sc / fi);
    r.DrawW = r.Zoom * r.CutW;
    r.DrawH = r.Zoom * r.CutH;
    return r;
}

// Draws the sheets row by row and numbers them from 1 in that order. The numbers in the page list
// and the arithmetic in MapMouseDown rely on the same order.
QImage PageMapDraw(const QImage& thumb, const PageMapResult& m, const std::string& pageList, bool mirror, float tpp) {
    const int a = m.Across, d = m.Down;
    // One extra pixel makes room for the last sheet's right and bottom border: 4800 twips at 15
    // per pixel give 321 pixels.
    const int wpx = std::max(1, static_cast<int>((a * m.W + tpp) / tpp));
    const int hpx = std::max(1, static_cast<int>((d * m.H + tpp) / tpp));
    QImage img(wpx, hpx, QImage::Format_RGB32);
    img.fill(QColor(240, 240, 240));
    QPainter g(&img);
    const QColor darkRed(128, 0, 0), grey(128, 128, 128);
    const double tw = thumb.isNull() ? 1 : thumb.width(), th = thumb.isNull() ? 1 : thumb.height();
    int n = 0;
    for (int i = 1; i <= d; ++i) {
        for (int j = 1; j <= a; ++j) {
            ++n;
            const QRectF sheet((j - 1) * m.W / tpp, (i - 1) * m.H / tpp, m.W / tpp, m.H / tpp);
            g.fillRect(sheet, Qt::white);
            const QRectF chart(sheet.left() + (m.W - m.DrawW) / 2 / tpp, sheet.top() + (m.H - m.DrawH) / 2 / tpp,
                               m.DrawW / tpp, m.DrawH / tpp);
            if (!thumb.isNull()) {
                // The sheet's slice of the thumbnail. The copy widens it to whole pixels, so
                // neighbouring sheets may share a row or column of pixels but none is lost between
                // them.
                const QRectF src((j - 1) * tw / a, (i - 1) * th / d, tw / a, th / d);
                g.setRenderHint(QPainter::SmoothPixmapTransform, true);
                QImage part = thumb.copy(src.toAlignedRect());
                if (mirror) part = part.mirrored(true, false);
                g.drawImage(chart, part);
            }
            // White combined by exclusive or inverts what lies beneath, so the dotted frame shows
            // on light and dark charts alike. The normal mode must come back afterwards, or the
            // hatching, border and number would be inverted into the picture too.
            g.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            QPen dotted(Qt::white);
            dotted.setStyle(Qt::DotLine);
            g.setPen(dotted);
            g.drawRect(chart.adjusted(0, 0, -1, -1));
            g.setCompositionMode(QPainter::CompositionMode_SourceOver);
            QColor fore = darkRed;
            // An empty list means that no choice was made, so no sheet is crossed out. A sheet
            // left out keeps its dark red border, which is drawn after the hatching, but its
            // number turns grey.
            if (!pageList.empty() && !PrintPageChosen(pageList, n)) {
                g.fillRect(sheet, QBrush(grey, Qt::DiagCrossPattern));
                fore = grey;
            }
            g.setPen(darkRed);
            g.drawRect(sheet);
            QFont f("Liberation Sans");
            const double pt = (mirror ? 0.015 : 0.03) * std::min(m.W, m.H);
            // The letter height is 3 percent of the sheet's shorter side in points, or half of
            // that for the longer percentage text. A side of 2400 twips gives 72 points, about 96
            // pixels at 15 twips each. Four pixels is the least, since Qt rejects a size of zero.
            f.setPixelSize(std::max(4, static_cast<int>(pt * 20.0 / tpp)));
            g.setFont(f);
            g.setPen(fore);
            g.drawText(sheet, Qt::AlignCenter, mirror ? QString::number(m.MirrorPct) + "%" : QString::number(n));
        }
    }
    return img;
}

// Builds the controls first, then the lists, then the map. updating_ keeps the list handlers quiet
// while entries are added. active_ stays false until FormActivate, so choosing the first printer
// and paper here does not draw the map yet.
UI_Print::UI_Print(int16_t window) : ModalForm(true), window_(window) {
    setWindowFlags(FixedDialogFlags());
    setFixedSize(PixelsX(kFormWidthPrn), PixelsY(7020));
    const std::shared_ptr<c_Object> obj = ObjectOfWindowIfAny(window_);
    setWindowTitle(PrnDlgText(0x5000, obj ? obj->ClassGetTitle(0) : std::string()));
    auto combo = [&](int l, int t, int w, int h) {
        auto* c = new QComboBox(this);
        c->setGeometry(PrnDlgPx(l, t, w, h + 45));
        return c;
    };
    // The design text is shown only when id is 0, as for the X between the page counts. With an id
    // the language text is used.
    auto label = [&](QWidget* parent, int16_t id, const char* design, int l, int t, int w, bool right) {
        auto* lab = new QLabel(id != 0 ? PrnDlgText(id) : QString::fromLatin1(design), parent);
        lab->setGeometry(PrnDlgPx(l, t, w, 285));
        if (right) lab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return lab;
    };
    // This frame reaches 45 twips beyond the margin list on all sides: 3615 is 3525 + 90 and 450
    // is 360 + 90. It must be created before the list, because later children lie on top, and so
    // it appears as a ring around it.
    MrgBox = new QFrame(this);
    MrgBox->setGeometry(PrnDlgPx(2655, 825, 3615, 405 + 45));
    MrgBox->setStyleSheet("background: rgb(255,180,100); border: 1px dotted red;");
    MrgBox->hide();
    Dev = combo(2700, 120, 3525, 315);
    Qua = combo(2700, 495, 3525, 315);
    Mrg = combo(2700, 870, 3525, 315);
    Scl = combo(2700, 1245, 3525, 315);
    Pgh = combo(2700, 1620, 675, 315);
    Pgv = combo(3690, 1620, 675, 315);
    // Opm[0] chooses all pages, one page, a row or a column, and Opm[2] says which one. Opm[1]
    // sets PrintPal and Opm[3] the low bits of PrintCover. The choice in Opm[4] is read by
    // OptionWord when the form closes.
    Opm[0] = combo(3060, 3240, 2430, 315);
    Opm[2] = combo(5580, 3240, 645, 315);
    Opm[3] = combo(3060, 2850, 2520, 315);
    Opm[1] = combo(3060, 3930, 3765, 315);
    Opm[4] = combo(3060, 4320, 3765, 315);
    Dev->setObjectName("Dev");
    Qua->setObjectName("Qua");
    Mrg->setObjectName("Mrg");
    Scl->setObjectName("Scl");
    Pgh->setObjectName("Pgh");
    Pgv->setObjectName("Pgv");
    Lbl[3] = label(this, 0x5005, "Printer", 120, 150, 2500, true);
    Lbl[2] = label(this, 0x5006, "Paper size", 120, 525, 2500, true);
    Lbl[5] = label(this, 0x5007, "Paper margins", 120, 900, 2500, true);
    Lbl[12] = label(this, 0x501F, "Scale", 120, 1275, 2500, true);
    Lbl[0] = label(this, 0x5003, "Pages (horizontal)", 240, 1650, 2400, true);
    Lbl[4] = label(this, 0, "X", 3420, 1650, 240, false);
    Lbl[1] = label(this, 0x5004, "Pages (vertical)", 4470, 1650, 1900, false);
    Lbl[7] = label(this, 0, "", 2700, 2040, 1500, false);
    Lbl[9] = label(this, 0, "X", 4230, 2040, 240, false);
    Lbl[8] = label(this, 0, "", 4470, 2040, 1500, false);
    Lbl[10] = label(this, 0, "", 2700, 2370, 3525, false);
    Lbl[6] = label(this, 0x5009, "", 240, 2520, 2400, false);
    struct OptPlace {
        int x, y;
        int16_t id;
        const char* design;
        int lx, ly;
        bool inFrame;
    };
    Frame1 = new QFrame(this);
    Frame1->setGeometry(PrnDlgPx(150, 5515, kFormWidthPrn - 330, 915));
    Frame1->setFrameShape(QFrame::StyledPanel);
    auto* frameTitle = new QLabel(PrnDlgText(0x5018), Frame1);
    frameTitle->setGeometry(PrnDlgPx(120, 30, 3000, 285));
    // The position in this table is the number of the box in Opt, Opl, OptClick and OptionWord, so
    // entries must not be moved. Where inFrame is set, the coordinates count from the corner of
    // Frame1 instead of the form.
    const OptPlace places[12] = {{2700, 3255, 0x500A, "", 240, 3300, false},   {2700, 3945, 0x500B, "", 240, 3990, false},
                                 {2700, 4725, 0x500C, "", 240, 4770, false},   {2700, 3555, 0x5011, "", 240, 3600, false},
                                 {150, 6600, TextId(0x2C81), "", 420, 6645, false},   {2700, 2865, 0x5016, "", 240, 2910, false},
                                 {2700, 5115, 0x5015, "", 240, 5160, false},   {3060, 5115, 0x5017, "", 3420, 5160, false},
                                 {5640, 2850, 0, "", 5910, 2880, false},       {2550, 300, 0, "Passap E6000", 1100, 345, true},
                                 {2910, 300, 0x5019, "", 3270, 345, true},     {2700, 4335, 0x5026, "", 240, 4380, false}};
    for (int i = 0; i < 12; ++i) {
        const OptPlace& p = places[i];
        QWidget* parent = p.inFrame ? static_cast<QWidget*>(Frame1) : this;
        Opt[size_t(i)] = new QCheckBox(parent);
        PrnBoxLook(Opt[size_t(i)]);
        Opt[size_t(i)]->setGeometry(PrnDlgPx(p.x, p.y, 255, 285));
        Opt[size_t(i)]->setObjectName(QString("Opt%1").arg(i));
        // Labels left of their box end just before it.
        const bool leftLabel = p.lx < p.x;
        // A box at 2700 gets a label from 60 with a width of 2550, which ends at 2610, 90 twips
        // before the box. The early start leaves room for long translations.
        const int lx = leftLabel ? std::min(p.lx, 60) : p.lx;
        Opl[size_t(i)] = label(parent, p.id, p.design, lx, p.ly, leftLabel ? p.x - lx - 90 : 2400, leftLabel);
        Opl[size_t(i)]->installEventFilter(this);
        // The clicked signal comes from the user and not from setChecked, so the settings loaded
        // further down do not run OptClick.
        connect(Opt[size_t(i)], &QCheckBox::clicked, this, [this, i] { OptClick(i); });
    }
    Lbl[11] = label(Frame1, 0, "", kMapLeftPrn - 145, 345, 4700, false);
    Lbl[11]->setGeometry(PrnDlgPx(kMapLeftPrn - 145, 120, 4700, 700));
    Lbl[11]->setWordWrap(true);
    // This box is ticked and cannot be changed, and OptionWord has no bit for it.
    Opt[0]->setChecked(true);
    Opt[0]->setEnabled(false);
    Opt[9]->setEnabled(false);
    Opt[10]->setEnabled(false);
    Map = new QLabel(this);
    Map->setGeometry(PrnDlgPx(kMapLeftPrn, 120, 4800, 4800));
    Map->setObjectName("Map");
    Map->installEventFilter(this);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setScaledContents(true);
    Image1->setGeometry(PrnDlgPx(120, 120, 960, 960));
    IgnoreErrors([&] { PictureLoad(Image1, SkinFolder() + "img-prn.png"); });
    // The picture is created after the labels and overlaps them, so it is sent behind them.
    Image1->lower();
    Wrn = new QLabel(this);
    Wrn->setObjectName("Wrn");
    Wrn->setPixmap(QPixmap::fromImage(PrnWarningIcon()));
    Wrn->hide();
    Btn[0] = new QPushButton(PrnDlgText(0x5001), this);
    Btn[1] = new QPushButton(PrnDlgText(0x5002), this);
    Btn[0]->setObjectName("Cancel");
    Btn[1]->setObjectName("Print");
    const int w = kFormWidthPrn, h = 7020;
    Btn[0]->setGeometry(PrnDlgPx(w / 2 - 1350, h - 450, 1200, 300 + 60));
    Btn[1]->setGeometry(PrnDlgPx(w / 2 + 150, h - 450, 1200, 300 + 60));
    Wrn->setGeometry(PrnDlgPx(w / 2 + 1500, h - 420, 240, 240));
    connect(Btn[0], &QPushButton::clicked, this, [this] { CloseWith(0); });
    connect(Btn[1], &QPushButton::clicked, this, [this] { CloseWith(1); });

    // Lists.
    MarginRules = MarginsFileLoad(AddBackslash(FolderTables) + "Margins.txt");
    updating_ = true;
    // Entry 0 of the printer list is not offered, so the real printers start at 1. The texts begin
    // with a blank for looks, and code that reads a name back trims it first.
    for (size_t i = 1; i < PrinterList.size(); ++i)
        Dev->addItem(" " + AnsiToQString(PrinterList[i].Name), int(PrinterList[i].Index));
    if (PrintDev.empty() && PrinterList.size() > 1) PrintDev = PrinterList[1].Name;
    int chosen = 0;
    for (int i = 0; i < Dev->count(); ++i)
        if (QStringToAnsi(Dev->itemText(i).trimmed()) == PrintDev) {
            chosen = i;
            break;
        }
    updating_ = false;
    connect(Dev, &QComboBox::currentIndexChanged, this, [this] { DevClick(); });
    connect(Qua, &QComboBox::currentIndexChanged, this, [this] { QuaClick(); });
    connect(Mrg, &QComboBox::currentIndexChanged, this, [this] { MrgClick(); });
    connect(Scl, &QComboBox::currentIndexChanged, this, [this] { SclClick(); });
    connect(Pgh, &QComboBox::currentIndexChanged, this, [this] { PagesClick(); });
    connect(Pgv, &QComboBox::currentIndexChanged, this, [this] { PagesClick(); });
    for (int i = 0; i < 5; ++i)
        connect(Opm[size_t(i)], &QComboBox::currentIndexChanged, this, [this, i] { OpmClick(i); });
    if (Dev->count() > 0) {
        // Setting the index sends no signal when it is already current, as with the first printer,
        // so DevClick is called directly. It also loads the paper list.
        Dev->setCurrentIndex(chosen);
        DevClick();
    }
    updating_ = true;
    for (int16_t k = 0; k < 7; ++k) Mrg->addItem(" " + AnsiToQString(MarginEntryText(k)));
    // PrintMrg counts from 1 to 7 while the list counts from 0.
    Mrg->setCurrentIndex(std::clamp<int16_t>(PrintMrg, 1, 7) - 1);
    Scl->addItem(" " + PrnDlgText(0x5024));
    // PrintScaleFactor(0) serves as the number of fixed scales. The small addition guards the
    // rounding down in IntTextPrn: 0.29 times 100 is 28.999999999999996 in floating point and
    // would show as 28.
    for (int16_t code = 1; code <= static_cast<int16_t>(PrintScaleFactor(0)); ++code)
        Scl->addItem(" " + PrnDlgText(0x5010, IntTextPrn(100.0 * double(PrintScaleFactor(code)) + 1e-9)));
    Scl->setCurrentIndex(std::clamp<int16_t>(PrintScl, 0, 15));
    // The logo of the page frame.
    PrnLogo(1) = QImage();
    // PrnLogo(1) was emptied just before, so a logo from an earlier window cannot remain. If this
    // window has no logo of its own or loading fails, it is still empty below and PrnLogo(0) takes
    // its place.
    if (const WindowSlot* ws = WindowIfUsed(window_); ws && ws->InfoOption != 0) {
        IgnoreErrors([&] {
            PrnLogo(1) = PictureLoadAny(AddBackslash(FolderTemp) + "MyLogo" + std::to_string(ws->InfoOption) + ".bmp");
        });
    }
    if (PrnLogo(1).isNull()) PrnLogo(1) = PrnLogo(0);
    IgnoreErrors([&] { Thumb(); });
    const int16_t pw = obj ? obj->Width : int16_t(1), ph = obj ? obj->Height : int16_t(1);
    // No more pages than stitches are offered in each direction, so a page holds at least one
    // stitch, and the lists stop at 99.
    for (int i = 1; i <= std::min<int>(99, pw); ++i) Pgh->addItem(" " + QString::number(i));
    for (int i = 1; i <= std::min<int>(99, ph); ++i) Pgv->addItem(" " + QString::number(i));
    Pgh->setCurrentIndex(0);
    Pgv->setCurrentIndex(0);
    updating_ = false;
    Opt[3]->setChecked(PrintRul != 0);
    PrintCover = obj ? obj->ClassCover() : int16_t(0);
    Opt[8]->setChecked((PrintCover & 0x20) != 0);
    Opt[4]->setChecked(PrintDuplex != 0);
    const bool mm = obj && obj->ClassIsTyp(0) != 0;
    Opt[6]->setEnabled(!mm);
    Opt[7]->setEnabled(!mm);
    const WindowSlot* ws = WindowIfUsed(window_);
    // Boxes 9 and 10 need a pattern with a PenCount below 4 in a window whose CraftKind is 1. Box
    // 10 is then greyed again, because PageMapUpdate frees it only while box 9 is ticked.
    const bool cards = obj && obj->PenCount < 4 && ws && ws->CraftKind == 1;
    for (int i : {9, 10}) {
        Opt[size_t(i)]->setEnabled(cards);
        Opl[size_t(i)]->setEnabled(cards);
    }
    Opt[10]->setEnabled(false);
    cards_ = cards;
    if (cards && obj) obj->ClassSetData(0, 0);
    CardLabelUpdate();
    PrintPageList = PrintPageListOf(1, 1);
    OptionListsFill();
    PageMapUpdate();
    Tim = new QTimer(this);
    Tim->setInterval(250);
    connect(Tim, &QTimer::timeout, this, [this] {
        if (!MrgBox->isVisible()) return;
        // The style sheet itself holds the state: each tick reads which border is set and changes
        // to the other, which makes the ring flicker while it is visible.
        const bool dotted = MrgBox->styleSheet().contains("dotted");
        MrgBox->setStyleSheet(QString("background: rgb(255,180,100); border: 1px %1 red;").arg(dotted ? "dashed" : "dotted"));
    });
    Tim->start();
}

void UI_Print::Thumb() {
    const std::shared_ptr<c_Object> obj = ObjectOfWindowIfAny(window_);
    if (!obj) return;
    float h = 3000;
    if (!PatternToPictureOf(*obj, window_, "", 3000, h, obj->ClassGetFabCol(),
                            kPicKeepAspect, 0, 0, 0, 0, 0))
        return;
    // The pattern was drawn into the shared picture AnyObjDsp(0), and PatternPictureDrawn tells
    // which part of it was covered. The cut must be taken before the shared picture is cleared. It
    // is a copy of its own, at least one pixel in size. If drawing fails, the old Thumbnail stays.
    const QImage all = AnyObjDsp(0).Image();
    const PatternPictureArea a = PatternPictureDrawn;
    Thumbnail = all.copy(a.X, a.Y, std::max(a.Width, 1), std::max(a.Height, 1));
    PictureClear(AnyObjDsp(0));
}

// The printer must be selected before the paper list is filled, since the list asks the selected
// printer for its sizes. Once the form is active the margin is checked again, because the smallest
// allowed margin depends on the printer's name.
void UI_Print::DevClick() {
    const int i = Dev->currentIndex();
    if (i < 0) return;
    PrintDev = QStringToAnsi(Dev->itemText(i).trimmed());
    IgnoreErrors([&] { Printer().Select(PrintDev); });
    PaperListFill();
    if (active_) MrgClick();
}

void UI_Print::PaperListFill() {
    // Clearing and filling the list sends index signals, and QuaClick would then overwrite
    // PrintPap before it has been compared. The former state is restored rather than set to false,
    // so a caller that had silenced the handlers finds them still silent. PrintPap wins if the
    // printer offers it, otherwise the printer's present size is chosen.
    const bool kept = updating_;
    updating_ = true;
    Qua->clear();
    int16_t wanted = Printer().PaperSize();
    for (int16_t code : Printer().PaperCodesAccepted()) {
        Qua->addItem(" " + AnsiToQString(PaperSizeText(code)), int(code));
        if (PaperSizeText(code) == PrintPap) wanted = code;
    }
    int chosen = 0;
    for (int i = 0; i < Qua->count(); ++i)
        if (Qua->itemData(i).toInt() == wanted) {
            chosen = i;
            break;
        }
    updating_ = kept;
    if (Qua->count() > 0) {
        Qua->setCurrentIndex(chosen);
        QuaClick();
    }
}

void UI_Print::QuaClick() {
    const int i = Qua->currentIndex();
    if (i < 0 || updating_) return;
    PrintPap = QStringToAnsi(Qua->itemText(i).trimmed());
    IgnoreErrors([&] { Printer().SetPaperSize(static_cast<int16_t>(Qua->itemData(i).toInt())); });
    if (active_) PageMapUpdate();
}

// Shows the ring, the sign and the tooltip when no rule is known for the printer and the margin is
// below the largest entry, 1 inch. It returns the minimum but leaves the choice alone, which
// MrgClick corrects.
int16_t UI_Print::MarginCheck() {
    bool found = false;
    const int16_t minimum = MarginMinimum(MarginRules, PrintDev, found);
    const bool warn = Mrg->currentIndex() < 6 && !found;
    MrgBox->setVisible(warn);
    Wrn->setVisible(warn);
    Btn[1]->setToolTip(warn ? PrnDlgText(0x5060) : QString());
    return minimum;
}

void UI_Print::MrgClick() {
    if (updating_) return;
    PrintMrg = static_cast<int16_t>(Mrg->currentIndex() + 1);
    const int16_t minimum = MarginCheck();
    // With a minimum of 2, choosing row 0 gives the message, sets PrintMrg to 3 and moves the list
    // to row 2. updating_ keeps that move from calling this handler again, and the second check
    // brings the warning up to date with the new row.
    if (Mrg->currentIndex() < minimum) {
        if (active_) TellMe(30);
        CursorToControl(Mrg);
        updating_ = true;
        PrintMrg = static_cast<int16_t>(minimum + 1);
        Mrg->setCurrentIndex(minimum);
        updating_ = false;
        MarginCheck();
    }
    if (active_) PageMapUpdate();
}

// A fixed scale excludes mirror printing, so box 6 is unticked. Going back to entry 0 returns to
// one page. mapBusy_ covers both list changes, so the option lists are refilled once and not from
// a half-changed grid.
void UI_Print::SclClick() {
    if (updating_) return;
    PrintScl = static_cast<int16_t>(std::max(Scl->currentIndex(), 0));
    if (active_) {
        if (PrintScl != 0) Opt[6]->setChecked(false);
        else {
            mapBusy_ = true;
            Pgh->setCurrentIndex(0);
            Pgv->setCurrentIndex(0);
            mapBusy_ = false;
            OptionListsFill();
        }
    }
    PageMapUpdate();
}

void UI_Print::PagesClick() {
    if (updating_) return;
    // Mirror printing uses a single page, so choosing more pages unticks its box.
    if (Pgh->currentIndex() > 0 || Pgv->currentIndex() > 0) Opt[6]->setChecked(false);
    if (mapBusy_) return;
    OptionListsFill();
    PageMapUpdate();
}

void UI_Print::OptClick(int i) {
    switch (i) {
    case 1:
        Opm[1]->setEnabled(Opt[1]->isChecked());
        // The key narrows the chart only when PrintPal is not 0, so otherwise the map need not be
        // drawn again.
        if (PrintPal != 0) PageMapUpdate();
        break;
    case 3:
        PrintRul = Opt[3]->isChecked() ? int16_t(-1) : int16_t(0);
        PageMapUpdate();
        break;
    case 6:
        if (Opt[6]->isChecked()) {
            // The handlers are silenced while mirror printing resets scale and pages, so PrintScl
            // has to be set here by hand and the option lists refilled afterwards.
            updating_ = true;
            Scl->setCurrentIndex(0);
            Pgh->setCurrentIndex(0);
            Pgv->setCurrentIndex(0);
            updating_ = false;
            PrintScl = 0;
            if (Opt[9]->isEnabled()) Opt[9]->setChecked(false);
            OptionListsFill();
        }
        PageMapUpdate();
        break;
    case 8: {
        // 223 is 255 without 32, so the bit of box 8 is cleared before it is added again: 33
        // becomes 1 when unticked, and 1 becomes 33 when ticked. The value is also handed to the
        // pattern object.
        PrintCover = static_cast<int16_t>((PrintCover & 223) + (Opt[8]->isChecked() ? 32 : 0));
        if (const std::shared_ptr<c_Object> o = ObjectOfWindowIfAny(window_)) o->ClassCover(PrintCover);
        PageMapUpdate();
        break;
    }
    default: PageMapUpdate(); break;
    }
}

// Makes a click on the label act like one on its box. setChecked does not send clicked, so
// OptClick has to be called here, and a greyed box ignores its label.
void UI_Print::OplClick(int i) {
    QCheckBox* box = Opt[size_t(i)];
    if (!box->isEnabled()) return;
    box->setChecked(!box->isChecked());
    OptClick(i);
}

void UI_Print::OpmClick(int i) {
    if (updating_) return;
    const int v = std::max(Opm[size_t(i)]->currentIndex(), 0);
    const int a = Pgh->currentIndex() + 1, d = Pgv->currentIndex() + 1, t = a * d;
    switch (i) {
    case 0: {
        updating_ = true;
        Opm[2]->clear();
        // For 3 pages across and 2 down, choosing all gives one entry reading 6, single pages give
        // 1 to 6, rows 1 to 2 and columns 1 to 3. The direct call of OpmClick(2) is needed because
        // index 0 may already be current.
        const int count = v == 0 ? 1 : v == 1 ? t : v == 2 ? d : a;
        for (int k = 1; k <= count; ++k) Opm[2]->addItem(QString::number(v == 0 ? t : k));
        updating_ = false;
        Opm[2]->setCurrentIndex(0);
        OpmClick(2);
        Opm[2]->setEnabled(v >= 1);
        Map->setCursor(v >= 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        break;
    }
    case 1:
        PrintPal = static_cast<int16_t>(v);
        if (Opt[1]->isChecked()) PageMapUpdate();
        break;
    case 2: {
        const int m = std::max(Opm[0]->currentIndex(), 0);
        // Builds the page list with four digits per page and a comma on both sides of each number.
        // With 3 across and 2 down, the second row gives ,0004,0005,0006, and the second column
        // gives ,0002,0005, counted row by row as on the map.
        std::string list = ",";
        auto add = [&](int page) { list += PadNumber(page, 4, '0') + ","; };
        if (m == 0) for (int p = 1; p <= t; ++p) add(p);
        else if (m == 1) add(v + 1);
        else if (m == 2) for (int p = a * v + 1; p <= a * v + a; ++p) add(p);
        else for (int k = 1; k <= d; ++k) add((k - 1) * a + v + 1);
        PrintPageList = list;
        PageMapUpdate();
        break;
    }
    case 3:
        // 240 keeps the upper four bits, among them the one box 8 sets, and replaces the lower
        // four: 32 with choice 1 becomes 33.
        PrintCover = static_cast<int16_t>((PrintCover & 240) + v);
        if (const std::shared_ptr<c_Object> o = ObjectOfWindowIfAny(window_)) o->ClassCover(PrintCover);
        break;
    default: break;
    }
}

void UI_Print::MapMouseDown(float x, float y) {
    const int a = Pgh->currentIndex() + 1, d = Pgv->currentIndex() + 1;
    const int m = Opm[0]->currentIndex();
    const float w = std::max(Map->width(), 1), h = std::max(Map->height(), 1);
    int entry = -1;
    // Turns the click into a list entry. On a map of 3 x 2 sheets, a click at half the width and
    // three quarters of the height gives row 1 and column 1, so entry 4, which is page 5. When all
    // pages are chosen, entry stays -1 and the click does nothing.
    if (m == 1) entry = static_cast<int>(y / h * d) * a + static_cast<int>(x / w * a);
    else if (m == 2) entry = static_cast<int>(y / h * d);
    else if (m == 3) entry = static_cast<int>(x / w * a);
    if (entry >= 0 && entry < Opm[2]->count()) Opm[2]->setCurrentIndex(entry);
}

// Refills the option lists for the present grid and returns the page choice to all pages. Rows and
// columns are offered only if the grid has more than one of both. OpmClick reads these entries by
// position, so their order must stay. The closing call of OpmClick(0) rebuilds the page list and
// redraws the map, unless mapBusy_ is set.
void UI_Print::OptionListsFill() {
    const int a = Pgh->currentIndex() + 1, d = Pgv->currentIndex() + 1;
    updating_ = true;
    Opm[0]->clear();
    Opm[0]->addItem(" " + PrnDlgText(0x5020));
    if (a > 1 || d > 1) Opm[0]->addItem(" " + PrnDlgText(0x5021));
    if (a > 1 && d > 1) {
        Opm[0]->addItem(" " + PrnDlgText(0x5022));
        Opm[0]->addItem(" " + PrnDlgText(0x5023));
    }
    Opm[0]->setEnabled(a > 1 || d > 1);
    Opm[2]->setEnabled(false);
    Opm[1]->clear();
    for (int16_t id : {0x5030, 0x5031, 0x5032}) Opm[1]->addItem(" " + PrnDlgText(id));
    Opm[3]->clear();
    for (int16_t id : {0x5050, 0x5051}) Opm[3]->addItem(" " + PrnDlgText(id));
    Opm[4]->clear();
    for (int16_t id : {0x5055, 0x5056}) Opm[4]->addItem(" " + PrnDlgText(id));
    updating_ = false;
    Opm[0]->setCurrentIndex(0);
    OpmClick(0);
    Opm[1]->setCurrentIndex(std::clamp<int16_t>(PrintPal, 0, 2));
    OpmClick(1);
    Opm[3]->setCurrentIndex(std::clamp<int>(PrintCover & 15, 0, 1));
    Opm[4]->setCurrentIndex(0);
}

// Collects the form's state, computes the map and refreshes everything that depends on it. It does
// nothing while mapBusy_ is set, before the page lists are filled or when the window has no
// pattern.
void UI_Print::PageMapUpdate() {
    if (mapBusy_ || !Pgh || Pgh->count() == 0) return;
    const std::shared_ptr<c_Object> obj = ObjectOfWindowIfAny(window_);
    if (!obj) return;
    // A fixed scale works out the page counts by itself, so they can be chosen only with entry 0.
    Pgh->setEnabled(PrintScl == 0);
    Pgv->setEnabled(PrintScl == 0);
    PageMapInput in;
    in.Width = obj->Width;
    in.Height = obj->Height;
    in.FabricX = obj->FabricX;
    in.FabricY = obj->FabricY;
    in.Millimetres = obj->ClassIsTyp(0) != 0;
    PrinterObject& p = Printer();
    in.PaperW = p.Width();
    in.PaperH = p.Height();
    if (PrintPal != 0 && Opt[1]->isChecked()) {
        // The key's width is measured with a sample text in the printer's font. Without a key
        // KeyText is not set here, and PageMapCompute reserves no room.
        p.SetFontName("Arial");
        p.SetFontSize(8);
        p.SetFontBold(false);
        in.KeyText = p.TextWidth("XXX XXXXX");
    }
    in.Rulers = PrintRul != 0;
    in.Scale = PrintScl;
    in.ScaleEntry = static_cast<int16_t>(Scl->currentIndex());
    in.Across = Pgh->currentIndex() + 1;
    in.Down = Pgv->currentIndex() + 1;
    in.MaxAcross = Pgh->count();
    in.MaxDown = Pgv->count();
    in.Mirror = Opt[6]->isChecked();
    in.CardsLandscape = Opt[9]->isChecked() && CardMeasure(p, 8) == 2;
    in.Units = CfgDspUnits;
    in.Margin = PrintMarginSize();
    in.ThumbW = Thumbnail.isNull() ? 3000.0f : Thumbnail.width() * TwipsPerPixelX;
    in.ThumbH = Thumbnail.isNull() ? 3000.0f : Thumbnail.height() * TwipsPerPixelY;
    in.Tpp = TwipsPerPixelX;
    MapNow = PageMapCompute(in);
    // Puts the counts found for a fixed scale into the lists. OptionListsFill leads back into this
    // method, but the same input gives the same counts, so the inner call finds no difference and
    // the nesting ends there. The page list is new by the time the map is drawn below.
    if (PrintScl != 0 && (MapNow.Across != in.Across || MapNow.Down != in.Down)) {
        mapBusy_ = true;
        Pgh->setCurrentIndex(MapNow.Across - 1);
        Pgv->setCurrentIndex(MapNow.Down - 1);
        mapBusy_ = false;
        OptionListsFill();
    }
    Lbl[7]->setText(AnsiToQString(MapNow.PerPageW));
    Lbl[8]->setText(AnsiToQString(MapNow.PerPageH));
    Lbl[10]->setText(AnsiToQString(MapNow.StitchSize));
    const bool kept = updating_;
    updating_ = true;
    // Entry 0 carries the fitted percentage, so its text changes with paper, margin and pages.
    Scl->setItemText(0, AnsiToQString(MapNow.ScaleEntry0));
    updating_ = kept;
    Opm[3]->setEnabled(Opt[5]->isChecked());
    Opt[8]->setEnabled(Opt[5]->isChecked());
    Opm[1]->setEnabled(Opt[1]->isChecked());
    Opm[4]->setEnabled(Opt[11]->isChecked());
    Opt[7]->setEnabled(Opt[6]->isChecked() && obj->ClassIsTyp(0) == 0);
    Opl[7]->setEnabled(Opt[6]->isChecked());
    Opt[10]->setEnabled(Opt[9]->isChecked());
    Opl[10]->setEnabled(Opt[9]->isChecked());
    const QImage map = PageMapDraw(Thumbnail, MapNow, PrintPageList, in.Mirror, TwipsPerPixelX);
    // Centres the grid in the 4800 twip square. A grid 3429 high starts at 120 + 685, so 805. The
    // label then takes exactly the image's size, which MapMouseDown needs to turn a click into a
    // share of the grid.
    const int left = PixelsX(std::floor((4800 - MapNow.Across * MapNow.W) / 2 + kMapLeftPrn));
    const int top = PixelsY(std::floor((4800 - MapNow.Down * MapNow.H) / 2 + 120));
    Map->setGeometry(left, top, map.width(), map.height());
    Map->setPixmap(QPixmap::fromImage(map));
    // The cards' page count follows the paper and margins too.
    CardLabelUpdate();
}

void UI_Print::CardLabelUpdate() {
    Lbl[11]->clear();
    const std::shared_ptr<c_Object> obj = ObjectOfWindowIfAny(window_);
    // The text was cleared first, so it stays empty for patterns that do not qualify for cards.
    if (!cards_ || !obj) return;
    Lbl[11]->setText(AnsiToQString(LangText(0x501A, std::to_string(obj->Height), std::to_string(obj->Width),
                                            std::to_string(obj->PenCount + 1)) +
                                   "  " + PrintPagesText(Printer())));
}

int32_t UI_Print::OptionWord() const {
    int32_t w = 0;
    const std::pair<int, int32_t> bits[] = {{1, kPrintOptKey},    {2, kPrintOptInfo},     {5, kPrintOptCover},
                                            {6, kPrintOptMirror}, {7, kPrintOptAccurate}, {8, kPrintOptCoverMap},
                                            {9, kPrintOptCards},  {11, kPrintOptCharms}};
    for (const auto& [i, bit] : bits)
        if (Opt[size_t(i)]->isChecked()) w |= bit;
    // The scale takes four bits from 128 upwards, so scale 5 adds 640 and the highest, 15, adds
    // 1920. The option constants must keep clear of these bits. Boxes 3, 4 and 10 are not in the
    // word: they end up in PrintRul, PrintDuplex and DialogValues[3].
    w |= (std::clamp<int16_t>(PrintScl, 0, 15) * 128);
    if (Opm[4]->currentIndex() == 1) w |= kPrintOptAllCharms;
    return w;
}

// Hands the result over in global values: pages across, pages down, the option word and the flag
// of box 10. They are written for either button, so the caller must test DialogKind first, which
// is -1 for Print and 0 otherwise.
void UI_Print::WriteResults(int choice) {
    if (Tim) Tim->stop();
    PrintDuplex = Opt[4]->isChecked() ? int16_t(-1) : int16_t(0);
    DialogValues[0] = Pgh->currentIndex() + 1;
    DialogValues[1] = Pgv->currentIndex() + 1;
    DialogValues[2] = OptionWord();
    DialogValues[3] = (Opt[9]->isChecked() && Opt[10]->isChecked()) ? -1 : 0;
    DialogKind = choice == 1 ? int16_t(-1) : int16_t(0);
}

void UI_Print::FormActivate() {
    CursorToControl(Btn[0]);
    // From here on the handlers may redraw the map and show messages. The margin check follows, so
    // that the ring and the sign are right for the starting margin.
    active_ = true;
    MarginCheck();
    Btn[0]->setFocus();
}

bool UI_Print::eventFilter(QObject* watched, QEvent* event) {
    // Labels send no click signal, so presses on the map and the option labels are caught here.
    // The position counts from the map's own corner, as MapMouseDown expects.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == Map) {
            auto* me = static_cast<QMouseEvent*>(event);
            MapMouseDown(static_cast<float>(me->position().x()), static_cast<float>(me->position().y()));
            return true;
        }
        for (int i = 0; i < 12; ++i)
            if (watched == Opl[size_t(i)]) {
                OplClick(i);
                return true;
            }
    }
    return ModalForm::eventFilter(watched, event);
}

bool PrintPrintersFind() {
    if (PrinterPortsList(0)) return true;
    // If no printers are listed, the PDF printer becomes the only choice. The blank entry in front
    // of it is needed because the dialog lists printers from index 1.
    PrinterList.assign(1, PrinterEntry{});
    PrinterList.push_back(PrinterEntry{kPdfPrinterName, -1});
    return true;
}

// Returns true when printing can start, and false without a pattern, after Cancel or when no PDF
// file was named. The window number is kept from the start, so the file name belongs to the
// pattern the dialog was opened for. The form is destroyed at the end of its block, before the
// file is asked for.
bool PrintDialogShow() {
    const int16_t window = CurrentWindow;
    if (!ObjectOfWindowIfAny(window)) return false;
    {
        UI_Print form(window);
        form.Run();
    }
    if (DialogKind == 0) return false;
    if (Printer().IsPdf()) {
        const std::shared_ptr<c_Object> obj = ObjectOfWindowIfAny(window);
        std::string name = obj ? obj->ClassGetTitle(0) : std::string();
        for (char& c : name)
            if (std::string("\\/:*?\"<>|").find(c) != std::string::npos) c = '_';
        if (name.empty()) name = "Chart";
        const std::string suggested = name + ".pdf";
        std::string path;
        // If PrintPdfTargetLink is set it supplies the path in place of the file dialog.
        if (PrintPdfTargetLink) {
            path = PrintPdfTargetLink(suggested);
        } else {
            int32_t buffer = 4;
            // The length 18 must be given because the filter contains zero characters: 11 for the
            // description, 5 for the pattern and a zero after each. Without it the string would
            // end after the description.
            path = FileSaveDialog(nullptr, SystemFolder(5), std::string("PDF (*.pdf)\0*.pdf\0", 18), 1, buffer, suggested,
                                  LangText(0x5002));
        }
        if (path.empty()) return false;
        Printer().SetOutputFile(path);
    }
    return true;
}

} // namespace tme
