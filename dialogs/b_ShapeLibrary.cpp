// The picture libraries as lists.
#include "dialogs/b_ShapeLibrary.h"
#include "platform/PictureSize.h"

#include <cmath>
#include <cstdlib>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "platform/Ansi.h"
#include "render/b_ShapeFiles.h"

namespace tme {

namespace {

constexpr int16_t kTxtLangCodeShpLib = TextId(0x0FFF);
constexpr int16_t kTxtLangFallbackShpLib = TextId(0x0FFC);
constexpr int16_t kTxtLeftOutShpLib = TextId(0x2026);
constexpr qint64 kShapeFileMaxShpLib = 1 << 20;
constexpr qint64 kPictureFileMaxShpLib = 16 << 20;
constexpr int32_t kPicturePixelsMaxShpLib = 4096;
constexpr int32_t kPointsMaxShpLib = 10000;
constexpr double kCoordMaxShpLib = 16.0;

// The whole file when it is readable and at most max bytes.
bool LibReadFile(const std::string& path, qint64 max, std::string& out) {
    QFile f(AnsiPath(path));
    if (!f.open(QIODevice::ReadOnly)) return false;
    if (f.size() > max) return false;
    const QByteArray b = f.read(max + 1);
    if (b.size() > max) return false;
    out.assign(b.constData(), static_cast<size_t>(b.size()));
    return true;
}

// The fields of a text written for sequential input: blanks and line breaks
// before a field are skipped; a field in double quotes runs to the closing
// quote; another ends at a comma or a line break.
class FieldReaderShpLib {
public:
    explicit FieldReaderShpLib(const std::string& text) : t_(text) {}

    bool AtEnd() {
        SkipSpace();
        return pos_ >= t_.size();
    }

    // The next field; false at the end.
    bool Next(std::string& field) {
        SkipSpace();
        if (pos_ >= t_.size()) return false;
        field.clear();
        if (t_[pos_] == '"') {
            const size_t close = t_.find('"', pos_ + 1);
            const size_t end = close == std::string::npos ? t_.size() : close;
            field = t_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = close == std::string::npos ? t_.size() : close + 1;
            // Up to the separator after the closing quote.
            while (pos_ < t_.size() && t_[pos_] != ',' && t_[pos_] != '\n' && t_[pos_] != '\r') ++pos_;
        } else {
            const size_t start = pos_;
            while (pos_ < t_.size() && t_[pos_] != ',' && t_[pos_] != '\n' && t_[pos_] != '\r') ++pos_;
            field = t_.substr(start, pos_ - start);
            while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.pop_back();
        }
        if (pos_ < t_.size() && t_[pos_] == ',') ++pos_;
        return true;
    }

    // The next field as a finite number; false at the end or for a field
    // that is no number.
    bool Number(double& v) {
        std::string f;
        if (!Next(f)) return false;
        return ParseNumber(f, v);
    }

