#pragma once
// The stitch-list walk of the relative-move writers (declared in
// b_EmbExport.h).
#include <cstdlib>

#include "embroidery/b_EmbExport.h"
#include "embroidery/b_EmbStitches.h"
#include "platform/Errors.h"

namespace tme {

template <typename ColourChange, typename Move>
void EmbFrameWalk(bool measure, ColourChange&& colourChange, Move&& move) {
    if (EmbStitchCount < 1 || static_cast<size_t>(EmbStitchCount) >= EmbStitches.size())
        RaiseError(ErrSubscript, "no stitches to write");
    int16_t pen = EmbStitches[1].Pen;
    for (int32_t i = 1; i <= EmbStitchCount; ++i) {
        const PointRecord& r = EmbStitches[static_cast<size_t>(i)];
        const PointRecord& prev = EmbStitches[static_cast<size_t>(i == 1 ? 1 : i - 1)];
        const int32_t dx = static_cast<int32_t>(r.X) - prev.X;
        const int32_t dy = static_cast<int32_t>(prev.Y) - r.Y;
        const bool isJump = r.Flag >= 1 && r.Flag <= 3;
        if (measure) EmbMoveBy(dx, dy);
        if (r.Pen != pen) {
            colourChange(i);
            pen = r.Pen;
        }
        const int32_t m = static_cast<int32_t>(EmbMoveLimit[isJump ? 1 : 0]);
        if (std::abs(dx) <= m && std::abs(dy) <= m) {
            move(i, dx, dy, isJump, true);
        } else {
            EmbPieceCount = 0;
            EmbPieces.clear();
            EmbMoveSplit(dx, dy, isJump);
            for (int32_t k = 0; k < EmbPieceCount; ++k) {
                const auto& piece = EmbPieces[static_cast<size_t>(k)];
                move(i, piece[0], piece[1], isJump, k + 1 == EmbPieceCount);
            }
        }
    }
}

} // namespace tme
