#pragma once
// The 3-D views of the current pattern: a biscornu cushion, the top of a
// cube, the wall of a cylinder (whole, rear or front half) and a sheet bent
// in perspective. Each builder draws the pattern anew into the work picture
// of the 3-D views (PatternToWorkPicture), builds its view from pieces of it
// on the other three work pictures, stretches the finished view into the
// target and shrinks the work pictures to one pixel again, also when a step
// fails.
#include <cstdint>

namespace tme {

class DrawSurface;

// Kind 1: the target is `width` twips wide, its height follows the view.
void View3DBiscornu(DrawSurface& target, float width);
// Kind 2: likewise.
void View3DCube(DrawSurface& target, float width);
// Kinds 3 to 5: mode 3 the whole cylinder, 1 its rear wall, 2 its front
// wall; the target is `height` twips high. Another mode draws no wall.
void View3DCylinder(DrawSurface& target, float height, int16_t mode);
// Kind 6: the longer side of the target is `size` twips; axis tilts it
// along y (true) or x; preset 1..10 the viewpoint (above 5 the other way);
// mode 0 flat, 1..3 the bend; shade darkens it along the tilt.
void View3DPerspective(DrawSurface& target, float size, bool axis, int16_t preset, int16_t mode, bool shade);

// The kinds by number (1..6), as the 3-D view dialog draws them: kind 1 at
// 9000 twips wide, 2 at 7500 wide, 3..5 at 7500 high, 6 at 7500 on its
// longer side with the perspective settings given.
void View3DDraw(DrawSurface& target, int16_t kind, bool axis = true, int16_t preset = 5, int16_t mode = 0,
                bool shade = false);

} // namespace tme
