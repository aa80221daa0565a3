// Makes the motif libraries and the charm libraries the program ships:
//
//   Libraries/Alphabet small.kxplb        capitals, small letters and digits
//                                         of a 5 x 7 stitch alphabet
//   Libraries/Alphabet large.kxplb        the same characters, 14 rows high,
//                                         drawn from DejaVu Sans Bold
//   Libraries/Borders and corners.kxplb   four borders (a repeat each) with
//                                         their corners
//   Libraries/Small motifs.kxplb          hearts, stars, flowers and animals
//   Charms/en.Frames.kxclb                frames drawn as vector charms
//   Charms/en.Hearts and flowers.kxclb    picture charms
//   Charms/en.Letters.kxclb               the capitals as picture charms
//   Charms/*.png                          the pictures of the picture charms
//
// Every motif is a pattern file of the program's own writer, in full cross
// stitches with back stitches where a motif needs an outline or a line; its
// threads are DMC threads of the shipped DMC list (Palettes/DMC.plx), looked
// up by number, so their names and colours are the list's. A motif of one
// thread takes the pen the user draws with when it is placed. The charm
// pictures are drawn here on magenta, the colour a charm picture shows as
// transparent.
//
// Usage: tm_make_libraries RESOURCES (tools/make_libraries.sh builds and runs
// it into the resources folder, which the build copies beside the program).
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "dialogs/b_FontCreate.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PaletteLists.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_PatternLibrary.h"
#include "pattern/c_Object.h"

using namespace tme;

