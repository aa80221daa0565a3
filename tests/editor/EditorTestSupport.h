#pragma once
// The fixture of the pattern-window tests: the program's real window and
// object tables, private temporary, user and program folders, the English
// texts, and a pattern window (slot and document object, no form) holding a
// live pattern of a given size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QDir>
#include <QImage>
#include <QWidget>

#include "TestSupport.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "mainwindow/b_Startup.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"

namespace etest {

using namespace tme;

// A live pattern of w x h cells with `pens` pens, every pen used.
inline void LivePattern(int16_t w, int16_t h, int16_t pens) {
    PatternReset(false);
    PatWidth = w;
    PatHeight = h;
    PatternReset(true);
    PenCount = pens;
    for (int16_t i = 1; i <= pens; ++i) {
        PalEnt& p = Pens[static_cast<size_t>(i)];
        p.MakerCode[1] = "DMC";
        p.FlossNo[1] = std::to_string(100 + i);
        p.FlossName[1] = "Colour " + std::to_string(i);
        const uint32_t rgb = (i * 0x5A3C71u + 0x203040u) & 0xFFFFFF;
        for (int k = 0; k <= 4; ++k) p.Colors[k] = Color(rgb);
        p.Strands[1] = 2;
        p.Wish = 47;
        p.Symbol = static_cast<int16_t>(64 + i);
    }
    std::vector<CellRecord> records{CellRecord{}};
    for (int16_t i = 1; i <= pens; ++i) records.push_back(CellRecord{i, i, i, i, 0});
    CellRecords = std::move(records);
    for (int32_t y = 1; y <= h; ++y)
        for (int32_t x = 1; x <= w; ++x) {
            // Diagonal bands of the pens with an empty border of one cell.
            const bool border = x == 1 || y == 1 || x == w || y == h;
            CellGrid(x, y) = border ? 0 : static_cast<int16_t>(1 + ((x + y) / 4) % pens);
        }
}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {FolderTemp, FolderProgram, FolderAppData, CfgFolderIN};
        FolderTemp = dir_.file("temp");
        FolderProgram = dir_.file("program");
        FolderAppData = dir_.file("user");
        CfgFolderIN = dir_.file("work");
        for (const auto& f : {FolderTemp, FolderProgram, FolderAppData, CfgFolderIN})
            QDir().mkpath(QString::fromStdString(f));
        FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        CfgLanguage = "English";
        CfgLngCmpl = 0;
        CfgShwHKeys = 0;
        LangLoad();
        ObjectTableReset();
        WindowTableReset();
        ObjectHostLink();
        PatternReset(false);
        LogoCounter = 0;
        BusyCounter = 0;
    }
    void TearDown() override {
        ObjectTableReset();
        WindowTableReset();
        PatternReset(false);
        FolderTemp = saved_[0];
        FolderProgram = saved_[1];
        FolderAppData = saved_[2];
        CfgFolderIN = saved_[3];
    }

    // A pattern window (no form) whose document is a snapshot of the live
    // pattern; it becomes the current window.
    int16_t WindowOfLive() {
        const int16_t slot = WindowSlotNew(1);
        CurrentWindow = slot;
        const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = doc;
        ObjectTable[doc].SizeW = PatWidth;
        ObjectTable[doc].SizeH = PatHeight;
        return slot;
    }
    // The saved content of an object (the bytes an undo must give back).
    std::string Content(c_Object& o, const std::string& name = "content.kxpat") {
        const std::string path = dir_.file(name);
        QFile::remove(QString::fromStdString(path));
        o.ClassContentSave(path, 0, 0);
        return tmtest::ReadFile(path);
    }
    // Saves a grab of a widget under build/shots.
    static bool Shot(QWidget& w, const std::string& name) {
        QDir().mkpath(QString::fromLatin1(tmtest::ShotsDir()));
        return w.grab().save(QString::fromStdString(std::string(tmtest::ShotsDir()) + "/" + name), "PNG");
    }

    tmtest::TempDir dir_;

private:
    std::vector<std::string> saved_;
};

} // namespace etest
