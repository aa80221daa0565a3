// The commands of the available-colours panel's two pop-ups: the floss
// pop-up (m_AvailColOp), which takes the floss under the menu into the
// current pattern's palette or the stock, and the palette lists' pop-up
// (m_AvailPalOp).
#include <filesystem>

#include <QComboBox>
#include <QListWidget>

#include "core/b_Colors.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "dialogs/UI_EdtPal.h"
#include "dialogs/UI_MyStock.h"
#include "dialogs/UI_ShwPal.h"
#include "mainwindow/b_AvailColours.h"
#include "mainwindow/b_ColourProps.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_PaletteCommands.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_PaletteMenus.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PaletteLists.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"
#include "render/b_Redraw.h"

namespace tme {

namespace {

// Runs the menu commands by their index. AvailColOpClick handles the stock commands first, as they
// need no pattern window. For the others it turns a list row into a WorkFloss, applies that to the
// window's c_Object and counts the undo steps made. The count goes to UndoSave, and one of the
// AcEnding functions redraws and refreshes the panels. AvailPalOpClick switches the panel to the
// list of one of the pen's threads or opens a dialog. Both rely on the globals CfgPalDeflt and the
// AvailRange values describing the list now shown.
bool AcShown(const QWidget* w) { return w && !w->isHidden(); }

// The threads 1 and 2 of the working floss.
struct WorkThread {
    uint8_t Kind = 0;
    std::string Code, Title, Number, Name;
    Color Colour{0};
    uint8_t Strands = 0;
};
struct WorkFloss {
    WorkThread T1, T2;
    // Passed to ColorAdd when a pen is added; command 0 replaces it with 16 when the loaded range
    // is of kind 1.
    uint8_t ToolBits = 47;
    bool Blend = false;
};

// A row reads number, tab, name. A missing panel or a row out of range gives an empty text.
std::string AcRowText(int row) {
    if (!Panels || row < 0 || row >= Panels->AvLst->count()) return {};
    return QStringToAnsi(Panels->AvLst->item(row)->text());
}
// An entry without a colour is stored as -1 and comes back as black, as does a row out of range,
// so a caller cannot tell these from a real black.
Color AcRowColour(int row) {
    if (!Panels || row < 0 || row >= Panels->AvLst->count()) return Color(0);
    const int32_t c = Panels->AvLst->item(row)->data(Qt::UserRole).toInt();
    return c == -1 ? Color(0) : Color::FromLong(c);
}

// The floss of a row; with split, a blend "a+b" becomes its two threads with
// their own rows' colours and names (the last matching row wins).
WorkFloss AcFlossFromRow(int row, bool split) {
    WorkFloss f;
    const std::string code = PlusSignsRemove(CfgPalDeflt);
    const std::string t = AcRowText(row);
    const size_t tab = t.find('\t');
    f.T1.Code = code;
    f.T1.Title = PaletteListTitle(code);
    // A list without a title of its own under this code falls back on the title read when the
    // range was loaded.
    if (f.T1.Title.empty()) f.T1.Title = AvailRangeTitle;
    // With no tab, substr(0, npos) takes the whole text as the number and the name stays empty.
    f.T1.Number = t.substr(0, tab);
    f.T1.Name = tab == std::string::npos ? std::string() : t.substr(tab + 1);
    f.T1.Colour = AcRowColour(row);
    f.T1.Kind = static_cast<uint8_t>(AvailRangeKind);
    const size_t plus = f.T1.Number.find('+');
    if (split && plus != std::string::npos) {
        f.Blend = true;
        // The copy comes before the numbers are cut: T2 keeps the code, title and kind, and the
        // blend row's own colour and name if no row matches its thread. For "12+34" T2 becomes
        // "34" first, then T1 is cut to "12".
        f.T2 = f.T1;
        f.T2.Number = f.T1.Number.substr(plus + 1);
        f.T1.Number = f.T1.Number.substr(0, plus);
        const int n = Panels ? Panels->AvLst->count() : 0;
        for (int i = 0; i < n; ++i) {
            const std::string r = AcRowText(i);
            // Without a tab the cut starts at r.size(), which substr accepts and answers with an
            // empty name.
            const std::string name = r.substr(r.find('\t') == std::string::npos ? r.size() : r.find('\t') + 1);
            // The tab in the pattern closes the number, so "12" matches the row of 12 but not
            // those of 123 or 12+34.
            if (Like(r, f.T1.Number + "\t*")) {
                f.T1.Colour = AcRowColour(i);
                f.T1.Name = name;
            }
            if (Like(r, f.T2.Number + "\t*")) {
                f.T2.Colour = AcRowColour(i);
                f.T2.Name = name;
            }
        }
    }
    return f;
}

// The pens of the current window; nothing without one.
struct AcTarget {
    WindowSlot* Win = nullptr;
    // The shared pointer keeps the object alive for as long as the command holds it.
    std::shared_ptr<c_Object> Obj;
};
AcTarget AcCurrent() {
    AcTarget t;
    t.Win = WindowIfUsed(CurrentWindow);
    if (t.Win) t.Obj = ObjectOfWindowIfAny(CurrentWindow);
    return t;
}

// PenChangeDone tells about the last pen call, so this has to be read straight after the call
// whose step is being counted.
int32_t AcChanged() { return PenChangeDone != 0 ? 1 : 0; }

// The count must equal the undo steps the command has just made; with 0 no record is written.
void AcGroup(c_Object& o, int32_t count) {
    if (count > 0) o.UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, count);
}

// Gives pen p a symbol after its first thread was converted.
void AcPenSymbol(c_Object& o, int16_t p, const WorkFloss& f, bool& rebuild, int32_t& undo) {
    const PalEnt& pen = o.Pens[static_cast<size_t>(p)];
    // A pen that has both a symbol font and a symbol keeps them, and the code "ROS" gets no
    // symbol.
    if ((!pen.SymbolFont.empty() && pen.Symbol != 0) || f.T1.Code == "ROS") return;
    int16_t code = 0;
    bool shared = false;
    // Looks through the earlier pens for the same floss and takes over its symbol, so two pens
    // converted to one floss end up with one symbol. Pen 0 is not searched.
    for (int16_t k = 1; k < p; ++k) {
        const PalEnt& other = o.Pens[static_cast<size_t>(k)];
        if (other.MakerCode[1] == f.T1.Code && other.FlossNo[1] == f.T1.Number) {
            code = other.Symbol;
            shared = true;
            break;
        }
    }
    if (!shared) {
        // The first request of a run passes -1 and later ones 0; rebuild is a reference, so this
        // carries over from pen to pen.
        code = SymbolUnused(rebuild ? -1 : 0);
        rebuild = false;
    }
    o.ColorChangeSymbol(CfgSymbFont, code, p, 0, -1);
    o.ClassSetData(-1, 0);
    ++undo;
}

// The ending of the add and replace commands. With added false and undo 0 it just refreshes, which
// is what a declined question needs.
void AcEndingA(c_Object& o, int16_t index, int32_t undo, bool added, bool embroidery) {
    AcGroup(o, undo);
    ColourPaletteDraw(0);
    Redraw(o, 0, 0);
    if ((((CfgBehavior & 1) != 0) && added) || (Panels && AcShown(Panels->CpPanel))) PaletteOpClick(1);
    // The symbol panel is served just for a newly added pen, and then either through bit 1 of
    // CfgBehavior or because command 0 found the panel open.
    if (added && ((CfgBehavior & 1) != 0 || (index == 0 && Panels && AcShown(Panels->SmPanel)))) SymbolSwatchClick(0);
    if (added) PalettePenClick(1);
    if (embroidery) WindowFlagsSet(CurrentWindow, 0x4000000, false);
}

// The ending of the converts and the tint. It differs from AcEndingA in calling ClassSetData and
// in reopening just those panels that are already shown.
void AcEndingB(c_Object& o, int32_t undo, const std::string& target, bool embroidery) {
    AcGroup(o, undo);
    o.ClassSetData(-1, 0);
    ColourPaletteDraw(0);
    Redraw(o, 0, 0);
    if (target == "ROS" && Panels) PanelSlideClose(Panels->SmPanel, true);
    if (Panels && AcShown(Panels->CpPanel)) PaletteOpClick(1);
    if (Panels && AcShown(Panels->SmPanel)) SymbolSwatchClick(0);
    if (embroidery) WindowFlagsSet(CurrentWindow, 0x4000000, false);
}

// The converts (51, 52) and the tint (53); false when nothing changed.
bool AcConvert(c_Object& o, int16_t index, int16_t pen, int32_t& undo) {
    const std::string target = PlusSignsRemove(CfgPalDeflt);
    // 51 handles the current pen alone, 52 and 53 run from pen 1 to the last one; pen 0 is left
    // out.
    const int16_t first = index == 51 ? pen : int16_t{1};
    const int16_t last = index == 51 ? pen : o.PenCount;
    bool rebuild = true;
    float tintH = 0, tintS = 0;
    if (index == 53) {
        // ColorToHsl leaves its result in globals, so hue and saturation are copied before the
        // loop makes more colour calls.
        ColorToHsl(AcRowColour(Panels->AvLst->currentRow()));
        tintH = ColorH;
        tintS = ColorS;
    }
    for (int16_t p = first; p <= last; ++p) {
        // Matters for 51, whose current pen may be 0 or lie outside the palette; then nothing is
        // changed.
        if (p < 1 || p > o.PenCount) continue;
        // With a list of blends one row stands for the whole pen, so thread 1 alone is visited.
        // Otherwise the threads are taken from 4 down to 1, and the symbol step comes after the
        // others are done.
        const bool blendsOnly = AvailRangeHasPlus && index != 53;
        for (int j = blendsOnly ? 1 : 4; j >= 1; --j) {
            // A live reference into the pen list: colours and strands are read from it before the
            // calls below change the pen.
            const PalEnt& pen0 = o.Pens[static_cast<size_t>(p)];
            const std::string code = TrimChar(pen0.MakerCode[j], true);
            if (pen0.Kind[j] != AvailRangeKind || code.empty()) continue;
            // A thread already of the target maker is not matched again, though thread 1 may still
            // need a symbol. AcPenSymbol reads just the code and number, so the copy fills no more
            // than these.
            if (index != 53 && code == target) {
                if (j == 1) {
                    WorkFloss copy;
                    copy.T1.Code = pen0.MakerCode[1];
                    copy.T1.Number = pen0.FlossNo[1];
                    AcPenSymbol(o, p, copy, rebuild, undo);
                }
                continue;
            }
            // A blend row is matched against entry 0 of the pen's colours, a single row against
            // the thread's own.
            Color goal = AvailRangeHasPlus && index != 53 ? pen0.Colors[0] : pen0.Colors[j];
            if (index == 53) {
                ColorSplit(pen0.Colors[j]);
                // The tint keeps the thread's own lightness and takes hue and saturation from the
                // selected row. A component of 102 becomes 102 / 255 = 0.4.
                const int16_t l = ColorComponent(3, ColorR, ColorG, ColorB);
                goal = ColorFromHsl(tintH, tintS, static_cast<float>(l) / 255.0f);
            }
            const int32_t row = AvailNearestRow(AvailRowYCbCr, goal);
            if (row < 0) continue;  // no floss of the list has a colour
            // The tint does not split a blend, so its number stays as the row shows it.
            WorkFloss f = AcFlossFromRow(row, index != 53);
            f.T1.Strands = pen0.Strands[j];
            if (j == 1) {
                o.ColorChange(f.T1.Code, f.T1.Title, f.T1.Number, f.T1.Name, f.T1.Colour, p, 0, -1);
                undo += AcChanged();
                AcPenSymbol(o, p, f, rebuild, undo);
                if (f.Blend) {
                    o.ColorChangeSubEntry(1, 1, p, -1);
                    // Three removals at index 2 match the up to three threads that can follow the
                    // first.
                    for (int r = 0; r < 3; ++r) o.ColorRemoveSubEntry(2, p, -1);
                    o.ColorAddSubEntry(f.T2.Kind, f.T2.Code, f.T2.Title, f.T2.Number, f.T2.Name, f.T2.Colour, p, -1, -1,
                                       0);
                    // Four steps are counted for the one change and three removals, and one more
                    // if the second thread was added: 1 + 3 + 1 = 5.
                    undo += 4 + AcChanged();
                } else if (AvailRangeHasPlus && index != 53) {
                    o.ColorChangeSubEntry(1, 2, p, -1);
                    for (int r = 0; r < 3; ++r) o.ColorRemoveSubEntry(2, p, -1);
                    undo += 4;
                }
            } else {
                o.ColorAddSubEntry(f.T1.Kind, f.T1.Code, f.T1.Title, f.T1.Number, f.T1.Name, f.T1.Colour, p,
                                   static_cast<int16_t>(j), -1, 0);
                undo += AcChanged();
            }
        }
    }
    return undo > 0;
}

} // namespace

