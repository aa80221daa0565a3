#include "pattern/b_PaletteFile.h"

#include <algorithm>

#include "core/b_ProgramState.h"
#include "core/c_Paths.h"
#include "pattern/b_PenForm.h"
#include "platform/SafeFile.h"

namespace tme {

namespace {

struct PaletteBytesWriter {
    std::string& out;
    void U8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    void I16(int16_t v) {
        const auto u = static_cast<uint16_t>(v);
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    void I32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    }
    void S2(const std::string& s) {
        I16(static_cast<int16_t>(std::min<size_t>(s.size(), 32767)));
        out.append(s, 0, std::min<size_t>(s.size(), 32767));
    }
};

} // namespace

std::string PaletteFileBytes(const std::vector<PalEnt>& pens, int16_t first, int16_t last) {
    std::string out;
    PaletteBytesWriter w{out};
    const int16_t count = last >= first ? static_cast<int16_t>(last - first + 1) : int16_t{0};
    w.I16(count);
    for (int16_t p = first; p <= last && static_cast<size_t>(p) < pens.size(); ++p)
        PenFormWrite(w, pens[static_cast<size_t>(p)]);
    return out;
}

int32_t PaletteFileWrite(const std::string& path, const std::vector<PalEnt>& pens, int16_t count) {
    const int16_t last = static_cast<int16_t>(std::min<size_t>(static_cast<size_t>(std::max<int16_t>(count, 0)),
                                                               pens.empty() ? 0 : pens.size() - 1));
    return ReplaceFileContents(path, PaletteFileBytes(pens, 1, last));
}

std::string PaletteKindSuffix(int16_t patternKind) {
    switch (patternKind) {
    case 1: return ".emb";
    case 2: return ".knt";
    case 3: return ".lhk";
    default: return {};
    }
}

std::string PaletteUserFile(const std::string& name, int16_t patternKind) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return {};
    return AddBackslash(FolderAppData) + name + PaletteKindSuffix(patternKind) + ".kxpal";
}

} // namespace tme
