#include "pattern/b_PaletteImport.h"

#include <algorithm>

#include <QFile>

#include "core/SortedList.h"
#include "core/b_Dialogs.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Shifts.h"
#include "pattern/b_PaletteLists.h"
#include "platform/Ansi.h"

namespace tme {

namespace {

constexpr int64_t kImportFileMax = 16 * 1024 * 1024;

uint32_t U32(const std::string& b, size_t p) {
    uint32_t u = 0;
    for (int k = 3; k >= 0; --k) u = (u << 8) | static_cast<uint8_t>(b[p + static_cast<size_t>(k)]);
    return u;
}
int16_t I16(const std::string& b, size_t p) {
    return static_cast<int16_t>(static_cast<uint8_t>(b[p]) | (static_cast<uint8_t>(b[p + 1]) << 8));
}
// A field that ends at its first zero, without the blanks around it.
std::string ZeroEnded(const std::string& b, size_t p, size_t n) { return TrimChar(b.substr(p, n), false); }

} // namespace

bool PaletteFileRead(const std::string& path, int16_t fileType, ImportedPalette& out) {
    out = ImportedPalette{};
    QFile f(AnsiToQString(path));
    if (!f.exists() || f.size() > kImportFileMax || !f.open(QIODevice::ReadOnly)) return false;
    const QByteArray raw = f.readAll();
    const std::string b(raw.constData(), static_cast<size_t>(raw.size()));
    ImportedPalette p;
    switch (fileType) {
    case 1: {
        if (b.size() < 87) return false;
        p.MakerCode = b.substr(30, 3);
        p.Version = static_cast<int32_t>(U32(b, 33));
        p.Title = TrimBlanks(b.substr(37, 50));
        size_t pos = 87 + (p.Version == 100000 ? 24 : 12);
        if (pos > b.size()) return false;
        while (b.size() - pos >= 53) {
            const std::string name = TrimBlanks(b.substr(pos, 10));
            const int16_t r = I16(b, pos + 40), g = I16(b, pos + 42), bl = I16(b, pos + 44);
            if (r < 0 || g < 0 || bl < 0) return false;
            p.Colours.emplace_back(name, RGB(static_cast<uint8_t>(std::min<int16_t>(r, 255)),
                                             static_cast<uint8_t>(std::min<int16_t>(g, 255)),
                                             static_cast<uint8_t>(std::min<int16_t>(bl, 255))));
            pos += 53;
        }
        break;
    }
    case 2: {
        if (b.size() < 8 || U32(b, 0) != 0x98765431u) return false;
        const int16_t count = I16(b, 4);
        const int16_t version = I16(b, 6);
        if ((version != 4 && version != 5) || count < 0) return false;
        p.Version = version;
        const size_t size = version == 4 ? 111 : 123;
        const size_t lead = version == 4 ? 1 : 3;
        if ((b.size() - 8) / size < static_cast<size_t>(count)) return false;
        for (int16_t i = 0; i < count; ++i) {
            const size_t pos = 8 + static_cast<size_t>(i) * size;
            const std::string name = ZeroEnded(b, pos + lead, 11);
            const uint32_t colour = U32(b, pos + lead + 11 + 41) & 0xFFFFFFu;
            p.Colours.emplace_back(name, Color(colour));
        }
        break;
    }
    case 3: {
        if (b.size() < 31) return false;
        p.Title = ZeroEnded(b, 0, 29);
        const int16_t count = I16(b, 29);
        if (count < 0 || (b.size() - 31) / 32 < static_cast<size_t>(count)) return false;
        for (int16_t i = 0; i < count; ++i) {
            const size_t pos = 31 + static_cast<size_t>(i) * 32;
            std::string name = ZeroEnded(b, pos, 28);
            const size_t blank = name.find(' ');
            if (blank != std::string::npos) name = name.substr(0, blank);
            p.Colours.emplace_back(name, RGB(static_cast<uint8_t>(b[pos + 29]), static_cast<uint8_t>(b[pos + 30]),
                                             static_cast<uint8_t>(b[pos + 31])));
        }
        break;
    }
    default: break;
    }
    out = std::move(p);
    return true;
}

std::string PaletteImportQuestion(const ImportedPalette& palette, const std::string& path) {
    std::string q;
    if (!palette.MakerCode.empty()) q += palette.MakerCode + " - ";
    q += palette.Title.empty() ? FilePart(5, path) : palette.Title;
    if (palette.Version != 0) q += " (v" + VersionText(palette.Version, 0) + ")";
    q += "\r\n" + LangText(0x152D, std::to_string(palette.Colours.size())) + "\r\n\r\n" + LangText(0x301F);
    return q;
}

int16_t PaletteFileImport(const std::string& path, int16_t fileType) {
    ImportedPalette palette;
    if (!PaletteFileRead(path, fileType, palette)) return 0;
    const int16_t answer = AskMe(-100, 0, PaletteImportQuestion(palette, path));
    if (answer == 0 || answer == kAnswerNone) return 0;
    if (palette.Colours.empty()) {
        PaletteListCount = 0;
        return 0;
    }
    if (palette.Colours.size() > 32767) return 0;
    // Sorted by name without regard to case, duplicates kept in file order.
    std::vector<size_t> order(palette.Colours.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t c) {
        return CompareNoCase(palette.Colours[a].first, palette.Colours[c].first) < 0;
    });
    std::vector<PaletteListEntry> list{PaletteListEntry{}};
    for (size_t i : order) list.push_back({palette.Colours[i].first, std::string(), palette.Colours[i].second});
    PaletteList = std::move(list);
    PaletteListCount = static_cast<int16_t>(order.size());
    return answer;
}

} // namespace tme
