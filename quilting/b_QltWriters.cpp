// Writers of the longarm machine formats: PCQuilter .txt, HQ Pro-Stitcher
// .hqf, CompuQuilter .cmd/.cqp, the G-code .pat and Side Saddle .ssd. Each
// builds its whole text from the live quilting line and replaces the target
// in one step.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "core/b_Dialogs.h"
#include "core/b_Text.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Shifts.h"
#include "embroidery/b_EmbStitches.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"
#include "quilting/b_Quilting.h"

namespace tme {

namespace {
constexpr const char* kQltEol = "\r\n";

// Ends each line with CR LF whatever the platform, and the split functions below search for the
// same pair.
void QltLine(std::string& out, const std::string& line) {
    out += line;
    out += kQltEol;
}

std::string QltNum(double value, int16_t decimals) { return FormatDecimal(value, decimals, true); }

// Hundredths of a millimetre divided by 2540 give inches, measured from QltOrigin. Y is subtracted
// the other way round because it grows downward in the path and upward in the files. The origin is
// shared state, so a writer must set it before it converts its first point.
double QltX(const PathPoint& p) { return (static_cast<double>(p.X) - QltOrigin[0]) / 2540.0; }
double QltY(const PathPoint& p) { return (static_cast<double>(QltOrigin[1]) - p.Y) / 2540.0; }

// Points count from 1. There is no range check here; the writers rely on QltSaveFile having
// compared EmbRunCount with the vector.
const PathPoint& QltRun(int32_t i) { return EmbRuns[static_cast<size_t>(i)]; }

// The pieces of a text cut at CR LF, empty pieces left out.
std::vector<std::string> QltPieces(const std::string& text) {
    std::vector<std::string> pieces;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(kQltEol, from);
        const std::string piece = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (!piece.empty()) pieces.push_back(piece);
        if (at == std::string::npos) break;
        from = at + 2;
    }
    return pieces;
}

// The line break is added only behind existing notes, so a pattern without notes starts directly
// with the header.
std::string QltNotesThenHeader() {
    std::string text = PatNotes;
    if (!text.empty()) text += kQltEol;
    return text + QltHeaderText;
}

std::string QltTitleOr(const std::string& targetName) {
    return PatTitle.empty() ? FilePart(5, targetName) : PatTitle;
}
} // namespace

// Doubles as the validity test for a format number: QltSaveFile refuses a format whose name is
// empty.
std::string QltFormatName(int16_t format) {
    switch (format) {
    case 1: return "PCQuilter .txt";
    case 2: return "CompuQuilter .cmd";
    case 3: return "CompuQuilter .cqp";
    case 4: return "HQ Pro-Stitcher .hqf";
    case 5: return "ABM AutoPilot .pat";
    case 6: return "Side Saddle .ssd";
    default: return {};
    }
}

// Mode 1 takes the smallest X and the largest Y, the lower left corner once Y is flipped, so no
// coordinate comes out negative. Mode 2 makes the first point 0, 0. In other cases the previous
// origin stays.
void QltSetOrigin(int16_t mode) {
    if (mode == 1) {
        int32_t minX = 1000000, maxY = 0;
        for (int32_t i = 1; i <= EmbRunCount; ++i) {
            minX = std::min(minX, QltRun(i).X);
            maxY = std::max(maxY, QltRun(i).Y);
        }
        QltOrigin = {minX, maxY};
    } else if (mode == 2 && EmbRunCount >= 1) {
        QltOrigin = {QltRun(1).X, QltRun(1).Y};
    }
}

