#pragma once
// The regions of the selection tool (cut and hidden regions, drawn shapes,
// detail windows): their commands, their hover with its tooltip, and the
// commands that turn or mirror the item waiting to be placed by the
// specialty, motif, charm and text tools.
#include <array>
#include <cstdint>
#include <string>

namespace tme {

class c_Object;

// The kind filter of the region search: 0 any record, 1 cut regions, 2 hidden
// regions (rectangle or ellipse), 3 drawn shapes, 4 detail windows; any
// other filter finds nothing.
bool RegionKindMatches(int16_t filter, uint8_t kind);

// Finds the first line record of the filtered kind under (column, row),
// shows its name and size as the canvas tooltip (an empty tooltip when none
// is found or the settings turn the tips off) and, with handles, which edge
// or corner is under the pointer (HotCursor, RegionDrag). keep: the found
// index also goes to HoverRegion. Returns the index found (from 1), or 0.
int32_t ClassCellTipText(c_Object& o, int16_t column, int16_t row, bool keep, int16_t kind, bool handles);
// The tooltip text of line record index (empty when it does not exist).
std::string RegionTipOf(const c_Object& o, int32_t index);

// The region hover of the selection tool's region, shape and detail-window
// modes: picks the region under the pointer as the selected region and
// outlines it. Returns the cursor the canvas shows (0: the mode has no
// region search; the caller keeps its own).
int16_t RegionHover(c_Object& o, int16_t column, int16_t row);

// The commands of the selected region (family 5: 160, 225..231, 240..247).
void RegionCommand(c_Object& o, int16_t id, const std::string& text, int16_t value, float x, float y);
// The commands of the item waiting to be placed (family 6: 200..205,
// 300..305, 350, 351, 400..405).
void WaitingItemCommand(c_Object& o, int16_t id, const std::string& text, int16_t value, float x, float y);

// The detail window of the selection tool. The first drag gives its source
// rectangle (corners as grid lines from 1: x1, y1, x2, y2 in any order); the
// press of the second gesture places the enlarged copy at the pressed cell
// (ToolPoints) and records both records as one undo step.
void DetailWindowSource(c_Object& o, const std::array<int16_t, 4>& corners);
void DetailWindowPlace(c_Object& o);
// True when the pattern holds detail windows (line records 50 and 51).
bool DetailWindowsExist(const c_Object& o);
// The source rectangle of the detail window being made (first column, row,
// last column, row).
inline std::array<int32_t, 4> DetailRect{};

// Puts the two families into c_Object::Editor.
void RegionCommandsInstall();

} // namespace tme
