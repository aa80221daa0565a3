// The content writer, checked field by field by an independent decoder, and
// read back by the content reader.
#include "ObjectTestSupport.h"
#include "core/LangSupport.h"

#include <functional>

#include <QDir>

#include "core/c_Paths.h"
#include "platform/FileLayer.h"

using namespace tme;
using namespace tmtest;

namespace {

// Fixture and tests for writing a pattern file with ClassContentSave and reading it with
// ClassContentLoad. SetUpDocument fills an object, its table record, its window's view and the
// picture files the view names. Tests then save it and either inspect the bytes through Decode, or
// load them into another object and compare. The shared state is tables_, with windows and slots,
// and the globals ContentLoadFailed, ContentEndPos, LogoCounter and ContentPictureNotice. Order
// matters: an object must be attached before its record and view can take part, a block is
// appended to an existing file, and the next block is read from ContentEndPos.
class ObjectContentTest : public ObjectTest {
protected:
    // A document object of window 2, slot 5, with the sample and a full view.
    void SetUpDocument(c_Object& o) {
        FillSample(o);
        // Window 2 and slot 5 tie the object to the tables_ entries filled below: SetRecord(5,
        // ...) and SetView(2, ...) must use the same numbers, or the writer would not find this
        // name, position and view.
        Attach(o, 2, 5);
        ObjectTableRecord rec;
        rec.PosX = 3;
        rec.PosY = -4;
        // The brace marks are there on purpose: the save has to strip them, giving "Rose" both in
        // the file and in the table record.
        rec.Name = "{C}Rose{P}";
        rec.Texts = {"ref", "as", "by"};
        rec.Kind = 1;
        rec.Locked = 1;
        rec.Layer = 2;
        tables_.SetRecord(5, rec);
        ContentView v;
        v.CutoutShape = "Heart";
        v.UnderlayFile = work_.file("under.png");
        WriteFile(v.UnderlayFile, "UNDERLAY-BYTES");
        v.UnderlayMode = 254;
        v.UnderlayPlace = {1, 2, 30, 40};
        v.UnderlayLevel = 7;
        v.OutlineFile = "Oval";
        v.OutlineColor1 = Color(0x123456);
        v.OutlineColor2 = Color(0x654321);
        v.OutlineSize = 20;
        v.OutlineStyle = 3;
        v.MatNumber = 4;
        v.FrameShape = "Frame";
        v.LogoNumber = 2;
        // The file name must carry the number set in LogoNumber: number 2 goes with MyLogo2.bmp in
        // the temporary folder, and its bytes are what the writer embeds.
        WriteFile(temp_.file("MyLogo2.bmp"), "BM-LOGO");
        v.MarkerFlag1 = 6;
        v.MarkerFlag2 = 7;
        v.GlyphWidth = 9;
        v.GlyphHeight = 8;
        v.GlyphSpacing = 1;
        v.CurrentTool = 6;
        v.CurrentPen = 2;
        v.PatternFamily = 1;
        tables_.SetView(2, v);
        QDir().mkpath(QString::fromStdString(program_.file("Charms")));
        // The picture lies in the program's charms folder, so the file stores its bare name and no
        // bytes. That is why rose.png itself need not be created here.
        o.CharmFile = program_.file("Charms") + "/rose.png";
    }
};

TEST_F(ObjectContentTest, EveryFieldOfAWholeContentAsTheDecoderReadsIt) {
    c_Object o;
    SetUpDocument(o);
    const std::string path = work_.file("a.kxpat");
    o.ClassContentSave(path, 0, 0);
    const QJsonObject d = Decode(path);
    // Looking up a key missing from an empty QJsonObject gives defaults such as 0, which some
    // checks below would accept, so a failed decode has to stop the test here.
    ASSERT_FALSE(d.isEmpty());

    EXPECT_EQ(Latin1(d["Signature"]), "Threadmoor editor");
    EXPECT_EQ(d["Version"].toInt(), 10047);
    EXPECT_EQ(Latin1(d["Reserved"]), std::string(10, ' '));
    EXPECT_EQ(d["Placements"].toInt(), 0);
    // JSON numbers are doubles; casting back to float compares the value at the precision the
    // object holds.
    EXPECT_FLOAT_EQ(float(d["Zoom"].toDouble()), 2.5f);
    EXPECT_EQ(Latin1(d["Title"]), o.Title);
    EXPECT_EQ(Latin1(d["Author"]), o.Author);
    EXPECT_EQ(Latin1(d["Copyright"]), o.Copyright);
    EXPECT_EQ(Latin1(d["Notes"]), o.Notes);
    EXPECT_EQ(Latin1(d["Keywords"]), o.Keywords);
    EXPECT_EQ(Latin1(d["Website"]), o.Website);
    EXPECT_EQ(Latin1(d["Company"]), o.Company);
    EXPECT_EQ(Latin1(d["CoverText"]), o.CoverText);
    EXPECT_EQ(Latin1(d["EMail"]), o.EMail);
    EXPECT_EQ(d["Cover"].toInt(), 21);

    const QJsonObject v = d["View"].toObject();
    EXPECT_EQ(Latin1(v["CutoutShape"]), "Heart");
    EXPECT_EQ(Latin1(v["UnderlayName"]), "under.png");
    EXPECT_EQ(v["UnderlayMode"].toInt(), 254);
    // The four numbers are written in the order they stand in UnderlayPlace, set in SetUpDocument.
    EXPECT_EQ(v["UnderlayPlace"].toArray(), QJsonArray({1, 2, 30, 40}));
    EXPECT_EQ(v["UnderlayLevel"].toInt(), 7);
    EXPECT_EQ(Latin1(v["UnderlayBytes"]), "UNDERLAY-BYTES");
    EXPECT_EQ(Latin1(v["OutlineFile"]), "Oval");
    EXPECT_EQ(v["OutlineColor1"].toInt(), 0x123456);
    EXPECT_EQ(v["OutlineColor2"].toInt(), 0x654321);
    EXPECT_EQ(v["OutlineSize"].toInt(), 20);
    EXPECT_EQ(v["OutlineStyle"].toInt(), 3);
    EXPECT_EQ(v["MatNumber"].toInt(), 4);
    EXPECT_EQ(Latin1(v["FrameShape"]), "Frame");
    EXPECT_EQ(Latin1(v["LogoBytes"]), "BM-LOGO");
    const QJsonArray markers = v["Markers"].toArray();
    ASSERT_EQ(markers.size(), 2);   // markers 3 and 10, in table order
    EXPECT_EQ(markers[0].toObject()["Kind"].toInt(), 1);
    EXPECT_FLOAT_EQ(float(markers[0].toObject()["Position"].toDouble()), 2.5f);
    EXPECT_EQ(markers[0].toObject()["ColorIndex"].toInt(), 4);
    EXPECT_EQ(markers[0].toObject()["SizeIndex"].toInt(), 5);
    EXPECT_EQ(Latin1(markers[0].toObject()["Reserved"]), "A1");
    EXPECT_EQ(markers[1].toObject()["Kind"].toInt(), 2);
    EXPECT_EQ(Latin1(markers[1].toObject()["Reserved"]), "B ");
    EXPECT_EQ(v["MarkerFlag1"].toInt(), 6);
    EXPECT_EQ(v["MarkerFlag2"].toInt(), 7);
    // SetUpDocument sets glyph values 9, 8 and 1, but a save in view mode 0 writes zeros for them;
    // the test of the other modes finds them written in mode 3.
    EXPECT_EQ(v["Glyph"].toArray(), QJsonArray({0, 0, 0}));   // view mode 0
    EXPECT_EQ(v["Tool"].toInt(), 6);
    EXPECT_EQ(v["Pen"].toInt(), 2);
    EXPECT_TRUE(v["Fonts"].toArray().isEmpty());
    EXPECT_EQ(v["Family"].toInt(), 1);
    EXPECT_TRUE(d["Attachments"].toArray().isEmpty());

    const QJsonObject b = d["Body"].toObject();
    EXPECT_EQ(b["PosX"].toInt(), 3);
    EXPECT_EQ(b["PosY"].toInt(), -4);
    EXPECT_EQ(b["Width"].toInt(), 6);
    EXPECT_EQ(b["Height"].toInt(), 4);
    EXPECT_EQ(b["FabricX"].toInt(), 14);
    EXPECT_EQ(b["FabricY"].toInt(), 18);
    EXPECT_EQ(Latin1(b["Name"]), "Rose");   // tidied, and so in the table
    EXPECT_EQ(tables_.records[5].Name, "Rose");
    EXPECT_EQ(b["Kind"].toInt(), 1);
    EXPECT_EQ(b["Layer"].toInt(), 2);
    EXPECT_EQ(b["Locked"].toInt(), 1);
    EXPECT_EQ(b["Texts"].toArray(), QJsonArray({"ref", "as", "by"}));
    const QJsonObject rep = b["Repeat"].toObject();
    EXPECT_EQ(rep["MotifWidth"].toInt(), 6);
    EXPECT_EQ(rep["MotifHeight"].toInt(), 4);
    EXPECT_EQ(rep["MotifBackStitches"].toInt(), 2);
    EXPECT_EQ(rep["MotifKnots"].toInt(), 1);
    EXPECT_EQ(rep["MotifBeads"].toInt(), 2);
    EXPECT_EQ(rep["Reserved1"].toInt(), 7);
    EXPECT_EQ(rep["Reserved2"].toArray(), QJsonArray({1, 2, 3, 4}));

    // Pens in their content form: LHCut, BSStyle, the font, then LHSpare,
    // BSExtra and the stitch kinds.
    ASSERT_EQ(b["PenCount"].toInt(), 3);
    const QJsonArray pens = b["Pens"].toArray();
    // Three pens give four entries, because entry 0 of the palette is written as well; the loop
    // below therefore starts at 0 and runs to 3.
    ASSERT_EQ(pens.size(), 4);
    for (int i = 0; i <= 3; ++i) {
        const QJsonObject p = pens[i].toObject();
        const PalEnt& e = o.Pens[size_t(i)];
        // The object's arrays for the blend parts count from 1, the decoded JSON arrays from 0,
        // hence k - 1: part 4 of a pen is element 3 of the array.
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(p["Kind"].toArray()[k - 1].toInt(), e.Kind[k]);
            EXPECT_EQ(Latin1(p["MakerCode"].toArray()[k - 1]), e.MakerCode[k]);
            EXPECT_EQ(Latin1(p["MakerAlt"].toArray()[k - 1]), e.MakerAlt[k]);
            EXPECT_EQ(p["MakerByte"].toArray()[k - 1].toInt(), e.MakerByte[k]);
            EXPECT_EQ(Latin1(p["MakerName"].toArray()[k - 1]), e.MakerName[k]);
            EXPECT_EQ(Latin1(p["FlossNo"].toArray()[k - 1]), e.FlossNo[k]);
            EXPECT_EQ(Latin1(p["FlossName"].toArray()[k - 1]), e.FlossName[k]);
            EXPECT_EQ(p["Strands"].toArray()[k - 1].toInt(), e.Strands[k]);
        }
        // Colors is indexed from -1 to 4, six values in all, so the JSON index is k + 1: colour -1
        // is element 0 and colour 4 is element 5.
        for (int k = -1; k <= 4; ++k) EXPECT_EQ(p["Colors"].toArray()[k + 1].toInt(), e.Colors[k].ToLong());
        for (int k = 1; k <= 7; ++k) EXPECT_EQ(p["KindStrands"].toArray()[k - 1].toInt(), e.KindStrands[k]);
        EXPECT_EQ(p["MakerFlagA"].toInt(), e.MakerFlagA);
        EXPECT_EQ(p["MakerFlagB"].toInt(), e.MakerFlagB);
        EXPECT_EQ(p["Wish"].toInt(), e.Wish);
        EXPECT_EQ(p["Symbol"].toInt(), e.Symbol);
        EXPECT_EQ(p["LHCut"].toInt(), 3);
        EXPECT_EQ(p["BSStyle"].toInt(), 5);
        EXPECT_EQ(Latin1(p["SymbolFont"]), e.SymbolFont);
        EXPECT_EQ(p["LHSpare"].toInt(), 6);
        EXPECT_EQ(p["BSExtra"].toInt(), 9);
        EXPECT_EQ(p["UsedBy"].toInt(), e.UsedBy);
    }
    // The stitch kinds were recomputed: pen 1 cells, back stitch, bead and
    // machine stitch; pen 2 cells, knot, machine stitch; pen 3 cells, back
    // stitch, bead.
    EXPECT_EQ(pens[1].toObject()["UsedBy"].toInt(), 1 | 2 | 8 | 16);
    // Each kind has its own bit: 1 cells, 2 back stitch, 4 knot, 8 bead, 16 machine stitch. Pen 2
    // therefore gives 21 here and pen 3 gives 11 on the next line.
    EXPECT_EQ(pens[2].toObject()["UsedBy"].toInt(), 1 | 4 | 16);
    EXPECT_EQ(pens[3].toObject()["UsedBy"].toInt(), 1 | 2 | 8);
    // The document of its window writes its pen positions.
    EXPECT_EQ(b["PenPositions"].toArray(), QJsonArray({3, 1, 2}));

