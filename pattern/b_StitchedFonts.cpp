/*
 * Maps characters to the glyph numbers of a stitched font and loads such a font from a pattern
 * file. The order of FontCharSet defines the numbers, FontChars holds the codes and tells which
 * glyphs the loaded font has, and FontTextMap uses both to reduce a text to what can be stitched.
 * StitchedFontLoad builds the font as an object of window slot 0. For that it switches the shared
 * CurrentWindow and ObjectNoSnapshot, which have to be put back on every way out.
 */
#include "pattern/b_StitchedFonts.h"

#include "pattern/b_Compress.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"

namespace tme {

// The position in the string is the glyph number: 'A' is 1, the byte C2 is 9, 'I' is 13 and the
// space 144. Moving one character would shift the glyphs of those after it.
const std::string& FontCharSet() {
    // Written as Windows-1252 bytes.
    static const std::string set = [] {
        // A hex escape takes in all hex digits that follow, so the literal must break after \xDD,
        // or the digits 4 to 9 would become part of it.
        std::string s = "ABCDEFGH\xC2\xC0\xC1\xC3IJKLMNOP\xC4\xC5\xC7\xD0QRSTUVWX\xCA\xC8\xC9\xCBYZabcdef\xCE\xCC\xCD\xCF"
                        "ghijklmn\xD1\xD4\xD2\xD3opqrstuv\xD5\xD6\xD8\xDBwxyz0123\xD9\xDA\xDC\xDD"
                        "456789./\xE3\xE4\xE5\xDF\xE2\xE0\xE9\xEA\xE8\xEB\xEE\xEF\xEC\xED\xF1\xF2"
                        "\xF4\xFB\xF9\xE7*+-=\xF3\xF6\xF5\xF0,;:!?'()\xF8\xFA\xFD\xFF[]{}<>&%\xA1\xBF";
        s += '"';
        s += ' ';
        return s;
    }();
    return set;
}

void FontCharsInit() {
    const std::string& set = FontCharSet();
    // The cast to unsigned char keeps the byte C2 as 194; as a signed char it would be negative
    // and match no code.
    for (int n = 1; n <= kFontGlyphCount; ++n)
        FontChars[static_cast<size_t>(n)].Code = static_cast<unsigned char>(set[static_cast<size_t>(n - 1)]);
}

int16_t FontGlyphIndex(int32_t code, bool onlyDefined) {
    // Once the table is filled, entry 1 holds 65 for 'A', so a 0 there shows that it is still
    // empty.
    if (FontChars[1].Code == 0) FontCharsInit();
    for (int n = 1; n <= kFontGlyphCount; ++n) {
        const FontCharRecord& f = FontChars[static_cast<size_t>(n)];
        if (f.Code != code) continue;
        if (onlyDefined && f.Defined == 0) return 0;
        return static_cast<int16_t>(n);
    }
    return 0;
}

// Plain letters change case by 32, so 'a' (97) gives 'A' (65) and the reverse. The result is only
// a suggestion; the caller still has to check that the font has it.
int32_t CharFallback(int32_t code) {
    if (code >= 65 && code <= 90) return code + 32;
    if (code >= 97 && code <= 122) return code - 32;
    if (code >= 192 && code <= 197) return 'A';
    if (code == 199) return 'C';
    if (code >= 200 && code <= 203) return 'E';
    if (code >= 204 && code <= 207) return 'I';
    if (code == 208) return 'D';
    if (code == 209) return 'N';
    if ((code >= 210 && code <= 214) || code == 216) return 'O';
    if (code >= 217 && code <= 220) return 'U';
    if (code == 221) return 'Y';
    if (code == 223) return 'b';
    if (code >= 224 && code <= 229) return 'a';
    if (code == 231) return 'c';
    if (code >= 232 && code <= 235) return 'e';
    if (code >= 236 && code <= 239) return 'i';
    if (code == 240) return 'd';
    if (code == 241) return 'n';
    if ((code >= 242 && code <= 246) || code == 248) return 'o';
    if (code >= 249 && code <= 252) return 'u';
    if (code == 253 || code == 255) return 'y';
    return code;
}

std::string FontTextMap(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const int32_t c = static_cast<unsigned char>(ch);
        // Line breaks and spaces pass without a look at the font, so a font with no space glyph
        // keeps its word gaps.
        if (c == 10 || c == 13 || c == 32 || FontGlyphIndex(c, true) >= 1) {
            out += ch;
            continue;
        }
        // Only one step is taken: code 233 becomes 'e', and when the font has no 'e' the character
        // is dropped, even if it has 'E'.
        const int32_t f = CharFallback(c);
        if (FontGlyphIndex(f, true) >= 1) out += static_cast<char>(f);
    }
    return out;
}

// First means lowest glyph number, not lowest code.
std::string FontFirstChar() {
    for (int n = 1; n <= kFontGlyphCount; ++n) {
        const FontCharRecord& f = FontChars[static_cast<size_t>(n)];
        if (f.Defined != 0 && f.Code > 0) return std::string(1, static_cast<char>(f.Code));
    }
    return {};
}

