// The JPEG writer of the picture library's default settings, by the JPEG
// library opened on its first use.
#include "render/JpegEncode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QImage>

#include <jpeglib.h>

#include "platform/LibraryOnDemand.h"

namespace tme {

namespace {

// The functions of the JPEG library the writer calls (all null without it).
struct JpegLibrary {
    decltype(&jpeg_std_error) StdError = nullptr;
    decltype(&jpeg_CreateCompress) CreateCompress = nullptr;
    decltype(&jpeg_set_defaults) SetDefaults = nullptr;
    decltype(&jpeg_set_quality) SetQuality = nullptr;
    decltype(&jpeg_start_compress) StartCompress = nullptr;
    decltype(&jpeg_write_scanlines) WriteScanlines = nullptr;
    decltype(&jpeg_finish_compress) FinishCompress = nullptr;
    decltype(&jpeg_destroy_compress) DestroyCompress = nullptr;
    bool Complete() const {
        return StdError && CreateCompress && SetDefaults && SetQuality && StartCompress && WriteScanlines &&
               FinishCompress && DestroyCompress;
    }
};

const JpegLibrary& Jpeg() {
    static const JpegLibrary lib = [] {
        // The library of the header the writer is built with (its structures'
        // sizes are checked by jpeg_CreateCompress).
        static LibraryOnDemand library({"libjpeg.so.62", "libjpeg.so"});
        JpegLibrary j;
        j.StdError = library.Function<decltype(&jpeg_std_error)>("jpeg_std_error");
        j.CreateCompress = library.Function<decltype(&jpeg_CreateCompress)>("jpeg_CreateCompress");
        j.SetDefaults = library.Function<decltype(&jpeg_set_defaults)>("jpeg_set_defaults");
        j.SetQuality = library.Function<decltype(&jpeg_set_quality)>("jpeg_set_quality");
        j.StartCompress = library.Function<decltype(&jpeg_start_compress)>("jpeg_start_compress");
        j.WriteScanlines = library.Function<decltype(&jpeg_write_scanlines)>("jpeg_write_scanlines");
        j.FinishCompress = library.Function<decltype(&jpeg_finish_compress)>("jpeg_finish_compress");
        j.DestroyCompress = library.Function<decltype(&jpeg_destroy_compress)>("jpeg_destroy_compress");
        return j;
    }();
    return lib;
}

// The JPEG library's errors end the write: its own handler would end the
// program.
struct JpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf back;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->back, 1); }

void JpegNoMessage(j_common_ptr) {}

// The compressed bytes, in a buffer of its own that grows by doubling and
// that the caller frees whatever the end (the library's memory destination
// frees a buffer it has outgrown and names the new one only at the end, so
// a write that fails after growing leaves the caller a freed pointer).
struct JpegGrowingOutput {
    jpeg_destination_mgr pub;
    unsigned char* Buffer;
    size_t Capacity;
    size_t Size;
};

constexpr size_t kJpegOutputFirst = 16384;

JpegGrowingOutput* GrowingOutputOf(j_compress_ptr cinfo) { return reinterpret_cast<JpegGrowingOutput*>(cinfo->dest); }

void JpegOutputInit(j_compress_ptr cinfo) {
    JpegGrowingOutput* d = GrowingOutputOf(cinfo);
    if (d->Buffer == nullptr) {
        d->Buffer = static_cast<unsigned char*>(std::malloc(kJpegOutputFirst));
        if (d->Buffer == nullptr) JpegErrorExit(reinterpret_cast<j_common_ptr>(cinfo));
        d->Capacity = kJpegOutputFirst;
    }
    d->pub.next_output_byte = d->Buffer;
    d->pub.free_in_buffer = d->Capacity;
}

boolean JpegOutputGrow(j_compress_ptr cinfo) {
    JpegGrowingOutput* d = GrowingOutputOf(cinfo);
    // The whole buffer is full when the library asks for more.
    const size_t next = d->Capacity * 2;
    unsigned char* grown = next > d->Capacity ? static_cast<unsigned char*>(std::realloc(d->Buffer, next)) : nullptr;
    if (grown == nullptr) JpegErrorExit(reinterpret_cast<j_common_ptr>(cinfo));   // the old buffer stays the caller's
    d->pub.next_output_byte = grown + d->Capacity;
    d->pub.free_in_buffer = next - d->Capacity;
    d->Buffer = grown;
    d->Capacity = next;
    return TRUE;
}

void JpegOutputTerm(j_compress_ptr cinfo) {
    JpegGrowingOutput* d = GrowingOutputOf(cinfo);
    d->Size = d->Capacity - d->pub.free_in_buffer;
}

// The compression itself, with no object of the language's own lifetime
// between the jump's two ends. rgb: the rows, 3 bytes a pixel, top first.
// The output's buffer is the caller's to free, after a failure too.
bool JpegCompress(const JpegLibrary& j, const unsigned char* rgb, int w, int h, JpegGrowingOutput& output) {
    jpeg_compress_struct cinfo;
    JpegErrors errors;
    cinfo.err = j.StdError(&errors.pub);
    errors.pub.error_exit = JpegErrorExit;
    errors.pub.output_message = JpegNoMessage;
    if (setjmp(errors.back) != 0) {
        j.DestroyCompress(&cinfo);
        return false;
    }
    j.CreateCompress(&cinfo, JPEG_LIB_VERSION, sizeof(cinfo));
    output.pub.init_destination = JpegOutputInit;
    output.pub.empty_output_buffer = JpegOutputGrow;
    output.pub.term_destination = JpegOutputTerm;
    cinfo.dest = &output.pub;
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.in_color_space = JCS_RGB;
    cinfo.input_components = 3;
    j.SetDefaults(&cinfo);
    // The picture library's settings: the density of a new bitmap (2835
    // dots a metre, rounded to dots an inch), quality 75 within baseline.
    cinfo.X_density = static_cast<UINT16>(0.5 + 0.0254 * 2835);
    cinfo.Y_density = static_cast<UINT16>(0.5 + 0.0254 * 2835);
    cinfo.density_unit = 1;
    j.SetQuality(&cinfo, 75, TRUE);
    j.StartCompress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(cinfo.next_scanline) * 3u * static_cast<size_t>(w));
        j.WriteScanlines(&cinfo, &row, 1);
    }
    j.FinishCompress(&cinfo);
    j.DestroyCompress(&cinfo);
    return true;
}

} // namespace

bool JpegEncodeDirect(const QImage& picture, std::string& bytes) {
    bytes.clear();
    if (picture.isNull() ||
        (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32))
        return false;
    const JpegLibrary& j = Jpeg();
    if (!j.Complete()) return false;
    const int w = picture.width(), h = picture.height();
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3u);
    unsigned char* o = rgb.data();
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            *o++ = static_cast<unsigned char>(qRed(in[x]));
            *o++ = static_cast<unsigned char>(qGreen(in[x]));
            *o++ = static_cast<unsigned char>(qBlue(in[x]));
        }
    }
    JpegGrowingOutput output{};
    const bool ok = JpegCompress(j, rgb.data(), w, h, output);
    if (ok && output.Buffer != nullptr && output.Size > 0)
        bytes.assign(reinterpret_cast<const char*>(output.Buffer), output.Size);
    std::free(output.Buffer);
    return !bytes.empty();
}

} // namespace tme
