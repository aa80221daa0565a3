// The palette pop-up's commands.
#include "mainwindow/b_PaletteCommands.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QLabel>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "dialogs/UI_MyStock.h"
#include "dialogs/UI_Usage.h"
#include "mainwindow/UI_Main.h"
#include "core/b_ProgramState.h"
#include "mainwindow/b_AvailColours.h"
#include "mainwindow/b_ColourProps.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_PaletteMenus.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_SkinPictures.h"
#include "mainwindow/b_TickRequests.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PaletteMatch.h"
#include "pattern/b_ThreadStock.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"
#include "render/b_Redraw.h"

namespace tme {

namespace {

namespace pfs = std::filesystem;

bool PcShown(const QWidget* w) { return w && !w->isHidden(); }

// The title of a palette list: 3 bytes, then one text of a 1-byte length.
std::string PcListTitle(const pfs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    char skip[3];
    if (!in.read(skip, 3)) return {};
    const int n = in.get();
    if (n == EOF) return {};
    std::string title(static_cast<size_t>(n), '\0');
    in.read(title.data(), n);
    title.resize(static_cast<size_t>(in.gcount()));
    return title;
}

void PcAvailableShow() {
    PressByCode = -1;
    ToolPaletteMouseDown(1, 0, 150.0f, 150.0f);
    PressByCode = 0;
    if (!Panels) return;
    MainPanels& p = *Panels;
    for (QWidget* w : {static_cast<QWidget*>(p.TxPanel), static_cast<QWidget*>(p.LbPanel),
                       static_cast<QWidget*>(p.CsPanel)})
        PanelSlideClose(w, true);
    FloatMsgShow(1, LangText(0x3A03));
    AvailPalFill();
    const double height = MainClientHeightTw() - TopTw(p.AvLst) - 150.0;
    if (height > 0) {
        MoveTw(p.AvLst, LeftTw(p.AvLst), TopTw(p.AvLst), WidthTw(p.AvLst), height);
        p.AvPrv->Move(p.AvPrv->Left(), p.AvPrv->Top(), p.AvPrv->Width(), static_cast<float>(height));
    }
    p.AvCl->setToolTip(AnsiToQString(LangText(0x151F)));
    PanelTipSet(p.AvPalSel, LangText(0x1550));
    // The list and its command buttons in the panel's size.
    AvailPanelArrange();
    ShadeStripDraw();
    FloatMsgShow(0, "");
    PanelSlideOpen(p.AvPanel, true);
    // Once it shows, the panel is as wide as its names need.
    AvailPanelFitRows();
    StripTop[0] = -1;
    CursorToControl(p.AvPal, -1.0f, -1.0f);
    DialogShow(8);
}

// "Use colours in stock": each pen's threads replaced by the stock's
// nearest threads, one undo step for all.
void PcUseStock(c_Object& o) {
    int32_t n = 0;
    for (int16_t p = 1; p <= o.PenCount; ++p) {
        const uint8_t mode = o.PenCount == 1 ? 3 : p == 1 ? 1 : p == o.PenCount ? 2 : 0;
        PalEnt r;
        try {
            r = PaletteUseStock(o.Pens[static_cast<size_t>(p)], mode);
        } catch (const std::exception& e) {
            StockColorsIndex(false);
            StockClear();
            TellMe(-100, LangText(TextId(0x730A), e.what()));
            break;
        }
        const int16_t mask = StockReplaced;
        for (int k = 1; k <= 4; ++k) {
            if ((mask & (1 << (k - 1))) == 0) continue;
            if (k == 1)
                o.ColorChange(r.MakerCode[1], r.MakerName[1], r.FlossNo[1], r.FlossName[1], r.Colors[1], p, 0, -1);
            else
                o.ColorAddSubEntry(r.Kind[k], r.MakerCode[k], r.MakerName[k], r.FlossNo[k], r.FlossName[k], r.Colors[k],
                                   p, static_cast<int16_t>(k), -1, 0);
            if (PenChangeDone != 0) ++n;
        }
    }
    if (n == 0) return;
    o.UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, n);
    o.ClassSetData(-1, 0);
    Redraw(o, 0, 0);
    ColourPaletteDraw(0);
    if (Panels && PcShown(Panels->SmPanel)) PanelSlideClose(Panels->SmPanel, true);
    if (Panels && PcShown(Panels->CpPanel)) PaletteOpClick(1);
    TellMe(40, std::to_string(n));
}

void PcRedrawAll() {
    for (int16_t s = 1; s <= WindowSlotCount; ++s) {
        if (WindowTable[s].InUse == 0) continue;
        if (auto o = ObjectOfWindowIfAny(s)) Redraw(*o, 0, 0);
    }
}

} // namespace

