#pragma once
// Shared pieces of the File-menu tests: a live pattern with every pen used
// and a window (no form) that holds it.
#include <string>
#include <vector>

#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"

namespace ftest {

using namespace tme;

// A live pattern of w x h cells and `pens` pens, all used.
inline void FileRoadLive(int16_t w, int16_t h, int16_t pens, const std::string& title = "Harebell") {
    PatternReset(false);
    PatWidth = w;
    PatHeight = h;
    PatternReset(true);
    PatTitle = title;
    PenCount = pens;
    for (int16_t i = 1; i <= pens; ++i) {
        PalEnt& p = Pens[static_cast<size_t>(i)];
        p.MakerCode[1] = "DMC";
        p.FlossNo[1] = std::to_string(300 + i);
        p.Colors[0] = p.Colors[1] = Color(static_cast<uint32_t>((i * 90001u) & 0xFFFFFF));
        p.Strands[1] = 2;
        p.Wish = 47;
    }
    std::vector<CellRecord> records{CellRecord{}};
    for (int16_t i = 1; i <= pens; ++i) records.push_back(CellRecord{i, i, i, i, 0});
    CellRecords = std::move(records);
    for (int32_t y = 1; y <= h; ++y)
        for (int32_t x = 1; x <= w; ++x) CellGrid(x, y) = static_cast<int16_t>(1 + (x + y) % pens);
}

// A window (no form) of the live pattern, marked changed when asked.
inline int16_t FileRoadWindow(bool changed) {
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    WindowTable[slot].ObjIndex = doc;
    ObjectTable[doc].SizeW = PatWidth;
    ObjectTable[doc].SizeH = PatHeight;
    if (changed) WindowFlagsSet(slot, 0x80, false);
    return slot;
}

} // namespace ftest
