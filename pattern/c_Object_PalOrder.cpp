// Pattern object: the palette orders and strip positions, what lies under a
// point of the view, and taking the live pattern's pens into the object.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/SortedList.h"
#include "core/b_PaletteKeys.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// Column of SortIds holding the user's own order. Column 0 is plain pen order, 1 to 7 come from
// the pens, and 8 and 9 from thread usage.
constexpr int kUserOrder = 10;

// True when positions 1..count hold every pen 1..count exactly once.
bool IsPenPermutation(const std::vector<int16_t>& positions, int16_t count) {
    // The list must have exactly count + 1 entries, entry 0 being unused. With count positions, no
    // value out of range and none repeated, no pen can be missing.
    if (positions.size() != static_cast<size_t>(count) + 1) return false;
    std::vector<bool> seen(static_cast<size_t>(count) + 1, false);
    for (int16_t p = 1; p <= count; ++p) {
        const int16_t pen = positions[static_cast<size_t>(p)];
        if (pen < 1 || pen > count || seen[static_cast<size_t>(pen)]) return false;
        seen[static_cast<size_t>(pen)] = true;
    }
    return true;
}

// Clamping keeps a stray setting within the 11 columns of SortIds.
int ShownOrder() { return std::clamp<int>(PalStripOrder, 0, kUserOrder); }

float TotalLength(const UsageRec& u) {
    return u.CrossLength + u.BackLength + u.KnotLength + u.BeadLength + u.EmbLength;
}

} // namespace

namespace {

// Pens in the order of their keys, compared as the sorted list compares
// them: without regard to case (the keys are held in the lower case
// TextLowerNoCase gives, compared byte by byte); equal keys keep the pens'
// order, as the list keeps the order in which equal texts were added.
struct PenKeyLess {
    const std::vector<std::string>& keys;
    bool operator()(int16_t a, int16_t b) const {
        const int c = keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]);
        // Breaking ties by pen number leaves no two pens equal, so std::sort, which is not stable,
        // still gives one definite result, and a later binary search finds the same place a full
        // sort would.
        return c != 0 ? c < 0 : a < b;
    }
};

std::vector<int16_t> PensByKeys(const std::vector<std::string>& keys, int16_t count) {
    std::vector<int16_t> pens(static_cast<size_t>(count));
    // The result counts from 0 while keys counts from 1: pens[0] is the pen at position 1.
    for (int16_t i = 0; i < count; ++i) pens[static_cast<size_t>(i)] = static_cast<int16_t>(i + 1);
    std::sort(pens.begin(), pens.end(), PenKeyLess{keys});
    return pens;
}

} // namespace

