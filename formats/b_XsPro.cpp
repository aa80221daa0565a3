// XSPro pattern files: reading .xsp/.xsu/.xsm and writing .xsp.
#include "formats/b_XsPro.h"
#include "formats/b_LeftOut.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include <QImage>

#include "pattern/b_CellParts.h"
#include "core/b_PaletteKeys.h"
#include "core/b_Text.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Shifts.h"
#include "embroidery/b_EmbExport.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "platform/SafeFile.h"
#include "render/b_PatternPicture.h"
#include "core/b_Controls.h"
#include "platform/Color.h"

namespace tme {

namespace {

// Given to the pens when a file names no font of its own, and written as the font of each exported
// file.
const std::string kXsProFont = "Cross Stitch 2";

// Version codes the reader accepts (besides 0, which is always accepted).
constexpr std::array<uint32_t, 12> kXsProVersionCodes = {
    0xF5C28F5Cu, 0x147AE148u, 0x28F5C28Fu, 0xB851EB85u, 0x1EB851ECu, 0xE147AE14u,
    0x7AE147AEu, 0x851EB852u, 0xA3D70A3Du, 0x3D70A3D7u, 0x33333333u, 0x66666666u};

bool XsProVersionTextAccepted(const std::string& t) {
    static const std::array<const char*, 9> kTexts = {"1.32.115", "1.33.014", "1.33.016", "1.33.024", "1.33.026",
                                                      "1.33.003", "1.33.004", "1.33.005", "1.33.008"};
    return std::any_of(kTexts.begin(), kTexts.end(), [&](const char* k) { return t == k; });
}

// V * 0.01 as a Single, written as its shortest decimal text (133 -> "1.33").
std::string XsProShortestText(float value) {
    // to_chars gives the fewest digits that read back as the same float, with a point whatever the
    // locale, so the result can be compared with the accepted version texts.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

// The quarters of a cell record of the file: t and the bytes after it.
CellRecord XsProCellDecode(uint8_t t, const uint8_t* p) {
    // Forms 0 and 1 hold one diagonal pair of quarters, and two equal pens stand for a full cross:
    // form 0 with 7, 7 fills all four quarters, while 7, 9 sets only PenTR and PenBL. Form 2 holds
    // both diagonals, one pen each. Any other t is the long form with one byte for each quarter.
    CellRecord c;
    if (t == 0) {
        c.PenTR = p[0];
        c.PenBL = p[1];
        if (p[0] == p[1]) c.PenTL = c.PenBR = p[0];
    } else if (t == 1) {
        c.PenTL = p[0];
        c.PenBR = p[1];
        if (p[0] == p[1]) c.PenTR = c.PenBL = p[0];
    } else if (t == 2) {
        c.PenTL = c.PenBR = p[0];
        c.PenTR = c.PenBL = p[1];
    } else {
        c.PenTL = p[0];
        c.PenTR = p[1];
        // This quarter is stored 3 higher than its pen number; the caller refuses bytes below 3,
        // which would give a negative pen.
        c.PenBR = static_cast<int16_t>(p[2] - 3);
        c.PenBL = p[3];
    }
    return c;
}

// Compares the quarters alone. Marks are left out because no cell form has a place for them.
bool XsProSameQuarters(const CellRecord& a, const CellRecord& b) {
    return a.PenTL == b.PenTL && a.PenTR == b.PenTR && a.PenBL == b.PenBL && a.PenBR == b.PenBR;
}

// The colour of a table of the inverted kind: the complement, its grey part
// taken out, scaled by the percentage in the top byte.
Color XsProInvertedColour(uint32_t stored) {
    // The top byte is signed, so -50 scales by 1.5. Example: stored channels 55, 105, 135 with 50
    // on top have the complement 200, 150, 120; the spread of 80 comes off the two smaller
    // channels, giving 200, 70, 40, and scaling by 0.5 gives 100, 35, 20.
    const int p = static_cast<int8_t>(static_cast<uint8_t>(stored >> 24));
    const double f = 1.0 - p * 0.01;
    const uint32_t c = 0xFFFFFFu - (stored & 0xFFFFFFu);
    int r = static_cast<int>(c & 0xFF), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>((c >> 16) & 0xFF);
    const int d = std::max({r, g, b}) - std::min({r, g, b});
    const int mx = std::max({r, g, b});
    // On a tie the first largest channel in the order r, g, b is kept and the others are lowered.
    // A grey has spread 0 and only gets scaled.
    if (r == mx) {
        g -= d;
        b -= d;
    } else if (g == mx) {
        r -= d;
        b -= d;
    } else {
        r -= d;
        g -= d;
    }
    // Channels the subtraction or the scaling pushes out of range are held at
    // the nearest end.
    auto channel = [f](int v) { return static_cast<uint32_t>(std::clamp(std::nearbyint(v * f), 0.0, 255.0)); };
    return Color(channel(r) | (channel(g) << 8) | (channel(b) << 16));
}

// Everything the reader takes from the file before it touches the pattern.
struct XsProParsed {
    // The version times 100; at 133 the file has extra bytes in several places, which XsProParse
    // steps over.
    uint8_t V = 0;
    // The version code: 0 skips the version check, and certain codes mark an inverted colour
    // table.
    uint32_t L = 0;
    std::string VersionText;
    int32_t W = 0, H = 0;
    std::array<uint32_t, kXsProPenSlots> Colours{};
    std::array<std::string, kXsProPenSlots> Texts{};
    CellGridArray Grid;
    CellRecordTable Records{CellRecord{}};
    // This list and the two below start with an unused entry 0, as stitches are numbered from 1;
    // their counts are the size less one.
    std::vector<BSRecord> Back{BSRecord{}};
    std::vector<PointRecord> Knots{PointRecord{}};
    std::vector<PointRecord> BeadList{PointRecord{}};
    // Use bits for each pen number: 1 for cells, 2 for back stitches, 4 for knots, 8 for beads.
    // XsProApply adds them to UsedBy.
    std::vector<uint8_t> Used = std::vector<uint8_t>(kPensMax + 1, 0);
    // The highest pen a stitch names. It can lie above the last named thread and then decides
    // PenCount.
    int32_t MaxPen = 0;
    std::string Notes;
    std::string Font;
};

// The range check comes first, as pen is the index into Used.
void XsProUsePen(XsProParsed& f, int32_t pen, uint8_t bit) {
    if (pen < 0 || pen > kPensMax) RaiseError(ErrSubscript, "pen outside the palette");
    f.Used[static_cast<size_t>(pen)] |= bit;
    f.MaxPen = std::max(f.MaxPen, pen);
}

// A position in half cells must lie on the pattern.
void XsProCheckHalf(const XsProParsed& f, int64_t hx, int64_t hy) {
    // Works in 64 bits because knot positions come as 32-bit cell numbers and are doubled before
    // they get here.
    if (hx < 0 || hy < 0 || hx > 2 * static_cast<int64_t>(f.W) || hy > 2 * static_cast<int64_t>(f.H))
        RaiseError(ErrOverflow, "position outside the pattern");
}

// Needs count records of recordBytes each before anything is allocated.
void XsProNeedRecords(const EmbByteReader& in, int64_t count, int64_t recordBytes) {
    if (count < 0) RaiseError(ErrInvalidArgument, "negative count");
    // Dividing the bytes left avoids a product that could overflow: with 95 bytes left and records
    // of 10, a count of 9 passes and 10 does not.
    if (count > static_cast<int64_t>(in.Left()) / recordBytes) RaiseError(ErrImportPastEnd, "count beyond the file");
}

// False when the version is not accepted; errors for a damaged file.
bool XsProParse(const std::string& bytes, XsProParsed& f) {
    // Reads the whole file into f and leaves the live pattern alone, so an error at any point has
    // nothing to undo.
    EmbByteReader in(bytes);
    // XsProReal48 takes six bytes straight from the string, so they must be there. The same six
    // bytes are then read again as V, L and S.
    in.Need(6);
    const float R = XsProReal48(reinterpret_cast<const unsigned char*>(bytes.data()));
    f.V = in.U8();
    f.L = static_cast<uint32_t>(in.I32());
    const uint8_t S = in.U8();
    std::string sub = std::to_string(S);
    // S is one byte and has at most three digits, so the padding length cannot go negative. V =
    // 133 and S = 16 give "1.33.016".
    sub.insert(0, 3 - sub.size(), '0');
    f.VersionText = XsProShortestText(static_cast<float>(f.V * 0.01)) + "." + sub;
    // With a code of 0 neither the code nor the version text is tested.
    if (f.L != 0) {
        const bool known = std::find(kXsProVersionCodes.begin(), kXsProVersionCodes.end(), f.L) != kXsProVersionCodes.end();
        if (!known || !XsProVersionTextAccepted(f.VersionText)) return false;
    }
    const bool v133 = f.V == 133;
    in.Skip(31);
    const int32_t tw = in.I32(), th = in.I32();
    if (tw < 0 || th < 0) RaiseError(ErrInvalidArgument, "negative thumbnail size");
    // Two 32-bit sizes multiply to less than 2^62, but four times that could overflow, hence the
    // bytes left are divided by 4 instead.
    if (static_cast<int64_t>(tw) * th > static_cast<int64_t>(in.Left()) / 4)
        RaiseError(ErrImportPastEnd, "thumbnail beyond the file");
    in.Skip(4 * static_cast<int64_t>(tw) * th);
    in.Skip(30);
    f.W = in.I32();
    f.H = in.I32();
    if (f.W < 1 || f.H < 1 || f.W > kGridCellsMax || f.H > kGridCellsMax)
        RaiseError(ErrOverflow, "pattern size beyond the grid limits");
    in.Skip(31);
    for (auto& c : f.Colours) c = static_cast<uint32_t>(in.I32());
    // Slot 0 has a colour but no text, so the texts start at slot 1.
    for (int i = 1; i < kXsProPenSlots; ++i) {
        f.Texts[static_cast<size_t>(i)] = in.Text(28);
        in.Skip(3);
    }
    if (v133) in.Skip(880);

    // Cells: at least one byte each.
    XsProNeedRecords(in, static_cast<int64_t>(f.W) * f.H, 1);
    f.Grid.Redim(f.W, f.H);
    uint8_t p[4];
    for (int32_t y = 1; y <= f.H; ++y) {
        for (int32_t x = 1; x <= f.W; ++x) {
            const uint8_t t = in.U8();
            if (t == 0xFF) continue;
            // 0xFF is an empty cell without further bytes, 0 to 2 are followed by two pens, and
            // anything else by four bytes.
            const int n = t <= 2 ? 2 : 4;
            for (int k = 0; k < n; ++k) p[k] = in.U8();
            if (n == 4 && p[2] < 3) RaiseError(ErrSubscript, "pen outside the palette");
            const CellRecord c = XsProCellDecode(t, p);
            // Pen 0 means an empty quarter and is not recorded as used.
            for (int16_t pen : {c.PenTL, c.PenTR, c.PenBL, c.PenBR})
                if (pen != 0) XsProUsePen(f, pen, 1);
            CellRecordFindAdd(x, y, f.Grid, f.Records, c);
        }
    }

    // Back stitches.
    const int32_t n = in.I32();
    // These are the smallest record sizes; a record marked 0xFD has one byte more.
    XsProNeedRecords(in, n, v133 ? 10 : 9);
    f.Back.reserve(static_cast<size_t>(n) + 1);
    for (int32_t i = 0; i < n; ++i) {
        int32_t c[4];
        for (auto& v : c) v = in.I16();
        const uint8_t g = in.U8();
        if (v133) in.Skip(1);
        int32_t pen = g;
        // 0xFD says that the coordinates are already half cells and the pen follows in a byte of
        // its own. Otherwise the byte is the pen itself and the coordinates are whole cells: 3, 4
        // becomes 6, 8.
        if (g == 0xFD) {
            pen = in.U8();
        } else {
            for (auto& v : c) v *= 2;
        }
        XsProCheckHalf(f, c[0], c[1]);
        XsProCheckHalf(f, c[2], c[3]);
        XsProUsePen(f, pen, 2);
        BSRecord b;
        b.X1 = static_cast<int16_t>(c[0]);
        b.Y1 = static_cast<int16_t>(c[1]);
        b.X2 = static_cast<int16_t>(c[2]);
        b.Y2 = static_cast<int16_t>(c[3]);
        b.Pen = static_cast<int16_t>(pen);
        f.Back.push_back(b);
    }

    // Knots and beads.
    const int32_t m = in.I32();
    // One byte of kind, two 32-bit coordinates, 8 skipped bytes and the pen make 18.
    XsProNeedRecords(in, m, 18);
    for (int32_t i = 0; i < m; ++i) {
        const uint8_t kind = in.U8();
        const int64_t x = in.I32(), y = in.I32();
        in.Skip(8);
        const int32_t pen = in.U8();
        int dx = 0, dy = 0;
        bool knot = false;
        // The kind tells a knot from a bead and which half-cell shift applies. Kind 25 at cell
        // position 3, 4 is a knot at half cells 6, 9.
        switch (kind) {
        case 3: knot = true; break;
        case 24: knot = true; dx = 1; break;
        case 25: knot = true; dy = 1; break;
        case 26: knot = true; dx = dy = 1; break;
        case 4: break;
        case 5: dx = 1; break;
        case 6: dy = 1; break;
        case 7: dx = dy = 1; break;
        default: continue;   // an item the pattern has no place for
        }
        const int64_t hx = 2 * x + dx, hy = 2 * y + dy;
        // Checked before the values are narrowed to 16 bits, so a far-off position cannot wrap
        // round onto the pattern.
        XsProCheckHalf(f, hx, hy);
        XsProUsePen(f, pen, knot ? 4 : 8);
        PointRecord r;
        r.X = static_cast<int16_t>(hx);
        r.Y = static_cast<int16_t>(hy);
        r.Pen = static_cast<int16_t>(pen);
        (knot ? f.Knots : f.BeadList).push_back(r);
    }

    // Tail: notes and the symbol font.
    if (v133) in.Skip(4);
    in.Skip(438);
    const int32_t k = in.I32();
    XsProNeedRecords(in, k, 1);
    for (int32_t i = 0; i < k; ++i) f.Notes += in.Text8() + "\r\n";
    // Only files whose leading real number is above this limit carry a font name. For the others
    // Font stays empty and the pens keep the default font.
    if (R > 14.205f) f.Font = TrimChar(in.Text8(), true);
    return true;
}

// The floss number and name of pen i as the format's pen normalisation
// gives them.
void XsProPenNormalise(PalEnt& pen, int i) {
    // Expects FlossNo, FlossName and KindStrands to be filled in already, since it rewrites the
    // first two and takes the strand count from the third.
    pen.MakerCode[1] = pen.MakerAlt[1] = pen.MakerName[1] = "DMC";
    pen.MakerByte[1] = 1;
    pen.MakerFlagA = 1;
    pen.MakerFlagB = 1;
    std::string no = pen.FlossNo[1];
    if (!no.empty() && no[0] == ':') no.erase(0, 1);
    // The colon goes and the case is settled first, because the comparisons below are exact.
    no = TextProperCase(no);
    // Reached by slots without a number of their own; slot 5 becomes "#5".
    if (no.empty()) {
        no = "#" + std::to_string(i);
        pen.FlossName[1] = "Unknown floss number";
    } else if (no == "Ecrut") {
        no = "Ecru";
        pen.FlossName[1] = "Ecru";
    } else if (no == "000") {
        no = "Blanc";
        pen.FlossName[1] = "White";
    }
    pen.FlossNo[1] = no;
    pen.Wish = 47;
    pen.Strands[1] = pen.KindStrands[1];
    pen.SymbolFont = kXsProFont;
    pen.Symbol = static_cast<int16_t>(i + 32);
}

// Carries a fully parsed file over into the live pattern. The grid and the lists are moved out of
// f, which is not to be used afterwards.
void XsProApply(XsProParsed& f) {
    PatFormatVersion = static_cast<float>(f.V * 0.01);
    PatFormatVersionNumber = static_cast<int32_t>(f.L);
    PatFormatVersionText = f.VersionText;
    PatFormatVariant = 1;
    PatWidth = static_cast<int16_t>(f.W);
    PatHeight = static_cast<int16_t>(f.H);

    // The code 0x33333333 counts only together with V = 133; the other two count whatever V is.
    const bool inverted = (f.L == 0x33333333u && f.V == 133) || f.L == 0xB851EB85u || f.L == 0xE147AE14u;
    int16_t last = 0;
    for (int i = 1; i < kXsProPenSlots; ++i) {
        PalEnt& pen = Pens[static_cast<size_t>(i)];
        const std::string text = TrimChar(f.Texts[static_cast<size_t>(i)], true);
        pen.KindStrands = Pens[0].KindStrands;
        // A slot with one of these words takes no number from the file and does not raise last,
        // yet it still becomes a pen when a later slot is in use. An empty text is not among them
        // and counts as used. FC is written as a single byte because the texts are compared byte
        // by byte.
        if (text != "Unben\xFCtzt" && text != "Unused" && text != "Ikke i brug" && text != "Ubrukt") {
            last = static_cast<int16_t>(i);
            // Only the first blank divides, so "310 Dark Red" gives the number 310 and the name
            // "Dark Red". A text without a blank is all number.
            const size_t blank = text.find(' ');
            pen.FlossNo[1] = text.substr(0, blank);
            pen.FlossName[1] = blank == std::string::npos ? std::string() : text.substr(blank + 1);
        }
        XsProPenNormalise(pen, i);
    }
    for (int i = 0; i < kXsProPenSlots; ++i) {
        const uint32_t stored = f.Colours[static_cast<size_t>(i)];
        // Slots above the last named thread are taken as plain colours even in an inverted table.
        const Color c = inverted && i <= last ? XsProInvertedColour(stored) : Color(stored & 0xFFFFFFu);
        PalEnt& pen = Pens[static_cast<size_t>(i)];
        pen.Colors[1] = c;
        // Derived from the pen, so the thread colour above has to be set first.
        pen.Colors[0] = PenColor(pen);
    }
    // With 12 named threads and a stitch of pen 15 the count is 15, so that no stitch names a pen
    // beyond it.
    PenCount = std::max<int16_t>(last, static_cast<int16_t>(f.MaxPen));
    for (int i = 0; i <= kPensMax; ++i) Pens[static_cast<size_t>(i)].UsedBy |= f.Used[static_cast<size_t>(i)];

    CellGrid = std::move(f.Grid);
    CellRecords = std::move(f.Records);
    // The count is taken before the list is moved away and leaves out entry 0.
    BackStitchCount = static_cast<int32_t>(f.Back.size()) - 1;
    BackStitches = std::move(f.Back);
    PointRecordCount = static_cast<int32_t>(f.Knots.size()) - 1;
    PointRecords = std::move(f.Knots);
    BeadCount = static_cast<int32_t>(f.BeadList.size()) - 1;
    Beads = std::move(f.BeadList);
    PatNotes += f.Notes;
    // Comes after XsProPenNormalise, which has given the pens the default font.
    if (!f.Font.empty())
        for (int i = 1; i <= PenCount; ++i) Pens[static_cast<size_t>(i)].SymbolFont = f.Font;
}

void XsProPutLong(std::string& out, int32_t v) { EmbPutLong(out, v); }
void XsProPutInt(std::string& out, int32_t v) {
    // Low byte first; a negative value goes out in two's complement.
    const auto u = static_cast<uint16_t>(v);
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
}
void XsProPutByte(std::string& out, int32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }

// Long first, Integer 3, Integer 10, Long 0, two Longs 0x808080, two Longs 10,
// Integer 5, one byte 0: 31 bytes.
void XsProPutBlock31(std::string& out, int32_t first) {
    XsProPutLong(out, first);
    XsProPutInt(out, 3);
    XsProPutInt(out, 10);
    XsProPutLong(out, 0);
    XsProPutLong(out, 0x808080);
    XsProPutLong(out, 0x808080);
    XsProPutLong(out, 10);
    XsProPutLong(out, 10);
    XsProPutInt(out, 5);
    XsProPutByte(out, 0);
}

// Hands the pen back once it is known to be a slot of the format, so that nothing is cut off when
// it becomes a byte.
int16_t XsProPenByte(int16_t pen) {
    if (pen < 0 || pen >= kXsProPenSlots) RaiseError(ErrSubscript, "pen beyond the format's palette");
    return pen;
}

// The cell's bytes: the form its stitch code asks for when that form gives
// the same quarters back, else the five-byte form, which holds any quarters.
void XsProPutCell(std::string& out, const CellRecord& c) {
    // All four quarters are checked before the first byte goes out, since the casts below would
    // silently shorten a larger number.
    for (int16_t pen : {c.PenTL, c.PenTR, c.PenBL, c.PenBR}) XsProPenByte(pen);
    const int16_t code = CellStitchParts(c, 2);
    uint8_t t = 0xFF, p[2] = {0, 0};
    switch (code) {
    case 0: XsProPutByte(out, 0xFF); return;
    case 1: t = 0; p[0] = p[1] = static_cast<uint8_t>(c.PenTL); break;
    case 2: case 5: t = 1; p[0] = static_cast<uint8_t>(c.PenTL); p[1] = static_cast<uint8_t>(c.PenBR); break;
    case 3: case 4: t = 0; p[0] = static_cast<uint8_t>(c.PenTR); p[1] = static_cast<uint8_t>(c.PenBL); break;
    case 6: case 7: t = 2; p[0] = static_cast<uint8_t>(c.PenTL); p[1] = static_cast<uint8_t>(c.PenTR); break;
    default: break;
    }
    // Decoding the short form again catches what it cannot express. Pen 4 in PenTL and PenBR alone
    // would read back from form 1 as a full cross, so it is written in the long form as 3, 4, 0,
    // 7, 0.
    if (t != 0xFF && XsProSameQuarters(XsProCellDecode(t, p), c)) {
        XsProPutByte(out, t);
        XsProPutByte(out, p[0]);
        XsProPutByte(out, p[1]);
        return;
    }
    // Adding 3 keeps the first byte clear of 0 to 2, so the reader takes it for the long form.
    // PenBL itself is read from the last byte.
    XsProPutByte(out, c.PenBL + 3);
    XsProPutByte(out, c.PenTL);
    XsProPutByte(out, c.PenTR);
    XsProPutByte(out, c.PenBR + 3);
    XsProPutByte(out, c.PenBL);
}

// The notes: the creator line, then the pattern's notes, one line per
// CR LF piece, pieces over 255 characters split.
int32_t XsProPutNotes(std::string& out) {
    const std::string text = LangText(0x6001, Quoted("Threadmoor editor", true)) + " v" + VersionText(14700, 1) +
                             "\r\n" + PatNotes + "\r\n";
    int32_t lines = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        // Each piece has a one-byte length, hence the limit: 600 characters become 255, 255 and
        // 90. An empty line gives no piece and is not counted.
        for (size_t s = at; s < end; s += 255) {
            const std::string piece = text.substr(s, std::min<size_t>(255, end - s));
            XsProPutByte(out, static_cast<int32_t>(piece.size()));
            out += piece;
            ++lines;
        }
        at = end + 2;
    }
    return lines;
}

// Builds the file in the order in which XsProParse takes it apart for V = 133; a change in one has
// to be matched in the other.
std::string XsProBuild() {
    std::string out;
    // The reader sees V = 133, code 0x3D70A3D7 and S = 16, so "1.33.016", an accepted version
    // whose colours are not inverted. As a real number the same bytes are about 18.03, which is
    // above the limit for reading the font name.
    const unsigned char head[6] = {0x85, 0xD7, 0xA3, 0x70, 0x3D, 0x10};
    out.append(reinterpret_cast<const char*>(head), 6);
    XsProPutBlock31(out, 0x04B50EA0);

    // Without a picture both sizes are 0 and no pixels follow, which the reader accepts.
    const XsProThumb thumb = XsProThumbnail();
    XsProPutLong(out, thumb.Width);
    XsProPutLong(out, thumb.Height);
    out.reserve(out.size() + thumb.Pixels.size() * 4 + 16000 + static_cast<size_t>(PatWidth) * PatHeight * 3);
    for (uint32_t px : thumb.Pixels) XsProPutLong(out, static_cast<int32_t>(px & 0xFFFFFFu));

    XsProPutLong(out, 0);
    out.append(14, '\0');
    const unsigned char one[6] = {0x81, 0, 0, 0, 0, 0};
    const unsigned char pi[6] = {0x82, 0xDC, 0x80, 0xCF, 0x0F, 0x49};
    out.append(reinterpret_cast<const char*>(one), 6);
    out.append(reinterpret_cast<const char*>(pi), 6);
    XsProPutLong(out, PatWidth);
    XsProPutLong(out, PatHeight);
    XsProPutBlock31(out, 0);
    for (int i = 0; i < kXsProPenSlots; ++i)
        XsProPutLong(out, i <= PenCount ? static_cast<int32_t>(Pens[static_cast<size_t>(i)].Colors[1].value & 0xFFFFFFu)
                                        : 0xFFFFFF);
    for (int i = 1; i < kXsProPenSlots; ++i) {
        const PalEnt& pen = Pens[static_cast<size_t>(i)];
        // The word for free slots is one that XsProApply recognises, so they do not count as
        // threads when read back.
        std::string t = i <= PenCount ? pen.FlossNo[1] + " " + pen.FlossName[1] : std::string("Unused");
        // Fills up with blanks or cuts: the end of a number and name longer than 28 characters is
        // lost.
        t.resize(28, ' ');
        out += t;
        out.append(3, '\0');
    }
    for (int i = 0; i < kXsProPenSlots; ++i) XsProPutLong(out, 0x64000000);

    for (int32_t y = 1; y <= PatHeight; ++y)
        for (int32_t x = 1; x <= PatWidth; ++x) {
            const int16_t r = CellGrid(x, y);
            // A cell naming a record outside the table throws here, and XSProWrite turns that into
            // a failed export.
            XsProPutCell(out, CellRecords.at(static_cast<size_t>(r)));
        }

    XsProPutLong(out, BackStitchCount);
    for (int32_t i = 1; i <= BackStitchCount; ++i) {
        const BSRecord& b = BackStitches.at(static_cast<size_t>(i));
        XsProPutInt(out, b.X1);
        XsProPutInt(out, b.Y1);
        XsProPutInt(out, b.X2);
        XsProPutInt(out, b.Y2);
        // Marks the coordinates as half cells, so they go out unchanged. The byte after it is the
        // one the reader skips for V = 133, and then comes the pen.
        XsProPutByte(out, 0xFD);
        XsProPutByte(out, 1);
        XsProPutByte(out, XsProPenByte(b.Pen));
    }

    XsProPutLong(out, PointRecordCount + BeadCount);
    auto points = [&](const std::vector<PointRecord>& list, int32_t count, const int (&kinds)[4]) {
        for (int32_t i = 1; i <= count; ++i) {
            const PointRecord& r = list.at(static_cast<size_t>(i));
            // A negative odd coordinate would have a negative remainder and index outside kinds.
            if (r.X < 0 || r.Y < 0) RaiseError(ErrInvalidArgument, "point outside the pattern");
            // An odd X adds 1 and an odd Y adds 2 to the index. A knot at 7, 4 gets index 1, kind
            // 24, and cell position 3, 2.
            XsProPutByte(out, kinds[(r.Y % 2) * 2 + (r.X % 2)]);
            XsProPutLong(out, r.X / 2);
            XsProPutLong(out, r.Y / 2);
            XsProPutLong(out, 2);
            XsProPutLong(out, 2);
            XsProPutByte(out, XsProPenByte(r.Pen));
        }
    };
    static const int kKnotKinds[4] = {3, 24, 25, 26};
    static const int kBeadKinds[4] = {4, 5, 6, 7};
    points(PointRecords, PointRecordCount, kKnotKinds);
    points(Beads, BeadCount, kBeadKinds);

    XsProPutLong(out, 0);
    // These 219 Integers fill the 438 bytes that the reader skips before the notes.
    for (int i = 1; i <= 219; ++i) XsProPutInt(out, i);
    // The number of note lines is known only after they are written, so a 0 holds its place and is
    // replaced below.
    const size_t kAt = out.size();
    XsProPutLong(out, 0);
    const int32_t k = XsProPutNotes(out);
    EmbSetLong(out, kAt, k);
    XsProPutByte(out, static_cast<int32_t>(kXsProFont.size()));
    out += kXsProFont;
    out.append(16, '\0');
    return out;
}

// What the file cannot hold, as one text (empty when nothing is left out).
std::string XsProLeftOut() {
    // Collects one text for each sort of loss, with its count where there is one. It looks at the
    // live pattern, not at the bytes written.
    int32_t petite = 0;
    for (int16_t r : CellGrid.Cells())
        if (r > 0 && static_cast<size_t>(r) < CellRecords.size() && CellRecords[static_cast<size_t>(r)].Marks != 0)
            ++petite;
    if (CellGrid.IsSingle()) petite = 0;
    int32_t curved = 0;
    // A back stitch counts when any of the Style bits 8, 16 and 32 is set, as its record in the
    // file has no style.
    for (int32_t i = 1; i <= BackStitchCount; ++i)
        if (BackStitches.at(static_cast<size_t>(i)).Style & 56) ++curved;
    // The file keeps the notes but no other information text; a pen is a
    // colour and a text of number and name, read back as a DMC thread.
    std::vector<std::string> parts = LeftOutInformation(kLeftOutHoldsNotes);
    if (petite > 0) parts.push_back(LangText(0x6012, std::to_string(petite)));
    if (curved > 0) parts.push_back(LangText(0x6013, std::to_string(curved)));
    if (LineRecordCount > 0) parts.push_back(LangText(0x6014, std::to_string(LineRecordCount)));
    if (EmbStitchCount > 0) parts.push_back(LangText(0x6015, std::to_string(EmbStitchCount)));
    if (const int32_t n = LeftOutBeadPens(); n > 0) parts.push_back(LangText(0x606A, std::to_string(n)));
    if (const int32_t n = LeftOutBlendedPens(); n > 0) parts.push_back(LangText(0x6069, std::to_string(n)));
    if (const int32_t n = LeftOutPensNotOf("DMC"); n > 0) parts.push_back(LangText(0x606B, std::to_string(n)));
    return LeftOutJoin(parts);
}

} // namespace

// Decodes a 48-bit real: byte 0 is the exponent, biased by 129, bytes 1 to 5 are the fraction with
// the lowest byte first, and the top bit of byte 5 is the sign. The leading 1 of the fraction is
// not stored. 0x81 followed by five zeros is 2^0 * 1 = 1.0, and an exponent byte of 0 means zero.
float XsProReal48(const unsigned char* b) {
    if (b[0] == 0) return 0.0f;
    double m = 0.0;
    for (int i = 1; i <= 4; ++i) m = (b[i] + m) / 256.0;
    m = ((b[5] & 0x7F) + m) / 128.0 + 1.0;
    double v = std::ldexp(m, static_cast<int>(b[0]) - 129);
    if (b[5] & 0x80) v = -v;
    return static_cast<float>(v);
}

// Parsing is finished before XsProApply changes anything, so an unaccepted version or a damaged
// record is turned away with the pattern untouched.
int16_t XSProRead() {
    return EmbReaderRun("XSPro", [] {
        const std::string bytes = EmbImportBytes();
        ImportFileClose();
        XsProParsed f;
        if (!XsProParse(bytes, f)) return kReaderFalse;
        XsProApply(f);
        return PatternSizeValid() ? kReaderTrue : kReaderFalse;
    });
}

bool XsProCanHold() {
    // Slot 0 takes one of the places, so the highest pen number has to stay below the number of
    // slots.
    return PenCount < kXsProPenSlots && PatWidth >= 1 && PatHeight >= 1 && PatWidth <= kXsProCellsMax &&
           PatHeight <= kXsProCellsMax;
}

XsProThumb XsProThumbnail() {
    XsProThumb t;
    // The pattern of the current window as a picture of 1500 x 1500 twips on
    // white, read pixel by pixel; a window without a pattern gives none.
    float height = 1500.0f;
    bool drawn = false;
    // A picture that cannot be drawn costs only the thumbnail; the export goes on without it.
    try {
        drawn = PatternToPicture(std::string(), 1500.0f, height, Color(0xFFFFFF), 0, 0, -1, 0, 0, 0, 0);
    } catch (const RuntimeError&) {
        drawn = false;
    }
    if (!drawn) return t;
    const QImage image = AnyObjDsp(0).Image().convertToFormat(QImage::Format_RGB32);
    PictureClear(AnyObjDsp(0));
    t.Width = image.width();
    t.Height = image.height();
    t.Pixels.resize(static_cast<size_t>(t.Width) * static_cast<size_t>(t.Height));
    // Pixels are stored column by column: in a picture 100 high, pixel (2, 5) is at 2 * 100 + 5 =
    // 205.
    for (int32_t px = 0; px < t.Width; ++px)
        for (int32_t py = 0; py < t.Height; ++py)
            t.Pixels[static_cast<size_t>(px) * static_cast<size_t>(t.Height) + static_cast<size_t>(py)] =
                ColorFromQRgb(image.pixel(px, py)).value & 0xFFFFFFu;
    return t;
}

bool XSProWrite() {
    XsProWriteMessage.clear();
    const std::string file = FilePart(1, ExportFileName);
    if (!XsProCanHold()) {
        XsProWriteMessage = LangText(0x6011, file);
        return false;
    }
    try {
        // After a failure ExportStep stays at the step reached, 2 for building and 3 for replacing
        // the target.
        ExportStep = 2;
        // The file is complete in memory before the target is touched, so an error while building
        // leaves an existing file as it was.
        const std::string out = XsProBuild();
        ExportStep = 3;
        if (ReplaceFileContents(ExportFileName, out) != 0) {
            XsProWriteMessage = LangText(0x21F2, file);
            return false;
        }
        ExportStep = 0;
        const std::string left = XsProLeftOut();
        // A message can therefore go with a true answer; it then lists what the file does not
        // hold.
        if (!left.empty()) XsProWriteMessage = LangText(0x6010, file, left);
        return true;
    } catch (const RuntimeError&) {
        XsProWriteMessage = LangText(0x21F2, file);
    } catch (const std::exception&) {
        XsProWriteMessage = LangText(0x21F2, file);
    }
    return false;
}

} // namespace tme
