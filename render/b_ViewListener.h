#pragma once
// The views hear their pattern objects: each notice of a pattern object
// (pattern/b_PatternNotice.h) brings its view up to date.
#include "pattern/b_PatternNotice.h"

namespace tme {

class c_Object;

// Draws what the notice says changed on the object's view.
void ViewHearPattern(c_Object& object, const PatternNotice& notice);

} // namespace tme
