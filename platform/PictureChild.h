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
// with a time limit of its own, which the file's bytes bound (never the size
// its headers claim), and on the window's thread with the window's events
// running and a wait window that can cancel; it stops a decoding process
// that overruns the limit or whose wait was cancelled,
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
#include <functional>
#include <memory>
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

// The memory file: this head, then the rows from the top without padding,
// each in the form of the head: Width colours of 32 bits (0xAARRGGBB, alpha
// left out), Width bytes of colour-table indices, or Width pixels of three
// bytes, blue, green and red (a bitmap of 24 bits as the library holds it,
// turned into colours once, where the program makes its picture).
struct Head {
    char Magic[8];
    uint32_t State;    // kStateDone once every row is written, kStateTooLarge, kStateFormat
    uint32_t Width;
    uint32_t Height;
    uint32_t Form;     // kFormColours, kFormIndices or kFormBgr
    uint32_t Entries;  // the colours of Table used, 1..256 (kFormIndices)
    uint32_t Reserved;
    uint32_t Table[256];
};
constexpr char kHeadMagic[8] = {'T', 'M', 'P', 'I', 'X', '0', '1', '\0'};
constexpr uint32_t kFormColours = 0;
constexpr uint32_t kFormIndices = 1;
constexpr uint32_t kFormBgr = 2;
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

// The address space a decoding process gets for a picture of that many
// pixels (measured from its headers, or asked for by the scale): the room
// the libraries and the decoder's own tables need, then the library's bitmap
// (up to 16 bytes a pixel), its conversion and the rows handed back.
inline uint64_t PictureChildMemoryLimit(int64_t pixels) {
    return (512ull << 20) + static_cast<uint64_t>(pixels > 0 ? pixels : 0) * 28;
}

// The time a decoding process may take, in milliseconds, for a picture file
// of `bytes` bytes whose headers announce `pixels` pixels: a second, and one
// more for each 50 KB of the file, never more than the announced size allows
// (five seconds, and one more for each five million pixels); a scale to
// `scaled` pixels adds a second for each five million of them. What a file
// holds bounds what a decoder has to do with it: the most compact pictures
// of the largest size (a deflated PNG of one colour, 300 KB for 100 million
// pixels of colour, 25 KB of one bit; a BMP of runs, 1 KB) decode in half
// of it or less, a quarter of the program's wait below or less
// (bench/bench_picture_budget.cpp), and a file that only claims a large size
// (a Targa of 138 bytes that promises 9999 x 9999 pixels, where the library's
// loader works on for minutes) is ended after two seconds.
inline int64_t PictureChildBudgetMs(int64_t bytes, int64_t pixels, int64_t scaled = 0) {
    const int64_t byBytes = 1000 + (bytes > 0 ? bytes : 0) / 50;
    const int64_t byPixels = 5000 + (pixels > 0 ? pixels : 0) / 5000;
    return (byBytes < byPixels ? byBytes : byPixels) + (scaled > 0 ? scaled : 0) / 5000;
}
// The processor time of that budget in whole seconds, rounded up, and one
// more: a decoding process that served pictures before counts what it used
// in whole seconds, which may leave it up to a second less than it is given.
// The program's wait below is what ends a picture in time.
inline int32_t PictureChildSeconds(int64_t bytes, int64_t pixels, int64_t scaled = 0) {
    const int64_t seconds = (PictureChildBudgetMs(bytes, pixels, scaled) + 999) / 1000 + 1;
    return static_cast<int32_t>(seconds > 86'400 ? 86'400 : seconds);
}
// How long the program waits for the decoding to end (the wall clock): the
// budget twice, for a machine that is busy with other work.
inline int64_t PictureChildWaitMs(int64_t bytes, int64_t pixels, int64_t scaled = 0) {
    return 2 * PictureChildBudgetMs(bytes, pixels, scaled);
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
    bool Indexed() const { return form_ == picturechild::kFormIndices; }
    // Three bytes a pixel, blue, green and red (else four, or one indexed).
    bool Bgr() const { return form_ == picturechild::kFormBgr; }
    // The colour table (Indexed): 1..256 entries, each 0xFFRRGGBB.
    const std::vector<uint32_t>& Table() const { return table_; }
    // Row y from the top: Width bytes (Indexed; an index may lie past the
    // table, the caller clamps it), Width pixels of three bytes (Bgr) or
    // Width 32-bit colours (their alpha is no colour's).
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
    uint32_t form_ = picturechild::kFormColours;
    std::vector<uint32_t> table_;
};

enum class PictureChildOutcome {
    Read,        // *pixels holds the picture
    OtherFormat, // the contents are of another format (*format says which, -1 none)
    Unreadable,  // the decoder failed, crashed, overran its limits or left a wrong block
    TooLarge,    // decoded above the limit (width and height say how large)
    NoReader,    // the reader program could not be started
    Cancelled,   // the user ended the wait (a decoding process that ran was ended)
    Busy,        // this thread already waits for a picture (asked again from its events)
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
    // The size the headers announce: the decoder's memory grows with it, its
    // time never beyond what the file's bytes allow.
    int64_t MeasuredPixels = 0;
};

// How the window's thread waits for the reader, made for each picture by
// the link below (the name is the picture's path as the program holds it):
// its events run meanwhile, so that the windows stay painted and their
// timers fire, and after a moment the user may cancel the wait. Without the
// link, and on every other thread (the link gives none there), the calling
// thread blocks until the answer or the limit.
class PictureChildWaiting {
public:
    virtual ~PictureChildWaiting() = default;
    // Waits until fd can be read (fd -1: for the time alone), at most ms
    // milliseconds: 1 fd can be read, 0 the time passed, -1 the user
    // cancelled (then at once on every later call).
    virtual int Wait(int fd, int64_t ms) = 0;
};
inline std::function<std::unique_ptr<PictureChildWaiting>(const std::string& name)> PictureChildWaitLink;

// Decodes the picture in a process of its own. width and height are set
// for TooLarge, format for OtherFormat (a job without a Format only asks for
// it). The time allowed follows the file's bytes (PictureChildWaitMs). On
// the window's thread the wait lets events run (PictureChildWaitLink); a
// picture asked for from those events while this thread waits for another
// one is Busy at once, and Cancelled ends the decoding process that ran.
PictureChildOutcome PictureChildDecode(const PictureChildJob& job, PictureChildPixels& pixels,
                                       int64_t* width = nullptr, int64_t* height = nullptr,
                                       int32_t* format = nullptr);

// The process id of the running reader, 0 while none runs, and of the
// decoding process of the last picture (for tests).
int PictureChildReaderId();
int PictureChildDecoderId();

} // namespace tme
