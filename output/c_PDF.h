#pragma once
// The program's own PDF writer: one object writes one PDF 1.3 document
// straight to a file, object by object, with pages of text, path and picture
// operators, fonts described by built-in metrics (nothing embedded),
// Flate-compressed pictures read from BMP files, reusable form objects, and a
// cross-reference table and trailer at the end.
//
// The document goes to a temporary file beside the target, which replaces the
// target only when ClosePDFFile has written every byte: a writer that fails,
// or that is dropped before it is closed, leaves no half-written file behind,
// and LastError says why it failed.
//
// Coordinates come in the unit of ScaleMode and are written in points; y grows
// upwards from the lower edge of the page. Texts are Windows-1252 bytes.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tme {

// The program version written into the document information (1.47).
constexpr int32_t kPdfProgramVersion = 14700;

// The metrics of one built-in font face.
struct PdfFontMetrics {
    std::string BaseFontName;    // "Arial,Bold" ...
    uint8_t FirstChar = 0;
    uint8_t LastChar = 0;
    std::string DescriptorText;  // the font descriptor's entries
    std::array<int32_t, 256> Widths{};  // by character code; FirstChar..LastChar filled
    int32_t MissingWidth = 0;
};

// The samples of one picture made ready for the file: checked against their
// size and depth and compressed as the image object holds them. Making it
// touches no writer, so that pictures can be made ready on other threads
// while the writer goes on; LoadEncodedImage writes it.
struct PdfImageEncoded {
    std::string Data;      // the image stream's bytes
    std::string Palette;   // 1, 4 and 8 bits: the palette bytes
    int32_t Width = 0, Height = 0;
    uint8_t Bits = 24;
    int32_t Gray = 0;
    bool Compressed = true;
};

// The largest object number a document holds (the readers' own limit for
// PDF 1.3) and the largest byte offset its cross-reference table can name
// (ten decimal digits). A document that would pass either is refused with
// ErrOverflow and a message naming the limit.
constexpr int32_t kPdfObjectsMax = 8388607;
constexpr int64_t kPdfOffsetMax = 9999999999LL;

// Where the bytes of a document go. The writer's own output is the safe
// replacement of the target (written beside it, renamed over it by Commit,
// removed when dropped uncommitted); PdfOutputOpen may give another.
class PdfOutput {
public:
    virtual ~PdfOutput() = default;
    // False when not all n bytes were written.
    virtual bool Write(const char* data, size_t n) = 0;
    // Puts the complete document in place; false when that failed.
    virtual bool Commit() = 0;
    // Why the last write or commit failed (the system's words), else empty.
    virtual std::string ErrorText() const = 0;
};

// Seam: the output of a document for path; nullptr (with why in error) when
// it cannot be made. Unset: the safe replacement of path.
inline std::function<std::unique_ptr<PdfOutput>(const std::string& path, std::string& error)> PdfOutputOpen;

// A registered form object.
struct PdfFormEntry {
    std::string Name;
    int32_t PageFlags = 0;
};

class c_PDF {
public:
    c_PDF();
    ~c_PDF();  // an unclosed document is dropped: its temporary file is removed
    c_PDF(const c_PDF&) = delete;
    c_PDF& operator=(const c_PDF&) = delete;

    // ---- Page set-up and document information -------------------------------
    void SetMargin(float value);
    void SetPaperWidth(float value);
    float GetPaperWidth() const;
    void SetPaperHeight(float value);
    float GetPaperHeight() const;
    void SetScaleMode(int32_t value) { ScaleMode = value; }
    void SetPaperSize(int32_t value);
    void SetOrientation(int32_t value) { Orientation = value; }
    void SetTitle(const std::string& value) { Title = value; }
    void SetAuthor(const std::string& value) { Author = value; }
    void SetSubject(const std::string& value) { Subject = value; }
    void SetKeyWords(const std::string& value) { KeyWords = value; }

    // ---- The document ---------------------------------------------------------
    // Opens the document (an empty FileName gets a made-up name in the
    // program's folder, written back). Success is read from AccessOK.
    void InitPDFFile(std::string& FileName);
    bool AccessOK() const { return FileNumber > 0; }
    // Writes the resources, the page tree (with one empty page when none was
    // begun), the cross-reference table and the trailer, and puts the file in
    // place. A failure raises an error and leaves the target untouched.
    void ClosePDFFile();
    // Why the last InitPDFFile or ClosePDFFile failed; empty when neither did.
    const std::string& LastError() const { return LastErrorText; }

    // ---- Pages ----------------------------------------------------------------
    int32_t BeginPage();
    void EndPage();
    int32_t GetPages() const { return Pages; }

    // ---- Text -----------------------------------------------------------------
    void SetWordSpacing(float value);
    void SetCharSpacing(float value);
    void SetTextHorizontalScaling(float value);
    void SetTextRenderingMode(float mode);
    void DrawText(float x, float y, const std::string& text, const std::string& fontName,
                  float fontSize, int32_t align, float angle);

    // ---- Graphics state and paths ---------------------------------------------
    void SetColorStroke(int32_t colour);
    void SetColorFill(int32_t colour);
    void SetDash(float dash, float gap);
    void SetLineWidth(float width);
    void SetLineCap(int16_t cap);
    void SetLineJoin(int16_t join);
    void SetMiterLimit(float limit);
    void MoveTo(float x, float y);
    void LineTo(float x, float y, int32_t mode);
    void Curve(float x1, float y1, float x2, float y2, float x3, float y3, int32_t mode);
    void Rectangle(float x, float y, float width, float height, int32_t mode, float radius);
    void DrawCircle(float cx, float cy, float radius, int32_t mode);
    void Arc(float cx, float cy, float radius, float startAngle, float endAngle, float ratio,
             bool pie, float rotation, int16_t step, int32_t mode);

