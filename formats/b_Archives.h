#pragma once
// Archives of pattern files (zip, 7z, rar, bz2). The program does not read
// archives itself: it runs the outside archiver 7zz (Debian package 7zip)
// through ProcessRun with an argument list, never a shell. A password goes to
// the archiver's input, never onto its command line. The archiver extracts
// into a private staging folder; only regular files whose names are plain
// base names (no folders, no "..", no absolute paths) and that the listing
// named are moved from there into FolderArchive; links are never followed.
#include <cstdint>
#include <string>
#include <vector>

#include "core/b_ProgramState.h"   // FolderArchive
#include "pattern/b_Compress.h"        // ArchiverProgram

namespace tme {

// Archive types: 1 zip, 2 7z, 3 rar, 4 bz2.
constexpr int16_t kArchiveZip = 1;
constexpr int16_t kArchive7z = 2;
constexpr int16_t kArchiveRar = 3;
constexpr int16_t kArchiveBz2 = 4;

// The archiver program (a name found on PATH, or a full path) is
// ArchiverProgram of pattern/b_Compress.h, shared with the pattern files'
// compression.
// Entries larger than this (as the listing gives their size) are not taken;
// the one stream of a bz2 file, whose size no listing tells, is cut off and
// dropped when it grows beyond it.
inline int64_t ArchiveEntryMaxBytes = 512LL * 1024 * 1024;
// All entries taken from one archive together (as the listing gives them,
// and as they come out) are held to what any pattern can be; an archive
// beyond it is refused whole.
inline int64_t ArchiveTotalMaxBytes = kContentMemberMax;

// Entries of the last listing that will be extracted (companions not counted).
inline int16_t ArchiveFileCount = 0;
// True from a completed extraction until FolderArchive is emptied.
inline bool ArchiveExtracted = false;
// True while the open dialog runs on FolderArchive.
inline bool ArchiveOpening = false;
// The names the last listing took (as the archiver printed them, companions
// included), in the order listed.
inline std::vector<std::string> ArchiveNames;
// The password given to the archiver (on its input).
inline std::string ArchivePassword = "*";
// Why the last archive step failed (damaged, beyond the limit of the whole,
// not unpacked), naming the archive, for the File menu to show; empty after
// success.
inline std::string ArchiveMessage;

// True when the import file begins with the type's signature ("PK", "7z",
// "Rar", "BZ"); it then lists the archive (ArchiveRun mode 2). A rar archive
// that the installed archiver cannot read is refused (false, with the reason
// in ArchiveMessage). An archive whose listing fails (damaged) or whose
// entries together pass ArchiveTotalMaxBytes offers no entry, and the reason
// is in ArchiveMessage.
bool ArchiveOpen(int16_t type);

// mode 1 empties FolderArchive; 2 lists the import file of the type; 3
// extracts the listed entries into FolderArchive (emptying it first when
// emptyFirst and an earlier extraction left files there). An extraction that
// the archiver reports as failed (a checksum or data error), that passes the
// limit of the whole, or that gives no file takes nothing and leaves the
// reason in ArchiveMessage.
void ArchiveRun(int16_t mode, int16_t type, int16_t unused, bool emptyFirst);

// True when the installed archiver lists rar among its formats.
bool ArchiverReadsRar();

// True for a name that may become a file of FolderArchive: not empty, no
// "/" or "\\", not "." or "..", no control characters.
bool ArchivePlainName(const std::string& name);

} // namespace tme
