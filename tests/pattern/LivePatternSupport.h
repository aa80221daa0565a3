#pragma once
// Shared pieces of the live-pattern tests: a byte builder, palette-list
// files, and a fixture that gives each test a fresh live pattern, its own
// folders and the settings it touches back afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/c_Config.h"
#include "core/c_Floss.h"
#include "core/b_ProgramState.h"
#include "pattern/b_PaletteMatch.h"
#include "pattern/b_PatternDefinition.h"

namespace tmtest {

struct PlxEntry {
    std::string number;
    std::string name;
    int64_t colour;  // 0xBBGGRR, -1 for none
};

// A palette list: 3 bytes, title, two texts, count, entries, optional trailer
// (one byte, the list kind, the pattern-kind bits).
inline std::string PlxBytes(const std::string& title, const std::vector<PlxEntry>& entries, int trailerKind = -1) {
    Out o;
    o.raw(std::string(3, '\0')).s8(title).s16("notes").s16("");
    o.i16(int(entries.size()));
    for (const auto& e : entries) o.packedText(e.number).s8(e.name).i32(e.colour);
    if (trailerKind >= 0) o.u8(0).i16(trailerKind).i16(1);
    return o.b;
}

class LivePatternTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {tme::FolderPalettes, tme::FolderUserPalettes, tme::FolderFabrics, tme::FolderAppData};
        savedSymbFont_ = tme::CfgSymbFont;
        savedPalDeflt_ = tme::CfgPalDeflt;
        savedListSep_ = tme::ListSep;
        tme::FolderPalettes = programDir_.path();
        tme::FolderUserPalettes = userDir_.path();
        tme::FolderFabrics = fabricDir_.path();
        tme::FolderAppData = appDir_.path();
        tme::CfgSymbFont = "TestSymbols";
        tme::PatternReset(false);
        tme::BeadMatchList = tme::PaletteMatchList{};
        tme::DefaultMatchList = tme::PaletteMatchList{};
        tme::NearFlossTable = tme::NearFlossTableRecord{};
        tme::ColorNameTable.clear();
    }
    void TearDown() override {
        tme::FolderPalettes = saved_[0];
        tme::FolderUserPalettes = saved_[1];
        tme::FolderFabrics = saved_[2];
        tme::FolderAppData = saved_[3];
        tme::CfgSymbFont = savedSymbFont_;
        tme::CfgPalDeflt = savedPalDeflt_;
        tme::ListSep = savedListSep_;
        tme::PatternReset(false);
    }

    void WriteProgramList(const std::string& code, const std::string& bytes) {
        WriteFile(programDir_.file(code + ".plx"), bytes);
    }
    void WriteUserList(const std::string& code, const std::string& bytes) {
        WriteFile(userDir_.file(code + ".plx"), bytes);
    }
    void WriteFabricList(const std::string& code, const std::string& bytes) {
        WriteFile(fabricDir_.file(code + ".plx"), bytes);
    }

    TempDir programDir_, userDir_, fabricDir_, appDir_;

private:
    std::vector<std::string> saved_;
    std::string savedSymbFont_, savedPalDeflt_, savedListSep_;
};

// A one-thread pen.
inline tme::PalEnt ThreadPen(const std::string& maker, const std::string& number, uint32_t colour,
                             uint8_t strands = 2) {
    tme::PalEnt p;
    p.MakerCode[1] = maker;
    p.FlossNo[1] = number;
    p.Colors[1] = tme::Color(colour);
    p.Strands[1] = strands;
    p.Wish = 47;
    return p;
}

} // namespace tmtest
