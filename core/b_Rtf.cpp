/*
 * Reads RTF into an RtfDocument, writes one back, converts it to and from plain text and lays it
 * out in a QTextDocument. Reader walks the bytes once with a stack of group states; the
 * destination on top decides whether a byte is text, font name, colour, picture digit or field
 * instruction. Text gathers in runs until a paragraph ends, while fonts, colours and pictures are
 * collected in members and stored when their entry or group ends. Runs refer to fonts by id and to
 * colours and pictures by index, so the order of those two lists must be kept.
 */
#include "core/b_Rtf.h"
#include "core/b_PictureLimit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <limits>

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextOption>
#include <QUrl>

#include "core/b_ProgramState.h"
#include "platform/Ansi.h"

namespace tme {

namespace {

// Stands for \line inside a run's text: the writer turns it back into \line, and the plain text
// into a line feed.
constexpr char32_t kLineBreak = 0x2028;

// What a group's text goes into.
enum class Dest : int8_t {
    Text,        // the document
    Skip,        // an ignored destination
    FontTable,   // \fonttbl (entries without groups of their own)
    FontEntry,   // one {\fN ...;} of the font table
    ColorTable,  // \colortbl
    Picture,     // \pict
    FieldInst,   // \fldinst
    Field,       // \field (between its two parts)
};

// The state that an opening brace copies and a closing brace drops, so a format set inside a group
// ends with it.
struct GroupState {
    Dest dest = Dest::Text;
    RtfCharFormat chr;
    RtfParaFormat para;
    int16_t uc = 1;
    std::string link;       // inside \fldrslt of a hyperlink
    // Set only on the group that holds \field and cleared in copies, so the instruction text is
    // emptied when that group closes and not at its inner ones.
    bool isFieldGroup = false;
};

// Destinations whose content we skip whole (besides every unknown {\* ...}).
bool IsSkippedDestination(const std::string& word) {
    // Asked only for the first control word of a group. "nonshppict" is listed while "shppict" is
    // read, so a picture stored in both forms appears once.
    static const char* const kSkip[] = {
        "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "footnote", "annotation", "object", "nonshppict", "listtable",
        "listoverridetable", "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata",
        "colorschememapping", "latentstyles", "datastore", "mmathPr", "pgdsctbl", "filetbl",
        "txe", "bkmkstart", "bkmkend", "author", "operator", "title", "subject", "keywords",
        "comment", "doccomm", "company", "creatim", "revtim", "printim", "buptim", "userprops",
        "template", "pntext", "pntxta", "pntxtb", "listtext", "fldtype", "formfield", "atnid",
        "atnauthor", "protusertbl", "wgrffmtfilter", "passwordhash", "docvar", "ftnsep",
        "ftnsepc", "aftnsep", "aftnsepc", "panose", "falt", "fname", "blipuid", "picprop",
        "sp", "sn", "sv", "shpinst", "shptxt", "dptxbxtext", "do", "xe", "tc", "ud"};
    for (const char* s : kSkip)
        if (word == s) return true;
    return false;
}

// Destinations we understand inside {\* ...}.
bool IsKnownStarDestination(const std::string& word) {
    return word == "fldinst" || word == "shppict";
}

// 0 means the word names no character, and Word goes on to the formats. A table cell's end becomes
// a tab, so a row reads as one tabbed line.
char32_t NamedCharacter(const std::string& word) {
    if (word == "emdash") return 0x2014;
    if (word == "endash") return 0x2013;
    if (word == "bullet") return 0x2022;
    if (word == "lquote") return 0x2018;
    if (word == "rquote") return 0x2019;
    if (word == "ldblquote") return 0x201C;
    if (word == "rdblquote") return 0x201D;
    if (word == "emspace") return 0x2003;
    if (word == "enspace") return 0x2002;
    if (word == "qmspace") return 0x2005;
    if (word == "tab" || word == "cell") return U'\t';
    if (word == "line") return kLineBreak;
    return 0;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Keeps the nearest end of the 16-bit range instead of wrapping: 40000 gives 32767.
int16_t Clamp16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

// Parses one text in one pass. It keeps a reference to the text, which must outlive it, and Run
// moves the result out, so an object serves for a single run.
class Reader {
public:
    explicit Reader(const std::string& text) : s_(text) {}

    RtfDocument Run() {
        // The bottom state belongs to no brace and is never popped, so Top always has an entry,
        // even with unmatched closing braces.
        stack_.push_back(GroupState{});
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '{') {
                ++pos_;
                OpenGroup();
            } else if (c == '}') {
                ++pos_;
                CloseGroup();
            } else if (c == '\\') {
                ++pos_;
                ControlWord();
            } else {
                ++pos_;
                if (c == '\r' || c == '\n' || c == '\0') continue;
                Byte(static_cast<unsigned char>(c), false);
            }
        }
        while (stack_.size() > 1) CloseGroup();
        // Keeps a last paragraph that lacks its \par, while a text that ends in \par gets no empty
        // one after it.
        FinishParagraph(false);
        return std::move(doc_);
    }

private:
    GroupState& Top() { return stack_.back(); }

