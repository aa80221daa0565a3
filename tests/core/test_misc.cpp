// Folder clean-up, duration texts, printer selection and 3-D borders.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "core/b_Misc.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"

using namespace tme;

namespace {

namespace fs = std::filesystem;

// Replaces the global language table with six duration texts for each test and puts the old one
// back, so the results do not depend on which language is loaded.
class DurationTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = LangTable;
        savedCount_ = LangCount;
        // Entry 0 is a filler: texts are counted from 1, and LangCount leaves it out. The table
        // ends up with 7 entries and a count of 6.
        LangTable.assign(1, CodeName{});
        const char* texts[6] = {"%1 @1(year,years)",   "%1 @1(month,months)",     "%1 @1(day,days)",
                                "%1 @1(hour,hours)",   "%1 @1(minute,minutes)",   "%1 @1(second,seconds)"};
        // The ids run from 0F81 for years to 0F86 for seconds. They are added in rising order
        // because the table is kept sorted by id.
        for (int i = 0; i < 6; ++i) LangTable.push_back(CodeName{static_cast<int16_t>(0x0F81 + i), texts[i]});
        LangCount = 6;
    }
    void TearDown() override {
        LangTable = saved_;
        LangCount = savedCount_;
    }
    std::vector<CodeName> saved_;
    int16_t savedCount_ = 0;
};

} // namespace

TEST_F(DurationTest, PiecesForEachAmountThatIsNotZero) {
    EXPECT_EQ(DurationText(0), "");
    EXPECT_EQ(DurationText(-5), "");
    EXPECT_EQ(DurationText(59), "59 seconds");
    EXPECT_EQ(DurationText(3600), "1 hour");
    EXPECT_EQ(DurationText(90061), "1 day 1 hour 1 minute 1 second");
    // A year is 365.25 days, 31557600 seconds, and a month is a twelfth of that, 2629800 seconds.
    EXPECT_EQ(DurationText(31557600), "1 year");
    // 31536000 seconds fall short of a year. Taking off 11 months (28927800) leaves 2608200, 30
    // days (2592000) leave 16200, and that is 4 hours 30 minutes.
    EXPECT_EQ(DurationText(365 * 86400), "11 months 30 days 4 hours 30 minutes");
    EXPECT_EQ(DurationText(2629800 * 2 + 120), "2 months 2 minutes");
    // 68 years take 2145916800 seconds and leave 1566847, less than a month, so the text goes
    // straight to 18 days.
    EXPECT_EQ(DurationText(INT32_MAX), "68 years 18 days 3 hours 14 minutes 7 seconds");
}

TEST(FolderEmpty, DeletesFilesAndOnlyTheFilesFoldersWhenAsked) {
    tmtest::TempDir dir;
    const std::string root = dir.file("Archive");
    fs::create_directories(root + "/keep");
    fs::create_directories(root + "/page_files/inner");
    // The upper-case ending checks that "_files" is matched without regard to case.
    fs::create_directories(root + "/more_FILES");
    tmtest::WriteFile(root + "/a.txt", "a");
    tmtest::WriteFile(root + "/b", "b");
    tmtest::WriteFile(root + "/keep/c.txt", "c");
    tmtest::WriteFile(root + "/page_files/d.png", "d");
    tmtest::WriteFile(root + "/more_FILES/e.png", "e");
    tmtest::WriteFile(dir.file("outside.txt"), "o");
    fs::create_symlink(dir.file("outside.txt"), root + "/link");
    // On POSIX systems deleting a file needs write permission on its folder, not on the file
    // itself.
    fs::permissions(root + "/a.txt", fs::perms::owner_read);  // read-only

    FolderEmpty(root, 0);
    EXPECT_FALSE(fs::exists(root + "/a.txt"));
    EXPECT_FALSE(fs::exists(root + "/b"));
    // symlink_status looks at the link itself; following it would report on outside.txt instead.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/link")));
    EXPECT_TRUE(fs::exists(dir.file("outside.txt")));  // not followed
    EXPECT_TRUE(fs::exists(root + "/keep/c.txt"));
    EXPECT_TRUE(fs::exists(root + "/page_files/d.png"));

    // With 1, files inside the "_files" folders go as well, and such a folder is removed once it
    // is empty. Its subfolders are not entered, so "inner" keeps page_files in place, and "keep"
    // is not touched because of its name.
    FolderEmpty(root, 1);
    EXPECT_FALSE(fs::exists(root + "/page_files/d.png"));
    EXPECT_TRUE(fs::exists(root + "/page_files/inner"));  // not empty: kept
    EXPECT_FALSE(fs::exists(root + "/more_FILES"));
    EXPECT_TRUE(fs::exists(root + "/keep/c.txt"));

    // What the earlier calls kept is cleared away first, since the root folder can go only when
    // nothing is left in it.
    fs::remove_all(root + "/keep");
    fs::remove_all(root + "/page_files");
    FolderEmpty(root, 2);
    EXPECT_FALSE(fs::exists(root));

    // A missing folder, or a link to a folder, is left alone.
    FolderEmpty(dir.file("missing"), 3);
    fs::create_directories(dir.file("real"));
    tmtest::WriteFile(dir.file("real/x"), "x");
    fs::create_directory_symlink(dir.file("real"), dir.file("alias"));
    FolderEmpty(dir.file("alias"), 0);
    EXPECT_TRUE(fs::exists(dir.file("real/x")));
}

