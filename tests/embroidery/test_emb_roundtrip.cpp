// Every machine writer's file read back, by the program's reader and by the
// independent decoder, through three save-and-reopen cycles: the same
// stitches, jumps, trims and colour changes as the design written, nothing
// lost or added. Designs whose colour runs come back to an earlier colour
// keep one pen per run in every format that writes colours per run.
#include "EmbTestSupport.h"

#include <QDir>
#include <QFile>

#include "core/c_Paths.h"
#include "embroidery/b_EmbCompanion.h"
#include "pattern/b_PaletteLists.h"
#include "embroidery/b_EmbThreads.h"

using namespace tme;
using namespace tmtest;

namespace {

struct Writer {
    const char* ext;
    int16_t code;
    int16_t (*reader)();
    int jumpLimit;   // the format's longest jump (stitches follow the setting)
};

int16_t ReadPcs() { return EmbReadPcs(1); }

const Writer kWriters[] = {
    {"dst", kEmbExportDst, EmbReadDst, 121}, {"exp", kEmbExportExp, EmbReadExp, 127},
    {"jef", kEmbExportJef, EmbReadJef, 127}, {"ksm", kEmbExportKsm, EmbReadKsm, 121},
    {"10o", kEmbExport10o, EmbRead10o, 127}, {"pcs", kEmbExportPcs, ReadPcs, 32767},
};

// A record as the formats keep it: the position from the first record (y
// down), the pen as the number of its colour run, the kind (ties are
// stitches).
struct Kept {
    int x, y, run, flag;
    bool operator==(const Kept&) const = default;
};

std::vector<Kept> Normal(const std::vector<PointRecord>& recs) {
    std::vector<Kept> out;
    int run = 0;
    int16_t last = 0;
    for (size_t i = 0; i < recs.size(); ++i) {
        const PointRecord& r = recs[i];
        if (i == 0 || r.Pen != last) ++run;
        last = r.Pen;
        const int flag = r.Flag >= 4 ? 0 : r.Flag;
        out.push_back({r.X - recs[0].X, r.Y - recs[0].Y, run, flag});
    }
    return out;
}

std::string Show(const std::vector<Kept>& v) {
    std::string s;
    for (const Kept& k : v)
        s += "(" + std::to_string(k.x) + "," + std::to_string(k.y) + " r" + std::to_string(k.run) + " f" +
             std::to_string(k.flag) + ") ";
    return s;
}

// The records of the independent decoder's JSON answer.
std::vector<Kept> ParseRecords(const std::string& json) {
    std::vector<Kept> out;
    std::vector<int> nums;
    std::string cur;
    for (char c : json) {
        if (c == '-' || (c >= '0' && c <= '9')) {
            cur += c;
        } else if (!cur.empty()) {
            nums.push_back(std::stoi(cur));
            cur.clear();
        }
    }
    for (size_t k = 0; k + 3 < nums.size(); k += 4)
        out.push_back({nums[k], nums[k + 1], nums[k + 2], nums[k + 3]});
    return out;
}

// Positions equal within the format's resolution (PCS keeps 0.6 units).
bool Near(const std::vector<Kept>& a, const std::vector<Kept>& b, int tolerance) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].x - b[i].x) > tolerance || std::abs(a[i].y - b[i].y) > tolerance ||
            a[i].run != b[i].run || a[i].flag != b[i].flag)
            return false;
    return true;
}

// A design with what the formats must carry: a first stitch at the start,
// stitches repeated at one point, a jump and a stitch at its landing, a trim
// pair after a stitch followed by a jump, tie stitches, colour runs that come
// back to an earlier pen, positive and negative moves within every limit.
std::vector<PointRecord> CarryDesign() {
    return {Rec(200, 200, 1),     Rec(210, 195, 1),    Rec(210, 195, 1),   Rec(210, 195, 1, 4),
            Rec(230, 220, 1),     Rec(230, 220, 1, 2), Rec(230, 220, 1, 3), Rec(300, 150, 1, 1),
            Rec(300, 150, 1),     Rec(290, 160, 1),    Rec(280, 170, 2),   Rec(260, 180, 2, 5),
            Rec(180, 240, 2, 1),  Rec(170, 250, 1),    Rec(150, 250, 1),   Rec(150, 250, 1, 2),
            Rec(150, 250, 1, 3),  Rec(140, 130, 3, 1), Rec(145, 135, 3),   Rec(160, 135, 3)};
}

