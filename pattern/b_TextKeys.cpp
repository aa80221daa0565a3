// Information keys in the texts of placed objects.
#include "pattern/b_TextKeys.h"

#include <cmath>
#include <vector>

#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/c_Object.h"

namespace tme {

namespace {

struct TkeyInfo {
    const char* Key;
    int16_t Item;
};
// Keys are compared with the whole word and in capitals, so "@TIT," or "@tit" stays as written.
constexpr TkeyInfo kTkeyInfo[] = {{"@TIT", 1}, {"@AUT", 2}, {"@CPY", 3}, {"@COM", 4}, {"@WEB", 5},
                                  {"@WRD", 6}, {"@COV", 7}, {"@NOT", 8}, {"@SIZ", 9}, {"@RES", 10}};

// The label texts of "@LW1" .. "@LW8".
constexpr int16_t kTkeyLabels[] = {TextId(0x4801), TextId(0x4802), TextId(0x4803), TextId(0x4804),
                                   TextId(0x4805), TextId(0x4806), TextId(0x4809), TextId(0x4807)};

// Returns the replacement of one word, or the word itself when it is no key. "@PK12.3" asks for
// kind 1 (the place of K in "KNDI", from 1), pen 12 and thread 3.
std::string TkeyWord(const c_Object& obj, const std::string& w) {
    // A thread of a pen: @PK, @PN, @PD or @PI, a pen number, a full stop and
    // one character naming the thread.
    if (w.size() >= 5 && w.compare(0, 2, "@P") == 0 && w[w.size() - 2] == '.') {
        static const std::string kinds = "KNDI";
        const size_t kind = kinds.find(w[2]);
        if (kind != std::string::npos) {
            const double pen = LeadingValue(w.substr(3, w.size() - 5));
            const char t = w.back();
            // Any character other than a digit after the full stop gives thread 0.
            const int16_t thread = t >= '0' && t <= '9' ? static_cast<int16_t>(t - '0') : 0;
            // A pen number beyond 16 bits names no pen.
            const int16_t p = std::isfinite(pen) && std::fabs(pen) < 32767.0
                                  ? static_cast<int16_t>(std::nearbyint(pen))
                                  : int16_t(0);
            return obj.ClassPenInfo(p, static_cast<int16_t>(kind + 1), thread);
        }
    }
    for (const TkeyInfo& k : kTkeyInfo)
        if (w == k.Key) return obj.ClassPtnInfo(k.Item);
    if (w.size() == 4 && w.compare(0, 3, "@LW") == 0) {
        const char c = w[3];
        // '1' takes entry 0 of the table and '8' entry 7; "@LW0" matches nothing and stays.
        if (c >= '1' && c <= '8') return LangText(kTkeyLabels[c - '1']);
        if (c == '9') return LangText(TextId(0x5040));
        if (c == 'A') return LangText(TextId(0x5043));
    }
    return w;
}

} // namespace

std::string TextKeysExpand(int16_t window, const std::string& line) {
    // A line without '@' comes back untouched, with its runs of spaces; other lines are rebuilt
    // with single spaces between the words.
    if (line.find('@') == std::string::npos) return line;
    const auto obj = ObjectOfWindowIfAny(window);
    if (!obj) return line;
    std::vector<std::string> words;
    const int16_t n = SplitList(line, " ", words, true);
    std::string result;
    // The words are read from index 1.
    for (int16_t i = 1; i <= n; ++i) {
        const std::string w = TkeyWord(*obj, words[static_cast<size_t>(i)]);
        // A key that expands to nothing goes together with its space: with an empty author, "by
        // @AUT 2020" becomes "by 2020".
        if (w.empty()) continue;
        if (!result.empty()) result += ' ';
        result += w;
    }
    return result;
}

} // namespace tme
