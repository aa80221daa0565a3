#pragma once
// Small services of the core: emptying a working folder, durations as
// language text, the list of printers, and three-dimensional borders.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Gdi.h"

namespace tme {

class DrawSurface;

// One printer of PrinterList: its name and the position (from 0) of the
// printer of that name in the toolkit's printer collection, 0 when none.
struct PrinterEntry {
    std::string Name;
    int16_t Index = 0;
};

// The printers found by PrinterPortsList; entries 1..size-1 (entry 0 unused).
inline std::vector<PrinterEntry> PrinterList(1);

// Deletes the files of the folder (not its subfolders). Bit 0 of the flags
// first empties and removes every subfolder whose name ends in "_files";
// bit 1 removes the folder itself afterwards when it is empty. A missing
// folder, or a folder that is a symbolic link, is left alone; every other
// error is skipped. Symbolic links inside are removed, never followed.
void FolderEmpty(const std::string& folder, int16_t flags);

// Seconds as years, months, days, hours, minutes and seconds in the interface
// language (texts 0F81..0F86, one per amount that is not 0, blank-separated);
// empty for 0 or less.
std::string DurationText(int32_t seconds);

// Fills PrinterList with the installed printers (with portsOnly, only those
// on a port "COM?:", "LPT?:" or "USB???"). True when at least one was listed.
bool PrinterPortsList(int16_t portsOnly);
// The same from a given spooler list (name, port) and printer collection.
bool PrinterPortsSelect(const std::vector<std::pair<std::string, std::string>>& spooler,
                        const std::vector<std::string>& collection, int16_t portsOnly);
// True for a port name whose upper-case form is "COM?:", "LPT?:" or "USB???".
bool PrinterPortMatches(const std::string& port);

// A two-pixel 3-D border around the rectangle (pixels) on the control, or on
// the form when there is no control: style 1 raised, 2 etched, 3 sunken, in
// the system's 3-D colours. The surface's fore colour and draw width are kept.
// Another style is an invalid-argument error.
void Border3DDraw(DrawSurface* control, DrawSurface& form, const RECT& rect, int16_t style);

} // namespace tme
