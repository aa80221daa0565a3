// The program's side of the reader of outside pictures: starting it, handing
// it a picture and the memory file, waiting with a limit, and reading back
// what it decoded only after checking it.
#include "platform/PictureChild.h"
#include "platform/PictureChildSend.h"

#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/Ansi.h"
#include "platform/PictureSize.h"

extern char** environ;

namespace tme {

static_assert(kPictureChildMaxPixels == kPictureMaxPixels, "the reader decodes what the program opens");

namespace pc = picturechild;

namespace {

// A descriptor closed with its scope.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

int64_t NowMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

std::string FolderOfPath(const std::string& path) {
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

int LibraryFolderOf(dl_phdr_info* info, size_t, void* data) {
    const char* name = info->dlpi_name;
    if (!name || !*name) return 0;
    const std::string path = name;
    const size_t cut = path.rfind('/');
    const std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
    if (file.rfind("libThreadmoorMW.so", 0) != 0) return 0;
    *static_cast<std::string*>(data) = FolderOfPath(path);
    return 1;
}

// The reader: beside the program, or beside the program's own library (the
// test programs lie in a folder of their own).
std::string ReaderPath() {
    std::vector<std::string> folders;
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) folders.push_back(FolderOfPath(std::string(exe, static_cast<size_t>(n))));
    std::string library;
    ::dl_iterate_phdr(LibraryFolderOf, &library);
    if (!library.empty()) folders.push_back(library);
    for (const std::string& folder : folders) {
        const std::string path = folder + "/" + PictureReaderName;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

// True when fd can be read within ms milliseconds (0: now).
bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, ms);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

// The answer's outcomes.
constexpr int kAnswerRead = 1;
constexpr int kAnswerLate = 0;
constexpr int kAnswerGone = -1;       // the reader is gone or spoke wrongly
constexpr int kAnswerCancelled = -2;  // the user ended the wait

// Reads one answer of the reader before the deadline, waiting through wait
// where there is one (else blocking). An answer that came by the deadline is
// read, however late the wait returned.
int ReceiveAnswer(int fd, uint32_t magic, int32_t& value, int64_t deadlineMs, PictureChildWaiting* wait = nullptr) {
    pc::Answer a{};
    size_t got = 0;
    while (got < sizeof a) {
        const int64_t left = deadlineMs - NowMs();
        if (left <= 0) {
            if (!Readable(fd, 0)) return kAnswerLate;
        } else if (wait) {
            const int w = wait->Wait(fd, left);
            if (w < 0) return kAnswerCancelled;
            if (w == 0) continue;
        } else if (!Readable(fd, static_cast<int>(std::min<int64_t>(left, 60'000)))) {
            continue;
        }
        const ssize_t n = ::recv(fd, reinterpret_cast<char*>(&a) + got, sizeof a - got, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return kAnswerGone;
        got += static_cast<size_t>(n);
    }
    if (a.Magic != magic) return kAnswerGone;
    value = a.Value;
    return kAnswerRead;
}

// The memory file the decoding processes write into, kept from picture to
// picture (its pages stay the program's, so that a picture after the first
// finds them ready): of a size the program fixes and seals, so that the
// other side can neither shrink nor grow it; made anew when a picture needs
// more, and let go after a large one.
class RowsFile {
public:
    ~RowsFile() { Drop(); }

    // The file mapped to be read (kept with the file); null when it cannot be.
    const void* Map() {
        if (!map_ && fd_ >= 0) {
            void* map = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd_, 0);
            if (map != MAP_FAILED) map_ = map;
        }
        return map_;
    }

    // A file of at least `bytes` bytes with an empty head; -1 when none.
    int Ready(size_t bytes) {
        if (fd_ >= 0 && size_ < bytes) Drop();
        if (fd_ < 0) {
            constexpr size_t kStep = 1 << 20;
            const size_t size = (bytes + kStep - 1) / kStep * kStep;
            const int fd = ::memfd_create("picture-rows", MFD_CLOEXEC | MFD_ALLOW_SEALING);
            if (fd < 0) return -1;
            if (::ftruncate(fd, static_cast<off_t>(size)) != 0 ||
                ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
                ::close(fd);
                return -1;
            }
            fd_ = fd;
            size_ = size;
        }
        // No head of an earlier picture may pass for this one's.
        static const pc::Head kEmpty{};
        if (::pwrite(fd_, &kEmpty, sizeof kEmpty, 0) != static_cast<ssize_t>(sizeof kEmpty)) {
            Drop();
            return -1;
        }
        return fd_;
    }
    size_t Size() const { return size_; }
    // After a picture: a file larger than a usual picture needs goes.
    void Used() {
        if (size_ > (32u << 20)) Drop();
    }
    void Drop() {
        if (map_) ::munmap(map_, size_);
        map_ = nullptr;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        size_ = 0;
    }

private:
    int fd_ = -1;
    size_t size_ = 0;
    void* map_ = nullptr;
};

// The reader serving this program: started once, started again when it is
// found gone. One picture at a time: the lock is held from the request to
// the end of the caller's reading of the rows.
class Reader {
public:
    ~Reader() { Stop(); }

    std::mutex& Lock() { return mutex_; }
    RowsFile& Rows() { return rows_; }

    // With the lock held. Read: *status is the decoding's end. The waits go
    // through wait where there is one.
    PictureChildOutcome Decode(const pc::Request& request, int file, int memory, int64_t waitMs, int& status,
                               PictureChildWaiting* wait) {
        // A reader that went away since the last picture (it does not take the
        // request, or ends before it answers) is started again, once: nothing
        // was decoded yet.
        int32_t pid = 0;
        for (int attempt = 0;; ++attempt) {
            if (sock_ < 0 && !Start()) return PictureChildOutcome::NoReader;
            ::lseek(file, 0, SEEK_SET);
            // The reader forks its decoding process at once; its first start
            // links the library first.
            if (Send(request, file, memory)) {
                const int r = ReceiveAnswer(sock_, pc::kStartedMagic, pid, NowMs() + 30'000, wait);
                if (r == kAnswerRead) break;
                if (r == kAnswerCancelled) {
                    // The reader names its decoding process at once: that one
                    // is ended as below.
                    if (ReceiveAnswer(sock_, pc::kStartedMagic, pid, NowMs() + 2'000) != kAnswerRead) {
                        Stop();
                        return PictureChildOutcome::Cancelled;
                    }
                    if (pid <= 0) return PictureChildOutcome::Cancelled;
                    lastDecoder_ = pid;
                    End(pid, status);
                    return PictureChildOutcome::Cancelled;
                }
            }
            Stop();
            if (attempt == 1) return PictureChildOutcome::NoReader;
        }
        if (pid <= 0) return PictureChildOutcome::Unreadable;
        lastDecoder_ = pid;
        const int r = ReceiveAnswer(sock_, pc::kEndedMagic, status, NowMs() + waitMs, wait);
        if (r == kAnswerRead) return PictureChildOutcome::Read;
        if (r == kAnswerLate || r == kAnswerCancelled) {
            // Over time, or no longer wanted, unless its answer came meanwhile.
            if (Readable(sock_, 0) && ReceiveAnswer(sock_, pc::kEndedMagic, status, NowMs() + 2'000) == kAnswerRead) {
                return r == kAnswerCancelled ? PictureChildOutcome::Cancelled : PictureChildOutcome::Read;
            }
            End(pid, status);
            return r == kAnswerCancelled ? PictureChildOutcome::Cancelled : PictureChildOutcome::Unreadable;
        }
        Stop();
        return PictureChildOutcome::Unreadable;
    }

    // Without the lock: the events of a wait may ask.
    int Id() const { return shownReader_.load(); }
    int DecoderId() const { return lastDecoder_.load(); }

private:
    // The decoding process pid is stopped and its end read (the reader's
    // child, not yet waited for while the reader waits for its answer, so the
    // number is still its own); a reader that does not tell it is stopped too.
    void End(int32_t pid, int& status) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        if (ReceiveAnswer(sock_, pc::kEndedMagic, status, NowMs() + 10'000) != kAnswerRead) Stop();
    }

    bool Start() {
        const std::string path = ReaderPath();
        if (path.empty()) return false;
        int sv[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
        Fd mine(sv[0]);
        Fd theirs(sv[1]);
        // The reader finds its end as descriptor 3.
        if (theirs.fd == 3) {
            const int moved = ::fcntl(theirs.fd, F_DUPFD_CLOEXEC, 10);
            if (moved < 0) return false;
            ::close(theirs.fd);
            theirs.fd = moved;
        }
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attr;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, theirs.fd, 3);
        // Signals as a fresh program has them, whatever this thread blocks.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::string arg0 = path, arg1 = "--serve";
        char* argv[] = {arg0.data(), arg1.data(), nullptr};
        pid_t pid = 0;
        const int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        if (rc != 0) return false;
        pid_ = pid;
        sock_ = mine.fd;
        mine.fd = -1;
        shownReader_ = static_cast<int>(pid);
        return true;
    }

    // The reader ends when its end of the connection closes; one that does
    // not within a second is stopped.
    void Stop() {
        if (sock_ >= 0) ::close(sock_);
        sock_ = -1;
        shownReader_ = 0;
        if (pid_ > 0) {
            int status = 0;
            pid_t r = 0;
            for (int i = 0; i < 200; ++i) {
                r = ::waitpid(pid_, &status, WNOHANG);
                if (r != 0) break;
                ::usleep(5000);
            }
            if (r == 0) {
                ::kill(pid_, SIGKILL);
                while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
                }
            }
        }
        pid_ = 0;
    }

    bool Send(const pc::Request& request, int file, int memory) {
        return pc::SendRequestWithFiles(sock_, request, file, memory);
    }

    std::mutex mutex_;
    RowsFile rows_;
    int sock_ = -1;
    pid_t pid_ = 0;
    std::atomic<int> shownReader_{0};
    std::atomic<int> lastDecoder_{0};
};

Reader& TheReader() {
    static Reader reader;
    return reader;
}

} // namespace

PictureChildPixels::~PictureChildPixels() { Release(); }

void PictureChildPixels::Release() {
    // The mapping is the rows file's own.
    map_ = nullptr;
    mapSize_ = 0;
    width_ = height_ = 0;
    form_ = pc::kFormColours;
    table_.clear();
    if (lock_.owns_lock()) {
        TheReader().Rows().Used();
        lock_.unlock();
    }
}

const uint8_t* PictureChildPixels::Row(int y) const {
    const size_t stride = static_cast<size_t>(width_) * (Indexed() ? 1 : Bgr() ? 3 : 4);
    return static_cast<const uint8_t*>(map_) + pc::kRowsAt + stride * static_cast<size_t>(y);
}

int PictureChildReaderId() { return TheReader().Id(); }

int PictureChildDecoderId() { return TheReader().DecoderId(); }

// Decoding needs the friend's access to the view.
class PictureChildReader {
public:
    static PictureChildOutcome Run(const PictureChildJob& job, PictureChildPixels& pixels, int64_t* width,
                                   int64_t* height, int32_t* format);
};

namespace {

// Set while this thread waits for a picture through a PictureChildWaiting:
// its events run meanwhile, and a picture asked for from them is Busy.
thread_local bool tWaiting = false;

struct WaitingMark {
    WaitingMark() { tWaiting = true; }
    ~WaitingMark() { tWaiting = false; }
    WaitingMark(const WaitingMark&) = delete;
    WaitingMark& operator=(const WaitingMark&) = delete;
};

} // namespace

PictureChildOutcome PictureChildReader::Run(const PictureChildJob& job, PictureChildPixels& pixels, int64_t* width,
                                            int64_t* height, int32_t* format) {
    pixels.Release();
    const bool ask = job.Format < 0;
    if (!ask && job.MaxPixels <= 0) return PictureChildOutcome::Unreadable;
    // Asked for from the events of a wait of this thread: the reader serves
    // the picture waited for, which cannot end before this call does.
    if (tWaiting) return PictureChildOutcome::Busy;
    Fd file;
    int64_t fileBytes = 0;
    if (job.Bytes) {
        fileBytes = static_cast<int64_t>(job.Bytes->size());
        file.fd = ::memfd_create("picture", MFD_CLOEXEC);
        if (file.fd < 0) return PictureChildOutcome::Unreadable;
        const char* p = job.Bytes->data();
        size_t left = job.Bytes->size();
        while (left > 0) {
            const ssize_t n = ::write(file.fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return PictureChildOutcome::Unreadable;
            p += n;
            left -= static_cast<size_t>(n);
        }
    } else {
        file.fd = ::open(SysPath(job.Path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (file.fd < 0) return PictureChildOutcome::Unreadable;
        struct stat st {};
        if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return PictureChildOutcome::Unreadable;
        fileBytes = static_cast<int64_t>(st.st_size);
        // Reads block from here on, as the library expects of a file.
        ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
    }

    const int64_t asked = job.Width > 0 && job.Height > 0 ? int64_t(job.Width) * job.Height : 0;
    const int64_t pixelsAt = std::max({job.MeasuredPixels, asked, int64_t(1)});
    pc::Request request{};
    request.Magic = pc::kRequestMagic;
    request.Format = ask ? pc::kFormatAsk : job.Format;
    request.FormatByName = job.FormatByName;
    request.Flags = job.Flags;
    request.Width = job.Width;
    request.Height = job.Height;
    request.Seconds = PictureChildSeconds(fileBytes, pixelsAt, asked);
    request.MaxPixels = ask ? 0 : job.MaxPixels;
    request.MemoryBytes = PictureChildMemoryLimit(pixelsAt + asked);

    // On the window's thread its events run while it waits, for the reader
    // (another thread's picture) as for the answers.
    std::unique_ptr<PictureChildWaiting> wait = PictureChildWaitLink ? PictureChildWaitLink(job.Path) : nullptr;
    std::optional<WaitingMark> waiting;
    if (wait) waiting.emplace();
    Reader& reader = TheReader();
    std::unique_lock<std::mutex> lock(reader.Lock(), std::defer_lock);
    if (wait) {
        while (!lock.try_lock())
            if (wait->Wait(-1, 20) < 0) return PictureChildOutcome::Cancelled;
    } else {
        lock.lock();
    }
    // Room for the rows of the largest picture the headers allow: the
    // decoder's own picture is never larger (the first frame, page, icon or
    // the canvas of what was measured), and a scale asked for fits as well.
    const int64_t room = ask ? 0 : std::max(job.MeasuredPixels, asked);
    const int memory = reader.Rows().Ready(pc::kRowsAt + static_cast<size_t>(room) * 4);
    if (memory < 0) return PictureChildOutcome::Unreadable;
    int status = 0;
    const PictureChildOutcome ran =
        reader.Decode(request, file.fd, memory, PictureChildWaitMs(fileBytes, pixelsAt, asked), status, wait.get());
    if (ran != PictureChildOutcome::Read) return ran;
    if (!WIFEXITED(status)) return PictureChildOutcome::Unreadable;
    const int code = WEXITSTATUS(status);
    if (code != pc::kExitRead && code != pc::kExitTooLarge && code != pc::kExitFormat)
        return PictureChildOutcome::Unreadable;

    // What the decoder left, checked field by field before anything is used.
    const size_t size = reader.Rows().Size();
    const void* map = reader.Rows().Map();
    if (!map) return PictureChildOutcome::Unreadable;
    pixels.lock_ = std::move(lock);
    pixels.map_ = map;
    pixels.mapSize_ = size;
    pc::Head head;
    std::memcpy(&head, map, sizeof head);
    if (std::memcmp(head.Magic, pc::kHeadMagic, sizeof head.Magic) != 0) {
        pixels.Release();
        return PictureChildOutcome::Unreadable;
    }
    if (code == pc::kExitFormat) {
        pixels.Release();
        if (head.State != pc::kStateFormat || !format) return PictureChildOutcome::Unreadable;
        *format = static_cast<int32_t>(head.Width);
        return PictureChildOutcome::OtherFormat;
    }
    if (ask) {
        pixels.Release();
        return PictureChildOutcome::Unreadable;
    }
    if (code == pc::kExitTooLarge) {
        pixels.Release();
        if (head.State != pc::kStateTooLarge) return PictureChildOutcome::Unreadable;
        if (width) *width = head.Width;
        if (height) *height = head.Height;
        return PictureChildOutcome::TooLarge;
    }
    const int64_t w = head.Width, h = head.Height;
    const bool indexed = head.Form == pc::kFormIndices;
    const uint64_t pixelBytes = indexed ? 1 : head.Form == pc::kFormBgr ? 3 : 4;
    const bool sane = head.State == pc::kStateDone &&
                      (head.Form == pc::kFormColours || indexed || head.Form == pc::kFormBgr) && w > 0 && h > 0 &&
                      w <= INT32_MAX && h <= INT32_MAX && w * h <= job.MaxPixels &&
                      (!indexed || (head.Entries >= 1 && head.Entries <= 256)) &&
                      static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * pixelBytes <= size - pc::kRowsAt;
    if (!sane) {
        pixels.Release();
        return PictureChildOutcome::Unreadable;
    }
    pixels.width_ = static_cast<int>(w);
    pixels.height_ = static_cast<int>(h);
    pixels.form_ = head.Form;
    if (indexed) {
        pixels.table_.assign(head.Table, head.Table + head.Entries);
        for (uint32_t& c : pixels.table_) c |= 0xFF000000u;
    }
    return PictureChildOutcome::Read;
}

PictureChildOutcome PictureChildDecode(const PictureChildJob& job, PictureChildPixels& pixels, int64_t* width,
                                       int64_t* height, int32_t* format) {
    return PictureChildReader::Run(job, pixels, width, height, format);
}

} // namespace tme
