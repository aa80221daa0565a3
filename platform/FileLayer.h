#pragma once
// Files known by number, as every reader and writer of the program uses them.
//  - Numbers 1..255; FreeFile gives the lowest unused one.
//  - Positions count from 1: the first byte is position 1.
//  - Reading past the end is no error here: missing bytes read as 0 and the
//    position moves on beyond the end.
//  - Numbers are little-endian.
// Errors (missing file, bad number, file already open, I/O failure) throw
// RuntimeError with the matching code.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tme {

enum class FileMode {
    Binary,  // read and write; created when missing (unless read-only)
    Input,   // read only; must exist
    Output,  // write; truncated or created
    Append,  // write at the end; created when missing
};

enum class FileAccess { ReadWrite, Read, Write };

constexpr int16_t kMaxFileNumber = 255;

int16_t FreeFile();
void FileOpen(int16_t fn, const std::string& path, FileMode mode,
              FileAccess access = FileAccess::ReadWrite);
void FileClose(int16_t fn);
void FileCloseAll();
bool FileNumberOpen(int16_t fn);

int64_t FileLOF(int16_t fn);      // length of the file in bytes (a file open
                                  // for reading only: its length when opened)
int64_t FileSeekPos(int16_t fn);  // position of the next byte read or written
int64_t FileBytesLeft(int16_t fn);  // bytes from the position to the end
void FileSeek(int16_t fn, int64_t pos);
int64_t FileLoc(int16_t fn);      // position of the last byte read or written
bool FileEOF(int16_t fn);         // the position lies beyond the last byte

void FileGetRaw(int16_t fn, void* dst, size_t n);
std::string FileGetBytes(int16_t fn, size_t n);
// The bytes up to and including the next line feed: at most max bytes, and
// none past the end (at or past the end, the one byte read there).
std::string FileGetLineBytes(int16_t fn, size_t max);
uint8_t FileGetByte(int16_t fn);
int16_t FileGetInt16(int16_t fn);
int32_t FileGetInt32(int16_t fn);
float FileGetSingle(int16_t fn);
double FileGetDouble(int16_t fn);

void FilePutRaw(int16_t fn, const void* src, size_t n);
void FilePutBytes(int16_t fn, const std::string& bytes);
void FilePutByte(int16_t fn, uint8_t v);
void FilePutInt16(int16_t fn, int16_t v);
void FilePutInt32(int16_t fn, int32_t v);
void FilePutSingle(int16_t fn, float v);
void FilePutDouble(int16_t fn, double v);

// Closes the file on every way out of a scope.
class FileGuard {
public:
    explicit FileGuard(int16_t fn) : fn_(fn) {}
    ~FileGuard() { if (fn_ > 0 && FileNumberOpen(fn_)) FileClose(fn_); }
    FileGuard(const FileGuard&) = delete;
    FileGuard& operator=(const FileGuard&) = delete;
    void Release() { fn_ = 0; }
private:
    int16_t fn_;
};

} // namespace tme
