#pragma once
// The commands that make stitched fonts: Tools > New font... (an empty font
// of a chosen glyph cell), Tools > Font creation tool... (a font drawn from a
// system font) and the base-line dialog of a stitched font's window.
#include <cstdint>

namespace tme {

// Tools > New font...: the new-font dialog, then the empty font in a new
// window. True when a window was opened.
bool NewFontCommand();

// Tools > Font creation tool...: the tool's dialog, then the font in a new
// window. True when a window was opened.
bool FontCreationCommand();

// The base line of the stitched font in window slot: the dialog in its change
// mode; Accept sets the window's rows below the base line and redraws.
void FontBaseLineDialog(int16_t slot);

// Tools > Charms and buttons > My text...: the text input dialog in its
// "My text" mode, then the window's charm made of the text, ready to place
// with the charm tool. True when a charm was made.
bool MyTextCommand();

// The sheet of another program's stitched font that the File menu has just
// opened, laid out as a stitched font in a new window (after the user agreed);
// gap: the empty cells between the sheet's glyphs. True when it was opened.
bool FontSamplePattern(int16_t gap);

// Installs the commands (menu commands through MenuCommandLink, the window's
// base-line button through FontCellDialogLink).
void FontCommandsInstall();

} // namespace tme
