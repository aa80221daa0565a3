// The live pattern: resets, pen defaults, default palettes and zooms, the
// file form of a pen, and the set-up of new and resized patterns.
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>

#include "LivePatternSupport.h"
#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/c_Files.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"

using namespace tme;
using namespace tmtest;

namespace {

void WritePalette(const std::string& path, const std::vector<PalEnt>& pens) {
    const int16_t fn = FreeFile();
    FileOpen(fn, path, FileMode::Output);
    FileGuard guard(fn);
    FilePutInt16(fn, static_cast<int16_t>(pens.size()));
    for (const PalEnt& p : pens) PenFilePut(fn, p);
}

PalEnt FullPen() {
    PalEnt p;
    for (int k = 1; k <= 4; ++k) {
        p.Kind[k] = static_cast<uint8_t>(k & 1);
        p.MakerCode[k] = "M" + std::to_string(k);
        p.MakerAlt[k] = "Alt" + std::to_string(k);
        p.MakerByte[k] = static_cast<uint8_t>(200 + k);
        p.MakerName[k] = "Maker \xE9" + std::to_string(k);   // a Windows-1252 letter survives
        p.FlossNo[k] = std::to_string(300 + k);
        p.FlossName[k] = "Name " + std::to_string(k);
        p.Strands[k] = static_cast<uint8_t>(k + 250);
    }
    for (int k = -1; k <= 4; ++k) p.Colors[k] = Color(0x010203u * static_cast<uint32_t>(k + 2));
    p.MakerFlagA = 7;
    p.MakerFlagB = 9;
    p.Wish = 47;
    for (int k = 1; k <= 7; ++k) p.KindStrands[k] = static_cast<uint8_t>(k);
    p.Symbol = -12345;
    p.LHCut = 5;
    p.LHSpare = 6;
    p.SymbolFont = "Sym";
    p.BSStyle = 24;
    p.BSExtra = 3;
    p.UsedBy = 16;
    return p;
}

} // namespace

TEST_F(LivePatternTest, FullResetClearsEverythingAndLeavesTheFabricPen) {
    PatWidth = 30;
    PatHeight = 20;
    PatFabricX = 11;
    PatZoom = 3.0f;
    PatFromPicture = -1;
    PatIsEmbroidery = -1;
    PatTitle = "t";
    PatEmail = "e";
    SourceHeader.Version = 7.0f;
    SourceHeader.Text2 = "x";
    SourceData1 = "raw";
    SourceIsFont = -1;
    ImportPartIndex = 2;
    ImportOffset = 10;
    ImportLength = 20;
    ImportPartName = "part";
    ImportParts.resize(3);
    NameTable.resize(4);
    PenCount = 5;
    BSRecordAdd(1, 1, 2, 2, BackStitches, BackStitchCount, 1, 0);
    EmbStitchMarked = 3;
    EmbRunMarked = 4;
    // The charm of the window that was live last.
    PatCharm.CharmName = "Rose";
    PatCharm.CharmElementCount = 1;
    PatCharm.CharmElements = {CharmElement{}, CharmElement{3, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}};

    PatternReset(false);

    // A new or loaded pattern does not take over that charm.
    EXPECT_EQ(PatCharm.CharmElementCount, 0);
    EXPECT_TRUE(PatCharm.CharmName.empty());
    EXPECT_LE(PatCharm.CharmElements.size(), 1u);

    EXPECT_EQ(PatWidth, 0);
    EXPECT_EQ(PatHeight, 0);
    EXPECT_EQ(PatFabricX, 14);
    EXPECT_EQ(PatFabricY, 14);
    EXPECT_FLOAT_EQ(PatZoom, 1.5f);
    EXPECT_EQ(PatFromPicture, 0);
    EXPECT_EQ(PatIsEmbroidery, 0);
    for (const std::string* t : {&PatTitle, &PatAuthor, &PatCopyright, &PatCompany, &PatWebsite, &PatKeywords,
                                 &PatNotes, &PatCoverText, &PatEmail})
        EXPECT_TRUE(t->empty());
    EXPECT_FLOAT_EQ(SourceHeader.Version, 0.0f);
    EXPECT_TRUE(SourceHeader.Text2.empty());
    EXPECT_TRUE(SourceData1.empty());
    EXPECT_EQ(SourceIsFont, 0);
    EXPECT_EQ(ImportPartIndex, 0);
    EXPECT_EQ(ImportOffset, 0);
    EXPECT_EQ(ImportLength, 0);
    EXPECT_TRUE(ImportPartName.empty());
    EXPECT_EQ(ImportParts.size(), 1u);
    EXPECT_EQ(NameTable.size(), 1u);
    EXPECT_EQ(PenCount, 0);
    ASSERT_EQ(Pens.size(), 1000u);
    EXPECT_EQ(Pens[0].MakerCode[1], "DMC");
    EXPECT_EQ(Pens[0].MakerAlt[1], "DMC");
    EXPECT_EQ(Pens[0].Colors[1], Color(0xFFFFFF));
    EXPECT_EQ(Pens[0].SymbolFont, "TestSymbols");
    EXPECT_EQ(Pens[0].KindStrands[5], 2);
    EXPECT_EQ(Pens[0].KindStrands[6], 1);
    EXPECT_EQ(Pens[999], PalEnt{});
    EXPECT_EQ(PenOrder.size(), 1u);
    EXPECT_TRUE(CellGrid.IsSingle());
    EXPECT_EQ(CellRecords.size(), 1u);
    EXPECT_EQ(BackStitchCount, 0);
    EXPECT_EQ(BackStitches.size(), 1u);
    EXPECT_EQ(EmbStitchMarked, 0);
    EXPECT_EQ(EmbRunMarked, 0);
}

