#pragma once
// The fixture of the shape, chooser and 3-D dialog tests: the pattern-window
// fixture of the editor tests with the library folders pointed at the
// program's shipped libraries (resources/Shapes, Papers, GUI) or at folders
// of the test, the notices of the test answered and kept.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "editor/EditorTestSupport.h"
#include "mainwindow/b_Startup.h"

namespace stest {

using namespace tme;

inline std::string Shipped(const std::string& folder) { return std::string(TM_SOURCE_DIR) + "/resources/" + folder; }

class ShapeTest : public etest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        folders_ = {FolderShapes, FolderMasks, FolderPapers, FolderGUI};
        autoClose_ = CfgShpAutoC;
        UseShipped();
        CfgShpAutoC = 0;
    }
    void TearDown() override {
        FolderShapes = folders_[0];
        FolderMasks = folders_[1];
        FolderPapers = folders_[2];
        FolderGUI = folders_[3];
        CfgShpAutoC = autoClose_;
        EditorTest::TearDown();
    }
    static void UseShipped() {
        FolderShapes = Shipped("Shapes");
        FolderMasks = Shipped("Shapes/Masks");
        FolderPapers = Shipped("Papers");
        FolderGUI = Shipped("GUI");
    }

    std::array<std::string, 4> folders_;
    int16_t autoClose_ = 0;
};

} // namespace stest