    // Grid value 0 stands for the entry the object holds at index 0, which is not among the
    // decoded records. Element 0 here is thus record 1 of the object, and the same shift by one
    // applies to the stitch lists below.
    const QJsonArray recs = b["CellRecords"].toArray();
    ASSERT_EQ(recs.size(), 2);
    EXPECT_EQ(recs[0].toArray(), QJsonArray({1, 1, 1, 1, 0}));
    EXPECT_EQ(recs[1].toArray(), QJsonArray({2, 0, 0, 3, 9}));
    // Two records can be numbered in one byte, so a run takes two bytes: one for its length and
    // one for its record.
    EXPECT_EQ(b["RunSize"].toInt(), 2);
    const QJsonArray grid = b["Grid"].toArray();
    // The decoder unrolls the runs into 6 x 4 = 24 cells, row after row. Cell (x, y) is at (y - 1)
    // * 6 + x - 1, so (1, 1) is element 0 and (6, 4) is element 23.
    ASSERT_EQ(grid.size(), 24);
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 6; ++x) EXPECT_EQ(grid[(y - 1) * 6 + x - 1].toInt(), o.CellGrid(x, y));

    const QJsonArray bs = b["BackStitches"].toArray();
    ASSERT_EQ(bs.size(), 2);
    EXPECT_EQ(bs[1].toObject()["X1"].toInt(), 4);
    EXPECT_EQ(bs[1].toObject()["X2"].toInt(), 12);
    EXPECT_EQ(bs[1].toObject()["Y1"].toInt(), 8);
    EXPECT_EQ(bs[1].toObject()["Pen"].toInt(), 3);
    EXPECT_EQ(bs[0].toObject()["Style"].toInt(), 8);
    EXPECT_EQ(b["Knots"].toArray()[0].toObject()["Y"].toInt(), 5);
    EXPECT_EQ(b["Beads"].toArray().size(), 2);
    EXPECT_EQ(b["Beads"].toArray()[0].toObject()["Flag"].toInt(), 1);
    // A negative coordinate shows that the sign survives the file.
    EXPECT_EQ(b["EmbStitches"].toArray()[1].toObject()["X"].toInt(), -5);

    ASSERT_EQ(b["CharmElementCount"].toInt(), 2);
    const QJsonObject c = b["Charm"].toObject();
    const QJsonObject e1 = c["Elements"].toArray()[0].toObject();
    EXPECT_EQ(e1["Kind"].toInt(), 13);
    EXPECT_FLOAT_EQ(float(e1["X1"].toDouble()), 1.5f);
    EXPECT_FLOAT_EQ(float(e1["Y2"].toDouble()), 4.0f);
    EXPECT_EQ(e1["ColorIndex"].toInt(), 2);
    EXPECT_EQ(e1["Style"].toInt(), 0x28);
    EXPECT_EQ(e1["Flags"].toInt(), 0x80);
    EXPECT_EQ(e1["PicBits"].toInt(), 0xE4);
    EXPECT_EQ(e1["PicBits2"].toInt(), 0x10);
    EXPECT_EQ(c["Elements"].toArray()[1].toObject()["Number"].toInt(), 7);
    // Colours 1 to 15 are compared, colour i being element i - 1 of the decoded array; entry 0 of
    // the object's table has no counterpart in it.
    for (int i = 1; i < 16; ++i) EXPECT_EQ(c["Colors"].toArray()[i - 1].toInt(), o.CharmColors[size_t(i)]);
    EXPECT_EQ(Latin1(c["Text"]), "charm text");
    EXPECT_EQ(Latin1(c["Picture"]), "rose.png");   // a picture of the charms folder: its name
    // An element with kind bits 0x28: the whole outline is written.
    EXPECT_EQ(c["Outline"].toArray(), QJsonArray({QJsonArray{1, 2}, QJsonArray{3, 4}, QJsonArray{-5, 6}}));
    EXPECT_EQ(c["Mask"].toInt(), 6);
    EXPECT_EQ(Latin1(c["Name"]), "Rose");
    EXPECT_FLOAT_EQ(float(c["PicZoom"].toArray()[2].toDouble()), -0.25f);
    EXPECT_EQ(c["Flags"].toInt(), 5);
    EXPECT_EQ(c["Gradient"].toArray(), QJsonArray({1, 2, 3, 4}));
    EXPECT_EQ(c["Style"].toInt(), 3);

    EXPECT_EQ(b["Runs2"].toArray(), QJsonArray({QJsonArray{100, -200, 0}, QJsonArray{300, 400, 2}}));
    EXPECT_EQ(b["EmbRunFlag"].toInt(), -1);
    // No quilt path is set up in this test, so the lead is 0; the read-back test below gives
    // window 2 one.
    EXPECT_EQ(b["QuiltLead"].toInt(), 0);
    const QJsonArray lines = b["LineRecords"].toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toObject()["Style"].toInt(), 50);
    EXPECT_EQ(lines[1].toObject()["Pen"].toInt(), 17);
}

