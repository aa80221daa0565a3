// DXF drawings: written files checked with ezdxf, drawings made with ezdxf
// read, small hand-made drawings for the reader's rules, a written design
// read back, and damaged copies.
#include "EmbTestSupport.h"

#include "core/b_Text.h"
#include "core/c_Paths.h"
#include "core/b_TablesLoad.h"

using namespace tme;
using namespace tmtest;

namespace {

bool EzdxfPresent() { return RunPython("dxf_tool.py", {"probe"}); }

// A drawing of group pairs, each line ended by CR LF or LF.
std::string Drawing(const std::vector<std::pair<int, std::string>>& pairs, const char* eol = "\r\n") {
    std::string s;
    for (const auto& [code, value] : pairs) s += std::to_string(code) + eol + value + eol;
    return s;
}

std::vector<std::pair<int, std::string>> Line(const std::string& layer, double x1, double y1, double x2, double y2) {
    auto n = [](double v) { return FormatDecimal(v, 6, false); };
    return {{0, "LINE"}, {8, layer}, {10, n(x1)}, {20, n(y1)}, {11, n(x2)}, {21, n(y2)}};
}

std::vector<std::pair<int, std::string>> Join(std::initializer_list<std::vector<std::pair<int, std::string>>> parts) {
    std::vector<std::pair<int, std::string>> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

using Rows = std::vector<std::array<int, 4>>;

// The live records relative to the first one (x, y as fitted: y down).
Rows RelativeRows() {
    Rows v;
    const auto r = LiveRecords();
    for (const auto& p : r) v.push_back({p.X - r[0].X, p.Y - r[0].Y, p.Pen, p.Flag});
    return v;
}

class EmbDxf : public EmbTest {
protected:
    void SetUp() override {
        EmbTest::SetUp();
        savedAcad_ = AcadColors;
        // Distinct colours, so that each colour has exactly one nearest number.
        for (int i = 1; i <= 255; ++i) AcadColors[static_cast<size_t>(i)] = static_cast<int32_t>(RGB(i, 255 - i, (i * 7) & 255).ToLong());
        AcadColors[0] = 0;
    }
    void TearDown() override {
        AcadColors = savedAcad_;
        EmbTest::TearDown();
    }
    std::string Put(const std::string& name, const std::string& text) {
        const std::string path = dir_.file(name);
        WriteFile(path, text);
        return path;
    }
    std::array<int32_t, 256> savedAcad_{};
};

} // namespace

// A design written as a drawing: ezdxf loads it and finds one line per
// stitch on the layer of its thread, in millimetres, with the layer colours
// nearest the threads and the credit text below.
TEST_F(EmbDxf, WrittenDrawingCheckedWithEzdxf) {
    if (!EzdxfPresent()) GTEST_SKIP() << "ezdxf is not installed";
    Design(RichDesign(), 3);
    Pens[1].Colors[1] = Color::FromLong(AcadColors[5]);
    Pens[2].Colors[1] = Color::FromLong(AcadColors[130]);
    Pens[3].Colors[1] = Color::FromLong(AcadColors[250]);
    PatWidth = 61;
    PatHeight = 50;
    const std::string bytes = Export(kEmbExportDxf, "out.dxf");
    ASSERT_FALSE(bytes.empty()) << EmbWriteMessage;
    std::string expect = ExpectJson(0, 0);
    expect.pop_back();
    expect += R"(, "layers": ["DMC-301", "DMC-302", "DMC-303"], "aci": [5, 130, 250]})";
    WriteFile(dir_.file("expect.json"), expect);
    std::string out;
    ASSERT_TRUE(RunPython("dxf_tool.py", {"check", ExportFileName, dir_.file("expect.json")}, &out)) << out;
    EXPECT_EQ(out, "ok\n");
    // The fixed values of the tables.
    EXPECT_NE(bytes.find(" 41\r\n0.8\r\n"), std::string::npos);
    EXPECT_NE(bytes.find(" 42\r\n0.2\r\n"), std::string::npos);
    EXPECT_NE(bytes.find(" 40\r\n2\r\n 1\r\nCreated with \xABThreadmoor editor\xBB v1.47\r\n"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 21), " 0\r\nENDSEC\r\n 0\r\nEOF\r\n");
}

// The shipped table of drawing colour numbers (made by
// tools/make_acad_colours.py): three threads written as a drawing come back,
// in the program and in ezdxf, as three layers of three colours.
TEST_F(EmbDxf, TheShippedColourTableCarriesLayerColoursBothWays) {
    const std::string table = std::string(TM_SOURCE_DIR) + "/resources/Tables/AcadFls1.tbl";
    std::string out;
    ASSERT_TRUE(ProcessRun("python3", {std::string(TM_SOURCE_DIR) + "/tools/make_acad_colours.py", "--check", "--out", table},
                           {}, 60000, &out)
                    .ok())
        << out;
    const std::string bytes = ReadFile(table);
    ASSERT_EQ(bytes.size(), 255u * 4u);
    AcadColors.fill(0);
    for (size_t i = 1; i <= 255; ++i) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[(i - 1) * 4 + k])) << (8 * k);
        AcadColors[i] = static_cast<int32_t>(v);
    }
    EXPECT_EQ(Color::FromLong(AcadColors[1]), RGB(255, 0, 0));
    EXPECT_EQ(Color::FromLong(AcadColors[3]), RGB(0, 255, 0));
    EXPECT_EQ(Color::FromLong(AcadColors[5]), RGB(0, 0, 255));
    EXPECT_EQ(Color::FromLong(AcadColors[7]), RGB(255, 255, 255));
    EXPECT_EQ(Color::FromLong(AcadColors[30]), RGB(255, 127, 0));
    EXPECT_EQ(Color::FromLong(AcadColors[250]), RGB(51, 51, 51));

    Design({Rec(20, 20, 1), Rec(60, 20, 1), Rec(60, 60, 2), Rec(20, 60, 2), Rec(25, 25, 3, 1), Rec(40, 40, 3)}, 3);
    Pens[1].Colors[1] = RGB(250, 10, 10);
    Pens[2].Colors[1] = RGB(10, 240, 20);
    Pens[3].Colors[1] = RGB(5, 10, 245);
    PatWidth = 10;
    PatHeight = 10;
    ASSERT_FALSE(Export(kEmbExportDxf, "three.dxf").empty()) << EmbWriteMessage;
    for (const char* layer : {" 2\r\nDMC-301\r\n 70\r\n0\r\n 62\r\n1\r\n", " 2\r\nDMC-302\r\n 70\r\n0\r\n 62\r\n3\r\n",
                              " 2\r\nDMC-303\r\n 70\r\n0\r\n 62\r\n5\r\n"})
        EXPECT_NE(ReadFile(ExportFileName).find(layer), std::string::npos) << layer;
    if (EzdxfPresent()) {
        std::string expect = ExpectJson(0, 0);
        expect.pop_back();
        expect += R"(, "layers": ["DMC-301", "DMC-302", "DMC-303"], "aci": [1, 3, 5]})";
        WriteFile(dir_.file("expect.json"), expect);
        ASSERT_TRUE(RunPython("dxf_tool.py", {"check", ExportFileName, dir_.file("expect.json")}, &out)) << out;
        EXPECT_EQ(out, "ok\n");
    }
    ASSERT_EQ(Import(ExportFileName, EmbReadDxf), kReaderTrue) << EmbReadMessage;
    ASSERT_EQ(PenCount, 3);
    EXPECT_EQ(Pens[1].Colors[1], RGB(255, 0, 0));
    EXPECT_EQ(Pens[2].Colors[1], RGB(0, 255, 0));
    EXPECT_EQ(Pens[3].Colors[1], RGB(0, 0, 255));
}

