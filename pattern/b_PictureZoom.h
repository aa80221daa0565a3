#pragma once
// The picture-zoom steps of a picture object.
#include <cstdint>

namespace tme {

class c_Object;

// The 20 picture-zoom factors 1 / v as float: v = 1, 1.1 ... 2, 2.2 ... 3,
// 3.25 ... 4 (step 0 full size, step 19 a quarter).
float PicZoomStep(int16_t k);

// Picture-zoom steps: -20..-1 step (-code - 1); 0 one step larger; 1 one step
// smaller; 2 the current step as a float; 3 code 2 of the floating object
// (EditObject), else of the floating selection; others 0. Only computes.
float ClassGetZoomPic(const c_Object& object, int16_t code);

} // namespace tme
