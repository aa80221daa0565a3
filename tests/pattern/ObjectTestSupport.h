#pragma once
// Shared pieces of the pattern-object tests: the rows of the window and
// object tables, a stand-in for the quilting editor, a fixture with its own
// temporary and program folders, a rich sample object, and the independent
// content decoder run as a python script.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "FolderTestSupport.h"
#include "TestSupport.h"
#include "TableTestSupport.h"
#include "ViewCallsSupport.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "quilting/c_Qeditor.h"

namespace tmtest {

// The window and object tables the pattern objects read and write (the
// program's own), and a stand-in for the window's quilting editor, which
// lives above the pattern. records[slot] and windows[w] are the records as
// an object reads them; Slot and Window are the rows to write (a row the
// table does not hold yet is made: the table grown to the slot, the window
// in use).
struct TableRows {
    struct Records {
        tme::ObjectTableRecord operator[](int16_t slot) const {
            tme::ObjectTableRecord r;
            tme::ObjectRecordRead(slot, r);
            return r;
        }
    } records;
    struct Windows {
        tme::ObjectWindowRecord operator[](int16_t window) const {
            tme::ObjectWindowRecord r;
            tme::WindowObjectRecordRead(window, r);
            return r;
        }
    } windows;

    static tme::ObjectSlot& Slot(int16_t slot) {
        if (slot > tme::ObjectTableCount) {
            tme::ObjectTable.Grow(slot);
            tme::ObjectTableCount = slot;
        }
        return tme::ObjectTable[slot];
    }
    static void SetRecord(int16_t slot, const tme::ObjectTableRecord& r) {
        Slot(slot);
        tme::ObjectRecordWrite(slot, r);
    }
    static tme::WindowSlot& Window(int16_t window) {
        tme::WindowSlot& w = tme::WindowTable[window];
        if (w.InUse != -1) {
            w.InUse = -1;
            w.WinNumber = window;
            tme::WindowObjectViewWrite(window, tme::ContentView{});   // the view of a window just opened
        }
        return w;
    }
    static void SetView(int16_t window, const tme::ContentView& v) {
        Window(window);
        tme::WindowObjectViewWrite(window, v);
    }
    // Gives the window a quilting path editor (a quilting design) or takes it.
    static void QuiltEditor(int16_t window, bool has) {
        tme::WindowSlot& w = Window(window);
        if (!has) w.Qeditor.reset();
        else if (!w.Qeditor) w.Qeditor = std::make_shared<tme::c_Qeditor>(window);
    }

    std::map<int16_t, tme::QuiltPathBlock> quiltPaths;   // the editors' paths
    std::vector<tme::QuiltPathBlock> quiltLoaded;
    int quiltPushes = 0;
    int quiltPops = 0;

