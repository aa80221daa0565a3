#pragma once
// Shared pieces of the benchmarks.
#include <cstdlib>
#include <random>
#include <vector>
#include <string>

#include <QApplication>
#include <QDir>

#include "core/b_ProgramState.h"
#include "pattern/b_PatternDefinition.h"

namespace tmbench {

// The large live pattern of the file benchmarks: 1000 x 1000 cells in
// stretches of 1 to 12 of one record out of 1200 over 400 pens, a fifth of
// the stretches empty.
inline void LargeLivePattern() {
    using namespace tme;
    std::mt19937 rng(11);
    PatternReset(false);
    PatWidth = 1000;
    PatHeight = 1000;
    PatternReset(true);
    PatTitle = "Large";
    PenCount = 400;
    for (int i = 0; i <= 400; ++i) {
        PalEnt& p = Pens[size_t(i)];
        p.MakerCode[1] = "DMC";
        p.MakerName[1] = "DMC";
        p.FlossNo[1] = std::to_string(100 + i);
        p.FlossName[1] = "Colour " + std::to_string(i);
        p.Colors[0] = p.Colors[1] = Color(rng() & 0xFFFFFF);
        p.Strands[1] = 2;
        p.Wish = 47;
    }
    std::vector<CellRecord> records{CellRecord{}};
    for (int i = 1; i <= 1200; ++i) {
        const int16_t a = int16_t(1 + rng() % 400), b = int16_t(1 + rng() % 400);
        records.push_back(i <= 400 ? CellRecord{int16_t(i), int16_t(i), int16_t(i), int16_t(i), 0}
                                   : CellRecord{a, b, a, b, uint8_t(rng() % 16)});
    }
    CellRecords = std::move(records);
    int16_t value = 0;
    int left = 0;
    for (int y = 1; y <= 1000; ++y)
        for (int x = 1; x <= 1000; ++x) {
            if (left == 0) {
                value = int16_t(rng() % 5 == 0 ? 0 : 1 + rng() % 1200);
                left = 1 + int(rng() % 12);
            }
            CellGrid(x, y) = value;
            --left;
        }
}

// The application object for benchmarks that draw text or show dialogs:
// a widget application on the offscreen platform, made once and kept to the
// end of the process (never destroyed after the toolkit's own statics).
inline void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "tm_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// The program's temporary folder set to QDir::tempPath()/name (made when
// missing) while it lives, then put back.
class BenchTempFolder {
public:
    explicit BenchTempFolder(const std::string& name) {
        const QString dir = QDir::tempPath() + "/" + QString::fromStdString(name);
        QDir().mkpath(dir);
        tme::FolderTemp = dir.toStdString();
    }
    ~BenchTempFolder() { tme::FolderTemp = saved_; }
    BenchTempFolder(const BenchTempFolder&) = delete;
    BenchTempFolder& operator=(const BenchTempFolder&) = delete;

private:
    std::string saved_ = tme::FolderTemp;
};

// The child process of the first-open benchmark: opens the pattern file at
// path twice in this fresh process and prints the two times (milliseconds);
// the exit code is 0 when both opens succeeded.
int FirstOpenChild(const char* path);

} // namespace tmbench
