// The printer object over the toolkit's printing.
#include "platform/Printer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"

namespace tme {

namespace {

// One row of the paper table: the toolkit's size and the text shown for it. A row's place in the
// table gives its code, code 1 being row 0, so rows must not be reordered.
struct PaperRowPrn {
    QPageSize::PageSizeId Id;
    const char* Text;
};

// Codes 1..13 as the print dialog lists them; the "small" sizes are the same
// paper as their big sisters.
const PaperRowPrn kPaperRowsPrn[13] = {
    {QPageSize::Letter, "Letter (8.5 x 11 in)"},     {QPageSize::Letter, "Small letter (8.5 x 11 in)"},
    {QPageSize::Tabloid, "Tabloid (11 x 17 in)"},    {QPageSize::Ledger, "Ledger (17 x 11 in)"},
    {QPageSize::Legal, "Legal (8.5 x 14 in)"},       {QPageSize::Statement, "Statement (5.5 x 8.5 in)"},
    {QPageSize::Executive, "Executive (7.5 x 10 in)"}, {QPageSize::A3, "A3 (29.7 x 42 cm)"},
    {QPageSize::A4, "A4 (21 x 29.7 cm)"},            {QPageSize::A4, "Small A4 (21 x 29.7 cm)"},
    {QPageSize::A5, "A5 (14.8 x 21 cm)"},            {QPageSize::B4, "B4 (25 x 35.3 cm)"},
    {QPageSize::B5, "B5 (17.65 x 25 cm)"}};

// The family that answers a font name on this system.
QString FamilyOfPrn(const std::string& name) {
    const QString n = AnsiToQString(name);
    // The two lookups are static, so they run once, at the first call, and their answers hold for
    // the rest of the run. A font installed later is not noticed.
    static const bool liberationSans = QFontDatabase::hasFamily("Liberation Sans");
    static const bool liberationSerif = QFontDatabase::hasFamily("Liberation Serif");
    if (n.compare("Arial", Qt::CaseInsensitive) == 0 && liberationSans) return "Liberation Sans";
    if (n.compare("Times New Roman", Qt::CaseInsensitive) == 0 && liberationSerif) return "Liberation Serif";
    return n;
}

// Splits text at CR LF, LF or a lone CR. Empty parts are kept, so an empty text gives one empty
// line and "a\n" gives two; Print and TextHeight both count lines this way and so agree.
QList<QString> SplitLinesPrn(const QString& s) {
    QString t = s;
    // The pair has to be replaced before the lone CR. The other way round, "a\r\nb" would become
    // "a\n\nb" and gain an empty line.
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t.split('\n');
}

} // namespace

QPageSize::PageSizeId PaperSizeIdOfCode(int16_t code) {
    // The range check guards the table access below: code 13 reads row 12, the last one.
    if (code < 1 || code > 13) return QPageSize::Custom;
    return kPaperRowsPrn[code - 1].Id;
}

std::string PaperSizeText(int16_t code) {
    if (code < 1 || code > 13) return {};
    return kPaperRowsPrn[code - 1].Text;
}

// Searches from code 1 upward, so a size listed twice gives its lower code: Letter gives 1 and not
// 2, A4 gives 9 and not 10.
int16_t PaperSizeCodeOfId(QPageSize::PageSizeId id) {
    for (int16_t c = 1; c <= 13; ++c)
        if (kPaperRowsPrn[c - 1].Id == id) return c;
    return 0;
}

PrinterObject::PrinterObject() = default;

// A job still open is dropped, not finished. Errors are swallowed because an exception that leaves
// a destructor ends the program.
PrinterObject::~PrinterObject() {
    try {
        if (painter_) KillDoc();
    } catch (...) {
    }
}

void PrinterObject::Select(const std::string& deviceName) {
    if (painter_) RaiseError(ErrInvalidArgument, "a print job is running");
    if (deviceName == kPdfPrinterName) {
        // Both kinds are set, so choosing a device also leaves page picture mode, and deviceKind_
        // remembers what UsePageImages(0) goes back to.
        kind_ = deviceKind_ = Kind::Pdf;
        name_ = deviceName;
        return;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(AnsiToQString(deviceName));
    if (info.isNull()) RaiseError(ErrDeviceIO, "no printer of that name");
    kind_ = deviceKind_ = Kind::System;
    name_ = deviceName;
    // The printer's default paper becomes the current one when it is among the thirteen sizes.
    // Otherwise the paper chosen before stays.
    const int16_t code = PaperSizeCodeOfId(info.defaultPageSize().id());
    if (code != 0) paper_ = code;
}

void PrinterObject::UsePageImages(int dpi) {
    if (painter_) RaiseError(ErrInvalidArgument, "a print job is running");
    // Only kind_ changes here. name_ and deviceKind_ keep the device, so a zero or negative dpi
    // brings it back.
    if (dpi > 0) {
        kind_ = Kind::Images;
        imageDpi_ = dpi;
    } else {
        kind_ = deviceKind_;
    }
}

// PDF files and page pictures take all thirteen codes. A system printer is asked anew at each
// call, and two codes that share a size are accepted together: a printer that offers A4 gives both
// 9 and 10.
std::vector<int16_t> PrinterObject::PaperCodesAccepted() const {
    std::vector<int16_t> codes;
    if (kind_ != Kind::System) {
        for (int16_t c = 1; c <= 13; ++c) codes.push_back(c);
        return codes;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(AnsiToQString(name_));
    const QList<QPageSize> sizes = info.supportedPageSizes();
    for (int16_t c = 1; c <= 13; ++c)
        for (const QPageSize& s : sizes)
            if (s.id() == PaperSizeIdOfCode(c)) {
                codes.push_back(c);
                // Stops at the first match, so a code is listed once even if the printer names the
                // size more than once.
                break;
            }
    return codes;
}

void PrinterObject::SetPaperSize(int16_t code) {
    const std::vector<int16_t> ok = PaperCodesAccepted();
    if (std::find(ok.begin(), ok.end(), code) == ok.end()) RaiseError(ErrInvalidArgument, "paper size refused");
    paper_ = code;
}

void PrinterObject::SetOrientation(int16_t value) {
    if (value != 1 && value != 2) RaiseError(ErrInvalidArgument, "orientation");
    // Width() and Height() read orientation_, so a change during a job would swap the sides they
    // report while the open page keeps its shape. The call is ignored without an error.
    if (painter_) return;   // the set-up is taken at the first page
    orientation_ = value;
}

void PrinterObject::SetDuplex(int16_t value) {
    if (value < 1 || value > 3) RaiseError(ErrInvalidArgument, "duplex");
    duplex_ = value;
}

int PrinterObject::Dpi() const {
    switch (kind_) {
    case Kind::Images: return imageDpi_;
    case Kind::Pdf: return pdfDpi_;
    // A system printer is opened only by Begin, so until then 600 stands in for its resolution.
    case Kind::System: return printer_ ? printer_->resolution() : 600;
    }
    return 600;
}

// Sizes come in points, 72 to the inch, and a point is 20 twips. Letter is 612 x 792 points, so it
// gives 12240 twips upright and 15840 in landscape, where the sides change places.
float PrinterObject::Width() const {
    const QSizeF s = QPageSize(PaperSizeIdOfCode(paper_)).size(QPageSize::Point);
    return static_cast<float>((orientation_ == 2 ? s.height() : s.width()) * 20.0);
}

float PrinterObject::Height() const {
    const QSizeF s = QPageSize(PaperSizeIdOfCode(paper_)).size(QPageSize::Point);
    return static_cast<float>((orientation_ == 2 ? s.width() : s.height()) * 20.0);
}

void PrinterObject::SetScaleMode(int16_t mode) {
    if (mode != 1 && mode != 3) RaiseError(ErrInvalidArgument, "scale mode");
    if (mode == scaleMode_) return;
    // The current position is converted so that it stays at the same spot on the page. At 300 dpi
    // a pixel is 4.8 twips, so going to pixels turns 1440 into 300, and going back turns 300 into
    // 1440.
    const float k = mode == 3 ? 1.0f / TwipsPerPixelX() : TwipsPerPixelX();
    const float ky = mode == 3 ? 1.0f / TwipsPerPixelY() : TwipsPerPixelY();
    curX_ *= k;
    curY_ *= ky;
    scaleMode_ = mode;
}

void PrinterObject::SetFontName(const std::string& name) {
    if (name.empty()) RaiseError(ErrInvalidArgument, "font name");
    fontName_ = name;
}

void PrinterObject::SetFontSize(float points) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (!(points > 0.0f) || points > 2048.0f) RaiseError(ErrInvalidArgument, "font size");
    fontSize_ = points;
}

int PrinterObject::SetStretchMode(int mode) {
    const int before = stretch_;
    stretch_ = mode;
    // The hint on a running painter is changed at once; without a job, Begin applies the stored
    // mode. Only 4 turns smoothing on.
    if (painter_) painter_->setRenderHint(QPainter::SmoothPixmapTransform, mode == 4);
    // A stored mode of 0 is reported as 3, so a caller that saves the answer and sets it again
    // gets plain stretching.
    return before == 0 ? 3 : before;
}

QFont PrinterObject::CurrentFont() const {
    QFont f(FamilyOfPrn(fontName_));
    f.setPointSizeF(fontSize_);
    f.setBold(bold_);
    f.setItalic(italic_);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double PrinterObject::Px(float v, bool across) const {
    if (scaleMode_ == 3) return v;
    return v / (across ? TwipsPerPixelX() : TwipsPerPixelY());
}

QPaintDevice* PrinterObject::Device() const {
    if (kind_ == Kind::Images) return images_.empty() ? nullptr : const_cast<QImage*>(&images_.back());
    return printer_.get();
}

namespace {

// Why a PDF file could not be written into the folder of `work`: the
// folder is tried with a small file of its own (removed again), and what
// the system answers gives the error's number (a full disk, a folder that
// cannot be written or is gone); a folder that takes it gives the device's.
int32_t PrPdfFolderFault(const std::string& work) {
    const std::string probe = SysPath(work + ".probe");
    // O_EXCL makes the call fail if the name is taken, so an existing file is neither overwritten
    // nor removed by the unlink below.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int e = fd < 0 ? errno : 0;
    if (fd >= 0) {
        static const char zeros[4096] = {};
        // Writes 16 blocks of 4096 bytes, 64 KiB in all, since a full disk may still take an empty
        // file. A short write sets no errno and is counted as a full disk.
        for (int i = 0; i < 16 && e == 0; ++i) {
            const ssize_t n = ::write(fd, zeros, sizeof zeros);
            if (n != static_cast<ssize_t>(sizeof zeros)) e = n < 0 ? errno : ENOSPC;
        }
        // Some file systems report a lack of room only when the data is forced out or the file
        // closed, so both answers are checked. The first error found is kept.
        if (e == 0 && ::fsync(fd) != 0) e = errno;
        if (::close(fd) != 0 && e == 0) e = errno;
        ::unlink(probe.c_str());
    }
    switch (e) {
    case 0: return ErrDeviceIO;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return ErrDiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return ErrPermissionDenied;
    case ENOENT:
    case ENOTDIR: return ErrPathNotFound;
    default: return ErrDeviceIO;
    }
}

// Whether a written PDF file is whole: it ends with its end-of-file mark
// (a write that the disk cut short leaves it out).
bool PrPdfWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0) return false;
    // The mark stands at the end of a PDF file, so at most the last 1024 bytes are read; a shorter
    // file is read whole.
    const std::streamoff tail = std::min<std::streamoff>(size, 1024);
    in.seekg(size - tail);
    std::string end(static_cast<size_t>(tail), '\0');
    in.read(end.data(), tail);
    return in.good() && end.find("%%EOF") != std::string::npos;
}

} // namespace

// Starts the job at the first drawing and does nothing while one runs, so each drawing method can
// call it first. A set painter_ is the sign of a running job, which is why the failure paths below
// reset it before they raise.
void PrinterObject::Begin() {
    if (painter_) return;
    limitPassed_ = false;
    images_.clear();
    const QPageSize size(PaperSizeIdOfCode(paper_));
    const QPageLayout::Orientation turn = orientation_ == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (kind_ == Kind::Images) {
        const int w = static_cast<int>(std::lround(Width() / TwipsPerPixelX()));
        const int h = static_cast<int>(std::lround(Height() / TwipsPerPixelY()));
        // The limit is 268,435,456 pixels, about 1 GiB at four bytes each. Letter at 150 dpi is
        // 1275 x 1650 and passes; the product is taken in 64 bits so that it cannot overflow.
        if (w < 1 || h < 1 || int64_t(w) * h > (int64_t(256) << 20)) RaiseError(ErrOutOfMemory, "page picture");
        QImage page(w, h, QImage::Format_RGB32);
        page.fill(Qt::white);
        // Fonts are sized in points, so the picture must carry its resolution or text would come
        // out at the wrong size. 150 dpi is 150 / 0.0254, rounded to 5906 dots per metre.
        const int dpm = static_cast<int>(std::lround(imageDpi_ / 0.0254));
        page.setDotsPerMeterX(dpm);
        page.setDotsPerMeterY(dpm);
        images_.push_back(page);
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(&images_.back())) {
            painter_.reset();
            RaiseError(ErrDeviceIO, "cannot draw the page");
        }
    } else {
        if (kind_ == Kind::Pdf) {
            if (outputFile_.empty()) RaiseError(ErrPathFileAccess, "no file for the PDF printer");
            printer_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
            printer_->setOutputFormat(QPrinter::PdfFormat);
            printer_->setResolution(pdfDpi_);
            // The pages go into a work file, and EndDoc renames it over the target. EndDoc works
            // the target out again from outputFile_, so the path must keep its value while the job
            // runs.
            const std::string real = FileRealTarget(outputFile_);
            workFile_ = FileWorkName(real.empty() ? outputFile_ : real);
            printer_->setOutputFileName(AnsiToQString(workFile_));
            printer_->setCreator("Threadmoor editor");
        } else {
            printer_ = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(AnsiToQString(name_)),
                                                  QPrinter::HighResolution);
        }
        printer_->setDocName(AnsiToQString(title_));
        // Full page with zero margins puts the origin at the corner of the paper, so coordinates
        // agree with Width() and Height(), which measure the whole sheet.
        printer_->setFullPage(true);
        printer_->setPageSize(size);
        printer_->setPageOrientation(turn);
        printer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        printer_->setDuplex(duplex_ == 2 ? QPrinter::DuplexLongSide : QPrinter::DuplexNone);
        printer_->setColorMode(colour_ ? QPrinter::Color : QPrinter::GrayScale);
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(printer_.get())) {
            painter_.reset();
            printer_.reset();
            if (!workFile_.empty()) {
                std::error_code ec;
                std::filesystem::remove(std::filesystem::u8path(workFile_), ec);
                RaiseError(PrPdfFolderFault(workFile_), "the PDF file cannot be made");
            }
            RaiseError(ErrDeviceIO, "the printer cannot be opened");
        }
    }
    painter_->setRenderHint(QPainter::LosslessImageRendering, true);
    painter_->setRenderHint(QPainter::Antialiasing, true);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, stretch_ == 4);
    pages_ = 1;
}

