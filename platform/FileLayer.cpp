/*
 * Reads and writes files through small numbers that index a table of open stdio streams. Opening
 * fills a slot, closing empties it, and the calls in between look the slot up and fail with a
 * bad-number error when it is empty. The typed helpers convert values to and from little-endian
 * bytes around one raw read and one raw write. Each open file keeps a logical position apart from
 * the stream's own, so a move costs nothing until bytes are transferred. The table is shared by
 * all callers and holds no lock.
 */
#include "platform/FileLayer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

#include <QFile>

#include "platform/Ansi.h"
#include "platform/Errors.h"

namespace tme {

namespace {

// A streamPos of -1 can equal no real position, so it forces a seek before the next transfer; it
// is set wherever the stream's place is no longer known.
struct OpenFile {
    std::FILE* f = nullptr;
    FileMode mode = FileMode::Binary;
    bool canRead = false;
    bool canWrite = false;
    int64_t pos = 0;        // 0-based offset of the next byte
    int64_t streamPos = 0;  // where the stream's own position stands
    bool lastWasWrite = false;
    int64_t lastByte = 0;   // 1-based position of the last byte read or written
    // A file open for reading only keeps the length it had when it was
    // opened (-1: asked of the system each time).
    int64_t fixedLength = -1;
};

// Numbers index the array directly, which is why it has one slot more than the highest number;
// slot 0 stays empty.
std::array<std::unique_ptr<OpenFile>, kMaxFileNumber + 1> gFiles;

OpenFile& Get(int16_t fn) {
    if (fn < 1 || fn > kMaxFileNumber || !gFiles[fn]) RaiseError(ErrBadFileNumber, "bad file number");
    return *gFiles[fn];
}

// C streams open for both reading and writing need a repositioning between a read and a write.
// After reading 4 bytes from the start, pos and streamPos are both 4, yet a write still seeks to 4
// because the direction changed.
void SyncStream(OpenFile& of, bool forWrite) {
    if (of.streamPos != of.pos || of.lastWasWrite != forWrite) {
        if (fseeko(of.f, static_cast<off_t>(of.pos), SEEK_SET) != 0)
            RaiseError(ErrDeviceIO, "seek failed");
        of.streamPos = of.pos;
    }
    of.lastWasWrite = forWrite;
}

int64_t Length(OpenFile& of) {
    if (of.fixedLength >= 0) return of.fixedLength;
    // Bytes still in the stdio buffer are not counted by fstat, so they are flushed first.
    if (of.lastWasWrite) std::fflush(of.f);
    struct stat st {};
    if (fstat(fileno(of.f), &st) != 0) RaiseError(ErrDeviceIO, "stat failed");
    return static_cast<int64_t>(st.st_size);
}

} // namespace

// Nothing is reserved: two calls with no FileOpen between them return the same number.
int16_t FreeFile() {
    for (int16_t i = 1; i <= kMaxFileNumber; ++i)
        if (!gFiles[i]) return i;
    RaiseError(ErrTooManyFiles, "too many files");
}

bool FileNumberOpen(int16_t fn) {
    return fn >= 1 && fn <= kMaxFileNumber && gFiles[fn] != nullptr;
}

void FileOpen(int16_t fn, const std::string& path, FileMode mode, FileAccess access) {
    if (fn < 1 || fn > kMaxFileNumber) RaiseError(ErrBadFileNumber, "bad file number");
    if (gFiles[fn]) RaiseError(ErrFileAlreadyOpen, "file already open");
    if (path.empty()) RaiseError(ErrFileNotFound, "file not found");
    const QByteArray native = QFile::encodeName(AnsiPath(path));

    // Whether the file exists is settled before the open, as it picks both the error and the stdio
    // mode below.
    struct stat st {};
    const bool exists = ::stat(native.constData(), &st) == 0;
    // On Linux fopen can open a folder for reading and only the later read fails, so folders are
    // refused here.
    if (exists && S_ISDIR(st.st_mode)) RaiseError(ErrPathFileAccess, "path is a folder");

    const char* how = nullptr;
    auto of = std::make_unique<OpenFile>();
    of->mode = mode;
    switch (mode) {
    case FileMode::Input:
        if (!exists) RaiseError(ErrFileNotFound, "file not found: " + path);
        how = "rb";
        of->canRead = true;
        break;
    case FileMode::Output:
        how = "wb";
        of->canWrite = true;
        break;
    case FileMode::Append:
        // Not "ab": that mode sends each write to the end whatever the position, while here
        // FileSeek must also hold for writes. "w+b" would empty an existing file, so it is kept
        // for missing ones.
        how = exists ? "r+b" : "w+b";
        of->canWrite = true;
        of->canRead = true;
        break;
    case FileMode::Binary:
        if (access == FileAccess::Read) {
            if (!exists) RaiseError(ErrFileNotFound, "file not found: " + path);
            how = "rb";
            of->canRead = true;
        } else {
            how = exists ? "r+b" : "w+b";
            of->canRead = access != FileAccess::Write;
            of->canWrite = true;
        }
        break;
    }
    of->f = std::fopen(native.constData(), how);
    if (!of->f) {
        // Saved at once, before building the message can change errno. ENOENT after the checks
        // above normally means a missing folder, since a missing file was either refused or is
        // being created.
        const int e = errno;
        if (e == ENOENT) RaiseError(ErrPathNotFound, "path not found: " + path);
        if (e == EACCES || e == EPERM || e == EROFS) RaiseError(ErrPermissionDenied, "permission denied: " + path);
        RaiseError(ErrPathFileAccess, "cannot open: " + path);
    }
    if (mode == FileMode::Append) {
        // The first write goes to the end: a file of 100 bytes starts with pos 100, and the
        // streamPos of -1 makes SyncStream seek there.
        of->pos = Length(*of);
        of->streamPos = -1;
    }
    // fixedLength is still -1 at this point, so Length asks the system once; later calls return
    // the kept value without a system call.
    if (!of->canWrite) of->fixedLength = Length(*of);
    // The slot is filled last, so a failed open leaves the number free.
    gFiles[fn] = std::move(of);
}

void FileClose(int16_t fn) {
    OpenFile& of = Get(fn);
    const bool failed = std::fclose(of.f) != 0;
    // The stream is gone after fclose even when it reports an error, so the slot is freed before
    // raising. Buffered bytes may reach the disk only at this close, which makes its result
    // matter.
    gFiles[fn].reset();
    if (failed) RaiseError(ErrDeviceIO, "close failed");
}

// Failures of single closes are passed over so that the remaining files still get closed.
void FileCloseAll() {
    for (auto& of : gFiles) {
        if (of) {
            std::fclose(of->f);
            of.reset();
        }
    }
}

int64_t FileLOF(int16_t fn) { return Length(Get(fn)); }

int64_t FileSeekPos(int16_t fn) { return Get(fn).pos + 1; }

// Only the logical position changes; a place beyond the end is accepted, and the file is not
// touched until the next transfer.
void FileSeek(int16_t fn, int64_t pos) {
    OpenFile& of = Get(fn);
    if (pos < 1) RaiseError(ErrInvalidArgument, "bad record number");
    of.pos = pos - 1;
}

// The 0-based offset of the next byte equals the 1-based number of the last one: after reading 4
// bytes from the start, pos is 4 and byte 4 was the last.
int64_t FileLoc(int16_t fn) { return Get(fn).pos; }

bool FileEOF(int16_t fn) {
    OpenFile& of = Get(fn);
    return of.pos >= Length(of);
}

// The position moves by the full n even on a short read. With 2 bytes left and n = 4, two bytes
// are read, two are zeroed, and pos ends 2 beyond the end.
void FileGetRaw(int16_t fn, void* dst, size_t n) {
    OpenFile& of = Get(fn);
    if (!of.canRead) RaiseError(ErrBadFileMode, "file not open for reading");
    if (n == 0) return;
    SyncStream(of, false);
    const size_t got = std::fread(dst, 1, n, of.f);
    if (got < n) {
        if (std::ferror(of.f)) {
            // The error flag would otherwise stay set on the stream and make a later short read
            // look like a device error.
            std::clearerr(of.f);
            of.streamPos = -1;
            RaiseError(ErrDeviceIO, "read failed");
        }
        std::clearerr(of.f);
        std::memset(static_cast<char*>(dst) + got, 0, n - got);
        of.streamPos = -1;  // the stream stopped at the end; seek next time
    } else {
        of.streamPos += static_cast<int64_t>(n);
    }
    of.pos += static_cast<int64_t>(n);
}

// Reads byte by byte up to a line feed, so the stream stops exactly behind the line and the next
// read needs no seek.
std::string FileGetLineBytes(int16_t fn, size_t max) {
    OpenFile& of = Get(fn);
    if (!of.canRead) RaiseError(ErrBadFileMode, "file not open for reading");
    const int64_t length = Length(of);
    if (of.pos >= length || max == 0) {
        // At or past the end one byte is read as any read there reads it.
        std::string one(1, '\0');
        FileGetRaw(fn, one.data(), 1);
        return one;
    }
    // With 10 bytes in the file, pos 7 and max 100, at most 3 bytes are wanted.
    const size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(max), length - of.pos));
    SyncStream(of, false);
    std::string line;
    line.reserve(std::min<size_t>(want, 256));
    bool failed = false, ended = false;
    // One lock for the whole loop lets getc_unlocked skip the locking per byte.
    flockfile(of.f);
    while (line.size() < want) {
        const int c = getc_unlocked(of.f);
        if (c == EOF) {
            failed = std::ferror(of.f) != 0;
            ended = true;
            break;
        }
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    funlockfile(of.f);
    of.streamPos += static_cast<int64_t>(line.size());
    of.pos += static_cast<int64_t>(line.size());
    if (ended) {
        std::clearerr(of.f);
        of.streamPos = -1;
        if (failed) RaiseError(ErrDeviceIO, "read failed");
        // The file ended before the length it had: the rest reads as NULs.
        const size_t rest = want - line.size();
        line.append(rest, '\0');
        of.pos += static_cast<int64_t>(rest);
    }
    return line;
}

