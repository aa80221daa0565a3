// The chart print job and its pages.
#include "output/b_PrintJob.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPainter>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "output/b_PrintText.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "platform/Printer.h"
#include "render/b_GridCommands.h"
#include "render/b_ObjectDrawing.h"
#include "render/b_PatternPicture.h"
#include "render/b_ViewContext.h"
#include "render/b_WorkPictures.h"
#include "render/b_Zoom.h"

namespace tme {

namespace {

// These measures are in twips, 1440 to the inch, so the header band is a third of an inch high.
// Chart pages put their rulers and cells right below this band, while the key, charm and
// information pages start at kContentTopPj.
constexpr float kHeaderPj = 480.0f;       // header band below the top margin
constexpr float kFooterPj = 200.0f;       // footer band above the bottom margin
constexpr float kContentTopPj = 763.0f;   // content starts this far below the top margin
constexpr int32_t kTileMaxPj = 2000;      // pixels a side of one chart tile at most
constexpr Color kBlackPj{0};

std::string NumPj(int64_t v) { return std::to_string(v); }

// A float value to a whole number, halves to even.
int32_t RoundPj(double v) { return static_cast<int32_t>(CLng(v)); }

// The display settings the chart changes, put back on every way out.
class DisplayKeepPj {
public:
    // The window is kept by number and looked up again at the end, not held as a pointer. A number
    // without a used slot leaves symbols_ at 0, since there is no setting to remember.
    explicit DisplayKeepPj(int16_t window) : window_(window), grid_(CfgDispGrdC), style_(CfgDispStyl) {
        if (WindowSlot* w = WindowIfUsed(window_)) symbols_ = w->ShowSymbols;
    }
    // Running in the destructor puts the settings back after an exception as well as after a
    // normal return. CoverPagePrintPj relies on this to draw its plain picture inside a short
    // block and leave the chart pages the display style they had.
    ~DisplayKeepPj() {
        CfgDispGrdC = grid_;
        CfgDispStyl = style_;
        if (WindowSlot* w = WindowIfUsed(window_)) w->ShowSymbols = symbols_;
    }
    // A copy would put the settings back a second time, possibly over values that were changed in
    // between.
    DisplayKeepPj(const DisplayKeepPj&) = delete;
    DisplayKeepPj& operator=(const DisplayKeepPj&) = delete;

private:
    int16_t window_;
    int16_t grid_, style_;
    int16_t symbols_ = 0;
};

// The message itself is put up by ChartPagesRenderOf with 1 and ended there with 0; in between,
// the sections only replace its text.
void ProgressPj(const std::string& text) { FloatMsgShow(2, text, -1, -1); }

std::string PageProgressPj(int16_t page) { return LangText(0x3A01) + "\n" + LangText(0x5012, NumPj(page)) + "\n"; }

// --- Page frame ------------------------------------------------------------

void PageFrameDrawPj(PrintJobState& job) {
    if ((job.Options & kPrintOptMirror) != 0) return;
    PrinterObject& p = *job.P;
    const float m = job.Margin;
    const float pw = p.Width(), ph = p.Height();
    // Title.
    p.SetFontName("Arial");
    p.SetFontSize(20);
    p.SetFontBold(true);
    p.SetCurrentX(m);
    p.SetCurrentY(m);
    PrintInitialsText(p, job.O->ClassGetTitle(2), Color(255), Color(0x5050FF), 20, 18, 22);
    // Author.
    p.SetFontSize(12);
    if (!PatAuthor.empty()) {
        // The author ends at the right margin, so the width has to be measured after the font size
        // and boldness above are set.
        p.SetCurrentX(pw - m - p.TextWidth(PatAuthor));
        p.SetCurrentY(m + 97.5f);
        PrintInitialsText(p, PatAuthor, kBlackPj, Color(0x707070), 12, 10, 42);
    }
    p.SetFontBold(false);
    p.SetFontSize(10);
    p.SetForeColor(kBlackPj);
    // Logo.
    const QImage& logo = PrnLogo(1).isNull() ? PrnLogo(0) : PrnLogo(1);
    if (!logo.isNull()) {
        // The scale turns logo pixels into printer pixels. A picture in slot 1 counts as 150
        // pixels to the inch when the window asks for its own logo, otherwise the logo counts as
        // 600. At 600 dpi, 300 pixels therefore become 1200 (two inches) in the first case and
        // stay 300 (half an inch) in the second.
        const bool own = job.LogoOwn && !PrnLogo(1).isNull();
        const double scale = job.Dpi / (own ? 150.0 : 600.0);
        // A result of 0 is taken to mean that the printer refused mode 4, and mode 3 is set
        // instead. Every picture drawn on the page goes through the same pair of calls.
        if (p.SetStretchMode(4) == 0) p.SetStretchMode(3);
        const int w = static_cast<int>(scale * logo.width());
        const int h = static_cast<int>(scale * logo.height());
        const int x = static_cast<int>(m / p.TwipsPerPixelX());
        // The scaled height is taken off so that the bottom edge of the logo, not its top, lies on
        // the bottom margin.
        const int y = static_cast<int>((ph - m) / p.TwipsPerPixelY() - scale * logo.height());
        p.DrawPicture(logo, x, y, w, h, 0, 0, logo.width(), logo.height());
    }
    // Page number and copyright line.
    const float footer = ph - m - kFooterPj;
    const std::string s = LangText(0x5012, NumPj(job.Page));
    float x = pw - m - p.TextWidth(s);
    p.SetCurrentX(x);
    p.SetCurrentY(footer);
    p.Print(s, false);
    x -= 567.0f;
    const std::string c = CopyrightLine(PatCopyright);
    if (!c.empty()) {
        p.SetCurrentX(x - p.TextWidth(c));
        p.SetCurrentY(footer);
        p.Print(c, false);
    }
}

// The number goes up before the frame is drawn because the frame prints job.Page. The frame also
// leaves Arial 10, black and not bold, with the position down at the footer, so a caller has to
// set its own font and position afterwards.
void NewSectionPagePj(PrintJobState& job) {
    ++job.Page;
    job.P->NewPage();
    PageFrameDrawPj(job);
}

// --- Chart page ------------------------------------------------------------

// The renderer's cell size (screen twips) for the page block.
float ChartCellSizePj(PrintJobState& job) {
    PrinterObject& p = *job.P;
    const c_Object& o = *job.O;
    const double fx = o.FabricX, fy = o.FabricY;
    // Both counts are divisors below, so a count of zero or less ends the job with an error here.
    if (fx <= 0 || fy <= 0) RaiseError(ErrDivisionByZero, "fabric count");
    // Single precision, as the sizes are given: 1440 / 15 / 2.4 is 40.
    const float tx = p.TwipsPerPixelX();
    const float fxs = static_cast<float>(fx), fys = static_cast<float>(fy);
    // The largest cell width, in chart pixels, with which the block fits in both directions. A
    // cell is fx/fy times as high as it is wide, hence the factor on BlockH. With ChartW 4000,
    // ChartH 5000, a block of 100 by 100 and equal counts the limits are 40 and 50, so the width
    // decides and the cell is 40.
    const float fit = std::min(float(job.ChartW) / float(job.BlockW), float(job.ChartH) / (job.BlockH * fxs / fys));
    float cell = fit;
    double s = 0;
    // A mirror print is life size, or smaller where that does not fit. At 14 cells to the inch and
    // 600 dpi a cell is 42.857 pixels. With 15 twips to a screen pixel the accurate option keeps
    // 642 twips (42.8 pixels), while the plain way cuts to 42 whole pixels, 630 twips.
    if ((job.Options & kPrintOptMirror) != 0) {
        const float real = (1440.0f / fxs) / tx;
        cell = std::min(fit, real);
        s = (job.Options & kPrintOptAccurate) != 0 ? std::floor(TwipsPerPixelX * cell)
                                                    : std::floor(cell) * TwipsPerPixelX;
    } else {
        const int16_t code = PrintOptScale(job.Options);
        // Code 0 stands for no fixed scale and leaves the cell at the size that fills the page.
        // Any other code gives a wanted size, but fit remains the upper limit, so a scale too
        // large for the chosen pages is reduced and does not run off the paper.
        if (code != 0) {
            float scaled = (1440.0f * PrintScaleFactor(code) / fxs) / tx;
            if (o.ClassIsTyp(0) != 0) scaled *= 10.0f;
            cell = std::min(fit, scaled);
        }
        // Cutting to whole pixels makes all cells equally wide; the room this leaves over is
        // shared out on both sides by OffX and OffY.
        s = std::floor(cell) * TwipsPerPixelX;
    }
    // Not less than one pixel, and no cell wider or higher than a tile.
    s = std::max(s, double(TwipsPerPixelX));
    // The third limit is for the height: a cell is s * fx / fy high, so s may be at most the tile
    // height times fy / fx. Without it a very flat or tall fabric count could give one cell higher
    // than a tile, and ChartPageDrawPj could not split it any further.
    s = std::min({s, kTileMaxPj * double(TwipsPerPixelX), kTileMaxPj * double(TwipsPerPixelY) * fy / fx});
    return static_cast<float>(s);
}

// Draws the rulers and cells of one chart page. ChartPagesRenderOf must have set the page's part
// (C0, NC, R0, NR), the block size and the chart area before. The cell size and the offsets OffX
// and OffY worked out here are read again by KeyColumnDrawPj, which therefore has to run after
// this for the same page.
void ChartPageDrawPj(PrintJobState& job, const std::string& progressPrefix) {
    PrinterObject& p = *job.P;
    c_Object& o = *job.O;
    const bool mirror = (job.Options & kPrintOptMirror) != 0;
    const float tx = p.TwipsPerPixelX(), ty = p.TwipsPerPixelY();
    const float m = job.Margin;

    Render.CellSize[0] = ChartCellSizePj(job);
    GridSetSizes(o, Render.CellSize[0], Render, Render.CellSize);
    job.CellTw[0] = Render.CellSize[0];
    job.CellTw[1] = Render.CellSize[1];
    const double cpx = Render.CellSize[0] / TwipsPerPixelX;
    const double cpy = Render.CellSize[1] / TwipsPerPixelY;
    // The chart is drawn in pieces so that no work picture grows beyond kTileMaxPj a side. With
    // cells of 40 pixels a tile holds 50 columns, and 120 columns need (120 + 49) / 50 = 3 tiles.
    // The lower bound of 1 keeps the divisions below valid.
    const int32_t tileCols = std::max<int32_t>(1, static_cast<int32_t>(kTileMaxPj / cpx));
    const int32_t tileRows = std::max<int32_t>(1, static_cast<int32_t>(kTileMaxPj / cpy));
    const int32_t tilesAcross = (job.NC + tileCols - 1) / tileCols;
    const int32_t tilesDown = (job.NR + tileRows - 1) / tileRows;
    // Centres this page's cells in the chart area. ChartW is counted in chart pixels, so the
    // result is multiplied by Ratio to give printer pixels. With ChartW 4000, 90 columns of 40
    // pixels and Ratio 1 the offset is (4000 - 3600) / 2 = 200.
    job.OffX = RoundPj((job.ChartW - job.NC * cpx) * 0.5 * job.Ratio);
    job.OffY = RoundPj((job.ChartH - job.NR * cpy) * 0.5 * job.Ratio);

    // Rulers.
    if (PrintRul != 0 && !mirror) {
        p.SetForeColor(kBlackPj);
        p.SetFontName("Arial");
        p.SetFontSize(8);
        p.SetFontBold(false);
        // The numbers belong to the lines between cells, and NC cells have NC + 1 lines, so the
        // loop includes NC.
        for (int32_t i = 0; i <= job.NC; ++i) {
            // Counting goes on across the whole pattern, not from the edge of the page. A page
            // that starts after 45 columns and holds 45 of them gets the numbers 50, 60, 70, 80
            // and 90.
            const int32_t n = job.C0 + i;
            if (n % 10 != 0) continue;
            const std::string t = NumPj(n);
            const float x = m + job.Ruler + job.OffX * tx + float(i * Render.CellSize[0] * tx / TwipsPerPixelX);
            const float w = p.TextWidth(t);
            // Numbers stand centred on their line, except at the two ends, where they are moved
            // inwards so that they do not stick out past the chart.
            p.SetCurrentX(i == 0 ? x : i == job.NC ? x - w : x - w / 2);
            p.SetCurrentY(m + kHeaderPj + job.OffY * ty + (job.Ruler - p.TextHeight(t)) / 2);
            p.Print(t, false);
        }
        for (int32_t j = 0; j <= job.NR; ++j) {
            const int32_t n = job.R0 + j;
            if (n % 10 != 0) continue;
            const std::string t = NumPj(n);
            const float y = m + job.Ruler + kHeaderPj + job.OffY * ty +
                            float(j * Render.CellSize[1] * ty / TwipsPerPixelY);
            const float h = p.TextHeight(t);
            p.SetCurrentY(j == 0 ? y : j == job.NR ? y - h : y - h / 2);
            p.SetCurrentX(m + job.OffX * tx + (job.Ruler - p.TextWidth(t)) / 2);
            p.Print(t, false);
        }
    }

    // Tiles.
    PictureBox& work = AnyObjDsp(2);
    PictureBox& second = AnyObjDsp(3);
    // A picture of one pixel stands for no underlay: ChartPagesRenderOf sets that size when it was
    // given none.
    PictureBox* under = AnyObjDsp(4).Image().isNull() || AnyObjDsp(4).PixelWidth() < 2 ? nullptr : &AnyObjDsp(4);
    int32_t cy = 0;
    for (int32_t tr = 1; tr <= tilesDown; ++tr) {
        const int32_t rows = std::min(tileRows, job.NR - cy);
        int32_t cx = 0;
        for (int32_t tc = 1; tc <= tilesAcross; ++tc) {
            const int32_t cols = std::min(tileCols, job.NC - cx);
            // The tile about to be drawn is counted as done. With 3 tiles across and 2 down, the
            // first tile of the second row shows 4 * 100 / 6 = 66 percent.
            const int64_t pct = int64_t((tr - 1) * tilesAcross + tc) * 100 / (int64_t(tilesAcross) * tilesDown);
            Render.ProgressText = progressPrefix + "..." + NumPj(pct) + "%";
            ProgressPj(Render.ProgressText + "\n");
            Render.OriginX = job.C0 + cx;
            Render.OriginY = job.R0 + cy;
            Render.CellsX = cols;
            Render.CellsY = rows;
            // The cell size may hold a fraction of a pixel in an accurate mirror print, so the
            // whole tile is rounded once here and not cell by cell.
            const int pw = static_cast<int>(cols * Render.CellSize[0] / TwipsPerPixelX + 0.5);
            const int ph = static_cast<int>(rows * Render.CellSize[1] / TwipsPerPixelY + 0.5);
            work.SetPixelSize(std::max(pw, 1), std::max(ph, 1));
            work.SetBackColor(Render.BackColor);
            DrawGrid(o, &work, nullptr, nullptr, nullptr, &second, under, 1);
            QImage tile = work.Image();
            const int sw = std::min(pw, tile.width()), sh = std::min(ph, tile.height());
            // The tile is cut to its cells before it is flipped. Any spare pixels at the right
            // edge would otherwise end up at the left and push the cells out of place.
            if (mirror) tile = tile.copy(0, 0, sw, sh).mirrored(true, false);
            if (p.SetStretchMode(4) == 0) p.SetStretchMode(3);
            // The position comes from the unrounded cell size and the number of cells before the
            // tile, and is rounded only when drawn. Rounding errors thus do not add up from tile
            // to tile.
            double x = (m + job.Ruler) / tx + cx * cpx * job.Ratio + job.OffX;
            // Flipping each tile is not enough; their order has to be reversed as well. With a
            // page of 5000 pixels, a tile of 2000 at 300 moves to 5000 - 300 - 2000 = 2700, which
            // is as far from the right edge as it was from the left.
            if (mirror) x = p.Width() / tx - x - pw * job.Ratio;
            const double y = (m + job.Ruler + kHeaderPj) / ty + cy * cpy * job.Ratio + job.OffY;
            p.DrawPicture(tile, RoundPj(x), RoundPj(y), RoundPj(sw * job.Ratio), RoundPj(sh * job.Ratio), 0, 0, sw,
                          sh);
            ++job.Tiles;
            // The tile count and the largest side are only recorded; they go out with the job in
            // PrintJobLast.
            job.TileMaxSide = std::max({job.TileMaxSide, sw, sh});
            cx += cols;
        }
        cy += rows;
    }
}

// --- Colour key column -------------------------------------------------------

bool KeySymbolsShownPj(const PrintJobState& job) {
    const WindowSlot* w = WindowIfUsed(job.Window);
    // The window's own setting comes first, and job.Symbols only stands in when the window number
    // has no used slot. Style 3 shows symbols whatever that setting is, unless the pattern has
    // machine stitches or runs.
    const bool windowSymbols = w ? w->ShowSymbols != 0 : job.Symbols;
    return windowSymbols || (CfgDispStyl == 3 && EmbStitchCount == 0 && EmbRunCount == 0);
}

// The symbol text of a pen, its font and size (Arial 10 unless told).
std::string PenSymbolTextPj(const PalEnt& pen, int16_t penNo, std::string& font, float& size, float twoCharSize) {
    font = pen.SymbolFont.empty() ? "Arial" : pen.SymbolFont;
    size = 10;
    // Pen numbers take precedence over any symbol, and they are set in Arial because a symbol font
    // need not have digits.
    if (PenNumbersShown()) {
        font = "Arial";
        return NumPj(penNo);
    }
    if (pen.Symbol != 0) {
        // A symbol code above 255 holds two characters, the first in the high byte: 0x4142 gives
        // "AB" in the smaller twoCharSize, 0x0041 gives "A" in size 10. The unsigned type keeps a
        // code with its top bit set from turning negative in the shift.
        const uint16_t code = static_cast<uint16_t>(pen.Symbol);
        if ((code >> 8) != 0) {
            size = twoCharSize;
            return std::string(1, char(code >> 8)) + std::string(1, char(code & 0xFF));
        }
        return std::string(1, char(code & 0xFF));
    }
    if (CfgDispStyl == 3) {
        font = "Arial";
        return "A";
    }
    return " ";
}

// Draws the colour key to the right of the cells of a chart page, one row of 270 twips for each
// pen. It uses OffX, OffY and Render.CellSize as ChartPageDrawPj left them. The room for it was
// taken off the chart width beforehand as job.KeyWidth.
void KeyColumnDrawPj(PrintJobState& job) {
    PrinterObject& p = *job.P;
    c_Object& o = *job.O;
    const float m = job.Margin;
    const float tx = p.TwipsPerPixelX(), ty = p.TwipsPerPixelY();
    // Pens that do not fit are left out of the column. On a page 16838 twips high with margins of
    // 1440 and rulers, 12958 twips remain, which is enough for 47 rows.
    const int32_t fit = static_cast<int32_t>((p.Height() - 2 * m - job.Ruler - kHeaderPj - kFooterPj) / 270.0f);
    const int32_t n = std::min<int32_t>(fit, o.PenCount);
    const double chartH = job.NR * Render.CellSize[1] * ty / TwipsPerPixelY;
    // Centres the column on the height of the chart. Ten pens need 2700 twips; beside a chart of
    // 8100 the shift is -2700, and the column starts 2700 below the chart's top. A column higher
    // than the chart gets a positive shift and starts above it.
    const int32_t shift = RoundPj((n * 270.0 - chartH) / 2);
    const float left = m + job.Ruler + job.OffX * tx + float(job.NC * Render.CellSize[0] * tx / TwipsPerPixelX);
    const bool symbols = KeySymbolsShownPj(job);
    for (int32_t i = 1; i <= n; ++i) {
        // The key follows the order of the pen list, not the pen numbers. A position without a
        // valid pen is passed over, and its row stays empty because y is worked out from i.
        const int16_t penNo = o.ColorPenFromPos(static_cast<int16_t>(i));
        if (penNo < 0 || static_cast<size_t>(penNo) >= o.Pens.size()) continue;
        const PalEnt& pen = o.Pens[static_cast<size_t>(penNo)];
        float x = left;
        const float y = m + job.Ruler + kHeaderPj + (i - 1) * 270.0f + job.OffY * ty - shift;
        p.SetFillStyle(0);
        p.SetFillColor(pen.Colors[0]);
        if (pen.Kind[1] == 0) p.Box(x + 60, y, x + 300, y + 240, kBlackPj);
        else p.Circle(x + 180, y + 120, 120, kBlackPj);
        // The fill is switched off again before the symbol's frame is drawn, as a filled box would
        // cover the symbol just printed in it.
        p.SetFillStyle(1);
        if (symbols) {
            std::string font;
            float size = 10;
            const std::string t = PenSymbolTextPj(pen, penNo, font, size, 6);
            // A symbol font that cannot be set costs only this one symbol; the frame, the thread
            // number and the rest of the page are still printed.
            IgnoreErrors([&] {
                p.SetFontName(font);
                p.SetFontSize(PenNumbersShown() ? 8.0f : size);
                p.SetForeColor(kBlackPj);
                p.SetCurrentX(x + 360 + (240 - p.TextWidth(t)) * 0.5f);
                p.SetCurrentY(y + (240 - p.TextHeight(t)) * 0.5f);
                p.Print(t, false);
            });
            p.Box(x + 360, y, x + 600, y + 240, kBlackPj);
            // Moves the thread number past the symbol box; without symbols it stands right beside
            // the colour swatch.
            x += 300;
        }
        p.SetForeColor(kBlackPj);
        p.SetFontName("Arial");
        p.SetFontSize(8);
        p.SetCurrentX(x + 360);
        p.SetCurrentY(y + 30);
        p.Print(pen.MakerCode[1] + " " + pen.FlossNo[1], false);
    }
}

// --- Key pages --------------------------------------------------------------

void KeyUsagePartPj(PrinterObject& p, const UsageRec& u, const PalEnt& pen, int kind, int16_t strands, int k,
                    double mmPerCell) {
    // Colours hold red in the lowest byte, so 0x4040FF is red and 0xFF4040 is blue. The marks for
    // the kind of stitch are printed in red and the amounts in blue.
    const Color red(0x4040FF), blue(0xFF4040);
    auto mark = [&](const std::string& t) {
        p.SetForeColor(red);
        p.Print(t, false);
    };
    auto value = [&](const std::string& t, bool end) {
        p.SetForeColor(blue);
        p.Print(t, end);
    };
    // For these two kinds the key gives a count in place of thread lengths. The usage is kept in
    // quarters, so a QuarterCount of 10 is shown as 2.5.
    if (kind == 3 || kind == 2) {
        if (u.CrossLength != 0) {
            mark(kind == 3 ? " // " : " \\/ ");
            const std::string count = FormatDecimal(u.QuarterCount / 4.0, 2, false);
            value(kind == 3 ? LangText(0x501D, count) + " x " + SizeCmText(pen.LHCut) : LangText(0x501E, count), true);
        } else {
            value(LangText(0x500D), true);
        }
        return;
    }
    // The flag picks how the line ends: -1 after a length, which needs its unit, -2 after a bare
    // count of beads, which has none, and 0 when nothing was used. Each of the three ends the
    // line, and KeyPagesPrintPj depends on that to place the next thread.
    int flag = 0;
    // The setting is used as an index into the five unit names below, so a value outside 0..4
    // falls back to 0, centimetres.
    const int16_t unit = CfgDspUnits >= 0 && CfgDspUnits <= 4 ? CfgDspUnits : int16_t(0);
    const auto len = [&](double cells) {
        // Turns a length in cells into thread used. Two strands over 1000 cells at 14 to the inch,
        // 1.814 mm each, make about 3629 mm.
        return UnitsText(static_cast<float>(strands * cells * mmPerCell), unit, false);
    };
    if (u.CrossLength != 0) {
        mark(" X ");
        value(len(u.CrossLength), false);
        flag = -1;
    }
    if (u.BackLength != 0) {
        mark(" -- ");
        value(len(u.BackLength), false);
        flag = -1;
    }
    if (u.KnotLength != 0) {
        mark(" O ");
        value(len(u.KnotLength), false);
        flag = -1;
    }
    if (pen.Kind[1] == 1) {
        if (k == 1) {
            value(NumPj(u.BeadNum), false);
            flag = -2;
        }
        if (u.BeadLength != 0) {
            mark(" X ");
            value(len(u.BeadLength), false);
            flag = -1;
        }
    }
    if (u.EmbLength != 0) {
        // EmbLength is multiplied by the strands only, not by the size of a cell, as it is not
        // counted in cells.
        value(UnitsText(static_cast<float>(strands * u.EmbLength), unit, false) + " ", false);
        flag = -1;
    }
    p.SetForeColor(blue);
    if (flag == -2) {
        p.Print("", true);
    } else if (flag == -1) {
        static const char* units[5] = {"cm", "in", "m", "ft", "yd"};
        p.Print(std::string(" ") + units[unit], true);
    } else {
        p.Print(LangText(0x500D), true);
    }
}

void KeyPagesPrintPj(PrintJobState& job) {
    PrinterObject& p = *job.P;
    c_Object& o = *job.O;
    const float m = job.Margin;
    o.ClassGetUsage(0, 0);
    const double mmPerCell = 25.4 / std::max<int16_t>(PatFabricX, 1);
    // The check for a new page comes after a row is printed, so 900 twips are held back above the
    // footer band for the row that may still follow.
    const float bottom = p.Height() - m - kFooterPj - 900.0f;
    const WindowSlot* w = WindowIfUsed(job.Window);
    const int16_t blend = w ? w->ShowBlends : int16_t(0);
    const bool symbols = KeySymbolsShownPj(job);
    auto startPage = [&] {
        NewSectionPagePj(job);
        p.SetCurrentY(m + kContentTopPj);
        ProgressPj(PageProgressPj(job.Page));
    };
    startPage();
    const int16_t count = o.PenCount;
    for (int16_t i = 1; i <= count; ++i) {
        const int16_t penNo = o.ColorPenFromPos(i);
        if (penNo < 0 || static_cast<size_t>(penNo) >= o.Pens.size()) continue;
        const PalEnt& pen = o.Pens[static_cast<size_t>(penNo)];
        // A pen beyond the end of the table gets an empty record, and its key row then says that
        // none was used.
        const UsageRec u = static_cast<size_t>(penNo) < UsageTable.size() ? UsageTable[static_cast<size_t>(penNo)]
                                                                          : UsageRec{};
        const float top = p.CurrentY();
        p.SetFillStyle(1);
        if (pen.Kind[1] == 0) {
            // With blends switched on the large swatch shows the first thread's own colour,
            // Colors[1], otherwise the pen's common colour, Colors[0].
            p.Box(m, top, m + 300, top + 300, pen.Colors[blend == 1 ? 1 : 0], true);
            p.Box(m, top, m + 300, top + 300, kBlackPj);
        } else {
            p.SetFillColor(pen.Colors[1]);
            p.SetFillStyle(0);
            p.Circle(m + 150, top + 150, 150, kBlackPj);
            p.SetFillStyle(1);
        }
        if (symbols) {
            p.SetFillStyle(1);
            p.Box(m + 450, top, m + 750, top + 300, kBlackPj);
            std::string font;
            float size = 10;
            const std::string t = PenSymbolTextPj(pen, penNo, font, size, 8);
            IgnoreErrors([&] {
                p.SetFontName(font);
                p.SetFontSize(size);
            });
            p.SetForeColor(kBlackPj);
            p.SetCurrentX(m + 450 + (300 - p.TextWidth(t)) / 2);
            p.SetCurrentY(top + (300 - p.TextHeight(t)) / 2);
            p.Print(t, false);
            p.SetFontName("Arial");
            p.SetFontSize(10);
        }
        p.SetFontName("Arial");
        p.SetFontSize(10);
        p.SetCurrentY(top + 30);
        // Holds the top of the line of each thread that was printed; 0 marks a thread the pen does
        // not have. The small swatches are drawn from it after the text is done.
        float lineTop[5] = {0, 0, 0, 0, 0};
        const int kind = o.ClassIsTyp(-1);
        for (int k = 1; k <= 4; ++k) {
            if (pen.MakerCode[k].empty()) continue;
            lineTop[k] = p.CurrentY() + 30;
            p.SetCurrentX(symbols ? m + 900 : m + 450);
            p.SetForeColor(kBlackPj);
            std::string line;
            // The number of strands is left out for the first entry of a bead pen, because that
            // entry is the bead itself.
            if (pen.Kind[1] == 0 || k > 1) line = LangText(0x5013, NumPj(pen.Strands[k])) + " ";
            line += pen.MakerName[k].empty() ? pen.MakerCode[k] : pen.MakerName[k];
            line += " " + pen.FlossNo[k] + " " + pen.FlossName[k] + "   ";
            p.Print(line, false);
            KeyUsagePartPj(p, u, pen, kind, pen.Strands[k], k, mmPerCell);
            p.SetForeColor(kBlackPj);
        }
        // A row takes at least 450 twips, so that the swatch of 300 keeps a gap below it, and more
        // when several threads are listed. The value is read before the small swatches are drawn
        // and set again after them, so that drawing them cannot move the next row.
        const float rowBottom = std::max(p.CurrentY(), top + 450.0f);
        if (lineTop[2] != 0) {
            for (int k = 1; k <= 4; ++k) {
                if (lineTop[k] == 0) continue;
                // Small swatches appear only for a pen with a second thread. The first thread is
                // left out where blends are on or the pen is a bead, whose large circle already
                // shows Colors[1].
                if ((pen.Kind[1] == 0 && blend == 0) || k > 1) {
                    p.Box(m + 225, lineTop[k] + 30, m + 360, lineTop[k] + 165, pen.Colors[k], true);
                    p.Box(m + 225, lineTop[k] + 30, m + 360, lineTop[k] + 165, kBlackPj);
                }
            }
        }
        p.SetFillStyle(0);
        p.SetCurrentY(rowBottom);
        // No page is started after the last pen, as it would hold nothing but the frame.
        if (p.CurrentY() > bottom && i != count) startPage();
    }
}

// --- Labelled text blocks -----------------------------------------------------

struct BlockPj {
    int16_t Label = 0;
    bool Cover = false;
};

void TextPageBreakPj(PrintJobState& job, const BlockPj& b) {
    PrinterObject& p = *job.P;
    // Two footer heights are kept free: one for the footer band and one for the line that is
    // printed next.
    if (p.CurrentY() <= p.Height() - job.Margin - 2 * kFooterPj) return;
    // The frame of the new page sets its own font size, so the size of the running text has to be
    // carried over. The label is repeated in bold at the top to show what the text continues; the
    // caller then moves back to the value column.
    const float keptSize = p.FontSize();
    NewSectionPagePj(job);
    p.SetFontSize(keptSize);
    p.SetCurrentY(job.Margin + kContentTopPj);
    p.SetCurrentX(job.Margin);
    p.SetFontBold(true);
    p.Print(LangText(b.Label), false);
    p.SetFontBold(false);
}

void TextWordPrintPj(PrinterObject& p, const std::string& word) {
    // Only the link is coloured. Setting the colour back lets the words after it go on in the
    // colour of the text.
    const Color kept = p.ForeColor();
    if (TextWordIsLink(word)) p.SetForeColor(Color(0xC00000));
    p.Print(word, false);
    p.SetForeColor(kept);
}

// --- Information page ----------------------------------------------------------

void InfoPagePrintPj(PrintJobState& job) {
    PrinterObject& p = *job.P;
    c_Object& o = *job.O;
    const float m = job.Margin;
    NewSectionPagePj(job);
    ProgressPj(PageProgressPj(job.Page));
    p.SetCurrentY(m + kContentTopPj);
    p.SetFontBold(true);
    float labelW = 0;
    // Measured while bold is on, because the labels are printed in bold and would come out wider
    // than measured otherwise. The widest of them sets the column in which the values start, with
    // a gap of half a centimetre (283 twips).
    for (int16_t id = 0x4801; id <= 0x4807; ++id) labelW = std::max(labelW, p.TextWidth(LangText(id)));
    const float valueX = static_cast<float>(RoundPj(m + labelW + 283));
    const float valueW = static_cast<float>(RoundPj(p.Width() - valueX - m));
    p.SetFontBold(false);
    const std::pair<int16_t, const std::string*> blocks[] = {
        {0x4801, &PatTitle},   {0x4802, &PatAuthor}, {0x4803, &PatCopyright}, {0x4804, &PatCompany},
        {0x4805, &PatWebsite}, {0x4810, &PatEmail},  {0x4806, &PatKeywords}};
    // A field without text leaves no empty line, since TextBlockPrint returns before it prints the
    // label.
    for (const auto& [id, text] : blocks) TextBlockPrint(job, *text, id, valueX, valueW, false);
    // Size.
    std::string size;
    if (o.ClassIsTyp(0) != 0) {
        size = LangText(0x5042, NumPj(PatWidth), NumPj(PatHeight), FormatDecimal(PatWidth / 25.4, 1, false),
                        FormatDecimal(PatHeight / 25.4, 1, false));
        TextBlockPrint(job, size, 0x5040, valueX, valueW, false);
        const bool stitches = o.ClassIsTyp(1) != 0;
        TextBlockPrint(job, NumPj(stitches ? EmbStitchCount : EmbRunCount), 0x5047, valueX, valueW, false);
        TextBlockPrint(job, NumPj(stitches ? EmbStitchMarked : EmbRunMarked), 0x5048, valueX, valueW, false);
    } else {
        // Cells divided by the count per inch give inches: 140 cells at 14 make 10 inches, shown
        // with 25.4 cm. A count below 1 is taken as 1 to keep the division valid.
        const double a = double(PatWidth) / std::max<int16_t>(PatFabricX, 1);
        const double b = double(PatHeight) / std::max<int16_t>(PatFabricY, 1);
        size = LangText(0x5041, NumPj(PatWidth), NumPj(PatHeight)) + " " +
               LangText(0x5045, FormatDecimal(a, 1, false), FormatDecimal(b, 1, false),
                        FormatDecimal(2.54 * a, 1, false), FormatDecimal(2.54 * b, 1, false));
        TextBlockPrint(job, size, 0x5040, valueX, valueW, false);
    }
    // Fabric.
    const PalEnt& fabric = Pens[0];
    // Pen 0 is the fabric. Its maker's full name is preferred to the code, and a fabric without
    // any of these details gets a standard text in place of empty brackets.
    std::string thread = TrimBlanks(fabric.MakerName[1].empty() ? fabric.MakerCode[1] : fabric.MakerName[1]);
    thread = TrimBlanks(thread + " " + fabric.FlossNo[1] + " " + fabric.FlossName[1]);
    if (thread.empty()) thread = LangText(0x400B);
    int32_t c1 = PatFabricX, c2 = PatFabricY;
    if (o.ClassIsTyp(2) != 0) {
        c1 *= 10;
        c2 *= 10;
    }
    const std::string n = c1 == c2 ? "1" : "2";
    const std::string fabricText = LangText(0x5044, NumPj(c1), NumPj(c2), n) + " " +
                                   LangText(0x5046, FormatDecimal(c1 / 2.54, 1, false),
                                            FormatDecimal(c2 / 2.54, 1, false), n) +
                                   " (" + thread + ")";
    TextBlockPrint(job, fabricText, 0x5043, valueX, valueW, false);
    TextBlockPrint(job, PatNotes, 0x4807, valueX, valueW, false);
}

// --- Charm pages ------------------------------------------------------------

void CharmPagesPrintPj(PrintJobState& job) {
    PrinterObject& p = *job.P;
    c_Object& o = *job.O;
    const float m = job.Margin;
    const bool onlyTexted = (job.Options & kPrintOptAllCharms) == 0;
    // The calls with -4, -5 and -6 give the number of charms, the index of the n-th and its text.
    // All of them have to be given the same onlyTexted, or the numbering of one would not match
    // that of the others.
    const int32_t count = o.ClassGetCharmValues(-4, 0, onlyTexted).Number;
    if (count <= 0) return;
    // Takes back the ClassPushControls of ChartPagesRenderOf while the charms are drawn; the call
    // at the end sets it again, so that the pop there finds its partner. The return for an empty
    // list comes before this line and leaves the pair untouched.
    o.ClassPopControls();
    Render.OriginX = Render.OriginY = Render.CellsX = Render.CellsY = 0;
    Render.Dpi = 0;
    Render.ForPrint = 0;
    Render.Active = 0;
    float top = 0;
    double ratio = 1;
    const float bottom = p.Height() - m - kFooterPj - 900.0f;
    auto startPage = [&] {
        NewSectionPagePj(job);
        top = m + kContentTopPj;
        // Converts screen pixels to printer pixels so that a charm keeps its size on paper: 15
        // twips against 2.4 gives a factor of 6.25.
        ratio = TwipsPerPixelX / p.TwipsPerPixelX();
        ProgressPj(PageProgressPj(job.Page));
    };
    startPage();
    for (int32_t n = 1; n <= count; ++n) {
        const int32_t index = o.ClassGetCharmValues(-5, static_cast<int16_t>(n), onlyTexted).Number;
        DrawObjectThumbnail(o, static_cast<int16_t>(index), 750.0f, Color(0xFFFFFF));
        // DrawObjectThumbnail leaves its result in this shared work picture, so it has to be
        // copied out before the next charm is drawn.
        PictureBox& pic = WorkPicture(WorkPictureKind::MskTmp, 1);
        const QImage img = pic.Image();
        if (!img.isNull()) {
            const float w = pic.Width(), h = pic.Height();
            if (p.SetStretchMode(4) == 0) p.SetStretchMode(3);
            // Centres the charm in a square of 750 twips that starts 300 right of the margin. One
            // that is 600 wide is moved in by a further 75.
            const int x = static_cast<int>((m + 300 + (750 - w) / 2) / p.TwipsPerPixelX());
            const int y = static_cast<int>((top + (750 - h) / 2) / p.TwipsPerPixelY());
            p.DrawPicture(img, x, y, static_cast<int>(ratio * img.width()), static_cast<int>(ratio * img.height()), 0,
                          0, img.width(), img.height());
        }
        p.SetCurrentY(top);
        std::vector<std::string> lines;
        // SplitList fills the list from index 1, so the loops over its result run from 1 to the
        // returned count inclusive.
        const int16_t nl = SplitList(o.ClassGetCharmValues(-6, static_cast<int16_t>(n), onlyTexted).Text, "\r\n",
                                     lines, true);
        p.SetFontName("Arial");
        p.SetFontSize(10);
        for (int16_t k = 1; k <= nl; ++k) {
            p.SetCurrentX(m + 1200);
            p.SetForeColor(k == nl ? Color(0xFF4040) : kBlackPj);
            p.Print(lines[static_cast<size_t>(k)], true);
        }
        top += 900;
        if (top > bottom && n < count) startPage();
    }
    p.SetForeColor(kBlackPj);
    o.ClassPushControls();
}

// --- Cover page --------------------------------------------------------------

void CoverPagePrintPj(PrintJobState& job) {
    PrinterObject& p = *job.P;
    c_Object& o = *job.O;
    const float m = job.Margin;
    ProgressPj(LangText(0x3A01) + "\n" + LangText(0x5012, "1") + "\n");
    job.Cover = true;
    {
        // The picture is drawn plain, without grid or symbols. The block ends right after it, so
        // that the chart pages that follow find the user's display settings and the render state
        // as they were.
        DisplayKeepPj keep(job.Window);
        CfgDispGrdC = 0;
        CfgDispStyl = 0;
        if (WindowSlot* w = WindowIfUsed(job.Window)) w->ShowSymbols = 0;
        RenderScope plain;
        Render.NoGrid = 1;
        float h = 4500;
        PatternToPictureOf(o, job.Window, "", 4500, h, Color(0xFFFFFF), 35, 0, 0, 0, 0, 0);
    }
    PictureBox& box = AnyObjDsp(0);
    QImage picture = box.Image();
    const float pw = static_cast<float>(static_cast<int32_t>(box.Width()));
    const float ph = static_cast<float>(static_cast<int32_t>(box.Height()));
    const std::string text = (PrintCover & 0x10) != 0 ? PatNotes : PatCoverText;
    // PrintCover packs three choices: the low four bits are the layout, 0x10 takes the text from
    // the notes, and 0x20 draws the page map over the picture. For example, 0x31 means layout 1
    // with the notes and the map.
    const int16_t style = PrintCover & 15;
    const float PW = p.Width(), PH = p.Height();
    const float space = PH - 2 * m - kHeaderPj - kFooterPj;
    float left = 0, top = 0;
    float textW = 0;
    if (!text.empty()) {
        p.SetFontName("Arial");
        p.SetFontSize(12);
        p.SetFontBold(false);
        if (style == 0) {
            // With the text beside the picture, its width is limited by the room left and then by
            // half the page less the margin. On a page 11906 wide with margins of 1440 and a
            // picture of 4500, these are 4376 and 4513, so a long text gets 4376. The 150 twips of
            // the gap are part of textW.
            textW = std::min(p.TextWidth(text), PW - pw - 2 * m - 150);
            textW = static_cast<float>(RoundPj(std::min(textW, static_cast<float>(static_cast<int32_t>(PW / 2)) - m)));
            // The measuring leaves its result in WrappedTextHeight and WrappedTextWidth, which
            // place the text further down. It depends on the font set above, and the same font is
            // set again before printing.
            TextWrapMeasure(p, text, textW - 150, space);
            left = (PW - pw - textW) * 0.5f;
            top = (PH - ph) * 0.5f;
        } else {
            // Style 1, and any other style stored with a pattern: text below.
            TextWrapMeasure(p, text, PW - 2 * m, space - ph - 150);
            left = (PW - pw) * 0.5f;
            // A third of the free height goes above the picture; the text is later placed so that
            // another third lies between the two.
            top = m + kHeaderPj + (space - ph - WrappedTextHeight) / 3;
        }
    } else {
        left = (PW - pw) * 0.5f;
        top = (PH - ph) * 0.5f;
    }
    // The page map over the picture.
    if ((PrintCover & 0x20) != 0 && (job.Across > 1 || job.Down > 1) && !picture.isNull()) {
        const double w = picture.width(), h = picture.height();
        QPainter g(&picture);
        QFont f("Liberation Sans");
        // Scales the page numbers with the smaller side of a sheet in the map. A side of 2250
        // twips gives 37.5 points, 50 pixels at 15 twips each, which is a third of that side.
        const double pt = std::min(ph / job.Down, pw / job.Across) * 24.0 / 1440.0;
        f.setPixelSize(std::max(1, static_cast<int>(pt * 20.0 / TwipsPerPixelY)));
        g.setFont(f);
        QPen dotted(QColor(255, 0, 0));
        dotted.setStyle(Qt::DotLine);
        int n = 0;
        for (int j = 1; j <= job.Down; ++j) {
            for (int i = 1; i <= job.Across; ++i) {
                ++n;
                const QRectF r((i - 1) * w / job.Across, (j - 1) * h / job.Down, w / job.Across, h / job.Down);
                // Pages are counted row by row, just as ChartPagesRenderOf counts them, so the
                // same page list applies. Pages left out of the print are numbered in a paler red.
                g.setPen(PrintPageChosen(PrintPageList, n) ? QColor(255, 0, 0) : QColor(255, 128, 128));
                g.drawText(r, Qt::AlignCenter, QString::number(n));
                g.setPen(dotted);
                g.drawLine(QPointF(i * w / job.Across, 0), QPointF(i * w / job.Across, h));
            }
            g.setPen(dotted);
            g.drawLine(QPointF(0, j * h / job.Down), QPointF(w, j * h / job.Down));
        }
        g.drawRect(QRectF(0, 0, w - 2, h - 2));
    }
    // Printing.
    const float tx = p.TwipsPerPixelX(), ty = p.TwipsPerPixelY();
    if (!picture.isNull()) {
        if (p.SetStretchMode(4) == 0) p.SetStretchMode(3);
        p.DrawPicture(picture, static_cast<int>(left / tx + 0.5f), static_cast<int>(top / ty + 0.5f),
                      static_cast<int>(pw / tx + 0.5f), static_cast<int>(ph / ty + 0.5f), 0, 0,
                      static_cast<int>(pw) / static_cast<int>(CLng(TwipsPerPixelX)),
                      static_cast<int>(ph) / static_cast<int>(CLng(TwipsPerPixelY)));
    } else {
        p.Print("", true);
    }
    if (!text.empty()) {
        float textX = 0;
        if (style == 0) {
            textX = static_cast<float>(RoundPj(left + pw + 150));
            textW -= 150;
            p.SetCurrentY((PH - WrappedTextHeight) * 0.5f);
        } else {
            textX = static_cast<float>(RoundPj((PW - WrappedTextWidth) * 0.5f));
            textW = PW - 2 * m;
            // Here top is the margin, the header and a gap, so this sum comes to top + ph + gap.
            // With margin and header 1920, a gap of 1000 and a picture of 4500, top is 2920 and
            // the text starts at 8420, again 1000 below the picture.
            p.SetCurrentY(2 * top + ph - m - kHeaderPj);
        }
        p.SetFontName("Arial");
        p.SetFontSize(12);
        TextBlockPrint(job, text, 0, textX, textW, true);
    }
    // Setting the page to 1 does more than number the cover: it makes the first chart page count
    // as the second sheet, and that is what causes a NewPage before it.
    job.Page = 1;
    PageFrameDrawPj(job);
    PictureClear(box);
    job.Cover = false;
}

QImage DefaultLogoPj() {
    // The built-in logo: a small cross-stitch emblem and the program's name,
    // printed at 600 pixels to the inch (about 0.6 x 0.13 inch).
    QImage img(360, 80, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing, true);
    const QColor red(200, 30, 40), grey(90, 90, 90);
    g.setPen(QPen(red, 8, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(10, 10, 70, 70);
    g.drawLine(70, 10, 10, 70);
    QFont f("Liberation Sans");
    f.setPixelSize(40);
    f.setBold(true);
    g.setFont(f);
    g.setPen(grey);
    g.drawText(QRect(85, 0, 275, 80), Qt::AlignVCenter | Qt::AlignLeft, "Threadmoor");
    return img;
}

} // namespace

QImage& PrnLogo(int index) {
    static QImage logos[2];
    static bool made = false;
    if (index < 0 || index > 1) RaiseError(ErrSubscript, "logo index");
    // The built-in logo is made once, at the first call. Since callers get a reference, a later
    // call must not build it again over a picture they have put there. Slot 1 stays empty until
    // somebody fills it.
    if (!made) {
        made = true;
        logos[0] = DefaultLogoPj();
    }
    return logos[index];
}

int32_t PrintPartStart(int32_t cells, int32_t parts, int32_t k) {
    if (parts < 1) RaiseError(ErrDivisionByZero, "no pages");
    // Gives the number of cells before part k, counted from 1; k = parts + 1 gives the full count,
    // so parts join without gap or overlap. For 100 cells in 3 parts the starts are 0, 33, 66 and
    // 100. The 64-bit product cannot overflow for large patterns.
    return static_cast<int32_t>((int64_t(k) - 1) * cells / parts);
}

int32_t PrintPartLargest(int32_t cells, int32_t parts) {
    if (parts < 1) RaiseError(ErrDivisionByZero, "no pages");
    // The remainders collect in the last part, which is therefore the largest: for 100 cells in 3
    // parts it holds 100 - 66 = 34, not 33. The cell size is taken from this part so that every
    // page fits.
    return std::max<int32_t>(cells / parts, cells - static_cast<int32_t>(int64_t(parts - 1) * cells / parts));
}

bool TextWordIsLink(const std::string& w) {
    // Brackets have to be covered by patterns of their own because words are split at blanks only.
    // A mail address counts as a link when two or three characters follow its final dot.
    for (const char* pattern : {"www.*", "(www.*)", "http://*", "(http://*)", "*@*.??", "*@*.???"})
        if (Like(w, pattern)) return true;
    return false;
}

// Prints a text word by word, wrapped to valueWidth, from the current height downwards. Ordinary
// blocks have a bold label at the margin and continue on new pages. In cover mode there is no
// label, and text that passes the bottom of the page is cut off.
void TextBlockPrint(PrintJobState& job, const std::string& text, int16_t labelId, float valueX, float valueWidth,
                    bool coverMode) {
    if (text.empty()) return;
    PrinterObject& p = *job.P;
    const BlockPj block{labelId, coverMode};
    const float bottom = p.Height() - job.Margin - 2 * kFooterPj;
    if (!coverMode) {
        p.SetCurrentX(job.Margin);
        p.SetFontBold(true);
        p.Print(LangText(labelId), false);
    }
    p.SetFontBold(false);
    std::vector<std::string> paragraphs;
    const int16_t n = SplitList(text, "\r\n", paragraphs, true);
    for (int16_t k = 1; k <= n; ++k) {
        const std::string& para = paragraphs[static_cast<size_t>(k)];
        if (para.empty()) {
            p.SetCurrentX(valueX);
            p.Print("", true);
        } else {
            std::vector<std::string> words;
            const int16_t nw = SplitList(para, " ", words, true);
            std::string line;
            p.SetCurrentX(valueX);
            for (int16_t i = 1; i <= nw; ++i) {
                const std::string& word = words[static_cast<size_t>(i)];
                const std::string candidate = line + (line.empty() ? "" : " ") + word;
                // The whole line is measured with the new word added, yet the words are printed
                // one at a time, so that links can have their own colour. A word wider than the
                // column is not split; it is printed on a line of its own and runs past the edge.
                if (p.TextWidth(candidate) <= valueWidth) {
                    if (!line.empty()) p.Print(" ", false);
                    TextWordPrintPj(p, word);
                    line = candidate;
                } else {
                    p.Print("", true);
                    if (!coverMode) {
                        TextPageBreakPj(job, block);
                    } else if (p.CurrentY() > bottom) {
                        // This leaves only the loop over the words. The check after the paragraph
                        // then ends the outer loop as well.
                        break;
                    }
                    p.SetCurrentX(valueX);
                    TextWordPrintPj(p, word);
                    line = word;
                }
            }
            p.Print("", true);
        }
        // Nothing is checked after the last paragraph, as a break there would repeat the label on
        // a new page with no text beside it.
        if (k != n) {
            if (!coverMode) TextPageBreakPj(job, block);
            else if (p.CurrentY() > bottom) break;
        }
    }
    p.SetCurrentX(0);
    p.SetFontBold(false);
}

std::string PrintFailureText(const PrinterObject& printer, const std::exception& error) {
    const auto* e = dynamic_cast<const RuntimeError*>(&error);
    // An error of another kind has no number and counts as 0, which gives no explanation of the
    // cause.
    const int32_t code = e ? e->Number : 0;
    // For a real printer only a device error has a text of its own; any other error gives an empty
    // string.
    if (!printer.IsPdf())
        return code == ErrDeviceIO ? LangText(TextId(0x2C15), Quoted(printer.DeviceName(), true)) : std::string();
    const std::string file = printer.OutputFile();
    if (file.empty()) return {};
    std::string text = LangText(TextId(0x2C13), Quoted(file, true));
    if (printer.PdfLimitPassed()) {
        // Stopped at the largest file the PDF printer writes.
        const double bytes = double(PdfPrinterBytesMax);
        const std::string size = bytes >= double(1 << 30) ? FormatDecimal(bytes / double(1 << 30), 1, false) + " GB"
                                                          : std::to_string(int64_t(bytes) >> 10) + " KB";
        return text + "\n" + LangText(0x3A44, size);
    }
    const size_t slash = file.rfind('/');
    // A file at the root keeps its slash as the folder, which is why at least one character is
    // taken: "/a.pdf" gives "/", "/tmp/a.pdf" gives "/tmp", and a bare name gives ".".
    const std::string folder = slash == std::string::npos ? std::string(".") : file.substr(0, std::max<size_t>(slash, 1));
    switch (code) {
    case ErrDiskFull: text += "\n" + LangText(0x384F) + " " + LangText(0x385A, Quoted(folder, true)); break;
    case ErrPermissionDenied: text += "\n" + LangText(TextId(0x2C14), Quoted(folder, true)); break;
    case ErrPathNotFound: text += "\n" + LangText(0x385C, Quoted(folder, true)); break;
    default: break;
    }
    return text;
}

void PrintJobEndOnError(PrinterObject& printer) {
    // A printer prints the pages drawn before the error. The PDF printer
    // puts no file in place: an unfinished document would replace the one
    // the user had under that name.
    if (printer.IsPdf()) IgnoreErrors([&] { printer.KillDoc(); });
    else IgnoreErrors([&] { printer.EndDoc(); });
    // Errors of the calls above are ignored, so the job may still be open here. It is then
    // dropped, so that it does not stay open into the next print.
    if (printer.JobRunning()) IgnoreErrors([&] { printer.KillDoc(); });
}

// Prints the whole job in a fixed order: cover, chosen chart pages, key, charms, information,
// cards; a mirror print has only the chart pages. The answer is 0 when all went well, or what the
// cards answered. An exception gives -1 and puts its text, which may be empty, in PrintJobFailure.
int16_t ChartPagesRenderOf(PrinterObject& printer, c_Object& object, int16_t window, int16_t pagesAcross,
                           int16_t pagesDown, int32_t options, const QImage& underlay) {
    PrintJobFailure.clear();
    PrintJobState job;
    job.P = &printer;
    job.O = &object;
    job.Window = window;
    job.Across = pagesAcross;
    job.Down = pagesDown;
    job.Options = options;
    const WindowSlot* ws = WindowIfUsed(window);
    job.LogoOwn = ws && ws->InfoOption != 0;
    int16_t result = 0;
    const bool mirror = (options & kPrintOptMirror) != 0;
    FloatMsgShow(1, LangText(0x3A01) + "\n\n", -1, -1);
    // Both keepers stand outside the try block, so the render state and the display settings are
    // put back after a failed job too.
    RenderScope renderScope;
    DisplayKeepPj display(window);
    bool pushed = false;
    try {
        // The limit of 99 each way also bounds the page count at 9801, which fits the 16-bit page
        // number.
        if (pagesAcross < 1 || pagesAcross > 99 || pagesDown < 1 || pagesDown > 99)
            RaiseError(ErrInvalidArgument, "pages across and down");
        if (object.Width < 1 || object.Height < 1) RaiseError(ErrInvalidArgument, "empty pattern");
        job.Margin = PrintMarginSize();
        job.Ruler = PrintRul != 0 ? 320.0f : 0.0f;
        // Set-up, errors ignored.
        IgnoreErrors([&] {
            if ((options & kPrintOptCards) != 0 && !mirror) {
                // Cards printed in the same job need their own orientation, so the chart pages
                // follow it as well.
                printer.SetOrientation(static_cast<int16_t>(CardMeasure(printer, 8)));
            } else {
                // Compares the inches that one page has to hold. A pattern of 140 by 100 cells at
                // 14 to the inch is 10 by 7.1 on one page and gets landscape (2); spread over two
                // pages across it is 5 by 7.1 each and gets portrait (1).
                const float across = (float(object.Width) / object.FabricX) / pagesAcross;
                const float down = (float(object.Height) / object.FabricY) / pagesDown;
                printer.SetOrientation(down < across ? 2 : 1);
            }
        });
        IgnoreErrors([&] { printer.SetDuplex(PrintDuplex != 0 ? 2 : 1); });
        IgnoreErrors([&] { printer.SetColorMode(true); });
        // The document carries the pattern's title (the queue's name, the PDF's title).
        printer.SetDocumentTitle(object.ClassGetTitle(0));
        // Measures.
        job.Dpi = static_cast<int32_t>(1440.0f / printer.TwipsPerPixelX() + 0.5f);
        // Mode 1 is twips. It has to be set before the widths below are read, and after the
        // orientation, which decides what they are.
        printer.SetScaleMode(1);
        // PrintPal decides where the key goes: 0 prints key pages only, 1 only the column beside
        // the chart, and any other value both. The 720 twips added hold the swatch, the symbol box
        // and the gaps in front of the thread number.
        if ((options & kPrintOptKey) != 0 && !mirror && PrintPal != 0) {
            printer.SetFontName("Arial");
            printer.SetFontSize(8);
            printer.SetFontBold(false);
            job.KeyWidth = printer.TextWidth("XXX XXXXX") + 720.0f;
        }
        // The chart is laid out no finer than 0.4 twips to a pixel, 3600 dpi. On a printer with
        // 0.2 twips Ratio becomes 2, and the tiles are drawn at half the resolution and enlarged,
        // which limits the number of tiles.
        job.PixelX = std::max(printer.TwipsPerPixelX(), 0.4f);
        job.PixelY = std::max(printer.TwipsPerPixelY(), 0.4f);
        job.Ratio = job.PixelX / printer.TwipsPerPixelX();
        const float pw = printer.Width(), ph = printer.Height();
        job.ChartW = RoundPj((pw - 2 * job.Margin - job.Ruler - job.KeyWidth) / job.PixelX);
        job.ChartH = RoundPj((ph - 2 * job.Margin - job.Ruler - kHeaderPj - kFooterPj) / job.PixelY);
        // Large margins with rulers and key column can use up a small sheet; the cell size could
        // not be worked out from an area of zero or less.
        if (job.ChartW < 1 || job.ChartH < 1) RaiseError(ErrInvalidArgument, "no room for the chart");
        // The underlay.
        if (!underlay.isNull()) {
            AnyObjDsp(4).SetPixelSize(underlay.width(), underlay.height());
            AnyObjDsp(4).SetPicture(underlay.convertToFormat(QImage::Format_RGB32));
        } else {
            AnyObjDsp(4).SetPixelSize(1, 1);
            AnyObjDsp(4).ClearPicture();
        }
        object.ClassSetData(0, 0);
        // Sections.
        if ((options & kPrintOptCover) != 0 && !mirror) CoverPagePrintPj(job);
        // Chart pages.
        object.ClassPushControls();
        // Set only after the push has succeeded, so that the pop at the end is not made for an
        // error that came before it.
        pushed = true;
        const WindowSlot* w = WindowIfUsed(window);
        job.Symbols = (w && w->ShowSymbols != 0) || CfgDispStyl == 3;
        Render.Active = -1;
        Render.ForPrint = 1;
        // The field has 16 bits, so a higher resolution is held at its largest value.
        Render.Dpi = static_cast<int16_t>(std::min(job.Dpi, 32767));
        Render.PictureSymbols = job.Symbols ? int16_t(-1) : int16_t(0);
        Render.BackColor = object.ClassGetFabCol();
        Render.FabricColor = Render.BackColor;
        // The largest part sets the cell size for all pages, so that the sheets have the same
        // scale and can be joined.
        job.BlockW = PrintPartLargest(object.Width, pagesAcross);
        job.BlockH = PrintPartLargest(object.Height, pagesDown);
        if (mirror) {
            CfgDispGrdC = 0;
            Render.NoGrid = 1;
        }
        for (int16_t r = 1; r <= pagesDown; ++r) {
            for (int16_t c = 1; c <= pagesAcross; ++c) {
                // The index goes up for pages that are not chosen too, since the page list refers
                // to places in the whole chart.
                ++job.ChartIndex;
                if (!PrintPageChosen(PrintPageList, job.ChartIndex)) continue;
                ++job.Page;
                // The first sheet of a job is already there and needs no NewPage. With a cover
                // page job.Page starts at 1, so the first chart page moves on to a new sheet.
                if (job.Page > 1) printer.NewPage();
                printer.SetCurrentX(0);
                printer.SetCurrentY(0);
                printer.SetFillStyle(1);
                job.C0 = PrintPartStart(object.Width, pagesAcross, c);
                // Taking the width from the start of the next part ensures that each column falls
                // on exactly one page.
                job.NC = PrintPartStart(object.Width, pagesAcross, c + 1) - job.C0;
                job.R0 = PrintPartStart(object.Height, pagesDown, r);
                job.NR = PrintPartStart(object.Height, pagesDown, r + 1) - job.R0;
                const std::string prefix = LangText(0x3A01) + "\n" + LangText(0x5012, NumPj(job.Page));
                ProgressPj(prefix + "\n");
                ChartPageDrawPj(job, prefix);
                if ((options & kPrintOptKey) != 0 && !mirror && PrintPal != 0) KeyColumnDrawPj(job);
                const int16_t printed = job.Page;
                // The frame shows the page's place in the chart, while job.Page counts the sheets
                // used. If only pages 3 and 4 are chosen, they are sheets 1 and 2 but carry the
                // numbers 3 and 4. The sheet count is put back because the NewPage check needs it.
                job.Page = job.ChartIndex;
                PageFrameDrawPj(job);
                job.Page = printed;
            }
        }
        // The sections after the chart are numbered on from the full chart, even when some of its
        // pages were not printed. With 2 pages across and 3 down the first of them is page 7.
        job.Page = static_cast<int16_t>(pagesAcross * pagesDown);
        Render.Active = 0;
        Render.ForPrint = 0;
        Render.OriginX = Render.OriginY = Render.CellsX = Render.CellsY = 0;
        if (!mirror && (options & kPrintOptKey) != 0 && PrintPal != 1) KeyPagesPrintPj(job);
        if (!mirror && (options & kPrintOptCharms) != 0) CharmPagesPrintPj(job);
        if (!mirror && (options & kPrintOptInfo) != 0) InfoPagePrintPj(job);
        if (!mirror && (options & kPrintOptCards) != 0) {
            // The cards continue the job: cards that cannot be printed give
            // the job's answer, and the pages printed before them are kept.
            const int16_t cards = InfoCardRender(printer, object, window, true);
            if (cards != 0) result = cards;
        }
        // Ending the document inside the try block lets an error that only shows at this point,
        // such as a failed write, be reported like any other.
        printer.EndDoc();
    } catch (const std::exception& e) {
        result = -1;
        PrintJobFailure = PrintFailureText(printer, e);
        PrintJobEndOnError(printer);
    }
    if (pushed) IgnoreErrors([&] { object.ClassPopControls(); });
    PrintJobLast = job;
    FloatMsgShow(0, std::string());
    return result;
}

int16_t ChartPagesRender(int16_t pagesAcross, int16_t pagesDown, int32_t options, const QImage& underlay) {
    // Holding the shared pointer keeps the pattern alive until the job has ended, even if its
    // window goes away meanwhile.
    const std::shared_ptr<c_Object> object = ObjectOfWindowIfAny(CurrentWindow);
    if (!object) return -1;
    return ChartPagesRenderOf(Printer(), *object, CurrentWindow, pagesAcross, pagesDown, options, underlay);
}

// --- Knitting cards -------------------------------------------------------------

namespace {
constexpr float kTwipsPerMmPj = 56.692913f;
float MmPj(float mm) { return mm * kTwipsPerMmPj; }
} // namespace

// Codes 0 to 6 are lengths in twips: the side of a card cell, the edge bars, the row number boxes,
// the alignment marks, their distance above the grid, the cut line's distance below it, and the
// height of the arrow's line. Code 7 is the number of rows that fit and 8 the orientation, 2 for
// landscape. Code 7 also turns the printer to that orientation.
float CardMeasure(PrinterObject& printer, int16_t code) {
    switch (code) {
    case 0: return MmPj(3.75f);
    case 1: return MmPj(3.0f);
    case 2: return MmPj(4.0f);
    case 3: return MmPj(4.5f);
    case 4: return MmPj(15.5f);
    case 5: return MmPj(21.0f);
    case 6: return MmPj(14.0f);
    case 7: {
        // Stays 0 when the page cannot be measured, which the callers treat as no room for a row.
        float rows = 0;
        IgnoreErrors([&] { printer.SetOrientation(static_cast<int16_t>(CardMeasure(printer, 8))); });
        IgnoreErrors([&] {
            printer.SetFontName("Arial");
            printer.SetFontSize(12);
        });
        IgnoreErrors([&] {
            const float h = static_cast<float>(static_cast<int32_t>(printer.Height()));
            const float m = PrintMarginSize();
            const float t = printer.TextHeight("hy");
            // Takes off the margins, four lines of text, 21 mm for the cut line and three spare
            // cells. With a page of 16838 twips, margins of 720 and text 276 high, 12466 twips
            // remain; at 212.6 for a cell that is 58 rows. More than 62 are not used.
            rows = std::floor((h - 2 * m - 4 * t - MmPj(21.0f) - 3 * MmPj(3.75f)) / MmPj(3.75f));
        });
        return std::min(rows, 62.0f);
    }
    case 8: {
        const float w = static_cast<float>(static_cast<int32_t>(printer.Width()));
        const float h = static_cast<float>(static_cast<int32_t>(printer.Height()));
        // The orientation does not change the shorter side.
        return std::min(w, h) < 49 * MmPj(3.75f) ? 2.0f : 1.0f;
    }
    default: return 0.0f;
    }
}

namespace {

// Pattern rows per card and the cards across and down; false when no row fits.
bool CardCountsPj(PrinterObject& printer, int32_t& rowsPerCard, int32_t& across, int32_t& down) {
    rowsPerCard = static_cast<int32_t>(CardMeasure(printer, 7));
    // With several colours each pattern row takes one card row for each pen and one for the
    // fabric. Three pens and 58 rows leave 58 / 4 = 14 pattern rows for a card. InfoCardRender
    // does the same sums, and the two must stay alike or the page count shown will not match the
    // print.
    if (PenCount > 1) rowsPerCard = static_cast<int32_t>(std::floor(rowsPerCard / double(PenCount + 1)));
    // A card is 40 stitches wide, and a started card counts as a whole one: 90 stitches need 3.
    across = PatWidth / 40 + (PatWidth % 40 > 0 ? 1 : 0);
    if (rowsPerCard < 1) {
        down = 0;
        return false;
    }
    down = PatHeight / rowsPerCard + (PatHeight % rowsPerCard > 0 ? 1 : 0);
    return true;
}

} // namespace

int32_t PrintPagesCount(PrinterObject& printer) {
    int32_t rows = 0, across = 0, down = 0;
    // No row of the pattern fits a card: no card pages (the print-out then
    // refuses the cards).
    if (!CardCountsPj(printer, rows, across, down)) return 0;
    return std::min<int64_t>(int64_t(across) * down, 32767);
}

std::string PrintPagesText(PrinterObject& printer) {
    int32_t rows = 0, across = 0, down = 0;
    CardCountsPj(printer, rows, across, down);
    const int32_t pages = PrintPagesCount(printer);
    std::string s = LangText(0x501B, NumPj(pages));
    if (pages > 1)
        s += "\n" + LangText(0x5003) + ":" + NumPj(across) + "    " + LangText(0x5004) + ":" + NumPj(down);
    return s;
}

// Prints the pattern as knitting cards. With appended set, the cards join a job that is already
// running: each starts with a new page, and the title, the end of the document and the handling of
// a failure are left to the caller, who only gets -1. Otherwise the function runs the job itself.
int16_t InfoCardRender(PrinterObject& p, c_Object& object, int16_t window, bool appended) {
    int16_t result = 0;
    if (!appended) PrintJobFailure.clear();
    if (!appended) IgnoreErrors([&] { object.ClassSetData(0, 0); });
    IgnoreErrors([&] { p.SetOrientation(static_cast<int16_t>(CardMeasure(p, 8))); });
    IgnoreErrors([&] { p.SetColorMode(true); });
    if (!appended) p.SetDocumentTitle(object.ClassGetTitle(0));
    try {
        const float margin = PrintMarginSize();
        const float pageW = static_cast<float>(static_cast<int32_t>(p.Width()));
        float mv[7];
        for (int16_t k = 0; k <= 6; ++k) mv[k] = CardMeasure(p, k);
        const float c = mv[0];
        const WindowSlot* ws = WindowIfUsed(window);
        std::string header[4];
        header[0] = FilePart(1, ws ? ws->FileName : std::string()) + "  " +
                    LangText(0x501A, NumPj(PatHeight), NumPj(PatWidth), NumPj(PenCount + 1));
        p.SetFontName("Arial");
        p.SetFontSize(12);
        std::string notes = StrReplace("\r\n", " ", PatNotes);
        // Takes as many characters from the front as fit in the width of 40 cells and leaves the
        // rest for the next call. It cuts between characters, not words, and notes beyond the
        // second line are not printed.
        auto cut = [&](std::string& rest) {
            std::string part = rest;
            while (!part.empty() && p.TextWidth(part) > 40 * c) part.pop_back();
            rest = rest.substr(part.size());
            return part;
        };
        header[1] = cut(notes);
        header[2] = cut(notes);
        header[3] = LangText(TextId(0x2CA4), "Threadmoor editor");
        // The pens of the cells, placed objects merged in.
        std::vector<int16_t> snap(size_t(std::max<int16_t>(PatWidth, 0)) * size_t(std::max<int16_t>(PatHeight, 0)));
        bool used = false;
        // Placed objects are merged into the cells only for as long as it takes to copy the pens.
        // The merge is undone on both ways out, so an error while reading does not leave the
        // pattern changed.
        object.ClassContentMerge(true);
        try {
            for (int32_t y = 1; y <= PatHeight; ++y)
                for (int32_t x = 1; x <= PatWidth; ++x) {
                    const int16_t rec = CellGrid(x, y);
                    int16_t pen = rec;
                    // A card cell has a single colour, so the pen in the top left quarter stands
                    // for the whole cell.
                    if (rec >= 0 && static_cast<size_t>(rec) < CellRecords.size()) pen = CellRecords[rec].PenTL;
                    snap[size_t(y - 1) * PatWidth + size_t(x - 1)] = pen;
                }
            used = object.ClassGetUsedArea();
        } catch (...) {
            object.ClassContentMerge(false);
            throw;
        }
        object.ClassContentMerge(false);
        auto penAt = [&](int32_t x, int32_t y) -> int16_t {
            const int16_t v = snap[size_t(y - 1) * PatWidth + size_t(x - 1)];
            // A pen outside the palette would match no card row, so it ends the print with an
            // error and is not passed over silently.
            if (v < 0 || v > PenCount) RaiseError(ErrSubscript, "cell pen");
            return v;
        };
        int32_t rowsPerCard = static_cast<int32_t>(CardMeasure(p, 7));
        int32_t totalRows = PatHeight;
        if (PenCount != 1) {
            // This total serves only to choose a font size in which the row numbers fit their
            // boxes.
            totalRows = PatHeight * (PenCount + 1);
            rowsPerCard = static_cast<int32_t>(std::floor(rowsPerCard / double(PenCount + 1)));
        }
        if (rowsPerCard < 1) RaiseError(ErrDivisionByZero, "no pattern row fits a card");
        const int32_t across = PatWidth / 40 + (PatWidth % 40 > 0 ? 1 : 0);
        const int32_t down = PatHeight / rowsPerCard + (PatHeight % rowsPerCard > 0 ? 1 : 0);
        int32_t remainH = PatHeight;
        const Color black(0), grey(0x808080);
        auto card = [&](int32_t cardRow, int32_t cardCol, int32_t width) {
            // Cards are filled from the bottom of the pattern upwards. With 100 rows and 58 to a
            // card, the first card has base 42 and shows rows 43 to 100, and the second has base 0
            // and shows the remaining 42.
            const int32_t n = std::min(remainH, rowsPerCard);
            const int32_t base = remainH - n;
            remainH -= n;
            const int32_t r = PenCount > 1 ? n * (PenCount + 1) : n;
            const float x0 = pageW / 2 - 25 * c;
            const float ph = static_cast<float>(static_cast<int32_t>(p.Height()));
            // Worked out from the bottom of the page, so that the cut line, mv[5] below the grid,
            // falls exactly on the bottom margin however many rows the card has.
            const float y0 = ph - margin - (r + 1) * c - mv[5];
            p.SetFillStyle(1);
            for (int32_t i = 1; i <= r + 1; ++i) p.Box(x0 + 3 * c, y0 + (i - 1) * c, x0 + 3 * c + c + mv[1], y0 + i * c, grey);
            p.Box(x0 + 3 * c, y0, x0 + 3 * c + mv[1], y0 + (r + 1) * c, black, true);
            p.Line(x0 + 5 * c + mv[1], y0, x0 + 5 * c + mv[1], y0 + (r + 1) * c, grey);
            if (PatWidth <= 40 && down > 1 && cardRow != down)
                p.Box(x0 + 3 * c + mv[1], y0, x0 + 4 * c + mv[1], y0 + c, black, true);
            p.Box(x0 + 47 * c - mv[1], y0, x0 + 47 * c, y0 + (r + 1) * c, black, true);
            // Columns i run from 1 to 40; row j = 0 is an extra row on top of the pattern rows.
            // Cells outside the pattern are still drawn empty, so all cards have the same grid.
            auto cell = [&](int32_t i, int32_t j, bool on) {
                const float x = x0 + (5 + i) * c, y = y0 + j * c;
                if (on) p.Box(x, y, x + c, y + c, black, true);
                else p.Box(x, y, x + c, y + c, grey);
            };
            if (PenCount == 1) {
                // In the extra row of the topmost card one cell is filled, above the last column
                // of the pattern. At 90 stitches that is cell 10 of the third card, as 2 * 40 + 10
                // = 90.
                for (int32_t i = 1; i <= 40; ++i)
                    cell(i, 0, used && cardRow == down && (cardCol - 1) * 40 + i == PatWidth);
                for (int32_t j = 1; j <= r; ++j)
                    for (int32_t i = 1; i <= 40; ++i)
                        cell(i, j, i <= width && penAt((cardCol - 1) * 40 + i, base + j) == 1);
            } else {
                for (int32_t i = 1; i <= 40; ++i) cell(i, 0, false);
                int32_t row = 0;
                for (int32_t j = 1; j <= n; ++j)
                    for (int16_t pen = PenCount; pen >= 0; --pen) {
                        ++row;
                        for (int32_t i = 1; i <= 40; ++i)
                            cell(i, row, i <= width && penAt((cardCol - 1) * 40 + i, base + j) == pen);
                    }
            }
            // Row numbers.
            p.SetFontName("Arial");
            float size = 24;
            p.SetFontSize(size);
            // Shrinks the font by 5 percent at a time until the largest number fits in nine tenths
            // of its box and a digit is lower than a cell. The limit on size ensures that the loop
            // ends.
            while ((p.TextWidth(NumPj(totalRows)) >= 0.9f * mv[2] || p.TextHeight("9") >= c) && size > 1) {
                size *= 0.95f;
                p.SetFontSize(size);
            }
            p.SetForeColor(black);
            // Numbering starts at the bottom and goes up. The whole column of numbers stands 4.5
            // cells lower than the grid rows. Every row gets a box, but only odd rows get a
            // number.
            float y = y0 + (r + 4.5f) * c;
            for (int32_t i = 1; i <= r + 1; ++i) {
                if (i % 2 == 1) {
                    const std::string t = NumPj(i);
                    p.SetCurrentX(x0 + (mv[2] - p.TextWidth(t)) / 2);
                    p.SetCurrentY(y + (c - p.TextHeight(t)) / 2);
                    p.Print(t, false);
                }
                p.Box(x0, y, x0 + mv[2], y + c, black);
                y -= c;
            }
            // Stitch numbers.
            const float th = p.TextHeight("9");
            const float yTop = y0 - th - c / 8, yBot = y0 + (r + 1) * c + c / 8;
            for (int32_t i = 1; i <= 40; ++i) {
                // Only the last digit stands next to the grid; at every tenth stitch the tens are
                // added on the outer side, so stitch 20 shows 0 with a 2 beyond it.
                const std::string s = NumPj(i % 10);
                const float x = x0 + (5 + i) * c + (c - p.TextWidth(s)) / 2;
                for (float yy : {yTop, yBot}) {
                    p.SetCurrentX(x);
                    p.SetCurrentY(yy);
                    p.Print(s, false);
                }
                if (i % 10 == 0) {
                    const std::string t = NumPj(i / 10);
                    const float xt = x0 + (5 + i) * c + (c - p.TextWidth(t)) / 2;
                    p.SetCurrentX(xt);
                    p.SetCurrentY(yTop - th);
                    p.Print(t, false);
                    p.SetCurrentX(xt);
                    p.SetCurrentY(yBot + th);
                    p.Print(t, false);
                }
            }
            // Alignment marks.
            p.Box(x0 + 3 * c - mv[3], y0 - mv[4] - mv[3], x0 + 3 * c, y0 - mv[4], black, true);
            p.Box(x0 + 47 * c, y0 - mv[4] - mv[3], x0 + 47 * c + mv[3], y0 - mv[4], black, true);
            // Header.
            p.SetFontName("Arial");
            p.SetFontSize(12);
            p.SetCurrentY(margin + 2 * c);
            for (int k = 0; k < 4; ++k) {
                // Only the two lines of notes may be dropped when empty; the pattern line and the
                // last line, in italics, are printed on each card.
                if (k > 0 && k < 3 && header[k].empty()) continue;
                p.SetFontItalic(k == 3);
                p.SetCurrentX(x0 + 4 * c);
                p.Print(header[k], true);
            }
            p.SetFontItalic(false);
            const std::string number =
                LangText(0x501C, NumPj(across * (cardRow - 1) + cardCol), NumPj(int64_t(across) * down));
            p.SetCurrentX(x0 + 46.5f * c - p.TextWidth(number));
            p.SetCurrentY(margin + 2 * c);
            p.Print(number, false);
            p.Line(x0 + 25 * c, margin, x0 + 25 * c, margin + 2 * c, black);
            p.SetDrawWidth(3);
            p.Line(pageW - margin, y0 + (r + 5) * c, pageW - margin - c, y0 + (r + 5) * c, black);
            p.Line(pageW - margin, y0 + 0.5f * c, pageW - margin - c, y0 + 0.5f * c, black);
            p.SetDrawWidth(1);
            const float yb = y0 + (r + 1) * c + mv[5] - mv[6];
            p.Box(x0 + 3.5f * c - mv[3], yb, x0 + 3.5f * c, yb + mv[3], black, true);
            p.Box(x0 + 47 * c, yb, x0 + 47 * c + mv[3], yb + mv[3], black, true);
            const float yCut = y0 + (r + 1) * c + mv[5];
            for (float x = margin; x <= pageW - margin; x += c) p.Line(x, yCut, x + c / 2, yCut, black);
            p.Line(x0 + 25 * c, yCut - mv[6], x0 + 25 * c, yCut, black);
            // The arrow at the cut line, filled.
            const float px = p.TwipsPerPixelY();
            float yy = yCut;
            // Builds the arrow from level lines one printer pixel apart, which leaves no gaps
            // between them. The width grows from 0 at the cut line, so the point touches the line
            // and the broad end lies above it.
            for (float d = 0; d <= mv[6] - mv[3]; d += px) {
                p.Line(x0 + 25 * c - d / 2, yy, x0 + 25 * c + d / 2, yy, black);
                yy -= px;
            }
        };
        int32_t printed = 0;
        for (int32_t cardRow = 1; cardRow <= down; ++cardRow) {
            // The card drawing takes its rows off remainH, but all cards side by side show the
            // same rows. The height is therefore put back before each of them, and only the last
            // one's deduction carries over to the next row of cards.
            const int32_t keptH = remainH;
            int32_t remainW = PatWidth;
            for (int32_t cardCol = 1; cardCol <= across; ++cardCol) {
                // In a job of its own the first card uses the sheet that is already there; in a
                // running job that sheet holds an earlier page.
                if (printed > 0 || appended) p.NewPage();
                const int32_t width = std::min<int32_t>(remainW, 40);
                remainW -= width;
                remainH = keptH;
                card(cardRow, cardCol, width);
                ++printed;
            }
        }
        if (!appended) p.EndDoc();
    } catch (const std::exception& e) {
        result = -1;
        // In a running job the failure is only returned, and the document stays open so that the
        // caller can end it with the pages printed so far.
        if (!appended) {
            PrintJobFailure = PrintFailureText(p, e);
            PrintJobEndOnError(p);
        }
    }
    return result;
}

int16_t InfoCardRender(bool appended) {
    const std::shared_ptr<c_Object> object = ObjectOfWindowIfAny(CurrentWindow);
    if (!object) return -1;
    return InfoCardRender(Printer(), *object, CurrentWindow, appended);
}

} // namespace tme