void PrinterObject::ApplyPen(QPainter& p, Color c) const {
    QPen pen(ToQColor(c));
    pen.setWidthF(std::max<int16_t>(drawWidth_, 1));
    pen.setStyle(drawStyle_ == 1 ? Qt::DashLine : drawStyle_ == 2 ? Qt::DotLine
                 : drawStyle_ == 3 ? Qt::DashDotLine : drawStyle_ == 4 ? Qt::DashDotDotLine
                 : drawStyle_ == 5 ? Qt::NoPen : Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
}

void PrinterObject::Print(const std::string& text, bool newline) {
    Begin();
    QPainter& p = *painter_;
    const QFont f = CurrentFont();
    p.setFont(f);
    const QFontMetricsF m(f, p.device());
    const QList<QString> lines = SplitLinesPrn(AnsiToQString(text));
    // The first line starts at the current position, later ones at the left edge. Drawing takes
    // the baseline, so the ascent is added to y, which is the top of the line.
    double x = Px(curX_, true), y = Px(curY_, false);
    const double x0 = 0.0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            x = x0;
            y += m.height();
        }
        if (!lines[i].isEmpty()) {
            p.setPen(ToQColor(fore_));
            p.drawText(QPointF(x, y + m.ascent()), lines[i]);
            x += m.horizontalAdvance(lines[i]);
        }
    }
    // The position was worked out in pixels and is stored in the scale unit, so it is multiplied
    // by the twips per pixel unless the unit is pixels.
    const double k = scaleMode_ == 3 ? 1.0 : TwipsPerPixelX();
    const double ky = scaleMode_ == 3 ? 1.0 : TwipsPerPixelY();
    if (newline) {
        curX_ = 0.0f;
        curY_ = static_cast<float>((y + m.height()) * ky);
    } else {
        curX_ = static_cast<float>(x * k);
        curY_ = static_cast<float>(y * ky);
    }
}

