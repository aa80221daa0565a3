// The PDF writer: fonts, text width and the built-in font metrics.
#include <algorithm>
#include <cctype>

#include "output/c_PDF.h"
#include "output/c_PDF_FontWidths.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// One row of a font descriptor.
struct PdfDescriptorRow {
    // Within each family the italic rows add 64 to the plain value and the bold rows add 16384, as
    // in 34, 98, 16418 and 16482.
    int32_t flags;
    // Left, bottom, right and top, in thousandths of the font size like the other measures here,
    // italic (degrees) aside.
    int32_t bbox[4];
    // stem is written as both StemV and StemH, and cap as both CapHeight and Ascent, so changing
    // either alters two entries.
    int32_t missing, stem, italic, cap, xheight, descent, leading, maxWidth, avgWidth;
};

// Plain, bold, italic and bold italic of each family.
constexpr PdfDescriptorRow kPdfCourierRows[4] = {
    {34, {-250, -300, 720, 1000}, 600, 109, 0, 833, 417, -300, 133, 600, 600},
    {16418, {-250, -300, 720, 1000}, 600, 191, 0, 833, 417, -300, 133, 600, 600},
    {98, {-250, -300, 720, 1000}, 600, 109, -11, 833, 417, -300, 133, 600, 600},
    {16482, {-250, -300, 720, 1000}, 600, 191, -11, 833, 417, -300, 133, 600, 600},
};
constexpr PdfDescriptorRow kPdfTimesRows[4] = {
    {34, {-250, -216, 1200, 1000}, 333, 73, 0, 891, 446, -216, 149, 1000, 401},
    {16418, {-250, -216, 1201, 1000}, 333, 136, 0, 891, 446, -216, 149, 1001, 401},
    {98, {-250, -216, 1200, 1000}, 333, 73, -11, 891, 446, -216, 149, 1000, 402},
    {16482, {-250, -216, 1200, 1000}, 333, 131, -11, 891, 446, -216, 149, 1000, 412},
};
// The rows differ by style, though the character widths do not: FontMetricsSymbol uses one width
// table for all four.
constexpr PdfDescriptorRow kPdfSymbolRows[4] = {
    {6, {-250, -220, 1246, 1005}, 332, 109, 0, 1005, 503, -220, 225, 1038, 601},
    {16390, {-250, -220, 1246, 1005}, 332, 191, 0, 1005, 503, -220, 225, 1038, 600},
    {70, {-250, -220, 1246, 1005}, 332, 109, -11, 1005, 503, -220, 225, 1038, 600},
    {16454, {-250, -220, 1246, 1005}, 332, 191, -11, 1005, 503, -220, 225, 1038, 600},
};
constexpr PdfDescriptorRow kPdfArialRows[4] = {
    {32, {-250, -221, 1190, 1000}, 272, 80, 0, 905, 453, -212, 150, 992, 441},
    {16416, {-250, -212, 1120, 1000}, 311, 153, 0, 905, 453, -212, 150, 933, 479},
    {96, {-250, -212, 1134, 1000}, 259, 80, -11, 905, 453, -212, 150, 945, 441},
    {16480, {-250, -212, 1120, 1000}, 311, 153, -11, 905, 453, -212, 150, 933, 479},
};

// Indexed by style like the rows above: 0 plain, 1 bold, 2 italic, 3 bold italic. The two orders
// must stay the same.
const char* const kPdfStyleSuffix[4] = {"", ",Bold", ",Italic", ",BoldItalic"};

std::string PdfDescriptorText(const PdfDescriptorRow& r) {
    auto n = [](int32_t v) { return std::to_string(v); };
    return "/Flags " + n(r.flags) + " /FontBBox [" + n(r.bbox[0]) + " " + n(r.bbox[1]) + " " + n(r.bbox[2]) +
           " " + n(r.bbox[3]) + "] /MissingWidth " + n(r.missing) + " /StemV " + n(r.stem) + " /StemH " +
           n(r.stem) + " /ItalicAngle " + n(r.italic) + " /CapHeight " + n(r.cap) + " /XHeight " +
           n(r.xheight) + " /Ascent " + n(r.cap) + " /Descent " + n(r.descent) + " /Leading " +
           n(r.leading) + " /MaxWidth " + n(r.maxWidth) + " /AvgWidth " + n(r.avgWidth);
}