namespace {

// ---------------------------------------------------------------------------
// Threads of the shipped DMC list

struct Thread {
    // Number is also the key in DmcThreads. Name and Colour are copied out of the palette entry,
    // so they no longer depend on PaletteList once DmcLoad has returned.
    std::string Number;
    std::string Name;
    Color Colour;
};

// Filled once by DmcLoad, before the first motif is converted, and only read after that. Dmc hands
// out references into this map, so entries must not be removed while a motif is being built.
std::map<std::string, Thread> DmcThreads;

// Reads the DMC list through the program's own palette reader and copies it into DmcThreads. The
// folder is taken from the program's globals, so main has to set FolderPalettes first. An empty
// list counts as a failure just like one that did not load, because no motif could then find its
// threads.
bool DmcLoad() {
    if (PaletteListRead("DMC", 1) != TableStatus::Loaded || PaletteListCount <= 0) return false;
    // Entries count from 1, so the loop runs up to and including PaletteListCount.
    for (int16_t i = 1; i <= PaletteListCount; ++i) {
        const PaletteListEntry& e = PaletteList[static_cast<size_t>(i)];
        // Assigning by key means that a number listed twice keeps its last entry.
        DmcThreads[e.Number] = Thread{e.Number, e.Name, e.Colour};
    }
    return true;
}

// Finds a thread by its number as text, which must match the list exactly. An unknown number is a
// mistake in a design, so the run stops with status 1 rather than writing a motif with a thread
// that has no name or colour.
const Thread& Dmc(const std::string& number) {
    const auto it = DmcThreads.find(number);
    if (it == DmcThreads.end()) {
        std::fprintf(stderr, "DMC %s is not in the shipped DMC list\n", number.c_str());
        std::exit(1);
    }
    return it->second;
}

// ---------------------------------------------------------------------------
// Motifs

// A back stitch line: the thread and its points in half cells (0 the left or
// top edge of the motif, 2 w its right edge).
struct BackLine {
    // A number as in Motif::Legend. MotifContent gives a line the same pen as the cells when both
    // name the same thread.
    std::string Number;
    // A connected line: n points make n - 1 stitches, and a single point makes none. In half
    // cells, the cell in column 3 and row 2, both counted from 0, has its corners at 6,4 and 8,6,
    // and its middle is 7,5.
    std::vector<std::pair<int, int>> Points;
};

// A design as text, before it becomes a pattern. Threads are named by DMC number only;
// MotifContent turns them into pens and works out the size from Rows.
struct Motif {
    std::string Title;
    // The longest row sets the width of the motif. A shorter row is allowed and leaves its missing
    // cells on the right empty.
    std::vector<std::string> Rows;             // one character a cell, '.' none
    // Any character used in Rows other than '.' and a space needs an entry, or MotifContent ends
    // the run. Upper and lower case are different keys: the sunflower uses 'B' for 938 and 'b' for
    // 801.
    std::map<char, std::string> Legend;        // cell character -> DMC number
    // Lines may run through empty cells, but the size of the motif comes from Rows alone. A design
    // with lines below its stitches therefore needs blank rows there.
    std::vector<BackLine> Back;
    std::string Outline;                       // a thread that outlines the cells ("" none)
};

std::vector<std::string> Lines(const char* text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    // Empty lines are dropped, so the newline that ends the last row adds nothing. A blank row
    // inside a design must be written out in dots, or the rows below it would move up.
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

// "R321 G702": the legend of a design.
std::map<char, std::string> Legend(const char* text) {
    // The first character of an item is the cell character and the rest is the thread number:
    // "R321" gives 'R' -> "321". A character given twice keeps the later number.
    std::map<char, std::string> out;
    std::istringstream in(text);
    std::string item;
    while (in >> item) out[item[0]] = item.substr(1);
    return out;
}

// "890:4,6 4,9 6,12|310:..." back stitch lines.
std::vector<BackLine> Backs(const char* text) {
    std::vector<BackLine> out;
    // Design passes null for a motif without back stitches, and that gives an empty list.
    if (!text) return out;
    std::string all(text);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('|', start);
        // The last part has no '|' after it, so it runs to the end of the text. Setting start to
        // end + 1 below then lands past the end and stops the loop.
        if (end == std::string::npos) end = all.size();
        const std::string part = all.substr(start, end - start);
        const size_t colon = part.find(':');
        BackLine line;
        // The text before the colon is the thread, the rest its points. "890:13,22 13,34" becomes
        // one line in 890 with the points (13,22) and (13,34), which is the stem of the rose: down
        // the middle of column 6, from the top of row 11 to the bottom of row 16, counted from 0.
        line.Number = part.substr(0, colon);
        std::istringstream in(part.substr(colon + 1));
        std::string point;
        while (in >> point) {
            const size_t comma = point.find(',');
            // Points have to be written as two whole numbers with a comma and no space between
            // them, because the stream splits at blanks. std::stoi throws on text that does not
            // start with a number.
            line.Points.emplace_back(std::stoi(point.substr(0, comma)), std::stoi(point.substr(comma + 1)));
        }
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

// back: back stitch lines, or "outline=N": every edge between a stitched
// cell and the fabric outlined in DMC N.
Motif Design(const char* title, const char* legend, const char* rows, const char* back = nullptr) {
    // rfind with position 0 can match at the very start only, so this is a test for the prefix.
    // The prefix is 8 characters long, and substr(8) leaves the number: "outline=783" gives "783".
    // Such a motif has no lines of its own yet; MotifContent works them out from the cells.
    if (back && std::string(back).rfind("outline=", 0) == 0)
        return Motif{title, Lines(rows), Legend(legend), {}, std::string(back).substr(8)};
    return Motif{title, Lines(rows), Legend(legend), Backs(back), std::string()};
}

// Writes the live pattern through the program's own writer into a file and
// returns the file's bytes ("" when it failed).
std::string PatternBytes(const std::string& path) {
    // The writer saves an object that belongs to a window, so a window and a pattern object are
    // set up for the duration of one save. The pattern itself is in the globals that MotifContent
    // has filled just before.
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    WindowTable[slot].CraftKind = 0;
    WindowTable[slot].Tool = 1;
    WindowTable[slot].CurPen = 1;
    const int16_t doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
    // Ties the object to its window, so that ObjectOfWindow can be asked for it by slot.
    WindowTable[slot].ObjIndex = doc;
    std::string bytes;
    if (auto o = ObjectOfWindow(slot)) {
        try {
            // Saves to a real file and reads it back, since the library wants the bytes of the
            // file. An exception from the save leaves bytes empty, which LibraryWrite takes as the
            // sign to give up.
            o->ClassContentSave(path, 0, 0);
            std::ifstream f(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
        }
    }
    // Both tables are emptied after every save, whether it worked or not. Otherwise the windows
    // and objects of dozens of motifs would pile up, and a later motif would not start from the
    // same state as the first.
    ObjectTableReset();
    WindowTableReset();
    // Every motif is saved under the same temporary name, so the file is removed here before the
    // next one is made. A file left behind by an earlier motif could otherwise be read as the
    // content of a save that failed.
    QFile::remove(QString::fromStdString(path));
    return bytes;
}

// The pattern content of a motif.
std::string MotifContent(const Motif& m, const std::string& work) {
    // Converts a motif in three stages: the cell characters become pen numbers, an outline becomes
    // back stitches, and the results go into the program's global pattern, which PatternBytes then
    // saves. The globals are shared by all motifs, so motifs can be converted only one after
    // another.
    int w = 0;
    for (const std::string& r : m.Rows) w = std::max<int>(w, static_cast<int>(r.size()));
    const int h = static_cast<int>(m.Rows.size());
    // The pens in the order of their first use: cells first, then lines.
    std::vector<std::string> numbers;
    // Returns the pen of a thread and makes a new one the first time a number is seen. Pens count
    // from 1, which leaves 0 for an empty cell. In "Two hearts" the pink P comes first in the
    // rows, so 3706 is pen 1 and 321 is pen 2, although the legend names them the other way round.
    // Two characters with the same number share a pen.
    const auto penOf = [&](const std::string& n) {
        for (size_t i = 0; i < numbers.size(); ++i)
            if (numbers[i] == n) return static_cast<int16_t>(i + 1);
        numbers.push_back(n);
        return static_cast<int16_t>(numbers.size());
    };
    // Pen numbers by row and column, counted from 0. Everything starts as 0, so cells beyond the
    // end of a short row stay empty without further care.
    std::vector<std::vector<int16_t>> cells(static_cast<size_t>(h), std::vector<int16_t>(static_cast<size_t>(w), 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < static_cast<int>(m.Rows[static_cast<size_t>(y)].size()); ++x) {
            const char c = m.Rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            // A space counts as an empty cell just like a dot.
            if (c == '.' || c == ' ') continue;
            const auto it = m.Legend.find(c);
            if (it == m.Legend.end()) {
                std::fprintf(stderr, "%s: '%c' has no thread\n", m.Title.c_str(), c);
                std::exit(1);
            }
            cells[static_cast<size_t>(y)][static_cast<size_t>(x)] = penOf(it->second);
        }
    // A copy, because the motif is const and the outline adds its edges to this list.
    std::vector<BackLine> lines = m.Back;
    if (!m.Outline.empty()) {
        // Places outside the grid count as fabric, so a stitched cell at the border of the motif
        // is outlined on that side too. The bounds are tested before the cell is read, and that
        // order must stay.
        const auto filled = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < w && y < h && cells[static_cast<size_t>(y)][static_cast<size_t>(x)] != 0;
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Only stitched cells add edges. An edge between two stitched cells is skipped
                // from both sides, and one between a stitched and an empty cell is added once. An
                // empty cell enclosed by stitches is outlined as well.
                if (!filled(x, y)) continue;
                // The sides of the cell in half cells: column 1 of row 0 has x0 = 2, x1 = 4, y0 =
                // 0 and y1 = 2. A single cell with fabric all round gives four lines of two
                // points.
                const int x0 = 2 * x, x1 = 2 * x + 2, y0 = 2 * y, y1 = 2 * y + 2;
                if (!filled(x, y - 1)) lines.push_back(BackLine{m.Outline, {{x0, y0}, {x1, y0}}});
                if (!filled(x, y + 1)) lines.push_back(BackLine{m.Outline, {{x0, y1}, {x1, y1}}});
                if (!filled(x - 1, y)) lines.push_back(BackLine{m.Outline, {{x0, y0}, {x0, y1}}});
                if (!filled(x + 1, y)) lines.push_back(BackLine{m.Outline, {{x1, y0}, {x1, y1}}});
            }
    }
    std::vector<int16_t> linePens;
    // Runs after the cells, so threads used for lines alone get the last pens. It also has to come
    // before PenCount is set, because penOf may still add to numbers here. linePens[i] belongs to
    // lines[i].
    for (const BackLine& b : lines) linePens.push_back(penOf(b.Number));

    // The size is set between the two resets. The title, pens, records and stitches are all
    // written after both of them, so that a reset cannot wipe what belongs to this motif.
    PatternReset(false);
    PatWidth = static_cast<int16_t>(w);
    PatHeight = static_cast<int16_t>(h);
    PatternReset(true);
    PatTitle = m.Title;
    PatAuthor = "Threadmoor editor";
    PatCopyright = "Free to stitch and share";
    PenCount = static_cast<int16_t>(numbers.size());
    // Pen n is kept at index n and index 0 is not used for a thread, hence one more entry than
    // there are threads.
    Pens.resize(numbers.size() + 1);
    for (size_t i = 0; i < numbers.size(); ++i) {
        const Thread& t = Dmc(numbers[i]);
        PalEnt& p = Pens[i + 1];
        // resize keeps entries that already exist, so each pen is put back to its defaults before
        // its fields are set.
        p = PalEnt{};
        p.Kind[1] = 0;
        p.MakerCode[1] = "DMC";
        p.MakerName[1] = "DMC";
        p.FlossNo[1] = t.Number;
        p.FlossName[1] = t.Name;
        p.Colors[0] = p.Colors[1] = t.Colour;
        p.Strands[1] = 2;
        for (int k = 1; k <= 7; ++k) p.KindStrands[k] = 2;
        p.Wish = 15;
        // The symbols are letters in pen order: pen 1 gets 'A', pen 2 gets 'B', and the six
        // threads of the owl end at 'F'. A motif with more than 26 threads would run past 'Z'.
        p.Symbol = static_cast<int16_t>('A' + i);
        p.SymbolFont = "Arial";
    }
    std::vector<CellRecord> records{CellRecord{}};
    // Record i carries pen i in all four of its pen fields, and record 0 is the blank one. This
    // makes record numbers equal to pen numbers, so the values in cells can go into the grid as
    // they are. Changing the order of the records would recolour the motif.
    for (int16_t i = 1; i <= PenCount; ++i) records.push_back(CellRecord{i, i, i, i, 0});
    CellRecords = std::move(records);
    // CellGrid counts columns and rows from 1 and the cells here from 0, so the top left cell goes
    // to (1, 1).
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) CellGrid(x + 1, y + 1) = cells[static_cast<size_t>(y)][static_cast<size_t>(x)];
    // Index 0 is a placeholder, as with the pens. The real stitches start at 1, and
    // BackStitchCount leaves the placeholder out.
    std::vector<BSRecord> bs{BSRecord{}};
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& pts = lines[i].Points;
        // Splits a line into one stitch for each pair of neighbouring points. The record takes
        // both x values first and then both y values: from 13,22 to 13,34 is stored as 13, 13, 22,
        // 34, followed by the pen.
        for (size_t k = 1; k < pts.size(); ++k)
            bs.push_back(BSRecord{static_cast<int16_t>(pts[k - 1].first), static_cast<int16_t>(pts[k].first),
                                  static_cast<int16_t>(pts[k - 1].second), static_cast<int16_t>(pts[k].second),
                                  linePens[i], 0});
    }
    BackStitches = bs;
    BackStitchCount = static_cast<int32_t>(bs.size() - 1);
    return PatternBytes(work + "/motif.kxpat");
}

// Turns motifs into library entries, each a title with the bytes of a complete pattern file, and
// packs them with the program's LibraryBytes. The entries keep the order of the list.
bool LibraryWrite(const std::string& path, const std::vector<Motif>& motifs, const std::string& work) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const Motif& m : motifs) {
        const std::string content = MotifContent(m, work);
        // The library file is opened only after all motifs have been converted. If one fails here,
        // a library already at this path stays as it was.
        if (content.empty()) return false;
        entries.emplace_back(m.Title, content);
    }
    // Binary, because the content is bytes and a translation of line ends would damage it.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << LibraryBytes(entries);
    std::printf("%s: %zu motifs\n", path.c_str(), entries.size());
    // A file that could not be opened leaves the stream in a failed state, and the result is then
    // false.
    return static_cast<bool>(f);
}

