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
#include "mainwindow/UI_Main.h"
#include "core/b_ProgramState.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_SkinPictures.h"
#include "mainwindow/b_TickRequests.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"
#include "render/b_Redraw.h"

namespace tme {

namespace {

namespace pfs = std::filesystem;

bool PcShown(const QWidget* w) { return w && !w->isHidden(); }

// A command whose work belongs to another module.
void PcElsewhere(int16_t index) {
    if (!(MenuCommandLink && MenuCommandLink("m_PaletteOp", index))) MenuNotAvailable();
}

// A press of the program on the tool palette at x (twips); with rebuild the
// tool's open panel is built again instead of closing.
void PcToolPress(float x, bool rebuild = false) {
    PressByCode = -1;
    if (rebuild) PressNoToggle = -1;
    ToolPaletteMouseDown(1, 0, x, 150.0f);
    PressByCode = 0;
    PressNoToggle = 0;
}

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
    const std::vector<PaletteListTitle> lists = PaletteListsShown(FolderPalettes, FolderUserPalettes);
    {
        const QSignalBlocker quiet(p.AvPalSel);
        p.AvPalSel->clear();
        PaletteListFiles.clear();
        PaletteListFileCount = 0;
        for (const PaletteListTitle& e : lists) {
            PaletteListFiles.push_back(e.File);
            ++PaletteListFileCount;
            p.AvPalSel->addItem(AnsiToQString(" " + e.Title), static_cast<int>(PaletteListFileCount));
        }
    }
    int chosen = 0;
    for (int i = 0; i < p.AvPalSel->count(); ++i) {
        const int data = p.AvPalSel->itemData(i).toInt();
        if (data >= 1 && data <= PaletteListFileCount && PaletteListFiles[static_cast<size_t>(data - 1)] == CfgPalDeflt) {
            chosen = i;
            break;
        }
    }
    // Choosing the entry fills the colour list through the list box's own
    // handler: called here, as setting the index raises nothing.
    if (p.AvPalSel->count() > 0) {
        const QSignalBlocker quiet(p.AvPalSel);
        p.AvPalSel->setCurrentIndex(chosen);
    }
    if (p.AvPalSel->count() > 0 && !(PanelActionLink && PanelActionLink("AvailPaletteChosen", static_cast<int16_t>(chosen))))
        MainStatusNotice("The colours of the palette lists are not available here.");
    const double height = MainClientHeightTw() - TopTw(p.AvLst) - 150.0;
    if (height > 0) {
        MoveTw(p.AvLst, LeftTw(p.AvLst), TopTw(p.AvLst), WidthTw(p.AvLst), height);
        p.AvPrv->Move(p.AvPrv->Left(), p.AvPrv->Top(), p.AvPrv->Width(), static_cast<float>(height));
    }
    p.AvCl->setText(AnsiToQString(LangText(0x151F)));
    p.AvPalSel->setToolTip(AnsiToQString(LangText(0x1550)));
    // The list and its command buttons in the panel's size.
    AvailPanelArrange();
    ShadeStripDraw();
    FloatMsgShow(0, "");
    PanelSlideOpen(p.AvPanel, true);
    CursorToControl(p.AvPalSel, -1.0f, -1.0f);
    DialogShow(8);
}

void PcRedrawAll() {
    for (int16_t s = 1; s <= WindowSlotCount; ++s) {
        if (WindowTable[s].InUse == 0) continue;
        if (auto o = ObjectOfWindowIfAny(s)) Redraw(*o, 0, 0);
    }
}

} // namespace

std::vector<PaletteListTitle> PaletteListsShown(const std::string& programFolder, const std::string& userFolder) {
    std::vector<PaletteListTitle> out;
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
        if (Panels && PcShown(Panels->CsPanel)) PcToolPress(2850.0f, true);
        if (Panels && PcShown(Panels->LbPanel))
            PcToolPress(CurrentViewKindLink && CurrentViewKindLink() == 11 ? 3450.0f : 3150.0f, true);
        return;
    case 1:
    case 6:
    case 8:
    case 61:
    case 62:
    case 64:
        PcElsewhere(index);
        return;
    default:
        return;  // separators, submenu titles and "Close this menu"
    }
}

} // namespace tme