void c_Object::ColorSort() {
    if (PenCount <= 0) return;
    const size_t rows = static_cast<size_t>(PenCount) + 1;
    // Rows are positions, columns are orders, and a zero marks an entry not filled yet.
    SortIds.assign(rows, std::array<int16_t, 11>{});
    ClassGetUsage(0, 0);
    const int16_t savedOrder = CfgPalOrder;
    // Building keys changes the global CfgPalOrder. The destructor puts it back on leaving the
    // function, also when an exception is thrown, and clears the counter and the sort list.
    struct Restore {
        int16_t saved;
        ~Restore() {
            CfgPalOrder = saved;
            PalOrderCounter = 0;
            SortList->Clear();
        }
    } restore{savedOrder};
    for (int16_t p = 1; p <= PenCount; ++p) SortIds[static_cast<size_t>(p)][0] = p;
    SortKept& kept = SortMemo;
    // The key of pen i in order o, in the lower case it is compared in.
    const auto keyOf = [&](int16_t o, int16_t i, float length) {
        // PalOrderKey takes no order argument; the order reaches it through CfgPalOrder.
        CfgPalOrder = o;
        const PalEnt& pen = Pens[static_cast<size_t>(i)];
        return TextLowerNoCase(PalOrderKey(pen.FlossNo[1], pen.FlossName[1], pen.Colors[1], length));
    };
    // The orders 1 to 7 come from the pens alone: kept from the last sort
    // while the pens are the same. Each is sorted when it is first read
    // (SortOrdersFill), from the pens as they are now.
    bool samePens = kept.Numbers.size() == rows && kept.PenOrders.size() == rows;
    for (int16_t i = 1; i <= PenCount && samePens; ++i) {
        const PalEnt& pen = Pens[static_cast<size_t>(i)];
        const size_t k = static_cast<size_t>(i);
        samePens = kept.Numbers[k] == pen.FlossNo[1] && kept.Names[k] == pen.FlossName[1] &&
                   kept.Colours[k] == pen.Colors[1].value;
    }
    // A changed number, name or colour makes the usage keys stale as well, since they are built
    // from the same fields, so the usage orders are dropped together with the pen orders.
    if (!samePens) {
        kept.UsageValid = false;
        kept.Numbers.assign(rows, std::string());
        kept.Names.assign(rows, std::string());
        kept.Colours.assign(rows, 0);
        kept.PenOrders.assign(rows, std::array<int16_t, 8>{});
        kept.PenOrdersMade = 0;
        for (int16_t i = 1; i <= PenCount; ++i) {
            const PalEnt& pen = Pens[static_cast<size_t>(i)];
            kept.Numbers[static_cast<size_t>(i)] = pen.FlossNo[1];
            kept.Names[static_cast<size_t>(i)] = pen.FlossName[1];
            kept.Colours[static_cast<size_t>(i)] = pen.Colors[1].value;
        }
    }
    // Bit o set means column o still holds zeros and has to be filled before it is read. Orders
    // already made for these pens are copied straight away; the rest wait for SortOrdersFill.
    SortIdsPending = 0;
    for (int16_t o = 1; o <= 7; ++o) {
        if ((kept.PenOrdersMade & (1u << o)) == 0) {
            SortIdsPending = static_cast<uint16_t>(SortIdsPending | (1u << o));
            continue;
        }
        for (int16_t p = 1; p <= PenCount; ++p)
            SortIds[static_cast<size_t>(p)][static_cast<size_t>(o)] = kept.PenOrders[static_cast<size_t>(p)][static_cast<size_t>(o)];
    }
    // The usage orders by the pens' thread lengths: a pen whose length
    // changed since the last sort takes its new place; the others keep
    // theirs.
    std::vector<float> lengths(rows, 0.0f);
    for (int16_t i = 1; i <= PenCount; ++i)
        if (static_cast<size_t>(i) < UsageTable.size()) lengths[static_cast<size_t>(i)] = TotalLength(UsageTable[static_cast<size_t>(i)]);
    // The lengths are compared bit by bit, so a NaN that has not changed does not count as moved.
    std::vector<int16_t> moved;
    if (kept.UsageValid && kept.Lengths.size() == rows)
        for (int16_t i = 1; i <= PenCount; ++i)
            if (std::memcmp(&lengths[static_cast<size_t>(i)], &kept.Lengths[static_cast<size_t>(i)], sizeof(float)) != 0)
                moved.push_back(i);
    // Moving pens singly pays off for a few; beyond about one in eight, both orders are rebuilt.
    // With 100 pens, rows is 101: 12 moved pens give 96 and are moved singly, 13 give 104 and
    // cause a full sort.
    const bool whole = !kept.UsageValid || kept.Lengths.size() != rows || moved.size() * 8 > rows;
    for (int k = 0; k < 2; ++k) {
        const int16_t o = static_cast<int16_t>(8 + k);
        std::vector<std::string>& keys = kept.UsageKeys[static_cast<size_t>(k)];
        std::vector<int16_t>& order = kept.UsageOrders[static_cast<size_t>(k)];
        if (whole) {
            keys.assign(rows, std::string());
            for (int16_t i = 1; i <= PenCount; ++i) keys[static_cast<size_t>(i)] = keyOf(o, i, lengths[static_cast<size_t>(i)]);
            order = PensByKeys(keys, PenCount);
        } else {
            for (const int16_t i : moved) {
                // The pen must leave the list before its key changes, because lower_bound needs
                // the remaining pens sorted by the keys they were placed with. Pens still waiting
                // in moved keep their old key and old place until their turn.
                order.erase(std::find(order.begin(), order.end(), i));
                keys[static_cast<size_t>(i)] = keyOf(o, i, lengths[static_cast<size_t>(i)]);
                order.insert(std::lower_bound(order.begin(), order.end(), i, PenKeyLess{keys}), i);
            }
        }
        for (int16_t p = 1; p <= PenCount; ++p)
            SortIds[static_cast<size_t>(p)][static_cast<size_t>(o)] = order[static_cast<size_t>(p - 1)];
    }
    kept.Lengths = std::move(lengths);
    // Marked valid after both orders and their lengths are stored, so that the next sort can start
    // from them.
    kept.UsageValid = true;
    // PenPositions fails this test when its size no longer fits, for example after a pen was
    // appended. The user order is then rebuilt from the order now shown.
    if (IsPenPermutation(PenPositions, PenCount)) {
        for (int16_t p = 1; p <= PenCount; ++p)
            SortIds[static_cast<size_t>(p)][kUserOrder] = PenPositions[static_cast<size_t>(p)];
    } else {
        int o = ShownOrder();
        // The shown order may still be pending; without this fill its column would hold zeros and
        // be mistaken for an empty one.
        SortOrdersFill(static_cast<int16_t>(o));
        // If the shown order is the user order itself, column 10 is still zero here, and plain pen
        // order is taken instead.
        if (SortIds[1][static_cast<size_t>(o)] == 0) o = 0;
        PenPositions.assign(rows, 0);
        for (int16_t p = 1; p <= PenCount; ++p) {
            const int16_t pen = SortIds[static_cast<size_t>(p)][static_cast<size_t>(o)];
            SortIds[static_cast<size_t>(p)][kUserOrder] = pen;
            PenPositions[static_cast<size_t>(p)] = pen;
        }
    }
}