// Commands 0 to 4 change one pen, 51 to 53 convert, 91 and 92 add to or remove from the stock. The
// stock commands use AvailStockRecord, which AvailColMenuEnable must have filled for the selected
// row.
void AvailColOpClick(int16_t index) {
    const AcTarget t = AcCurrent();
    if (index == 91 || index == 92) {
        const int row = Panels ? Panels->AvLst->currentRow() : -1;
        // The stock file is written right after the change in memory; a
        // stock that cannot be read or written is left as it is.
        int16_t mark = 0;
        try {
            if (index == 91) {
                StockAppend(AvailStockRecord);
                // Marks are 1-based positions in the stock, and the new entry is taken to be the
                // last, hence the count.
                mark = StockCount;
            } else {
                // The position is looked up before the entry is deleted. If it was 5, the marks 6
                // and 7 become 5 and 6.
                const int16_t gone = StockIndexOf(AvailStockRecord);
                StockDelete(AvailStockRecord);
                // The rows after the removed entry follow it down by one.
                if (gone > 0)
                    for (int16_t& s : AvailRowStock)
                        if (s > gone) --s;
            }
            StockSave(false, false);
        } catch (const std::exception& e) {
            StockClear();
            TellMe(-100, LangText(TextId(0x730A), e.what()));
            mark = 0;
        }
        if (row >= 0 && static_cast<size_t>(row) < AvailRowStock.size()) AvailRowStock[static_cast<size_t>(row)] = mark;
        // Forces the whole strip to be drawn at the next tick. The list has not scrolled, so
        // ListStripSync would otherwise return without showing the new mark.
        StripTop[0] = -1;
        AvailPalMenuFill();
        return;
    }
    if (!t.Win || !t.Obj || !Panels) return;
    c_Object& o = *t.Obj;
    const bool embroidery = o.ClassIsTyp(0) != 0;
    const int row = Panels->AvLst->currentRow();
    const int16_t pen = t.Win->CurPen;
    int32_t undo = 0;
    bool added = false;
    if (AvailRangeMissing) {
        AvailPalMenuFill();
        return;
    }
    switch (index) {
    case 0: {
        if (row < 0) break;
        WorkFloss f = AcFlossFromRow(row, true);
        f.ToolBits = AvailRangeKind == 1 ? 16 : 47;
        // A pen holding just the code and number yields a key that can be compared with those of
        // the existing pens.
        PalEnt probe;
        probe.MakerCode[1] = f.T1.Code;
        probe.FlossNo[1] = f.T1.Number;
        const std::string key = PenKey(probe, 0);
        bool ask = false;
        for (int16_t p = 1; p <= o.PenCount && !ask; ++p) ask = PenKey(o.Pens[static_cast<size_t>(p)], 0) == key;
        // When the floss is already in the palette the user is asked; any answer but the
        // confirming one leaves the palette as it is.
        if (ask && AskMe(2, 0) != kAnswerConfirm) {
            AcEndingA(o, index, 0, false, embroidery);
            break;
        }
        added = true;
        o.LeaveAnySelected(0);
        o.ColorAdd(f.T1.Kind, f.T1.Code, f.T1.Title, f.T1.Number, f.T1.Name, f.T1.Colour, f.ToolBits, -1);
        undo = 1;
        if (f.Blend) {
            o.ColorChangeSubEntry(1, 1, -1, -1);
            ++undo;
            o.ColorAddSubEntry(f.T2.Kind, f.T2.Code, f.T2.Title, f.T2.Number, f.T2.Name, f.T2.Colour, -1, -1, -1, 0);
            undo += AcChanged();
        }
        AcEndingA(o, index, undo, added, embroidery);
        break;
    }
    // The row is not split here, as the menu offers these two items just for numbers without a
    // plus sign.
    case 1:
    case 2: {
        if (row < 0) break;
        const WorkFloss f = AcFlossFromRow(row, false);
        o.LeaveAnySelected(0);
        o.ColorAddSubEntry(f.T1.Kind, f.T1.Code, f.T1.Title, f.T1.Number, f.T1.Name, f.T1.Colour, -1, -1, -1, 0);
        undo += AcChanged();
        AcEndingA(o, index, undo, false, embroidery);
        break;
    }
    case 3: {
        if (row < 0) break;
        const WorkFloss f = AcFlossFromRow(row, true);
        o.LeaveAnySelected(0);
        o.ColorChange(f.T1.Code, f.T1.Title, f.T1.Number, f.T1.Name, f.T1.Colour, -1, -1, -1);
        undo += AcChanged();
        if (f.Blend) {
            o.ColorChangeSubEntry(1, 1, -1, -1);
            for (int r = 0; r < 3; ++r) o.ColorRemoveSubEntry(2, -1, -1);
            o.ColorAddSubEntry(f.T2.Kind, f.T2.Code, f.T2.Title, f.T2.Number, f.T2.Name, f.T2.Colour, -1, -1, -1, 0);
            // The fixed 4 covers the sub-entry change and the three removals above; AcChanged
            // covers the added thread.
            undo += 4 + AcChanged();
        } else if (Like(CfgPalDeflt, "???+")) {
            o.ColorChangeSubEntry(1, 2, -1, -1);
            for (int r = 0; r < 3; ++r) o.ColorRemoveSubEntry(2, -1, -1);
            undo += 4;
        }
        AcEndingA(o, index, undo, false, embroidery);
        break;
    }
    // Works from the current pen's first colour and not from the selected row, so no selection is
    // needed.
    case 4: {
        if (pen < 1 || pen > o.PenCount) break;
        const int32_t near = AvailNearestRow(AvailRowYCbCr, o.Pens[static_cast<size_t>(pen)].Colors[1]);
        if (near < 0) break;  // no floss of the list has a colour: the pen stays
        WorkFloss f = AcFlossFromRow(near, false);
        f.T1.Strands = 2;
        f.T1.Kind = 0;
        // A blend is reduced to its first thread: "12+34" becomes 12, with the colour and name of
        // the first row numbered 12.
        if (const size_t plus = f.T1.Number.find('+'); plus != std::string::npos) {
            f.T1.Number = f.T1.Number.substr(0, plus);
            for (int i = 0; i < Panels->AvLst->count(); ++i) {
                const std::string r = AcRowText(i);
                if (Like(r, f.T1.Number + "\t*")) {
                    f.T1.Colour = AcRowColour(i);
                    f.T1.Name = r.substr(r.find('\t') + 1);
                    break;
                }
            }
        }
        o.LeaveAnySelected(0);
        o.ColorRemoveSubEntry(2, -1, -1);
        undo = 1;
        o.ColorAddSubEntry(f.T1.Kind, f.T1.Code, f.T1.Title, f.T1.Number, f.T1.Name, f.T1.Colour, -1, -1, -1, 0);
        undo += AcChanged();
        AcGroup(o, undo);
        ColourPaletteDraw(0);
        if (AcShown(Panels->CpPanel)) PaletteOpClick(1);
        break;
    }
    case 51:
    case 52:
    case 53: {
        if (index == 53 && row < 0) break;
        if (index != 51) FloatMsgShow(1, LangText(0x3A17), -1, -1);
        const bool changed = AcConvert(o, index, pen, undo);
        // Taken down before the early return below, or the message would stay when nothing was
        // converted.
        if (index != 51) FloatMsgShow(0, "", -1, -1);
        if (!changed) return;
        AcEndingB(o, undo, PlusSignsRemove(CfgPalDeflt), embroidery);
        break;
    }
    default: break;
    }
    // The pen's makers may have changed, and the palette pop-up shows their names.
    AvailPalMenuFill();
}