    void OpenGroup() {
        skip_ = 0;
        // Past the depth limit a group is only counted. Its content is read in the innermost kept
        // group, and CloseGroup takes as many closing braces off the count before it pops again.
        if (stack_.size() >= static_cast<size_t>(kRtfMaxDepth)) {
            ++flattened_;
            return;
        }
        GroupState g = Top();
        g.isFieldGroup = false;
        // A new group starts a new destination only by its first control word.
        if (g.dest == Dest::FontTable) g.dest = Dest::FontEntry;
        if (g.dest == Dest::Field) g.dest = Dest::Text;  // a part of the field: decided below
        stack_.push_back(g);
        groupStart_ = true;
    }

    void CloseGroup() {
        skip_ = 0;
        groupStart_ = false;
        if (flattened_ > 0) {
            --flattened_;
            return;
        }
        if (stack_.size() <= 1) return;  // an unmatched "}": forgiven
        const GroupState g = Top();
        stack_.pop_back();
        // Completes a font whose closing semicolon is missing, be it in a group of its own or
        // listed directly in the table.
        if (g.dest == Dest::FontEntry || (g.dest == Dest::FontTable && stack_.back().dest != Dest::FontTable))
            FinishFont();
        // Groups inside \pict inherit its destination, so the picture is complete only when the
        // outermost of them closes.
        if (g.dest == Dest::Picture && Top().dest != Dest::Picture) FinishPicture();
        if (g.isFieldGroup) fieldInst_.clear();
    }