// ---------------------------------------------------------------------------
// The alphabets

// A 5 x 7 alphabet: 9 rows a character, capitals and digits on rows 1..7,
// small letters with their descenders on rows 8 and 9.
struct Glyph {
    // The character itself, by which AlphabetSmall finds the glyph. The order of the table
    // therefore does not matter.
    char Code;
    // The rows from the top, separated by newlines, with '#' for a stitch. Rows at the bottom may
    // be left out, since AlphabetSmall adds them, but blank rows at the top must be written: a
    // small 'a' starts with two of them. All rows of a glyph should be as wide as its first, which
    // sets the width of the added rows.
    const char* Rows;
};

// Widths differ by character: 'I' has 3 columns, 'k' has 4 and 'A' has 5. A character should be
// listed once, because each entry with a matching code becomes a motif of its own.
const Glyph kSmallGlyphs[] = {
    {'A', ".###.\n#...#\n#...#\n#####\n#...#\n#...#\n#...#"},
    {'B', "####.\n#...#\n#...#\n####.\n#...#\n#...#\n####."},
    {'C', ".###.\n#...#\n#....\n#....\n#....\n#...#\n.###."},
    {'D', "####.\n#...#\n#...#\n#...#\n#...#\n#...#\n####."},
    {'E', "#####\n#....\n#....\n####.\n#....\n#....\n#####"},
    {'F', "#####\n#....\n#....\n####.\n#....\n#....\n#...."},
    {'G', ".###.\n#...#\n#....\n#.###\n#...#\n#...#\n.####"},
    {'H', "#...#\n#...#\n#...#\n#####\n#...#\n#...#\n#...#"},
    {'I', "###\n.#.\n.#.\n.#.\n.#.\n.#.\n###"},
    {'J', "..###\n...#.\n...#.\n...#.\n#..#.\n#..#.\n.##.."},
    {'K', "#...#\n#..#.\n#.#..\n##...\n#.#..\n#..#.\n#...#"},
    {'L', "#....\n#....\n#....\n#....\n#....\n#....\n#####"},
    {'M', "#...#\n##.##\n#.#.#\n#.#.#\n#...#\n#...#\n#...#"},
    {'N', "#...#\n#...#\n##..#\n#.#.#\n#..##\n#...#\n#...#"},
    {'O', ".###.\n#...#\n#...#\n#...#\n#...#\n#...#\n.###."},
    {'P', "####.\n#...#\n#...#\n####.\n#....\n#....\n#...."},
    {'Q', ".###.\n#...#\n#...#\n#...#\n#.#.#\n#..#.\n.##.#"},
    {'R', "####.\n#...#\n#...#\n####.\n#.#..\n#..#.\n#...#"},
    {'S', ".####\n#....\n#....\n.###.\n....#\n....#\n####."},
    {'T', "#####\n..#..\n..#..\n..#..\n..#..\n..#..\n..#.."},
    {'U', "#...#\n#...#\n#...#\n#...#\n#...#\n#...#\n.###."},
    {'V', "#...#\n#...#\n#...#\n#...#\n#...#\n.#.#.\n..#.."},
    {'W', "#...#\n#...#\n#...#\n#.#.#\n#.#.#\n#.#.#\n.#.#."},
    {'X', "#...#\n#...#\n.#.#.\n..#..\n.#.#.\n#...#\n#...#"},
    {'Y', "#...#\n#...#\n.#.#.\n..#..\n..#..\n..#..\n..#.."},
    {'Z', "#####\n....#\n...#.\n..#..\n.#...\n#....\n#####"},
    {'a', ".....\n.....\n.###.\n....#\n.####\n#...#\n.####"},
    {'b', "#....\n#....\n#.##.\n##..#\n#...#\n#...#\n####."},
    {'c', ".....\n.....\n.###.\n#....\n#....\n#...#\n.###."},
    {'d', "....#\n....#\n.##.#\n#..##\n#...#\n#...#\n.####"},
    {'e', ".....\n.....\n.###.\n#...#\n#####\n#....\n.###."},
    {'f', "..##\n.#..\n.#..\n###.\n.#..\n.#..\n.#.."},
    {'g', ".....\n.....\n.####\n#...#\n#...#\n#...#\n.####\n....#\n.###."},
    {'h', "#....\n#....\n#.##.\n##..#\n#...#\n#...#\n#...#"},
    {'i', ".#.\n...\n##.\n.#.\n.#.\n.#.\n###"},
    {'j', "...#\n....\n..##\n...#\n...#\n...#\n...#\n#..#\n.##."},
    {'k', "#...\n#...\n#..#\n#.#.\n##..\n#.#.\n#..#"},
    {'l', "##.\n.#.\n.#.\n.#.\n.#.\n.#.\n###"},
    {'m', ".....\n.....\n##.#.\n#.#.#\n#.#.#\n#.#.#\n#.#.#"},
    {'n', ".....\n.....\n#.##.\n##..#\n#...#\n#...#\n#...#"},
    {'o', ".....\n.....\n.###.\n#...#\n#...#\n#...#\n.###."},
    {'p', ".....\n.....\n####.\n#...#\n#...#\n#...#\n####.\n#....\n#...."},
    {'q', ".....\n.....\n.####\n#...#\n#...#\n#...#\n.####\n....#\n....#"},
    {'r', ".....\n.....\n#.##.\n##..#\n#....\n#....\n#...."},
    {'s', ".....\n.....\n.####\n#....\n.###.\n....#\n####."},
    {'t', ".#..\n.#..\n####\n.#..\n.#..\n.#..\n..##"},
    {'u', ".....\n.....\n#...#\n#...#\n#...#\n#..##\n.##.#"},
    {'v', ".....\n.....\n#...#\n#...#\n#...#\n.#.#.\n..#.."},
    {'w', ".....\n.....\n#...#\n#...#\n#.#.#\n#.#.#\n.#.#."},
    {'x', ".....\n.....\n#...#\n.#.#.\n..#..\n.#.#.\n#...#"},
    {'y', ".....\n.....\n#...#\n#...#\n#...#\n#...#\n.####\n....#\n.###."},
    {'z', ".....\n.....\n#####\n...#.\n..#..\n.#...\n#####"},
    {'0', ".###.\n#...#\n#..##\n#.#.#\n##..#\n#...#\n.###."},
    {'1', ".#.\n##.\n.#.\n.#.\n.#.\n.#.\n###"},
    {'2', ".###.\n#...#\n....#\n...#.\n..#..\n.#...\n#####"},
    {'3', "#####\n...#.\n..#..\n...#.\n....#\n#...#\n.###."},
    {'4', "...#.\n..##.\n.#.#.\n#..#.\n#####\n...#.\n...#."},
    {'5', "#####\n#....\n####.\n....#\n....#\n#...#\n.###."},
    {'6', "..##.\n.#...\n#....\n####.\n#...#\n#...#\n.###."},
    {'7', "#####\n....#\n...#.\n..#..\n.#...\n.#...\n.#..."},
    {'8', ".###.\n#...#\n#...#\n.###.\n#...#\n#...#\n.###."},
    {'9', ".###.\n#...#\n#...#\n.####\n....#\n...#.\n.##.."},
};