// Items 0 to 3 stand for the current pen's threads 1 to 4 and switch the panel to that thread's
// list; 61 to 64 open dialogs or save the range.
void AvailPalOpClick(int16_t index) {
    const WindowSlot* win = WindowIfUsed(CurrentWindow);
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (index >= 0 && index <= 3) {
        if (!win || !obj || win->CurPen < 0 || win->CurPen > obj->PenCount) return;
        const std::string name = TrimChar(obj->Pens[static_cast<size_t>(win->CurPen)].MakerCode[index + 1], true);
        if (name.empty()) return;
        if (!FolderUserPalettes.empty()) {
            // A file with this ending in the user's folder marks a list as hidden. Deleting it
            // comes first, so that the refill can offer the list again.
            const std::string hidden = AddBackslash(FolderUserPalettes) + name + ".plx" + ".hid";
            std::error_code ec;
            if (std::filesystem::exists(SysFsPath(hidden), ec)) {
                std::filesystem::remove(SysFsPath(hidden), ec);
                PaletteOpClick(0);
            }
        }
        if (!Panels) return;
        QComboBox* pal = Panels->AvPal;
        for (int i = 0; i < pal->count(); ++i) {
            // The item data numbers the list files from 1 and goes on with the codes that have no
            // list. With 40 files, 42 means AvailMissingCodes[1].
            const int d = pal->itemData(i).toInt();
            const bool listed = d >= 1 && d <= PaletteListFileCount && PaletteListFiles[static_cast<size_t>(d - 1)] == name;
            const bool missing = d > PaletteListFileCount &&
                                 d - PaletteListFileCount <= static_cast<int>(AvailMissingCodes.size()) &&
                                 AvailMissingCodes[static_cast<size_t>(d - PaletteListFileCount - 1)] == name;
            if (listed || missing) {
                pal->setCurrentIndex(i);
                // Called by hand, because the box is connected through its activated signal, which
                // a change of index from code does not raise.
                AvailRangeLoad();
                break;
            }
        }
        AvailPanelArrange();
        return;
    }
    switch (index) {
    case 61:
        ShowPalettesDialogShow();
        PaletteOpClick(0);
        return;
    case 62:
        StockDialogShow();
        PaletteOpClick(0);
        AvailPalMenuFill();
        return;
    case 63:
        PaletteSaveFromRange(CfgPalDeflt);
        return;
    case 64:
        DialogKind = 0;
        PaletteEditorShow();
        {
            // Read before the refresh below runs, so that the value is the one the editor left.
            const int16_t asked = DialogKind;
            PaletteOpClick(0);
            AvailPalMenuFill();
            if (asked != 0) PaletteOpClick(7);
        }
        return;
    default: return;
    }
}

} // namespace tme