    void Install() {
        tme::ObjectTableReset();
        tme::ObjectHost = {};
        tme::ObjectHost.QuiltSave = [this](int16_t w, tme::QuiltPathBlock& out) {
            auto it = quiltPaths.find(w);
            if (it == quiltPaths.end()) return false;
            out = it->second;
            return true;
        };
        tme::ObjectHost.QuiltLoad = [this](int16_t w, const tme::QuiltPathBlock& b) {
            quiltLoaded.push_back(b);
            QuiltEditor(w, true);
        };
        tme::ObjectHost.QuiltControls = [this](int16_t, bool push) { (push ? quiltPushes : quiltPops)++; };
    }
};

class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedCharms_ = tme::FolderCharms;
        savedEmbd_ = tme::CfgEmbdFnt;
        savedSymb_ = tme::CfgSymbFont;
        tme::FolderCharms = program_.path() + "/Charms";
        tme::CfgEmbdFnt = 0;
        tme::CfgSymbFont = "TestSymbols";
        tme::PatternReset(false);
        tme::PatRepeat = {};
        tme::PatCharm = {};
        tme::EmbRunFlag = 0;
        tme::CellSelMask.Clear();
        tme::SelMask.Clear();
        tme::SelPen = 0;
        tme::IslandMode = 0;
        tme::IslandShown = false;
        tme::FileVersion = 0;
        tme::ContentEndPos = 0;
        tme::ContentLoadFailed = false;
        tme::LogoCounter = 0;
        tme::CharmFileCounter = 0;
        tme::WindowTableReset();
        tme::ObjectView = {};
        tables_.Install();
    }
    void TearDown() override {
        tme::ObjectHost = {};
        tme::ObjectTableReset();
        tme::ObjectView = {};
        tme::ViewLayerTrace = nullptr;
        tme::WindowTableReset();
        tme::FolderCharms = savedCharms_;
        tme::CfgEmbdFnt = savedEmbd_;
        tme::CfgSymbFont = savedSymb_;
        tme::PatternReset(false);
    }

    // Puts an object into the tables: table slot id (the object in it, not
    // owned), and window w with this object as its document (when document).
    void Attach(tme::c_Object& o, int16_t window, int16_t id, bool document = true) {
        o.OwnerWindow = window;
        o.ObjectId = id;
        ObjectInTable(id, o);
        tme::ObjectTable[id].Owner = window >= 1 ? window : int16_t(-1);
        if (window >= 1) {
            tme::WindowSlot& w = TableRows::Window(window);
            if (document) w.ObjIndex = id;
        }
    }

    // The program's English texts, with the language settings the texts are
    // checked in; the fixture that calls it keeps a LangStateGuard.
    void LoadEnglish() {
        tme::FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
        tme::FolderAppData = work_.path();
        tme::CfgLanguage = "English";
        tme::CfgLngCmpl = 0;
        tme::CfgShwHKeys = 0;
        tme::LangLoad();
    }

    TestFolders folders_;
    TempDir& temp_ = folders_.temp;
    TempDir& program_ = folders_.program;
    TempDir work_;
    TableRows tables_;

private:
    std::string savedCharms_, savedSymb_;
    int16_t savedEmbd_ = 0;
};

inline tme::PalEnt SamplePen(int n) {
    tme::PalEnt p;
    p.Kind[1] = 0;
    p.MakerCode[1] = "DMC";
    p.MakerAlt[1] = "DMC-alt";
    p.MakerCode[2] = n % 2 ? "ANC" : "";
    p.MakerByte[1] = static_cast<uint8_t>(10 + n);
    p.MakerByte[4] = 4;
    p.MakerFlagA = 1;
    p.MakerFlagB = 2;
    p.MakerName[1] = "DMC";
    p.FlossNo[1] = std::to_string(300 + n);
    p.FlossName[1] = "Colour \xE9" + std::to_string(n);   // Windows-1252 e acute
    p.Colors[1] = tme::Color(static_cast<uint32_t>(0x102030 * (n + 1)) & 0xFFFFFF);
    p.Strands[1] = 2;
    p.Wish = 47;
    for (int k = 1; k <= 7; ++k) p.KindStrands[k] = static_cast<uint8_t>(k);
    p.Symbol = static_cast<int16_t>(40 + n);
    p.LHCut = 3;
    p.LHSpare = 6;
    p.SymbolFont = "Sym" + std::to_string(n);
    p.BSStyle = 5;
    p.BSExtra = 9;
    return p;
}

