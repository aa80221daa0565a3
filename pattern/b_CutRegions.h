#pragma once
// The cut regions of a pattern object: line records of kind 1.
#include <cstdint>

namespace tme {

class c_Object;

// True when the cell (mode 0, 1-based column and row) or the point (other
// modes, half cells from 0) lies in one of the host's cut regions (line
// records of kind 1); false without any.
bool AreaHitTest(const c_Object& host, int16_t x, int16_t y, int16_t mode);

} // namespace tme
