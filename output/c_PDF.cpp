// The PDF writer: document and file structure, page set-up, units, number
// text, stream compression, pages and form objects.
#include "output/c_PDF.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

#include <zlib.h>

#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_Shifts.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/Numeric.h"
#include "platform/SafeFile.h"

namespace tme {

namespace {

constexpr char kPdfCR = '\r';
// 262144 bytes: the buffer is written out once it reaches this size, and PdfWriteData passes
// blocks at least this large straight to the output.
constexpr size_t kPdfFlushSize = 1 << 18;

// Segments joined by single CRs: one dictionary, written by one line call.
std::string PdfJoinCR(std::initializer_list<std::string> parts) {
    std::string s;
    bool first = true;
    for (const std::string& p : parts) {
        if (!first) s.push_back(kPdfCR);
        s += p;
        first = false;
    }
    return s;
}

// The writer's own output: the safe replacement of the target.
class PdfFileOutput final : public PdfOutput {
public:
    explicit PdfFileOutput(const std::string& path) : file_(path) {}
    // Not part of PdfOutput: PdfOutputFor opens the file before handing it out, so the writer gets
    // only an output that is ready for Write.
    int32_t Open() { return file_.Open(); }
    bool Write(const char* data, size_t n) override { return file_.Write(data, n); }
    bool Commit() override { return file_.Commit(); }
    std::string ErrorText() const override { return file_.ErrorText(); }

private:
    SafeFileWriter file_;
};

// A function set in PdfOutputOpen takes the place of the file output. Otherwise a file that cannot
// be opened gives null, with the cause in error.
std::unique_ptr<PdfOutput> PdfOutputFor(const std::string& path, std::string& error) {
    if (PdfOutputOpen) return PdfOutputOpen(path, error);
    auto file = std::make_unique<PdfFileOutput>(path);
    if (file->Open() != 0) {
        error = file->ErrorText();
        return nullptr;
    }
    return file;
}

// "D:" date of now in local time with its real offset from UTC.
std::string PdfCreationDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    long offset = local.tm_gmtoff / 60;  // minutes east of UTC
    // The sign is taken before labs drops it: an offset of -12600 seconds is -210 minutes and
    // prints as -03'30'.
    const char sign = offset < 0 ? '-' : '+';
    offset = std::labs(offset);
    char zone[48];
    std::snprintf(zone, sizeof zone, "%c%02ld'%02ld'", sign, offset / 60, offset % 60);
    return std::string("D:") + stamp + zone;
}

// A made-up document name: day, hour, minutes, seconds and a random digit,
// as one decimal number written in hexadecimal.
std::string PdfMadeUpName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    static std::mt19937 generator{std::random_device{}()};
    const int digit = std::uniform_int_distribution<int>(0, 9)(generator);
    char decimal[32];
    // On day 7 at 14:05:09 with digit 3 the number is 71405093, which gives the name ~4418E25.pdf.
    // The day has no leading zero; the other parts are padded to keep their places.
    std::snprintf(decimal, sizeof decimal, "%d%02d%02d%02d%d", local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, digit);
    char hex[32];
    std::snprintf(hex, sizeof hex, "%llX", std::stoull(decimal));
    std::string folder = ProgramFolder();
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return folder + "~" + hex + ".pdf";
}

std::string PdfCreatorText() { return "Threadmoor editor version " + VersionText(kPdfProgramVersion, 1); }
std::string PdfProducerText() {
    return "Threadmoor editor - Copyright (c) the Threadmoor editor authors";
}

} // namespace

c_PDF::c_PDF() = default;
c_PDF::~c_PDF() = default;

// ---------------------------------------------------------------------------
// Page set-up and units

void c_PDF::SetMargin(float value) { Margin = PdfToPoints(value); }

void c_PDF::SetPaperWidth(float value) {
    // 255 matches no case of SetPaperSize, so the code no longer stands for a listed format once a
    // side is set by hand.
    PaperSize = 255;
    PaperWidth = PdfToPoints(value);
}

float c_PDF::GetPaperWidth() const { return PdfFromPoints(PaperWidth); }

void c_PDF::SetPaperHeight(float value) {
    PaperSize = 255;
    PaperHeight = PdfToPoints(value);
}

float c_PDF::GetPaperHeight() const { return PdfFromPoints(PaperHeight); }

