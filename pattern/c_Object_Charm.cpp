// The pattern object: charm definition strings. A charm, button, legend
// item, text object or cut-out shape is described by a line-oriented text
// (keyword, then comma-separated fields); a new object parses the text left
// in PendingCharmText into its drawing elements, colour table, settings and
// size in cells. The text comes from files and designers, so every count,
// index and number is checked: a damaged definition leaves an empty 1 x 1
// charm and a status, never a partly parsed one.
#include "pattern/c_Object.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "core/b_Colors.h"
#include "core/b_Text.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerObjects.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// A refused definition: the status and what was wrong.
struct CharmParseFault {
    int16_t Status;
    std::string Detail;
};

[[noreturn]] void CharmFail(int16_t status, const std::string& detail) { throw CharmParseFault{status, detail}; }

// What a parse builds before it is given to the object.
struct CharmParseResult {
    std::vector<CharmElement> Elements{CharmElement{}};   // 1..count
    std::array<int32_t, 16> Colors{};
    std::string File;
    std::string Name;
    int16_t Flags = 0;
    std::array<int32_t, 4> Gradient{0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
    int16_t Mask = 0;
    std::array<float, 4> Bounds{10000.0f, -10000.0f, 10000.0f, -10000.0f};
};

// The state of one parse: settings of later records, counters and marks.
struct CharmParseState {
    float Unit = 1.0f;           // millimetres per unit of the coordinates
    bool Grid = false;           // coordinates in cells
    int16_t Align = 0;           // alignment code of OR
    uint8_t Edge = 0;            // SHW code
    int32_t GradientKind = 2;    // DG
    bool GradientOn = false;
    int32_t Shadow = 0;          // DS
    int32_t Outline = 0;         // DO
    int16_t MaskNumber = 0;
    int32_t Conditions = 0;      // DT
    std::string DefaultFile;     // DF
    std::string DefaultNumber;   // DN
    std::vector<std::string> Defaults;   // DC values 1..15 at 0..14
    int32_t ColorCounter = 0;    // CO
    bool TextSeen = false;
    bool PictureSeen = false;
    int32_t Line = 0;            // the line being read (from 1)
};

// The record being read: its fields from the keyword on (field 1 at
// Fields[First]); a field beyond the record is missing.
struct CharmRecord {
    const std::vector<std::string>* Fields = nullptr;
    size_t First = 1;
    int32_t Line = 0;

    size_t Count() const { return Fields->size() - First; }   // fields from the keyword on
    bool Has(size_t k) const { return k >= 1 && k <= Count(); }
    const std::string& Need(size_t k) const {
        if (!Has(k))
            CharmFail(c_Object::kCharmParseMissingField,
                      "line " + std::to_string(Line) + ": field " + std::to_string(k) + " of " + Keyword() +
                          " is missing");
        return (*Fields)[First + k - 1];
    }
    std::string Keyword() const { return Has(1) ? (*Fields)[First] : std::string(); }
};

std::string CharmWhere(int32_t line) { return "line " + std::to_string(line) + ": "; }

// A number as the basic Val reads it; a value beyond the double range is
// refused.
double CharmNumber(const std::string& field, int32_t line) {
    const double v = LeadingValue(field);
    if (!std::isfinite(v)) CharmFail(c_Object::kCharmParseBadNumber, CharmWhere(line) + "number out of range: " + field);
    return v;
}

// A number that a 32-bit float field holds.
float CharmSingle(double v, int32_t line) {
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(FLT_MAX))
        CharmFail(c_Object::kCharmParseBadNumber, CharmWhere(line) + "number out of range");
    return static_cast<float>(v);
}

// A number as an integer of the range lo..hi, rounded half to even.
int32_t CharmInteger(const std::string& field, int64_t lo, int64_t hi, int32_t line) {
    const double r = RoundHalfEven(CharmNumber(field, line));
    if (r < static_cast<double>(lo) || r > static_cast<double>(hi))
        CharmFail(c_Object::kCharmParseBadNumber, CharmWhere(line) + "number out of range: " + field);
    return static_cast<int32_t>(r);
}

