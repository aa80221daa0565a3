#pragma once
// The codes a charm's text may carry and the code panel of the text input
// dialog, without a window.
//
// Thread codes: "@", two letters, the pen, ".", the thread (1..4 of a blend):
// @PK12.1 the maker code of thread 1 of pen 12, PN the floss number, PD the
// name, PI the maker. Pattern information codes: "@TIT", "@AUT" ... for the
// information items 1..10, "@LW1" .. "@LWA" for their labels. Markup words:
// "/b" bold, "/i" italic, "/u" underline. Codes and markup words are whole
// words of the text.
#include <cstdint>
#include <string>
#include <vector>

namespace tme {

struct PalEnt;

// The two letters of thread code k (0 PK, 1 PN, 2 PD, 3 PI).
std::string CharmThreadLetters(int k);
// The three letters of information code k (0..19).
std::string CharmInfoLetters(int k);
// The text id of the label of information row k (0..19; rows 10..19 take the
// label of row k - 10).
int16_t CharmInfoLabelId(int k);

// The codes of thread choice c (0..6) for a thread of a pen, joined as the
// panel inserts them: "@PK12.1 @PN12.1 @PD12.1 - @PI12.1" for choice 6.
std::string CharmThreadCodes(int choice, int pen, int thread);

// What thread choice c stands for of one thread of a pen.
std::string CharmThreadPreview(int choice, const PalEnt& pen, int thread);

// One entry of the thread list: its text and item data (pen x 8 + thread).
struct CharmThreadEntry {
    std::string Text;
    int32_t Data = 0;
};
// The thread list of pens 1..penCount: one entry per thread with a maker code.
std::vector<CharmThreadEntry> CharmThreadEntries(const std::vector<PalEnt>& pens, int penCount);

// The preview as the panel shows it: line breaks become blanks, blanks at
// both ends go, beyond 30 characters it ends in "...".
std::string CharmCodePreviewShort(const std::string& text);

// A code button pressed on the several-line box: the text, the caret (0-based)
// and the selection length before, and what they are after.
struct CharmCodeEdit {
    std::string Text;
    int32_t SelStart = 0;
    int32_t SelLength = 0;
    bool Changed = false;
};
// Button i: 0 and 1 insert the code t, 2..4 the markup word t (wrapping a
// selection), 5..7 change the case of the selection (t is ignored: the
// selection's trimmed text in upper case, lower case or capitalised words).
CharmCodeEdit CharmCodeApply(int button, const std::string& code, const std::string& text, int32_t selStart,
                             int32_t selLength);

// The markup word of button 2..4.
std::string CharmMarkupWord(int button);

} // namespace tme
