// The symbols of new pens rendered ahead, as the idle main window does: a
// pattern window's view drawn after it is, pixel for pixel, the view drawn
// without it, and drawing it renders no symbol of its own (symbols, and pen
// numbers in the black-symbol style).
#include <gtest/gtest.h>

#include <array>

#include <QCoreApplication>

#include "EditorTestSupport.h"
#include "core/c_Config.h"
#include "editor/UI_Editor.h"
#include "editor/b_PatternWindow.h"
#include "mainwindow/b_Startup.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/PictureBox.h"
#include "render/b_CellSymbols.h"

using namespace tme;

namespace {

class SymbolsAheadTest : public etest::LiveWindowTest {
protected:
    void SetUp() override {
        LiveWindowTest::SetUp();
        savedStyle_ = {CfgDispStyl, CfgDspByCol};
        savedFont_ = CfgSymbFont;
        CfgSymbFont = "Arial";
        WindowKeepSize = true;
    }
    void TearDown() override {
        CloseLiveWindow();
        WindowKeepSize = false;
        CfgDispStyl = savedStyle_[0];
        CfgDspByCol = savedStyle_[1];
        CfgSymbFont = savedFont_;
        SymbolFontStale = -1;
        LiveWindowTest::TearDown();
    }
    // A live pattern of 200 pens, each with its symbol as the program gives
    // them to a palette of new pens, in whole cells and in cells of two pens
    // (their quarters carry the symbols); its view as the window shows it,
    // and the symbols rendered while it was drawn.
    QImage Drawn(bool ahead, uint64_t& rendered) {
        etest::LivePattern(70, 50, 200);
        for (int16_t i = 1; i <= 200; ++i) {
            PalEnt& p = Pens[static_cast<size_t>(i)];
            p.SymbolFont = CfgSymbFont;
            p.Symbol = SymbolUnused(i == 1 ? int16_t(-1) : int16_t(0));
        }
        for (int16_t i = 1; i <= 200; ++i)
            CellRecords.push_back(CellRecord{i, static_cast<int16_t>(201 - i), i, static_cast<int16_t>(201 - i), 0});
        for (int y = 2; y < 50; ++y)
            for (int x = 2; x < 70; ++x) CellGrid(x, y) = static_cast<int16_t>(1 + (x * 7 + y * 13) % 400);
        CellSymbolsForget();
        SymbolFontStale = -1;
        if (ahead) StartupSymbolsPrepare();
        const uint64_t before = CellSymbolRenders();
        // A window that shows the symbols over the coloured cells.
        slot_ = WindowOfLive();
        WindowTable[slot_].ShowSymbols = 1;
        PatternWindowInstall();
        EXPECT_TRUE(PatternWindowShow(slot_));
        form_ = EditorOfSlot(slot_);
        if (!form_) return {};
        form_->resize(900, 640);
        QCoreApplication::processEvents();
        rendered = CellSymbolRenders() - before;
        QImage view = form_->Prv->Image().copy();
        CloseLiveWindow();
        return view;
    }
    std::array<int16_t, 2> savedStyle_{};
    std::string savedFont_;
};

TEST_F(SymbolsAheadTest, TheViewDrawnAfterTheSymbolsRenderedAheadIsTheViewDrawnWithout) {
    struct Case {
        const char* name;
        int16_t style, byColour;
    };
    for (const Case& c : {Case{"symbols", 0, 0}, Case{"pen numbers", 3, 1}}) {
        SCOPED_TRACE(c.name);
        CfgDispStyl = c.style;
        CfgDspByCol = c.byColour;
        uint64_t without = 0, with = 0;
        const QImage plain = Drawn(false, without);
        const QImage prepared = Drawn(true, with);
        ASSERT_FALSE(plain.isNull());
        EXPECT_TRUE(plain == prepared);
        // Drawn without: the view rendered its symbols, whole and in
        // quarters; after: none.
        EXPECT_GT(without, 300u);
        EXPECT_EQ(with, 0u);
    }
}

} // namespace