// The title of a character: "Capital A", "Small a", "Digit 0".
std::string CharacterTitle(char c) {
    // Anything that is not a plain letter is called a digit, which holds for the characters of
    // AlphabetOrder. The case is spelled out in words, so 'A' and 'a' get titles that differ by
    // more than the case of one letter.
    if (c >= 'A' && c <= 'Z') return std::string("Capital ") + c;
    if (c >= 'a' && c <= 'z') return std::string("Small ") + c;
    return std::string("Digit ") + c;
}

// The order of the alphabets: capitals, small letters, digits.
std::string AlphabetOrder() {
    // Gives 62 characters. Both alphabets are built from this string, so their motifs have the
    // same titles in the same order.
    std::string s;
    for (char c = 'A'; c <= 'Z'; ++c) s += c;
    for (char c = 'a'; c <= 'z'; ++c) s += c;
    for (char c = '0'; c <= '9'; ++c) s += c;
    return s;
}

// Builds the motifs by walking through AlphabetOrder and looking each character up in
// kSmallGlyphs, so the library has the order of the string and not that of the table.
std::vector<Motif> AlphabetSmall() {
    std::vector<Motif> out;
    for (char c : AlphabetOrder())
        for (const Glyph& g : kSmallGlyphs) {
            if (g.Code != c) continue;
            Motif m;
            m.Title = CharacterTitle(c);
            m.Rows = Lines(g.Rows);
            // Every character has the line height, so that characters placed
            // on one row stand on one base line.
            while (m.Rows.size() < 9) m.Rows.push_back(std::string(m.Rows[0].size(), '.'));
            // Changes the '#' of the table into 'K', the key that the legend below gives to thread
            // 310. The padding rows are dots already and stay dots. A capital 'A' ends up with 7
            // drawn rows and 2 blank ones, as tall as a 'p' with its descender.
            for (std::string& r : m.Rows)
                for (char& ch : r) ch = ch == '#' ? 'K' : '.';
            m.Legend['K'] = "310";
            out.push_back(m);
        }
    return out;
}

