// The pattern object: statistics of a machine-embroidery or quilting design.
// The histogram of stitch (or run) lengths with its bar chart, and the
// colour-sequence table of the sequence panel.
#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/b_Text.h"
#include "core/b_ProgramState.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"

namespace tme {

namespace {

constexpr int32_t kEmbHistoFirstBins = 256;
// Bins a run chart shows at most.
constexpr int64_t kEmbHistoRunChartLast = 512;
// Bins kept in the array while counting. Machine stitches never go beyond
// (16-bit coordinates: at most 92 681); longer runs are counted apart and
// never shown, as a run chart ends at bin 512.
constexpr int64_t kEmbHistoDenseLast = 131071;
const Color kEmbHistoBarFill{0x8080FF};
const Color kEmbHistoBarEdge{0x000080};

int64_t EmbHistoLength(double dx, double dy) { return static_cast<int64_t>(std::floor(std::sqrt(dx * dx + dy * dy) + 0.5)); }

} // namespace

void c_Object::ClassGetEmbHisto(DrawSurface& surface, int16_t pen) const {
    std::vector<int32_t> bins(kEmbHistoFirstBins, 0);
    std::unordered_map<int64_t, int32_t> longBins;
    int64_t largest = 0;
    int32_t jumps = 0;
    auto measure = [&](int64_t bin) {
        if (bin > kEmbHistoDenseLast) {
            ++longBins[bin];
        } else {
            if (bin >= static_cast<int64_t>(bins.size())) bins.resize(static_cast<size_t>(bin) + 1, 0);
            ++bins[static_cast<size_t>(bin)];
        }
        largest = std::max(largest, bin);
    };
    int16_t barWidth = 0;
    if (EmbStitchCount != 0) {
        if (EmbStitchCount < 0 || static_cast<size_t>(EmbStitchCount) >= EmbStitches.size())
            RaiseError(ErrSubscript, "stitch count beyond the list");
        barWidth = 3;
        for (int32_t i = 1; i < EmbStitchCount; ++i) {
            const PointRecord& a = EmbStitches[static_cast<size_t>(i)];
            const PointRecord& b = EmbStitches[static_cast<size_t>(i) + 1];
            if (pen != 0 && b.Pen != pen) continue;
            if (b.Flag != 0) {
                ++jumps;
                continue;
            }
            measure(EmbHistoLength(double(b.X) - a.X, double(b.Y) - a.Y));
        }
    } else {
        if (EmbRunCount < 0 || (EmbRunCount > 0 && static_cast<size_t>(EmbRunCount) >= EmbRuns.size()))
            RaiseError(ErrSubscript, "run count beyond the list");
        barWidth = 1;
        for (int32_t i = 1; i < EmbRunCount; ++i) {
            const PathPoint& a = EmbRuns[static_cast<size_t>(i)];
            const PathPoint& b = EmbRuns[static_cast<size_t>(i) + 1];
            if (b.Kind != 0) {
                ++jumps;
                continue;
            }
            const double length = static_cast<double>(EmbHistoLength(double(b.X) - a.X, double(b.Y) - a.Y));
            measure(static_cast<int64_t>(RoundHalfEven(length / 10.0)));
        }
    }

    // The totals keep every bin, also those the chart leaves out.
    bins.resize(static_cast<size_t>(std::min(largest, kEmbHistoDenseLast)) + 1);
    int64_t weighted = 0, total = 0;
    int32_t highest = 0;
    for (size_t j = 0; j < bins.size(); ++j) {
        weighted += static_cast<int64_t>(j) * bins[j];
        total += bins[j];
        highest = std::max(highest, bins[j]);
    }
    for (const auto& [bin, n] : longBins) {
        weighted += bin * n;
        total += n;
        highest = std::max(highest, n);
    }
    const int32_t weighted32 = Narrow32(weighted);
    const int32_t total32 = Narrow32(total);
    // Nothing measured: no average, bars of no height.
    const float average = total32 != 0 ? static_cast<float>(weighted32) / static_cast<float>(total32) : 0.0f;
    const float scale = highest != 0 ? TwipsPerPixelY * 100.0f / static_cast<float>(highest) : 0.0f;
    if (EmbRunCount != 0 && largest > kEmbHistoRunChartLast) bins.resize(kEmbHistoRunChartLast + 1);
    size_t last = bins.size() - 1;
    while (last > 0 && bins[last] == 0) --last;
    bins.resize(last + 1);

    EmbHistogram = bins;
    EmbHistoStats = {weighted32, jumps, CLng(std::floor(average + 0.5f)), total32};

    const float w = barWidth * TwipsPerPixelX;
    surface.SetScaleMode(vbTwips);
    surface.SetSize((static_cast<float>(last) + 1.0f) * w + TwipsPerPixelX, TwipsPerPixelY * 100.0f);
    surface.ClearPicture();
    surface.SetBackColor(SkinColors[1]);
    surface.SetFillStyle(vbFSSolid);
    surface.SetFillColor(kEmbHistoBarFill);
    const float height = surface.Height();
    const float width = surface.Width();
    surface.Line(0.0f, height - TwipsPerPixelY, width, height - TwipsPerPixelY, kEmbHistoBarFill);
    for (size_t j = 0; j <= last; ++j) {
        const float x = static_cast<float>(j) * w;
        surface.Box(x, height, x + w, height - static_cast<float>(bins[j]) * scale, kEmbHistoBarEdge, false);
    }
    surface.SetFillStyle(vbFSTransparent);
    surface.PictureFromImage();
}

void c_Object::ClassSeqPopulate(std::vector<std::array<int32_t, 5>>& table, int16_t& lastPen) const {
    lastPen = 0;
    const int16_t pens = std::max<int16_t>(PenCount, 0);
    table.assign(static_cast<size_t>(pens) + 1, std::array<int32_t, 5>{});
    if (EmbStitchCount > 0) {
        if (static_cast<size_t>(EmbStitchCount) >= EmbStitches.size())
            RaiseError(ErrSubscript, "stitch count beyond the list");
        for (int32_t i = 1; i <= EmbStitchCount; ++i) {
            const PointRecord& s = EmbStitches[static_cast<size_t>(i)];
            const size_t k = s.Flag != 0 ? 1 : 0;
            ++table[0][k];
            ++table[0][k + 2];
            // A point of a pen outside the palette counts in the totals only.
            if (s.Pen < 1 || s.Pen > pens) continue;
            auto& row = table[static_cast<size_t>(s.Pen)];
            ++row[k];
            ++row[k + 2];
            if (row[4] == 0) row[4] = i;
        }
        // The highest pen with a stitch (a point reached without a jump).
        lastPen = pens;
        while (lastPen >= 1 && !EmbStitchPenUsed(EmbStitches, EmbStitchCount, lastPen)) --lastPen;
        for (int16_t q = 2; q <= lastPen; ++q) {
            table[static_cast<size_t>(q)][2] += table[static_cast<size_t>(q) - 1][2];
            table[static_cast<size_t>(q)][3] += table[static_cast<size_t>(q) - 1][3];
        }
    } else if (EmbRunCount > 0) {
        // A quilting design shows as one colour, also without a pen.
        if (table.size() < 2) table.resize(2, std::array<int32_t, 5>{});
        lastPen = 1;
        table[0][0] = table[0][2] = table[1][0] = table[1][2] = EmbRunCount;
        table[1][4] = 1;
    }
}

} // namespace tme
