#pragma once
// Handing a request of the picture reader's protocol (platform/PictureChild.h)
// over a local socket with its two descriptors, the picture file and the
// memory file: shared by the program and the reader, which passes it on to
// its decoding process.
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/uio.h>

#include "platform/PictureChild.h"

namespace tme::picturechild {

// True when the whole message went out with both descriptors (the reader
// hands its decoding process a message of its own).
inline bool SendWithFiles(int fd, const void* message, size_t size, int file, int memory) {
    iovec iov{const_cast<void*>(message), size};
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(2 * sizeof(int));
    const int fds[2] = {file, memory};
    std::memcpy(CMSG_DATA(c), fds, sizeof fds);
    ssize_t n;
    do {
        n = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(size);
}

// True when the whole request went out with both descriptors.
inline bool SendRequestWithFiles(int fd, const Request& request, int file, int memory) {
    return SendWithFiles(fd, &request, sizeof request, file, memory);
}

} // namespace tme::picturechild
