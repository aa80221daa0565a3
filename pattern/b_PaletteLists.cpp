#include "pattern/b_PaletteLists.h"

#include <cstring>
#include <optional>
#include <utility>

#include <QDir>
#include <QFile>

#include "core/SortedList.h"
#include "core/b_Colors.h"
#include "core/c_Files.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"

namespace tme {

namespace {

const char* const kListExt = ".plx";
const char* const kMarkerExt = ".ver";

// The smallest entry: an empty packed text (1 byte), an empty name (1 byte)
// and the colour (4 bytes).
constexpr int64_t kMinEntryBytes = 6;

// A read that went beyond the end of the file (the file layer reads zeros
// there) makes the list damaged.
void CheckNotPastEnd(int16_t fn) {
    if (FileBytesLeft(fn) < 0) RaiseError(ErrInputPastEnd, "palette list ends early");
}

int16_t OpenForReading(const std::string& path) {
    const int16_t fn = FreeFile();
    FileOpen(fn, path, FileMode::Binary, FileAccess::Read);
    return fn;
}

// Skips the header, the title and the two texts; returns the title.
std::string ReadHead(int16_t fn) {
    FileSkip(3, fn);
    CheckNotPastEnd(fn);
    std::string title = FileGetString(-3, fn);
    FileSkip(-1, fn);
    FileSkip(-1, fn);
    CheckNotPastEnd(fn);
    return title;
}

// Reads the entry count and checks that its entries can fit in the file.
int16_t ReadCount(int16_t fn) {
    if (FileBytesLeft(fn) < 2) RaiseError(ErrInputPastEnd, "palette list ends early");
    const int16_t n = FileGetInt16(fn);
    if (n < 0) RaiseError(ErrInvalidArgument, "negative count in palette list");
    if (static_cast<int64_t>(n) * kMinEntryBytes > FileBytesLeft(fn))
        RaiseError(ErrInputPastEnd, "palette list ends early");
    return n;
}

// One entry at the file's position. colourPos gets the position of its
// colour field.
PaletteListEntry ReadEntry(int16_t fn, int64_t* colourPos = nullptr) {
    PaletteListEntry e;
    e.Number = FileGetPackedNum(fn);
    e.Name = FileGetString(-3, fn);
    if (colourPos) *colourPos = FileSeekPos(fn);
    if (FileBytesLeft(fn) < 4) RaiseError(ErrInputPastEnd, "palette list ends early");
    e.Colour = Color::FromLong(FileGetInt32(fn));
    return e;
}

// The numbers of a list's entries with the positions of their colour fields,
// or nothing when the file cannot be read whole.
struct ColourField {
    std::string Number;
    int64_t Pos = 0;
};

std::optional<std::vector<ColourField>> ColourFields(const std::string& path) {
    std::vector<ColourField> fields;
    try {
        const int16_t fn = OpenForReading(path);
        FileGuard guard(fn);
        ReadHead(fn);
        const int16_t n = ReadCount(fn);
        fields.reserve(static_cast<size_t>(n));
        for (int16_t i = 1; i <= n; ++i) {
            ColourField f;
            f.Number = ReadEntry(fn, &f.Pos).Number;
            fields.push_back(std::move(f));
        }
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
    return fields;
}

// The bytes of the list at path with the colours of PaletteList put into the
// entries whose numbers it holds; nothing when the list cannot be read.
std::optional<std::string> PatchedList(const std::string& path) {
    const std::optional<std::vector<ColourField>> fields = ColourFields(path);
    if (!fields) return std::nullopt;
    std::string bytes = FileReadAll(path);
    for (const ColourField& f : *fields) {
        const int16_t found = FlossFind(kFindPaletteList, f.Number, 1, PaletteListCount);
        if (found == 0) continue;
        const uint32_t v = PaletteList[static_cast<size_t>(found)].Colour.value;
        const size_t at = static_cast<size_t>(f.Pos - 1);
        if (at + 4 > bytes.size()) return std::nullopt;  // changed under us
        for (int b = 0; b < 4; ++b) bytes[at + static_cast<size_t>(b)] = static_cast<char>((v >> (8 * b)) & 0xFF);
    }
    return bytes;
}

// VB's Val on the digits at the start of a text (0 when there are none).
int64_t LeadingNumber(const std::string& text) {
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        if (v > 2147483647) return 2147483647;
    }
    return v;
}

// File names in a folder matching a wildcard, sorted by name.
std::vector<std::string> FilesMatching(const std::string& folder, const std::string& pattern) {
    SortedList names;
    SortedListRef ref(names);
    ListFillDir(ref, folder, pattern, 1, 0, "");
    std::vector<std::string> out;
    for (int32_t i = 0; i < names.ListCount(); ++i) out.push_back(names.List(i));
    return out;
}

bool DeleteFile(const std::string& path) {
    return QFile::remove(AnsiPath(path));
}

} // namespace

std::string PlusSignsRemove(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '+') out.push_back(c);
    return out;
}

