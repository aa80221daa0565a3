#pragma once
// A code and name pair: the records of the name tables and of the language
// table (a text id and its text).
#include <cstdint>
#include <string>

namespace tme {

struct CodeName {
    int16_t Code = 0;
    std::string Name;
};

} // namespace tme
