// The tool submenus of the Tools menu, the tools' option lists and the Edit
// menu.
#include "mainwindow/b_ToolMenus.h"

#include "dialogs/b_ExtraTools.h"
#include "editor/UI_MkPic.h"

#include "mainwindow/b_AvailColours.h"

#include <cstdlib>
#include <filesystem>

#include <QMenu>

#include "core/b_Dialogs.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "dialogs/UI_FillPat.h"
#include "dialogs/UI_SelShp.h"
#include "editor/b_EditorTools.h"
#include "editor/b_PatternWindow.h"
#include "formats/UI_Batch.h"
#include "dialogs/b_ShapeLibrary.h"
#include "mainwindow/b_MenuCommands.h"
#include "mainwindow/b_MenuState.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_PaletteCommands.h"
#include "mainwindow/b_SkinPictures.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_TickRequests.h"
#include "mainwindow/b_ToolPalette.h"
#include "quilting/UI_QltPanel.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "render/b_Redraw.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"

namespace tme {

namespace {

namespace tfs = std::filesystem;

// One row per tool submenu, so that ToolsMenuClick can prepare all of them in one loop. Title
// names the entry looked up with kMenuTitle, List the item list that hangs under it.
struct TmTitle {
    const char* Title;
    const char* List;
    int Flag;         // ToolPopupFlags entry, -1 none
    int16_t State;    // MenusUpdateState code, INT16_MIN none
};
// Symmetry has no button press behind it, hence Flag -1: nothing has to be held back on the
// palette. Flag 5 is the fill row, which ToolsMenuClick treats specially.
constexpr TmTitle kTmToolTitles[6] = {
    {"m_CSshapes", "m_CSmode", 2, INT16_MIN}, {"m_AutoBS", "m_BSmode", 3, 1},
    {"m_ChBt", "m_ChBtOp", 4, INT16_MIN},     {"m_Fill", "m_FillOp", 5, 13},
    {"m_Picker", "m_PickerOp", 6, 14},        {"m_Symmetry", "m_SymmetryOp", -1, -12},
};

// The tool button centres of the menu-bar titles (twips).
float TmTitleX(int16_t flag) {
    // Flag 0 comes from m_SelItems, which belongs to the Edit menu and has no row in the table
    // above. Flag 6 takes the default branch.
    switch (flag) {
    case 0: return ToolButtonCentre(kToolSelect);
    case 2: return ToolButtonCentre(kToolCross);
    case 3: return ToolButtonCentre(kToolBackStitch);
    case 4: return ToolButtonCentre(kToolCharm);
    case 5: return ToolButtonCentre(kToolFill);
    default: return ToolButtonCentre(kToolPicker);
    }
}

// Ends a selection in progress before a mode change; without a current pattern it does nothing.
void TmLeave() {
    if (auto obj = ObjectOfWindowIfAny(CurrentWindow)) obj->LeaveAnySelected(0);
}

void TmRedraw(c_Object& obj) { Redraw(obj, 0, 0); }

} // namespace

// Hides the items of every list first, then raises flags and refreshes states only for titles that
// are enabled. ToolMenusClosed undoes the flags when the menu closes.
void ToolsMenuClick() {
    for (const TmTitle& t : kTmToolTitles) MenuPopupItemsShow(t.List, false);
    if (WindowCount() == 0) {
        // Leaves before any flag is raised, since no palette press could take one without a
        // pattern window.
        for (const TmTitle& t : kTmToolTitles) MenuEnabled(t.Title, kMenuTitle, false);
        return;
    }
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    const WindowSlot* win = WindowIfUsed(CurrentWindow);
    if (!obj || !win) return;
    // Must come before the loop, which reads this state back. The other five titles get theirs
    // from StripMenus when the palette is drawn.
    MenuEnabled("m_Symmetry", kMenuTitle, obj->ClassIsTyp(-1) != 1 && obj->ClassIsSrc(0) == 0);
    for (const TmTitle& t : kTmToolTitles) {
        if (!MenuIsEnabled(t.Title, kMenuTitle)) continue;
        // A raised flag makes TpPopup swallow one pop-up, because this menu already shows the
        // list.
        if (t.Flag >= 0) ToolPopupFlags[static_cast<size_t>(t.Flag)] = -1;
        if (t.State != INT16_MIN) MenusUpdateState(t.State);
        if (t.Flag == 5) {
            const int16_t pen = win->CurPen;
            // The pen is checked against PenCount and the vector size before Pens is read. With
            // PenCount 12, pen 12 still passes, provided that Pens holds at least 13 entries.
            const bool floss = pen >= 0 && pen <= obj->PenCount && static_cast<size_t>(pen) < obj->Pens.size() &&
                               obj->Pens[static_cast<size_t>(pen)].Kind[1] == 0;
            // Item 1 is the one FillOpClick answers with AreaFillEmpty. It is set after
            // MenusUpdateState(13) so that this test has the last word.
            MenuEnabled("m_FillOp", 1, floss);
        }
    }
}

// The Edit menu's submenus are prepared however the menu is opened (also
// from the keyboard), so that none shows the enabled items of an earlier
// selection; the flags it raises are cleared when the menu closes.
void EditMenuClick() {
    for (const char* list : {"m_SelItemsOp", "m_SelOp", "m_ObjectOp", "m_CharmOp", "m_PaletteOp", "m_AvailColOp",
                             "m_AvailPalOp", "m_SpecPnlOp", "m_LibPnlOp", "m_StitchedFontOp", "m_EmbEditOp"})
        MenuPopupItemsShow(list, false);
    // The lists above are hidden even without a window; only the refilling needs one.
    if (WindowCount() == 0) return;
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    auto on = [](const char* title) { return MenuIsEnabled(title, kMenuTitle); };
    // Flag 0 is the one ToolTitleClick(0) raises again and drops when this submenu opens.
    if (on("m_SelItems")) {
        MenusUpdateState(0);
        ToolPopupFlags[0] = -1;
    }
    // The object fills its own lists; the first argument picks which: 1 selection, 2 object, 3
    // charm, and 0 for m_EmbEdit below.
    if (obj && on("m_Selection")) obj->PopupIni(1, 0);
    if (obj && on("m_Object")) obj->PopupIni(2, 0);
    if (obj && on("m_Charm")) obj->PopupIni(3, 0);
    if (on("m_Palette")) {
        MenusUpdateState(-1);
        // No title handler in this file presses for flag 1, so ToolMenusClosed is what clears it
        // here.
        ToolPopupFlags[1] = -1;
    }
    if (on("m_AvailCol")) AvailColMenuEnable();
    if (obj && on("m_EmbEdit")) obj->PopupIni(0, 0);
}

// A closed Tools or Edit menu leaves no tool pop-up flag behind: otherwise
// the next right press on the palette would show nothing.
void ToolMenusClosed() {
    // Entries 2 to 6 are raised by ToolsMenuClick, 0 and 1 by EditMenuClick. A new flag raised in
    // either must be added here.
    for (size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u}) ToolPopupFlags[i] = 0;
}