std::string PaletteFilePath(const std::string& code) {
    const std::string user = AddBackslash(FolderUserPalettes) + code + kListExt;
    if (FileExists(user)) return user;
    return AddBackslash(FolderPalettes) + code + kListExt;
}

std::string PaletteListTitle(const std::string& code) {
    const std::string path = AddBackslash(FolderPalettes) + code + kListExt;
    try {
        const int16_t fn = OpenForReading(path);
        FileGuard guard(fn);
        FileSkip(3, fn);
        CheckNotPastEnd(fn);
        std::string title = FileGetString(-3, fn);
        return title;
    } catch (const RuntimeError&) {
        return {};
    }
}

TableStatus PaletteListRead(const std::string& code, int16_t source) {
    if (code.empty()) {
        PaletteList = {PaletteListEntry{}};
        PaletteListCount = 0;
        return TableStatus::Missing;
    }
    std::string path;
    if (source == 0) path = PaletteFilePath(code);
    else if (source == 1) path = AddBackslash(FolderPalettes) + code + kListExt;
    else if (source == 2) path = AddBackslash(FolderUserPalettes) + code + kListExt;
    if (path.empty() || !FileExists(path, true)) {
        PaletteListCount = 0;
        return TableStatus::Missing;
    }
    std::vector<PaletteListEntry> work;
    try {
        const int16_t fn = OpenForReading(FileCheckedName);
        FileGuard guard(fn);
        ReadHead(fn);
        const int16_t n = ReadCount(fn);
        work.reserve(static_cast<size_t>(n));
        for (int16_t i = 1; i <= n; ++i) work.push_back(ReadEntry(fn));
    } catch (const RuntimeError&) {
        PaletteListCount = 0;
        return TableStatus::Damaged;
    }
    const int16_t n = static_cast<int16_t>(work.size());
    SortedList& sorter = *SortList;
    sorter.Clear();
    for (int16_t i = 0; i < n; ++i) sorter.AddItem(work[static_cast<size_t>(i)].Number, i);
    std::vector<PaletteListEntry> sorted;
    sorted.reserve(static_cast<size_t>(n) + 1);
    sorted.push_back(PaletteListEntry{});
    for (int16_t p = 0; p < n; ++p) sorted.push_back(std::move(work[static_cast<size_t>(sorter.ItemData(p))]));
    sorter.Clear();
    PaletteList = std::move(sorted);
    PaletteListCount = n;
    return TableStatus::Loaded;
}

PaletteListTrailer PaletteListTrailerRead(int16_t fn) {
    PaletteListTrailer t;
    if (FileBytesLeft(fn) < 2) return t;
    t.Present = true;
    FileGetByte(fn);
    t.KindRaw = FileGetInt16(fn);  // a missing second byte reads as 0
    t.Kind = (t.KindRaw == 1) ? 1 : 0;
    t.Bits = FileGetInt16(fn);
    return t;
}

TableStatus PaletteListColorsUpdate(const std::string& path) {
    if (!FileExists(path)) return TableStatus::Missing;
    const std::optional<std::string> bytes = PatchedList(path);
    if (!bytes) return TableStatus::Damaged;
    try {
        FileWriteAll(*bytes, path);
    } catch (const RuntimeError&) {
        return TableStatus::Damaged;
    }
    return TableStatus::Loaded;
}

