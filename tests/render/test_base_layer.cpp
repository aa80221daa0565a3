// The layout of a pattern view and its base layer: visible cells, the
// centre kept, the box, rulers and scroll bars; the order of the layers
// under the stitches, the colours chosen, the underlay's mapping and the
// embroidery texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <QScrollBar>
#include <QWidget>

#include "core/b_Controls.h"
#include "pattern/AreaTestSupport.h"
#include "core/b_Skins.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/RenderTestSupport.h"
#include "render/b_BaseLayer.h"
#include "render/b_FloatingObjects.h"
#include "render/b_ViewContext.h"
#include "render/b_ViewLayout.h"
#include "render/b_WorkPictures.h"
#include "render/b_Zoom.h"

using namespace tme;

namespace {

class BaseLayerTest : public tmtest::AreaTest {
protected:
    void SetUp() override {
        AreaTest::SetUp();
        saved_ = {CfgDspRuler, CfgDispStyl, CfgDispBack, CfgDispGrdC, CfgDspEmbTx, CfgDspEmbBH, CfgTinyGUI};
        CfgDspRuler = 0;
        CfgDispStyl = 0;
        CfgDispBack = -1;
        CfgDispGrdC = 3;
        CfgDspEmbTx = 0;
        CfgDspEmbBH = 0;
        CfgTinyGUI = 0;
        RequestedCentreX = 0;
        RequestedCentreY = 0;
        WholeViewActive = 0;
        Render = RenderFlags{};
        form_.resize(447, 299);   // client 6720 x 4500 twips
        view_ = new PictureBox(&form_);
    }
    void TearDown() override {
        CfgDspRuler = saved_[0];
        CfgDispStyl = saved_[1];
        CfgDispBack = saved_[2];
        CfgDispGrdC = saved_[3];
        CfgDspEmbTx = saved_[4];
        CfgDspEmbBH = saved_[5];
        CfgTinyGUI = saved_[6];
        RequestedCentreX = 0;
        RequestedCentreY = 0;
        WholeViewActive = 0;
        Render = RenderFlags{};
        ViewLayerTrace = nullptr;
        ZoomHost = {};
        AreaTest::TearDown();
    }
    // A document of w x h cells in window 1.
    c_Object& Doc(int16_t w, int16_t h) {
        OpenWindow();
        c_Object& d = Obj(Make(1, "Doc", w, h, {"310", "699"}, true));
        d.Pens[0].Colors[1] = Color(0x102030);
        return d;
    }
    // The layers this module names, in the order entered.
    std::vector<std::string>& Trace() {
        ViewLayerTrace = [this](const char* layer) {
            const std::string s(layer);
            if (s == "base items" || s == "view layout" || s == "underlay" || s == "grid step" || s == "view chrome" ||
                s == "object toolbar" || s.rfind("base ", 0) == 0 || s == "quilting view")
                trace_.push_back(s);
        };
        return trace_;
    }

