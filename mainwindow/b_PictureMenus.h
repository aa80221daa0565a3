#pragma once
// The Tools menu's picture creation tool and its More submenu.
#include <cstdint>

namespace tme {

// Tools menu item: 1 the picture export dialog; the others go to the
// program's command link (or say that they are not available).
void ToolsOpClick(int16_t index);
// Installs the handlers of m_ToolsOp and m_ToolsMoreOp (the extra tools).
void PictureMenusHandlersInstall();

} // namespace tme
