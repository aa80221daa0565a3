// The charm list of a charm library file.
#include "pattern/b_CharmLibrary.h"

#include <cmath>

#include "core/b_Text.h"
#include "core/c_Files.h"
#include "core/c_Paths.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

constexpr const char* kCharmLibMarker = "$SHAPE$";

// A D line ("D" with one of F, N, C, T, S, G, O and a comma) or an option.
bool CharmLibDescLine(const std::string& line) {
    // The three options must match the whole line, while a D line is judged by its first three
    // characters alone: "DF,1" passes, "DX,1" and "DF" do not.
    if (line == "+ZP" || line == "+MS" || line == "+TX") return true;
    return line.size() >= 3 && line[0] == 'D' && std::string("FNCTSGO").find(line[1]) != std::string::npos &&
           line[2] == ',';
}

// The library's own state of one entry while the header is read.
struct CharmLibState {
    // An entry without an "SH," line takes the first body.
    int64_t Body = 1;      // body number
    // While this is false, the next line of the description replaces EntryDesc instead of being
    // added to it.
    bool Going = false;    // the description has been started
};

} // namespace

void ShapeTextParse(const std::string& path) {
    // 1.
    CharmLibCount = 0;
    // The spare entry 0 is put back before the file is looked at, so an early return still leaves
    // a valid list.
    CharmLib.assign(1, CharmLibEntry{});
    // 2.
    if (!FileExists(path)) return;
    const std::string all = FileReadAll(path);
    const size_t first = all.find(kCharmLibMarker);
    if (first == std::string::npos) return;
    // 3. The bodies, numbered from 1, and the header lines.
    const std::string marker(kCharmLibMarker);
    // Blanks and line breaks around the bodies go.
    const std::string rest = TrimNewlines(all.substr(first + marker.size()), false);
    // The empty string at index 0 lets the body numbers of the file serve as indexes:
    // "$SHAPE$a$SHAPE$b" gives bodies[1] = "a" and bodies[2] = "b".
    std::vector<std::string> bodies{std::string()};
    for (size_t start = 0;;) {
        const size_t p = rest.find(marker, start);
        bodies.push_back(TrimBlanks(rest.substr(start, p == std::string::npos ? std::string::npos : p - start)));
        if (p == std::string::npos) break;
        start = p + marker.size();
    }
    std::vector<std::string> lines;
    const std::string header = all.substr(0, first);
    for (size_t start = 0;;) {
        const size_t p = header.find("\r\n", start);
        lines.push_back(header.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 2;
    }
    CharmLibSite.clear();
    // 4.
    std::string by, as;
    std::vector<CharmLibState> states{CharmLibState{}};
    for (std::string line : lines) {
        const size_t comment = line.find(';');
        if (comment != std::string::npos) line.erase(comment);
        line = TrimBlanks(line);
        if (line.empty()) continue;
        // CharmLibCount indexes both vectors, which grow together under "NA,". Lines before the
        // first "NA," fall to the spare entry 0. The references are taken anew for each line
        // because push_back may move the elements.
        CharmLibEntry& entry = CharmLib[static_cast<size_t>(CharmLibCount)];
        CharmLibState& state = states[static_cast<size_t>(CharmLibCount)];
        // "NA,Bell" gives the key "NA" and the value "Bell". An option such as "+ZP" has no comma
        // in third place, so its key stays empty and CharmLibDescLine decides.
        const std::string key = line.size() >= 3 && line[2] == ',' ? line.substr(0, 2) : std::string();
        const std::string value = line.size() > 3 ? TrimBlanks(line.substr(3)) : std::string();
        if (key == "WS") {
            CharmLibSite = value.rfind("http://", 0) == 0 ? value.substr(7) : value;
            // The site line goes into the bodies themselves, so it reaches only descriptions whose
            // "CO," line comes later. A body that already starts with "WS," keeps its own.
            for (size_t b = 1; b < bodies.size(); ++b)
                if (bodies[b].rfind("WS,", 0) != 0) bodies[b] = "WS," + CharmLibSite + "\r\n" + bodies[b];
        } else if (key == "BY") {
            by = value;
        } else if (key == "AS") {
            as = value;
        } else if (key == "NA") {
            // Tested before the increment, since 32767 is the largest value CharmLibCount can
            // hold.
            if (CharmLibCount >= 32767) RaiseError(ErrOverflow, "too many charms in the library: " + path);
            ++CharmLibCount;
            CharmLib.push_back(CharmLibEntry{});
            CharmLib.back().EntryName = value;
            states.push_back(CharmLibState{});
        } else if (key == "RF") {
            entry.EntryRef = value;
        } else if (key == "SH") {
            const double n = RoundHalfEven(LeadingValue(value));
            // The range is tested before the cast, which is undefined for values that do not fit.
            // Such a number becomes 0, which the "CO," branch refuses.
            state.Body = std::isfinite(n) && std::fabs(n) < 1e9 ? static_cast<int64_t>(n) : 0;
        } else if (CharmLibDescLine(line)) {
            entry.EntryDesc = (state.Going ? entry.EntryDesc : std::string()) + line + "\r\n";
            state.Going = true;
        } else if (key == "CO") {
            // The size counts the placeholder at index 0: with two bodies it is 3, and the numbers
            // 1 and 2 pass.
            if (state.Body < 1 || state.Body >= static_cast<int64_t>(bodies.size()))
                RaiseError(ErrSubscript, "the charm " + entry.EntryName + " names no body of the library: " + path);
            entry.EntryDesc = (state.Going ? entry.EntryDesc : std::string()) + line + "\r\n" +
                              bodies[static_cast<size_t>(state.Body)];
        }
    }
    // 5.
    for (size_t i = 1; i < CharmLib.size(); ++i) {
        // Set after the loop, so the last "BY," and "AS," lines hold for all entries, wherever
        // they stand in the header.
        CharmLib[i].EntryBy = by;
        CharmLib[i].EntryAs = as;
    }
}

} // namespace tme