    rtest::Tpp15 tpp_;
    QWidget form_;
    PictureBox* view_ = nullptr;
    std::vector<std::string> trace_;
    std::array<int16_t, 7> saved_{};
};

// ---------------------------------------------------------------------------
// Layout

TEST_F(BaseLayerTest, LayoutCountsCentresAndScrolls) {
    c_Object& d = Doc(100, 50);
    auto* sh = new QScrollBar(Qt::Horizontal, &form_);
    auto* sv = new QScrollBar(Qt::Vertical, &form_);
    d.ScrollH[0] = sh;
    d.ScrollV[0] = sv;
    int changes = 0;
    QObject::connect(sh, &QScrollBar::valueChanged, [&] { ++changes; });
    WindowSlot& w = WindowTable[1];
    float ex = 0.0f, ey = 0.0f;

    struct Case {
        int16_t centreX;
        int16_t firstX;
        int16_t keptX;
    };
    for (const Case c : {Case{10, 0, 10}, Case{95, 60, 95}, Case{0, 0, 20}}) {
        w.ViewScroll = {c.centreX, 0};
        LayoutView(d, *view_, 150.0f, 150.0f, ex, ey);
        EXPECT_EQ(w.ViewCount[0], 40);
        EXPECT_EQ(w.ViewCount[1], 25);
        EXPECT_EQ(w.ViewFirst[0], c.firstX) << c.centreX;
        EXPECT_EQ(w.ViewScroll[0], c.keptX) << c.centreX;
        EXPECT_EQ(w.ViewFirst[1], 0);
        EXPECT_EQ(w.ViewScroll[1], 12);
    }
    EXPECT_EQ(ex, 6000.0f);
    EXPECT_EQ(ey, 3750.0f);
    EXPECT_EQ(view_->Left(), 420.0f);
    EXPECT_EQ(view_->Top(), 435.0f);
    EXPECT_EQ(view_->Width(), 6000.0f);
    EXPECT_EQ(view_->Height(), 3750.0f);
    EXPECT_EQ(sh->maximum(), 60);
    EXPECT_EQ(sv->maximum(), 25);
    EXPECT_TRUE(sh->isEnabled());
    EXPECT_EQ(changes, 0);   // written quietly

    // A request is taken once.
    RequestedCentreX = 50;
    RequestedCentreY = 30;
    LayoutView(d, *view_, 150.0f, 150.0f, ex, ey);
    EXPECT_EQ(w.ViewFirst[0], 30);
    EXPECT_EQ(w.ViewFirst[1], 18);
    EXPECT_EQ(w.ViewScroll[0], 50);
    EXPECT_EQ(w.ViewScroll[1], 30);
    EXPECT_EQ(RequestedCentreX, 0);
    EXPECT_EQ(RequestedCentreY, -1);
    EXPECT_EQ(sh->value(), 30);
    EXPECT_EQ(sv->value(), 18);

    // Zooming keeps the centre cell.
    LayoutCentreKeep(d);
    LayoutView(d, *view_, 75.0f, 75.0f, ex, ey);
    EXPECT_EQ(w.ViewCount[0], 80);
    EXPECT_EQ(w.ViewFirst[0], 10);
    EXPECT_EQ(w.ViewScroll[0], 50);
    RequestedCentreX = 7;
    RequestedCentreY = 7;
    LayoutCentreRequestClear();
    EXPECT_EQ(RequestedCentreX, 0);
    EXPECT_EQ(RequestedCentreY, 0);

    // A zoom of 0 is refused.
    EXPECT_EQ(tmtest::ErrorOf([&] { LayoutView(d, *view_, 0.0f, 150.0f, ex, ey); }), ErrOverflow);
}

TEST_F(BaseLayerTest, LayoutOfAPatternThatFitsRulersPanelAndMinimizedForm) {
    c_Object& d = Doc(20, 10);
    auto* sh = new QScrollBar(Qt::Horizontal, &form_);
    d.ScrollH[0] = sh;
    sh->setEnabled(true);
    WindowSlot& w = WindowTable[1];
    w.ViewScroll = {15, 9};
    float ex = 0.0f, ey = 0.0f;
    LayoutView(d, *view_, 150.0f, 150.0f, ex, ey);
    EXPECT_EQ(w.ViewCount[0], 20);
    EXPECT_EQ(w.ViewCount[1], 10);
    EXPECT_EQ(w.ViewFirst[0], 0);
    EXPECT_EQ(w.ViewFirst[1], 0);
    EXPECT_FALSE(sh->isEnabled());
    EXPECT_EQ(view_->Left(), 360.0f + (6720.0f - 3000.0f - 600.0f) / 2.0f);
    EXPECT_EQ(view_->Top(), 360.0f + (4500.0f - 1500.0f - 600.0f) / 2.0f);

    // Rulers take 330 twips of every margin and lie at 390.
    c_Object& big = Doc(100, 50);
    auto* r0 = new QWidget(&form_);
    auto* r1 = new QWidget(&form_);
    big.Ruler1[0] = r0;
    big.Ruler2[0] = r1;
    CfgDspRuler = 3;
    LayoutView(big, *view_, 150.0f, 150.0f, ex, ey);
    EXPECT_EQ(WindowTable[1].ViewCount[0], 37);
    EXPECT_EQ(WindowTable[1].ViewCount[1], 23);
    EXPECT_EQ(LeftTw(r0), CLng(view_->Left()));
    EXPECT_EQ(TopTw(r0), 390);
    EXPECT_EQ(WidthTw(r0), 5550);
    EXPECT_EQ(HeightTw(r0), 330);
    EXPECT_EQ(LeftTw(r1), 390);
    EXPECT_EQ(HeightTw(r1), 3450);

    // The axis lines span the view.
    QWidget* lines[4];
    for (auto*& l : lines) l = new QWidget(view_);
    big.AxisLines1 = {lines[0], lines[1]};
    big.AxisLines2 = {lines[2], lines[3]};
    LayoutView(big, *view_, 150.0f, 150.0f, ex, ey);
    EXPECT_EQ(AxisLineGet(lines[1]).X2 - AxisLineGet(lines[1]).X1, ex);
    EXPECT_EQ(AxisLineGet(lines[3]).Y2 - AxisLineGet(lines[3]).Y1, ey);

    // A minimized form: counts follow, the box stays.
    CfgDspRuler = 0;
    view_->Move(1, 2, 3, 4);
    form_.setWindowState(Qt::WindowMinimized);
    LayoutView(big, *view_, 150.0f, 150.0f, ex, ey);
    EXPECT_EQ(WindowTable[1].ViewCount[0], 40);
    EXPECT_EQ(view_->Left(), 0.0f);
    EXPECT_EQ(view_->Width(), 0.0f);
    form_.setWindowState(Qt::WindowNoState);

    // The whole-pattern window: beside the key, no scroll bars.
    WholeViewActive = -1;
    big.KeyWidth = 1200.0f;
    LayoutView(big, *view_, 150.0f, 150.0f, ex, ey);
    EXPECT_EQ(WindowTable[1].ViewCount[0], 36);
    EXPECT_EQ(WindowTable[1].ViewCount[1], 30);
    EXPECT_EQ(view_->Left(), 60.0f);
    EXPECT_EQ(view_->Top(), 0.0f);
}

// ---------------------------------------------------------------------------
// The order of the layers

TEST_F(BaseLayerTest, LayersUnderTheStitchesComeInOrder) {
    c_Object& d = Doc(30, 20);
    WindowTable[1].ViewCount = {30, 20};
    // Placements: layer 1, layer 2, the lifted object (layer 1), a top-layer
    // object, and one naming a slot the table lacks.
    auto place = [&](uint8_t layer) {
        const int16_t s = Make(1, "P", 2, 2, {"310"});
        ObjectTable[s].Layer = layer;
        ObjectTable[s].PosX = 3;
        ObjectTable[s].PosY = 3;
        d.CharmPlacements.push_back(CharmPlace{s, 3, 3, 2, 2, 0});
        ++d.CharmPlaceCount;
        return s;
    };
    place(1);
    place(2);
    d.EditObject = place(1);
    place(0);
    d.CharmPlacements.push_back(CharmPlace{240, 3, 3, 2, 2, 0});
    ++d.CharmPlaceCount;

    auto& trace = Trace();
    DrawBaseItems(d, *view_, nullptr, 150.0f, 150.0f, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"base items", "underlay", "grid step", "view chrome", "base placement 1",
                                               "base line records", "base placement 2"}));
    EXPECT_FALSE(view_->isHidden());

    // Grid bitmaps lie under the underlay; a layout comes first.
    trace.clear();
    CfgDispGrdC = 4;
    DrawBaseItems(d, *view_, nullptr, 150.0f, 150.0f, 1);
    EXPECT_EQ(trace, (std::vector<std::string>{"base items", "view layout", "grid step", "view chrome", "underlay",
                                               "base placement 1", "base line records", "base placement 2"}));

    // A rendered picture draws the lifted object too, and leaves the box hidden.
    trace.clear();
    CfgDispGrdC = 3;
    {
        RenderScope scope;
        Render.Active = -1;
        Render.WithGrid = -1;
        DrawBaseItems(d, *view_, nullptr, 150.0f, 150.0f, 0);
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"base items", "underlay", "grid step", "base placement 1",
                                               "base placement 1", "base line records", "base placement 2"}));
    EXPECT_TRUE(view_->isHidden());
    EXPECT_EQ(d.GridMode, 1);

    // A quilting window hands the view to its editor.
    trace.clear();
    WindowTable[1].QuiltMode = -1;
    QuiltViewSetup seen;
    int calls = 0;
    QuiltViewInit = [&](int16_t window, PictureBox&, const QuiltViewSetup& s) {
        EXPECT_EQ(window, 1);
        seen = s;
        ++calls;
    };
    CfgDispGrdE = 3;
    DrawBaseItems(d, *view_, nullptr, 150.0f, 150.0f, 0);
    QuiltViewInit = nullptr;
    WindowTable[1].QuiltMode = 0;
    EXPECT_EQ(trace, (std::vector<std::string>{"base items", "underlay", "grid step", "view chrome", "quilting view"}));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.GridStep, 10);
    EXPECT_EQ(seen.W, 30);
    EXPECT_TRUE(seen.Interactive);
    EXPECT_FALSE(view_->isHidden());
}

