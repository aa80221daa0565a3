// Tools > More: the XSP recovery and the language report, on small folders
// made by the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TestSupport.h"
#include "dialogs/b_ExtraTools.h"

namespace {

using namespace tme;

TEST(ExtraTools, XspRecoveryCopiesUncompressedPatternsUnderTheirOwnExtension) {
    tmtest::TempDir dir;
    const std::string temp = dir.file("tmp");
    // The test creates only the temp folder, so the recovery has to make both levels of this path
    // itself.
    const std::string target = dir.file("docs/My XSP files");
    QDir().mkpath(QString::fromStdString(temp));
    // Nothing to recover: no count, the folder is still made.
    EXPECT_EQ(XspRecover(temp, target), 0);
    EXPECT_TRUE(QDir(QString::fromStdString(target)).exists());
    tmtest::WriteFile(temp + "/a.xsu", "pattern a");
    // The upper-case extension must be matched too, and its copy still ends in lower-case ".xsp".
    tmtest::WriteFile(temp + "/b.XSU", "pattern b");
    tmtest::WriteFile(temp + "/c.xsp", "not this one");
    EXPECT_EQ(XspRecover(temp, target), 2);
    EXPECT_EQ(tmtest::ReadFile(target + "/a.xsp"), "pattern a");
    EXPECT_EQ(tmtest::ReadFile(target + "/b.xsp"), "pattern b");
    // The count of 2 and this check together show that files are picked by the ".xsu" extension
    // alone.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target + "/c.xsp")));
}

TEST(ExtraTools, TheLanguageReportSetsTheFilesSideBySide) {
    tmtest::TempDir dir;
    const std::string folder = dir.file("lang");
    QDir().mkpath(QString::fromStdString(folder));
    // Text 0002 runs over two lines, and the leading ";" line must not show up in the report.
    tmtest::WriteFile(folder + "/german.lng", "; Deutsch\n0001\nJa\n0002\nZweite\nZeile\n0003\nEnde\nFFFF\n");
    tmtest::WriteFile(folder + "/english.lng", "0001\nYes\n0002\nSecond\nline\n0003\nEnd\nFFFF\n");
    // A file without entries keeps its number and gives a blank row under each text.
    tmtest::WriteFile(folder + "/empty.lng", "; nothing here\n");
    const std::vector<std::string> lines = LanguageReportLines(folder);
    // Files are numbered by name, not in the order written above. A second text line stays in the
    // same element, after "\r\n   | ", so each file adds one element per text.
    const std::vector<std::string> want = {
        "", " Languages", "", " 1 | empty.lng", " 2 | english.lng", " 3 | german.lng",
        "", " - 0001 - ", "", " 1 | ", " 2 | Yes", " 3 | Ja",
        "", " - 0002 - ", "", " 1 | ", " 2 | Second\r\n   | line", " 3 | Zweite\r\n   | Zeile",
        "", " - 0003 - ", "", " 1 | ", " 2 | End", " 3 | Ende",
        "", " - FFFF -"};
    EXPECT_EQ(lines, want);
}

} // namespace