// Selects a tool by imitating a right press on its palette button, so the substitution, undo and
// redraw rules of ToolPaletteMouseDown apply here too.
void ToolTitleClick(int16_t flag) {
    // The tool's own pop-up opens the same list: the palette chose the tool.
    if (WindowCount() == 0 || ToolPopupShowing) return;
    // Has to be set before the press, which reads it in TpPopup and then shows no second list.
    ToolPopupFlags[static_cast<size_t>(flag)] = -1;
    ToolPaletteMouseDown(2, 0, TmTitleX(flag), 150.0f);
    // A tool the pen does not allow takes no flag off: drop it.
    ToolPopupFlags[static_cast<size_t>(flag)] = 0;
}

// Items 0, 1 and 11 to 15 choose modes 1 to 7, and 10 returns to 0: item 13 gives 13 - 8 = 5. Item
// 91 and items from 98 up leave the selection alone.
void BSmodeClick(int16_t index) {
    if (index < 98 && index != 91) TmLeave();
    if (index == 0 || index == 1) BackStitchMode = static_cast<int16_t>(index + 1);
    else if (index == 10) BackStitchMode = 0;
    else if (index >= 11 && index <= 15) BackStitchMode = static_cast<int16_t>(index - 8);
    else if (index >= 90 && index <= 92) {
        auto obj = ObjectOfWindowIfAny(CurrentWindow);
        if (!obj) return;
        int32_t n = 0;
        // The batch variant is 0 to 2 (item 92 gives 2) and the result comes back in n. Its sign
        // only picks the message, 42 below zero and 41 otherwise; the text shows the magnitude, so
        // -7 reads as 7.
        obj->ClassBatchBS(static_cast<int16_t>(index - 90), -1, n);
        TellMe(n < 0 ? 42 : 41, std::to_string(std::llabs(static_cast<long long>(n))));
    }
}

