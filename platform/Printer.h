#pragma once
// The printer object: the one printer of the program that the print dialog
// points at a device and the chart pages draw on.
//
// It works like the printer object of a forms toolkit: lengths are twips
// (1440 to the inch) unless the scale mode is pixels, a current position that
// printed text moves, a font, fore, fill colour and fill style, line width
// and style, Print/TextWidth/TextHeight, Line, Box, Circle, a stretching copy
// of a picture in device pixels, NewPage and EndDoc.
//
// Three kinds of device stand behind it:
//   - a printer of the print system (QPrinterInfo), by its name;
//   - the "PDF file" printer: the pages go into a PDF file through the
//     toolkit's printing (QPrinter::PdfFormat, pictures kept lossless); the
//     file is written beside its target and renamed over it by EndDoc, so a
//     job that fails or is killed leaves no file and no half page;
//   - page pictures: every page becomes a QImage at a chosen resolution (the
//     tests and the previews look at them).
// The painter starts only when the first page is drawn; the device's set-up
// (paper, orientation, duplex) is taken then. Text is measured with the
// device's own font metrics, never the screen's.
//
// A refused operation (a paper size the printer does not offer, a device
// that cannot be opened) raises a RuntimeError.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPageSize>

#include "platform/Color.h"

class QPainter;
class QPaintDevice;
class QPrinter;

namespace tme {

// The name of the printer that writes PDF files.
inline const std::string kPdfPrinterName = "PDF file";

// The most bytes a file of the PDF printer may reach. The toolkit's PDF
// writer counts the places of its objects in 32-bit numbers, so that a file
// past 2 GiB would name them wrongly: a job stops with ErrOverflow at the
// first page it begins past this size (no page adds the half GiB left), and
// its file is dropped.
inline int64_t PdfPrinterBytesMax = int64_t(3) << 29;   // 1.5 GiB

// The thirteen paper size codes of the print dialog (1..13) and their names;
// another code gives QPageSize::Custom and an empty text.
QPageSize::PageSizeId PaperSizeIdOfCode(int16_t code);
std::string PaperSizeText(int16_t code);
// The code of a page size id (the first code of that size), 0 when none.
int16_t PaperSizeCodeOfId(QPageSize::PageSizeId id);

class PrinterObject {
public:
    PrinterObject();
    ~PrinterObject();
    PrinterObject(const PrinterObject&) = delete;
    PrinterObject& operator=(const PrinterObject&) = delete;

    // --- The device ---------------------------------------------------------
    // Makes the named printer current: kPdfPrinterName the PDF printer, any
    // other name a printer of the print system (an unknown name is
    // ErrDeviceUnavailable). Ends nothing: only between jobs.
    void Select(const std::string& deviceName);
    const std::string& DeviceName() const { return name_; }
    bool IsPdf() const { return kind_ == Kind::Pdf; }
    // The file the PDF printer writes.
    void SetOutputFile(const std::string& path) { outputFile_ = path; }
    const std::string& OutputFile() const { return outputFile_; }
    // Page pictures at dpi dots per inch instead of a device (0: back to the
    // device named last).
    void UsePageImages(int dpi);
    const std::vector<QImage>& PageImages() const { return images_; }
    // The paper size codes the current printer accepts, in code order.
    std::vector<int16_t> PaperCodesAccepted() const;
    // The document's title (Windows-1252): the name a system printer's queue
    // shows and the title of the PDF file; taken when the next job starts.
    void SetDocumentTitle(const std::string& title) { title_ = title; }
    const std::string& DocumentTitle() const { return title_; }

    // --- Set-up -------------------------------------------------------------
    int16_t PaperSize() const { return paper_; }
    // A code the printer does not accept is ErrInvalidArgument (nothing changes).
    void SetPaperSize(int16_t code);
    int16_t Orientation() const { return orientation_; }   // 1 portrait, 2 landscape
    void SetOrientation(int16_t value);
    int16_t Duplex() const { return duplex_; }              // 1 one-sided, 2 two-sided
    void SetDuplex(int16_t value);
    bool ColorMode() const { return colour_; }
    void SetColorMode(bool on) { colour_ = on; }
    // Dots per inch of the device.
    int Dpi() const;
    void SetPdfDpi(int dpi) { pdfDpi_ = dpi; }
    float TwipsPerPixelX() const { return 1440.0f / static_cast<float>(Dpi()); }
    float TwipsPerPixelY() const { return 1440.0f / static_cast<float>(Dpi()); }
    // The paper (as turned by the orientation), twips.
    float Width() const;
    float Height() const;

