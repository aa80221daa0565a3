/*
 * Gives each test a fresh program state to work on. SetUp points the folders at the source tree's
 * resources and a temporary folder, loads texts and default settings, empties the tables, then
 * builds menus and panels on a form. A test next calls Open, which records its window in slot_ for
 * Win to look up, and drives the panels with Press or menu commands. Requests for pop-up menus and
 * not-available notices are caught in popups_ and notices_, where tests can check them.
 */
#pragma once
// A main window's panels with the skin pictures and one open pattern window
// whose pattern object holds a few pens: the fixture of the tool palette,
// palette strip and tool menu tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include "TestSupport.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "mainwindow/UI_Main.h"
#include "core/b_ProgramState.h"
#include "mainwindow/b_MenuCommands.h"
#include "mainwindow/b_MenuState.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_SkinPictures.h"
#include "mainwindow/b_TickRequests.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"

namespace tmtest {

// A floss pen of one thread (a blend with further maker codes).
inline tme::PalEnt StripThread(const std::string& number, uint32_t colour, uint8_t wish = 47) {
    tme::PalEnt p;
    p.Kind[1] = 0;
    p.MakerCode[1] = "DMC";
    p.MakerName[1] = "DMC";
    p.FlossNo[1] = number;
    p.FlossName[1] = "Colour " + number;
    p.Colors[0] = p.Colors[1] = tme::Color(colour);
    p.Strands[1] = 2;
    // Wish is a set of bits, one for each stitch kind: 47 is 1+2+4+8+32, and taking out 4 switches
    // back stitch off.
    p.Wish = wish;
    return p;
}

// A bead is a thread entry with slot 1 overwritten: kind 1, its own maker, and the colour in
// Colors[2] as well as 0 and 1. Its Wish of 16 is the one bit below 64 that a floss pen's 47
// leaves out.
inline tme::PalEnt StripBead(const std::string& number, uint32_t colour) {
    tme::PalEnt p = StripThread(number, colour, 16);
    p.Kind[1] = 1;
    p.MakerCode[1] = "MHB";
    p.MakerName[1] = "Mill Hill";
    p.Colors[2] = tme::Color(colour);
    return p;
}

class ToolStripsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown reads these back by index, so both lists must keep the same order.
        saved_ = {tme::FolderSkins, tme::FolderGUI, tme::FolderLanguages, tme::FolderTemp};
        tme::FolderSkins = std::string(TM_SOURCE_DIR) + "/resources/Skins";
        tme::FolderGUI = std::string(TM_SOURCE_DIR) + "/resources/GUI";
        tme::FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        tme::FolderTemp = temp_.path();
        tme::FolderAppData.clear();
        // Copied before LangLoad fills the table with the English texts; TearDown puts table and
        // count back together.
        langTable_ = tme::LangTable;
        langCount_ = tme::LangCount;
        tme::CfgLanguage = "English";
        tme::CfgLngCmpl = 0;
        tme::LangLoad();
        tme::ConfigDefaults();
        // The settings from here on must follow ConfigDefaults, or the defaults would replace
        // them.
        tme::CfgSkinTyp = 0;
        tme::CfgBehavior = static_cast<int16_t>(tme::CfgBehavior & ~32);  // panels close without sliding
        tme::CfgRealThrd = 0;
        tme::CfgDspClock = 0;
        tme::WindowTableReset();
        tme::ObjectTableReset();
        tme::PatternReset(false);
        tme::PalStripOrder = 0;
        tme::ToolPopupFlags.fill(0);
        tme::PressByCode = tme::PressNoToggle = 0;
        tme::BackStitchMode = 0;
        tme::MenuLinks = {};
        tme::MenusBuild(&bar_, &form_);
        // Both links capture this fixture, so TearDown has to unset them before it is destroyed.
        tme::MenuNotAvailableLink = [this] { ++notices_; };
        tme::ToolPopupShowLink = [this](const std::string& list) { popups_.push_back(list); };
        panels_ = tme::MainPanelsCreate(&form_);
        tme::SkinPicturesLoad(*panels_);
        // The size is set first, so that PanelsPlace lays the panels out for the final form.
        form_.resize(900, 300);
        tme::PanelsPlace();
    }
    void TearDown() override {
        tme::DialogShow(0);  // a pop-up hint a command showed
        QApplication::processEvents();
        tme::ToolPopupShowLink = nullptr;
        tme::MenuNotAvailableLink = nullptr;
        tme::MenuLinks = {};
        tme::MenusForget();
        // The program lets go of the panels before they are deleted, while the pointer is still
        // valid.
        tme::MainPanelsForget(panels_);
        delete panels_;
        tme::WindowTableReset();
        tme::ObjectTableReset();
        tme::ObjectHost = {};
        tme::PatternReset(false);
        tme::ConfigDefaults();
        tme::LangTable = langTable_;
        tme::LangCount = langCount_;
        tme::FolderSkins = saved_[0];
        tme::FolderGUI = saved_[1];
        tme::FolderLanguages = saved_[2];
        tme::FolderTemp = saved_[3];
    }

    // Opens a pattern window of the pens (current pen 1, tool 1) and makes
    // it current. craft: 0 cross stitch, 1 knitting, 2 latch hook.
    std::shared_ptr<tme::c_Object> Open(const std::vector<tme::PalEnt>& pens, uint8_t craft = 0) {
        const int16_t s = tme::WindowSlotNew(1);
        tme::CurrentWindow = s;
        tme::WindowTable[s].CraftKind = craft;
        tme::WindowTable[s].ObjIndex = tme::ObjectCreate(s, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        auto o = tme::ObjectOfWindow(s);
        o->Width = 4;
        o->Height = 3;
        o->CellGrid.Redim(4, 3);
        // Pens count from 1, so entry 0 is a filler without a number and the given pens start at
        // index 1.
        o->Pens.assign(1, StripThread("", 0xF0F0F0));
        for (const tme::PalEnt& p : pens) o->Pens.push_back(p);
        o->PenCount = static_cast<int16_t>(pens.size());
        // Starts with every pen at its own place: two pens give {0, 1, 2}.
        o->PenPositions.assign(1, 0);
        for (int16_t k = 1; k <= o->PenCount; ++k) o->PenPositions.push_back(k);
        o->ColorSort();
        o->ClassSetData(0, 0);
        tme::WindowTable[s].CurPen = 1;
        slot_ = s;
        return o;
    }
    // n distinct one-thread pens.
    static std::vector<tme::PalEnt> Threads(int n) {
        std::vector<tme::PalEnt> v;
        // Pen 2 becomes number 302 in grey 0x1E1E1E. Up to n = 17 (0xFFFFFF) the colour fits in 24
        // bits; beyond that it overflows them.
        for (int k = 1; k <= n; ++k)
            v.push_back(StripThread(std::to_string(300 + k), 0x0F0F0Fu * static_cast<uint32_t>(k)));
        return v;
    }
    // The pattern's content as saved.
    std::string Saved(tme::c_Object& o) {
        // The counter gives each save its own file, so a test can compare contents from before and
        // after a change.
        const std::string f = temp_.file("content-" + std::to_string(++saves_) + ".kxpat");
        o.ClassContentSave(f, 0, 0);
        return ReadFile(f);
    }
    // A press of the user on a picture box at (x, y) twips.
    static void Press(tme::PictureBox* box, Qt::MouseButton b, float x, float y) {
        // Twips become whole pixels, fractions cut off: at 15 twips a pixel, 760 gives 50.
        const QPoint at(static_cast<int>(x / tme::TwipsPerPixelX), static_cast<int>(y / tme::TwipsPerPixelY));
        QTest::mousePress(box, b, Qt::NoModifier, at);
        QTest::mouseRelease(box, b, Qt::NoModifier, at);
    }
    tme::WindowSlot& Win() { return tme::WindowTable[slot_]; }

    TempDir temp_;
    QMainWindow form_;
    QMenuBar bar_;
    tme::MainPanels* panels_ = nullptr;
    int16_t slot_ = 0;
    int notices_ = 0;
    int saves_ = 0;
    std::vector<std::string> popups_;

private:
    std::vector<std::string> saved_;
    std::vector<tme::CodeName> langTable_;
    int16_t langCount_ = 0;
};

} // namespace tmtest
