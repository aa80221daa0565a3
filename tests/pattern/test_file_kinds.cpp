// File kinds by extension: every row of the table, letter case, the simple
// interface, extensions named by two rows, and paths without an extension.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/c_Config.h"
#include "pattern/b_FileKinds.h"

using namespace tme;

namespace {

// Expected answers of modes 0..3 for one path.
struct KindCase {
    std::string path;
    int16_t own, foreign, either, archive;
};

class FileKinds : public ::testing::Test {
protected:
    void SetUp() override { saved_ = CfgTinyGUI; CfgTinyGUI = 0; }
    void TearDown() override { CfgTinyGUI = saved_; }

    static void Check(const std::vector<KindCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path + (CfgTinyGUI ? " (simple interface)" : ""));
            EXPECT_EQ(FileKindByExt(c.path, 0), c.own);
            EXPECT_EQ(FileKindByExt(c.path, 1), c.foreign);
            EXPECT_EQ(FileKindByExt(c.path, 2), c.either);
            EXPECT_EQ(FileKindByExt(c.path, 3), c.archive);
        }
    }

    int16_t saved_ = 0;
};

const std::vector<std::string> kForeignAlways = {
    // other programs' cross-stitch patterns
    "pat", "cxs", "stf", "xsd", "phd", "chart", "motif", "pt5", "pt6", "pt7", "jgg", "scc", "krz",
    "ptn", "xsp", "xsu", "xsm", "uxs", "sth", "spf",
    // machine embroidery
    "dst", "emd", "exp", "jef", "jef+", "sew", "ksm", "pcm", "pcq", "pcs", "vp3", "pes", "plt", "psf",
    "shv", "stx", "xxx", "10o", "thr", "dxf",
    // quilting machines, knitting and latch hook
    "cmd", "cqp", "hqf", "iqp", "mqr", "qli", "ssd", "txt", "bpt", "cut", "nit"};
const std::vector<std::string> kPictures = {"bmp", "gif", "ico", "jpg", "pbm", "pcd", "pcx",
                                            "pgm", "png", "ppm", "psd", "tga", "tif"};
const std::vector<std::string> kArchives = {"zip", "7z", "rar", "bz2"};

} // namespace

TEST_F(FileKinds, EveryRowOfTheTableWithAndWithoutTheSimpleInterface) {
    for (int16_t tiny : {int16_t{0}, int16_t{-1}}) {
        CfgTinyGUI = tiny;
        const int16_t on = tiny ? 0 : -1;  // pictures and archives count only without it
        std::vector<KindCase> cases = {
            {"/home/u/Designs/rose.kxpat", -1, 0, -1, 0},
            {"/home/u/Designs/rose.kxbpt", -1, 0, -1, 0},
        };
        for (const auto& e : kForeignAlways) cases.push_back({"/p/a." + e, 0, -1, -1, 0});
        for (const auto& e : kPictures) cases.push_back({"/p/a." + e, 0, on, on, 0});
        for (const auto& e : kArchives) cases.push_back({"/p/a." + e, 0, 0, 0, on});
        Check(cases);
    }
}

TEST_F(FileKinds, LetterCaseAndFoldersPlayNoPart) {
    Check({
        {"/p/ROSE.KXPAT", -1, 0, -1, 0},
        {"/p/Photo.JPG", 0, -1, -1, 0},
        {"/p/a.Jef+", 0, -1, -1, 0},
        {"/p/Archive.ZIP", 0, 0, 0, -1},
        {"rose.kxpat", -1, 0, -1, 0},                 // no folder
        {"/p/my.kxpat.folder/readme", 0, 0, 0, 0},    // the dot is in a folder name
        {"/p/name.kxpat.bak", 0, 0, 0, 0},            // only the last extension counts
        {"/p/a.kxpat ", 0, 0, 0, 0},                  // compared exactly, blanks count
    });
}

TEST_F(FileKinds, NoExtensionUnknownExtensionAndTheEmptyPath) {
    Check({
        {"", 0, 0, 0, 0},
        {"/p/README", 0, 0, 0, 0},
        {"/p/trailing.", 0, 0, 0, 0},
        {"/p/a.doc", 0, 0, 0, 0},
        {"/p/a.tiff", 0, 0, 0, 0},   // only "tif" is in the table
        {"/p/a.jef-", 0, 0, 0, 0},
    });
}

TEST_F(FileKinds, PcdIsAPictureAndFollowsTheSimpleInterface) {
    EXPECT_EQ(FileKindByExt("/p/design.pcd", 1), -1);
    CfgTinyGUI = -1;
    // Also a machine-embroidery extension, but the picture row decides.
    EXPECT_EQ(FileKindByExt("/p/design.pcd", 1), 0);
    EXPECT_EQ(FileKindByExt("/p/design.pcd", 2), 0);
    // "pat" is decided by the cross-stitch row, which the simple interface leaves alone.
    EXPECT_EQ(FileKindByExt("/p/quilt.pat", 2), -1);
}

TEST_F(FileKinds, ModesOutsideTheTableAreFalse) {
    for (const std::string p : {"/p/a.kxpat", "/p/a.pes", "/p/a.zip", "/p/a.png"})
        for (int16_t mode : {int16_t{-1}, int16_t{4}, int16_t{5}, int16_t{100}, int16_t{-32768}})
            EXPECT_EQ(FileKindByExt(p, mode), 0) << p << " mode " << mode;
}
