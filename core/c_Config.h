#pragma once
// The settings: every key of the settings file lives in a process-wide Cfg
// variable while the program runs.
#include <cstdint>
#include <string>

namespace tme {

inline std::string CfgLanguage = "English";
inline int16_t CfgLngCmpl = 0;
inline int16_t CfgShwHKeys = 0;
inline int16_t CfgDspUnits = -1;
inline int16_t CfgPlaySnds = -1;

} // namespace tme
