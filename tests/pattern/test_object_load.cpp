// The content reader: files of every older version made by an independent
// encoder, the defaults of the fields a version lacks, and damaged, hostile
// and truncated content that must fail cleanly and change nothing.
#include "ObjectTestSupport.h"

#include "core/UI_TellMe.h"

#include <random>

#include <QDir>
#include <QFileInfo>

#include "core/c_Paths.h"

using namespace tme;
using namespace tmtest;

namespace {

// A small version-10047 content whose fields the damage tests change.
struct Mini {
    // The defaults together make content that loads, so a test that changes one field knows what
    // caused a failure. Counts are kept apart from the data they announce: Build writes a count as
    // given but caps the records behind it, so a count can claim far more than the bytes hold.
    int version = 10047;
    int placements = 0;
    int markerCount = 1;
    int fontCount = 0;
    std::vector<std::pair<std::string, std::string>> attachments;
    std::string underlayName;
    int width = 3, height = 2;
    int penCount = 1;
    int recordCount = 1;
    int recordPen = 1;
    // Each pair is a number of cells and the record those cells name. Runs carry on across row
    // ends, so the single run of 6 fills the whole 3 by 2 grid with record 1. A change of width or
    // height needs runs that add up to the new cell count.
    std::vector<std::pair<int, int>> runs{{6, 1}};
    int bsCount = 1;
    // Back-stitch ends are counted in half cells, so 6 is the right edge of the three-cell grid.
    int bsX2 = 6;
    int bsPen = 1;
    int knotCount = 0;
    int knotX = 1;
    int embCount = 0;
    int embPen = 1;
    int charmCount = 0;
    // An empty name makes Build leave out the outline and the mask as well, and a charmCount of 0
    // leaves out the whole charm section. A case about the outline therefore has to set
    // charmCount, charmPicture and outlineCount together.
    std::string charmPicture;
    int outlineCount = 0;
    int runCount = 0;
    // When this is 0, quiltPoints is not written at all, so a case about the points has to set
    // both.
    int quiltLead = 0;
    int quiltPoints = 0;
    int lineCount = 0;

    // Takes nothing from Mini: every pen comes out byte for byte the same, and the cases vary only
    // how many pens are written and which numbers refer to them.
    static void Pen(Out& o) {
        for (int k = 0; k < 4; ++k) o.u8(0);
        for (int k = 0; k < 8; ++k) o.s2(k == 0 ? "DMC" : "");
        for (int k = 0; k < 6; ++k) o.u8(0);
        for (int k = 0; k < 12; ++k) o.s2(k == 4 ? "310" : "");
        for (int k = 0; k < 6; ++k) o.i32(0);
        for (int k = 0; k < 12; ++k) o.u8(2);
        o.i16(65).u8(0).u8(0).s2("Arial").u8(0).u8(0).u8(0);
    }