TEST_F(LivePatternTest, ResetKeepingTheHeaderKeepsSizeTextsAndSourceState) {
    PatWidth = 20;
    PatHeight = 10;
    PatTitle = "Title";
    PatNotes = "Notes";
    SourceData2 = "kept";
    PatIsQuilting = -1;
    CellGrid.Redim(5, 5);
    CellRecordFindAdd(1, 1, CellGrid, CellRecords, CellRecord{1, 1, 1, 1, 0});
    PointRecordAdd(1.5f, 1.5f, PointRecords, PointRecordCount, 1);
    PointRecordAdd(1.5f, 1.5f, Beads, BeadCount, 1);

    PatternReset(true);

    EXPECT_EQ(PatWidth, 20);
    EXPECT_EQ(PatHeight, 10);
    EXPECT_EQ(PatTitle, "Title");
    EXPECT_EQ(PatNotes, "Notes");
    EXPECT_EQ(SourceData2, "kept");
    EXPECT_EQ(PatIsQuilting, -1);
    ASSERT_EQ(CellGrid.Width(), 20);
    ASSERT_EQ(CellGrid.Height(), 10);
    for (int16_t v : CellGrid.Cells()) EXPECT_EQ(v, 0);
    EXPECT_EQ(CellRecords.size(), 1u);
    EXPECT_EQ(PointRecordCount, 0);
    EXPECT_EQ(BeadCount, 0);
    EXPECT_EQ(PenCount, 0);
}

TEST_F(LivePatternTest, CellGridChecksEveryPosition) {
    CellGrid.Redim(3, 2);
    CellGrid(3, 2) = 7;
    EXPECT_EQ(CellGrid(3, 2), 7);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 1}, {4, 1}, {1, 0}, {1, 3}, {-1, -1}})
        EXPECT_THROW(CellGrid(x, y), RuntimeError) << x << "," << y;
    EXPECT_THROW(CellGrid.Redim(0, 5), RuntimeError);
    EXPECT_EQ(CellGrid.Width(), 3);  // unchanged by the failed call
    CellGrid.RedimSingle();
    EXPECT_THROW(CellGrid(1, 1), RuntimeError);
}

TEST_F(LivePatternTest, PenDefaultAddGivesTheFirstPenOnlyToAPatternWithoutPens) {
    Pens[0].SymbolFont.clear();
    PenDefaultAdd();
    ASSERT_EQ(PenCount, 1);
    ASSERT_EQ(Pens.size(), 2u);
    const PalEnt& p = Pens[1];
    EXPECT_EQ(p.MakerCode[1], "DMC");
    EXPECT_EQ(p.MakerName[1], "DMC");
    EXPECT_EQ(p.FlossNo[1], "310");
    EXPECT_EQ(p.FlossName[1], "Black");
    EXPECT_EQ(p.Colors[1], Color(0));
    EXPECT_EQ(p.Strands[1], 2);
    EXPECT_EQ(p.Wish, 47);
    EXPECT_EQ(p.SymbolFont, "TestSymbols");  // pen 0 has none: the setting
    EXPECT_EQ(Pens[0].MakerCode[1], "DMC");  // pen 0 kept

    PatternReset(false);
    Pens[0].SymbolFont = "FabricFont";
    PenDefaultAdd();
    EXPECT_EQ(Pens[1].SymbolFont, "FabricFont");

    PenCount = 3;
    Pens.resize(4);
    const std::vector<PalEnt> before = Pens;
    PenDefaultAdd();
    EXPECT_EQ(PenCount, 3);
    EXPECT_EQ(Pens, before);
}