// Fills pending pen orders on demand; order names one of them, and -1 means whatever is pending.
// Orders outside 1 to 7 match nothing. It is callable from const lookups, as it completes cached
// tables without changing the pens.
void c_Object::SortOrdersFill(int16_t order) const {
    if (SortIdsPending == 0) return;
    SortKept& kept = SortMemo;
    const size_t rows = kept.PenOrders.size();
    // A table set anew since the sort (not of the sorted pens' rows) keeps
    // what it was given.
    if (SortIds.size() != rows || kept.Numbers.size() != rows) {
        SortIdsPending = 0;
        return;
    }
    const int16_t count = static_cast<int16_t>(rows - 1);
    const int16_t savedOrder = CfgPalOrder, savedCounter = PalOrderCounter;
    // A lookup may trigger this at any time, so both globals are put back as they were found, the
    // counter included.
    struct Restore {
        int16_t order, counter;
        ~Restore() {
            CfgPalOrder = order;
            PalOrderCounter = counter;
        }
    } restore{savedOrder, savedCounter};
    std::vector<std::string> keys;
    for (int16_t o = 1; o <= 7; ++o) {
        const uint16_t bit = static_cast<uint16_t>(1u << o);
        if ((order != -1 && o != order) || (SortIdsPending & bit) == 0) continue;
        // The memo and the pending bits are separate: an order once made for these pens is just
        // copied into SortIds, without sorting again.
        if ((kept.PenOrdersMade & bit) == 0) {
            keys.assign(rows, std::string());
            CfgPalOrder = o;
            PalOrderCounter = 0;
            for (int16_t i = 1; i <= count; ++i) {
                const size_t k = static_cast<size_t>(i);
                // The keys come from the numbers, names and colours remembered by ColorSort, not
                // from Pens, so an order filled late matches the pens that were sorted. The length
                // is passed as zero, as these orders do not depend on usage.
                keys[k] = TextLowerNoCase(PalOrderKey(kept.Numbers[k], kept.Names[k], Color(kept.Colours[k]), 0.0f));
            }
            const std::vector<int16_t> pens = PensByKeys(keys, count);
            for (int16_t p = 1; p <= count; ++p)
                kept.PenOrders[static_cast<size_t>(p)][static_cast<size_t>(o)] = pens[static_cast<size_t>(p - 1)];
            kept.PenOrdersMade = static_cast<uint16_t>(kept.PenOrdersMade | bit);
        }
        for (int16_t p = 1; p <= count; ++p)
            SortIds[static_cast<size_t>(p)][static_cast<size_t>(o)] = kept.PenOrders[static_cast<size_t>(p)][static_cast<size_t>(o)];
        SortIdsPending = static_cast<uint16_t>(SortIdsPending & ~bit);
    }
}