    // Writes the header and then the body strictly in reading order. Nothing in the content says
    // where a section begins, so a field added, dropped or given another width here shifts
    // everything after it. Sections with a zero count shrink to that count, which is why several
    // of the writes below depend on a condition.
    std::string Build() const {
        Out o;
        o.raw("Threadmoor editor").i32(version).raw(std::string(10, ' ')).i32(placements);
        o.i32(0x3FC00000);   // 1.5f
        for (int k = 0; k < 9; ++k) o.s2(k == 0 ? "Title" : "");
        o.i16(0);
        o.s2("").s2(underlayName).u8(0).i16(0).i16(0).i16(0).i16(0).u8(0);
        if (!underlayName.empty()) o.s4("UNDER");
        o.s2("").i32(0x404040).i32(0x404040).u8(10).u8(0).u8(0).s2("").i32(0);
        o.u8(markerCount);
        // The cap of 80 lies above the 65 markers of the damage test, so that case has all its
        // marker bytes and fails for the number itself, not for running out of data.
        for (int i = 0; i < std::min(markerCount, 80); ++i) o.u8(1).i32(0).u8(0).u8(0).u8('a').u8('b');
        if (markerCount) o.u8(0).u8(0);
        o.u8(0).u8(0).u8(0).i16(1).i16(1);
        o.i16(fontCount);
        o.u8(0);
        o.i16(int(attachments.size()));
        for (const auto& a : attachments) o.s2(a.first).s4(a.second);
        // Body.
        o.i16(0).i16(0).i16(width).i16(height).i16(14).i16(14).s2("Obj").u8(0).u8(0);
        o.raw(std::string(28, '\0')).u8(0).s2("").s2("").s2("");
        o.i16(penCount);
        // Slot 0 is written too, so one pen gives two pen entries followed by one position. A
        // penCount of 1000 still gives four entries and three positions, and -1 gives none of
        // either.
        for (int i = 0; i <= std::min(penCount, 3); ++i) Pen(o);
        for (int i = 1; i <= std::min(penCount, 3); ++i) o.i16(i);
        o.i16(recordCount);
        for (int i = 0; i < std::min(recordCount, 3); ++i) o.i16(recordPen).i16(recordPen).i16(0).i16(0).u8(0);
        for (const auto& r : runs) {
            // The width of a run entry depends on the number of records: up to 255 records a run
            // takes two bytes, above that two 16-bit values. The 30000-record case therefore uses
            // the wide form although only three records are written.
            if (recordCount > 255) o.i16(r.first).i16(r.second);
            else o.u8(r.first).u8(r.second);
        }
        o.i32(bsCount);
        // Both x values come before both y values. With the defaults the stitch runs from (0, 0)
        // to (6, 2).
        for (int i = 0; i < std::min(bsCount, 3); ++i) o.i16(0).i16(bsX2).i16(0).i16(2).i16(bsPen).u8(0);
        o.i32(knotCount);
        for (int i = 0; i < std::min(knotCount, 3); ++i) o.i16(knotX).i16(1).i16(1).u8(0);
        o.i32(0);   // beads
        o.i32(embCount);
        // The position varies with the index and y is negative, so a test can tell the stitches
        // apart and see that the sign survives. The second stitch lies at (10, -20).
        for (int i = 0; i < std::min(embCount, 3); ++i) o.i16(10 * i).i16(-20).i16(embPen).u8(0);
        o.i16(charmCount);
        if (charmCount) {
            for (int i = 0; i < std::min(charmCount, 3); ++i) o.u8(13).i32(0).i32(0).i32(0).i32(0).u8(0).u8(0x28).u8(0).i16(0).u8(0).u8(0);
            for (int i = 0; i < 15; ++i) o.i32(0);
            o.s2("").s4(charmPicture);
            if (!charmPicture.empty()) {
                o.i16(outlineCount);
                for (int i = 0; i < std::min(outlineCount, 3); ++i) o.i32(0x3F800000).i32(0x40000000);   // (1.0, 2.0)
                o.i16(0);
            }
            o.s2("").i32(0x3F800000).i32(0).i32(0).i16(0).i32(1).i32(2).i32(3).i32(4).u8(0);
        }
        o.i32(runCount);
        for (int i = 0; i < std::min(runCount, 3); ++i) o.i32(5).i32(6).u8(0);
        // The trailing flag exists only when there are runs; writing it for a count of 0 would
        // push the following sections two bytes out of step.
        if (runCount) o.i16(0);
        o.i16(quiltLead);
        if (quiltLead) {
            o.i32(quiltPoints);
            for (int i = 0; i < std::min(quiltPoints, 3); ++i) o.i32(1).i32(1).u8(0);
            if (quiltPoints) o.i32(0).i32(0).i32(0);
        }
        o.i32(lineCount);
        for (int i = 0; i < std::min(lineCount, 3); ++i) o.i16(1).i16(2).i16(3).i16(4).i16(-7).u8(1);
        return o.b;
    }
};

// Every load goes into window 3 and slot 6. Prepare plants known values there, Load writes the
// bytes to a file and reads them, and ExpectUnchanged checks that the planted values are still in
// place. ExpectUnchanged means something only after Prepare has run on the same object.
class ObjectLoadTest : public ObjectTest {
protected:
    // Loads bytes into a prepared object of window 3 / slot 6 and reports
    // whether the load succeeded.
    bool Load(c_Object& o, const std::string& bytes, int16_t applyView = 1) {
        const std::string path = work_.file("in.kxpat");
        WriteFile(path, bytes);
        o.ClassContentLoad(path, applyView, 0, 0, 0, 0);
        // The reader reports failure through a global flag instead of a return value, so the flag
        // has to be read before another load runs.
        return !ContentLoadFailed;
    }
    // The planted values differ from what Mini writes (title "Title", width 3, one pen), so a load
    // that fails after storing part of its result shows up in ExpectUnchanged.
    void Prepare(c_Object& o) {
        Attach(o, 3, 6);
        o.Title = "kept";
        o.Width = 9;
        o.PenCount = 0;
        tables_.Slot(6).Name = "kept";
        tables_.Window(3).FrameShape = "kept";
    }
    // Covers the object, its table record, its window's view and the two global counters that
    // number extracted files. The counters matter because a failed load could otherwise use up a
    // number while every visible field looks untouched.
    void ExpectUnchanged(const c_Object& o) {
        EXPECT_EQ(o.Title, "kept");
        EXPECT_EQ(o.Width, 9);
        EXPECT_EQ(o.PenCount, 0);
        EXPECT_EQ(o.AttachmentCount, 0);
        EXPECT_EQ(tables_.records[6].Name, "kept");
        EXPECT_EQ(tables_.windows[3].View.FrameShape, "kept");
        EXPECT_EQ(LogoCounter, 0);
        EXPECT_EQ(CharmFileCounter, 0);
    }
    // Counts only files lying directly in the temporary folder; files in its subfolders are not
    // included.
    int TempFiles() const {
        return int(QDir(QString::fromStdString(temp_.path())).entryList(QDir::Files).size());
    }
};

// The baseline for the damage tests: unless the unchanged content loads, a failure of a changed
// one proves nothing.
TEST_F(ObjectLoadTest, TheMiniContentReads) {
    c_Object o;
    Prepare(o);
    ASSERT_TRUE(Load(o, Mini{}.Build()));
    EXPECT_EQ(o.Title, "Title");
    EXPECT_EQ(o.Width, 3);
    EXPECT_EQ(o.BackStitchCount, 1);
    EXPECT_EQ(o.Markers[0].Kind, 1);
}

// The samples of an independent encoder, read in every version: the plain
// sample, one with what the format allows though an editor rarely leaves it
// (stitches beyond the grid, a machine stitch of a pen beyond the palette, an
// embedded charm picture of no bytes), and one whose charm picture name
// cannot be used (left out and said once per file).
TEST_F(ObjectLoadTest, EveryOlderVersionReadsWithTheDefaultsItLacks) {
    const std::vector<int> versions{10000, 10001, 10002, 10003, 10004, 10005, 10007, 10010, 10013,
                                    10018, 10019, 10020, 10022, 10024, 10027, 10029, 10030, 10033,
                                    10036, 10038, 10041, 10043, 10044, 10045, 10046, 10047};
    // Counts the warnings that appear while one variant is read; it is compared with dropped at
    // the end of that variant.
    int notices = 0;
    // A modal warning would block the load that shows it. The timer still ticks inside the
    // dialog's own event loop, finds the dialog, counts it and closes it, so the load can go on.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // The visibility check keeps a dialog that is already closed but still reported as modal
        // from being counted twice.
        if (auto* f = qobject_cast<UI_TellMe*>(QApplication::activeModalWidget()); f && f->isVisible()) {
            ++notices;
            f->close();
        }
    });
    closer.start();
    for (const std::string variant : {std::string(), std::string("--lenient"), std::string("--unsafe-picture")}) {
    SCOPED_TRACE(variant);
    // One script run makes a sample for each version in the work folder, named after its version,
    // and prints the expected values as JSON keyed by version number.
    std::vector<std::string> args{"batch", work_.path()};
    for (int v : versions) args.push_back(std::to_string(v));
    if (!variant.empty()) args.push_back(variant);
    std::string json;
    ASSERT_TRUE(RunPython("kxpat_make_old.py", args, &json));
    const QJsonObject all = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    ASSERT_EQ(all.size(), int(versions.size()));
    notices = 0;
    int dropped = 0;
    for (int v : versions) {
        SCOPED_TRACE(v);
        // In this variant the samples carry the unusable picture name from version 10018 on. That
        // is 17 of the 26 versions listed, so 17 warnings are expected, one for each file.
        if (variant == "--unsafe-picture" && v >= 10018) ++dropped;
        const std::string path = work_.file("v" + std::to_string(v) + ".kxpat");
        const QJsonObject e = all[QString::number(v)].toObject();
        ASSERT_FALSE(e.isEmpty());

        c_Object o;
        Attach(o, 3, 6);
        // Window 3 and slot 6 are used again for every version. Without this reset, a field that
        // an old version lacks could keep the value of the previous load and hide a missing
        // default.
        tables_.SetView(3, ContentView{});
        tables_.SetRecord(6, ObjectTableRecord{});
        o.ClassContentLoad(path, 1, 0, 0, 0, 0);
        ASSERT_FALSE(ContentLoadFailed);
        EXPECT_EQ(FileVersion, v);
        // The end position counts from 1 and points just past the last byte read, so a file of 100
        // bytes ends at 101. Equality shows that the reader consumed the whole file and stopped in
        // step with the encoder.
        EXPECT_EQ(ContentEndPos, int64_t(ReadFile(path).size()) + 1);

        const QJsonObject t = e["Texts"].toObject();
        EXPECT_EQ(o.Title, Latin1(t["Title"]));
        EXPECT_EQ(o.Author, Latin1(t["Author"]));
        EXPECT_EQ(o.Copyright, Latin1(t["Copyright"]));
        EXPECT_EQ(o.Notes, Latin1(t["Notes"]));
        EXPECT_EQ(o.Keywords, Latin1(t["Keywords"]));
        EXPECT_EQ(o.Website, Latin1(t["Website"]));
        EXPECT_EQ(o.Company, Latin1(t["Company"]));
        EXPECT_EQ(o.CoverText, Latin1(t["CoverText"]));
        EXPECT_EQ(o.EMail, Latin1(t["EMail"]));
        EXPECT_EQ(o.Cover, e["Cover"].toInt());
        EXPECT_FLOAT_EQ(o.Zoom, float(e["Zoom"].toDouble()));

        const QJsonObject ev = e["View"].toObject();
        const ContentView& view = tables_.windows[3].View;
        EXPECT_EQ(view.CutoutShape, Latin1(ev["CutoutShape"]));
        if (ev["HasUnderlay"].toBool()) {
            EXPECT_EQ(FilePart(9, view.UnderlayFile), "png");
            EXPECT_EQ(ReadFile(view.UnderlayFile), Latin1(ev["UnderlayBytes"]));
        } else {
            EXPECT_EQ(view.UnderlayFile, "");
        }
        EXPECT_EQ(view.UnderlayMode, ev["UnderlayMode"].toInt());
        for (int k = 0; k < 4; ++k) EXPECT_EQ(view.UnderlayPlace[size_t(k)], ev["UnderlayPlace"].toArray()[k].toInt());
        EXPECT_EQ(view.UnderlayLevel, ev["UnderlayLevel"].toInt());
        EXPECT_EQ(view.OutlineFile, Latin1(ev["OutlineFile"]));
        EXPECT_EQ(view.OutlineColor1.ToLong(), ev["OutlineColor1"].toInt());
        EXPECT_EQ(view.OutlineColor2.ToLong(), ev["OutlineColor2"].toInt());
        EXPECT_EQ(view.OutlineSize, ev["OutlineSize"].toInt());
        EXPECT_EQ(view.OutlineStyle, ev["OutlineStyle"].toInt());
        EXPECT_EQ(view.MatNumber, ev["MatNumber"].toInt());
        EXPECT_EQ(view.FrameShape, Latin1(ev["FrameShape"]));
        EXPECT_EQ(view.LogoNumber != 0, ev["HasLogo"].toBool());
        // The number in the view is also part of the extracted file's name, which is how the bytes
        // are found again.
        if (view.LogoNumber)
            EXPECT_EQ(ReadFile(temp_.file("MyLogo" + std::to_string(view.LogoNumber) + ".bmp")), "BMLOGO");
        const QJsonArray markers = ev["Markers"].toArray();
        // Slots for which the sample has no marker must read as Kind 0, so the check also covers
        // versions that supply fewer than three.
        for (int i = 0; i < 3; ++i) {
            if (i < markers.size()) {
                const QJsonArray m = markers[i].toArray();
                EXPECT_EQ(o.Markers[size_t(i)].Kind, m[0].toInt());
                EXPECT_FLOAT_EQ(o.Markers[size_t(i)].Position, float(m[1].toDouble()));
                EXPECT_EQ(o.Markers[size_t(i)].ColorIndex, m[2].toInt());
                EXPECT_EQ(std::string(o.Markers[size_t(i)].Reserved.data(), 2), Latin1(m[4]));
            } else {
                EXPECT_EQ(o.Markers[size_t(i)].Kind, 0);
            }
        }
        EXPECT_EQ(view.MarkerFlag1, ev["MarkerFlags"].toArray()[0].toInt());
        EXPECT_EQ(view.MarkerFlag2, ev["MarkerFlags"].toArray()[1].toInt());
        EXPECT_EQ(view.CurrentTool, ev["Tool"].toInt());
        EXPECT_EQ(view.CurrentPen, ev["Pen"].toInt());
        EXPECT_EQ(view.PatternFamily, ev["Family"].toInt());

        const QJsonArray att = e["Attachments"].toArray();
        ASSERT_EQ(o.AttachmentCount, att.size());
        if (!att.isEmpty()) {
            // Attachments are numbered from 1 in the object but from 0 in the JSON array.
            EXPECT_EQ(FilePart(1, o.Attachments[1]), Latin1(att[0].toArray()[0]));
            EXPECT_EQ(ReadFile(o.Attachments[1]), Latin1(att[0].toArray()[1]));
        }

        const QJsonObject er = e["Record"].toObject();
        const ObjectTableRecord& rec = tables_.records[6];
        EXPECT_EQ(rec.Name, Latin1(er["Name"]));
        EXPECT_EQ(rec.Kind, er["Kind"].toInt());
        EXPECT_EQ(rec.Layer, er["Layer"].toInt());
        EXPECT_EQ(rec.Locked, er["Locked"].toInt());
        for (int k = 0; k < 3; ++k) EXPECT_EQ(rec.Texts[size_t(k)], Latin1(er["Texts"].toArray()[k]));
        const QJsonArray size = e["Size"].toArray();
        EXPECT_EQ(o.Width, size[0].toInt());
        EXPECT_EQ(o.Height, size[1].toInt());
        EXPECT_EQ(o.FabricX, size[2].toInt());
        EXPECT_EQ(o.FabricY, size[3].toInt());
        EXPECT_EQ(rec.SizeW, size[0].toInt());
        // Repeat items run from 1 to 10, one ahead of their JSON index.
        for (int item = 1; item <= 10; ++item)
            EXPECT_EQ(o.ClassRepeat(int16_t(item)), e["Repeat"].toArray()[item - 1].toInt()) << "item " << item;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(o.Repeat.Reserved2[size_t(k)], e["RepeatReserved2"].toArray()[k].toInt());
        EXPECT_EQ(o.PenCount, e["PenCount"].toInt());
        EXPECT_EQ(o.Pens[2].BSStyle, 5);
        EXPECT_EQ(o.Pens[2].SymbolFont, "Sym2");
        // Pen 2 is checked against fixed values, not the JSON: 0x010203 times 3 is 0x030609.
        EXPECT_EQ(o.Pens[2].Colors[1].ToLong(), 0x010203 * 3);
        const QJsonArray pos = e["PenPositions"].toArray();
        ASSERT_EQ(int(o.PenPositions.size()), pos.size());
        for (int i = 0; i < pos.size(); ++i) EXPECT_EQ(o.PenPositions[size_t(i)], pos[i].toInt());
        const QJsonArray grid = e["Grid"].toArray();
        // The JSON grid is a flat list, row after row, for a sample four cells wide and three
        // high. Cell (3, 2) is found at 1 * 4 + 3 - 1 = 6.
        for (int y = 1; y <= 3; ++y)
            for (int x = 1; x <= 4; ++x) EXPECT_EQ(o.CellGrid(x, y), grid[(y - 1) * 4 + x - 1].toInt());
        const QJsonArray recs = e["CellRecords"].toArray();
        ASSERT_EQ(int(o.CellRecords.size()), recs.size());
        EXPECT_EQ(o.CellRecords[2], (CellRecord{2, 0, 0, 0, 4}));
        EXPECT_EQ(o.BackStitchCount, 1);
        const QJsonArray bs = e["BackStitch"].toArray();
        EXPECT_EQ(o.BackStitches[1], (BSRecord{int16_t(bs[0].toInt()), int16_t(bs[1].toInt()), int16_t(bs[2].toInt()),
                                               int16_t(bs[3].toInt()), int16_t(bs[4].toInt()), uint8_t(bs[5].toInt())}));
        EXPECT_EQ(o.PointCount, 1);
        const QJsonArray knot = e["Knot"].toArray();
        EXPECT_EQ(o.PointRecords[1], (PointRecord{int16_t(knot[0].toInt()), int16_t(knot[1].toInt()),
                                                  int16_t(knot[2].toInt()), uint8_t(knot[3].toInt())}));
        EXPECT_EQ(o.BeadCount, 1);
        EXPECT_EQ(o.EmbStitchCount, e["EmbStitchCount"].toInt());
        const QJsonArray embPens = e["EmbPens"].toArray();
        // The second bound matters when the count check above has failed: the test goes on after
        // it, and the index must still stay within the stitches that were read.
        for (int i = 0; i < embPens.size() && i < o.EmbStitchCount; ++i)
            EXPECT_EQ(o.EmbStitches[size_t(i + 1)].Pen, embPens[i].toInt());

        if (e["Charm"].isNull()) {
            EXPECT_EQ(o.CharmElementCount, 0);
        } else {
            const QJsonObject c = e["Charm"].toObject();
            ASSERT_EQ(o.CharmElementCount, c["ElementCount"].toInt());
            EXPECT_EQ(o.CharmElements[1].Kind, 13);
            EXPECT_EQ(o.CharmElements[1].PicBits, c["PicBits"].toInt());
            for (int i = 1; i < 16; ++i) EXPECT_EQ(o.CharmColors[size_t(i)], c["Colors"].toArray()[i - 1].toInt());
            EXPECT_EQ(o.CharmText, Latin1(c["Text"]));
            if (c["PictureBytes"].isNull()) {
                EXPECT_EQ(o.CharmFile, "");
            } else {
                // The global counter still holds the number given to this load's picture, so the
                // expected name has to be built before anything else loads a charm.
                EXPECT_EQ(o.CharmFile, temp_.file("TmpCha" + std::to_string(CharmFileCounter) + ".png"));
                EXPECT_EQ(ReadFile(o.CharmFile), Latin1(c["PictureBytes"]));
            }
            const QJsonArray outline = c["Outline"].toArray();
            ASSERT_EQ(int(o.CharmOutline.size()), outline.size());
            for (int i = 0; i < outline.size(); ++i) {
                EXPECT_EQ(o.CharmOutline[size_t(i)].X, outline[i].toArray()[0].toInt());
                EXPECT_EQ(o.CharmOutline[size_t(i)].Y, outline[i].toArray()[1].toInt());
            }
            EXPECT_EQ(o.CharmMask, c["Mask"].toInt());
            EXPECT_EQ(o.CharmName, Latin1(c["Name"]));
            for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(o.PicZoom[size_t(k)], float(c["PicZoom"].toArray()[k].toDouble()));
            EXPECT_EQ(o.CharmFlags, c["Flags"].toInt());
            for (int k = 0; k < 4; ++k) EXPECT_EQ(o.CharmGradient[size_t(k)], c["Gradient"].toArray()[k].toInt());
            EXPECT_EQ(o.CharmStyle, c["Style"].toInt());
        }
        EXPECT_EQ(o.EmbRunCount, e["RunCount"].toInt());
        EXPECT_EQ(o.EmbRunFlag, e["RunFlag"].toInt());
        EXPECT_EQ(o.LineRecordCount, e["LineRecordCount"].toInt());
        // Lets pending events run, so that a timer tick or dialog that is due is dealt with under
        // this version and not during the next one.
        QCoreApplication::processEvents();
    }
    // Fails both when a warning is missing and when one appears in the two variants that should
    // load silently, where dropped stays 0.
    EXPECT_EQ(notices, dropped);
    }
}