// The metrics of the current font on the device being drawn, or before a
// page is begun on the device the job will draw on.
template <class F>
auto PrinterObject::WithFontMetrics(F&& use) const {
    // The return type is deduced from the body, so this definition must stay above TextWidth and
    // TextHeight. With no page begun, a small picture or a temporary PDF printer of the same
    // resolution lends its metrics, so measuring starts no job.
    QImage probe;
    QPaintDevice* d = painter_ ? painter_->device() : nullptr;
    std::unique_ptr<QPrinter> temp;
    if (!d) {
        if (kind_ == Kind::Images) {
            probe = QImage(8, 8, QImage::Format_RGB32);
            const int dpm = static_cast<int>(std::lround(imageDpi_ / 0.0254));
            probe.setDotsPerMeterX(dpm);
            probe.setDotsPerMeterY(dpm);
            d = &probe;
        } else if (printer_) {
            d = printer_.get();
        } else {
            temp = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
            temp->setOutputFormat(QPrinter::PdfFormat);
            temp->setResolution(Dpi());
            d = temp.get();
        }
    }
    return use(QFontMetricsF(CurrentFont(), d));
}

float PrinterObject::TextWidth(const std::string& text) const {
    const double w = WithFontMetrics([&](const QFontMetricsF& m) {
        double widest = 0;
        for (const QString& l : SplitLinesPrn(AnsiToQString(text))) widest = std::max(widest, m.horizontalAdvance(l));
        return widest;
    });
    return static_cast<float>(scaleMode_ == 3 ? w : w * TwipsPerPixelX());
}

