// The PDF sheet of a pattern (see rw_PDF.h).
#include "output/rw_PDF.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <system_error>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QDesktopServices>
#include <QUrl>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "output/b_PrintText.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "output/c_PDF.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "platform/Workers.h"
#include "render/b_CellSymbols.h"
#include "render/b_ObjectDrawing.h"
#include "render/b_PatternPicture.h"
#include "render/b_ViewContext.h"
#include "render/b_WorkPictures.h"

namespace tme {

namespace {

constexpr float kPdfInset = 1.27f;
// The room kept free after each text of a key row, cm.
constexpr float kPdfKeyGap = 0.15f;

// Puts the display settings the sheet changes back when it leaves, also
// when a failure ends it.
class PdfViewSettingsScope {
public:
    explicit PdfViewSettingsScope(int16_t* windowSymbols)
        : grid_(CfgDispGrdC), style_(CfgDispStyl), jumps_(CfgDspEmbJs), sp_(CfgDspEmbSp), centre_(CfgDspEmbCm),
          symbolsAt_(windowSymbols), symbols_(windowSymbols ? *windowSymbols : 0) {}
    ~PdfViewSettingsScope() {
        CfgDispGrdC = grid_;
        CfgDispStyl = style_;
        CfgDspEmbJs = jumps_;
        CfgDspEmbSp = sp_;
        CfgDspEmbCm = centre_;
        if (symbolsAt_) *symbolsAt_ = symbols_;
    }
    PdfViewSettingsScope(const PdfViewSettingsScope&) = delete;
    PdfViewSettingsScope& operator=(const PdfViewSettingsScope&) = delete;

private:
    int16_t grid_, style_, jumps_, sp_, centre_;
    int16_t* symbolsAt_;
    int16_t symbols_;
};

// The samples of a picture as the writer takes them: rows bottom-up, RGB.
std::string PdfSheetSamples(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const size_t row = size_t(rgb.width()) * 3;
    std::string out(row * size_t(rgb.height()), '\0');
    char* to = out.data();
    for (int y = rgb.height() - 1; y >= 0; --y, to += row) std::memcpy(to, rgb.constScanLine(y), row);
    return out;
}

// A picture made ready for the writer: with a palette when it has no more
// than 256 colours, else its colour samples; a picture of nothing a
// one-pixel white picture in its place, which keeps the page valid. Reads
// nothing but the picture: it runs on any thread.
PdfImageEncoded PdfSheetEncode(const QImage& image) {
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return c_PDF::EncodeImage(std::string(3, '\xFF'), {}, 1, 1, 24, 0);
    std::string pixels, palette;
    uint8_t bits = 24;
    if (PdfPictureIndexed(image, pixels, palette, bits))
        return c_PDF::EncodeImage(pixels, palette, image.width(), image.height(), bits, 0);
    return c_PDF::EncodeImage(PdfSheetSamples(image), {}, image.width(), image.height(), 24, 0);
}

int16_t PdfSheetThreadsFor(int16_t asked) {
    if (asked >= 0) return std::min<int16_t>(asked, 64);
    const int n = WorkerThreadsAvailable();
    return n >= 2 ? int16_t(std::min(n, 8)) : int16_t(0);
}

// Pictures being made ready, on a thread of their own when the sheet has
// threads, else on the caller's thread when they are fetched (in the order
// of the sheet, as each is written).
using PdfPicturesJob = std::future<std::vector<PdfImageEncoded>>;

PdfPicturesJob PdfSheetStart(int16_t threads, std::vector<QImage> images) {
    auto work = [images = std::move(images)]() {
        std::vector<PdfImageEncoded> out;
        out.reserve(images.size());
        for (const QImage& image : images) out.push_back(PdfSheetEncode(image));
        return out;
    };
    if (threads > 0) {
        try {
            return std::async(std::launch::async, work);
        } catch (const std::system_error&) {
            // No thread to be had: the work waits for its fetch.
        }
    }
    return std::async(std::launch::deferred, std::move(work));
}

struct PdfKeyItem {
    int16_t Pen = 0, Thread = 0;
};

// The state of one sheet.
struct PdfSheetState {
    c_Object* Doc = nullptr;
    c_PDF* Pdf = nullptr;
    int16_t Style = 0, Options = 0;
    std::array<int32_t, 4> Colours{};
    PdfPaperRow Paper;
    float PageWidthTw = 0, PageHeightTw = 0;
    int16_t KeyRowsLeft = 0;
    std::string KindText;
    bool MachineKind = false;
    std::string PatternTitle;
    PdfPicture Cover;
    int16_t LegendCount = 0;
    std::string LegendLine;
    std::vector<PdfKeyItem> KeyItems;
    int16_t CharmCount = 0;
    std::string ProgressNow;   // the chart pages' progress text shown last
    int16_t Threads = 0;       // pictures made ready on other threads at once
    PdfSheetResult* Result = nullptr;