TEST_F(BaseLayerTest, FloatingObjectBoxIsPlacedWithItsToolbarAndNoGrid) {
    c_Object& d = Doc(30, 20);
    WindowTable[1].ViewFirst = {4, 2};
    WindowTable[1].ViewCount = {30, 20};
    const int16_t f = Make(1, "Float", 3, 2, {"310"});
    ObjectTable[f].PosX = 10;
    ObjectTable[f].PosY = 6;
    c_Object& fo = Obj(f);
    d.ViewPicture[0] = view_;
    auto* box = new PictureBox(view_);
    auto* bar = new PictureBox(&form_);
    auto& trace = Trace();
    DrawBaseItems(fo, *box, bar, 150.0f, 150.0f, 2);
    EXPECT_EQ(trace, (std::vector<std::string>{"base items", "object toolbar", "underlay", "grid step",
                                               "base line records"}));
    EXPECT_EQ(box->Left(), (10 - 4 - 1) * 150.0f);
    EXPECT_EQ(box->Top(), (6 - 2 - 1) * 150.0f);
    EXPECT_EQ(box->Width(), 450.0f);
    EXPECT_EQ(box->Height(), 300.0f);
    EXPECT_EQ(fo.GridMode, 0);
    EXPECT_EQ(bar->Width(), 600.0f);

    // Without a toolbar the box is still placed.
    trace.clear();
    ObjectTable[f].PosX = 12;
    DrawBaseItems(fo, *box, nullptr, 150.0f, 150.0f, 2);
    EXPECT_EQ(box->Left(), (12 - 4 - 1) * 150.0f);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "object toolbar"), 0);
}

