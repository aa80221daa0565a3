// Printed charts compared with an independent model of the print-out
// (tests/tools/print_chart_model.py): which cells every chart page holds,
// where its grid's heavy lines and its ruler numbers stand, the key column's
// pen in each row, the rows of each key page and the pages' numbers. The
// pages are drawn as page pictures and looked at in chosen pixels, and
// printed by the PDF printer and read back with poppler's pdftotext.
//
// The patterns are chosen so that a fault cannot give the model's answer by
// chance: pages across differ from pages down, page blocks start off the
// tens, the palette order is not the pens' order, the fabric is neither
// black nor white, and there are more pens than a key page holds.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <map>
#include <regex>

#include "TestSupport.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "output/UI_Print.h"
#include "output/b_PrintJob.h"
#include "output/b_PrintText.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Printer.h"
#include "platform/Process.h"

using namespace tme;

namespace {

// The fabric: a light yellow, neither black nor white.
constexpr uint32_t kFabricBgr = 0x90E8F8;

QRgb QOf(uint32_t bgr) { return qRgb(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF)); }
int Luma(QRgb c) { return (qRed(c) * 30 + qGreen(c) * 59 + qBlue(c) * 11) / 100; }
int Distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Distinct colours for the pens: levels 30, 100, 170, 240 on each channel,
// leaving out those near the fabric and near white.
std::vector<uint32_t> PenColours(int n) {
    std::vector<uint32_t> out;
    const int levels[4] = {30, 100, 170, 240};
    for (int r : levels)
        for (int g : levels)
            for (int b : levels) {
                const QRgb c = qRgb(r, g, b);
                if (Distance(c, QOf(kFabricBgr)) < 70 || Distance(c, qRgb(255, 255, 255)) < 70) continue;
                if (int(out.size()) < n) out.push_back(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16);
            }
    return out;
}

// One print job and what the model makes of it.
struct Job {
    std::string name;
    int w = 0, h = 0;
    int across = 1, down = 1;
    int margin = 7;
    bool rulers = false;
    int keyLayout = 0;   // PrintPal
    int scale = 0;
    int pens = 12;
    int dpi = 150;
};

class PrintModel : public ::testing::Test {
protected:
    void SetUp() override {
        savedLang_ = {FolderLanguages, CfgLanguage};
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        CfgLanguage = "English";
        LangLoad();
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        kept_ = {PrintMrg, PrintRul, PrintPal, PrintScl, CfgDispGrdC, CfgDispStyl, PrintCover, PrintDuplex};
        CfgDispGrdC = 3;   // thin lines every cell, heavy ones every ten
        CfgDispStyl = 0;   // plain colour boxes
        PrintCover = 0;
        PrintDuplex = 0;
    }
    void TearDown() override {
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        PrintMrg = kept_[0];
        PrintRul = kept_[1];
        PrintPal = kept_[2];
        PrintScl = kept_[3];
        CfgDispGrdC = kept_[4];
        CfgDispStyl = kept_[5];
        PrintCover = kept_[6];
        PrintDuplex = kept_[7];
        FolderLanguages = savedLang_[0];
        CfgLanguage = savedLang_[1];
        LangLoad();
    }

    // The pen of cell (x, y) counted from 0, 0 for fabric: every third cell
    // of every third row is stitched, so that rows and columns of fabric
    // lie between.
    int PenAt(int x, int y) const {
        if (x % 3 != 0 || y % 3 != 0) return 0;
        return 1 + (x / 3 + 2 * (y / 3)) % pens_;
    }
    // The pen at palette position i (from 1): a permutation of the pens.
    int PenAtPosition(int i) const { return 1 + ((i - 1) * 7 + 3) % pens_; }