// The same shortened sample is made for three versions. 10043 and 10044 must still find the line
// record and finish exactly on the last byte, while 10045 must fail, which pins the tolerance to
// the versions below it. The objects are attached to no window or slot, so the view is not
// applied.
TEST_F(ObjectLoadTest, Versions10043And10044StepBackToFindTheLineRecords) {
    for (int v : {10043, 10044, 10045}) {
        const std::string path = work_.file("q.kxpat");
        ASSERT_TRUE(RunPython("kxpat_make_old.py", {"make", std::to_string(v), path, "--quilt-short"}));
        c_Object o;
        o.ClassContentLoad(path, 0, 0, 0, 0, 0);
        if (v == 10045) {
            EXPECT_TRUE(ContentLoadFailed);
            EXPECT_EQ(o.LineRecordCount, 0);
            continue;
        }
        ASSERT_FALSE(ContentLoadFailed) << v;
        EXPECT_EQ(o.LineRecordCount, 1);
        EXPECT_EQ(o.LineRecords[1], (BSRecord{2, 4, 2, 6, 0, 1}));
        EXPECT_EQ(ContentEndPos, int64_t(ReadFile(path).size()) + 1);
    }
}

// The file stays the same for both loads and only the length passed to the reader changes. The
// first load, with the true length, shows that the block is good, so the second can fail only
// because of the shorter limit.
TEST_F(ObjectLoadTest, AGridBeyondItsBlockLengthFails) {
    c_Object source;
    source.Width = 20;
    source.Height = 20;
    source.CellGrid.Redim(20, 20);
    source.PenCount = 1;
    source.Pens.assign(2, SamplePen(1));
    source.CellRecords = {CellRecord{}, CellRecord{1, 0, 0, 0, 0}};
    // The diagonal keeps equal cells from merging. Twenty single cells are separated by 19 gaps of
    // 20 empty cells, which makes 39 runs for the 400 cells.
    for (int x = 1; x <= 20; ++x) source.CellGrid(x, x) = 1;   // many runs
    const std::string path = work_.file("b.kxpat");
    // The file starts out empty, so the block is its only content and the file size equals the
    // block length.
    WriteFile(path, "");
    source.ClassContentSave(path, -1, 0);
    const int64_t length = int64_t(ReadFile(path).size());
    // A block saved without a header does not carry its version. The reader takes it from this
    // global, which must therefore be set before the load.
    FileVersion = kContentVersion;
    c_Object whole;
    whole.ClassContentLoad(path, 0, 1, 0, length, 0);
    ASSERT_FALSE(ContentLoadFailed);
    EXPECT_EQ(whole.CellGrid, source.CellGrid);
    c_Object cut;
    cut.ClassContentLoad(path, 0, 1, 0, 200, 0);
    EXPECT_TRUE(ContentLoadFailed);
    // The width is still that of a new object, so the failed load has not stored even the fields
    // that come before the grid.
    EXPECT_EQ(cut.Width, 0);
}