    // A control word or symbol after its backslash.
    void ControlWord() {
        if (pos_ >= s_.size()) return;
        const char c = s_[pos_];
        const bool atGroupStart = groupStart_;
        groupStart_ = false;
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            Symbol(c, atGroupStart);
            return;
        }
        // Reads the letters, an optional signed number and one blank, which is a delimiter and not
        // text: "\fs24 x" gives fs and 24 and leaves x. Letters past the 32nd are read but
        // dropped.
        std::string word;
        while (pos_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[pos_])) && word.size() < 32)
            word.push_back(s_[pos_++]);
        while (pos_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        bool hasNumber = false;
        bool negative = false;
        int64_t number = 0;
        // A minus sign counts only with a digit behind it; otherwise it stays for the text.
        if (pos_ < s_.size() && s_[pos_] == '-' && pos_ + 1 < s_.size() &&
            std::isdigit(static_cast<unsigned char>(s_[pos_ + 1]))) {
            negative = true;
            ++pos_;
        }
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
            hasNumber = true;
            // Digits beyond this bound are consumed without being added, so the 64-bit number
            // cannot overflow before it is clamped to 32 bits.
            if (number < 100000000000LL) number = number * 10 + (s_[pos_] - '0');
            ++pos_;
        }
        if (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
        if (negative) number = -number;
        number = std::clamp<int64_t>(number, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max());
        Word(word, hasNumber, static_cast<int32_t>(number), atGroupStart);
    }

    void Symbol(char c, bool atGroupStart) {
        switch (c) {
        case '\\': case '{': case '}':
            Byte(static_cast<unsigned char>(c), false);
            return;
        case '\'': {
            // \'e9 gives 14 * 16 + 9 = 233. Without two hex digits only the apostrophe is
            // consumed, and what follows is read as usual.
            if (pos_ + 1 < s_.size() && HexValue(s_[pos_]) >= 0 && HexValue(s_[pos_ + 1]) >= 0) {
                const int v = HexValue(s_[pos_]) * 16 + HexValue(s_[pos_ + 1]);
                pos_ += 2;
                Byte(static_cast<unsigned char>(v), true);
            }
            return;
        }
        case '*':
            // Remembered for the next control word, which decides whether the group is skipped.
            if (atGroupStart) starPending_ = true;
            groupStart_ = atGroupStart;  // the destination word still follows
            return;
        case '~': Char(0x00A0); return;
        case '_': Char(0x2011); return;
        case '-': Char(0x00AD); return;
        case '\r': case '\n': Paragraph(); return;
        case '\t': Char(U'\t'); return;
        default: return;  // \| \: and the like: nothing to show
        }
    }

    void Word(const std::string& w, bool hasNumber, int32_t n, bool atGroupStart) {
        // The star applies to this word alone and is used up even if the word has no need of it.
        const bool star = starPending_;
        starPending_ = false;
        GroupState& g = Top();
        if (g.dest == Dest::Skip) {
            // Raw binary may hold braces, so it must be stepped over even in a skipped group, or
            // the groups would lose their balance.
            if (w == "bin" && hasNumber && n > 0) SkipBytes(n);
            return;
        }
        if (atGroupStart) {
            if (star && !IsKnownStarDestination(w)) {
                g.dest = Dest::Skip;
                return;
            }
            if (IsSkippedDestination(w)) {
                g.dest = Dest::Skip;
                return;
            }
        }
        // Destinations.
        if (w == "fonttbl") { g.dest = Dest::FontTable; return; }
        if (w == "colortbl") { g.dest = Dest::ColorTable; colorPending_ = {}; colorHas_ = false; return; }
        if (w == "pict") {
            // Everything gathered for a former picture is reset, a half-read hex pair included.
            g.dest = Dest::Picture;
            pict_ = RtfPicture{};
            pictBytes_.clear();
            pictNibble_ = -1;
            return;
        }
        if (w == "field") { g.dest = Dest::Field; g.isFieldGroup = true; fieldInst_.clear(); return; }
        if (w == "fldinst") { g.dest = Dest::FieldInst; return; }
        if (w == "fldrslt") {
            g.dest = Dest::Text;
            // The target comes from the \fldinst group read before this one, so the instruction
            // must precede its result. Groups inside inherit the link.
            g.link = HyperlinkTarget(fieldInst_);
            return;
        }
        if (w == "shppict") return;  // its \pict follows
        if (w == "bin") {
            if (hasNumber && n > 0) {
                if (g.dest == Dest::Picture) {
                    // The count is cut to the bytes that are left, so one that is too large takes
                    // the rest of the text.
                    const size_t take = std::min<size_t>(static_cast<size_t>(n), s_.size() - pos_);
                    pictBytes_.append(s_, pos_, take);
                    pos_ += take;
                } else {
                    SkipBytes(n);
                }
            }
            return;
        }

        // Words inside these destinations go to their own handlers and must not reach the document
        // formats below: \f in the font table opens an entry, but in the text it selects a font.
        switch (g.dest) {
        case Dest::FontTable:
        case Dest::FontEntry: FontWord(w, hasNumber, n); return;
        case Dest::ColorTable:
            if (w == "red") { colorPending_[0] = static_cast<uint8_t>(std::clamp(n, 0, 255)); colorHas_ = true; }
            if (w == "green") { colorPending_[1] = static_cast<uint8_t>(std::clamp(n, 0, 255)); colorHas_ = true; }
            if (w == "blue") { colorPending_[2] = static_cast<uint8_t>(std::clamp(n, 0, 255)); colorHas_ = true; }
            return;
        case Dest::Picture: PictureWord(w, hasNumber, n); return;
        case Dest::FieldInst:
            if (w == "u" && hasNumber) fieldInst_.push_back('?');
            return;
        default: break;
        }

        // Document state.
        if (w == "rtf" || w == "ansi") return;
        // The default font is applied to the current group too, since text may come before a
        // \plain or \f.
        if (w == "deff") { doc_.DefaultFont = Clamp16(n); Top().chr.Font = doc_.DefaultFont; return; }
        if (w == "uc") { g.uc = static_cast<int16_t>(std::clamp(hasNumber ? n : 1, 0, 10)); return; }
        if (w == "u" && hasNumber) {
            UnicodeChar(n);
            skip_ = g.uc;
            return;
        }
        // From here on a control word ends the fallback, even when some of its characters were
        // still due.
        skip_ = 0;
        if (w == "par" || w == "page" || w == "sect" || w == "row") { Paragraph(); return; }
        if (const char32_t ch = NamedCharacter(w)) { Char(ch); return; }
        // A switch word without a number, or with one other than 0, turns on: \b and \b1 set bold,
        // \b0 clears it.
        const bool on = !hasNumber || n != 0;
        RtfCharFormat& f = g.chr;
        if (w == "plain") { f = RtfCharFormat{}; f.Font = doc_.DefaultFont; return; }
        if (w == "b") { f.Bold = on; return; }
        if (w == "i") { f.Italic = on; return; }
        if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth") { f.Underline = on; return; }
        if (w == "ulnone") { f.Underline = false; return; }
        if (w == "strike") { f.Strike = on; return; }
        if (w == "f" && hasNumber) { f.Font = Clamp16(n); return; }
        // A size of 0 or less could not be shown, so the default takes its place.
        if (w == "fs" && hasNumber) { f.HalfPoints = n > 0 ? Clamp16(n) : kRtfDefaultHalfPoints; return; }
        if (w == "cf" && hasNumber) { f.ColorIndex = Clamp16(std::max(n, 0)); return; }
        if ((w == "cb" || w == "highlight") && hasNumber) { f.BackIndex = Clamp16(std::max(n, 0)); return; }
        if (w == "super") { f.Vertical = on ? RtfVertical::Super : RtfVertical::Normal; return; }
        if (w == "sub") { f.Vertical = on ? RtfVertical::Sub : RtfVertical::Normal; return; }
        if (w == "nosupersub") { f.Vertical = RtfVertical::Normal; return; }
        RtfParaFormat& p = g.para;
        if (w == "pard") { p = RtfParaFormat{}; return; }
        if (w == "ql") { p.Align = RtfAlign::Left; return; }
        if (w == "qc") { p.Align = RtfAlign::Center; return; }
        if (w == "qr") { p.Align = RtfAlign::Right; return; }
        if (w == "qj") { p.Align = RtfAlign::Justify; return; }
        if (w == "li" && hasNumber) { p.LeftIndent = n; return; }
        if (w == "ri" && hasNumber) { p.RightIndent = n; return; }
        if (w == "fi" && hasNumber) { p.FirstIndent = n; return; }
        if (w == "sb" && hasNumber) { p.SpaceBefore = n; return; }
        if (w == "sa" && hasNumber) { p.SpaceAfter = n; return; }
        // Anything else changes nothing we show.
    }

    void FontWord(const std::string& w, bool hasNumber, int32_t n) {
        if (w == "f" && hasNumber) {
            // A new \f ends an entry that was not closed by a semicolon.
            if (fontOpen_) FinishFont();
            font_ = RtfFont{};
            font_.Id = Clamp16(n);
            fontOpen_ = true;
            return;
        }
        if (!fontOpen_) return;
        if (w == "fnil") font_.Family = RtfFamily::Nil;
        else if (w == "froman") font_.Family = RtfFamily::Roman;
        else if (w == "fswiss") font_.Family = RtfFamily::Swiss;
        else if (w == "fmodern") font_.Family = RtfFamily::Modern;
        else if (w == "fscript") font_.Family = RtfFamily::Script;
        else if (w == "fdecor") font_.Family = RtfFamily::Decor;
        else if (w == "ftech") font_.Family = RtfFamily::Tech;
        else if (w == "fcharset" && hasNumber) font_.Charset = Clamp16(n);
    }

    void FinishFont() {
        // May be called twice for one entry, by the semicolon and by the closing brace; fontOpen_
        // lets only the first call store it.
        if (!fontOpen_) return;
        fontOpen_ = false;
        std::string name = font_.Name;
        while (!name.empty() && (name.back() == ' ' || name.back() == ';')) name.pop_back();
        size_t first = name.find_first_not_of(' ');
        font_.Name = first == std::string::npos ? std::string() : name.substr(first);
        // A repeated id overwrites the earlier entry in its place, so an id stays unique in the
        // list.
        for (auto& f : doc_.Fonts)
            if (f.Id == font_.Id) {
                f = font_;
                return;
            }
        doc_.Fonts.push_back(font_);
    }

    void PictureWord(const std::string& w, bool hasNumber, int32_t n) {
        if (w == "pngblip") pict_.Kind = "png";
        else if (w == "jpegblip") pict_.Kind = "jpeg";
        else if (w == "wmetafile" || w == "emfblip" || w == "dibitmap" || w == "wbitmap" || w == "macpict" ||
                 w == "pmmetafile")
            pict_.Kind = "other";
        else if (!hasNumber) return;
        else if (w == "picw") pict_.Width = n;
        else if (w == "pich") pict_.Height = n;
        else if (w == "picwgoal") pict_.GoalWidth = n;
        else if (w == "pichgoal") pict_.GoalHeight = n;
        else if (w == "picscalex") pict_.ScaleX = n;
        else if (w == "picscaley") pict_.ScaleY = n;
    }

    void FinishPicture() {
        // Only PNG and JPEG data become pictures; a group of another kind, or without data, leaves
        // no run behind.
        if ((pict_.Kind != "png" && pict_.Kind != "jpeg") || pictBytes_.empty()) return;
        pict_.Data = pictBytes_;
        pictBytes_.clear();
        doc_.Pictures.push_back(pict_);
        RtfRun run;
        // The picture's own group is already popped, so Top is the group around it and gives the
        // run its format and link.
        run.Format = Top().chr;
        run.Link = Top().link;
        run.Picture = static_cast<int32_t>(doc_.Pictures.size() - 1);
        para_.Runs.push_back(run);
        paraFormat_ = Top().para;
        paraHas_ = true;
    }

    // A character byte of the text (or of \'hh).
    void Byte(unsigned char b, bool escaped) {
        GroupState& g = Top();
        switch (g.dest) {
        case Dest::Skip:
        case Dest::Field: return;
        case Dest::FontTable:
        case Dest::FontEntry:
            if (fontOpen_) {
                // Only a bare semicolon ends the entry; one written as \'3b goes into the name.
                if (b == ';' && !escaped) FinishFont();
                else font_.Name.push_back(static_cast<char>(b));
            }
            return;
        case Dest::ColorTable:
            if (b == ';') {
                // An entry without components stands for the automatic colour and still takes its
                // place: ";\red255;" gives an empty entry 0 and a red entry 1, which \cf1 then
                // finds.
                doc_.Colors.push_back(colorHas_ ? std::optional<Color>(RGB(colorPending_[0], colorPending_[1],
                                                                           colorPending_[2]))
                                                : std::nullopt);
                colorPending_ = {};
                colorHas_ = false;
            }
            return;
        case Dest::Picture:
            if (const int h = HexValue(static_cast<char>(b)); h >= 0 && !escaped) {
                // Two hex digits make a byte: 4 waits in pictNibble_, then f completes it as 4 *
                // 16 + 15 = 79. Other characters between them are passed over.
                if (pictNibble_ < 0) {
                    pictNibble_ = h;
                } else {
                    pictBytes_.push_back(static_cast<char>(pictNibble_ * 16 + h));
                    pictNibble_ = -1;
                }
            }
            return;
        case Dest::FieldInst:
            fieldInst_.push_back(static_cast<char>(b));
            return;
        case Dest::Text: break;
        }
        if (skip_ > 0) {
            --skip_;
            return;
        }
        if (b == '\t' && !escaped) {
            Char(U'\t');
            return;
        }
        if (b < 0x20) return;
        Char(AnsiToUnicode(b));
    }

    void UnicodeChar(int32_t n) {
        if (Top().dest == Dest::FieldInst) return;
        // The number is a signed 16-bit unit, so -10179 means 55357, which is D83D in hex.
        char32_t u = static_cast<char32_t>(n < 0 ? n + 65536 : n) & 0xFFFF;
        if (u >= 0xD800 && u <= 0xDBFF) {
            highSurrogate_ = u;
            return;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) {
            if (highSurrogate_ == 0) {
                Char(0xFFFD);
                return;
            }
            // In hex, D83D and DE00 give 10000 + F400 + 200 = 1F600.
            u = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (u - 0xDC00);
            highSurrogate_ = 0;
        }
        Char(u);
    }

    void Char(char32_t c) {
        if (Top().dest != Dest::Text) return;
        // A high half still waiting here has lost its partner; it shows as the replacement
        // character before c.
        if (highSurrogate_ != 0) {
            highSurrogate_ = 0;
            AppendChar(0xFFFD);
        }
        AppendChar(c);
    }

    void AppendChar(char32_t c) {
        const GroupState& g = Top();
        // A run holds text of one format and one link, so a change in either, or a picture before
        // it, opens a new run.
        if (para_.Runs.empty() || para_.Runs.back().Picture >= 0 || !(para_.Runs.back().Format == g.chr) ||
            para_.Runs.back().Link != g.link) {
            RtfRun run;
            run.Format = g.chr;
            run.Link = g.link;
            para_.Runs.push_back(run);
        }
        para_.Runs.back().Text.push_back(c);
        // Noted with each character, so a last paragraph without \par has its format even after
        // the group has closed.
        paraFormat_ = g.para;
        paraHas_ = true;
    }

    void Paragraph() {
        if (Top().dest != Dest::Text) return;
        // The format in force at the paragraph's end counts, not the one at its start.
        paraFormat_ = Top().para;
        FinishParagraph(true);
    }

    void FinishParagraph(bool always) {
        if (!always && !paraHas_) return;
        para_.Format = paraFormat_;
        doc_.Paragraphs.push_back(std::move(para_));
        para_ = RtfParagraph{};
        paraHas_ = false;
    }

    void SkipBytes(int32_t n) { pos_ += std::min<size_t>(static_cast<size_t>(n), s_.size() - pos_); }

    static std::string HyperlinkTarget(const std::string& inst) {
        // Takes the first non-empty item that is not a switch: HYPERLINK \o "tip" "page.htm" gives
        // page.htm. Other instructions give an empty text, which means no link.
        size_t i = inst.find_first_not_of(" \t\r\n");
        if (i == std::string::npos || inst.compare(i, 9, "HYPERLINK") != 0) return {};
        i += 9;
        std::string target;
        while (i < inst.size()) {
            i = inst.find_first_not_of(" \t\r\n", i);
            if (i == std::string::npos) break;
            if (inst[i] == '\\') {  // a switch such as \l or \o "tip": its argument goes too
                const bool argument = i + 1 < inst.size() && (inst[i + 1] == 'o' || inst[i + 1] == 't');
                i += 2;
                if (argument) {
                    i = inst.find_first_not_of(" ", i);
                    if (i != std::string::npos && inst[i] == '"') {
                        const size_t end = inst.find('"', i + 1);
                        i = end == std::string::npos ? inst.size() : end + 1;
                    }
                }
                continue;
            }
            if (inst[i] == '"') {
                const size_t end = inst.find('"', i + 1);
                // Without a closing quote the rest of the instruction is the target.
                target = inst.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
                i = end == std::string::npos ? inst.size() : end + 1;
            } else {
                const size_t end = inst.find_first_of(" \t\r\n", i);
                target = inst.substr(i, end == std::string::npos ? std::string::npos : end - i);
                i = end == std::string::npos ? inst.size() : end;
            }
            if (!target.empty()) break;
        }
        return target;
    }

    const std::string& s_;
    size_t pos_ = 0;
    std::vector<GroupState> stack_;
    int flattened_ = 0;
    bool groupStart_ = false;
    bool starPending_ = false;
    int skip_ = 0;
    // 0 when no high half is waiting.
    char32_t highSurrogate_ = 0;

    RtfDocument doc_;
    RtfParagraph para_;
    RtfParaFormat paraFormat_;
    bool paraHas_ = false;

    RtfFont font_;
    bool fontOpen_ = false;
    std::array<uint8_t, 3> colorPending_{};
    bool colorHas_ = false;
    RtfPicture pict_;
    std::string pictBytes_;
    int pictNibble_ = -1;
    // Kept in the reader and not in the group state, because \fldinst and \fldrslt are sibling
    // groups and the one must hand its text to the other.
    std::string fieldInst_;
};

} // namespace