// Guards the four-element tables; it has to run before style is used as an index.
void PdfCheckStyle(int32_t style) {
    if (style < 0 || style > 3) RaiseError(ErrSubscript, "font style out of range");
}

// widths holds one entry for each code from first to 255, so 224 for first = 32 and 226 for first
// = 30. A null widths gives every code fixedWidth instead.
PdfFontMetrics PdfMakeMetrics(const char* family, uint8_t first, const PdfDescriptorRow* rows, int32_t style,
                              const int16_t* widths, int16_t fixedWidth) {
    PdfCheckStyle(style);
    PdfFontMetrics m;
    m.BaseFontName = std::string(family) + kPdfStyleSuffix[style];
    m.FirstChar = first;
    m.LastChar = 255;
    m.DescriptorText = PdfDescriptorText(rows[style]);
    m.MissingWidth = rows[style].missing;
    // code is an int because a uint8_t would wrap from 255 to 0 and never end the loop. With first
    // = 32 the letter A, code 65, takes widths[33]; codes below first keep 0, and Length uses
    // MissingWidth for them.
    for (int code = first; code <= 255; ++code)
        m.Widths[static_cast<size_t>(code)] = widths ? widths[code - first] : fixedWidth;
    return m;
}

// Makes family names comparable: "Times New Roman" becomes TIMESNEWROMAN. The cast is needed
// because toupper is undefined for negative char values, which bytes above 127 may be.
std::string PdfUpperNoSpaces(const std::string& text) {
    std::string s;
    for (char c : text)
        if (c != ' ') s.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return s;
}

} // namespace

PdfFontMetrics c_PDF::FontMetricsCourierNew(int32_t style) {
    return PdfMakeMetrics("CourierNew", 32, kPdfCourierRows, style, nullptr, 600);
}

PdfFontMetrics c_PDF::FontMetricsTimesNewRoman(int32_t style) {
    // Checked here as well, since kPdfWidthsTimes[style] is evaluated before PdfMakeMetrics can
    // check the style itself.
    PdfCheckStyle(style);
    return PdfMakeMetrics("TimesNewRoman", 32, kPdfTimesRows, style, kPdfWidthsTimes[style], 0);
}

PdfFontMetrics c_PDF::FontMetricsSymbol(int32_t style) {
    return PdfMakeMetrics("Symbol", 30, kPdfSymbolRows, style, kPdfWidthsSymbol, 0);
}

PdfFontMetrics c_PDF::FontMetricsArial(int32_t style) {
    PdfCheckStyle(style);
    return PdfMakeMetrics("Arial", 32, kPdfArialRows, style, kPdfWidthsArial[style], 0);
}

// Writes a font by name only, without widths or descriptor. It is listed in FontNames, so DrawText
// accepts it, but not in FontIndex, where Length looks widths up.
void c_PDF::LoadFontStandard(const std::string& name, const std::string& baseFont, int32_t style) {
    RequireBetweenStreams("A font is loaded");
    RequireNewName(name, false);
    std::string base;
    for (char c : baseFont)
        if (c != ' ') base.push_back(c);
    // Unlike LoadFont, a style outside 0 to 3 is not refused here but gives the plain face.
    const char* suffix = style == 1 ? ",Bold" : style == 3 ? ",BoldItalic" : style == 2 ? ",Italic" : "";
    // Checked after the spaces are gone and before ObjStartNew, so a refused name leaves no object
    // begun.
    RequirePdfName(base);  // the base font is a PDF name too
    const int32_t n = ObjStartNew();
    PdfWriteLine("<< /Type /Font /Subtype /Type1 /Name /" + name + " /BaseFont /" + base + suffix +
                 " /Encoding /WinAnsiEncoding >>");
    ObjEnd();
    FontResources += "/" + name + " " + std::to_string(n) + " 0 R \r";
    FontNames.push_back(name);
}