// A rich sample: 6 x 4 cells, 3 pens, stitches of every kind, a charm with a
// picture from the charms folder, runs, line records, markers, texts.
inline void FillSample(tme::c_Object& o) {
    o.Width = 6;
    o.Height = 4;
    o.FabricX = 14;
    o.FabricY = 18;
    o.Zoom = 2.5f;
    o.PenCount = 3;
    o.Pens.assign(4, tme::PalEnt{});
    for (int i = 0; i <= 3; ++i) o.Pens[static_cast<size_t>(i)] = SamplePen(i);
    o.PenPositions = {0, 3, 1, 2};
    o.CellRecords = {tme::CellRecord{}, tme::CellRecord{1, 1, 1, 1, 0}, tme::CellRecord{2, 0, 0, 3, 9}};
    o.CellGrid.Redim(6, 4);
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 6; ++x) o.CellGrid(x, y) = static_cast<int16_t>((x + y) % 3);
    o.BackStitches = {tme::BSRecord{}, tme::BSRecord{0, 2, 0, 2, 1, 8}, tme::BSRecord{4, 12, 8, 8, 3, 0}};
    o.BackStitchCount = 2;
    o.PointRecords = {tme::PointRecord{}, tme::PointRecord{3, 5, 2, 0}};
    o.PointCount = 1;
    o.Beads = {tme::PointRecord{}, tme::PointRecord{1, 1, 3, 1}, tme::PointRecord{7, 7, 1, 0}};
    o.BeadCount = 2;
    o.EmbStitches = {tme::PointRecord{}, tme::PointRecord{10, 20, 1, 0}, tme::PointRecord{-5, 40, 2, 1}};
    o.EmbStitchCount = 2;
    o.EmbRuns = {tme::PathPoint{}, tme::PathPoint{100, -200, 0}, tme::PathPoint{300, 400, 2}};
    o.EmbRunCount = 2;
    o.EmbRunFlag = -1;
    o.LineRecords = {tme::BSRecord{}, tme::BSRecord{2, 6, 2, 4, 16, 50}, tme::BSRecord{8, 10, 2, 4, 17, 51}};
    o.LineRecordCount = 2;
    o.Repeat.MotifWidth = 6;
    o.Repeat.MotifHeight = 4;
    o.Repeat.MotifBackStitches = 2;
    o.Repeat.MotifKnots = 1;
    o.Repeat.MotifBeads = 2;
    o.Repeat.Reserved1 = 7;
    o.Repeat.Reserved2 = {1, 2, 3, 4};
    o.Title = "A title";
    o.Author = "Ann";
    o.Copyright = "(c) 2024";
    o.Notes = "Notes\r\nline two";
    o.Keywords = "rose; leaf";
    o.Website = "example.org";
    o.Company = "Stitch & Co";
    o.CoverText = "Cover";
    o.EMail = "ann@example.org";
    o.Cover = 21;
    o.Markers[3] = tme::Marker{1, 2.5f, 4, 5, {'A', '1'}};
    o.Markers[10] = tme::Marker{2, 7.0f, 0, 1, {'B', ' '}};
    o.CharmElementCount = 2;
    o.CharmElements = {tme::CharmElement{}, tme::CharmElement{13, 1.5f, 2.5f, 3.0f, 4.0f, 2, 0x28, 0x80, 0, 0xE4, 0x10},
                       tme::CharmElement{1, -1.0f, 0.0f, 0.5f, 0.5f, 3, 0, 1, 7, 0, 0}};
    for (size_t i = 0; i < 16; ++i) o.CharmColors[i] = static_cast<int32_t>(i * 1000 - 3);
    o.CharmText = "charm text";
    o.CharmOutline = {tme::OutlinePoint{1, 2}, tme::OutlinePoint{3, 4}, tme::OutlinePoint{-5, 6}};
    o.CharmMask = 6;
    o.CharmStyle = 3;
    o.CharmName = "Rose";
    o.PicZoom = {2.0f, 0.5f, -0.25f};
    o.CharmGradient = {1, 2, 3, 4};
    o.CharmFlags = 5;
}

// The decoder's JSON of a content file; fails the test when it cannot decode.
inline QJsonObject Decode(const std::string& path, const std::vector<std::string>& extra = {}) {
    std::string out;
    std::vector<std::string> args{"decode", path};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_TRUE(RunPython("kxpat_decode.py", args, &out)) << out;
    return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

inline std::string Latin1(const QJsonValue& v) { return v.toString().toLatin1().toStdString(); }

} // namespace tmtest
