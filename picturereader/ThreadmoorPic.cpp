// ThreadmoorPic, the reader of outside pictures (platform/PictureChild.h).
//
// Started by the program with "--serve" and its end of a connection as
// descriptor 3. The reader itself never reads a picture: it stays as it
// started (the picture library linked and initialised, nothing decoded), and
// ends when the program closes the connection. For each picture it forks a
// fresh decoding process, tells the program that process's number, waits for
// it to end and tells the program how it ended (its wait status). No picture
// meets what another one left in memory, nor the processor time another one
// used.
//
// The decoding process keeps only what decoding needs: the picture file and
// the memory file (every other descriptor is closed), limits of memory and
// processor time set for its picture, no process of its own (a process limit
// of zero, and the filter), and the system calls of picturereader/DecoderSandbox.h
// alone. It is in a process group of its own, which the reader ends after it
// ended, whatever it left there, and it is ended by the kernel when the
// reader ends. It decodes with the picture library, writes the rows into the
// memory file and ends with a code that says how the picture ended.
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

#include "picturereader/DecoderSandbox.h"
#include "platform/PictureChild.h"
#include "platform/PictureChildSend.h"
#include "render/FreeImagePixels.h"

namespace pc = tme::picturechild;
namespace pr = tme::picturereader;

namespace {

constexpr int kConnection = 3;
// The decoding process's two descriptors.
constexpr int kPictureFd = 3;
constexpr int kMemoryFd = 4;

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

// One request and its two descriptors; false when the other end is gone or
// spoke wrongly.
bool ReceiveRequest(int fd, pc::Request& request, int& file, int& memory) {
    file = memory = -1;
    iovec iov{&request, sizeof request};
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n;
    do {
        n = ::recvmsg(fd, &msg, MSG_CMSG_CLOEXEC | MSG_WAITALL);
    } while (n < 0 && errno == EINTR);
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
    if (n != static_cast<ssize_t>(sizeof request) || request.Magic != pc::kRequestMagic || file < 0 || memory < 0 ||
        (msg.msg_flags & MSG_CTRUNC) != 0) {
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

// The memory file the program made (of a size it fixed), mapped to be
// written before the filter; null when it could not be.
struct Block {
    char* Map = nullptr;
    size_t Size = 0;
    pc::Head* Head(size_t rowsBytes) const {
        if (!Map || Size < pc::kRowsAt || Size - pc::kRowsAt < rowsBytes) return nullptr;
        return reinterpret_cast<pc::Head*>(Map);
    }
    char* Rows() const { return Map + pc::kRowsAt; }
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
        pc::Head* out = block.Head(0);
        if (!out) return pc::kExitUnreadable;
        *out = head;
        return pc::kExitFormat;
    }
    source.At = 0;
    Dib dib(FreeImage_LoadFromHandle(fif, &io, &source, request.Flags));
    if (!dib.dib || !FreeImage_HasPixels(dib.dib)) return pc::kExitUnreadable;
    const int64_t w = FreeImage_GetWidth(dib.dib), h = FreeImage_GetHeight(dib.dib);
    // The decoder's own count, should it differ from the headers.
    if (w * h > request.MaxPixels) {
        head.State = pc::kStateTooLarge;
        head.Width = static_cast<uint32_t>(w);
        head.Height = static_cast<uint32_t>(h);
        pc::Head* out = block.Head(0);
        if (!out) return pc::kExitUnreadable;
        *out = head;
        return pc::kExitTooLarge;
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
    const size_t stride = static_cast<size_t>(rows.Width) * (rows.Indexed ? 1 : 4);
    pc::Head* out = block.Head(stride * static_cast<size_t>(rows.Height));
    if (!out) {
        tme::FiPixelRowsEnd(rows);
        return pc::kExitUnreadable;
    }
    head.Width = static_cast<uint32_t>(rows.Width);
    head.Height = static_cast<uint32_t>(rows.Height);
    head.Indexed = rows.Indexed ? 1 : 0;
    head.Entries = rows.Entries;
    std::memcpy(head.Table, rows.Table, sizeof head.Table);
    *out = head;
    for (int y = 0; y < rows.Height; ++y) tme::FiPixelRow(rows, y, block.Rows() + stride * static_cast<size_t>(y));
    tme::FiPixelRowsEnd(rows);
    // Done only once every row is there.
    out->State = pc::kStateDone;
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

// The decoding process of one picture, from the fork to its end.
[[noreturn]] void DecoderRun(pid_t reader, const pc::Request& request, int file, int memory) {
    // Ended with the reader; a reader already gone before this was set
    // would not end it.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0 || ::getppid() != reader) ::_exit(pc::kExitUnreadable);
    ::setpgid(0, 0);
    ::signal(SIGCHLD, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
#ifdef TM_PICTURE_STANDIN
    StandInBeforeSandbox(file);
#endif
    if (!pr::DescriptorsKeepOnly(file, memory, kPictureFd)) ::_exit(pc::kExitUnreadable);
    Source* source = new Source;
    source->Fd = kPictureFd;
    struct stat st {};
    if (::fstat(kPictureFd, &st) != 0 || st.st_size < 0) ::_exit(pc::kExitUnreadable);
    source->Size = st.st_size;
    // The memory asked for is the whole address space of this process (its
    // share of the reader's as well); the processor time is its own from
    // the fork; no process, no core file.
    const rlim_t seconds = static_cast<rlim_t>(request.Seconds > 0 ? request.Seconds : 1) + 1;
    rlimit cpu{seconds, seconds + 1};
    if (!LimitSet(RLIMIT_AS, static_cast<rlim_t>(request.MemoryBytes)) || ::setrlimit(RLIMIT_CPU, &cpu) != 0 ||
        !LimitSet(RLIMIT_NPROC, 0) || !LimitSet(RLIMIT_CORE, 0))
        ::_exit(pc::kExitUnreadable);
    Block block;
    if (::fstat(kMemoryFd, &st) == 0 && st.st_size > 0) {
        void* map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE,
                           kMemoryFd, 0);
        if (map != MAP_FAILED) {
            block.Map = static_cast<char*>(map);
            block.Size = static_cast<size_t>(st.st_size);
        }
    }
    if (!pr::DecoderSandboxEnter()) ::_exit(pc::kExitUnreadable);
#ifdef TM_PICTURE_STANDIN
    ::_exit(StandInDecode(request, *source, block));
#else
    ::_exit(Decode(request, *source, block));
#endif
}

// Forks the decoding process of a picture; its number, or -1.
pid_t DecoderStart(const pc::Request& request, int file, int memory) {
    const pid_t reader = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) DecoderRun(reader, request, file, memory);
    // Its group before anything could signal it (it sets it too).
    if (pid > 0) ::setpgid(pid, pid);
    return pid;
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
    for (;;) {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        pc::Request request{};
        int file = -1, memory = -1;
        if (!ReceiveRequest(kConnection, request, file, memory)) break;
        const pid_t pid = DecoderStart(request, file, memory);
        ::close(file);
        ::close(memory);
        if (!SendAnswer(kConnection, pc::kStartedMagic, pid > 0 ? static_cast<int32_t>(pid) : -1)) {
            if (pid > 0) DecoderAwait(pid, waiting);
            break;
        }
        if (pid <= 0) continue;
        const int status = DecoderAwait(pid, waiting);
        if (status < 0 || !SendAnswer(kConnection, pc::kEndedMagic, status)) break;
    }
    return 0;
}