    // The pattern of a window, its pens, palette order and cells.
    int16_t Pattern(const Job& j) {
        pens_ = j.pens;
        PatWidth = int16_t(j.w);
        PatHeight = int16_t(j.h);
        PatternReset(true);
        PatFabricX = PatFabricY = 14;
        PatTitle = "Model chart";
        PenCount = int16_t(j.pens);
        colours_ = PenColours(j.pens);
        for (int k = -1; k <= 4; ++k) Pens[0].Colors[k] = Color(kFabricBgr);
        std::vector<CellRecord> records{CellRecord{}};
        for (int p = 1; p <= j.pens; ++p) {
            PalEnt& pen = Pens[size_t(p)];
            pen.MakerCode[1] = "DMC";
            pen.MakerName[1] = "DMC";
            pen.FlossNo[1] = std::to_string(100 + p);
            pen.FlossName[1] = "Thread";
            pen.Strands[1] = 2;
            for (int k = -1; k <= 4; ++k) pen.Colors[k] = Color(colours_[size_t(p - 1)]);
            records.push_back(CellRecord{int16_t(p), int16_t(p), int16_t(p), int16_t(p), 0});
        }
        CellRecords = records;
        for (int y = 0; y < j.h; ++y)
            for (int x = 0; x < j.w; ++x) CellGrid(x + 1, y + 1) = int16_t(PenAt(x, y));
        const int16_t slot = WindowSlotNew(1);
        CurrentWindow = slot;
        const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = doc;
        ObjectTable[doc].SizeW = PatWidth;
        ObjectTable[doc].SizeH = PatHeight;
        c_Object& o = *ObjectOfWindow(slot);
        o.SortIds.assign(size_t(j.pens) + 1, std::array<int16_t, 11>{});
        for (int i = 1; i <= j.pens; ++i) o.SortIds[size_t(i)].fill(int16_t(PenAtPosition(i)));
        return slot;
    }

    int32_t Options(const Job& j) const {
        return kPrintOptKey | kPrintOptCover | kPrintOptInfo | (j.scale << 7);
    }
    // Prints the job on the printer; 0 when printed.
    int16_t Print(const Job& j, int16_t slot) {
        PrintMrg = int16_t(j.margin);
        PrintRul = j.rulers ? -1 : 0;
        PrintPal = int16_t(j.keyLayout);
        PrintScl = int16_t(j.scale);
        PrintPageList = PrintPageListOf(1, j.across * j.down);
        return ChartPagesRenderOf(printer_, *ObjectOfWindow(slot), slot, int16_t(j.across), int16_t(j.down),
                                  Options(j), QImage());
    }

    // The model's answer for the job as printed (the key column's text width
    // is the printer's own measure, which the job kept).
    QJsonObject Model(const Job& j, float twipsPerPixel) {
        printer_.SetOrientation(1);
        QJsonObject in;
        in["width"] = j.w;
        in["height"] = j.h;
        in["across"] = j.across;
        in["down"] = j.down;
        in["paper_w"] = double(printer_.Width());
        in["paper_h"] = double(printer_.Height());
        in["twips_per_pixel"] = double(twipsPerPixel);
        in["margin_choice"] = j.margin;
        in["rulers"] = j.rulers;
        in["key"] = true;
        in["key_layout"] = j.keyLayout;
        in["key_text_width"] = double(PrintJobLast.KeyWidth > 0 ? PrintJobLast.KeyWidth - 720.0f : 0.0f);
        in["cover"] = true;
        in["info"] = true;
        in["scale"] = j.scale;
        QJsonArray pens;
        for (int i = 1; i <= j.pens; ++i) pens.append(PenAtPosition(i));
        in["pens"] = pens;
        std::string out;
        EXPECT_TRUE(tmtest::RunPython("print_chart_model.py",
                                      {QJsonDocument(in).toJson(QJsonDocument::Compact).toStdString()}, &out))
            << out;
        return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    }

    // The pen whose colour the pixel shows, 0 for the fabric, -1 for neither.
    int PenOfPixel(QRgb c) const {
        if (Distance(c, QOf(kFabricBgr)) <= 20) return 0;
        for (size_t p = 0; p < colours_.size(); ++p)
            if (Distance(c, QOf(colours_[p])) <= 20) return int(p) + 1;
        return -1;
    }

