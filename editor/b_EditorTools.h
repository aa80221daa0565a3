#pragma once
// The editing tools of the pattern canvas beside the cross-stitch tools: the
// selection tool with its rubber band and floating area, the back-stitch
// tool, the knot and bead tools, the fill tool and the colour picker, with
// the command families of the floating area and of a picked back stitch.
// Each is a function of the window's document object; EditorToolsInstall
// puts them into c_Object::Editor.
#include <array>
#include <cstdint>
#include <string>

namespace tme {

class c_Object;

// The pointer (fractions of the canvas) in the cells of the object's view.
struct ToolPointer {
    float Fx = 0.0f, Fy = 0.0f;   // columns and rows with fractions, from 1
    int32_t Column = 0, Row = 0;  // the cell under it (0 or Width + 1 beside the pattern)
    int16_t Quarter = 0;          // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
    int16_t Code = 0;             // the 3 x 3 snap position 0..8 in the cell
};
ToolPointer ToolPointerOf(const c_Object& o, float x, float y);

// The scale of the detail window the selection tool makes (0 scale 1,
// 1 scale 1.5, 2 scale 2).
inline int16_t SelWindowScale = 0;

// The selection tool (tool 0).
void SelectionBandPress(c_Object& o, int16_t button, float x, float y, int16_t shift);
void SelectionFloatingPress(c_Object& o, int16_t button, float x, float y, int16_t shift);
void SelectionRelease(c_Object& o, int16_t button, float x, float y, int16_t shift);
void SelectionHover(c_Object& o, float x, float y, int16_t shift);
// Takes the rubber band off the canvas (nothing when none is shown), and
// shows it between two grid corners (absolute, x1, y1, x2, y2) in the view
// the window shows now.
void SelectionBandErase(c_Object& o);
void SelectionBandShow(c_Object& o, const std::array<int16_t, 4>& corners);
// The commands of the floating area (family 1: ids 0..33).
void AreaObjectCommand(c_Object& o, int16_t id, const std::string& text, int16_t value, float x, float y);

// The back-stitch tool (tool 6) and the commands of a picked back stitch
// (family 2: ids 50..74).
void BackStitchPress(c_Object& o, int16_t button, float x, float y, int16_t shift);
void BackStitchRelease(c_Object& o, int16_t button, float x, float y, int16_t shift);
void BackStitchHover(c_Object& o, float x, float y, int16_t shift);
// Takes the rubber band of the back stitch being laid off the canvas; the
// next move of the pointer draws it again.
void BackStitchBandErase(c_Object& o);
void BackStitchCommand(c_Object& o, int16_t id, const std::string& text, int16_t value, float x, float y);

// French knots (tool 7) and beads (tool 8).
void PointToolPress(c_Object& o, int16_t button, float x, float y, int16_t shift);
void PointToolRelease(c_Object& o, int16_t button, float x, float y, int16_t shift);

// The fill tool (tool 13) and the colour picker (tool 14).
void FillPress(c_Object& o, int16_t button, float x, float y, int16_t shift);
void FillRelease(c_Object& o, int16_t button, float x, float y, int16_t shift);
void PickerHover(c_Object& o, float x, float y, int16_t shift);
void PickerRelease(c_Object& o, int16_t button, float x, float y, int16_t shift);
// The colour (0x00BBGGRR) of the underlay picture under a point of the
// canvas (fractions of it), through the placement of the picture's last
// drawing; -1 for a window without an underlay picture or a point beside it.
int32_t UnderlayColourAt(const c_Object& o, float x, float y);

// Installs the functions above into c_Object::Editor.
void EditorToolsInstall();

} // namespace tme