// Wraps a text into comment lines, each CR LF paragraph on its own. The width counts the text
// alone, without marker and padding. Blank paragraphs write nothing, and neither does a text that
// is empty after trimming.
void QltWriteComment(std::string& out, const std::string& text, const std::string& marker, int width, int pad) {
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.empty() || width < 1) return;
    const std::string blanks(static_cast<size_t>(std::max(pad, 0)), ' ');
    size_t from = 0;
    for (;;) {
        const size_t at = trimmed.find(kQltEol, from);
        const std::string paragraph =
            trimmed.substr(from, at == std::string::npos ? std::string::npos : at - from);
        std::vector<std::string> words;
        size_t w = 0;
        for (;;) {
            const size_t blank = paragraph.find(' ', w);
            words.push_back(paragraph.substr(w, blank == std::string::npos ? std::string::npos : blank - w));
            if (blank == std::string::npos) break;
            w = blank + 1;
        }
        std::string line = words[0];
        for (size_t k = 1; k < words.size(); ++k) {
            // A piece longer than the width is cut hard before the next word is considered, since
            // no blank is left to break it at.
            while (line.size() > static_cast<size_t>(width)) {
                QltLine(out, marker + line.substr(0, static_cast<size_t>(width)) + blanks);
                line.erase(0, static_cast<size_t>(width));
            }
            // The 1 stands for the blank between the words. With width 10, "stitch" and "the" make
            // exactly 10 and stay together, while "border" goes to the next line.
            if (line.size() + 1 + words[k].size() > static_cast<size_t>(width)) {
                QltLine(out, marker + line + blanks + " ");
                line = words[k];
            } else {
                line += " " + words[k];
            }
        }
        if (!line.empty()) QltLine(out, marker + line + blanks);
        if (at == std::string::npos) break;
        from = at + 2;
    }
}

std::string QltTextPCQuilter(bool courtesyJump) {
    std::string out;
    for (const std::string* t : {&PatAuthor, &PatCopyright, &PatNotes, &QltHeaderText})
        QltWriteComment(out, *t, "\"", 50, 0);
    QltLine(out, "AW ?");
    QltLine(out, "AL ?");
    QltLine(out, "RR ?");
    QltSetOrigin(courtesyJump ? 1 : 2);
    // The offset of the first point, as the file states it (three decimals).
    const float x0 = static_cast<float>(LeadingValue(FormatDecimal(QltX(QltRun(1)), 3, false)));
    const float y0 = static_cast<float>(LeadingValue(FormatDecimal(QltY(QltRun(1)), 3, false)));
    // Without a courtesy jump the origin is the first point, so both offsets are zero and no jump
    // is written. With one, a first point 1 inch right of and 0.5 inch above the corner gives a
    // jump to -1, -0.5, and the path itself still starts at zero.
    if (x0 != 0.0f || y0 != 0.0f) {
        QltLine(out, QltNum(-static_cast<double>(x0), 3) + " " + QltNum(-static_cast<double>(y0), 3));
        QltLine(out, "jump position");
    }
    for (int32_t i = 1; i <= EmbRunCount; ++i)
        QltLine(out, QltNum(QltX(QltRun(i)) - x0, 3) + " " + QltNum(QltY(QltRun(i)) - y0, 3));
    return out;
}

// Writes one line per segment, start point then end point, so each inner point appears twice and n
// points give n - 1 lines. The courtesy jump only moves the origin to the corner, which leaves the
// first point away from 0, 0.
std::string QltTextHqf(bool courtesyJump) {
    std::string out;
    QltSetOrigin(courtesyJump ? 1 : 2);
    for (int32_t i = 2; i <= EmbRunCount; ++i) {
        const PathPoint& a = QltRun(i - 1);
        const PathPoint& b = QltRun(i);
        QltLine(out, QltNum(QltX(a), 3) + " " + QltNum(QltY(a), 3) + " " + QltNum(QltX(b), 3) + " " +
                         QltNum(QltY(b), 3));
    }
    for (const std::string* t : {&PatAuthor, &PatCopyright, &PatNotes, &QltHeaderText})
        QltWriteComment(out, *t, "*", 63, 2);
    return out;
}

std::string QltTextCompuQuilter(const std::string& targetName) {
    std::string out;
    QltLine(out, QltTitleOr(targetName));
    QltLine(out, "PU");
    // The origin is the lower left corner of the pattern, at 100 units per cell of height, so the
    // position of the path within the pattern is kept. It must be set before the first call of
    // point.
    QltOrigin = {0, static_cast<int32_t>(PatHeight) * 100};
    auto point = [&](int32_t i) { QltLine(out, "X" + QltNum(QltX(QltRun(i)), 3) + " Y" + QltNum(QltY(QltRun(i)), 3)); };
    // The first point stands alone between PU and PD, so the way to it comes before PD and the
    // rest of the path after it.
    point(1);
    QltLine(out, "PD");
    for (int32_t i = 2; i <= EmbRunCount; ++i) point(i);
    QltLine(out, "END");
    QltLine(out, "PNOTE");
    if (!PatAuthor.empty()) QltLine(out, PatAuthor);
    if (!PatCopyright.empty()) QltLine(out, PatCopyright);
    const std::string notes = TrimBlanks(PatNotes);
    if (!notes.empty()) QltLine(out, notes);
    QltLine(out, QltHeaderText);
    QltLine(out, "ENOTE");
    return out;
}

