#pragma once
// Finished charm tiles kept between drawings.
//
// A charm's tile, once its elements are drawn and the display options
// (smoothing, outline, white or grey inside) applied, depends only on what
// the key names: the charm's definition (elements, colours, text, picture
// settings and the picture file's size and time), the tile's plan and size
// in pixels, the cell size, the display options and the base colours. The
// overlay pass keeps such tiles here and lays a kept tile over the view in
// place of drawing the elements again; what depends on the view under the
// charm (transparency, shadow) is still done on every drawing.
//
// The store is bounded in memory: the tiles used least recently go first.
// Only screen drawings use it (a print or a picture render draws anew).
#include <cstddef>
#include <climits>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QImage>

#include "platform/Color.h"
#include "render/b_PictureEffects.h"

namespace tme {

// A finished tile as it is laid over the view: per row, the runs of the
// columns that change what lies under them. The pixels the tile covers
// (mask black) become the tile's colour, whole runs of them at once; the
// edge pixels (mask neither black nor white, or colours over a white mask)
// are mask AND view OR colour; pixels left alone (mask white, colours
// black) are in no run. Laid over a 32-bit view this gives the pixels the
// mask and the colour picture give laid one after the other. Covered pixels
// of one colour side by side (kCharmFillRunMin or more) are one run that
// fills them with its colour, read once.
constexpr int32_t kCharmFillRunMin = 8;

struct CharmTileRuns {
    struct Run {
        int32_t X = 0;         // first column
        int32_t Len = 0;       // columns
        bool Blend = false;    // edge pixels: Data holds mask, colour pairs
        bool Fill = false;     // covered pixels of one colour: Data holds it once
        uint32_t Offset = 0;   // into Data
    };
    std::vector<Run> Runs;
    std::vector<uint32_t> RowFirst;   // per row its first run; Height + 1 entries
    std::vector<uint32_t> Data;       // finished colours (0xFFRRGGBB) of copied runs, pairs of blended ones
    int32_t Width = 0;
    int32_t Height = 0;
    // Given when the runs are made (NewRunsId), never again; 0: none. The
    // runs are not changed once made.
    uint64_t Id = 0;

    bool Empty() const { return RowFirst.empty(); }
    size_t Bytes() const;
};

// The runs of a tile's mask and colour picture (two alike 32-bit colour
// pictures); empty for other pictures.
CharmTileRuns CharmTileRunsOf(const QImage& mask, const QImage& colors);

// Lays the tile's runs over the 32-bit colour view at (x, y), no more than
// w x h pixels of it, clipped to the view and to its rows rowFrom ..
// rowTo - 1; false (nothing laid) for a view of another format.
bool CharmTileRunsLay(QImage& view, int32_t x, int32_t y, int32_t w, int32_t h, const CharmTileRuns& runs,
                      int32_t rowFrom = INT32_MIN, int32_t rowTo = INT32_MAX);

struct CharmKeptTile {
    QImage Mask;                   // white, covered pixels black (after smoothing and outline)
    QImage Colors;                 // black, covered pixels in colour
    QImage Shadowed;               // the shadow picture (greys) when the tile has a shadow
    LumaLevelRuns ShadowRuns;      // its grey pixels, as they are laid (when made with the tile)
    std::vector<uint8_t> Covered;  // the tile's bytes of the object's pixel mask, row by row
    // The tile as it is laid (empty when its pictures are not two alike
    // 32-bit colour pictures).
    CharmTileRuns Runs;
    int32_t Width = 0;             // pixels (of Covered)
    int32_t Height = 0;
    int16_t Transparency = 0;      // of the last picture element
    int16_t Shadow = 0;
    bool SetsText = false;         // a text element gave the object its default text
    bool SetsPicDpi = false;       // a picture element set the object's picture resolution
    int16_t PicDpi = 0;
    // The drawing properties the walk left on the two buffers.
    Color MaskFore{0}, MaskFill{0}, ColorsFore{0}, ColorsFill{0};
    // The tile's number among all tiles kept since the start (never 0).
    uint64_t Serial = 0;

    size_t Bytes() const;
};

class CharmTileStore {
public:
    // The kept tile of the key (it becomes the most recently used), or null.
    CharmKeptTile* Find(const std::string& key);
    // Keeps the tile under the key (replacing one kept before); a tile larger
    // than half the limit is not kept. Older tiles go while over the limit.
    void Keep(const std::string& key, CharmKeptTile tile);
    // Empties the store, and the store of composed layers with it (they
    // know the kept tiles' runs by id).
    void Clear();
    // The memory the kept tiles may take (bytes); a smaller limit drops the
    // oldest at once.
    void SetLimit(size_t bytes);
    size_t Limit() const { return limit_; }
    size_t Bytes() const { return bytes_; }
    size_t Count() const { return map_.size(); }
    // Drawings served from the store and drawings that had to draw anew.
    uint64_t Hits = 0;
    uint64_t Misses = 0;
    // Of the hits, the tiles laid straight from their runs.
    uint64_t Laid = 0;

private:
    struct Item {
        std::string Key;
        CharmKeptTile Tile;
    };
    void Trim();
    std::list<Item> order_;   // most recently used first
    std::unordered_map<std::string, std::list<Item>::iterator> map_;
    size_t bytes_ = 0;
    size_t limit_ = size_t(96) * 1024 * 1024;
};

// The program's store of finished charm tiles.
CharmTileStore& CharmTiles();

// The kept tiles and kept shadows that the placed charms of one redraw lay
// over its view, one charm after the other: while a CharmLayHold holds the
// view they are only noted, and laid together when the hold ends or
// anything else is to be drawn (CharmLayFlush), band by band of the view's
// rows, each band's pieces in the order they came. Every piece changes a
// pixel by that pixel alone: each pixel gets the pieces it got laid one
// after the other, while the band's rows stay at hand. A list of pieces laid
// before is laid from the layer composed of it (b_CharmLayer.h).
class DrawSurface;
class CharmLayHold {
public:
    explicit CharmLayHold(DrawSurface& view);
    ~CharmLayHold();
    CharmLayHold(const CharmLayHold&) = delete;
    CharmLayHold& operator=(const CharmLayHold&) = delete;

private:
    bool held_ = false;
};

// Whether a hold notes the pieces laid over this view.
bool CharmLayHeld(const DrawSurface& view);
// Notes a kept tile's runs (as CharmTileRunsLay lays them) or a kept shadow
// (as PictureScaleLumaRunsOnto lays it) for the view held; the pieces must
// stay as they are until laid (the store lays what is noted before it
// changes). False (nothing noted) when no hold holds the view.
bool CharmLayNoteTile(const DrawSurface& view, const CharmTileRuns& runs, int32_t x, int32_t y, int32_t w, int32_t h);
bool CharmLayNoteShadow(const DrawSurface& view, const LumaLevelRuns& runs, int32_t x, int32_t y, int16_t bandSet);
// Lays what the holds noted (nothing when none holds a view).
void CharmLayFlush();
// Whether a kept shadow is laid from its runs of grey pixels (on by default;
// off lays it from its whole picture, as a check: the same pixels).
inline bool CharmShadowRunsOn = true;
// Whether held pieces are laid band by band (on by default; off lays each
// piece at once, as a check: the same pixels).
inline bool CharmLayBandsOn = true;

// Whether drawings use the store (on by default; off draws every charm from
// its elements, as a check of the kept pictures).
inline bool CharmKeepOn = true;

} // namespace tme
