// Palette files, duplicate pens and the palette sub-menus.
#include "mainwindow/b_PaletteMenus.h"

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QInputDialog>

#include "core/b_Colors.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "dialogs/UI_ChooseDup.h"
#include "dialogs/UI_InBetween.h"
#include "dialogs/UI_SrtPal.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_AvailColours.h"
#include "mainwindow/b_ColourProps.h"
#include "mainwindow/b_MenuState.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_PaletteCommands.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PaletteFile.h"
#include "pattern/b_PaletteLists.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"

namespace tme {

namespace {

bool PmShown(const QWidget* w) { return w && !w->isHidden(); }

// The file of a typed palette name, or "" after telling the user why not.
std::string PmTarget(const std::string& name, int16_t patternKind) {
    const std::string path = PaletteUserFile(name, patternKind);
    if (path.empty())
        TellMe(-100, LangText(TextId(0x2C2B), name));
    return path;
}

void PmWrite(const std::string& path, const std::vector<PalEnt>& pens, int16_t count) {
    const int32_t rc = PaletteFileWrite(path, pens, count);
    if (rc != 0) TellMe(-100, LangText(TextId(0x2C2C), path, std::to_string(rc)));
}

} // namespace

std::string PaletteNameAsk(const std::string& proposed) {
    // The text input dialog is not built yet (its link only says so): a
    // plain line dialog over the main window asks for the name.
    bool ok = false;
    const QString answer = QInputDialog::getText(MainForm, AnsiToQString(LangText(TextId(0x2C30))),
                                                 AnsiToQString(LangText(TextId(0x2C31))), QLineEdit::Normal,
                                                 AnsiToQString(proposed), &ok);
    return ok ? QStringToAnsi(answer.trimmed()) : std::string();
}

void PaletteSave() {
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!obj) return;
    const std::string name = PaletteNameAsk(LangText(0x360D));
    if (name.empty()) return;
    const std::string path = PmTarget(name, obj->ClassIsTyp(-1));
    if (path.empty()) return;
    if (FileExists(path, false) && AskMe(7, 0) != kAnswerConfirm) return;
    PmWrite(path, obj->Pens, obj->PenCount);
}

void PaletteSaveFromRange(const std::string& code) {
    AvailListFile list;
    if (!AvailListFileRead(PaletteFilePath(code), list)) {
        TellMe(-100, LangText(TextId(0x2C2D), code));
        return;
    }
    if (list.Entries.size() > static_cast<size_t>(kPensMax)) {
        TellMe(-100, LangText(TextId(0x2C2E), code));
        return;
    }
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    const bool craft = obj && obj->ClassIsTyp(6) != 0;
    std::vector<PalEnt> pens(1);
    int16_t symbol = 33;
    for (const AvailListEntry& e : list.Entries) {
        PalEnt p;
        p.MakerCode[1] = code;
        p.MakerName[1] = list.Title;
        p.FlossNo[1] = e.Number;
        p.FlossName[1] = e.Name;
        p.Colors[1] = Color::FromLong(e.Colour & 0xFFFFFF);
        p.Strands[1] = craft ? 1 : 2;
        p.Colors[0] = p.Colors[1];
        p.Colors[-1] = ContrastColor(p.Colors[1]);
        p.Wish = 47;
        if (code == "ROS") {
            p.SymbolFont = "Arial";
            p.Symbol = FlossSymbolGet(e.Number);
        } else {
            p.SymbolFont = CfgSymbFont;
            p.Symbol = symbol;
            symbol = symbol == 255 ? int16_t{33} : static_cast<int16_t>(symbol + 1);
        }
        pens.push_back(std::move(p));
    }
    const std::string name = PaletteNameAsk(list.Title);
    if (name.empty()) return;
    const std::string path = PmTarget(name, obj ? obj->ClassIsTyp(-1) : int16_t{0});
    if (path.empty()) return;
    PmWrite(path, pens, static_cast<int16_t>(pens.size() - 1));
}

