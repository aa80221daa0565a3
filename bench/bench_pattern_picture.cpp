// The pattern drawn into a picture: a 500 x 500 pattern of 300 pens into the
// 4500-twip picture of the printed charts (flags 35) and into the 1125-twip
// browser thumbnail; and each 3-D view of a 300 x 300 pattern at the medium
// quality.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "core/c_Config.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"
#include "render/b_PatternPicture.h"
#include "render/b_View3D.h"

namespace {

using namespace tme;

// A live pattern of w x h cells in blocks of pens, held by window 1.
void PictureWindow(int16_t w, int16_t h, int16_t pens) {
    tmbench::EnsureApplication();
    ObjectTableReset();
    WindowTableReset();
    PatternReset(false);
    PatWidth = w;
    PatHeight = h;
    PatternReset(true);
    PenCount = pens;
    std::vector<CellRecord> records{CellRecord{}};
    for (int16_t p = 1; p <= pens; ++p) {
        PalEnt& pen = Pens[static_cast<size_t>(p)];
        const uint32_t rgb = uint32_t((p * 67) % 256) | uint32_t((p * 151) % 256) << 8 | uint32_t((p * 29 + 80) % 256) << 16;
        for (int i = -1; i <= 4; ++i) pen.Colors[i] = Color(rgb);
        pen.MakerCode[1] = "DMC";
        pen.FlossNo[1] = std::to_string(100 + p);
        pen.Strands[1] = 2;
        pen.Symbol = static_cast<int16_t>(33 + p % 90);
        records.push_back(CellRecord{p, p, p, p, 0});
    }
    CellRecords = std::move(records);
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) CellGrid(x, y) = static_cast<int16_t>(1 + ((x - 1) / 7 + ((y - 1) / 5) * 3) % pens);
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    WindowTable[slot].ObjIndex = doc;
    ObjectTable[doc].SizeW = w;
    ObjectTable[doc].SizeH = h;
}

void BM_PatternToPictureChart500(benchmark::State& state) {
    PictureWindow(500, 500, 300);
    for (auto _ : state) {
        float h = 4500.0f;
        PatternToPicture("", 4500.0f, h, Color(0xFFFFFF), static_cast<int16_t>(state.range(0)), 0, -1, 0, 0, 0, 0);
        benchmark::DoNotOptimize(AnyObjDsp(0).Image().constBits());
    }
    ObjectTableReset();
    WindowTableReset();
}
BENCHMARK(BM_PatternToPictureChart500)->Arg(35)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_View3D300(benchmark::State& state) {
    PictureWindow(300, 300, 120);
    const int16_t saved = CfgQualty3D;
    CfgQualty3D = 1;
    PictureBox target;
    for (auto _ : state) {
        View3DDraw(target, static_cast<int16_t>(state.range(0)), true, 5, 1, true);
        benchmark::DoNotOptimize(target.Image().constBits());
    }
    CfgQualty3D = saved;
    ObjectTableReset();
    WindowTableReset();
}
BENCHMARK(BM_View3D300)->DenseRange(1, 6)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
