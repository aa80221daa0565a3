#pragma once
// The program's one HTTP client, the maker's web site, the update list and
// the lists of lessons and bonus items.
//
// A download goes to a file written beside its target and renamed over it
// only when the whole answer came with a success status, within the time
// and size limits, and is what it must be (its check): a failed, refused,
// slow, cancelled, oversized or foreign download leaves the target as it
// was and nothing else behind. Nothing downloaded is run.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QPointer>

class QLabel;

namespace tme {

// Base address of the maker's site ("https://host/"), set by SiteBaseSet
// from the setting CfgSiteHost.
inline std::string SiteBase;
// The label that shows download progress (none: no progress text), and the
// text of its line: %1 a name, %2 the bytes received, %3 the bytes expected.
inline QPointer<QLabel> DownloadLabel;
inline int16_t DownloadTextId = 0x38F5;
inline int32_t DownloadSize = 0;   // expected size in bytes; 0 unknown

// Limits of one download.
inline int32_t DownloadTimeoutMs = 30000;            // no data for this long ends it
inline int64_t DownloadMaxBytes = 64LL * 1024 * 1024; // a larger answer is refused
// Why the last download failed, in plain words ("" after a success), and
// whether the whole answer came but its check refused it.
inline std::string DownloadLastError;
inline bool DownloadRefused = false;

// The update list's newer version (empty installer: none known).
inline std::string UpdateInstaller;
inline std::string UpdateVersionText;
inline std::string UpdateDigest;
inline std::string UpdateNotesEn;
inline std::string UpdateNotesFr;
inline int32_t UpdateVersion = 0;

// The lesson or bonus list last read: lines 1..n (element 0 unused) of four
// fields: file name, description "a:b", item key, version offered.
inline std::string LessonListFile;
inline std::vector<std::array<std::string, 4>> LessonTable;

// What a downloaded file must be: given the whole answer, "" when it is
// right, else why it is not (in plain words).
using DownloadCheck = std::function<std::string(const std::string& bytes)>;

// Fetches address (http or https only) into localPath. With progress the
// label shows it and waiting events run; without, user input waits, and an
// answer that takes longer than a moment shows the wait window (the bytes
// received and a Cancel button) unless DownloadQuiet is set. A maxBytes of
// 0 takes DownloadMaxBytes. With a check, the answer replaces localPath
// only when the check finds it right. True when the file was fetched.
bool InternetDownloadFile(const std::string& address, const std::string& localPath, bool progress,
                          int64_t maxBytes = 0, const DownloadCheck& check = {});
// Ends the download that runs (a no-op when none runs); it fails with the
// reason that it was cancelled.
void DownloadCancel();
// Set for the span of a download that must show no wait window.
inline bool DownloadQuiet = false;
// The object name of the wait window.
constexpr const char* kDownloadWaitName = "DownloadWait";
// The reason a cancelled download gives (a language text).
std::string DownloadCancelledText();

// "http://" put before an address that has no "http://" or "https://", or a
// leading "http://" removed.
std::string UrlHttpPrefix(const std::string& address, bool add);
// The address to open for a page of the site.
std::string WebAddress(const std::string& page);
// SiteBase from the setting.
void SiteBaseSet();
// 1234567 -> "1 234 567".
std::string NumberGroups(int32_t number);

// Reads an update list (the bytes of "_updates.dat") into the update values;
// true when it names a newer version of the editor. A damaged list gives
// false (and *damaged true).
bool UpdateListParse(const std::string& bytes, bool* damaged = nullptr);
// Fetches and reads the update list; quiet (the check at start-up) shows no
// wait window and keeps the program's windows working meanwhile. False
// with DownloadLastError empty: the list names nothing newer; with a
// reason: the list could not be had.
bool UpdateReadList(bool quiet = false);

// The list name of a kind (1 lessons, 2 bonus) with the language code.
std::string LessonListName(const std::string& stem, int16_t kind, const std::string& code);
// Reads the text of a lesson or bonus list into LessonTable; false when a
// line has more than four fields or no line was read.
bool LessonListParse(const std::string& text);
// Why a downloaded text is no lesson or bonus list ("" when it is one):
// every line that is not empty names a file and a description "a:b", in
// at most four fields (a name that cannot be a plain file name only makes
// its own line unusable).
std::string LessonListCheck(const std::string& text);
// Fetches the list of a kind (the interface language's, else the fallback
// language's; a copy kept in FolderLessons serves when the site gives none)
// and reads it. An answer that is no list leaves the kept copy as it was.
// LessonListProblem says why the site gave no list ("" when it gave one);
// LessonListFromKept: the kept copy was read instead.
bool LessonsDownload(const std::string& stem, int16_t kind);
inline std::string LessonListProblem;
inline bool LessonListFromKept = false;
// True when line i needs attention: a newer version than the one recorded
// under the item's key, or fetched and not recorded.
bool LessonItemPending(int16_t i, const std::string& key);
// The registry key of the installed item versions.
constexpr const char* kLessonRegistryKey = "Software\\ThreadmoorEdt";
// The file name of line i as a plain name inside FolderLessons; "" when the
// list names none that can be one.
std::string LessonFileName(int16_t i);
// Why bytes are not a PDF document ("" when they start with "%PDF-").
std::string PdfCheck(const std::string& bytes);
// True when a name ends in ".pdf" (in any case).
bool PdfName(const std::string& name);

} // namespace tme
