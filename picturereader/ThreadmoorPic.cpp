// ThreadmoorPic, the reader of outside pictures (platform/PictureChild.h).
//
// Started by the program with "--serve" and its end of a connection as
// descriptor 3. The reader itself never reads a picture: it stays as it
// started (the picture library linked and initialised, nothing decoded), and
// ends when the program closes the connection. Each picture gets a decoding
// process of its own, forked from the reader before the picture came (while
// the picture before it decoded) and made ready: confined, the pages of its
// heap there. The reader hands it the picture, tells the program its
// number, waits for it to end and tells the program how it ended (its wait
// status). No picture meets what another one left in memory, nor the
// processor time another one used.
//
// The decoding process keeps only what decoding needs: the picture file and
// the memory file (every other descriptor is closed; while it waits, only
// its end of the connection to the reader), limits of memory and processor
// time set for its picture, no process of its own (a process limit of zero,
// and the filter) and the system calls of DecoderSandbox.h alone. It is in a
// process group of its own, which the reader ends once it ended (whatever it
// left there), or when the program went away while it decoded; the kernel
// ends it when the reader ends. It decodes with the picture library, writes
// the rows into the memory file and ends with a code that says how the
// picture ended.
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "picturereader/DecoderMemory.h"
#include "picturereader/DecoderSandbox.h"
#include "picturereader/OwnDecoders.h"
#include "platform/PictureChild.h"
#include "platform/PictureChildSend.h"
#include "render/FreeImagePixels.h"

namespace pc = tme::picturechild;
namespace pr = tme::picturereader;

namespace {

constexpr int kConnection = 3;
// A ready decoding process without a picture for this long ends.
constexpr int kIdleMs = 60'000;

bool SendAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SendAnswer(int fd, uint32_t magic, int32_t value) {
    const pc::Answer a{magic, value};
    return SendAll(fd, &a, sizeof a);
}

// One message of `size` bytes and its two descriptors; false when the other
// end is gone or spoke wrongly. With MSG_DONTWAIT in flags, *waiting is set
// (and false returned) when nothing has come yet.
bool ReceiveWithFiles(int fd, void* message, size_t size, int& file, int& memory, int flags = MSG_WAITALL,
                      bool* waiting = nullptr) {
    file = memory = -1;
    iovec iov{message, size};
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n;
    do {
        n = ::recvmsg(fd, &msg, MSG_CMSG_CLOEXEC | flags);
    } while (n < 0 && errno == EINTR);
    if (waiting) *waiting = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int one = -1;
            std::memcpy(&one, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
            if (i == 0 && file < 0) file = one;
            else if (i == 1 && memory < 0) memory = one;
            else ::close(one);
        }
    }
    if (n != static_cast<ssize_t>(size) || file < 0 || memory < 0 || (msg.msg_flags & MSG_CTRUNC) != 0) {
        if (file >= 0) ::close(file);
        if (memory >= 0) ::close(memory);
        return false;
    }
    return true;
}

// The picture file as the library reads it: through a buffer of its own
// filled with pread, from a size read before the filter (no stat, no seek
// and no stdio stream in the decoding process).
struct Source {
    int Fd = -1;
    int64_t Size = 0;
    int64_t At = 0;       // the position the library sees
    int64_t BufferAt = 0; // the file offset of Buffer[0]
    size_t Held = 0;      // bytes of Buffer that hold the file
    char Buffer[64 * 1024];
};