// ---------------------------------------------------------------------------
// Grid step and chrome

TEST_F(BaseLayerTest, GridModeSaysWhoDrawsTheGrid) {
    c_Object& d = Doc(10, 10);
    const int16_t savedGa = CfgDspEmbGa;
    struct Case {
        bool emb;
        int16_t ga, style, forPrint, withGrid, flags;
        int16_t mode;
    };
    const Case cases[] = {
        {false, 0, 3, 0, 0, 0, 0},  // on screen the grid picture is drawn now
        {true, 0, 3, 0, 0, 0, 1},   // embroidery without its own grid: lines later
        {true, -1, 3, 0, 0, 0, 2},
        {false, 0, 2, 1, 0, 0, 1},  // chart pages: styles 0..3 as lines
        {false, 0, 4, 1, 0, 0, 0},  // grid bitmaps stay a picture
        {true, -1, 4, 0, -1, 2, 2}, // a gridded render of a floating object
        {false, 0, 3, 0, 0, 2, 0},  // a floating object: no grid
    };
    for (const Case& c : cases) {
        d.EmbStitchCount = c.emb ? 1 : 0;
        d.EmbStitches.resize(2);
        CfgDspEmbGa = c.ga;
        CfgDispGrdC = c.style;
        RenderScope scope;
        Render.ForPrint = c.forPrint;
        Render.WithGrid = c.withGrid;
        d.GridMode = 9;
        DrawGridStep(d, *view_, 150.0f, 150.0f, c.flags);
        EXPECT_EQ(d.GridMode, c.mode) << c.emb << "/" << c.ga << "/" << c.style << "/" << c.forPrint << "/"
                                      << c.withGrid << "/" << c.flags;
    }
    CfgDspEmbGa = savedGa;
    // No grid in a quilting window leaves the mode alone.
    WindowTable[1].QuiltMode = -1;
    d.GridMode = 9;
    DrawGridStep(d, *view_, 150.0f, 150.0f, 2);
    EXPECT_EQ(d.GridMode, 9);
    WindowTable[1].QuiltMode = 0;
}

