#pragma once
// Binary field readers and writers on files known by number, and the state
// of the one import file through which the readers of other programs'
// formats read.
//
// Every operation reads or writes at the file's current position and leaves
// the position just behind what it read or wrote. Numbers are little-endian
// unless told to swap (then big-endian). Texts are bytes, one per character,
// with no terminator.
//
// Length prefixes read from a file are checked before anything is read or
// allocated: a negative length is an invalid-argument error
// (ErrInvalidArgument), and a length larger than the bytes left is a read
// past the end: ErrImportPastEnd (32765) on the open import file, where the
// bytes left end at the end of the part being read, and ErrInputPastEnd on
// any other file. So a damaged file fails cleanly and never makes the reader
// allocate what the file does not hold.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tme {

// One part of a container file being imported. Offset is the position
// (counted from 1) of the part's first byte; Length is in bytes.
struct ImportPart {
    std::string Name;
    int32_t Offset = 0;
    int32_t Length = 0;
};

// The import file is always open under this number.
constexpr int16_t kImportFileNumber = 1;

inline std::string ImportFileName;     // set by the caller before ImportFileOpen
// The file an export writer creates (set by the save routine) and the step
// the running or last export reached: 1 deleting an older file, 2 opening,
// 3 writing, 0 done.
inline std::string ExportFileName;
inline int16_t ExportStep = 0;
inline int16_t ImportPartIndex = 0;    // 0 the whole file; k the part ImportParts[k-1]
inline std::vector<ImportPart> ImportParts{ImportPart{}};
inline std::string ImportPartName;
inline int32_t ImportOffset = 0;       // the part's offset, 0 for the whole file
inline int32_t ImportLength = 0;       // bytes to read: the part's or the file's length
inline double ImportStartTime = 0.0;   // ImportClock() when opened or progress last shown

// Seconds on a monotonic clock (std::chrono::steady_clock unless replaced,
// e.g. by tests), so the half-second rule of ImportProgress holds over
// midnight.
using ImportClockFn = std::function<double()>;
inline ImportClockFn ImportClock;
double ImportClockNow();

// Shows the progress text of ImportProgress. Empty: FloatMsgShow in its
// change-text mode, then pending events run.
using ImportProgressShowFn = std::function<void(const std::string& text)>;
inline ImportProgressShowFn ImportProgressShow;

int16_t SwapBytes16(int16_t value);
int32_t SwapBytes32(int32_t value);

// Reads a text field. code -3: 1-byte length; -1: 16-bit length; -2: 32-bit
// length (the last two big-endian with swap); any other code n >= 0: a fixed
// field of n bytes (read as zeros past the end). A negative code other than
// -1, -2, -3 is an invalid-argument error.
std::string FileGetString(int16_t code, int16_t fn, bool swap = false);

// Moves past fields: code <= -1000 skips |code|/1000 texts of 1-byte length,
// -999..-100 |code|/100 texts of 4-byte length, -99..-10 |code|/10 texts of
// 2-byte length; -3, -1, -2 one text as FileGetString reads it; code >= 0
// that many bytes. Codes -9..-4 do nothing.
void FileSkip(int32_t code, int16_t fn, bool swap = false);

// The packed number-or-text field, read as text / written from text.
std::string FileGetPackedNum(int16_t fn);
void FilePutPackedNum(const std::string& text, int16_t fn);

// One text line without its line break (LF or CR LF); at most 2048 bytes per
// call. A line without a line break is cleaned with TrimChar (empty flag).
std::string FileLineRead(int16_t fn);

// The text trimmed of blanks, filled with NULs (mode 1) or blanks (other
// modes) and cut to exactly width characters. A negative width is an
// invalid-argument error.
std::string TextFixWidth(const std::string& text, int16_t width, int16_t mode);

// Writers (always little-endian). Negative counts: FilePutPad fails with an
// invalid-argument error; FilePutInts and FilePutLongs write nothing for a
// count below 1.
void FilePutPad(int16_t count, int16_t code, int16_t fn);
void FilePutInts(int16_t count, int16_t value, int16_t fn);
void FilePutLongs(int16_t count, int32_t value, int16_t fn);
// kind 1: 1-byte length (a text over 255 characters is an overflow error),
// 2: 16-bit length (over 32767: overflow error), 3: 32-bit length, other:
// the text alone. Nothing is written when the call fails.
void FilePutString(const std::string& text, int16_t kind, int16_t fn);

// The whole file as text, or the empty text when it cannot be read. The name
// is kept in FileCheckedName.
std::string FileReadAll(const std::string& fileName);
// The whole file into bytes; false (bytes untouched) when it cannot be opened
// or read to its end, so that an empty file and a failure stay apart.
bool FileReadWhole(const std::string& fileName, std::string& bytes);
// Makes the file's content exactly the text. The file is replaced safely (a
// temporary file in the same folder renamed over it), so a failed write
// leaves the old file as it was; the failure is a RuntimeError.
void FileWriteAll(const std::string& text, const std::string& fileName);

// Opens ImportFileName as file 1 at the part to read. Missing file:
// ErrFileNotFound; empty file: ErrImportEmpty (32767); a part index outside
// ImportParts: ErrSubscript; a part with a negative offset or length:
// ErrInvalidArgument. File 1 is not left open when the call fails.
void ImportFileOpen();
// Called inside reading loops; acts at most every half second: a read past
// the end of file 1 fails with ErrImportPastEnd; with id != 0 the text
// LangText(id) + percent + "%" is shown.
void ImportProgress(int16_t id);
// Closes file 1 (nothing when it is not open).
void ImportFileClose();

} // namespace tme
