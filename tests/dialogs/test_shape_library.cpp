// The picture libraries as lists: labels by language, the outline file
// standing in for an empty drawing shape, mask labels, the file-name rules of
// masks, papers and canvases, the alphabetical order, and damaged files left
// out with one message. Also the libraries the program ships.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "ShapeTestSupport.h"
#include "core/b_Dialogs.h"
#include "dialogs/b_ShapeLibrary.h"

namespace {

using namespace tme;
using stest::ShapeTest;
using tmtest::WriteFile;

// One polygon as the shape files hold it: a line with the number of points, then one "x,y" line
// for each point. The label line is left out, so a test puts its own in front, and adding the
// constant twice gives a shape of two polygons.
const std::string kTriangle = "3\r\n0,-0.4\r\n0.4,0.4\r\n-0.4,0.4\r\n";

// Entries count from 1 because element 0 is an empty placeholder, so the loop runs up to and
// including ShapeListCount(). A name is the file name without its extension.
std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= ShapeListCount(); ++i) out.push_back(ShapeList[static_cast<size_t>(i)].Name);
    return out;
}
std::vector<std::string> Labels() {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= ShapeListCount(); ++i) out.push_back(ShapeList[static_cast<size_t>(i)].Label);
    return out;
}

// A failed ASSERT leaves only this helper and not the test that called it. The failure is still
// recorded, but the test goes on without the picture.
void Png(const std::string& path, int w = 8, int h = 8) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));
    ASSERT_TRUE(img.save(QString::fromStdString(path), "PNG"));
}

class ShapeLibraryTest : public ShapeTest {
protected:
    // Shapes, papers and GUI pictures share one folder here, so the listings have to tell the
    // files apart by name alone. Only the masks get a folder of their own. The mkpath call creates
    // "lib" and "lib/Masks" together, and it has to come before any test writes a file there.
    void SetUp() override {
        ShapeTest::SetUp();
        folder_ = dir_.file("lib");
        QDir().mkpath(QString::fromStdString(folder_ + "/Masks"));
        FolderShapes = folder_;
        FolderMasks = folder_ + "/Masks";
        FolderPapers = folder_;
        FolderGUI = folder_;
    }
    std::string F(const std::string& name) { return folder_ + "/" + name; }
    std::string folder_;
};

TEST(ShapeNames, LikeMatchesDigitsWildcardsAndCase) {
    // A bracket set takes exactly one of its characters, "?" exactly one character, and "*" any
    // run, even an empty one: "001-.png" matches because "*" takes nothing. The whole name must
    // fit, so "Canvas003.png" fails on its third digit, and letter case counts.
    const struct {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"007.png", "[0123456789][0123456789][0123456789].png", true},
        {"07.png", "[0123456789][0123456789][0123456789].png", false},
        {"007.PNG", "[0123456789][0123456789][0123456789].png", false},
        {"00a.png", "[0123456789][0123456789][0123456789].png", false},
        {"001-Linen.png", "[0123456789][0123456789][0123456789]-*.png", true},
        {"001-.png", "[0123456789][0123456789][0123456789]-*.png", true},
        {"001Linen.png", "[0123456789][0123456789][0123456789]-*.png", false},
        {"Canvas03.png", "Canvas??.png", true},
        {"Canvas3.png", "Canvas??.png", false},
        {"canvas03.png", "Canvas??.png", false},
        {"Canvas003.png", "Canvas??.png", false},
        {"a.b.png", "*.png", true},
        {"", "*", true},
    };
    for (const auto& c : cases) EXPECT_EQ(ShapeNameLike(c.name, c.pattern), c.match) << c.name << " / " << c.pattern;
}

TEST(ShapeLabels, FirstLanguageThenFallbackThenNone) {
    EXPECT_EQ(ShapeLabelPick("fr:Coeur|en:Heart", "en", "en"), "Heart");
    // Blanks around the bar belong neither to the language code nor to the label, so " de:Herz" is
    // still found as "de" and gives "Herz".
    EXPECT_EQ(ShapeLabelPick("fr:Coeur | de:Herz", "de", "en"), "Herz");
    EXPECT_EQ(ShapeLabelPick("fr:Coeur|en:Heart", "de", "en"), "Heart");
    EXPECT_EQ(ShapeLabelPick("fr:Coeur", "de", "en"), "");
    EXPECT_EQ(ShapeLabelPick("", "en", "en"), "");
    // The code is compared with letter case.
    EXPECT_EQ(ShapeLabelPick("EN:Heart", "en", "en"), "");
}

