// What every layer of a view shares: the drawing situation put back by its
// scope, the cell layer's values of the object's window, the hidden work
// pictures, bound controls as surfaces, the program folders in the program
// tree and the layer trace.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <QWidget>

#include "TestSupport.h"
#include "core/b_ProgramState.h"
#include "pattern/TableTestSupport.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_ViewContext.h"
#include "render/b_WorkPictures.h"

using namespace tme;

// Render is shared state, so the test starts from fresh flags and leaves fresh flags behind. One
// scope ends normally and one is unwound by an exception; both must bring back the values held
// when the scope was constructed.
TEST(ViewContext, RenderScopePutsTheDrawingSituationBackAlsoWhenALayerFails) {
    Render = RenderFlags{};
    Render.Active = -1;
    Render.OriginX = 7;
    Render.CellSize = {150.0f, 120.0f};
    Render.ProgressText = "page 1";
    {
        RenderScope scope;
        // WindowPass was not set above, so the 0 expected after the scope is the value a fresh
        // RenderFlags gives it.
        Render.WindowPass = -1;
        Render.OriginX = 40;
        Render.CellSize = {300.0f, 300.0f};
    }
    EXPECT_EQ(Render.WindowPass, 0);
    EXPECT_EQ(Render.OriginX, 7);
    EXPECT_EQ(Render.CellSize[0], 150.0f);
    try {
        RenderScope scope;
        Render.Active = 0;
        Render.ProgressText.clear();
        // The throw skips the rest of the block, so only the scope's destructor can restore the
        // values, and it runs before the handler is entered.
        throw std::runtime_error("a layer failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Render.Active, -1);
    EXPECT_EQ(Render.ProgressText, "page 1");
    Render = RenderFlags{};
}

// The lookup goes from the placed object's OwnerWindow 3 to slot 3, from there to ObjIndex 5, and
// through the object table to the document.
TEST(ViewContext, CellLayerViewOfReadsTheWindowOfTheObjectAndDefaultsWithoutOne) {
    WindowTableReset();
    c_Object document;
    ObjectTableReset();
    // The table refers to the local document itself, as the address check below shows, so it has
    // to be reset before the test ends.
    tmtest::ObjectInTable(5, document);
    WindowSlot& w = WindowTable[3];
    w.InUse = -1;
    w.ObjIndex = 5;
    w.ViewFirst = {10, 20};
    w.ViewCount = {30, 40};
    w.CraftKind = 2;
    w.ShownColor = -1;
    w.ShowSymbols = 1;
    w.FromPicture = -1;
    w.SeqLayer = 4;
    w.SeqMode = 1;
    c_Object placed;
    placed.OwnerWindow = 3;
    const CellLayerView v = CellLayerViewOf(placed);
    EXPECT_EQ(v.PatternObject, 5);
    EXPECT_EQ(v.WindowObject, &document);
    EXPECT_EQ(v.OriginX, 10);
    EXPECT_EQ(v.OriginY, 20);
    EXPECT_EQ(v.VisibleCols, 30);
    EXPECT_EQ(v.VisibleRows, 40);
    EXPECT_EQ(v.CraftKind, 2);
    EXPECT_EQ(v.ColorChoice, -1);
    EXPECT_EQ(v.ShowSymbols, 1);
    EXPECT_EQ(v.PictureSource, -1);
    EXPECT_EQ(v.LayerStep, 4);
    EXPECT_EQ(v.LayerStepMode, 1);

    // A free slot and an object of no window: the plain defaults.
    w.InUse = 0;
    // The slot still holds object 5, origin 10, 20 and its other values; InUse alone decides that
    // none of them is read.
    const CellLayerView none = CellLayerViewOf(placed);
    EXPECT_EQ(none.PatternObject, 0);
    EXPECT_EQ(none.WindowObject, nullptr);
    EXPECT_EQ(none.VisibleCols, 0);
    placed.OwnerWindow = 0;
    EXPECT_EQ(CellLayerViewOf(placed).OriginX, 0);
    ObjectTableReset();
    WindowTableReset();
}

TEST(ViewContext, WorkPicturesAreOneBoxPerElementUnlessTheMainWindowHandsItsOwn) {
    // Boxes are compared by address: the same kind and index must give the same box again, another
    // index or kind a different one.
    PictureBox& a = WorkPicture(WorkPictureKind::XFerPI, 0);
    EXPECT_EQ(&WorkPicture(WorkPictureKind::XFerPI, 0), &a);
    EXPECT_NE(&WorkPicture(WorkPictureKind::XFerPI, 3), &a);
    EXPECT_NE(&WorkPicture(WorkPictureKind::AnyObjDsp, 0), &a);
    EXPECT_FALSE(a.isVisible());

    PictureBox mine;
    // The table holds a plain pointer to a local box. It must be cleared before that box is
    // destroyed, or a later request for this element would reach a dead object.
    WorkPictureBoxes[static_cast<size_t>(WorkPictureKind::MskTmp)][1] = &mine;
    EXPECT_EQ(&WorkPicture(WorkPictureKind::MskTmp, 1), &mine);
    WorkPictureBoxes = {};
    EXPECT_NE(&WorkPicture(WorkPictureKind::MskTmp, 1), &mine);

    // XFerPI accepted index 3 above and fails at 4, AnyMatBck fails at 1 already, and a negative
    // index raises the same error.
    for (auto [kind, index] : std::vector<std::pair<WorkPictureKind, int>>{
             {WorkPictureKind::XFerPI, 4}, {WorkPictureKind::AnyMatBck, 1}, {WorkPictureKind::AnyRulBck, -1}})
        EXPECT_EQ(tmtest::ErrorOf([&] { WorkPicture(kind, index); }), ErrSubscript) << index;
}

TEST(ViewContext, BoundControlsResolveToPictureBoxesAndTheirFormsSurface) {
    PictureBox form;   // stands in for a pattern window that is drawn on
    // The form is the Qt parent and deletes its children, so the widgets made with new are not
    // deleted here.
    auto* view = new PictureBox(&form);
    auto* plain = new QWidget(&form);
    EXPECT_EQ(BoxOf(ControlRef(view)), view);
    EXPECT_EQ(BoxOf(ControlRef(plain)), nullptr);
    EXPECT_EQ(BoxOf(ControlRef()), nullptr);
    EXPECT_EQ(FormSurfaceOf(view), static_cast<DrawSurface*>(&form));
    // This box has no parent, so there is no form around it whose surface could be returned.
    EXPECT_EQ(FormSurfaceOf(&form), nullptr);
    EXPECT_EQ(FormSurfaceOf(nullptr), nullptr);

    QWidget window;    // a form that is no surface
    auto* inside = new PictureBox(&window);
    EXPECT_EQ(FormSurfaceOf(inside), nullptr);
}

TEST(ViewContext, ProgramFoldersDefaultToTheProgramTreeUntilTheStartUpSetsThem) {
    // The folders are globals, so they are saved here and put back at the end. A failed EXPECT
    // does not leave the test, so the restoring lines still run.
    const std::string program = FolderProgram, gui = FolderGUI, shapes = FolderShapes, skins = FolderSkins;
    FolderProgram = "/opt/tm";
    FolderGUI.clear();
    FolderShapes.clear();
    FolderSkins.clear();
    EXPECT_EQ(GuiFolder(), "/opt/tm/GUI");
    EXPECT_EQ(ShapesFolder(), "/opt/tm/Shapes");
    EXPECT_EQ(SkinsFolder(), "/opt/tm/Skins");
    // A folder that is set is returned as it stands, without the program folder in front.
    FolderShapes = "/data/shapes";
    EXPECT_EQ(ShapesFolder(), "/data/shapes");
    FolderProgram = program;
    FolderGUI = gui;
    FolderShapes = shapes;
    FolderSkins = skins;
}

TEST(ViewContext, LayersReportThemselvesOnlyWhileATraceIsSet) {
    std::vector<std::string> seen;
    ViewLayerEnter("base");
    // The trace captures the local list by reference, so it must be unset before the list goes. Of
    // the four calls only the two made in between are recorded.
    ViewLayerTrace = [&](const char* layer) { seen.emplace_back(layer); };
    ViewLayerEnter("base");
    ViewLayerEnter("over");
    ViewLayerTrace = nullptr;
    ViewLayerEnter("markers");
    EXPECT_EQ(seen, (std::vector<std::string>{"base", "over"}));
}
