#include "embroidery/b_EmbCompanion.h"

#include <algorithm>
#include <cmath>

#include "core/SortedList.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Floss.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "embroidery/b_EmbExport.h"
#include "embroidery/b_EmbStitches.h"
#include "core/b_ProgramState.h"
#include "pattern/b_PaletteLists.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/FileLayer.h"
#include "platform/Numeric.h"
#include "platform/SafeFile.h"

namespace tme {

const uint32_t kEmbBuiltinPalette[32] = {
    0x800000, 0x008000, 0x0000C0, 0x008080, 0x8000FF, 0x004080, 0x404040, 0x8080FF,
    0x808040, 0xFF0080, 0xFFFF00, 0x00FF00, 0x0000FF, 0x00FFFF, 0xC080FF, 0xC0C0C0,
    0x800080, 0xFF8040, 0x90DF76, 0x6875EC, 0x68D8EC, 0xC00000, 0x00C000, 0x609080,
    0x809060, 0x908060, 0x806090, 0x608090, 0x906080, 0x404040, 0x808080, 0xE0E0E0,
};

namespace {

constexpr int16_t kCompanionSwapTable = 11;

std::string CompanionUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The lines of a text, without their CR LF or LF.
std::vector<std::string> CompanionLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Every occurrence of label removed, then trimmed.
std::string CompanionValue(const std::string& line, const std::string& label) {
    return TrimBlanks(StrReplace(label, "", line));
}

bool CompanionStartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// "CC" followed by one to three digits and ":": the number and the rest.
bool CompanionCcLine(const std::string& line, int32_t& n, std::string& rest) {
    if (!CompanionStartsWith(line, "CC")) return false;
    size_t k = 2;
    while (k < line.size() && k < 5 && line[k] >= '0' && line[k] <= '9') ++k;
    if (k == 2 || k >= line.size() || line[k] != ':') return false;
    n = std::stoi(line.substr(2, k - 2));
    rest = line.substr(k + 1);
    return true;
}

std::string CompanionSwapSpelling(const std::string& makerName) {
    const int16_t count = FlossCounts[kCompanionSwapTable];
    if (count < 1) return {};
    const int16_t k = FlossFind(kCompanionSwapTable, makerName, 1, count);
    if (k < 1) return {};
    return FlossTables[kCompanionSwapTable][static_cast<size_t>(k)].Name;
}

// The info file of the design: design.txt, else the first .txt of the folder
// whose text names the design.
bool CompanionInfoFileFind(const std::string& designName, std::string& text) {
    const std::string own = FilePart(4, ImportFileName) + ".txt";
    if (FileExists(own)) {
        if (!FileReadWhole(own, text)) RaiseError(ErrPathFileAccess, "info file cannot be read");
        return true;
    }
    // A design named without a folder lies in the working folder.
    const std::string folder =
        ImportFileName.find('/') == std::string::npos ? std::string(".") : FilePart(2, ImportFileName);
    SortedList names;
    SortedListRef ref(names);
    ListFillDir(ref, folder, "*.txt", 1, 0, "");
    const std::string wanted = CompanionUpper("Product Name: " + designName);
    for (int32_t i = 0; i < names.ListCount(); ++i) {
        std::string candidate;
        if (!FileReadWhole(AddBackslash(folder) + names.List(i), candidate)) continue;
        if (CompanionUpper(candidate).find(wanted) != std::string::npos) {
            text = std::move(candidate);
            return true;
        }
    }
    return false;
}

// The colour of a maker's thread from the maker's pen-list file: false when
// there is no such file or thread.
bool ThreadColourFind(const std::string& makerCode, const std::string& flossNumber, Color& colour);

// One CC line: the thread of colour change n. False when no maker matches;
// tableColour tells whether the maker's pen list gave the thread's colour.
bool CompanionCcApply(int32_t n, const std::string& threadText, bool& tableColour) {
    const std::string t = TrimBlanks(threadText);
    int16_t found = 0;
    std::string matched;
    size_t pos = std::string::npos;
    for (int16_t i = 1; i <= FlossKeyCount && static_cast<size_t>(i) < FlossKeys.size(); ++i) {
        const std::string& name = FlossKeys[static_cast<size_t>(i)].Name;
        if (!name.empty() && (pos = t.find(name)) != std::string::npos) {
            found = i;
            matched = name;
            break;
        }
        const std::string swap = CompanionSwapSpelling(name);
        if (!swap.empty() && (pos = t.find(swap)) != std::string::npos) {
            found = i;
            matched = swap;
            break;
        }
    }
    if (found == 0) return false;
    if (n < 0 || n > kPensMax) RaiseError(ErrSubscript, "colour change beyond the pen table");
    const FlossKey& key = FlossKeys[static_cast<size_t>(found)];
    PalEnt& pen = Pens[static_cast<size_t>(n)];
    pen.MakerName[1] = key.Name;
    pen.MakerCode[1] = key.Code;
    // The name is the text before the maker, less the one blank that the
    // line puts between them: a name written and read again is the same
    // name.
    std::string name = t.substr(0, pos);
    if (!name.empty() && name.back() == ' ') name.pop_back();
    pen.FlossName[1] = std::move(name);
    std::string number = TrimBlanks(t.substr(pos + matched.size()));
    const size_t q = number.find(" - ");
    if (q != std::string::npos) {
        const std::string remark = number.substr(q + 3);
        number = number.substr(0, q);
        PatNotes += "\r\n" + number + ": " + remark;
    }
    if (number.size() >= 2 && number.compare(number.size() - 2, 2, " -") == 0) number.resize(number.size() - 2);
    pen.FlossNo[1] = number;
    tableColour = ThreadColourFind(key.Code, number, pen.Colors[1]);
    pen.MakerByte[1] = key.ByteA;
    pen.MakerFlagA = key.ByteB;
    pen.MakerFlagB = key.ByteC;
    pen.MakerAlt[1] = key.ExchangeName;
    pen.SymbolFont = CfgSymbFont;
    pen.Symbol = static_cast<int16_t>(std::min(n + 32, 255));
    return true;
}

std::string CompanionPrinted(int64_t v) {
    return (v < 0 ? "" : " ") + std::to_string(v) + " ";
}

void CompanionWriteFile(const std::string& path, const std::string& bytes) {
    if (ReplaceFileContents(path, bytes) != 0) RaiseError(ErrPathFileAccess, "cannot write " + path);
}

// A colour of a colour file, for the pen of its place (1 the first colour).
struct CompanionColour {
    bool Set = false;
    Color Colour;
    bool Labelled = false;   // a .00o record: number and name of its own
    std::string Number, Name;
};

CompanionColour& CompanionColourAt(std::vector<CompanionColour>& colours, size_t i) {
    if (colours.size() <= i) colours.resize(i + 1);
    return colours[i];
}

bool CompanionColoursFromLongs(const std::string& path, std::vector<CompanionColour>& colours) {
    std::string bytes;
    if (!FileReadWhole(path, bytes)) return false;
    EmbByteReader in(bytes);
    for (size_t i = 1; i <= 255 && in.Left() >= 4; ++i) {
        CompanionColour& c = CompanionColourAt(colours, i);
        c.Set = true;
        c.Colour = Color::FromLong(in.I32());
    }
    return true;
}

bool CompanionColoursFrom00o(const std::string& path, std::vector<CompanionColour>& colours) {
    std::string bytes;
    if (!FileReadWhole(path, bytes)) return false;
    EmbByteReader in(bytes);
    in.Seek(79);
    const int16_t count = in.I16();
    if (count < 0) return false;
    in.Seek(130);
    int16_t i = 0;
    do {
        ++i;
        if (i > kPensMax) break;
        const std::string text = TrimBlanks(in.Text(31));
        CompanionColour& c = CompanionColourAt(colours, static_cast<size_t>(i));
        c.Labelled = true;
        const size_t b = text.find(' ');
        if (b != std::string::npos) {
            c.Number = text.substr(0, b);
            c.Name = text.substr(b + 1);
        } else {
            c.Number = text;
        }
        c.Set = true;
        c.Colour = Color::FromLong(in.I32());
        in.Skip(8);
    } while (!in.AtEnd() && i < count);
    return true;
}

bool CompanionColoursFromCol(const std::string& path, std::vector<CompanionColour>& colours) {
    std::string text;
    if (!FileReadWhole(path, text)) return false;
    const std::vector<std::string> lines = CompanionLines(text);
    const std::string first = lines.empty() ? std::string() : TrimBlanks(lines[0]);
    if (first.empty() || !TextIsNumber(first) || first == "-" || first == ".") return true;
    const double count = LeadingValue(first);
    for (int32_t i = 1; i <= count && i <= kPensMax; ++i) {
        if (static_cast<size_t>(i) >= lines.size()) break;
        const std::string& line = lines[static_cast<size_t>(i)];
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t c; (c = line.find(',', start)) != std::string::npos; start = c + 1)
            fields.push_back(line.substr(start, c - start));
        fields.push_back(line.substr(start));
        if (fields.size() < 4) continue;
        const int32_t r = CLng(LeadingValue(fields[1]));
        const int32_t g = CLng(LeadingValue(fields[2]));
        const int32_t b = CLng(LeadingValue(fields[3]));
        const int32_t colour = CheckedAdd(CheckedAdd(r, CheckedMul(g, 256)), CheckedMul(b, 65536));
        CompanionColour& c = CompanionColourAt(colours, static_cast<size_t>(i));
        c.Set = true;
        c.Colour = Color::FromLong(colour);
    }
    return true;
}

// The colours of the design's first colour file (.00o for a 10o design,
// .edr, .rgb, .col); false when it has none. A damaged file is an error.
bool CompanionColoursRead(std::vector<CompanionColour>& colours) {
    const std::string base = FilePart(4, ImportFileName);
    if (CompanionUpper(FilePart(8, ImportFileName)) == "10O" && FileExists(base + ".00o") &&
        CompanionColoursFrom00o(base + ".00o", colours))
        return true;
    colours.clear();
    if (FileExists(base + ".edr")) {
        if (CompanionColoursFromLongs(base + ".edr", colours)) return true;
    } else if (FileExists(base + ".rgb")) {
        if (CompanionColoursFromLongs(base + ".rgb", colours)) return true;
    }
    colours.clear();
    if (FileExists(base + ".col") && CompanionColoursFromCol(base + ".col", colours)) return true;
    colours.clear();
    return false;
}

void CompanionBuiltinPalette() {
    for (size_t i = 1; i <= 32; ++i) {
        for (size_t p : {i, i + 32, i + 64}) {
            Pens[p].Colors[1] = Color(kEmbBuiltinPalette[i - 1]);
            Pens[p].FlossName[1] = LangText(0x21FD);
        }
    }
}

} // namespace

