// The views hear their pattern objects.
#include "render/b_ViewListener.h"

#include <memory>

#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "render/b_BackStitches.h"
#include "render/b_FloatingObjects.h"
#include "render/b_Markers.h"
#include "render/b_ObjectDrawing.h"
#include "render/b_Redraw.h"
#include "render/b_Zoom.h"
#include "render/c_Sparkle.h"

namespace tme {

void ViewHearPattern(c_Object& object, const PatternNotice& notice) {
    const int16_t v = notice.Value;
    switch (notice.What) {
    case kChangedPattern:
    case kChangedPalette: Redraw(object, 0, 0); break;
    case kChangedZoom: ChangeGrid(object, v); break;
    case kChangedFloating: DrawObject(object, v, 0, false); break;
    case kChangedHover: DrawObjectNear(object, v); break;
    case kChangedHotLine: ClassSetHotLine(object, v); break;
    case kChangedBox: ObjectDisplay(object, v); break;
    case kChangedBoxShown: ObjectSetBoxVisible(object, v); break;
    case kChangedMarker: MarkerLineHide(object, v); break;
    case kChangedChain:
        BackStitchPreviewOnView(object, notice.Ends[0], notice.Ends[1], notice.Ends[2], notice.Ends[3]);
        break;
    case kChangedSparkles:
        if (const std::shared_ptr<c_Sparkle> sparkle = WindowSparkle(object.OwnerWindow)) sparkle->ClassPause(0);
        break;
    default: break;
    }
}

} // namespace tme