bool RtfIsRtf(const std::string& bytes) {
    // Blanks and line breaks may come before the opening; nothing after it is checked.
    const size_t i = bytes.find_first_not_of(" \t\r\n");
    return i != std::string::npos && bytes.compare(i, 5, "{\\rtf") == 0;
}

RtfDocument RtfRead(const std::string& rtf) { return Reader(rtf).Run(); }

// ---------------------------------------------------------------------------
// Writer

namespace {

const char* FamilyWord(RtfFamily f) {
    switch (f) {
    case RtfFamily::Roman: return "\\froman";
    case RtfFamily::Swiss: return "\\fswiss";
    case RtfFamily::Modern: return "\\fmodern";
    case RtfFamily::Script: return "\\fscript";
    case RtfFamily::Decor: return "\\fdecor";
    case RtfFamily::Tech: return "\\ftech";
    case RtfFamily::Nil: break;
    }
    return "\\fnil";
}

void PutByte(std::string& out, unsigned char b) {
    static const char* hex = "0123456789abcdef";
    // Escapes what would otherwise be read as syntax or dropped: "{" gets a backslash, and the
    // byte 233 becomes \'e9.
    if (b == '\\' || b == '{' || b == '}') {
        out.push_back('\\');
        out.push_back(static_cast<char>(b));
    } else if (b < 0x20 || b >= 0x80) {
        out += "\\'";
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    } else {
        out.push_back(static_cast<char>(b));
    }
}

// A Windows-1252 text (font names, link targets).
void PutAnsi(std::string& out, const std::string& text) {
    for (unsigned char b : text) PutByte(out, b);
}

void PutUnicode(std::string& out, const std::u32string& text) {
    for (char32_t c : text) {
        if (c == U'\t') {
            out += "\\tab ";
        } else if (c == kLineBreak) {
            out += "\\line ";
        } else if (c == 0x00A0) {
            out += "\\~";
        } else if (c == 0x2011) {
            out += "\\_";
        } else if (c == 0x00AD) {
            out += "\\-";
        } else if (c < 0x80) {
            if (c >= 0x20) PutByte(out, static_cast<unsigned char>(c));
        } else if (const int b = UnicodeToAnsi(c); b >= 0x80 && c != 0xFFFD) {
            PutByte(out, static_cast<unsigned char>(b));
        } else if (c < 0x10000) {
            out += "\\u" + std::to_string(static_cast<int16_t>(static_cast<uint16_t>(c))) + "?";
        } else {
            const char32_t v = c - 0x10000;
            const auto hi = static_cast<uint16_t>(0xD800 + (v >> 10));
            const auto lo = static_cast<uint16_t>(0xDC00 + (v & 0x3FF));
            out += "\\u" + std::to_string(static_cast<int16_t>(hi)) + "?";
            out += "\\u" + std::to_string(static_cast<int16_t>(lo)) + "?";
        }
    }
}

void PutNumber(std::string& out, const char* word, int32_t n) {
    out += word;
    out += std::to_string(n);
}

void PutCharFormat(std::string& out, const RtfCharFormat& f) {
    // \plain clears what went before, so an attribute that is off needs no word. The blank at the
    // end closes the last control word, which would otherwise swallow a first letter or digit of
    // the text.
    out += "\\plain";
    PutNumber(out, "\\f", f.Font);
    PutNumber(out, "\\fs", f.HalfPoints);
    if (f.Bold) out += "\\b";
    if (f.Italic) out += "\\i";
    if (f.Underline) out += "\\ul";
    if (f.Strike) out += "\\strike";
    if (f.Vertical == RtfVertical::Super) out += "\\super";
    if (f.Vertical == RtfVertical::Sub) out += "\\sub";
    if (f.ColorIndex != 0) PutNumber(out, "\\cf", f.ColorIndex);
    if (f.BackIndex != 0) PutNumber(out, "\\highlight", f.BackIndex);
    out.push_back(' ');
}

void PutPicture(std::string& out, const RtfPicture& p) {
    static const char* hex = "0123456789abcdef";
    out += "{\\pict";
    out += p.Kind == "jpeg" ? "\\jpegblip" : "\\pngblip";
    PutNumber(out, "\\picw", p.Width);
    PutNumber(out, "\\pich", p.Height);
    if (p.GoalWidth != 0) PutNumber(out, "\\picwgoal", p.GoalWidth);
    if (p.GoalHeight != 0) PutNumber(out, "\\pichgoal", p.GoalHeight);
    if (p.ScaleX != 100) PutNumber(out, "\\picscalex", p.ScaleX);
    if (p.ScaleY != 100) PutNumber(out, "\\picscaley", p.ScaleY);
    out += "\r\n";
    for (size_t i = 0; i < p.Data.size(); ++i) {
        const auto b = static_cast<unsigned char>(p.Data[i]);
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
        // A line holds 64 bytes, or 128 digits; the reader passes over the line breaks.
        if (i % 64 == 63) out += "\r\n";
    }
    out += "}";
}

} // namespace

