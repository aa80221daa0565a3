#pragma once
// The hosts of the web sites the program reaches, kept in the settings file
// ("SiteHost", "CyberHst"). A host may name its scheme ("https://...");
// without one "http://" is taken.
#include <string>

namespace tme {

// The maker's web site: the update list, lessons and bonus items.
inline std::string CfgSiteHost = "https://www.threadmoor.example";
// The outside site of the online pattern library.
inline std::string CfgCyberHost = "https://www.vorudedudazove.example";

} // namespace tme
