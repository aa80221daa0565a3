#pragma once
// The user's own stitch and font files: the menus of a user stitch of the
// specialty panel (m_SpecPnlOp: rename, delete) and of a user font of the
// text panel's stitched-font list (m_StitchedFontOp: rename, delete, edit).
// A new name is a plain base name that stays in the user's folder and
// replaces no other file.
#include <cstdint>
#include <string>

namespace tme {

// True when name may be a user file's base name: not empty, no folder part,
// not "." or "..", no control characters.
bool UserFileNameSafe(const std::string& name);

// The commands of a user font's menu: 0 rename, 1 delete, 2 edit.
void StitchedFontOpClick(int16_t index);

// Puts the items of both menus in place and registers their handlers.
void UserFileMenusInstall();

} // namespace tme