std::string QltTextGcode() {
    std::string out;
    QltSetOrigin(2);
    // The counter lives outside the loop because the closing M02 takes the next number: three
    // points are N10 to N12, and the end is N13.
    int64_t k = 10;
    for (int32_t i = 1; i <= EmbRunCount; ++i, ++k)
        QltLine(out, "N" + std::to_string(k) + "G01X" + QltNum(QltX(QltRun(i)), 4) + "Y" + QltNum(QltY(QltRun(i)), 4));
    QltLine(out, "N" + std::to_string(k) + "M02");
    for (const std::string& piece : QltPieces(QltNotesThenHeader())) QltLine(out, "(" + piece + " )");
    return out;
}

std::string QltTextSsd(const std::string& targetName) {
    std::string out;
    QltLine(out, ":NAME");
    QltLine(out, QltTitleOr(targetName));
    QltLine(out, ":COMMENT");
    for (const std::string& piece : QltPieces(QltNotesThenHeader())) QltLine(out, piece + " ");
    QltLine(out, ":POINTSEQUENCE");
    // The origin is needed only from here on, as the lines before hold no coordinates.
    QltSetOrigin(2);
    for (int32_t i = 1; i <= EmbRunCount; ++i)
        QltLine(out, QltNum(QltX(QltRun(i)), 3) + "  " + QltNum(QltY(QltRun(i)), 3));
    QltLine(out, ":END");
    return out;
}

// Returns the quoted format name on success. On failure the result is empty and QltWriteMessage
// holds the text to show; it is cleared first so that no message of an earlier save remains.
std::string QltSaveFile(int16_t format, bool ask, int16_t floatTextId) {
    QltWriteMessage.clear();
    const std::string target = ExportFileName;
    const std::string file = FilePart(1, target);
    const std::string name = QltFormatName(format);
    if (name.empty()) {
        QltWriteMessage = LangText(0x21F2, file);
        return {};
    }
    // The writers read point 1 without a test of their own, so a path without points has to be
    // turned away here.
    if (EmbRunCount < 1 || static_cast<size_t>(EmbRunCount) >= EmbRuns.size()) {
        QltWriteMessage = LangText(0x21F1, file);
        return {};
    }
    bool courtesy = false;
    std::string ext = FilePart(9, target);
    // The cast to unsigned char is required, as tolower is undefined for negative values, which
    // plain char can hold for letters outside ASCII.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ask && (ext == "txt" || ext == "hqf")) {
        FloatMsgShow(0, {});
        courtesy = AskMe(28, 0) == kAnswerConfirm;
        FloatMsgShow(1, LangText(floatTextId));
    }
    QltHeaderText = std::string("Saved with ") + "Threadmoor editor" + " version " + VersionText(14700, 0);
    // The line break makes the remark a paragraph of its own, which the comment writers put on a
    // separate line. The header must be complete before the writers run, because they read it from
    // the shared variable.
    if (courtesy) QltHeaderText += std::string(kQltEol) + "(contains a courtesy jump)";
    try {
        std::string text;
        switch (format) {
        case 1: text = QltTextPCQuilter(courtesy); break;
        case 2: case 3: text = QltTextCompuQuilter(target); break;
        case 4: text = QltTextHqf(courtesy); break;
        case 5: text = QltTextGcode(); break;
        // Only format 6 arrives here, since unknown numbers have no name and were refused above.
        default: text = QltTextSsd(target); break;
        }
        // The text is complete before the target is touched, so an error while building it leaves
        // an existing file as it was.
        if (ReplaceFileContents(target, text) != 0) {
            QltWriteMessage = LangText(0x21F2, file);
            return {};
        }
    } catch (const RuntimeError&) {
        QltWriteMessage = LangText(0x21F2, file);
        return {};
    } catch (const std::bad_alloc&) {
        QltWriteMessage = LangText(0x21F2, file);
        return {};
    }
    return Quoted(name, true);
}

} // namespace tme