float PrinterObject::TextHeight(const std::string& text) const {
    const double h = WithFontMetrics([&](const QFontMetricsF& m) {
        return m.height() * static_cast<double>(SplitLinesPrn(AnsiToQString(text)).size());
    });
    return static_cast<float>(scaleMode_ == 3 ? h : h * TwipsPerPixelY());
}

void PrinterObject::Line(float x1, float y1, float x2, float y2, std::optional<Color> colour) {
    Begin();
    ApplyPen(*painter_, colour.value_or(fore_));
    painter_->drawLine(QPointF(Px(x1, true), Px(y1, false)), QPointF(Px(x2, true), Px(y2, false)));
    curX_ = x2;
    curY_ = y2;
}

void PrinterObject::Box(float x1, float y1, float x2, float y2, std::optional<Color> colour, bool filled) {
    Begin();
    QPainter& p = *painter_;
    // Normalizing lets the corners come in any order. The current position still ends at the
    // second corner as given.
    const QRectF r = QRectF(QPointF(Px(x1, true), Px(y1, false)), QPointF(Px(x2, true), Px(y2, false))).normalized();
    const Color c = colour.value_or(fore_);
    if (filled) {
        p.fillRect(r, ToQColor(c));
    } else {
        if (fillStyle_ == 0) p.fillRect(r, ToQColor(fill_));
        ApplyPen(p, c);
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the outline is moved in by half its width to keep its
        // outer edge on the box: 1.5 pixels for a width of 3.
        const double half = std::max<int16_t>(drawWidth_, 1) * 0.5;
        p.drawRect(r.adjusted(half, half, -half, -half));
    }
    curX_ = x2;
    curY_ = y2;
}