class EmbRoundTrip : public EmbTest {
protected:
    std::vector<Kept> Decoded(const std::string& fmt, const std::string& path) {
        std::string out;
        RunPython("emb_decode.py", {"records", fmt, path}, &out);
        return ParseRecords(out);
    }
};

} // namespace

TEST_F(EmbRoundTrip, EveryWriterThroughThreeCycles) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.ext);
        Design(CarryDesign(), 3);
        const std::vector<Kept> want = Normal(LiveRecords());
        const int tolerance = std::string(w.ext) == "pcs" ? 2 : 0;
        std::vector<Kept> previous;
        std::string previousFile;
        int16_t previousHeight = 0;
        for (int cycle = 1; cycle <= 3; ++cycle) {
            SCOPED_TRACE(cycle);
            // Each format its own names: the companion files of one are not
            // read for another. Each cycle its own folder: the files of two
            // cycles have the same name (which DST's label holds).
            const std::string folder = "cycle" + std::to_string(cycle);
            QDir().mkpath(QString::fromStdString(dir_.file(folder)));
            const std::string name = folder + "/" + w.ext + "." + w.ext;
            const std::string expect = ExpectJson(EmbMaxStitchLen(), w.jumpLimit);
            const int16_t height = PatHeight;
            ASSERT_NE(Export(w.code, name), "") << EmbWriteMessage;
            // The file as the independent decoder reads it.
            const std::string path = ExportFileName;
            // The file's records and limits, checked once; its records are
            // decoded every cycle below.
            if (cycle == 1 && std::string(w.ext) != "pcs") {
                WriteFile(dir_.file("expect.json"), expect);
                std::string verdict;
                RunPython("emb_decode.py", {w.ext, path, dir_.file("expect.json")}, &verdict);
                EXPECT_EQ(verdict.substr(0, 2), "OK") << verdict;
            } else {
                (void)height;
            }
            const std::vector<Kept> decoded = Decoded(w.ext, path);
            EXPECT_TRUE(Near(decoded, want, tolerance)) << "decoder:\n" << Show(decoded) << "\nwant:\n" << Show(want);
            // The file as the program reads it: the next cycle writes this.
            ASSERT_EQ(Import(path, w.reader), kReaderTrue) << EmbReadMessage;
            EXPECT_TRUE(EmbReadNotice.empty()) << EmbReadNotice;
            const std::vector<Kept> read = Normal(LiveRecords());
            EXPECT_TRUE(Near(read, want, tolerance)) << "reader:\n" << Show(read) << "\nwant:\n" << Show(want);
            EXPECT_EQ(read, decoded) << "reader:\n" << Show(read) << "\ndecoder:\n" << Show(decoded);
            // One pen per colour run.
            EXPECT_EQ(PenCount, want.back().run);
            if (cycle > 1) EXPECT_EQ(read, previous);
            previous = read;
            // After the first cycle a file saved and reopened is the same
            // file, and the pattern keeps its size (PCS, whose positions are
            // absolute, too).
            const std::string bytes = ReadFile(path);
            if (cycle > 2) EXPECT_EQ(Hex(bytes), Hex(previousFile));
            if (cycle > 2) EXPECT_EQ(PatHeight, previousHeight);
            previousFile = bytes;
            previousHeight = PatHeight;
        }
    }
}

TEST_F(EmbRoundTrip, LongMovesComeBackAsTheirPiecesAndStayThatWay) {
    for (const Writer& w : kWriters) {
        if (std::string(w.ext) == "pcs") continue;   // absolute positions: nothing to split
        SCOPED_TRACE(w.ext);
        Design({Rec(0, 0, 1), Rec(100, 0, 1), Rec(400, 0, 1, 1), Rec(400, 10, 1)}, 1);
        ASSERT_NE(Export(w.code, std::string(w.ext) + "long1." + w.ext), "") << EmbWriteMessage;
        ASSERT_EQ(Import(ExportFileName, w.reader), kReaderTrue) << EmbReadMessage;
        const std::vector<Kept> first = Normal(LiveRecords());
        // The long jump came back in pieces no longer than the format's limit,
        // all jumps, ending where it ended.
        ASSERT_GT(first.size(), 4u) << Show(first);
        EXPECT_EQ(first.back(), (Kept{400, 10, 1, 0}));
        for (size_t i = 2; i + 1 < first.size(); ++i) {
            EXPECT_EQ(first[i].flag, 1) << Show(first);
            EXPECT_LE(std::abs(first[i].x - first[i - 1].x), w.jumpLimit);
        }
        ASSERT_NE(Export(w.code, std::string(w.ext) + "long2." + w.ext), "") << EmbWriteMessage;
        ASSERT_EQ(Import(ExportFileName, w.reader), kReaderTrue) << EmbReadMessage;
        EXPECT_EQ(Normal(LiveRecords()), first);
    }
}