// The sizes are points, whatever ScaleMode says: 612 x 792 is 8.5 x 11 inches. Another code is
// stored too, but width and height stay as they were.
void c_PDF::SetPaperSize(int32_t value) {
    PaperSize = value;
    switch (value) {
    case 0: PaperWidth = 595.2f; PaperHeight = 842.0f; break;
    case 1: PaperWidth = 842.0f; PaperHeight = 1190.5f; break;
    case 2: PaperWidth = 612.0f; PaperHeight = 792.0f; break;
    case 3: PaperWidth = 612.0f; PaperHeight = 864.0f; break;
    default: break;
    }
}

// ScaleMode 0 is points, 1 inches, 2 millimetres, 3 centimetres; another mode turns every measure
// into 0. In mode 2 a value of 25.4 gives 72 points. The sum is done in double and rounded to
// float once.
float c_PDF::PdfToPoints(float value) const {
    const double v = value;
    switch (ScaleMode) {
    case 0: return static_cast<float>(v);
    case 1: return static_cast<float>(v * 72.0);
    case 2: return static_cast<float>(v * 72.0 / 25.4);
    case 3: return static_cast<float>(v * 72.0 / 2.54);
    default: return 0.0f;
    }
}

float c_PDF::PdfFromPoints(float value) const {
    const double v = value;
    switch (ScaleMode) {
    case 0: return static_cast<float>(v);
    case 1: return static_cast<float>(v / 72.0);
    case 2: return static_cast<float>(v / 72.0 * 25.4);
    case 3: return static_cast<float>(v / 72.0 * 2.54);
    default: return 0.0f;
    }
}