// A field read as a hexadecimal number of up to 32 bits ("FF" 255,
// "FFFFFFFF" -1); more than 32 bits is refused.
int32_t CharmHex(const std::string& field, int32_t line) {
    const double v = LeadingValue("&H" + field);
    if (!(v >= 0.0 && v <= 4294967295.0))
        CharmFail(c_Object::kCharmParseBadNumber, CharmWhere(line) + "colour beyond 32 bits: " + field);
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// A colour index of field 6: an entry 0..15 of the colour table.
uint8_t CharmColorIndex(const std::string& field, int32_t line) {
    const double r = RoundHalfEven(CharmNumber(field, line));
    if (r < 0.0 || r > 15.0)
        CharmFail(c_Object::kCharmParseBadValue, CharmWhere(line) + "colour index outside 0..15: " + field);
    return static_cast<uint8_t>(r);
}

std::string CharmUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The value of one hexadecimal digit 1..F (either case), 0 for anything else.
int CharmHexDigit(char c) {
    if (c >= '1' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// A field "@CO" + digit becomes that DC value, "-@CO" + digit the value
// negated as text; any other field stays.
std::string CharmDefaultField(const std::string& field, const CharmParseState& st) {
    const bool negate = field.size() == 5 && field.compare(0, 4, "-@CO") == 0;
    if (!negate && !(field.size() == 4 && field.compare(0, 3, "@CO") == 0)) return field;
    const int k = CharmHexDigit(field.back());
    if (k == 0) return field;
    const std::string value = static_cast<size_t>(k) <= st.Defaults.size() ? st.Defaults[static_cast<size_t>(k - 1)]
                                                                           : std::string();
    if (!negate) return value;
    if (!value.empty() && value[0] == '-') return value.substr(1);
    return "-" + value;
}

// The code of a CO field.
int32_t CharmColorCode(const std::string& field, int32_t line) {
    const std::string u = CharmUpper(field);
    if (u == "@FAB") return -1;
    if (u == "@BST") return -2;
    if (u == "@INV") return -3;
    if (u == "@WWA") return -4;
    if (u.size() >= 4 && (u.compare(0, 4, "@PAL") == 0 || u.compare(0, 4, "@PAD") == 0)) {
        const int64_t base = u[3] == 'L' ? -9999 : -19999;
        const int64_t n = CharmInteger(field.substr(4), std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max(), line);
        const int64_t code = base - n;
        if (code < std::numeric_limits<int32_t>::min() || code > std::numeric_limits<int32_t>::max())
            CharmFail(c_Object::kCharmParseBadNumber, CharmWhere(line) + "pen number out of range: " + field);
        return static_cast<int32_t>(code);
    }
    return CharmHex(field, line);
}

// The folder of a picture element's file.
std::string CharmPictureFolder(int32_t line) {
    switch (CharmFolderKind) {
    case 1: return FolderCharms;
    case 2: return FolderUserCharms;
    case 3: return CharmFolderGiven;
    default:
        CharmFail(c_Object::kCharmParseNoFolder,
                  CharmWhere(line) + "no folder for the picture (kind " + std::to_string(CharmFolderKind) + ")");
    }
}

// Reads one record into the result.
class CharmRecordReader {
public:
    CharmRecordReader(CharmParseState& st, CharmParseResult& out) : st_(st), out_(out) {}

    void Read(CharmRecord rec) {
        // Conditions come first and may be chained: each "&IF, mask" that
        // holds hands the rest of the line on as a record of its own.
        while (rec.Keyword() == "&IF") {
            const int32_t mask = CharmInteger(rec.Need(2), std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max(), rec.Line);
            if ((st_.Conditions & mask) == 0) return;
            rec.Need(3);
            rec.First += 2;
        }
        const std::string kw = rec.Keyword();
        const int32_t line = rec.Line;
        if (kw == "WS") {
            out_.Name = rec.Need(2);
        } else if (kw == "UN") {
            const std::string& u = rec.Need(2);
            if (u == "MM") {
                st_.Unit = 1.0f;
            } else if (u == "IN") {
                st_.Unit = 25.4f;
            } else if (u == "GR") {
                st_.Unit = 1.0f;
                st_.Grid = true;
            }
        } else if (kw == "OR") {
            static const std::pair<const char*, int16_t> codes[] = {{"--", 0}, {"H-", 1}, {"-H", 2}, {"HH", 3}, {"G-", 4},
                                                                    {"GH", 6}, {"-G", 8}, {"HG", 9}, {"GG", 12}};
            const std::string& v = rec.Need(2);
            for (const auto& c : codes)
                if (v == c.first) st_.Align = c.second;
        } else if (kw == "+ZP") {
            out_.Flags = static_cast<int16_t>(out_.Flags | 1);
        } else if (kw == "+MS") {
            out_.Flags = static_cast<int16_t>(out_.Flags | 2);
        } else if (kw == "+TX") {
            out_.Flags = static_cast<int16_t>(out_.Flags | 4);
        } else if (kw == "DF") {
            st_.DefaultFile = rec.Need(2);
        } else if (kw == "DN") {
            st_.DefaultNumber = rec.Need(2);
        } else if (kw == "DC") {
            for (size_t k = 2; k <= rec.Count(); ++k)
                if (st_.Defaults.size() < 15) st_.Defaults.push_back(rec.Need(k));
        } else if (kw == "DT") {
            st_.Conditions = CharmInteger(rec.Need(2), std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max(), line);
        } else if (kw == "DS") {
            st_.Shadow = CharmInteger(rec.Need(2), 0, 3, line);
        } else if (kw == "DG") {
            const int32_t kind = CharmInteger(rec.Need(2), 0, 7, line);
            std::array<int32_t, 4> g{};
            for (size_t k = 0; k < 4; ++k) g[k] = CharmHex(rec.Need(3 + k), line);
            st_.GradientKind = kind;
            st_.GradientOn = kind > 0;
            out_.Gradient = g;
        } else if (kw == "DO") {
            ReadOutline(rec);
        } else if (kw == "CO") {
            for (size_t k = 2; k <= rec.Count(); ++k) {
                const std::string& f = rec.Need(k);
                if (f == "-") continue;
                // From the sixteenth colour on the fields are dropped.
                if (st_.ColorCounter >= 15) continue;
                out_.Colors[static_cast<size_t>(++st_.ColorCounter)] = CharmColorCode(f, line);
            }
        } else if (kw == "SHW") {
            static const std::pair<const char*, uint8_t> codes[] = {{"ALL", 0},    {"NOTOP", 2}, {"NOLEFT", 4},
                                                                    {"NOEDGE", 6}, {"NOARC", 8}, {"NONE", 14}};
            const std::string& v = rec.Need(2);
            for (const auto& c : codes)
                if (v == c.first) st_.Edge = c.second;
        } else if (kw == "FC" || kw == "SC" || kw == "FR" || kw == "SR" || kw == "SL" || kw == "FF" || kw == "FP" ||
                   kw == "SE" || kw == "FE") {
            static const std::pair<const char*, uint8_t> kinds[] = {{"FC", 1}, {"SC", 2}, {"FR", 3}, {"SR", 4}, {"SL", 5},
                                                                    {"FF", 6}, {"FP", 8}, {"SE", 9}, {"FE", 10}};
            for (const auto& k : kinds)
                if (kw == k.first) General(rec, k.second);
        } else if (kw == "ET") {
            if (!st_.TextSeen) {
                General(rec, 11);
                st_.TextSeen = true;
            }
        } else if (kw == "HT") {
            if (!st_.TextSeen) {
                CharmElement& e = Add();
                e.Kind = 12;
                e.Style = 5;
                e.Flags = st_.Grid ? 1 : 0;
                st_.TextSeen = true;
            }
        } else if (kw == "SP") {
            if (!st_.PictureSeen) {
                General(rec, 13);
                st_.PictureSeen = true;
            }
        } else if (kw == "PS" || kw == "XT") {
            Value(rec, kw == "PS" ? 7 : 14);
        } else if (kw == "$S") {
            General(rec, 50);
        } else if (kw.size() == 3 && kw.compare(0, 2, "$N") == 0) {
            const char c = kw[2];
            if ((c >= '1' && c <= '9') || c == 'A') {
                General(rec, static_cast<uint8_t>(50 + CharmHexDigit(c)));
            } else if (c == '@') {
                const std::string& dn = st_.DefaultNumber;
                const bool single = dn.size() == 1 && ((dn[0] >= '1' && dn[0] <= '9') || dn[0] == 'A');
                General(rec, static_cast<uint8_t>(single ? 50 + CharmHexDigit(dn[0]) : 51));
            }
        }
        // Any other keyword is no error: the line is ignored.
    }

private:
    CharmElement& Add() {
        if (out_.Elements.size() > 32767)
            CharmFail(c_Object::kCharmParseTooMany, CharmWhere(st_.Line) + "more than 32767 elements");
        out_.Elements.emplace_back();
        return out_.Elements.back();
    }

    float Scaled(const std::string& field, int32_t line) {
        return CharmSingle(CharmNumber(field, line) * static_cast<double>(st_.Unit), line);
    }

    // DO: the outline style of the picture; 5 takes a mask picture when its
    // file exists (and becomes 6), else no outline.
    void ReadOutline(const CharmRecord& rec) {
        const double v = RoundHalfEven(CharmNumber(rec.Need(2), rec.Line));
        st_.Outline = v >= 1.0 && v <= 5.0 ? static_cast<int32_t>(v) : 0;
        if (st_.Outline != 5) return;
        st_.Outline = 0;
        st_.MaskNumber = 0;
        if (!rec.Has(3)) return;
        const double m = RoundHalfEven(CharmNumber(rec.Need(3), rec.Line));
        if (m < 0.0 || m > 999.0) return;   // no mask file has such a number
        const int16_t mask = static_cast<int16_t>(m);
        if (FileExists(AddBackslash(FolderMasks) + PadNumber(mask, 3, '0') + ".png")) {
            st_.Outline = 6;
            st_.MaskNumber = mask;
        }
    }

    // A general element: four coordinates and field 6.
    void General(const CharmRecord& rec, uint8_t kind) {
        const int32_t line = rec.Line;
        std::array<std::string, 4> f;
        for (size_t k = 0; k < 4; ++k) f[k] = CharmDefaultField(rec.Need(2 + k), st_);
        const std::string& sixth = rec.Need(6);
        CharmElement e;
        e.Kind = kind;
        e.X1 = Scaled(f[0], line);
        e.Y1 = Scaled(f[1], line);
        e.X2 = Scaled(f[2], line);
        e.Y2 = f[3] == "*" || f[3] == "-" ? e.X2 : Scaled(f[3], line);
        if (kind == 11) {
            e.ColorIndex = CharmColorIndex(sixth, line);
            e.Style = 1;
        } else if (kind == 13) {
            Picture(e, sixth, line);
        } else if (kind == 50) {
            e.Number = static_cast<int16_t>(CharmInteger(sixth, -32768, 32767, line));
        } else {
            e.ColorIndex = CharmColorIndex(sixth, line);
        }
        e.Flags = static_cast<uint8_t>(e.Flags | (st_.Grid ? 1 : 0) | st_.Edge);
        if (kind == 13 && st_.GradientOn) e.Flags = static_cast<uint8_t>(e.Flags + 128);
        Add() = e;
        Widen(e);
    }

    void Picture(CharmElement& e, const std::string& field, int32_t line) {
        const std::string named = field == "@FIL" ? st_.DefaultFile : field;
        const std::string name = ContentSafeBaseName(TrimBlanks(StrReplace("\"", "", named)));
        if (name.empty()) CharmFail(c_Object::kCharmParseBadName, CharmWhere(line) + "picture name: " + named);
        out_.File = AddBackslash(CharmPictureFolder(line)) + name;
        e.PicBits = static_cast<uint8_t>(st_.GradientKind * 8 + st_.Shadow * 64);
        if (st_.Outline != 0) e.Style = static_cast<uint8_t>(st_.Outline * 8);
        if (st_.Outline == 6) out_.Mask = st_.MaskNumber;
    }

    // PS and XT: a value element that does not change the bounds.
    void Value(const CharmRecord& rec, uint8_t kind) {
        const int32_t line = rec.Line;
        const std::string& second = rec.Need(2);
        const std::string& third = rec.Need(3);
        CharmElement e;
        e.Kind = kind;
        if (kind == 7) {
            static const std::pair<const char*, float> widths[] = {
                {"SET", 0.0f}, {"THIN", -1.0f}, {"MED", -2.0f}, {"WIDE", -3.0f}, {"HUGE", -4.0f}};
            bool named = false;
            for (const auto& w : widths)
                if (second == w.first) {
                    e.X1 = w.second;
                    named = true;
                }
            if (!named) e.X1 = CharmSingle(CharmNumber(second, line), line);
            e.Y1 = CharmSingle(CharmNumber(third, line), line);
        } else {
            const float slot = CharmSingle(CharmNumber(second, line), line);
            e.X1 = slot >= 1.0f && slot <= 15.0f ? slot : 0.0f;
            e.Y1 = Scaled(third, line);
        }
        e.Flags = st_.Grid ? 1 : 0;
        Add() = e;
    }

    // The bounds of the result being built; a bound beyond the float range
    // refuses the definition.
    void Widen(const CharmElement& e) {
        c_Object::CharmBoundsWiden(e, out_.Bounds);
        for (float v : out_.Bounds)
            if (!std::isfinite(v))
                CharmFail(c_Object::kCharmParseTooLarge, CharmWhere(st_.Line) + "element beyond any size");
    }

    CharmParseState& st_;
    CharmParseResult& out_;
};

// The size in cells of an extent: Int(cells per unit x extent + 0.5) + 1,
// within the grid limits.
int32_t CharmCells(float cellsPerUnit, float extent, const char* axis) {
    const double v = std::floor(static_cast<double>(cellsPerUnit * extent) + 0.5) + 1.0;
    if (!std::isfinite(v) || v < 1.0 || v > 32766.0)
        CharmFail(c_Object::kCharmParseTooLarge, std::string("the charm's ") + axis + " is beyond the grid limits");
    return static_cast<int32_t>(v);
}

} // namespace

void c_Object::ClassParseCharm() {
    // The text is taken at once: the next object made must not parse it again.
    const std::string text = std::move(PendingCharmText);
    PendingCharmText.clear();

    CharmParseState st;
    CharmParseResult out;
    out.Colors = CharmColors;
    int32_t width = 1, height = 1;
    uint8_t origin = 0;
    float extentX = 0.01f, extentY = 0.01f;
    CellGridArray grid;
    try {
        CharmRecordReader reader(st, out);
        std::vector<std::string> fields;
        size_t pos = 0;
        while (pos <= text.size()) {
            size_t end = text.find("\r\n", pos);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(pos, end - pos);
            pos = end + 2;
            ++st.Line;
            if (line.empty() || line[0] == ';') continue;
            const size_t semi = line.find(';');
            if (semi != std::string::npos) line = TrimBlanks(line.substr(0, semi));
            if (line.size() > 32767)
                CharmFail(kCharmParseLineTooLong, CharmWhere(st.Line) + "line longer than 32767 characters");
            int16_t count = 0;
            try {
                count = SplitList(line, ",", fields, true);
            } catch (const RuntimeError&) {
                CharmFail(kCharmParseLineTooLong, CharmWhere(st.Line) + "more than 32767 fields");
            }
            if (count == 0) continue;
            CharmRecord rec;
            rec.Fields = &fields;
            rec.Line = st.Line;
            reader.Read(rec);
        }

        // The size in cells.
        const std::array<float, 4>& b = out.Bounds;
        const bool bounded = b[0] <= b[1] && b[2] <= b[3];
        const float ex = bounded ? b[1] - b[0] : 0.0f;
        const float ey = bounded ? b[3] - b[2] : 0.0f;
        if (!std::isfinite(ex) || !std::isfinite(ey))
            CharmFail(kCharmParseTooLarge, "the charm's extent is beyond any size");
        float cellsPerUnit = st.Grid ? 1.0f : static_cast<float>(FabricX) / 25.4f;
        width = CharmCells(cellsPerUnit, ex, "width");
        if (FabricY != FabricX) {
            if (FabricX == 0) CharmFail(kCharmParseTooLarge, "the pattern has no fabric count across");
            cellsPerUnit *= static_cast<float>(FabricY) / static_cast<float>(FabricX);
        }
        height = CharmCells(cellsPerUnit, ey, "height");
        if ((st.Align & 1) && width % 2 == 1) ++width;
        if ((st.Align & 2) && height % 2 == 1) ++height;
        if ((st.Align & 4) && width % 2 == 0) ++width;
        if ((st.Align & 8) && height % 2 == 0) ++height;
        if (static_cast<int64_t>(width) * height > kContentCellsMax)
            CharmFail(kCharmParseTooLarge, "the charm has more cells than a pattern may have");
        origin = static_cast<uint8_t>((width % 2 == 0 ? 1 : 0) + (height % 2 == 0 ? 2 : 0));
        extentX = ex == 0.0f ? 0.01f : ex;
        extentY = ey == 0.0f ? 0.01f : ey;
        grid.Redim(width, height);
        CharmParseStatus = kCharmParseOk;
        CharmParseDetail.clear();
    } catch (const CharmParseFault& fault) {
        // An empty charm of one cell; the colour table stays as it was.
        out = CharmParseResult{};
        out.Colors = CharmColors;
        width = height = 1;
        origin = 0;
        extentX = extentY = 0.01f;
        grid.Redim(1, 1);
        CharmParseStatus = fault.Status;
        CharmParseDetail = fault.Detail;
    }

    CharmElementCount = static_cast<int16_t>(out.Elements.size() - 1);
    CharmElements = std::move(out.Elements);
    CharmColors = out.Colors;
    CharmText.clear();
    CharmFile = std::move(out.File);
    CharmName = std::move(out.Name);
    CharmFlags = out.Flags;
    CharmGradient = out.Gradient;
    CharmMask = out.Mask;
    CharmStyle = 0;
    CharmOutline.assign(1, OutlinePoint{});
    PicZoom = {1.0f, 0.0f, 0.0f};
    CharmBounds = out.Bounds;
    CharmExtentX = extentX;
    CharmExtentY = extentY;
    Width = static_cast<int16_t>(width);
    Height = static_cast<int16_t>(height);
    Origin = origin;
    CellGrid = std::move(grid);
}

void c_Object::CharmBoundsWiden(const CharmElement& e, std::array<float, 4>& b) {
    const int k = e.Kind;
    if ((k >= 1 && k <= 4) || (k >= 9 && k <= 11) || k == 13) {
        b[0] = std::min(b[0], e.X1 - e.X2);
        b[1] = std::max(b[1], e.X1 + e.X2);
        b[2] = std::min(b[2], e.Y1 - e.Y2);
        b[3] = std::max(b[3], e.Y1 + e.Y2);
    } else if (k == 5 || k == 8 || (k >= 50 && k <= 60)) {
        b[0] = std::min({b[0], e.X1, e.X2});
        b[1] = std::max({b[1], e.X1, e.X2});
        b[2] = std::min({b[2], e.Y1, e.Y2});
        b[3] = std::max({b[3], e.Y1, e.Y2});
    }
}

// ---------------------------------------------------------------------------
// Colours of the elements

void c_Object::ElementColor(int16_t index, Color& colour) const {
    if (index < 0 || index > 15) RaiseError(ErrSubscript, "charm colour index");
    const int32_t code = CharmColors[static_cast<size_t>(index)];
    switch (code) {
    case -1: colour = CharmViewColors[0]; return;
    case -2: colour = ContrastColor(CharmViewColors[0]); return;
    case -3: colour = ColorInvert(CharmViewColors[0]); return;
    case -4: colour = CharmViewColors[1]; return;
    default: break;
    }
    if (code >= -29999 && code <= -10000) {
        const bool shade = code <= -20000;
        const int16_t pen = static_cast<int16_t>(shade ? -19999 - code : -9999 - code);
        colour = Color();
        ObjectWindowRecord win;
        const c_Object* document = WindowRecordRead(win) ? ObjectAtSlot(win.DocumentObject) : nullptr;
        if (!document) return;   // no pattern to take the pen from: black
        const PenDisplayValue v = document->ClassPenColor(pen, shade ? 1 : 0);
        if (v.HasValue) colour = Color::FromLong(v.Number);
        return;
    }
    colour = Color::FromLong(code);
}

} // namespace tme
