// The set-up of a new pattern from the new-pattern choices or the stored
// defaults, and the resizing of an existing pattern's live copy.
#include <algorithm>

#include "core/b_Colors.h"
#include "core/c_Config.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/c_Object.h"
#include "platform/FileLayer.h"

namespace tme {

namespace {

// Both tables are indexed by the pattern kind 0..3, which PatternNewSetup checks before it uses
// them. Kind 0 is the only kind with more than five built-in pens, so only its pens 6 and 7 reach
// the bead branch at the end of PatternNewSetup.
constexpr int16_t kKindPens[4] = {7, 3, 5, 1};
constexpr uint8_t kKindStrands[4] = {2, 1, 1, 2};

// Pens 1..n of a palette file, each with its display and symbol colour.
std::vector<PalEnt> PaletteFileRead(const std::string& path) {
    if (!FileExists(path)) RaiseError(ErrFileNotFound, "file not found: " + path);
    const int16_t fn = FreeFile();
    FileOpen(fn, path, FileMode::Binary, FileAccess::Read);
    FileGuard guard(fn);
    const int16_t n = FileGetInt16(fn);
    if (n < 0 || n > kPensMax) RaiseError(ErrInvalidArgument, "pen count of the palette file out of range");
    // Seek positions count from 1, so length minus position plus 1 is what is left to read: in a
    // 100-byte file, after the two-byte count, the position is 3 and 98 bytes remain. The count is
    // tested against the smallest possible pen size before memory is reserved for it.
    if (FileLOF(fn) - FileSeekPos(fn) + 1 < static_cast<int64_t>(n) * kPenFileMinBytes)
        RaiseError(ErrInputPastEnd, "palette file ends early");
    std::vector<PalEnt> pens;
    pens.reserve(static_cast<size_t>(n));
    for (int16_t i = 1; i <= n; ++i) {
        PalEnt p;
        PenFileGet(fn, p);
        // PenColor blends threads 1..4, so the pen must be fully read by now. Index 0 holds the
        // display colour and index -1 the contrast colour derived from it, which fixes the order
        // of these two lines.
        p.Colors[0] = PenColor(p);
        p.Colors[-1] = ContrastColor(p.Colors[0]);
        pens.push_back(std::move(p));
    }
    return pens;
}

// A default without a value leaves the target as it was instead of clearing it.
void SetField(std::string& target, const PaletteDefaultResult& v) {
    if (v.HasValue) target = v.Text;
}
void SetColour(Color& target, const PaletteDefaultResult& v) {
    if (v.HasValue) target = Color::FromLong(v.Number);
}

// Thread k of pen takes entry index of the built-in palette of kind.
void DefaultThread(PalEnt& pen, int k, int16_t index, int16_t kind) {
    // The thread slot k and the palette entry index are separate because a bead pen fills its
    // second thread from a different entry than its first.
    SetField(pen.MakerCode[k], PaletteDefaultValue(index, 1, kind));
    SetField(pen.MakerName[k], PaletteDefaultValue(index, 2, kind));
    SetField(pen.FlossNo[k], PaletteDefaultValue(index, 3, kind));
    SetField(pen.FlossName[k], PaletteDefaultValue(index, 4, kind));
    SetColour(pen.Colors[k], PaletteDefaultValue(index, 5, kind));
}

// The grid takes the new size, keeping the cells both sizes share; a grid
// that already covers the size stays as it is.
void FitGrid(int16_t width, int16_t height) {
    // The grid is never reduced when both dimensions already fit: 100 x 80 stays for a request of
    // 90 x 80. A request of 120 x 60 builds a new grid, copies 100 x 60 cells and drops rows
    // 61..80.
    if (!CellGrid.IsSingle() && width <= CellGrid.Width() && height <= CellGrid.Height()) return;
    CellGridArray grid;
    grid.Redim(width, height);
    const int32_t w = std::min<int32_t>(width, CellGrid.Width());
    const int32_t h = std::min<int32_t>(height, CellGrid.Height());
    for (int32_t y = 1; y <= h; ++y)
        for (int32_t x = 1; x <= w; ++x) grid(x, y) = CellGrid(x, y);
    CellGrid = std::move(grid);
}

} // namespace

// A name of exactly four characters starting with '$' means a file in the palettes folder,
// whatever the kind: "$ABC" gives ABC.kxpal. Any other name is a user palette with the kind in its
// file name, so "Mine" of kind 1 becomes Mine.knt.kxpal. Kind 3 has no user palettes and raises an
// error.
std::string PaletteFileOfName(const std::string& paletteName, int16_t kind) {
    if (paletteName.size() == 4 && paletteName[0] == '$')
        return AddBackslash(FolderPalettes) + paletteName.substr(1) + ".kxpal";
    std::string infix;
    switch (kind) {
    case 0: break;
    case 1: infix = ".knt"; break;
    case 2: infix = ".lhk"; break;
    default: RaiseError(ErrInvalidArgument, "no user palette for this pattern kind");
    }
    return AddBackslash(FolderAppData) + paletteName + infix + ".kxpal";
}

// An objectIndex of 0 builds a new pattern; any other value must name an existing object, whose
// size and fabric are changed while its pens and texts stay. For an existing object paletteName
// and saveDefaults have no effect.
void PatternNewSetup(int16_t width, int16_t height, int16_t fabricX, int16_t fabricY, const PalEnt& fabricPen,
                     const std::string& paletteName, int16_t objectIndex, bool saveDefaults, int16_t kind) {
    if (kind < 0 || kind > 3) RaiseError(ErrInvalidArgument, "unknown pattern kind");
    if (width < 1 || height < 1) RaiseError(ErrInvalidArgument, "pattern size below one cell");
    const bool isNew = objectIndex == 0;
    // The palette is read before anything changes, so that a missing or
    // damaged palette file leaves the live pattern as it was.
    std::vector<PalEnt> palette;
    const bool fromFile = isNew && !paletteName.empty();
    if (fromFile) palette = PaletteFileRead(PaletteFileOfName(paletteName, kind));

    // An existing object records its whole content as one undo step first.
    std::shared_ptr<c_Object> existing;
    if (!isNew) {
        if (ObjectTable.Allocated() && objectIndex > 0 && objectIndex <= ObjectTableCount)
            existing = ObjectTable[objectIndex].Obj;
        if (!existing) RaiseError(ErrInvalidArgument, "no pattern object to set up anew");
    }

    if (!isNew) {
        // This must come before the assignments below, or the undo step would record the new size
        // and fabric instead of the old ones.
        existing->UndoSave(20);
    } else {
        PatternReset(false);
    }
    PatWidth = width;
    PatHeight = height;
    PatFabricX = fabricX;
    PatFabricY = fabricY;

    if (isNew) {
        PatTitle = CfgDefInfo[0];
        PatAuthor = CfgDefInfo[1];
        PatCopyright = CfgDefInfo[2];
        PatCompany = CfgDefInfo[3];
        PatWebsite = CfgDefInfo[4];
        PatKeywords = CfgDefInfo[5];
        PatEmail = CfgDefInfo[6];
        PatNotes.clear();
        PatCoverText.clear();
        if (saveDefaults) {
            CfgPatDefWd[kind] = width;
            CfgPatDefHg[kind] = height;
            CfgPatDefHc[kind] = fabricX;
            CfgPatDefVc[kind] = fabricY;
            // Kind 3 leaves the stored fabric default alone. For the others the colour and
            // description are stored only when the fabric has no maker code.
            if (kind <= 2) {
                CfgFabDeflt = fabricPen.MakerCode[1];
                if (CfgFabDeflt.empty()) {
                    CfgFabDefCo = fabricPen.Colors[1].ToLong();
                    CfgFabDefDs = fabricPen.FlossName[1];
                }
            }
            CfgThreadDf[kind] = paletteName;
        }
        // This is the built-in pen count; a palette file replaces it further down.
        PenCount = kKindPens[kind];
        PatZoom = KindFactor(static_cast<int16_t>(kind + 1));
        // Slot 0 is the fabric and the pens run from 1, hence one element more than PenCount.
        Pens.assign(static_cast<size_t>(PenCount) + 1, PalEnt{});
        PenDefaultsFill(Pens[0], true);
        PenOrder.assign(1, 0);
    }

    if (Pens.empty()) Pens.resize(1);
    PalEnt& fabric = Pens[0];
    fabric.MakerCode[1] = fabricPen.MakerCode[1];
    fabric.MakerName[1] = fabricPen.MakerName[1];
    fabric.FlossNo[1] = fabricPen.FlossNo[1];
    fabric.FlossName[1] = fabricPen.FlossName[1];
    fabric.Colors[1] = fabricPen.Colors[1];
    // The fabric's display colours derive from Colors[1], so this has to follow the copy above.
    FabricPenColorsSet(fabric);

    if (!isNew) {
        FitGrid(width, height);
        return;
    }
    fabric.SymbolFont = CfgSymbFont;

    if (fromFile) {
        // PenCount must stay one below Pens.size(). Cutting the list to the fabric slot before
        // appending keeps that true when the file holds more or fewer pens than the built-in set.
        PenCount = static_cast<int16_t>(palette.size());
        Pens.resize(1);
        for (PalEnt& p : palette) Pens.push_back(std::move(p));
    } else {
        for (int16_t i = 1; i <= PenCount; ++i) {
            PalEnt& p = Pens[static_cast<size_t>(i)];
            DefaultThread(p, 1, i, kind);
            if (i >= 6) {
                // The beads of the cross-stitch palette, each with a thread.
                p.Kind[1] = 1;
                // With no strands the bead adds nothing to the blend in PenColor; the thread in
                // slot 2 carries the weight. Its palette entry is the pen number plus 2, so pens 6
                // and 7 take entries 8 and 9.
                p.Strands[1] = 0;
                DefaultThread(p, 2, static_cast<int16_t>(i + 2), 0);
                p.Kind[2] = 0;
                p.Strands[2] = 2;
                p.Wish = 16;
            } else {
                p.Kind[1] = 0;
                p.Strands[1] = kKindStrands[kind];
                p.Wish = 47;
            }
            p.SymbolFont = CfgSymbFont;
            // Pen 1 gets code 65, the letter A, and pen 7 gets 71, the letter G.
            p.Symbol = static_cast<int16_t>(i + 64);
            p.Colors[0] = PenColor(p);
            p.Colors[-1] = ContrastColor(p.Colors[0]);
        }
    }
    CellGrid.Redim(width, height);
}

} // namespace tme