void EmbSwapTableLoad() {
    FlossTableLoad(AddBackslash(FolderTables) + "SwpMap1.tbl", FlossTables[kCompanionSwapTable],
                   FlossCounts[kCompanionSwapTable], -1, false);
}

std::string NumberStripZeros(const std::string& text) {
    size_t k = 0;
    while (k + 1 < text.size() && text[k] == '0') ++k;
    return text.substr(k);
}

Color ThreadColourLookup(Color defaultColour, const std::string& makerCode, const std::string& flossNumber) {
    Color colour = defaultColour;
    ThreadColourFind(makerCode, flossNumber, colour);
    return colour;
}

namespace {

bool ThreadColourFind(const std::string& makerCode, const std::string& flossNumber, Color& colour) {
    const std::string path = PaletteFilePath(makerCode);
    if (!FileExists(path)) return false;
    const int16_t fn = FreeFile();
    FileOpen(fn, path, FileMode::Input, FileAccess::Read);
    FileGuard guard(fn);
    FileSkip(3, fn);
    FileSkip(-3, fn);
    FileSkip(-1, fn);
    FileSkip(-1, fn);
    const int16_t count = FileGetInt16(fn);
    const std::string wanted = NumberStripZeros(flossNumber);
    for (int16_t i = 1; i <= count; ++i) {
        if (FileBytesLeft(fn) < 1) RaiseError(ErrInputPastEnd, "pen list ends early");
        const std::string number = FileGetPackedNum(fn);
        FileSkip(-3, fn);
        if (FileBytesLeft(fn) < 4) RaiseError(ErrInputPastEnd, "pen list ends early");
        const int32_t found = FileGetInt32(fn);
        if (NumberStripZeros(number) == wanted) {
            colour = Color::FromLong(found);
            return true;
        }
    }
    return false;
}

} // namespace

