#pragma once
// Interface texts of the current language, looked up by text id.
#include <cstdint>
#include <string>

namespace tme {

// The text for the id with up to four arguments applied. Never fails: an
// unknown id gives its not-found form.
std::string LangText(int16_t id, const std::string& a1 = {}, const std::string& a2 = {},
                     const std::string& a3 = {}, const std::string& a4 = {},
                     bool ampLiteral = false, bool padSpace = false);

} // namespace tme