// The inverse of ColorPenFromPos, found by searching the shown column. Pen 0, the fabric, has no
// position, and 0 is also the answer for a pen that is not listed.
int16_t c_Object::ColorPosFromPen(int16_t pen) const {
    if (pen == 0) return 0;
    const size_t o = static_cast<size_t>(ShownOrder());
    // The column must be filled before it is searched, or a pending order would read as zeros and
    // no pen would be found.
    SortOrdersFill(static_cast<int16_t>(o));
    for (int16_t p = 1; p <= PenCount && static_cast<size_t>(p) < SortIds.size(); ++p)
        if (SortIds[static_cast<size_t>(p)][o] == pen) return p;
    return 0;
}

int16_t c_Object::ColorPenFromPos(int16_t position) const {
    // Row 0 is not a position, so a table with just that row has no pens. Otherwise positions
    // outside the strip go to its nearest end: 0 gives the first pen, a number too high the last.
    const int32_t last = static_cast<int32_t>(SortIds.size()) - 1;
    if (last < 1) return 0;
    const int32_t p = std::clamp<int32_t>(position, 1, last);
    SortOrdersFill(static_cast<int16_t>(ShownOrder()));
    return SortIds[static_cast<size_t>(p)][static_cast<size_t>(ShownOrder())];
}

// ---------------------------------------------------------------------------
// Pen information

