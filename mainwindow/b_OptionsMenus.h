#pragma once
// The Options submenus of the Tools menu: behaviour options, opening files
// from zip archives, the interface language and the start-up options. Each
// item changes its setting (written back with the settings at exit) and
// refreshes what the change affects at once.
#include <cstdint>

namespace tme {

void OptionsBehaveClick(int16_t index);
void InZipClick(int16_t index);
void OptionsLangClick(int16_t index);
void OptionsStartClick(int16_t index);
void OptionsStartDoClick(int16_t index);

// Registers the handlers of the five menus.
void OptionsMenusInstall();

} // namespace tme