    float WidthCm() const { return Paper.WidthCm; }
    float HeightCm() const { return Paper.HeightCm; }
};

} // namespace

// The whole pattern for the cover, fitted into maxW x maxH twips with its
// proportions kept, on back (the view's background and the placed
// objects'). A pattern stitched from a chart is drawn by the view renderer
// at the chart pages' resolution: the next whole number of page dots a
// cell above the fit, then brought down to the fitted size as the pattern
// picture routine brings its drawing (each dot the mean of what it covers),
// so that the cover is as fine as the pages; a pattern whose cells would get
// fewer dots than show a stitch, or too many dots for one drawing, is drawn
// by blocks at kPicBlockCellPixels dots a cell and brought down the same
// way (the largest pattern's cover too). A machine design (flags
// 2: on white) comes from the program's one pattern-picture routine. Only
// the part that holds the pattern is kept.
PdfPicture PdfCoverPicture(c_Object& doc, float maxW, float maxH, Color back, uint8_t flags) {
    PdfPicture pic;
    const int16_t window = doc.OwnerWindow > 0 && WindowIfUsed(doc.OwnerWindow) ? doc.OwnerWindow : int16_t(0);
    if ((flags & 2) == 0 && doc.Width >= 1 && doc.Height >= 1 && doc.FabricX >= 1 && doc.FabricY >= 1) {
        const double dot = 1440.0 / kPdfChartDpi;
        // A cell's height in cell widths, and the dots a cell that fit.
        const double tall = double(doc.FabricX) / double(doc.FabricY);
        const double fit = std::min(std::floor(maxW / dot) / doc.Width, std::floor(maxH / dot) / (doc.Height * tall));
        const int32_t cell = std::max<int32_t>(1, int32_t(std::ceil(fit)));
        const int w = std::max(1, int(std::lround(doc.Width * fit)));
        const int h = std::max(1, int(std::lround(doc.Height * tall * fit)));
        // Cells of fewer dots than show a stitch, or a picture of more than
        // 16 Mi pixels: the pattern drawn by blocks at the fewest dots that
        // show one, each dot of the cover the mean of what it covers.
        const bool byBlocks = cell < kPicBlockCellPixels ||
                              double(cell) * doc.Width * double(cell) * doc.Height * tall > double(16 << 20);
        QImage drawn = byBlocks ? PatternToFittedPicture(doc, window, kPicBlockCellPixels, kPdfChartDpi, back,
                                                         int32_t(std::floor(maxW / dot)),
                                                         int32_t(std::floor(maxH / dot)), 0, 0, 0, 0,
                                                         LangText(0x3A14))
                                : PatternToPagePicture(doc, window, cell, kPdfChartDpi, back, 0, 0, 0, 0, 0,
                                                       LangText(0x3A14));
        if (!drawn.isNull() && drawn.size() != QSize(w, h))
            drawn = drawn.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_RGB32);
        if (!drawn.isNull()) {
            pic.Image = std::move(drawn);
            pic.WidthTw = float(pic.Image.width() * dot);
            pic.HeightTw = float(pic.Image.height() * dot);
        }
        return pic;
    }
    float h = maxH;
    PictureBox& out = AnyObjDsp(0);
    RenderScope scope;
    Render.BackOverride = int32_t(0x1000000u | (back.value & 0xFFFFFFu));
    const bool drawn = PatternToPictureOf(doc, window, "", maxW, h, back, (flags & 2) ? kPicWhiteBack : int16_t(0), 0,
                                          0, 0, 0, 0);
    const PatternPictureArea a = PatternPictureDrawn;
    if (drawn && a.Width > 0 && a.Height > 0) {
        pic.Image = out.Image().copy(a.X, a.Y, a.Width, a.Height).convertToFormat(QImage::Format_RGB32);
        pic.WidthTw = float(a.Width) * TwipsPerPixelX;
        pic.HeightTw = float(a.Height) * TwipsPerPixelY;
    }
    PictureClear(out);
    return pic;
}

