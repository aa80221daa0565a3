/*
 * Adds symbol fonts to Qt's font database for the running program, and finds and writes the font
 * files that go into pattern files. SymbolFontsAdded and EmbeddedFontsAdded keep the database ids,
 * without which a font could not be removed again. FontAddTemporary registers a font, stores a
 * copy in FolderEmbeded and notes it in the list file; FontsSymbolInstall with 0 works back
 * through both the maps and that list. For writing, FontsToEmbedList must run before
 * FontsEmbedWrite, because it fills the shared FontsToEmbed with names and with the paths
 * FontFilePath finds.
 */
#include "core/b_HandlerFonts.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <QByteArray>
#include <QFile>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include "core/c_Files.h"
#include "core/c_Paths.h"
#include "core/c_Registry.h"
#include "core/b_ProgramState.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"
#include "platform/Process.h"

namespace tme {

namespace {

// A name read from a file that may serve as a file name inside one folder:
// not empty, not "." or "..", no folder separator, no control character.
bool PlainFileName(const std::string& name) {
    // Accepted names are joined to FolderEmbeded and then written or deleted, so "." and "..",
    // which mean the folder itself and its parent, must not pass.
    if (name.empty() || name == "." || name == "..") return false;
    // The bytes are read as unsigned because accented ANSI letters could otherwise be negative and
    // fail the test for control characters.
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7F) return false;
    return true;
}

bool IsSymLink(const std::string& path) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(AnsiPath(path));
    // lstat looks at the link itself, so a link whose target is gone still counts; a path that
    // does not exist gives false.
    return ::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string FontsInUsePath() { return AddBackslash(FolderEmbeded) + kFontsInUseName; }

bool FamilyKnown(const std::string& name) {
    return QFontDatabase::families().contains(AnsiToQString(name), Qt::CaseSensitive);
}

// The value of a settings-store font entry, or empty.
std::string FontRegistryValue(const std::string& name) {
    for (const char* os : {"Windows", "Windows NT"}) {
        const std::string key = std::string("Software\\microsoft\\") + os + "\\CurrentVersion\\Fonts";
        SettingValue value;
        SettingGet("HKLM", key, name + " (TrueType)", "S", SettingValue(std::string()), value);
        const std::string text = value.Text();
        if (!text.empty()) return text;
    }
    return {};
}

// The file of the installed font of exactly that family: upright, nearest the
// regular weight and width, in TrueType or OpenType form.
std::string FontConfigFile(const std::string& family) {
    const std::string lister = FindProgram("fc-list");
    if (lister.empty() || family.empty()) return {};
    std::string out;
    // The format prints one line per family name of a font, so a font with several names can be
    // found under each. Six fields are separated by tabs.
    const ProcessResult r = ProcessRun(
        lister, {"--format", "%{[]family{%{family}\t%{fontformat}\t%{slant}\t%{weight}\t%{width}\t%{file}\n}}"}, {},
        20000, &out);
    if (!r.ok()) return {};

    std::string best;
    double bestScore = 0;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        start = end + 1;
        std::vector<std::string> f;
        size_t s = 0;
        for (;;) {
            const size_t tab = line.find('\t', s);
            f.push_back(line.substr(s, tab == std::string::npos ? std::string::npos : tab - s));
            if (tab == std::string::npos) break;
            s = tab + 1;
        }
        // Empty fields are kept by the split, so a missing value does not shift the ones after it;
        // a line with another number of fields is dropped.
        if (f.size() != 6 || f[0] != family || f[5].empty()) continue;
        if (f[1] != "TrueType" && f[1] != "CFF") continue;
        const double slant = std::atof(f[2].c_str());
        // A variable font reports a range in brackets instead of one number. That, like a missing
        // value, counts as regular weight (80) and, below, normal width (100).
        const double weight = f[3].empty() || f[3][0] == '[' ? 80 : std::atof(f[3].c_str());
        const double width = f[4].empty() || f[4][0] == '[' ? 100 : std::atof(f[4].c_str());
        // The lowest score wins. An upright bold of weight 200 and width 100 scores 120, an italic
        // of regular weight 10000, so slant outweighs ordinary differences in weight and width.
        const double score = (slant != 0 ? 10000 : 0) + std::abs(weight - 80) + std::abs(width - 100);
        // Equal scores go to the path that sorts first, which makes the choice independent of the
        // order of the listing.
        if (best.empty() || score < bestScore || (score == bestScore && f[5] < best)) {
            best = f[5];
            bestScore = score;
        }
    }
    return best;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

void FontsSymbolInstall(int16_t install) {
    if (install != 0) {
        for (const std::string& file : SymbolFontFiles) {
            const std::string path = AddBackslash(FolderTables) + file;
            // The map check makes a repeated install harmless.
            if (FolderTables.empty() || SymbolFontsAdded.count(path) || !FileExists(path)) continue;
            const int id = QFontDatabase::addApplicationFont(AnsiPath(path));
            // A file the database refuses is not recorded, so the next install tries it again.
            if (id >= 0) SymbolFontsAdded[path] = id;
        }
        return;
    }

    // The fonts are released before their files are deleted below. This part runs even when
    // FolderEmbeded is empty.
    for (const auto& [path, id] : SymbolFontsAdded) QFontDatabase::removeApplicationFont(id);
    SymbolFontsAdded.clear();
    for (const auto& [name, id] : EmbeddedFontsAdded) QFontDatabase::removeApplicationFont(id);
    EmbeddedFontsAdded.clear();

    if (FolderEmbeded.empty()) return;
    const std::string list = FontsInUsePath();
    if (!FileExists(list)) {
        // A list that FileExists does not find may still be a symbolic link; the link itself is
        // removed.
        if (IsSymLink(list)) QFile::remove(AnsiPath(list));
        return;
    }
    const std::string text = FileReadAll(list);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        start = end + 1;
        while (!item.empty() && item.back() == '\r') item.pop_back();
        // The list could name itself; it is skipped here because it is deleted after the loop.
        if (!PlainFileName(item) || item == kFontsInUseName) continue;
        const std::string path = AddBackslash(FolderEmbeded) + item;
        QFile::remove(AnsiPath(path));   // a link is removed, never followed
    }
    // The list goes last, so a run broken off halfway still has the names for the next removal.
    QFile::remove(AnsiPath(list));
}

