#pragma once
// Saving and exporting: the one road by which a pattern leaves the editor
// (File > Save and Save as, the window's save key, the save on closing, the
// autosave), the PDF sheet, and the capacity limits of the export formats.
//
// Every own-format save writes the whole file (content, the placed objects'
// blocks, the compressed wrapper) into a working file beside the target and
// renames it over the target only when all of it was written: a failed save
// leaves the old file whole, keeps the window's changes and says why.
// Exports go through writers that build their file whole and replace the
// target in one step. A refused or failed export writes nothing, does not
// touch the target and never enters the recent list.
//
// The save dialog offers, per kind of pattern, the own format and only the
// export formats whose writers are part of the program.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tme {

// The target of the save or export in progress (kept after the call).
inline std::string SavePath;
// -1 while the pattern window saves because it is being closed.
inline int16_t ClosingSave = 0;
// -1 while a writer runs for the second of a pair of like entries.
inline int16_t ExportVariant = 0;
// The least time a save takes (ms), so that its floating message can be read.
inline int32_t SaveMinimumMs = 200;

// The save lists (index into CfgFiltrOUT).
constexpr int16_t kSaveListCross = 0;
constexpr int16_t kSaveListMachine = 1;
constexpr int16_t kSaveListKnitting = 2;
constexpr int16_t kSaveListLatch = 3;
constexpr int16_t kSaveListQuilting = 4;

// One entry of a save list.
struct SaveEntry {
    int16_t Entry = 0;          // 1-based entry of the list
    std::string Extension;      // without the dot
    bool Built = false;         // its writer is part of the program
};

// The list that fits the live pattern and the window's pattern kind mark
// (1 knitting, 2 latch hook).
int16_t SaveListFor(uint8_t craftKind);
// The entries of a list, in dialog order, built or not.
std::vector<SaveEntry> SaveListEntries(int16_t list);
// The family number of a list for FileFilter.
int16_t SaveListFamily(int16_t list);

// What the save dialog is asked (tests replace the dialog through
// SaveDialogLink).
struct SaveDialogRequest {
    std::string Folder;
    std::string Filter;          // pairs of description and patterns, each followed by NUL
    int16_t FilterIndex = 1;     // 1-based among the offered pairs
    std::string FileName;        // default name, without extension
    std::string Title;
};
// The folder the save dialogs open in: the folder of the last open or save
// (CfgFolderIN) while it exists and lies outside the program's own folder,
// else the user's documents folder, else the home folder; never the folder
// the program was started from.
std::string SaveStartFolder();
// Answers the chosen path (empty: cancelled) and sets FilterIndexChosen.
// Unset: the system's save dialog (FileSaveDialogList).
inline std::function<std::string(const SaveDialogRequest&)> SaveDialogLink;

// Saves the pattern of a window. askName: Save as (the dialog); autosave:
// writes the own format to SavePath as the caller set it, silently. Returns
// true when a file was written; false when cancelled, refused or failed
// (the user has been told, except for a cancel and an autosave).
bool PatternSaveAs(int16_t slot, bool askName, bool autosave);

// Why the last PatternSaveAs wrote nothing (empty after a success or a cancel).
inline std::string SaveFailReason;

// An own-format save ends in a job of the save queue (b_SaveQueue.h): with
// SaveInBackground PatternSaveAs returns once the content is written and the
// job is given, and the file on the disk is replaced when the job is done
// (the old file stays whole until then). A save on closing and the save of a
// stitched font wait for their file. The outcome of a job that failed is
// served here: the user is told which file and why, and the window counts
// as changed again (an autosave's failure is only logged).
struct SaveOutcome;
void SaveOutcomeServe(const SaveOutcome& outcome);
// Serves the outcomes that arrived, of the window (0: all).
void SaveOutcomesServe(int16_t slot = 0);

// The PDF sheet of the current window. askName: the dialog chooses the file;
// otherwise SavePath is the target. Returns true when the sheet was written
// (the writer's own answer; a failure has been shown as a notice).
bool PdfSave(int16_t paperSize, int16_t style, int16_t options, bool askName);

// The writers of the other programs' formats and of the PDF sheet live in
// the layers above; the save road calls them through this table, which the
// program's wiring fills. A kind left out of the table fails its save with a
// message that says so: nothing is written and nothing counts as saved.
enum class SaveWriterKind : int16_t { Quilting, Knitting, StitchCraft, XsPro, Machine, PdfSheet };
struct SaveWriteCall {
    int16_t Code = 0;          // the entry of the format's save list (quilting, knitting, machine)
    bool Ask = false;          // quilting: the writer may ask the user
    int16_t FloatTextId = 0;   // quilting: the text of the floating message
    int16_t PaperSize = 0;     // the PDF sheet: paper, style, options
    int16_t Style = 0;
    int16_t Options = 0;
};
struct SaveWriteAnswer {
    bool Written = false;
    std::string Name;      // quilting: the format's name for the notice
    std::string Message;   // what the file could not hold, or why it failed
};
// Puts the writer of a kind into the table (an empty one takes it out) and
// answers the one it replaces.
std::function<SaveWriteAnswer(const SaveWriteCall&)> SaveWriterSet(
    SaveWriterKind kind, std::function<SaveWriteAnswer(const SaveWriteCall&)> writer);
bool SaveWriterFilled(SaveWriterKind kind);
// Runs the writer of the kind; throws RuntimeError when the table has none.
SaveWriteAnswer SaveWriterRun(SaveWriterKind kind, const SaveWriteCall& call);

// True when the live pattern fits export kind 1..8 (subKind: the machine
// list's entry - 1 for kind 8).
bool FormatCanHold(int16_t kind, int16_t subKind);
// The limits of export kind 1..8 that the live pattern passes, one sentence
// each ("The format holds at most 3 colours; the pattern has 5."); empty
// when it fits.
std::string FormatLimitsText(int16_t kind, int16_t subKind);

} // namespace tme