namespace {

// A chart page's piece through the view renderer at the chart pages'
// resolution: the largest whole number of page dots a cell that fits
// maxW x maxH twips, every stitch kind and placed object drawn, the symbols
// over the cells and the grid over the picture.
PdfPicture PdfChartPicture(c_Object& doc, float maxW, float maxH, Color back, int32_t c0, int32_t r0, int32_t cols,
                           int32_t rows, const std::string& progress) {
    PdfPicture pic;
    if (cols < 1 || rows < 1 || doc.FabricX < 1 || doc.FabricY < 1) return pic;
    const float dot = 1440.0f / float(kPdfChartDpi);
    const float down = float(rows) * float(doc.FabricX) / float(doc.FabricY);
    const int32_t cell = std::max(1, int32_t(std::floor(std::min(maxW / float(cols), maxH / down) / dot)));
    const int16_t window = doc.OwnerWindow > 0 && WindowIfUsed(doc.OwnerWindow) ? doc.OwnerWindow : int16_t(0);
    pic.Image = PatternToPagePicture(doc, window, cell, kPdfChartDpi, back, kPicSymbols, c0, r0, cols, rows, progress);
    pic.WidthTw = float(pic.Image.width()) * dot;
    pic.HeightTw = float(pic.Image.height()) * dot;
    return pic;
}

PdfPicture PdfSheetRender(PdfSheetState& s, float maxW, float maxH, uint8_t flags, int32_t c0, int32_t r0,
                          int32_t cols, int32_t rows) {
    const Color back(uint32_t(s.Colours[0]) & 0xFFFFFF);
    if (PdfSheet.PatternToPicture) return PdfSheet.PatternToPicture(*s.Doc, maxW, maxH, back, flags, c0, r0, cols, rows);
    // Every picture of the pattern comes from the view renderer: the cover
    // as the program's pattern picture, the chart pages at their resolution.
    if ((flags & 4) == 0 && c0 == 0 && r0 == 0 && cols == 0 && rows == 0)
        return PdfCoverPicture(*s.Doc, maxW, maxH, back, flags);
    return PdfChartPicture(*s.Doc, maxW, maxH, back, c0, r0, cols, rows, s.ProgressNow);
}

// ---- Page furniture --------------------------------------------------------

void PdfStartOfPage(PdfSheetState& s) {
    c_PDF& pdf = *s.Pdf;
    if (s.Style != 0) {
        pdf.SetColorFill(s.Colours[0]);
        pdf.Rectangle(kPdfInset, kPdfInset, s.WidthCm() - 2 * kPdfInset, s.HeightCm() - 2 * kPdfInset, 4, 0.5f);
        pdf.SetColorFill(s.Colours[1]);
    }
    pdf.DrawText(s.PageWidthTw * 0.5f / kPdfTwipsPerCm, 1.37f, "- " + std::to_string(pdf.GetPages()) + " -", "Fnt1",
                 10, 2, 0);
}

void PdfEndOfPage(PdfSheetState& s) {
    c_PDF& pdf = *s.Pdf;
    pdf.SetColorStroke(s.Colours[2]);
    pdf.Rectangle(kPdfInset, kPdfInset, s.WidthCm() - 2 * kPdfInset, s.HeightCm() - 2 * kPdfInset, 1, 0.5f);
    pdf.SetColorFill(s.Colours[1]);
    std::string line = PatAuthor;
    std::string c = CopyrightLine(PatCopyright);
    if (!c.empty()) line = PatAuthor + " - Copyright " + c;
    if (!line.empty()) pdf.DrawText(1.62f, s.PageHeightTw * 0.5f / kPdfTwipsPerCm, line, "Fnt1", 10, 2, 90);
    pdf.SetColorFill(s.Colours[3]);
    if (!PatWebsite.empty()) pdf.DrawText(s.WidthCm() - 1.42f, 2.54f, PatWebsite, "Fnt3", 10, 0, 90);
    if (!PatEmail.empty()) pdf.DrawText(s.WidthCm() - 1.42f, s.HeightCm() - 2.54f, PatEmail, "Fnt3", 10, 1, 90);
    pdf.SetColorFill(s.Colours[1]);
}

void PdfLegendLine(PdfSheetState& s) {
    s.KeyRowsLeft = int16_t(s.KeyRowsLeft - 1);
    ++s.LegendCount;
    s.Pdf->DrawText(s.WidthCm() / 2, s.HeightCm() / 2 - float(s.LegendCount) / 2, s.LegendLine, "Fnt3", 10, 2, 0);
}

void PdfNewPage(PdfSheetState& s) {
    s.Pdf->BeginPage();
    PdfStartOfPage(s);
}

void PdfClosePage(PdfSheetState& s) {
    PdfEndOfPage(s);
    s.Pdf->EndPage();
}

// ---- Pictures ----------------------------------------------------------------

// The symbol picture of pen p: a 450-twip white square with the symbol (or
// the pen number) in black.
PdfPicture PdfSymbolPicture(const PdfSheetState& s, int16_t pen, bool numbers) {
    const PalEnt& p = s.Doc->Pens[size_t(pen)];
    DrawSurface box;
    box.SetPixelSize(30, 30);
    box.SetBackColor(Color(0xFFFFFF));
    box.SetForeColor(Color(0));
    box.Cls();
    const int16_t code = numbers ? pen : p.Symbol;
    CellSymbolDraw(box, 15, 15, 420, 420, p.SymbolFont, code, Color(0), -1);
    const Color corner(uint32_t(s.Colours[0]) & 0xFFFFFF);
    for (float x : {0.0f, 435.0f})
        for (float y : {0.0f, 435.0f}) box.PSet(x, y, corner);
    return PdfPicture{box.Image().copy(), 450, 450};
}

// ---- The first page ----------------------------------------------------------

void PdfHeading(PdfSheetState& s) {
    c_PDF& pdf = *s.Pdf;
    c_Object& d = *s.Doc;
    const float w = s.PageWidthTw / kPdfTwipsPerCm, h = s.PageHeightTw / kPdfTwipsPerCm;
    pdf.DrawText(w / 2, h - kPdfInset - 1.0f, s.PatternTitle, "Fnt2", 16, 2, 0);
    std::string info;
    if (s.MachineKind) {
        info = LangText(0x5042, std::to_string(d.Width), std::to_string(d.Height), FormatDecimal(d.Width / 25.4, 1, false),
                        FormatDecimal(d.Height / 25.4, 1, false));
        if (EmbStitchCount != 0)
            info += "    " + LangText(0x5603, std::to_string(EmbStitchCount)) + "    " +
                    LangText(0x5604, std::to_string(EmbStitchMarked));
        else
            info += "    " + LangText(0x5603, std::to_string(EmbRunCount)) + "    " +
                    LangText(0x5604, std::to_string(EmbRunMarked));
    } else {
        const int16_t fx = std::max<int16_t>(1, d.FabricX), fy = std::max<int16_t>(1, d.FabricY);
        const std::string same = fx == fy ? "1" : "2";
        info = LangText(0x5041, std::to_string(d.Width), std::to_string(d.Height)) + " " +
               LangText(0x5045, FormatDecimal(float(d.Width) / float(fx), 1, false),
                        FormatDecimal(float(d.Height) / float(fy), 1, false),
                        FormatDecimal(2.54f * float(d.Width) / float(fx), 1, false),
                        FormatDecimal(2.54f * float(d.Height) / float(fy), 1, false)) +
               " - " + LangText(0x5044, std::to_string(fx), std::to_string(fy), same) + " " +
               LangText(0x5046, FormatDecimal(fx / 2.54, 1, false), FormatDecimal(fy / 2.54, 1, false), same);
    }
    pdf.DrawText(w / 2, h - kPdfInset - 1.5f, LangText(0x5040) + ": " + info, "Fnt1", 10, 2, 0);
    const float pw = s.Cover.WidthTw / kPdfTwipsPerCm, ph = s.Cover.HeightTw / kPdfTwipsPerCm;
    pdf.DrawImg("Img1", (w - pw) / 2, (h / 2 + ph) + 0.25f, pw, ph);
}

void PdfLegend(PdfSheetState& s) {
    c_Object& d = *s.Doc;
    std::vector<std::pair<std::string, std::string>> makers;
    for (int16_t i = 1; i <= d.PenCount; ++i) {
        const int16_t p = d.ColorPenFromPos(i);
        if (p < 1 || size_t(p) >= d.Pens.size()) continue;
        const PalEnt& pen = d.Pens[size_t(p)];
        for (int16_t t = 1; t <= 4; ++t) {
            if (pen.MakerCode[t].empty()) continue;
            s.KeyItems.push_back({p, t});
            const bool listed = std::any_of(makers.begin(), makers.end(),
                                            [&](const auto& m) { return m.first == pen.MakerCode[t]; });
            if (!listed && pen.MakerName[t] != pen.MakerCode[t]) makers.emplace_back(pen.MakerCode[t], pen.MakerName[t]);
        }
    }
    std::stable_sort(makers.begin(), makers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const float limit = s.WidthCm() - 2 * kPdfInset - 1.0f;
    s.LegendLine.clear();
    for (size_t k = 0; k < makers.size(); ++k) {
        const std::string item = makers[k].first + " = " + makers[k].second;
        if (k == 0) {
            s.LegendLine = item;
        } else if (s.Pdf->Length(s.LegendLine + ", " + item, "Fnt3", 10) <= limit) {
            s.LegendLine += ", " + item;
        } else {
            PdfLegendLine(s);
            s.LegendLine = item;
        }
    }
    if (!s.LegendLine.empty()) PdfLegendLine(s);
}

// Draws text at (x, y) cm in font at size points, no wider than width cm:
// a text too wide is drawn smaller, down to kPdfFitSmallest points, and one
// still too wide is cut and ends in an ellipsis.
constexpr float kPdfFitSmallest = 7.0f;

void PdfDrawFitted(c_PDF& pdf, float x, float y, const std::string& text, const std::string& font, float size,
                   float width) {
    float at = size;
    while (at > kPdfFitSmallest && pdf.Length(text, font, at) > width) at = std::max(kPdfFitSmallest, at - 0.5f);
    std::string shown = text;
    if (pdf.Length(shown, font, at) > width) {
        const std::string ellipsis = "\x85";
        while (!shown.empty() && pdf.Length(shown + ellipsis, font, at) > width) shown.pop_back();
        while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        shown += ellipsis;
    }
    pdf.DrawText(x, y, shown, font, at, 0, 0);
}

void PdfColourKey(PdfSheetState& s) {
    c_PDF& pdf = *s.Pdf;
    c_Object& d = *s.Doc;
    // Legend lines may use up every row of the first page: at least one row
    // per column stays, so the key always makes progress.
    if (s.KeyRowsLeft < 1) s.KeyRowsLeft = 1;
    float x0 = kPdfInset;
    float y0 = s.HeightCm() / 2 - float(s.LegendCount) / 2;
    int16_t r = 0;
    bool right = false;
    for (size_t k = 0; k < s.KeyItems.size(); ++k) {
        const auto [p, t] = s.KeyItems[k];
        const PalEnt& pen = d.Pens[size_t(p)];
        ++r;
        ++s.Result->KeyRows;
        const float b = y0 - float(r) * 0.5f;
        const bool bead = pen.Kind[1] == 1 && t == 1;
        auto swatches = [&](int32_t mode) {
            if (bead) {
                pdf.Rectangle(x0 + 0.5f, b - 0.05f, 0.7f, 0.4f, mode, 0.2f);
                pdf.Rectangle(x0 + 1.3f, b - 0.05f, 0.7f, 0.4f, mode, 0.2f);
            } else {
                pdf.Rectangle(x0 + (t > 1 ? 0.6f : 0.5f), b - 0.05f, s.MachineKind ? 2.0f : 1.5f, 0.4f, mode, 0.2f);
            }
        };
        pdf.SetColorFill(int32_t(pen.Colors[t].value & 0xFFFFFF));
        swatches(4);
        pdf.SetColorFill(s.Colours[1]);
        swatches(1);
        if (!s.MachineKind) {
            if (t == 1) {
                const float side = 225 / kPdfTwipsPerCm;
                pdf.DrawImg("Img" + std::to_string(p + 1), x0 + 2.25f, b + 0.35f, side, side);
                pdf.Rectangle(x0 + 2.25f, b - 0.05f, side, side, 1, 0.05f);
            } else {
                pdf.DrawText(x0 + 2.3f, b, "+", "Fnt1", 12, 0, 0);
            }
        }
        if (!bead) pdf.DrawText(x0 + 2.8f, b, std::to_string(pen.Strands[t]) + "x", "Fnt1", 10, 0, 0);
        // Each text within its column: the code before the number, the
        // number before the name, the name before the middle of the page,
        // where the right column's swatches begin (or the page's inset edge).
        const float nameEnd = right ? s.WidthCm() - kPdfInset : s.WidthCm() / 2;
        PdfDrawFitted(pdf, x0 + 3.3f, b, pen.MakerCode[t], "Fnt1", 10, 1.0f - kPdfKeyGap);
        PdfDrawFitted(pdf, x0 + 4.3f, b, pen.FlossNo[t], "Fnt1", 10, 1.5f - kPdfKeyGap);
        PdfDrawFitted(pdf, x0 + 5.8f, b, pen.FlossName[t], "Fnt1", 10, nameEnd - kPdfKeyGap - (x0 + 5.8f));
        if (r >= s.KeyRowsLeft) {
            if (!right) {
                x0 = s.WidthCm() / 2 - 0.5f;
                r = 0;
                right = true;
            } else {
                if (k + 1 < s.KeyItems.size()) {
                    PdfClosePage(s);
                    PdfNewPage(s);
                    s.KeyRowsLeft = s.Paper.KeyRowsNext;
                }
                x0 = kPdfInset;
                y0 = s.HeightCm() - 2.0f;
                r = 0;
                right = false;
            }
        }
    }
    PdfClosePage(s);
}

// ---- Charm list --------------------------------------------------------------

void PdfCharmList(PdfSheetState& s) {
    c_PDF& pdf = *s.Pdf;
    c_Object& d = *s.Doc;
    const bool onlyTexted = (s.Options & kPdfOptAllCharms) == 0;
    const auto count = d.ClassGetCharmValues(-4, 0, onlyTexted);
    s.CharmCount = int16_t(std::clamp<int32_t>(count.HasValue ? count.Number : 0, 0, 32767));
    if (s.CharmCount == 0) return;
    const Color back(uint32_t(s.Colours[0]) & 0xFFFFFF);
    std::vector<std::array<float, 2>> thumbs(size_t(s.CharmCount) + 1);
    std::vector<QImage> pictures;
    for (int16_t i = 1; i <= s.CharmCount; ++i) {
        const int16_t k = int16_t(d.ClassGetCharmValues(-5, i, true).Number);
        DrawObjectThumbnail(d, k, 750, back);
        PictureBox& box = WorkPicture(WorkPictureKind::MskTmp, 1);
        thumbs[size_t(i)] = {box.Width(), box.Height()};
        pictures.push_back(box.Image().copy());
    }
    PdfPicturesJob job = PdfSheetStart(s.Threads, std::move(pictures));
    int32_t picNo = d.PenCount + 2;
    for (PdfImageEncoded& picture : job.get()) pdf.LoadEncodedImage("Img" + std::to_string(picNo++), picture);
    const float h = s.PageHeightTw / kPdfTwipsPerCm;
    float top = 0;
    int16_t row = 0;
    picNo = d.PenCount + 2;
    for (int16_t i = 1; i <= s.CharmCount; ++i, ++picNo) {
        if (i == 1 || row == s.Paper.CharmsPerPage) {
            if (i > 1) PdfClosePage(s);
            PdfNewPage(s);
            pdf.DrawText(s.PageWidthTw * 0.5f / kPdfTwipsPerCm, h - kPdfInset - 1.0f, s.PatternTitle, "Fnt2", 16, 2, 0);
            top = h - kPdfInset - 1.5f;
            row = 0;
        }
        const float w = thumbs[size_t(i)][0], ht = thumbs[size_t(i)][1];
        pdf.DrawImg("Img" + std::to_string(picNo), kPdfInset + 0.7f - ((w - 750) / kPdfTwipsPerCm) / 2,
                    top - float(row) * 1.8f + ((ht - 750) / kPdfTwipsPerCm) / 2, w / kPdfTwipsPerCm,
                    ht / kPdfTwipsPerCm);
        std::vector<std::string> lines;
        const int16_t n = SplitList(d.ClassGetCharmValues(-6, i, true).Text, "\r\n", lines, true);
        for (int16_t l = 1; l <= std::min<int16_t>(n, 3); ++l) {
            if (l == 3 && n != 3) break;
            pdf.DrawText(kPdfInset + 2.5f, top - 1.8f * float(row) - 0.3f - 0.5f * float(l - 1), lines[size_t(l)],
                         "Fnt1", 10, 0, 0);
        }
        ++row;
    }
    PdfClosePage(s);
}

// ---- Chart pages ---------------------------------------------------------------

void PdfChartPages(PdfSheetState& s) {
    c_PDF& pdf = *s.Pdf;
    c_Object& d = *s.Doc;
    const float limitW = s.PageWidthTw - 3 * kPdfInset * kPdfTwipsPerCm;
    const float limitH = s.PageHeightTw - (3 * kPdfInset + 1) * kPdfTwipsPerCm;
    const int32_t across = std::max<int32_t>(1, int32_t(std::ceil(float(d.Width) * 240.0f / limitW)));
    const int32_t down = std::max<int32_t>(1, int32_t(std::ceil(float(d.Height) * 240.0f / limitH)));
    CfgDispGrdC = 3;
    CfgDispStyl = (s.Options & kPdfOptColoured) ? 0 : 3;
    int32_t picNo = d.PenCount + s.CharmCount + 2;
    const int32_t first = pdf.GetPages();
    int32_t pageNo = first;
    const int32_t wx = d.Width / across, wy = d.Height / down;
    const float h = s.PageHeightTw / kPdfTwipsPerCm;
    // The pages rendered and not yet written, oldest first: each page's
    // picture is made ready while the next pages are rendered, and the pages
    // are written in their order as their pictures are ready.
    struct PendingPage {
        PdfPicturesJob Picture;
        std::string Name;
        float WidthTw = 0, HeightTw = 0;
    };
    std::deque<PendingPage> pending;
    const auto writeOldest = [&] {
        PendingPage page = std::move(pending.front());
        pending.pop_front();
        std::vector<PdfImageEncoded> picture = page.Picture.get();
        pdf.LoadEncodedImage(page.Name, picture.at(0));
        PdfNewPage(s);
        pdf.DrawText(s.PageWidthTw * 0.5f / kPdfTwipsPerCm, h - kPdfInset - 1.0f, s.PatternTitle, "Fnt2", 16, 2, 0);
        pdf.DrawImg(page.Name, (s.PageWidthTw - page.WidthTw) * 0.5f / kPdfTwipsPerCm, h - kPdfInset - 1.5f,
                    page.WidthTw / kPdfTwipsPerCm, page.HeightTw / kPdfTwipsPerCm);
        PdfClosePage(s);
        ++s.Result->ChartPages;
    };
    for (int32_t r = 1; r <= down; ++r)
        for (int32_t c = 1; c <= across; ++c, ++picNo) {
            ++pageNo;
            // 64-bit, so that sheets of any length show a sound percentage.
            const int64_t percent = int64_t(pageNo) * 100 / (int64_t(across) * down + first);
            const std::string progress = LangText(0x3A14) + " " + std::to_string(percent) + "%";
            s.Result->Progress.push_back(progress);
            if (PdfSheet.Progress) PdfSheet.Progress(progress);
            else FloatMsgShow(2, progress, -1, -1);
            const int32_t c0 = (c - 1) * wx, r0 = (r - 1) * wy;
            const int32_t cols = c < across ? wx : d.Width - c0;
            const int32_t rows = r < down ? wy : d.Height - r0;
            s.ProgressNow = progress;
            PdfPicture pic = PdfSheetRender(s, limitW, limitH, 4, c0, r0, cols, rows);
            // The renderer told what it drew below the sheet's text: the
            // sheet's own text again.
            if (!PdfSheet.Progress) FloatMsgShow(2, progress, -1, 0);
            std::vector<QImage> picture;
            picture.push_back(std::move(pic.Image));
            pending.push_back({PdfSheetStart(s.Threads, std::move(picture)), "Img" + std::to_string(picNo),
                               pic.WidthTw, pic.HeightTw});
            while (int32_t(pending.size()) > s.Threads) writeOldest();
        }
    while (!pending.empty()) writeOldest();
}

} // namespace

bool PdfPictureIndexed(const QImage& image, std::string& pixels, std::string& palette, uint8_t& bits) {
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    // A small open table of the colours met; a run of pixels like the one
    // before it takes its index without a look-up, and a row like the row
    // above it takes that row's indexes.
    std::array<uint32_t, 1024> keys{};
    std::array<int16_t, 1024> places;
    places.fill(-1);
    std::vector<uint32_t> colours;
    colours.reserve(256);
    std::string index(size_t(w) * size_t(h), '\0');
    uint8_t* const indexes = reinterpret_cast<uint8_t*>(index.data());
    const QRgb* above = nullptr;
    const uint8_t* aboveTo = nullptr;
    for (int y = 0; y < h; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uint8_t* to = indexes + size_t(h - 1 - y) * size_t(w);
        if (above && std::memcmp(from, above, size_t(w) * sizeof(QRgb)) == 0) {
            std::memcpy(to, aboveTo, size_t(w));
            above = from;
            aboveTo = to;
            continue;
        }
        int x = 0;
        while (x < w) {
            const uint32_t c = from[x] & 0xFFFFFFu;
            size_t k = (c * 2654435761u) >> 22;
            while (places[k] >= 0 && keys[k] != c) k = (k + 1) & 1023;
            if (places[k] < 0) {
                if (colours.size() == 256) return false;
                keys[k] = c;
                places[k] = int16_t(colours.size());
                colours.push_back(c);
            }
            // The run of pixels of this colour.
            int e = x + 1;
#if defined(__SSE2__)
            const __m128i want = _mm_set1_epi32(int(c)), low = _mm_set1_epi32(0xFFFFFF);
            for (; e + 4 <= w; e += 4) {
                const __m128i v =
                    _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + e)), low);
                const int same = _mm_movemask_epi8(_mm_cmpeq_epi32(v, want));
                if (same != 0xFFFF) {
                    e += __builtin_ctz(unsigned(~same) & 0xFFFFu) / 4;
                    goto runEnd;
                }
            }
#endif
            while (e < w && (from[e] & 0xFFFFFFu) == c) ++e;
#if defined(__SSE2__)
        runEnd:
#endif
            std::memset(to + x, places[k], size_t(e - x));
            x = e;
        }
        above = from;
        aboveTo = to;
    }
    bits = colours.size() <= 16 ? 4 : 8;
    palette.assign(size_t(3) << bits, '\0');
    for (size_t i = 0; i < colours.size(); ++i) {
        palette[3 * i] = char(colours[i] >> 16);
        palette[3 * i + 1] = char(colours[i] >> 8);
        palette[3 * i + 2] = char(colours[i]);
    }
    if (bits == 8) {
        pixels = std::move(index);
        return true;
    }
    const size_t row = (size_t(w) + 1) / 2;
    pixels.assign(row * size_t(h), '\0');
    for (int y = 0; y < h; ++y) {
        const uint8_t* from = indexes + size_t(y) * size_t(w);
        char* to = pixels.data() + size_t(y) * row;
        for (int x = 0; x < w; ++x) to[x / 2] = char(uint8_t(to[x / 2]) | (x % 2 ? from[x] : from[x] << 4));
    }
    return true;
}