    // --- Drawing state ------------------------------------------------------
    int16_t ScaleMode() const { return scaleMode_; }    // 1 twips, 3 pixels
    void SetScaleMode(int16_t mode);
    float CurrentX() const { return curX_; }
    float CurrentY() const { return curY_; }
    void SetCurrentX(float v) { curX_ = v; }
    void SetCurrentY(float v) { curY_ = v; }
    // Font: "Arial" and "Times New Roman" are answered by the fonts that
    // stand for them (Liberation Sans and Serif where installed).
    std::string FontName() const { return fontName_; }
    void SetFontName(const std::string& name);
    float FontSize() const { return fontSize_; }
    void SetFontSize(float points);
    bool FontBold() const { return bold_; }
    void SetFontBold(bool on) { bold_ = on; }
    bool FontItalic() const { return italic_; }
    void SetFontItalic(bool on) { italic_ = on; }
    Color ForeColor() const { return fore_; }
    void SetForeColor(Color c) { fore_ = c; }
    int16_t FillStyle() const { return fillStyle_; }    // 0 solid, 1 transparent
    void SetFillStyle(int16_t s) { fillStyle_ = s; }
    Color FillColor() const { return fill_; }
    void SetFillColor(Color c) { fill_ = c; }
    int16_t DrawWidth() const { return drawWidth_; }    // device pixels
    void SetDrawWidth(int16_t w) { drawWidth_ = w < 1 ? int16_t(1) : w; }
    int16_t DrawStyle() const { return drawStyle_; }    // 0 solid, 1 dash, 2 dot
    void SetDrawStyle(int16_t s) { drawStyle_ = s; }
    // Halftone (4) or colour-on-colour (3) stretching of pictures; answers
    // the mode before (never refused here).
    int SetStretchMode(int mode);

    // --- Drawing ------------------------------------------------------------
    // Prints the text with its top at CurrentY from CurrentX; with newline
    // CurrentX goes to 0 and CurrentY one line down, else CurrentX moves
    // behind the text. Line breaks in the text start new lines.
    void Print(const std::string& text, bool newline = true);
    // The size of the text in the current font (widest line, all lines), in
    // the scale unit.
    float TextWidth(const std::string& text) const;
    float TextHeight(const std::string& text) const;
    void Line(float x1, float y1, float x2, float y2, std::optional<Color> colour = std::nullopt);
    // A box between the corners: filled with the colour (filled), or an
    // outline in the colour (ForeColor when left out) filled by FillStyle
    // and FillColor.
    void Box(float x1, float y1, float x2, float y2, std::optional<Color> colour = std::nullopt,
             bool filled = false);
    void Circle(float x, float y, float radius, std::optional<Color> colour = std::nullopt);
    // Copies the part (sx, sy, sw, sh) of the picture onto the page at
    // (dx, dy) with the size dw x dh, all in device pixels.
    void DrawPicture(const QImage& picture, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh);
    // Ends the page and starts the next one.
    void NewPage();
    // Ends the document: the device prints it (the PDF file is renamed over
    // its target). A job that drew nothing writes nothing.
    void EndDoc();
    // Drops the document: no file is left, no page printed.
    void KillDoc();
    // Pages of the running job (0 before the first drawing).
    int PagesStarted() const { return pages_; }
    // The bytes the PDF printer's running job has written to its file so
    // far (0 for another device or without a job).
    int64_t PdfBytesWritten() const;
    // The running or last job of the PDF printer stopped at
    // PdfPrinterBytesMax (or its file passed what the writer can name).
    bool PdfLimitPassed() const { return limitPassed_; }
    bool JobRunning() const { return painter_ != nullptr; }

private:
    template <class F>
    auto WithFontMetrics(F&& use) const;
    enum class Kind { Pdf, System, Images };
    void Begin();
    QPaintDevice* Device() const;
    QFont CurrentFont() const;
    double Px(float v, bool across) const;
    void ApplyPen(QPainter& p, Color c) const;
    void ResetJob();

    Kind kind_ = Kind::Pdf;
    Kind deviceKind_ = Kind::Pdf;
    std::string name_ = kPdfPrinterName;
    std::string outputFile_;
    std::string workFile_;
    std::string title_;
    int imageDpi_ = 150;
    int pdfDpi_ = 300;
    int16_t paper_ = 9;
    int16_t orientation_ = 1;
    int16_t duplex_ = 1;
    bool colour_ = true;
    int16_t scaleMode_ = 1;
    float curX_ = 0, curY_ = 0;
    std::string fontName_ = "Arial";
    float fontSize_ = 10.0f;
    bool bold_ = false, italic_ = false;
    Color fore_{0};
    int16_t fillStyle_ = 1;
    Color fill_{0};
    int16_t drawWidth_ = 1;
    int16_t drawStyle_ = 0;
    int stretch_ = 3;
    int pages_ = 0;
    bool limitPassed_ = false;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    std::vector<QImage> images_;
};

// The program's printer object.
PrinterObject& Printer();

} // namespace tme
