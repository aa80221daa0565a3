#pragma once
// The test's own temporary and program folders: the program's folders point
// at them while the fixture lives and are put back afterwards.
#include <string>

#include "TestSupport.h"
#include "core/b_ProgramState.h"

namespace tmtest {

class TestFolders {
public:
    TestFolders() {
        tme::FolderTemp = temp.path();
        tme::FolderProgram = program.path();
    }
    ~TestFolders() {
        tme::FolderTemp = savedTemp_;
        tme::FolderProgram = savedProgram_;
    }
    TestFolders(const TestFolders&) = delete;
    TestFolders& operator=(const TestFolders&) = delete;

    TempDir temp;
    TempDir program;

private:
    std::string savedTemp_ = tme::FolderTemp;
    std::string savedProgram_ = tme::FolderProgram;
};

} // namespace tmtest
