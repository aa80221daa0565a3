#pragma once
// Replacing a file safely: the new content goes to a temporary file in the
// same folder, which is renamed over the target only when every byte was
// written. Writes are unbuffered so that a short write (a full disk, a file
// size limit) is seen at once, never lost in a later flush; a failed write
// leaves the old file as it was.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QSaveFile;

namespace tme {

class SafeFileWriter {
public:
    explicit SafeFileWriter(const std::string& path);
    ~SafeFileWriter();  // cancels an uncommitted write
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // 0 when open, else the error code (permission denied, path/file access).
    int32_t Open();
    bool Write(const void* data, size_t n);
    bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
    // Renames the temporary file over the target; false when anything failed.
    bool Commit();
    void Cancel();
    // Why the last open, write or commit failed (the system's words), else empty.
    const std::string& ErrorText() const { return error_; }

private:
    std::unique_ptr<QSaveFile> file_;
    bool failed_ = false;
    std::string error_;
};

// The whole content in one go: 0 on success, else an error code
// (ErrPermissionDenied, ErrPathFileAccess, ErrDeviceIO).
int32_t ReplaceFileContents(const std::string& path, const std::string& bytes);

// Replaces a set of files that belong together (a file and its companions)
// as one: every new content is written beside its target first, and only
// when all of them were written are they renamed over their targets. A
// rename that fails puts the targets already replaced back as they were
// (their old content, or no file where there was none). 0 on success, else
// an error code; error, when given, receives the system's words.
int32_t ReplaceFileSet(const std::vector<std::pair<std::string, std::string>>& files, std::string* error = nullptr);

// Copies a file as a whole: the copy is written beside the target and renamed
// over it. 0 on success, else an error code (the source unreadable:
// ErrPathFileAccess).
int32_t CopyFileSafely(const std::string& source, const std::string& target);

} // namespace tme
