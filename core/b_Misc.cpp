// Folder clean-up, durations, printer lists and 3-D borders.
#include "core/b_Misc.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include <QFile>
#include <QPrinterInfo>

#include "core/c_Lang.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"

namespace tme {

namespace fs = std::filesystem;

namespace {

fs::path NativePath(const std::string& ansi) { return SysFsPath(ansi); }

bool EndsWithFiles(const std::string& name) {
    static const std::string suffix = "_files";
    if (name.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - suffix.size() + i])) != suffix[i])
            return false;
    return true;
}

// Removes every entry of the folder that is not a folder (symbolic links
// included, never followed).
void DeleteFilesIn(const fs::path& dir) {
    std::error_code ec;
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        const fs::file_status st = it->symlink_status(sec);
        if (sec || st.type() == fs::file_type::directory) continue;
        doomed.push_back(it->path());
    }
    for (const fs::path& p : doomed) {
        std::error_code rec;
        fs::remove(p, rec);
    }
}

} // namespace

void FolderEmpty(const std::string& folder, int16_t flags) {
    if (folder.empty()) return;
    const fs::path dir = NativePath(folder);
    std::error_code ec;
    if (fs::symlink_status(dir, ec).type() != fs::file_type::directory) return;
    if (flags & 1) {
        std::vector<fs::path> subfolders;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code sec;
            if (it->symlink_status(sec).type() == fs::file_type::directory &&
                EndsWithFiles(it->path().filename().string()))
                subfolders.push_back(it->path());
        }
        for (const fs::path& sub : subfolders) {
            DeleteFilesIn(sub);
            std::error_code rec;
            fs::remove(sub, rec);  // only when nothing is left in it
        }
    }
    DeleteFilesIn(dir);
    if (flags & 2) {
        std::error_code rec;
        fs::remove(dir, rec);
    }
}

std::string DurationText(int32_t seconds) {
    if (seconds <= 0) return {};
    static const int16_t kIds[6] = {TextId(0x0F81), TextId(0x0F82), TextId(0x0F83),
                                    TextId(0x0F84), TextId(0x0F85), TextId(0x0F86)};
    int64_t s = seconds;
    int64_t amounts[6];
    amounts[0] = s / 31557600;  // 365.25 days
    s -= amounts[0] * 31557600;
    amounts[1] = s / 2629800;   // 30.4375 days
    s -= amounts[1] * 2629800;
    amounts[2] = s / 86400;
    s -= amounts[2] * 86400;
    amounts[3] = s / 3600;
    s -= amounts[3] * 3600;
    amounts[4] = s / 60;
    s -= amounts[4] * 60;
    amounts[5] = s;
    std::string text;
    for (int i = 0; i < 6; ++i) {
        if (amounts[i] == 0) continue;
        if (!text.empty()) text += ' ';
        text += LangText(kIds[i], std::to_string(amounts[i]));
    }
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

bool PrinterPortMatches(const std::string& port) {
    std::string up;
    for (char c : port) up.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (up.size() == 5 && (up.compare(0, 3, "COM") == 0 || up.compare(0, 3, "LPT") == 0) && up[4] == ':')
        return true;
    return up.size() == 6 && up.compare(0, 3, "USB") == 0;
}

bool PrinterPortsSelect(const std::vector<std::pair<std::string, std::string>>& spooler,
                        const std::vector<std::string>& collection, int16_t portsOnly) {
    PrinterList.assign(1, PrinterEntry{});
    for (const auto& [name, port] : spooler)
        if (portsOnly == 0 || PrinterPortMatches(port)) PrinterList.push_back(PrinterEntry{name, 0});
    if (PrinterList.size() <= 1) return false;
    for (size_t i = 1; i < PrinterList.size(); ++i) {
        for (size_t k = 0; k < collection.size() && k <= 32767; ++k)
            if (collection[k] == PrinterList[i].Name) {
                PrinterList[i].Index = static_cast<int16_t>(k);
                break;
            }
    }
    return true;
}

bool PrinterPortsList(int16_t portsOnly) {
    // The print system names its printers but not the port a printer is on,
    // so no printer passes the ports-only selection.
    std::vector<std::pair<std::string, std::string>> spooler;
    std::vector<std::string> collection;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        spooler.emplace_back(QStringToAnsi(info.printerName()), std::string());
        collection.push_back(QStringToAnsi(info.printerName()));
    }
    return PrinterPortsSelect(spooler, collection, portsOnly);
}

void Border3DDraw(DrawSurface* control, DrawSurface& form, const RECT& rect, int16_t style) {
    if (style < 1 || style > 3) RaiseError(ErrInvalidArgument, "invalid border style");
    DrawSurface& s = control != nullptr ? *control : form;
    const Color keptFore = s.ForeColor();
    const int16_t keptWidth = s.DrawWidth();
    s.SetDrawWidth(1);
    // System colour of each pass by style: 3-D light 22, button shadow 16,
    // 3-D dark shadow 21, button highlight 20.
    static const int kPass[4][3] = {{COLOR_3DLIGHT, COLOR_BTNSHADOW, COLOR_BTNSHADOW},
                                    {COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT},
                                    {COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW},
                                    {COLOR_BTNSHADOW, COLOR_BTNSHADOW, COLOR_3DLIGHT}};
    const auto pass = [&](int k) {
        s.SetForeColor(Color(0x80000000u | static_cast<uint32_t>(kPass[k][style - 1])));
    };
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    pass(0);
    Dc& dc = s.hDC();
    MoveToEx(dc, r, t);
    LineTo(dc, l, t);
    LineTo(dc, l, b);
    pass(1);
    LineTo(s.hDC(), r, b);
    LineTo(s.hDC(), r, t);
    pass(2);
    MoveToEx(s.hDC(), r - 1, t + 1);
    LineTo(s.hDC(), l + 1, t + 1);
    LineTo(s.hDC(), l + 1, b - 1);
    pass(3);
    LineTo(s.hDC(), r - 1, b - 1);
    LineTo(s.hDC(), r - 1, t + 1);
    s.SetForeColor(keptFore);
    s.SetDrawWidth(keptWidth);
}

} // namespace tme