    // The centres of the runs of heavy-line pixels along a line of fabric.
    // The grid's pixels are darker than the fabric: the thin lines, which
    // every page has, and the heavy ones, darker still; with a single shade
    // of line there are no heavy lines.
    static std::vector<double> HeavyLines(const QImage& img, bool across, int at, int from, int to) {
        const int fabric = Luma(QOf(kFabricBgr));
        auto luma = [&](int k) { return Luma(across ? img.pixel(k, at) : img.pixel(at, k)); };
        int darkest = 255, lightest = 0;
        for (int k = from; k <= to; ++k)
            if (luma(k) < fabric - 8) {
                darkest = std::min(darkest, luma(k));
                lightest = std::max(lightest, luma(k));
            }
        std::vector<double> centres;
        if (lightest - darkest < 25) return centres;
        const int limit = (darkest + lightest) / 2;
        int start = -1;
        for (int k = from; k <= to + 1; ++k) {
            const bool dark = k <= to && luma(k) <= limit;
            if (dark && start < 0) start = k;
            if (!dark && start >= 0) {
                centres.push_back((start + k - 1) / 2.0);
                start = -1;
            }
        }
        return centres;
    }

    // Checks the page pictures of a job against the model.
    void CheckPictures(const Job& j, const QJsonObject& m) {
        SCOPED_TRACE(j.name);
        const auto& pages = printer_.PageImages();
        const QJsonArray labels = m["page_labels"].toArray();
        ASSERT_EQ(int(pages.size()), labels.size());
        const QJsonArray chart = m["chart_pages"].toArray();
        const double cpx = m["cell_px"].toArray()[0].toDouble(), cpy = m["cell_px"].toArray()[1].toDouble();
        EXPECT_EQ(PrintJobLast.CellTw[0] / TwipsPerPixelX, cpx);
        const QJsonArray pagePx = m["page_px"].toArray();
        for (int k = 0; k < chart.size(); ++k) {
            const QJsonObject p = chart[k].toObject();
            const QImage& img = pages[size_t(k) + 1];   // after the cover
            SCOPED_TRACE("chart page " + std::to_string(p["index"].toInt()));
            ASSERT_EQ(img.width(), pagePx[0].toInt());
            ASSERT_EQ(img.height(), pagePx[1].toInt());
            const int c0 = p["first_col"].toInt(), c1 = p["last_col"].toInt();
            const int r0 = p["first_row"].toInt(), r1 = p["last_row"].toInt();
            const double x0 = p["origin_px"].toArray()[0].toDouble(), y0 = p["origin_px"].toArray()[1].toDouble();
            const double x1 = p["end_px"].toArray()[0].toDouble(), y1 = p["end_px"].toArray()[1].toDouble();
            // Every cell of the page's block shows its own pen or the fabric.
            int wrong = 0;
            for (int y = r0; y <= r1; ++y)
                for (int x = c0; x <= c1; ++x) {
                    const QRgb c = img.pixel(int(x0 + (x - c0 + 0.5) * cpx), int(y0 + (y - r0 + 0.5) * cpy));
                    if (PenOfPixel(c) != PenAt(x, y)) ++wrong;
                }
            EXPECT_EQ(wrong, 0);
            // The fabric reaches the chart's edges and no further: along a
            // row of fabric and down a column of fabric.
            // The first row and column of fabric alone (index 1 of each three).
            const int fabricRow = int(y0 + ((4 - r0 % 3) % 3 + 0.5) * cpy);
            const int fabricCol = int(x0 + ((4 - c0 % 3) % 3 + 0.5) * cpx);
            int left = -1, right = -1, top = -1, bottom = -1;
            for (int x = 0; x < img.width(); ++x)
                if (PenOfPixel(img.pixel(x, fabricRow)) == 0) {
                    if (left < 0) left = x;
                    right = x;
                }
            for (int y = 0; y < img.height(); ++y)
                if (PenOfPixel(img.pixel(fabricCol, y)) == 0) {
                    if (top < 0) top = y;
                    bottom = y;
                }
            EXPECT_NEAR(left, x0, 3);
            EXPECT_NEAR(right, x1, 3);
            EXPECT_NEAR(top, y0, 3);
            EXPECT_NEAR(bottom, y1, 3);
            // The heavy lines inside the chart, every tenth cell of the pattern.
            auto inner = [&](const QJsonArray& a, double from, double to) {
                std::vector<double> v;
                for (const auto& e : a)
                    if (e.toDouble() > from + 3 && e.toDouble() < to - 3) v.push_back(e.toDouble());
                return v;
            };
            const std::vector<double> wantX = inner(p["thick_x_px"].toArray(), x0, x1);
            const std::vector<double> wantY = inner(p["thick_y_px"].toArray(), y0, y1);
            const std::vector<double> gotX = HeavyLines(img, true, fabricRow, int(x0) + 4, int(x1) - 4);
            const std::vector<double> gotY = HeavyLines(img, false, fabricCol, int(y0) + 4, int(y1) - 4);
            ASSERT_EQ(gotX.size(), wantX.size());
            ASSERT_EQ(gotY.size(), wantY.size());
            for (size_t i = 0; i < wantX.size(); ++i) EXPECT_NEAR(gotX[i], wantX[i], 2.0);
            for (size_t i = 0; i < wantY.size(); ++i) EXPECT_NEAR(gotY[i], wantY[i], 2.0);
            // The key column: each row's swatch in its pen's colour.
            const float tx = printer_.TwipsPerPixelX();
            for (const auto& e : p["key_column"].toArray()) {
                const QJsonObject row = e.toObject();
                const double textX = row["text_x"].toDouble(), rowTop = row["top"].toDouble();
                const QRgb c = img.pixel(int((textX - 360 + 180) / tx), int((rowTop + 120) / tx));
                EXPECT_EQ(PenOfPixel(c), row["pen"].toInt()) << "key row at " << rowTop;
            }
        }
        // The key pages: one box a row in the palette's order, no row more.
        const QJsonArray keyPages = m["key_pages"].toArray();
        const double margin = m["margin"].toDouble();
        const float tx = printer_.TwipsPerPixelX();
        for (int k = 0; k < keyPages.size(); ++k) {
            SCOPED_TRACE("key page " + std::to_string(k + 1));
            const QImage& img = pages[size_t(chart.size()) + 1 + size_t(k)];
            const QJsonArray rows = keyPages[k].toArray();
            for (int i = 0; i <= rows.size(); ++i) {
                const QRgb c = img.pixel(int((margin + 150) / tx), int((margin + 763 + i * 450 + 150) / tx));
                if (i < rows.size()) EXPECT_EQ(PenOfPixel(c), rows[i].toInt()) << "row " << i + 1;
                else EXPECT_EQ(c & 0xFFFFFF, 0xFFFFFFu) << "a row after the last";
            }
        }
    }

