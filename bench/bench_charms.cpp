// A full-HD view (1920 x 1080 pixels, 10-pixel cells) of a 500 x 500
// pattern redrawn whole, without charms (Arg 0) and with 200 charms placed
// on the pattern, drawn by the redraw as it draws its placements, before it
// shows the finished view (Arg 1: the charms' pictures read from their file
// on each drawing; Arg 2: "Bufferize charm pictures" on, so their pictures
// stay in the records of the object table; Arg 3: as Arg 1, without the
// composed layer of the charms' pieces): figures with pens and flood
// fills, text boxes with inline codes, number labels and picture charms
// (colour styles, clipping, canvas texture, transparency and shadow). Both
// cases do the same redraw otherwise. The finished charm tiles are kept
// between drawings: the first drawing of the view is reported on its own
// (firstMs), the benchmark's time is a later drawing.
#include <algorithm>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include "BenchSupport.h"

#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"
#include "render/b_CellStitches.h"
#include "render/b_CharmKeep.h"
#include "render/b_CharmLayer.h"
#include "render/b_CharmTiles.h"
#include "render/b_Overlay.h"
#include "render/b_Redraw.h"

namespace {

constexpr int kCharmSide = 500;
constexpr int kCharmPens = 60;
constexpr float kCharmZoom = 150.0f;
constexpr int kCharmViewW = 1920;
constexpr int kCharmViewH = 1080;
constexpr int kCharmOrigin = 150;
constexpr int kCharmCount = 200;
// The charms take the object slots 1..kCharmCount; the pattern the next.
constexpr int16_t kCharmPatternSlot = kCharmCount + 1;

uint32_t CharmBenchRandom(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

tme::c_Object& CharmBenchPattern() {
    static std::unique_ptr<tme::c_Object> o;
    if (o) return *o;
    o = std::make_unique<tme::c_Object>();
    o->Width = kCharmSide;
    o->Height = kCharmSide;
    o->ObjectId = kCharmPatternSlot;
    o->Pens.resize(kCharmPens + 1);
    o->PenCount = kCharmPens;
    for (int p = 1; p <= kCharmPens; ++p) {
        tme::PalEnt& pen = o->Pens[static_cast<size_t>(p)];
        const tme::Color c = tme::RGB(static_cast<uint8_t>(p * 37), static_cast<uint8_t>(p * 91),
                                      static_cast<uint8_t>(p * 53));
        for (int i = 0; i <= 4; ++i) pen.Colors[i] = c;
        pen.Symbol = static_cast<int16_t>(65 + p % 26);
        pen.SymbolFont = "Arial";
    }
    o->CellGrid.Redim(kCharmSide, kCharmSide);
    uint32_t seed = 7;
    for (int y = 1; y <= kCharmSide; ++y)
        for (int x = 1; x <= kCharmSide; ++x) {
            const int16_t pen = static_cast<int16_t>(1 + ((x / 9) * 7 + (y / 6) * 5 + CharmBenchRandom(seed) % 2) %
                                                             kCharmPens);
            o->CellGrid(x, y) = tme::CellRecordIntern(o->CellRecords, tme::CellRecord{pen, pen, pen, pen, 0});
        }
    return *o;
}

tme::CharmElement CharmBenchElement(uint8_t kind, float a, float b, float c, float d, uint8_t colour,
                                    uint8_t flags = 1) {
    tme::CharmElement e{};
    e.Kind = kind;
    e.X1 = a;
    e.Y1 = b;
    e.X2 = c;
    e.Y2 = d;
    e.ColorIndex = colour;
    e.Flags = flags;
    return e;
}

// Charm i of four kinds: figures, text, labels, picture.
std::shared_ptr<tme::c_Object> CharmBenchCharm(int i, const std::string& picture) {
    auto c = std::make_shared<tme::c_Object>();
    c->Width = 8;
    c->Height = 8;
    c->FabricX = 14;
    for (int k = 1; k < 16; ++k) c->CharmColors[static_cast<size_t>(k)] = static_cast<int32_t>(0x102030 * k + i);
    c->CharmColors[4] = -4;
    std::vector<tme::CharmElement> list;
    switch (i % 4) {
    case 0:
        list = {CharmBenchElement(3, 0, 0, 3.5f, 3.5f, 4), CharmBenchElement(1, 0, 0, 2.5f, 0, 1),
                CharmBenchElement(7, 2, 0, 0, 0, 0), CharmBenchElement(2, 0, 0, 3, 0, 2),
                CharmBenchElement(5, -3, -3, 3, 3, 3), CharmBenchElement(9, 0, 0, 3, 1.5f, 5),
                CharmBenchElement(10, 0, 2, 1.5f, 1, 6), CharmBenchElement(2, 0, -2, 1, 0, 7),
                CharmBenchElement(6, 0, -2, 0, 0, 7)};
        break;
    case 1:
        c->CharmText = "Charm /b text /b with /u codes /u\r\nand a second line";
        list = {CharmBenchElement(3, 0, 0, 4, 4, 2), CharmBenchElement(11, 0, 0, 3.8f, 3.8f, 1)};
        break;
    case 2:
        list = {CharmBenchElement(1, 0, 0, 3.8f, 0, 3), CharmBenchElement(51 + i % 10, 0, 0, 2, 2, 1)};
        break;
    default: {
        c->CharmFile = picture;
        tme::CharmElement p = CharmBenchElement(13, 0, 0, 4, 4, 1);
        p.Flags = static_cast<uint8_t>(1 | ((i / 4 % 3 == 0 ? 2 : 0) << 4));   // some in sepia
        p.Style = static_cast<uint8_t>((i / 4 % 3) << 3);                     // rectangle, rounded, ellipse
        p.PicBits = static_cast<uint8_t>((i % 8 == 3 ? 1 << 6 : 0));         // some with a shadow
        list = {p};
        break;
    }
    }
    c->CharmElements = {tme::CharmElement{}};
    for (const tme::CharmElement& e : list) c->CharmElements.push_back(e);
    c->CharmElementCount = static_cast<int16_t>(list.size());
    return c;
}

void BM_CharmView(benchmark::State& state) {
    tmbench::EnsureApplication();
    tmbench::BenchTempFolder temp("tm_bench_charms");
    tme::TwipsPerPixelX = tme::TwipsPerPixelY = 15.0f;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    tme::FolderProgram = exe.parent_path().parent_path().string();
    const std::string savedCharms = tme::FolderCharms;
    tme::FolderCharms = tme::FolderTemp;
    QImage photo(240, 180, QImage::Format_RGB32);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 240; ++x) photo.setPixel(x, y, qRgb(x, y, (x + y) / 2));
    const std::string picture = tme::FolderCharms + "/bench_photo.png";
    photo.save(QString::fromStdString(picture));
    {
        // A picture of the charm library, not one changed a moment ago.
        QFile f(QString::fromStdString(picture));
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }

    tme::c_Object& o = CharmBenchPattern();
    // The placed charms, spread over the view: column and row of each.
    std::vector<std::shared_ptr<tme::c_Object>> charms;
    std::vector<std::pair<int16_t, int16_t>> at;
    uint32_t seed = 99;
    for (int i = 0; i < kCharmCount; ++i) {
        charms.push_back(CharmBenchCharm(i, picture));
        charms.back()->OwnerWindow = 1;
        charms.back()->ObjectId = static_cast<int16_t>(i + 1);
        at.emplace_back(static_cast<int16_t>(kCharmOrigin + 1 + CharmBenchRandom(seed) % 184),
                        static_cast<int16_t>(kCharmOrigin + 1 + CharmBenchRandom(seed) % 100));
    }
    const bool withCharms = state.range(0) != 0;
    const bool kept = state.range(0) == 2;
    // Arg 3: as Arg 1, the pieces laid one by one at every drawing (no
    // composed layer), the path before it as a check of its gain.
    const bool composedOff = state.range(0) == 3;
    tme::CharmComposedOn = !composedOff;

    tme::WindowTableReset();
    tme::WindowSlot& w = tme::WindowTable[1];
    w.InUse = -1;
    w.ObjIndex = kCharmPatternSlot;
    w.ViewFirst = {kCharmOrigin, kCharmOrigin};
    w.ViewCount = {kCharmViewW / 10, kCharmViewH / 10};
    auto view = std::make_unique<tme::PictureBox>();
    auto work = std::make_unique<tme::PictureBox>();
    view->SetPixelSize(kCharmViewW, kCharmViewH);
    o.OwnerWindow = 1;
    o.ZoomX[0] = o.ZoomY[0] = kCharmZoom;
    o.ViewPicture[0] = view.get();
    o.DisplayPicture[0] = work.get();
    o.CharmPlacements.assign(1, tme::CharmPlace{});
    if (withCharms)
        for (int i = 0; i < kCharmCount; ++i) {
            const tme::c_Object& c = *charms[static_cast<size_t>(i)];
            o.CharmPlacements.push_back(tme::CharmPlace{static_cast<int16_t>(i + 1), at[static_cast<size_t>(i)].first,
                                                        at[static_cast<size_t>(i)].second, c.Width, c.Height, 0});
        }
    o.CharmPlaceCount = static_cast<int32_t>(o.CharmPlacements.size()) - 1;

    const int16_t savedBufferiz = tme::CfgBufferiz;
    // The object table as the redraw reads it: the charms as charm objects
    // (kind 1) of the top layer at their places, and the pattern. Kept: the
    // charms made by the table, whose records keep their pictures.
    tme::ObjectTableReset();
    if (kept) {
        tme::PatternReset(false);
        for (auto& c : charms) {
            const int16_t slot = tme::ObjectCreate(0, "Charm", -1, 0, 0, 0, 0, 0, 0);
            tme::ObjectTable[slot].Obj = c;
            if (slot != c->ObjectId) state.SkipWithError("the object table gave the charms other slots");
        }
    }
    tmbench::ObjectInTable(kCharmPatternSlot, o);
    for (int16_t slot = 1; slot <= kCharmCount; ++slot) {
        tme::ObjectSlot& s = tme::ObjectTable[slot];
        const std::shared_ptr<tme::c_Object>& c = charms[static_cast<size_t>(slot - 1)];
        s.Obj = c;
        s.InUse = -1;
        s.PosX = at[static_cast<size_t>(slot - 1)].first;
        s.PosY = at[static_cast<size_t>(slot - 1)].second;
        s.SizeW = c->Width;
        s.SizeH = c->Height;
        s.FloatKind = 1;
        s.Layer = 0;
    }
    tme::CharmBufferizeSet(kept);
    tme::CharmTiles().Clear();
    const auto drawView = [&] { tme::Redraw(o, 0, 0); };
    try {
        // The first drawing draws every charm from its elements (and keeps
        // the finished tiles): timed on its own; the benchmark's time is a
        // drawing after it, as every later redraw of the view is.
        QElapsedTimer first;
        first.start();
        drawView();
        state.counters["firstMs"] = static_cast<double>(first.nsecsElapsed()) / 1e6;
        if (withCharms) {
            // The next drawing lays the charms' pieces one by one; the ones
            // after it compose a share of their layer each (and lay the
            // pieces), as the redraws of an unchanged view do from the
            // second on: the first of them (composingMs), the longest
            // (composingMaxMs) and how many there were until the layer was
            // whole.
            drawView();
            const uint64_t composed = tme::CharmLayers().Composed;
            double longest = 0;
            int drawings = 0;
            while (drawings < 64 && tme::CharmLayers().Composed == composed && !composedOff) {
                QElapsedTimer composing;
                composing.start();
                drawView();
                const double ms = static_cast<double>(composing.nsecsElapsed()) / 1e6;
                if (drawings++ == 0) state.counters["composingMs"] = ms;
                longest = std::max(longest, ms);
            }
            if (composedOff) {
                QElapsedTimer composing;
                composing.start();
                drawView();
                state.counters["composingMs"] = static_cast<double>(composing.nsecsElapsed()) / 1e6;
            }
            state.counters["composingMaxMs"] = longest;
            state.counters["composingDrawings"] = drawings;
        }
        tme::CharmTiles().Hits = tme::CharmTiles().Misses = tme::CharmTiles().Laid = 0;
        const uint64_t layered = tme::CharmLayers().Laid;
        for (auto _ : state) {
            drawView();
            benchmark::ClobberMemory();
        }
        // Tiles laid from the store and tiles drawn, per drawing of the view.
        state.counters["keptTiles"] = static_cast<double>(tme::CharmTiles().Hits) / static_cast<double>(state.iterations());
        state.counters["drawnTiles"] =
            static_cast<double>(tme::CharmTiles().Misses) / static_cast<double>(state.iterations());
        // Of the kept tiles, those laid straight from their runs.
        state.counters["laidTiles"] = static_cast<double>(tme::CharmTiles().Laid) / static_cast<double>(state.iterations());
        // Lists of pieces laid from a composed layer, per drawing.
        state.counters["layered"] =
            static_cast<double>(tme::CharmLayers().Laid - layered) / static_cast<double>(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    tme::CharmComposedOn = true;
    tme::CharmBufferizeSet(false);
    tme::CfgBufferiz = savedBufferiz;
    tme::ObjectTableReset();
    o.CharmPlacements.assign(1, tme::CharmPlace{});
    o.CharmPlaceCount = 0;
    o.ViewPicture[0] = nullptr;
    o.DisplayPicture[0] = nullptr;
    o.OwnerWindow = 0;
    tme::WindowTableReset();
    tme::FolderCharms = savedCharms;
}
BENCHMARK(BM_CharmView)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
