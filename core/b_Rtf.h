#pragma once
// Our small RTF reader and writer for the rich text the program itself writes
// and shows: the help, welcome and about pages built from their templates,
// and what a word processor leaves in such a template.
//
// What is read: the font and colour tables; character formatting (\plain, \f,
// \fs, \b, \i, \ul, \strike, \cf, \cb / \highlight, \super, \sub); paragraph
// formatting (\pard, \ql \qc \qr \qj, \li \ri \fi \sb \sa); \par, \line, \tab
// and the named special characters; \'hh (Windows-1252), \u with \uc;
// hyperlink fields; PNG and JPEG pictures (\pict with \pngblip or \jpegblip).
// Tables become tab-separated paragraphs. Every other destination is skipped
// whole. A damaged text never fails the reader: what can be read is kept,
// unmatched braces are forgiven, and groups nest at most kRtfMaxDepth deep
// (deeper groups are read as if their braces were not there).
//
// What is written: the same model back, one \pard paragraph per paragraph
// and one \plain run per run, so that RtfRead(RtfWrite(doc)) == doc for a
// document whose neighbouring runs differ in format.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Color.h"

class QTextDocument;

namespace tme {

constexpr int kRtfMaxDepth = 256;
// The size of a run when the text sets none (\fs24: 12 points).
constexpr int16_t kRtfDefaultHalfPoints = 24;

// Font families of the font table (\fnil ... \ftech).
enum class RtfFamily : int16_t { Nil, Roman, Swiss, Modern, Script, Decor, Tech };

struct RtfFont {
    int16_t Id = 0;  // the number of \fN
    RtfFamily Family = RtfFamily::Nil;
    int16_t Charset = 0;
    std::string Name;  // Windows-1252
    bool operator==(const RtfFont&) const = default;
};

struct RtfPicture {
    std::string Kind;  // "png" or "jpeg"
    std::string Data;  // the picture file's bytes
    int32_t Width = 0, Height = 0;          // \picw, \pich (pixels)
    int32_t GoalWidth = 0, GoalHeight = 0;  // \picwgoal, \pichgoal (twips; 0: none)
    int32_t ScaleX = 100, ScaleY = 100;     // \picscalex, \picscaley (percent)
    bool operator==(const RtfPicture&) const = default;
};

enum class RtfVertical : int16_t { Normal, Super, Sub };

struct RtfCharFormat {
    int16_t Font = 0;  // a font id of the table
    int16_t HalfPoints = kRtfDefaultHalfPoints;
    bool Bold = false, Italic = false, Underline = false, Strike = false;
    RtfVertical Vertical = RtfVertical::Normal;
    int16_t ColorIndex = 0;  // index into Colors; 0 is usually "automatic"
    int16_t BackIndex = 0;   // 0: no background
    bool operator==(const RtfCharFormat&) const = default;
};

// A run of text in one format, or one picture (Picture >= 0, Text empty).
// Text is Unicode; U+2028 is a line break inside the paragraph, U+0009 a tab.
struct RtfRun {
    RtfCharFormat Format;
    std::u32string Text;
    std::string Link;  // target of a hyperlink, empty for none
    int32_t Picture = -1;
    bool operator==(const RtfRun&) const = default;
};

enum class RtfAlign : int16_t { Left, Center, Right, Justify };

struct RtfParaFormat {
    RtfAlign Align = RtfAlign::Left;
    int32_t LeftIndent = 0, RightIndent = 0, FirstIndent = 0;  // twips
    int32_t SpaceBefore = 0, SpaceAfter = 0;                   // twips
    bool operator==(const RtfParaFormat&) const = default;
};

struct RtfParagraph {
    RtfParaFormat Format;
    std::vector<RtfRun> Runs;
    bool operator==(const RtfParagraph&) const = default;
};

struct RtfDocument {
    int16_t DefaultFont = 0;
    std::vector<RtfFont> Fonts;
    // The colour table; an entry without \red\green\blue is "automatic".
    std::vector<std::optional<Color>> Colors;
    std::vector<RtfPicture> Pictures;
    std::vector<RtfParagraph> Paragraphs;
    bool operator==(const RtfDocument&) const = default;
};

// True when the bytes begin (after blanks) with "{\rtf".
bool RtfIsRtf(const std::string& bytes);

// Reads RTF text into the model (see above for what is kept). Never fails.
RtfDocument RtfRead(const std::string& rtf);

// Writes the model as RTF (7-bit text, CR LF after each paragraph).
std::string RtfWrite(const RtfDocument& doc);

// The text of the document: paragraphs end with "\n" (but the last), line
// breaks are "\n", pictures are left out.
std::u32string RtfPlainText(const RtfDocument& doc);

// A document of plain text: one paragraph per line (lines end at CR LF, CR
// or LF), every run in the default format.
RtfDocument RtfFromPlainText(const std::u32string& text);

// The font of the table with the id, or nullptr.
const RtfFont* RtfFontById(const RtfDocument& doc, int16_t id);

// Fills a text document with the model: fonts (a font that is not installed
// falls back to the generic family of its table entry), sizes, colours,
// paragraph layout (twips through TwipsPerPixelX), links as anchors and
// pictures as image resources named "rtfpict:<index>".
void RtfToDocument(const RtfDocument& rtf, QTextDocument& doc);

} // namespace tme