TEST_F(LivePatternTest, PenDefaultsFillNeverChangesAFieldAlreadySet) {
    PalEnt p;
    PenDefaultsFill(p, false);
    EXPECT_TRUE(p.MakerCode[1].empty());
    EXPECT_EQ(p.Colors[1], Color(0));
    EXPECT_EQ(p.MakerFlagA, 0);
    EXPECT_EQ(p.KindStrands[1], 2);
    EXPECT_EQ(p.KindStrands[7], 1);
    EXPECT_EQ(p.SymbolFont, "TestSymbols");

    PalEnt q;
    q.MakerCode[1] = "ANC";
    q.FlossNo[1] = "403";
    q.Colors[1] = Color(0x123456);
    q.KindStrands[3] = 6;
    q.SymbolFont = "Mine";
    PenDefaultsFill(q, true);
    EXPECT_EQ(q.MakerCode[1], "ANC");
    EXPECT_TRUE(q.MakerAlt[1].empty());
    EXPECT_EQ(q.MakerFlagA, 0);
    EXPECT_EQ(q.Colors[1], Color(0x123456));
    EXPECT_EQ(q.KindStrands[3], 6);
    EXPECT_EQ(q.SymbolFont, "Mine");

    PalEnt r;  // maker filled, no number: white
    r.Colors[1] = Color(0x123456);
    PenDefaultsFill(r, true);
    EXPECT_EQ(r.MakerCode[1], "DMC");
    EXPECT_EQ(r.MakerFlagA, 1);
    EXPECT_EQ(r.MakerFlagB, 1);
    EXPECT_EQ(r.Colors[1], Color(0xFFFFFF));
}

TEST_F(LivePatternTest, DefaultPalettesAndZooms) {
    EXPECT_FLOAT_EQ(KindFactor(1), 1.5f);
    EXPECT_FLOAT_EQ(KindFactor(2), 0.66f);
    EXPECT_FLOAT_EQ(KindFactor(3), 0.3f);
    EXPECT_FLOAT_EQ(KindFactor(4), 0.5f);
    EXPECT_FLOAT_EQ(KindFactor(5), 1.5f);
    EXPECT_FLOAT_EQ(KindFactor(6), 1.0f);
    EXPECT_THROW(KindFactor(0), RuntimeError);
    EXPECT_THROW(KindFactor(7), RuntimeError);

    auto text = [](int16_t i, int16_t f, int16_t k) { return PaletteDefaultValue(i, f, k).Text; };
    EXPECT_EQ(text(6, 1, 0), "MHB");
    EXPECT_EQ(text(7, 2, 0), "Mill Hill Beads");
    EXPECT_EQ(text(8, 1, 0), "DMC");
    EXPECT_EQ(text(9, 4, 0), "Christmas Red br");
    EXPECT_EQ(PaletteDefaultValue(2, 5, 0).Number, 0x421DE3);
    EXPECT_EQ(text(3, 2, 1), "Red Heart (Classic)");
    EXPECT_EQ(text(5, 3, 2), "330");
    EXPECT_EQ(text(42, 3, 3), "310");  // one pen, whatever the index
    EXPECT_EQ(PaletteDefaultValue(42, 5, 3).Number, 0x070605);

    const PaletteDefaultResult beyond = PaletteDefaultValue(10, 3, 0);
    EXPECT_FALSE(beyond.HasValue);
    EXPECT_FALSE(PaletteDefaultValue(0, 1, 1).HasValue);
    EXPECT_FALSE(PaletteDefaultValue(4, 1, 1).HasValue);
    const PaletteDefaultResult unknown = PaletteDefaultValue(1, 6, 0);
    EXPECT_TRUE(unknown.HasValue);
    EXPECT_TRUE(unknown.Text.empty());
    EXPECT_TRUE(PaletteDefaultValue(1, 1, 4).Text.empty());
}

