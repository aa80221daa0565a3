#pragma once
// Shared pieces of the fill, island and outline tests: a pattern object of a
// window with a plain grid, cell helpers, and the saved content for undo
// comparisons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectTestSupport.h"
#include "pattern/b_HandlerWindows.h"

namespace tmtest {

// The half-cell column (or row) of the top-left quarter of a cell.
inline int16_t H(int cell) { return static_cast<int16_t>(2 * cell); }

class FillTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        tme::WindowTable.Reset();
        tme::InfoPen = 0;
        savedWarn_ = tme::c_Object::AreaWarnMilliseconds;
        tme::c_Object::AreaWarnMilliseconds = 0;
        win_ = tme::WindowSlotNew(1);
        Attach(o_, win_, 2);
    }
    void TearDown() override {
        tme::c_Object::AreaWarnMilliseconds = savedWarn_;
        tme::InfoPen = 0;
        tme::WindowTable.Reset();
        ObjectTest::TearDown();
    }

    tme::WindowSlot& Win() { return tme::WindowTable[win_]; }

    // An empty w x h grid with pens 1..pens.
    static void Grid(tme::c_Object& o, int w, int h, int pens = 6) {
        o.Width = static_cast<int16_t>(w);
        o.Height = static_cast<int16_t>(h);
        o.CellGrid.Redim(w, h);
        o.CellRecords.assign(1, tme::CellRecord{});
        o.PenCount = static_cast<int16_t>(pens);
        o.Pens.assign(static_cast<size_t>(pens) + 1, tme::PalEnt{});
        for (int i = 0; i <= pens; ++i) o.Pens[static_cast<size_t>(i)] = SamplePen(i);
        o.PenPositions.assign(static_cast<size_t>(pens) + 1, 0);
        for (int i = 1; i <= pens; ++i) o.PenPositions[static_cast<size_t>(i)] = static_cast<int16_t>(i);
    }
    static void Put(tme::c_Object& o, int x, int y, const tme::CellRecord& r) {
        tme::CellRecordFindAdd(x, y, o.CellGrid, o.CellRecords, r);
    }
    static void Full(tme::c_Object& o, int x, int y, int16_t pen) { Put(o, x, y, tme::CellRecord{pen, pen, pen, pen, 0}); }
    static tme::CellRecord At(const tme::c_Object& o, int x, int y) {
        return o.CellRecords[static_cast<size_t>(o.CellGrid(x, y))];
    }
    // The saved content of the object.
    std::string Content(tme::c_Object& o) {
        const std::string f = work_.path() + "/content.bin";
        o.ClassContentSave(f, 0, 0);
        return ReadFile(f);
    }
    // The grid drawn as text, one line per row: '.' empty, the pen digit of
    // a full cross, '*' anything else.
    static std::string Picture(const tme::c_Object& o) {
        std::string s;
        for (int y = 1; y <= o.Height; ++y) {
            for (int x = 1; x <= o.Width; ++x) {
                const tme::CellRecord r = At(o, x, y);
                if (tme::CellRecordIsEmpty(r)) s += '.';
                else if (r.PenTL == r.PenTR && r.PenTL == r.PenBL && r.PenTL == r.PenBR && r.PenTL < 10)
                    s += static_cast<char>('0' + r.PenTL);
                else s += '*';
            }
            s += '\n';
        }
        return s;
    }
    // Lays a picture: digits are full crosses of that pen, '.' empty.
    static void Draw(tme::c_Object& o, const std::vector<std::string>& rows) {
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x)
                if (rows[y][x] >= '1' && rows[y][x] <= '9')
                    Full(o, static_cast<int>(x) + 1, static_cast<int>(y) + 1, static_cast<int16_t>(rows[y][x] - '0'));
    }
    static std::string Joined(const std::vector<std::string>& rows) {
        std::string s;
        for (const std::string& r : rows) s += r + "\n";
        return s;
    }

    tme::c_Object o_;
    int16_t win_ = 0;

private:
    int32_t savedWarn_ = 0;
};

} // namespace tmtest