TEST_F(ShapeLibraryTest, ShapeKindsTakeLabelsOrderAndTheOutlineOfAnEmptyFile) {
    WriteFile(F("beta.osh"), "\"en:Beta shape|fr:Forme\"\r\n" + kTriangle);
    // This file has a German label only. Neither the language in use nor the English fallback
    // finds one, so the list shows the file name in parentheses, "(Alpha)".
    WriteFile(F("Alpha.osh"), "\"de:Alpha\"\r\n" + kTriangle);
    // The label line is quoted, so its comma stays part of the label. The two triangles after it
    // check that a shape may hold more than one polygon.
    WriteFile(F("gamma.osh"), "\"en:Gamma, with a comma\"\r\n" + kTriangle + kTriangle);
    WriteFile(F("beta.csh"), "");                       // takes beta.osh
    WriteFile(F("Alpha.csh"), "\"en:Alpha drawn\"\r\n" + kTriangle);
    WriteFile(F("beta.psh"), "");
    WriteFile(F("Other.txt"), "x");

    ShapeListFill(1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "beta", "gamma"}));   // case ignored
    EXPECT_EQ(Labels(), (std::vector<std::string>{"(Alpha)", "Beta shape", "Gamma, with a comma"}));
    EXPECT_TRUE(ShapeListLeftOut.empty());
    // Kind 2 lists the .csh files. Alpha.csh brings its own label, while the empty beta.csh is
    // listed with the label of beta.osh. There is no gamma.csh, so gamma does not appear although
    // its outline exists.
    ShapeListFill(2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "beta"}));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Alpha drawn", "Beta shape"}));
    ShapeListFill(3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"beta"}));
    // Element 0 stays empty; another kind gives no entries.
    EXPECT_TRUE(ShapeList[0].Name.empty());
    ShapeListFill(9);
    EXPECT_EQ(ShapeListCount(), 0);
}

TEST_F(ShapeLibraryTest, DamagedShapeFilesAreLeftOutWithOneMessage) {
    WriteFile(F("Good.osh"), "\"en:Good\"\r\n" + kTriangle);
    const struct {
        const char* name;
        std::string text;
    } bad[] = {
        {"Count.osh", "\"en:x\"\r\n3\r\n0,0\r\n1,1\r\n"},            // a count past the end
        {"Huge.osh", "\"en:x\"\r\n99999999\r\n0,0\r\n"},              // a count beyond any shape
        {"Negative.osh", "\"en:x\"\r\n-2\r\n0,0\r\n"},
        {"Word.osh", "\"en:x\"\r\n3\r\n0,zero\r\n1,1\r\n2,2\r\n"},   // a coordinate that is no number
        {"Far.osh", "\"en:x\"\r\n1\r\n1e300,0\r\n"},                   // a coordinate far outside the square
        {"Empty.osh", ""},                                             // no label, no polygon
        {"Label.osh", "\"en:only a label\"\r\n"},
    };
    for (const auto& b : bad) WriteFile(F(b.name), b.text);
    WriteFile(F("Lost.csh"), "");   // its outline is missing
    // The closer must exist before the listing starts, because the message about damaged files is
    // modal and would otherwise hold up the test.
    tmtest::ModalCloser closer;
    ShapeListFill(1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Good"}));
    // Only .osh files are read for kind 1, so Lost.csh is not among the files left out until kind
    // 2 is listed. That second fill also starts the list of left out files afresh, while the
    // closer keeps counting: one message for each fill makes two.
    EXPECT_EQ(ShapeListLeftOut.size(), std::size(bad));
    EXPECT_EQ(static_cast<int>(closer.seen().size()), 1);   // one message for the listing
    for (const auto& b : bad) EXPECT_NE(closer.text().toStdString().find(b.name), std::string::npos) << b.name;
    ShapeListFill(2);
    EXPECT_EQ(ShapeListCount(), 0);
    EXPECT_EQ(ShapeListLeftOut, (std::vector<std::string>{"Lost.csh"}));
    EXPECT_EQ(static_cast<int>(closer.seen().size()), 2);
}

TEST_F(ShapeLibraryTest, MasksAreNumberedAndLabelledFromTheLabelFile) {
    for (const char* n : {"007.png", "005.png", "009.png", "010.png", "801.png", "12.png", "abc.png"}) Png(F(std::string("Masks/") + n));
    Png(F("Masks/011.PNG"));
    // A line gives first number, last number and label, and an empty last number means a single
    // mask. Later lines win: 5 to 9 get the range label, then 7 becomes "Seven". The "note" line
    // has no number and falls to the one before it, so 7 ends as "Reuses seven". Numbers from 1200
    // up lie outside the table and change nothing.
    WriteFile(F("Masks/en.masks.lbl"), "5,9,\"Range, five to nine\"\r\n"
                                       "7,,Seven\r\n"
                                       "note,,Reuses seven\r\n"
                                       "1200,1300,Outside\r\n"
                                       "801,,Soft\r\n");
    WriteFile(F("Masks/002.png"), "not a picture");
    tmtest::ModalCloser closer;
    ShapeListFill(4);
    // Only names of three digits with a lower-case ".png" count, which drops 12.png, abc.png and
    // 011.PNG. 002.png has a fitting name but cannot be read as a picture, so it is reported
    // instead of listed.
    EXPECT_EQ(Names(), (std::vector<std::string>{"005", "007", "009", "010", "801"}));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"5 - Range, five to nine", "7 - Reuses seven", "9 - Range, five to nine",
                                                  "10", "801 - Soft"}));
    EXPECT_EQ(ShapeListLeftOut, (std::vector<std::string>{"002.png"}));
    EXPECT_EQ(static_cast<int>(closer.seen().size()), 1);

    // Without a label file the numbers alone.
    QFile::remove(QString::fromStdString(F("Masks/en.masks.lbl")));
    ShapeListFill(4);
    // Element 2 is 007, since 005 comes first. The label is the number without its leading zeros.
    EXPECT_EQ(ShapeList[2].Label, "7");
    // The label table: 1000 empty entries without a file.
    EXPECT_EQ(MaskLabelsRead(F("none.lbl")).size(), 1000u);
}