TEST_F(ObjectContentTest, AWholeContentReadsBackIntoAFreshObject) {
    c_Object o;
    SetUpDocument(o);
    // The quilt path belongs to window 2, the window the object is attached to, and not to the
    // object. It is checked at the end of this test through quiltLoaded, where the reader hands
    // over what it read.
    tables_.quiltPaths[2] = QuiltPathBlock{10000, {PathPoint{1, 2, 0}, PathPoint{-3, 4, 1}}, 1.5f, 2.5f, 0.75f};
    tables_.QuiltEditor(2, true);
    const std::string path = work_.file("a.kxpat");
    o.ClassContentSave(path, 0, 0);

    c_Object back;
    // A different window and slot from the source: whatever turns up in window 3 and record 6 must
    // have come out of the file and cannot be left over from the save.
    Attach(back, 3, 6);
    // The 1 as second argument is what lets the view go into the window here; the position 0 after
    // it reads from the start of the file, header included.
    back.ClassContentLoad(path, 1, 0, 0, 0, 0);
    ASSERT_FALSE(ContentLoadFailed);
    EXPECT_EQ(FileVersion, 10047);
    // ContentEndPos counts from 1 and points just behind the last byte read: a file of 100 bytes
    // ends at 101. The test of placed objects passes this value on as the start of the next block.
    EXPECT_EQ(ContentEndPos, int64_t(ReadFile(path).size()) + 1);
    EXPECT_EQ(back.Width, 6);
    EXPECT_EQ(back.Height, 4);
    EXPECT_EQ(back.FabricY, 18);
    EXPECT_FLOAT_EQ(back.Zoom, 2.5f);
    EXPECT_EQ(back.Title, o.Title);
    EXPECT_EQ(back.EMail, o.EMail);
    EXPECT_EQ(back.Cover, 21);
    EXPECT_EQ(back.PenCount, 3);
    // The whole palettes can be compared because the save updated the stitch-kind bits in o as
    // well as in the file.
    EXPECT_EQ(back.Pens, o.Pens);
    EXPECT_EQ(back.PenPositions, o.PenPositions);
    EXPECT_EQ(back.CellRecords, o.CellRecords);
    EXPECT_EQ(back.CellGrid, o.CellGrid);
    EXPECT_EQ(back.BackStitches, o.BackStitches);
    EXPECT_EQ(back.PointRecords, o.PointRecords);
    EXPECT_EQ(back.Beads, o.Beads);
    EXPECT_EQ(back.EmbStitches, o.EmbStitches);
    EXPECT_EQ(back.EmbRuns, o.EmbRuns);
    EXPECT_EQ(back.EmbRunFlag, -1);
    EXPECT_EQ(back.LineRecords, o.LineRecords);
    EXPECT_EQ(back.Repeat, o.Repeat);
    // The table's gaps are not kept: only markers 3 and 10 are in the file, and the reader packs
    // them from entry 0 on.
    EXPECT_EQ(back.Markers[0], o.Markers[3]);
    EXPECT_EQ(back.Markers[1], o.Markers[10]);
    EXPECT_EQ(back.CharmElements, o.CharmElements);
    EXPECT_EQ(back.CharmColors[15], o.CharmColors[15]);
    // The file holds only "rose.png", so the reader has to put the charms folder back in front of
    // it.
    EXPECT_EQ(back.CharmFile, o.CharmFile);
    EXPECT_EQ(back.CharmOutline, o.CharmOutline);
    EXPECT_EQ(back.CharmMask, 6);
    EXPECT_EQ(back.CharmName, "Rose");
    EXPECT_EQ(back.PicZoom, o.PicZoom);
    EXPECT_EQ(back.CharmGradient, o.CharmGradient);
    EXPECT_EQ(back.CharmFlags, 5);
    EXPECT_EQ(back.CharmStyle, 3);
    const ObjectTableRecord& rec = tables_.records[6];
    EXPECT_EQ(rec.PosX, 3);
    EXPECT_EQ(rec.PosY, -4);
    EXPECT_EQ(rec.SizeW, 6);
    EXPECT_EQ(rec.Name, "Rose");
    EXPECT_EQ(rec.Texts, (std::array<std::string, 3>{"ref", "as", "by"}));
    EXPECT_EQ(rec.Kind, 1);
    EXPECT_EQ(rec.Locked, 1);
    EXPECT_EQ(rec.Layer, 2);
    // The view went into window 3; the underlay and logo are new files.
    const ContentView& view = tables_.windows[3].View;
    EXPECT_EQ(view.CutoutShape, "Heart");
    // The underlay comes back from the embedded bytes into a file of its own, so the path must
    // differ from the one in window 2 while extension and contents stay the same.
    EXPECT_NE(view.UnderlayFile, tables_.windows[2].View.UnderlayFile);
    EXPECT_EQ(FilePart(9, view.UnderlayFile), "png");
    EXPECT_EQ(ReadFile(view.UnderlayFile), "UNDERLAY-BYTES");
    // The source used logo 2, but the number is not carried over: the reader takes the next one
    // from LogoCounter, here 1, and writes the bytes to MyLogo1.bmp.
    EXPECT_EQ(view.LogoNumber, 1);
    EXPECT_EQ(LogoCounter, 1);
    EXPECT_EQ(ReadFile(temp_.file("MyLogo1.bmp")), "BM-LOGO");
    EXPECT_EQ(view.UnderlayPlace, (std::array<int16_t, 4>{1, 2, 30, 40}));
    EXPECT_EQ(view.OutlineColor2, Color(0x654321));
    EXPECT_EQ(view.MarkerFlag2, 7);
    EXPECT_EQ(view.CurrentTool, 6);
    EXPECT_EQ(view.CurrentPen, 2);
    EXPECT_EQ(view.PatternFamily, 1);
    ASSERT_EQ(tables_.quiltLoaded.size(), 1u);
    EXPECT_EQ(tables_.quiltLoaded[0], tables_.quiltPaths[2]);
}

