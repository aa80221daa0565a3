// The regions of the selection tool: their commands, their hover and
// tooltip; and the turning and mirroring of the items waiting to be placed.
#include "editor/b_RegionCommands.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "editor/b_EditorTools.h"
#include "render/b_ObjectDrawing.h"
#include "render/b_Redraw.h"
#include "render/b_ShapeFiles.h"
#include "core/c_Paths.h"
#include "core/c_ToolTip.h"

namespace tme {

namespace {

// Records are numbered from 1 and 0 means no region, so slot 0 is refused. The count and the
// vector size are both tested because the count alone does not prove that the slot exists.
bool RegionIndexValid(const c_Object& o, int32_t i) {
    return i >= 1 && i <= o.LineRecordCount && static_cast<size_t>(i) < o.LineRecords.size();
}

void RegionTipShow(const c_Object& o, const std::string& tip) {
    QWidget* view = o.ViewPicture[0].data();
    const std::shared_ptr<c_ToolTip> tips = WindowToolTip(o.OwnerWindow);
    if (view && tips) tips->SetToolText(view, tip);
}

// The undo entry of a record about to be deleted: its corners halved
// toward zero, its word and kind.
void RegionUndoDelete(c_Object& o, int32_t i) {
    // Reads the record, so it has to run before BSRecordDelete takes it out. Records hold half
    // cells and the undo entry holds cells: X1 = 10 is saved as 5.
    const BSRecord& r = o.LineRecords[static_cast<size_t>(i)];
    o.UndoSave(502, static_cast<int16_t>(r.X1 / 2), static_cast<int16_t>(r.Y1 / 2), static_cast<int16_t>(r.X2 / 2),
               static_cast<int16_t>(r.Y2 / 2), r.Pen, r.Style);
}

// Sets word = (word And keep) Or bits on record i, with its undo entry.
void RegionWordSet(c_Object& o, int32_t i, uint16_t keep, uint16_t bits) {
    BSRecord& r = o.LineRecords[static_cast<size_t>(i)];
    // Saved before the change, so the entry carries the old word together with the record's index.
    o.UndoSave(504, 0, 0, 0, 0, r.Pen, 0, 0, 0, 0, i);
    r.Pen = static_cast<int16_t>((static_cast<uint16_t>(r.Pen) & keep) | bits);
}

// The other half of the detail window whose half is record sel: the record
// after a kind-50 record when it is of kind 51, the record before a kind-51
// record when it is of kind 50; 0 for any other region and for a half whose
// neighbour is not its partner (a damaged file).
int32_t RegionPartner(const c_Object& o, int32_t sel) {
    if (!RegionIndexValid(o, sel)) return 0;
    const uint8_t kind = o.LineRecords[static_cast<size_t>(sel)].Style;
    const int32_t partner = kind == 50 ? sel + 1 : kind == 51 ? sel - 1 : 0;
    if (partner == 0 || !RegionIndexValid(o, partner)) return 0;
    const uint8_t other = o.LineRecords[static_cast<size_t>(partner)].Style;
    return other == (kind == 50 ? 51 : 50) ? partner : 0;
}

} // namespace

// Maps a filter to the record kinds it accepts. Kind 0 passes only under filter 0, and an unknown
// filter accepts nothing.
bool RegionKindMatches(int16_t filter, uint8_t kind) {
    switch (filter) {
    case 0: return true;
    case 1: return kind == 1;
    case 2: return kind == 2 || kind == 3;
    case 3: return kind >= 4 && kind <= 6;
    case 4: return kind == 50 || kind == 51;
    default: return false;
    }
}

std::string RegionTipOf(const c_Object& o, int32_t index) {
    if (!RegionIndexValid(o, index)) return {};
    const BSRecord& r = o.LineRecords[static_cast<size_t>(index)];
    const int k = r.Style;
    std::string heading;
    if (k >= 0 && k <= 3) heading = LangText(0x15B0, std::to_string(k));
    else if (k >= 4 && k <= 6) heading = LangText(0x15B2, std::to_string(k));
    else if (k == 50 || k == 51)
        heading = LangText(0x15AF, k == 50 ? "1" : "2",
                           FormatDecimal(SizeCodeFactor(static_cast<int16_t>(r.Pen & 3)), 1, true));
    // Corners are inclusive half cells, hence the division and the + 1: X1 = 4 and X2 = 10 cover
    // columns 2 to 5, and (10 - 4) / 2 + 1 gives 4.
    const int w = (int(r.X2) - int(r.X1)) / 2 + 1;
    const int h = (int(r.Y2) - int(r.Y1)) / 2 + 1;
    return heading + "\r\n" + LangText(0x400F) + ": " + LangText(0x500E, std::to_string(w) + "x" + std::to_string(h));
}

// Finds the region under a cell and leaves the result in the window's state: HotCursor and
// RegionDrag are reset on every call, while HoverRegion changes only with keep. Where regions
// overlap, the lowest index wins, because the search stops at the first match.
int32_t ClassCellTipText(c_Object& o, int16_t column, int16_t row, bool keep, int16_t kind, bool handles) {
    // 1. The first record of the kind whose rectangle holds the cell.
    int32_t found = 0;
    for (int32_t i = 1; i <= o.LineRecordCount && static_cast<size_t>(i) < o.LineRecords.size(); ++i) {
        const BSRecord& r = o.LineRecords[static_cast<size_t>(i)];
        if (Between(row, r.Y1 * 0.5, r.Y2 * 0.5) && Between(column, r.X1 * 0.5, r.X2 * 0.5) &&
            RegionKindMatches(kind, r.Style)) {
            found = i;
            break;
        }
    }
    if (keep) o.HoverRegion = found;
    o.HotCursor = 2002;
    o.RegionDrag = {0, 0};
    std::string tip;
    if (found != 0) {
        if ((CfgDispObOl & 32) == 0) tip = RegionTipOf(o, found);
        if (handles) {
            // The edge cells of the region act as its handles. Corners are tested before the plain
            // side of the same column, which would otherwise swallow them. In a region one column
            // wide the left side wins, and in one a single row high the top wins. A delta of 2
            // half cells is one cell.
            const BSRecord& r = o.LineRecords[static_cast<size_t>(found)];
            const int cl = r.X1 / 2, cr = r.X2 / 2, rt = r.Y1 / 2, rb = r.Y2 / 2;
            int dx = 0, dy = 0;
            if (column == cl && row == rt) dx = -2, dy = -2, o.HotCursor = 2025;
            else if (column == cl && row == rb) dx = -2, dy = 2, o.HotCursor = 2027;
            else if (column == cl) dx = -2, o.HotCursor = 2021;
            else if (column == cr && row == rt) dx = 2, dy = -2, o.HotCursor = 2026;
            else if (column == cr && row == rb) dx = 2, dy = 2, o.HotCursor = 2028;
            else if (column == cr) dx = 2, o.HotCursor = 2022;
            else if (row == rt) dy = -2, o.HotCursor = 2023;
            else if (row == rb) dy = 2, o.HotCursor = 2024;
            // A move that would take the record off the pattern is refused.
            if (!(r.X2 + dx > (o.Width - 1) * 2 || r.X1 + dx <= 2)) o.RegionDrag[0] = static_cast<int16_t>(dx);
            // Each axis is judged alone, so a blocked vertical step still leaves the horizontal
            // one. With Height = 50 the limit is 98: Y2 = 98 cannot go to 100, and Y1 = 4 cannot
            // go to 2, which keeps row 1 and the last row free. The cursor chosen above stays even
            // when the step is refused.
            if (!(r.Y2 + dy > (o.Height - 1) * 2 || r.Y1 + dy <= 2)) o.RegionDrag[1] = static_cast<int16_t>(dy);
        }
    }
    // Sent even when no region was found, so the text of the region hovered before is replaced.
    RegionTipShow(o, tip);
    return found;
}

// Turns the selection mode into a kind filter and an idle cursor, then makes the region found the
// target of RegionCommand through SelRegion. A mode not listed returns 0 and leaves the earlier
// selection as it was.
int16_t RegionHover(c_Object& o, int16_t column, int16_t row) {
    int16_t kind = -1, cursor = 2005;
    bool handles = true;
    switch (SelItemMode) {
    case 1: kind = 1, handles = false; break;
    case 2: kind = 2; break;
    case 3: kind = 2, cursor = 2018; break;
    case 4: kind = 3; break;
    case 5: kind = 3, cursor = 2018; break;
    case 6: kind = 3, cursor = 2019; break;
    case 52: kind = 4, cursor = 2020; break;
    default: return 0;
    }
    const int32_t hot = ClassCellTipText(o, column, row, true, kind, handles);
    o.SelRegion = hot;
    ClassSetHotLine(o, static_cast<int16_t>(hot));
    // Tested only after the selection is stored, so the setting changes the returned cursor and
    // not which region is hot.
    if (CfgTinyGUI != 0) return 2003;
    return hot != 0 ? o.HotCursor : cursor;
}

void RegionCommand(c_Object& o, int16_t id, const std::string&, int16_t, float, float) {
    const int32_t sel = o.SelRegion;
    if (!RegionIndexValid(o, sel)) return;
    const uint8_t kind = o.LineRecords[static_cast<size_t>(sel)].Style;
    if (id == 160) {
        SoundPlay(4, 0, false);
        // Whichever half is selected, the kind-51 record is logged before the kind-50 one, the
        // reverse of the order in which DetailWindowPlace logs them. The 4010 entry with count 2
        // then ties the pair together.
        int32_t first = sel, second = 0;
        const int32_t partner = RegionPartner(o, sel);
        if (partner != 0 && kind == 50) first = partner, second = sel;
        else if (partner != 0) second = partner;
        RegionUndoDelete(o, first);
        if (second != 0) {
            RegionUndoDelete(o, second);
            o.UndoSave(4010, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
        }
        BSRecordDelete(sel, o.LineRecords, o.LineRecordCount);
        // The old index no longer names the deleted record, so both the selection and the hot line
        // are dropped before the redraw.
        o.SelRegion = 0;
        o.HotLine = 0;
        Redraw(o, 0, 0);
        return;
    }
    // The id carries the value for the low three bits, 0 to 6. Id 228 turns word 0x15 into 0x13:
    // the mask leaves 0x10, then 3 is added.
    if (id >= 225 && id <= 231) {
        RegionWordSet(o, sel, 0xFFF8, static_cast<uint16_t>(id - 225));
        Redraw(o, 0, 0);
        return;
    }
    // Ids 240 to 243 set bits 2 and 3, ids 244 to 247 set bits 4 and 5. On word 16, id 242 gives
    // 24 and id 246 gives 32. Both halves of a detail window receive the same bits, so the two
    // records stay in step.
    if (id >= 240 && id <= 247) {
        const bool shape = id <= 243;
        const uint16_t keep = shape ? 0xFFF3 : 0xFFCF;
        const uint16_t bits = shape ? static_cast<uint16_t>((id - 240) * 4) : static_cast<uint16_t>((id - 244) * 16);
        const int32_t partner = RegionPartner(o, sel);
        RegionWordSet(o, sel, keep, bits);
        if (partner != 0) {
            RegionWordSet(o, partner, keep, bits);
            o.UndoSave(4010, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
        }
        Redraw(o, 0, 0);
    }
}

// The id range picks the table of waiting items and the offset within it picks the action. The
// tables are indexed by window number, so a number outside 1 to 64 is turned away before any
// lookup.
void WaitingItemCommand(c_Object& o, int16_t id, const std::string&, int16_t, float, float) {
    const int16_t w = o.OwnerWindow;
    if (w < 1 || w > 64) return;
    int kind = -1, offset = 0;
    if (id >= 200 && id <= 205) kind = 0, offset = id - 200;
    else if (id >= 300 && id <= 305) kind = 1, offset = id - 300;
    else if (id == 350 || id == 351) kind = 2;
    else if (id >= 400 && id <= 405) kind = 3, offset = id - 400;
    if (kind < 0) return;
    c_Object* item = c_Object::ObjectAtSlot(InsertObjectTables[static_cast<size_t>(kind)][static_cast<size_t>(w)]);
    if (!item) return;
    if (kind == 2) {
        const uint8_t flags = item->ClassGetCharmFlags(8);
        // id - 349 is 1 or 2, and the exclusive or flips that one bit while keeping the rest: id
        // 351 on flags 3 gives 1.
        item->ClassEditCharm(20, std::string(), static_cast<uint8_t>((id - 349) ^ flags), 0, 0.0f, 0.0f, 0);
        return;
    }
    switch (offset) {
    case 0: item->AreaRotate(true); break;
    case 1: item->AreaRotate(false); break;
    case 2: item->AreaFlip(true); break;
    case 3: item->AreaFlip(false); break;
    case 4:
        // The turn has to come before the mirroring, since the two do not commute. This case and
        // the next differ only in the direction of the turn.
        item->AreaRotate(false);
        item->AreaFlip(false);
        break;
    default:
        item->AreaRotate(true);
        item->AreaFlip(false);
        break;
    }
    // The window's own pattern is the live one again.
    o.ClassSetData(0, 0);
}

// Takes the dragged corners in any order; the larger ones lie one past the last cell. Corners 3, 4
// and 8, 10 give columns 3 to 7 and rows 4 to 9.
void DetailWindowSource(c_Object& o, const std::array<int16_t, 4>& c) {
    const int32_t x1 = std::min(c[0], c[2]), y1 = std::min(c[1], c[3]);
    const int32_t x2 = std::max(c[0], c[2]) - 1, y2 = std::max(c[1], c[3]) - 1;
    DetailRect = {x1, y1, x2, y2};
    // The source must leave the outermost row and column free on every side. Otherwise the mode
    // stays as it is and no size is computed for the window.
    if (x2 <= o.Width - 1 && x1 != 1 && y1 != 1 && y2 <= o.Height - 1) {
        const double f = SizeCodeFactor(SelWindowScale);
        o.DetailWide = Narrow16(CLng(f * (x2 - x1 + 1)));
        o.DetailHigh = Narrow16(CLng(f * (y2 - y1 + 1)));
        SoundPlay(3, 0, false);
        SelItemMode = 51;
    }
    o.ToolPoints[0] = 0;
    o.SelGrab[0] = 0.0f;
}

// Second step after DetailWindowSource: DetailRect must still hold the source, and ToolPoints the
// top-left cell of the enlarged window. The kind-50 record is added directly before the kind-51
// one because RegionPartner finds a half only by its neighbouring index.
void DetailWindowPlace(c_Object& o) {
    SoundPlay(3, 0, false);
    const auto [x1, y1, x2, y2] = DetailRect;
    o.UndoSave(501, Narrow16(x1), Narrow16(y1), Narrow16(x2), Narrow16(y2), 16, 50);
    BSRecordAddInt(Narrow16(x1), Narrow16(y1), Narrow16(x2), Narrow16(y2), o.LineRecords, o.LineRecordCount, 16, 50);
    const double f = SizeCodeFactor(SelWindowScale);
    // Halves round up. With a factor of 1.5, a source 5 cells wide gives 7.5 and so 8 cells;
    // placed at column 10 it ends at 17.
    const auto w = static_cast<int32_t>(std::floor(f * (x2 - x1 + 1) + 0.5));
    const auto h = static_cast<int32_t>(std::floor(f * (y2 - y1 + 1) + 0.5));
    const int32_t tx = o.ToolPoints[0], ty = o.ToolPoints[1];
    DetailRect = {tx, ty, tx + w - 1, ty + h - 1};
    // The scale code goes into the low bits of the second record only, while the 16 is common to
    // both halves.
    const int16_t word = static_cast<int16_t>(SelWindowScale | 16);
    o.UndoSave(501, Narrow16(tx), Narrow16(ty), Narrow16(tx + w - 1), Narrow16(ty + h - 1), word, 51);
    BSRecordAddInt(Narrow16(tx), Narrow16(ty), Narrow16(tx + w - 1), Narrow16(ty + h - 1), o.LineRecords,
                   o.LineRecordCount, word, 51);
    o.UndoSave(4010, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
    o.ToolPoints[0] = 0;
    SelItemMode = 50;
    Redraw(o, 0, 0);
}

// Either half counts, even one without its partner.
bool DetailWindowsExist(const c_Object& o) {
    for (int32_t i = 1; i <= o.LineRecordCount && static_cast<size_t>(i) < o.LineRecords.size(); ++i) {
        const uint8_t k = o.LineRecords[static_cast<size_t>(i)].Style;
        if (k == 50 || k == 51) return true;
    }
    return false;
}

void RegionCommandsInstall() {
    c_Object::Editor.Commands[5] = RegionCommand;
    c_Object::Editor.Commands[6] = WaitingItemCommand;
}

} // namespace tme