TEST_F(ShapeLibraryTest, PapersAndCanvasesFollowTheirNamePatterns) {
    for (const char* n : {"002-Linen.png", "001-Parchment.png", "01-Short.png", "Canvas00.png", "Canvas1.png", "Canvas12.png",
                          "Canvas07.png"})
        Png(F(n));
    // "01-Short" has two digits where a paper needs three, and "Canvas1" one digit where a canvas
    // needs two characters. The files were written out of order, so the expected lists also check
    // the sorting.
    ShapeListFill(5);
    EXPECT_EQ(Names(), (std::vector<std::string>{"001-Parchment", "002-Linen"}));
    EXPECT_EQ(Labels(), Names());
    ShapeListFill(6);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Canvas00", "Canvas07", "Canvas12"}));
}

TEST_F(ShapeLibraryTest, OversizedPicturesAreLeftOut) {
    // A PNG whose header claims 100000 x 100000 pixels is never decoded.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // PNG stores its numbers with the high byte first. 100000 is 0x000186A0 and becomes the bytes
    // 00 01 86 A0.
    const auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The length 5 is given because the text holds zero bytes and would otherwise end at the first
    // one. Width, height and these five bytes make the 13 bytes announced in front of the chunk.
    const std::string ihdr = "IHDR" + be32(100000) + be32(100000) + std::string("\x08\x02\x00\x00\x00", 5);
    png += be32(13) + ihdr + be32(0);
    WriteFile(F("Canvas99.png"), png);
    Png(F("Canvas01.png"));
    tmtest::ModalCloser closer;
    ShapeListFill(6);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Canvas01"}));
    EXPECT_EQ(ShapeListLeftOut, (std::vector<std::string>{"Canvas99.png"}));
}

TEST_F(ShapeTest, TheShippedLibrariesListWholeWithEnglishLabels) {
    tmtest::ModalCloser closer;
    for (int16_t kind = 1; kind <= 6; ++kind) {
        ShapeListFill(kind);
        EXPECT_GE(ShapeListCount(), 5) << "kind " << kind;
        EXPECT_TRUE(ShapeListLeftOut.empty()) << "kind " << kind;
        for (int32_t i = 1; i <= ShapeListCount(); ++i) {
            const ShapeListEntry& e = ShapeList[static_cast<size_t>(i)];
            EXPECT_FALSE(e.Label.empty());
            EXPECT_NE(e.Label.front(), '(') << e.Name << ": every shipped shape has an English label";
        }
    }
    EXPECT_EQ(static_cast<int>(closer.seen().size()), 0);
    ShapeListFill(4);
    EXPECT_EQ(ShapeList[1].Label, "1 - Circle");
    FrameListFill();
    EXPECT_GE(FrameListCount(), 3);
}

} // namespace
