#pragma once
// Compressed pattern files. Every pattern file saved in the program's own
// format is stored compressed: the content that the pattern object wrote is
// packed into a 7z archive by the outside archiver 7zz, and the archive is
// stored behind a 31-byte header:
//
//   offset  size  field
//    0      17    "Threadmoor editor" (8-bit characters, no terminator)
//   17       4    format version 10047 (32-bit, little-endian)
//   21      10    "COMPRESSED"
//   31      rest  7z archive with one member, "Content.tmp": the complete
//                 uncompressed pattern file
//
// Files without the mark (older, uncompressed files) are read directly.
//
// Working files live in the private temporary folder FolderTemp under fixed
// names: "Content.tmp" (the uncompressed content) and "Compress.tmp" (the
// archive). Only one file is packed or unpacked at a time.
//
// The archiver is found on the search path; its exit status is checked. A
// failure never leaves a file that holds another pattern: stale working
// files are deleted before each run, and a failed unpacking leaves no
// "Content.tmp". A failed packing leaves the saved pattern file as it was
// (complete and uncompressed, which PatternCompressLoad reads directly); the
// compressed file replaces it only once it is complete (written beside it,
// then renamed over it).
#include <cstdint>
#include <string>

#include "core/c_Config.h"

namespace tme {

// The archiver's program name, looked up on the search path.
inline std::string ArchiverProgram = "7zz";

// The wrapper's header.
inline const std::string kCompressHeaderText = "Threadmoor editor";
constexpr int32_t kCompressVersion = 10047;
inline const std::string kCompressMark = "COMPRESSED";
constexpr int32_t kCompressHeaderSize = 31;

// Working file names in FolderTemp.
inline const std::string kContentTmpName = "Content.tmp";
inline const std::string kCompressTmpName = "Compress.tmp";

// Statuses of the last PatternCompressSave or PatternCompressLoad.
constexpr int16_t kCompressOk = 0;
constexpr int16_t kCompressNoArchiver = 1;      // the archiver was not found
constexpr int16_t kCompressArchiverFailed = 2;  // it ran and failed: damaged archive, wrong password ...
constexpr int16_t kCompressFileError = 3;       // a file could not be read or written

inline int16_t CompressStatus = kCompressOk;
// What failed, for the message the caller shows: the archiver's name, its
// exit status and last output line, or the file and the error.
inline std::string CompressDetail;

// Rewrites the own-format pattern file at path, just written uncompressed,
// in the compressed form. Returns the status (also in CompressStatus). A file
// that already carries the mark is left as it is. On failure the file at path
// is unchanged.
int16_t PatternCompressSave(const std::string& path);

// The path from which the content of the pattern file at path is read: path
// itself when the file carries no "COMPRESSED" mark at offset 21 (also a file
// shorter than the header), else FolderTemp/Content.tmp, into which the
// content has been unpacked. The header text and version are not looked at.
// On failure (file unreadable, archiver missing or failing, no content in the
// archive) the result is the empty text, CompressStatus says why and no
// "Content.tmp" exists.
std::string PatternCompressLoad(const std::string& path);

// Deletes FolderTemp/Content.tmp when it exists.
void ContentTmpKill();

} // namespace tme