TEST_F(EmbRoundTrip, ColourRunsThatComeBackToAnEarlierColour) {
    struct Case {
        const char* name;
        std::vector<int> runs;   // the pen of each run
    } cases[] = {{"A B A", {1, 2, 1}}, {"A B C A B", {1, 2, 3, 1, 2}}};
    for (const Writer& w : kWriters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.ext) + " " + c.name);
            std::vector<PointRecord> recs;
            int x = 0;
            for (int pen : c.runs)
                for (int k = 0; k < 2; ++k) recs.push_back(Rec(x += 10, 5 * k, pen));
            Design(recs, 3);
            // Colours far apart, so that every format keeps them apart.
            Pens[1].Colors[1] = Color(0x0000FF);
            Pens[2].Colors[1] = Color(0x00FF00);
            Pens[3].Colors[1] = Color(0xFF0000);
            const std::vector<PalEnt> written(Pens.begin(), Pens.begin() + 4);
            for (int cycle = 1; cycle <= 3; ++cycle) {
                ASSERT_NE(Export(w.code, std::string(w.ext) + "runs" + std::to_string(cycle) + "." + w.ext), "") << EmbWriteMessage;
                ASSERT_EQ(Import(ExportFileName, w.reader), kReaderTrue) << EmbReadMessage;
                ASSERT_EQ(PenCount, static_cast<int16_t>(c.runs.size()));
                const auto read = LiveRecords();
                ASSERT_EQ(read.size(), recs.size());
                for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].Pen, static_cast<int16_t>(i / 2 + 1));
                // Runs of the same pen come back with the same thread, runs of
                // other pens with another.
                for (size_t a = 0; a < c.runs.size(); ++a)
                    for (size_t b = 0; b < c.runs.size(); ++b) {
                        const PalEnt& pa = Pens[a + 1];
                        const PalEnt& pb = Pens[b + 1];
                        // PCS carries colours only: its pens are numbered by their place.
                        const bool same = pa.Colors[1] == pb.Colors[1] &&
                                          (std::string(w.ext) == "pcs" || pa.FlossNo[1] == pb.FlossNo[1]);
                        EXPECT_EQ(same, c.runs[a] == c.runs[b])
                            << "cycle " << cycle << " runs " << a << " " << b << ": " << pa.Colors[1].value << " "
                            << pb.Colors[1].value << " " << pa.FlossNo[1] << " " << pb.FlossNo[1];
                    }
                // The formats that carry the thread give back the pen's own.
                if (std::string(w.ext) != "jef" && std::string(w.ext) != "pcs")
                    for (size_t a = 0; a < c.runs.size(); ++a)
                        EXPECT_EQ(Pens[a + 1].FlossNo[1], written[static_cast<size_t>(c.runs[a])].FlossNo[1]);
                if (std::string(w.ext) == "pcs")
                    for (size_t a = 0; a < c.runs.size(); ++a)
                        EXPECT_EQ(Pens[a + 1].Colors[1], written[static_cast<size_t>(c.runs[a])].Colors[1]);
            }
        }
    }
}

TEST_F(EmbRoundTrip, OneStitchDesignsReopenWithTheirStitch) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.ext);
        Design({Rec(50, 50, 1)}, 1);
        ASSERT_NE(Export(w.code, std::string(w.ext) + "one." + w.ext), "") << EmbWriteMessage;
        ASSERT_EQ(Import(ExportFileName, w.reader), kReaderTrue) << EmbReadMessage;
        ASSERT_EQ(EmbStitchCount, 1);
        EXPECT_EQ(EmbStitches[1].Flag, 0);
    }
}