    static bool ParseNumber(const std::string& f, double& v) {
        size_t a = 0, b = f.size();
        while (a < b && (f[a] == ' ' || f[a] == '\t')) ++a;
        while (b > a && (f[b - 1] == ' ' || f[b - 1] == '\t')) --b;
        if (a == b) {
            v = 0.0;   // an empty number field reads as 0
            return true;
        }
        const std::string s = f.substr(a, b - a);
        char* end = nullptr;
        v = std::strtod(s.c_str(), &end);
        return end == s.c_str() + s.size() && std::isfinite(v);
    }

private:
    void SkipSpace() {
        while (pos_ < t_.size() && (t_[pos_] == ' ' || t_[pos_] == '\t' || t_[pos_] == '\r' || t_[pos_] == '\n'))
            ++pos_;
    }
    const std::string& t_;
    size_t pos_ = 0;
};

qint64 LibFileLength(const std::string& path) {
    const QFileInfo fi(AnsiPath(path));
    return fi.exists() ? fi.size() : -1;
}

std::string LibStem(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// A text that is a whole number 0..999 (blanks around it allowed).
bool LibMaskNumber(const std::string& field, int32_t& n) {
    size_t a = 0, b = field.size();
    while (a < b && field[a] == ' ') ++a;
    while (b > a && field[b - 1] == ' ') --b;
    if (a == b || b - a > 6) return false;
    int32_t v = 0;
    for (size_t i = a; i < b; ++i) {
        if (field[i] < '0' || field[i] > '9') return false;
        v = v * 10 + (field[i] - '0');
    }
    n = v;
    return true;
}

void LibTellLeftOut() {
    if (ShapeListLeftOut.empty()) return;
    std::string names;
    for (const std::string& n : ShapeListLeftOut) names += (names.empty() ? "" : ", ") + n;
    TellMe(-100, LangText(kTxtLeftOutShpLib, names));
}

} // namespace

int32_t ShapeListCount() { return static_cast<int32_t>(ShapeList.size()) - 1; }
int32_t FrameListCount() { return static_cast<int32_t>(FrameList.size()) - 1; }

std::string ShapeLibraryFolder(int16_t kind) {
    switch (kind) {
    case 1:
    case 2:
    case 3: return FolderShapes.empty() ? ShapesFolder() : FolderShapes;
    case 4: return FolderMasks.empty() ? AddBackslash(ShapesFolder()) + "Masks" : FolderMasks;
    case 5: return FolderPapers.empty() ? AddBackslash(FolderProgram) + "Papers" : FolderPapers;
    case 6: return FolderGUI.empty() ? GuiFolder() : FolderGUI;
    default: return {};
    }
}

bool ShapeNameLike(const std::string& name, const std::string& pattern) {
    // Backtracking over the last "*" only: linear in practice.
    size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
    const auto matchOne = [&](size_t& pi, char c) -> bool {
        const char pc = pattern[pi];
        if (pc == '?') {
            ++pi;
            return true;
        }
        if (pc == '[') {
            const size_t close = pattern.find(']', pi + 1);
            if (close == std::string::npos) return false;
            const bool hit = pattern.find(c, pi + 1) < close;
            pi = close + 1;
            return hit;
        }
        if (pc == c) {
            ++pi;
            return true;
        }
        return false;
    };
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starN = n;
            continue;
        }
        size_t pi = p;
        if (p < pattern.size() && matchOne(pi, name[n])) {
            p = pi;
            ++n;
            continue;
        }
        if (starP == std::string::npos) return false;
        p = starP;
        n = ++starN;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string ShapeLabelPick(const std::string& field, const std::string& first, const std::string& fallback) {
    std::vector<std::string> items;
    const int16_t n = field.empty() ? 0 : SplitList(field, "|", items, true);
    for (const std::string& code : {first + ":", fallback + ":"}) {
        for (int16_t i = 1; i <= n; ++i) {
            const std::string& it = items[static_cast<size_t>(i)];
            if (it.compare(0, code.size(), code) == 0) return it.size() > 3 ? it.substr(3) : std::string();
        }
    }
    return {};
}

bool ShapeFileUsable(const std::string& path, std::string* labels) {
    std::string text;
    if (!LibReadFile(path, kShapeFileMaxShpLib, text)) return false;
    FieldReaderShpLib r(text);
    std::string first;
    if (!r.Next(first)) return false;
    int blocks = 0;
    while (blocks < 8 && !r.AtEnd()) {
        double count = 0.0;
        if (!r.Number(count)) return false;
        if (count < 0.0 || count > kPointsMaxShpLib || count != std::floor(count)) return false;
        for (int32_t i = 0; i < static_cast<int32_t>(count) * 2; ++i) {
            double v = 0.0;
            if (!r.Number(v) || std::fabs(v) > kCoordMaxShpLib) return false;
        }
        ++blocks;
    }
    if (blocks == 0) return false;
    if (labels) *labels = first;
    return true;
}

bool LibraryPictureUsable(const std::string& path) {
    const qint64 length = LibFileLength(path);
    if (length <= 0 || length > kPictureFileMaxShpLib) return false;
    if (!PictureWithin(PictureMeasureFile(path))) return false;
    QImageReader reader(AnsiPath(path));
    if (!reader.canRead()) return false;
    const QSize s = reader.size();
    return s.width() >= 1 && s.height() >= 1 && s.width() <= kPicturePixelsMaxShpLib && s.height() <= kPicturePixelsMaxShpLib;
}

std::vector<std::string> MaskLabelsRead(const std::string& path) {
    std::vector<std::string> labels(1000);
    std::string text;
    if (!LibReadFile(path, kShapeFileMaxShpLib, text)) return labels;
    int32_t previousFirst = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end;
        while (at < text.size() && (text[at] == '\r' || text[at] == '\n')) ++at;
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        // Three fields by the field rules; fields left out read as empty.
        FieldReaderShpLib r(line);
        std::string f1, f2, f3;
        r.Next(f1);
        r.Next(f2);
        r.Next(f3);
        int32_t first = previousFirst;
        if (!LibMaskNumber(f1, first)) {
            double v = 0.0;
            // A number outside the table skips the line; any other text reuses
            // the first number of the line before.
            if (FieldReaderShpLib::ParseNumber(f1, v) && !f1.empty()) continue;
            first = previousFirst;
        }
        if (first > 999) continue;
        previousFirst = first;
        int32_t last = first;
        if (!LibMaskNumber(f2, last)) {
            double v = 0.0;
            if (FieldReaderShpLib::ParseNumber(f2, v) && f2.find_first_not_of(" ") != std::string::npos) continue;
            last = first;
        }
        if (first > 999 || last > 999) continue;
        for (int32_t m = first; m <= last; ++m) labels[static_cast<size_t>(m)] = f3;
    }
    return labels;
}

void ShapeListFill(int16_t kind) {
    QCoreApplication::processEvents();
    ShapeList.assign(1, ShapeListEntry{});
    ShapeListLeftOut.clear();
    if (kind < 1 || kind > 6) return;
    const std::string folder = ShapeLibraryFolder(kind);
    static const char* const kPatterns[6] = {"*.osh", "*.csh", "*.psh", "*.png", "*.png", "*.png"};
    SortedListRef scratch(XFerLS);
    ListFillDir(scratch, folder, kPatterns[kind - 1], 1, 0, "");
    const int32_t items = XFerLS.ListCount();
    const std::string lang = LangText(kTxtLangCodeShpLib), fallback = LangText(kTxtLangFallbackShpLib);

    if (kind >= 4) {
        static const char* const kNames[3] = {"[0123456789][0123456789][0123456789].png",
                                              "[0123456789][0123456789][0123456789]-*.png", "Canvas??.png"};
        const std::string pattern = kNames[kind - 4];
        std::vector<std::string> labels;
        if (kind == 4) {
            std::string file = AddBackslash(folder) + lang + ".masks.lbl";
            if (!FileExists(file, true)) file = AddBackslash(folder) + fallback + ".masks.lbl";
            labels = MaskLabelsRead(file);
        }
        for (int32_t i = 0; i < items; ++i) {
            const std::string item = XFerLS.List(i);
            if (!ShapeNameLike(item, pattern)) continue;
            if (!LibraryPictureUsable(AddBackslash(folder) + item)) {
                ShapeListLeftOut.push_back(item);
                continue;
            }
            ShapeListEntry e;
            e.Name = LibStem(item);
            if (kind == 4) {
                const int32_t number = std::atoi(e.Name.c_str());
                e.Label = std::to_string(number);
                const std::string& text = labels[static_cast<size_t>(number)];
                if (!text.empty()) e.Label += " - " + text;
            } else {
                e.Label = e.Name;
            }
            ShapeList.push_back(std::move(e));
        }
        LibTellLeftOut();
        return;
    }

    for (int32_t i = 0; i < items; ++i) {
        const std::string item = XFerLS.List(i);
        std::string path = AddBackslash(folder) + item;
        if (LibFileLength(path) == 0 && kind > 1) path = FilePart(4, path) + ".osh";
        std::string field;
        if (!ShapeFileUsable(path, &field)) {
            ShapeListLeftOut.push_back(item);
            continue;
        }
        ShapeListEntry e;
        e.Name = LibStem(item);
        e.Label = ShapeLabelPick(field, lang, fallback);
        if (e.Label.empty()) e.Label = "(" + e.Name + ")";
        ShapeList.push_back(std::move(e));
    }
    LibTellLeftOut();
}

void FrameListFill() {
    FrameList.assign(1, ShapeListEntry{});
    const std::string folder = ShapeLibraryFolder(1);
    SortedList names;
    SortedListRef list(names);
    ListFillDir(list, folder, "*.fsh", 1, 0, "");
    const std::string lang = LangText(kTxtLangCodeShpLib), fallback = LangText(kTxtLangFallbackShpLib);
    for (int32_t i = 0; i < names.ListCount(); ++i) {
        const std::string stem = LibStem(names.List(i));
        std::string text;
        if (!LibReadFile(AddBackslash(folder) + names.List(i), kShapeFileMaxShpLib, text)) continue;
        if (!ShapeFileExists(stem, 0)) continue;
        FieldReaderShpLib r(text);
        std::string field;
        r.Next(field);
        ShapeListEntry e;
        e.Name = stem;
        e.Label = ShapeLabelPick(field, lang, fallback);
        if (e.Label.empty()) e.Label = "(" + stem + ")";
        FrameList.push_back(std::move(e));
    }
}

} // namespace tme