// ShapeMode is the item index plus one: 1 to 5 for the direct items, 6 and 7 for the two that need
// a shape file. Other items set it to 0.
void CSmodeClick(int16_t index) {
    if (index >= 0 && index <= 4) {
        ShapeMode = static_cast<int16_t>(index + 1);
        TmLeave();
        return;
    }
    if (index != 5 && index != 6) {
        ShapeMode = 0;
        return;
    }
    // The drawing shapes in the chooser: the pick (0 none) names the shape
    // of the list; its ".csh" file, or the ".osh" file of the same name when
    // the ".csh" file is empty.
    ShapeListFill(2);
    // Items 5 and 6 reach the chooser as 3 and 4. The list must have been filled before this call,
    // since the pick is an index into it.
    const int16_t pick = ShapeChooserShow(static_cast<int16_t>(index - 2));
    // Picks count from 1, so the upper bound is ShapeListCount() itself. A refused pick resets the
    // mode but leaves ShapeToolFile as it was.
    if (pick < 1 || pick > ShapeListCount()) {
        ShapeMode = 0;
        return;
    }
    const std::string base = AddBackslash(FolderShapes.empty() ? ShapesFolder() : FolderShapes) +
                             ShapeList[static_cast<size_t>(pick)].Name;
    std::error_code ec;
    ShapeToolFile = base + ".csh";
    // The error_code form does not throw when the file is missing; ec is set instead, and the
    // \".osh\" name is used as for an empty file.
    const auto size = tfs::file_size(SysFsPath(ShapeToolFile), ec);
    if (ec || size == 0) ShapeToolFile = base + ".osh";
    ShapeMode = static_cast<int16_t>(index + 1);
    TmLeave();
}

void FillOpClick(int16_t index) {
    if (index == 0) {
        // Reset before the dialog so that an old value is not taken for its answer. Unless the
        // dialog leaves -1, FillMode goes back to 0.
        DialogKind = 0;
        FillPatternDialogShow();
        if (DialogKind != -1) FillMode = 0;
    } else if (index == 1) {
        if (auto obj = ObjectOfWindowIfAny(CurrentWindow)) obj->AreaFillEmpty();
    }
}

void IslModeClick(int16_t index) {
    // Replaces bit 0 and keeps bits 1 to 7: mode 3 with item 0 becomes 2.
    if (index == 0 || index == 1) IslandMode = static_cast<int16_t>((IslandMode & 0xFE) + index);
    else if (index == 11) IslandMode = static_cast<int16_t>((IslandMode & 0xFD) | 2);
}

void PickerOpUnlClick(int16_t index) {
    // The low part holds the choice and bit 128 is a separate switch that item 50 flips. Mode 129
    // with item 2 becomes 130, and item 50 then makes it 2.
    if (index >= 0 && index <= 2) PickerUnderlayMode = static_cast<int16_t>((PickerUnderlayMode & 128) + index);
    else if (index == 50) PickerUnderlayMode = static_cast<int16_t>(PickerUnderlayMode ^ 128);
}

