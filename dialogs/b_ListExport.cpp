/*
 * Chooses the file and delimiter of a list export, writes the text and formats its numbers.
 * ExportTargetAsk reads the dialog's outcome from the shared FileCount, FileList and
 * FilterIndexChosen, so no other file dialog may run in between; a cancelled dialog gives an empty
 * target.
 */
#include "dialogs/b_ListExport.h"

#include <cmath>
#include <cstdio>

#include "core/c_FileDialogs.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "pattern/b_HandlerWindows.h"
#include "platform/SafeFile.h"

namespace tme {

ExportTarget ExportTargetFor(const std::string& chosen, int32_t filterIndex) {
    switch (filterIndex) {
    case 2: return {chosen + ".csv", ";"};
    case 3: return {chosen + ".txt", ""};
    default: return {chosen + ".csv", ","};
    }
}

ExportTarget ExportTargetAsk(QWidget* owner, const std::string& proposedName) {
    BusyCounterAdd(true);
    int32_t factor = 4;
    FileSaveDialogList(owner, SystemFolder(5), FileFilter(4, false, 0), 1, factor, proposedName,
                       LangText(0x19F0));
    BusyCounterAdd(false);
    if (FileCount < 1) return {};
    return ExportTargetFor(FileList[1], FilterIndexChosen);
}

bool ExportTextWrite(const std::string& path, const std::string& text, std::string* error) {
    const int32_t err = ReplaceFileContents(path, text);
    if (err != 0 && error) *error = LangText(0x1906, path);
    return err == 0;
}

// Keeps seven significant digits, puts a blank where a minus would stand and drops the zero before
// the point: 0.5 gives " .5", -0.25 gives "-.25". Exponent forms keep their digits.
std::string QuantityText(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
    std::string s = buf;
    if (s.find('e') != std::string::npos) return (value >= 0 ? " " : "") + s;
    bool negative = false;
    if (!s.empty() && s[0] == '-') {
        negative = true;
        s.erase(0, 1);
    }
    if (s.size() > 1 && s[0] == '0' && s[1] == '.') s.erase(0, 1);
    return (negative ? "-" : " ") + s;
}

} // namespace tme