// Checks both sides of the limit where a record number stops fitting in a byte. With 255 records
// the highest number is 255 and a run is two bytes; with 256 both parts of a run become 16-bit
// integers and it takes four.
TEST_F(ObjectContentTest, RunsByteWhenUpTo255RecordsAndIntegerFrom256) {
    struct Case {
        int records;
        int width;
        int runSize;
    };
    for (const Case& k : {Case{255, 300, 2}, Case{256, 300, 4}}) {
        c_Object o;
        o.Width = static_cast<int16_t>(k.width);
        o.Height = 2;
        o.PenCount = 1;
        o.Pens.assign(2, SamplePen(1));
        // Entry 0 is the empty record, so the records proper are numbered from 1 and the list is
        // one longer than their count.
        o.CellRecords.assign(1, CellRecord{});
        // The fifth field is a byte and wraps to 0 at 256, yet the records from 1 to 256 still all
        // differ from one another, so none can be taken for another.
        for (int i = 1; i <= k.records; ++i)
            o.CellRecords.push_back(CellRecord{1, static_cast<int16_t>(i % 2), 0, 0, static_cast<uint8_t>(i)});
        o.CellGrid.Redim(o.Width, 2);
        // Row 1: 300 cells of record 1; row 2: every record once, then record 1.
        for (int x = 1; x <= k.width; ++x) {
            o.CellGrid(x, 1) = 1;
            // Row 2 must name each record once, since the writer keeps only records the grid
            // names; otherwise 256 records could shrink below the limit. With 255 records, cells
            // 256 to 300 fall back to record 1.
            o.CellGrid(x, 2) = static_cast<int16_t>(x <= k.records ? x : 1);
        }
        const std::string path = work_.file("runs.kxpat");
        o.ClassContentSave(path, 0, 0);
        const QJsonObject b = Decode(path)["Body"].toObject();
        EXPECT_EQ(b["RunSize"].toInt(), k.runSize) << k.records;
        const QJsonArray runs = b["Runs"].toArray();
        if (k.runSize == 2) {
            // 300 equal cells: a run of 255 and a run of 45 (the second
            // joined by record 1 of the next row).
            EXPECT_EQ(runs[0].toArray(), QJsonArray({255, 1}));
            EXPECT_EQ(runs[1].toArray(), QJsonArray({46, 1}));
        } else {
            // An integer length has no limit at 255, so the 300 cells of row 1 and the first cell
            // of row 2, also record 1, make a single run of 301.
            EXPECT_EQ(runs[0].toArray(), QJsonArray({301, 1}));
        }
        c_Object back;
        back.ClassContentLoad(path, 0, 0, 0, 0, 0);
        ASSERT_FALSE(ContentLoadFailed);
        EXPECT_EQ(back.CellGrid, o.CellGrid);
        EXPECT_EQ(back.CellRecords.size(), o.CellRecords.size());
    }
}