void c_PDF::LoadFont(const std::string& name, const std::string& family, int32_t style) {
    RequireBetweenStreams("A font is loaded");
    RequireNewName(name, false);
    // A style outside 0..3 is refused before the count grows or anything is
    // written.
    PdfCheckStyle(style);
    // Worked out before any output but stored in FontCount only after the font object is written,
    // together with the entry in Fonts that it numbers.
    const int16_t count = Narrow16(int64_t(FontCount) + 1);
    const std::string key = PdfUpperNoSpaces(family);
    // An unknown family falls back to Arial, so Helvetica is written with Arial's name and
    // metrics.
    PdfFontMetrics m = key == "TIMESNEWROMAN" ? FontMetricsTimesNewRoman(style)
                       : key == "COURIERNEW"  ? FontMetricsCourierNew(style)
                       : key == "SYMBOL"      ? FontMetricsSymbol(style)
                                              : FontMetricsArial(style);

    const int32_t n = ObjStartNew();
    // The font names its descriptor as object n + 1 before that exists. The descriptor must
    // therefore be the very next object started; one put in between would break the reference.
    PdfWriteLine("<< /Type /Font \r/Subtype /TrueType\r/Name /" + name + "\r/BaseFont /" + m.BaseFontName +
                 "\r/FirstChar " + std::to_string(m.FirstChar) + "\r/LastChar " + std::to_string(m.LastChar) +
                 "\r/FontDescriptor " + std::to_string(n + 1) + " 0 R\r/Encoding /WinAnsiEncoding\r/Widths [");
    std::string line;
    int inLine = 0;
    for (int code = m.FirstChar; code <= m.LastChar; ++code) {
        line += std::to_string(m.Widths[static_cast<size_t>(code)]) + " ";
        // Sixteen widths a line; the test for LastChar writes out a shorter last line, such as the
        // 2 left over from Symbol's 226.
        if (++inLine == 16 || code == m.LastChar) {
            PdfWriteLine(line);
            line.clear();
            inLine = 0;
        }
    }
    PdfWriteLine("] >>");
    ObjEnd();
    FontResources += "/" + name + " " + std::to_string(n) + " 0 R \r";
    FontNames.push_back(name);
    FontCount = count;
    Fonts.push_back(m);
    // The number is padded to four digits because Length reads exactly four: font 7 named F1 is
    // indexed as <F1>0007; and stands at Fonts[6].
    const std::string digits = "0000" + std::to_string(FontCount);
    FontIndex += "<" + name + ">" + digits.substr(digits.size() - 4) + ";";
    ObjStartNew();
    PdfWriteLine("<<\r/Type /FontDescriptor\r/FontName /" + m.BaseFontName + "\r" + m.DescriptorText + "\r>>");
    ObjEnd();
}

// Gives the width in the unit of ScaleMode, using the spacing and scaling now set, so these must
// be set before a text is measured or aligned. A font missing from FontIndex gives 0 rather than
// an error.
float c_PDF::Length(const std::string& text, const std::string& fontName, float fontSize) const {
    // The index is searched without regard to letter case.
    auto upper = [](const std::string& s) {
        std::string u;
        for (char c : s) u.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        return u;
    };
    const std::string upperIndex = upper(FontIndex);
    // The angle brackets make the match exact: F1 is not found inside <F10>.
    const std::string key = upper("<" + fontName + ">");
    const size_t at = upperIndex.find(key);
    if (at == std::string::npos) return 0.0f;
    const size_t digitsAt = at + key.size();
    // A position found in the upper-case copy also holds in FontIndex, because upper changes bytes
    // one for one.
    if (digitsAt + 4 > FontIndex.size()) return 0.0f;
    const int number = std::stoi(FontIndex.substr(digitsAt, 4));
    if (number < 1 || number > static_cast<int>(Fonts.size())) return 0.0f;
    const PdfFontMetrics& m = Fonts[static_cast<size_t>(number) - 1];
    double sum = 0.0;
    int64_t spaces = 0;
    // Read as unsigned, so that codes above 127 index Widths properly instead of turning negative.
    for (unsigned char c : text) {
        sum += (c >= m.FirstChar && c <= m.LastChar) ? m.Widths[c] : m.MissingWidth;
        if (c == 32) ++spaces;
    }
    // Widths are thousandths of the font size and the scaling is a percentage that also covers the
    // spacing. A sum of 2500 at size 12 is 30 points at 100 percent without spacing; two spaces
    // with a word spacing of 1 make it 32.
    const double points = (sum * fontSize / 1000.0 + double(spaces) * WordSpacing +
                           double(text.size()) * CharSpacing) *
                          TextHorizontalScaling / 100.0;
    return PdfFromPoints(static_cast<float>(points));
}

} // namespace tme