std::string c_Object::ClassFindPenInfo(float x, float y, int16_t offset) {
    const PenWindowState w = PenWindowGet();
    // The view size is a divisor further down, so an empty view ends here.
    if (w.ViewWidth <= 0 || w.ViewHeight <= 0) return {};
    // x and y are fractions of the view; fx and fy are cell coordinates from 1 with the place
    // inside the cell kept. With ViewWidth 50, ViewLeft 10 and x 0.5, fx is 25 + 10 + 1 = 36, the
    // left edge of cell 36.
    const float fx = static_cast<float>(w.ViewWidth) * x + static_cast<float>(w.ViewLeft) + 1.0f;
    const float fy = static_cast<float>(w.ViewHeight) * y + static_cast<float>(w.ViewTop) + 1.0f;
    const double cxd = std::floor(fx), cyd = std::floor(fy);
    // Written as a negated range so that a NaN is turned away too, and tested before the casts,
    // which are undefined for values an int cannot hold.
    if (!(cxd >= 1 && cxd <= Width && cyd >= 1 && cyd <= Height)) return {};
    const int32_t cx = static_cast<int32_t>(cxd), cy = static_cast<int32_t>(cyd);

    // Placed objects are asked from the last to the first, before this object's own stitches, and
    // the first to name a pen wins. Skipping this object prevents endless recursion.
    for (int32_t k = CharmPlaceCount; k >= 1; --k) {
        if (static_cast<size_t>(k) >= CharmPlacements.size()) continue;
        const CharmPlace& place = CharmPlacements[static_cast<size_t>(k)];
        c_Object* p = ObjectAtSlot(place.Slot);
        if (!p || p == this) continue;
        const std::string text =
            p->ClassFindPenInfo(x - static_cast<float>(place.X - 1) / static_cast<float>(w.ViewWidth),
                                y - static_cast<float>(place.Y - 1) / static_cast<float>(w.ViewHeight), 1);
        if (!text.empty()) return text;
    }

    // The layers are tried in a fixed order: embroidery stitches, beads, point records, back
    // stitches, and last the cell itself. A later layer is searched only while pen is still 0.
    int16_t pen = 0;
    if (int32_t i = EmbStitchAtPoint(fx * 10.0f, fy * 10.0f, EmbStitches, EmbStitchCount); i > 0)
        pen = EmbStitches[static_cast<size_t>(i)].Pen;
    // Half-cell steps counted from 0: fx 3.5 gives hx 5. The back stitches are tested with the
    // unrounded values.
    const int16_t hx = CInt((fx - 1.0f) * 2.0f), hy = CInt((fy - 1.0f) * 2.0f);
    if (pen == 0)
        if (int32_t i = PointRecordFind(hx, hy, Beads, BeadCount, false); i > 0) pen = Beads[static_cast<size_t>(i)].Pen;
    if (pen == 0)
        if (int32_t i = PointRecordFind(hx, hy, PointRecords, PointCount, false); i > 0)
            pen = PointRecords[static_cast<size_t>(i)].Pen;
    if (pen == 0) {
        // The curves as the last screen drawing laid them.
        if (int32_t i = BackStitchAtPoint((fx - 1.0f) * 2.0f, (fy - 1.0f) * 2.0f, BackStitches, BackStitchCount, Arcs);
            i > 0)
            pen = BackStitches[static_cast<size_t>(i)].Pen;
    }
    if (pen == 0 && !CellGrid.IsSingle() && CellGrid.InBounds(cx, cy)) {
        const int16_t rec = CellGrid(cx, cy);
        if (rec >= 0 && static_cast<size_t>(rec) < CellRecords.size()) {
            const CellRecord& c = CellRecords[static_cast<size_t>(rec)];
            // The quarter number is made from the two halves: fx 3.6 gives floor(7.2) % 2 = 1, fy
            // 2.2 gives floor(4.4) % 2 = 0, so q is 1, the top right pen.
            const int q = (static_cast<int>(std::floor(2.0f * fy)) % 2) * 2 + static_cast<int>(std::floor(2.0f * fx)) % 2;
            pen = q == 0 ? c.PenTL : q == 1 ? c.PenTR : q == 2 ? c.PenBL : c.PenBR;
        }
    }
    if (pen < 0 || pen > PenCount) pen = 0;   // a damaged reference reads as the fabric

    const bool embroidery = EmbStitchCount > 0 || EmbRunCount > 0;
    const int16_t unit = static_cast<int16_t>(CfgDspUnits & 1);
    const ObjectTableRecord table = TableRecordRead();
    const int16_t shown = static_cast<int16_t>(std::clamp<int>(w.ShownColor, -1, 4));

    if (pen != 0) {
        // The highlight list may supply the shown colours and names; InfoPenRecord below still
        // receives the entry from Pens.
        const PalEnt& rec = (HighlightShownPen != 0 && static_cast<size_t>(pen) < HighlightList.size())
                                ? HighlightList[static_cast<size_t>(pen)]
                                : Pens[static_cast<size_t>(pen)];
        const bool numbers = PenNumbersShown();
        // The result has three parts divided by tabs: font and symbol joined by a semicolon, the
        // colour as a number, and the readable text. When pen numbers are shown, the number
        // replaces the symbol.
        std::string text = (numbers ? std::string("Arial") : rec.SymbolFont) + ";" +
                           std::to_string(numbers ? pen : rec.Symbol) + "\t" +
                           std::to_string(rec.Colors[shown].ToLong()) + "\t";
        std::string col, row;
        if (!embroidery) {
            // The offset of a nested call makes the object's first cell fall on its table
            // position: PosX 5, cell 1 and offset 1 give column 5.
            col = std::to_string(int32_t(table.PosX) + cx - offset);
            row = std::to_string(int32_t(table.PosY) + cy - offset);
        } else {
            // With embroidery present, the place is measured from the pattern's middle and written
            // in the configured unit: for a width of 100, PosX 0 and offset 0, fx 51 gives 51 - 50
            // - 1 = 0.
            col = UnitsText((float(table.PosX) + fx - offset) - Width * 0.5f - 1.0f, unit, false);
            row = UnitsText((float(table.PosY) + fy - offset) - Height * 0.5f - 1.0f, unit, false);
        }
        std::string threads = rec.MakerName[1] + " " + rec.FlossNo[1] + " " + rec.FlossName[1];
        // A pen may blend up to four threads; the first empty maker code ends the list. A maker's
        // name is repeated only where the code differs from the thread before.
        for (int t = 2; t <= 4 && !rec.MakerCode[t].empty(); ++t) {
            threads += " + ";
            if (rec.MakerCode[t] != rec.MakerCode[t - 1]) threads += rec.MakerName[t] + " ";
            threads += rec.FlossNo[t] + " " + rec.FlossName[t];
        }
        text += LangText(0x4008, col, row, threads);
        InfoPen = pen;
        InfoPenRecord = Pens[static_cast<size_t>(pen)];
        InfoObject = ObjectId;
        return text;
    }
    // A nested object with no pen at the point returns an empty text, which lets its caller go on
    // to the next placement. The fabric is reported by the outermost call, whose offset is 0.
    if (offset != 0) return {};
    const PalEnt& fabric = Pens[0];
    std::string fabricText = TrimChar(fabric.MakerName[1] + " " + fabric.FlossNo[1] + " " + fabric.FlossName[1], false);
    if (fabricText.empty()) fabricText = LangText(0x400B);
    const Color fabricColour = ClassIsTyp(0) ? EmbBackColor(1000, 1000) : ClassGetFabCol();
    std::string col, row;
    if (!embroidery) {
        col = std::to_string(cx);
        row = std::to_string(cy);
    } else {
        col = UnitsText(fx - Width * 0.5f, unit, true);
        row = UnitsText(fy - Height * 0.5f, unit, true);
    }
    InfoPen = 0;
    InfoPenRecord = PalEnt{};
    InfoObject = 0;
    // The leading tab leaves the symbol part empty, so the text has the same three parts as for a
    // pen.
    return "\t" + std::to_string(fabricColour.ToLong()) + "\t" + LangText(0x4008, col, row, fabricText);
}