TEST_F(BaseLayerTest, ChromeDrawsShadowLinesByZoomAndTheSeparators) {
    c_Object& d = Doc(10, 10);
    PictureBox form;   // the window's form, drawn on
    form.SetSize(6705, 4485);
    form.SetBackColor(Color(0x00FF00));
    auto* view = new PictureBox(&form);
    view->Move(600, 600, 1500, 1500);
    const Color savedSkin = SkinColors[0];
    SkinColors[0] = Color(0x8040C0);
    SkinShadesMake();
    const Color green(0x00FF00);
    struct Case {
        float zoom;
        int lines;
    };
    // 3 pixels a cell: three lines; 20: eight; 1: two.
    for (const Case c : {Case{45.0f, 3}, Case{300.0f, 8}, Case{15.0f, 2}}) {
        DrawViewChrome(d, *view, c.zoom, c.zoom);
        for (int k = 0; k < c.lines; ++k) {
            EXPECT_EQ(rtest::At(form, 60, 140 + k), SkinShades[static_cast<size_t>(k)]) << c.zoom << " " << k;
            EXPECT_EQ(rtest::At(form, 140 + k, 100), SkinShades[static_cast<size_t>(k)]) << c.zoom << " " << k;
        }
        EXPECT_EQ(rtest::At(form, 60, 140 + c.lines), green) << c.zoom;
    }
    // Separators: the left tool strip's edge and the top margin.
    EXPECT_EQ(rtest::At(form, 10, 290), GetSysColor(12));
    EXPECT_EQ(rtest::At(form, 100, 24), GetSysColor(12));
    EXPECT_EQ(rtest::At(form, 100, 25), GetSysColor(COLOR_BTNSHADOW));

    // A frame without a shadow: the separators only.
    WindowTable[1].FrameShape = "frame";
    WindowTable[1].FrameNoShadow = 1;
    DrawViewChrome(d, *view, 45.0f, 45.0f);
    EXPECT_EQ(rtest::At(form, 60, 140), green);
    EXPECT_EQ(rtest::At(form, 100, 24), GetSysColor(12));
    // Chart pages draw no chrome lines at all.
    form.ClearPicture();
    WindowTable[1].FrameNoShadow = 0;
    {
        RenderScope scope;
        Render.ForPrint = 1;
        DrawViewChrome(d, *view, 45.0f, 45.0f);
    }
    EXPECT_EQ(rtest::At(form, 60, 140), green);
    EXPECT_EQ(rtest::At(form, 100, 24), green);
    SkinColors[0] = savedSkin;
    SkinShadesMake();
}

// ---------------------------------------------------------------------------
// Colours

