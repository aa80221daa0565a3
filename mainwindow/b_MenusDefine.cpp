// The menu tree of the main window: every title, list and item with its
// index, design caption, text id, shortcut and design state (hidden or
// disabled until the menu state says otherwise).
#include <initializer_list>
#include <string_view>
#include <tuple>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "core/c_Lang.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_MenusBuild.h"

namespace tme {

namespace {

// One item of a plain list: a separator when caption is null.
struct MenusDefItem {
    // Key of the item in the registry, together with the list name; it says nothing about
    // position. Items stand in the order they are added: in m_Edit the entries come as 0, 3, 1, 2,
    // so Redo (3) sits right under Undo (0) and above separator 1. Moving an entry is free, but
    // renumbering one changes what MenuEnabled, MenuVisible and MenuCaption address.
    int16_t Index;
    // Shown as written only when Text is 0. With a text id the language text replaces it, and all
    // that is kept of the caption is a trailing "...", which MenusText adds to a text that lacks
    // it. Dropping the dots here can therefore change the menu on screen.
    const char* Caption;
    // Language text id; 0 keeps Caption as it stands, in whatever language the program runs.
    int16_t Text;
    // Null leaves the item without a shortcut. Otherwise the string is handed to QKeySequence as
    // Latin-1, so it has to be in the form Qt parses, such as "Ctrl+N".
    const char* Keys = nullptr;
};

// Appends at the end of the menu, so one list is often filled by several calls with a submenu made
// between them; that is how a submenu gets its place among plain items. The name is the registry
// list the items are filed under and need not be the menu's own: m_Edit and m_Edit2 both go into
// the one Edit menu.
void MenusDefAdd(MenuBuilder& b, QMenu* menu, const std::string& name, std::initializer_list<MenusDefItem> items) {
    for (const MenusDefItem& it : items) {
        // The test is for a null pointer, not for length, so an entry with an empty caption still
        // becomes an item. For a separator, Text and Keys are ignored.
        if (it.Caption) b.Item(menu, name, it.Index, it.Caption, it.Text, it.Keys);
        else b.Sep(menu, name, it.Index);
    }
}

// Goes through the registry by name and index rather than through QAction pointers, so each call
// stands after the lines that file the items it names. An index that opens a submenu greys the
// entry leading to it, not the items inside.
void MenusDefDisable(const std::string& name, std::initializer_list<int16_t> indexes) {
    for (int16_t i : indexes) MenuEnabled(name, i, false);
}

// Works on separators as well, since MenuBuilder::Sep files them under a key. A group can so
// vanish together with its dividing line, as m_FileOp 100 does with the recent files below it.
void MenusDefHide(const std::string& name, std::initializer_list<int16_t> indexes) {
    for (int16_t i : indexes) MenuVisible(name, i, false);
}

// The position in this table is the item index in m_ZoomOp: entry 0 is "10%", entry 8 "100%",
// entry 28 "1500%". The size is tied to the loop 0..28 in MenusDefView. A missing initialiser
// would still compile and leave a null pointer, which MenusText turns into a blank caption, so
// table, size and loop have to change together.
const char* const kMenusZoomCaptions[29] = {"10%",  "15%",  "20%",  "30%",  "40%",  "50%",   "66%",   "75%",
                                           "100%", "125%", "150%", "175%", "200%", "250%",  "300%",  "350%",
                                           "400%", "450%", "500%", "600%", "700%", "800%",  "900%",  "1000%",
                                           "1100%", "1200%", "1300%", "1400%", "1500%"};

// The titles of the bar: the full interface, then the simple one (hidden
// until it is chosen). The Window title waits for a first pattern window.
struct MenusDefTopItem {
    // Serves as the search key of MenusDefTop, as the title's registry name (with kMenuTitle) and
    // as the name by which MenuBuilder::Top recognises a title it has already made.
    const char* Name;
    const char* Caption;
    int16_t Text;
    // List name the title's menu is registered under. When it is empty, Top uses the title's own
    // name for the list too.
    const char* Array;
    // Applied by MenusDefTitles alone. MenusDefTop does not look at it, so fetching a title again
    // while the rest of the tree is built leaves the visibility it has by then untouched.
    bool Shown;
};

// MenusDefTitles walks this table from top to bottom and each new title is appended to the bar, so
// the row order is the order on screen. The two interfaces share the bar and some texts: m_File
// and n_File both use 0x1000 and differ only in name, list and Shown. At start the hidden ones are
// m_Window and the three n_ titles.
constexpr MenusDefTopItem kMenusDefTops[] = {
    {"m_File", "File", TextId(0x1000), "m_FileOp", true},    {"m_Edition", "Edit", TextId(0x2C70), "", true},
    {"m_Display", "View", TextId(0x104E), "", true},          {"m_Tools", "Tools", TextId(0x1004), "", true},
    {"m_Window", "Window", TextId(0x1001), "m_WindowOp", false}, {"m_Help", "Help", TextId(0x1002), "m_HelpOp", true},
    {"n_File", "File", TextId(0x1000), "n_FileOp", false},    {"n_View", "View", TextId(0x104E), "n_ViewOp", false},
    {"n_Help", "Help", TextId(0x1002), "n_HelpOp", false}};

// Used both to make a title and to find it again. The first call for a name creates the menu;
// later calls with the same builder, or with a copy taken after the titles were made, get the same
// QMenu from the builder's map. That is what lets MenusBuildDeferred put the titles up first and
// have the lists filled later without doubling the bar.
QMenu* MenusDefTop(MenuBuilder& b, std::string_view name) {
    for (const MenusDefTopItem& t : kMenusDefTops)
        if (name == t.Name) return b.Top(t.Name, t.Caption, t.Text, t.Array);
    // Callers in this module pass the result straight on to the builder, which dereferences it, so
    // a name asked for has to match a row of the table letter for letter.
    return nullptr;
}

// ---------------------------------------------------------------------------

void MenusDefFile(MenuBuilder& b) {
    // With the titles already made, this only fetches the File menu; everything below is appended
    // to it in reading order.
    QMenu* file = MenusDefTop(b, "m_File");
    b.Item(file, "m_FileOp", 0, "New", TextId(0x1100), "Ctrl+N");
    b.Item(file, "m_FileOp", 1, "New from copy", TextId(0x1101));
    b.Item(file, "m_FileOp", 2, "Open...", TextId(0x1102), "Ctrl+O");
    // Made here, between the single items and the next MenusDefAdd, because addMenu appends: that
    // puts it right below Open. The entry itself has the key m_FileOp 3, while the items inside
    // belong to m_FileMoreOp.
    QMenu* more = b.Sub(file, "m_FileOp", 3, "Open more...", TextId(0x1103), "m_FileMoreOp");
    MenusDefAdd(b, more, "m_FileMoreOp",
                {{0, "Sample pattern...", TextId(0x1180), "F5"}, {1, "Free pattern...", TextId(0x1181), "F6"},
                 {10, nullptr, 0}, {11, "Open clipboard", TextId(0x1182)}, {20, nullptr, 0},
                 {21, "File browser...", TextId(0x1183), "Ctrl+B"}});
    QMenu* folders = b.Sub(file, "m_FileOp", 4, "Open from recent folder", TextId(0x1120), "m_FileFldOp");
    // Eight hidden places for recent folders, made ahead of time so that they stand above the
    // clearing command. RecentFoldersMenuFill works on exactly the indexes 0..7, so the bound here
    // and the range there belong together.
    for (int16_t i = 0; i <= 7; ++i) b.Item(folders, "m_FileFldOp", i, "", 0)->setVisible(false);
    b.Item(folders, "m_FileFldOp", 8, "Clear recent folder list", TextId(0x1104));
    MenusDefAdd(b, file, "m_FileOp",
                {{5, nullptr, 0}, {6, "Save", TextId(0x1105), "Ctrl+S"}, {7, "Save as...", TextId(0x1106)},
                 {8, nullptr, 0}, {9, "Print...", TextId(0x1107), "Ctrl+P"}});
    QMenu* clip = b.Sub(file, "m_FileOp", 10, "Copy to clipboard (white)", TextId(0x110A), "m_FileOpClp");
    MenusDefAdd(b, clip, "m_FileOpClp",
                {{0, "White background", TextId(0x110B)}, {1, "Black background", TextId(0x110C)}});
    MenusDefAdd(b, file, "m_FileOp",
                {{11, "Create PDF sheet...", TextId(0x1121)}, {89, nullptr, 0},
                 {90, "Convert to cross stitch", TextId(0x110F)}, {91, "Convert to embroidery...", TextId(0x1109)},
                 {92, "Convert to knitting...", TextId(0x110D)}, {93, "Convert to latch hooking...", TextId(0x110E)},
                 {94, "Convert to quilting", TextId(0x1110)}, {95, nullptr, 0}, {96, "Attach...", TextId(0x1125)},
                 {97, "Recover...", TextId(0x1124)}, {98, nullptr, 0}, {99, "Exit", TextId(0x1108)},
                 {100, nullptr, 0}});
    // Places for eight recent files, 101 to 108, framed by separator 100 and the clearing command
    // 109. Unlike the folder places they are not hidden one by one here but together with their
    // frame at the end of the function.
    for (int16_t i = 101; i <= 108; ++i) b.Item(file, "m_FileOp", i, "", 0);
    b.Item(file, "m_FileOp", 109, "Clear recent file list", TextId(0x1104));
    // What stays usable at start includes New (0), Open (2), the two submenus 3 and 4, Recover
    // (97) and Exit (99). Index 10 is a submenu entry: greying it closes off both of its
    // background choices at once.
    MenusDefDisable("m_FileOp", {1, 6, 7, 9, 10, 11, 90, 91, 92, 93, 94, 96});
    // Covers the whole range 100..109, separator and clearing command included, so File ends with
    // Exit until the recent files are filled in.
    MenusDefHide("m_FileOp", {100, 101, 102, 103, 104, 105, 106, 107, 108, 109});
}

void MenusDefEdit(MenuBuilder& b) {
    QMenu* edit = MenusDefTop(b, "m_Edition");
    // This list and m_Edit2 are parts of one menu; the titles made between them are entries of
    // their own, each with a name and kMenuTitle as its key.
    MenusDefAdd(b, edit, "m_Edit", {{0, "&Undo", TextId(0x4007), "Ctrl+Z"}, {3, "&Redo", TextId(0x2C10), "Ctrl+Y"},
                                    {1, nullptr, 0}, {2, "Select", TextId(0x101E)}});
    MenuEnabled("m_Edit", 0, false);
    MenuEnabled("m_Edit", 3, false);

    // A Title has two names: m_SelItems with kMenuTitle addresses the entry in the Edit menu,
    // m_SelItemsOp with an index addresses the items inside. Captions in angle brackets such as
    // this one do not reach the screen, because a text id is given along with them.
    QMenu* items = b.Title(edit, "m_SelItems", "<selection mode>", TextId(0x101F), "m_SelItemsOp");
    MenusDefAdd(b, items, "m_SelItemsOp",
                {{0, "Crosses", TextId(0x150F)}, {1, "Backstitches", TextId(0x1510)},
                 {2, "French knots", TextId(0x1507)}, {3, "Beads", TextId(0x1508)}, {4, nullptr, 0},
                 {5, "Current colour only", TextId(0x154A)}, {50, nullptr, 0}, {51, "&Select all", TextId(0x151C)},
                 {52, "&Deselect all", TextId(0x151D)}});
    QMenu* isl = b.Sub(items, "m_SelItemsOp", 53, "Island detection", TextId(0x1551), "m_IslMode");
    MenusDefAdd(b, isl, "m_IslMode", {{0, "Single colour", TextId(0x155C)}, {1, "All colours", TextId(0x155D)},
                                      {10, nullptr, 0}, {11, "Detect now", TextId(0x1563)}});
    b.Sep(items, "m_SelItemsOp", 70);
    // Gets no items in this function. If the submenu still has no visible item when the parent
    // list opens, MenuEmptySubmenusOff greys the entry, and gives it back once there is something
    // to show.
    b.Sub(items, "m_SelItemsOp", 71, "Global change", TextId(0x152C), "m_GlobChg");
    b.Item(items, "m_SelItemsOp", 72, "Cut regions", TextId(0x152F));
    QMenu* hide = b.Sub(items, "m_SelItemsOp", 73, "Hide regions", TextId(0x154B), "m_SelItemsOpShp");
    MenusDefAdd(b, hide, "m_SelItemsOpShp", {{0, "Rectangle", TextId(0x1414)}, {1, "Ellipse", TextId(0x1416)}});
    QMenu* draw = b.Sub(items, "m_SelItemsOp", 74, "Draw shapes", TextId(0x154C), "m_SelItemsOpDrw");
    MenusDefAdd(b, draw, "m_SelItemsOpDrw",
                {{0, "Rectangle", TextId(0x1414)}, {1, "Ellipse", TextId(0x1416)}, {2, "Diamond", TextId(0x1417)}});
    QMenu* vp = b.Sub(items, "m_SelItemsOp", 75, "Create window", TextId(0x154D), "m_SelItemsOpVP");
    // Three sizes with text id 0, so the language texts give them no words. MenuSizeFactorText
    // counts its size codes over the same range 0..2.
    for (int16_t i = 0; i <= 2; ++i) b.Item(vp, "m_SelItemsOpVP", i, "", 0);
    MenusDefAdd(b, vp, "m_SelItemsOpVP", {{9, nullptr, 0}, {10, "Delete window", TextId(0x154F)}});
    // Comes after the last visible entry, since the separator 98 and the closing item 99 are
    // appended like any other. A list that uses this call has to keep 98 and 99 free for it; lists
    // that need those numbers themselves, such as m_FileOp and m_HelpOp, do without it.
    b.CloseItems(items, "m_SelItemsOp");

    QMenu* sel = b.Title(edit, "m_Selection", "<selection>", TextId(0x1020), "m_SelOp");
    MenusDefAdd(b, sel, "m_SelOp",
                {{0, "Cut", TextId(0x1401)}, {1, "Copy", TextId(0x1402)}, {2, "Clear area", TextId(0x1403)}});
    QMenu* change = b.Sub(sel, "m_SelOp", 3, "Change", TextId(0x139F), "m_SelOpOp");
    MenusDefAdd(b, change, "m_SelOpOp",
                {{0, "Full crosses to petite", TextId(0x139E)}, {1, "Quarters to petite", TextId(0x139A)},
                 {2, "All stitches to petite", TextId(0x139D)}, {3, "All petite to stitches", TextId(0x139C)}});
    QMenu* beads = b.Sub(change, "m_SelOpOp", 4, "Crosses to beads", TextId(0x139B), "m_SelOpOpBd");
    // Proper names, so they carry text id 0 and read the same in every language.
    MenusDefAdd(b, beads, "m_SelOpOpBd",
                {{0, "Mill Hill", 0}, {1, "Mirabilia", 0}, {2, "Miyuki Delica", 0}, {3, "SJ Designs 14/0", 0}});
    b.Item(change, "m_SelOpOp", 5, "Resize...", TextId(0x142D));
    MenusDefAdd(b, sel, "m_SelOp",
                {{9, nullptr, 0}, {10, "Rotate clockwise", TextId(0x1405)},
                 {11, "Rotate counter-clockwise", TextId(0x1406)}, {12, "Filp horizontal", TextId(0x1407)},
                 {13, "Flip vertical", TextId(0x1408)}, {14, "Symmetry /", TextId(0x142B)},
                 {15, "Symmetry \\", TextId(0x142C)}, {16, "Center horizontal", TextId(0x140E)},
                 {17, "Center vertical", TextId(0x140F)}, {18, "Center both", TextId(0x1410)},
                 {19, "Use current colour", TextId(0x1541)}, {20, nullptr, 0}, {21, "Make object", TextId(0x1409)},
                 {22, "Save as specialty stitch", TextId(0x140C)}, {23, "Save as motif", TextId(0x140D)}});
    QMenu* charm = b.Sub(sel, "m_SelOp", 24, "Make charm", TextId(0x142F), "m_SelOpMc");
    MenusDefAdd(b, charm, "m_SelOpMc",
                {{0, "Fabric colour", TextId(0x1435)}, {1, "Transparent", TextId(0x1436)},
                 {2, "Fabric colour 1:2", TextId(0x1437)}, {3, "Transparent 1:2", TextId(0x1438)}});
    b.CloseItems(sel, "m_SelOp");
    // A state of its own below the greyed title: enabling m_Selection later does not enable this
    // item, which needs a call with its own key.
    MenusDefDisable("m_SelOp", {23});

    // The explicit std::tuple makes the braced list possible: its deduction turns string literals
    // of different lengths into const char*, so both rows have one type. Each title gets just the
    // hidden closing pair here, and neither a hidden item nor a separator counts as content for
    // MenuEmptySubmenusOff.
    for (const auto& [title, caption, id, array] :
         {std::tuple{"m_Object", "<object>", TextId(0x1021), "m_ObjectOp"},
          std::tuple{"m_Charm", "<charm>", TextId(0x1022), "m_CharmOp"}}) {
        QMenu* m = b.Title(edit, title, caption, id, array);
        b.CloseItems(m, array);
    }
    QMenu* pal = b.Title(edit, "m_Palette", "<palette>", TextId(0x1023), "m_PaletteOp");
    MenusDefAdd(b, pal, "m_PaletteOp",
                {{0, "Show available colours", TextId(0x1441)}, {1, "Show colour properties", TextId(0x1442)},
                 {3, nullptr, 0}, {4, "Delete this colour", TextId(0x1444)},
                 {5, "Delete unused colours", TextId(0x1445)}, {6, "Remove duplicates", TextId(0x1446)},
                 {7, "Standardize palette", TextId(0x1447)}, {8, "Use colours in stock", TextId(0x1448)},
                 {50, nullptr, 0}});
    QMenu* high = b.Sub(pal, "m_PaletteOp", 51, "Highlight current colour", TextId(0x1488), "m_PalHigh");
    MenusDefAdd(b, high, "m_PalHigh", {{0, "Disabled", TextId(0x1495)}, {1, "Style 1", TextId(0x1496)},
                                       {2, "Style 2", TextId(0x1497)}});
    MenusDefAdd(b, pal, "m_PaletteOp", {{52, "Display colour symbols", TextId(0x148C)},
                                        {53, "Display blended colours", TextId(0x148D)}});
    // A third list below Edit and Palette: the entry is m_PaletteOp 54, its choices are
    // m_PalOrder. The choices 0 to 10 are parted by separator 11 from the editing command 12.
    QMenu* order = b.Sub(pal, "m_PaletteOp", 54, "Order palette", TextId(0x148F), "m_PalOrder");
    MenusDefAdd(b, order, "m_PalOrder",
                {{0, "Order added", TextId(0x1529)}, {1, "Order by reference", TextId(0x1520)},
                 {2, "Order by description", TextId(0x1521)}, {3, "Order by colour (bright to dark)", TextId(0x1522)},
                 {4, "Order by colour (dark to bright)", TextId(0x1523)}, {5, "Order by hue", TextId(0x1524)},
                 {6, "Order by colour (coloured to grey)", TextId(0x1525)},
                 {7, "Order by colour (grey to coloured)", TextId(0x1526)},
                 {8, "Order by ascending usage", TextId(0x1527)}, {9, "Order by descending usage", TextId(0x1528)},
                 {10, "User-defined order", TextId(0x152A)}, {11, nullptr, 0},
                 {12, "Edit user defined order", TextId(0x152B)}});
    MenusDefAdd(b, pal, "m_PaletteOp", {{60, nullptr, 0}, {61, "Save this palette...", TextId(0x148A)},
                                        {62, "Floss usage...", TextId(0x148E)}});
    QMenu* lgd = b.Sub(pal, "m_PaletteOp", 63, "Create legend object", TextId(0x1490), "m_PaletteOpLgd");
    // The two sizes (9 and 10) have text id 0 and are shown as written, inch marks included. The
    // inch figures are rounded from the millimetres: 30 / 25.4 is about 1.18, shown as 1.2, and 6
    // / 25.4 about 0.236, shown as 0.24. A new size needs both figures worked out by hand.
    MenusDefAdd(b, lgd, "m_PaletteOpLgd",
                {{0, "Number", TextId(0x14B0)}, {1, "Number - Range", TextId(0x14B1)},
                 {2, "Number Description", TextId(0x14B2)}, {3, "Number Description - Range", TextId(0x14B3)},
                 {4, "Key Number", TextId(0x14B4)}, {5, "Key Number - Range", TextId(0x14B5)},
                 {6, "Key Number Description", TextId(0x14B6)},
                 {7, "Key Number Description - Range", TextId(0x14B7)}, {8, nullptr, 0},
                 {9, "30 x 6 mm (1.2 x 0.24 \")", 0}, {10, "15 x 3 mm (0.6 x 0.12 \")", 0}, {11, nullptr, 0},
                 {12, "Create", TextId(0x14B8)}});
    b.Item(pal, "m_PaletteOp", 64, "Edit my stock...", TextId(0x1492));
    b.CloseItems(pal, "m_PaletteOp");
    MenusDefDisable("m_PaletteOp", {8});

    QMenu* avail = b.Title(edit, "m_AvailCol", "<available colour>", TextId(0x1024), "m_AvailColOp");
    // Items 53, 91 and 92 have text id 0 and show these English captions in every language; the
    // others take the language's words.
    MenusDefAdd(b, avail, "m_AvailColOp",
                {{0, "Add this colour", TextId(0x1481)}, {1, "Blend this floss with current one", TextId(0x1482)},
                 {2, "Use this floss as holding thread", TextId(0x1483)}, {3, "Rather use this colour", TextId(0x1484)},
                 {4, "Use nearest floss as holding thread", TextId(0x1485)}, {50, nullptr, 0},
                 {51, "Convert this floss to", TextId(0x1486)}, {52, "Convert all flosses to", TextId(0x1488)},
                 {53, "Convert all flosses to tint", 0}, {90, nullptr, 0}, {91, "Add to my stock", 0},
                 {92, "Remove from my stock", 0}});
    // Hidden rather than greyed, so the list opens without these two lines. Showing them again
    // takes MenuVisible, not MenuEnabled.
    MenusDefHide("m_AvailColOp", {1, 2});
    b.CloseItems(avail, "m_AvailColOp");
    QMenu* ranges = b.Title(edit, "m_AvailPal", "Available palette", TextId(0x2C71), "m_AvailPalOp");
    // Items 1 to 3 share one text id and so read alike as built; only the index tells them apart.
    MenusDefAdd(b, ranges, "m_AvailPalOp",
                {{0, "From current floss", TextId(0x14A1)}, {1, "From blended floss 1", TextId(0x14A3)},
                 {2, "From blended floss 2", TextId(0x14A3)}, {3, "From blended floss 3", TextId(0x14A3)},
                 {60, nullptr, 0}, {61, "Select ranges to display...", TextId(0x148B)},
                 {62, "Edit my stock...", TextId(0x1492)}, {63, "Save range as palette", TextId(0x1498)},
                 {64, "Edit colours...", TextId(0x1499)}});
    b.CloseItems(ranges, "m_AvailPalOp");
    // Same scheme as the object and charm titles above: the entry and its list exist from the
    // start under their keys, with nothing visible inside yet.
    for (const auto& [title, caption, id, array] :
         {std::tuple{"m_SpecialtyPnl", "<specialtypanel>", TextId(0x1026), "m_SpecPnlOp"},
          std::tuple{"m_LibraryPnl", "<librarypanel>", TextId(0x1027), "m_LibPnlOp"},
          std::tuple{"m_StitchedFont", "<stitchedfont>", TextId(0x102A), "m_StitchedFontOp"},
          std::tuple{"m_EmbEdit", "<embedit>", TextId(0x1033), "m_EmbEditOp"}}) {
        QMenu* m = b.Title(edit, title, caption, id, array);
        b.CloseItems(m, array);
    }
    // Greys the titles of Edit by their own keys, which leaves the states of the items inside
    // alone. m_AvailPal is the one title of this menu not named here, so it can be opened from the
    // start.
    for (const char* t : {"m_SelItems", "m_Selection", "m_Object", "m_Charm", "m_Palette", "m_AvailCol",
                          "m_SpecialtyPnl", "m_LibraryPnl", "m_StitchedFont", "m_EmbEdit"})
        MenuEnabled(t, kMenuTitle, false);
    // A second list in the same menu, needed because the registry tells items apart by name and
    // index: the numbering can begin again at 0 without clashing with m_Edit 0, the undo item. The
    // leading separator parts these lines from the titles above.
    MenusDefAdd(b, edit, "m_Edit2",
                {{0, nullptr, 0}, {1, "Pattern properties...", TextId(0x1028)},
                 {2, "Pattern information...", TextId(0x1029)}, {10, nullptr, 0},
                 {11, "Paste as selection", TextId(0x1025)}, {12, "Paste as object", TextId(0x102B)}});
    MenusDefDisable("m_Edit2", {1, 2, 11, 12});
}

void MenusDefView(MenuBuilder& b) {
    // View mixes titles with short runs of plain items, and each run has a list name of its own,
    // from m_View to m_View5. All of them end up in this one menu, so the order of the statements
    // below is the order the user sees.
    QMenu* view = MenusDefTop(b, "m_Display");
    MenusDefAdd(b, view, "m_View",
                {{0, "View whole pattern...", TextId(0x104F)}, {1, nullptr, 0},
                 {2, "Zoom in", TextId(0x1050), "F3"}, {3, "Zoom out", TextId(0x1051), "F4"}});
    MenusDefDisable("m_View", {0, 2, 3});

    QMenu* zoom = b.Title(view, "m_Zoom", "<zoom>", TextId(0x1052), "m_ZoomOp");
    // Text id 0 leaves the percentages as the table has them, alike in every language. The index
    // is the zoom step itself, so item 12 is "200%".
    for (int16_t i = 0; i <= 28; ++i) b.Item(zoom, "m_ZoomOp", i, kMenusZoomCaptions[i], 0);
    b.Sep(zoom, "m_ZoomOp", 49);
    b.Item(zoom, "m_ZoomOp", 50, "Whole pattern", TextId(0x402A));
    b.CloseItems(zoom, "m_ZoomOp");

    QMenu* v3d = b.Title(view, "m_3DView", "<3D view>", TextId(0x1053), "m_3DViewOp");
    MenusDefAdd(b, v3d, "m_3DViewOp",
                {{0, "View as biscornu...", TextId(0x4053)}, {1, "View as cube...", TextId(0x4054)},
                 {2, "View as cylinder...", TextId(0x4055)}, {3, "View as cylinder (rear)...", TextId(0x405E)},
                 {4, "View as cylinder (front)...", TextId(0x405F)}, {5, "View as perspective...", TextId(0x4060)},
                 {89, nullptr, 0}});
    QMenu* qu = b.Sub(v3d, "m_3DViewOp", 90, "Quality", TextId(0x4056), "m_3DViewOpQu");
    MenusDefAdd(b, qu, "m_3DViewOpQu",
                {{0, "Low", TextId(0x141B)}, {1, "Medium", TextId(0x141C)}, {2, "High", TextId(0x141D)}});
    b.CloseItems(v3d, "m_3DViewOp");

    // A single item filed with kMenuTitle as its index, so it is addressed the way a title is
    // although it opens no list. It is greyed through the returned action directly; while a
    // QAction is disabled, Qt does not trigger its shortcut either, so F7 does nothing until the
    // item is enabled.
    b.Item(view, "m_View1", kMenuTitle, "Full screen", TextId(0x1066), "F7")->setEnabled(false);
    MenusDefAdd(b, view, "m_View2", {{0, nullptr, 0}, {1, "Underlay...", TextId(0x1054)}});
    MenuEnabled("m_View2", 1, false);

    QMenu* fade = b.Title(view, "m_Fade", "<fading>", TextId(0x1055), "m_FadeOp");
    b.Item(fade, "m_FadeOp", 0, "No fading", TextId(0x4041));
    // Nine steps that share one language text with a number in it: item i stands for i * 10, so
    // item 3 is given "30" and item 9 "90". The two ends, 0 and 10, have texts of their own.
    for (int16_t i = 1; i <= 9; ++i)
    {
        // Made with text id 0 because MenusText has no way to pass the number; given the real id
        // it would show the text without the right figure.
        b.Item(fade, "m_FadeOp", i, "", 0);
        // Has to follow Item, since the caption is set through the key that Item files.
        MenuCaption("m_FadeOp", i, LangText(TextId(0x4042), std::to_string(i * 10)));
    }
    b.Item(fade, "m_FadeOp", 10, "Hide picture", TextId(0x4043));
    b.CloseItems(fade, "m_FadeOp");

    QMenu* mount = b.Title(view, "m_Mount", "<mount>", TextId(0x1059), "m_MountOp");
    MenusDefAdd(b, mount, "m_MountOp",
                {{0, "Apply mount", TextId(0x404D)}, {1, "Display silhouette only", TextId(0x404E)}});
    b.CloseItems(mount, "m_MountOp");
    // A separator under a list name of its own, so that it can be shown or hidden without touching
    // any item list.
    b.Sep(view, "m_View3", 0);

    QMenu* gcs = b.Title(view, "m_GridCS", "<gridCS>", TextId(0x1056), "m_GridCSOp");
    MenusDefAdd(b, gcs, "m_GridCSOp",
                {{0, "None", TextId(0x5D01)}, {1, "Every 1", TextId(0x5B01)}, {2, "Every 5", TextId(0x5B02)},
                 {3, "Every 10", TextId(0x5B03)}, {4, "Texture", TextId(0x1060)}});
    QMenu* contrast = b.Sub(gcs, "m_GridCSOp", 5, "Contrast", TextId(0x1061), "m_GridCSOpOp");
    b.Item(contrast, "m_GridCSOpOp", 1, "1", TextId(0x1062));
    // The contrast levels run from 1 to 5 and there is no index 0. Levels 1 and 5 have their own
    // texts, while 2 to 4 share one that takes the number: level 3 passes "3".
    for (int16_t i = 2; i <= 4; ++i)
    {
        b.Item(contrast, "m_GridCSOpOp", i, "", 0);
        MenuCaption("m_GridCSOpOp", i, LangText(TextId(0x1063), std::to_string(i)));
    }
    b.Item(contrast, "m_GridCSOpOp", 5, "5", TextId(0x1064));
    MenusDefAdd(b, gcs, "m_GridCSOp", {{9, nullptr, 0}, {10, "Center", TextId(0x5D02)}});

    QMenu* dcs = b.Title(view, "m_DspCS", "<CS>", TextId(0x1057), "m_DspCSOp");
    MenusDefAdd(b, dcs, "m_DspCSOp",
                {{0, "Boxes", TextId(0x5B11)}, {1, "3D effect 1", TextId(0x5D04)}, {2, "3D effect 2", TextId(0x5D05)},
                 {3, "Black symbols", TextId(0x5B12)}, {4, "Black symbols 123", TextId(0x5B12)},
                 {5, "Texture", TextId(0x1060)}});
    QMenu* dbs = b.Title(view, "m_DspBS", "<BS>", TextId(0x1058), "m_DspBSOp");
    // The numbering follows the groups: 0 to 2 the way of drawing, 10 to 13 the thickness, 20 the
    // offset, with separators 9 and 19 just below each new group. The bead, grid and ruler lists
    // are numbered on the same pattern.
    MenusDefAdd(b, dbs, "m_DspBSOp",
                {{0, "Lines", TextId(0x5D03)}, {1, "3D effect 1", TextId(0x5D04)}, {2, "3D effect 2", TextId(0x5D05)},
                 {9, nullptr, 0}, {10, "Thin", TextId(0x5D11)}, {11, "Medium", TextId(0x5D12)},
                 {12, "Large", TextId(0x5D13)}, {13, "Huge", TextId(0x5D14)}, {19, nullptr, 0},
                 {20, "Offset", TextId(0x5B21)}});
    QMenu* bd = b.Title(view, "m_Beads", "<beads>", TextId(0x105D), "m_BeadsOp");
    MenusDefAdd(b, bd, "m_BeadsOp",
                {{0, "Outline", TextId(0x105E)}, {1, "Sparkling", TextId(0x105F)}, {9, nullptr, 0},
                 {10, "Sparkling 1", TextId(0x5B41)}, {11, "Sparkling 2", TextId(0x5B42)},
                 {12, "Sparkling 3", TextId(0x5B43)}});
    QMenu* ch = b.Title(view, "m_Charms", "<charms>", TextId(0x1067), "m_CharmsOp");
    MenusDefAdd(b, ch, "m_CharmsOp",
                {{0, "Outline", TextId(0x105E)}, {9, nullptr, 0}, {10, "Original colours", TextId(0x1423)},
                 {11, "White inside", TextId(0x5B33)}, {12, "Greyscale inside", TextId(0x5B34)}, {20, nullptr, 0},
                 {21, "Smoothen", TextId(0x5B35)}, {30, nullptr, 0}, {31, "Hide", TextId(0x5B36)}});
    QMenu* ob = b.Title(view, "m_Objects", "<objects>", TextId(0x1068), "m_ObjectsOp");
    b.Item(ob, "m_ObjectsOp", 0, "Outline", TextId(0x105E));
    // Stands between two fillings of m_ObjectsOp so that the submenu, index 1, comes right after
    // Outline and before Toolbar.
    QMenu* obh = b.Sub(ob, "m_ObjectsOp", 1, "Highlight", TextId(0x1069), "m_ObjectsHigOp");
    MenusDefAdd(b, obh, "m_ObjectsHigOp", {{0, "Hovering", TextId(0x106A)}, {1, "Selecting", TextId(0x106B)}});
    MenusDefAdd(b, ob, "m_ObjectsOp",
                {{2, "Toolbar", TextId(0x106C)}, {3, "Blinking outline", TextId(0x1076)},
                 {4, "Tooltip", TextId(0x1077)}, {5, "Axes", TextId(0x1078)}});

    // Takes the same title text, 0x1056, as m_GridCS. With both visible, View would show two
    // entries with the same words, which is one reason the embroidery titles are hidden further
    // down.
    QMenu* ges = b.Title(view, "m_GridES", "Grid (emb)", TextId(0x1056), "m_GridESOp");
    MenusDefAdd(b, ges, "m_GridESOp",
                {{0, "None", TextId(0x5D01)}, {1, "Every 1", TextId(0x5C01)}, {2, "Every 5", TextId(0x5C02)},
                 {3, "Every 10", TextId(0x5C03)}, {4, "Every 25", TextId(0x5C04)}, {9, nullptr, 0},
                 {10, "Above", TextId(0x5C05)}, {11, "Center", TextId(0x5D02)}, {19, nullptr, 0},
                 {20, "Texture", TextId(0x1060)}});
    QMenu* des = b.Title(view, "m_DspES", "Stitches (emb)", TextId(0x105A), "m_DspESOp");
    MenusDefAdd(b, des, "m_DspESOp",
                {{0, "Lines", TextId(0x5D03)}, {1, "3D effect 1", TextId(0x5D04)}, {2, "3D effect 2", TextId(0x5D05)},
                 {3, "3D effect 3", TextId(0x5C11)}, {9, nullptr, 0}, {10, "Thin", TextId(0x5D11)},
                 {11, "Medium", TextId(0x5D12)}, {12, "Large", TextId(0x5D13)}, {13, "Huge", TextId(0x5D14)},
                 {19, nullptr, 0}, {20, "Stitches", TextId(0x5C23)}, {21, "Jumps", TextId(0x5C21)},
                 {22, "Commands", TextId(0x5C22)}, {23, "Middle points", 0}, {24, "Centre points", 0},
                 {25, "Tooltips", 0}, {26, "Numbers", 0}, {27, "Arrows", 0}});
    // These five are also the items of the list without a language text, so their English captions
    // stay out of sight until something shows them.
    MenusDefHide("m_DspESOp", {23, 24, 25, 26, 27});
    // Until a pattern says its kind: the cross-stitch display lists, the
    // first of the ";"-separated names of the stitches' list, and no
    // embroidery lists.
    {
        // The title was made with the whole text, names and semicolons included, and this puts the
        // first name in its place: "A;B;C" gives "A". A text without a semicolon works too,
        // because find then returns npos and substr takes the whole string.
        const std::string kinds = LangText(TextId(0x1057));
        MenuCaption("m_DspCS", kMenuTitle, kinds.substr(0, kinds.find(';')));
    }
    // Hidden here and greyed below: two separate states. Showing an embroidery list later is not
    // enough to make it usable; its title has to be enabled as well.
    MenuVisible("m_GridES", kMenuTitle, false);
    MenuVisible("m_DspES", kMenuTitle, false);
    QMenu* rul = b.Title(view, "m_Rulers", "<rulers>", TextId(0x105C), "m_RulersOp");
    MenusDefAdd(b, rul, "m_RulersOp",
                {{0, "None", TextId(0x5D21)}, {1, "BW", TextId(0x5D22)}, {2, "Yellow", TextId(0x5D23)},
                 {3, "3D", TextId(0x5D24)}, {9, nullptr, 0}, {10, "Origin TL", TextId(0x5D31)},
                 {11, "Origin C", TextId(0x5D32)}, {12, "Origin BL", TextId(0x5D33)},
                 {13, "Origin TR", TextId(0x5D34)}, {14, "Origin BR", TextId(0x5D35)}, {19, nullptr, 0},
                 {20, "In Units", TextId(0x5D36)}, {21, "Stitches", TextId(0x5D37)}});
    // Names every title made in this function, the two hidden ones included. A title added to View
    // has to be added here too if it is to start greyed like the rest.
    for (const char* t : {"m_Zoom", "m_3DView", "m_Fade", "m_Mount", "m_GridCS", "m_DspCS", "m_DspBS", "m_Beads",
                          "m_Charms", "m_Objects", "m_GridES", "m_DspES", "m_Rulers"})
        MenuEnabled(t, kMenuTitle, false);

    MenusDefAdd(b, view, "m_View4", {{0, "Histogram...", TextId(0x105B)}, {9, nullptr, 0}});
    MenuVisible("m_View4", 0, false);
    MenuEnabled("m_View4", 0, false);
    // Made with Sub, not Title, so the entry has an ordinary key, m_View5 0. Nothing in this
    // function greys it or the Settings item, so both can be used from the start.
    QMenu* skin = b.Sub(view, "m_View5", 0, "Skin", TextId(0x1603), "m_SkinOp");
    MenusDefAdd(b, skin, "m_SkinOp",
                {{0, "Orange", TextId(0x1630)}, {1, "Grey", TextId(0x1631)}, {2, "Yellow green", TextId(0x1632)},
                 {3, "Black", TextId(0x1633)}, {4, "Blue", TextId(0x1634)}});
    MenusDefAdd(b, view, "m_View5", {{1, nullptr, 0}, {2, "Settings...", TextId(0x17FF), "F2"}});
}

// Fills the submenu that MenusDefTools has just made. Each group is a title of its own, so the
// Options menu consists of submenus and holds no plain items.
void MenusDefOptions(MenuBuilder& b, QMenu* options) {
    // Only the fixed tail is built here. The languages take the indexes from 0 up and are put in
    // at run time by LanguageMenuFill, which also counts them in LanguageItemCount. In this list
    // 98 and 99 are a visible separator and a real command, so CloseItems must not be used on it.
    QMenu* lang = b.Title(options, "m_OptionsLangTitle", "Language", TextId(0x2C78), "m_OptionsLang");
    b.Sep(lang, "m_OptionsLang", 98);
    b.Item(lang, "m_OptionsLang", 99, "&Fast loading", TextId(0x1611));
    b.Item(lang, "m_OptionsLang", 101, "My language?", TextId(0x1610));
    QMenu* units = b.Title(options, "m_UnitsTitle", "Units", TextId(0x1604), "m_Units");
    MenusDefAdd(b, units, "m_Units",
                {{0, "Centimeters", TextId(0x5E01)}, {1, "Inches", TextId(0x5E02)}, {2, "Meters", TextId(0x5E03)},
                 {3, "Feet", TextId(0x5E04)}, {4, "Yards", TextId(0x5E05)}});
    QMenu* start = b.Title(options, "m_OptionsStartTitle", "Start-up", TextId(0x2C79), "m_OptionsStart");
    MenusDefAdd(b, start, "m_OptionsStart",
                {{0, "&Fade in", TextId(0x1680)}, {1, "&Show welcome window", TextId(0x1681)},
                 {2, "&Check for updates", TextId(0x1682)}});
    // Index 3 continues the start-up list, whose items 0 to 2 are single settings; the choices
    // inside are filed apart under m_OptionsStartDo.
    QMenu* startDo = b.Sub(start, "m_OptionsStart", 3, "&Behaviour", TextId(0x1602), "m_OptionsStartDo");
    MenusDefAdd(b, startDo, "m_OptionsStartDo",
                {{0, "Do nothing", TextId(0x168A)}, {1, "&Show startup dialog", TextId(0x1683)},
                 {2, "Show open dialog", TextId(0x1684)}, {3, "Show new dialog", TextId(0x1685)},
                 {4, "New pattern - cross stitch", TextId(0x1686)}, {5, "New pattern - knitting", TextId(0x1687)},
                 {6, "New pattern - latch hook", TextId(0x1688)}, {7, "New pattern - quilting", TextId(0x1689)},
                 {8, "Open &recent pattern", TextId(0x168B)}, {9, "Open recent files", TextId(0x168C)}});
    QMenu* be = b.Title(options, "m_OptionsBehaveTitle", "Behaviours", TextId(0x2C7A), "m_OptionsBehave");
    // The list is filled in several runs because the submenus 41, 59 and 61 have to fall between
    // its plain items. The runs share the name m_OptionsBehave, so an index used in one is taken
    // for all of them.
    MenusDefAdd(b, be, "m_OptionsBehave",
                {{0, "&Open properties and symbol panels on colour addition", TextId(0x1780)},
                 {1, "&Display new patterns with symbols", TextId(0x1781)},
                 {2, "&Display open patterns with symbols", TextId(0x1782)},
                 {3, "Display whole pattern &views on top", TextId(0x1783)},
                 {4, "&Auto select current colour among available colours", TextId(0x178A)},
                 {5, "&Slide panels to open or close them", TextId(0x178B)},
                 {6, "&Adjust selection box to content", TextId(0x178C)},
                 {7, "&Invert mouse wheel direction for zooms", TextId(0x178D)},
                 {8, "&Auto move properties dialog to see pattern", TextId(0x178E)},
                 {9, "Allow symbols display for &textured stitches", TextId(0x178F)},
                 {10, "Stay in selection mode on colour change", TextId(0x1791)},
                 {11, "Bring selected object to top", TextId(0x1792)}, {39, nullptr, 0},
                 {40, "Standardize palette on loading", TextId(0x1790)}});
    QMenu* zip = b.Sub(be, "m_OptionsBehave", 41, "Open files in zip", TextId(0x17A3), "m_InZip");
    MenusDefAdd(b, zip, "m_InZip",
                {{0, "Consider them read-only", TextId(0x17A8)}, {1, "Remove link to file", TextId(0x17A9)}});
    MenusDefAdd(b, be, "m_OptionsBehave",
                {{42, "Open text files with default editor", TextId(0x17AB)}, {58, nullptr, 0}});
    QMenu* sec = b.Sub(be, "m_OptionsBehave", 59, "Auto save to recover", TextId(0x179F), "m_SecSave");
    // Shares texts with m_RemindMe below, but the numbers do not match: "Every 5 minutes" is index
    // 3 here and index 1 there, "Every 10 minutes" 4 here and 2 there. An index from one list
    // means a different interval in the other.
    MenusDefAdd(b, sec, "m_SecSave",
                {{0, "Never", TextId(0x17B0)}, {1, "Every 1 minute 30", TextId(0x17B7)},
                 {2, "Every 3 minutes", TextId(0x17B8)}, {3, "Every 5 minutes", TextId(0x17B1)},
                 {4, "Every 10 minutes", TextId(0x17B2)}});
    b.Item(be, "m_OptionsBehave", 60, "Backup pattern file before saving", TextId(0x17A0));
    QMenu* remind = b.Sub(be, "m_OptionsBehave", 61, "Autosave", TextId(0x17A1), "m_RemindMe");
    MenusDefAdd(b, remind, "m_RemindMe",
                {{0, "Never", TextId(0x17B0)}, {1, "Every 5 minutes", TextId(0x17B1)},
                 {2, "Every 10 minutes", TextId(0x17B2)}, {3, "Every 15 minutes", TextId(0x17B3)},
                 {4, "Every 30 minutes", TextId(0x17B4)}, {5, "Every 45 minutes", TextId(0x17B5)},
                 {6, "Every hour", TextId(0x17B6)}});
    MenusDefAdd(b, be, "m_OptionsBehave",
                {{62, "&Save symbol fonts in patterns", TextId(0x17A6)}, {63, "&Encrypt files", TextId(0x17A4)},
                 {64, "&Save PDF with embroidery", TextId(0x17A7)}, {79, nullptr, 0},
                 {80, "Full path for recent files", TextId(0x17A2)}, {89, "Bufferize charm pictures", TextId(0x17AA)},
                 {90, nullptr, 0}, {91, "Hot keys", TextId(0x17D0)}, {92, "Sounds", TextId(0x17D1)},
                 {93, "Clock", TextId(0x17D2)}});
}

void MenusDefTools(MenuBuilder& b) {
    // The titles that follow are left enabled by this function, unlike those of Edit and View. An
    // entry whose list has nothing visible is greyed when Tools opens.
    QMenu* tools = MenusDefTop(b, "m_Tools");
    QMenu* cs = b.Title(tools, "m_CSshapes", "Shapes", TextId(0x102E), "m_CSmode");
    MenusDefAdd(b, cs, "m_CSmode",
                {{0, "Lines", TextId(0x15A0)}, {1, "Circles", TextId(0x15A1)}, {2, "Filled circles", TextId(0x15A2)},
                 {3, "Rectangle", TextId(0x15A3)}, {4, "Filled rectangle", TextId(0x15A4)},
                 {5, "Select a shape...", TextId(0x15A5)}, {6, "Select a filled shape...", TextId(0x15A6)}});
    b.CloseItems(cs, "m_CSmode");
    QMenu* bs = b.Title(tools, "m_AutoBS", "Auto backstitch", TextId(0x102F), "m_BSmode");
    MenusDefAdd(b, bs, "m_BSmode",
                {{0, "Auto backstitch single colour", TextId(0x17C0)}, {1, "Auto backstitch all colours", TextId(0x17C1)},
                 {9, nullptr, 0}, {10, "Straight backstitches", TextId(0x17C7)},
                 {11, "Curved backstitches (convex)", TextId(0x17C3)},
                 {12, "Curved backstitches (concave)", TextId(0x17C4)},
                 {13, "Curved backstitches (&vertical join)", TextId(0x17C5)},
                 {14, "Curved backstitches (&horizontal join)", TextId(0x17C6)},
                 {15, "Straight backstitches - strict", TextId(0x17CD)}, {89, nullptr, 0},
                 {90, "Delete hidden backstitches", TextId(0x17C2)}, {91, "Join backstitches", TextId(0x17CF)},
                 {92, "Divide backstitches", TextId(0x17CE)}});
    // Made without items, only to give the entry its place and its list a name. Until m_BSmodeCM
    // holds a visible item, opening the parent list greys this line.
    b.Sub(bs, "m_BSmode", 93, "Change creation mode", TextId(0x17C8), "m_BSmodeCM");
    b.CloseItems(bs, "m_BSmode");
    QMenu* chbt = b.Title(tools, "m_ChBt", "Charms and buttons", TextId(0x1030), "m_ChBtOp");
    // The hidden pair is all this function puts into the list. MenusDefEditor, which MenusDefine
    // runs last, is the place for the tools' option lists.
    b.CloseItems(chbt, "m_ChBtOp");
    QMenu* fill = b.Title(tools, "m_Fill", "<fill>", TextId(0x1031), "m_FillOp");
    MenusDefAdd(b, fill, "m_FillOp", {{0, "With a motif...", TextId(0x15C0)}, {1, "With current colour", TextId(0x15C1)}});
    b.CloseItems(fill, "m_FillOp");
    QMenu* picker = b.Title(tools, "m_Picker", "<colour picker>", TextId(0x1032), "m_PickerOp");
    // A picker list with a single entry here, the submenu for the underlay. In m_PickerOpUnl the
    // choices 0 to 2 are parted by separator 49 from the creation command 50.
    QMenu* unl = b.Sub(picker, "m_PickerOp", 0, "Pick in underlay", TextId(0x1557), "m_PickerOpUnl");
    MenusDefAdd(b, unl, "m_PickerOpUnl",
                {{0, "No capture", TextId(0x1558)}, {1, "As RGB colour", TextId(0x1559)},
                 {2, "Converted to current palette", TextId(0x155A)}, {49, nullptr, 0},
                 {50, "Create stitch or bead on click", TextId(0x155B)}});
    b.CloseItems(picker, "m_PickerOp");
    QMenu* sym = b.Title(tools, "m_Symmetry", "<symmetry>", TextId(0x1065), "m_SymmetryOp");
    MenusDefAdd(b, sym, "m_SymmetryOp",
                {{0, "None", TextId(0x402D)}, {1, "Horizontal", TextId(0x402E)}, {2, "Vertical", TextId(0x402F)},
                 {3, "Both", TextId(0x4030)}, {50, nullptr, 0}, {51, "Select axis", TextId(0x4031)},
                 {52, "Display axis", TextId(0x4032)}});
    b.CloseItems(sym, "m_SymmetryOp");
    // Parts the titles of the drawing tools from the program's tools; its own name keeps it clear
    // of separator 10 in m_ToolsOp.
    b.Sep(tools, "m_ToolsSep", 0);
    MenusDefAdd(b, tools, "m_ToolsOp",
                {{0, "Batch conversion tool...", TextId(0x1800)}, {1, "Picture creation tool...", TextId(0x1802)},
                 {2, "Font creation tool...", TextId(0x1803)}});
    MenuEnabled("m_ToolsOp", 1, false);
    QMenu* more = b.Sub(tools, "m_ToolsOp", 9, "More", TextId(0x1864), "m_ToolsMoreOp");
    MenusDefAdd(b, more, "m_ToolsMoreOp",
                {{0, "Retrieve Cross Stitch Pro uncompressed patterns", TextId(0x1880)},
                 {1, "Summarize language files for translation help", TextId(0x1881)},
                 {2, "Load stock from Threadmoor Floss", TextId(0x1882)},
                 {3, "Save stock to Threadmoor Floss", TextId(0x1883)}});
    MenusDefAdd(b, tools, "m_ToolsOp", {{10, nullptr, 0}, {11, "New font...", TextId(0x1801)}, {99, nullptr, 0}});
    // Comes after separator 99 and so closes the Tools menu. The submenu is handed to
    // MenusDefOptions while still empty, and that function adds the groups in their order.
    QMenu* options = b.Sub(tools, "m_ToolsOp", 100, "Options", TextId(0x1003), "m_Options");
    MenusDefOptions(b, options);
}

void MenusDefWindowHelp(MenuBuilder& b) {
    // The title is still hidden at this point, but its items are built all the same, so showing
    // the title is enough to offer the whole list.
    QMenu* win = MenusDefTop(b, "m_Window");
    MenusDefAdd(b, win, "m_WindowOp",
                {{0, "Cascade", TextId(0x1200)}, {1, "Tile &vertically", TextId(0x1201)},
                 {2, "Tile &horizontally", TextId(0x1202)}, {3, "&Arrange windows", TextId(0x1203)},
                 {4, "&Whole window", TextId(0x1204)}});

    QMenu* help = MenusDefTop(b, "m_Help");
    // Uses 98 and 99 for History and About, which is why there is no CloseItems for this list.
    MenusDefAdd(b, help, "m_HelpOp",
                {{0, "Content", TextId(0x1300)}, {1, "Full help", TextId(0x1301), "F1"},
                 {2, "Display instant help", TextId(0x1305)}, {3, "Display sites panel", TextId(0x1306)},
                 {4, "I want more!", TextId(0x1307)}, {10, nullptr, 0}, {11, "&Check for update", TextId(0x1302)},
                 {12, "&Web site", TextId(0x1303)}, {13, "&Simple interface", TextId(0x1123)}, {49, nullptr, 0},
                 {50, "Threadmoor editor explained...", TextId(0x1308)},
                 {51, "Threadmoor bonus...", TextId(0x1309)}, {97, nullptr, 0}, {98, "History", TextId(0x130A)},
                 {99, "About", TextId(0x1304)}});
    MenuEnabled("m_HelpOp", 0, false);
}

void MenusDefSimple(MenuBuilder& b) {
    // The simple interface has items of its own under n_ names, even where the words are those of
    // the full menu: "Open..." is text 0x1102 in both. None of them has a shortcut. The same key
    // on two enabled actions of one window is ambiguous to Qt, which then triggers neither, so a
    // key added here must not be one the full menus use.
    QMenu* file = MenusDefTop(b, "n_File");
    MenusDefAdd(b, file, "n_FileOp",
                {{0, "Open...", TextId(0x1102)}, {1, "Information...", TextId(0x1029)},
                 {2, "Print...", TextId(0x1107)}, {98, nullptr, 0}, {99, "Exit", TextId(0x1108)}});
    QMenu* view = MenusDefTop(b, "n_View");
    // Items 0 and 1 share a text id, and so do 2 and 3. The design captions tell them apart only
    // in this source: as built, each pair shows the same words, and it takes a MenuCaption call to
    // make them differ.
    MenusDefAdd(b, view, "n_ViewOp",
                {{0, "Coloured blocks", TextId(0x5B11)}, {1, "Coloured blocks with symbols", TextId(0x5B11)},
                 {2, "Black symbols", TextId(0x5B12)}, {3, "Black symbols 1-2-3", TextId(0x5B12)},
                 {4, "Texture", TextId(0x5B13)}, {49, nullptr, 0}, {50, "Texture...", TextId(0x1060)},
                 {51, "Grid", TextId(0x1056)}, {52, nullptr, 0}, {53, "As lines", TextId(0x5D03)},
                 {54, "3D effect", TextId(0x5D04)}, {55, nullptr, 0}, {56, "Jumps", TextId(0x5C21)},
                 {96, nullptr, 0}, {97, "Center mark", TextId(0x5D02)}, {98, nullptr, 0},
                 {99, "Full screen", TextId(0x1066)}});
    // Only the separator is hidden; the items on both sides of it stay visible.
    MenuVisible("n_ViewOp", 49, false);
    QMenu* help = MenusDefTop(b, "n_Help");
    MenusDefAdd(b, help, "n_HelpOp",
                {{0, "Help", TextId(0x1301)}, {1, "Web sites panel", TextId(0x1306)}, {10, nullptr, 0},
                 {11, "Updates", TextId(0x1302)}, {12, "Site", TextId(0x1303)}, {13, "Full interface", TextId(0x1122)},
                 {20, nullptr, 0}, {98, nullptr, 0}, {99, "About", TextId(0x1304)}});
}

void MenusDefPopups(MenuBuilder& b) {
    // A Popup belongs to the owner widget and hangs under no title. It is registered as a list
    // only, with no action filed under kMenuTitle, so there is no entry to grey or hide as there
    // is for a Title.
    QMenu* spe = b.Popup("m_SpecialtyOp");
    MenusDefAdd(b, spe, "m_SpecialtyOp",
                {{0, "Rotate clockwise", TextId(0x1405)}, {1, "Rotate counter-clockwise", TextId(0x1406)},
                 {2, "Filp horizontal", TextId(0x1407)}, {3, "Flip vertical", TextId(0x1408)},
                 {4, "Flip oblique \\", TextId(0x142B)}, {5, "Flip oblique /", TextId(0x142C)}});
    b.CloseItems(spe, "m_SpecialtyOp");
    QMenu* txt = b.Popup("m_TextOp");
    MenusDefAdd(b, txt, "m_TextOp",
                {{0, "Rotate clockwise", TextId(0x1405)}, {1, "Rotate counter-clockwise", TextId(0x1406)},
                 {2, "Flip horizontal", TextId(0x1407)}, {3, "Flip vertical", TextId(0x1408)},
                 {4, "Flip oblique \\", TextId(0x142B)}, {5, "Flip oblique /", TextId(0x142C)}});
    b.CloseItems(txt, "m_TextOp");
    // The clock's alarm menu.
    QMenu* clock = b.Popup("m_ClockOp");
    // The index is only the choice, not the minutes: item 1 stands for 5, item 4 for 30.
    MenusDefAdd(b, clock, "m_ClockOp",
                {{0, "Warn me now", TextId(0x17E0)}, {1, "Warn me in 5 minutes", TextId(0x17E1)},
                 {2, "Warn me in 10 minutes", TextId(0x17E2)}, {3, "Warn me in 15 minutes", TextId(0x17E3)},
                 {4, "Warn me in 30 minutes", TextId(0x17E4)}});
    b.CloseItems(clock, "m_ClockOp");
    QMenu* slow = b.Popup("m_SlowDly");
    MenusDefAdd(b, slow, "m_SlowDly",
                {{0, "10 stitches/s", TextId(0x4048)}, {1, "50 stitches/s", TextId(0x4049)},
                 {2, "100 stitches/s", TextId(0x404A)}, {3, "500 stitches/s", TextId(0x404B)},
                 {4, "1000 stitches/s", TextId(0x404C)}});
    b.CloseItems(slow, "m_SlowDly");
    QMenu* mk = b.Popup("m_MarkersOp");
    MenusDefAdd(b, mk, "m_MarkersOp",
                {{0, "Add marker", TextId(0x5DF0)}, {1, "Clear marker", TextId(0x5DF1)},
                 {2, "Clear all markers", TextId(0x5DF2)}});
    QMenu* co = b.Sub(mk, "m_MarkersOp", 3, "Colour", TextId(0x5DF4), "m_MarkersOpCo");
    // Index 0 is the choice "(Setting)", as it is in the size list below, so the colours proper
    // start at 1.
    MenusDefAdd(b, co, "m_MarkersOpCo",
                {{0, "(Setting)", TextId(0x5DF5)}, {1, "Blue", TextId(0x1428)}, {2, "Red", TextId(0x1426)},
                 {3, "Green", TextId(0x1427)}, {4, "Yellow", TextId(0x142A)}, {5, "Orange", TextId(0x1630)},
                 {6, "Pink", TextId(0x1429)}, {7, "Black", TextId(0x1633)}});
    QMenu* si = b.Sub(mk, "m_MarkersOp", 4, "Size", TextId(0x5DF3), "m_MarkersOpSi");
    // The sizes have text id 0, and for them index and caption agree: item 4 shows "4".
    MenusDefAdd(b, si, "m_MarkersOpSi",
                {{0, "(Setting)", TextId(0x5DF5)}, {1, "1", 0}, {2, "2", 0}, {3, "3", 0}, {4, "4", 0}, {5, "5", 0},
                 {6, "6", 0}});
    // Added after the two submenus so that separator 5 and the snap option come below them.
    MenusDefAdd(b, mk, "m_MarkersOp", {{5, nullptr, 0}, {6, "Auto snap", TextId(0x5DF6)}});
    b.CloseItems(mk, "m_MarkersOp");
}

} // namespace

// Runs ahead of the rest of the tree. In a deferred build the bar shows just these titles until
// MenusDefine fills them.
void MenusDefTitles(MenuBuilder& b) {
    for (const MenusDefTopItem& t : kMenusDefTops) {
        MenusDefTop(b, t.Name);
        // Comes after the call above because the visibility is set through the key that making the
        // title files.
        if (!t.Shown) MenuVisible(t.Name, kMenuTitle, false);
    }
}

// Meant to run once per builder: only the titles are looked up again, while lists and items are
// appended anew by each run. The bar's order does not depend on the calls below when
// MenusDefTitles has run before. Without it, these calls make the titles themselves, in the same
// order as the table but without its hidden states.
void MenusDefine(MenuBuilder& b) {
    MenusDefFile(b);
    MenusDefEdit(b);
    MenusDefView(b);
    MenusDefTools(b);
    MenusDefWindowHelp(b);
    MenusDefSimple(b);
    MenusDefPopups(b);
    // Last, so that the lists and titles made by the calls above are there when it runs.
    MenusDefEditor(b);
}

} // namespace tme
