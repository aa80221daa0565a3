#pragma once
// The last part of an own-format save: packing the content that the pattern
// object wrote, checking the archive, the backup copy and the replacement of
// the file on the disk. It needs nothing of the window or the pattern, so it
// may run after the window is free again: with SaveInBackground the jobs run
// one after the other on a worker thread, in the order they were given; the
// old file stays whole on the disk until the new one is complete (see
// FileReplaceKeeping). Without it a job runs at once on the caller's thread.
//
// The outcome of a job that ran on the worker comes back to the program's
// thread: SaveJobDoneLink is called there (through its event loop) after
// each job; SaveOutcomesTake hands the outcomes over. Whoever closes a window
// or ends the program waits for the jobs first (SaveJobsWait).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pattern/b_Compress.h"
#include "platform/SafeFile.h"

namespace tme {

// Own-format saves finish on the worker thread (the program sets it at
// start-up; off, every save is done when PatternSaveAs returns).
inline bool SaveInBackground = false;

struct SaveJob {
    int16_t Slot = 0;            // the window that saved (0: none)
    bool Autosave = false;
    std::string Content;         // the whole uncompressed pattern file
    std::string Target;          // where it goes (links are followed)
    std::string Password;        // the archive password; empty: none
    std::string Backup;          // the path of the backup copy of the old file; empty: none
    bool AllowReadOnly = false;  // the user agreed to replace a read-only file
    ArchiverCall Call;           // the outside archiver (with a password)
};

struct SaveOutcome {
    int64_t Id = 0;
    int16_t Slot = 0;
    bool Autosave = false;
    std::string Target;
    int16_t Status = kCompressOk;   // the packing's status, or kCompressFileError / kCompressDiskFull
    std::string Reason;             // why it failed, in the system's or the archiver's words
    FileStamp Written;              // the target as this job left it (after success)
    std::string FullFolder;         // with kCompressDiskFull: the folder whose disk is full
    // The backup copy that could not be made (empty: none failed); the job
    // stopped before the file. With OldUnread the old file could not be read
    // for it, else the copy could not be written (Reason says why).
    std::string BackupFailed;
    bool OldUnread = false;
    bool ok() const { return Status == kCompressOk; }
};

// Does the whole job here and now (any thread).
SaveOutcome SaveJobRun(const SaveJob& job);

// Gives a job: to the worker with SaveInBackground, else runs it at once.
// Returns its number; the outcome waits for SaveOutcomesTake either way.
int64_t SaveJobStart(SaveJob job);

// True while a job of the window (0: of any window) waits or runs.
bool SaveJobsPending(int16_t slot = 0);
// Waits until no job of the window (0: none at all) waits or runs.
void SaveJobsWait(int16_t slot = 0);
// The outcomes that arrived, of the window (0: all), oldest first; each is
// handed over once.
std::vector<SaveOutcome> SaveOutcomesTake(int16_t slot = 0);

// Called on the program's thread after a job on the worker has ended.
inline std::function<void()> SaveJobDoneLink;

} // namespace tme