unsigned SourceRead(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    Source& s = *static_cast<Source*>(handle);
    if (size == 0 || count == 0 || s.At >= s.Size) return 0;
    const uint64_t asked = static_cast<uint64_t>(size) * count;
    const uint64_t wanted = std::min<uint64_t>(asked, static_cast<uint64_t>(s.Size - s.At));
    char* out = static_cast<char*>(buffer);
    uint64_t done = 0;
    while (done < wanted) {
        const int64_t at = s.At + static_cast<int64_t>(done);
        if (at >= s.BufferAt && at < s.BufferAt + static_cast<int64_t>(s.Held)) {
            const size_t from = static_cast<size_t>(at - s.BufferAt);
            const size_t n = static_cast<size_t>(std::min<uint64_t>(s.Held - from, wanted - done));
            std::memcpy(out + done, s.Buffer + from, n);
            done += n;
            continue;
        }
        ssize_t n;
        if (wanted - done >= sizeof s.Buffer) {
            // A large read goes straight to its place.
            const size_t part = static_cast<size_t>(std::min<uint64_t>(wanted - done, 1u << 30));
            do {
                n = ::pread(s.Fd, out + done, part, at);
            } while (n < 0 && errno == EINTR);
            if (n <= 0) break;
            done += static_cast<uint64_t>(n);
            continue;
        }
        do {
            n = ::pread(s.Fd, s.Buffer, sizeof s.Buffer, at);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) break;
        s.BufferAt = at;
        s.Held = static_cast<size_t>(n);
    }
    s.At += static_cast<int64_t>(done);
    return static_cast<unsigned>(done / size);
}
unsigned SourceWrite(void*, unsigned, unsigned, fi_handle) { return 0; }
int SourceSeek(fi_handle handle, long offset, int origin) {
    Source& s = *static_cast<Source*>(handle);
    int64_t base = 0;
    if (origin == SEEK_CUR) base = s.At;
    else if (origin == SEEK_END) base = s.Size;
    else if (origin != SEEK_SET) return -1;
    if ((offset < 0 && base < -static_cast<int64_t>(offset)) || (offset > 0 && INT64_MAX - base < offset)) return -1;
    s.At = base + offset;
    return 0;
}
long SourceTell(fi_handle handle) { return static_cast<long>(static_cast<Source*>(handle)->At); }

// Owner of a library bitmap for the length of a scope.
struct Dib {
    FIBITMAP* dib = nullptr;
    explicit Dib(FIBITMAP* d = nullptr) : dib(d) {}
    ~Dib() {
        if (dib) FreeImage_Unload(dib);
    }
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;
};