    // ---- Pictures -------------------------------------------------------------
    bool LoadImgFromBMPFile(const std::string& ImageName, const std::string& FileName, int32_t Gray);
    void LoadImgFromArray(const std::string& ImageName, const std::string& Pixels,
                          const std::string& Palette, int32_t Width, int32_t Height, uint8_t Bits,
                          int32_t Gray);
    // The samples of LoadImgFromArray made ready (checked and, with
    // compress, Flate-compressed) without a writer; arguments that do not
    // fit are ErrInvalidArgument. LoadImgFromArray is this and
    // LoadEncodedImage.
    static PdfImageEncoded EncodeImage(const std::string& Pixels, const std::string& Palette, int32_t Width,
                                       int32_t Height, uint8_t Bits, int32_t Gray, bool compress = true);
    // Writes a picture made ready by EncodeImage (with this writer's
    // PictureCompression) under ImageName: the same bytes as LoadImgFromArray.
    void LoadEncodedImage(const std::string& ImageName, const PdfImageEncoded& image);
    void DrawImg(const std::string& ImageName, float X, float Y, float Width, float Height);
    // Picture samples are Flate-compressed unless this is switched off.
    bool PictureCompression = true;

    // ---- Fonts ----------------------------------------------------------------
    void LoadFontStandard(const std::string& name, const std::string& baseFont, int32_t style);
    void LoadFont(const std::string& name, const std::string& family, int32_t style);
    float Length(const std::string& text, const std::string& fontName, float fontSize) const;

    // ---- Form objects ---------------------------------------------------------
    void StartObject(const std::string& ObjectName, int32_t PageFlags);
    void EndObject();
    void DrawObject(const std::string& ObjectName);

    // ---- Inner operations, public for the tests --------------------------------
    float PdfToPoints(float value) const;
    float PdfFromPoints(float value) const;
    static std::string PdfNumFmt(double value, int16_t decimals);
    static std::string CompressStream(const std::string& data);
    static std::string PdfEscape(const std::string& text);
    // Reads a BMP file; false (outputs untouched) when it is not one this
    // writer reads, with the reason in *why when given.
    static bool PdfReadBmp(const std::string& FileName, std::string& Pixels, std::string& Palette,
                           int32_t& Width, int32_t& Height, uint8_t& Bits, int32_t Gray,
                           std::string* why = nullptr);
    static PdfFontMetrics FontMetricsCourierNew(int32_t style);
    static PdfFontMetrics FontMetricsTimesNewRoman(int32_t style);
    static PdfFontMetrics FontMetricsSymbol(int32_t style);
    static PdfFontMetrics FontMetricsArial(int32_t style);
    // The file position (counted from 1) of the next byte to be written.
    int64_t FilePosition() const;
    // The cross-reference entry of an object that starts at byte offset:
    // the offset in ten digits, then " 00000 n". An offset past
    // kPdfOffsetMax (or below 0) is ErrOverflow.
    static std::string XrefEntry(int64_t offset);

    // ---- The writer's state ---------------------------------------------------
    int16_t FileNumber = 0;
    std::string Title, Author, Subject, KeyWords;
    int32_t PaperSize = 0;
    float PaperWidth = 595.2f;   // points
    float PaperHeight = 842.0f;  // points
    int32_t ScaleMode = 0;
    int32_t Orientation = 0;
    int32_t Pages = 0;
    float Margin = 0.0f;         // points
    std::string DocumentPath;
    std::string PageRefs;
    std::string FontResources;
    std::string FontIndex;
    std::string ImageResources;
    std::string FormResources;
    int32_t ResourcesObject = 0;
    int16_t FormCount = 0;
    int32_t LastObject = 0;
    int64_t StreamStart = 0;
    int16_t FontCount = 0;
    float CharSpacing = 0.0f;
    float WordSpacing = 0.0f;
    float TextHorizontalScaling = 0.0f;
    std::vector<std::string> XrefEntries;  // [0] is object 1
    std::vector<PdfFormEntry> Forms;       // [0] is form 1
    std::vector<PdfFontMetrics> Fonts;     // [0] is font 1

private:
    enum class StreamKind { None, Page, Form };

    int32_t ObjStart(int32_t& Number);
    int32_t ObjStartNew();
    void ObjEnd();
    void PdfWriteLine(const std::string& text);
    void PdfWriteRaw(const std::string& bytes);
    // Stream data: a large block goes to the output as it is, without a
    // copy in the buffer.
    void PdfWriteData(const std::string& bytes);
    void FlushBuffer();
    void FailWrite(const std::string& why);
    void PathPaint(int32_t mode);
    void PdfObjectDraw();
    void SetColor(int32_t colour, const char* grey, const char* rgb);
    // A drawing operator goes only into an open page or form stream.
    void RequireStream(const char* what) const;
    // Objects are written only between streams of an open document.
    void RequireBetweenStreams(const char* what) const;
    void RequireNewName(const std::string& name, bool xobject) const;
    static void RequirePdfName(const std::string& name);

    std::unique_ptr<PdfOutput> File;
    std::string Buffer;      // bytes not yet handed to the file
    int64_t Written = 0;     // bytes handed to the file
    StreamKind OpenStream = StreamKind::None;
    std::string OpenFormName;
    std::vector<std::string> FontNames;   // every registered font resource name
    std::vector<std::string> ImageNames;  // every loaded picture
    std::string LastErrorText;
};

} // namespace tme
