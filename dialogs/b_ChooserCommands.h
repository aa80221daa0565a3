#pragma once
// The commands that open the shape and look chooser for a charm: its outline
// shape (mode 12) and mask (mode 13) from the Outline submenu, and its
// canvas texture (mode 16). Each fills the chooser's list, shows it and
// hands the pick to the pattern object's command dispatcher
// (CharmCommands.MenuClick) on the object of the current window.
#include <cstdint>

namespace tme {

// Outline item 5 (a shape: command 145 with the ".psh" file of the pick, or
// the ".osh" file of that name when the ".psh" file is empty) or 6 (a mask:
// command 165 with the number of the picked mask). The chooser comes back after every pick while
// the option "close after selection" (CfgShpAutoC) is off; the picks of one
// series are grouped for one undo. Other items go to CharmOutlineSet.
void CharmOutlineChoose(int16_t index);

// The canvas texture of the charm: command 270 with the picked canvas's
// number (CanvasNN).
void CharmCanvasChoose();

} // namespace tme
