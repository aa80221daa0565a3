#pragma once
// The printed chart: one print job on the printer object that prints, each
// on pages of its own, the cover page, the chart pages (each with rulers and
// a short colour key beside the chart), the key pages with the thread used,
// the charm pages, the information page and the knitting cards; every page
// carries the same frame of title, author, logo, page number and copyright
// line. The knitting cards can also be printed alone.
//
// The pages are drawn onto the printer object in plain C++; the chart goes
// through the view renderer in tiles of at most 2000 x 2000 pixels, each
// copied to the printer pixel for pixel.
#include <cstdint>
#include <string>

#include <QImage>

#include "platform/Color.h"

namespace tme {

class c_Object;
class PrinterObject;

// The logo pictures of the page frame: 0 the built-in logo (printed at 600
// pixels to the inch), 1 the logo of the pattern being printed, which the
// print dialog prepares (the pattern's own logo prints at 150 pixels to the
// inch). Another index is ErrSubscript.
QImage& PrnLogo(int index);

// The state of the running job that every page reads.
struct PrintJobState {
    PrinterObject* P = nullptr;
    c_Object* O = nullptr;
    int16_t Window = 0;           // the pattern's window slot (0: an object of no window)
    int16_t Across = 1, Down = 1; // pages across and down
    int32_t Options = 0;          // the option word
    float Margin = 1440;          // twips, on all four sides
    float Ruler = 0;              // ruler band, twips
    float KeyWidth = 0;           // key column width, twips
    int32_t Dpi = 0;              // printer resolution
    float PixelX = 15, PixelY = 15, Ratio = 1;
    int32_t ChartW = 0, ChartH = 0;   // chart area, pixels
    int32_t BlockW = 0, BlockH = 0;   // the largest page block, cells
    int16_t Page = 0;             // the page being printed
    int16_t ChartIndex = 0;       // running number of the chart page in the page grid
    bool Cover = false;           // the cover page is being drawn
    bool Symbols = false;         // the chart shows symbols
    bool LogoOwn = false;         // the pattern has its own logo
    // The page being drawn: its cell block and where the chart lies.
    int32_t C0 = 0, R0 = 0, NC = 0, NR = 0;
    float CellTw[2] = {0, 0};     // the renderer's cell size, screen twips
    int32_t OffX = 0, OffY = 0;   // chart offset in the chart area, pixels
    int32_t Tiles = 0;            // tiles drawn on the job (for the tests)
    int32_t TileMaxSide = 0;      // the largest tile side drawn, pixels
};

// The job of the last ChartPagesRender (kept for the tests).
inline PrintJobState PrintJobLast;
// Why the last print job ended in an error, in words for the user: the file
// the PDF printer did not write and what kept it from being written (a full
// disk and the folder on it, a folder that cannot be written or is gone, a
// file stopped at the largest size the PDF printer writes), or
// the printer that did not take the document. Empty after a job that
// printed, and where nothing more is known than that it failed.
inline std::string PrintJobFailure;
std::string PrintFailureText(const PrinterObject& printer, const std::exception& error);

// Prints the pattern of the current window: pages across and down 1..99, the
// option word of the print request, and the underlay picture (null: none).
// 0 when printed, -1 when an error ended the job (the document is then
// ended: a printer prints the pages drawn so far; the PDF printer leaves
// its target as it was), else the result of the knitting cards.
int16_t ChartPagesRender(int16_t pagesAcross, int16_t pagesDown, int32_t options, const QImage& underlay);
// The same for an object and its window slot (0: none) on a printer.
int16_t ChartPagesRenderOf(PrinterObject& printer, c_Object& object, int16_t window, int16_t pagesAcross,
                           int16_t pagesDown, int32_t options, const QImage& underlay);

// The division of a length of cells into pages: the first cell of page
// part k (1..parts) and the largest part.
int32_t PrintPartStart(int32_t cells, int32_t parts, int32_t k);

// The end of a job that an error stopped: the document is ended, so that a
// printer prints the pages drawn before the error; the PDF printer drops
// its unfinished file instead. No job is left running.
void PrintJobEndOnError(PrinterObject& printer);
int32_t PrintPartLargest(int32_t cells, int32_t parts);

// --- Labelled text blocks ----------------------------------------------------
// Prints the text as a block: the label (a language text id) in bold at the
// margin, the text word-wrapped into the value column, links in the link
// colour; a block that passes the bottom limit continues on a new page with
// the frame and the label (not in cover mode: there the rest is dropped).
void TextBlockPrint(PrintJobState& job, const std::string& text, int16_t labelId, float valueX, float valueWidth,
                    bool coverMode);
// True when the word looks like a web or e-mail address.
bool TextWordIsLink(const std::string& word);

// --- Knitting cards -----------------------------------------------------------
// The card measures (twips): 0 cell pitch, 1 side bar, 2 number column,
// 3 alignment mark, 4 gap above the grid, 5 band below it, 6 centre line;
// 7 the card rows that fit a page (sets the printer's orientation and font),
// 8 the page orientation for cards (1 portrait, 2 landscape); others 0.
float CardMeasure(PrinterObject& printer, int16_t code);
// The card pages of the live pattern: the count, or with countOnly false the
// text the print dialog shows.
int32_t PrintPagesCount(PrinterObject& printer);
std::string PrintPagesText(PrinterObject& printer);
// Prints the cards of the live pattern (of the window's object); appended:
// the cards continue a running job. 0 when printed, -1 on an error (a job of
// their own is then ended as the chart's is).
int16_t InfoCardRender(PrinterObject& printer, c_Object& object, int16_t window, bool appended);
int16_t InfoCardRender(bool appended);

} // namespace tme