// The characters of a system font, each as tall as the font's line (the
// ink at its place below the line's top), as wide as its ink.
std::vector<Motif> AlphabetFromFont(const char* family, float size) {
    // Works in two passes. The first draws all characters and finds the highest and lowest row
    // with ink in the whole set; the second cuts each character to that common range. Cutting each
    // one to its own ink would lose the base line.
    std::vector<Motif> out;
    const QFont font = FontForCreation(family, size, 1);
    // Qt quietly replaces a font that is missing with another one. Comparing the family it really
    // found stops the run before an alphabet in the wrong font is written.
    if (QFontInfo(font).family() != QString::fromLatin1(family)) {
        std::fprintf(stderr, "%s is not installed\n", family);
        std::exit(1);
    }
    // Font metrics depend on the resolution of the device they are made for. 3780 dots per metre
    // is 96 dots per inch (3780 x 0.0254 = 96.01), so the result does not hang on the screen of
    // the machine.
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(3780);
    probe.setDotsPerMeterY(3780);
    const QFontMetricsF fm(font, &probe);
    // The Top of a glyph is taken to include this margin, so it is subtracted wherever a row is
    // worked out. It has to agree with the margin GlyphDraw leaves, or the rows below would be
    // shifted.
    const int margin = static_cast<int>(std::ceil(fm.height())) + 20;
    // The rows the characters use: from the highest ink to the lowest.
    int top = 1 << 20, bottom = -1;
    std::vector<GlyphInk> inks;
    for (char c : AlphabetOrder()) {
        inks.push_back(GlyphDraw(font, static_cast<unsigned char>(c)));
        const GlyphInk& g = inks.back();
        top = std::min(top, g.Top - margin);
        bottom = std::max(bottom, g.Top - margin + g.Height - 1);
    }
    // The same string as in the first pass, so inks[i] is the drawing of order[i].
    const std::string order = AlphabetOrder();
    for (size_t i = 0; i < order.size(); ++i) {
        const GlyphInk& g = inks[i];
        Motif m;
        m.Title = CharacterTitle(order[i]);
        m.Legend['K'] = "310";
        // Goes through the common rows, so all characters get the same number of rows. For rows
        // above or below its own ink a glyph is asked for a row outside its height, even a
        // negative one: if the common top is 3 and the ink starts at row 6, the first row asked
        // for is -3. At has to answer no there.
        for (int y = top; y <= bottom; ++y) {
            std::string row;
            for (int x = 0; x < g.Width; ++x) row += g.At(x, y - (g.Top - margin)) ? 'K' : '.';
            m.Rows.push_back(row);
        }
        out.push_back(m);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Borders and corners

std::vector<Motif> BordersAndCorners() {
    // Each border is followed by its corner, a square as wide as the border is high: 9, 6, 7 and 9
    // cells. A border must join itself when repeated sideways. In the zigzag, the A in the last
    // column of row 1 meets the A in the first column of row 0 of the next repeat. In the vine
    // corner the stem leaves to the right in row 3, the stem row of its border, and downwards in
    // column 3. Keep these places in step when a design is changed.
    return {
        Design("Hearts border", "L321 R3706",
               "LLLLLLLLLL\n"
               "..........\n"
               ".RR.RR....\n"
               "RRRRRRR...\n"
               ".RRRRR....\n"
               "..RRR.....\n"
               "...R......\n"
               "..........\n"
               "LLLLLLLLLL\n"),
        Design("Hearts corner", "L321 R3706",
               "LLLLLLLLL\n"
               "L........\n"
               "L.RR.RR..\n"
               "LRRRRRRR.\n"
               "L.RRRRR..\n"
               "L..RRR...\n"
               "L...R....\n"
               "L........\n"
               "L.......L\n"),
        Design("Zigzag border", "A797 B3325",
               "A.......\n"
               "BA.....A\n"
               ".BA...AB\n"
               "..BA.AB.\n"
               "...BAB..\n"
               "....B...\n"),
        Design("Zigzag corner", "A797 B3325",
               "..AA..\n"
               ".ABBA.\n"
               "AB..BA\n"
               "AB..BA\n"
               ".ABBA.\n"
               "..AA..\n"),
        Design("Vine border", "G702 D890 B321",
               "............\n"
               "..GG.....B..\n"
               ".GGGG...BBB.\n"
               "DDDDDDDDDDDD\n"
               ".......GGGG.\n"
               "........GG..\n"
               "............\n",
               "890:10,6 11,3 13,2 14,3 13,4|890:2,8 3,11 5,12 6,11 5,10"),
        Design("Vine corner", "G702 D890 B321",
               ".BB....\n"
               "BBB.G..\n"
               ".B.GG..\n"
               "...DDDD\n"
               "..GD...\n"
               ".GGD...\n"
               "...D...\n",
               "890:10,6 11,3 13,2 14,3 13,4|890:6,10 3,11 2,13 3,14 4,13"),
        Design("Diamond border", "L3371 D3810 d3811",
               "LLLLLLLL\n"
               "........\n"
               "...D....\n"
               "..DdD...\n"
               ".DdddD..\n"
               "..DdD...\n"
               "...D....\n"
               "........\n"
               "LLLLLLLL\n"),
        Design("Diamond corner", "L3371 D3810 d3811",
               "LLLLLLLLL\n"
               "L........\n"
               "L...D....\n"
               "L..DdD...\n"
               "L.DdddD..\n"
               "L..DdD...\n"
               "L...D....\n"
               "L........\n"
               "L.......L\n"),
    };
}

// ---------------------------------------------------------------------------
// Small motifs

std::vector<Motif> SmallMotifs() {
    // Daisy and Rabbit have their outline worked out from the cells; other motifs give their lines
    // by hand or have none. The bird ends in two blank rows for its legs: with 11 rows the motif
    // is 22 half cells high, and the legs run from 18 to 22. Removing these rows would leave the
    // lines outside the motif.
    return {
        Design("Heart", "R321 D815 W3865",
               "..RRR.RRR..\n"
               ".RRRRRRRRR.\n"
               "RRWRRRRRRRD\n"
               "RWRRRRRRRRD\n"
               "RRRRRRRRRDD\n"
               ".RRRRRRRRD.\n"
               "..RRRRRRD..\n"
               "...RRRRD...\n"
               "....RRD....\n"
               ".....D.....\n"),
        Design("Two hearts", "R321 P3706",
               ".PP.PP.........\n"
               "PPPPPPP........\n"
               "PPPPPPP.RR.RR..\n"
               ".PPPPPRRRRRRRR.\n"
               "..PPPRRRRRRRRRR\n"
               "...PRRRRRRRRRRR\n"
               "....PRRRRRRRRR.\n"
               ".......RRRRRR..\n"
               "........RRRR...\n"
               ".........RR....\n"),
        Design("Star", "Y726 O783",
               "......Y......\n"
               "......Y......\n"
               ".....YYY.....\n"
               ".....YYY.....\n"
               "YYYYYYOYYYYYY\n"
               ".YYYYOOOYYYY.\n"
               "..YYYOOOYYY..\n"
               "...YYYOYYY...\n"
               "...YYYYYYY...\n"
               "..YYYY.YYYY..\n"
               "..YYY...YYY..\n"
               ".YY.......YY.\n"
               ".Y.........Y.\n"),
        Design("Twinkle star", "B798 W3325",
               "....B....\n"
               "....B....\n"
               "...BWB...\n"
               "..BWWWB..\n"
               "BBWWWWWBB\n"
               "..BWWWB..\n"
               "...BWB...\n"
               "....B....\n"
               "....B....\n"),
        Design("Rose", "R321 D815 P3706 G702",
               "....RRRRR....\n"
               "..RRPPPPRRR..\n"
               ".RPPRRRRPPRR.\n"
               ".RPRDDDDRPRR.\n"
               "RPRDRRRRDRPRD\n"
               "RPRDRDDRDRPRD\n"
               "RPRRDRRDRRPRD\n"
               ".RPRRDDRRPRD.\n"
               ".RRPPRRPPRRD.\n"
               "..DRRRRRRDD..\n"
               "...DDDDDDD...\n"
               ".............\n"
               "GGG.......GGG\n"
               ".GGGG...GGGG.\n"
               "...GGG.GGG...\n"
               ".............\n"
               ".............\n",
               "890:13,22 13,34"),
        Design("Tulip", "R321 P3706 G702 V890",
               ".R...R...R.\n"
               ".RR.RRR.RR.\n"
               ".RRRRPRRRR.\n"
               ".RRRPPPRRR.\n"
               ".RRRPPPRRR.\n"
               ".RRRRPRRRR.\n"
               "..RRRRRRR..\n"
               "...RRRRR...\n"
               ".....V.....\n"
               "G....V....G\n"
               "GG...V...GG\n"
               ".GG..V..GG.\n"
               "..GG.V.GG..\n"
               "...GGVGG...\n"
               ".....V.....\n"),
        Design("Daisy", "W3865 Y743 O783 G702",
               "....WWW....\n"
               "..W.WWW.W..\n"
               ".WWW.W.WWW.\n"
               ".WWWWYWWWW.\n"
               "WWW.YYY.WWW\n"
               "WWWWYOYWWWW\n"
               "WWW.YYY.WWW\n"
               ".WWWWYWWWW.\n"
               ".WWW.W.WWW.\n"
               "..W.WWW.W..\n"
               "....WWW....\n",
               "outline=783"),
        Design("Sunflower", "Y972 L726 B938 b801 G702",
               "....Y.Y.Y....\n"
               "..YYLYLYLYY..\n"
               ".YLLYYYYYLLY.\n"
               ".YLYbbbbbYLY.\n"
               "YLYbBbBbBbYLY\n"
               ".YYbbBbBbbYY.\n"
               "YLYbBbBbBbYLY\n"
               ".YYbbBbBbbYY.\n"
               "YLYbBbBbBbYLY\n"
               ".YLYbbbbbYLY.\n"
               ".YLLYYYYYLLY.\n"
               "..YYLYLYLYY..\n"
               "....Y.Y.Y....\n"),
        Design("Cat", "G318 D414 E702 K310 P3706",
               "G.........G.\n"
               "GG.......GG.\n"
               "GGG.....GGG.\n"
               "GGGGGGGGGGG.\n"
               "GEKGGGGGEKG.\n"
               "GGGGGPGGGGG.\n"
               ".GGGGGGGGG..\n"
               "..GGGGGGG...\n"
               ".GGGGGGGGG..\n"
               "GGGGGGGGGGG.\n"
               "GGGGGGGGGGGD\n"
               "GGGGGGGGGGGD\n"
               "GGGGGGGGGGDD\n"
               ".GGDGGGDGGDD\n",
               "310:1,10 7,11|310:1,13 7,12|310:21,10 15,11|310:21,13 15,12|310:9,13 11,14 13,13"),
        Design("Bird", "B797 L799 W3865 Y741 K310",
               "...BBB.......\n"
               "..BBBBB......\n"
               ".BBWKBB......\n"
               "YBBBBBBB.....\n"
               "..BBBBBBBBB..\n"
               "..BLLLBBBBBBB\n"
               "..BLLLLLBBBBB\n"
               "...LLLLLLBB..\n"
               "....LLLLL....\n"
               ".............\n"
               ".............\n",
               "310:10,18 9,21 7,22|310:10,21 11,22|310:13,18 12,21 10,22|310:12,21 14,22"),
        Design("Fish", "O740 D947 W3865 K310",
               "....OOO.......\n"
               "..OOOOOOO...DD\n"
               ".OWKOOOOOO.DDD\n"
               "OOOOOODOOOODDD\n"
               "OOOOOODOOOOODD\n"
               ".OOOOODOOOOODD\n"
               "..OOOOOOOO.DDD\n"
               "....OOOO....DD\n",
               "947:10,2 9,5 10,8 9,11 10,14"),
        Design("Butterfly", "P554 V552 Y726 K310",
               "PPPP.....PPPP\n"
               "PVVPP...PPVVP\n"
               "PVYVPP.PPVYVP\n"
               "PVVVPPKPPVVVP\n"
               ".PPPPPKPPPPP.\n"
               "..PPPPKPPPP..\n"
               ".PPVVPKPVVPP.\n"
               ".PVYVPKPVYVP.\n"
               ".PPVP.K.PVPP.\n"
               "..PP.....PP..\n",
               "310:13,6 11,2 9,0|310:13,6 15,2 17,0"),
        Design("Rabbit", "W762 G415 P3713 K310",
               "..W...W....\n"
               ".WPW.WPW...\n"
               ".WPW.WPW...\n"
               ".WPW.WPW...\n"
               "..WWWWW....\n"
               ".WWWWWWW...\n"
               ".WKWWWKW...\n"
               ".WWWPWWW...\n"
               "..WWWWW....\n"
               ".WWWWWWW...\n"
               "WWWWWWWWW..\n"
               "WWWWWWWWWWW\n"
               "WWWWWWWWWWW\n"
               ".WWW.WWWWW.\n",
               "outline=415"),
        Design("Owl", "B433 L435 C437 W3865 K310 Y741",
               ".B.......B.\n"
               ".BB.....BB.\n"
               ".BBBBBBBBB.\n"
               "BBWWBBBWWBB\n"
               "BWKKWBWKKWB\n"
               "BWKKWBWKKWB\n"
               "BBWWBYBWWBB\n"
               "BBBBBYBBBBB\n"
               "BLLCCCCCLLB\n"
               "BLCCLCLCCLB\n"
               "BLCLCLCLCLB\n"
               ".BCCLCLCCB.\n"
               "..BBCCCBB..\n"
               "...Y...Y...\n"),
    };
}

// ---------------------------------------------------------------------------
// Charm pictures

const QColor kMagenta(255, 0, 255);

// A picture drawn smooth on transparency, then laid on magenta with every
// pixel either the drawing's colour or the magenta of transparency, so that
// no pink seam runs round the drawn shape.
QImage OnMagenta(const QImage& drawn) {
    // Takes a picture in the format Canvas makes: 32 bits a pixel with colours not multiplied by
    // alpha. That is why the lines can be read as QRgb and why a half covered edge pixel still
    // holds its full colour.
    QImage out(drawn.size(), QImage::Format_RGB32);
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = QColor::fromRgba(in[x]);
            // Smooth edges become hard ones here. A pixel less than half covered, up to alpha 127,
            // turns into background, and from 128 on it counts as drawn.
            if (c.alpha() < 128) {
                line[x] = kMagenta.rgb();
            } else {
                // The colour without the transparency of the edge.
                line[x] = qRgb(c.red(), c.green(), c.blue());
                // A drawn pixel that happens to be exactly magenta would show as a hole in the
                // charm, so it is moved by one step to (254, 0, 254), which the eye cannot tell
                // apart.
                if (line[x] == kMagenta.rgb()) line[x] = qRgb(254, 0, 254);
            }
        }
    }
    return out;
}

