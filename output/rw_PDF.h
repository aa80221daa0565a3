#pragma once
// The PDF sheet of a pattern: a first page with the title, an information
// line, a picture of the whole pattern, the thread-maker legend and the
// colour key; then, for patterns stitched from a chart, the list of the
// buttons and charms it uses and the pattern cut into chart pages. Every
// page has a background in the colour style, a page number, a frame and the
// pattern's author, copyright, web site and e-mail texts.
//
// The sheet draws with the program's own writer c_PDF, which writes the
// document beside its target and renames it over the target at the end: a
// sheet that fails leaves no half-written file and says why.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

#include "platform/Color.h"

namespace tme {

class c_Object;

// One row of the paper table.
struct PdfPaperRow {
    float WidthCm = 0, HeightCm = 0;
    int16_t KeyRowsFirst = 0, KeyRowsNext = 0, CharmsPerPage = 0;
};
// The row of paper 0 A4, 1 A3, 2 Letter, 3 Legal; any other index is an
// ErrInvalidArgument error.
PdfPaperRow PdfPaperOf(int16_t paperIndex);

// The colour scheme of style 0..8: background, text, lines, accent (red in
// the low byte); a style outside 0..8 leaves the first three at 0.
std::array<int32_t, 4> PdfStyleColours(int16_t style);

// Option bits of the sheet.
constexpr int16_t kPdfOptOpen = 1;      // open the finished document
constexpr int16_t kPdfOptColoured = 2;  // coloured chart pages
constexpr int16_t kPdfOptAllCharms = 4; // list every button and charm

// The resolution of the chart pages' pictures, dots per inch of the page.
constexpr int16_t kPdfChartDpi = 300;

// Twips per centimetre, as the sheet computes with it.
constexpr float kPdfTwipsPerCm = 566.9291f;

// A picture rendered for the sheet and its size in twips.
struct PdfPicture {
    QImage Image;
    float WidthTw = 0, HeightTw = 0;
};

// A picture of no more than 256 colours as the sheet stores it: palette
// indexes (4 bits a pixel for up to 16 colours, the left pixel in the high
// four bits, else 8), rows bottom-up, and the palette (red, green, blue)
// padded to the depth, its colours in the order they are met from the top
// row down, each row from the left. False for a picture of more colours.
bool PdfPictureIndexed(const QImage& image, std::string& pixels, std::string& palette, uint8_t& bits);

// The whole pattern for the sheet's cover, fitted into maxW x maxH twips
// with its proportions kept, on back; flags 2: a machine design on white.
// The picture the sheet takes when PdfSheet.PatternToPicture is unset.
PdfPicture PdfCoverPicture(c_Object& doc, float maxW, float maxH, Color back, uint8_t flags);

// What the sheet uses of other parts of the program.
struct PdfSheetLinks {
    // Renders cells firstCol, firstRow (from 0), cols x rows (0: the whole
    // pattern) of the object fitted into maxW x maxH twips on back; flags 4
    // draws the symbols over the coloured cells and the grid over the
    // picture. Unset: the whole pattern for the cover comes from the
    // program's pattern picture (PatternToPictureOf), the chart pages from
    // the view renderer at kPdfChartDpi (PatternToPagePicture).
    std::function<PdfPicture(c_Object& doc, float maxW, float maxH, Color back, uint8_t flags, int32_t firstCol,
                             int32_t firstRow, int32_t cols, int32_t rows)>
        PatternToPicture;
    // Shows the progress text of the chart pages. Unset: the floating
    // message of the caller shows it (FloatMsgShow mode 2).
    std::function<void(const std::string& text)> Progress;
};
inline PdfSheetLinks PdfSheet;

// How many of a sheet's pictures are made ready (their colours indexed and
// their samples compressed) on other threads at once while the next pages
// are rendered: -1 one a processor the program may use, none when it has
// only one, at most 8; 0 none, each on the calling thread as it is written.
// The document is the same, byte for byte, either way.
inline int16_t PdfSheetThreads = -1;

// What a sheet did.
struct PdfSheetResult {
    bool Ok = false;
    std::string Error;       // why it failed
    int32_t Pages = 0;
    int32_t ChartPages = 0;
    int16_t CharmCount = 0;
    int16_t LegendLines = 0;
    int32_t KeyRows = 0;
    std::vector<std::string> Progress;  // the chart pages' progress texts
};

// Writes the sheet of doc (the pattern of the current window; windowFile
// its file path, "" when never saved) into fileName. Never throws: a failure
// is the result's Error, and the target is then left as it was.
PdfSheetResult PdfSheetWrite(c_Object& doc, const std::string& windowFile, int16_t paperIndex, int16_t style,
                             int16_t options, std::string& fileName);

// The sheet of the current window's pattern into ExportFileName; with option
// bit 1 the finished document is opened (PdfShow). A failure is shown as a
// notice and answers false; true when the sheet was written.
bool PdfExport(int16_t& PaperIndex, int16_t& Style, int16_t& Options);

// ---------------------------------------------------------------------------
// Opening a finished PDF

// Opens the document with the desktop's PDF program. Unset: QDesktopServices
// with a local file URL (never a shell).
inline std::function<bool(const std::string& path)> PdfOpenDocument;

// Opens path in the user's PDF program; when none takes it, notice 38F2
// with the path between guillemets.
void PdfShow(const std::string& path);

} // namespace tme