std::string FontFilePath(const std::string& name) {
    std::string path = FontRegistryValue(name);
    if (!path.empty()) {
        // A path equal to its own file name part has no folder. The result is not checked for
        // existence; FontsEmbedWrite copes with a file it cannot open.
        if (FilePart(1, path) == path) path = AddBackslash(SystemFolder(20)) + path;
        return path;
    }
    path = FontConfigFile(name);
    if (!path.empty()) return path;
    if (!FolderEmbeded.empty() && PlainFileName(name + ".ttf")) {
        const std::string own = AddBackslash(FolderEmbeded) + name + ".ttf";
        if (FileExists(own)) return own;
    }
    return {};
}

void FontAddTemporary(const std::string& name, const std::string& data) {
    // The map is asked as well as the database, because the font data may carry another family
    // name than the one given here.
    if (name.empty() || EmbeddedFontsAdded.count(name) || FamilyKnown(name)) return;
    const int id = QFontDatabase::addApplicationFontFromData(
        QByteArray(data.data(), static_cast<qsizetype>(data.size())));
    if (id < 0) return;   // no font
    EmbeddedFontsAdded[name] = id;

    // The file lets a later save embed the font again.
    const std::string fileName = name + ".ttf";
    if (FolderEmbeded.empty() || !PlainFileName(fileName)) return;
    if (!FolderExists(FolderEmbeded)) FolderCreate(FolderEmbeded);
    const std::string path = AddBackslash(FolderEmbeded) + fileName;
    try {
        // Writing through a link would change the file it points to, so the link is removed first
        // and a new file takes its place. The list below gets the same treatment.
        if (IsSymLink(path)) QFile::remove(AnsiPath(path));
        FileWriteAll(data, path);
        const std::string list = FontsInUsePath();
        if (IsSymLink(list)) QFile::remove(AnsiPath(list));
        // The name is appended only after the copy has been written, so a failed copy is not
        // listed.
        const int16_t fn = FreeFile();
        FileOpen(fn, list, FileMode::Append, FileAccess::Write);
        FileGuard guard(fn);
        FilePutBytes(fn, fileName + LineBreak);
    } catch (const RuntimeError&) {
        // The font stays available for this run; only its copy is missing.
    }
}