// A new QImage has undefined pixels, so it has to be filled before drawing. The alpha channel is
// needed because OnMagenta decides by it what is background.
QImage Canvas(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// A heart round (cx, cy) with s as its scale, y pointing down. The path starts at the tip, goes up
// the left side to the notch and comes back as the mirror image on the right. For HeartPath(80,
// 76, 70) the tip is at y = 139, the tops of the lobes at 16.5 and the notch at 48. A change to
// one half needs the same change with the sign turned in the other.
QPainterPath HeartPath(double cx, double cy, double s) {
    QPainterPath p;
    p.moveTo(cx, cy + 0.9 * s);
    p.cubicTo(cx - 1.1 * s, cy + 0.1 * s, cx - 1.05 * s, cy - 0.85 * s, cx - 0.5 * s, cy - 0.85 * s);
    p.cubicTo(cx - 0.2 * s, cy - 0.85 * s, cx, cy - 0.6 * s, cx, cy - 0.4 * s);
    p.cubicTo(cx, cy - 0.6 * s, cx + 0.2 * s, cy - 0.85 * s, cx + 0.5 * s, cy - 0.85 * s);
    p.cubicTo(cx + 1.05 * s, cy - 0.85 * s, cx + 1.1 * s, cy + 0.1 * s, cx, cy + 0.9 * s);
    p.closeSubpath();
    return p;
}

QImage HeartPicture(QColor fill, QColor edge, bool shine) {
    QImage img = Canvas(160, 150);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(edge, 6));
    g.setBrush(fill);
    g.drawPath(HeartPath(80, 76, 70));
    // The highlight is partly transparent, but it lies on the opaque fill, so the pixels below it
    // stay opaque and OnMagenta keeps the mixed colour.
    if (shine) {
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(255, 255, 255, 200));
        g.drawEllipse(QPointF(50, 45), 12, 8);
    }
    // The painter is ended before the image is handed on, so that all drawing is finished when
    // OnMagenta reads the pixels. The other pictures do the same.
    g.end();
    return OnMagenta(img);
}

QImage TwoHeartsPicture() {
    QImage img = Canvas(200, 150);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(QColor(150, 20, 60), 5));
    g.setBrush(QColor(250, 140, 170));
    g.drawPath(HeartPath(72, 70, 55));
    // Only the brush changes, so both hearts have the same edge. The second one is drawn later and
    // covers part of the first.
    g.setBrush(QColor(210, 30, 50));
    g.drawPath(HeartPath(128, 82, 55));
    g.end();
    return OnMagenta(img);
}

// A flower of n petals round a centre.
QImage FlowerPicture(int petals, double petalLength, double petalWidth, QColor petal, QColor petalEdge,
                     QColor centre, double centreRadius, bool leaves) {
    // Draws from back to front: leaves, petals, then the centre, which hides the inner ends of the
    // petals. The canvas reaches 85 pixels from the middle, so petalLength + 0.6 * centreRadius
    // plus half the pen must stay below that.
    QImage img = Canvas(170, 170);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c(85, 85);
    if (leaves) {
        g.setPen(QPen(QColor(20, 90, 30), 3));
        g.setBrush(QColor(70, 160, 60));
        // Two leaves on opposite sides, 180 degrees apart. Each ellipse reaches from 30 to 86
        // pixels from the middle, so its outer part shows between or beyond the petals.
        for (double a : {35.0, 215.0}) {
            g.save();
            g.translate(c);
            g.rotate(a);
            g.drawEllipse(QPointF(58, 0), 28, 12);
            g.restore();
        }
    }
    g.setPen(QPen(petalEdge, 3));
    g.setBrush(petal);
    for (int i = 0; i < petals; ++i) {
        g.save();
        g.translate(c);
        // The factor 360.0 keeps the division in floating point: 16 petals stand 22.5 degrees
        // apart. save and restore undo each rotation, otherwise the angles would add up from petal
        // to petal.
        g.rotate(360.0 * i / petals);
        // A petal starts at 0.6 of the centre's radius and is petalLength long. For the daisy (62
        // long, radius 16) it runs from 9.6 to 71.6, and the disc covers it up to 16, so no gap
        // shows between them.
        g.drawEllipse(QPointF(petalLength / 2 + centreRadius * 0.6, 0), petalLength / 2, petalWidth / 2);
        g.restore();
    }
    g.setPen(QPen(centre.darker(160), 3));
    g.setBrush(centre);
    g.drawEllipse(c, centreRadius, centreRadius);
    g.end();
    return OnMagenta(img);
}

QImage RosePicture() {
    QImage img = Canvas(170, 170);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c(85, 80);
    g.setPen(QPen(QColor(20, 90, 30), 3));
    g.setBrush(QColor(70, 160, 60));
    // The leaves come first, so that the petals cover their inner ends.
    g.drawEllipse(QPointF(45, 135), 30, 13);
    g.drawEllipse(QPointF(125, 135), 30, 13);
    const QColor dark(150, 10, 30), mid(205, 30, 50), light(240, 90, 110);
    g.setPen(QPen(dark, 3));
    // Four rings of five discs, from the outside in, so that smaller rings lie on top of larger
    // ones. The radii are 62, 47, 32 and 17, and the colours alternate to keep the rings apart.
    for (int ring = 0; ring < 4; ++ring) {
        const double r = 62 - ring * 15;
        g.setBrush(ring % 2 == 0 ? mid : light);
        for (int i = 0; i < 5; ++i) {
            // Each ring is turned by 36 degrees against the one before, half of the 72 degrees
            // between petals, so its petals sit over the gaps. cos and sin want radians.
            const double a = (72.0 * i + ring * 36.0) * M_PI / 180.0;
            // The disc's centre is 0.45 r from the middle and its radius is 0.55 r, so the ring
            // reaches exactly r: 27.9 + 34.1 = 62 for the outermost.
            g.drawEllipse(QPointF(c.x() + std::cos(a) * r * 0.45, c.y() + std::sin(a) * r * 0.45), r * 0.55,
                          r * 0.55);
        }
    }
    g.setBrush(dark);
    g.drawEllipse(c, 8, 8);
    g.end();
    return OnMagenta(img);
}

QImage TulipPicture() {
    QImage img = Canvas(130, 180);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(QColor(20, 90, 30), 6));
    // The stem begins at y = 90, above the lower end of the cup at y = 100. The cup is drawn last
    // and hides the join.
    g.drawLine(QPointF(65, 90), QPointF(65, 172));
    g.setPen(QPen(QColor(20, 90, 30), 3));
    g.setBrush(QColor(70, 160, 60));
    QPainterPath leaf;
    leaf.moveTo(65, 170);
    leaf.cubicTo(20, 150, 15, 110, 25, 95);
    leaf.cubicTo(40, 120, 55, 140, 65, 170);
    g.drawPath(leaf);
    QPainterPath cup;
    // The rim of the cup goes through three points and two notches from left to right; the two
    // curves then close it along the bottom, meeting at (65, 100).
    cup.moveTo(25, 30);
    cup.lineTo(45, 50);
    cup.lineTo(65, 18);
    cup.lineTo(85, 50);
    cup.lineTo(105, 30);
    cup.cubicTo(112, 80, 95, 100, 65, 100);
    cup.cubicTo(35, 100, 18, 80, 25, 30);
    cup.closeSubpath();
    g.setPen(QPen(QColor(140, 20, 60), 4));
    g.setBrush(QColor(235, 60, 120));
    g.drawPath(cup);
    g.end();
    return OnMagenta(img);
}

