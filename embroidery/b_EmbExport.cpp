#include "embroidery/b_EmbExport.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "embroidery/b_EmbCompanion.h"
#include "embroidery/b_EmbFormats.h"
#include "platform/Numeric.h"
#include "platform/SafeFile.h"

namespace tme {

int16_t EmbMaxStitchLen() {
    const int16_t index = std::clamp<int16_t>(CfgEmbMaxLg, 0, 22);
    return static_cast<int16_t>(5 * index + 10);
}

void EmbPenOrderByRuns() {
    ExportPenOrder.assign(1, 0);
    int16_t last = 0;
    for (int32_t i = 1; i <= EmbStitchCount && static_cast<size_t>(i) < EmbStitches.size(); ++i) {
        const int16_t pen = EmbStitches[static_cast<size_t>(i)].Pen;
        if (i == 1 || pen != last) ExportPenOrder.push_back(pen);
        last = pen;
    }
    ExportPenCount = Narrow16(static_cast<int64_t>(ExportPenOrder.size()) - 1);
}

bool EmbTrimPartner(int32_t i) {
    if (i < 2 || i > EmbStitchCount || static_cast<size_t>(i) >= EmbStitches.size()) return false;
    const PointRecord& r = EmbStitches[static_cast<size_t>(i)];
    const PointRecord& p = EmbStitches[static_cast<size_t>(i - 1)];
    return r.Flag == 3 && p.Flag == 2 && r.X == p.X && r.Y == p.Y && r.Pen == p.Pen;
}

bool EmbColourChangesFit(const std::string& formatName) {
    const int32_t changes = std::max(EmbColourRunCount() - 1, 0);
    if (changes <= kEmbMaxColourChanges) return true;
    EmbWriteMessage = LangText(0x21F0, FilePart(1, ExportFileName), formatName, std::to_string(kEmbMaxColourChanges));
    return false;
}

bool MachineExport(int16_t code, int16_t /*second*/) {
    EmbWriteMessage.clear();
    EmbTrimPairs = code == kEmbExportDst ? -1 : 0;
    const bool relative = code == kEmbExportDst || code == kEmbExportExp || code == kEmbExportKsm ||
                          code == kEmbExport10o || code == kEmbExportJef;
    if (relative) {
        EmbPenOrderByRuns();
    } else {
        ExportPenCount = std::max<int16_t>(PenCount, 0);
        ExportPenOrder.assign(static_cast<size_t>(ExportPenCount) + 1, 0);
        for (int16_t k = 1; k <= ExportPenCount; ++k) ExportPenOrder[static_cast<size_t>(k)] = k;
    }
    switch (code) {
    case kEmbExportDst: return EmbWriteDst();
    case kEmbExportExp: return EmbWriteExp();
    case kEmbExportJef: return EmbWriteJef();
    case kEmbExportKsm: return EmbWriteKsm();
    case kEmbExportPcs: return EmbWritePcs();
    case kEmbExport10o: return EmbWrite10o();
    case kEmbExportDxf: return EmbWriteDxf();
    default:
        EmbWriteMessage = LangText(0x21FA, std::to_string(code));
        return false;
    }
}

void EmbMoveSplit(int32_t dx, int32_t dy, bool isJump) {
    const double m = EmbMoveLimit[isJump ? 1 : 0];
    if (!(m >= 2.0)) RaiseError(ErrInvalidArgument, "move limit too small");
    // Each piece but the last takes nearly the whole limit, so the loop ends
    // after about length / limit pieces.
    for (int guard = 0; guard < 100000; ++guard) {
        const double length = RoundHalfEven(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
        if (m >= length) {
            EmbPieces.push_back({dx, dy});
            ++EmbPieceCount;
            return;
        }
        const int32_t sx = (dx > 0) - (dx < 0);
        const int32_t sy = (dy > 0) - (dy < 0);
        const int32_t ax = std::abs(dx);
        const int32_t ay = std::abs(dy);
        const float theta = ax == 0 ? 1.5707964f : static_cast<float>(std::atan(static_cast<double>(ay) / ax));
        const auto stepX = static_cast<int32_t>(std::floor(m * std::cos(static_cast<double>(theta))));
        const auto stepY = static_cast<int32_t>(std::floor(m * std::sin(static_cast<double>(theta))));
        EmbPieces.push_back({stepX * sx, stepY * sy});
        ++EmbPieceCount;
        dx = (ax - stepX) * sx;
        dy = (ay - stepY) * sy;
    }
    RaiseError(ErrOverflow, "move too long to split");
}

bool EmbWriterRun(const std::string& formatName, bool companions, bool write00o,
                  const std::function<bool(std::string& out)>& body) {
    EmbWriteMessage.clear();
    const std::string file = FilePart(1, ExportFileName);
    try {
        ExportStep = 1;
        if (EmbStitchCount < 1) {
            EmbWriteMessage = LangText(0x21F1, file);
            return false;
        }
        ExportStep = 2;
        std::string out;
        out.reserve(static_cast<size_t>(EmbStitchCount) * 4 + 1024);
        ExportStep = 3;
        if (!body(out)) {
            if (EmbWriteMessage.empty()) EmbWriteMessage = LangText(0x21F2, file);
            return false;
        }
        if (ReplaceFileContents(ExportFileName, out) != 0) {
            EmbWriteMessage = LangText(0x21F2, file);
            return false;
        }
        ExportStep = 0;
        if (companions) {
            try {
                EmbCompanionWrite(write00o);
            } catch (const RuntimeError&) {
                EmbWriteMessage = LangText(0x21FC, file, formatName);
                return false;
            }
        }
        return true;
    } catch (const RuntimeError&) {
        EmbWriteMessage = LangText(0x21F2, file);
    } catch (const std::bad_alloc&) {
        EmbWriteMessage = LangText(0x21F2, file);
    }
    return false;
}

} // namespace tme
