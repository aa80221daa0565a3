#pragma once
// Objects placed on a pattern and the tools that place them: lifting a
// placed object with the selection tool (its handles, its drag, its menus,
// the lock), the four placing tools (specialty stitch, motif, charm, text)
// with the item following the pointer, the press that fixes where it goes
// and the release that inserts it, and the command families of the placed
// object and of a charm's appearance. Each is a function of the window's
// document object; PlacedObjectToolsInstall puts them into c_Object::Editor.
#include <cstdint>
#include <string>

namespace tme {

class c_Object;

// The selection tool's press on a placed object (the frame sends it while
// the hover marked one: NearObject > 0).
void PlacedObjectPress(c_Object& o, int16_t button, float x, float y, int16_t shift);
// The selection tool's hover over a placed object while none floats: marks
// the placement under the pointer for the next press (NearObject) and
// answers the cursor (2029 for a locked object, 0 for none under it).
int16_t PlacedObjectHover(c_Object& o, float x, float y);
// Selects placement as a press on it does (lifted into the floating box,
// brought to the top unless the behaviour option says otherwise), without
// a drag and without the press's handles; nothing while an object floats.
void PlacedObjectSelect(c_Object& o, int16_t placement);
// Ends the selection tool's gesture on placed objects: what it recorded
// (lift, drag steps, putting down, a lift of another) becomes one undo step.
void PlacedGestureEnd(c_Object& o);

// Tools 9..12: the waiting item follows the pointer, a left press fixes its
// top-left cell, the release inserts it there; a right press opens the
// item's menu.
void PlacingHover(c_Object& o, float x, float y, int16_t shift);
void PlacingPress(c_Object& o, int16_t button, float x, float y, int16_t shift);
void InsertRelease(c_Object& o, int16_t button, float x, float y, int16_t shift);

// Where a waiting item of size w x h goes for the pointer on (column, row)
// of a pattern of width x height cells: centred on the pointer (an even
// size reaches one cell further left and up) and kept inside the pattern.
struct CellPos {
    int16_t X = 0, Y = 0;
    bool operator==(const CellPos&) const = default;
};
CellPos PlacingCell(int32_t column, int32_t row, int32_t w, int32_t h, int32_t width, int32_t height);

// The commands of the floating placed object (family 3: 100..124, 150,
// 170..172, 700..703) and of a floating charm's appearance (family 4).
void PlacedObjectCommand(c_Object& o, int16_t id, const std::string& text, int16_t value, float x, float y);
void CharmCommand(c_Object& o, int16_t id, const std::string& text, int16_t value, float x, float y);

// Installs the functions above into c_Object::Editor.
void PlacedObjectToolsInstall();

} // namespace tme
