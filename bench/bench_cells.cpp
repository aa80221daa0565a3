// The cell layer of a view: every cell of a 500 x 500 pattern with 300 pens
// drawn at a middle zoom (1.5 on fabric 14: 10-pixel cells, a 5000 x 5000
// view), in each display style.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "BenchSupport.h"

#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"
#include "render/b_CellStitches.h"
#include "render/b_CellSymbols.h"

namespace {

constexpr int kSide = 500;
constexpr int kPens = 300;
constexpr float kZoom = 150.0f;   // twips per cell: 10 pixels

// Fonts (the symbols) need the application object.
void EnsureApplication() { tmbench::EnsureApplication(); }

// A pattern of mostly full crosses with half and quarter stitches mixed in,
// its pens with distinct colours and symbols.
tme::c_Object& Pattern() {
    static std::unique_ptr<tme::c_Object> o;
    if (o) return *o;
    o = std::make_unique<tme::c_Object>();
    o->Width = kSide;
    o->Height = kSide;
    o->ObjectId = 1;
    o->Pens.resize(kPens + 1);
    o->PenCount = kPens;
    for (int p = 1; p <= kPens; ++p) {
        tme::PalEnt& pen = o->Pens[static_cast<size_t>(p)];
        const tme::Color c = tme::RGB(static_cast<uint8_t>(p * 37), static_cast<uint8_t>(p * 91),
                                      static_cast<uint8_t>(p * 53));
        for (int i = 0; i <= 4; ++i) pen.Colors[i] = c;
        pen.Colors[-1] = tme::Color(p % 2 ? 0xFFFFFF : 0);
        pen.Symbol = static_cast<int16_t>(33 + p % 200);
        pen.SymbolFont = "Arial";
    }
    o->CellGrid.Redim(kSide, kSide);
    uint32_t seed = 2024;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int y = 1; y <= kSide; ++y)
        for (int x = 1; x <= kSide; ++x) {
            // Regions of one pen, as a picture-made pattern has them.
            const int16_t pen = static_cast<int16_t>(1 + ((x / 7) * 31 + (y / 5) * 17 + next() % 3) % kPens);
            tme::CellRecord r{pen, pen, pen, pen, 0};
            const uint32_t kind = next() % 20;
            if (kind == 0) r = {pen, 0, 0, pen, 0};
            else if (kind == 1) r = {0, static_cast<int16_t>(1 + next() % kPens), pen, 0, 0};
            else if (kind == 2) r.Marks = 1;
            else if (kind == 3) continue;   // an empty cell
            o->CellGrid(x, y) = tme::CellRecordIntern(o->CellRecords, r);
        }
    return *o;
}

void BM_CellLayer(benchmark::State& state) {
    EnsureApplication();
    tme::TwipsPerPixelX = tme::TwipsPerPixelY = 15.0f;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    tme::FolderProgram = exe.parent_path().parent_path().string();   // the build folder holds GUI/
    tme::c_Object& o = Pattern();
    const int16_t savedStyle = tme::CfgDispStyl;
    tme::CfgDispStyl = static_cast<int16_t>(state.range(0));
    tme::CellLayerView view;
    view.PatternObject = 1;
    view.VisibleCols = kSide;
    view.VisibleRows = kSide;
    view.ShowSymbols = static_cast<int16_t>(state.range(1));
    tme::DrawSurface shown, work;
    shown.SetPixelSize(kSide * 10, kSide * 10);
    for (auto _ : state) {
        tme::SymbolFontStale = -1;
        tme::DrawSurface* w = &work;
        tme::DrawUnderItems(o, shown, w, kZoom, kZoom, -1, 0, 0, view, tme::RenderFlags{});
        benchmark::ClobberMemory();
    }
    state.counters["records"] = static_cast<double>(tme::CellLayerLastStats.TilesDrawn);
    state.counters["cells"] = static_cast<double>(tme::CellLayerLastStats.CellsPlaced);
    state.counters["sheetMB"] = static_cast<double>(tme::CellLayerLastStats.SheetPeakBytes) / 1048576.0;
    state.SetItemsProcessed(state.iterations() * tme::CellLayerLastStats.CellsPlaced);
    tme::CfgDispStyl = savedStyle;
}
// (style, symbols): 0 boxes, 1 and 2 the shaded looks, 3 black symbols, 4 textures.
BENCHMARK(BM_CellLayer)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({4, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