TEST_F(EmbRoundTrip, MoreColourChangesThanPensAreRefusedBeforeWriting) {
    std::vector<PointRecord> recs;
    for (int i = 0; i < 1000; ++i) recs.push_back(Rec(i % 100, i / 100, 1 + i % 2));
    for (const Writer& w : kWriters) {
        if (std::string(w.ext) == "pcs") continue;   // PCS refuses pens beyond its 16 slots
        SCOPED_TRACE(w.ext);
        Design(recs, 2);
        EXPECT_EQ(Export(w.code, std::string(w.ext) + "many." + w.ext), "");
        EXPECT_FALSE(FileExists(ExportFileName));
        EXPECT_NE(EmbWriteMessage.find("998"), std::string::npos) << EmbWriteMessage;
        // 998 colour changes are written and read back.
        recs.pop_back();
        Design(recs, 2);
        ASSERT_NE(Export(w.code, std::string(w.ext) + "most." + w.ext), "") << EmbWriteMessage;
        ASSERT_EQ(Import(ExportFileName, w.reader), kReaderTrue) << EmbReadMessage;
        EXPECT_EQ(PenCount, 999);
        recs.push_back(Rec(0, 0, 2));
    }
}

TEST_F(EmbRoundTrip, AReaderFindsTheCompanionFilesOfADesignNamedWithoutAFolder) {
    Design({Rec(0, 0, 1), Rec(10, 0, 1), Rec(20, 0, 2)}, 2);
    ASSERT_NE(Export(kEmbExportDst, "plain.dst"), "");
    // The info file under another name: the reader searches the folder.
    ASSERT_TRUE(QFile::rename(QString::fromStdString(dir_.file("plain.txt")),
                              QString::fromStdString(dir_.file("info.txt"))));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir_.path())));
    const int16_t status = Import("plain.dst", EmbReadDst);
    const std::string message = EmbReadMessage;
    QDir::setCurrent(before);
    ASSERT_EQ(status, kReaderTrue) << message;
    EXPECT_EQ(Pens[2].FlossNo[1], "302");
}

// A thread whose maker has no colour table (beads of Mill Hill and every
// other maker of the shipped maker list without a pen list) keeps its
// colour through DST, EXP, KSM and 10O: the info file names the thread, the
// colour files beside the design hold its colour. A thread of a maker with
// a table takes the table's colour, and one that its maker's table lacks
// the colour files' colour too.
TEST_F(EmbRoundTrip, ThreadsOfMakersWithoutATableKeepTheirColours) {
    const std::string tables = FolderTables;
    FolderTables = std::string(TM_SOURCE_DIR) + "/resources/Tables";
    ASSERT_EQ(FlossKeysLoad(), TableStatus::Loaded);
    FolderTables = tables;
    const std::string palettes = FolderPalettes;
    FolderPalettes = std::string(TM_SOURCE_DIR) + "/resources/Palettes";
    ASSERT_TRUE(FileExists(PaletteFilePath("DMC")));
    const Color dmc310 = ThreadColourLookup(Color(0xABCDEF), "DMC", "310");
    ASSERT_NE(dmc310, Color(0xABCDEF));
    ASSERT_EQ(ThreadColourLookup(Color(0xABCDEF), "DMC", "99999"), Color(0xABCDEF));
    int untabled = 0;
    for (int16_t k = 1; k <= FlossKeyCount; ++k) {
        const std::string code = FlossKeys[static_cast<size_t>(k)].Code;
        if (FileExists(PaletteFilePath(code))) continue;
        ++untabled;
        for (const Writer& w : {kWriters[0], kWriters[1], kWriters[3], kWriters[4]}) {
            SCOPED_TRACE(code + " in " + w.ext);
            Design({Rec(0, 0, 1), Rec(10, 0, 1), Rec(20, 5, 2), Rec(30, 5, 2), Rec(30, 25, 3), Rec(40, 25, 3),
                    Rec(50, 30, 4), Rec(60, 30, 4)},
                   4);
            Pens[1].FlossNo[1] = "310";
            Pens[1].Colors[1] = Color(0x123456);
            EmbPenMakerSet(Pens[4], "DMC");
            Pens[4].FlossNo[1] = "99999";
            Pens[4].Colors[1] = RGB(0x2A, 0x7F, 0x3C);
            for (int16_t p : {int16_t{2}, int16_t{3}}) {
                PalEnt& pen = Pens[static_cast<size_t>(p)];
                EmbPenMakerSet(pen, code);
                pen.FlossNo[1] = p == 2 ? "00557" : "02012";
                pen.FlossName[1] = p == 2 ? "Gold" : "Royal";
            }
            Pens[2].Colors[1] = RGB(0xE7, 0xCB, 0x6D);
            Pens[3].Colors[1] = RGB(0xC7, 0x47, 0x61);
            ASSERT_NE(Export(w.code, std::string("beads.") + w.ext), "") << EmbWriteMessage;
            ASSERT_EQ(Import(ExportFileName, w.reader), kReaderTrue) << EmbReadMessage;
            ASSERT_EQ(PenCount, 4);
            EXPECT_EQ(Pens[1].Colors[1], dmc310);
            EXPECT_EQ(Pens[2].FlossNo[1], "00557");
            EXPECT_EQ(Pens[2].Colors[1], RGB(0xE7, 0xCB, 0x6D));
            EXPECT_EQ(Pens[3].Colors[1], RGB(0xC7, 0x47, 0x61));
            EXPECT_EQ(Pens[4].MakerCode[1], "DMC");
            EXPECT_EQ(Pens[4].FlossNo[1], "99999");
            EXPECT_EQ(Pens[4].Colors[1], RGB(0x2A, 0x7F, 0x3C));
        }
    }
    FolderPalettes = palettes;
    EXPECT_GE(untabled, 1);
}

