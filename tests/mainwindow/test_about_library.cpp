// The about page names the picture library's version, asked of the library
// itself, which the program opens only when a picture or this page needs it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QRegularExpression>

#include <array>
#include <string>

#include "TestSupport.h"
#include "core/UI_RichText.h"
#include "core/b_ProgramState.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "mainwindow/b_Pages.h"

using namespace tme;

namespace {

TEST(AboutPage, NamesThePictureLibrarysVersion) {
    const std::array<std::string, 2> saved{FolderLanguages, FolderTemp};
    tmtest::TempDir lang, temp;
    tmtest::WriteFile(lang.file("About-" + LangText(0x0FFF) + ".rtf"), "Picture library: $FIV$\\par end");
    FolderLanguages = lang.path();
    FolderTemp = temp.path();
    ASSERT_TRUE(HelpPageBuild(3));
    const std::string page = tmtest::ReadFile(temp.file("Temp.rtf"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Picture library: [0-9]+\\.[0-9]+[0-9.]*\\\\par end$"))
                    .match(QString::fromStdString(page))
                    .hasMatch())
        << page;
    QPointer<UI_RichText> viewer = ViewerSlots[static_cast<size_t>(HelpPageKindOf(3)->Slot)];
    if (viewer) viewer->close();
    QApplication::processEvents();
    FolderLanguages = saved[0];
    FolderTemp = saved[1];
}

} // namespace