QImage LeafSprayPicture() {
    QImage img = Canvas(180, 120);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(QColor(60, 90, 30), 5));
    QPainterPath stem;
    stem.moveTo(10, 100);
    stem.cubicTo(60, 90, 120, 60, 170, 20);
    // Drawn while the painter still has no brush. With a brush set, Qt would fill the open curve
    // as if its ends were joined.
    g.drawPath(stem);
    g.setPen(QPen(QColor(20, 90, 30), 2));
    for (int i = 0; i < 5; ++i) {
        // Places along the stem as a fraction of its length: 0.15, 0.32, 0.49, 0.66 and 0.83.
        // pointAtPercent needs values from 0 to 1, so more leaves call for a smaller step.
        const double t = 0.15 + i * 0.17;
        const QPointF p = stem.pointAtPercent(t);
        const double a = stem.angleAtPercent(t);
        for (int side : {-1, 1}) {
            g.save();
            g.translate(p);
            // angleAtPercent counts counter-clockwise while QPainter::rotate turns clockwise,
            // hence the minus sign. The leaf then leans 55 degrees away from the stem, once to
            // each side.
            g.rotate(-a + side * 55);
            g.setBrush(i % 2 == 0 ? QColor(90, 170, 70) : QColor(60, 140, 50));
            // The ellipse reaches from 0 to 40 along the turned axis, so the leaf starts on the
            // stem itself.
            g.drawEllipse(QPointF(20, 0), 20, 8);
            g.restore();
        }
    }
    g.setPen(QPen(QColor(120, 0, 40), 2));
    g.setBrush(QColor(200, 20, 60));
    g.drawEllipse(QPointF(172, 18), 8, 8);
    g.end();
    return OnMagenta(img);
}

// A capital on a round-cornered tile: the tile's colour goes through three
// colours by the letter, the letter is gold with a dark edge.
QImage LetterPicture(char c, int index) {
    QImage img = Canvas(150, 150);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setRenderHint(QPainter::TextAntialiasing, true);
    static const QColor tiles[3] = {QColor(30, 60, 140), QColor(140, 25, 45), QColor(25, 100, 60)};
    // Goes round by position in the alphabet: A and D get the first colour, B the second, C the
    // third. index must not be negative.
    const QColor tile = tiles[index % 3];
    g.setPen(QPen(QColor(200, 160, 50), 6));
    g.setBrush(tile);
    g.drawRoundedRect(QRectF(6, 6, 138, 138), 18, 18);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setBold(true);
    // As in AlphabetFromFont, a missing font would be replaced without notice, so the run stops
    // instead of drawing the letters in another one.
    if (QFontInfo(f).family() != QStringLiteral("DejaVu Serif")) {
        std::fprintf(stderr, "DejaVu Serif is not installed\n");
        std::exit(1);
    }
    // A size in pixels, so the letter fits the 150 pixel canvas whatever resolution is in use.
    f.setPixelSize(104);
    QPainterPath text;
    text.addText(0, 0, f, QString(QChar(c)));
    // The letter is centred by its own ink and not by the font's metrics, as widths and side gaps
    // differ. The text is laid out from the base line at 0, so the box lies mostly above it. A box
    // from (4, -76) to (80, 0) has its middle at (42, -38) and is moved by (33, 113) to the middle
    // of the tile.
    const QRectF box = text.boundingRect();
    text.translate(75 - box.center().x(), 75 - box.center().y());
    g.setPen(QPen(QColor(90, 60, 10), 4));
    g.setBrush(QColor(240, 200, 70));
    g.drawPath(text);
    g.end();
    return OnMagenta(img);
}

// One charm of a library text: its name, reference and body.
struct Charm {
    // CharmLibraryWrite puts Name, Ref, Header and Colours into the description part of the
    // library and Body into the shape part further down.
    std::string Name;
    std::string Ref;
    std::string Header;  // the description lines before CO ("" none)
    std::string Colours; // the CO line's fields
    // Lines of drawing commands, each ending in CR LF. The text is joined on as it is, so a
    // missing line end would run into the next shape.
    std::string Body;
};