// Symmetry holds the kind in its low bits and a switch in bit 16. Each branch saves undo step 11
// before it changes anything, so that the old state can come back.
void SymmetryOpClick(int16_t index) {
    WindowSlot* win = WindowIfUsed(CurrentWindow);
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!win || !obj) return;
    if (index >= 0 && index <= 3) {
        // Called while win->Symmetry still holds the old kind.
        obj->DrawSymmetryAxis(0, 0.0f, 0.0f);
        obj->UndoSave(11);
        // Bit 16 survives a change of kind: 18 with item 3 becomes 16 + 3 = 19.
        win->Symmetry = static_cast<uint8_t>((win->Symmetry & 16) + index);
        // Zero in either coordinate counts as unset and resets both to the middle. A width of 100
        // gives (100 + 1) * 0.5 = 50.5, halfway between cells 50 and 51 when counted from 1.
        if (win->SymAxisX == 0.0f || win->SymAxisY == 0.0f) {
            win->SymAxisX = static_cast<float>(PatWidth + 1) * 0.5f;
            win->SymAxisY = static_cast<float>(PatHeight + 1) * 0.5f;
        }
        if (win->Symmetry & 16) TmRedraw(*obj);
    } else if (index == 51) {
        obj->UndoSave(11);
        obj->ClassSetSymSel(-1);
    } else if (index == 52) {
        obj->UndoSave(11);
        win->Symmetry = static_cast<uint8_t>(win->Symmetry ^ 16);
        TmRedraw(*obj);
    }
}

void EditClick(int16_t index) {
    if (WindowCount() == 0) return;
    if (index == 0) {
        const WindowSlot* win = WindowIfUsed(CurrentWindow);
        auto obj = ObjectOfWindowIfAny(CurrentWindow);
        if (!win || !obj) return;
        // A window in quilt mode sends its undo to the quilting editor as event -1 instead of the
        // pattern's own undo.
        if (win->QuiltMode != 0) {
            QltEditorEvent(CurrentWindow, -1);
        } else {
            obj->UndoLoad(0);
        }
    } else if (index == 2) {
        // A plain left press on the select tool, so it also closes the side panels and resets the
        // tool modes.
        ToolPaletteMouseDown(1, 0, ToolButtonCentre(kToolSelect), 150.0f);
    } else if (index == 3) {
        PatternRedo(CurrentWindow);
    }
}

// Only leaves a request bit in the window's flag word; the work is done later by whoever serves
// that bit, not inside this click.
void Edit2Click(int16_t index) {
    if (CurrentWindow <= 0) return;
    int32_t flag = 0;
    switch (index) {
    case 1: flag = 0x40000; break;
    case 2: flag = 0x80000; break;
    case 11: flag = 0x8000000; break;
    case 12: flag = 0x10000000; break;
    default: return;
    }
    WindowFlagsSet(CurrentWindow, flag, false);
}

void ToolsOpClick(int16_t index) {
    switch (index) {
    case 0: {
        UI_Batch form;
        form.Run();
        return;
    }
    case 1:
        // The picture creation tool.
        PictureExportCommand();
        return;
    case 100:
        // Opening the Options submenu closes the instant-help hint.
        DialogShow(0);
        return;
    case 9:
    case 10:
    case 99: return;   // a submenu title and separators
    // The link must return true for an item it has handled. An unset link counts as not handled
    // and brings up the message.
    default:
        // The tools of later parts say which part is missing.
        if (!(MenuCommandLink && MenuCommandLink("m_ToolsOp", index))) MenuNotAvailable();
        return;
    }
}

// The panel is refreshed after the tool has run, since it has to show what the tool left behind.
void ToolsMoreOpClick(int16_t index) {
    ExtendedToolRun(index);
    // A stock just loaded shows at once in the open available-colours panel.
    if (index == 2 && WindowCount() > 0 && Panels && Panels->AvPanel && !Panels->AvPanel->isHidden())
        PaletteOpClick(0);
}