// A grid read from its runs is the grid written, cell for cell, and the
// usage count after the read (which the read's own counts begin) matches a
// count by hand, then follows edits of the cells read.
TEST_F(ObjectContentTest, AGridReadFromItsRunsIsTheGridWrittenAndCountsAsIt) {
    struct Case {
        const char* what;
        int records;
        int width, height;
        int highest;   // the highest record the grid names
        int longRun;   // every seventh run this long
        int runSize;   // the bytes of a run in the file
    };
    // The first case stays within byte-sized numbers. The second has record numbers above 255 and
    // long runs of 300 cells, longer than its rows of 200, so runs must carry on across row ends.
    // In the third the highest record is 0, so each cell is 0 and 1600 equal cells have to be
    // split into byte runs.
    const Case cases[] = {
        {"byte runs", 200, 37, 11, 150, 9, 2},
        {"integer runs", 1300, 200, 100, 1290, 300, 4},
        {"an empty grid", 10, 40, 40, 0, 1000, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c_Object o;
        o.Width = static_cast<int16_t>(k.width);
        o.Height = static_cast<int16_t>(k.height);
        o.PenCount = 1;
        o.Pens.assign(2, SamplePen(1));
        o.CellRecords.assign(1, CellRecord{});
        // The last field wraps at 256, so records 1 and 257 have equal contents. That does no
        // harm, because the comparison after the read is by contents and not by number.
        for (int i = 1; i <= k.records; ++i) o.CellRecords.push_back(CellRecord{1, 1, 0, 0, static_cast<uint8_t>(i)});
        o.CellGrid.Redim(k.width, k.height);
        // Runs of 1 to 12 cells with a long one now and then; the last
        // cells a run of one, so that the grid ends on a short run.
        int left = 0, runs = 0;
        int16_t v = 0;
        for (int y = 1; y <= k.height; ++y)
            for (int x = 1; x <= k.width; ++x) {
                if (left == 0) {
                    ++runs;
                    // Stepping by 37 makes neighbouring runs differ. With highest 150 run 1 is
                    // record 37, run 2 is 74 and run 5 is 185 % 151 = 34; with highest 0 the
                    // result is 0 for each run.
                    v = static_cast<int16_t>((runs * 37) % (k.highest + 1));
                    // Run 1 gets 1 + 5 = 6 cells, run 2 gets 11, run 12 gets 1 + 60 % 12 = 1; each
                    // run whose number divides by 7 takes the long length. left is not reset
                    // between rows, so runs cross row ends.
                    left = runs % 7 == 0 ? k.longRun : 1 + (runs * 5) % 12;
                }
                o.CellGrid(x, y) = v;
                --left;
            }
        // One more than its left neighbour, wrapped to 0 past the highest record: next to 150 the
        // last cell becomes 151 % 151 = 0. In the empty grid the result is 0 again, so there the
        // last cell joins the run before it.
        o.CellGrid(k.width, k.height) = static_cast<int16_t>((o.CellGrid(k.width - 1, k.height) + 1) % (k.highest + 1));
        const std::string path = work_.file("grid.kxpat");
        o.ClassContentSave(path, 0, 0);
        EXPECT_EQ(Decode(path)["Body"].toObject()["RunSize"].toInt(), k.runSize);

        c_Object back;
        back.ClassContentLoad(path, 0, 0, 0, 0, 0);
        ASSERT_FALSE(ContentLoadFailed);
        // (The writer keeps only the records the grid names, renumbered.)
        ASSERT_EQ(back.CellGrid.Width(), k.width);
        ASSERT_EQ(back.CellGrid.Height(), k.height);
        // Because of the renumbering the grid values themselves may differ, so each cell is
        // followed to its record on both sides and the records are compared.
        for (int y = 1; y <= k.height; ++y)
            for (int x = 1; x <= k.width; ++x)
                ASSERT_EQ(back.CellRecords.at(static_cast<size_t>(back.CellGrid(x, y))),
                          o.CellRecords[static_cast<size_t>(o.CellGrid(x, y))])
                    << x << "," << y;
        // Counts the cells of each record number directly, record 0 included, and expects PenUsage
        // to be the same after ClassGetUsage. The vector is built anew at each call, so the second
        // call cannot lean on the first. PenUsage is indexed by cell record here.
        const auto expectHandCount = [&back](const char* step) {
            std::vector<int32_t> hand(back.CellRecords.size(), 0);
            for (int16_t c : back.CellGrid.Cells()) ++hand[static_cast<size_t>(c)];
            back.ClassGetUsage(0, 0);
            EXPECT_EQ(back.PenUsage, hand) << step;
        };
        expectHandCount("as read");
        const auto last = static_cast<int16_t>(back.CellRecords.size() - 1);
        // The edits go straight through the grid after a count has been taken, so counts kept from
        // the read would now be wrong and have to follow. They touch the first cell, the last one
        // and one in the middle.
        back.CellGrid(1, 1) = last;
        back.CellGrid(k.width, k.height) = 0;
        // When only record 0 is present last is 0, and the max keeps the value from becoming -1,
        // which would not be a valid record number.
        back.CellGrid(k.width / 2, k.height / 2) = static_cast<int16_t>(std::max(0, last - 1));
        expectHandCount("three cells edited");
    }
}

// The smallest grid: no records and no pens, one cell of value 0. The file must still hold one
// run, of length 1 and record 0, and the lone cell must not get lost at the end of the run loop.
TEST_F(ObjectContentTest, OneCellPatternWritesOneRun) {
    c_Object o;
    o.Width = 1;
    o.Height = 1;
    o.CellGrid.Redim(1, 1);
    const std::string path = work_.file("one.kxpat");
    o.ClassContentSave(path, 0, 0);
    const QJsonObject b = Decode(path)["Body"].toObject();
    EXPECT_EQ(b["Runs"].toArray(), QJsonArray({QJsonArray{1, 0}}));
}

// Goes through the raw bytes as well as the decoder, since view modes 1 to 3 must keep the layout
// of a full content while leaving things out. The modes differ in two points: only mode 3 writes
// the glyph values, and mode 1 drops the beads.
TEST_F(ObjectContentTest, OtherViewModesWriteTheBlankViewRecordAndNoTail) {
    for (int16_t mode : {1, 2, 3}) {
        c_Object o;
        SetUpDocument(o);
        const std::string path = work_.file("m" + std::to_string(mode) + ".kxpat");
        o.ClassContentSave(path, 0, mode);
        const std::string bytes = ReadFile(path);
        // Header to the cover: 17 + 4 + 10 + 4 + 4 + texts + 2.
        size_t at = 17 + 4 + 10 + 4 + 4 + 2;
        for (const std::string* t : {&o.Title, &o.Author, &o.Copyright, &o.Notes, &o.Keywords, &o.Website,
                                     &o.Company, &o.CoverText, &o.EMail})
            at += 2 + t->size();
        const std::string blank = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x40, 0x40, 0,
                                         0x40, 0x40, 0x40, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        ASSERT_EQ(blank.size(), 34u);
        EXPECT_EQ(Hex(bytes.substr(at, 34)), Hex(blank)) << mode;
        const std::string glyph = mode == 3 ? Bytes({9, 8, 1}) : Bytes({0, 0, 0});
        EXPECT_EQ(Hex(bytes.substr(at + 34, 3)), Hex(glyph));
        // Tool, pen, no fonts, family, no attachments.
        EXPECT_EQ(Hex(bytes.substr(at + 37, 9)), Hex(Bytes({6, 0, 2, 0, 0, 0, 1, 0, 0})));
        // The body ends after the beads with 16 bytes of zeros.
        EXPECT_EQ(Hex(bytes.substr(bytes.size() - 16)), Hex(std::string(16, '\0')));
        const QJsonObject d = Decode(path);
        const QJsonObject b = d["Body"].toObject();
        // The sample has two beads, two charm elements and two line records. Modes 2 and 3 keep
        // the beads, mode 1 does not, and the charm and the lines are left out in all three.
        EXPECT_EQ(b["Beads"].toArray().size(), mode == 1 ? 0 : 2);
        EXPECT_EQ(b["CharmElementCount"].toInt(), 0);
        EXPECT_EQ(b["LineRecords"].toArray().size(), 0);
    }
}

TEST_F(ObjectContentTest, PenPositionsOnlyForTheWindowsDocumentAndNeverInABlock) {
    c_Object o;
    SetUpDocument(o);
    tables_.Window(2).ObjIndex = 99;   // another object is the document
    const std::string path = work_.file("p.kxpat");
    o.ClassContentSave(path, 0, 0);
    // The positions are still written, one zero for each of the three pens, so the layout of a
    // whole content does not depend on which object is the window's document.
    EXPECT_EQ(Decode(path)["Body"].toObject()["PenPositions"].toArray(), QJsonArray({0, 0, 0}));

    // A block appended without header: the body alone, no pen positions.
    const std::string whole = ReadFile(path);
    // The size before the append is the offset at which the block starts; the decoder needs it,
    // since a block has no signature to be found by.
    const size_t before = whole.size();
    // A second argument of -1 appends the body to the file without header or view, where 0 writes
    // a whole content in place of the old one.
    o.ClassContentSave(path, -1, 0);
    std::string out;
    ASSERT_TRUE(RunPython("kxpat_decode.py", {"block", path, std::to_string(before)}, &out)) << out;
    const QJsonObject blk = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    EXPECT_FALSE(blk.contains("PenPositions"));
    EXPECT_EQ(blk["Width"].toInt(), 6);
    // Appending must leave each earlier byte as it was, or the pattern in front of the block would
    // be damaged.
    EXPECT_EQ(ReadFile(path).substr(0, before), whole);
}

// The save cleans up the table record itself, not just the copy in the file. "Batch" becomes
// "Pattern", brace marks are cut out wherever they stand, and a name with nothing left after that
// becomes "Unnamed". Tool 11 is written as 0.
TEST_F(ObjectContentTest, NameAndToolTidiedOnSave) {
    struct Case {
        std::string name;
        std::string saved;
    };
    for (const Case& k : {Case{"Batch", "Pattern"}, Case{"{S}", "Unnamed"}, Case{"{C}{O}{P}", "Unnamed"},
                          Case{"Ro{C}se", "Rose"}, Case{"Plain", "Plain"}}) {
        c_Object o;
        SetUpDocument(o);
        tables_.Slot(5).Name = k.name;
        tables_.Window(2).Tool = 11;
        const std::string path = work_.file("n.kxpat");
        o.ClassContentSave(path, 0, 0);
        EXPECT_EQ(tables_.records[5].Name, k.saved);
        const QJsonObject d = Decode(path);
        EXPECT_EQ(Latin1(d["Body"].toObject()["Name"]), k.saved);
        EXPECT_EQ(d["View"].toObject()["Tool"].toInt(), 0);
    }
}

TEST_F(ObjectContentTest, AnEmbeddedCharmPictureAndAMissingOneBothReadBack) {
    c_Object o;
    SetUpDocument(o);
    // Outside the charms folder a bare name would not be enough to find the picture again, so it
    // is embedded: a bar, a three-letter type and then the bytes. The ending .JPEG is written as
    // jpg.
    o.CharmFile = work_.file("Picture.JPEG");
    WriteFile(o.CharmFile, "JPEG-BYTES");
    const std::string path = work_.file("c.kxpat");
    o.ClassContentSave(path, 0, 0);
    EXPECT_EQ(Latin1(Decode(path)["Body"].toObject()["Charm"].toObject()["Picture"]), "|jpgJPEG-BYTES");
    c_Object back;
    back.ClassContentLoad(path, 0, 0, 0, 0, 0);
    ASSERT_FALSE(ContentLoadFailed);
    // The embedded bytes go into a numbered file in the temporary folder. The number rises with
    // each picture read, so the second load of this test gets TmpCha2.
    EXPECT_EQ(back.CharmFile, temp_.file("TmpCha1.jpg"));
    EXPECT_EQ(ReadFile(back.CharmFile), "JPEG-BYTES");
    EXPECT_EQ(back.CharmOutline, o.CharmOutline);

    // The picture is gone: it is embedded as no bytes, and its outline and
    // mask are kept; the rest reads.
    QFile::remove(QString::fromStdString(o.CharmFile));
    const std::string path2 = work_.file("c2.kxpat");
    o.ClassContentSave(path2, 0, 0);
    const QJsonObject c = Decode(path2)["Body"].toObject()["Charm"].toObject();
    EXPECT_EQ(Latin1(c["Picture"]), "|jpg");
    EXPECT_TRUE(c.contains("Outline"));
    c_Object back2;
    // A path left from earlier must be replaced by the load even though the file carries no
    // picture bytes.
    back2.CharmFile = "/stale/path.png";
    back2.ClassContentLoad(path2, 0, 0, 0, 0, 0);
    ASSERT_FALSE(ContentLoadFailed);
    EXPECT_EQ(back2.CharmFile, temp_.file("TmpCha2.jpg"));
    EXPECT_EQ(ReadFile(back2.CharmFile), "");
    EXPECT_EQ(back2.CharmOutline, o.CharmOutline);
    EXPECT_EQ(back2.CharmMask, o.CharmMask);
    EXPECT_EQ(back2.CharmName, "Rose");
    EXPECT_EQ(back2.LineRecords, o.LineRecords);
}

// Pictures a pattern carries whose headers announce more pixels than any
// picture may have (a few bytes of GIF and BMP here) are left out: the
// pattern opens without them and says so; a charm picture the same.
TEST_F(ObjectContentTest, PicturesAboveThePictureLimitAreLeftOutAndTold) {
    LangStateGuard lang;
    // The notice is compared with English wording further down, so the English texts have to be
    // loaded before the pattern is.
    LoadEnglish();
    c_Object o;
    SetUpDocument(o);
    const std::string underlay = work_.file("huge.gif");
    // Points window 2 at the GIF, replacing the underlay from SetUpDocument; its name is stored in
    // the file, which lets the notice call it by name.
    tables_.Window(2).PicNames[0] = underlay;
    ASSERT_TRUE(RunPython("picture_bombs.py", {"bomb", "gif", underlay}));
    ASSERT_TRUE(RunPython("picture_bombs.py", {"bomb", "bmp", temp_.file("MyLogo2.bmp")}));
    o.CharmFile = work_.file("huge.png");
    ASSERT_TRUE(RunPython("picture_bombs.py", {"bomb", "png", o.CharmFile}));
    const std::string path = work_.file("bombs.kxpat");
    o.ClassContentSave(path, 0, 0);
    // The whole pattern stays below 4000 bytes although its pictures claim huge sizes, so a limit
    // on bytes would not notice them; only the width and height in the picture headers show it.
    ASSERT_LT(ReadFile(path).size(), 4000u);

    c_Object back;
    Attach(back, 3, 6);
    // Has to stand before the load, which brings up a message about the pictures left out. The
    // closer also keeps its text, and the test expects exactly one message for all three pictures.
    ModalCloser closer;
    back.ClassContentLoad(path, 1, 0, 0, 0, 0);
    ASSERT_FALSE(ContentLoadFailed);
    EXPECT_EQ(back.Width, 6);
    const ContentView& view = tables_.windows[3].View;
    EXPECT_EQ(view.UnderlayFile, "");
    // Only the picture is dropped: its placement is read as usual, which also shows that the
    // reader skipped the right number of bytes and stayed in step with the file.
    EXPECT_EQ(view.UnderlayPlace, (std::array<int16_t, 4>{1, 2, 30, 40}));
    EXPECT_EQ(view.LogoNumber, 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(temp_.file("MyLogo1.bmp"))));
    EXPECT_EQ(back.CharmFile, "");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(temp_.file("TmpCha1.png"))));
    // The file stores a name for the underlay only, so the logo and the embedded charm picture are
    // announced under general names, "MyLogo.bmp" and "charm.png".
    for (const char* told : {"huge.gif", "65535 x 65535", "MyLogo.bmp", "60000 x 60000", "charm.png",
                             "opened without it"})
        EXPECT_NE(ContentPictureNotice.find(told), std::string::npos) << told << ": " << ContentPictureNotice;
    ASSERT_EQ(closer.seen().size(), 1u);
    EXPECT_NE(closer.text().toStdString().find("huge.gif"), std::string::npos);

    // Pictures within the limit come back as they were.
    ASSERT_TRUE(RunPython("picture_bombs.py", {"small", "gif", underlay, "6", "4"}));
    ASSERT_TRUE(RunPython("picture_bombs.py", {"small", "bmp", temp_.file("MyLogo2.bmp"), "6", "4"}));
    ASSERT_TRUE(RunPython("picture_bombs.py", {"small", "png", o.CharmFile, "6", "4"}));
    const std::string small = work_.file("small.kxpat");
    o.ClassContentSave(small, 0, 0);
    c_Object again;
    Attach(again, 3, 6);
    again.ClassContentLoad(small, 1, 0, 0, 0, 0);
    EXPECT_EQ(ReadFile(tables_.windows[3].View.UnderlayFile), ReadFile(underlay));
    // The logo that was left out did not use up a number, so the first one accepted is number 1.
    EXPECT_EQ(tables_.windows[3].View.LogoNumber, 1);
    EXPECT_EQ(ReadFile(again.CharmFile), ReadFile(o.CharmFile));
    // The notice must be emptied by a load that drops nothing, or the message of the previous
    // pattern would linger.
    EXPECT_EQ(ContentPictureNotice, "");
}