// Pens 1 and 2 are not named by any record, so they are dropped and pen 3 becomes pen 1. The
// record has to follow, from {3, 3, 3, 3, 0} to {1, 1, 1, 1, 0}; otherwise it would name a pen
// that no longer exists. The cell itself keeps its value, because it holds a record number and not
// a pen.
TEST_F(ObjectLoadTest, AnAppendedBlockKeepsOnlyThePensItUses) {
    c_Object source;
    source.Width = 2;
    source.Height = 1;
    source.CellGrid.Redim(2, 1);
    source.PenCount = 3;
    source.Pens = {PalEnt{}, SamplePen(1), SamplePen(2), SamplePen(3)};
    source.CellRecords = {CellRecord{}, CellRecord{3, 3, 3, 3, 0}};
    source.CellGrid(2, 1) = 1;   // only pen 3 is stitched
    source.PenPositions = {0, 3, 1, 2};
    const std::string path = work_.file("b.kxpat");
    WriteFile(path, "");
    source.ClassContentSave(path, -1, 0);
    FileVersion = kContentVersion;
    c_Object block;
    block.ClassContentLoad(path, 0, 1, 0, int64_t(ReadFile(path).size()), 0);
    ASSERT_FALSE(ContentLoadFailed);
    ASSERT_EQ(block.PenCount, 1);
    EXPECT_EQ(block.Pens[1].FlossNo[1], SamplePen(3).FlossNo[1]);
    EXPECT_EQ(block.CellRecords[1], (CellRecord{1, 1, 1, 1, 0}));
    EXPECT_EQ(block.CellGrid(2, 1), 1);
    EXPECT_EQ(block.PenPositions.size(), 1u);   // no header: no palette positions
}