std::vector<PaletteListOffer> PaletteListsShown(const std::string& programFolder, const std::string& userFolder) {
    std::vector<PaletteListOffer> out;
    std::error_code ec;
    if (programFolder.empty()) return out;
    for (pfs::directory_iterator it(SysFsPath(programFolder), ec), end; !ec && it != end; it.increment(ec)) {
        const pfs::path f = it->path();
        if (f.extension() != ".plx" || !it->is_regular_file(ec)) continue;
        if (!userFolder.empty() && pfs::exists(SysFsPath(userFolder) / (f.filename().native() + ".hid"), ec)) continue;
        out.push_back({PathFromSys(f.stem()), PcListTitle(f)});
    }
    return out;
}

void PaletteOpClick(int16_t index) {
    WindowSlot* win = WindowIfUsed(CurrentWindow);
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    switch (index) {
    case 0:
        if (win && obj) PcAvailableShow();
        return;
    case 4:
    case 5:
        if (!win || !obj) return;
        if (index == 4 && AskMe(1, 0) != kAnswerConfirm) return;
        if (index == 5) FloatMsgShow(1, LangText(0x3A0B));
        obj->ColorRemove(index == 5 ? -1 : 0, -1, -1);
        if (index == 5) FloatMsgShow(0, "");
        if (Panels && PcShown(Panels->CpPanel)) PaletteOpClick(1);
        PalettePenClick(1);
        ToolPaletteDraw();
        return;
    case 7:
        if (obj) obj->ClassContentNormalize(true, true);
        return;
    case 52:
        if (!win || !obj) return;
        win->ShowSymbols = static_cast<int16_t>(1 - win->ShowSymbols);
        ColourPaletteDraw(0);
        Redraw(*obj, 0, 0);
        return;
    case 53:
        if (!win || !obj) return;
        win->ShowBlends = static_cast<int16_t>(1 - win->ShowBlends);
        ColourPaletteDraw(0);
        PcRedrawAll();
        // The open specialty or library panel rebuilds its previews with the
        // new setting.
        if (Panels && PcShown(Panels->CsPanel)) ToolReselect(kToolSpecialty, false);
        if (Panels && PcShown(Panels->LbPanel))
            ToolReselect(CurrentViewKind() == kToolCharm ? kToolCharm : kToolMotif, false);
        return;
    case 1:
        if (win && obj) ColourPropsFill();
        return;
    case 6:
        if (win && obj) PaletteDupFind(true);
        return;
    case 8:
        if (win && obj) PcUseStock(*obj);
        return;
    case 61:
        if (win && obj) PaletteSave();
        return;
    case 62:
        UsageDialogShow();
        return;
    case 64:
        StockDialogShow();
        // The open available-colours panel keeps the stock loaded for its
        // marks; otherwise the stock is let go until it is needed again.
        if (WindowCount() > 0 && Panels && PcShown(Panels->AvPanel)) PaletteOpClick(0);
        else StockClear();
        return;
    default:
        return;  // separators, submenu titles and "Close this menu"
    }
}

} // namespace tme