bool EmbInfoFileRead() {
    const std::string designName = FilePart(1 + 4, ImportFileName);
    std::string text;
    if (!CompanionInfoFileFind(designName, text)) return false;
    EmbSwapTableLoad();
    bool open = false;
    bool unresolved = false;
    // The colour changes whose thread no maker's pen list holds: they take
    // the colour the design's colour file holds for them.
    std::vector<int32_t> untabled;
    for (const std::string& raw : CompanionLines(text)) {
        const std::string line = TrimBlanks(raw);
        if (CompanionStartsWith(line, "Product Name:")) {
            if (open) break;
            open = CompanionValue(line, "Product Name:") == designName;
            continue;
        }
        if (!open) continue;
        int32_t n = 0;
        std::string rest;
        if (CompanionCcLine(line, n, rest)) {
            bool tableColour = false;
            if (!CompanionCcApply(n, rest, tableColour)) unresolved = true;
            else if (!tableColour) untabled.push_back(n);
        } else if (CompanionStartsWith(line, "Author:")) {
            PatAuthor = CompanionValue(line, "Author:");
        } else if (CompanionStartsWith(line, "Copyright:")) {
            PatCopyright = CompanionValue(line, "Copyright:");
        }
    }
    if (!untabled.empty()) {
        std::vector<CompanionColour> colours;
        try {
            CompanionColoursRead(colours);
        } catch (const RuntimeError&) {
            // A damaged colour file: the colours stay as they were.
            colours.clear();
        }
        for (const int32_t n : untabled)
            if (static_cast<size_t>(n) < colours.size() && colours[static_cast<size_t>(n)].Set)
                Pens[static_cast<size_t>(n)].Colors[1] = colours[static_cast<size_t>(n)].Colour;
    }
    return open && !unresolved;
}