TEST_F(ObjectLoadTest, ABlockWithoutAHeaderBeforeAnyHeaderFails) {
    c_Object source;
    source.Width = 1;
    source.Height = 1;
    source.CellGrid.Redim(1, 1);
    const std::string path = work_.file("b.kxpat");
    WriteFile(path, "");
    source.ClassContentSave(path, -1, 0);
    // Zero stands for no header read so far. The block itself is sound, so the load must fail only
    // because there is no version to read it by.
    FileVersion = 0;
    c_Object o;
    o.ClassContentLoad(path, 0, 1, 0, 0, 0);
    EXPECT_TRUE(ContentLoadFailed);
}

// Each case spoils one thing in otherwise good content and must leave the object, the tables and
// the temporary folder as they were. Since line records come last in the content, their case also
// shows that nothing read earlier is stored before the end is reached.
TEST_F(ObjectLoadTest, DamagedCountsAndIndexesFailAndChangeNothing) {
    struct Case {
        const char* what;
        Mini m;
    };
    std::vector<Case> cases;
    // Every case starts from a fresh Mini, so changes do not add up from one case to the next.
    auto add = [&](const char* what, auto change) {
        Mini m;
        change(m);
        cases.push_back({what, m});
    };
    add("newer version", [](Mini& m) { m.version = 10048; });
    add("older than any", [](Mini& m) { m.version = 9999; });
    add("negative placements", [](Mini& m) { m.placements = -1; });
    add("65 markers", [](Mini& m) { m.markerCount = 65; });
    add("font count beyond the bytes", [](Mini& m) { m.fontCount = 30000; });
    add("negative font count", [](Mini& m) { m.fontCount = -2; });
    add("1000 pens", [](Mini& m) { m.penCount = 1000; });
    add("negative pen count", [](Mini& m) { m.penCount = -1; });
    // The palette has one pen, so 2 is the first number beyond it.
    add("a record's pen beyond the palette", [](Mini& m) { m.recordPen = 2; });
    add("negative cell records", [](Mini& m) { m.recordCount = -1; });
    add("cell records beyond the bytes", [](Mini& m) { m.recordCount = 30000; });
    // Records are numbered from 1 after the empty record 0, so with one record the highest valid
    // cell value is 1.
    add("a cell naming no record", [](Mini& m) { m.runs = {{6, 2}}; });
    // The second run alone fills the six cells, so the only thing wrong here is the run of length
    // 0.
    add("an empty run", [](Mini& m) { m.runs = {{0, 1}, {6, 1}}; });
    // The grid has 3 * 2 = 6 cells and the run claims 7. A reader that trusted the length would
    // write past the last cell.
    add("a run past the grid", [](Mini& m) { m.runs = {{7, 1}}; });
    // Both sides fit in 16 bits, but their product is more than a thousand million cells, so the
    // limit has to be checked before the grid is allocated.
    add("a grid larger than the limit", [](Mini& m) { m.width = 32767; m.height = 32767; });
    add("a negative size", [](Mini& m) { m.width = -3; });
    // The count is the largest a signed 32-bit value can hold, while only three records follow.
    // Multiplying it by a record size in 32 bits would overflow, so the comparison with the
    // remaining bytes needs a wider type or a division.
    add("back stitches beyond the bytes", [](Mini& m) { m.bsCount = 0x7FFFFFFF; });
    add("negative back stitches", [](Mini& m) { m.bsCount = -5; });
    add("a back stitch pen beyond the palette", [](Mini& m) { m.bsPen = 5; });
    add("knots beyond the bytes", [](Mini& m) { m.knotCount = 1000000; });
    add("charm elements beyond the bytes", [](Mini& m) { m.charmCount = 20000; });
    add("an outline beyond the bytes", [](Mini& m) { m.charmCount = 1; m.charmPicture = "a.png"; m.outlineCount = 9000; });
    add("runs beyond the bytes", [](Mini& m) { m.runCount = 50000000; });
    add("path points beyond the bytes", [](Mini& m) { m.quiltLead = 10000; m.quiltPoints = 999999; });
    add("line records beyond the bytes", [](Mini& m) { m.lineCount = 77777; });
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c_Object o;
        Prepare(o);
        // Taken after Prepare and before the load, so the comparison below sees only files that
        // the failed load left behind.
        const int filesBefore = TempFiles();
        EXPECT_FALSE(Load(o, k.m.Build()));
        ExpectUnchanged(o);
        EXPECT_EQ(TempFiles(), filesBefore);
    }
}

