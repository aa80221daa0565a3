// The pattern object: which drawing tool goes with the current pen, charm
// cells refitted to new fabric counts, and the pattern enlarged for a placed
// object.
#include "pattern/c_Object.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QWidget>

#include "core/b_Dialogs.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternNotice.h"
#include "platform/Errors.h"

namespace tme {

// Keeps tool, charm size and pattern size in step with what the object holds. CheckFunction swaps
// a tool that does not suit the object's type or the window's current pen for one that does.
// CheckSizeVSCounts recomputes an object's cells for new fabric counts and moves its table record
// so that it stays centred on its old place. ClassLoadObjectCells enlarges the pattern, after
// asking, when a placed object is larger. Both resizing methods test the cell limit before they
// touch the grid.
int16_t c_Object::CheckFunction(int16_t tool, uint8_t flags) {
    if (tool < 0 || tool >= 15) return 0;
    std::array<bool, 15> allowed{};
    auto allow = [&](std::initializer_list<int> tools) {
        for (int t : tools) allowed[static_cast<size_t>(t)] = true;
    };
    const WindowSlot* win = WindowIfUsed(OwnerWindow);
    if (ClassIsTyp(2) != 0) {
        allow({1, 2});
        // Tool 0 is not in the allowed set either, so here it turns into 1; in the pen branch
        // below it can stay 0.
        if (!allowed[static_cast<size_t>(tool)]) tool = 1;
    } else if ((win && win->FromPicture != 0) || ClassIsTyp(1) != 0) {
        allow({14});
        if (!allowed[static_cast<size_t>(tool)]) tool = 14;
    } else {
        const int16_t current = win ? win->CurPen : int16_t(0);
        if (current >= 0 && current <= PenCount && static_cast<size_t>(current) < Pens.size()) {
            const PalEnt& pen = Pens[static_cast<size_t>(current)];
            const bool k = ClassIsTyp(6) == 0;
            if (pen.Kind[1] == 0) {
                allow({10, 13, 14});
                if (k) allow({11, 12});
                // The bits are tested from 32 down to 1 and each hit overwrites the fallback, so
                // the lowest set bit decides. Wish 10 (8 + 2) gives 7, then 5; with no bit set it
                // stays 10.
                const uint8_t bits = pen.Wish;
                int16_t fallback = 10;
                if (bits & 32) {
                    if (k) allow({9});
                    fallback = 9;
                }
                if (bits & 8) {
                    if (k) allow({7});
                    fallback = 7;
                }
                if (bits & 4) {
                    if (k) allow({6});
                    fallback = 6;
                }
                if (bits & 2) {
                    if (k) allow({5});
                    fallback = 5;
                }
                if (bits & 1) {
                    allow({1});
                    if (k) allow({2, 3, 4});
                    fallback = 1;
                }
                if ((tool >= 1 && !allowed[static_cast<size_t>(tool)]) || (tool == 0 && (flags & 1)))
                    tool = fallback;
            } else if (pen.Kind[1] == 1) {
                // For a bead pen these tools become 8, while 8, 11 and 14 are kept. Tool 0 changes
                // only if bit 1 of flags is set.
                const bool toBeads = (tool >= 1 && tool <= 7) || tool == 9 || tool == 10 || tool == 12 || tool == 13;
                if (toBeads || (tool == 0 && (flags & 1))) tool = 8;
            }
        }
    }
    if (tool >= 1 && (flags & 2)) {
        LeaveAnySelected(0);
    }
    return tool;
}

int16_t c_Object::CheckSizeVSCounts(int16_t containerWidth, int16_t containerHeight, int16_t newFabricX,
                                    int16_t newFabricY, int16_t force) {
    // Returns -1 after a refit and 0 if nothing was changed. Force refits even when the counts are
    // equal.
    if (FabricX == newFabricX && FabricY == newFabricY && force == 0) return 0;
    if (newFabricX < 1 || newFabricY < 1 || FabricX < 1 || FabricY < 1) return 0;
    // The size in millimetres, at the old counts.
    const double sx = CharmExtentX != 0.0f ? CharmExtentX : Width * 25.4 / FabricX;
    const double sy = CharmExtentY != 0.0f ? CharmExtentY : Height * 25.4 / FabricY;
    const bool gridUnits = CharmElementCount >= 1 && CharmElements.size() > 1 && (CharmElements[1].Flags & 1) != 0;
    double scale = gridUnits ? 1.0 : newFabricX / 25.4;
    // Rounds to whole cells and adds one. 28 cells at count 14 are 50.8 mm; at count 18 that makes
    // 36, so 37 cells.
    const double wide = std::floor(sx * scale + 0.5) + 1.0;
    // Must follow the width, since it turns the scale into the one for the height.
    if (newFabricX != newFabricY) scale = scale * newFabricY / newFabricX;
    const double high = std::floor(sy * scale + 0.5) + 1.0;
    if (!std::isfinite(wide) || !std::isfinite(high) || wide < 1.0 || high < 1.0 || wide > 32766.0 ||
        high > 32766.0)
        return 0;
    // The limit of 32766 leaves room for the one cell that parity may add, so the size still fits
    // 16 bits. With bit 1 of Origin set, 37 becomes 38; with it clear, 37 stays.
    int32_t w = static_cast<int32_t>(wide), h = static_cast<int32_t>(high);
    // Bit 1 of the origin: an even width; clear: an odd one. Bit 2 the same
    // for the height.
    if (((Origin & 1) != 0) == (w % 2 == 1)) ++w;
    if (((Origin & 2) != 0) == (h % 2 == 1)) ++h;
    if (int64_t(w) * h > kContentCellsMax) return 0;
    CellGrid.Redim(w, h);
    const int32_t oldWidth = Width, oldHeight = Height;
    Width = static_cast<int16_t>(w);
    Height = static_cast<int16_t>(h);
    FabricX = newFabricX;
    FabricY = newFabricY;
    ObjectTableRecord record = TableRecordRead();
    const int32_t slotWidth = record.SizeW != 0 ? record.SizeW : oldWidth;
    const int32_t slotHeight = record.SizeH != 0 ? record.SizeH : oldHeight;
    // Half the size difference keeps the centre. Floor also rounds down when the object grows:
    // from 28 to 37 gives -5, where integer division would give -4.
    const int32_t dx = static_cast<int32_t>(std::floor((slotWidth - w) / 2.0));
    const int32_t dy = static_cast<int32_t>(std::floor((slotHeight - h) / 2.0));
    // The lower bound is applied last, so an object wider than its container starts at 1.
    const int32_t px = std::max<int32_t>(1, std::min<int32_t>(record.PosX + dx, containerWidth - w + 1));
    const int32_t py = std::max<int32_t>(1, std::min<int32_t>(record.PosY + dy, containerHeight - h + 1));
    record.SizeW = static_cast<int16_t>(w);
    record.SizeH = static_cast<int16_t>(h);
    record.PosX = static_cast<int16_t>(std::clamp<int32_t>(px, -32768, 32767));
    record.PosY = static_cast<int16_t>(std::clamp<int32_t>(py, -32768, 32767));
    TableRecordWrite(record);
    return -1;
}

void c_Object::ClassLoadObjectCells(int16_t slot) {
    ObjectTableRecord placed;
    if (!ObjectRecordRead(slot, placed)) return;
    const std::string key = std::to_string(slot) + ";" + std::to_string(placed.SizeW) + ";" +
                            std::to_string(placed.SizeH) + ";" + placed.Name;
    if (key == ObjectCellsKey) return;
    // Stored before the question, so a refusal is not asked about again until slot, size or name
    // differs from the last call.
    ObjectCellsKey = key;
    // Taking the larger value per direction means the pattern never shrinks here.
    const int32_t needW = std::max<int32_t>(Width, placed.SizeW);
    const int32_t needH = std::max<int32_t>(Height, placed.SizeH);
    if (needW == Width && needH == Height) {
        GrowDeclined = 0;
        return;
    }
    if (int64_t(needW) * needH > kContentCellsMax) {
        // Beyond the grid limits: the pattern cannot grow that far.
        GrowDeclined = -1;
    } else if (AskMe(10, 0, placed.Name) == kAnswerConfirm) {
        ClassSetData(0, 0);
        UndoSave(20);
        // tme::CellGrid is the namespace's grid, not the member that hides its name here. The
        // smaller of both sizes keeps the copy loop inside it.
        const int32_t oldW = std::min<int32_t>(PatWidth, tme::CellGrid.Width());
        const int32_t oldH = std::min<int32_t>(PatHeight, tme::CellGrid.Height());
        // Old cells keep their coordinates, so the added room lies to the right and below.
        CellGridArray grid;
        grid.Redim(needW, needH);
        for (int32_t y = 1; y <= oldH; ++y)
            for (int32_t x = 1; x <= oldW; ++x) grid(x, y) = tme::CellGrid(x, y);
        CellGrid = std::move(grid);
        Width = static_cast<int16_t>(needW);
        Height = static_cast<int16_t>(needH);
        PatternTell(*this, kChangedZoom, -1);
        ClassSetData(0, 0);
        if (QWidget* view = ViewPicture[0]) view->setFocus();
        GrowDeclined = 0;
    } else {
        GrowDeclined = -1;
    }
    if (QWidget* form = WindowForm(OwnerWindow)) form->update();
}

} // namespace tme