void EmbColourFileRead() {
    std::vector<CompanionColour> colours;
    bool found = false;
    try {
        found = CompanionColoursRead(colours);
    } catch (const RuntimeError&) {
        // A damaged colour file: the built-in colours below.
        found = false;
    }
    if (!found) {
        CompanionBuiltinPalette();
        return;
    }
    for (size_t i = 1; i < colours.size() && i <= static_cast<size_t>(kPensMax); ++i) {
        const CompanionColour& c = colours[i];
        if (!c.Set) continue;
        PalEnt& pen = Pens[i];
        pen.Colors[1] = c.Colour;
        if (c.Labelled) {
            pen.FlossNo[1] = c.Number;
            if (!c.Name.empty()) pen.FlossName[1] = c.Name;
        } else {
            pen.FlossName[1] = LangText(0x21FF);
        }
    }
}

void EmbCompanionWrite(bool write00o) {
    const std::string base = FilePart(4, ExportFileName);
    const std::string design = FilePart(1 + 4, ExportFileName);
    auto penOf = [](int16_t k) -> const PalEnt& {
        const int16_t p = ExportPenOrder.at(static_cast<size_t>(k));
        if (p < 0 || p > kPensMax) RaiseError(ErrSubscript, "pen beyond the pen table");
        return Pens[static_cast<size_t>(p)];
    };

    std::string colours;
    for (int16_t k = 1; k <= ExportPenCount; ++k) EmbPutLong(colours, penOf(k).Colors[1].ToLong());
    CompanionWriteFile(base + ".edr", colours);
    CompanionWriteFile(base + ".rgb", colours);

    EmbSwapTableLoad();
    int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int32_t i = 1; i <= EmbStitchCount; ++i) {
        const PointRecord& r = EmbStitches.at(static_cast<size_t>(i));
        if (i == 1) {
            minX = maxX = r.X;
            minY = maxY = r.Y;
        }
        minX = std::min<int32_t>(minX, r.X);
        maxX = std::max<int32_t>(maxX, r.X);
        minY = std::min<int32_t>(minY, r.Y);
        maxY = std::max<int32_t>(maxY, r.Y);
    }
    const double w = maxX - minX;
    const double h = maxY - minY;
    const std::string crlf = "\r\n";
    std::string txt;
    txt += "Product Name: " + design + crlf;
    txt += "Number of colors used in sewout:" + CompanionPrinted(ExportPenCount) + crlf;
    txt += "Size: " + FormatDecimal(w / 254.0, 2, false) + "(w) X " + FormatDecimal(h / 254.0, 2, false) + "(h) (" +
           FormatDecimal(w * 0.1, 1, false) + " X " + FormatDecimal(h * 0.1, 1, false) + "mm)" + crlf;
    txt += "Stitches:" + CompanionPrinted(EmbStitchCount) + crlf;
    for (int16_t k = 1; k <= ExportPenCount; ++k) {
        const PalEnt& pen = penOf(k);
        const std::string swap = CompanionSwapSpelling(pen.MakerName[1]);
        const std::string maker = swap.empty() ? pen.MakerName[1] : swap;
        txt += "CC" + std::to_string(k) + ": " + pen.FlossName[1] + " " + maker + " " + pen.FlossNo[1] + crlf;
    }
    if (!PatAuthor.empty() || !PatCopyright.empty()) txt += crlf;
    if (!PatAuthor.empty()) txt += "Author:  " + PatAuthor + crlf;
    if (!PatCopyright.empty()) txt += "Copyright:  " + PatCopyright + crlf;
    CompanionWriteFile(base + ".txt", txt);

    if (write00o) {
        std::string o(75, '\x01');
        EmbPutLong(o, EmbStitchCount);
        EmbPutLong(o, ExportPenCount);
        o.append(47, '\x01');
        for (int16_t k = 1; k <= ExportPenCount; ++k) {
            const PalEnt& pen = penOf(k);
            std::string label = pen.FlossName[1].empty() ? pen.FlossNo[1] : pen.FlossNo[1] + " " + pen.FlossName[1];
            label.resize(31, ' ');
            o += label;
            EmbPutLong(o, pen.Colors[1].ToLong());
            o.append(8, '\x01');
        }
        CompanionWriteFile(base + ".00o", o);
    }
}

} // namespace tme
