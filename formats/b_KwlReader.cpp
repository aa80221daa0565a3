/*
 * Reads a KWLIB chart into the live pattern by way of its PNG picture. KwlReadBody checks both
 * signatures and walks the blocks; KwlPictureRead makes a pen for each distinct pixel colour and a
 * cell from each 2 x 2 block, and KwlTableRead collects the thread numbers. Only when both are
 * there does KwlPensKeep drop the colours the table lacks and renumber the rest. KwlPensToMaker
 * then looks the remaining numbers up in the makers' lists. While the pixels are read, PenCount,
 * Pens and KwlColorQuads grow together, with entry 0 left for the fabric.
 */
#include "formats/b_KwlReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <unordered_map>

#include "core/b_Text.h"
#include "core/c_Files.h"
#include "core/c_Floss.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"
#include "pattern/b_PaletteLists.h"
#include "pattern/b_PatternDefinition.h"

namespace tme {

namespace {

struct KwlTableEntry {
    int32_t Colour = 0;
    std::string Number;
};

// Drops the bits above the 24 colour bits, so that they cannot make two equal colours differ.
uint32_t KwlRgb(Color c) { return static_cast<uint32_t>(c.ToLong()) & 0xFFFFFFu; }

// The picture's pens: one per distinct pixel colour, in the order the pixels
// meet them (row by row, x fastest), and the cells from the 2 x 2 blocks.
void KwlPictureRead(const std::string& body) {
    QByteArray data(body.data(), static_cast<qsizetype>(body.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The size is checked against the grid limits before the picture is
    // decoded.
    const QSize size = reader.size();
    if (!size.isValid()) RaiseError(ErrInvalidArgument, "picture cannot be read");
    const int32_t w = size.width(), h = size.height();
    // Halving rounds down: a picture 7 pixels wide gives 3 cells. The last pixel column then
    // belongs to no cell, though its colours still get pens.
    if (w / 2 < 1 || h / 2 < 1 || w / 2 > kGridCellsMax || h / 2 > kGridCellsMax)
        RaiseError(ErrSubscript, "picture size out of range");
    QImage image = reader.read();
    if (image.isNull() || image.width() != w || image.height() != h)
        RaiseError(ErrInvalidArgument, "picture cannot be decoded");
    // This format stores one 32-bit QRgb per pixel, which the cast of the scan lines below relies
    // on.
    image = image.convertToFormat(QImage::Format_RGB32);

    PatWidth = static_cast<int16_t>(w / 2);
    PatHeight = static_cast<int16_t>(h / 2);
    CellGrid.Redim(PatWidth, PatHeight);
    // KwlPixelPenAdd counts up from here and writes into Pens without resizing it, so the count is
    // cleared and the full table allocated before the first pixel.
    PenCount = 0;
    Pens.assign(kPensMax + 1, PalEnt{});
    Pens[0].Colors[1] = Color(0xFFFFFF);
    CellRecords.assign(1, CellRecord{});
    KwlColorQuads.assign(1, Color());

    // Finds a known colour without searching all pens for each pixel. It is filled in step with
    // KwlColorQuads, so a colour missing here is also new to KwlPixelPenAdd, and PenCount is then
    // the number of the added pen.
    std::unordered_map<uint32_t, int16_t> penOf;
    std::vector<int16_t> pixelPens(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int32_t x = 0; x < w; ++x) {
            const Color c = RGB(static_cast<uint8_t>(qRed(line[x])), static_cast<uint8_t>(qGreen(line[x])),
                                static_cast<uint8_t>(qBlue(line[x])));
            auto found = penOf.find(KwlRgb(c));
            if (found == penOf.end()) {
                KwlPixelPenAdd(c);
                found = penOf.emplace(KwlRgb(c), PenCount).first;
            }
            pixelPens[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = found->second;
        }
        if (y % 64 == 0) ImportProgress(0);
    }
    const auto at = [&](int32_t x, int32_t y) {   // 1-based pixel
        return pixelPens[static_cast<size_t>(y - 1) * static_cast<size_t>(w) + static_cast<size_t>(x - 1)];
    };
    // Cell (3, 2) takes the pixels (5, 3), (6, 3), (5, 4) and (6, 4) as its top left, top right,
    // bottom left and bottom right quarters.
    for (int32_t r = 1; r <= PatHeight; ++r)
        for (int32_t c = 1; c <= PatWidth; ++c)
            CellRecordFindAdd(c, r, CellGrid, CellRecords,
                              CellRecord{at(2 * c - 1, 2 * r - 1), at(2 * c, 2 * r - 1), at(2 * c - 1, 2 * r),
                                         at(2 * c, 2 * r), 0});
}

std::vector<KwlTableEntry> KwlTableRead(EmbByteReader& b, bool shortEntries) {
    const int32_t n = b.I32();
    if (n < 0) RaiseError(ErrInvalidArgument, "negative count");
    // The fixed parts of the shortest entry take 4 + 6 + 4 = 14 bytes, so the count is held
    // against the data before memory is reserved for it.
    b.Need(static_cast<int64_t>(n) * 14);
    std::vector<KwlTableEntry> table;
    table.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        KwlTableEntry e;
        e.Colour = b.I32();
        b.Skip(6);
        e.Number = TrimChar(b.Text32(), false);
        b.Skip(shortEntries ? 4 : 16);
        table.push_back(std::move(e));
    }
    return table;
}

// Keeps the pens the colour table names (in pen order) and sends every
// other pen to the fabric, which takes the colour of the last of them.
void KwlPensKeep(const std::vector<KwlTableEntry>& table) {
    // Old pen number to new one, with 0 for the fabric. If the table names pens 2 and 4 of four,
    // the map reads 0, 0, 1, 0, 2 and the fabric takes the colour of pen 3.
    std::vector<int16_t> map(static_cast<size_t>(PenCount) + 1, 0);
    int16_t kept = 0;
    for (int16_t i = 1; i <= PenCount; ++i) {
        const int32_t colour = Pens[static_cast<size_t>(i)].Colors[1].ToLong();
        const auto j = std::find_if(table.begin(), table.end(),
                                    [colour](const KwlTableEntry& e) { return e.Colour == colour; });
        if (j != table.end()) {
            ++kept;
            // kept never runs ahead of i, so no pen is overwritten before it has been looked at.
            // Only colour and number move; the symbol stays with the position, so the kept pens
            // have consecutive symbols.
            PalEnt& p = Pens[static_cast<size_t>(kept)];
            p.Colors[1] = Color::FromLong(j->Colour);
            p.FlossNo[1] = j->Number;
            map[static_cast<size_t>(i)] = kept;
        } else {
            Pens[0].Colors[1] = Pens[static_cast<size_t>(i)].Colors[1];
        }
    }
    for (int16_t i = static_cast<int16_t>(kept + 1); i <= PenCount; ++i) Pens[static_cast<size_t>(i)] = PalEnt{};
    PenCount = kept;
    KwlColorQuads.resize(static_cast<size_t>(kept) + 1);
    // The cells refer to these records, so changing the records renumbers the whole grid without
    // touching it. Entry 0 is left as it is.
    std::vector<CellRecord>& records = CellRecords.Modify();
    for (size_t r = 1; r < records.size(); ++r) {
        CellRecord& c = records[r];
        for (int16_t* pen : {&c.PenTL, &c.PenTR, &c.PenBL, &c.PenBR}) *pen = map.at(static_cast<size_t>(*pen));
    }
}

int16_t KwlReadBody() {
    const std::string bytes = EmbImportBytes();
    EmbByteReader r(bytes);
    const auto text = [&r](size_t n) { return r.Text(std::min<int64_t>(static_cast<int64_t>(n), r.Left())); };
    const std::string first = text(kKwlSignature1.size());
    // The mark stands between the two signatures and later selects the entry length of the colour
    // table. A file too short for it gets 0 and fails the signature test.
    const int32_t mark = r.Left() >= 4 ? r.I32() : 0;
    const std::string second = text(kKwlSignature2.size());
    if (first != kKwlSignature1 || second != kKwlSignature2) return kReaderFalse;
    PatFormatVersion = 1.0f;
    // Stands unless an INF block brings its own count.
    PatFabricX = PatFabricY = 14;
    r.Skip(8);

    bool picture = false;
    bool colourTable = false;
    std::vector<KwlTableEntry> table;
    while (!r.AtEnd()) {
        const int32_t length = r.I32();
        if (length == 0) break;
        if (length < 0) RaiseError(ErrInvalidArgument, "negative block length");
        r.Skip(16);
        const std::string name = r.Text16();
        const std::string body = r.Text(length);
        r.Skip(4);
        // The body has its own reader, so bytes left unread in a block, or a block of another
        // name, do not shift the start of the next one.
        EmbByteReader b(body);
        if (name == "INF") {
            b.Skip(48);
            const int16_t fabric = ClampValue(b.I16(), 3, 40);
            PatFabricX = PatFabricY = fabric;
            b.Skip(2);
            PatAuthor = b.Text32();
            PatTitle = b.Text32();
            b.Text32();
            b.I32();
        } else if (name == "IMG") {
            KwlPictureRead(body);
            picture = true;
        } else if (name == "CTBL") {
            // Only stored here, because the table can be applied only once the picture's pens
            // exist, and the blocks may come in either order.
            table = KwlTableRead(b, mark == kKwlShortEntries);
            colourTable = true;
        }
    }
    // A file without a picture holds no pattern; without the colour table
    // no pen can be kept (it names the threads of the picture's colours).
    if (!picture || !colourTable) {
        // When both blocks are absent, the message about the picture is the one given.
        EmbReadMessage = LangText(picture ? 0x6050 : 0x6051, FilePart(1, ImportFileName));
        return kReaderFalse;
    }
    // The order matters: until this call a pen's FlossNo is just its own index, and the pens about
    // to be dropped would make the search for a maker fail.
    KwlPensKeep(table);
    KwlPensToMaker();
    return ReaderEnd();
}

} // namespace

void KwlPixelPenAdd(Color pixel) {
    if (KwlPixelPen(pixel) != 0) return;
    // Tested before PenCount is raised, so the count stays within the table even when this fails.
    if (PenCount >= kPensMax) RaiseError(ErrOverflow, "too many colours");
    const int16_t p = ++PenCount;
    KwlColorQuads.resize(static_cast<size_t>(p) + 1);
    KwlColorQuads[static_cast<size_t>(p)] = Color(KwlRgb(pixel));
    PalEnt& pen = Pens[static_cast<size_t>(p)];
    pen.MakerCode[1] = "CUS";
    pen.FlossNo[1] = std::to_string(p);
    pen.Colors[1] = Color(KwlRgb(pixel));
    pen.SymbolFont = "Arial";
    // Pen 1 gets 65; from pen 191 on the value stays at 255.
    pen.Symbol = static_cast<int16_t>(std::min(p + 64, 255));
    pen.Wish = 47;
    pen.Strands[1] = 2;
}

int16_t KwlPixelPen(Color pixel) {
    // The search covers only pens that also have a colour entry. KwlColorQuads must keep its entry
    // 0, since the size of an empty list less 1 would wrap round.
    const int16_t n = static_cast<int16_t>(std::min<size_t>(static_cast<size_t>(std::max<int16_t>(PenCount, 0)),
                                                            KwlColorQuads.size() - 1));
    for (int16_t p = 1; p <= n; ++p)
        if (KwlRgb(KwlColorQuads[static_cast<size_t>(p)]) == KwlRgb(pixel)) return p;
    return 0;
}

void KwlPensToMaker() {
    for (const std::string code : {"DMC", "DAN"}) {
        PaletteListRead(code, 0);
        std::vector<int16_t> found(static_cast<size_t>(PenCount) + 1, 0);
        bool all = true;
        // Only looks the numbers up and stops at the first one not found. Nothing is written to
        // the pens until all are found, so they never end up with a mix of makers.
        for (int16_t i = 1; i <= PenCount && all; ++i) {
            found[static_cast<size_t>(i)] =
                PaletteListCount > 0 ? FlossFind(kFindPaletteList, Pens[static_cast<size_t>(i)].FlossNo[1], 1,
                                                 PaletteListCount)
                                     : 0;
            all = found[static_cast<size_t>(i)] > 0;
        }
        if (!all) continue;
        const int16_t k = FlossKeyCount > 0 ? FlossFind(kFindKeyCode, code, 1, FlossKeyCount) : 0;
        for (int16_t i = 1; i <= PenCount; ++i) {
            PalEnt& p = Pens[static_cast<size_t>(i)];
            const PaletteListEntry& e = PaletteList.at(static_cast<size_t>(found[static_cast<size_t>(i)]));
            p.MakerCode[1] = code;
            p.FlossName[1] = e.Name;
            p.Colors[1] = e.Colour;
            // The maker's key is optional: without it the pens still get code, name and colour,
            // but the maker name and flags stay as they were.
            if (k > 0 && static_cast<size_t>(k) < FlossKeys.size()) {
                const FlossKey& key = FlossKeys[static_cast<size_t>(k)];
                p.MakerByte[1] = key.ByteA;
                p.MakerName[1] = key.Name;
                p.MakerFlagA = key.ByteB;
                p.MakerFlagB = key.ByteC;
            }
        }
        // The first maker that fits ends the search, so DAN is tried only when DMC lacks a number.
        return;
    }
}

int16_t IKSoftRead() { return EmbReaderRun("KWLIB", [] { return KwlReadBody(); }); }

} // namespace tme