    PrinterObject printer_;
    tmtest::TempDir dir_;
    std::vector<uint32_t> colours_;
    int pens_ = 1;
    std::array<std::string, 2> savedLang_;
    std::array<int16_t, 8> kept_{};
};

// The words pdftotext finds on each page, with their boxes in points.
struct Word {
    std::string text;
    double x0, y0, x1, y1;
};
std::vector<std::vector<Word>> PdfWords(const std::string& path) {
    QProcess p;
    p.start("pdftotext", {"-bbox", QString::fromStdString(path), "-"});
    p.waitForFinished(60000);
    const std::string html = p.readAllStandardOutput().toStdString();
    std::vector<std::vector<Word>> pages;
    const std::regex token(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), token); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m[1].length() == 0) {
            pages.emplace_back();
        } else if (!pages.empty()) {
            pages.back().push_back({m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
        }
    }
    return pages;
}

bool Digits(const std::string& s) { return !s.empty() && std::all_of(s.begin(), s.end(), ::isdigit); }

} // namespace

// Page pictures of several charts: the cells of every page, the edges of the
// chart, its heavy grid lines, the key column and the key pages.
TEST_F(PrintModel, PagePicturesHoldTheCellsLinesAndKeyRowsTheModelGives) {
    std::vector<Job> jobs;
    // Three pages across and two down: blocks of 23, 23 and 24 columns and
    // 25 rows, starting off the tens (the last ones ending on them); a margin
    // of 0.75 inch, rulers, the key column and key pages of 40 pens (more
    // than a key page holds).
    jobs.push_back({"3 x 2 pages", 70, 50, 3, 2, 5, true, 2, 0, 40, 150});
    // One page across and three down, the chart's height the limit (after
    // the header and footer), a margin of 0.39 inch, key pages only.
    jobs.push_back({"1 x 3 pages", 24, 131, 1, 3, 2, true, 0, 0, 30, 100});
    for (Job& j : jobs) {
        const int16_t slot = Pattern(j);
        printer_.UsePageImages(j.dpi);
        ASSERT_EQ(Print(j, slot), 0) << j.name;
        const QJsonObject m = Model(j, printer_.TwipsPerPixelX());
        ASSERT_FALSE(m.isEmpty());
        if (j.name == "3 x 2 pages") {
            for (size_t i = 0; i < printer_.PageImages().size(); ++i)
                printer_.PageImages()[i].save(QString::fromStdString(std::string(tmtest::ShotsDir()) +
                                                                     "/print-model-" + std::to_string(i + 1) + ".png"));
        }
        CheckPictures(j, m);
        ObjectTableReset();
        WindowTableReset();
    }
}