// Written and read back: every record at its own place and with its own
// thread, the pens named by their layers.
TEST_F(EmbDxf, WrittenDesignReadsBackAtItsSizeAndPlace) {
    const std::vector<PointRecord> design = {Rec(20, 40, 1),  Rec(25, 43, 1),  Rec(120, 20, 1), Rec(300, 90, 1, 1),
                                             Rec(305, 95, 1), Rec(305, 99, 2), Rec(20, 300, 2), Rec(21, 300, 2),
                                             Rec(400, 250, 3, 1), Rec(397, 251, 3)};
    for (int odd = 0; odd < 2; ++odd) {
        Design(design, 3);
        Pens[2].MakerCode[1] = "MAR";
        Pens[3].MakerCode[1] = "XYZ";
        PatWidth = static_cast<int16_t>(42 + odd);
        PatHeight = static_cast<int16_t>(30 + odd);
        ASSERT_FALSE(Export(kEmbExportDxf, "round.dxf").empty()) << EmbWriteMessage;
        ASSERT_EQ(Import(ExportFileName, EmbReadDxf), kReaderTrue) << EmbReadMessage;
        std::vector<PointRecord> want = design;
        want[0].Flag = 1;   // a drawing starts with a move to its first point
        const auto got = LiveRecords();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].X, want[i].X) << i;
            EXPECT_EQ(got[i].Y, want[i].Y) << i;
            EXPECT_EQ(got[i].Pen, want[i].Pen) << i;
            EXPECT_EQ(got[i].Flag, want[i].Flag) << i;
        }
        EXPECT_EQ(PatFormatVariant, 18);
        EXPECT_FLOAT_EQ(PatFormatVersion, 12.0f);
        ASSERT_EQ(PenCount, 3);
        EXPECT_EQ(Pens[1].MakerCode[1], "DMC");
        EXPECT_EQ(Pens[1].FlossNo[1], "301");
        EXPECT_EQ(Pens[1].MakerName[1], "DMC");
        EXPECT_EQ(Pens[2].MakerCode[1], "MAR");
        EXPECT_EQ(Pens[2].FlossNo[1], "302");
        EXPECT_EQ(Pens[3].MakerCode[1], "CUS");   // no such maker
        EXPECT_EQ(Pens[3].MakerByte[1], 253);
        EXPECT_EQ(Pens[3].FlossNo[1], "303");
        EXPECT_EQ(Pens[3].Symbol, 36);   // numbered before the unused layer "0" was dropped
    }
}

