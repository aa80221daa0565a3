#pragma once
// Pictures from outside the program are decoded in a process of their own,
// never in the program: the picture library's loaders have faults that a
// damaged file turns into writes past their buffers, and such a fault must
// end the decoding process, not the program and its unsaved windows.
//
// The reader of outside pictures (the program ThreadmoorPic, picturereader/,
// beside libThreadmoorMW.so) is started on the first outside picture and
// serves the program while it runs. Each picture gets a decoding process of
// its own, forked from the reader, that holds the picture file and the
// memory file the program handed it and nothing else, under limits of
// memory and processor time of its own and a filter of its system calls
// (picturereader/DecoderSandbox.h), decodes the picture into the memory
// file and ends; the reader answers how it ended. The program waits
// with a time limit of its own, stops a decoding process that overruns it,
// and reads the pixels only after the answer, checking every field of what
// it finds before it copies anything; the memory file has a size the program
// fixed and sealed, so that nothing the other side does can make a read of
// it fail. A decoder that crashes, runs out of memory or time, or leaves a
// block that does not hold what it says, is a picture that cannot be read.
//
// This header is shared with the reader: the messages between the two, the
// layout of the memory file and the limits.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tme {

namespace picturechild {

// The program to the reader: decode the picture file passed with it (the
// first of the two descriptors) into the memory file (the second) as the
// format the program measured it as. The decoding process first finds the
// format of the contents as the library finds it (FormatByName when the
// contents name none); where that is another one, or Format is kFormatAsk,
// it decodes nothing and tells the format it found.
struct Request {
    uint32_t Magic;
    int32_t Format;       // the picture library's format number, or kFormatAsk
    int32_t FormatByName; // the format of the file's extension, -1 none
    int32_t Flags;        // its load flags
    int32_t Width;        // scaled to Width x Height when both are above 0
    int32_t Height;
    int32_t Seconds;      // processor time of the decoding process
    int32_t Reserved;
    int64_t MaxPixels;    // a decoded picture above this many pixels is refused
    uint64_t MemoryBytes; // address space of the decoding process
};
constexpr uint32_t kRequestMagic = 0x51434950u;
constexpr int32_t kFormatAsk = -2;

// The reader's two answers to each request: the decoding process started
// (Pid above 0; -1 when it could not be started), then it ended (its wait
// status).
struct Answer {
    uint32_t Magic;
    int32_t Value;
};
constexpr uint32_t kStartedMagic = 0x53434950u;
constexpr uint32_t kEndedMagic = 0x45434950u;

// How the decoding process ends.
constexpr int kExitRead = 0;       // the block holds the picture
constexpr int kExitUnreadable = 2; // the library could not decode it
constexpr int kExitTooLarge = 3;   // decoded above MaxPixels; Width and Height say how large
constexpr int kExitFormat = 4;     // another format: the one found is in Width (as a signed number; -1 none)

// The memory file: this head, then the rows from the top, each Width bytes
// of colour-table indices (Indexed) or Width colours of 32 bits (0xAARRGGBB)
// without padding.
struct Head {
    char Magic[8];
    uint32_t State;    // kStateDone once every row is written, kStateTooLarge, kStateFormat
    uint32_t Width;
    uint32_t Height;
    uint32_t Indexed;  // 1: indices into Table, 0: colours
    uint32_t Entries;  // the colours of Table used, 1..256 (Indexed)
    uint32_t Reserved;
    uint32_t Table[256];
};
constexpr char kHeadMagic[8] = {'T', 'M', 'P', 'I', 'X', '0', '1', '\0'};
constexpr uint32_t kStateDone = 1;
constexpr uint32_t kStateTooLarge = 3;
constexpr uint32_t kStateFormat = 4;
constexpr size_t kRowsAt = (sizeof(Head) + 63) / 64 * 64;

// The reader's file name.
constexpr const char* kReaderProgram = "ThreadmoorPic";

} // namespace picturechild

// The file name of the reader the program starts, beside the program or its
// own library (a test names one that is not there).
inline std::string PictureReaderName = picturechild::kReaderProgram;

// The largest picture a decoding process decodes, in pixels (the program's
// limit of platform/PictureSize.h).
constexpr int64_t kPictureChildMaxPixels = 100'000'000;

// The limits a decoding process gets for a picture of that many pixels
// (measured from its headers, or asked for by the scale): the address space
// the libraries and the decoder's own tables need, then the library's bitmap
// (up to 16 bytes a pixel), its conversion and the rows handed back; five
// seconds of processor time, and one more for each five million pixels (a
// picture of the largest size decodes in a few seconds).
inline uint64_t PictureChildMemoryLimit(int64_t pixels) {
    return (512ull << 20) + static_cast<uint64_t>(pixels > 0 ? pixels : 0) * 28;
}
inline int32_t PictureChildSeconds(int64_t pixels) {
    return static_cast<int32_t>(5 + (pixels > 0 ? pixels : 0) / 5'000'000);
}

// A picture the reader decoded, as the program checked it: a view of the
// memory file, released with the object.
class PictureChildPixels {
public:
    PictureChildPixels() = default;
    ~PictureChildPixels();
    PictureChildPixels(const PictureChildPixels&) = delete;
    PictureChildPixels& operator=(const PictureChildPixels&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Indexed() const { return indexed_; }
    // The colour table (Indexed): 1..256 entries, each 0xFFRRGGBB.
    const std::vector<uint32_t>& Table() const { return table_; }
    // Row y from the top: Width bytes (Indexed; an index may lie past the
    // table, the caller clamps it) or Width 32-bit colours.
    const uint8_t* Row(int y) const;

private:
    friend class PictureChildReader;
    void Release();
    // The reader's memory file is this picture's until the view goes.
    std::unique_lock<std::mutex> lock_;
    const void* map_ = nullptr;
    size_t mapSize_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool indexed_ = false;
    std::vector<uint32_t> table_;
};

enum class PictureChildOutcome {
    Read,        // *pixels holds the picture
    OtherFormat, // the contents are of another format (*format says which, -1 none)
    Unreadable,  // the decoder failed, crashed, overran its limits or left a wrong block
    TooLarge,    // decoded above the limit (width and height say how large)
    NoReader,    // the reader program could not be started
};

struct PictureChildJob {
    // The picture: a file (a Windows-1252 path) or, when Bytes is set, its bytes.
    std::string Path;
    const std::string* Bytes = nullptr;
    int32_t Format = -1;  // the picture library's format number (-1: none measured yet)
    int32_t FormatByName = -1;  // the format of the extension
    int32_t Flags = 0;
    int32_t Width = 0;    // scaled when both are above 0
    int32_t Height = 0;
    int64_t MaxPixels = 0;
    // The size the headers announce: the decoder's memory and time limits
    // grow with it.
    int64_t MeasuredPixels = 0;
};

// Decodes the picture in a process of its own. width and height are set
// for TooLarge, format for OtherFormat (a job without a Format only asks for
// it).
PictureChildOutcome PictureChildDecode(const PictureChildJob& job, PictureChildPixels& pixels,
                                       int64_t* width = nullptr, int64_t* height = nullptr,
                                       int32_t* format = nullptr);

// The process id of the running reader, 0 while none runs, and of the
// decoding process of the last picture (for tests).
int PictureChildReaderId();
int PictureChildDecoderId();

} // namespace tme
