#include "platform/IniFile.h"

#include <limits>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include "platform/SafeFile.h"

#include "platform/Ansi.h"

namespace tme {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && IsBlank(s[a])) ++a;
    while (b > a && IsBlank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    bool ascii = true;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80 || y >= 0x80) { ascii = false; break; }
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    if (ascii) return true;
    return AnsiToQString(a).compare(AnsiToQString(b), Qt::CaseInsensitive) == 0;
}

enum class LineKind { Other, Blank, Comment, Section, Entry };

struct LineInfo {
    LineKind kind = LineKind::Other;
    std::string name;   // section or entry name, trimmed
    std::string value;  // entry value, trimmed
};

LineInfo Classify(const std::string& line) {
    LineInfo li;
    const std::string t = Trim(line);
    if (t.empty()) {
        li.kind = LineKind::Blank;
    } else if (t[0] == ';') {
        li.kind = LineKind::Comment;
    } else if (t[0] == '[') {
        const size_t close = t.find(']');
        li.kind = LineKind::Section;
        li.name = Trim(close == std::string::npos ? t.substr(1) : t.substr(1, close - 1));
    } else {
        const size_t eq = t.find('=');
        if (eq != std::string::npos) {
            li.name = Trim(t.substr(0, eq));
            li.value = Trim(t.substr(eq + 1));
            if (!li.name.empty()) li.kind = LineKind::Entry;
        }
    }
    return li;
}

// The file as lines without their ends.
struct IniDoc {
    bool exists = false;
    std::string bom;           // a UTF-8 byte-order mark kept as found
    std::string eol = "\r\n";  // the line end of the file
    std::vector<std::string> lines;
};

// False when the file exists but cannot be read.
bool Load(const std::string& path, IniDoc& doc) {
    const QString qpath = AnsiPath(path);
    QFileInfo fi(qpath);
    if (!fi.exists() && !fi.isSymLink()) return true;
    if (fi.isDir()) return false;
    QFile f(qpath);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray raw = f.readAll();
    if (f.error() != QFileDevice::NoError) return false;
    doc.exists = true;
    std::string content(raw.constData(), static_cast<size_t>(raw.size()));
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        doc.bom = content.substr(0, 3);
        content.erase(0, 3);
    }
    const size_t firstLf = content.find('\n');
    if (firstLf != std::string::npos) doc.eol = (firstLf > 0 && content[firstLf - 1] == '\r') ? "\r\n" : "\n";
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        doc.lines.push_back(std::move(line));
        start = last ? end : end + 1;
    }
    return true;
}

// The index of the header line of the first matching section, or -1.
long FindSection(const IniDoc& doc, const std::string& section) {
    const std::string want = Trim(section);
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        const LineInfo li = Classify(doc.lines[i]);
        if (li.kind == LineKind::Section && SameText(li.name, want)) return static_cast<long>(i);
    }
    return -1;
}

// Looks for the entry in the section that starts at header; end gets the
// index of the line after the section.
long FindEntry(const IniDoc& doc, long header, const std::string& name, size_t& end,
               LineInfo* found = nullptr) {
    const std::string want = Trim(name);
    long hit = -1;
    size_t i = static_cast<size_t>(header) + 1;
    for (; i < doc.lines.size(); ++i) {
        const LineInfo li = Classify(doc.lines[i]);
        if (li.kind == LineKind::Section) break;
        if (hit < 0 && li.kind == LineKind::Entry && SameText(li.name, want)) {
            hit = static_cast<long>(i);
            if (found) *found = li;
        }
    }
    end = i;
    return hit;
}

bool Lookup(const std::string& path, const std::string& section, const std::string& name,
            std::string& value) {
    IniDoc doc;
    if (!Load(path, doc) || !doc.exists) return false;
    const long header = FindSection(doc, section);
    if (header < 0) return false;
    size_t end = 0;
    LineInfo li;
    if (FindEntry(doc, header, name, end, &li) < 0) return false;
    value = li.value;
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return true;
}

bool HasLineBreakOrNul(const std::string& s) {
    return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

std::string EncodeValue(const std::string& text) {
    if (text.empty()) return text;
    const bool blankEnds = IsBlank(text.front()) || IsBlank(text.back());
    const bool quoted = text.size() >= 2 && IsQuote(text.front()) && text.back() == text.front();
    return (blankEnds || quoted) ? "\"" + text + "\"" : text;
}

} // namespace

std::string IniReadText(const std::string& path, const std::string& section,
                        const std::string& name, const std::string& def) {
    std::string value;
    return Lookup(path, section, name, value) ? value : def;
}

int32_t IniReadInt(const std::string& path, const std::string& section,
                   const std::string& name, int32_t def) {
    std::string value;
    if (!Lookup(path, section, name, value)) return def;
    size_t i = 0;
    while (i < value.size() && IsBlank(value[i])) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    int base = 10;
    if (i + 1 < value.size() && value[i] == '0' && (value[i + 1] == 'x' || value[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    int64_t n = 0;
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        n = n * base + digit;
        if (n > limit) n = limit;
    }
    if (negative) n = -n;
    if (n > std::numeric_limits<int32_t>::max()) n = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(n);
}

int32_t IniWriteText(const std::string& path, const std::string& section,
                     const std::string& name, const std::string& text) {
    const std::string sec = Trim(section);
    const std::string key = Trim(name);
    if (sec.empty() || key.empty() || HasLineBreakOrNul(sec) || HasLineBreakOrNul(key) ||
        HasLineBreakOrNul(text) || sec.find(']') != std::string::npos ||
        key.find('=') != std::string::npos || key[0] == ';' || key[0] == '[')
        return kIniBadParameter;
    if (path.empty()) return kIniAccessDenied;

    IniDoc doc;
    if (!Load(path, doc)) return kIniAccessDenied;
    const std::string entry = key + "=" + EncodeValue(text);
    const long header = FindSection(doc, sec);
    if (header < 0) {
        if (!doc.lines.empty() && Classify(doc.lines.back()).kind != LineKind::Blank)
            doc.lines.emplace_back();
        doc.lines.push_back("[" + sec + "]");
        doc.lines.push_back(entry);
    } else {
        size_t end = 0;
        LineInfo li;
        const long hit = FindEntry(doc, header, key, end, &li);
        if (hit >= 0) {
            doc.lines[static_cast<size_t>(hit)] = li.name + "=" + EncodeValue(text);
        } else {
            size_t at = end;
            while (at > static_cast<size_t>(header) + 1 &&
                   Classify(doc.lines[at - 1]).kind == LineKind::Blank)
                --at;
            doc.lines.insert(doc.lines.begin() + static_cast<long>(at), entry);
        }
    }

    std::string out = doc.bom;
    for (const auto& line : doc.lines) {
        out += line;
        out += doc.eol;
    }
    return ReplaceFileContents(path, out) == 0 ? kIniOk : kIniAccessDenied;
}

} // namespace tme
