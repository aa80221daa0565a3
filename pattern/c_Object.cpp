// The pattern object: creation and end, and the small information getters.
#include "pattern/c_Object.h"

#include <algorithm>
#include <cmath>


#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_StitchedFonts.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

// ---------------------------------------------------------------------------
// The live selection grid

// ---------------------------------------------------------------------------
// Creation and end

c_Object::c_Object() = default;

c_Object::c_Object(const ObjectCreateInfo& info) { InitFromInfo(info); }

// The order matters: the window and slot come first because later steps work on the object's own
// records, and the snapshot must be in place before it is tidied.
void c_Object::InitFromInfo(const ObjectCreateInfo& info) {
    OwnerWindow = info.OwnerWindow;
    ObjectId = info.ObjectId;
    if (!info.Empty) {
        // A snapshot of the live pattern, normalised, cleaned and sorted.
        ClassGetData(info.Area);
        // Cleaning with -1 merges equal cell records and drops unused ones; the sort then works on
        // the pens that the normalising has settled.
        ColorNormalize();
        ClassContentCleanup(-1);
        ColorSort();
        PensRosSymbolsSet(Pens, PenCount);
    }
    ViewOutline = -1;
    // A charm, button, text or shape definition waiting for this object.
    if (!PendingCharmText.empty()) ClassParseCharm();
    // Sets the chunk sizes, which must be known before the first value is pushed on an undo stack.
    UndoInitChunks();
}

// The undo store deletes the object's spill and snapshot files as it ends.
c_Object::~c_Object() = default;

// ---------------------------------------------------------------------------
// Small getters

Color c_Object::ClassGetFabCol() const { return FabricColorOf(Pens); }

// For an unknown item the text is left as the caller passed it.
bool c_Object::ClassGetInfo(int16_t item, std::string& text) const {
    switch (item) {
    case 1: text = Title; return true;
    case 2: text = Author; return true;
    case 3: text = Copyright; return true;
    case 4: text = Company; return true;
    case 5: text = Website; return true;
    default: return false;
    }
}

// Takes the object's own title, else a part of the window's file path, else a numbered default
// text. An object without a window uses the number 0.
std::string c_Object::ClassGetTitle(uint8_t flags) const {
    ObjectWindowRecord win;
    const bool hasWindow = WindowRecordRead(win);
    const std::string number = hasWindow ? std::to_string(win.WinNumber) : std::string("0");
    std::string title = Title;
    if (title.empty()) {
        if (hasWindow && !win.FilePath.empty()) title = FilePart(5, win.FilePath);
        if (title.empty()) title = LangText(0x4001, number);
    } else if (title == "$CPY$") {
        // The title "$CPY$" is a marker, never shown itself; a language text with the window
        // number takes its place.
        title = LangText(0x4002, number);
    }
    // Doubling here affects the title alone, while flag 4 also doubles an "&" from the wrapping
    // text. With both flags one "&" ends up as four.
    if (flags & 2) title = StrReplace("&", "&&", title);
    if (flags & 1) {
        // The first kind that matches picks the wrapping text, and 0x4000 serves all others.
        int16_t id = TextId(0x4000);
        if (ClassIsTyp(0)) id = TextId(0x400E);
        else if (ClassIsTyp(3)) id = TextId(0x4051);
        else if (ClassIsTyp(4)) id = TextId(0x4057);
        else if (ClassIsTyp(5)) id = TextId(0x4058);
        title = LangText(id, title);
    }
    if (flags & 4) title = StrReplace("&", "&&", title);
    return title;
}

void c_Object::ClassSetTitle(const std::string& title) { Title = title; }

void c_Object::ClassResetToolbar() { ObjectTool = 0; }

int16_t c_Object::ClassGetFrameCorner(int16_t index) const {
    if (index < 0 || index > 1) RaiseError(ErrSubscript, "frame corner index");
    return CInt(FrameCorner[static_cast<size_t>(index)]);
}