// Whatever state an edit leaves an object in, the file the writer makes of it
// is read back, and written again byte for byte: stitches left beyond the
// grid, machine stitches of a pen beyond the palette, an empty or missing
// charm picture, an empty object, a pattern without cells.
TEST_F(ObjectContentTest, EveryFileTheWriterMakesIsReadBack) {
    // Each case names an odd state and a function that brings a freshly set up object into it. A
    // new case needs only an entry in the list; the loop below does the saving, loading and
    // comparing for both view modes.
    struct Case {
        const char* what;
        std::function<void(c_Object&)> change;
    };
    const std::vector<Case> cases{
        {"the sample", [](c_Object&) {}},
        {"stitches beyond the grid",
         [](c_Object& o) {
             // Coordinates outside the 6 by 4 grid, both negative and too large. The writer must
             // not clip or drop such stitches, because the lists are compared whole after the
             // read.
             o.BackStitches[2] = BSRecord{4, 30, -2, 8, 3, 0};
             o.PointRecords[1] = PointRecord{-1, 99, 2, 0};
             o.Beads[2] = PointRecord{13, 9, 1, 0};
         }},
        {"a machine stitch of a pen beyond the palette", [](c_Object& o) { o.EmbStitches[2].Pen = 40; }},
        {"an empty charm picture",
         [this](c_Object& o) {
             o.CharmFile = work_.file("empty.png");
             WriteFile(o.CharmFile, "");
         }},
        {"a missing charm picture", [this](c_Object& o) { o.CharmFile = work_.file("gone.bmp"); }},
        {"no charm", [](c_Object& o) { o.CharmElementCount = 0; o.CharmElements.assign(1, CharmElement{}); }},
        {"an empty object",
         [](c_Object& o) {
             // Size, grid and records are taken from a new object, so this case follows whatever
             // an untouched object looks like. Each list then keeps its entry 0 while its count is
             // 0. The charm elements stay as the sample set them.
             c_Object fresh;
             o.Width = fresh.Width;
             o.Height = fresh.Height;
             o.CellGrid = fresh.CellGrid;
             o.CellRecords = fresh.CellRecords;
             o.PenCount = 0;
             o.Pens.assign(1, PalEnt{});
             o.PenPositions = {0};
             o.BackStitchCount = o.PointCount = o.BeadCount = o.EmbStitchCount = o.EmbRunCount = 0;
             o.BackStitches.assign(1, BSRecord{});
             o.PointRecords.assign(1, PointRecord{});
             o.Beads.assign(1, PointRecord{});
             o.EmbStitches.assign(1, PointRecord{});
             o.EmbRuns.assign(1, PathPoint{});
         }},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c_Object o;
        SetUpDocument(o);
        k.change(o);
        // A whole content, and a block without the view (view mode 1).
        for (const int16_t viewMode : {int16_t(0), int16_t(1)}) {
            SCOPED_TRACE(viewMode);
            // n rises once for each pair of case and view mode, so no pair can read a file left by
            // another. The a, b and c files of one number belong together.
            const std::string first = work_.file("w" + std::to_string(++n) + "a.kxpat");
            o.ClassContentSave(first, 0, viewMode);
            c_Object back;
            // Name, position and view live in the tables and not in the object, so the second save
            // must find the same ones for the bytes to come out equal.
            Attach(back, 2, 5);   // the same window and record
            back.ClassContentLoad(first, 0, 0, 0, 0, 0);
            ASSERT_FALSE(ContentLoadFailed);
            EXPECT_EQ(back.BackStitches, o.BackStitches);
            EXPECT_EQ(back.PointRecords, o.PointRecords);
            if (viewMode == 0) {
                EXPECT_EQ(back.EmbStitches, o.EmbStitches);
                // Without charm elements the file holds no outline, and the object read back has
                // only the unused entry 0, hence a size of 1.
                EXPECT_EQ(back.CharmOutline.size(), o.CharmElementCount ? o.CharmOutline.size() : 1u);
            }
            const std::string second = work_.file("w" + std::to_string(n) + "b.kxpat");
            back.ClassContentSave(second, 0, viewMode);
            if (viewMode == 0) {
                EXPECT_EQ(ReadFile(second), ReadFile(first));
            } else {
                // Mode 1 leaves beads and machine stitches out, so the pens'
                // stitch-kind bits of the first file still count them; from
                // then on the file is written alike.
                c_Object again;
                Attach(again, 2, 5);
                again.ClassContentLoad(second, 0, 0, 0, 0, 0);
                ASSERT_FALSE(ContentLoadFailed);
                const std::string third = work_.file("w" + std::to_string(n) + "c.kxpat");
                again.ClassContentSave(third, 0, viewMode);
                EXPECT_EQ(ReadFile(third), ReadFile(second));
            }
        }
    }
}

