// ThreadmoorPic, the reader of outside pictures (platform/PictureChild.h).
//
// Started by the program with "--serve" and its end of a connection as
// descriptor 3. The reader itself never reads a picture: it stays as it
// started, and ends when the program closes the connection. For the
// pictures it forks a decoding process, hands it each request (a picture
// file and a memory file passed with it), tells the program the decoding
// process's number, waits for its answer and tells the program how the
// picture ended.
//
// The decoding process limits its own memory and processor time for each
// picture, decodes it with the picture library, writes the rows into the
// memory file and answers. Whatever the library does with a damaged file
// happens in that process alone. It serves the next picture only after one
// that read well: after any other end (a picture it could not read, one too
// large, a crash, a limit reached) the reader ends it and forks a fresh one
// for the next picture, so that nothing a damaged file left in its memory
// meets another picture. It ends by itself after a minute without pictures,
// which gives its memory back.
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "picturereader/OwnDecoders.h"
#include "platform/PictureChild.h"
#include "platform/PictureChildSend.h"
#include "render/FreeImagePixels.h"

namespace pc = tme::picturechild;

namespace {

constexpr int kConnection = 3;
// A decoding process without a picture for this long ends.
constexpr int kIdleMs = 60'000;
// A decoding process that holds more than this after a picture gives the
// rest back to the system.
constexpr long kKeptKb = 128 * 1024;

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

// Reads one answer; false when the other end is gone or spoke wrongly.
bool ReceiveAnswer(int fd, uint32_t magic, int32_t& value) {
    pc::Answer a{};
    size_t got = 0;
    while (got < sizeof a) {
        const ssize_t n = ::recv(fd, reinterpret_cast<char*>(&a) + got, sizeof a - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    if (a.Magic != magic) return false;
    value = a.Value;
    return true;
}

bool SendRequest(int fd, const pc::Request& request, int file, int memory) {
    return pc::SendRequestWithFiles(fd, request, file, memory);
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

// Descriptors the program may have left open in this process: none but the
// standard three and the connection are kept.
void CloseInherited() {
    DIR* d = ::opendir("/proc/self/fd");
    if (!d) return;
    const int own = ::dirfd(d);
    int fds[1024];
    int n = 0;
    while (dirent* e = ::readdir(d)) {
        const int fd = std::atoi(e->d_name);
        if (e->d_name[0] < '0' || e->d_name[0] > '9' || fd <= kConnection || fd == own) continue;
        if (n < 1024) fds[n++] = fd;
    }
    ::closedir(d);
    for (int i = 0; i < n; ++i) ::close(fds[i]);
}

// A field of /proc/self/status in kB ("VmSize:", "VmRSS:"); 0 when unread.
long StatusKb(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0) kb = std::atol(line + n);
    std::fclose(f);
    return kb;
}

unsigned FileRead(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<FILE*>(handle)));
}
unsigned FileWrite(void*, unsigned, unsigned, fi_handle) { return 0; }
int FileSeek(fi_handle handle, long offset, int origin) { return std::fseek(static_cast<FILE*>(handle), offset, origin); }
long FileTell(fi_handle handle) { return std::ftell(static_cast<FILE*>(handle)); }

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

// The memory file the program made (of a size it fixed) mapped to be
// written. The program keeps one file from picture to picture: its mapping
// is kept too, unless the file is large (the program lets such a one go).
class Block {
public:
    Block(int memory, size_t rowsBytes) {
        struct stat st {};
        if (::fstat(memory, &st) != 0 || st.st_size < 0) return;
        const size_t size = static_cast<size_t>(st.st_size);
        if (size < pc::kRowsAt || size - pc::kRowsAt < rowsBytes) return;
        Kept& k = TheKept();
        if (k.map && (k.dev != st.st_dev || k.ino != st.st_ino || k.size != size)) k.Drop();
        if (!k.map) {
            void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, memory, 0);
            if (map == MAP_FAILED) return;
            k.map = map;
            k.size = size;
            k.dev = st.st_dev;
            k.ino = st.st_ino;
        }
        head_ = static_cast<pc::Head*>(k.map);
    }
    ~Block() {
        if (TheKept().size > kKeptMapBytes) TheKept().Drop();
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    pc::Head* Head() const { return head_; }
    char* Rows() const { return reinterpret_cast<char*>(head_) + pc::kRowsAt; }

private:
    static constexpr size_t kKeptMapBytes = 32u << 20;
    struct Kept {
        void* map = nullptr;
        size_t size = 0;
        dev_t dev = 0;
        ino_t ino = 0;
        void Drop() {
            if (map) ::munmap(map, size);
            map = nullptr;
            size = 0;
        }
    };
    static Kept& TheKept() {
        static Kept kept;
        return kept;
    }
    pc::Head* head_ = nullptr;
};

int Decode(const pc::Request& request, int file, int memory) {
    FILE* f = ::fdopen(file, "rb");
    if (!f) {
        ::close(file);
        return pc::kExitUnreadable;
    }
    FreeImageIO io{FileRead, FileWrite, FileSeek, FileTell};
    pc::Head head{};
    std::memcpy(head.Magic, pc::kHeadMagic, sizeof head.Magic);
    // The format of the contents, as the library finds it (else the one of
    // the file's name); only the one the program measured is decoded.
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromHandle(&io, f, 0);
    if (fif == FIF_UNKNOWN) fif = static_cast<FREE_IMAGE_FORMAT>(request.FormatByName);
    if (request.Format == pc::kFormatAsk || fif != request.Format) {
        std::fclose(f);
        head.State = pc::kStateFormat;
        head.Width = static_cast<uint32_t>(static_cast<int32_t>(fif));
        Block block(memory, 0);
        if (!block.Head()) return pc::kExitUnreadable;
        *block.Head() = head;
        return pc::kExitFormat;
    }
    // The pictures the library reads wrongly have decoders of their own.
    bool own = false;
    FIBITMAP* decoded = tme::picturereader::OwnDecode(fif, f, request.MaxPixels, &own);
    Dib dib(own ? decoded : FreeImage_LoadFromHandle(fif, &io, f, request.Flags));
    std::fclose(f);
    if (!dib.dib || !FreeImage_HasPixels(dib.dib)) return pc::kExitUnreadable;
    const int64_t w = FreeImage_GetWidth(dib.dib), h = FreeImage_GetHeight(dib.dib);
    // The decoder's own count, should it differ from the headers.
    if (w * h > request.MaxPixels) {
        head.State = pc::kStateTooLarge;
        head.Width = static_cast<uint32_t>(w);
        head.Height = static_cast<uint32_t>(h);
        Block block(memory, 0);
        if (!block.Head()) return pc::kExitUnreadable;
        *block.Head() = head;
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
    Block block(memory, stride * static_cast<size_t>(rows.Height));
    if (!block.Head()) {
        tme::FiPixelRowsEnd(rows);
        return pc::kExitUnreadable;
    }
    head.Width = static_cast<uint32_t>(rows.Width);
    head.Height = static_cast<uint32_t>(rows.Height);
    head.Indexed = rows.Indexed ? 1 : 0;
    head.Entries = rows.Entries;
    std::memcpy(head.Table, rows.Table, sizeof head.Table);
    *block.Head() = head;
    for (int y = 0; y < rows.Height; ++y) tme::FiPixelRow(rows, y, block.Rows() + stride * static_cast<size_t>(y));
    tme::FiPixelRowsEnd(rows);
    // Done only once every row is there.
    block.Head()->State = pc::kStateDone;
    return pc::kExitRead;
}

// The decoding process: pictures from the reader, one at a time, each under
// limits of its own, until the reader ends it or is gone.
[[noreturn]] void DecoderLoop(int fd) {
    // The memory of one picture stays with the process for the next one
    // (up to kKeptKb, below): the pages a picture needs are there already.
    ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
    const long startKb = StatusKb("VmSize:");
    for (;;) {
        pc::Request request{};
        int file = -1, memory = -1;
        if (!ReceiveRequest(fd, request, file, memory)) ::_exit(0);
        // The memory asked for comes on top of what this process holds
        // beyond its start; the processor time on top of what it used.
        const rlim_t held = static_cast<rlim_t>(std::max(0L, StatusKb("VmSize:") - startKb)) * 1024;
        const rlim_t bytes = static_cast<rlim_t>(request.MemoryBytes) + held;
        rlimit space{};
        ::getrlimit(RLIMIT_AS, &space);
        space.rlim_cur = std::min(bytes, space.rlim_max);
        ::setrlimit(RLIMIT_AS, &space);
        rusage used{};
        ::getrusage(RUSAGE_SELF, &used);
        const rlim_t seconds = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1) +
                               static_cast<rlim_t>(request.Seconds > 0 ? request.Seconds : 1);
        const rlimit cpu{seconds, RLIM_INFINITY};
        ::setrlimit(RLIMIT_CPU, &cpu);
        const int code = Decode(request, file, memory);
        ::close(memory);
        if (StatusKb("VmRSS:") > kKeptKb) ::malloc_trim(0);
        if (!SendAnswer(fd, pc::kEndedMagic, code)) ::_exit(0);
    }
}

// The reader's one decoding process (none when pid is 0).
struct Decoder {
    pid_t pid = 0;
    int fd = -1;
};

// Ends the decoding process and waits for it; its wait status.
int Retire(Decoder& d) {
    int status = 0;
    if (d.pid > 0) {
        if (d.fd >= 0) ::close(d.fd);
        ::kill(d.pid, SIGKILL);
        while (::waitpid(d.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    d = Decoder{};
    return status;
}

bool Spawn(Decoder& d) {
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(kConnection);
        ::close(sv[0]);
        DecoderLoop(sv[1]);
    }
    ::close(sv[1]);
    if (pid < 0) {
        ::close(sv[0]);
        return false;
    }
    d.pid = pid;
    d.fd = sv[0];
    return true;
}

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
    Decoder decoder;
    for (;;) {
        // A decoding process a minute without pictures is ended: its memory
        // goes back to the system.
        pollfd p{kConnection, POLLIN, 0};
        int ready;
        do {
            ready = ::poll(&p, 1, decoder.pid > 0 ? kIdleMs : -1);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            Retire(decoder);
            continue;
        }
        pc::Request request{};
        int file = -1, memory = -1;
        if (!ReceiveRequest(kConnection, request, file, memory)) break;
        // A decoding process that is gone is replaced.
        bool sent = false;
        for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
            if (decoder.pid == 0 && !Spawn(decoder)) break;
            sent = SendRequest(decoder.fd, request, file, memory);
            if (!sent) Retire(decoder);
        }
        ::close(file);
        ::close(memory);
        if (!SendAnswer(kConnection, pc::kStartedMagic, sent ? static_cast<int32_t>(decoder.pid) : -1)) break;
        if (!sent) continue;
        int32_t code = -1;
        int status = 0;
        if (ReceiveAnswer(decoder.fd, pc::kEndedMagic, code)) {
            // As though it had ended with that code; only a process whose
            // picture read well is kept.
            status = (code & 0xFF) << 8;
            if (code != pc::kExitRead && code != pc::kExitFormat) Retire(decoder);
        } else {
            // It crashed, reached a limit or was stopped by the program.
            if (decoder.fd >= 0) ::close(decoder.fd);
            while (::waitpid(decoder.pid, &status, 0) < 0 && errno == EINTR) {
            }
            decoder = Decoder{};
        }
        if (!SendAnswer(kConnection, pc::kEndedMagic, status)) break;
    }
    Retire(decoder);
    return 0;
}