void PaletteListsUpdate() {
    const std::string user = AddBackslash(FolderUserPalettes);
    const std::string program = AddBackslash(FolderPalettes);
    for (const std::string& name : FilesMatching(FolderUserPalettes, std::string("*") + kListExt)) {
        if (!FileExists(program + name)) continue;
        const std::vector<std::string> markers = FilesMatching(FolderUserPalettes, name + kMarkerExt + "*");
        std::string marker;
        int64_t version = 0;
        if (!markers.empty()) {
            marker = markers.front();
            const size_t dot = marker.rfind('.');
            const std::string ext = marker.substr(dot + 1);
            version = ext.size() > 3 ? LeadingNumber(ext.substr(3)) : 0;
        }
        if (version < 1 || version >= kPaletteListVersion) continue;

        const std::string code = name.substr(0, name.size() - std::strlen(kListExt));
        // The user's colours; a user copy that cannot be read is left alone.
        if (PaletteListRead(code, 2) != TableStatus::Loaded) continue;
        // The program copy with the user's colours, written over the user copy in one step.
        const std::optional<std::string> merged = PatchedList(program + name);
        PaletteListRead(std::string(), 0);
        if (!merged) continue;
        try {
            FileWriteAll(*merged, user + name);
        } catch (const RuntimeError&) {
            continue;
        }
        DeleteFile(user + marker);
        try {
            FileWriteAll(std::string(), user + name + kMarkerExt + std::to_string(kPaletteListVersion));
        } catch (const RuntimeError&) {
        }
    }
}

// ---------------------------------------------------------------------------
// Pens from palette lists

namespace {

bool KreinikSubRange(const std::string& code) {
    static const char* const kCodes[] = {"KRC", "KRG", "KRJ", "KRL", "KRM", "KRO", "KRV"};
    for (const char* c : kCodes)
        if (code == c) return true;
    return false;
}

// The maker name in upper case begins with "KREINIK".
bool KreinikMakerName(const std::string& name) {
    static const char kPrefix[] = "KREINIK";
    const size_t n = sizeof(kPrefix) - 1;
    if (name.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != kPrefix[i]) return false;
    }
    return true;
}

// A maker code comes from the pattern file: it names a list only when it is
// a plain file name, so that no code reaches outside the palette folders.
bool PlainListCode(const std::string& code) {
    return !code.empty() && code.find('/') == std::string::npos && code.find('\0') == std::string::npos;
}

// Makes RefreshList the list of code: its title and entries in file order,
// or no entries when the list is missing or cannot be read whole.
void RefreshListLoad(const std::string& code) {
    RefreshList.Code = code;
    RefreshList.Title.clear();
    RefreshList.Count = 0;
    RefreshList.Entries.assign(1, PaletteListEntry{});
    if (!PlainListCode(code)) return;
    const std::string path = PaletteFilePath(code);
    if (!FileExists(path)) return;
    std::string title;
    std::vector<PaletteListEntry> entries{PaletteListEntry{}};
    try {
        const int16_t fn = OpenForReading(path);
        FileGuard guard(fn);
        title = ReadHead(fn);
        const int16_t n = ReadCount(fn);
        entries.reserve(static_cast<size_t>(n) + 1);
        for (int16_t i = 1; i <= n; ++i) entries.push_back(ReadEntry(fn));
    } catch (const RuntimeError&) {
        return;
    }
    RefreshList.Title = std::move(title);
    RefreshList.Count = static_cast<int16_t>(entries.size() - 1);
    RefreshList.Entries = std::move(entries);
}

const PaletteListEntry* RefreshListFind(const std::string& number) {
    for (int16_t i = 1; i <= RefreshList.Count; ++i) {
        const PaletteListEntry& e = RefreshList.Entries[static_cast<size_t>(i)];
        if (e.Number == number) return &e;
    }
    return nullptr;
}

} // namespace

void PensKreinikNormalize(std::vector<PalEnt>& pens, int16_t count) {
    if (count < 0) return;
    if (static_cast<size_t>(count) >= pens.size()) RaiseError(ErrSubscript, "pen count beyond the array");
    for (int16_t i = 1; i <= count; ++i) {
        PalEnt& p = pens[static_cast<size_t>(i)];
        bool coloursChanged = false;
        for (int k = 1; k <= 4; ++k) {
            if (p.MakerCode[k].empty()) continue;
            std::string code = p.MakerCode[k];
            if (KreinikSubRange(code) && KreinikMakerName(p.MakerName[k])) code = "KRE";
            if (code != RefreshList.Code) RefreshListLoad(code);
            const PaletteListEntry* e = RefreshListFind(p.FlossNo[k]);
            if (!e) continue;
            p.FlossName[k] = e->Name;
            p.MakerName[k] = RefreshList.Title;
            // An entry without a colour does not know the thread's colour.
            if (e->Colour != kNoColor && p.Colors[k] != e->Colour) {
                p.Colors[k] = e->Colour;
                coloursChanged = true;
            }
        }
        if (coloursChanged) {
            p.Colors[0] = PenColor(p);
            p.Colors[-1] = ContrastColor(p.Colors[0]);
        }
    }
}

} // namespace tme