std::string c_PDF::PdfNumFmt(double value, int16_t decimals) {
    // The range test runs on the float, since that is what gets formatted: a double too large for
    // a float shows up here as infinity.
    const float f = static_cast<float>(value);
    // A PDF number has no exponent form and no infinity: such a value is an
    // overflow, never a broken file.
    if (!std::isfinite(f) || std::fabs(f) >= 1e15f) RaiseError(ErrOverflow, "number out of range for a PDF file");
    std::string s = FormatDecimal(f, decimals, false);
    // PDF numbers take a decimal point; a comma would break the number apart for a reader.
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

std::string c_PDF::CompressStream(const std::string& data) {
    const uLong n = static_cast<uLong>(data.size());
    const double wanted = RoundHalfEven(static_cast<double>(n) * 1.01 + 13.0);
    // For 1000 bytes the first estimate is 1010 + 13 = 1023. compressBound is zlib's own worst
    // case, so taking the larger of the two keeps compress from running out of room on data that
    // does not shrink.
    uLongf outLength = std::max<uLongf>(static_cast<uLongf>(wanted), compressBound(n));
    // The buffer is written by the compression before it is read: it is not
    // filled first (a page picture's buffer is megabytes long).
    const std::unique_ptr<Bytef[]> out(new Bytef[outLength]);
    // outLength goes in as the room in the buffer and comes back as the bytes written, which is
    // why the result is cut to it.
    const int rc = compress(out.get(), &outLength, reinterpret_cast<const Bytef*>(data.data()), n);
    // An empty stream would leave a picture without data while the file reads
    // as complete: a failure is raised instead.
    if (rc != Z_OK) RaiseError(rc == Z_MEM_ERROR ? ErrOutOfMemory : ErrDeviceIO, "stream compression failed");
    return std::string(reinterpret_cast<const char*>(out.get()), outLength);
}

// ---------------------------------------------------------------------------
// Output

int64_t c_PDF::FilePosition() const { return Written + static_cast<int64_t>(Buffer.size()) + 1; }

namespace {
// "The PDF file «name» cannot be written/created." and the system's words
// for the cause, where it gave them.
std::string PdfFileFailText(int16_t textId, const std::string& path, const std::string& cause) {
    std::string text = LangText(textId, Quoted(path, true));
    if (!cause.empty()) text += " " + cause;
    return text;
}
} // namespace

// Drops the document for good and then raises the error. With File gone, each later write call
// stops at its "not open" test instead of adding to a broken file, and LastErrorText keeps the
// reason for the caller.
void c_PDF::FailWrite(const std::string& why) {
    LastErrorText = why;
    Buffer.clear();
    File.reset();  // removes the temporary file
    FileNumber = 0;
    OpenStream = StreamKind::None;
    RaiseError(ErrDeviceIO, why);
}

void c_PDF::FlushBuffer() {
    if (Buffer.empty()) return;
    if (!File->Write(Buffer.data(), Buffer.size())) {
        // The cause must be read before FailWrite, which destroys the output that knows it.
        const std::string reason = File->ErrorText();
        FailWrite(PdfFileFailText(TextId(0x3A45), DocumentPath, reason));
    }
    // Moving the count from Buffer to Written leaves FilePosition unchanged. It is done only after
    // the write succeeded.
    Written += static_cast<int64_t>(Buffer.size());
    Buffer.clear();
}

void c_PDF::PdfWriteData(const std::string& bytes) {
    if (!File) RaiseError(ErrBadFileNumber, "the PDF document is not open");
    if (bytes.size() < kPdfFlushSize) {
        PdfWriteRaw(bytes);
        return;
    }
    // What is buffered belongs before this block in the file, so it goes out first; the large
    // block then needs no copy into the buffer.
    FlushBuffer();
    if (!File->Write(bytes.data(), bytes.size())) {
        const std::string reason = File->ErrorText();
        FailWrite(PdfFileFailText(TextId(0x3A45), DocumentPath, reason));
    }
    Written += static_cast<int64_t>(bytes.size());
}

// Adds no line end, unlike PdfWriteLine, so the bytes land in the file exactly as given.
void c_PDF::PdfWriteRaw(const std::string& bytes) {
    if (!File) RaiseError(ErrBadFileNumber, "the PDF document is not open");
    Buffer += bytes;
    if (Buffer.size() >= kPdfFlushSize) FlushBuffer();
}

void c_PDF::PdfWriteLine(const std::string& text) {
    if (!File) RaiseError(ErrBadFileNumber, "the PDF document is not open");
    Buffer += text;
    Buffer += "\r\n";
    if (Buffer.size() >= kPdfFlushSize) FlushBuffer();
}

std::string c_PDF::XrefEntry(int64_t offset) {
    if (offset < 0 || offset > kPdfOffsetMax)
        RaiseError(ErrOverflow, LangText(0x3A40, std::to_string(kPdfOffsetMax)));
    char buf[32];
    // An entry is 18 characters, and the CR LF of PdfWriteLine makes the 20 bytes that PDF
    // prescribes for each, as readers find entries by multiplying. Offset 1234 gives "0000001234
    // 00000 n".
    std::snprintf(buf, sizeof buf, "%010lld 00000 n", static_cast<long long>(offset));
    return buf;
}

// With Number 0 the object takes the next free number and hands it back through the reference.
// Another value is used as it is, which is how the reserved objects 3 and 4 get written after the
// pages that refer to them.
int32_t c_PDF::ObjStart(int32_t& Number) {
    if (!File) RaiseError(ErrBadFileNumber, "the PDF document is not open");
    // Worked out in 64 bits, so that LastObject + 1 cannot overflow before the limit is tested.
    const int64_t number = Number == 0 ? int64_t(LastObject) + 1 : int64_t(Number);
    if (number < 1 || number > kPdfObjectsMax)
        RaiseError(ErrOverflow, LangText(0x3A41, std::to_string(kPdfObjectsMax)));
    // The entry first: an object that cannot be named leaves the numbering
    // as it was.
    std::string entry = XrefEntry(FilePosition() - 1);
    Number = int32_t(number);
    if (Number > LastObject) LastObject = Number;
    // LastObject does not fall here, so the resize keeps the entries already there. The entry of
    // object n sits at index n - 1.
    XrefEntries.resize(static_cast<size_t>(LastObject));
    XrefEntries[static_cast<size_t>(Number) - 1] = std::move(entry);
    PdfWriteLine(std::to_string(Number) + " 0 obj");
    return Number;
}

int32_t c_PDF::ObjStartNew() {
    int32_t number = 0;
    return ObjStart(number);
}

void c_PDF::ObjEnd() { PdfWriteLine("endobj"); }

// Guards drawing operators: outside a stream they would land between objects, where they mean
// nothing.
void c_PDF::RequireStream(const char* what) const {
    if (!File) RaiseError(ErrBadFileNumber, "the PDF document is not open");
    if (OpenStream == StreamKind::None)
        RaiseError(ErrInvalidArgument, std::string(what) + " outside a page or form object");
}

// The opposite guard, for whatever starts an object of its own: PDF objects do not nest, and an
// "obj" line written now would become part of the open stream's data.
void c_PDF::RequireBetweenStreams(const char* what) const {
    if (!File) RaiseError(ErrBadFileNumber, "the PDF document is not open");
    if (OpenStream != StreamKind::None)
        RaiseError(ErrInvalidArgument, std::string(what) + " while a page or form object is open");
}

// ---------------------------------------------------------------------------
// Opening and closing the document

void c_PDF::InitPDFFile(std::string& FileName) {
    // A document still open on this writer is dropped unfinished.
    File.reset();
    Buffer.clear();
    Written = 0;
    OpenStream = StreamKind::None;
    FileNumber = 0;
    LastErrorText.clear();

    if (FileName.empty()) FileName = PdfMadeUpName();
    DocumentPath = FileName;

    std::string why;
    std::unique_ptr<PdfOutput> file = PdfOutputFor(FileName, why);
    if (!file) {
        LastErrorText = PdfFileFailText(TextId(0x3A46), FileName, why);
        return;
    }
    File = std::move(file);
    FileNumber = 1;

    const std::string date = PdfCreationDate();
    PdfWriteLine("%PDF-1.3");
    LastObject = 0;
    XrefEntries.clear();
    // Numbers 1 (information) and 2 (catalog) are fixed because the trailer in ClosePDFFile names
    // them.
    int32_t number = 1;
    ObjStart(number);
    // Title, Author, Subject and KeyWords are written out at this point, so they have to be set
    // before the call; later changes do not reach the file.
    PdfWriteLine(PdfJoinCR({"<<", "/Title (" + PdfEscape(Title) + ")", "/Author (" + PdfEscape(Author) + ")",
                            "/Subject (" + PdfEscape(Subject) + ")",
                            "/Keywords (" + PdfEscape(KeyWords) + ")",
                            "/Creator  (" + PdfEscape(PdfCreatorText()) + ")",
                            "/Producer (" + PdfEscape(PdfProducerText()) + ")",
                            "/CreationDate (" + date + ")", ">>"}));
    ObjEnd();
    number = 2;
    ObjStart(number);
    PdfWriteLine(PdfJoinCR({"<<", "/Type /Catalog", "/Pages 3 0 R", "/PageLayout /OneColumn",
                            "/PageMode /UseThumbs", "/Lang (en) ",
                            "/ViewerPreferences << /HideToolbar false /FitWindow true "
                            "/DisplayDocTitle true /HideWindowUI false >>",
                            ">>"}));
    ObjEnd();
    // Keeps 3 (page tree) and 4 (resources) free. Catalog, pages and forms refer to them from the
    // start, but their content is known only at the end, so ClosePDFFile writes them. The next new
    // object is 5.
    LastObject = 4;
    XrefEntries.resize(4);
}

// Writes what had to wait for the last page: resources, page tree, cross-reference table and
// trailer. The target counts as written only once Commit succeeds.
void c_PDF::ClosePDFFile() {
    if (!File) RaiseError(ErrBadFileNumber, "the PDF document is not open");
    RequireBetweenStreams("Closing the document");
    // A document always has at least one page.
    if (Pages == 0) {
        BeginPage();
        EndPage();
    }

    int32_t number = 4;
    ResourcesObject = ObjStart(number);
    // Fonts, images and forms gathered during the job go into one dictionary, which the page tree
    // passes on to every page and each form names itself.
    std::string res = "<<";
    res.push_back(kPdfCR);
    if (!FontResources.empty()) {
        res += "/Font <<";
        res.push_back(kPdfCR);
        res += FontResources + ">>";
        res.push_back(kPdfCR);
    }
    res += "/ProcSet [/PDF /Text";
    if (!ImageResources.empty()) res += " /ImageB /ImageC /ImageI";
    res += " ]";
    res.push_back(kPdfCR);
    // Images and forms share this one dictionary, so a name may stand for only one of them;
    // RequireNewName sees to that.
    if (!ImageResources.empty() || !FormResources.empty()) {
        res += "/XObject <<";
        res.push_back(kPdfCR);
        res += ImageResources;
        res.push_back(kPdfCR);
        res += FormResources + ">>";
        res.push_back(kPdfCR);
    }
    res += ">>";
    PdfWriteLine(res);
    ObjEnd();

    number = 3;
    ObjStart(number);
    // The page objects carry no boxes of their own and inherit these, so the paper size, margin
    // and orientation in force at closing apply to all pages alike. Margin 36 on 612 x 792 crops
    // to 36 36 576 756.
    const float right = PaperWidth - Margin;
    const float top = PaperHeight - Margin;
    PdfWriteLine(PdfJoinCR(
        {"<<", "/Type /Pages", "/Count " + std::to_string(Pages),
         "/MediaBox [0 0 " + PdfNumFmt(PaperWidth, 3) + " " + PdfNumFmt(PaperHeight, 3) + "]",
         "/CropBox [" + PdfNumFmt(Margin, 3) + " " + PdfNumFmt(Margin, 3) + " " + PdfNumFmt(right, 3) + " " +
             PdfNumFmt(top, 3) + "]",
         Orientation == 1 ? "/Rotate 90" : "", "/Kids [" + PageRefs + " ]",
         "/Resources " + std::to_string(ResourcesObject) + " 0 R", ">>"}));
    ObjEnd();

    // Taken before "xref" is written, since startxref must give the offset of that very word,
    // counted from 0.
    const int64_t xref = FilePosition() - 1;
    PdfWriteLine("xref");
    // Counts the free entry 0 as well: with LastObject 9 the table runs "0 10", and /Size below
    // must be the same 10.
    PdfWriteLine("0 " + std::to_string(LastObject + 1));
    PdfWriteLine("0000000000 65535 f");
    // Written in object order without numbers: a reader knows an object by its place, so every
    // number up to LastObject needs its entry by now.
    for (const std::string& entry : XrefEntries) PdfWriteLine(entry);
    PdfWriteLine(PdfJoinCR({"trailer", "<<", "/Size " + std::to_string(LastObject + 1), "/Info 1 0 R",
                            "/Root 2 0 R", ">>"}));
    PdfWriteLine("startxref\r" + std::to_string(xref));
    PdfWriteLine("%%EOF\r");
    // The table and trailer may still sit in the buffer, and Commit knows nothing of it.
    FlushBuffer();
    if (!File->Commit()) {
        const std::string reason = File->ErrorText();
        FailWrite(PdfFileFailText(TextId(0x3A45), DocumentPath, reason));
    }
    // The document is finished; a further page or line needs a new InitPDFFile.
    File.reset();
}

// ---------------------------------------------------------------------------
// Pages

int32_t c_PDF::BeginPage() {
    RequireBetweenStreams("A page");
    const int32_t p = ObjStartNew();
    ++Pages;
    PdfWriteLine(PdfJoinCR({"<<", "/Type /Page", "/Parent 3 0 R",
                            "/Contents " + std::to_string(p + 1) + " 0 R", ">>"}));
    ObjEnd();
    PageRefs += std::to_string(p) + " 0 R ";
    int32_t contents = p + 1;
    ObjStart(contents);
    // The length is not known yet, so it is named as object p + 2, which EndPage writes. No other
    // object may start before then, or the number would go to it. PdfWriteLine's CR LF matters
    // here: PDF does not accept a lone CR after "stream".
    PdfWriteLine("<< /Length " + std::to_string(p + 2) + " 0 R >>\rstream");
    StreamStart = FilePosition();
    OpenStream = StreamKind::Page;
    // Runs once Pages is counted up and the stream is marked open, as it needs both. Coming before
    // the caller's drawing, the repeated forms lie beneath the page's own content.
    PdfObjectDraw();
    // PDF starts each page with these text settings at their defaults, so the remembered values
    // must go back too, or they would differ from what the page really uses.
    CharSpacing = 0.0f;
    WordSpacing = 0.0f;
    TextHorizontalScaling = 100.0f;
    return Pages;
}

void c_PDF::EndPage() {
    if (!File) RaiseError(ErrBadFileNumber, "the PDF document is not open");
    if (OpenStream != StreamKind::Page) RaiseError(ErrInvalidArgument, "No page is open");
    // StreamStart changes from a position into a length here. It must be taken before "endstream"
    // is written, which is not part of the data.
    StreamStart = FilePosition() - StreamStart;
    PdfWriteLine("endstream");
    ObjEnd();
    OpenStream = StreamKind::None;
    // Gets number p + 2, the one the stream's /Length already names.
    ObjStartNew();
    PdfWriteLine(std::to_string(StreamStart));
    ObjEnd();
}

// ---------------------------------------------------------------------------
// Form objects

void c_PDF::StartObject(const std::string& ObjectName, int32_t PageFlags) {
    RequireBetweenStreams("A form object");
    // Name and count are dealt with before the first byte is written, so an error raised there
    // leaves no half-written object behind.
    RequireNewName(ObjectName, true);
    const int16_t formCount = Narrow16(int64_t(FormCount) + 1);
    // The form is n and its length object n + 1, written by EndObject, so as with pages no other
    // object may start in between. The box uses the paper size and margin of this moment, not
    // those at closing.
    const int32_t n = ObjStartNew();
    const float right = PaperWidth - Margin;
    const float top = PaperHeight - Margin;
    // The form names the shared resources, so that what its content draws is
    // found wherever the form is painted.
    PdfWriteLine(PdfJoinCR({"<<", "/Type /XObject", "/Subtype /Form", "/FormType 1", "/Name /" + ObjectName,
                            "/BBox [" + PdfNumFmt(Margin, 3) + " " + PdfNumFmt(Margin, 3) + " " +
                                PdfNumFmt(right, 3) + " " + PdfNumFmt(top, 3) + "]",
                            "/Matrix [1 0 0 1 0 0]", "/Resources 4 0 R",
                            "/Length " + std::to_string(n + 1) + " 0 R >>", "stream"}));
    StreamStart = FilePosition();
    OpenStream = StreamKind::Form;
    OpenFormName = ObjectName;
    FormResources += "/" + ObjectName + " " + std::to_string(n) + " 0 R ";
    FormResources.push_back(kPdfCR);
    FormCount = formCount;
    // Entered at the start, not in EndObject, so the name is taken while the form is still being
    // drawn.
    Forms.push_back({ObjectName, PageFlags});
}

void c_PDF::EndObject() {
    if (!File) RaiseError(ErrBadFileNumber, "the PDF document is not open");
    if (OpenStream != StreamKind::Form) RaiseError(ErrInvalidArgument, "No form object is open");
    // As in EndPage: the position becomes the length before "endstream" goes out.
    StreamStart = FilePosition() - StreamStart;
    PdfWriteLine("endstream");
    ObjEnd();
    OpenStream = StreamKind::None;
    OpenFormName.clear();
    ObjStartNew();
    PdfWriteLine(std::to_string(StreamStart));
    ObjEnd();
}

void c_PDF::DrawObject(const std::string& ObjectName) {
    RequireStream("A form object is drawn");
    const bool known = std::any_of(Forms.begin(), Forms.end(),
                                   [&](const PdfFormEntry& f) { return f.Name == ObjectName; });
    if (!known) RaiseError(ErrInvalidArgument, "Form object " + ObjectName + " is not defined");
    // The open form is already in Forms and passes the test above, so drawing itself has to be
    // refused separately; a reader would otherwise recurse without end.
    if (OpenStream == StreamKind::Form && ObjectName == OpenFormName)
        RaiseError(ErrInvalidArgument, "Form object " + ObjectName + " cannot draw itself");
    PdfWriteLine("/" + ObjectName + " Do");
}

// Paints forms in the order they were defined, later ones on top. A form defined after a page was
// begun is missing from that page.
void c_PDF::PdfObjectDraw() {
    const int32_t p = Pages;
    for (const PdfFormEntry& form : Forms) {
        const int32_t f = form.PageFlags;
        // Bits 1, 2 and 4 together mean every page, and bit 8 then has no effect: 15 paints page 1
        // as well. Alone, 2 means even pages and 4 odd ones; 12 is odd pages without the first, so
        // 3, 5, 7. Bit 1 by itself paints nothing.
        const bool all = (f & 7) == 7;
        const bool even = (p % 2 == 0) && (f & 2);
        const bool odd = (p % 2 == 1) && (f & 4) && !(p == 1 && (f & 8));
        if (all || even || odd) DrawObject(form.Name);
    }
}

// ---------------------------------------------------------------------------
// Resource names

void c_PDF::RequirePdfName(const std::string& name) {
    // A PDF name of regular characters only: no blank, delimiter or '#'.
    static const std::string kDelimiters = "()<>[]{}/%#";
    if (name.empty()) RaiseError(ErrInvalidArgument, "A resource needs a name");
    for (unsigned char c : name)
        if (c < 33 || c > 126 || kDelimiters.find(static_cast<char>(c)) != std::string::npos)
            RaiseError(ErrInvalidArgument, "Name " + name + " is not a valid PDF name");
}

// Fonts have their own dictionary, so a font and a form may share a name, but two fonts may not,
// nor may an image and a form. Upper and lower case count as different.
void c_PDF::RequireNewName(const std::string& name, bool xobject) const {
    RequirePdfName(name);
    const auto& list = xobject ? ImageNames : FontNames;
    bool taken = std::find(list.begin(), list.end(), name) != list.end();
    if (xobject)
        taken = taken || std::any_of(Forms.begin(), Forms.end(),
                                     [&](const PdfFormEntry& f) { return f.Name == name; });
    if (taken) RaiseError(ErrInvalidArgument, "Resource name " + name + " is already used");
}

} // namespace tme