// Capitals and digits with "!?" as further characters give 26 + 10 + 2 = 38 characters, in that
// order.
std::string FontSheetCharacters(const FontSheetInfo& sheet) {
    std::string list;
    if (sheet.Capitals)
        for (char c = 'A'; c <= 'Z'; ++c) list += c;
    if (sheet.Smalls)
        for (char c = 'a'; c <= 'z'; ++c) list += c;
    if (sheet.Digits)
        for (char c = '0'; c <= '9'; ++c) list += c;
    return list + sheet.Further;
}

bool StitchedFontLoad(const std::string& path) {
    if (FontChars[1].Code == 0) FontCharsInit();
    const int16_t previous = CurrentWindow;
    PalEnt pen;
    bool havePen = false;
    // The pen is copied now, while the user's window is still current; the load below works in
    // slot 0.
    if (const WindowSlot* w = WindowIfUsed(previous)) {
        if (auto doc = ObjectOfWindowIfAny(previous); doc && w->CurPen >= 1 && w->CurPen <= doc->PenCount) {
            pen = doc->Pens[static_cast<size_t>(w->CurPen)];
            havePen = true;
        }
    }
    // Ends by calling ClassSetData for the previous window's object, because the load has called
    // it for the font object.
    const auto restore = [previous] {
        CurrentWindow = previous;
        ObjectNoSnapshot = 0;
        if (auto doc = ObjectOfWindowIfAny(previous)) doc->ClassSetData(0, 0);
    };
    CurrentWindow = 0;
    ObjectNoSnapshot = -1;
    try {
        // The old slot is freed only if it is still in use and owned by window 0. The index is
        // cleared before the new object is created, so an exception there leaves no number of a
        // freed object.
        if (FontObjectIndex > 0 && FontObjectIndex <= ObjectTableCount && ObjectTable.Allocated() &&
            ObjectTable[FontObjectIndex].InUse != 0 && ObjectTable[FontObjectIndex].Owner == 0)
            ObjectFree(FontObjectIndex, true);
        FontObjectIndex = 0;
        const int16_t font = ObjectCreate(0, "Font", -1, 0, 0, 0, 0, 0, 0);
        FontObjectIndex = font;
        WindowTable[0].ObjIndex = font;
        std::string content;
        // Emptied first, so that the cell sizes of an earlier font cannot pass for those of this
        // one.
        ContentGlyphCell = {};
        // Holding a shared pointer keeps the font object alive while the creation of further
        // objects works on the table.
        std::shared_ptr<c_Object> obj = ObjectTable[font].Obj;
        if (!PatternContentRead(path, content)) {
            ContentLoadFailed = true;
        } else {
            obj->ClassContentLoadData(content, 1, 0, 0, 0, 0, path);
        }
        if (ContentLoadFailed) {
            ContentTmpKill();
            restore();
            return false;
        }
        ObjectTable[font].Name = "Font";
        obj->ClassSetData(0, 0);
        const int32_t n = CharmPlacementCount;
        if (n > 0) {
            // One entry more than n, as the placements count from 1.
            CharmPlacements.assign(static_cast<size_t>(n) + 1, CharmPlace{});
            for (int32_t i = 1; i <= n; ++i) {
                const int16_t o = ObjectCreate(0, "Object", -1, 0, 0, 0, 0, 0, 0);
                // The placed objects follow each other in the content, each read starting at
                // ContentEndPos, so they must be read in order.
                ObjectTable[o].Obj->ClassContentLoadData(content, 0, ContentEndPos, 0, 0, 0, path);
                ObjectSlot& rec = ObjectTable[o];
                rec.Owner = 0;
                rec.Parent = font;
                CharmPlacements[static_cast<size_t>(i)] = CharmPlace{o, rec.PosX, rec.PosY, rec.SizeW, rec.SizeH, 0};
                if (ContentLoadFailed) break;
            }
            // A placed object that fails to load ends the loop but not the font: the flag is
            // cleared and the load goes on.
            ContentLoadFailed = false;
        }
        ContentTmpKill();
        ObjectNoSnapshot = 0;
        obj->ClassGetStructure();
        obj->ClassContentCheck();
        obj->ColorSort();
        obj->ClassContentMerge(true);
        FontCellWidth = ContentGlyphCell[0];
        FontCellHeight = ContentGlyphCell[1];
        FontBelowBase = ContentGlyphCell[2];
        WindowSlot& w0 = WindowTable[0];
        w0.FontWidth = ContentGlyphCell[0];
        w0.FontHeight = ContentGlyphCell[1];
        w0.FontBelow = ContentGlyphCell[2];
        obj->ClassGetFontInfo(FontCellWidth, FontCellHeight);
        // A one-colour font takes the colour of the pen the user draws with.
        if (havePen && obj->PenCount == 1 && obj->Pens[1].Kind[1] == 0) {
            // UsedBy belongs to the font's own pen entry, so it is saved across the copy of the
            // user's pen.
            const uint8_t used = obj->Pens[1].UsedBy;
            obj->Pens[1] = pen;
            obj->Pens[1].UsedBy = used;
            obj->ClassSetData(0, 0);
        }
    } catch (...) {
        // An exception ends like an unreadable file: temporary content dropped, window state
        // restored, flag set and false returned.
        ContentTmpKill();
        restore();
        ContentLoadFailed = true;
        return false;
    }
    restore();
    return true;
}

} // namespace tme