void PaletteDupFind(bool interactive) {
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!obj) return;
    c_Object& o = *obj;
    const int16_t a = interactive ? AskMe(25, 1) : int16_t{0};
    o.ClassSetData(-1, 0);
    DupMap.assign(static_cast<size_t>(o.PenCount) + 1, 0);
    for (int16_t i = 0; i <= o.PenCount; ++i) DupMap[static_cast<size_t>(i)] = i;
    int32_t count = 0;
    for (int16_t i = 1; i <= o.PenCount; ++i) {
        if (o.ColorFindDup(i, a, i == 1 ? -1 : 0) == 0) continue;
        int16_t keep = DupList[0];
        if (interactive && DupAllSame == 0) {
            // The dialog's close box keeps the first pen of the group.
            const int16_t chosen = DupChoiceShow();
            if (std::find(DupList.begin(), DupList.end(), chosen) != DupList.end()) keep = chosen;
        }
        for (size_t k = 0; k < DupList.size(); ++k) DupMap[static_cast<size_t>(DupList[k])] = keep;
        count += static_cast<int32_t>(DupList.size()) - 1;
    }
    if (count == 0) return;
    if (interactive) FloatMsgShow(1, LangText(0x3A0A));
    o.ColorMapDup(interactive ? -1 : 0);
    if (!interactive) return;
    FloatMsgShow(0, "");
    if (Panels && PmShown(Panels->CpPanel)) PaletteOpClick(1);
    ColourPaletteDraw(0);
    TellMe(32, std::to_string(count));
}

void AvailPaletteShow(const std::string& palette) {
    if (!Panels || !PmShown(Panels->AvPanel)) return;
    CfgPalDeflt = palette;
    PaletteOpClick(0);
}

// ---------------------------------------------------------------------------
// Sub-menus

void PalHighClick(int16_t index) {
    WindowSlot* win = WindowIfUsed(CurrentWindow);
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!win || !obj) return;
    obj->ColorHighlight(0, win->HighPen > 0 ? -1 : 0, 0, 0);
    if (index == 1) obj->ClassHigh(static_cast<int16_t>(obj->ClassHigh() & 0xFE));
    if (index == 2) obj->ClassHigh(static_cast<int16_t>((obj->ClassHigh() & 0xFE) | 1));
    if (index != 0) obj->ColorHighlight(win->CurPen, -1, 0, 0);
}

void PalOrderClick(int16_t index) {
    if (index >= 0 && index <= 10) {
        PalStripOrder = index;
        ColourPaletteDraw(0);
        return;
    }
    if (index != 12) return;
    PaletteOrderDialogShow();
}

void PalDragOpClick(int16_t index) {
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!obj) return;
    if (index == 0 || index == 1) {
        obj->ColorChangeTwo(index, -1, -1, -1, -1);
        ColourPaletteDraw(0);
        return;
    }
    if (index != 2) return;
    InBetweenDialogShow();
}

// ---------------------------------------------------------------------------
// Legend object

std::string LegendScript(int16_t pen, uint8_t firstKind, bool small) {
    const std::string crlf = "\r\n";
    const std::string p = std::to_string(pen);
    std::string s = "CO,@FAB,@PAL" + p + ",@BST," + (firstKind == 0 ? "@PAD" + p : std::string("FFFFFF")) + crlf +
                    "UN,MM" + crlf;
    static const char* const kLines[2][2][3] = {
        {{"FR,0,0,15,3,1", "FR,-11.85,0.15,2,2,4", "FR,-12.15,-0.15,2,2,2"},
         {"FR,0,0,15,3,1", "FC,-12,0,2,2,2", "FC,-13,-1,0.5,0.5,4"}},
        {{"FR,0,0,7.5,1.5,1", "FR,-5.925,0.075,1,1,4", "FR,-6.075,-0.075,1,1,2"},
         {"FR,0,0,7.5,1.5,1", "FC,-6,0,1,1,2", "FC,-6.5,-0.5,0.25,0.25,4"}}};
    if (firstKind <= 1)
        for (const char* line : kLines[small ? 1 : 0][firstKind]) s += std::string(line) + crlf;
    if (small) s += "XT,1,0.2" + crlf + "ET,1.375,0.05,5.875,1.2,3" + crlf + "$S,-6,0,1,1," + p;
    else s += "XT,1,0.4" + crlf + "ET,2.75,0.1,11.75,2.4,3" + crlf + "$S,-12,0,2,2," + p;
    return s;
}

