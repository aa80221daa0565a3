// The XOR frame.
#include "render/b_XorFrame.h"

#include "platform/PictureBox.h"

namespace tme {

void XorFrameDraw(DrawSurface& canvas, int16_t x1, int16_t y1, int16_t x2, int16_t y2, float cellW, float cellH,
                  int16_t remember) {
    // The canvas's fill is put back, and it is left in copy-pen mode at one
    // pixel, on every way out.
    struct XorFrameRestore {
        DrawSurface& c;
        int16_t fillStyle;
        Color fillColor;
        ~XorFrameRestore() {
            c.SetDrawMode(13);
            c.SetDrawWidth(1);
            c.SetFillColor(fillColor);
            c.SetFillStyle(fillStyle);
        }
    } restore{canvas, canvas.FillStyle(), canvas.FillColor()};

    const float left = (static_cast<float>(x1) - 1.0f) * cellW, top = (static_cast<float>(y1) - 1.0f) * cellH;
    const float right = (static_cast<float>(x2) - 1.0f) * cellW, bottom = (static_cast<float>(y2) - 1.0f) * cellH;
    const Color white(0xFFFFFF);
    canvas.SetDrawMode(7);
    canvas.SetFillStyle(vbDiagonalCross);
    canvas.SetFillColor(Color(0x404040));
    canvas.Box(left, top, right, bottom, white);
    canvas.SetFillStyle(vbFSTransparent);
    canvas.SetDrawWidth(3);
    canvas.Box(right, bottom, left, top, white);
    if (remember != 0) XorFrameEnd = {x2, y2};
}

} // namespace tme
