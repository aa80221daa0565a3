#pragma once
// What a decoding process of the reader of outside pictures keeps of the
// rights of the user who runs it: its end of the connection to the reader
// while it waits for its picture, then the picture file and the memory file
// alone, and the system calls that decoding into memory makes.
//
// DecoderSandboxEnter sets no-new-privileges and a system-call filter (a BPF
// program the kernel runs on every call) before the decoding process takes
// its picture. Allowed: its order from the reader (recvmsg on the order's
// descriptor alone) and closing descriptors; reading and writing (read,
// pread64, write, pwrite64, writev); memory (brk, mmap, mremap, munmap,
// madvise, mprotect; mmap and mprotect only without PROT_EXEC, so that no
// new code can be mapped); futex; the clocks (clock_gettime, gettimeofday,
// time); sysinfo; restart_syscall; exit and exit_group. Any other call
// (open, stat, socket, connect, kill, tgkill, fork, clone, execve, ptrace,
// prctl, setrlimit, rt_sigaction, rt_sigprocmask ...), a call of another
// architecture's numbering, or an x32 call ends the whole process at once
// with SIGSYS: no library sees an error it could wait on or retry, so a
// refused call is a picture that cannot be read, never a hang (the runtime's
// own end of a damaged heap, abort, ends there too).
//
// Shared with the benchmarks, which measure what it costs.
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace tme::picturereader {

#if defined(__x86_64__)
constexpr uint32_t kFilterArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kFilterArch = AUDIT_ARCH_AARCH64;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr uint32_t kFilterArch = AUDIT_ARCH_RISCV64;
#else
// Elsewhere (32-bit x86 reaches recvmsg through socketcall, for one) the
// list below has not been seen to hold.
#error "the decoding process's system-call filter does not know this architecture"
#endif

// The calls allowed whatever their arguments: what the picture library, the
// C and C++ runtimes and the decoding around them were seen to make on every
// kind of picture the program reads, damaged ones too (close the order's
// descriptor, pread64 the picture file, pwrite64 the memory file, brk, mmap
// and munmap their memory, write and writev the libraries' warnings to a
// closed standard error, futex, sysinfo the size of memory for the TIFF
// decoder, exit_group), and the few the runtimes make on paths those
// pictures did not take (read, mremap and madvise of a heap, the clocks where
// the kernel's page of them is missing, the restart of a call stopped by a
// signal, the end of a thread).
constexpr long kAllowedCalls[] = {
    __NR_close,     __NR_read,    __NR_pread64, __NR_write,         __NR_pwrite64,        __NR_writev,
    __NR_brk,       __NR_mremap,  __NR_munmap,  __NR_madvise,       __NR_futex,           __NR_sysinfo,
    __NR_clock_gettime,           __NR_restart_syscall,             __NR_exit,            __NR_exit_group,
#ifdef __NR_gettimeofday
    __NR_gettimeofday,
#endif
#ifdef __NR_time
    __NR_time,
#endif
#ifdef __NR_futex_time64
    __NR_futex_time64, __NR_clock_gettime64,
#endif
};
// The calls allowed only without PROT_EXEC in their third argument.
constexpr long kMappingCalls[] = {
#ifdef __NR_mmap
    __NR_mmap,
#endif
#ifdef __NR_mmap2
    __NR_mmap2,
#endif
    __NR_mprotect,
};

constexpr size_t kAllowedCount = sizeof kAllowedCalls / sizeof kAllowedCalls[0];
constexpr size_t kMappingCount = sizeof kMappingCalls / sizeof kMappingCalls[0];
// The checks of each call, from the one after the number is loaded to the
// last refusal: a jump over all of them must fit a jump's eight bits.
constexpr size_t kCallSteps = kAllowedCount * 2 + kMappingCount * 5 + 5;
static_assert(kCallSteps < 256);
constexpr size_t kFilterLength = 5 + kCallSteps + 1;

struct DecoderFilterProgram {
    sock_filter Steps[kFilterLength];
    size_t Length = 0;
};

// orderFd: the one descriptor recvmsg may read.
inline DecoderFilterProgram DecoderFilter(int orderFd) {
    DecoderFilterProgram p{};
    size_t n = 0;
    auto step = [&](sock_filter s) { p.Steps[n++] = s; };
    constexpr uint32_t kKill = SECCOMP_RET_KILL_PROCESS;
    // The numbers below are this architecture's: a call made by another
    // convention of the same processor (x86-64 running 32-bit code) ends the
    // process.
    step(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    step(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kFilterArch, 1, 0));
    step(BPF_STMT(BPF_RET | BPF_K, kKill));
    step(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
#if defined(__x86_64__)
    // The x32 calls (the same arch field, numbers above this bit).
    step(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, kCallSteps, 0));
#endif
    for (const long call : kAllowedCalls) {
        step(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 1));
        step(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    }
    // recvmsg of the order's descriptor (the low word of the first argument;
    // a descriptor is an int).
    step(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(__NR_recvmsg), 0, 4));
    step(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args)));
    step(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(orderFd), 1, 0));
    step(BPF_STMT(BPF_RET | BPF_K, kKill));
    step(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    for (const long call : kMappingCalls) {
        // The low word of the protection (the machines above are little-endian).
        step(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 4));
        step(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args) + 2 * sizeof(uint64_t)));
        step(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, PROT_EXEC, 0, 1));
        step(BPF_STMT(BPF_RET | BPF_K, kKill));
        step(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    }
    step(BPF_STMT(BPF_RET | BPF_K, kKill));
    p.Length = n;
    return p;
}

// No-new-privileges and the filter, for this thread and all it could make;
// false when the system refuses either (the caller then decodes nothing).
inline bool DecoderSandboxEnter(int orderFd) {
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    DecoderFilterProgram p = DecoderFilter(orderFd);
    sock_fprog prog{static_cast<unsigned short>(p.Length), p.Steps};
    return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog, 0, 0) == 0;
}

// Closes every descriptor from `from` up; false when it cannot be sure.
inline bool DescriptorsCloseFrom(int from) {
#ifdef __NR_close_range
    if (::syscall(__NR_close_range, static_cast<unsigned>(from), ~0u, 0u) == 0) return true;
#endif
    // Older kernels: the descriptors /proc lists, then the list again until
    // it holds none above the line.
    for (int round = 0; round < 4; ++round) {
        DIR* d = ::opendir("/proc/self/fd");
        if (!d) return false;
        const int own = ::dirfd(d);
        int fds[256];
        int count = 0;
        bool more = false;
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
            const int fd = std::atoi(e->d_name);
            if (fd < from || fd == own) continue;
            if (count < 256) fds[count++] = fd;
            else more = true;
        }
        ::closedir(d);
        for (int i = 0; i < count; ++i) ::close(fds[i]);
        if (count == 0 && !more) return true;
    }
    return false;
}

// Leaves the process with one descriptor, as every number from 0 to `last`
// (so that the next ones a process is given come after them); false when it
// cannot.
inline bool DescriptorsKeepOne(int fd, int last) {
    // Above every number used below, then into place.
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, last + 1);
    if (high < 0) return false;
    for (int n = 0; n <= last; ++n)
        if (::dup3(high, n, O_CLOEXEC) != n) return false;
    return DescriptorsCloseFrom(last + 1);
}

} // namespace tme::picturereader
