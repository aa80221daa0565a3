#pragma once
// Shared pieces of the area and floating-object tests: a fixture with the
// real object and window tables, its own temporary and program folders,
// patterns built from small pictures, and the saved content of an object
// for the byte-for-byte undo checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>

#include "FolderTestSupport.h"
#include "TestSupport.h"
#include "ViewCallsSupport.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"

namespace tmtest {

// A one-thread DMC pen of that number.
inline tme::PalEnt AreaPen(const std::string& number) {
    tme::PalEnt p;
    p.MakerCode[1] = "DMC";
    p.MakerName[1] = "DMC";
    p.FlossNo[1] = number;
    p.FlossName[1] = "Floss " + number;
    p.Colors[1] = tme::Color(static_cast<uint32_t>(std::stoul(number) * 2654435761u) & 0xFFFFFF);
    p.Strands[1] = 2;
    p.Wish = 47;
    return p;
}

class AreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedBehavior_ = tme::CfgBehavior;
        savedObOl_ = tme::CfgDispObOl;
        savedCursorSet_ = tme::CfgCursrSet;
        tme::CfgBehavior = 0;
        tme::CfgDispObOl = 0;
        tme::CfgCursrSet = 0;
        Reset();
    }
    void TearDown() override {
        Reset();
        tme::CfgBehavior = savedBehavior_;
        tme::CfgDispObOl = savedObOl_;
        tme::CfgCursrSet = savedCursorSet_;
    }
    static void Reset() {
        tme::ObjectTableReset();
        tme::WindowTableReset();
        tme::ObjectHost = {};
        tme::ObjectView = {};
        tme::c_Object::MouseDownLink = nullptr;
        tme::ViewLayerTrace = nullptr;
        tme::PatternReset(false);
        tme::PatRepeat = {};
        tme::PatCharm = {};
        tme::CellSelMask.Clear();
        tme::SelMask.Clear();
        tme::IslandMode = 0;
        tme::IslandShown = false;
        tme::ShapeMode = 0;
        tme::ChainAnchor = {};
        tme::InfoObject = 0;
        tme::LastCursor = {};
        tme::UsageTable.assign(1, tme::UsageRec{});
    }

    // Window slot 1 with a view of 20 x 15 cells from its top-left cell.
    static void OpenWindow(int16_t left = 0, int16_t top = 0, int16_t width = 20, int16_t height = 15) {
        tme::WindowSlot& w = tme::WindowTable[1];
        w.InUse = -1;
        w.WinNumber = 1;
        w.MountColor = tme::Color(0x404040);   // the outline defaults a saved content reads back
        w.MountShade = tme::Color(0x404040);
        w.MountMargin = 10;
        w.ViewFirst = {left, top};
        w.ViewCount = {width, height};
        tme::WindowSlotCount = 1;
        tme::CurrentWindow = 1;
    }

    // A new object of window (0 none) with w x h empty cells and one pen per
    // number; document: it becomes the window's pattern.
    static int16_t Make(int16_t window, const std::string& name, int16_t w, int16_t h,
                        std::initializer_list<std::string> pens, bool document = false) {
        tme::PatternReset(false);
        tme::PatWidth = w;
        tme::PatHeight = h;
        tme::PatternReset(true);
        int16_t n = 0;
        for (const std::string& number : pens) tme::Pens[static_cast<size_t>(++n)] = AreaPen(number);
        tme::PenCount = n;
        tme::CurrentWindow = window;
        const int16_t slot = tme::ObjectCreate(window, name, -1, 1, 1, w, h, 0, 0);
        if (document) tme::WindowTable[window].ObjIndex = slot;
        return slot;
    }
    static tme::c_Object& Obj(int16_t slot) { return *tme::ObjectTable[slot].Obj; }

    static void Cell(tme::c_Object& o, int32_t x, int32_t y, tme::CellRecord r) {
        tme::CellRecordFindAdd(x, y, o.CellGrid, o.CellRecords, r);
    }
    static tme::CellRecord CellAt(const tme::c_Object& o, int32_t x, int32_t y) {
        return o.CellRecords.at(static_cast<size_t>(o.CellGrid(x, y)));
    }
    static tme::CellRecord Full(int16_t pen) { return tme::CellRecord{pen, pen, pen, pen, 0}; }
    // The pen of o with that floss number, 0 when none.
    static int16_t PenOf(const tme::c_Object& o, const std::string& number) {
        for (int16_t i = 1; i <= o.PenCount; ++i)
            if (o.Pens[static_cast<size_t>(i)].FlossNo[1] == number) return i;
        return 0;
    }

    // The content as the pattern file holds it.
    std::string Content(tme::c_Object& o) {
        const std::string f = work_.file("content.bin");
        o.ClassContentSave(f, 0, 0);
        return ReadFile(f);
    }
    // Undoes until no more than count entries are left.
    static void UndoTo(tme::c_Object& o, int32_t count) {
        for (int guard = 0; o.UndoEntryCount > count && guard < 1000; ++guard) o.UndoLoad();
    }

    // Cursor files for the numbers (one small picture each), so that the
    // cursor a control last got can be read back from LastCursor.
    void CursorFiles(std::initializer_list<int16_t> numbers) {
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "ico"));
        bytes[2] = 2;   // a cursor
        QDir().mkpath(QString::fromStdString(program_.file("GUI")));
        for (int16_t n : numbers) WriteFile(tme::CursorFileName(n, 0), bytes.toStdString());
    }

    TestFolders folders_;
    TempDir& temp_ = folders_.temp;
    TempDir& program_ = folders_.program;
    TempDir work_;

private:
    std::string savedTemp_, savedProgram_;
    int16_t savedBehavior_ = 0, savedObOl_ = 0, savedCursorSet_ = 0;
};

} // namespace tmtest