void PrinterObject::Circle(float x, float y, float radius, std::optional<Color> colour) {
    Begin();
    QPainter& p = *painter_;
    ApplyPen(p, colour.value_or(fore_));
    p.setBrush(fillStyle_ == 0 ? QBrush(ToQColor(fill_)) : QBrush(Qt::NoBrush));
    const double r = Px(radius, true);
    p.drawEllipse(QPointF(Px(x, true), Px(y, false)), r, r);
    p.setBrush(Qt::NoBrush);
    curX_ = x;
    curY_ = y;
}

void PrinterObject::DrawPicture(const QImage& picture, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                                int sh) {
    // The page is begun even when the checks below find nothing to draw, so such a call still
    // starts a job.
    Begin();
    if (picture.isNull() || dw == 0 || dh == 0 || sw <= 0 || sh <= 0) return;
    // Antialiasing is off for this copy only, so the picture's edges are not blended with the
    // page; restore brings the hint back.
    painter_->save();
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->drawImage(QRectF(dx, dy, dw, dh), picture, QRectF(sx, sy, sw, sh));
    painter_->restore();
}

void PrinterObject::NewPage() {
    // Without a job this opens page one and adds no second page, so a caller may start with
    // NewPage and get no blank sheet. The current position is left as it was.
    if (!painter_) {
        Begin();
        return;
    }
    if (kind_ == Kind::Images) {
        // The painter must let go of the picture before the push: the vector may move its elements
        // as it grows, and the painter would be left with a pointer to the old place.
        painter_->end();
        QImage page(images_.back().size(), QImage::Format_RGB32);
        page.fill(Qt::white);
        page.setDotsPerMeterX(images_.back().dotsPerMeterX());
        page.setDotsPerMeterY(images_.back().dotsPerMeterY());
        images_.push_back(page);
        painter_->begin(&images_.back());
        // Beginning a painter resets its hints, so they are set again for each page.
        painter_->setRenderHint(QPainter::Antialiasing, true);
        painter_->setRenderHint(QPainter::TextAntialiasing, true);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, stretch_ == 4);
    } else {
        if (kind_ == Kind::Pdf && PdfBytesWritten() > PdfPrinterBytesMax) {
            // The job stays open after this error, and KillDoc is what removes the work file. The
            // flag outlives the job and is cleared by the next Begin.
            limitPassed_ = true;
            RaiseError(ErrOverflow, "the PDF file passes the largest size the printing writes");
        }
        if (!printer_->newPage()) RaiseError(ErrDeviceIO, "the printer refused a new page");
    }
    ++pages_;
    curX_ = curY_ = 0.0f;
}

