#include "mainwindow/b_PatternConversions.h"
#include "dialogs/UI_SelPal.h"

#include "mainwindow/b_AvailColours.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_PaletteMenus.h"
#include "mainwindow/b_Panels.h"
#include "platform/PictureBox.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <memory>

#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "editor/b_PatternWindow.h"
#include "embroidery/b_EmbConvert.h"
#include "embroidery/b_EmbExport.h"
#include "embroidery/b_EmbStitches.h"
#include "embroidery/UI_EmbSet.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "quilting/b_Quilting.h"

namespace tme {

namespace {

// The title of a pattern without one: its file's name.
void ConvTitleFromFile(const c_Object& source) {
    if (!PatTitle.empty()) return;
    ObjectWindowRecord win;
    if (source.WindowRecordRead(win)) PatTitle = FilePart(5, win.FilePath);
}

void ConvEmptyCrossStitchItems() {
    BackStitches.assign(1, BSRecord{});
    BackStitchCount = 0;
    LineRecords.assign(1, BSRecord{});
    LineRecordCount = 0;
    PointRecords.assign(1, PointRecord{});
    PointRecordCount = 0;
    Beads.assign(1, PointRecord{});
    BeadCount = 0;
    CharmPlacements.assign(1, CharmPlace{});
    CharmPlacementCount = 0;
}

void ConvListPanelsHide() {
    if (!Panels) return;
    if (Panels->AvPanel && !Panels->AvPanel->isHidden()) AvailCloseClick();
    for (QWidget* w : {static_cast<QWidget*>(Panels->CsPanel), static_cast<QWidget*>(Panels->LbPanel),
                       static_cast<QWidget*>(Panels->TxPanel)})
        if (w && !w->isHidden()) PanelSlideClose(w, true);
}

void ConvEnd() {
    FloatMsgShow(0, "");
    ConvListPanelsHide();
}

int16_t ConvFail(const std::string& message) {
    PatternConvertMessage = message;
    return -1;
}

// A maximised source window is set back to its normal size and drawn again
// before the conversion opens the new window beside it.
void ConvWindowRestore(int16_t slot) {
    if (!PatternWindowMaximized(slot)) return;
    PatternWindowStateSet(slot, 0);
    WindowFlagsSet(slot, 16, false);
}

} // namespace

bool ConvPensToPalette(const std::string& palette, bool knit) {
    if (PenCount < 0 || static_cast<size_t>(PenCount) >= Pens.size()) RaiseError(ErrSubscript, "pen count beyond the pens");
    if (ColorNearestName(-1, palette, false).empty()) return false;
    struct Mapped {
        std::string number, name;
        Color colour;
    };
    std::vector<Mapped> mapped(static_cast<size_t>(std::max<int16_t>(PenCount, 0)) + 1);
    try {
        for (int16_t i = 1; i <= PenCount; ++i) {
            const std::string s = ColorNearestName(Pens[static_cast<size_t>(i)].Colors[1].ToLong(), palette, false);
            const std::string sep = ListSep.empty() ? std::string("\t") : ListSep;
            const size_t tab = s.find(sep);
            Mapped& m = mapped[static_cast<size_t>(i)];
            const std::string head = tab == std::string::npos ? s : s.substr(0, tab);
            m.number = head.size() > 14 ? head.substr(14) : std::string();
            m.name = tab == std::string::npos ? std::string() : s.substr(tab + sep.size());
            const double v = LeadingValue(s.substr(0, 9));
            m.colour = Color::FromLong(std::isfinite(v) ? static_cast<int32_t>(static_cast<int64_t>(v) & 0xFFFFFF) : 0);
        }
    } catch (...) {
        ColorNearestName(-2, palette, false);
        throw;
    }
    const std::string makerName = ColorNameMaker;
    ColorNearestName(-2, palette, false);
    for (int16_t i = 1; i <= PenCount; ++i) {
        PalEnt& p = Pens[static_cast<size_t>(i)];
        const Mapped& m = mapped[static_cast<size_t>(i)];
        p.MakerCode[1] = palette;
        p.FlossNo[1] = m.number;
        p.FlossName[1] = m.name;
        p.Colors[1] = m.colour;
        p.MakerName[1] = makerName;
        p.LHCut = 0;
        p.LHSpare = 0;
        if (knit) {
            p.Kind[1] = 0;
            p.Strands[1] = 1;
            p.Wish = 47;
            for (int t = 2; t <= 4; ++t) {
                p.Kind[t] = 0;
                p.MakerCode[t].clear();
                p.FlossNo[t].clear();
                p.FlossName[t].clear();
                p.MakerName[t].clear();
                p.Colors[t] = Color(0);
                p.Strands[t] = 0;
            }
        } else {
            p.Strands[1] = 2;
        }
    }
    return true;
}

bool ConvLiveToCraft(const std::string& palette, int16_t kind) {
    if (kind == 0) {
        if (!ConvPensToPalette(palette, false)) return false;
        PatFromPicture = 0;
        PatZoom = KindFactor(1);
        CharmPlacements.assign(1, CharmPlace{});
        CharmPlacementCount = 0;
        return true;
    }
    if (!ConvPensToPalette(palette, true)) return false;
    PatFromPicture = 0;
    PatZoom = KindFactor(static_cast<int16_t>(kind + 1));
    PatFabricX = PatFabricY = kind == 1 ? 5 : 3;
    ConvEmptyCrossStitchItems();
    return true;
}

bool ConvLiveToEmbroidery(bool fromCells) {
    const int16_t colours = ExportPenCount;
    if (EmbStitchCount <= 0 || colours <= 0) return false;
    if (static_cast<size_t>(colours) >= ExportPenOrder.size() ||
        static_cast<size_t>(EmbStitchCount) >= EmbStitches.size())
        RaiseError(ErrSubscript, "design colours or stitches beyond their tables");
    // The design's pens are its colour runs: a thread sewn in several runs
    // (crosses, then back stitches, knots, beads; or several passes) is a pen
    // of each, as the machine formats list a colour for each change.
    if (colours > kPensMax) RaiseError(ErrOverflow, LangText(0x3A23, std::to_string(colours), std::to_string(kPensMax)));
    for (int32_t i = 1; i <= EmbStitchCount; ++i) {
        const int16_t pen = EmbStitches[static_cast<size_t>(i)].Pen;
        if (pen < 1 || pen > colours) RaiseError(ErrSubscript, "machine stitch of no design colour");
    }
    const std::vector<PalEnt>& old = Pens;
    std::vector<PalEnt> pens(static_cast<size_t>(colours) + 1);
    for (int16_t i = 0; i <= colours; ++i) {
        const int16_t from = ExportPenOrder[static_cast<size_t>(i)];
        if (from < 0 || static_cast<size_t>(from) >= old.size())
            RaiseError(ErrSubscript, "design colour of no pen");
        pens[static_cast<size_t>(i)] = old[static_cast<size_t>(from)];
        if (EmbNearestFloss) PenToNearestFloss(pens[static_cast<size_t>(i)], i < colours);
        pens[static_cast<size_t>(i)].LHCut = 0;
        pens[static_cast<size_t>(i)].LHSpare = 0;
    }
    int32_t width = PatWidth, height = PatHeight;
    if (fromCells) {
        // Whole millimetres of the cells as they were sewn: a pattern too
        // large for the chosen step is sewn at a smaller one.
        const double d = EmbCellSizeFor(std::max<int16_t>(EmbCrossSize, 1), PatWidth, PatHeight) / 10.0;
        width = static_cast<int32_t>(std::floor((width + 2) * d + 0.5)) - 2;
        height = static_cast<int32_t>(std::floor((height + 2) * d + 0.5)) - 2;
    }
    for (int32_t i = 1; i <= EmbStitchCount; ++i) {
        const PointRecord& r = EmbStitches[static_cast<size_t>(i)];
        if (r.X > width * 10) width = r.X / 10 + (r.X % 10 != 0 ? 1 : 0);
        if (r.Y > height * 10) height = r.Y / 10 + (r.Y % 10 != 0 ? 1 : 0);
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width > kGridCellsMax || height > kGridCellsMax) RaiseError(ErrOverflow, "design larger than a pattern");
    CellGridArray grid;
    grid.Redim(width, height);
    Pens = std::move(pens);
    PenCount = colours;
    CellGrid = std::move(grid);
    CellRecords = CellRecordTable{CellRecord{}};
    PatWidth = static_cast<int16_t>(width);
    PatHeight = static_cast<int16_t>(height);
    PatFromPicture = 0;
    PatZoom = KindFactor(5);
    PatFabricX = PatFabricY = 254;
    ConvEmptyCrossStitchItems();
    return true;
}

void ConvLiveToQuilting() {
    EmbStitchesToRuns();
    PatZoom = KindFactor(4);
}

namespace {

// Where a conversion stands: whether the source's content is kept aside
// (ClassContentMerge(true)) and must be taken back.
struct ConvState {
    bool Merged = false;
};

void ConvMerge(c_Object& source, ConvState& state, bool save) {
    source.ClassContentMerge(save);
    state.Merged = save;
}

int16_t ConvRun(int16_t index, int16_t slot, c_Object& source, ConvState& state) {
    if (index == 94) {
        source.ClassSetData(0, 0);
        if (EmbStitchCount <= 0) return 0;
        FloatMsgShow(1, LangText(0x3A1C), 0, -1);
        ConvWindowRestore(slot);
        ConvLiveToQuilting();
        const bool opened = PatternWindowForLive(0, 1);
        if (opened) ObjectOfWindow(CurrentWindow)->ClassSetData(0, 0);
        else source.ClassSetData(0, 0);
        ConvEnd();
        return opened ? 1 : ConvFail(LangText(0x3A20));
    }

    if (index == 91) {
        bool fromCells = true;
        if (source.ClassIsTyp(2) != 0) {
            fromCells = false;
            source.ClassSetData(0, 0);
            if (EmbRunCount <= 0) return 0;
            FloatMsgShow(1, LangText(0x3A06), 0, -1);
            ConvWindowRestore(slot);
            QltImportToGrid();
            ExportPenCount = 1;
            ExportPenOrder = {0, 1};
        } else {
            if (!EmbSettingsAsk()) return 0;
            // A design past what a machine file holds is refused before any
            // work, by the fewest stitches it could have.
            const int64_t least = EmbConvertRecordsAtLeast(source);
            if (least > kEmbConvertRecordsMax)
                return ConvFail(LangText(0x3A42, std::to_string(least), std::to_string(kEmbConvertRecordsMax)));
            FloatMsgShow(1, LangText(0x3A06), 0, -1);
            ConvWindowRestore(slot);
            source.ClassSetData(0, 0);
            ConvMerge(source, state, true);
            for (int16_t p = 1; p <= PenCount && static_cast<size_t>(p) < Pens.size(); ++p)
                Pens[static_cast<size_t>(p)].UsedBy = source.ClassGetPalUsed(p, 0);
            bool convert = true;
            EmbStitches.assign(1, PointRecord{});
            EmbStitchCount = 0;
            EmbJumpCount = 0;
            // A converted design always carries its trim pairs, whatever was exported before.
            EmbTrimPairs = -1;
            EmbConvertPattern(convert, source);
        }
        ConvTitleFromFile(source);
        bool opened = false;
        const bool converted = ConvLiveToEmbroidery(fromCells);
        if (converted) opened = PatternWindowForLive(0, 14);
        if (fromCells) ConvMerge(source, state, false);
        if (opened) ObjectOfWindow(CurrentWindow)->ClassSetData(0, 0);
        else source.ClassSetData(0, 0);
        ConvEnd();
        if (opened) return 1;
        return converted ? ConvFail(LangText(0x3A20)) : 0;
    }

    // Cross stitch, knitting, latch hooking.
    const int16_t kind = index == 90 ? int16_t{0} : static_cast<int16_t>(index - 91);
    const std::string palette = PaletteListChoose(kind);
    if (palette.empty()) return 0;
    FloatMsgShow(1, LangText(index == 90 ? 0x3A13 : kind == 1 ? 0x3A11 : 0x3A12), 0, -1);
    ConvWindowRestore(slot);
    const std::string marker = AddBackslash(FolderUserPalettes) + palette + ".plx.hid";
    if (FileExists(marker)) std::remove(marker.c_str());
    AvailPaletteShow(palette);
    source.ClassSetData(0, 0);
    ConvMerge(source, state, true);
    ConvTitleFromFile(source);
    bool opened = false;
    if (ConvLiveToCraft(palette, kind)) {
        opened = PatternWindowForLive(kind, 1);
        if (opened && kind != 0) {
            PaletteDupFind(false);
            std::shared_ptr<c_Object> made = ObjectOfWindow(CurrentWindow);
            made->ClassRemFrcStc();
            made->ColorRemove(-1, 0, 0);
        }
    } else {
        PatternConvertMessage = LangText(TextId(0x2C9A), palette);
    }
    ConvMerge(source, state, false);
    if (opened) ObjectOfWindow(CurrentWindow)->ClassSetData(0, 0);
    else source.ClassSetData(0, 0);
    ConvEnd();
    if (opened) return 1;
    return PatternConvertMessage.empty() ? ConvFail(LangText(0x3A20)) : -1;
}

} // namespace

bool PatternConvertRefused(int16_t slot) {
    const WindowSlot* w = WindowIfUsed(slot);
    return w != nullptr && w->ReadOnly != 0;
}

int16_t PatternConvert(int16_t index) {
    PatternConvertMessage.clear();
    if (index < 90 || index > 94) return ConvFail(LangText(0x3A22, std::to_string(index)));
    const int16_t sourceWindow = CurrentWindow;
    std::shared_ptr<c_Object> source = ObjectOfWindowIfAny(sourceWindow);
    if (!source) return 0;
    // A pattern opened read-only from a protected folder is not converted.
    if (PatternConvertRefused(sourceWindow)) return 0;
    QCoreApplication::processEvents();
    ConvState state;
    try {
        return ConvRun(index, sourceWindow, *source, state);
    } catch (const std::exception& e) {
        // A conversion that cannot go on leaves the source as it was and
        // says why.
        std::string restored;
        try {
            if (state.Merged) source->ClassContentMerge(false);
            else source->ClassSetData(0, 0);
        } catch (const std::exception& again) {
            restored = again.what();
        }
        ConvEnd();
        std::string message = LangText(0x3A24, e.what());
        if (!restored.empty()) message += "\n" + restored;
        return ConvFail(message);
    }
}

} // namespace tme
