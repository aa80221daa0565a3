#pragma once
// The fixture of the tests of outside pictures: the English texts, and the
// program's own folder in a folder of the test's (given back afterwards),
// beside a folder anywhere else.
#include <gtest/gtest.h>

#include <string>

#include <QDir>

#include "TestSupport.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"

class OutsidePictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        tme::FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        tme::CfgLanguage = "English";
        tme::CfgLngCmpl = 0;
        tme::LangLoad();
        keptProgram_ = tme::FolderProgram;
        QDir().mkpath(QString::fromStdString(program_.path()));
        tme::FolderProgram = program_.path();
    }
    void TearDown() override { tme::FolderProgram = keptProgram_; }

    tmtest::TempDir program_;   // the program's own folder
    tmtest::TempDir outside_;   // anywhere else
    std::string keptProgram_;
};