// A thread name read from the info file and written again is the same name:
// a design saved and reopened three times through DST, EXP, KSM and 10O
// keeps its names byte for byte (inner blanks, a blank at the end, none at
// all), and its info file is the same file from the first save on.
TEST_F(EmbRoundTrip, ThreadNamesStayTheSameThroughThreeCycles) {
    const std::string tables = FolderTables;
    FolderTables = std::string(TM_SOURCE_DIR) + "/resources/Tables";
    ASSERT_EQ(FlossKeysLoad(), TableStatus::Loaded);
    FolderTables = tables;
    std::string beads;
    for (int16_t k = 1; k <= FlossKeyCount; ++k)
        if (FlossKeys[static_cast<size_t>(k)].Name == "Mill Hill Beads") beads = FlossKeys[static_cast<size_t>(k)].Code;
    ASSERT_FALSE(beads.empty());
    const std::vector<std::array<std::string, 3>> threads = {{"DMC", "Black", "310"},
                                                             {beads, "Gold", "00557"},
                                                             {"DMC", "Light Blue", "3755"},
                                                             {"DMC", "", "3865"},
                                                             {"DMC", "Old Gold ", "729"}};
    for (const Writer& w : {kWriters[0], kWriters[1], kWriters[3], kWriters[4]}) {
        SCOPED_TRACE(w.ext);
        Design({Rec(0, 0, 1), Rec(10, 0, 1), Rec(20, 5, 2), Rec(30, 5, 2), Rec(30, 25, 3), Rec(40, 25, 3),
                Rec(50, 30, 4), Rec(60, 30, 4), Rec(60, 40, 5), Rec(70, 40, 5)},
               5);
        for (size_t p = 1; p <= threads.size(); ++p) {
            EmbPenMakerSet(Pens[p], threads[p - 1][0]);
            Pens[p].FlossName[1] = threads[p - 1][1];
            Pens[p].FlossNo[1] = threads[p - 1][2];
        }
        std::string firstInfo;
        for (int cycle = 1; cycle <= 3; ++cycle) {
            SCOPED_TRACE(cycle);
            ASSERT_NE(Export(w.code, std::string("names.") + w.ext), "") << EmbWriteMessage;
            const std::string info = ReadFile(dir_.file("names.txt"));
            if (cycle == 1) {
                firstInfo = info;
                EXPECT_NE(info.find("\r\nCC2: Gold Mill Hill Beads 00557\r\n"), std::string::npos) << info;
            }
            EXPECT_EQ(info, firstInfo);
            ASSERT_EQ(Import(ExportFileName, w.reader), kReaderTrue) << EmbReadMessage;
            ASSERT_EQ(PenCount, 5);
            for (size_t p = 1; p <= threads.size(); ++p) {
                EXPECT_EQ(Pens[p].FlossName[1], threads[p - 1][1]) << p;
                EXPECT_EQ(Pens[p].MakerCode[1], threads[p - 1][0]) << p;
                EXPECT_EQ(Pens[p].FlossNo[1], threads[p - 1][2]) << p;
            }
        }
    }
}