std::string FileGetBytes(int16_t fn, size_t n) {
    std::string s(n, '\0');
    if (n) FileGetRaw(fn, s.data(), n);
    return s;
}

uint8_t FileGetByte(int16_t fn) {
    uint8_t b = 0;
    FileGetRaw(fn, &b, 1);
    return b;
}

// The bytes 34 12 (hex) give 0x1234, and FF FF gives -1, independent of the machine's byte order.
int16_t FileGetInt16(int16_t fn) {
    uint8_t b[2];
    FileGetRaw(fn, b, 2);
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

int32_t FileGetInt32(int16_t fn) {
    uint8_t b[4];
    FileGetRaw(fn, b, 4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

float FileGetSingle(int16_t fn) {
    const uint32_t u = static_cast<uint32_t>(FileGetInt32(fn));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

double FileGetDouble(int16_t fn) {
    uint8_t b[8];
    FileGetRaw(fn, b, 8);
    uint64_t u = 0;
    // Goes from the last byte to the first, so that byte 0 ends up lowest.
    for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

// On failure pos keeps its old value, though part of the bytes may have been written; streamPos is
// dropped so that the next transfer seeks.
void FilePutRaw(int16_t fn, const void* src, size_t n) {
    OpenFile& of = Get(fn);
    if (!of.canWrite) RaiseError(ErrBadFileMode, "file not open for writing");
    if (n == 0) return;
    SyncStream(of, true);
    if (std::fwrite(src, 1, n, of.f) != n) {
        of.streamPos = -1;
        const int e = errno;
        // A full disk, the user's quota and the file-size limit are all a full disk.
        if (e == ENOSPC || e == EFBIG || e == EDQUOT) RaiseError(ErrDiskFull, std::strerror(e));
        RaiseError(ErrDeviceIO, "write failed");
    }
    of.pos += static_cast<int64_t>(n);
    of.streamPos = of.pos;
}

void FilePutBytes(int16_t fn, const std::string& bytes) { FilePutRaw(fn, bytes.data(), bytes.size()); }

void FilePutByte(int16_t fn, uint8_t v) { FilePutRaw(fn, &v, 1); }

void FilePutInt16(int16_t fn, int16_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    const uint8_t b[2] = {static_cast<uint8_t>(u & 0xFF), static_cast<uint8_t>(u >> 8)};
    FilePutRaw(fn, b, 2);
}

void FilePutInt32(int16_t fn, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                          static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
    FilePutRaw(fn, b, 4);
}

// The float's bit pattern is copied, not converted, so FileGetSingle gets back the same bits.
void FilePutSingle(int16_t fn, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    FilePutInt32(fn, static_cast<int32_t>(u));
}

void FilePutDouble(int16_t fn, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
    FilePutRaw(fn, b, 8);
}

// With length 10 and next position 4, 10 - 4 + 1 = 7 bytes are left. The result is negative once
// the position has passed the end by a byte or more.
int64_t FileBytesLeft(int16_t fn) { return FileLOF(fn) - FileSeekPos(fn) + 1; }

} // namespace tme
