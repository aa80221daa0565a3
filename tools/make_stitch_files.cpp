// Makes the specialty stitches the program ships (resources/Stitches): small
// patterns of one pen drawn here cell by cell and written by the program's
// own pattern writer. The specialty panel shows them in the current pen.
//
//   Diamond.kxpat   a 5 x 5 diamond of full crosses
//   Star.kxpat      a 5 x 5 star of full crosses
//   Border.kxpat    a 6 x 2 band of alternating crosses
//
// Usage: tm_make_stitch_files FOLDER (tools/make_stitch_files.sh
// builds and runs it).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"

using namespace tme;

namespace {

// rows: one text a row, "x" a full cross of the pen, anything else empty.
bool StitchWrite(const std::string& folder, const char* name, const std::vector<std::string>& rows) {
    PatternReset(false);
    PatWidth = static_cast<int16_t>(rows.front().size());
    PatHeight = static_cast<int16_t>(rows.size());
    PatternReset(true);
    PatTitle = name;
    PatAuthor = "Threadmoor editor";
    PenCount = 1;
    PalEnt& p = Pens[1];
    p.MakerCode[1] = "DMC";
    p.MakerName[1] = "DMC";
    p.FlossNo[1] = "310";
    p.FlossName[1] = "Black";
    for (int k = 0; k <= 4; ++k) p.Colors[k] = Color(0x000000);
    p.Strands[1] = 2;
    p.Wish = 47;
    p.Symbol = 65;
    CellRecords = {CellRecord{}, CellRecord{1, 1, 1, 1, 0}};
    for (int32_t y = 1; y <= PatHeight; ++y)
        for (int32_t x = 1; x <= PatWidth; ++x)
            CellGrid(x, y) = rows[static_cast<size_t>(y - 1)][static_cast<size_t>(x - 1)] == 'x' ? 1 : 0;
    const int16_t s = ObjectCreate(0, "Stitch", -1, 0, 0, 0, 0, 0, 0);
    bool ok = false;
    try {
        ObjectTable[static_cast<size_t>(s)].Obj->ClassContentSave(folder + "/" + name + ".kxpat", 0, 0);
        ok = true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
    }
    ObjectTableReset();
    PatternReset(false);
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string folder = argv[1];
    TwipsPerPixelX = TwipsPerPixelY = 15.0f;
    ConfigDefaults();
    WindowTableReset();
    ObjectTableReset();
    bool ok = StitchWrite(folder, "Diamond", {"..x..", ".xxx.", "xxxxx", ".xxx.", "..x.."});
    ok = StitchWrite(folder, "Star", {"x.x.x", ".xxx.", "xxxxx", ".xxx.", "x.x.x"}) && ok;
    ok = StitchWrite(folder, "Border", {"x.x.x.", ".x.x.x"}) && ok;
    return ok ? 0 : 1;
}