// At a fixed scale a pattern one cell wider than the page holds at that
// scale gets smaller cells; the pattern that just fits keeps the scale's.
TEST_F(PrintModel, OneCellMoreThanFitsShrinksTheCells) {
    // A probe as wide as the patterns below (landscape, as they print).
    Job fits{"probe", 120, 12, 1, 1, 7, false, 0, 6, 8, 150};
    const int16_t first = Pattern(fits);
    printer_.UsePageImages(fits.dpi);
    ASSERT_EQ(Print(fits, first), 0);
    const QJsonObject probe = Model(fits, printer_.TwipsPerPixelX());
    // 100 % on 14 count at 150 dots to the inch: 10.7 dots a cell, 10 whole.
    const int holds = probe["chart_area_px"].toArray()[0].toInt() / 10;
    ASSERT_GT(holds, 120);
    ASSERT_EQ(probe["orientation"].toInt(), 2);
    ObjectTableReset();
    WindowTableReset();
    for (const int w : {holds, holds + 1}) {
        Job j{w == holds ? "just fits" : "one cell more", w, 12, 1, 1, 7, false, 0, 6, 8, 150};
        const int16_t slot = Pattern(j);
        ASSERT_EQ(Print(j, slot), 0);
        const QJsonObject m = Model(j, printer_.TwipsPerPixelX());
        EXPECT_EQ(m["cell_px"].toArray()[0].toDouble(), w == holds ? 10.0 : 9.0);
        CheckPictures(j, m);
        ObjectTableReset();
        WindowTableReset();
    }
}