// The memory file the program made (of a size it fixed, told by the
// reader), written in place: the decoding process maps nothing of it.
struct Block {
    int Fd = -1;
    uint64_t Size = 0;
    // True when the head and that many bytes of rows fit.
    bool Fits(size_t rowsBytes) const { return Fd >= 0 && Size >= pc::kRowsAt && Size - pc::kRowsAt >= rowsBytes; }
    bool Write(uint64_t at, const void* data, size_t size) const {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::pwrite(Fd, p, size, static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            at += static_cast<uint64_t>(n);
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    bool Head(const pc::Head& head) const { return Write(0, &head, sizeof head); }
    bool Rows(size_t at, const void* data, size_t size) const { return Write(pc::kRowsAt + at, data, size); }
    // Written last, once every row is there.
    bool Done() const {
        const uint32_t done = pc::kStateDone;
        return Write(offsetof(pc::Head, State), &done, sizeof done);
    }
};

int Decode(const pc::Request& request, Source& source, const Block& block) {
    FreeImageIO io{SourceRead, SourceWrite, SourceSeek, SourceTell};
    pc::Head head{};
    std::memcpy(head.Magic, pc::kHeadMagic, sizeof head.Magic);
    // The format of the contents, as the library finds it (else the one of
    // the file's name); only the one the program measured is decoded.
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromHandle(&io, &source, 0);
    if (fif == FIF_UNKNOWN) fif = static_cast<FREE_IMAGE_FORMAT>(request.FormatByName);
    if (request.Format == pc::kFormatAsk || fif != request.Format) {
        head.State = pc::kStateFormat;
        head.Width = static_cast<uint32_t>(static_cast<int32_t>(fif));
        return block.Fits(0) && block.Head(head) ? pc::kExitFormat : pc::kExitUnreadable;
    }
    source.At = 0;
    // The pictures the library reads wrongly have decoders of their own.
    bool own = false;
    FIBITMAP* decoded = tme::picturereader::OwnDecode(fif, &io, &source, request.MaxPixels, &own);
    if (!own) source.At = 0;
    Dib dib(own ? decoded : FreeImage_LoadFromHandle(fif, &io, &source, request.Flags));
    if (!dib.dib || !FreeImage_HasPixels(dib.dib)) return pc::kExitUnreadable;
    const int64_t w = FreeImage_GetWidth(dib.dib), h = FreeImage_GetHeight(dib.dib);
    // The decoder's own count, should it differ from the headers.
    if (w * h > request.MaxPixels) {
        head.State = pc::kStateTooLarge;
        head.Width = static_cast<uint32_t>(w);
        head.Height = static_cast<uint32_t>(h);
        return block.Fits(0) && block.Head(head) ? pc::kExitTooLarge : pc::kExitUnreadable;
    }
    Dib colour, scaled;
    FIBITMAP* shown = dib.dib;
    if (request.Width > 0 && request.Height > 0 && (w != request.Width || h != request.Height)) {
        colour.dib = FreeImage_ConvertTo32Bits(dib.dib);
        if (!colour.dib) return pc::kExitUnreadable;
        scaled.dib = FreeImage_Rescale(colour.dib, request.Width, request.Height, FILTER_BILINEAR);
        if (!scaled.dib) return pc::kExitUnreadable;
        shown = scaled.dib;
    }
    tme::FiPixelRows rows;
    if (!tme::FiPixelRowsBegin(shown, rows)) return pc::kExitUnreadable;
    // A bitmap of 24 or 32 bits goes out as the library holds its rows (the
    // program makes the colours of a 24-bit one, and leaves alpha out, as it
    // makes its picture); any other as the program's rows.
    static_assert(FI_RGBA_BLUE == 0 && FI_RGBA_GREEN == 1 && FI_RGBA_RED == 2 && FI_RGBA_ALPHA == 3,
                  "a pixel of 32 bits in memory is a colour 0xAARRGGBB");
    const bool raw = !rows.Indexed && !rows.Converted;
    const uint32_t form = rows.Indexed ? pc::kFormIndices : rows.Bits == 24 && raw ? pc::kFormBgr : pc::kFormColours;
    const size_t stride = static_cast<size_t>(rows.Width) * (rows.Indexed ? 1 : form == pc::kFormBgr ? 3 : 4);
    // The rows go out a few at a time, through a buffer of about this size.
    constexpr size_t kBatch = 256u << 10;
    const size_t perBatch = std::max<size_t>(1, kBatch / stride);
    char* batch = block.Fits(stride * static_cast<size_t>(rows.Height))
                      ? static_cast<char*>(std::malloc(stride * std::min<size_t>(perBatch, rows.Height)))
                      : nullptr;
    head.Width = static_cast<uint32_t>(rows.Width);
    head.Height = static_cast<uint32_t>(rows.Height);
    head.Form = form;
    head.Entries = rows.Entries;
    std::memcpy(head.Table, rows.Table, sizeof head.Table);
    bool written = batch && block.Head(head);
    for (int y = 0; written && y < rows.Height;) {
        const int n = static_cast<int>(std::min<size_t>(perBatch, static_cast<size_t>(rows.Height - y)));
        for (int k = 0; k < n; ++k) {
            char* out = batch + stride * static_cast<size_t>(k);
            if (raw) std::memcpy(out, FreeImage_GetScanLine(rows.Source, rows.Height - 1 - (y + k)), stride);
            else tme::FiPixelRow(rows, y + k, out);
        }
        written = block.Rows(stride * static_cast<size_t>(y), batch, stride * static_cast<size_t>(n));
        y += n;
    }
    std::free(batch);
    tme::FiPixelRowsEnd(rows);
    if (!written || !block.Done()) return pc::kExitUnreadable;
    return pc::kExitRead;
}

} // namespace

#ifdef TM_PICTURE_STANDIN
// The test programs' reader: a decoding step they command.
#include "tests/render/PictureStandIn.h"
#endif

namespace {

bool LimitSet(int resource, rlim_t value) {
    const rlimit limit{value, value};
    return ::setrlimit(resource, &limit) == 0;
}

// What the reader hands a decoding process with the picture file and the
// memory file: the program's request and the two files' sizes, which the
// decoding process may not ask the system for.
struct Order {
    pc::Request Request;
    int64_t FileSize;
    uint64_t MemorySize;
};

// The decoding process's end of its connection to the reader, as every
// descriptor from 0 to this one until the order came: the picture file and
// the memory file that come with it are the next two.
constexpr int kOrderFd = 3;
// A decoding process's memory: a first region of its own (DecoderMemory.h),
// a part of it made ready while it waits for its picture, a part at a time
// between looks for the picture (the first 4 MB: a picture of a million
// pixels of 24 bits; more would be cleared memory that a smaller picture
// never uses, paid for in full where the processes share one processor);
// then the rest its picture may have, less room for its stack.
constexpr size_t kFirstRegion = 64u << 20;
constexpr size_t kReadyBytes = 4u << 20;
constexpr size_t kReadyPart = 2u << 20;
constexpr uint64_t kStackRoom = 16u << 20;

// The address space of this process, in bytes; 0 when unread.
uint64_t AddressSpace() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long pages = 0;
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

// The order, made ready for while it has not come; false when the reader is
// gone or spoke wrongly.
bool OrderAwait(void* order, size_t size, int& file, int& memory) {
    for (size_t ready = 0;; ready += kReadyPart) {
        const bool more = ready < kReadyBytes;
        bool waiting = false;
        if (ReceiveWithFiles(kOrderFd, order, size, file, memory, more ? MSG_DONTWAIT : 0, &waiting)) return true;
        if (!waiting || !more) return false;
        pr::DecoderMemoryPrepare(kReadyPart);
    }
}

// The decoding process, from its fork to its end: made ready before its
// picture comes, confined, then one picture.
[[noreturn]] void DecoderRun(pid_t reader, int order) {
    // Ended with the reader; a reader already gone before this was set
    // would not end it.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0 || ::getppid() != reader) ::_exit(pc::kExitUnreadable);
    ::setpgid(0, 0);
    ::signal(SIGCHLD, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
#ifdef TM_PICTURE_STANDIN
    StandInBeforeSandbox();
#endif
    // No process, no core file; the reader sets the memory and processor
    // time of the picture when it hands it over.
    if (!pr::DescriptorsKeepOne(order, kOrderFd) || !LimitSet(RLIMIT_NPROC, 0) || !LimitSet(RLIMIT_CORE, 0))
        ::_exit(pc::kExitUnreadable);
    const uint64_t before = AddressSpace();
    if (before == 0 || !pr::DecoderMemoryOwn(kFirstRegion)) ::_exit(pc::kExitUnreadable);
    Source* source = new Source;
    if (!pr::DecoderSandboxEnter(kOrderFd)) ::_exit(pc::kExitUnreadable);
    Order o{};
    int file = -1, memory = -1;
    if (!OrderAwait(&o, sizeof o, file, memory) || o.Request.Magic != pc::kRequestMagic || o.FileSize < 0)
        ::_exit(pc::kExitUnreadable);
    for (int fd = 0; fd <= kOrderFd; ++fd) ::close(fd);
    // The rest of the memory the picture may have (the reader set the limit).
    const uint64_t held = before + kFirstRegion + kStackRoom;
    if (o.Request.MemoryBytes > held) pr::DecoderMemoryGrow(static_cast<size_t>(o.Request.MemoryBytes - held));
    source->Fd = file;
    source->Size = o.FileSize;
    const Block block{memory, o.MemorySize};
#ifdef TM_PICTURE_STANDIN
    ::_exit(StandInDecode(o.Request, *source, block));
#else
    ::_exit(Decode(o.Request, *source, block));
#endif
}

// The decoding process of the next picture, forked and made ready before
// the picture comes (none when Pid is 0).
struct Ready {
    pid_t Pid = 0;
    int Fd = -1;
};

bool ReadyStart(Ready& r) {
    int sv[2];
    // Messages whole or not at all: the order is looked for without waiting.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) return false;
    const pid_t reader = ::getpid();
#ifdef TM_PICTURE_STANDIN
    StandInBeforeFork();
#endif
    const pid_t pid = ::fork();
    if (pid == 0) DecoderRun(reader, sv[1]);
    ::close(sv[1]);
    if (pid < 0) {
        ::close(sv[0]);
        return false;
    }
    // Its group before anything could signal it (it sets it too).
    ::setpgid(pid, pid);
    r = Ready{pid, sv[0]};
    return true;
}

// Ends a ready decoding process that took no picture.
void ReadyEnd(Ready& r) {
    if (r.Pid > 0) {
        if (r.Fd >= 0) ::close(r.Fd);
        ::kill(-r.Pid, SIGKILL);
        ::kill(r.Pid, SIGKILL);
        while (::waitpid(r.Pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    r = Ready{};
}

// Hands the picture to the ready decoding process with the limits of its
// picture; false when it is gone.
bool ReadyHand(Ready& r, const pc::Request& request, int file, int memory) {
    struct stat fileStat {}, memoryStat {};
    if (::fstat(file, &fileStat) != 0 || ::fstat(memory, &memoryStat) != 0) return false;
    // The memory asked for is the whole address space of the process (its
    // share of the reader's and its first region as well); the processor
    // time counts from its fork (making its memory ready took a little).
    const rlim_t bytes = static_cast<rlim_t>(request.MemoryBytes);
    const rlim_t seconds = static_cast<rlim_t>(request.Seconds > 0 ? request.Seconds : 1) + 2;
    const rlimit space{bytes, bytes}, cpu{seconds, seconds + 1};
    if (::prlimit(r.Pid, RLIMIT_AS, &space, nullptr) != 0 || ::prlimit(r.Pid, RLIMIT_CPU, &cpu, nullptr) != 0)
        return false;
    const Order o{request, static_cast<int64_t>(fileStat.st_size), static_cast<uint64_t>(memoryStat.st_size)};
    if (!pc::SendWithFiles(r.Fd, &o, sizeof o, file, memory)) return false;
    ::close(r.Fd);
    r.Fd = -1;
    return true;
}

void ChildSignal(int) {}

// True when the program's end of the connection is gone.
bool ProgramGone(pollfd& p) {
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
    if (p.revents & POLLIN) {
        char c;
        const ssize_t n = ::recv(p.fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return true;
        // A request that came early waits for the next round.
        p.events = 0;
    }
    return false;
}

// Waits for the decoding process to end and ends what it left in its
// group; its wait status, or -1 when the program went away first (the
// process is ended then).
int DecoderAwait(pid_t pid, const sigset_t& waiting) {
    pollfd p{kConnection, POLLIN, 0};
    for (;;) {
        siginfo_t info{};
        // Seen ended but not yet waited for, its number stays its group's.
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            break;
        p.revents = 0;
        const int r = ::ppoll(&p, 1, nullptr, &waiting);
        if (r > 0 && ProgramGone(p)) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return -1;
        }
    }
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Descriptors the program may have left open in this process: none but the
// standard three and the connection are kept.
void CloseInherited() { pr::DescriptorsCloseFrom(kConnection + 1); }

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--serve") != 0) {
        std::fprintf(stderr, "ThreadmoorPic is started by the editor.\n");
        return 64;
    }
    // A crashing decoder leaves no core file behind; the address space of a
    // decoding process is never larger than the largest picture needs.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    const rlim_t most = static_cast<rlim_t>(tme::PictureChildMemoryLimit(tme::kPictureChildMaxPixels)) * 2;
    const rlimit space{most, most};
    ::setrlimit(RLIMIT_AS, &space);
    ::signal(SIGPIPE, SIG_IGN);
    CloseInherited();
    // What a decoding process forked before its filter (and left behind)
    // comes to the reader, which waits for it.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    // The end of a decoding process is heard only while the reader waits for
    // it.
    struct sigaction child {};
    child.sa_handler = ChildSignal;
    sigemptyset(&child.sa_mask);
    child.sa_flags = SA_NOCLDSTOP;
    ::sigaction(SIGCHLD, &child, nullptr);
    sigset_t blocked, waiting;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &blocked, &waiting);
    sigdelset(&waiting, SIGCHLD);
    Ready ready;
    // No decoding process is kept ready after a minute without pictures.
    bool idle = false;
    for (;;) {
        // Processes that ended by themselves: what a decoder left, or the
        // ready one.
        for (pid_t ended; (ended = ::waitpid(-1, nullptr, WNOHANG)) > 0;)
            if (ended == ready.Pid) {
                ::close(ready.Fd);
                ready = Ready{};
            }
        if (ready.Pid == 0 && !idle) ReadyStart(ready);
        pollfd p{kConnection, POLLIN, 0};
        int r;
        do {
            r = ::poll(&p, 1, ready.Pid > 0 ? kIdleMs : -1);
        } while (r < 0 && errno == EINTR);
        if (r == 0) {
            ReadyEnd(ready);
            idle = true;
            continue;
        }
        pc::Request request{};
        int file = -1, memory = -1;
        if (!ReceiveWithFiles(kConnection, &request, sizeof request, file, memory)) break;
        if (request.Magic != pc::kRequestMagic) {
            ::close(file);
            ::close(memory);
            break;
        }
        idle = false;
        // A ready process that is gone is replaced.
        bool handed = false;
        for (int attempt = 0; attempt < 2 && !handed; ++attempt) {
            if (ready.Pid == 0 && !ReadyStart(ready)) break;
            handed = ReadyHand(ready, request, file, memory);
            if (!handed) ReadyEnd(ready);
        }
        ::close(file);
        ::close(memory);
        const pid_t pid = handed ? ready.Pid : -1;
        ready = Ready{};
        if (!SendAnswer(kConnection, pc::kStartedMagic, static_cast<int32_t>(pid))) {
            if (pid > 0) DecoderAwait(pid, waiting);
            break;
        }
        if (pid <= 0) continue;
        // The next picture's process is made while this one decodes.
        ReadyStart(ready);
        const int status = DecoderAwait(pid, waiting);
        if (status < 0 || !SendAnswer(kConnection, pc::kEndedMagic, status)) break;
    }
    ReadyEnd(ready);
    return 0;
}
