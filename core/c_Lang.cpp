#include "core/c_Lang.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include <QDateTime>
#include <QFileInfo>

#include "core/SortedList.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"

namespace tme {

namespace {

const std::string kEnglish = "English";

// ---------------------------------------------------------------------------
// Small text helpers

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// The value of four hexadecimal digits as a signed 16-bit id.
int16_t HexId(const std::string& s, size_t at) {
    int v = 0;
    for (size_t i = at; i < at + 4; ++i) v = v * 16 + HexValue(s[i]);
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

std::string IdDigits(int16_t id) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(static_cast<uint16_t>(id)));
    return buf;
}

std::string NotFound(int16_t id) { return IdDigits(id) + "?"; }

// ---------------------------------------------------------------------------
// The steps of LangText

// Applies argument n (1..4, already trimmed and not empty): its "%n" markers
// and its "@n(singular,plural)" forms.
void ApplyArgument(std::string& text, int n, const std::string& arg) {
    const char digit = static_cast<char>('0' + n);
    text = StrReplace(std::string{'%', digit}, arg, text);

    const std::string open{'@', digit, '('};
    const bool singular = LeadingValue(arg) <= 1;
    for (;;) {
        const size_t p = text.find(open);
        if (p == std::string::npos) break;
        const size_t comma = text.find(',', p + open.size());
        if (comma == std::string::npos) break;
        if (text.find(')', comma + 1) == std::string::npos) break;
        // The fragment runs from the first "@n(" to the first ")" after it.
        const size_t close = text.find(')', p + open.size());
        const std::string fragment = text.substr(p, close - p + 1);
        const std::string inner = fragment.substr(open.size(), fragment.size() - open.size() - 1);
        const size_t c = inner.find(',');
        std::string chosen;
        if (c == std::string::npos)
            chosen = inner;  // no comma inside: both forms are the same text
        else
            chosen = singular ? inner.substr(0, c) : inner.substr(c + 1);
        // The fragment is longer than what replaces it, so this ends.
        text = StrReplace(fragment, chosen, text);
    }
}

// Position of the first "@" followed by four upper-case hexadecimal digits.
size_t FindReference(const std::string& text) {
    for (size_t p = text.find('@'); p != std::string::npos; p = text.find('@', p + 1)) {
        if (p + 4 < text.size() && IsUpperHex(text[p + 1]) && IsUpperHex(text[p + 2]) &&
            IsUpperHex(text[p + 3]) && IsUpperHex(text[p + 4]))
            return p;
    }
    return std::string::npos;
}

// Replaces every reference "@NNNN" by the text of NNNN, its own references
// resolved the same way. The referenced text is taken in as it stands in the
// language, so that its ampersands are treated once, together with the rest
// of the text. `active` holds the ids being resolved (for cycles); `budget`
// counts down the references one call may still resolve.
std::string ExpandReferences(std::string text, std::vector<int16_t>& active, int& budget) {
    for (size_t p = FindReference(text); p != std::string::npos; p = FindReference(text)) {
        const int16_t ref = HexId(text, p + 1);
        std::string insert;
        const int16_t place = LangFind(ref);
        const bool cycle = std::find(active.begin(), active.end(), ref) != active.end();
        if (place == 0 || cycle || budget <= 0 || static_cast<int>(active.size()) > kLangRefDepth) {
            insert = NotFound(ref);
            if (budget > 0) --budget;
        } else {
            --budget;
            active.push_back(ref);
            insert = ExpandReferences(LangTable[static_cast<size_t>(place)].Name, active, budget);
            active.pop_back();
        }
        text.replace(p, 5, insert);
    }
    return text;
}

// The ampersand steps: "&&" is one literal "&"; a single "&" stays only while
// ShwHKeys is on. With ampLiteral every "&" of the text comes out doubled.
std::string TreatAmpersands(const std::string& text, bool ampLiteral) {
    if (text.find('&') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + 8);
    if (ampLiteral) {
        for (char c : text) {
            out.push_back(c);
            if (c == '&') out.push_back('&');
        }
        return out;
    }
    const bool keep = CfgShwHKeys != 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out.push_back(text[i]);
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            out.push_back('&');
            ++i;
        } else if (keep) {
            out.push_back('&');
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Loading

// A language name is a file stem: never empty, no folder separator, not a
// name of the folder itself or its parent.
bool LanguageNameValid(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

struct LangPaths {
    std::string lng;    // the language file
    std::string lnx;    // its cache ("" when there is no user tree)
    std::string stamp;  // the language file's stamp, "" when it does not exist
};

LangPaths BuildPaths(const std::string& language) {
    LangPaths p;
    if (!LanguageNameValid(language)) return p;
    if (!FolderLanguages.empty()) p.lng = AddBackslash(FolderLanguages) + language + ".lng";
    if (!FolderAppData.empty()) p.lnx = AddBackslash(FolderAppData) + language + ".lnx";
    if (!p.lng.empty() && FileExists(p.lng)) p.stamp = LangFileStamp(p.lng);
    return p;
}

void Install(std::vector<CodeName>&& table) {
    LangTable = std::move(table);
    LangCount = static_cast<int16_t>(LangTable.size() - 1);
}

void InstallEmpty() {
    Install(std::vector<CodeName>(2));  // the spare and one empty record (id 0)
}

// Reads the cache when its stamp equals `stamp`. A cache that does not hold
// exactly what its fields say (a length or count beyond the bytes left, a
// negative length, records out of order, bytes left over) is not used.
bool CacheRead(const std::string& path, const std::string& stamp, std::vector<CodeName>& table) {
    if (path.empty() || stamp.empty() || !FileExists(path)) return false;
    const std::string bytes = FileReadAll(path);
    size_t at = 0;
    auto get16 = [&](int16_t& v) {
        if (bytes.size() - at < 2) return false;
        v = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                                       (static_cast<uint8_t>(bytes[at + 1]) << 8)));
        at += 2;
        return true;
    };
    auto getText = [&](int16_t n, std::string& s) {
        if (n < 0 || bytes.size() - at < static_cast<size_t>(n)) return false;
        s.assign(bytes, at, static_cast<size_t>(n));
        at += static_cast<size_t>(n);
        return true;
    };
    int16_t n = 0;
    std::string cached;
    if (!get16(n) || !getText(n, cached) || cached != stamp) return false;
    int16_t count = 0;
    if (!get16(count) || count <= 0) return false;
    // Each record takes at least four bytes.
    if ((bytes.size() - at) / 4 < static_cast<size_t>(count)) return false;
    std::vector<CodeName> t(static_cast<size_t>(count) + 1);
    for (int16_t i = 1; i <= count; ++i) {
        CodeName& r = t[static_cast<size_t>(i)];
        if (!get16(r.Code) || !get16(n) || !getText(n, r.Name)) return false;
        if (i > 1 && r.Code < t[static_cast<size_t>(i) - 1].Code) return false;
    }
    if (at != bytes.size()) return false;
    table = std::move(t);
    return true;
}

void CacheWrite(const std::string& path, const std::string& stamp, const std::vector<CodeName>& table) {
    std::string bytes;
    auto put16 = [&](int32_t v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    put16(static_cast<int32_t>(stamp.size()));
    bytes += stamp;
    put16(static_cast<int32_t>(table.size() - 1));
    for (size_t i = 1; i < table.size(); ++i) {
        // Texts longer than a 16-bit length can hold cannot be cached.
        if (table[i].Name.size() > 32767) RaiseError(ErrOverflow, "language text too long for the cache");
        put16(table[i].Code);
        put16(static_cast<int32_t>(table[i].Name.size()));
        bytes += table[i].Name;
    }
    FileWriteAll(bytes, path);
}

// Parses a language file into a table ordered by id. Only texts followed by
// another id line are stored.
std::vector<CodeName> ParseFile(const std::string& path) {
    const int16_t fn = FreeFile();
    FileOpen(fn, path, FileMode::Input, FileAccess::Read);
    FileGuard guard(fn);

    SortList->Clear();
    // The texts in the order of the file; sorted below as the shared sorter
    // orders them (by their text without regard to case, equal texts in
    // their adding order), in one pass.
    std::vector<std::string> items;
    std::string pending;  // the four digits of the pending id, "" before the first
    std::string gathered;
    const int64_t length = FileLOF(fn);
    while (FileSeekPos(fn) <= length) {
        const std::string line = TrimBlanks(FileLineRead(fn));
        if (line.size() == 4 && IsHex(line[0]) && IsHex(line[1]) && IsHex(line[2]) && IsHex(line[3])) {
            if (!pending.empty()) items.push_back(pending + gathered);
            pending = line;
            for (char& c : pending) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            gathered.clear();
        } else if (line == "\\N" || line == "\\n") {
            gathered.push_back('\n');
        } else if (line.empty() || line[0] == ';') {
            // a comment
        } else {
            if (!gathered.empty()) gathered.push_back('\n');
            gathered += line;
        }
    }
    FileClose(fn);
    guard.Release();

    if (items.size() > 32767) {
        SortList->Clear();
        RaiseError(ErrOverflow, "too many language texts");
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
    const int32_t count = static_cast<int32_t>(items.size());
    std::vector<CodeName> table(static_cast<size_t>(count) + 1);
    for (int32_t i = 0; i < count; ++i) {
        const std::string& item = items[static_cast<size_t>(i)];
        CodeName& r = table[static_cast<size_t>(i) + 1];
        r.Code = HexId(item, 0);
        r.Name = item.substr(4);
    }
    SortList->Clear();
    // The texts sort by their digits, which agrees with the order of the
    // signed ids for 0000..7FFF only; ids from 8000 up move to the front, so
    // that the search finds every id a file holds.
    std::stable_sort(table.begin() + 1, table.end(),
                     [](const CodeName& a, const CodeName& b) { return a.Code < b.Code; });
    return table;
}

} // namespace

// ---------------------------------------------------------------------------

std::string LangFileStamp(const std::string& path) {
    if (path.empty()) return {};
    const QFileInfo info(AnsiPath(path));
    if (!info.exists()) return {};
    const QDateTime t = info.lastModified().toLocalTime();
    const QDate d = t.date();
    const QTime h = t.time();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d%02d%02d", d.year() % 100, d.month(), d.day(),
                  h.hour(), h.minute(), h.second());
    return buf;
}

void LangLoad() {
    LangPaths paths = BuildPaths(CfgLanguage);

    if (CfgLngCmpl != 0) {
        std::vector<CodeName> cached;
        if (CacheRead(paths.lnx, paths.stamp, cached)) {
            Install(std::move(cached));
            return;
        }
    }

    std::vector<CodeName> table;
    if (!paths.stamp.empty()) table = ParseFile(paths.lng);
    // A missing language, or one without any stored text, falls back to English.
    if (table.size() <= 1 && CfgLanguage != kEnglish) {
        CfgLanguage = kEnglish;
        paths = BuildPaths(CfgLanguage);
        if (!paths.stamp.empty()) table = ParseFile(paths.lng);
    }
    if (table.size() <= 1) {
        InstallEmpty();
        return;
    }
    Install(std::move(table));

    if (CfgLngCmpl != 0 && !paths.lnx.empty()) CacheWrite(paths.lnx, paths.stamp, LangTable);
}

int16_t LangFind(int16_t id) {
    int32_t low = 1, high = std::min<int32_t>(LangCount, static_cast<int32_t>(LangTable.size()) - 1);
    while (low <= high) {
        // The middle rounded half to even, as the table searches do.
        const int32_t sum = low + high;
        int32_t mid = sum / 2;
        if ((sum & 1) != 0 && (mid & 1) != 0) ++mid;
        const int16_t key = LangTable[static_cast<size_t>(mid)].Code;
        if (id < key) high = mid - 1;
        else if (id > key) low = mid + 1;
        else return static_cast<int16_t>(mid);
    }
    return 0;
}

std::string LangText(int16_t id, const std::string& a1, const std::string& a2, const std::string& a3,
                     const std::string& a4, bool ampLiteral, bool padSpace) {
    std::string text;
    const int16_t place = LangFind(id);
    if (place == 0) {
        text = NotFound(id);
    } else {
        text = LangTable[static_cast<size_t>(place)].Name;
        const std::string* args[4] = {&a1, &a2, &a3, &a4};
        for (int n = 1; n <= 4; ++n) {
            const std::string arg = TrimBlanks(*args[n - 1]);
            if (!arg.empty()) ApplyArgument(text, n, arg);
        }
        if (FindReference(text) != std::string::npos) {
            std::vector<int16_t> active{id};
            int budget = kLangRefBudget;
            text = ExpandReferences(std::move(text), active, budget);
        }
    }
    text = TreatAmpersands(text, ampLiteral);
    if (padSpace) text = " " + text + " ";
    return text;
}

std::string LangFileName(const std::string& name) {
    const std::string first = StrReplace("?", LangText(TextId(0x0FFF)), name);
    if (FileExists(first)) return first;
    return StrReplace("?", LangText(TextId(0x0FFC)), name);
}

std::string HelpFileName() {
    if (FolderHelp.empty()) return {};
    return FilePart(16, LangFileName(AddBackslash(FolderHelp) + "ThreadmoorEdt" + "-?.rtf"));
}

void LangListFiles(ListLike& list, const std::string& prefix) {
    ListFillDir(list, FolderLanguages, "*.lng", 1 | 4, 0, prefix);
}

} // namespace tme
