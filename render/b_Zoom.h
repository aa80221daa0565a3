#pragma once
// Zoom and cell sizes of a pattern view.
//
// A pattern object's magnification (c_Object::Zoom) moves through the fixed
// steps of ZoomSteps; the cell size rule turns a magnification into twips
// per cell (c_Object::ZoomX/ZoomY, entry 0 the current one) with whole-pixel
// cells. Picture objects have their own picture-zoom steps.
//
// These are the zoom operations of the pattern object, written as free
// functions on it. A zoom change records its undo entry, keeps the view's
// centre for the next layout and lays the view out again; what it needs of
// the pattern window comes through ZoomHost (a link left empty is skipped).
#include <array>
#include <cstdint>
#include <functional>

#include "pattern/b_PictureZoom.h"
#include "render/b_ViewContext.h"

namespace tme {

class c_Object;

// The 29 magnifications, by zoom step id 0..28.
inline constexpr std::array<double, 29> ZoomSteps = {
    0.1, 0.15, 0.2, 0.3, 0.4, 0.5, 0.66, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.5, 3,
    3.5, 4, 4.5, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int16_t kZoomStepLast = 28;

// What the zoom steps reach outside the object.
struct ZoomLinks {
    // The zoom commands: the view gets the focus; the space for zoom to fit.
    std::function<void(c_Object& object)> FocusView;
    std::function<struct ZoomFitArea(c_Object& object)> FitArea;
};
inline ZoomLinks ZoomHost;

// ZoomSteps(id) as float; an id outside 0..28 is ErrSubscript.
float ClassGetZoomRatio(int16_t id);

// The step id of a magnification (0 takes the object's Zoom). Approximate:
// the step within 0.01, else the largest step below it, else 0. Exact: the
// step equal to it as float, else 0.
int16_t ClassGetZoomID(const c_Object& object, float z, int16_t approximate);

// The cell size rule: twips per cell across and down for magnification z
// (times 10 for an embroidery kind; snapped to whole pixels, at least one,
// unless an embroidery cell is below one pixel). A fabric count of 0 is
// ErrDivisionByZero.
void ZoomCellSize(const c_Object& object, float z, float& w, float& h);

// The cell at the centre of `visible` cells after `origin`: CInt(origin +
// visible x 0.5), halves to even.
int16_t ViewCentreCell(int16_t origin, int16_t visible);

// One zoom step: direction 1 in, 0 out, -1 to the magnification z. Steps that
// give the current whole-pixel cell size are skipped within the limits (ids
// 2..23 cross stitch and knitting, 0..23 latch hook, 0..28 embroidery).
// undoKind -1 records the zoom with the view centre (3999), 0 the zoom alone
// (4000). changed tells whether Zoom moved; the cell sizes are left to
// ChangeGrid.
void ClassZoomStep(c_Object& object, int16_t direction, float z, int16_t undoKind, int16_t& changed);

// The space a view has for zoom to fit.
struct ZoomFitArea {
    float ClientWidth = 0.0f;     // twips, of the form that holds the view
    float ClientHeight = 0.0f;
    bool WholeViewActive = false; // the whole-pattern window (the key beside it)
    float KeyWidth = 0.0f;        // twips
};

// Zoom to fit: the step whose cells fit the pattern into the area (rounded
// down to whole pixels). With undo the change is recorded and the view
// changes its grid. A pattern size of 0 is ErrDivisionByZero.
void ClassSetZoom(c_Object& object, int16_t withUndo, const ZoomFitArea& area);

// The zoom commands of the object's command dispatcher: 496 in with the view
// centre, 497 out with the view centre, 498 in, 499 out, 500..528 step
// (command - 500), 550 and 551 zoom to fit. Changes the grid when the zoom
// changed; 496..499 drop the requested view centre when it did not. False
// for any other command.
bool ZoomMenuCommand(c_Object& object, int16_t command);

// Applies a changed zoom to the view (through ZoomHost).
void ChangeGrid(c_Object& object, int16_t hidePrevious);

// The cell sizes of a picture rendered from the object for the requested
// size s (twips): at most Int(TwipsPerPixelX x sqrt(8000000 / records)), and
// on screen renders the picture stays within about 2000 pixels each way.
// cellSize receives (s, FabricX x s / FabricY), snapped to whole pixels when
// render.SnapPixels is set.
void GridSetSizes(const c_Object& object, float s, const RenderFlags& render,
                  std::array<float, 2>& cellSize);

} // namespace tme