TEST_F(LivePatternTest, PenFileFormRoundTripsAndAnIndependentDecoderAgrees) {
    const std::string path = appDir_.file("two.kxpal");
    const PalEnt a = FullPen();
    PalEnt b;
    b.MakerCode[1] = "DMC";
    b.FlossNo[1] = "B5200";
    WritePalette(path, {a, b});
    // Texts of a: 8 + 16 + 32 + 12 + 24 + 3 bytes; of b: "DMC" and "B5200".
    EXPECT_EQ(ReadFile(path).size(), size_t(2 + 2 * kPenFileMinBytes + 95 + 8));

    const int16_t fn = FreeFile();
    FileOpen(fn, path, FileMode::Binary, FileAccess::Read);
    {
        FileGuard guard(fn);
        EXPECT_EQ(FileGetInt16(fn), 2);
        PalEnt x, y;
        PenFileGet(fn, x);
        PenFileGet(fn, y);
        EXPECT_EQ(x, a);
        EXPECT_EQ(y, b);
    }

    std::string out;
    ASSERT_TRUE(RunPython("pen_records.py", {"decode", path}, &out)) << out;
    const auto lines = QString::fromStdString(out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject j = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    EXPECT_EQ(j["MakerCode"].toArray()[3].toString(), "M4");
    EXPECT_EQ(j["MakerName"].toArray()[0].toString(), QString::fromLatin1("Maker \xE9" "1"));
    EXPECT_EQ(j["Colors"].toArray()[0].toInt(), 0x010203);       // element -1
    EXPECT_EQ(j["Colors"].toArray()[5].toInt(), 0x010203 * 6);   // element 4
    EXPECT_EQ(j["Strands"].toArray()[3].toInt(), 254);
    EXPECT_EQ(j["KindStrands"].toArray()[6].toInt(), 7);
    EXPECT_EQ(j["Symbol"].toInt(), -12345);
    EXPECT_EQ(j["SymbolFont"].toString(), "Sym");
    EXPECT_EQ(j["BSStyle"].toInt(), 24);
    EXPECT_EQ(j["UsedBy"].toInt(), 16);
    EXPECT_EQ(j["MakerFlagB"].toInt(), 9);
}

TEST_F(LivePatternTest, APenCutShortFailsAndLeavesThePenAsItWas) {
    const std::string path = appDir_.file("one.kxpal");
    WritePalette(path, {FullPen()});
    const std::string bytes = ReadFile(path);
    for (size_t cut : {bytes.size() - 1, bytes.size() - 3, size_t(2 + 4 + 3)}) {
        WriteFile(path, bytes.substr(0, cut));
        const int16_t fn = FreeFile();
        FileOpen(fn, path, FileMode::Binary, FileAccess::Read);
        FileGuard guard(fn);
        FileGetInt16(fn);
        PalEnt p = ThreadPen("KEEP", "1", 0x111111);
        const PalEnt before = p;
        EXPECT_THROW(PenFileGet(fn, p), RuntimeError) << cut;
        EXPECT_EQ(p, before);
    }
}

// ---------------------------------------------------------------------------
// New pattern set-up

TEST_F(LivePatternTest, NewCrossStitchPatternGetsTheBuiltInPaletteAndDefaultTexts) {
    for (int i = 0; i < 7; ++i) CfgDefInfo[static_cast<size_t>(i)] = "Info" + std::to_string(i + 1);
    PatNotes = "old notes";
    PatCoverText = "old cover";
    PalEnt fabric = ThreadPen("CUS", "1", 0xEEDDCC);
    fabric.MakerName[1] = "Custom";
    fabric.FlossName[1] = "Aida";

    PatternNewSetup(60, 40, 16, 18, fabric, "", 0, false, 0);

    EXPECT_EQ(PatWidth, 60);
    EXPECT_EQ(PatHeight, 40);
    EXPECT_EQ(PatFabricX, 16);
    EXPECT_EQ(PatFabricY, 18);
    EXPECT_FLOAT_EQ(PatZoom, 1.5f);
    EXPECT_EQ(PatTitle, "Info1");
    EXPECT_EQ(PatKeywords, "Info6");
    EXPECT_EQ(PatEmail, "Info7");
    EXPECT_TRUE(PatNotes.empty());
    EXPECT_TRUE(PatCoverText.empty());
    ASSERT_EQ(PenCount, 7);
    ASSERT_EQ(Pens.size(), 8u);
    EXPECT_EQ(Pens[0].MakerCode[1], "CUS");
    EXPECT_EQ(Pens[0].FlossName[1], "Aida");
    EXPECT_EQ(Pens[0].Colors[1], Color(0xEEDDCC));
    EXPECT_EQ(Pens[0].SymbolFont, "TestSymbols");

    const char* numbers[] = {"310", "666", "910", "797", "307"};
    for (int i = 1; i <= 5; ++i) {
        const PalEnt& p = Pens[static_cast<size_t>(i)];
        EXPECT_EQ(p.FlossNo[1], numbers[i - 1]);
        EXPECT_EQ(p.MakerCode[1], "DMC");
        EXPECT_EQ(p.Kind[1], 0);
        EXPECT_EQ(p.Strands[1], 2);
        EXPECT_EQ(p.Wish, 47);
        EXPECT_EQ(p.Symbol, 64 + i);
        EXPECT_EQ(p.Colors[0], p.Colors[1]);
        EXPECT_EQ(p.Colors[-1], ContrastColor(p.Colors[0]));
    }
    const PalEnt& gold = Pens[6];
    EXPECT_EQ(gold.MakerCode[1], "MHB");
    EXPECT_EQ(gold.FlossNo[1], "00557");
    EXPECT_EQ(gold.Kind[1], 1);
    EXPECT_EQ(gold.Strands[1], 0);
    EXPECT_EQ(gold.MakerCode[2], "DMC");
    EXPECT_EQ(gold.FlossNo[2], "307");
    EXPECT_EQ(gold.Kind[2], 0);
    EXPECT_EQ(gold.Strands[2], 2);
    EXPECT_EQ(gold.Wish, 16);
    EXPECT_EQ(gold.Colors[0], Color(0x54EDFD));  // the bead itself has no strands
    EXPECT_EQ(Pens[7].FlossNo[2], "666");
    ASSERT_EQ(CellGrid.Width(), 60);
    ASSERT_EQ(CellGrid.Height(), 40);
}

TEST_F(LivePatternTest, KnittingAndQuiltingPalettes) {
    PatternNewSetup(10, 10, 5, 5, PalEnt{}, "", 0, false, 1);
    ASSERT_EQ(PenCount, 3);
    EXPECT_FLOAT_EQ(PatZoom, 0.66f);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(Pens[static_cast<size_t>(i)].MakerCode[1], "RH2");
        EXPECT_EQ(Pens[static_cast<size_t>(i)].Strands[1], 1);
    }
    EXPECT_EQ(Pens[2].FlossName[1], "Country Red");

    PatternNewSetup(10, 10, 3, 3, PalEnt{}, "", 0, false, 2);
    EXPECT_EQ(PenCount, 5);
    EXPECT_FLOAT_EQ(PatZoom, 0.3f);
    EXPECT_EQ(Pens[5].MakerName[1], "MCG Textiles Rug Yarn");

    PatternNewSetup(10, 10, 14, 14, PalEnt{}, "", 0, false, 3);
    ASSERT_EQ(PenCount, 1);
    EXPECT_FLOAT_EQ(PatZoom, 0.5f);
    EXPECT_EQ(Pens[1].FlossNo[1], "310");
    EXPECT_EQ(Pens[1].Strands[1], 2);
    EXPECT_EQ(Pens[1].Colors[1], Color(0x070605));
}