int64_t PrinterObject::PdfBytesWritten() const {
    if (kind_ != Kind::Pdf || workFile_.empty()) return 0;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(std::filesystem::u8path(workFile_), ec);
    return ec ? 0 : int64_t(size);
}

// Clears what belongs to one job. The painter goes before the printer it draws on. Page pictures
// stay, so they can be looked at after EndDoc, while paper, font and colours carry over to the
// next job.
void PrinterObject::ResetJob() {
    painter_.reset();
    printer_.reset();
    workFile_.clear();
    pages_ = 0;
    scaleMode_ = 1;
    curX_ = curY_ = 0.0f;
}

void PrinterObject::EndDoc() {
    if (!painter_) {
        ResetJob();
        return;
    }
    const bool ok = painter_->end();
    // Copied first because ResetJob clears it. The reset also destroys the printer, so the checks
    // below look at a file that is no longer being written.
    const std::string work = workFile_;
    const bool pdf = kind_ == Kind::Pdf;
    ResetJob();
    if (!pdf) {
        if (!ok) RaiseError(ErrDeviceIO, "the printer did not take the document");
        return;
    }
    const std::filesystem::path w = std::filesystem::u8path(work);
    std::error_code ec;
    if (!ok || !std::filesystem::exists(w, ec) || std::filesystem::file_size(w, ec) == 0 || !PrPdfWhole(w)) {
        std::filesystem::remove(w, ec);
        RaiseError(PrPdfFolderFault(work), "the PDF file could not be written");
    }
    // A file whose places passed 31 bits would be damaged.
    const uintmax_t size = std::filesystem::file_size(w, ec);
    // NewPage checks the size only when another page starts, so a last or single page can still
    // pass the limit. This catches it before the target is touched.
    if (!ec && size > uintmax_t(INT32_MAX)) {
        std::filesystem::remove(w, ec);
        limitPassed_ = true;
        RaiseError(ErrOverflow, "the PDF file passes the largest size the printing writes");
    }
    const std::string real = FileRealTarget(outputFile_);
    // The old target stays as it was until this rename replaces it; the failures above leave it
    // alone.
    std::filesystem::rename(w, std::filesystem::u8path(real.empty() ? outputFile_ : real), ec);
    if (ec) {
        std::filesystem::remove(w, ec);
        RaiseError(ErrPathFileAccess, "the PDF file could not be put in place");
    }
}

void PrinterObject::KillDoc() {
    const std::string work = workFile_;
    const bool pdf = kind_ == Kind::Pdf;
    // The abort comes before the painter ends, because ending it would hand the pages to the print
    // system. A PDF job needs none, as its work file is removed once the printer is gone.
    if (painter_ && printer_ && !pdf) printer_->abort();
    if (painter_ && painter_->isActive()) painter_->end();
    ResetJob();
    if (kind_ == Kind::Images) images_.clear();
    if (pdf && !work.empty()) {
        std::error_code ec;
        std::filesystem::remove(std::filesystem::u8path(work), ec);
    }
}

PrinterObject& Printer() {
    // Made at the first call and destroyed at program exit, where the destructor drops a job still
    // running.
    static PrinterObject printer;
    return printer;
}

} // namespace tme
