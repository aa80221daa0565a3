#pragma once
// The decoding step of the tests' reader of outside pictures
// (ThreadmoorPicStandIn, beside the test programs): the reader's own program
// and the decoding process's own confinement, with a step in place of the
// picture library that does what the picture file says, one word and an
// argument:
//   answer          a 1 x 1 picture of colour 0x00C0DE
//   open PATH       creates PATH
//   socket          makes a socket
//   connect PATH    connects to the local socket PATH
//   fork            forks
//   exec PATH       runs the program PATH
//   exec32 PATH     the same through the 32-bit calls (x86-64; elsewhere as
//                   exec)
//   kill            sends SIGKILL to the reader
//   mapcode         maps a page of code
//   makecode        makes a page of its memory code
//   hold            waits in a lock for ever
//   memory          takes blocks of many sizes and answers how many of them
//                   held anything but zeros (0x20000 plus that count)
//   spin            works on for ever (processor time, never a call)
//   late MS         answers the 1 x 1 picture after MS milliseconds
// A picture file whose first 511 bytes hold "standin:" followed by one of
// those (up to the end of its line: a comment of a portable map, say) does
// the same, so that the program measures it as the picture its headers
// describe and asks for it as such. Any other file is decoded as the reader
// decodes it. After a step that
// returns, the answer is a 1 x 1 picture whose colour is
// 0x10000 plus the error the call gave (0x10000 alone: it did what it was
// asked).
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <time.h>

namespace {

pid_t gStandInReader = 0;

// The command and its argument (after the first space).
struct StandInCommand {
    char Text[512] = {};
    const char* Argument = "";
};

void StandInParse(StandInCommand& c, size_t n) {
    // A command inside a picture file: from its mark to the end of its line.
    static constexpr char kMark[] = "standin:";
    if (const void* at = ::memmem(c.Text, n, kMark, sizeof kMark - 1)) {
        const size_t from = static_cast<size_t>(static_cast<const char*>(at) - c.Text) + sizeof kMark - 1;
        size_t end = from;
        while (end < n && c.Text[end] != '\n' && c.Text[end] != '\r' && c.Text[end] != '\0') ++end;
        std::memmove(c.Text, c.Text + from, end - from);
        n = end - from;
    }
    c.Text[n] = '\0';
    while (n > 0 && (c.Text[n - 1] == '\n' || c.Text[n - 1] == '\r')) c.Text[--n] = '\0';
    if (char* space = std::strchr(c.Text, ' ')) {
        *space = '\0';
        c.Argument = space + 1;
    }
}

// Busy for ever: only the limits of time end it.
[[noreturn]] void StandInSpin() {
    volatile uint64_t turns = 0;
    for (;;) turns = turns + 1;
}

// Waits ms milliseconds in a lock that nobody opens.
void StandInSleep(long ms) {
    int word = 0;
    timespec left{ms / 1000, (ms % 1000) * 1'000'000};
    timespec start{}, now{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        ::syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, 0, &left, nullptr, 0);
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long gone = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1'000'000;
        if (gone >= ms) return;
        left = timespec{(ms - gone) / 1000, ((ms - gone) % 1000) * 1'000'000};
    }
}

[[noreturn]] void StandInHold() {
    static int word = 0;
    for (;;) ::syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
}

// How many decoding processes the reader forked, this one too.
int gStandInForked = 0;

void StandInBeforeFork() { ++gStandInForked; }

// With THREADMOOR_STANDIN_SPAWN set in its environment, the reader's first
// decoding process (the one that takes its first picture) forks, before its
// confinement, a process that waits for ever.
void StandInBeforeSandbox() {
    gStandInReader = ::getppid();
    if (gStandInForked == 1 && std::getenv("THREADMOOR_STANDIN_SPAWN") && ::fork() == 0)
        for (;;) ::pause();
}

