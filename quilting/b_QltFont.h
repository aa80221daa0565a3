#pragma once
// The quilting font, word shaping and the point buffer shared by the path
// editors of all windows.
//
// The font file (Default.kxqff in the program's Fonts folder): a 28-byte
// header, a 16-bit glyph count, per glyph (code byte, first point 16-bit,
// point count 16-bit), then the point table of 9-byte points (x, y floats,
// kind byte), points counted from 1. A glyph's points are offsets from the
// pen position where the previous glyph ended.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "quilting/c_Qeditor.h"

namespace tme {

struct QltGlyph {
    uint8_t Code = 0;
    int16_t First = 0;
    int16_t Count = 0;
};

inline std::array<QltGlyph, 256> FontGlyphs{};
inline std::vector<QltPathPoint> FontPts{QltPathPoint{}};   // 1..P, italic slant applied
inline bool FontLoaded = false;
inline int16_t FontItalic = 0;
// Where the font is read from; empty: FolderFonts + "/Default.kxqff".
inline std::string QltFontFile;

// The point buffer: element 0 the reference point, 1..PointBufCount offsets.
inline std::vector<QltPathPoint> PointBuf{QltPathPoint{}};
inline int32_t PointBufCount = 0;

// Builds the points of a word (1..count, element 0 at the origin). A missing
// or damaged font file gives no points; glyph records that point outside
// the point table are dropped.
void QltFontLoadDefault(const std::string& text, std::vector<QltPathPoint>& pts, int32_t& count, int16_t italic);
// w * sin(x * halves * pi / w) / 10; 0 for a width of 0.
float QltSineOffset(float x, float width, float halves);
// Lays source points 1..n along the segment (x1, y1)-(x2, y2), scaled to its
// length, with an effect (0..7), into dst (1..n). A word of width 0 is laid
// unscaled.
void QltWaveSegment(const std::vector<QltPathPoint>& src, int32_t n, float x1, float y1, float x2, float y2,
                    std::vector<QltPathPoint>& dst, bool absolute, int16_t effect, bool keepUpright);
// Inserts points 1..n (offsets) after path point at, inline or hung (out
// along the points and back to the anchor).
void QltPointsInsert(std::vector<QltPathPoint>& path, int32_t& count, int32_t at, std::vector<QltPathPoint>& pts,
                     int32_t n, bool hang);
void QltPointsCopy(const std::vector<QltPathPoint>& path, int32_t from, int32_t to);
void QltPointsPaste(std::vector<QltPathPoint>& path, int32_t& count, int32_t at);

} // namespace tme