// The same kind of chart through the PDF printer, read back as text: the
// pages' numbers, the ruler numbers at their grid lines and the key column's
// threads in the palette's order.
TEST_F(PrintModel, PdfPrinterTextStandsWhereTheModelPutsIt) {
    if (FindProgram("pdftotext").empty()) GTEST_SKIP() << "poppler-utils is not installed";
    // A key of 12 pens, far shorter than the chart: centred on it.
    const Job j{"pdf 3 x 2", 70, 50, 3, 2, 5, true, 2, 0, 12, 0};
    const int16_t slot = Pattern(j);
    printer_.Select(kPdfPrinterName);
    const std::string path = dir_.file("model.pdf");
    printer_.SetOutputFile(path);
    ASSERT_EQ(Print(j, slot), 0);
    const QJsonObject m = Model(j, printer_.TwipsPerPixelX());
    const std::vector<std::vector<Word>> pages = PdfWords(path);
    const QJsonArray labels = m["page_labels"].toArray();
    ASSERT_EQ(int(pages.size()), labels.size());
    // Every page's footer: "Page" and its number.
    for (int k = 0; k < labels.size(); ++k) {
        std::string number;
        for (size_t i = 0; i + 1 < pages[size_t(k)].size(); ++i)
            if (pages[size_t(k)][i].text == "Page") number = pages[size_t(k)][i + 1].text;
        EXPECT_EQ(number, std::to_string(labels[k].toInt())) << "page " << k + 1;
    }
    const QJsonArray chart = m["chart_pages"].toArray();
    for (int k = 0; k < chart.size(); ++k) {
        const QJsonObject p = chart[k].toObject();
        const std::vector<Word>& words = pages[size_t(k) + 1];
        SCOPED_TRACE("chart page " + std::to_string(p["index"].toInt()));
        // Column numbers in the band above the chart.
        const double bandTop = p["ruler_col_band_top"].toDouble() / 20, bandBottom = bandTop + 16;
        std::map<int, Word> cols;
        for (const Word& w : words)
            if (Digits(w.text) && (w.y0 + w.y1) / 2 > bandTop && (w.y0 + w.y1) / 2 < bandBottom)
                cols.emplace(std::stoi(w.text), w);
        const QJsonArray wantCols = p["ruler_cols"].toArray();
        EXPECT_EQ(int(cols.size()), wantCols.size());
        for (const auto& e : wantCols) {
            const QJsonObject r = e.toObject();
            const auto found = cols.find(r["n"].toInt());
            ASSERT_NE(found, cols.end()) << "column number " << r["n"].toInt();
            const Word& w = found->second;
            const double x = r["x"].toDouble() / 20;
            const std::string align = r["align"].toString().toStdString();
            const double at = align == "left" ? w.x0 : align == "right" ? w.x1 : (w.x0 + w.x1) / 2;
            EXPECT_NEAR(at, x, 1.5) << "column number " << r["n"].toInt() << " " << align;
        }
        // Row numbers in the band left of the chart.
        const double centre = p["ruler_row_centre_x"].toDouble() / 20;
        std::map<int, Word> rows;
        for (const Word& w : words)
            if (Digits(w.text) && std::abs((w.x0 + w.x1) / 2 - centre) < 4 && (w.y0 + w.y1) / 2 > bandBottom)
                rows.emplace(std::stoi(w.text), w);
        const QJsonArray wantRows = p["ruler_rows"].toArray();
        EXPECT_EQ(int(rows.size()), wantRows.size());
        for (const auto& e : wantRows) {
            const QJsonObject r = e.toObject();
            const auto found = rows.find(r["n"].toInt());
            ASSERT_NE(found, rows.end()) << "row number " << r["n"].toInt();
            const Word& w = found->second;
            const double y = r["y"].toDouble() / 20;
            const std::string align = r["align"].toString().toStdString();
            const double at = align == "top" ? w.y0 : align == "bottom" ? w.y1 : (w.y0 + w.y1) / 2;
            EXPECT_NEAR(at, y, 2.5) << "row number " << r["n"].toInt() << " " << align;
        }
        // The key column: "DMC" and the floss number of each row's pen.
        const QJsonArray key = p["key_column"].toArray();
        ASSERT_FALSE(key.isEmpty());
        const double textX = key[0].toObject()["text_x"].toDouble() / 20;
        std::vector<std::pair<double, std::string>> lines;
        for (size_t i = 0; i + 1 < words.size(); ++i)
            if (words[i].text == "DMC" && std::abs(words[i].x0 - textX) < 1.5)
                lines.emplace_back(words[i].y0, words[i + 1].text);
        std::sort(lines.begin(), lines.end());
        ASSERT_EQ(int(lines.size()), key.size());
        for (int i = 0; i < key.size(); ++i) {
            const QJsonObject row = key[i].toObject();
            EXPECT_EQ(lines[size_t(i)].second, std::to_string(100 + row["pen"].toInt())) << "key row " << i + 1;
            EXPECT_NEAR(lines[size_t(i)].first, (row["top"].toDouble() + 30) / 20, 2.5) << "key row " << i + 1;
        }
    }
}