PdfPaperRow PdfPaperOf(int16_t paperIndex) {
    static const PdfPaperRow rows[4] = {
        {21.0f, 29.7f, 26, 51, 14}, {29.7f, 42.0f, 38, 75, 20}, {21.59f, 27.94f, 24, 47, 13}, {21.59f, 35.56f, 32, 63, 17}};
    if (paperIndex < 0 || paperIndex > 3) RaiseError(ErrInvalidArgument, "The paper size is 0 to 3");
    return rows[paperIndex];
}

std::array<int32_t, 4> PdfStyleColours(int16_t style) {
    static const int32_t table[9][3] = {
        {0xFFFFFF, 0x000000, 0x808080}, {0xC0C0C0, 0x000000, 0x808080}, {0x000000, 0xFFFFFF, 0xC0C0C0},
        {0xFFFFC0, 0x800000, 0xC08000}, {0xC0C0FF, 0x0000A0, 0x000080}, {0xC0FFC0, 0x005000, 0x008000},
        {0xC0FFFF, 0x004040, 0x008080}, {0xFFC0FF, 0x500050, 0x800080}, {0xFFC0C0, 0x500000, 0x800000}};
    std::array<int32_t, 4> c{0, 0, 0, 0xC00000};
    if (style >= 0 && style <= 8)
        for (int i = 0; i < 3; ++i) c[size_t(i)] = table[style][i];
    return c;
}