std::string RtfWrite(const RtfDocument& doc) {
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff" + std::to_string(doc.DefaultFont) + "\\uc1\r\n";
    out += "{\\fonttbl";
    for (const RtfFont& f : doc.Fonts) {
        out += "{";
        PutNumber(out, "\\f", f.Id);
        out += FamilyWord(f.Family);
        PutNumber(out, "\\fcharset", f.Charset);
        out.push_back(' ');
        PutAnsi(out, f.Name);
        out += ";}";
    }
    out += "}\r\n";
    if (!doc.Colors.empty()) {
        out += "{\\colortbl";
        for (const auto& c : doc.Colors) {
            // An automatic colour is written as a lone semicolon, which keeps the indexes of the
            // entries after it.
            if (c) {
                PutNumber(out, "\\red", c->Red());
                PutNumber(out, "\\green", c->Green());
                PutNumber(out, "\\blue", c->Blue());
            }
            out.push_back(';');
        }
        out += "}\r\n";
    }
    for (const RtfParagraph& p : doc.Paragraphs) {
        // \pard undoes the format of the paragraph before, so left alignment and zero indents need
        // no word.
        out += "\\pard";
        switch (p.Format.Align) {
        case RtfAlign::Center: out += "\\qc"; break;
        case RtfAlign::Right: out += "\\qr"; break;
        case RtfAlign::Justify: out += "\\qj"; break;
        case RtfAlign::Left: break;
        }
        if (p.Format.LeftIndent != 0) PutNumber(out, "\\li", p.Format.LeftIndent);
        if (p.Format.RightIndent != 0) PutNumber(out, "\\ri", p.Format.RightIndent);
        if (p.Format.FirstIndent != 0) PutNumber(out, "\\fi", p.Format.FirstIndent);
        if (p.Format.SpaceBefore != 0) PutNumber(out, "\\sb", p.Format.SpaceBefore);
        if (p.Format.SpaceAfter != 0) PutNumber(out, "\\sa", p.Format.SpaceAfter);
        for (const RtfRun& r : p.Runs) {
            const bool link = !r.Link.empty();
            if (link) {
                // The instruction group comes before the result because Reader takes the link from
                // it. Quotes are left out of the target, as one would end it early.
                out += "{\\field{\\*\\fldinst{HYPERLINK \"";
                std::string target;
                for (char c : r.Link)
                    if (c != '"') target.push_back(c);
                PutAnsi(out, target);
                out += "\"}}{\\fldrslt{";
            } else {
                out += "{";
            }
            PutCharFormat(out, r.Format);
            // A picture index outside the list falls back to the run's text.
            if (r.Picture >= 0 && static_cast<size_t>(r.Picture) < doc.Pictures.size())
                PutPicture(out, doc.Pictures[static_cast<size_t>(r.Picture)]);
            else
                PutUnicode(out, r.Text);
            out += link ? "}}}" : "}";
        }
        out += "\\par\r\n";
    }
    out += "}";
    return out;
}