TEST_F(BaseLayerTest, BackgroundAndObjectColoursFollowTheRules) {
    c_Object& d = Doc(10, 10);
    const Color fabric(0x102030);
    struct Case {
        int16_t style, back, whole;
        Color view, contrast;
    };
    const Case cases[] = {
        {0, -1, 0, fabric, Color(0xFFFFFF)},          // the fabric, white against it
        {3, -1, 0, Color(0xFFFFFF), Color(0)},        // black symbols: white, contrast black
        {0, 0, 0, SkinColors[0], Color(0xFFFFFF)},    // no fabric: the skin
        {0, 0, -1, Color(0), Color(0xFFFFFF)},        // whole-pattern window: black
    };
    for (const Case& c : cases) {
        CfgDispStyl = c.style;
        CfgDispBack = c.back;
        WholeViewActive = c.whole;
        DrawBaseItems(d, *view_, nullptr, 150.0f, 150.0f, 0);
        EXPECT_EQ(d.ViewBackColor, c.view) << c.style << "/" << c.back << "/" << c.whole;
        EXPECT_EQ(view_->BackColor(), c.view);
        EXPECT_EQ(d.FabricContrast, c.contrast);
        EXPECT_EQ(d.GridColor, c.contrast);
        EXPECT_EQ(d.ObjectBackColor, SkinColors[0]);
        EXPECT_EQ(d.CutFillColour, SkinColors[0]);
    }
    WholeViewActive = 0;
    CfgDispStyl = 0;

    RenderScope scope;
    Render.Active = -1;
    Render.BackColor = Color(0x0000FF);
    Render.BlackObjects = -1;
    DrawBaseItems(d, *view_, nullptr, 150.0f, 150.0f, 0);
    EXPECT_EQ(d.ViewBackColor, Color(0x0000FF));
    EXPECT_EQ(d.ObjectBackColor, Color(0));
    Render.SkinObjects = -1;
    Render.BlackObjects = 0;
    DrawBaseItems(d, *view_, nullptr, 150.0f, 150.0f, 0);
    EXPECT_EQ(d.ObjectBackColor, SkinColors[1]);
    Render.WhiteBack = -1;
    DrawBaseItems(d, *view_, nullptr, 150.0f, 150.0f, 0);
    EXPECT_EQ(d.ViewBackColor, Color(0xFFFFFF));
    EXPECT_EQ(d.ObjectBackColor, Color(0xFFFFFF));
    Render.ObjectColor = 0x1000000 | 0x00AB12;
    DrawBaseItems(d, *view_, nullptr, 150.0f, 150.0f, 0);
    EXPECT_EQ(d.ObjectBackColor, Color(0x00AB12));
    EXPECT_EQ(d.CutFillColour, Color(0x00AB12));
    // Rendered cells size the box.
    Render.CellsX = 4;
    Render.CellsY = 3;
    DrawBaseItems(d, *view_, nullptr, 150.0f, 150.0f, 0);
    EXPECT_EQ(view_->Width(), 600.0f);
    EXPECT_EQ(view_->Height(), 450.0f);
}

// ---------------------------------------------------------------------------
// Underlay and texture

TEST_F(BaseLayerTest, UnderlayMapsTheDrawnCellsOfThePicture) {
    c_Object& d = Doc(20, 10);
    WindowSlot& w = WindowTable[1];
    w.ViewCount = {20, 10};
    w.PicNames[0] = "under.png";
    auto* under = new PictureBox(&form_);
    under->SetSize(1500, 750);   // 100 x 50 pixels
    QImage& pic = under->ImageRef();
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) pic.setPixel(x, y, x < 50 ? qRgb(200, 0, 0) : qRgb(0, 0, 200));
    d.UnderlayBox[0] = under;
    const QImage original = under->Image();
    view_->SetSize(1500, 750);
    view_->SetBackColor(Color(0xFFFFFF));

    DrawUnderlay(d, *view_, 0);   // mode 0: the picture fits the pattern
    EXPECT_EQ(d.UnderlayMap, (std::array<float, 8>{0, 0, 1500, 750, 0, 0, 1500, 750}));
    EXPECT_EQ(rtest::At(*view_, 10, 10), Color(0x0000C8));
    EXPECT_EQ(rtest::At(*view_, 90, 10), Color(0xC80000));

    // Scrolled by 4 columns the picture stays with the cells.
    w.ViewFirst = {4, 0};
    DrawUnderlay(d, *view_, 0);
    EXPECT_EQ(d.UnderlayMap, (std::array<float, 8>{300, 0, 1200, 750, 0, 0, 1200, 750}));
    // The whole pattern, whatever is scrolled.
    DrawUnderlay(d, *view_, 4);
    EXPECT_EQ(d.UnderlayMap[0], 0.0f);
    EXPECT_EQ(d.UnderlayMap[2], 1500.0f);

    // Fit width over 50 stitches, 5 to the right: the picture starts right
    // of the view's left edge.
    w.ViewFirst = {0, 0};
    w.UnderlayMode = 253;
    w.UnderlaySize = {50, 0};
    w.UnderlayPos = {5, 0};
    DrawUnderlay(d, *view_, 0);
    EXPECT_EQ(d.UnderlayMap[4], 5 * 75.0f);   // 30 twips of picture per stitch on 75-twip cells
    EXPECT_EQ(d.UnderlayMap[0], 0.0f);

    // Hidden, or a source window of no size: nothing drawn, the map kept.
    const std::array<float, 8> kept = d.UnderlayMap;
    w.UnderlayMode = 0;
    w.UnderlayPos = {0, 0};
    w.UnderlayFade = 10;
    DrawUnderlay(d, *view_, 0);
    EXPECT_EQ(d.UnderlayMap, kept);
    w.UnderlayFade = 0;
    {
        RenderScope scope;
        Render.Active = -1;   // a whole-pattern render with the flag clear
        DrawUnderlay(d, *view_, 0);
    }
    EXPECT_EQ(d.UnderlayMap, kept);
    w.UnderlayMode = 254;
    w.UnderlaySize = {0, 0};
    DrawUnderlay(d, *view_, 0);
    EXPECT_EQ(d.UnderlayMap, kept);

    // Faded half way on screen: the view mixes, the underlay stays.
    w.UnderlayMode = 0;
    w.UnderlayFade = 5;
    d.Pens[0].Colors[1] = Color(0xFFFFFF);
    DrawUnderlay(d, *view_, 0);
    const Color mixed = rtest::At(*view_, 10, 10);
    EXPECT_NE(mixed, Color(0x0000C8));
    EXPECT_NE(mixed, Color(0xFFFFFF));
    EXPECT_EQ(under->Image(), original);
    // Chart pages fade the underlay in place and give it back.
    {
        RenderScope scope;
        Render.ForPrint = 1;
        DrawUnderlay(d, *view_, 4);
    }
    EXPECT_NE(rtest::At(*view_, 10, 10), Color(0x0000C8));
    EXPECT_EQ(under->Image(), original);
}

