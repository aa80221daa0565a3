#pragma once
// The test whether a file is a pattern file of the program's own format, and
// what every reader of another program's pattern format shares.
//
// Reader contract. The caller (the File menu, the batch conversion) resets
// the live pattern (PatternReset), sets ImportFileName and calls the reader
// without arguments. A reader:
//   1. opens the file with ImportFileOpen (file 1; an empty file is an
//      error, which makes the reader answer false);
//   2. tests the format's signature and answers false at once, before the
//      live pattern changes, when it does not match;
//   3. reads the header, the colours (pens 1..PenCount) and the stitches
//      into the live pattern (cells only through CellRecordFindAdd), calling
//      ImportProgress in long loops;
//   4. closes its files and answers PatternSizeValid (ReaderEnd);
//   5. catches every error, closes its files and answers false (ReaderRun).
// It never resets the live pattern, opens a window, creates an object or
// shows a message; it may leave a partly filled live pattern behind when it
// answers false. Its status is -1 (true): the live pattern holds a valid
// pattern; anything else counts as failure.
#include <cstdint>
#include <functional>
#include <string>

namespace tme {

// What the last OwnFileCheck read: the first 17 bytes and the version.
inline std::string FileHeaderText;
inline int32_t ContentVersion = 0;

// The header text and the versions this program reads.
inline const std::string kOwnFileHeader = "Threadmoor editor";
constexpr int32_t kOwnFileVersionFirst = 10001;
constexpr int32_t kOwnFileVersionLast = 10047;

// Statuses of a reader.
constexpr int16_t kReaderTrue = -1;
constexpr int16_t kReaderFalse = 0;

// -1 when the file named by ImportFileName begins with the 17 bytes
// "Threadmoor editor" (exact) and a little-endian 32-bit version of
// 10001..10047, else 0. The compressed wrapper begins the same way and
// passes. A file shorter than those 21 bytes fails. Changes FileHeaderText
// and ContentVersion only; a file that cannot be opened or read is a
// RuntimeError for the caller (ErrFileNotFound for a missing file).
int16_t OwnFileCheck();

// A reader's end: closes file 1 and answers kReaderTrue when the live
// pattern's size is valid (PatternSizeValid), else kReaderFalse.
int16_t ReaderEnd();

// Runs the body of a reader under the contract: every error it raises closes
// file 1 and gives kReaderFalse; otherwise the body's status.
int16_t ReaderRun(const std::function<int16_t()>& body);

// True for the status that callers take as success (-1).
inline bool ReaderSucceeded(int16_t status) { return status == kReaderTrue; }

} // namespace tme