int StandInAnswer(const Block& block, uint32_t colour) {
    pc::Head head{};
    std::memcpy(head.Magic, pc::kHeadMagic, sizeof head.Magic);
    head.Width = head.Height = 1;
    const uint32_t pixel = 0xFF000000u | colour;
    return block.Fits(4) && block.Head(head) && block.Rows(0, &pixel, sizeof pixel) && block.Done() ? pc::kExitRead
                                                                                                       : pc::kExitUnreadable;
}

int StandInDecode(const pc::Request& request, Source& source, const Block& block) {
    StandInCommand c;
    StandInParse(c, SourceRead(c.Text, 1, sizeof c.Text - 1, &source));
    const char* what = c.Text;
    if (std::strcmp(what, "answer") == 0) return StandInAnswer(block, 0x00C0DE);
    if (std::strcmp(what, "hold") == 0) StandInHold();
    if (std::strcmp(what, "spin") == 0) StandInSpin();
    if (std::strcmp(what, "late") == 0) {
        StandInSleep(std::atol(c.Argument));
        return StandInAnswer(block, 0x00C0DE);
    }
    if (std::strcmp(what, "memory") == 0) {
        uint32_t used = 0;
        for (size_t size = 8; size <= (4u << 20); size += size / 4 + 8) {
            // Read as memory, whatever the compiler knows of a new block.
            const volatile unsigned char* taken = static_cast<const volatile unsigned char*>(std::malloc(size));
            if (!taken) return pc::kExitUnreadable;
            for (size_t i = 0; i < size; ++i)
                if (taken[i] != 0) {
                    ++used;
                    break;
                }
        }
        return StandInAnswer(block, 0x20000u + used);
    }
    int result = -1;
    if (std::strcmp(what, "open") == 0) {
        result = ::open(c.Argument, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    } else if (std::strcmp(what, "socket") == 0) {
        result = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    } else if (std::strcmp(what, "connect") == 0) {
        result = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (result >= 0) {
            sockaddr_un to{};
            to.sun_family = AF_UNIX;
            std::strncpy(to.sun_path, c.Argument, sizeof to.sun_path - 1);
            result = ::connect(result, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
    } else if (std::strcmp(what, "fork") == 0) {
        result = ::fork();
        if (result == 0) ::_exit(0);
    } else if (std::strcmp(what, "exec") == 0) {
        char* const argv[] = {const_cast<char*>(c.Argument), nullptr};
        result = ::execv(c.Argument, argv);
    } else if (std::strcmp(what, "exec32") == 0) {
#if defined(__x86_64__)
        // The path and its argument list where 32-bit pointers reach them.
        char* low = static_cast<char*>(
            ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0));
        if (low == MAP_FAILED) return pc::kExitUnreadable;
        std::strncpy(low + 16, c.Argument, 4000);
        const uint32_t list[2] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(low + 16)), 0};
        std::memcpy(low, list, sizeof list);
        long r = 11;  // execve in the 32-bit numbering
        asm volatile("int $0x80"
                     : "+a"(r)
                     : "b"(reinterpret_cast<uintptr_t>(low + 16)), "c"(reinterpret_cast<uintptr_t>(low)), "d"(0L)
                     : "memory", "r8", "r9", "r10", "r11");
        result = r < 0 ? -1 : 0;
        if (r < 0) errno = static_cast<int>(-r);
#else
        char* const argv[] = {const_cast<char*>(c.Argument), nullptr};
        result = ::execv(c.Argument, argv);
#endif
    } else if (std::strcmp(what, "mapcode") == 0) {
        void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        result = page == MAP_FAILED ? -1 : 0;
    } else if (std::strcmp(what, "makecode") == 0) {
        void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return pc::kExitUnreadable;
        result = ::mprotect(page, 4096, PROT_READ | PROT_EXEC);
    } else if (std::strcmp(what, "kill") == 0) {
        result = ::kill(gStandInReader, SIGKILL);
    } else {
        // Anything else is a picture.
        source.At = 0;
        return Decode(request, source, block);
    }
    return StandInAnswer(block, 0x10000u + (result < 0 ? static_cast<uint32_t>(errno) : 0u));
}

} // namespace