std::string LegendText(int16_t pen, uint8_t style) {
    const std::string s = std::to_string(pen) + ".1";
    const std::string number = "@PN" + s, desc = "@PD" + s, range = "@PI" + s, keyed = "@PK" + s;
    switch (style & 7) {
    case 0: return "/b " + number + " /b";
    case 1: return "/b " + number + " /b " + range;
    case 2: return "/b " + number + " /b /i " + desc + " /i";
    case 3: return "/b " + number + " /b /i " + desc + " /i - " + range;
    case 4: return "/b " + keyed + " " + number + " /b";
    case 5: return "/b " + keyed + " " + number + " /b - " + range;
    case 6: return "/b " + keyed + " " + number + " /b /i " + desc + " /i";
    default: return "/b " + keyed + " " + number + " /b /i " + desc + " /i - " + range;
    }
}

void LegendOpClick(int16_t index) {
    const int16_t slot = CurrentWindow;
    WindowSlot* win = WindowIfUsed(slot);
    if (index >= 0 && index <= 7) LegendOptions = static_cast<int16_t>((LegendOptions & 0xF8) + index);
    else if (index == 9 || index == 10) LegendOptions = static_cast<int16_t>((LegendOptions & 0xF7) + (index - 9) * 8);
    if ((index >= 0 && index <= 7) || index == 9 || index == 10) {
        if (win && win->PickOnce != 0) LegendOpClick(12);
        return;
    }
    if (index != 12 || !win) return;
    auto own = ObjectOfWindowIfAny(slot);
    if (!own || win->CurPen < 1 || win->CurPen > own->PenCount) return;
    const int16_t pen = win->CurPen;
    const bool small = (LegendOptions & 8) != 0;
    const std::string script = LegendScript(pen, own->Pens[static_cast<size_t>(pen)].Kind[1], small);
    const std::string text = LegendText(pen, static_cast<uint8_t>(LegendOptions & 7));
    int16_t& placing = InsertObjectTables[2][static_cast<size_t>(slot)];
    try {
        PatternReset(true);
        PendingCharmText = script;
        if (placing != 0) ObjectFree(placing, true);
        placing = 0;
        const int16_t made = ObjectCreate(slot, LangText(0x1491), -1, 0, 0, 0, 0, 0, 0);
        placing = made;
        ObjectSlot& rec = ObjectTable[made];
        rec.Obj->ClassSetData(0, 0);
        rec.SizeW = PatWidth;
        rec.SizeH = PatHeight;
        rec.FloatKind = 1;
        rec.Texts[0] = "$PST$";
        rec.Obj->ClassEditCharm(0, text, small ? 1 : 0, 0, 0, 0, 0);
    } catch (const RuntimeError& e) {
        PendingCharmText.clear();
        own->ClassSetData(0, 0);
        TellMe(-100, LangText(TextId(0x2C2F), e.what()));
        return;
    }
    own->ClassSetData(0, 0);
    win->PickOnce = small ? 2 : 1;
    if (win->Tool != 11) {
        own->UndoSave(10);
        win->Tool = 11;
        ToolPaletteDraw();
    }
}

void PaletteMenusInstall() {
    MenuHandlerSet("m_PaletteOpLgd", LegendOpClick);
    MenuHandlerSet("m_PalHigh", PalHighClick);
    MenuHandlerSet("m_PalOrder", PalOrderClick);
    MenuHandlerSet("m_PalDragOp", PalDragOpClick);
    MenuHandlerSet("m_AvailColOp", AvailColOpClick);
    MenuHandlerSet("m_AvailPalOp", AvailPalOpClick);
    MenuHandlerSet("m_SymbolsOp", SymbolsOpClick);
}

} // namespace tme
