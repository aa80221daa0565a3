// Where the source tree lies, fixed when the tests are built. This file alone
// carries the paths, so that the other test sources compile alike in every
// checkout. (Declared in TestSupport.h.)
namespace tmtest {
const char* SourceDir() { return TM_PATH_SOURCE; }
const char* TestDataDir() { return TM_PATH_TEST_DATA; }
const char* TestToolsDir() { return TM_PATH_TEST_TOOLS; }
const char* ShotsDir() { return TM_PATH_SHOTS; }
} // namespace tmtest