// Two decimals at all times: 12.5 becomes "12.50". snprintf cuts the text off at the size of the
// buffer.
std::string Mm(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// A picture charm of a picture file w x h millimetres.
Charm PictureCharm(const std::string& name, const std::string& ref, const std::string& file, double wMm,
                   double hMm) {
    // The picture is placed round 0,0 and its size given as half the width and half the height. A
    // charm of 25 x 23 millimetres gets SP,0,0,12.50,11.50. The file is named without a folder, as
    // the pictures are saved in the same folder as the library.
    return Charm{name, ref, "+ZP\r\n+MS\r\n", "000000",
                 "UN,MM\r\nSP,0,0," + Mm(wMm / 2) + "," + Mm(hMm / 2) + ",\"" + file + "\"\r\n"};
}

bool CharmLibraryWrite(const std::string& path, const std::string& about, const std::vector<Charm>& charms) {
    // The text has two parts: first the descriptions of all charms, then all their shapes. Both
    // loops walk the same list in the same order, because a charm finds its shape by number.
    std::string text = "; " + about + "\r\nBY,Threadmoor editor\r\n";
    for (size_t i = 0; i < charms.size(); ++i) {
        const Charm& c = charms[i];
        // SH holds the position of the charm's $SHAPE$ block, counted from 1: "Double frame",
        // second in its list, gets SH,2. Header is put in directly before SH, so it must be empty
        // or end its last line itself.
        text += "NA," + c.Name + "\r\nRF," + c.Ref + "\r\n" + c.Header + "SH," + std::to_string(i + 1) + "\r\nCO," +
                c.Colours + "\r\n";
    }
    for (const Charm& c : charms) text += "$SHAPE$\r\n" + c.Body;
    // The line ends in the text are already CR LF. Text mode on Windows would turn each into CR CR
    // LF.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    std::printf("%s: %zu charms\n", path.c_str(), charms.size());
    return static_cast<bool>(f);
}

bool PictureSave(const QImage& img, const std::string& folder, const std::string& file) {
    // PNG loses no colours, so the exact magenta survives. For this format a low quality number
    // asks Qt for stronger compression, not for a poorer picture.
    const bool ok = img.save(QString::fromStdString(folder + "/" + file), "PNG", 9);
    if (!ok) std::fprintf(stderr, "%s/%s could not be written\n", folder.c_str(), file.c_str());
    return ok;
}

// Writes the three charm libraries and their pictures. A failure does not stop the others: the new
// call stands before "&& ok", so it is carried out even when something has failed earlier, and the
// result still ends up false.
bool Charms(const std::string& folder) {
    QDir().mkpath(QString::fromStdString(folder));
    bool ok = true;
    // Frames: vector charms in cells; colours are BGR hex.
    std::vector<Charm> frames = {
        {"Square frame", "F1", "", "8B3A1E", "UN,GR\r\nPS,WIDE,0\r\nSR,0,0,15,15,1\r\n"},
        {"Double frame", "F2", "", "1E3A8B", "UN,GR\r\nPS,WIDE,0\r\nSR,0,0,18,13,1\r\nSR,0,0,15.5,10.5,1\r\n"},
        {"Oval frame", "F3", "", "5A2AA0", "UN,GR\r\nPS,WIDE,0\r\nSE,0,0,16,11,1\r\n"},
        {"Round frame", "F4", "", "3C8C28", "UN,GR\r\nPS,WIDE,0\r\nSC,0,0,13,13,1\r\n"},
        {"Pearl frame", "F5", "", "D2D2E6,8C8C9B", ""},
        {"Corner frame", "F6", "", "283CB4", ""},
    };
    {
        // The pearls: small discs round a rectangle.
        std::string b = "UN,GR\r\n";
        // The upper and lower rows have 13 pearls each, at x = -12 to 12 in steps of 2, and
        // include the corners.
        for (int i = -6; i <= 6; ++i) {
            b += "FC," + std::to_string(i * 2) + ",-10,0.9,0.9,1\r\nFC," + std::to_string(i * 2) + ",10,0.9,0.9,1\r\n";
            b += "SC," + std::to_string(i * 2) + ",-10,0.9,0.9,2\r\nSC," + std::to_string(i * 2) + ",10,0.9,0.9,2\r\n";
        }
        // The sides stop at y = -8 and 8, because the corner pearls at -10 and 10 have already
        // been drawn. That makes 9 on each side and 44 in all.
        for (int j = -4; j <= 4; ++j) {
            b += "FC,-12," + std::to_string(j * 2) + ",0.9,0.9,1\r\nFC,12," + std::to_string(j * 2) + ",0.9,0.9,1\r\n";
            b += "SC,-12," + std::to_string(j * 2) + ",0.9,0.9,2\r\nSC,12," + std::to_string(j * 2) + ",0.9,0.9,2\r\n";
        }
        // Indexes 4 and 5 are the places of "Pearl frame" and "Corner frame" in the list above,
        // whose bodies were left empty for this. A frame put in before them moves these numbers.
        frames[4].Body = b;
        // Corners: an L of two lines at each corner inside a thin box.
        std::string k = "UN,GR\r\nPS,THIN,0\r\nSR,0,0,14,10,1\r\nPS,WIDE,0\r\n";
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                // The corner point of the L. Its arms are 5 cells long and point towards the
                // middle: for sx = -1 and sy = -1 they go from -15,-11 to -10,-11 and to -15,-6.
                const std::string x = std::to_string(15 * sx), y = std::to_string(11 * sy);
                k += "SL," + x + "," + y + "," + std::to_string(15 * sx - 5 * sx) + "," + y + ",1\r\n";
                k += "SL," + x + "," + y + "," + x + "," + std::to_string(11 * sy - 5 * sy) + ",1\r\n";
            }
        frames[5].Body = k;
    }
    ok = CharmLibraryWrite(folder + "/en.Frames.kxclb", "Frames drawn as lines: they take the size given in cells",
                           frames) && ok;

    // Hearts and flowers: pictures.
    struct Pic {
        const char* Name;
        const char* Ref;
        const char* File;
        // Drawn while the list below is being built, so all pictures exist in memory before the
        // first is saved.
        QImage Image;
        // The size follows the shape of the canvas, as closely as whole millimetres allow: 200 x
        // 150 pixels become 32 x 24. Adjust both when a canvas changes.
        double W, H;  // millimetres
    };
    const std::vector<Pic> pictures = {
        {"Red heart", "H1", "heart-red.png", HeartPicture(QColor(210, 30, 50), QColor(130, 10, 30), true), 25, 23},
        {"Pink heart", "H2", "heart-pink.png", HeartPicture(QColor(250, 150, 180), QColor(190, 60, 110), false), 25,
         23},
        {"Two hearts", "H3", "hearts-two.png", TwoHeartsPicture(), 32, 24},
        {"Rose", "B1", "flower-rose.png", RosePicture(), 26, 26},
        {"Daisy", "B2", "flower-daisy.png",
         FlowerPicture(12, 62, 20, QColor(255, 255, 255), QColor(150, 150, 160), QColor(250, 200, 40), 16, true), 26,
         26},
        {"Sunflower", "B3", "flower-sunflower.png",
         FlowerPicture(16, 56, 18, QColor(250, 190, 20), QColor(180, 110, 10), QColor(110, 60, 20), 24, false), 26,
         26},
        {"Forget-me-not", "B4", "flower-forget-me-not.png",
         FlowerPicture(5, 52, 44, QColor(110, 150, 230), QColor(40, 70, 160), QColor(250, 230, 90), 11, false), 20,
         20},
        {"Tulip", "B5", "flower-tulip.png", TulipPicture(), 18, 25},
        {"Leaf spray", "B6", "leaf-spray.png", LeafSprayPicture(), 30, 20},
    };
    std::vector<Charm> hearts;
    for (const Pic& p : pictures) {
        // The file name goes to PictureSave and PictureCharm alike, so the library refers to
        // exactly the file that was saved.
        ok = PictureSave(p.Image, folder, p.File) && ok;
        hearts.push_back(PictureCharm(p.Name, p.Ref, p.File, p.W, p.H));
    }
    ok = CharmLibraryWrite(folder + "/en.Hearts and flowers.kxclb",
                           "Pictures of hearts and flowers: they take their size in millimetres", hearts) && ok;

    // Letters: the capitals as pictures.
    std::vector<Charm> letters;
    for (char c = 'A'; c <= 'Z'; ++c) {
        const std::string file = std::string("letter-") + c + ".png";
        // The index counts from 0 at 'A' and picks the colour of the tile.
        ok = PictureSave(LetterPicture(c, c - 'A'), folder, file) && ok;
        letters.push_back(PictureCharm(std::string("Letter ") + c, std::string(1, c), file, 20, 20));
    }
    ok = CharmLibraryWrite(folder + "/en.Letters.kxclb", "The capitals as pictures, 20 millimetres square", letters) &&
         ok;
    return ok;
}

} // namespace

// Sets up just enough of the program to use its pattern writer without a window, then writes the
// libraries one after another. The exit status is 0 when all were written, 1 when something failed
// and 2 when the folder was not given.
int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s RESOURCES\n", argv[0]);
        return 2;
    }
    // Must come before the QGuiApplication, which chooses its platform when it is constructed.
    // With "offscreen" the tool also runs where there is no display, and fonts and painting still
    // work.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string resources = argv[1];
    // 1440 twips to the inch divided by 15 is 96 pixels to the inch, the same resolution the large
    // alphabet is measured at.
    TwipsPerPixelX = TwipsPerPixelY = 15.0f;
    ConfigDefaults();
    // Has to follow ConfigDefaults, which would otherwise set it again.
    CfgEmbdFnt = 0;  // the motifs use the symbol fonts everyone has
    FolderPalettes = resources + "/Palettes";
    // With no user folder set, the DMC list comes from the resources and not from a palette of
    // whoever runs the tool.
    FolderUserPalettes.clear();
    WindowTableReset();
    ObjectTableReset();
    // Comes before any library, since MotifContent ends the run at the first thread it cannot
    // find.
    if (!DmcLoad()) {
        std::fprintf(stderr, "the DMC list %s/DMC.plx cannot be read\n", FolderPalettes.c_str());
        return 1;
    }
    const std::string libraries = resources + "/Libraries";
    QDir().mkpath(QString::fromStdString(libraries));
    const std::string work = QDir::tempPath().toStdString();
    bool ok = LibraryWrite(libraries + "/Alphabet small.kxplb", AlphabetSmall(), work);
    // The library call stands to the left of "&& ok", so it runs even if the one before failed.
    // One run therefore reports as many problems as it can.
    ok = LibraryWrite(libraries + "/Alphabet large.kxplb", AlphabetFromFont("DejaVu Sans", 14.0f), work) && ok;
    ok = LibraryWrite(libraries + "/Borders and corners.kxplb", BordersAndCorners(), work) && ok;
    ok = LibraryWrite(libraries + "/Small motifs.kxplb", SmallMotifs(), work) && ok;
    ok = Charms(resources + "/Charms") && ok;
    return ok ? 0 : 1;
}
