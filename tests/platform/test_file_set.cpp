// A set of files replaced as one, when a rename after the first ones fails:
// the members already renamed get their old content back, a member that had
// no file before is removed again, the later members stay as they were, and
// no working file is left in the folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>

#include "TestSupport.h"
#include "platform/SafeFile.h"

using namespace tme;
using tmtest::ReadFile;
using tmtest::WriteFile;

namespace {

class FileSetTest : public ::testing::Test {
protected:
    // The files of the folder.
    QStringList Files() const {
        return QDir(QString::fromStdString(dir_.path())).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    std::optional<std::string> Content(const std::string& path) const {
        if (!QFile::exists(QString::fromStdString(path))) return std::nullopt;
        return ReadFile(path);
    }
    tmtest::TempDir dir_;
};

// Four members: two files that exist, one that does not, one that exists.
// The rename of member `fails` fails; every earlier member was renamed.
TEST_F(FileSetTest, ALaterRenameThatFailsPutsTheEarlierMembersBack) {
    const std::string a = dir_.file("rose.kxpat"), b = dir_.file("rose.pal"), c = dir_.file("rose.cut"),
                      d = dir_.file("rose.txt");
    for (size_t fails = 1; fails <= 3; ++fails) {
        SCOPED_TRACE(fails);
        for (const QString& f : Files()) QFile::remove(QString::fromStdString(dir_.path()) + "/" + f);
        WriteFile(a, "old pattern");
        WriteFile(b, "old palette");
        WriteFile(d, "old notes");
        std::vector<size_t> renamed;
        FileSetCommitLink = [&](SafeFileWriter& member, size_t index) {
            if (index == fails) return false;
            renamed.push_back(index);
            return member.Commit();
        };
        std::string why;
        EXPECT_NE(ReplaceFileSet({{a, "new pattern"}, {b, "new palette"}, {c, "new cut"}, {d, "new notes"}}, &why),
                  0);
        FileSetCommitLink = nullptr;
        std::vector<size_t> before;
        for (size_t k = 0; k < fails; ++k) before.push_back(k);
        EXPECT_EQ(renamed, before);
        EXPECT_EQ(Content(a), std::optional<std::string>("old pattern"));
        EXPECT_EQ(Content(b), std::optional<std::string>("old palette"));
        EXPECT_EQ(Content(c), std::nullopt);  // there was none
        EXPECT_EQ(Content(d), std::optional<std::string>("old notes"));
        EXPECT_EQ(Files(), QStringList({"rose.kxpat", "rose.pal", "rose.txt"}));
    }
    // With every rename going through, all four are the new ones.
    ASSERT_EQ(ReplaceFileSet({{a, "new pattern"}, {b, "new palette"}, {c, "new cut"}, {d, "new notes"}}), 0);
    EXPECT_EQ(ReadFile(a), "new pattern");
    EXPECT_EQ(ReadFile(c), "new cut");
    EXPECT_EQ(ReadFile(d), "new notes");
    EXPECT_EQ(Files(), QStringList({"rose.cut", "rose.kxpat", "rose.pal", "rose.txt"}));
}

} // namespace
