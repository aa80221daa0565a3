// The online pattern library's addresses, table of contents and cache.
#include "mainwindow/b_HandlerLinks.h"

#include <cmath>

#include <QString>

#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_NetHosts.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "mainwindow/b_Download.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "render/FreeImageWrap.h"

namespace tme {

namespace {

constexpr size_t kHlinkMaxItems = 100000;

// The number a text starts with, blanks skipped; 0 when there is none.
int32_t HlinkLeading(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    int32_t v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 100000000) v = v * 10 + (s[i++] - '0');
    return v;
}

// A whole text as a number: blanks around it allowed, nothing else.
double HlinkNumber(const std::string& s) {
    bool ok = false;
    const double v = QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) RaiseError(ErrTypeMismatch, "not a number: " + s);
    return v;
}

std::string HlinkTrimBlanks(const std::string& s) {
    size_t a = 0, e = s.size();
    while (a < e && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
    while (e > a && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return s.substr(a, e - a);
}

void HlinkReadItem(std::string item, LibRecord& r) {
    static const char* const keys[] = {"Designer:", "Category:", "SampleImage:", "Height:",
                                       "Width:",    "FileName:", "DatePosted:",  "Name:"};
    for (const char* key : keys) {
        const size_t p = item.find(key);
        if (p != std::string::npos) {
            const std::string value = LibFieldValue(item.substr(p + std::string(key).size()));
            item.resize(p);
            const std::string k = key;
            if (k == "Designer:") r.Designer = value;
            else if (k == "Category:") r.Category = value;
            else if (k == "SampleImage:") r.SampleImage = value;
            else if (k == "Height:") r.Height = value;
            else if (k == "Width:") r.Width = value;
            else if (k == "FileName:") r.FileName = value;
            else if (k == "DatePosted:") r.DatePosted = value;
            else r.Name = value;
        }
        if (std::string(key) == "Width:") {
            const int32_t w = CLng(HlinkNumber(r.Width));
            r.SizeValue = CLng(static_cast<double>(w) * HlinkNumber(r.Height));
        } else if (std::string(key) == "DatePosted:") {
            const std::string d = r.DatePosted;
            const std::string last4 = d.size() >= 4 ? d.substr(d.size() - 4) : d;
            const std::string first2 = d.substr(0, 2);
            const std::string mid = d.size() > 3 ? d.substr(3, 2) : std::string();
            r.DateValue = HlinkLeading(last4) * 10000 + HlinkLeading(first2) * 100 + HlinkLeading(mid);
            r.DatePosted = mid + "/" + first2 + "/" + last4;
        }
    }
}

} // namespace

std::string LibSiteBase() {
    std::string base = UrlHttpPrefix(CfgCyberHost, true);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::string LibTocUrl() { return LibSiteBase() + "/scripts/QuilaPatterns.asp"; }
std::string LibPatternUrl(const std::string& fileName) {
    return LibSiteBase() + "/formdata/patternlibrary/patterns" + "/" + fileName;
}
std::string LibImageUrl(const std::string& pictureName) {
    return LibSiteBase() + "/formdata/patternlibrary/img" + "/" + pictureName;
}

std::string LibFieldValue(const std::string& text) {
    for (const char q : {'"', '\''}) {
        const size_t a = text.find(q);
        if (a == std::string::npos) continue;
        const std::string rest = text.substr(a + 1);
        const size_t b = rest.find(q);
        return b == std::string::npos ? rest : rest.substr(0, b);
    }
    return text;
}

namespace {

// Reads a table of contents text into records (1..n); false on any fault.
bool HlinkParse(const std::string& text, std::vector<LibRecord>& records) {
    std::string rest;
    const size_t start = text.find("[ {");
    rest = start == std::string::npos ? (text.size() > 3 ? text.substr(3) : std::string())
                                      : (start + 4 <= text.size() ? text.substr(start + 4) : std::string());
    std::vector<std::string> items;
    size_t a = 0;
    for (;;) {
        const size_t sep = rest.find("},{", a);
        if (sep == std::string::npos) {
            const std::string last = HlinkTrimBlanks(rest.substr(a));
            if (!last.empty()) items.push_back(last);
            break;
        }
        items.push_back(HlinkTrimBlanks(rest.substr(a, sep - a)));
        a = sep + 3;
        if (items.size() > kHlinkMaxItems) return false;
    }
    if (items.empty()) return false;
    records.assign(items.size() + 1, LibRecord{});
    try {
        for (size_t i = 0; i < items.size(); ++i) HlinkReadItem(items[i], records[i + 1]);
    } catch (const RuntimeError&) {
        return false;
    }
    return true;
}

} // namespace

bool LibTocParse(const std::string& text) {
    // The table is replaced only by one read whole: the library window's
    // rows keep pointing at the records they were made from.
    std::vector<LibRecord> records;
    if (!HlinkParse(text, records)) return false;
    LibRecords = std::move(records);
    return true;
}

std::string LibTocCheck(const std::string& bytes) {
    std::vector<LibRecord> records;
    if (bytes.find("[ {") == std::string::npos || !HlinkParse(bytes, records))
        return LangText(TextId(0x2C5F));
    return {};
}

std::string LibPatternCheck(const std::string& bytes) {
    return bytes.compare(0, 17, "Threadmoor editor") == 0 ? std::string() : LangText(TextId(0x2C60));
}

std::string LibSampleCheck(const std::string& name, const std::string& bytes) {
    if (!PictureLoadOutsideBytes(bytes, name, kLibSampleMaxPixels).isNull()) return {};
    return LangText(PictureLastRefusal() == PictureRefusal::TooLarge ? TextId(0x2C61) : TextId(0x2C62));
}

bool LibLoadToc(bool fetch) {
    LibLastError.clear();
    const std::string path = AddBackslash(FolderLinks) + kLibTocFile;
    if (fetch) {
        FolderCreate(FolderLinks);
        // Only a table of contents replaces the kept one.
        if (!InternetDownloadFile(LibTocUrl(), path, false, kLibTocMaxBytes, LibTocCheck)) {
            LibLastError = DownloadLastError;
            return false;
        }
    }
    if (!FileExists(path)) {
        LibLastError = LangText(TextId(0x2C63));
        return false;
    }
    std::string text;
    if (!FileReadWhole(path, text) || static_cast<int64_t>(text.size()) > kLibTocMaxBytes) {
        LibLastError = LangText(TextId(0x2C5C), path);
        return false;
    }
    if (!LibTocParse(text)) {
        LibLastError = LangText(TextId(0x2C64));
        return false;
    }
    return true;
}

std::string LibLoadFailureText() {
    if (LibLastError == DownloadCancelledText()) return LangText(TextId(0x4207));
    return LangText(TextId(0x4206), LibLastError.empty() ? std::string("?") : LibLastError);
}

std::string LibCachePath(const std::string& name) {
    const size_t cut = name.find_last_of("/\\");
    const std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
    if (last.empty() || last == "." || last == ".." || last[0] == '.') return {};
    for (char c : last)
        if (static_cast<unsigned char>(c) < 32 || c == ':') return {};
    return AddBackslash(FolderCyber) + last;
}

bool LibCacheFetch(const std::string& name, const std::string& address, const DownloadCheck& check,
                   bool* refused) {
    if (refused) *refused = false;
    const std::string path = LibCachePath(name);
    if (path.empty()) return false;
    if (FileExists(path)) return true;
    FolderCreate(FolderCyber);
    const bool fetched = InternetDownloadFile(address, path, false, kLibFileMaxBytes, check);
    if (refused) *refused = !fetched && DownloadRefused;
    return fetched && FileExists(path);
}

} // namespace tme