// What the writer writes is read back: stitches left beyond the grid by an
// edit, machine stitches of a pen beyond the palette, and back stitches with
// negative ends are kept as stored.
TEST_F(ObjectLoadTest, StitchesBeyondTheGridAreReadAsStored) {
    Mini m;
    // The grid ends at 6 in half cells, so 40 is far outside it, and the knot at -3 lies before
    // its first column. Pen 9 is accepted for machine stitches although the palette has one pen,
    // whereas a back stitch with a pen beyond the palette makes the whole load fail.
    m.bsX2 = 40;
    m.knotCount = 1;
    m.knotX = -3;
    m.embCount = 2;
    m.embPen = 9;
    c_Object o;
    Prepare(o);
    ASSERT_TRUE(Load(o, m.Build()));
    ASSERT_EQ(o.BackStitchCount, 1);
    EXPECT_EQ(o.BackStitches[1].X2, 40);
    ASSERT_EQ(o.PointCount, 1);
    EXPECT_EQ(o.PointRecords[1].X, -3);
    ASSERT_EQ(o.EmbStitchCount, 2);
    EXPECT_EQ(o.EmbStitches[2].Pen, 9);
    EXPECT_EQ(o.EmbStitches[2].Y, -20);
}

// A charm picture whose name cannot be made safe is left out, once said; the
// outline and the mask behind it, and everything else, are read.
TEST_F(ObjectLoadTest, AnUnsafeCharmPictureNameIsLeftOutAndTheRestRead) {
    for (const std::string picture : {std::string("|../x"), std::string(".."), std::string("|a.b")}) {
        SCOPED_TRACE(picture);
        Mini m;
        m.charmCount = 1;
        m.charmPicture = picture;
        m.outlineCount = 2;
        m.knotCount = 1;
        c_Object o;
        Prepare(o);
        std::string notice;
        // Has to be in place before the load starts, because the notice is modal and Load would
        // not return until something closed it.
        auto watch = WhenShown<UI_TellMe>([&](UI_TellMe& f) {
            notice = f.Txt->text().toStdString();
            f.close();
        });
        ASSERT_TRUE(Load(o, m.Build()));
        EXPECT_FALSE(notice.empty());
        EXPECT_TRUE(o.CharmFile.empty());
        ASSERT_EQ(o.CharmOutline.size(), 2u);
        // The outline's points are stored from index 0, so this is the second of the two. Build
        // writes them as the floats 1.0 and 2.0, and they arrive as whole numbers.
        EXPECT_EQ(o.CharmOutline[1], (OutlinePoint{1, 2}));
        EXPECT_EQ(o.PointCount, 1);
        EXPECT_EQ(o.Title, "Title");
    }
}

