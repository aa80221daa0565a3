// The key picture.
#include "render/b_Key.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include "core/b_Controls.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Gdi.h"
#include "platform/PictureBox.h"
#include "render/b_CellSymbols.h"

namespace tme {

namespace {

// In twips, like the other measures here. The measuring and drawing passes of DrawKey both start
// from this value, so the stored row tops match the rows drawn.
constexpr float kKeyFirstTop = 120.0f;
// Clear of the swatch, which ends at 420, and of the smaller thread bars, which end at 435.
constexpr float kKeyLabelLeft = 540.0f;
constexpr Color kKeyWhite{0xFFFFFF};
constexpr Color kKeyBlack{0x000000};
constexpr Color kKeyBandColor{0xC0FFFF};
const std::string kKeyArial = "Arial";

// The label of the pen's first line: strand count (flosses only), maker
// code, and the number with, on request, the name.
std::string KeyFirstLine(const PalEnt& pen, bool names) {
    std::string text;
    // The blank after \xD7 also ends the hex escape; a hex digit straight after it would be read
    // as part of the character code.
    if (pen.Kind[1] == 0) text = std::to_string(pen.Strands[1]) + "\xD7 ";
    std::string number = pen.FlossNo[1];
    if (names) number += " " + pen.FlossName[1];
    return text + pen.MakerCode[1] + " " + TrimBlanks(number);
}

// Prints the strand count whatever Kind[1] is, unlike KeyFirstLine. DrawKey measures and prints
// through this same function, so a change to the text carries over to the picture's width.
std::string KeyThreadLine(const PalEnt& pen, int j, bool names) {
    std::string number = pen.FlossNo[j];
    if (names) number += " " + pen.FlossName[j];
    return std::to_string(pen.Strands[j]) + "\xD7 " + pen.MakerCode[j] + " " + TrimBlanks(number);
}

// The further threads that get a line of their own: 2..4 for a floss, 2 for
// other kinds, each only when its maker code is set.
std::vector<int> KeyThreadLines(const PalEnt& pen) {
    std::vector<int> lines;
    const int last = pen.Kind[1] == 0 ? 4 : 2;
    // Ascending order matters, because DrawKey picks the vertical step from j. A gap is allowed:
    // with makers set for threads 2 and 4 the result is {2, 4}.
    for (int j = 2; j <= last; ++j)
        if (!pen.MakerCode[j].empty()) lines.push_back(j);
    return lines;
}

// The pen at palette position i; a position that maps to no pen of the
// object (a damaged palette order) is an error.
const PalEnt& KeyPenAt(const c_Object& object, int16_t position, int16_t& pen) {
    pen = object.ColorPenFromPos(position);
    // Pens are numbered from 1, so 0 is rejected too. The vector's size is tested beside PenCount
    // because the two can disagree, and the reference returned must lie inside the vector.
    if (pen < 1 || pen > object.PenCount || static_cast<size_t>(pen) >= object.Pens.size())
        RaiseError(ErrSubscript, "palette position " + std::to_string(position) + " maps to no pen");
    return object.Pens[static_cast<size_t>(pen)];
}

// The swatch's symbol, centred in the 300-twip square. The text comes from
// the cell symbols' mapping (symbol fonts hold their glyphs at U+F000 + code)
// and is painted directly, as it need not be Windows-1252 text. Font
// failures are ignored: what could be set is used.
void KeySymbolDraw(PictureBox& pic, const PalEnt& pen, int16_t penNumber, float y, bool black) {
    // The text is chosen in order: the pen's number when numbers are shown, the pen's own symbol,
    // an "A" in black style, else a blank. The font, size and colour set here stay on the picture,
    // so the caller must set its label font again.
    const std::string font = pen.SymbolFont.empty() ? kKeyArial : pen.SymbolFont;
    SymbolText text;
    float points = 12.0f;
    if (PenNumbersShown()) {
        text.Text = QString::number(penNumber);
        text.Font = kKeyArial;
    } else if (pen.Symbol != 0) {
        text = CellSymbolText(font, pen.Symbol);
        // A symbol code above one byte is set smaller: 0x0141 has the high byte 1 and gets 10
        // points, 0x0041 gets 12.
        if ((static_cast<uint16_t>(pen.Symbol) >> 8) != 0) points = 10.0f;
    } else if (black) {
        text.Text = QStringLiteral("A");
        text.Font = kKeyArial;
    } else {
        text.Text = QStringLiteral(" ");
        text.Font = kKeyArial;
    }
    // Colors is read from index -1 here: that entry colours the symbol, while entries from 0 up
    // colour the swatches and thread bars.
    Color color = pen.Colors[-1];
    // In black style a floss square is filled white and the disc of Kind 1 black, so the symbol
    // takes the opposite colour to stay visible.
    if (black) color = pen.Kind[1] == 1 ? kKeyWhite : kKeyBlack;
    // Three separate try blocks, so that a font name that fails does not also lose the size and
    // the colour.
    try {
        pic.SetFontName(text.Font.empty() ? kKeyArial : text.Font);
    } catch (const RuntimeError&) {
    }
    try {
        pic.SetFontSize(points);
    } catch (const RuntimeError&) {
    }
    try {
        pic.SetForeColor(color);
    } catch (const RuntimeError&) {
    }
    // Qt's font metrics and text painting need a running GUI application, and a null image cannot
    // be painted on.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr || pic.Image().isNull()) return;
    const QFont qfont = pic.Font();
    const QFontMetrics metrics(qfont);
    const int16_t mode = pic.ScaleMode();
    const float tw = pic.ScaleX(static_cast<float>(metrics.horizontalAdvance(text.Text)), vbPixels, mode);
    const float th = pic.ScaleY(static_cast<float>(metrics.height()), vbPixels, mode);
    // The swatch spans 120 to 420, so a text 180 twips wide starts at 120 + 60 = 180.
    const float left = 120.0f + (300.0f - tw) / 2.0f;
    const float top = y + (300.0f - th) / 2.0f;
    const int px = static_cast<int>(std::nearbyint(pic.ScaleX(left, mode, vbPixels)));
    const int py = static_cast<int>(std::nearbyint(pic.ScaleY(top, mode, vbPixels)));
    QPainter painter(&pic.ImageRef());
    painter.setFont(qfont);
    painter.setPen(QColor(ColorToQRgb(pic.ForeColor())));
    // drawText takes the baseline, not the top of the text, so the ascent is added.
    painter.drawText(px, py + metrics.ascent(), text.Text);
}

} // namespace

// Works in two passes over the palette positions: the first finds the row tops and the widest
// label, which give the picture its size; the second draws. Both must advance y by the same steps,
// or DrawKeyPos would highlight the wrong band.
void DrawKey(c_Object& object, PictureBox& pic, int16_t showNames, float top, int16_t bigText) {
    const bool names = showNames != 0, big = bigText != 0;
    const float labelPoints = big ? 12.0f : 10.0f;
    pic.SetFontName(kKeyArial);
    // Set before measuring, since the label widths depend on the current font.
    pic.SetFontSize(labelPoints);

    // Measure pass: row tops and the widest label. Every position is checked
    // here, before anything is drawn or stored.
    const int16_t count = std::max<int16_t>(object.PenCount, 0);
    // Element 0 is unused. For a plain pen followed by one with a second thread the tops are 120
    // and 480, and the last element is 480 + 300 + 255 = 1035.
    std::vector<int32_t> tops(static_cast<size_t>(count) + 2, 0);
    float y = kKeyFirstTop, widest = 0.0f;
    for (int16_t i = 1; i <= count; ++i) {
        tops[static_cast<size_t>(i)] = static_cast<int32_t>(y);
        int16_t penNumber = 0;
        const PalEnt& pen = KeyPenAt(object, i, penNumber);
        widest = std::max(widest, pic.TextWidth(KeyFirstLine(pen, names)));
        const std::vector<int> lines = KeyThreadLines(pen);
        for (int j : lines) {
            widest = std::max(widest, pic.TextWidth(KeyThreadLine(pen, j, names)));
            y += j == 2 ? 300.0f : 240.0f;
        }
        // A swatch is 300 high and a thread bar 195, so either step leaves 60 twips before the
        // next row.
        y += lines.empty() ? 360.0f : 255.0f;
    }
    tops[static_cast<size_t>(count) + 1] = static_cast<int32_t>(y);
    object.KeyPositions = std::move(tops);
    // The label's left edge at 540 plus a right margin of 150 for big text or 120 for small.
    object.KeyWidth = widest + (big ? 690.0f : 660.0f);

    QWidget* holder = FormOf(&pic);
    const float holderWidth = holder != nullptr && holder != &pic ? static_cast<float>(ClientWidth(holder, true)) : 0.0f;
    pic.Move(holderWidth - object.KeyWidth, top, object.KeyWidth, y);
    pic.ClearPicture();
    pic.Cls();

    const WindowSlot* window = WindowIfUsed(object.OwnerWindow);
    // Used as an index into Colors for the floss squares: 1 with blends shown, 0 without them or
    // without a window.
    const int16_t blends = window != nullptr && window->ShowBlends != 0 ? 1 : 0;
    const bool symbols = window != nullptr && window->ShowSymbols != 0;
    const bool black = CfgDispStyl == 3;
    // Black style takes the colours away, so symbols are drawn even when the window hides them,
    // unless the object has embroidery stitches or runs.
    const bool blackSymbols = black && object.EmbStitchCount == 0 && object.EmbRunCount == 0;
    pic.SetDrawStyle(0);
    pic.SetDrawWidth(1);
    y = kKeyFirstTop;
    for (int16_t i = 1; i <= count; ++i) {
        int16_t penNumber = 0;
        const PalEnt& pen = KeyPenAt(object, i, penNumber);
        if (pen.Kind[1] == 0) {
            pic.Box(120.0f, y, 420.0f, y + 300.0f, black ? kKeyWhite : pen.Colors[blends], true);
            pic.SetFillStyle(vbFSTransparent);
            pic.Box(120.0f, y, 420.0f, y + 300.0f, black ? kKeyBlack : kKeyWhite, false);
        } else {
            // The disc is filled through the fill style, not by a flag as Box is. Its centre and
            // radius of 150 give it the same 300-twip square as a floss, and the style goes back
            // to transparent for the outlines that follow.
            pic.SetFillStyle(vbFSSolid);
            pic.SetFillColor(black ? kKeyBlack : pen.Colors[1]);
            pic.Circle(270.0f, y + 150.0f, 150.0f, black ? kKeyWhite : kKeyBlack);
            pic.SetFillStyle(vbFSTransparent);
        }
        if (symbols || blackSymbols) {
            KeySymbolDraw(pic, pen, penNumber, y, black);
            // KeySymbolDraw has changed the font and size; without this the label would not have
            // the width measured for it.
            pic.SetFontName(kKeyArial);
            pic.SetFontSize(labelPoints);
        }
        pic.SetForeColor(kKeyWhite);
        pic.SetCurrentX(kKeyLabelLeft);
        pic.SetCurrentY(y + (big ? 30.0f : 60.0f));
        pic.Print(KeyFirstLine(pen, names));
        const std::vector<int> lines = KeyThreadLines(pen);
        for (int j : lines) {
            // Thread 2 must clear the 300-twip swatch; a bar that follows another needs 240, its
            // 195 and a gap of 45.
            y += j == 2 ? 300.0f : 240.0f;
            pic.Box(210.0f, y, 435.0f, y + 195.0f, pen.Colors[j], true);
            pic.SetFillStyle(vbFSTransparent);
            pic.Box(210.0f, y, 435.0f, y + 195.0f, kKeyWhite, false);
            pic.SetCurrentX(kKeyLabelLeft);
            // The text, 200 or 240 twips in point size, is taller than the 195-twip bar, so it
            // starts a little above it.
            pic.SetCurrentY(y + (big ? -30.0f : -15.0f));
            pic.Print(KeyThreadLine(pen, j, names));
        }
        y += lines.empty() ? 360.0f : 255.0f;
    }
    pic.Refresh();
    if (holder != nullptr && holder != &pic) holder->update();
}

void DrawKeyPos(c_Object& object, DrawSurface& pic, int16_t row) {
    const auto& tops = object.KeyPositions;
    // The row below is needed as well, since its top ends the band; for the last row that is the
    // total height.
    if (row < 1 || row > object.PenCount || static_cast<size_t>(row) + 1 >= tops.size())
        RaiseError(ErrSubscript, "no key row " + std::to_string(row));
    // Both edges move up by 30, so neighbouring bands meet without overlapping: tops 120 and 480
    // give a band from 90 to 450.
    const float y1 = static_cast<float>(tops[static_cast<size_t>(row)]) - 30.0f;
    const float y2 = static_cast<float>(tops[static_cast<size_t>(row) + 1]) - 30.0f;
    // XOR undoes itself only over the same pixels, so both calls need the same KeyPositions and
    // picture width. DrawKey clears the picture and the band with it, after which the next call
    // shows a band again.
    pic.SetDrawMode(R2_XORPEN);
    pic.SetDrawStyle(2);
    pic.Box(480.0f, y1, pic.Width() - 30.0f, y2, kKeyBandColor, true);
    pic.SetDrawStyle(0);
    // Ends the XOR mode, which would otherwise affect whatever is drawn on the picture next.
    pic.SetDrawMode(13);
    pic.Refresh();
}

} // namespace tme