// The print dialog's page map works out the paper's turn and the room left
// for the chart by itself, from the same settings the print job reads: for
// charts of either turn, with and without rulers and the key column, the
// map's sheets lie when the model's pages do, its usable area is the model's
// chart area, and the pages across and down it picks for a fixed scale print
// the chart at that scale's cell.
TEST_F(PrintModel, ThePageMapAgreesWithThePrintedPages) {
    LangLoad();
    struct Case {
        Job job;
        bool fixedScale;
    };
    const std::vector<Case> cases = {
        {{"3 x 2 upright, rulers, key column", 70, 50, 3, 2, 5, true, 2, 0, 12, 100}, false},
        {{"1 x 3 lying, key pages only", 240, 131, 1, 3, 2, true, 0, 0, 6, 100}, false},
        {{"2 x 1 upright, no rulers, key column only", 60, 90, 2, 1, 3, false, 1, 0, 6, 100}, false},
        {{"100 % of 300 x 170", 300, 170, 1, 1, 7, true, 2, 6, 6, 100}, true},
        {{"75 % of 130 x 260", 130, 260, 1, 1, 4, false, 0, 5, 6, 100}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job.name);
        Job j = c.job;
        const int16_t slot = Pattern(j);
        printer_.UsePageImages(j.dpi);
        printer_.SetOrientation(1);
        PrintMrg = int16_t(j.margin);
        PrintRul = j.rulers ? -1 : 0;
        PrintPal = int16_t(j.keyLayout);
        PrintScl = int16_t(j.scale);
        // What the dialog hands the map: the key's text width when the
        // key column has a layout, the chosen pages, the margin.
        PageMapInput in;
        in.Width = j.w;
        in.Height = j.h;
        in.PaperW = printer_.Width();
        in.PaperH = printer_.Height();
        if (PrintPal != 0) {
            printer_.SetFontName("Arial");
            printer_.SetFontSize(8);
            printer_.SetFontBold(false);
            in.KeyText = printer_.TextWidth("XXX XXXXX");
        }
        in.Rulers = j.rulers;
        in.Scale = int16_t(j.scale);
        in.Across = j.across;
        in.Down = j.down;
        in.MaxAcross = in.MaxDown = 99;
        in.Margin = PrintMarginSize();
        const PageMapResult map = PageMapCompute(in);
        if (c.fixedScale) {
            j.across = map.Across;
            j.down = map.Down;
            ASSERT_GT(j.across * j.down, 1) << "the scale needs more than one page";
        } else {
            ASSERT_EQ(map.Across, j.across);
            ASSERT_EQ(map.Down, j.down);
        }
        ASSERT_EQ(Print(j, slot), 0);
        const QJsonObject m = Model(j, printer_.TwipsPerPixelX());
        ASSERT_FALSE(m.isEmpty());
        EXPECT_EQ(map.Landscape, m["orientation"].toInt() == 2);
        const float px = printer_.TwipsPerPixelX();
        EXPECT_NEAR(map.UsableW / px, m["chart_area_px"].toArray()[0].toDouble(), 0.5);
        EXPECT_NEAR(map.UsableH / px, m["chart_area_px"].toArray()[1].toDouble(), 0.5);
        if (c.fixedScale) {
            // The scale's own cell, in whole printer pixels, on every page.
            const double scaled = std::floor(1440.0 * PrintScaleFactor(int16_t(j.scale)) / 14 / px);
            EXPECT_EQ(m["cell_px"].toArray()[0].toDouble(), scaled);
            EXPECT_EQ(PrintJobLast.CellTw[0] / TwipsPerPixelX, scaled);
        }
        CheckPictures(j, m);
        ObjectTableReset();
        WindowTableReset();
    }
}