// A charm whose picture file is empty or missing keeps its outline and mask
// through a save and a load.
TEST_F(ObjectLoadTest, AnEmptyCharmPictureKeepsItsOutlineAndMask) {
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing);
        c_Object source;
        source.Width = 2;
        source.Height = 2;
        source.CellGrid.Redim(2, 2);
        source.CharmElementCount = 1;
        source.CharmElements = {CharmElement{}, CharmElement{13, 0, 0, 4, 4, 0, 0x28, 0, 0, 0, 0}};
        source.CharmFile = work_.file("empty.png");
        if (!missing) WriteFile(source.CharmFile, "");
        source.CharmOutline = {OutlinePoint{1, 1}, OutlinePoint{5, 1}, OutlinePoint{5, 6}};
        source.CharmMask = 7;
        const std::string path = work_.file("charm.kxpat");
        source.ClassContentSave(path, 0, 0);
        c_Object back;
        back.ClassContentLoad(path, 0, 0, 0, 0, 0);
        ASSERT_FALSE(ContentLoadFailed);
        EXPECT_EQ(back.CharmOutline, source.CharmOutline);
        EXPECT_EQ(back.CharmMask, 7);
        // The reader still creates a picture file of its own, with the extension kept and no bytes
        // in it, so CharmFile names a real file after the load.
        ASSERT_FALSE(back.CharmFile.empty());
        EXPECT_EQ(FilePart(9, back.CharmFile), "png");
        EXPECT_EQ(ReadFile(back.CharmFile), "");
    }
}

// A file holds the whole set of markers: an object read again (an undo
// snapshot) keeps none of its old ones beside them.
TEST_F(ObjectLoadTest, MarkersReadReplaceTheWholeSet) {
    c_Object o;
    Prepare(o);
    // Mini brings a single marker for slot 0. Slots 3 and 10 are filled beforehand, so they can be
    // empty afterwards only if the load cleared the whole set.
    o.Markers[3] = Marker{2, 4.0f, 1, 1, {'x', 'y'}};
    o.Markers[10] = Marker{1, 2.0f, 1, 1, {'z', 'w'}};
    ASSERT_TRUE(Load(o, Mini{}.Build()));
    EXPECT_EQ(o.Markers[0].Kind, 1);
    for (size_t i = 1; i < o.Markers.size(); ++i) EXPECT_EQ(o.Markers[i], Marker{}) << i;
}

// Only the last part of a stored name is used, with the backslash counting as a separator as well:
// "../../evil.sh" becomes evil.sh and "dir\name.txt" becomes name.txt. Each kind of file has its
// own folder: attachments go to the object's folder, the underlay to the temporary one, and the
// charm picture is looked up in the program's Charms folder.
TEST_F(ObjectLoadTest, NamesFromTheFileStayInsideTheirFolders) {
    Mini m;
    m.attachments = {{"../../evil.sh", "x"}, {"/etc/passwd", "y"}, {"..", "z"}, {"dir\\name.txt", "w"}, {"ok.txt", "v"},
                     {"ok.txt", "u"}};
    m.underlayName = "../../pic.png";
    m.charmCount = 1;
    m.charmPicture = "../../../charm.png";
    c_Object o;
    Prepare(o);
    ASSERT_TRUE(Load(o, m.Build()));
    ASSERT_EQ(o.AttachmentCount, 6);
    const std::string folder = o.AttachmentFolder();
    for (int i = 1; i <= 6; ++i) {
        const QFileInfo info(QString::fromStdString(o.Attachments[size_t(i)]));
        // Compares the complete folder path, so a file placed in a subfolder would fail as well.
        // The name "..", which has no usable last part, is checked here only for where its file
        // ends up.
        EXPECT_EQ(info.absolutePath().toStdString(), folder) << o.Attachments[size_t(i)];
        EXPECT_TRUE(info.isFile());
    }
    EXPECT_EQ(FilePart(1, o.Attachments[1]), "evil.sh");
    EXPECT_EQ(FilePart(1, o.Attachments[2]), "passwd");
    EXPECT_EQ(FilePart(1, o.Attachments[4]), "name.txt");
    EXPECT_EQ(ReadFile(o.Attachments[5]), "v");
    EXPECT_EQ(ReadFile(o.Attachments[6]), "u");   // the same name twice: both kept
    EXPECT_EQ(o.CharmFile, AddBackslash(FolderProgram) + "Charms/charm.png");
    const std::string underlay = tables_.windows[3].View.UnderlayFile;
    EXPECT_EQ(QFileInfo(QString::fromStdString(underlay)).absolutePath().toStdString(), FolderTemp);
    EXPECT_EQ(FilePart(9, underlay), "png");
}