TEST_F(BaseLayerTest, EmbroideryTextureTilesTheViewAndAnEmptyTileEndsIt) {
    c_Object& d = Doc(10, 10);
    d.EmbStitches = {PointRecord{}, PointRecord{1, 1, 1, 0}};
    d.EmbStitchCount = 1;
    ASSERT_NE(d.ClassIsTyp(0), 0);
    CfgDspEmbTx = -1;
    view_->SetSize(1500, 1500);   // 100 x 100 pixels
    PictureBox& texture = WorkPicture(WorkPictureKind::AnyEmbBck, 1);
    texture.SetSize(0, 0);
    DrawBaseItems(d, *view_, nullptr, 150.0f, 150.0f, 0);   // ends: nothing tiled

    texture.SetSize(60, 45);   // 4 x 3 pixels
    texture.ImageRef().fill(qRgb(0, 255, 0));
    texture.ImageRef().setPixel(0, 0, qRgb(255, 0, 0));
    DrawBaseItems(d, *view_, nullptr, 150.0f, 150.0f, 0);
    EXPECT_EQ(rtest::At(*view_, 0, 0), Color(0x0000FF));
    EXPECT_EQ(rtest::At(*view_, 4, 3), Color(0x0000FF));
    EXPECT_EQ(rtest::At(*view_, 97, 98), Color(0x00FF00));

    // A texture larger than the view: one tile at the origin.
    texture.SetSize(3000, 3000);
    texture.ImageRef().fill(qRgb(0, 0, 255));
    texture.ImageRef().setPixel(0, 0, qRgb(255, 0, 0));
    DrawBaseItems(d, *view_, nullptr, 150.0f, 150.0f, 0);
    EXPECT_EQ(rtest::At(*view_, 0, 0), Color(0x0000FF));
    EXPECT_EQ(rtest::At(*view_, 50, 50), Color(0xFF0000));

    // A white background tiles nothing.
    CfgDspEmbBH = -1;
    DrawBaseItems(d, *view_, nullptr, 150.0f, 150.0f, 0);
    EXPECT_EQ(rtest::At(*view_, 0, 0), Color(0xFFFFFF));
    texture.SetSize(0, 0);
}

} // namespace
