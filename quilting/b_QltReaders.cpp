// Readers of the longarm machine formats. Every reader reads the whole file
// first and trusts nothing in it: counts are checked against the bytes left,
// coordinates against the run range and the pattern against the grid
// limits; a refused or damaged file leaves the live pattern as it was.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "core/b_PaletteKeys.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "embroidery/b_EmbStitches.h"
#include "formats/b_OwnFileTest.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "quilting/b_Quilting.h"

namespace tme {

namespace {
// Turns the files of several quilting machines into one list of run points with a grid and a
// single pen. A reader is chosen by file extension and hands its parser to a common frame, which
// clears the run list and the bounds, loads the bytes and runs the parser. Parsers add points in
// order through QltAdd, which converts them to whole run units and widens the bounds. The frame
// then calls QltNewImport, which needs the finished bounds to size the grid and shift the points.
// Bad values raise an error, while a parser that does not recognise its format returns false.
constexpr const char* kQltNl = "\r\n";
constexpr double kQltPi = 3.1415927;

// The lines of a text file: CR LF, LF or CR end a line.
std::vector<std::string> QltLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            // CR LF counts as one line end; without this step an empty line would follow each line
            // of such a file.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::string QltUpper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string QltRTrim(const std::string& s) {
    const size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

std::string QltLTrim(const std::string& s) {
    const size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

std::string QltFrom(const std::string& s, size_t pos) { return pos < s.size() ? s.substr(pos) : std::string(); }

// Pattern match: '*' any run of characters, '#' a digit, '?' one character,
// anything else itself. Iterative, so a long line costs time, never stack.
bool QltLike(const std::string& text, const std::string& pattern) {
    // starP and starT remember the last star and where the match behind it was last tried. On a
    // mismatch that star takes one more character and the match resumes: with *.### and 10.500 it
    // grows over the 1 and the 0 before the point fits. Going back to an earlier star is not
    // needed, as the last one can reach whatever a longer earlier run would.
    size_t t = 0, p = 0, starP = std::string::npos, starT = 0;
    auto one = [](char c, char pc) {
        if (pc == '?') return true;
        if (pc == '#') return c >= '0' && c <= '9';
        return c == pc;
    };
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && one(text[t], pattern[p])) {
            ++t;
            ++p;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// A number of a text file: the locale plays no part.
double QltValue(const std::string& text) {
    const double v = LeadingValue(text);
    if (!std::isfinite(v)) RaiseError(ErrOverflow, "a number of the file is out of range");
    return v;
}

// The order is least X, greatest X, least Y, greatest Y. The limits start crossed over, so the
// first point sets all four, and bounds still crossed over tell QltNewImport that no point came.
void QltBoundsReset() { QltBounds = {1000000000, -1000000000, 1000000000, -1000000000}; }

// Adds a run point given in run units (before rounding).
void QltAdd(double x, double y, uint8_t kind) {
    if (EmbRunCount >= kQltPointsMax) RaiseError(ErrOverflow, "too many points in the quilting file");
    // Coordinates stay well inside the 32-bit range, so that extents and
    // shifts computed from them cannot overflow.
    constexpr double kLimit = 1.0e9;
    // Written as a negated test so that NaN, for which a comparison is false, is refused as well.
    if (!(std::fabs(x) < kLimit && std::fabs(y) < kLimit))
        RaiseError(ErrOverflow, "a point of the quilting file lies out of range");
    const PathPoint p{CLng(x), CLng(y), kind};
    if (static_cast<size_t>(EmbRunCount) + 1 >= EmbRuns.size()) EmbRuns.resize(static_cast<size_t>(EmbRunCount) + 2);
    EmbRuns[static_cast<size_t>(++EmbRunCount)] = p;
    if (kind == 1) ++EmbRunMarked;
    QltBounds[0] = std::min(QltBounds[0], p.X);
    QltBounds[1] = std::max(QltBounds[1], p.X);
    QltBounds[2] = std::min(QltBounds[2], p.Y);
    QltBounds[3] = std::max(QltBounds[3], p.Y);
}

// An inch is 2540 run units, which makes a unit 0.01 mm, and Y changes its sign: (1, 2) reaches
// QltAdd as (2540.5, -5079.5).
void QltAddInches(double x, double y, uint8_t kind) { QltAdd(x * 2540.0 + 0.5, y * -2540.0 + 0.5, kind); }

void QltRunsClear() {
    EmbRuns.assign(1, PathPoint{});
    EmbRunCount = 0;
    EmbRunMarked = 0;
}

// The reader frame: snapshot, start state, the body, the end. The body
// answers false for a file that is not of its format.
int16_t QltReaderRun(const std::string& formatName, int16_t code, const std::function<bool(const std::string&)>& body,
                     bool newImportAlways = true) {
    // Kept so that both can be put back when the import does not succeed, whether the body refused
    // the file or the size check failed.
    const int16_t quilting = PatIsQuilting;
    const int16_t doubled = EmbRunFlag;
    const int16_t status = EmbReaderRun(formatName, [&]() -> int16_t {
        PatFormatVariant = code;
        PatFormatVersion = 1.0f;
        PatIsQuilting = -1;
        EmbRunFlag = 0;
        QltRunsClear();
        QltBoundsReset();
        const std::string bytes = EmbImportBytes();
        if (!body(bytes)) return kReaderFalse;
        // QltNewImport raises an error when there are no points. The PCQuilter reader passes false
        // to avoid this, and its empty result is left to the size check.
        if (newImportAlways || EmbRunCount >= 1) QltNewImport();
        const bool valid = PatternSizeValid();
        ImportFileClose();
        return valid ? kReaderTrue : kReaderFalse;
    });
    if (status != kReaderTrue) {
        PatIsQuilting = quilting;
        EmbRunFlag = doubled;
    }
    return status;
}

// The arc step table, by Int(log10(radius in mm) + 0.5) + 3.
constexpr float kQltArcSteps[10] = {0, 20, 20, 20, 10, 5, 2.5f, 1.25f, 1, 1};

// Callers divide by the step, so a radius for which QltArcStep gives 0 must stop the import here.
float QltArcStepOrFail(double radiusMm) {
    const float step = QltArcStep(radiusMm);
    if (step <= 0) RaiseError(ErrInvalidArgument, "an arc of the file has no usable radius");
    return step;
}
} // namespace

// Gives the degrees between two points of an arc, never coarser for a larger radius. For 25.4 mm
// log10 is 1.40; with 0.5 added it rounds down to 1, and index 4 gives 10 degrees. For 254 mm
// index 5 gives 5. An index outside 1 to 9 gives 0, meaning no usable step.
float QltArcStep(double radiusMm) {
    if (!(radiusMm > 0) || !std::isfinite(radiusMm)) return 0;
    const double i = std::floor(std::log10(radiusMm) + 0.5) + 3;
    if (i < 1 || i > 9) return 0;
    return kQltArcSteps[static_cast<int>(i)];
}

// Takes the angle of the absolute slope and places it in the quadrant by the signs: (-1, 1) has
// the slope angle pi/4 and gives 3 pi/4. The zero cases come first, as the slope needs a dx other
// than 0.
float QltAngle(float dx, float dy) {
    const float pi = 3.1415927f;
    if (dx == 0) return dy < 0 ? -pi / 2 : pi / 2;
    if (dy == 0) return dx >= 0 ? 0.0f : pi;
    const float a = std::atan(std::fabs(dy / dx));
    if (dx > 0 && dy > 0) return a;
    if (dx > 0) return 2 * pi - a;
    if (dy > 0) return pi - a;
    return pi + a;
}

// Sizes the grid in cells of 100 run units and centres the design in it. An extent of 1000 gives
// (1000 + 150) / 100 = 11 cells, which leaves 100 units over, 50 on a side. The margin so lies
// between 25 and 75 units, and a single point still gets one cell. The points are shifted in
// place, so this must run once, after the last of them was added.
void QltNewImport() {
    const int64_t ex = static_cast<int64_t>(QltBounds[1]) - QltBounds[0];
    const int64_t ey = static_cast<int64_t>(QltBounds[3]) - QltBounds[2];
    if (ex < 0 || ey < 0) RaiseError(ErrInvalidArgument, "the quilting file holds no points");
    const int64_t w = (ex + 150) / 100;
    const int64_t h = (ey + 150) / 100;
    // Tested before the narrowing to 16 bits and before the first change to points, grid or pens.
    if (w < 1 || w > kGridCellsMax || h < 1 || h > kGridCellsMax)
        RaiseError(ErrOverflow, "the quilting design is larger than the grid limits");
    const int64_t dx = (w * 100 - ex) / 2;
    const int64_t dy = (h * 100 - ey) / 2;
    PatFabricX = 254;
    PatFabricY = 254;
    for (int32_t i = 1; i <= EmbRunCount; ++i) {
        PathPoint& p = EmbRuns[static_cast<size_t>(i)];
        p.X = static_cast<int32_t>(p.X - QltBounds[0] + dx);
        p.Y = static_cast<int32_t>(p.Y - QltBounds[2] + dy);
    }
    PatWidth = static_cast<int16_t>(w);
    PatHeight = static_cast<int16_t>(h);
    CellGrid.Redim(PatWidth, PatHeight);
    for (size_t j = 1; j < Pens.size(); ++j) Pens[j] = PalEnt{};
    if (Pens.size() < 2) Pens.resize(2);
    PenCount = 1;
    // The single pen of the quilting line: DMC 310 black, one strand, the
    // DMC maker record's bytes, used by machine stitches.
    PalEnt& pen = Pens[1];
    pen.MakerCode[1] = "DMC";
    pen.MakerName[1] = "DMC";
    pen.MakerAlt[1] = "DMC";
    pen.FlossNo[1] = "310";
    pen.FlossName[1] = "Black";
    pen.Colors[1] = Color(0);
    pen.Symbol = 33;
    pen.SymbolFont = CfgSymbFont;
    pen.MakerByte[1] = 0;
    pen.MakerFlagA = 1;
    pen.MakerFlagB = 1;
    pen.Strands[1] = 1;
    pen.UsedBy = 16;
}

// ---------------------------------------------------------------------------
// PCQuilter .txt

int16_t QltReadPCQuilter() {
    // Reads lines of two numbers in inches as points, mixed with command lines. Unknown lines are
    // passed over, so no signature decides whether the file is of this format.
    return QltReaderRun("PCQuilter", 4, [](const std::string& bytes) {
        const std::vector<std::string> lines = QltLines(bytes);
        int32_t repeat = 0;
        bool rotate = false;
        float ct = 1, st = 0;
        size_t count = 0;
        for (const std::string& raw : lines) {
            ++count;
            const std::string trimmed = TrimBlanks(raw);
            const std::string u = QltUpper(trimmed);
            if (!raw.empty() && raw[0] == '"') {
                const std::string sep = PatNotes.empty() || PatNotes.back() == ' ' ? "" : kQltNl;
                PatNotes += sep + raw.substr(1);
            } else if (QltLike(u, "AW *") || QltLike(u, "AL *") || QltLike(u, "RL *") || QltLike(u, "RR *")) {
            } else if (QltLike(u, "CR *")) {
                repeat = CInt(QltValue(QltFrom(raw, 3)));
            } else if (QltLike(u, "RO *")) {
                // Degrees to radians with the sign turned. The rotation holds for the points after
                // this line: after RO 90 the cosine is 0 and the sine -1, so (1, 0) goes to about
                // X 0 and Y 2540 in run units.
                const double t = QltValue(QltFrom(raw, 3)) * (-kQltPi) / 180.0;
                rotate = t != 0;
                ct = static_cast<float>(std::cos(t));
                st = static_cast<float>(std::sin(t));
            } else if (QltLike(u, "SEGMENT *")) {
            } else if (u == "JUMP POSITION") {
                // A single point before the jump is dropped together with its bounds, which would
                // otherwise still stretch the design to where it lay.
                if (EmbRunCount == 1) {
                    QltRunsClear();
                    QltBoundsReset();
                }
            } else if (trimmed.find(' ') != std::string::npos) {
                const size_t blank = trimmed.find(' ');
                const std::string a = trimmed.substr(0, blank);
                const std::string b = QltLTrim(trimmed.substr(blank + 1));
                if (TextIsNumber(a) && TextIsNumber(b)) {
                    const double av = QltValue(a), bv = QltValue(b);
                    if (!rotate)
                        QltAdd(av * 2540.0 + 0.5, bv * -2540.0 + 0.5, 0);
                    else
                        QltAdd((ct * av - st * bv) * 2540.0 + 0.5, (st * av + ct * bv) * -2540.0 + 0.5, 0);
                }
            }
            if ((count & 1023) == 0) ImportProgress(0);
            // Stops a long file of another kind early: after 21 lines without a point the rest is
            // not looked at.
            if (count >= 21 && EmbRunCount == 0) break;
        }
        const int32_t n = EmbRunCount;
        if (repeat >= 1 && n >= 3) {
            if (static_cast<int64_t>(repeat) * n > kQltPointsMax)
                RaiseError(ErrOverflow, "the circular repeat makes too many points");
            const double step = 2 * kQltPi / repeat;
            // Copy k turns points 2 to n by k steps around the origin of the file, so this has to
            // come before QltNewImport shifts the points. Point 1 is left out of the copies: 8
            // repeats of 10 points give 10 + 7 * 9 = 73.
            for (int32_t k = 1; k <= repeat - 1; ++k) {
                const double c = std::cos(k * step), s = std::sin(k * step);
                for (int32_t j = 2; j <= n; ++j) {
                    const double x = EmbRuns[static_cast<size_t>(j)].X, y = EmbRuns[static_cast<size_t>(j)].Y;
                    QltAdd(c * x - s * y + 0.5, s * x + c * y + 0.5, 0);
                }
            }
        }
        return true;
    }, false);
}

// ---------------------------------------------------------------------------
// HQ Pro-Stitcher .hqf

int16_t QltReadHqf() {
    // A segment line holds x1 y1 x2 y2 in inches. The first line has to be a segment or a note
    // starting with a star, or the file is refused.
    return QltReaderRun("HQ Pro-Stitcher", 1, [](const std::string& bytes) {
        const std::vector<std::string> lines = QltLines(bytes);
        const char* kSegment = "*.### *.### *.### *.###";
        if (lines.empty()) return false;
        const bool comment = !lines[0].empty() && lines[0][0] == '*';
        if (!comment && !QltLike(lines[0], kSegment)) return false;
        size_t count = 0;
        for (const std::string& line : lines) {
            if (QltLike(line, kSegment)) {
                std::string rest = line;
                auto next = [&rest]() {
                    const size_t blank = rest.find(' ');
                    const std::string head = rest.substr(0, blank);
                    rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
                    return QltValue(head);
                };
                const double x1 = next(), y1 = next(), x2 = next();
                const double y2 = QltValue(rest);
                const int32_t before = EmbRunCount;
                const PathPoint last = before >= 1 ? EmbRuns[static_cast<size_t>(before)] : PathPoint{};
                const PathPoint first{CLng(x1 * 2540.0 + 0.5), CLng(y1 * -2540.0 + 0.5), 0};
                // The start is left out where it equals the last point, so segments A-B and B-C
                // give A, B, C. Both are compared in rounded run units, computed as QltAddInches
                // does it, so equal numbers in the file match.
                if (before == 0 || last.X != first.X || last.Y != first.Y) QltAddInches(x1, y1, 0);
                QltAddInches(x2, y2, 0);
            } else if (!line.empty() && line[0] == '*') {
                const std::string t = QltFrom(QltRTrim(line), 1);
                // A full stop at the end of the notes so far starts a new line; otherwise the text
                // is joined on with a blank.
                if (!PatNotes.empty() && PatNotes.back() == '.')
                    PatNotes += kQltNl + t;
                else
                    PatNotes += " " + t;
                PatNotes = QltLTrim(PatNotes);
            }
            if ((++count & 1023) == 0) ImportProgress(0);
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// CompuQuilter .cqp and .cmd

int16_t QltReadCompuQuilter(int16_t variant) {
    // A line such as X1.500 Y2.250 gives a point in inches, of kind 1 while the pen is up. The
    // body accepts whatever it reads, so a file without such lines is turned down by
    // QltNewImport's error for a design without points.
    return QltReaderRun("CompuQuilter", static_cast<int16_t>(variant + 1), [](const std::string& bytes) {
        bool penUp = false, note = false;
        size_t count = 0;
        for (const std::string& line : QltLines(bytes)) {
            if (line == "PU") {
                penUp = true;
            } else if (line == "PD") {
                penUp = false;
            } else if (QltLike(line, "X*.### Y*.###")) {
                const size_t p = line.find(' ');
                const double x = QltValue(line.substr(1, p - 1));
                const double y = QltValue(QltFrom(line, p + 2));
                QltAddInches(x, y, penUp ? 1 : 0);
            } else if (line == "PNOTE") {
                note = true;
            } else if (line == "ENOTE") {
                note = false;
            } else if (note) {
                const std::string t = QltRTrim(line);
                if (!PatNotes.empty() && PatNotes.back() == '.')
                    PatNotes += kQltNl + t;
                else
                    PatNotes += " " + t;
            }
            if ((++count & 1023) == 0) ImportProgress(0);
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// Side Saddle .ssd

int16_t QltReadSsd() {
    // The section lines set state, and the other lines are read by it: 2 adds to the notes, 3
    // gives a point in inches, 0 and 1 skip them. A file whose first line does not start with a
    // colon is refused.
    return QltReaderRun("Side Saddle", 7, [](const std::string& bytes) {
        const std::vector<std::string> lines = QltLines(bytes);
        if (lines.empty() || lines[0].empty() || lines[0][0] != ':') return false;
        int state = 0;
        size_t count = 0;
        for (const std::string& line : lines) {
            if (line == ":NAME") state = 1;
            else if (line == ":COMMENT") state = 2;
            else if (line == ":POINTSEQUENCE") state = 3;
            else if (line == ":END") state = 0;
            else if (state == 2) PatNotes += kQltNl + line;
            else if (state == 3) {
                const size_t blank = line.find(' ');
                const double x = QltValue(line.substr(0, blank));
                const double y = blank == std::string::npos ? 0.0 : QltValue(line.substr(blank + 1));
                QltAddInches(x, y, 0);
            }
            if ((++count & 1023) == 0) ImportProgress(0);
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// G-code .pat

namespace {
// The position of the command letter of a command line ("N", two to four
// digits, then G or M), or 0 when the line is none.
size_t QltGcodeLetter(const std::string& line) {
    // In N010G01X1.000Y2.000 the letter is at 4. Since N takes position 0, a result of 0 is free
    // to mean none.
    if (line.empty() || line[0] != 'N') return 0;
    size_t i = 1;
    while (i < line.size() && i <= 4 && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    const size_t digits = i - 1;
    if (digits < 2 || digits > 4 || i >= line.size()) return 0;
    return line[i] == 'G' || line[i] == 'M' ? i : 0;
}

// The value after the last letter c of part, which is cut before it; false
// when part holds no c.
bool QltCutValue(std::string& part, char c, double& value) {
    const size_t at = part.rfind(c);
    if (at == std::string::npos) return false;
    value = QltValue(part.substr(at + 1));
    part.erase(at);
    return true;
}
} // namespace

int16_t QltReadGcode() {
    return QltReaderRun("G-code", 8, [](const std::string& bytes) {
        const std::vector<std::string> lines = QltLines(bytes);
        if (lines.empty() || QltGcodeLetter(lines[0]) == 0) return false;
        QltSourceVersionText.clear();
        int motion = 0;
        double x = 0, y = 0, px = 0, py = 0;
        size_t count = 0;
        for (const std::string& line : lines) {
            const size_t at = QltGcodeLetter(line);
            if (at != 0) {
                double i = 0, j = 0;
                if (line[at] == 'G') {
                    motion = CInt(QltValue(line.substr(at + 1, 2)));
                    std::string part = QltFrom(line, at + 3);
                    QltCutValue(part, 'J', j);
                    QltCutValue(part, 'I', i);
                    if (!QltCutValue(part, 'Y', y)) RaiseError(ErrInvalidArgument, "a G line without Y");
                    x = QltValue(QltFrom(part, 1));
                } else {
                    motion = 99;
                }
                if (motion == 0 || motion == 1) {
                    QltAddInches(x, y, 0);
                    px = x;
                    py = y;
                } else if (motion == 2 || motion == 3) {
                    const double a1 = QltAngle(static_cast<float>(px - i), static_cast<float>(py - j));
                    const double a2 = QltAngle(static_cast<float>(x - i), static_cast<float>(y - j));
                    const double r = std::hypot(x - i, y - j);
                    const double dir = motion == 3 ? 1 : -1;
                    // Motion 3 turns towards greater angles and 2 towards smaller ones. A full
                    // turn is added where the arc passes angle 0: from 350 to 10 degrees motion 3
                    // gives 20.
                    double sweep = motion == 3 ? a2 - a1 + (a1 > a2 ? 2 * kQltPi : 0) : a1 - a2 + (a2 > a1 ? 2 * kQltPi : 0);
                    const double step = QltArcStepOrFail(r * 25.4);
                    // A radius of 1 inch has a step of 10 degrees, so a sweep of 95 gives
                    // floor(9.5) + 1 = 10 parts of 9.5 degrees. Adding one keeps n from being 0
                    // for an arc shorter than a step.
                    const int32_t n = static_cast<int32_t>(std::floor(sweep * 180.0 / kQltPi / step)) + 1;
                    const double da = sweep / n;
                    double ang = a1;
                    for (int32_t k = 0; k < n; ++k) {
                        QltAddInches(i + r * std::cos(ang), j + r * std::sin(ang), 0);
                        ang += dir * da;
                    }
                    // The end is taken from the file rather than computed, so rounding in the arc
                    // does not carry over into the next move.
                    QltAddInches(x, y, 0);
                    px = x;
                    py = y;
                }
            } else if (line.size() >= 2 && line.front() == '(' && line.back() == ')') {
                if (!PatNotes.empty()) PatNotes += kQltNl;
                PatNotes += line.substr(1, line.size() - 2);
            }
            if ((++count & 1023) == 0) ImportProgress(0);
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// .qli

int16_t QltReadQli() {
    return QltReaderRun("QLI", 6, [](const std::string& bytes) {
        const std::vector<std::string> lines = QltLines(bytes);
        if (lines.empty() || lines[0] != "#CAD2DMC") return false;
        double cx = 0, cy = 0, ox = 0, oy = 0;
        uint8_t kind = 0;
        // cx, cy is the position within the current origin ox, oy. The factor 2.54 makes a file
        // unit a thousandth of an inch, as 1000 of them come to 2540 run units. The lambda reads
        // these values and kind when it is called, so they must be set before.
        auto add = [&] { QltAdd((cx + ox) * 2.54 + 0.5, -2.54 * (cy + oy) + 0.5, kind); };
        for (size_t k = 1; k < lines.size(); ++k) {
            const std::string t = TrimBlanks(lines[k]);
            const std::string u = QltUpper(t);
            if (QltLike(u, "CR *")) {
                const std::string args = QltFrom(t, 2);
                const size_t c1 = args.find(',');
                const size_t c2 = c1 == std::string::npos ? std::string::npos : args.find(',', c1 + 1);
                const double r = QltValue(args.substr(0, c1));
                const double aDeg = c1 == std::string::npos ? 0 : QltValue(args.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1));
                const double bDeg = c2 == std::string::npos ? 0 : QltValue(args.substr(c2 + 1));
                const double a = aDeg * kQltPi / 180.0, b = bDeg * kQltPi / 180.0;
                // The arc gives radius, start angle and sweep; its centre follows from the current
                // point. At (1000, 0) the values 1000, 0, 90 give the centre (0, 0) and the end
                // (0, 1000). It must be computed before the loop, which changes cx and cy.
                const double ccx = cx - r * std::cos(a), ccy = cy - r * std::sin(a);
                const double step = QltArcStepOrFail(std::fabs(r) * 0.0254);
                const double steps = std::floor(std::fabs(bDeg) / step);
                // Tested while still a double, because converting a value beyond the 32-bit range
                // is undefined.
                if (steps > kQltPointsMax) RaiseError(ErrOverflow, "an arc of the file makes too many points");
                int32_t n = static_cast<int32_t>(steps);
                // An arc shorter than one step gets its end point alone. Otherwise 90 degrees in
                // steps of 10 give 9 + 1 = 10 parts of 9 degrees; the loop adds the start of each
                // part, and the end follows after it. A negative sweep makes da negative and so
                // runs the other way.
                if (n >= 1) {
                    n += 1;
                    const double da = b / n;
                    double ang = a;
                    for (int32_t j = 0; j < n; ++j) {
                        cx = ccx + r * std::cos(ang);
                        cy = ccy + r * std::sin(ang);
                        add();
                        ang += da;
                    }
                }
                cx = ccx + r * std::cos(a + b);
                cy = ccy + r * std::sin(a + b);
                add();
            } else if (QltLike(u, "VP *")) {
                const std::string args = QltFrom(t, 2);
                const size_t c = args.find(',');
                cx = QltValue(args.substr(0, c));
                cy = c == std::string::npos ? 0 : QltValue(args.substr(c + 1));
                add();
            } else if (u == "VE") {
                // Moves the origin to the current point, so later coordinates count from there: VP
                // 500,0, VE and VP 100,0 end at x 600. The point added here lies at the position
                // already reached.
                ox += cx;
                oy += cy;
                cx = cy = 0;
                add();
            } else if (u == "NO NEEDLE OFF") {
                kind = 1;
            } else if (u == "NO NEEDLE ON") {
                kind = 0;
            } else if (QltLike(u, "NO INFO*")) {
                PatNotes += kQltNl + QltLTrim(QltFrom(t, 7));
            }
            if ((k & 1023) == 0) ImportProgress(0);
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// Binary .iqp and .mqr

namespace {
float QltF32(EmbByteReader& in) {
    const auto bits = static_cast<uint32_t>(in.I32());
    return std::bit_cast<float>(bits);
}
} // namespace

int16_t QltReadIqp() {
    return QltReaderRun("IQP", 5, [](const std::string& bytes) {
        EmbByteReader in(bytes);
        const std::string sig = bytes.substr(0, std::min<size_t>(8, bytes.size()));
        int version = 0;
        if (sig == "StitchV1") version = 1;
        else if (sig == "StitchV2") version = 2;
        if (version == 0) {
            QltSourceVersionText = "?";
            return false;
        }
        in.Skip(8);
        PatFormatVersion = static_cast<float>(version);
        int64_t n = 0;
        // Version 1 has its point count at a fixed place. Version 2 has blocks of tag, length and
        // data, which are passed over up to tag 7; the number after that tag, divided by 4, is the
        // count.
        if (version == 1) {
            in.Skip(88);
            n = in.I32();
            in.Skip(4);
        } else {
            in.Skip(8);
            for (;;) {
                const int32_t tag = in.I32();
                if (tag == 7) break;
                const int32_t length = in.I32();
                if (length < 0) RaiseError(ErrInvalidArgument, "negative block length");
                in.Skip(length);
            }
            n = in.I32() / 4;
        }
        // A point takes 8 bytes. n is 64 bits wide so that the product cannot overflow and slip
        // under the limit.
        if (n < 0 || n * 8 > static_cast<int64_t>(in.Left())) RaiseError(ErrImportPastEnd, "point count beyond the file");
        for (int64_t k = 0; k < n; ++k) {
            const float x = QltF32(in), y = QltF32(in);
            // Entries with one of these x values are left out; the exact comparison works because
            // a float holds both numbers exactly.
            if (x != 11000.0f && x != 12000.0f) QltAddInches(x, y, 0);
            if ((k & 1023) == 0) ImportProgress(0);
        }
        if (version == 2) {
            in.Skip(4);
            const int32_t length = in.I32();
            std::string text = in.Text(length);
            std::string notes;
            // Line feeds become CR LF, the line end used in the notes elsewhere. The text replaces
            // the notes instead of adding to them.
            for (char c : text) {
                if (c == '\n') notes += kQltNl;
                else notes.push_back(c);
            }
            PatNotes = std::move(notes);
        }
        return true;
    });
}

int16_t QltReadMqr() {
    return QltReaderRun("MQR", 9, [](const std::string& bytes) {
        EmbByteReader in(bytes);
        QltSourceVersionText.clear();
        const float scale = 2540.0f / 4096.0f;
        in.Skip(4);
        if (in.Text(4) != ".PUQ") return false;
        const int32_t extra = in.I32();
        in.Skip(4);
        const int32_t n = in.I32();
        in.Skip(28);
        if (extra < 0) RaiseError(ErrInvalidArgument, "negative block length");
        in.Skip(extra);
        if (n < 0 || static_cast<int64_t>(n) * 8 > static_cast<int64_t>(in.Left()))
            RaiseError(ErrImportPastEnd, "point count beyond the file");
        bool jump = false;
        // Takes the low 24 bits as a signed number: FFFFFF hex is 16777215, and less 16777216
        // gives -1.
        auto low24 = [](int32_t v) {
            int32_t w = v & 0xFFFFFF;
            return w > 8388607 ? w - 16777216 : w;
        };
        for (int32_t k = 0; k < n; ++k) {
            const int32_t a = in.I32(), b = in.I32();
            QltAdd(static_cast<double>(scale) * low24(a) + 0.5, static_cast<double>(scale) * -low24(b) + 0.5, jump ? 1 : 0);
            // Set after the point was added, so a nonzero top byte gives kind 1 to the next point,
            // and the first point has kind 0.
            jump = (static_cast<uint32_t>(a) & 0xFF000000u) != 0;
            if ((k & 1023) == 0) ImportProgress(0);
        }
        return true;
    });
}

// Compares the extension exactly, in lower case and without a dot. An unknown one gives an empty
// function, which must be tested before the call, as calling it throws.
std::function<int16_t()> QltReaderFor(const std::string& extension) {
    if (extension == "hqf") return QltReadHqf;
    if (extension == "cqp") return [] { return QltReadCompuQuilter(1); };
    if (extension == "cmd") return [] { return QltReadCompuQuilter(2); };
    if (extension == "txt") return QltReadPCQuilter;
    if (extension == "iqp") return QltReadIqp;
    if (extension == "qli") return QltReadQli;
    if (extension == "ssd") return QltReadSsd;
    if (extension == "pat") return QltReadGcode;
    if (extension == "mqr") return QltReadMqr;
    return nullptr;
}

} // namespace tme
