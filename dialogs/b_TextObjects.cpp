/*
 * Turns text into small pattern objects by two routes. With a system font, the text is drawn as a
 * picture and its dark pixels become a grid of 0 and 1 that fills the object's cells. With a
 * stitched font, a layout pass computes the glyph positions, then each usable glyph is copied out
 * of the font's object and pasted in. Both routes overwrite the shared live pattern (Pens,
 * CellRecords, CellGrid and its size) to create the object, so cells, layout and pens are worked
 * out first and the document is made live again at the end, also after an error.
 */
#include "dialogs/b_TextObjects.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_StitchedFonts.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

constexpr int kTextMarginTo = 4;   // pixels left and right of the text

// SplitList fills its list from index 1, so entry 0 is skipped and the n pieces come back counted
// from 0.
std::vector<std::string> TextLinesTo(const std::string& text) {
    std::vector<std::string> list;
    const int16_t n = SplitList(text, LineBreak, list, false);
    return std::vector<std::string>(list.begin() + 1, list.begin() + 1 + n);
}

// The live pattern made the scratch of a text object of w x h cells: the
// document's header, pens 0 (the document's fabric) and 1.. as given, the
// records given, an empty grid.
void TextLiveResetTo(int32_t w, int32_t h, const PalEnt& fabric, const std::vector<PalEnt>& pens,
                     const CellRecordTable& records) {
    PatternReset(true);
    PatWidth = static_cast<int16_t>(w);
    PatHeight = static_cast<int16_t>(h);
    Pens[0] = fabric;
    for (size_t k = 1; k < pens.size() && k < Pens.size(); ++k) Pens[k] = pens[k];
    // Pen 0 is the fabric and is not counted: a list of two pens gives a PenCount of 1.
    PenCount = static_cast<int16_t>(pens.size() - 1);
    CellRecords = records;
    CellGrid.Redim(w, h);
}

// Frees a slot that still holds an object of that owner (a slot of a table
// reset since, or taken by another object, is left alone).
void FreeIfOwnTo(int16_t slot, int16_t owner) {
    if (slot <= 0 || slot > ObjectTableCount || !ObjectTable.Allocated()) return;
    const ObjectSlot& rec = ObjectTable[slot];
    if (rec.InUse != 0 && rec.Owner == owner) ObjectFree(slot, true);
}

// The text without the line breaks at its ends (blanks stay: a text of
// blanks has no ink and is replaced like one).
std::string TrimBreaksTo(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == '\r' || text[a] == '\n')) ++a;
    while (b > a && (text[b - 1] == '\r' || text[b - 1] == '\n')) --b;
    return text.substr(a, b - a);
}

// Replaces the window's text object (or the font sample) by a new object of
// the live pattern; the window's document is current again afterwards.
void TextObjectMakeTo(int16_t window, bool preview, int32_t w, int32_t h) {
    const int16_t doc = WindowTable[window].ObjIndex;
    if (preview) {
        // The sample is created with owner -1, so the old one is freed only while that owner still
        // holds the slot. The number is zeroed before ObjectCreate so that a throw there leaves no
        // stale slot behind.
        FreeIfOwnTo(FontPreviewSlot, -1);
        FontPreviewSlot = 0;
        FontPreviewSlot = ObjectCreate(-1, "FontPrev", -1, 0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h), 0, 0);
    } else {
        // A reference, so that the assignments below change the window's entry in the table
        // itself.
        int16_t& slot = WindowTextObject[static_cast<size_t>(window)];
        FreeIfOwnTo(slot, window);
        slot = 0;
        slot = ObjectCreate(window, "Text", doc, 0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h), 0, 0);
    }
}

void DocumentBackTo(int16_t window) {
    if (auto obj = ObjectOfWindowIfAny(window)) obj->ClassSetData(0, 0);
}

// The pens of a text object: 0 the document's fabric, 1 the window's current
// pen (the fabric when the window has no such pen). Without a window the
// fabric and pen 1 of the fallback object are taken.
std::vector<PalEnt> TextPensTo(const WindowSlot* win, const c_Object* doc, const c_Object& fallback) {
    const c_Object& from = doc ? *doc : fallback;
    // Both entries start as the fabric, so pen 1 keeps that colour when neither case below
    // replaces it.
    std::vector<PalEnt> pens{from.Pens[0], from.Pens[0]};
    if (doc && win) {
        if (win->CurPen >= 1 && win->CurPen <= doc->PenCount) pens[1] = doc->Pens[static_cast<size_t>(win->CurPen)];
    } else if (fallback.PenCount >= 1) {
        pens[1] = fallback.Pens[1];
    }
    return pens;
}