// ---------------------------------------------------------------------------
// Pen merge

void c_Object::PensMerge(int16_t redraw) {
    // Keys are made once for the object's pens, and a new pen's key is added along with it, so two
    // live pens with the same key end up on the same entry.
    std::vector<std::string> keys(static_cast<size_t>(PenCount) + 1);
    for (int16_t j = 1; j <= PenCount; ++j) keys[static_cast<size_t>(j)] = PenKey(Pens[static_cast<size_t>(j)], -1);
    // The tme:: names are the live pattern's pens; plain PenCount and Pens are this object's.
    const int16_t liveCount = tme::PenCount;
    // PenMap leads from a live pen number to the object's pen number. Entry 0 and pens not marked
    // as used stay 0.
    PenMap.assign(static_cast<size_t>(std::max<int16_t>(liveCount, 0)) + 1, 0);
    bool appended = false;
    for (int16_t i = 1; i <= liveCount && static_cast<size_t>(i) < tme::Pens.size(); ++i) {
        if (static_cast<size_t>(i) >= UsageTable.size() || UsageTable[static_cast<size_t>(i)].UsedFlag == 0) continue;
        const PalEnt& live = tme::Pens[static_cast<size_t>(i)];
        const std::string key = PenKey(live, -1);
        int16_t found = 0;
        for (int16_t j = 1; j <= PenCount && found == 0; ++j)
            if (keys[static_cast<size_t>(j)] == key) found = j;
        if (found == 0) {
            // The checked addition comes before the lists are changed, so running past the 16-bit
            // range cannot leave them half extended.
            const int16_t n = CheckedAdd<int16_t>(PenCount, 1);
            // Cutting the list to PenCount + 1 entries makes push_back land on the new number:
            // with 12 pens, the new one gets index 13.
            Pens.resize(static_cast<size_t>(PenCount) + 1);
            Pens.push_back(live);
            keys.push_back(key);
            PenCount = n;
            found = n;
            appended = true;
        }
        PenMap[static_cast<size_t>(i)] = found;
    }
    // If the used live pens were already known, just PenMap changes. Otherwise the orders are
    // rebuilt first, because SortIds has one row per pen and lacks the new ones.
    if (appended) {
        ColorSort();
        ClassSetData(-1, 0);
        if (redraw != 0) WindowFlagsSet(OwnerWindow, 0x10001, false);
    }
}

} // namespace tme
