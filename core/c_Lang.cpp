#include "core/c_Lang.h"

#include <cstdio>

namespace tme {

// Until a language is loaded every id shows in its not-found form.
std::string LangText(int16_t id, const std::string&, const std::string&, const std::string&,
                     const std::string&, bool, bool) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%04X", static_cast<unsigned>(static_cast<uint16_t>(id)));
    return buf;
}

} // namespace tme