TEST_F(ObjectContentTest, AWholeContentReplacesALongerFileAndAFailedWriteKeepsTheOldOne) {
    const std::string path = work_.file("r.kxpat");
    // Far longer than the pattern to be written: if the save only wrote over the beginning,
    // thousands of x characters would remain behind it.
    WriteFile(path, std::string(100000, 'x'));
    c_Object o;
    o.Width = 1;
    o.Height = 1;
    o.CellGrid.Redim(1, 1);
    o.ClassContentSave(path, 0, 0);
    EXPECT_LT(ReadFile(path).size(), 1000u);
    EXPECT_FALSE(Decode(path).isEmpty());

    // A text too long for its field fails before the file changes.
    const std::string good = ReadFile(path);
    // A text's length takes two bytes in the file, and 40000 is above 32767, the largest signed
    // 16-bit number, so the save must throw.
    o.Title = std::string(40000, 't');
    EXPECT_THROW(o.ClassContentSave(path, 0, 0), RuntimeError);
    EXPECT_EQ(ReadFile(path), good);
    // Only r.kxpat may be in the folder: a failed save must not leave a partly written helper file
    // behind.
    EXPECT_EQ(QDir(QString::fromStdString(work_.path())).entryList(QDir::Files).size(), 1);
}

TEST_F(ObjectContentTest, PlacedObjectsAreBlocksAfterThePatternAndReadBackInOrder) {
    c_Object doc;
    SetUpDocument(doc);
    c_Object charmA, charmB;
    Attach(charmA, 2, 7, false);
    Attach(charmB, 2, 8, false);
    charmA.Width = 2;
    charmA.Height = 2;
    charmA.CellGrid.Redim(2, 2);
    charmB.Width = 3;
    charmB.Height = 1;
    charmB.CellGrid.Redim(3, 1);
    tables_.Slot(7).PosX = 4;
    tables_.Slot(7).Name = "A";
    tables_.Slot(8).PosY = 9;
    tables_.Slot(8).Name = "B";
    doc.CharmPlaceCount = 2;
    // Entry 0 is unused. The others give slot, x, y, width and height: slot 7 at (4, 0) with 2 x 2
    // cells, slot 8 at (0, 9) with 3 x 1. They agree with the records and sizes set above.
    doc.CharmPlacements = {CharmPlace{}, CharmPlace{7, 4, 0, 2, 2, 0}, CharmPlace{8, 0, 9, 3, 1, 0}};
    const std::string path = work_.file("pl.kxpat");
    // The pattern must be saved first, since a whole content replaces the file and would wipe out
    // blocks already there. The blocks then follow in the order of the placements, which is the
    // order they are read back in.
    doc.ClassContentSave(path, 0, 0);
    charmA.ClassContentSave(path, -1, 0);
    charmB.ClassContentSave(path, -1, 0);
    const QJsonObject d = Decode(path);
    ASSERT_EQ(d["Blocks"].toArray().size(), 2);
    EXPECT_EQ(d["Blocks"].toArray()[0].toObject()["PosX"].toInt(), 4);
    EXPECT_EQ(d["Blocks"].toArray()[1].toObject()["Width"].toInt(), 3);

    c_Object back;
    Attach(back, 4, 20);
    back.ClassContentLoad(path, 1, 0, 0, 0, 0);
    ASSERT_FALSE(ContentLoadFailed);
    // The header carries the number of placements, so a reader knows how many blocks to expect
    // behind the pattern; the list has three entries because of the unused entry 0.
    EXPECT_EQ(back.CharmPlaceCount, 2);
    EXPECT_EQ(back.CharmPlacements.size(), 3u);
    c_Object a, b;
    Attach(a, 4, 21, false);
    Attach(b, 4, 22, false);
    // Starts where the previous load stopped. Each load moves ContentEndPos on, so the blocks have
    // to be read in file order with no other load in between: back, then a, then b.
    a.ClassContentLoad(path, 0, ContentEndPos, 0, 0, 0);
    ASSERT_FALSE(ContentLoadFailed);
    EXPECT_EQ(tables_.records[21].PosX, 4);
    EXPECT_EQ(tables_.records[21].Name, "A");
    EXPECT_EQ(a.PenPositions.size(), 1u);   // no pen positions in a block
    b.ClassContentLoad(path, 0, ContentEndPos, 0, 0, 0);
    ASSERT_FALSE(ContentLoadFailed);
    EXPECT_EQ(tables_.records[22].PosY, 9);
    EXPECT_EQ(b.Width, 3);
    EXPECT_EQ(ContentEndPos, int64_t(ReadFile(path).size()) + 1);
}