TEST_F(EmbDxf, WriterEdges) {
    // One stitch: no line, but the layers and the text.
    Design({Rec(50, 50, 1)}, 1);
    const std::string one = Export(kEmbExportDxf, "one.dxf");
    ASSERT_FALSE(one.empty()) << EmbWriteMessage;
    EXPECT_EQ(one.find("LINE\r\n"), std::string::npos);
    EXPECT_NE(one.find(" 2\r\nDMC-301\r\n"), std::string::npos);
    EXPECT_NE(one.find("TEXT"), std::string::npos);
    // Every group code line begins with one blank; the three tables lie in
    // one TABLES section.
    size_t lineNo = 0, at = 0;
    while (at < one.size()) {
        const size_t end = one.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        if (lineNo % 2 == 0) EXPECT_EQ(one[at], ' ') << one.substr(at, end - at);
        at = end + 2;
        ++lineNo;
    }
    const size_t tables = one.find(" 2\r\nTABLES\r\n");
    const size_t endsec = one.find(" 0\r\nENDSEC\r\n", tables);
    for (const char* t : {" 2\r\nLAYER\r\n", " 2\r\nLTYPE\r\n", " 2\r\nSTYLE\r\n"}) {
        const size_t p = one.find(t);
        EXPECT_GT(p, tables) << t;
        EXPECT_LT(p, endsec) << t;
    }
    // No stitches: nothing written.
    Design({}, 1);
    EXPECT_TRUE(Export(kEmbExportDxf, "none.dxf").empty());
    EXPECT_FALSE(FileExists(dir_.file("none.dxf")));
    EXPECT_FALSE(EmbWriteMessage.empty());
}

TEST_F(EmbDxf, NearestColourNumber) {
    Design({Rec(0, 0, 1), Rec(5, 5, 1)}, 3);
    ExportPenOrder = {0, 1, 2, 3};
    ExportPenCount = 3;
    Pens[1].Colors[1] = Color::FromLong(AcadColors[77]);
    Pens[2].Colors[1] = RGB(1, 254, 7);    // next to number 1
    AcadColors[40] = AcadColors[200];      // two equally near numbers: the lower
    Pens[3].Colors[1] = Color::FromLong(AcadColors[200]);
    EXPECT_EQ(DxfAciNearest(1), 77);
    EXPECT_EQ(DxfAciNearest(2), 1);
    EXPECT_EQ(DxfAciNearest(3), 40);
    // Without the colour table every colour is number 1.
    AcadColors.fill(0);
    EXPECT_EQ(DxfAciNearest(1), 1);
    EXPECT_EQ(ErrorOf([] { DxfAciNearest(4); }), ErrSubscript);
}

