#include "formats/b_BatchConvert.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/b_Text.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_DigiStitchReader.h"
#include "formats/b_ILSoftReader.h"
#include "formats/b_KrzReader.h"
#include "formats/b_OwnFileTest.h"
#include "formats/b_StitchCraft.h"
#include "formats/b_StitchTextReader.h"
#include "pattern/b_Compress.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Ansi.h"

namespace tme {

namespace {

namespace fs = std::filesystem;

std::string BatchLower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

fs::path BatchPath(const std::string& p) { return SysFsPath(p); }

// The names of the regular files (or, with folders, the sub folders) of a
// folder, sorted; none when it cannot be listed.
std::vector<std::string> BatchNames(const std::string& folder, bool folders, const std::string& extension) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(BatchPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        const bool isFolder = it->is_directory(kindError);
        const bool isFile = it->is_regular_file(kindError);
        const std::string name = PathFromSys(it->path().filename());
        if (folders ? isFolder : isFile && BatchLower(PathFromSys(it->path().extension())) == "." + extension)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

double BatchFileSize(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(BatchPath(path), ec);
    return ec ? 0.0 : static_cast<double>(size);
}

// Saves the live pattern in the own format at target: written beside it
// under a temporary name, compressed (kept plain when the archiver is
// missing) and renamed over it. Empty on success, else the reason.
std::string BatchSave(const std::string& target) {
    const std::string temp = target + ".part";
    std::error_code ec;
    try {
        ObjectCreateInfo info;
        info.Empty = false;
        c_Object object(info);
        object.ClassContentSave(temp, 0, 0);
    } catch (const std::exception&) {
        fs::remove(BatchPath(temp), ec);
        return LangText(0x21F2, FilePart(1, target));
    }
    PatternCompressSave(temp);
    fs::rename(BatchPath(temp), BatchPath(target), ec);
    if (ec) {
        fs::remove(BatchPath(temp), ec);
        return LangText(0x21F2, FilePart(1, target));
    }
    return {};
}

} // namespace

const std::vector<BatchSourceType>& BatchSourceTypes() {
    // The readers of the pattern-maker, PCStitch and WinStitch files belong
    // to a later part of the program: their types are listed, and their files
    // are reported as not readable yet.
    static const std::vector<BatchSourceType> types = {
        {" DigiStitch (.ptn)", "ptn", DigiStitchRead},
        {" Vellorin (.jgg)", "jgg", ILSoftRead},
        {" Kreuz (.krz)", "krz", KreuzRead},
        {" Pattern Maker (.pat)", "pat", {}},
        {" Pattern Maker (.xsd)", "xsd", {}},
        {" PCStitch (.pat)", "pat", {}},
        {" Stitch (.spf)", "spf", StitchRead},
        {" Stitch R-XP (.pt7)", "pt7", ILSoftRead},
        {" StitchCraft (.scc)", "scc", StitchCraftRead},
        {" WinStitch (.chart)", "chart", {}},
        {" X-Stitch DG (.pt5)", "pt5", ILSoftRead},
        {" X-Stitch DG (.pt6)", "pt6", ILSoftRead},
    };
    return types;
}

std::vector<BatchLine> BatchList(const std::string& folder, int16_t type, bool subFolders) {
    std::vector<BatchLine> lines;
    const auto& types = BatchSourceTypes();
    if (type < 0 || static_cast<size_t>(type) >= types.size()) return lines;
    const std::string& ext = types[static_cast<size_t>(type)].Extension;
    std::vector<std::string> folders{""};
    if (subFolders)
        for (const std::string& sub : BatchNames(folder, true, ext)) folders.push_back(sub);
    for (const std::string& sub : folders) {
        const std::string dir = sub.empty() ? folder : AddBackslash(folder) + sub;
        for (const std::string& name : BatchNames(dir, false, ext)) lines.push_back(BatchLine{sub, name, "", false});
    }
    return lines;
}

std::string BatchTargetPath(const std::string& sourcePath, const std::string& targetFolder, bool toOriginal) {
    if (toOriginal) return FilePart(4, sourcePath) + ".kxpat";
    return AddBackslash(targetFolder) + FilePart(5, sourcePath) + ".kxpat";
}

std::string BatchChangeText(double sourceSize, double targetSize) {
    const double change = sourceSize > 0 ? (targetSize - sourceSize) * 100.0 / sourceSize : 0.0;
    return (change > 0 ? "+" : "") + FormatDecimal(change, 1, true);
}

BatchSummary BatchConvert(const std::string& sourceFolder, const std::string& targetFolder, int16_t type,
                          bool toOriginal, std::vector<BatchLine>& lines) {
    BatchSummary summary;
    summary.Lines = static_cast<int32_t>(lines.size());
    const auto& types = BatchSourceTypes();
    if (type < 0 || static_cast<size_t>(type) >= types.size()) return summary;
    const BatchSourceType& source = types[static_cast<size_t>(type)];
    const EmbLiveSnapshot before = EmbLiveSnapshot::Take();
    const std::string importBefore = ImportFileName;

    for (size_t i = 0; i < lines.size(); ++i) {
        BatchLine& line = lines[i];
        const std::string dir = line.SubFolder.empty() ? sourceFolder : AddBackslash(sourceFolder) + line.SubFolder;
        const std::string path = AddBackslash(dir) + line.Name;
        const std::string target = BatchTargetPath(path, targetFolder, toOriginal);
        line.Converted = false;
        if (!source.Reader) {
            line.Result = LangText(0x53A5);
        } else {
            ImportFileName = path;
            PatternReset(false);
            ImportFileName = path;
            if (source.Reader() != kReaderTrue) {
                line.Result = LangText(0x53A3);
            } else if (FileExists(target) && !(BatchAskOverwrite && BatchAskOverwrite(target))) {
                line.Result = LangText(0x53A4, FilePart(1, target));
            } else {
                const std::string failed = BatchSave(target);
                if (!failed.empty()) {
                    line.Result = failed;
                } else {
                    const double from = BatchFileSize(path), to = BatchFileSize(target);
                    summary.SourceTotal += from;
                    summary.TargetTotal += to;
                    ++summary.Converted;
                    line.Converted = true;
                    line.Result = LangText(0x53A1, NumberWithSeparators(static_cast<int64_t>(to), ","),
                                           BatchChangeText(from, to));
                }
            }
        }
        if (BatchLineDone) BatchLineDone(i);
        if (BatchCancelRequested && BatchCancelRequested()) {
            summary.Stopped = true;
            break;
        }
    }
    before.Restore();
    ImportFileName = importBefore;
    summary.Text = LangText(0x53A0, std::to_string(summary.Converted), std::to_string(summary.Lines),
                            NumberWithSeparators(static_cast<int64_t>(summary.TargetTotal), ","),
                            BatchChangeText(summary.SourceTotal, summary.TargetTotal));
    return summary;
}

} // namespace tme