PdfSheetResult PdfSheetWrite(c_Object& doc, const std::string& windowFile, int16_t paperIndex, int16_t style,
                             int16_t options, std::string& fileName) {
    PdfSheetResult result;
    PdfSheetState s;
    s.Doc = &doc;
    s.Style = style;
    s.Options = options;
    s.Result = &result;
    s.Threads = PdfSheetThreadsFor(PdfSheetThreads);
    try {
        s.Paper = PdfPaperOf(paperIndex);
        s.PageWidthTw = s.Paper.WidthCm * kPdfTwipsPerCm;
        s.PageHeightTw = s.Paper.HeightCm * kPdfTwipsPerCm;
        s.KeyRowsLeft = s.Paper.KeyRowsFirst;
        s.Colours = PdfStyleColours(style);
        switch (doc.ClassIsTyp(-1)) {
        case 0: s.KindText = LangText(TextId(0x1F02)); break;
        case 1:
            s.KindText = LangText(doc.ClassIsTyp(1) ? TextId(0x2CA6) : TextId(0x1F07));
            s.MachineKind = true;
            break;
        case 2: s.KindText = LangText(TextId(0x1F05)); break;
        case 3: s.KindText = LangText(TextId(0x1F0C)); break;
        default: break;
        }
        s.PatternTitle = doc.ClassGetTitle(3);
        if (!windowFile.empty()) s.KindText += " (" + FilePart(1, windowFile) + ")";

        // The pictures are made before the document is opened.
        {
            PdfViewSettingsScope settings(nullptr);
            CfgDispGrdC = 0;
            CfgDispStyl = 0;
            CfgDspEmbJs = 0;
            CfgDspEmbSp = 0;
            CfgDspEmbCm = 0;
            const float extra = (2 * kPdfInset + 1) * kPdfTwipsPerCm;
            s.Cover = PdfSheetRender(s, s.PageWidthTw - extra, s.PageHeightTw / 2 - extra, s.MachineKind ? 2 : 0, 0,
                                     0, 0, 0);
        }
        PdfPicturesJob coverJob = PdfSheetStart(s.Threads, {s.Cover.Image});
        s.Cover.Image = QImage();
        // The symbol picture of pen p is entry p - 1.
        std::vector<QImage> symbols;
        if (!s.MachineKind) {
            PdfViewSettingsScope settings(nullptr);
            CfgDispStyl = 3;
            const bool numbers = PenNumbersShown();
            symbols.resize(size_t(std::max<int16_t>(doc.PenCount, 0)));
            for (int16_t i = 1; i <= doc.PenCount; ++i) {
                const int16_t p = doc.ColorPenFromPos(i);
                if (p >= 1 && p <= doc.PenCount) symbols[size_t(p) - 1] = PdfSymbolPicture(s, p, numbers).Image;
            }
        }
        PdfPicturesJob symbolsJob = PdfSheetStart(s.Threads, std::move(symbols));

        c_PDF pdf;
        s.Pdf = &pdf;
        pdf.SetTitle(PatTitle);
        pdf.SetAuthor(PatAuthor);
        pdf.SetSubject(s.KindText);
        pdf.SetKeyWords(PatKeywords);
        pdf.SetScaleMode(3);
        pdf.SetMargin(0);
        pdf.SetOrientation(0);
        pdf.SetPaperWidth(s.Paper.WidthCm);
        pdf.SetPaperHeight(s.Paper.HeightCm);
        pdf.InitPDFFile(fileName);
        if (!pdf.AccessOK()) {
            result.Error = pdf.LastError().empty() ? LangText(TextId(0x2C6B)) : pdf.LastError();
            return result;
        }
        pdf.LoadFont("Fnt1", "Arial", 0);
        pdf.LoadFont("Fnt2", "Arial", 1);
        pdf.LoadFont("Fnt3", "Arial", 2);
        pdf.LoadEncodedImage("Img1", coverJob.get().at(0));
        int32_t symbolNo = 2;
        for (PdfImageEncoded& picture : symbolsJob.get()) pdf.LoadEncodedImage("Img" + std::to_string(symbolNo++), picture);

        PdfNewPage(s);
        PdfHeading(s);
        PdfLegend(s);
        PdfColourKey(s);
        if (!s.MachineKind) {
            PdfCharmList(s);
            PdfViewSettingsScope settings(nullptr);
            PdfChartPages(s);
        }
        result.Pages = pdf.GetPages();
        result.CharmCount = s.CharmCount;
        result.LegendLines = s.LegendCount;
        pdf.ClosePDFFile();
        result.Ok = true;
    } catch (const RuntimeError& e) {
        result.Error = e.what();
    } catch (const std::exception& e) {
        result.Error = e.what();
    }
    return result;
}

bool PdfExport(int16_t& PaperIndex, int16_t& Style, int16_t& Options) {
    const WindowSlot* w = WindowIfUsed(CurrentWindow);
    c_Object* doc = w ? c_Object::ObjectAtSlot(w->ObjIndex) : nullptr;
    if (!doc) {
        TellMe(-3, ExportFileName);
        return false;
    }
    const PdfSheetResult r = PdfSheetWrite(*doc, w->FileName, PaperIndex, Style, Options, ExportFileName);
    if (!r.Ok) {
        TellMe(-100, ExportFileName + ": " + r.Error);
        return false;
    }
    if (Options & kPdfOptOpen) PdfShow(ExportFileName);
    return true;
}

void PdfShow(const std::string& path) {
    const bool opened = PdfOpenDocument
                            ? PdfOpenDocument(path)
                            : QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(path.c_str())));
    if (!opened) TellMe(-3, path);
}

} // namespace tme