std::u32string RtfPlainText(const RtfDocument& doc) {
    std::u32string text;
    for (size_t i = 0; i < doc.Paragraphs.size(); ++i) {
        // Line feeds stand between paragraphs, not after the last.
        if (i > 0) text.push_back(U'\n');
        for (const RtfRun& r : doc.Paragraphs[i].Runs)
            for (char32_t c : r.Text) text.push_back(c == kLineBreak ? U'\n' : c);
    }
    return text;
}

RtfDocument RtfFromPlainText(const std::u32string& text) {
    RtfDocument doc;
    RtfParagraph para;
    auto flush = [&] {
        doc.Paragraphs.push_back(std::move(para));
        para = RtfParagraph{};
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\r' || c == U'\n') {
            // A carriage return and line feed pair ends one line, not two.
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
            flush();
            continue;
        }
        if (para.Runs.empty()) para.Runs.emplace_back();
        para.Runs.back().Text.push_back(c);
    }
    // Text ending in a line break gets no empty paragraph after it, but an empty text still gives
    // one paragraph.
    if (!para.Runs.empty() || doc.Paragraphs.empty()) flush();
    return doc;
}

const RtfFont* RtfFontById(const RtfDocument& doc, int16_t id) {
    // The pointer leads into doc.Fonts and holds only as long as that list is unchanged; an
    // unknown id gives null.
    for (const RtfFont& f : doc.Fonts)
        if (f.Id == id) return &f;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Into a text document

namespace {

QFont::StyleHint HintOf(RtfFamily family) {
    switch (family) {
    case RtfFamily::Roman: return QFont::Serif;
    case RtfFamily::Swiss: return QFont::SansSerif;
    case RtfFamily::Modern: return QFont::Monospace;
    case RtfFamily::Script: return QFont::Cursive;
    case RtfFamily::Decor: return QFont::Decorative;
    default: return QFont::AnyStyle;
    }
}

QString GenericFamily(RtfFamily family) {
    switch (family) {
    case RtfFamily::Roman: return QStringLiteral("Serif");
    case RtfFamily::Modern: return QStringLiteral("Monospace");
    default: return QStringLiteral("Sans Serif");
    }
}

// At 15 twips per pixel 720 twips are 48 pixels; 15 also stands in while the screen value is not
// above 0.
double Pixels(int32_t twips) { return twips / static_cast<double>(TwipsPerPixelX > 0 ? TwipsPerPixelX : 15.0f); }

QTextCharFormat CharFormatOf(const RtfDocument& rtf, const RtfRun& run) {
    QTextCharFormat f;
    const RtfCharFormat& c = run.Format;
    // An id missing from the table sets no family, so the document's default font applies.
    if (const RtfFont* font = RtfFontById(rtf, c.Font)) {
        QString family = AnsiToQString(font->Name);
        // A font the system does not have: the generic family of its entry
        // (a metric-compatible font answers for the common ones).
        if (family.isEmpty() || !QFontDatabase::hasFamily(family)) {
            // The wanted name stays first and the generic family follows as its substitute; an
            // empty name is replaced by the generic one.
            if (family.isEmpty()) family = GenericFamily(font->Family);
            f.setFontFamilies(QStringList{family, GenericFamily(font->Family)});
        } else {
            f.setFontFamilies(QStringList{family});
        }
        f.setFontStyleHint(HintOf(font->Family));
    }
    // 24 half-points are 12 points.
    f.setFontPointSize(c.HalfPoints / 2.0);
    f.setFontWeight(c.Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.Italic);
    f.setFontUnderline(c.Underline || !run.Link.empty());
    f.setFontStrikeOut(c.Strike);
    if (c.Vertical == RtfVertical::Super) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (c.Vertical == RtfVertical::Sub) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    auto colorAt = [&](int16_t index) -> std::optional<Color> {
        // Index 0, an index past the table and an automatic entry set no colour, so the document's
        // own stays.
        if (index <= 0 || static_cast<size_t>(index) >= rtf.Colors.size()) return std::nullopt;
        return rtf.Colors[static_cast<size_t>(index)];
    };
    if (auto fore = colorAt(c.ColorIndex)) f.setForeground(QColor::fromRgb(ColorToQRgb(*fore)));
    if (auto back = colorAt(c.BackIndex)) f.setBackground(QColor::fromRgb(ColorToQRgb(*back)));
    if (!run.Link.empty()) {
        f.setAnchor(true);
        f.setAnchorHref(AnsiToQString(run.Link));
    }
    return f;
}

} // namespace

void RtfToDocument(const RtfDocument& rtf, QTextDocument& doc) {
    doc.clear();
    // Default tab stops every half inch.
    QTextOption option = doc.defaultTextOption();
    option.setTabStopDistance(Pixels(720));
    doc.setDefaultTextOption(option);
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    for (size_t i = 0; i < rtf.Pictures.size(); ++i) {
        const RtfPicture& p = rtf.Pictures[i];
        QImage image;
        // The measurement must come before the decoder, which would otherwise unpack a picture of
        // any size. The resource name carries the picture's index, by which the image runs find
        // it; a picture that is refused or fails to load gets no resource, but its run is still
        // inserted.
        if (PictureBytesDecodable(p.Data) && image.loadFromData(reinterpret_cast<const uchar*>(p.Data.data()), static_cast<int>(p.Data.size()),
                               p.Kind == "png" ? "PNG" : "JPEG"))
            doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("rtfpict:%1").arg(i)), image);
    }
    for (size_t i = 0; i < rtf.Paragraphs.size(); ++i) {
        const RtfParagraph& para = rtf.Paragraphs[i];
        QTextBlockFormat b;
        switch (para.Format.Align) {
        case RtfAlign::Center: b.setAlignment(Qt::AlignHCenter); break;
        case RtfAlign::Right: b.setAlignment(Qt::AlignRight); break;
        case RtfAlign::Justify: b.setAlignment(Qt::AlignJustify); break;
        case RtfAlign::Left: b.setAlignment(Qt::AlignLeft); break;
        }
        b.setLeftMargin(Pixels(para.Format.LeftIndent));
        b.setRightMargin(Pixels(para.Format.RightIndent));
        b.setTextIndent(Pixels(para.Format.FirstIndent));
        b.setTopMargin(Pixels(para.Format.SpaceBefore));
        b.setBottomMargin(Pixels(para.Format.SpaceAfter));
        // A hanging first line tabs to the left indent (positions count from
        // the frame's left edge).
        if (para.Format.FirstIndent < 0 && para.Format.LeftIndent > 0)
            b.setTabPositions({QTextOption::Tab(Pixels(para.Format.LeftIndent), QTextOption::LeftTab)});
        // A cleared document already has one empty block; the first paragraph uses it, or an empty
        // line would stand at the top.
        if (i == 0)
            cursor.setBlockFormat(b);
        else
            cursor.insertBlock(b);
        for (const RtfRun& run : para.Runs) {
            const QTextCharFormat f = CharFormatOf(rtf, run);
            if (run.Picture >= 0 && static_cast<size_t>(run.Picture) < rtf.Pictures.size()) {
                const RtfPicture& p = rtf.Pictures[static_cast<size_t>(run.Picture)];
                QTextImageFormat img;
                // Merged so that a linked picture keeps its anchor.
                img.merge(f);
                img.setName(QStringLiteral("rtfpict:%1").arg(run.Picture));
                // The goal size in twips wins over the plain width and height: a goal of 1440 at
                // 15 twips per pixel is 96 pixels, and a scale of 50 makes it 48.
                const double w = p.GoalWidth > 0 ? Pixels(p.GoalWidth) : p.Width;
                const double h = p.GoalHeight > 0 ? Pixels(p.GoalHeight) : p.Height;
                if (w > 0) img.setWidth(w * p.ScaleX / 100.0);
                if (h > 0) img.setHeight(h * p.ScaleY / 100.0);
                cursor.insertImage(img);
            } else {
                const std::u32string& t = run.Text;
                // Line separators in the text break the line within the block.
                cursor.insertText(QString::fromUcs4(t.data(), static_cast<qsizetype>(t.size())), f);
            }
        }
    }
    cursor.endEditBlock();
}

} // namespace tme