// The second load goes into the same object and so into the same folder. If the folder were not
// emptied, a.txt and b.txt would remain beside c.txt although the object no longer lists them.
TEST_F(ObjectLoadTest, ReadingAttachmentsAgainEmptiesTheFolderFirst) {
    Mini first;
    first.attachments = {{"a.txt", "1"}, {"b.txt", "2"}};
    Mini second;
    second.attachments = {{"c.txt", "3"}};
    c_Object o;
    Prepare(o);
    ASSERT_TRUE(Load(o, first.Build()));
    ASSERT_TRUE(Load(o, second.Build()));
    EXPECT_EQ(QDir(QString::fromStdString(o.AttachmentFolder())).entryList(QDir::Files), QStringList{"c.txt"});
    EXPECT_EQ(o.AttachmentCount, 1);
}

// An attachment's working copy that an outside cleaner removed from the
// temporary folder stops the save with its name; the file stays as it was.
TEST_F(ObjectLoadTest, ASaveWithoutAnAttachmentsWorkingCopyStops) {
    Mini m;
    m.attachments = {{"a.txt", "1"}, {"b.txt", "2"}};
    c_Object o;
    Prepare(o);
    ASSERT_TRUE(Load(o, m.Build()));
    ASSERT_EQ(o.AttachmentCount, 2);
    const std::string path = work_.file("kept.kxpat");
    o.ClassContentSave(path, 0, 0);
    // The first save succeeds and provides the bytes that the second, failing save to the same
    // path must leave alone.
    const std::string before = ReadFile(path);
    ASSERT_FALSE(before.empty());
    // Removes the second attachment and not the first, so the message has to name b.txt, the one
    // that is really missing.
    QFile::remove(QString::fromStdString(o.Attachments[2]));
    try {
        o.ClassContentSave(path, 0, 0);
        // Reached only when the save throws nothing. Without it the test would pass even if the
        // attachment were silently left out.
        ADD_FAILURE() << "the save went on without the attachment";
    } catch (const RuntimeError& e) {
        EXPECT_NE(std::string(e.what()).find(LangText(0x3853, "b.txt")), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFile(path), before);
}

// Covers every proper prefix, from no bytes at all to all but the last one. The full length is
// left out because it is valid. No section at the end counts as optional: even one missing byte
// must make the load fail and leave everything as it was.
TEST_F(ObjectLoadTest, TruncatedAtEveryByteFailsCleanly) {
    const std::string good = Mini{}.Build();
    for (size_t n = 0; n < good.size(); ++n) {
        c_Object o;
        Prepare(o);
        EXPECT_FALSE(Load(o, good.substr(0, n))) << n;
        ExpectUnchanged(o);
    }
}

TEST_F(ObjectLoadTest, RandomCorruptionNeverCrashesAndFailuresChangeNothing) {
    c_Object source;
    FillSample(source);
    Attach(source, 2, 5);
    // Entry 0 is a placeholder, as attachments are numbered from 1. With an attachment in the
    // file, the damage can also hit the parts that are written out to disk.
    source.Attachments = {"", work_.file("att.txt")};
    WriteFile(source.Attachments[1], "attached");
    source.AttachmentCount = 1;
    const std::string path = work_.file("good.kxpat");
    source.ClassContentSave(path, 0, 0);
    const std::string good = ReadFile(path);

    // The fixed seed repeats the same sequence of edits in every run, so a failing variant can be
    // reproduced. Adding or removing a call to rng changes all the variants after it.
    std::mt19937 rng(20240611);
    int failed = 0;
    for (int variant = 0; variant < 400; ++variant) {
        std::string bad = good;
        // One to four edits per variant. Each position is drawn from the current size, since an
        // earlier edit may have shortened the content.
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % bad.size();
            switch (rng() % 4) {
            case 0: bad[at] = char(rng() & 0xFF); break;
            case 1: bad[at] = char(0xFF); break;
            // Flips the top bit, for example 0x01 to 0x81. In the highest byte of a signed count
            // this makes the number negative.
            case 2: bad[at] = char(bad[at] ^ 0x80); break;
            default: bad.resize(at); break;
            }
            // Cutting at position 0 leaves nothing, and the next round would then take a remainder
            // by a size of zero.
            if (bad.empty()) break;
        }
        c_Object o;
        Prepare(o);
        // Both outcomes are allowed, since a changed letter in a text still gives readable
        // content. What is not allowed is a failure that leaves traces, or a success with cells
        // that point outside the records.
        if (!Load(o, bad)) {
            ++failed;
            ExpectUnchanged(o);
        } else {
            // What reads must be usable: every cell names a record.
            for (int16_t c : o.CellGrid.Cells()) ASSERT_LT(size_t(c), o.CellRecords.size());
        }
    }
    // Makes sure the damage really reaches the failure path: if more than a quarter of the 400
    // variants did not fail, the checks above would have had little to test.
    EXPECT_GT(failed, 100);
}

} // namespace
