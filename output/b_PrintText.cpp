// Print settings and the text services of the printed pages.
#include "output/b_PrintText.h"

#include <cmath>
#include <vector>

#include "core/b_Text.h"
#include "platform/Printer.h"

namespace tme {

namespace {

// A word of a heading ends at one of these (Windows-1252: the guillemets).
bool InitialsSeparatorPrt(char c) {
    static const std::string set = std::string("\" ") + "\xAB\xBB" + ",-(/";
    return set.find(c) != std::string::npos;
}

} // namespace

// Pages 1 to 3 give ",0001,0002,0003,": one leading comma and five characters for each page, the
// layout PrintPageListCount divides by. A first page above last gives just ",", which counts as 0.
std::string PrintPageListOf(int32_t first, int32_t last, int32_t step) {
    std::string s = ",";
    // The loop would not end with a step of 0 or a negative one.
    if (step < 1) step = 1;
    for (int32_t p = first; p <= last; p += step) s += PadNumber(p, 4, '0') + ",";
    return s;
}

// Searching for the bare four digits is enough: each entry is four digits between commas, so a
// match cannot straddle two pages.
bool PrintPageChosen(const std::string& list, int32_t page) {
    if (page < 0 || page > 9999) return false;
    return list.find(PadNumber(page, 4, '0')) != std::string::npos;
}

int32_t PrintPageListCount(const std::string& list) {
    // size() is unsigned, so size() - 1 on an empty list would wrap to a huge count.
    if (list.empty()) return 0;
    return static_cast<int32_t>((list.size() - 1) / 5);
}

float PrintMarginSizeOf(int16_t choice) {
    static const float inches[7] = {0.25f, 0.39f, 0.5f, 0.59f, 0.75f, 0.79f, 1.0f};
    // Choice 1 gives 0.25 * 1440 = 360 twips; 0 or 8 falls back to one inch, 1440 twips.
    if (choice < 1 || choice > 7) choice = 7;
    return inches[choice - 1] * 1440.0f;
}

float PrintMarginSize() { return PrintMarginSizeOf(PrintMrg); }

float PrintScaleFactor(int16_t code) {
    static const float factors[15] = {0.25f, 0.3333f, 0.5f,  0.6666f, 0.75f, 1.0f, 1.25f, 1.5f,
                                      1.75f, 2.0f,    2.25f, 2.5f,    2.75f, 3.0f, 4.0f};
    if (code == 0) return 15.0f;
    if (code < 1 || code > 15) return 1.0f;
    return factors[code - 1];
}

// Greedy wrapping: "line" holds only the current line, for the width test, while "wrapped"
// collects the whole block, for the height test. SplitList's items are read from index 1 to the
// count.
void TextWrapMeasure(PrinterObject& printer, const std::string& text, float boxWidth, float boxHeight) {
    std::vector<std::string> paragraphs;
    const int16_t n = SplitList(text, "\r\n", paragraphs, true);
    std::string wrapped;
    for (int16_t p = 1; p <= n; ++p) {
        const std::string& para = paragraphs[static_cast<size_t>(p)];
        if (!para.empty()) {
            std::vector<std::string> words;
            const int16_t nw = SplitList(para, " ", words, true);
            std::string line;
            for (int16_t k = 1; k <= nw; ++k) {
                const std::string& word = words[static_cast<size_t>(k)];
                const std::string candidate = line + (line.empty() ? "" : " ") + word;
                if (printer.TextWidth(candidate) <= boxWidth) {
                    if (!line.empty()) wrapped += " ";
                    wrapped += word;
                    line = candidate;
                } else {
                    // This leaves only the word loop; the height test after the paragraph then
                    // ends the outer loop too.
                    if (printer.TextHeight(wrapped) >= boxHeight) break;
                    wrapped += "\r\n" + word;
                    line = word;
                }
            }
        }
        wrapped += "\r\n";
        if (printer.TextHeight(wrapped) >= boxHeight) break;
    }
    // The break added after the last paragraph goes, so that it does not count as one more line in
    // the height.
    if (wrapped.size() >= 2 && wrapped.compare(wrapped.size() - 2, 2, "\r\n") == 0) wrapped.resize(wrapped.size() - 2);
    WrappedTextWidth = printer.TextWidth(wrapped);
    WrappedTextHeight = printer.TextHeight(wrapped);
}

void PrintInitialsText(PrinterObject& printer, const std::string& text, Color initialColour, Color otherColour,
                       float initialSize, float otherSize, float otherDrop) {
    const float top = printer.CurrentY();
    const float lower = top + otherDrop;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // In "Red-Blue" the R and the B are initials; the hyphen, being a separator, never is and
        // prints in the other style.
        const bool initial = !InitialsSeparatorPrt(c) && (i == 0 || InitialsSeparatorPrt(text[i - 1]));
        printer.SetFontSize(initial ? initialSize : otherSize);
        printer.SetForeColor(initial ? initialColour : otherColour);
        printer.SetCurrentY(initial ? top : lower);
        printer.Print(std::string(1, c), false);
    }
    // The drop is undone for the caller, but font size and colour stay those of the last
    // character.
    printer.SetCurrentY(top);
}

std::string CopyrightLine(const std::string& text) {
    std::string t = TrimBlanks(text);
    if (t.empty()) return t;
    const std::string sign = "\xA9";
    // The signs are converted before the test for one, so "(c) 2001" does not get a second sign.
    t = StrReplace("(c)", sign, t);
    t = StrReplace("(C)", sign, t);
    if (t.find(sign) == std::string::npos) t = sign + " " + t;
    for (const char* word : {"copyright", "COPYRIGHT", "Copyright"}) t = StrReplace(word, "", t);
    // Taking out the word can leave blanks side by side, so this comes after it; the replacement
    // repeats until nothing changes, as a single pass may leave pairs in a longer run.
    std::string before;
    do {
        before = t;
        t = StrReplace("  ", " ", t);
    } while (t != before);
    return TrimBlanks(t);
}

} // namespace tme
