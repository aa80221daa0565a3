#pragma once
// What the thread usage and stock dialogs share: exporting a list as a
// comma-, semicolon- or tab-separated file, and the decimal text of a
// quantity.
#include <cstdint>
#include <string>

class QWidget;

namespace tme {

// The file and separator of a chosen export filter (1 ".csv" with ",",
// 2 ".csv" with ";", 3 ".txt" with a tab); the extension is always appended
// to the name as chosen.
struct ExportTarget {
    std::string Path;
    std::string Separator;
};
ExportTarget ExportTargetFor(const std::string& chosen, int32_t filterIndex);

// Asks for the export file (filters of family 4, starting in the documents
// folder, with the proposed name); an empty path when cancelled.
ExportTarget ExportTargetAsk(QWidget* owner, const std::string& proposedName);

// Writes the text as 8-bit bytes, replacing a file of that name safely.
// False (with the reason in *error) when it could not be written.
bool ExportTextWrite(const std::string& path, const std::string& text, std::string* error);

// A quantity as the basic Str gives it: a blank before a value that is not
// negative, no zero before the point of a value between -1 and 1, up to
// seven significant digits ("3", " .5" -> " .5").
std::string QuantityText(float value);

} // namespace tme
