// Makes the stitched fonts the program ships (resources/Fonts), drawn from
// freely licensed fonts of Debian packages by the program's own font creation
// builder and written by its own pattern writer:
//
//   Sans.kxpat         DejaVu Sans, 10 points, plain stitches
//   Serif bold.kxpat   DejaVu Serif Bold, 12 points, plain stitches
//   Mono.kxpat         Liberation Mono, 10 points, plain stitches
//
// Usage: tm_make_stitched_fonts FOLDER (tools/make_stitched_fonts.sh builds
// and runs it). A font that the machine lacks is left out with a message.
#include <cstdio>
#include <string>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "dialogs/b_FontCreate.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_StitchedFonts.h"
#include "pattern/c_Object.h"

using namespace tme;

namespace {

bool FontWrite(const std::string& folder, const char* file, const char* family, float size, int16_t bits) {
    const QFont probe = FontForCreation(family, size, bits);
    if (QFontInfo(probe).family() != QString::fromLatin1(family)) {
        std::fprintf(stderr, "%s is not installed: %s left out\n", family, file);
        return false;
    }
    const FontBuildCell cell = FontPatternBuild(family, size, bits, 1);
    if (cell.Width <= 0) return false;
    PatTitle = std::string(family) + " " + std::to_string(static_cast<int>(size));
    PatAuthor = "Threadmoor editor";
    PatCopyright = std::string("Drawn from ") + family + " (see SOURCES.txt)";
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    WindowSlot& w = WindowTable[slot];
    w.Tool = 1;
    w.CurPen = 1;
    w.FontWidth = static_cast<uint8_t>(cell.Width);
    w.FontHeight = static_cast<uint8_t>(cell.Height);
    w.FontBelow = 0;
    const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    w.ObjIndex = doc;
    bool ok = false;
    if (auto o = ObjectOfWindow(slot)) {
        try {
            o->ClassContentSave(folder + "/" + file, 0, 3);
            ok = true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", file, e.what());
        }
    }
    ObjectTableReset();
    WindowTableReset();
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
    FontCharsInit();
    bool ok = FontWrite(folder, "Sans.kxpat", "DejaVu Sans", 10, 0);
    ok = FontWrite(folder, "Serif bold.kxpat", "DejaVu Serif", 12, 1) && ok;
    ok = FontWrite(folder, "Mono.kxpat", "Liberation Mono", 10, 0) && ok;
    return ok ? 0 : 1;
}
