// The menus of the pattern view's context menus and of the tools' options:
// the lists of the object, charm and path-edit pop-ups under the Edit menu,
// the back-stitch, region, library and unlock pop-ups, the palette-drag
// pop-up, the charm-and-button options, the creation-mode and global-change
// submenus.
#include <initializer_list>

#include <QAction>
#include <QMenu>

#include "core/c_Lang.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_MenusBuild.h"

namespace tme {

namespace {

struct MdeItem {
    int16_t Index;
    const char* Caption;  // null: a separator
    int16_t Text;
};

void MdeAdd(MenuBuilder& b, QMenu* menu, const std::string& name, std::initializer_list<MdeItem> items) {
    if (!menu) return;
    for (const MdeItem& it : items) {
        if (it.Caption) b.Item(menu, name, it.Index, it.Caption, it.Text);
        else b.Sep(menu, name, it.Index);
    }
}

// Items 98 and 99 of a list move back to its end after items were added.
void MdeCloseLast(const std::string& name) {
    QMenu* menu = MenuList(name);
    if (!menu) return;
    for (int16_t i : {98, 99}) {
        if (QAction* a = MenuItem(name, i)) {
            menu->removeAction(a);
            menu->addAction(a);
        }
    }
}

void MdeHide(const std::string& name, std::initializer_list<int16_t> indexes) {
    for (int16_t i : indexes) MenuVisible(name, i, false);
}

void MdeObject(MenuBuilder& b) {
    QMenu* m = MenuList("m_ObjectOp");
    MdeAdd(b, m, "m_ObjectOp",
           {{0, "Cut", TextId(0x1401)}, {1, "Copy", TextId(0x1402)}, {2, "Erase", TextId(0x1404)}, {3, nullptr, 0},
            {4, "Rotate clockwise", TextId(0x1405)}, {5, "Rotate counter-clockwise", TextId(0x1406)},
            {6, "Filp horizontal", TextId(0x1407)}, {7, "Flip vertical", TextId(0x1408)},
            {8, "Symmetry /", TextId(0x142B)}, {9, "Symmetry \\", TextId(0x142C)},
            {10, "Center horizontal", TextId(0x140E)}, {11, "Center vertical", TextId(0x140F)},
            {12, "Center both", TextId(0x1410)}, {13, "Repeats...", TextId(0x141E)},
            {14, "Use current colour", TextId(0x1541)}});
    QMenu* stack = b.Sub(m, "m_ObjectOp", 15, "Z-Position", TextId(0x106D), "m_ObjectOpStack");
    MdeAdd(b, stack, "m_ObjectOpStack",
           {{0, "Move to top", TextId(0x1548)}, {1, "Move up", TextId(0x1433)}, {2, "Move down", TextId(0x1434)},
            {3, "Move to bottom", TextId(0x1549)}});
    MdeAdd(b, m, "m_ObjectOp", {{20, nullptr, 0}, {21, "Merge with background", TextId(0x140A)}});
    QMenu* mc = b.Sub(m, "m_ObjectOp", 22, "Make charm", TextId(0x142F), "m_ObjectOpMc");
    MdeAdd(b, mc, "m_ObjectOpMc",
           {{0, "Fabric colour", TextId(0x1435)}, {1, "Transparent", TextId(0x1436)},
            {2, "Fabric colour 1:2", TextId(0x1437)}, {3, "Transparent 1:2", TextId(0x1438)}});
    MdeAdd(b, m, "m_ObjectOp", {{23, "Clone", TextId(0x1439)}});
    MdeCloseLast("m_ObjectOp");
}

void MdeCharm(MenuBuilder& b) {
    QMenu* m = MenuList("m_CharmOp");
    MdeAdd(b, m, "m_CharmOp",
           {{0, "Cut", TextId(0x1401)}, {1, "Copy", TextId(0x1402)}, {2, "Erase", TextId(0x1404)}, {9, nullptr, 0},
            {10, "Center horizontal", TextId(0x140E)}, {11, "Center vertical", TextId(0x140F)},
            {12, "Center both", TextId(0x1410)}, {22, nullptr, 0}, {23, "Clone", TextId(0x1439)},
            {24, "Lock", TextId(0x143A)}, {30, nullptr, 0}, {31, "Change text", TextId(0x1411)},
            {32, "Small text", TextId(0x1412)}});
    QMenu* ol = b.Sub(m, "m_CharmOp", 33, "Outline", TextId(0x1413), "m_CharmOpOl");
    MdeAdd(b, ol, "m_CharmOpOl",
           {{0, "Rectangle", TextId(0x1414)}, {1, "Rounded rectangle", TextId(0x1415)}, {2, "Ellipse", TextId(0x1416)},
            {3, "Diamond", TextId(0x1417)}, {4, "Triangle", TextId(0x1418)}, {5, "Shape...", TextId(0x15A5)},
            {6, "Mask...", TextId(0x15A7)}, {10, nullptr, 0}, {11, "Flip horizontal", TextId(0x1407)},
            {12, "Flip vertical", TextId(0x1408)}});
    QMenu* tr = b.Sub(m, "m_CharmOp", 34, "Transparency", TextId(0x1419), "m_CharmOpTr");
    MdeAdd(b, tr, "m_CharmOpTr",
           {{0, "None", TextId(0x141A)}, {1, "Low", TextId(0x141B)}, {2, "Medium", TextId(0x141C)},
            {3, "High", TextId(0x141D)}, {4, "Mask 1", TextId(0x144A)}, {5, "Mask 2", TextId(0x144B)},
            {6, "Mask 3", TextId(0x144C)}});
    QMenu* co = b.Sub(m, "m_CharmOp", 35, "Colours", TextId(0x1422), "m_CharmOpCo");
    MdeAdd(b, co, "m_CharmOpCo",
           {{0, "Original", TextId(0x1423)}, {1, "Grey", TextId(0x1424)}, {2, "Sepia", TextId(0x1425)},
            {3, "Red", TextId(0x1426)}, {4, "Green", TextId(0x1427)}, {5, "Blue", TextId(0x1428)},
            {6, "Lavender", TextId(0x1429)}, {7, "Yellow", TextId(0x142A)}, {8, "Gradient", TextId(0x142E)}});
    QMenu* zo = b.Sub(m, "m_CharmOp", 36, "Position", TextId(0x106D), "m_CharmOpZo");
    MdeAdd(b, zo, "m_CharmOpZo",
           {{0, "Above all", TextId(0x106E)}, {1, "Above Fabric/Below Cutouts", TextId(0x106F)},
            {2, "Above Cutouts/Below Crosses", TextId(0x1070)}, {9, nullptr, 0},
            {10, "Move to top", TextId(0x1548)}, {11, "Move up", TextId(0x1433)},
            {12, "Move down", TextId(0x1434)}, {13, "Move to bottom", TextId(0x1549)}});
    QMenu* zf = b.Sub(m, "m_CharmOp", 37, "Zoom", TextId(0x1072), "m_CharmOpZf");
    static const char* const kZoom[20] = {"100%", "110%", "120%", "130%", "140%", "150%", "160%",
                                          "170%", "180%", "190%", "200%", "220%", "240%", "260%",
                                          "280%", "300%", "325%", "350%", "375%", "400%"};
    for (int16_t i = 0; i < 20; ++i) b.Item(zf, "m_CharmOpZf", i, kZoom[i], 0);
    MdeAdd(b, zf, "m_CharmOpZf", {{50, nullptr, 0}, {51, "Permanent size (gain memory)", TextId(0x104C)}});
    MdeAdd(b, m, "m_CharmOp", {{38, "Settings...", TextId(0x1073)}});
    QMenu* ct = b.Sub(m, "m_CharmOp", 39, "Canvas", TextId(0x1074), "m_CharmOpCt");
    b.Item(ct, "m_CharmOpCt", 0, "Disabled", TextId(0x1495));
    static const char* const kCanvas[7] = {"15%", "20%", "25%", "30%", "35%", "40%", "45%"};
    for (int16_t i = 1; i <= 7; ++i) b.Item(ct, "m_CharmOpCt", i, kCanvas[i - 1], 0);
    MdeAdd(b, ct, "m_CharmOpCt", {{50, nullptr, 0}, {51, "Texture...", TextId(0x1060)}});
    QMenu* sh = b.Sub(m, "m_CharmOp", 40, "Shadow", TextId(0x1075), "m_CharmOpSh");
    MdeAdd(b, sh, "m_CharmOpSh",
           {{0, "Disabled", TextId(0x1495)}, {1, "8 pixels", TextId(0x2C72)}, {2, "16 pixels A", TextId(0x2C73)},
            {3, "16 pixels B", TextId(0x2C74)}});
    QMenu* ed = b.Sub(m, "m_CharmOp", 41, "Edit", TextId(0x1079), "m_CharmOpEd");
    MdeAdd(b, ed, "m_CharmOpEd", {{1, "Flip horizontal", TextId(0x1407)}, {2, "Flip vertical", TextId(0x1408)}});
    MdeAdd(b, m, "m_CharmOp", {{88, nullptr, 0}, {89, "Website...", TextId(0x1071)}});
    MdeCloseLast("m_CharmOp");
}

void MdeEmbEdit(MenuBuilder& b) {
    QMenu* m = MenuList("m_EmbEditOp");
    MdeAdd(b, m, "m_EmbEditOp",
           {{0, "Rotate right", TextId(0x1405)}, {1, "Rotate left", TextId(0x1406)},
            {2, "Flip horizontal", TextId(0x1407)}, {3, "Flip vertical", TextId(0x1408)},
            {4, "Repeat", TextId(0x1440)}, {5, "Resize...", TextId(0x142D)}, {6, nullptr, 0},
            {7, "Edit stitches", TextId(0x1034)}, {8, nullptr, 0}, {9, "Adjust size", TextId(0x1035)}});
    QMenu* fab = b.Sub(m, "m_EmbEditOp", 10, "More fabric", TextId(0x1036), "m_EmbEditOpFab");
    MdeAdd(b, fab, "m_EmbEditOpFab",
           {{0, "At left", TextId(0x4013)}, {1, "At right", TextId(0x4014)}, {2, "Above", TextId(0x1433)},
            {3, "Below", TextId(0x1434)}, {4, "Around", TextId(0x1449)}});
    MdeHide("m_EmbEditOp", {4, 5, 7});
    MdeCloseLast("m_EmbEditOp");
}

void MdeToolLists(MenuBuilder& b) {
    MdeAdd(b, MenuList("m_ChBtOp"), "m_ChBtOp",
           {{0, "My button...", TextId(0x1555)}, {1, "My charm...", TextId(0x1556)}, {2, "My text...", TextId(0x1554)},
            {3, "My empty charm...", TextId(0x1553)}, {4, "My freehand charm...", TextId(0x1552)}});
    MdeCloseLast("m_ChBtOp");
    MdeAdd(b, MenuList("m_BSmodeCM"), "m_BSmodeCM",
           {{0, "Move dark backstitches to foreground", TextId(0x17C9)},
            {1, "Move dark backstitches to background", TextId(0x17CA)},
            {2, "Move backstitches with current colour to foreground", TextId(0x17CB)},
            {3, "Move backstitches with current colour to background", TextId(0x17CC)}});
    QMenu* glob = MenuList("m_GlobChg");
    MdeAdd(b, glob, "m_GlobChg",
           {{0, "Convert &crosses to petite stitches", TextId(0x139E)},
            {1, "Convert &quarter stitches to petite stitches", TextId(0x139A)},
            {2, "Convert &all stitches to petite stitches", TextId(0x139D)},
            {3, "Convert &petite stitches to quarter stitches", TextId(0x139C)}});
    if (glob) {
        QMenu* bd = b.Sub(glob, "m_GlobChg", 4, "Convert crosses to &beads", TextId(0x139B), "m_GlobChgBd");
        MdeAdd(b, bd, "m_GlobChgBd",
               {{0, "Mill Hill", 0}, {1, "Mirabilia", 0}, {2, "Miyuki Delica", 0}, {3, "SJ Designs 14/0", 0}});
    }
    MdeAdd(b, glob, "m_GlobChg",
           {{10, nullptr, 0}, {11, "Cut around pattern", TextId(0x153E)}, {20, nullptr, 0},
            {21, "Lock all charms", TextId(0x1398)}, {22, "Unlock all charms", TextId(0x1399)}});
}

void MdePopups(MenuBuilder& b) {
    QMenu* bs = b.Popup("m_BsEdOp");
    MdeAdd(b, bs, "m_BsEdOp", {{0, "Delete stitch", TextId(0x1540)}, {1, "Use current colour", TextId(0x1541)}});
    QMenu* st = b.Sub(bs, "m_BsEdOp", 2, "Style", TextId(0x1542), "m_BsStOp");
    MdeAdd(b, st, "m_BsStOp",
           {{0, "By colour", TextId(0x153D)}, {1, "Continuous", TextId(0x1536)}, {2, "Dash", TextId(0x1537)},
            {3, "Dot", TextId(0x1538)}, {4, "Dash/dot", TextId(0x1539)}, {5, "Tracks", TextId(0x153A)},
            {6, "Squiggle", TextId(0x153B)}, {7, "Plus", TextId(0x153C)}, {8, "<free>", 0}, {9, nullptr, 0},
            {10, "Straight", TextId(0x1543)}, {11, "Curve 1", TextId(0x1544)}, {12, "Curve 2", TextId(0x1545)},
            {13, "Curve 3", TextId(0x1546)}, {14, "Curve 4", TextId(0x1547)}});
    MdeHide("m_BsStOp", {8});
    MdeAdd(b, bs, "m_BsEdOp", {{3, "On top", TextId(0x1548)}, {4, "Below", TextId(0x1549)}});
    b.CloseItems(bs, "m_BsEdOp");
    // The pop-up of a picked back stitch, opened by its own name.
    MenuPopupFile("m_Backstitch", "m_BsEdOp");

    QMenu* cut = b.Popup("m_CutoutOp");
    MdeAdd(b, cut, "m_CutoutOp", {{0, "Delete this cutout", TextId(0x15B1)}});
    QMenu* lgd = b.Sub(cut, "m_CutoutOp", 1, "Display legend", TextId(0x15B3), "m_CutoutOpLgd");
    MdeAdd(b, lgd, "m_CutoutOpLgd",
           {{0, "None", TextId(0x15B4)}, {1, "Top left", TextId(0x15B5)}, {2, "Top right", TextId(0x15B6)},
            {3, "Bottom left", TextId(0x15B7)}, {4, "Bottom right", TextId(0x15B8)}});
    QMenu* shp = b.Sub(cut, "m_CutoutOp", 2, "Shape", TextId(0x15B9), "m_CutoutOpShp");
    MdeAdd(b, shp, "m_CutoutOpShp",
           {{0, "Rectangle", TextId(0x1414)}, {1, "Ellipse", TextId(0x1416)}, {2, "Zigzag 1", 0}, {3, "Zigzag 2", 0}});
    QMenu* out = b.Sub(cut, "m_CutoutOp", 3, "Outline", TextId(0x15BA), "m_CutoutOpOut");
    MdeAdd(b, out, "m_CutoutOpOut",
           {{0, "None", TextId(0x15BB)}, {1, "Thin", TextId(0x15BC)}, {2, "Medium", TextId(0x15BD)},
            {3, "Large", TextId(0x15BE)}});
    MdeHide("m_CutoutOp", {1, 2, 3});
    b.CloseItems(cut, "m_CutoutOp");

    QMenu* lc = b.Popup("m_LibChaOp");
    MdeAdd(b, lc, "m_LibChaOp", {{0, "Flip horizontal", TextId(0x1407)}, {1, "Flip vertical", TextId(0x1408)}});
    b.CloseItems(lc, "m_LibChaOp");
    QMenu* lib = b.Popup("m_LibraryOp");
    MdeAdd(b, lib, "m_LibraryOp",
           {{0, "Rotate clockwise", TextId(0x1405)}, {1, "Rotate counter-clockwise", TextId(0x1406)},
            {2, "Filp horizontal", TextId(0x1407)}, {3, "Flip vertical", TextId(0x1408)},
            {4, "Flip oblique \\", TextId(0x142B)}, {5, "Flip oblique /", TextId(0x142C)}});
    b.CloseItems(lib, "m_LibraryOp");
    QMenu* un = b.Popup("m_ObjUnlckOp");
    MdeAdd(b, un, "m_ObjUnlckOp", {{0, "Unlock", TextId(0x143B)}, {1, "Unlock and edit", TextId(0x143C)}});
    b.CloseItems(un, "m_ObjUnlckOp");
    QMenu* drag = b.Popup("m_PalDragOp");
    MdeAdd(b, drag, "m_PalDragOp",
           {{0, "Exchange colours", TextId(0x1461)}, {1, "Merge colours", TextId(0x1462)},
            {2, "In between colours...", TextId(0x1463)}});
    b.CloseItems(drag, "m_PalDragOp");
    QMenu* symbols = b.Popup("m_SymbolsOp");
    MdeAdd(b, symbols, "m_SymbolsOp",
           {{0, "Use this font as default symbol font", TextId(0x1560)},
            {1, "Use this symbol font for whole palette", TextId(0x1561)}, {50, nullptr, 0},
            {51, "Set arbitrary symbol if missing", TextId(0x1562)}});
    b.CloseItems(symbols, "m_SymbolsOp");
}

// The quilting path editor's pop-ups: the insertion options and the path
// commands with their submenus (captions without a text come from PopupIni).
void MdeQedit(MenuBuilder& b) {
    QMenu* ins = b.Popup("m_QedInsOp");
    MdeAdd(b, ins, "m_QedInsOp",
           {{0, "Insert", 0}, {1, "Hang", 0}, {2, nullptr, 0}, {3, "Chain", 0}, {98, nullptr, 0},
            {99, "Close this menu", TextId(0x140B)}});
    QMenu* more = b.Popup("m_QedMoreOp");
    MdeAdd(b, more, "m_QedMoreOp",
           {{1, "Reflect", 0}, {2, "Reflect and close", 0}, {10, nullptr, 0},
            {11, "Change start point", TextId(0x1037)}});
    QMenu* ar = b.Sub(more, "m_QedMoreOp", 12, "Circular array", TextId(0x103A), "m_QedMoreOpAr");
    static const char* const kCopies[7] = {"2", "3", "4", "5", "6", "7", "8"};
    for (int16_t i = 2; i <= 8; ++i) b.Item(ar, "m_QedMoreOpAr", i, kCopies[i - 2], 0);
    MdeAdd(b, more, "m_QedMoreOp",
           {{20, nullptr, 0}, {21, "Revert sewing direction", TextId(0x1038)}, {22, "Rotate", TextId(0x103B)},
            {23, "Apply effect...", TextId(0x103C)}});
    QMenu* wd = b.Sub(more, "m_QedMoreOp", 24, "Insert word", TextId(0x103E), "m_QedMoreOpWd");
    MdeAdd(b, wd, "m_QedMoreOpWd",
           {{0, "Word...", TextId(0x1411)}, {1, "Apply effect...", TextId(0x103C)}, {10, nullptr, 0},
            {11, "Always rotated", 0}});
    QMenu* it = b.Sub(wd, "m_QedMoreOpWd", 12, "Italic", 0, "m_QedMoreOpWdIt");
    MdeAdd(b, it, "m_QedMoreOpWdIt", {{0, "0\xB0", 0}, {1, "15\xB0", 0}, {2, "30\xB0", 0}});
    MdeAdd(b, wd, "m_QedMoreOpWd", {{20, nullptr, 0}, {21, "Insert", 0}, {22, "Hang", 0}});
    MdeAdd(b, more, "m_QedMoreOp",
           {{30, nullptr, 0}, {31, "Cut", TextId(0x1401)}, {32, "Copy", TextId(0x1402)},
            {33, "Delete points", TextId(0x103D)}, {98, nullptr, 0}, {99, "Close this menu", TextId(0x140B)}});
}

} // namespace

void MenusDefEditor(MenuBuilder& b) {
    MdeObject(b);
    MdeCharm(b);
    MdeEmbEdit(b);
    MdeToolLists(b);
    MdePopups(b);
    MdeQedit(b);
}

} // namespace tme