TEST_F(ObjectContentTest, HeaderOnlyReadsTheTextsAndCoverAndNothingElse) {
    c_Object o;
    SetUpDocument(o);
    const std::string path = work_.file("h.kxpat");
    o.ClassContentSave(path, 0, 0);
    c_Object back;
    Attach(back, 3, 6);
    const ContentView before = tables_.windows[3].View;
    // The -1 at the end stops the reader after the header. The 1 as second argument would
    // otherwise bring the view into window 3, so the copy taken before shows that it stays
    // untouched.
    back.ClassContentLoad(path, 1, 0, 0, 0, -1);
    ASSERT_FALSE(ContentLoadFailed);
    EXPECT_EQ(back.Title, o.Title);
    EXPECT_EQ(back.Cover, 21);
    EXPECT_EQ(back.Width, 0);
    EXPECT_EQ(back.PenCount, 0);
    EXPECT_EQ(tables_.windows[3].View, before);
    EXPECT_EQ(tables_.records[6].Name, "");
}

// Stitch-kind bits of a whole pattern must cover the objects placed on it. The pattern's own cell
// is empty, so whatever is set in its pen 1 can only come from the charm.
TEST_F(ObjectContentTest, AWholePatternsPensCountWhatItsPlacedObjectsStitch) {
    c_Object o, charm;
    Attach(o, 1, 1);
    Attach(charm, 1, 2, false);
    o.Width = 1;
    o.Height = 1;
    o.CellGrid.Redim(1, 1);
    o.PenCount = 1;
    o.Pens = {PalEnt{}, SamplePen(1)};   // stitched only by the charm
    o.CharmPlaceCount = 1;
    // The placement names slot 2, the slot charm is attached to; that is how the save gets from
    // the pattern to the charm's stitches.
    o.CharmPlacements = {CharmPlace{}, CharmPlace{2, 1, 1, 1, 1, 0}};
    charm.Width = 1;
    charm.Height = 1;
    charm.CellGrid.Redim(1, 1);
    charm.PenCount = 1;
    charm.Pens = {PalEnt{}, SamplePen(1)};
    charm.CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}};
    charm.CellGrid(1, 1) = 1;
    charm.BackStitches = {BSRecord{}, BSRecord{0, 2, 0, 2, 1, 0}};
    charm.BackStitchCount = 1;

    const std::string path = work_.file("placed.kxpat");
    o.ClassContentSave(path, 0, 0);
    // The charm stitches one cell, bit 1, and one back stitch, bit 2, so the pen gets 3. The bits
    // are set in o itself during the save, which is why no file is read here.
    EXPECT_EQ(o.Pens[1].UsedBy, 1 | 2);
    // A block of its own (no header) counts its own stitches only.
    o.ClassContentSave(path, -1, 0);
    EXPECT_EQ(o.Pens[1].UsedBy, 0);
}

} // namespace