TEST_F(LivePatternTest, ResizingAnExistingObjectKeepsPensAndCells) {
    PatternNewSetup(4, 3, 14, 14, PalEnt{}, "", 0, false, 0);
    CellRecordFindAdd(4, 3, CellGrid, CellRecords, CellStitchSet(1, 2, 0, CellRecord{}));
    CellRecordFindAdd(1, 1, CellGrid, CellRecords, CellStitchSet(1, 3, 0, CellRecord{}));
    PatTitle = "kept";
    const std::vector<PalEnt> pens = Pens;
    // The pattern object of a window: its whole content is recorded as one
    // undo step before the set-up changes anything.
    ObjectTableReset();
    WindowTableReset();
    const int16_t window = WindowSlotNew(1);
    const int16_t doc = ObjectCreate(window, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    WindowTable[window].ObjIndex = doc;
    std::shared_ptr<c_Object> object = ObjectTable[doc].Obj;
    ASSERT_NE(object, nullptr);
    const int32_t entries = object->UndoEntryCount;

    PalEnt fabric = ThreadPen("ZWE", "3270", 0x0000FF);
    // An object index that names no object changes nothing.
    EXPECT_THROW(PatternNewSetup(2, 2, 11, 12, fabric, "", 99, false, 0), RuntimeError);
    EXPECT_EQ(PatWidth, 4);
    EXPECT_EQ(object->UndoEntryCount, entries);
    PatternNewSetup(2, 2, 11, 12, fabric, "ignored", doc, false, 0);
    EXPECT_EQ(object->UndoEntryCount, entries + 1);
    EXPECT_EQ(object->UndoLastCode, 20);
    EXPECT_EQ(PatWidth, 2);
    EXPECT_EQ(PatFabricY, 12);
    EXPECT_EQ(CellGrid.Width(), 4);  // a grid that covers the size stays
    EXPECT_EQ(CellGrid(4, 3), 1);
    EXPECT_EQ(PatTitle, "kept");
    EXPECT_EQ(PenCount, 7);
    EXPECT_EQ(Pens[0].MakerCode[1], "ZWE");
    EXPECT_EQ(Pens[0].Colors[1], Color(0x0000FF));
    EXPECT_EQ(Pens[3], pens[3]);

    PatternNewSetup(6, 5, 11, 12, fabric, "", doc, false, 0);
    ASSERT_EQ(CellGrid.Width(), 6);
    ASSERT_EQ(CellGrid.Height(), 5);
    EXPECT_EQ(CellGrid(4, 3), 1);
    EXPECT_EQ(CellGrid(1, 1), 2);
    EXPECT_EQ(CellGrid(6, 5), 0);
    EXPECT_EQ(CellGrid(5, 3), 0);
    object.reset();
    ObjectTableReset();
    WindowTableReset();
}

TEST_F(LivePatternTest, SaveDefaultsRemembersTheChoices) {
    const auto savedWd = CfgPatDefWd;
    const auto savedHg = CfgPatDefHg;
    const auto savedHc = CfgPatDefHc;
    const auto savedVc = CfgPatDefVc;
    const auto savedThr = CfgThreadDf;
    const std::string savedFab = CfgFabDeflt, savedDs = CfgFabDefDs;
    const int32_t savedCo = CfgFabDefCo;

    PalEnt custom;  // no maker code: colour and name are remembered
    custom.Colors[1] = Color(0x00AA00);
    custom.FlossName[1] = "Linen";
    PatternNewSetup(33, 44, 10, 12, custom, "", 0, true, 1);
    EXPECT_EQ(CfgPatDefWd[1], 33);
    EXPECT_EQ(CfgPatDefHg[1], 44);
    EXPECT_EQ(CfgPatDefHc[1], 10);
    EXPECT_EQ(CfgPatDefVc[1], 12);
    EXPECT_TRUE(CfgFabDeflt.empty());
    EXPECT_EQ(CfgFabDefCo, 0x00AA00);
    EXPECT_EQ(CfgFabDefDs, "Linen");

    CfgFabDefDs = "unchanged";
    PatternNewSetup(33, 44, 10, 12, ThreadPen("ZWE", "1", 0x0000FF), "", 0, true, 0);
    EXPECT_EQ(CfgFabDeflt, "ZWE");
    EXPECT_EQ(CfgFabDefDs, "unchanged");
    EXPECT_EQ(CfgFabDefCo, 0x00AA00);

    CfgPatDefWd = savedWd;
    CfgPatDefHg = savedHg;
    CfgPatDefHc = savedHc;
    CfgPatDefVc = savedVc;
    CfgThreadDf = savedThr;
    CfgFabDeflt = savedFab;
    CfgFabDefDs = savedDs;
    CfgFabDefCo = savedCo;
}

TEST_F(LivePatternTest, PaletteFileNames) {
    EXPECT_EQ(PaletteFileOfName("$ANC", 2), programDir_.path() + "/ANC.kxpal");
    EXPECT_EQ(PaletteFileOfName("$ANC", 3), programDir_.path() + "/ANC.kxpal");
    EXPECT_EQ(PaletteFileOfName("Mine", 0), appDir_.path() + "/Mine.kxpal");
    EXPECT_EQ(PaletteFileOfName("Mine", 1), appDir_.path() + "/Mine.knt.kxpal");
    EXPECT_EQ(PaletteFileOfName("Rug", 2), appDir_.path() + "/Rug.lhk.kxpal");
    EXPECT_EQ(PaletteFileOfName("$ANCX", 0), appDir_.path() + "/$ANCX.kxpal");
    EXPECT_THROW(PaletteFileOfName("Quilt", 3), RuntimeError);
}

TEST_F(LivePatternTest, NewPatternReadsItsPaletteFile) {
    PalEnt blend;
    blend.MakerCode[1] = "DMC";
    blend.FlossNo[1] = "B5200";
    blend.Colors[1] = Color(0xFFFFFF);
    blend.Strands[1] = 2;
    blend.MakerCode[2] = "DMC";
    blend.FlossNo[2] = "310";
    blend.Colors[2] = Color(0x000000);
    blend.Strands[2] = 1;
    PalEnt single = ThreadPen("ANC", "403", 0x102030);
    WritePalette(appDir_.file("Rug.lhk.kxpal"), {blend, single});

    PatternNewSetup(8, 8, 3, 3, PalEnt{}, "Rug", 0, false, 2);
    ASSERT_EQ(PenCount, 2);
    ASSERT_EQ(Pens.size(), 3u);
    EXPECT_EQ(Pens[1].FlossNo[1], "B5200");
    EXPECT_EQ(Pens[1].Colors[0], Color(0xAAAAAA));
    EXPECT_EQ(Pens[1].Colors[-1], ContrastColor(Color(0xAAAAAA)));
    EXPECT_EQ(Pens[2].Colors[0], Color(0x102030));
    EXPECT_EQ(Pens[0].SymbolFont, "TestSymbols");
    EXPECT_EQ(CellGrid.Width(), 8);

    WritePalette(programDir_.file("XYZ.kxpal"), {single});
    PatternNewSetup(8, 8, 3, 3, PalEnt{}, "$XYZ", 0, false, 3);
    EXPECT_EQ(PenCount, 1);
    EXPECT_EQ(Pens[1].FlossNo[1], "403");
}

TEST_F(LivePatternTest, BadSetUpRequestsChangeNothing) {
    PatternNewSetup(8, 8, 14, 14, PalEnt{}, "", 0, false, 0);
    PatTitle = "current";
    CellRecordFindAdd(2, 2, CellGrid, CellRecords, CellStitchSet(1, 1, 0, CellRecord{}));
    const std::vector<PalEnt> pens = Pens;
    const std::vector<int16_t> cells = CellGrid.Cells();

    EXPECT_THROW(PatternNewSetup(8, 8, 14, 14, PalEnt{}, "", 0, false, 4), RuntimeError);
    EXPECT_THROW(PatternNewSetup(8, 8, 14, 14, PalEnt{}, "", 0, false, -1), RuntimeError);
    EXPECT_THROW(PatternNewSetup(0, 8, 14, 14, PalEnt{}, "", 0, false, 0), RuntimeError);
    EXPECT_THROW(PatternNewSetup(8, 8, 14, 14, PalEnt{}, "Missing", 0, false, 0), RuntimeError);
    EXPECT_THROW(PatternNewSetup(8, 8, 14, 14, PalEnt{}, "Quilt", 0, false, 3), RuntimeError);

    // Damaged palette files: a count beyond the bytes, a pen cut short, a negative count.
    const std::string path = appDir_.file("Bad.kxpal");
    WritePalette(path, {ThreadPen("DMC", "1", 0), ThreadPen("DMC", "2", 0)});
    const std::string good = ReadFile(path);
    for (const std::string& bytes : {Out().i16(30000).raw(good.substr(2)).b, good.substr(0, good.size() - 4),
                                     Out().i16(-2).b}) {
        WriteFile(path, bytes);
        EXPECT_THROW(PatternNewSetup(8, 8, 14, 14, PalEnt{}, "Bad", 0, false, 0), RuntimeError);
    }
    EXPECT_EQ(PatTitle, "current");
    EXPECT_EQ(Pens, pens);
    EXPECT_EQ(CellGrid.Cells(), cells);
}