void SelItemsOpClick(int16_t index) {
    if (WindowCount() == 0) return;
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    // Both the object and the slot must exist, as the cases use one or the other.
    if (!obj || !WindowIfUsed(CurrentWindow)) return;
    switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5: SelExcludeToggle(CurrentWindow, index); return;
    case 51:
        // The old selection is left first, so that selecting all starts from none.
        obj->LeaveAnySelected(0);
        obj->AreaSelectAll();
        return;
    case 52:
        obj->LeaveAnySelected(0);
        TmRedraw(*obj);
        return;
    case 72: SelModeSet(1); return;
    default: return;   // separators and submenu titles
    }
}

// Both variables always change together here. A palette press that selects a tool zeroes them, so
// the mode has to be set after the tool is chosen.
void SelModeSet(int16_t mode) {
    SelItemMode = mode;
    SelToolMode = mode;
}

// Items 0 and 1 become modes 2 and 3, following mode 1 of item 72 in the parent menu.
void SelItemsOpShpClick(int16_t index) {
    if (index == 0 || index == 1) SelModeSet(static_cast<int16_t>(index + 2));
}

// Items 0 to 2 become modes 4 to 6, directly after the two modes above.
void SelItemsOpDrwClick(int16_t index) {
    if (index >= 0 && index <= 2) SelModeSet(static_cast<int16_t>(index + 4));
}

// Items 0 to 2 share mode 50 and differ only in SelWindowScale; item 10 is mode 52 and leaves the
// scale unchanged.
void SelItemsOpVPClick(int16_t index) {
    if (index >= 0 && index <= 2) {
        SelModeSet(50);
        SelWindowScale = index;
    } else if (index == 10) {
        SelModeSet(52);
    }
}

// The menus must exist by now: a missing m_Tools or m_Edition gets no closing hook, and its flags
// would then outlive it.
void ToolMenusHandlersInstall() {
    MenuHandlerSet("m_Tools", [](int16_t) { ToolsMenuClick(); });
    MenuHandlerSet("m_Edition", [](int16_t) { EditMenuClick(); });
    // Title handlers ignore the index they receive and pass the tool's flag number instead.
    MenuHandlerSet("m_SelItems", [](int16_t) { ToolTitleClick(0); });
    MenuHandlerSet("m_CSshapes", [](int16_t) { ToolTitleClick(2); });
    MenuHandlerSet("m_AutoBS", [](int16_t) { ToolTitleClick(3); });
    MenuHandlerSet("m_ChBt", [](int16_t) { ToolTitleClick(4); });
    MenuHandlerSet("m_Fill", [](int16_t) { ToolTitleClick(5); });
    MenuHandlerSet("m_Picker", [](int16_t) { ToolTitleClick(6); });
    MenuHandlerSet("m_BSmode", BSmodeClick);
    MenuHandlerSet("m_CSmode", CSmodeClick);
    MenuHandlerSet("m_FillOp", FillOpClick);
    MenuHandlerSet("m_IslMode", IslModeClick);
    MenuHandlerSet("m_PickerOpUnl", PickerOpUnlClick);
    MenuHandlerSet("m_SymmetryOp", SymmetryOpClick);
    MenuHandlerSet("m_Edit", EditClick);
    MenuHandlerSet("m_Edit2", Edit2Click);
    MenuHandlerSet("m_PaletteOp", PaletteOpClick);
    MenuHandlerSet("m_ToolsOp", ToolsOpClick);
    MenuHandlerSet("m_SelItemsOp", SelItemsOpClick);
    MenuHandlerSet("m_SelItemsOpShp", SelItemsOpShpClick);
    MenuHandlerSet("m_SelItemsOpDrw", SelItemsOpDrwClick);
    MenuHandlerSet("m_SelItemsOpVP", SelItemsOpVPClick);
    MenuHandlerSet("m_ToolsMoreOp", ToolsMoreOpClick);
    for (const char* title : {"m_Tools", "m_Edition"})
        if (QMenu* m = MenuList(title)) QObject::connect(m, &QMenu::aboutToHide, m, [] { ToolMenusClosed(); });
}

} // namespace tme