// Drawings made by ezdxf: lines, open and closed polylines of both kinds,
// texts and circles (no stitches), layers with and without a maker prefix.
TEST_F(EmbDxf, ReadsDrawingsMadeByEzdxf) {
    if (!EzdxfPresent()) GTEST_SKIP() << "ezdxf is not installed";
    for (const char* version : {"R12", "R2000", "R2013"}) {
        const std::string layout = std::string(R"({"version": ")") + version + R"(", "measurement": 1,
          "layers": [["DMC-310", 1], ["Outline", 1], ["ABC-blanc", 7], ["Plain", 7]],
          "entities": [["line", "DMC-310", [0, 0], [1, 0]], ["line", "DMC-310", [1, 0], [1, 2]],
                       ["text", "DMC-310", "note", [50, 50], [60, 70]],
                       )" + (std::string(version) == "R12" ? "" : R"(["mtext", "DMC-310", "more", [40, 40]],)") + R"(
                       ["circle", "DMC-310", [5, 5], 3],
                       ["line", "Outline", [3, 0], [4, 0]],
                       ["lwpolyline", "ABC-blanc", true, [[10, 0], [12, 0], [12, 3]]],
                       ["polyline", "Plain", true, [[20, 0], [22, 0], [22, 3]]],
                       ["polyline", "Plain", false, [[30, 0], [31, 0]]]]})";
        const std::string path = dir_.file(std::string("ez") + version + ".dxf");
        WriteFile(dir_.file("layout.json"), layout);
        std::string out;
        ASSERT_TRUE(RunPython("dxf_tool.py", {"make", path, dir_.file("layout.json")}, &out)) << out;
        ASSERT_EQ(Import(path, EmbReadDxf), kReaderTrue) << version << ": " << EmbReadMessage;
        // Millimetres: 10 units each (R12 knows no $MEASUREMENT: millimetres
        // too); y turned downward. The first line starts with its first
        // point, at the origin too; ezdxf writes R12 lightweight polylines as
        // POLYLINE.
        const int f = 10;
        Rows want = {
            {0, 0, 1, 1},    {1, 0, 1, 0},      {1, -2, 1, 0},                       // DMC-310
            {3, 0, 2, 1},    {4, 0, 2, 0},                                           // Outline
            {10, 0, 3, 1},   {12, 0, 3, 0},     {12, -3, 3, 0},   {10, 0, 3, 0},     // closed
            {20, 0, 4, 1},   {22, 0, 4, 0},     {22, -3, 4, 0},   {20, 0, 4, 0},     // closed
            {30, 0, 4, 1},   {31, 0, 4, 0}};                                         // open
        for (auto& row : want) {
            row[0] *= f;
            row[1] *= f;
        }
        EXPECT_EQ(RelativeRows(), want) << version;
        ASSERT_EQ(PenCount, 4) << version;
        EXPECT_EQ(Pens[1].MakerCode[1], "DMC");
        EXPECT_EQ(Pens[1].FlossNo[1], "310");
        EXPECT_EQ(Pens[1].Colors[1], Color::FromLong(AcadColors[1]));
        EXPECT_EQ(Pens[2].MakerCode[1], "CUS");     // looked up as "ACA"
        EXPECT_EQ(Pens[2].FlossNo[1], "Outline");
        EXPECT_EQ(Pens[2].MakerName[1], "Custom");
        EXPECT_EQ(Pens[3].FlossNo[1], "blanc");
        EXPECT_EQ(Pens[3].Colors[1], Color::FromLong(AcadColors[7]));
        EXPECT_EQ(Pens[4].Colors[1], Color(0));     // colour 7, plain name
    }
    // Inches, and a drawing whose extents were never set (+-1E20).
    WriteFile(dir_.file("layout.json"), R"({"version": "R2000", "measurement": 0,
        "layers": [["A", 3]], "entities": [["line", "A", [0, 0], [1, 0]], ["line", "A", [0, 0], [0, 1]]]})");
    std::string out;
    ASSERT_TRUE(RunPython("dxf_tool.py", {"make", dir_.file("in.dxf"), dir_.file("layout.json")}, &out)) << out;
    ASSERT_EQ(Import(dir_.file("in.dxf"), EmbReadDxf), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(RelativeRows(), (Rows{{0, 0, 1, 1}, {254, 0, 1, 0}, {0, 0, 1, 1}, {0, -254, 1, 0}}));
}