// ---------------------------------------------------------------------------
// What is stitched where

void c_Object::AreaUsedBounds(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // The corners may come in either order. The higher one is exclusive, so 1 is taken off before
    // the limit to the pattern size: 2 and 12 mean the columns 2 to 11.
    const int32_t xa = std::min(x1, x2);
    const int32_t xb = std::min<int32_t>(std::max(x1, x2) - 1, Width);
    const int32_t ya = std::min(y1, y2);
    const int32_t yb = std::min<int32_t>(std::max(y1, y2) - 1, Height);
    // Minima start beyond the area and maxima at 0, so the first hit sets both and a maximum still
    // at 0 means nothing was found.
    int32_t minX = xb + 1, minY = yb + 1, maxX = 0, maxY = 0;
    if (!CellGrid.IsSingle()) {
        for (int32_t y = std::max(ya, 1); y <= yb; ++y)
            for (int32_t x = std::max(xa, 1); x <= xb; ++x) {
                const int16_t v = CellGrid(x, y);
                // Record 0 is the empty cell; an index beyond the table is passed over instead of
                // read.
                if (v < 1 || static_cast<size_t>(v) >= CellRecords.size()) continue;
                const CellRecord& c = CellRecords[static_cast<size_t>(v)];
                if (c.PenTL == 0 && c.PenTR == 0 && c.PenBL == 0 && c.PenBR == 0) continue;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    }
    // Half cells from here on.
    minX = (minX - 1) * 2;
    // Cell c covers the half-cell lines (c - 1) * 2 to c * 2, so cell 3 runs from 4 to 6.
    minY = (minY - 1) * 2;
    maxX *= 2;
    maxY *= 2;
    const int32_t rx1 = (xa - 1) * 2, rx2 = xb * 2, ry1 = (ya - 1) * 2, ry2 = yb * 2;
    auto inside = [&](int32_t x, int32_t y) { return x >= rx1 && x <= rx2 && y >= ry1 && y <= ry2; };
    auto widen = [&](int32_t x, int32_t y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    for (int32_t i = 1; i <= BackStitchCount && static_cast<size_t>(i) < BackStitches.size(); ++i) {
        const BSRecord& b = BackStitches[static_cast<size_t>(i)];
        // A back stitch counts only when both ends lie in the area, its border lines included; one
        // that crosses the border is ignored.
        if (inside(b.X1, b.Y1) && inside(b.X2, b.Y2)) {
            widen(b.X1, b.Y1);
            widen(b.X2, b.Y2);
        }
    }
    for (int32_t i = 1; i <= PointCount && static_cast<size_t>(i) < PointRecords.size(); ++i) {
        const PointRecord& p = PointRecords[static_cast<size_t>(i)];
        if (inside(p.X, p.Y)) widen(p.X, p.Y);
    }
    for (int32_t i = 1; i <= BeadCount && static_cast<size_t>(i) < Beads.size(); ++i) {
        const PointRecord& p = Beads[static_cast<size_t>(i)];
        if (inside(p.X, p.Y)) widen(p.X, p.Y);
    }
    auto low = [](int32_t v) { return static_cast<int32_t>(std::floor(v * 0.5)) + 1; };
    auto high = [](int32_t v) { return static_cast<int32_t>(std::floor(v * 0.5 + 0.5)); };
    UsedArea = {low(minX), low(minY), high(maxX), high(maxY)};
    // Work lying on a single grid line, such as a vertical back stitch at 4, gives low 3 and high
    // 2; the maximum is raised to 3. A 0 must remain, as it marks an empty area.
    if (UsedArea[2] != 0 && UsedArea[2] < UsedArea[0]) UsedArea[2] = UsedArea[0];
    if (UsedArea[3] != 0 && UsedArea[3] < UsedArea[1]) UsedArea[3] = UsedArea[1];
}

// Walks a sheet of 12 by 12 glyph cells row by row and measures each with AreaUsedBounds. UsedArea
// is overwritten for every glyph and afterwards describes the last one.
void c_Object::ClassGetFontInfo(int32_t cellWidth, int32_t cellHeight) {
    ObjectWindowRecord win;
    if (cellWidth < 0 || cellHeight < 0) WindowRecordRead(win);
    const int32_t w = cellWidth >= 0 ? cellWidth : win.View.GlyphWidth;
    const int32_t h = cellHeight >= 0 ? cellHeight : win.View.GlyphHeight;
    int32_t gapTop = 100, gapBottom = 100, widest = 0;
    int k = 0;
    for (int32_t r = 0; r < 12; ++r)
        for (int32_t c = 0; c < 12; ++c) {
            ++k;
            // Glyph cells start at column 2 with one separating column between them: at width 10
            // they begin at 2, 13, 24 and the first covers 2 to 11.
            const int32_t x0 = (w + 1) * c + 2;
            const int32_t y0 = (h + 1) * r + 2;
            AreaUsedBounds(static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x0 + w),
                           static_cast<int16_t>(y0 + h));
            FontCharRecord& f = FontChars[static_cast<size_t>(k)];
            // An empty cell is marked as undefined; its other fields keep their old values and it
            // does not affect the margins.
            if (UsedArea[2] == 0) {
                f.Defined = 0;
                continue;
            }
            f.Defined = -1;
            f.CellLeft = static_cast<int16_t>(x0);
            f.CellTop = static_cast<int16_t>(y0);
            f.InkLeft = static_cast<int16_t>(UsedArea[0]);
            f.InkRight = static_cast<int16_t>(UsedArea[2]);
            f.InkTop = static_cast<int16_t>(UsedArea[1]);
            f.InkBottom = static_cast<int16_t>(UsedArea[3]);
            // The margins are the smallest gaps over all glyphs. With height 12 a cell covers rows
            // 2 to 13, so ink ending in row 10 leaves 3 rows below.
            gapTop = std::min(gapTop, UsedArea[1] - y0);
            gapBottom = std::min(gapBottom, y0 + h - 1 - UsedArea[3]);
            widest = std::max(widest, UsedArea[2] - UsedArea[0] + 1);
        }
    // 100 is the start value; if no glyph lowered it, the margin becomes 0.
    FontTopMargin = static_cast<int16_t>(gapTop == 100 ? 0 : gapTop);
    FontBottomMargin = static_cast<int16_t>(gapBottom == 100 ? 0 : gapBottom);
    FontMaxWidth = static_cast<int16_t>(widest);
}

// ---------------------------------------------------------------------------
// Names

std::string ObjectNameTidy(const std::string& name) {
    // The marks go first, so "{C}Rose" becomes "Rose" and "{P}{S}" is still recognised as "{S}"
    // and becomes "Unnamed".
    std::string n = StrReplace("{C}", "", name);
    n = StrReplace("{P}", "", n);
    if (n == "{S}" || n == "{O}") n = "Unnamed";
    if (n == "Batch") n = "Pattern";
    return n;
}

// Callers must treat an empty result as a refusal. Example: "..\pics\rose.png. " gives "rose.png".
std::string ContentSafeBaseName(const std::string& name) {
    std::string base = name;
    // Both separators are cut on every platform, because the name may have been written on another
    // one.
    const size_t cut = base.find_last_of("/\\");
    if (cut != std::string::npos) base = base.substr(cut + 1);
    while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.pop_back();
    while (!base.empty() && base.front() == ' ') base.erase(base.begin());
    if (base.empty() || base == "." || base == "..") return {};
    // The unsigned type matters: as signed characters, bytes from 128 up would be negative and
    // count as below 32. A colon is refused because Windows uses it for drives and file streams.
    for (unsigned char c : base)
        if (c < 32 || c == 127 || c == ':') return {};
    if (base.size() > 200) return {};
    return base;
}

} // namespace tme