int16_t FontsToEmbedList(const std::vector<std::string>& symbolFonts, int16_t mode, int16_t firstOnly) {
    static const std::string kOtherPrograms =
        "PatMak9c|Ursa Software|Cross Stitch 2|X-Stitch Designer Gold Symbols|Small Fonts|Wingdings";
    static const std::string kTextFonts =
        "Arial|Book Antiqua|Comic Sans MS|Courier New|Georgia|Impact|Lucida Console|Lucida Sans Unicode|"
        "Palatino Linotype|Tahoma|Trebuchet MS|Verdana";
    static const std::string kPcStitch = "PCStitch Symbols";

    // The list restarts with its spare element 0, so real entries begin at index 1.
    FontsToEmbed.assign(1, FontEmbedEntry{});
    int16_t count = 0;
    for (const std::string& f : symbolFonts) {
        if (mode != 0) {
            if (StartsWith(f, kPcStitch)) continue;
        } else if (kOtherPrograms.find(f) != std::string::npos || f == "CrossStitch2" || f == "CrossStitch3" ||
                   StartsWith(f, kPcStitch)) {
            continue;
        }
        // The name is looked for inside the whole text, so any fragment matches: "Courier" is left
        // out because of "Courier New", while "Arial Black" is not. An empty name matches as well.
        if (kTextFonts.find(f) != std::string::npos) continue;
        bool listed = false;
        for (size_t i = 1; i < FontsToEmbed.size() && !listed; ++i) listed = FontsToEmbed[i].Name == f;
        if (listed) continue;
        const std::string path = FontFilePath(f);
        if (path.empty()) continue;
        ++count;
        // The count is raised before the break, so the result is 1 while FontsToEmbed still holds
        // only its spare.
        if (firstOnly != 0) break;
        FontsToEmbed.push_back(FontEmbedEntry{f, path});
    }
    return count;
}

void FontsEmbedWrite(int16_t fn, int16_t flag) {
    for (size_t i = 1; i < FontsToEmbed.size(); ++i) {
        const FontEmbedEntry& e = FontsToEmbed[i];
        std::string data;
        QFile f(AnsiPath(e.Path));
        // The length is written as a signed 32-bit number, so a larger file is treated like an
        // unreadable one.
        if (f.open(QIODevice::ReadOnly) && f.size() <= INT32_MAX) {
            const QByteArray b = f.readAll();
            // A read that failed partway is dropped whole, which keeps the length and the bytes in
            // step.
            if (f.error() == QFileDevice::NoError) data.assign(b.constData(), static_cast<size_t>(b.size()));
        }
        // With a 5-letter name and a 100-byte font, the record takes 2 + 5 + 4 + 100 = 111 bytes
        // with flag 0, and 4 + 5 + 4 + 100 + 1 = 114 with the flag set.
        FilePutString(e.Name, flag == 0 ? 2 : 3, fn);
        FilePutInt32(fn, static_cast<int32_t>(data.size()));
        FilePutBytes(fn, data);
        if (flag != 0) FilePutByte(fn, 0);
    }
}

QString FontFamilyPlain(const QString& family) {
    const QString t = family.trimmed();
    if (t.endsWith(u']')) {
        // Only the last bracket that follows a space is cut, so a name like "Foo[x]" stays whole.
        const qsizetype open = t.lastIndexOf(QStringLiteral(" ["));
        if (open > 0) return t.left(open).trimmed();
    }
    return t;
}

QStringList ScreenFontFamilies() {
    QStringList out;
    for (const QString& f : QFontDatabase::families()) {
        const QString plain = FontFamilyPlain(f);
        // Names that become equal once the foundry is gone are merged, and the first one keeps its
        // place in the order.
        if (!plain.isEmpty() && !out.contains(plain)) out << plain;
    }
    return out;
}

} // namespace tme