// Record 0 empty, record 1 a full cross stitch of pen 1.
CellRecordTable TextRecordsTo() { return CellRecordTable{CellRecord{}, CellRecord{1, 1, 1, 1, 0}}; }

} // namespace

QImage TextPicture(const std::string& fontName, float fontSize, const std::string& text, int16_t align, bool italic) {
    QFont font(AnsiToQString(fontName));
    font.setPointSizeF(std::max(1.0f, fontSize));
    font.setBold(false);
    font.setItalic(italic);
    font.setStrikeOut(false);
    font.setUnderline(false);
    // Text is measured against a one-pixel image with the resolution of the final picture; at
    // another resolution the widths and line spacing would not match what is drawn.
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(3780);
    probe.setDotsPerMeterY(3780);
    const QFontMetricsF fm(font, &probe);
    const std::vector<std::string> lines = TextLinesTo(text);
    double widest = 0;
    std::vector<double> widths;
    for (const std::string& l : lines) {
        widths.push_back(fm.horizontalAdvance(AnsiToQString(l)));
        widest = std::max(widest, widths.back());
    }
    // Rounded up so that no fraction of the widest line is cut off: 57.3 becomes 58, and with both
    // margins the picture is 66 pixels wide.
    const int w = static_cast<int>(std::ceil(widest)) + 2 * kTextMarginTo;
    const int h = static_cast<int>(std::ceil(fm.lineSpacing() * static_cast<double>(lines.size()))) + 8;
    QImage img(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    for (size_t i = 0; i < lines.size(); ++i) {
        double x = kTextMarginTo;
        // With a widest line of 50 (w is 58), a line of 30 starts at 4 + 20 / 2 = 14 when centred
        // and at 58 - 30 - 4 = 24 when right aligned.
        if (align == 1) x = kTextMarginTo + (widest - widths[i]) / 2;
        else if (align == 2) x = w - widths[i] - kTextMarginTo;
        // drawText takes the baseline, not the top of the line, hence the added ascent.
        p.drawText(QPointF(x, fm.lineSpacing() * static_cast<double>(i) + fm.ascent()), AnsiToQString(lines[i]));
    }
    // Painting ends before the image is returned, so no painter is still active on it.
    p.end();
    return img;
}

TextCells TextInkCells(const QImage& picture, int16_t thin, bool inverse) {
    TextCells r;
    const int32_t threshold = thin == 1 ? 0x808080 : 0xC0C0C0;
    const QImage img = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    const int W = img.width(), H = img.height();
    const auto ink = [&](int x, int y) {
        // The mask drops the alpha byte, which would make the signed number negative and every
        // opaque pixel ink. The colour is compared as one number: pure blue (0x0000FF) is ink,
        // pure red (0xFF0000) is not.
        const auto v = static_cast<int32_t>(reinterpret_cast<const QRgb*>(img.constScanLine(y))[x] & 0xFFFFFF);
        return v < threshold;
    };
    int minX = 10000, maxX = -1, minY = 10000, maxY = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (ink(x, y)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // maxX still at its start value means no pixel was ink; the width stays 0, which makes
    // TextCellsFor try another text.
    if (maxX < 0) return r;
    // One for the inclusive span and two for the empty border: ink from column 5 to 14 is 10 wide
    // and gives 14 - 5 + 3 = 12.
    r.Width = maxX - minX + 3;
    r.Height = maxY - minY + 3;
    r.Cells.assign(static_cast<size_t>(r.Width) * static_cast<size_t>(r.Height), 0);
    for (int32_t cy = 1; cy <= r.Height; ++cy)
        for (int32_t cx = 1; cx <= r.Width; ++cx) {
            // With minX 5, cx 1 is pixel 4 (the border) and cx 2 is pixel 5. Where ink touches the
            // picture's edge the border lies outside the picture; it counts as blank, so it is a
            // stitch only with inverse.
            const int px = cx + minX - 2, py = cy + minY - 2;
            bool on = inverse;
            if (px >= 0 && px < W && py >= 0 && py < H) on = ink(px, py) != inverse;
            r.Cells[static_cast<size_t>(cy - 1) * static_cast<size_t>(r.Width) + static_cast<size_t>(cx - 1)] = on ? 1 : 0;
        }
    return r;
}

TextCells TextCellsFor(const std::string& fontName, float fontSize, const std::string& text, int16_t align,
                       bool inverse, bool italic, int16_t thin) {
    std::string t = TrimBreaksTo(text);
    if (t.empty()) t = "A";
    int retry = 65;
    for (;;) {
        TextCells cells = TextInkCells(TextPicture(fontName, fontSize, t, align, italic), thin, inverse);
        if (cells.Width > 0 && cells.Height > 0) return cells;
        if (retry >= 255) return {};
        // Raised before use, so 65 itself is skipped and the first substitute is 66. A substitute
        // replaces the whole text, not one character of it.
        ++retry;
        t = std::string(1, static_cast<char>(retry));
    }
}

void TextObjectBuild(const std::string& fontName, float fontSize, const std::string& text, int16_t align,
                     int16_t inverse, bool italic, int16_t thin) {
    const int16_t window = CurrentWindow;
    const WindowSlot* win = WindowIfUsed(window);
    auto doc = ObjectOfWindowIfAny(window);
    if (!win || !doc) return;
    // Only the lowest bit of inverse is looked at.
    const TextCells cells = TextCellsFor(fontName, fontSize, text, align, (inverse & 1) != 0, italic, thin);
    if (cells.Width <= 0) {
        DocumentBackTo(window);
        return;
    }
    const std::vector<PalEnt> pens = TextPensTo(win, doc.get(), *doc);
    try {
        TextLiveResetTo(cells.Width, cells.Height, pens[0], pens, TextRecordsTo());
        // The cell values serve directly as record numbers: 0 is the empty record, 1 the full
        // cross from TextRecordsTo. Both grids count from 1.
        for (int32_t y = 1; y <= cells.Height; ++y)
            for (int32_t x = 1; x <= cells.Width; ++x) CellGrid(x, y) = cells.At(x, y);
        TextObjectMakeTo(window, false, cells.Width, cells.Height);
    } catch (...) {
        // The live pattern may already be scratch here, so the document is brought back before the
        // error travels on.
        DocumentBackTo(window);
        throw;
    }
    DocumentBackTo(window);
}

FontTextLayoutResult FontTextLayout(const std::string& text, int16_t align) {
    FontTextLayoutResult r;
    std::string t = TrimNewlines(text, false);
    if (t.empty()) t = FontFirstChar();
    if (t.empty()) return r;
    const std::vector<std::string> lines = TextLinesTo(t);
    const size_t n = lines.size();
    // Lines are counted from 1; width[0] holds the widest line.
    std::vector<int32_t> width(n + 1, 0), offset(n + 1, 0);
    // A blank takes 40% of FontMaxWidth, rounded to the nearest cell and at least 1: a width of 12
    // gives 4.8, so 5.
    const int32_t space = std::max<int32_t>(1, static_cast<int32_t>(std::floor(FontMaxWidth * 0.4 + 0.5)));
    const int32_t pitch = FontCellHeight - FontTopMargin - FontBottomMargin;
    size_t lastUsed = 0;
    for (size_t i = 1; i <= n; ++i) {
        const std::string& line = lines[i - 1];
        bool used = false;
        for (size_t c = 0; c < line.size(); ++c) {
            // Read as unsigned so that characters above 127 do not become negative codes.
            const int32_t code = static_cast<unsigned char>(line[c]);
            const int16_t g = FontGlyphIndex(code, true);
            if (g > 0) {
                const FontCharRecord& f = FontChars[static_cast<size_t>(g)];
                // Ink edges are inclusive, and one empty column follows unless the character ends
                // the line. Glyphs 7 and 5 wide give 7 + 1 + 5 = 13. A character with no glyph
                // that is not a blank adds nothing.
                width[i] += f.InkRight - f.InkLeft + 1;
                if (c + 1 < line.size()) width[i] += 1;
                used = true;
            } else if (code == 32) {
                width[i] += space;
                used = true;
            }
        }
        if (used) lastUsed = i;
        width[0] = std::max(width[0], width[i]);
    }
    if (lastUsed == 0 || width[0] <= 0 || pitch <= 0) return r;
    for (size_t i = 1; i <= n; ++i) {
        // In a width of 20, a line of 13 is moved right by 3.5, rounded up to 4.
        if (align == 1) offset[i] = static_cast<int32_t>(std::floor((width[0] - width[i]) * 0.5 + 0.5));
        else if (align == 2) offset[i] = width[0] - width[i];
    }
    // Every line up to the last used one takes its height, so that an empty
    // line between two lines keeps its place inside the object.
    const auto lineCount = static_cast<int32_t>(lastUsed);
    r.Width = width[0];
    // One empty row separates neighbouring lines: three lines at a pitch of 15 take 45 + 2 = 47
    // rows.
    r.Height = lineCount * pitch + lineCount - 1;
    int32_t yTop = 1;
    for (size_t i = 1; i <= lastUsed; ++i) {
        int32_t x = 1;
        for (char ch : lines[i - 1]) {
            const int32_t code = static_cast<unsigned char>(ch);
            const int16_t g = FontGlyphIndex(code, true);
            if (g > 0) {
                const FontCharRecord& f = FontChars[static_cast<size_t>(g)];
                // The ink keeps its distance from the cell's top, less the top margin that pitch
                // leaves out: yTop 1, InkTop 25, CellTop 21 and margin 2 give row 3.
                r.Glyphs.push_back({g, offset[i] + x, yTop + f.InkTop - f.CellTop - FontTopMargin});
                // Ink width plus one empty column; this step must agree with the width sum above,
                // or glyphs would run past the object's edge.
                x += (f.InkRight - f.InkLeft) + 2;
            } else if (code == 32) {
                x += space;
            }
        }
        yTop += pitch + 1;
    }
    return r;
}

void FontPreviewBuild(const std::string& text, int16_t align, bool preview) {
    const int16_t window = CurrentWindow;
    if (FontObjectIndex <= 0 || FontObjectIndex > ObjectTableCount || !ObjectTable.Allocated() ||
        !ObjectTable[FontObjectIndex].Obj)
        return;
    // Holding the pointer keeps the font's object alive while slots are freed and created below.
    const std::shared_ptr<c_Object> font = ObjectTable[FontObjectIndex].Obj;
    const FontTextLayoutResult lay = FontTextLayout(text, align);
    if (lay.Width <= 0 || lay.Height <= 0) return;
    const WindowSlot* win = WindowIfUsed(window);
    auto doc = ObjectOfWindowIfAny(window);
    // The sample can be built without a window or document; the text object needs both.
    if (!preview && (!win || !doc)) return;
    const int32_t w = lay.Width + (preview ? 1 : 0);
    const int32_t h = lay.Height + (preview ? 1 : 0);
    const std::vector<PalEnt> pens = TextPensTo(win, doc.get(), *font);
    const auto clipFree = [] {
        // Errors are swallowed because this also runs while another error is being handled, and
        // the slot number is cleared even if freeing fails.
        if (FontClipSlot != 0) IgnoreErrors([] { ObjectFree(FontClipSlot, true); });
        FontClipSlot = 0;
    };
    try {
        // The object starts empty; each glyph is pasted into it.
        TextLiveResetTo(w, h, pens[0], pens, TextRecordsTo());
        TextObjectMakeTo(window, preview, w, h);
        const int16_t made = preview ? FontPreviewSlot : WindowTextObject[static_cast<size_t>(window)];
        const std::shared_ptr<c_Object> target = ObjectTable[made].Obj;
        for (const GlyphPlace& g : lay.Glyphs) {
            const FontCharRecord& f = FontChars[static_cast<size_t>(g.Glyph)];
            // A glyph whose ink lies outside the font's pattern has nothing
            // that can be copied.
            if (f.InkLeft < 1 || f.InkTop < 1 || f.InkRight < f.InkLeft || f.InkBottom < f.InkTop ||
                f.InkRight > font->Width || f.InkBottom > font->Height)
                continue;
            // The slot is kept in the shared variable so that the catch block can free the clip if
            // pasting throws.
            FontClipSlot = font->AreaCopyToObject(f.InkLeft, f.InkTop, f.InkRight, f.InkBottom, "FontClip");
            target->AreaPasteFromObject(Narrow16(g.X), Narrow16(g.Y), FontClipSlot);
            clipFree();
        }
    } catch (...) {
        clipFree();
        DocumentBackTo(window);
        throw;
    }
    DocumentBackTo(window);
}

} // namespace tme