TEST_F(EmbDxf, ReaderRules) {
    // A millimetre line from (0, 0): its first point (the needle comes from
    // elsewhere), then its stitch; a line from elsewhere begins with a jump.
    const auto mm = Join({{{0, "SECTION"}, {2, "HEADER"}, {9, "$MEASUREMENT"}, {70, "1"}, {0, "ENDSEC"}},
                          {{0, "SECTION"}, {2, "ENTITIES"}}, Line("0", 0, 0, 1, 0), Line("0", 0, 0, 0, 1),
                          {{0, "ENDSEC"}, {0, "EOF"}}});
    ASSERT_EQ(Import(Put("mm.dxf", Drawing(mm)), EmbReadDxf), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(RelativeRows(), (Rows{{0, 0, 1, 1}, {10, 0, 1, 0}, {0, 0, 1, 1}, {0, -10, 1, 0}}));
    EXPECT_EQ(Pens[1].FlossNo[1], "0");       // the black pen of layer 0
    EXPECT_EQ(Pens[1].Colors[1], Color(0));
    EXPECT_EQ(PatFormatVersion, 10.0f);        // a header without a version
    // A drawing that does not say its units is in millimetres.
    const auto plain = Join({{{0, "SECTION"}, {2, "ENTITIES"}}, Line("0", 0, 0, 1, 0), Line("0", 1, 0, 1, 1)});
    ASSERT_EQ(Import(Put("plain.dxf", Drawing(plain, "\n")), EmbReadDxf), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(RelativeRows(), (Rows{{0, 0, 1, 1}, {10, 0, 1, 0}, {10, -10, 1, 0}}));
    // $MEASUREMENT 0 says inches; $INSUNITS says it when $MEASUREMENT is not there.
    const auto inch = Join({{{0, "SECTION"}, {2, "HEADER"}, {9, "$MEASUREMENT"}, {70, "0"}, {0, "ENDSEC"}},
                            {{0, "SECTION"}, {2, "ENTITIES"}}, Line("0", 0, 0, 1, 0), Line("0", 1, 0, 1, 1)});
    ASSERT_EQ(Import(Put("in.dxf", Drawing(inch, "\n")), EmbReadDxf), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(RelativeRows(), (Rows{{0, 0, 1, 1}, {254, 0, 1, 0}, {254, -254, 1, 0}}));
    const auto cm = Join({{{0, "SECTION"}, {2, "HEADER"}, {9, "$INSUNITS"}, {70, "5"}, {0, "ENDSEC"}},
                          {{0, "SECTION"}, {2, "ENTITIES"}}, Line("0", 0, 0, 1, 0), Line("0", 1, 0, 1, 1)});
    ASSERT_EQ(Import(Put("cm.dxf", Drawing(cm, "\n")), EmbReadDxf), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(RelativeRows(), (Rows{{0, 0, 1, 1}, {100, 0, 1, 0}, {100, -100, 1, 0}}));

    // A to B, B to C, D to E: jump A, B, C, jump D, E.
    const auto chain = Join({{{999, "DXF created by QBOT Designer"}, {0, "SECTION"}, {2, "ENTITIES"}},
                             Line("0", 1, 1, 2, 1), Line("0", 2, 1, 3, 1), Line("0", 5, 1, 6, 1)});
    ASSERT_EQ(Import(Put("chain.dxf", Drawing(chain)), EmbReadDxf), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(RelativeRows(), (Rows{{0, 0, 1, 1}, {254, 0, 1, 0}, {508, 0, 1, 0}, {1016, 0, 1, 1}, {1270, 0, 1, 0}}));
    EXPECT_EQ(EmbJumpCount, 2);

    // A declared extent of 200 by 1 inches shrinks the scale five times, to
    // 149.98446: 200 inches become 29997 units.
    const auto wide = Join({{{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {9, "$MEASUREMENT"},
                             {70, "0"}, {9, "$EXTMIN"},
                             {10, "0"}, {20, "0"}, {9, "$EXTMAX"}, {10, "200"}, {20, "1"}, {0, "ENDSEC"}},
                            {{0, "SECTION"}, {2, "ENTITIES"}}, Line("0", 0, 0, 200, 0), Line("0", 0, 0, 0, 1)});
    ASSERT_EQ(Import(Put("wide.dxf", Drawing(wide)), EmbReadDxf), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(RelativeRows(), (Rows{{0, 0, 1, 1}, {29997, 0, 1, 0}, {0, 0, 1, 1}, {0, -150, 1, 0}}));
    EXPECT_FLOAT_EQ(PatFormatVersion, 2000.0f);

    // Without the shrinking header such a line is too long for a record.
    const auto far = Join({{{0, "SECTION"}, {2, "ENTITIES"}}, Line("0", 0, 0, 5000, 0)});
    EXPECT_EQ(Import(Put("far.dxf", Drawing(far)), EmbReadDxf), kReaderFalse);
    EXPECT_FALSE(EmbReadMessage.empty());

    // A QBOT comment after a metric header switches back to inches.
    const auto qbot = Join({{{0, "SECTION"}, {2, "HEADER"}, {9, "$MEASUREMENT"}, {70, "1"}, {0, "ENDSEC"}},
                            {{999, "DXF created by QBOT Designer"}, {0, "SECTION"}, {2, "ENTITIES"}},
                            Line("0", 0, 0, 1, 0), Line("0", 0, 0, 0, 1)});
    ASSERT_EQ(Import(Put("qbot.dxf", Drawing(qbot)), EmbReadDxf), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(RelativeRows(), (Rows{{0, 0, 1, 1}, {254, 0, 1, 0}, {0, 0, 1, 1}, {0, -254, 1, 0}}));

    // A POLYLINE without the closed flag appends nothing at its SEQEND; bulges
    // are ignored; an unknown version text is "?".
    const auto open = Join({{{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC9999"}, {9, "$MEASUREMENT"},
                             {70, "1"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}},
                            {{0, "POLYLINE"}, {8, "0"}, {70, "0"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {42, "1"},
                             {0, "VERTEX"}, {10, "1"}, {20, "0"}, {0, "SEQEND"}, {0, "EOF"}}});
    ASSERT_EQ(Import(Put("open.dxf", Drawing(open)), EmbReadDxf), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(EmbStitchCount, 2);
    EXPECT_EQ(PatFormatVersionText, "?");

    // An entity on an unknown layer before any pen gets a pen of its own; one
    // after a known layer keeps that layer's pen.
    const auto unknown = Join({{{0, "SECTION"}, {2, "ENTITIES"}}, Line("Ghost", 0, 0, 1, 0), Line("Ghost", 1, 0, 2, 0),
                               Line("Other", 2, 0, 3, 0)});
    ASSERT_EQ(Import(Put("ghost.dxf", Drawing(unknown)), EmbReadDxf), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(PenCount, 1);
    EXPECT_EQ(Pens[1].FlossNo[1], "Ghost");
    EXPECT_EQ(EmbStitchCount, 4);
    // Lines that name no layer (group 8 is left out) lie on layer "0": the
    // drawing opens with its black pen, which a later line on a layer the
    // drawing does not declare keeps.
    auto bare = [](double x1, double y1, double x2, double y2) {
        auto n = [](double v) { return FormatDecimal(v, 6, false); };
        return std::vector<std::pair<int, std::string>>{
            {0, "LINE"}, {10, n(x1)}, {20, n(y1)}, {11, n(x2)}, {21, n(y2)}};
    };
    const auto noLayer = Join({{{0, "SECTION"}, {2, "ENTITIES"}}, bare(0, 0, 1, 0), bare(1, 0, 1, 1),
                               Line("DMC-310", 3, 0, 4, 0), {{0, "ENDSEC"}, {0, "EOF"}}});
    ASSERT_EQ(Import(Put("nolayer.dxf", Drawing(noLayer)), EmbReadDxf), kReaderTrue) << EmbReadMessage;
    ASSERT_EQ(PenCount, 1);
    EXPECT_EQ(Pens[1].FlossNo[1], "0");
    EXPECT_EQ(Pens[1].Colors[1], Color(0));
    EXPECT_EQ(RelativeRows(), (Rows{{0, 0, 1, 1}, {10, 0, 1, 0}, {10, -10, 1, 0}, {30, 0, 1, 1}, {40, 0, 1, 0}}));
}

TEST_F(EmbDxf, DamagedDrawingsAreRefused) {
    const auto good = Join({{{0, "SECTION"}, {2, "HEADER"}, {9, "$MEASUREMENT"}, {70, "1"}, {0, "ENDSEC"},
                             {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "DMC-310"},
                             {62, "3"}, {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}},
                            Line("DMC-310", 0, 0, 10, 0), Line("DMC-310", 10, 0, 10, 10),
                            {{0, "LWPOLYLINE"}, {8, "DMC-310"}, {90, "3"}, {70, "1"}, {10, "20"}, {20, "0"},
                             {10, "25"}, {20, "0"}, {10, "25"}, {20, "5"}, {0, "ENDSEC"}, {0, "EOF"}}});
    const std::string bytes = Drawing(good);
    ASSERT_EQ(Import(Put("good.dxf", bytes), EmbReadDxf), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(EmbStitchCount, 7);
    std::vector<size_t> fields;
    for (size_t at = 0; at < bytes.size(); at += 7) fields.push_back(at);
    ExpectDamageHandled(*this, bytes, EmbReadDxf, ".dxf", fields);
    // Refusals: a group code that is not a number, a last group without its
    // value, a coordinate beyond any record, more layers than pens.
    std::string layers = Drawing({{0, "SECTION"}, {2, "TABLES"}});
    for (int k = 0; k < 1000; ++k) layers += Drawing({{0, "LAYER"}, {2, "L" + std::to_string(k)}});
    const std::vector<std::string> bad = {
        "0\r\nSECTION\r\nabc\r\nENTITIES\r\n",
        Drawing(Join({{{0, "SECTION"}, {2, "ENTITIES"}}, Line("0", 0, 0, 1, 0)})) + "0\r\n",
        Drawing(Join({{{0, "SECTION"}, {2, "ENTITIES"}}, Line("0", 0, 0, 1e30, 0)})),
        Drawing({{0, "SECTION"}, {2, "HEADER"}, {9, "$EXTMIN"}, {10, "0"}}),
        layers,
    };
    for (size_t k = 0; k < bad.size(); ++k) {
        PatternReset(false);
        PatTitle = "kept";
        ImportFileName = Put("bad" + std::to_string(k) + ".dxf", bad[k]);
        EXPECT_EQ(EmbReadDxf(), kReaderFalse) << k;
        EXPECT_FALSE(EmbReadMessage.empty()) << k;
        EXPECT_EQ(PatTitle, "kept") << k;
        EXPECT_EQ(EmbStitchCount, 0) << k;
        EXPECT_EQ(PenCount, 0) << k;
    }
}

// Saved and reopened, a drawing is the same file from the first save on:
// the design neither moves nor grows, whatever size the pattern had when it
// was first saved, and ezdxf finds the lines and the declared extent of
// every file.
TEST_F(EmbDxf, ASavedDrawingReopensAsTheSameFile) {
    const std::vector<PointRecord> small = {Rec(33, 41, 1, 1), Rec(40, 41, 1), Rec(40, 95, 1), Rec(101, 95, 2),
                                            Rec(101, 41, 2), Rec(60, 60, 1, 1), Rec(70, 66, 1)};
    // The same lines between jumps that no line starts from: from a point
    // left of and above them at the start, to one beyond them at the end
    // (a drawing holds no such jump, so they cannot count in its extent).
    std::vector<PointRecord> jumpsAway = small;
    jumpsAway.insert(jumpsAway.begin(), Rec(-60, -50, 1, 1));
    jumpsAway.push_back(Rec(300, 200, 1, 1));
    struct Case {
        const char* name;
        std::vector<PointRecord> design;
        int16_t pens, width, height;
    };
    const Case cases[] = {{"rich, 61 x 50", RichDesign(), 3, 61, 50},
                          {"rich, 1 x 1", RichDesign(), 3, 1, 1},
                          {"small, 8 x 7", small, 2, 8, 7},
                          {"small, 40 x 3", small, 2, 40, 3},
                          {"small between jumps away, 8 x 7", jumpsAway, 2, 8, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Design(c.design, c.pens);
        PatWidth = c.width;
        PatHeight = c.height;
        std::string first;
        std::vector<Row4> rows;
        int16_t width = 0, height = 0;
        for (int cycle = 1; cycle <= 4; ++cycle) {
            SCOPED_TRACE(cycle);
            const std::string f = Export(kEmbExportDxf, "cycle" + std::to_string(cycle) + ".dxf");
            ASSERT_FALSE(f.empty()) << EmbWriteMessage;
            if (EzdxfPresent()) {
                std::string expect = ExpectJson(0, 0);
                expect.pop_back();
                expect += R"(, "layers": [)";
                for (int16_t p = 1; p <= PenCount; ++p)
                    expect += std::string(p > 1 ? ", " : "") + "\"" + Pens[static_cast<size_t>(p)].MakerCode[1] + "-" +
                              Pens[static_cast<size_t>(p)].FlossNo[1] + "\"";
                expect += "]}";
                WriteFile(dir_.file("expect.json"), expect);
                std::string out;
                ASSERT_TRUE(RunPython("dxf_tool.py", {"check", ExportFileName, dir_.file("expect.json")}, &out)) << out;
                EXPECT_EQ(out, "ok\n");
            }
            if (cycle == 1) first = f;
            else EXPECT_EQ(f, first);
            ASSERT_EQ(Import(ExportFileName, EmbReadDxf), kReaderTrue) << EmbReadMessage;
            if (cycle == 1) {
                width = PatWidth;
                height = PatHeight;
                rows = RunRows();
            }
            EXPECT_EQ(PatWidth, width);
            EXPECT_EQ(PatHeight, height);
            EXPECT_EQ(RunRows(), rows) << ShowRows(RunRows());
            // The design read back starts 20 units from the pattern's edges.
            int32_t minX = 65536, minY = 65536;
            for (const auto& r : LiveRecords()) {
                minX = std::min<int32_t>(minX, r.X);
                minY = std::min<int32_t>(minY, r.Y);
            }
            EXPECT_EQ(minX, 20);
            EXPECT_EQ(minY, 20);
        }
    }
}

// A drawing of another program (ezdxf) of 12 by 12 millimetres keeps its
// extent and its lines through three save cycles, the same file from the
// first save on.
TEST_F(EmbDxf, ADrawingOfAnotherProgramKeepsItsExtentThroughSaves) {
    if (!EzdxfPresent()) GTEST_SKIP() << "ezdxf is not installed";
    WriteFile(dir_.file("layout.json"), R"({"version": "R2000", "measurement": 1,
        "extents": [[3, 4], [15, 16]], "layers": [["Red", 1], ["Green", 3]],
        "entities": [["line", "Red", [3, 4], [15, 4]], ["line", "Red", [15, 4], [15, 16]],
                     ["line", "Green", [15, 16], [3, 16]], ["line", "Green", [3, 16], [3, 4]],
                     ["line", "Red", [6, 7], [12, 13]], ["line", "Green", [12, 7], [6, 13]]]})");
    std::string out;
    ASSERT_TRUE(RunPython("dxf_tool.py", {"make", dir_.file("other.dxf"), dir_.file("layout.json")}, &out)) << out;
    ASSERT_EQ(Import(dir_.file("other.dxf"), EmbReadDxf), kReaderTrue) << EmbReadMessage;
    const std::vector<Row4> rows = RunRows();
    // One pen per layer, its lines together: the green lines that the
    // drawing draws on from the red square's corner start with a jump there.
    const std::vector<Row4> want = {{0, 0, 1, 1},     {120, 0, 1, 0},  {120, -120, 1, 0}, {30, -30, 1, 1},
                                    {90, -90, 1, 0},  {120, -120, 2, 1}, {0, -120, 2, 0}, {0, 0, 2, 0},
                                    {90, -30, 2, 1},  {30, -90, 2, 0}};
    EXPECT_EQ(rows, want) << ShowRows(rows);
    EXPECT_EQ(PatWidth, 14);    // 120 units: 12 cells and the margin
    EXPECT_EQ(PatHeight, 14);
    std::string first;
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE(cycle);
        const std::string f = Export(kEmbExportDxf, "again" + std::to_string(cycle) + ".dxf");
        ASSERT_FALSE(f.empty()) << EmbWriteMessage;
        if (cycle == 1) first = f;
        else EXPECT_EQ(f, first);
        ASSERT_EQ(Import(ExportFileName, EmbReadDxf), kReaderTrue) << EmbReadMessage;
        EXPECT_EQ(RunRows(), rows) << ShowRows(RunRows());
        EXPECT_EQ(PatWidth, 14);
        EXPECT_EQ(PatHeight, 14);
    }
}

// One pen per layer, in the order of the layer table, its lines together: a
// layer's later lines follow its first ones, each run that moves reached by
// a jump to its own start, so that the stitches are exactly the drawing's
// lines and no stitch joins lines the drawing does not join.
TEST_F(EmbDxf, LinesAreGroupedByLayer) {
    const auto drawing = Join({{{0, "SECTION"}, {2, "HEADER"}, {9, "$MEASUREMENT"}, {70, "1"}, {0, "ENDSEC"},
                                {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "A"},
                                {62, "1"}, {0, "LAYER"}, {2, "B"}, {62, "3"}, {0, "ENDTAB"}, {0, "ENDSEC"},
                                {0, "SECTION"}, {2, "ENTITIES"}},
                               Line("A", 0, 0, 5, 0), Line("A", 5, 0, 5, 5),      // pen A
                               Line("B", 20, 0, 25, 0), Line("B", 25, 0, 25, 5),  // pen B, after a move
                               Line("A", 25, 5, 30, 5),                            // A again, no move
                               Line("A", 40, 0, 45, 0),                            // A, after a move
                               {{0, "ENDSEC"}, {0, "EOF"}}});
    ASSERT_EQ(Import(Put("order.dxf", Drawing(drawing)), EmbReadDxf), kReaderTrue) << EmbReadMessage;
    const std::vector<Row4> want = {{0, 0, 1, 1},    {50, 0, 1, 0},   {50, -50, 1, 0}, {250, -50, 1, 1},
                                    {300, -50, 1, 0}, {400, 0, 1, 1},  {450, 0, 1, 0},  {200, 0, 2, 1},
                                    {250, 0, 2, 0},   {250, -50, 2, 0}};
    EXPECT_EQ(RunRows(), want) << ShowRows(RunRows());
    auto line = [](int x1, int y1, int x2, int y2, int pen) { return Segment{x1, 50 - y1, x2, 50 - y2, pen}; };
    std::vector<Segment> lines = {line(0, 0, 50, 0, 1),     line(50, 0, 50, 50, 1),    line(250, 50, 300, 50, 1),
                                  line(400, 0, 450, 0, 1),  line(200, 0, 250, 0, 2),   line(250, 0, 250, 50, 2)};
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(StitchSegments(), lines);
    ASSERT_EQ(PenCount, 2);
    EXPECT_EQ(Pens[1].FlossNo[1], "A");
    EXPECT_EQ(Pens[2].FlossNo[1], "B");
    EXPECT_EQ(EmbJumpCount, 4);

    // A design sewn pen 1, pen 2, pen 1 is written with the lines of each
    // layer together and comes back so, with no stitch the design does not
    // hold.
    const std::vector<PointRecord> design = {Rec(20, 20, 1, 1), Rec(40, 20, 1), Rec(40, 50, 1), Rec(80, 50, 2, 1),
                                             Rec(80, 90, 2),    Rec(120, 90, 2), Rec(60, 30, 1, 1), Rec(60, 70, 1)};
    Design(design, 2);
    const std::vector<Segment> sewn = StitchSegments();
    ASSERT_FALSE(Export(kEmbExportDxf, "sewn.dxf").empty()) << EmbWriteMessage;
    ASSERT_EQ(Import(ExportFileName, EmbReadDxf), kReaderTrue) << EmbReadMessage;
    EXPECT_EQ(RunRows(), (std::vector<Row4>{{0, 0, 1, 1}, {20, 0, 1, 0}, {20, 30, 1, 0}, {40, 10, 1, 1},
                                            {40, 50, 1, 0}, {60, 30, 2, 1}, {60, 70, 2, 0}, {100, 70, 2, 0}}))
        << ShowRows(RunRows());
    EXPECT_EQ(StitchSegments(), sewn);
    EXPECT_EQ(PenCount, 2);
}
