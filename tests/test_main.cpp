// Shared main of the test programs: a private user tree per run, an offscreen
// application, then every test.
#include <clocale>
#include <cstdlib>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "mainwindow/b_Wiring.h"
#include "platform/Folders.h"
#include "platform/Memory.h"

namespace {

// Every test runs with the program's own wiring and may put its own value
// into any link: what a test sets is put back when it ends.
class LinkScope : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        restore_.clear();
        for (const tme::LinkRow& row : tme::ProgramLinks()) restore_.push_back(row.Save());
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (auto& r : restore_) r();
        restore_.clear();
    }

private:
    std::vector<std::function<void()>> restore_;
};

} // namespace

int main(int argc, char** argv) {
    tme::PlatformMemorySetup();
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Downloads reach the loopback only (the tests serve their own files).
    setenv("THREADMOOR_OFFLINE", "1", 1);
    // The checkers run with the system's python3, which has the packages the
    // set-up installs (a python3 of a user's own environment may lack them).
    if (access("/usr/bin/python3", X_OK) == 0) {
        const char* path = std::getenv("PATH");
        setenv("PATH", (std::string("/usr/bin:") + (path ? path : "")).c_str(), 1);
    }

    QTemporaryDir home;
    if (!home.isValid()) return 2;
    const std::string root = home.path().toStdString();
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    tme::SetPrivateTempRoot(root + "/tmp");

    QApplication app(argc, argv);
    // Numbers in files are written with a decimal point whatever the user's
    // language: the toolkit takes the locale from the environment, the C
    // library's number formatting keeps the plain one.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("ThreadmoorEdt"));
    // The program's wiring, as main.cpp installs it.
    tme::ProgramWire();
    ::testing::UnitTest::GetInstance()->listeners().Append(new LinkScope);
    return RUN_ALL_TESTS();
}
