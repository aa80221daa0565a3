#pragma once
// Shared piece of the language tests: the loaded text table and the language
// settings and folders, put back when the guard goes.
#include <cstdint>
#include <string>
#include <vector>

#include "core/SortedList.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"

namespace tmtest {

class LangStateGuard {
public:
    LangStateGuard()
        : table_(tme::LangTable), count_(tme::LangCount), languages_(tme::FolderLanguages),
          appData_(tme::FolderAppData), help_(tme::FolderHelp), language_(tme::CfgLanguage),
          cmpl_(tme::CfgLngCmpl), keys_(tme::CfgShwHKeys) {}
    ~LangStateGuard() {
        tme::LangTable = table_;
        tme::LangCount = count_;
        tme::FolderLanguages = languages_;
        tme::FolderAppData = appData_;
        tme::FolderHelp = help_;
        tme::CfgLanguage = language_;
        tme::CfgLngCmpl = cmpl_;
        tme::CfgShwHKeys = keys_;
    }
    LangStateGuard(const LangStateGuard&) = delete;
    LangStateGuard& operator=(const LangStateGuard&) = delete;

private:
    std::vector<tme::CodeName> table_;
    int16_t count_;
    std::string languages_, appData_, help_, language_;
    int16_t cmpl_, keys_;
};

} // namespace tmtest