TEST(PrinterList, PortsAndCollectionIndexes) {
    // Case does not matter, but the number of digits does: three after USB, one after COM or LPT.
    EXPECT_TRUE(PrinterPortMatches("usb001"));
    EXPECT_TRUE(PrinterPortMatches("COM1:"));
    EXPECT_TRUE(PrinterPortMatches("lpt2:"));
    EXPECT_FALSE(PrinterPortMatches("FILE:"));
    EXPECT_FALSE(PrinterPortMatches("\\\\server\\share"));
    EXPECT_FALSE(PrinterPortMatches("COM10:"));
    EXPECT_FALSE(PrinterPortMatches("USB0001"));
    EXPECT_FALSE(PrinterPortMatches(""));

    const std::vector<std::pair<std::string, std::string>> spooler{
        {"Laser", "usb001"}, {"PDF", "FILE:"}, {"Office", "\\\\server\\share"}, {"Laser", "LPT1:"}};
    const std::vector<std::string> collection{"Office", "Laser", "PDF", "Laser"};
    ASSERT_TRUE(PrinterPortsSelect(spooler, collection, 1));
    // Entry 0 is a filler here too, so the size is one more than the number of printers. Passing 1
    // keeps only printers on matching ports, here the two named Laser; passing 0 keeps all four.
    ASSERT_EQ(PrinterList.size(), 3u);
    EXPECT_EQ(PrinterList[1].Name, "Laser");
    EXPECT_EQ(PrinterList[1].Index, 1);
    // Index is the zero-based place in the collection, looked up by name. Both Laser entries get
    // 1, and the second one at place 3 is never reached.
    EXPECT_EQ(PrinterList[2].Index, 1);  // the first of that name
    ASSERT_TRUE(PrinterPortsSelect(spooler, collection, 0));
    EXPECT_EQ(PrinterList.size(), 5u);
    EXPECT_EQ(PrinterList[3].Name, "Office");
    EXPECT_EQ(PrinterList[3].Index, 0);
    EXPECT_FALSE(PrinterPortsSelect({{"PDF", "FILE:"}}, collection, 1));
    // Each call builds the list anew, so nothing of the previous four printers remains.
    EXPECT_EQ(PrinterList.size(), 1u);
    EXPECT_FALSE(PrinterPortsSelect({}, {}, 0));
    // A name the collection lacks gets index 0.
    ASSERT_TRUE(PrinterPortsSelect({{"Gone", "COM1:"}}, collection, 1));
    // Office, the first in the collection, has index 0 as well, so the index alone does not tell a
    // missing name from the first printer.
    EXPECT_EQ(PrinterList[1].Index, 0);
    // The installed printers (none needed): the call answers consistently.
    const bool found = PrinterPortsList(0);
    EXPECT_EQ(found, PrinterList.size() > 1);
}

TEST(Border3D, RaisedEtchedAndSunkenPasses) {
    TwipsPerPixelX = 15.0f;
    TwipsPerPixelY = 15.0f;
    const Color back = RGB(1, 2, 3), fore = RGB(9, 9, 9);
    PictureBox form, control;
    for (PictureBox* p : {&form, &control}) {
        // Sizes are in twips: at 15 to the pixel this makes a picture of 20 by 20 pixels.
        p->SetSize(20 * 15, 20 * 15);
        p->SetBackColor(back);
        p->SetForeColor(fore);
        // The fore colour and the width of 2 are set so that the checks after drawing can tell
        // whether Border3DDraw put both back.
        p->SetDrawWidth(2);
    }
    const auto at = [](const PictureBox& p, int x, int y) { return ColorFromQRgb(p.Image().pixel(x, y)); };
    // Colour of pass 1..4 by style.
    const int colours[3][4] = {{COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
                               {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
                               {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT}};
    for (int16_t style = 1; style <= 3; ++style) {
        control.Cls();
        form.Cls();
        // The right and bottom edges belong to the border: the outer ring lies on pixels 2 and 12,
        // the inner one on 3 and 11, and pixel 13 is already background.
        Border3DDraw(&control, form, RECT{2, 2, 12, 12}, style);
        const int* c = colours[style - 1];
        EXPECT_EQ(at(control, 5, 2), GetSysColor(c[0]));   // top, outer
        EXPECT_EQ(at(control, 2, 11), GetSysColor(c[0]));  // left, outer
        EXPECT_EQ(at(control, 2, 2), GetSysColor(c[0]));
        EXPECT_EQ(at(control, 5, 12), GetSysColor(c[1]));  // bottom, outer
        // The bottom-right corner takes the colour of pass 2, while the top-left one keeps that of
        // pass 1.
        EXPECT_EQ(at(control, 12, 12), GetSysColor(c[1]));
        EXPECT_EQ(at(control, 12, 5), GetSysColor(c[1]));  // right, outer
        EXPECT_EQ(at(control, 5, 3), GetSysColor(c[2]));   // top, inner
        EXPECT_EQ(at(control, 3, 10), GetSysColor(c[2]));
        EXPECT_EQ(at(control, 5, 11), GetSysColor(c[3]));  // bottom, inner
        EXPECT_EQ(at(control, 11, 5), GetSysColor(c[3]));
        EXPECT_EQ(at(control, 6, 6), back);
        EXPECT_EQ(at(control, 13, 5), back);
        EXPECT_EQ(at(form, 5, 2), back);  // the control, not the form
        EXPECT_EQ(control.ForeColor(), fore);
        EXPECT_EQ(control.DrawWidth(), 2);
    }
    // Without a control the border is drawn on the form itself.
    Border3DDraw(nullptr, form, RECT{0, 0, 5, 5}, 1);
    EXPECT_EQ(at(form, 2, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_THROW(Border3DDraw(nullptr, form, RECT{0, 0, 5, 5}, 4), RuntimeError);
}
