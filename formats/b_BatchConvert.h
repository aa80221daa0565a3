#pragma once
// The batch conversion: every file of one foreign pattern type in a folder
// (and optionally its direct sub folders) is read by its reader and saved in
// the own pattern format. The logic lives here; the dialog UI_Batch only
// shows it.
//
// Each file is read into a fresh live pattern, saved beside the target under
// a temporary name and renamed over the target only when the whole save
// worked. A target that exists already is replaced only when the
// BatchAskOverwrite link agrees; without the link nothing that exists is
// replaced, and the file's line says so. The live pattern the conversion
// found is put back afterwards.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tme {

// One source type: the list label, the file extension (lower case, without
// the point) and its reader (empty: the reader of the type is not built yet;
// its files are reported as not readable).
struct BatchSourceType {
    std::string Label;
    std::string Extension;
    std::function<int16_t()> Reader;
};

// The source types in the dialog's order (index 5, PCStitch, first shown).
const std::vector<BatchSourceType>& BatchSourceTypes();
constexpr int16_t kBatchDefaultType = 5;
inline const std::string kBatchTargetLabel = " Threadmoor (.kxpat)";

// One file of the list: the sub folder it lies in (empty: the source folder
// itself) and its name; after a conversion its result text.
struct BatchLine {
    std::string SubFolder;
    std::string Name;
    std::string Result;
    bool Converted = false;
};

// The files of the source type in folder, then (with subFolders) in each of
// its direct sub folders, by name within each folder; a folder that does
// not exist gives none. The extension is compared without regard to case.
std::vector<BatchLine> BatchList(const std::string& folder, int16_t type, bool subFolders);

// Asks whether an existing target may be replaced; unset: it is kept.
inline std::function<bool(const std::string& target)> BatchAskOverwrite;
// Polled after each file: true stops the run (Esc in the dialog).
inline std::function<bool()> BatchCancelRequested;
// Called after each file with its line index, so that the dialog can show
// the result (a repaint: skipped when unset).
inline std::function<void(size_t line)> BatchLineDone;

struct BatchSummary {
    int32_t Converted = 0;
    int32_t Lines = 0;
    double SourceTotal = 0;
    double TargetTotal = 0;
    bool Stopped = false;
    std::string Text;   // the summary line
};

// The target of a source file: beside it with the extension ".kxpat" when
// toOriginal, else in targetFolder (files of sub folders too).
std::string BatchTargetPath(const std::string& sourcePath, const std::string& targetFolder, bool toOriginal);

// The change of size in percent, one decimal, "+" above 0 ("0.0" when the
// source size is 0).
std::string BatchChangeText(double sourceSize, double targetSize);

// Converts every line (results written into the lines) and answers the
// summary. An unknown type converts nothing.
BatchSummary BatchConvert(const std::string& sourceFolder, const std::string& targetFolder, int16_t type,
                          bool toOriginal, std::vector<BatchLine>& lines);

} // namespace tme
