#include "pattern/b_SaveExport.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <thread>

#include <QDir>
#include <QFile>

#include "core/UI_TellMe.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/b_LongJobs.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Recent.h"
#include "core/b_ProgramState.h"
#include "pattern/b_Compress.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveQueue.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"

namespace tme {

namespace {


std::string SeLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool SePlain() { return EmbStitchCount == 0 && EmbRunCount == 0; }

// The filter pairs of a FileFilter text.
std::vector<std::pair<std::string, std::string>> SeFilterPairs(const std::string& filter) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t p = 0;
    while (p < filter.size()) {
        const size_t a = filter.find('\0', p);
        if (a == std::string::npos) break;
        const size_t b = filter.find('\0', a + 1);
        if (b == std::string::npos) break;
        out.emplace_back(filter.substr(p, a - p), filter.substr(a + 1, b - a - 1));
        p = b + 1;
    }
    return out;
}

// The extension typed with a chosen file name, in lower case ("" none).
std::string SeTypedExtension(const std::string& path) {
    const std::string name = FilePart(1, path);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
    return SeLower(name.substr(dot + 1));
}

// Waits (without letting events run) until the save has taken its minimum time.
void SeMinimumWait(std::chrono::steady_clock::time_point start) {
    if (SaveMinimumMs <= 0) return;
    const auto until = start + std::chrono::milliseconds(SaveMinimumMs);
    const auto now = std::chrono::steady_clock::now();
    if (now < until) std::this_thread::sleep_for(until - now);
}

// The reason of a failed packing or writing, in words for the user; a full
// disk names the folder on it (the temporary folder, or the target's).
std::string SeReasonText(int16_t status, const std::string& detail, const std::string& fullFolder = {}) {
    switch (status) {
    case kCompressDiskFull:
        return LangText(0x384F) + (fullFolder.empty() ? std::string() : " " + LangText(0x385A, Quoted(fullFolder, true))) +
               (detail.empty() ? std::string() : " (" + detail + ")");
    case kCompressTooLarge: return LangText(0x3850, std::to_string(kContentMemberMax >> 20));
    case kCompressTimeOut: return LangText(0x3851) + (detail.empty() ? std::string() : " (" + detail + ")");
    default: return detail;
    }
}

// Why a save job failed: a backup copy that could not be made is named with
// its cause (the file itself was left as it was).
std::string SeOutcomeReason(const SaveOutcome& o) {
    if (o.BackupFailed.empty()) return SeReasonText(o.Status, o.Reason, o.FullFolder);
    const std::string copy = Quoted(o.BackupFailed, true);
    if (o.OldUnread) return LangText(TextId(0x3861), o.Reason);
    if (o.Status == kCompressDiskFull || o.Reason.empty())
        return TrimBlanks(LangText(TextId(0x3860), copy) + " " + SeReasonText(o.Status, o.Reason, o.FullFolder));
    return LangText(TextId(0x3862), copy, o.Reason);
}

// A working file of this program for the content of one save.
std::string SeContentFile() {
    static int64_t counter = 0;
    if (FolderTemp.empty()) RaiseError(ErrPathNotFound, "no temporary folder");
    return AddBackslash(FolderTemp) + "Save-" + std::to_string(++counter) + ".tmp";
}

// The whole content of the window's pattern and its placed objects, as the
// content writer makes it, built in the program's own temporary folder.
std::string SeOwnContent(c_Object& obj, const WindowSlot& win) {
    const std::string file = SeContentFile();
    struct Gone {
        std::string path;
        ~Gone() { QFile::remove(AnsiPath(path)); }
    } gone{file};
    try {
        obj.ClassContentSave(file, 0, win.FontHeight > 0 ? 3 : 0);
        obj.ClassSetData(0, 0);
        for (int32_t k = 1; k <= CharmPlacementCount && static_cast<size_t>(k) < CharmPlacements.size(); ++k) {
            const int16_t s = CharmPlacements[static_cast<size_t>(k)].Slot;
            std::shared_ptr<c_Object> placed = ObjectTable[s].Obj;
            if (!placed) RaiseError(ErrSubscript, "a placed object is missing");
            placed->ClassContentSave(file, -1, 0);
        }
    } catch (const RuntimeError& e) {
        if (e.Number == ErrDiskFull) RaiseError(ErrDiskFull, SeReasonText(kCompressDiskFull, e.what(), FolderTemp));
        throw;
    }
    QFile f(AnsiPath(file));
    if (!f.open(QIODevice::ReadOnly)) RaiseError(ErrPathFileAccess, f.errorString().toStdString());
    if (f.size() > kContentMemberMax) RaiseError(ErrOverflow, SeReasonText(kCompressTooLarge, {}));
    const QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError) RaiseError(ErrPathFileAccess, f.errorString().toStdString());
    return std::string(all.constData(), static_cast<size_t>(all.size()));
}

// Builds the job of an own-format save of the window's pattern to SavePath.
SaveJob SeOwnJob(c_Object& obj, const WindowSlot& win, int16_t slot, bool autosave, bool allowReadOnly) {
    SaveJob job;
    job.Slot = slot;
    job.Autosave = autosave;
    job.Content = SeOwnContent(obj, win);
    job.Target = SavePath;
    job.Password = CfgEncrypt != 0 ? CfgArchivePassword : std::string();
    job.AllowReadOnly = allowReadOnly;
    job.Call = ArchiverCallNow();
    if (!autosave && CfgMkBackup != 0 && FileExists(SavePath)) {
        const std::string backup = FilePart(4, SavePath) + ".kxbpt";
        if (SeLower(backup) != SeLower(SavePath)) job.Backup = backup;
    }
    return job;
}

std::string SeDialog(const SaveDialogRequest& req) {
    if (SaveDialogLink) return SaveDialogLink(req);
    int32_t factor = 4;
    FileSaveDialogList(MainForm, req.Folder, req.Filter, req.FilterIndex, factor, req.FileName, req.Title);
    return FileCount >= 1 && FileList.size() > 1 ? FileList[1] : std::string();
}

// True when both name the same file (the same text, or one file on disk).
bool SeSameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    if (a == b) return true;
    return FileSameOnDisk(a, b);
}

// A read-only file that the save would replace: true when the user agrees.
bool SeReadOnlyAgreed(const std::string& path) {
    return AskMe(-100, 0, LangText(0x384E, Quoted(path, true))) == kAnswerConfirm;
}

// An existing file that the save would replace without the user having
// chosen it: true when the user agrees to replace it.
bool SeReplaceAgreed(const std::string& path) {
    return AskMe(-100, 0, LangText(0x384A, Quoted(path, true))) == kAnswerConfirm;
}

// The window's file as it is on the disk now differs from what this program
// read or last wrote there: another program changed or replaced it. A save
// that is still being written is finished (and its outcome served) first,
// so that the program's own last save is never taken for another's.
bool SeChangedOnDisk(int16_t slot, const WindowSlot& win) {
    if (SaveJobsPending(slot)) SaveJobsWait(slot);
    SaveOutcomesServe(slot);
    if (!win.OwnFileStamp.Known) return false;
    const FileStamp now = FileStampOf(win.OwnFile);
    return now.Known && !(now == win.OwnFileStamp);
}

// The notice of a save that failed: the file and why. That the file on the
// disk was not changed is said only when there is one; a folder that is gone
// is named as the reason.
std::string SeFailureText(const std::string& target, std::string& reason) {
    const std::string folder = FilePart(2, target);
    if (!folder.empty() && !FolderExists(folder)) reason = LangText(0x385C, Quoted(folder, true));
    const std::string name = Quoted(FilePart(1, target), true);
    return FileExists(target) ? LangText(0x3845, name, reason) : LangText(0x385B, name, reason);
}

void SeTellFailure(const std::string& reason) {
    SaveFailReason = reason.empty() ? LangText(0x38F0) : reason;
    TellMe(-100, SeFailureText(SavePath, SaveFailReason));
}

} // namespace

std::string SaveStartFolder() {
    const auto usable = [](const std::string& folder) {
        if (folder.empty() || !FolderExists(folder)) return false;
        if (FolderProgram.empty()) return true;
        const std::string program = AddBackslash(SeLower(FolderProgram));
        return AddBackslash(SeLower(folder)).compare(0, program.size(), program) != 0;
    };
    if (usable(CfgFolderIN)) return CfgFolderIN;
    const std::string documents = SystemFolder(5);
    if (usable(documents)) return documents;
    return PathToAnsi(QDir::homePath());
}

int16_t SaveListFor(uint8_t craftKind) {
    if (craftKind == 2) return kSaveListLatch;
    if (craftKind == 1) return kSaveListKnitting;
    if (SePlain()) return kSaveListCross;
    if (EmbRunCount > 0) return kSaveListQuilting;
    return kSaveListMachine;
}

int16_t SaveListFamily(int16_t list) {
    switch (list) {
    case kSaveListLatch: return 8;
    case kSaveListKnitting: return 7;
    case kSaveListCross: return 1;
    case kSaveListQuilting: return 14;
    default: return 3;
    }
}

std::vector<SaveEntry> SaveListEntries(int16_t list) {
    switch (list) {
    case kSaveListLatch: return {{1, "kxpat", true}};
    case kSaveListKnitting: return {{1, "kxpat", true}, {2, "cut", true}, {3, "nit", true}};
    case kSaveListCross:
        return {{1, "kxpat", true}, {2, "pat", false},  {3, "pat", false},   {4, "pat", false},
                {5, "pat", false},  {6, "xsd", false},  {7, "phd", false},   {8, "chart", false},
                {9, "chart", false}, {10, "xsp", true}, {11, "scc", true}};
    case kSaveListQuilting:
        return {{1, "kxpat", true}, {2, "txt", true}, {3, "cmd", true}, {4, "cqp", true},
                {5, "hqf", true},   {6, "pat", true}, {7, "ssd", true}};
    default:
        return {{1, "kxpat", true}, {2, "dst", true}, {3, "exp", true}, {4, "jef", true},
                {5, "ksm", true},   {6, "pcs", true}, {7, "10o", true}, {8, "dxf", true}};
    }
}

bool FormatCanHold(int16_t kind, int16_t subKind) {
    const int32_t pens = PenCount;
    const int32_t w = PatWidth;
    const int32_t h = PatHeight;
    switch (kind) {
    case 1: return pens <= 200 && w <= 999 && h <= 999;
    case 2: return pens < 150 && w <= 999 && h <= 999;
    case 3: return pens <= 255 && w <= 999 && h <= 999;
    case 4: return pens <= 255 && w <= 999 && h <= 999;
    case 5: return pens <= 219 && w <= 999 && h <= 999;
    case 6: return w <= 4000 && h <= 4000;
    case 7: return pens <= 3 && w <= 179 && h <= 200;
    case 8: return subKind == 5 ? pens <= 16 : true;
    default: return false;
    }
}

namespace {

// Why a pattern does not fit a format of at most `pens` colours (pen 0, the
// fabric, not counted), `columns` columns and `rows` rows (a limit below 0
// is none): one sentence for each limit the live pattern passes; empty when
// it fits.
std::string LeftOutLimits(int32_t pens, int32_t columns, int32_t rows) {
    std::string out;
    const auto passed = [&out](int32_t limit, int32_t value, int16_t id) {
        if (limit < 0 || value <= limit) return;
        out += (out.empty() ? "" : " ") + LangText(id, std::to_string(limit), std::to_string(value));
    };
    passed(pens, PenCount, 0x6073);
    passed(columns, PatWidth, 0x6074);
    passed(rows, PatHeight, 0x6075);
    return out;
}

std::map<SaveWriterKind, std::function<SaveWriteAnswer(const SaveWriteCall&)>>& SaveWriters() {
    static std::map<SaveWriterKind, std::function<SaveWriteAnswer(const SaveWriteCall&)>> table;
    return table;
}

} // namespace

std::function<SaveWriteAnswer(const SaveWriteCall&)> SaveWriterSet(
    SaveWriterKind kind, std::function<SaveWriteAnswer(const SaveWriteCall&)> writer) {
    auto& table = SaveWriters();
    std::function<SaveWriteAnswer(const SaveWriteCall&)> old;
    if (const auto it = table.find(kind); it != table.end()) {
        old = std::move(it->second);
        table.erase(it);
    }
    if (writer) table[kind] = std::move(writer);
    return old;
}

bool SaveWriterFilled(SaveWriterKind kind) { return SaveWriters().count(kind) != 0; }

SaveWriteAnswer SaveWriterRun(SaveWriterKind kind, const SaveWriteCall& call) {
    const auto it = SaveWriters().find(kind);
    if (it == SaveWriters().end())
        throw RuntimeError(ErrInvalidArgument, LangText(TextId(0x2CA1)));
    return it->second(call);
}

std::string FormatLimitsText(int16_t kind, int16_t subKind) {
    switch (kind) {
    case 1: return LeftOutLimits(200, 999, 999);
    case 2: return LeftOutLimits(149, 999, 999);
    case 3:
    case 4: return LeftOutLimits(255, 999, 999);
    case 5: return LeftOutLimits(219, 999, 999);
    case 6: return LeftOutLimits(-1, 4000, 4000);
    case 7: return LeftOutLimits(3, 179, 200);
    case 8: return subKind == 5 ? LeftOutLimits(16, -1, -1) : std::string();
    default: return {};
    }
}

namespace {

// Saving a window that is not the current one (an autosave from its own
// timer) gives the live pattern back to the current window afterwards.
struct SeLiveRestore {
    int16_t slot;
    ~SeLiveRestore() {
        if (slot == CurrentWindow) return;
        try {
            if (std::shared_ptr<c_Object> cur = ObjectOfWindowIfAny(CurrentWindow)) cur->ClassSetData(0, 0);
        } catch (...) {
        }
    }
};

} // namespace

bool PatternSaveAs(int16_t slot, bool askName, bool autosave) {
    SaveFailReason.clear();
    SeLiveRestore liveRestore{slot};
    WindowSlot* winp = WindowIfUsed(slot);
    std::shared_ptr<c_Object> obj = ObjectOfWindowIfAny(slot);
    if (!winp || !obj) {
        SaveFailReason = LangText(0x38F0);
        if (!autosave) TellMe(-100, SaveFailReason);
        return false;
    }
    WindowSlot& win = *winp;
    // A floating area or object is laid down before the user's save, so
    // that the file holds its stitches.
    if (!autosave && (obj->SelRect[0] != 0 || obj->EditObject != 0)) obj->LeaveAnySelected(0);
    // The window's pattern is the one written: make it current first.
    obj->ClassSetData(0, 0);
    const bool plain = SePlain();
    const bool run = EmbRunCount > 0;
    const uint8_t craft = win.CraftKind;
    bool forceOwn = autosave;
    bool extensionReplaced = false;

    if (!autosave && askName) {
        const int16_t list = SaveListFor(craft);
        const std::vector<SaveEntry> entries = SaveListEntries(list);
        const auto pairs = SeFilterPairs(FileFilter(SaveListFamily(list), ClosingSave == 0, 0));
        std::string filter;
        std::vector<int16_t> offered;   // offered position - 1 -> entry
        std::vector<std::string> captions;   // and its caption
        for (size_t i = 0; i < pairs.size() && i < entries.size(); ++i) {
            if (!entries[i].Built) continue;
            filter += pairs[i].first + '\0' + pairs[i].second + '\0';
            offered.push_back(entries[i].Entry);
            captions.push_back(pairs[i].first);
        }
        const int16_t remembered = ClosingSave != 0 ? 1 : CfgFiltrOUT[static_cast<size_t>(list)];
        int16_t start = 1;
        for (size_t i = 0; i < offered.size(); ++i)
            if (offered[i] == remembered) start = static_cast<int16_t>(i + 1);
        SaveDialogRequest req;
        req.Folder = SaveStartFolder();
        req.Filter = filter;
        req.FilterIndex = start;
        req.FileName = win.FileName.empty() ? std::string() : FilePart(5, win.FileName);
        req.Title = LangText(0x2180);
        std::string chosen;
        int32_t pos = 0;
        const auto extensionAt = [&](int32_t p) {
            return entries[static_cast<size_t>(offered[static_cast<size_t>(p - 1)] - 1)].Extension;
        };
        for (;;) {
            BusyCounterAdd(true);
            try {
                chosen = SeDialog(req);
            } catch (...) {
                BusyCounterAdd(false);
                throw;
            }
            BusyCounterAdd(false);
            if (chosen.empty()) return false;
            pos = FilterIndexChosen;
            if (pos < 1 || pos > static_cast<int32_t>(offered.size())) return false;
            // A file type the user picked decides the format. Left as the
            // dialog opened it, an extension typed with the name picks the
            // format that writes it; one that no format of the list writes
            // is not replaced without a word: the user is told the name the
            // file gets and may go back to the dialog.
            const std::string typed = SeTypedExtension(chosen);
            if (pos != req.FilterIndex || typed.empty() || typed == extensionAt(pos)) break;
            int32_t other = 0;
            for (int32_t p = 1; p <= static_cast<int32_t>(offered.size()) && other == 0; ++p)
                if (extensionAt(p) == typed) other = p;
            if (other != 0) {
                pos = other;
                break;
            }
            const std::string written = FilePart(5, chosen) + "." + extensionAt(pos);
            const int16_t answer = AskMe(-100, 0,
                                         LangText(0x385D, Quoted(FilePart(1, chosen), true), "." + typed,
                                                  Quoted(written, true), captions[static_cast<size_t>(pos - 1)]));
            if (answer == kAnswerConfirm) break;
            if (answer != kAnswerRefuse) return false;
            req.FileName = FilePart(1, chosen);
            if (chosen.find('/') != std::string::npos) req.Folder = FilePart(2, chosen);
        }
        FilterIndexChosen = pos;
        const int16_t entry = offered[static_cast<size_t>(pos - 1)];
        const std::string target = FilePart(4, chosen) + "." + entries[static_cast<size_t>(entry - 1)].Extension;
        // The dialog asked about the name chosen; the format's extension may
        // land on another file, which was never asked about.
        if (target != chosen && FileExists(target) && !SeReplaceAgreed(target)) return false;
        SavePath = target;
        CfgFiltrOUT[static_cast<size_t>(list)] = entry;
        if (chosen.find('/') != std::string::npos) CfgFolderIN = FilePart(2, chosen);
    } else if (!autosave) {
        if (win.FileName.empty()) return PatternSaveAs(slot, true, false);
        SavePath = FilePart(4, win.FileName) + ".kxpat";
        forceOwn = true;
        CfgFiltrOUT[0] = 1;
        extensionReplaced = SeLower(FilePart(8, win.FileName)) != "kxpat";
        // A file there that this pattern was neither read from nor written
        // to is someone else's: ask first.
        if (FileExists(SavePath) && !SeSameFile(SavePath, win.OwnFile) && !SeReplaceAgreed(SavePath)) return false;
        // Its own file, changed by another program since: replace it, save
        // under another name, or leave both as they are (the default, and
        // what closing the question does).
        if (FileExists(SavePath) && SeSameFile(SavePath, win.OwnFile) && SeChangedOnDisk(slot, win)) {
            const int16_t answer = AskMe(-100, 2, LangText(0x3859, Quoted(SavePath, true)));
            if (answer == kAnswerRefuse) return PatternSaveAs(slot, true, false);
            if (answer != kAnswerConfirm) return false;
        }
    }

    // Never into the program's own folder.
    if (!FolderProgram.empty() && SavePath.compare(0, FolderProgram.size(), FolderProgram) == 0) {
        SaveFailReason = LangText(0x38F1, FolderProgram);
        if (!autosave) TellMe(-2, FolderProgram);
        return false;
    }

    if (!autosave) FloatMsgShow(1, LangText(0x3A04), -1, -1);
    const int16_t highPen = win.HighPen;
    if (highPen != 0) obj->ColorHighlight(0, -1, 0, 0);
    const auto started = std::chrono::steady_clock::now();

    enum class Road { None, Quilt, Knit, Own, Cross, Machine };
    Road road = Road::None;
    const auto& F = CfgFiltrOUT;
    if (!forceOwn && run && F[4] >= 2 && F[4] <= 7) road = Road::Quilt;
    else if (!forceOwn && craft == 1 && (F[2] == 2 || F[2] == 3)) road = Road::Knit;
    else if (forceOwn || (F[0] == 1 && plain) || (F[1] == 1 && !plain) || (F[2] == 1 && craft == 1) ||
             (F[3] == 1 && craft == 2) || (F[4] == 1 && run))
        road = Road::Own;
    else if (plain && F[0] >= 2 && F[0] <= 11) road = Road::Cross;
    else if (!plain && F[1] >= 2 && F[1] <= 8) road = Road::Machine;

    bool written = false;
    FileStamp writtenStamp;   // the own file as its save left it, once known
    bool cancelled = false;
    bool capacityRefused = false;
    std::string capacityReason;   // the limits of the format that the pattern passes
    std::string formatName;
    std::string failure;
    bool xspTarget = false;  // an XSPro file is not put on the recent list
    std::string leftOut;   // what a written foreign file could not hold
    auto exportMerged = [&](const std::function<bool()>& writer) {
        ExportFileName = SavePath;
        obj->ClassContentMerge(true);
        bool ok = false;
        try {
            ok = writer();
        } catch (...) {
            ExportVariant = 0;
            obj->ClassContentMerge(false);
            throw;
        }
        ExportVariant = 0;
        obj->ClassContentMerge(false);
        return ok;
    };
    try {
        switch (road) {
        case Road::Quilt: {
            if (EmbRunFlag != 0) {
                FloatMsgShow(0, std::string());
                if (AskMe(27, 0) != kAnswerConfirm) obj->ClassContentChange(9, true, true);
                if (!autosave) FloatMsgShow(1, LangText(0x3A04), -1, -1);
            }
            ExportFileName = SavePath;
            SaveWriteCall call;
            call.Code = static_cast<int16_t>(F[4] - 1);
            call.Ask = !autosave;
            call.FloatTextId = TextId(0x3A04);
            const SaveWriteAnswer answer = SaveWriterRun(SaveWriterKind::Quilting, call);
            formatName = answer.Written ? answer.Name : std::string();
            written = !formatName.empty();
            if (!written) failure = answer.Message;
            break;
        }
        case Road::Knit: {
            if (!FormatCanHold(7, 0)) {
                capacityRefused = true;
                capacityReason = FormatLimitsText(7, 0);
                break;
            }
            const int16_t code = static_cast<int16_t>(F[2] - 1);
            SaveWriteAnswer answer;
            written = exportMerged([code, &answer] {
                SaveWriteCall call;
                call.Code = code;
                answer = SaveWriterRun(SaveWriterKind::Knitting, call);
                return answer.Written;
            });
            if (written) {
                formatName = code == 1 ? LangText(0x2128, ".cut") : LangText(0x2127, "2");
                win.FileName = SavePath;
                win.OwnFile = SavePath;
                win.OwnFileStamp = FileStampOf(SavePath);
                leftOut = answer.Message;
            } else {
                failure = answer.Message;
            }
            break;
        }
        case Road::Own: {
            // A file that is read-only for the user is replaced only when
            // the user says so (and stays read-only); an autosave never asks.
            bool allowReadOnly = false;
            if (!autosave && FileIsReadOnly(SavePath)) {
                FloatMsgShow(0, std::string());
                if (!SeReadOnlyAgreed(SavePath)) {
                    cancelled = true;
                    break;
                }
                allowReadOnly = true;
                FloatMsgShow(1, LangText(0x3A04), -1, -1);
            }
            SaveJob job = SeOwnJob(*obj, win, slot, autosave, allowReadOnly);
            // The packing and the writing finish after the window is free
            // again, except when the window closes or a stitched font is to
            // be copied from the new file: then the file is on the disk first.
            const bool waitHere = !SaveInBackground || ClosingSave != 0 || win.FontHeight > 0;
            const int64_t id = SaveJobStart(std::move(job));
            if (!waitHere) {
                written = true;
                break;
            }
            SaveJobsWait(slot);
            std::vector<SaveOutcome> done = SaveOutcomesTake(slot);
            for (const SaveOutcome& o : done) {
                if (o.Id != id) {
                    SaveOutcomeServe(o);
                    continue;
                }
                written = o.ok();
                if (!written) failure = SeOutcomeReason(o);
                else writtenStamp = o.Written;
            }
            break;
        }
        case Road::Cross:
        {
            // Another cross-stitch program's file: its capacity check, its
            // writer, its name for the notice and the writer's message (what
            // it left out, or why it failed).
            const auto crossWrite = [&](int16_t capacity, SaveWriterKind writer, const std::string& name) {
                if (!FormatCanHold(capacity, 0)) {
                    capacityRefused = true;
                    capacityReason = FormatLimitsText(capacity, 0);
                    return;
                }
                SaveWriteAnswer answer;
                written = exportMerged([writer, &answer] {
                    answer = SaveWriterRun(writer, SaveWriteCall{});
                    return answer.Written;
                });
                if (written) {
                    formatName = name;
                    win.FileName = SavePath;
                    win.OwnFile = SavePath;
                    win.OwnFileStamp = FileStampOf(SavePath);
                    leftOut = answer.Message;
                } else {
                    failure = answer.Message;
                }
            };
            if (F[0] == 11) {
                crossWrite(6, SaveWriterKind::StitchCraft, LangText(0x2126, "3"));
            } else if (F[0] == 10) {
                xspTarget = true;
                crossWrite(5, SaveWriterKind::XsPro, LangText(0x2125, "1.33"));
            } else {
                failure = LangText(0x21FA, SeLower(FilePart(8, SavePath)));
            }
            break;
        }
        case Road::Machine: {
            const int16_t entry = F[1];
            if (!FormatCanHold(8, static_cast<int16_t>(entry - 1))) {
                capacityRefused = true;
                capacityReason = FormatLimitsText(8, static_cast<int16_t>(entry - 1));
                break;
            }
            ExportFileName = SavePath;
            SaveWriteCall call;
            call.Code = entry;
            const SaveWriteAnswer answer = SaveWriterRun(SaveWriterKind::Machine, call);
            written = answer.Written;
            if (!written) {
                failure = answer.Message;
                break;
            }
            formatName = LangText(0x2141, SeLower(FilePart(8, SavePath)), "1");
            if (entry <= 7 && CfgEmbSvPDF != 0) {
                const std::string kept = SavePath;
                SavePath = FilePart(4, kept) + ".pdf";
                PdfSave(CfgMkPdfSiz, CfgMkPdfSty, CfgMkPdfOpt, false);
                SavePath = kept;
            }
            break;
        }
        case Road::None: break;
        }
    } catch (const RuntimeError& e) {
        written = false;
        failure = e.Number == ErrDiskFull && std::string(e.what()).find(LangText(0x384F)) == std::string::npos
                      ? SeReasonText(kCompressDiskFull, e.what(), FilePart(2, SavePath))
                      : std::string(e.what());
    } catch (const std::exception& e) {
        written = false;
        failure = e.what();
    }

    if (written && road == Road::Own && !autosave) {
        win.FileName = SavePath;
        win.OwnFile = SavePath;
        win.OwnFileStamp = writtenStamp;   // a save still being written sets it when it ends
        WindowFlagsClear(slot, 0x80);
        if (win.FontHeight > 0 && FilePart(2, SavePath) != FolderUserFonts && !FolderUserFonts.empty()) {
            FloatMsgShow(0, std::string());
            if (AskMe(15, 1, FilePart(5, SavePath)) == kAnswerConfirm &&
                CopyFileSafely(SavePath, AddBackslash(FolderUserFonts) + FilePart(1, SavePath)) != 0)
                TellMe(-100, LangText(0x384D, Quoted(FilePart(1, SavePath), true)));
        }
        win.SaveTime = WindowClock();
    }
    if (!autosave) {
        if (written) {
            win.FolderKind = 0;
            if (!xspTarget) RecentAdd(1, SavePath, false);
        }
        SeMinimumWait(started);
    }
    if (highPen != 0) obj->ColorHighlight(highPen, -1, 0, 0);
    if (!autosave) FloatMsgShow(0, std::string());

    if (!written) {
        if (cancelled) return false;
        if (capacityRefused) {
            SaveFailReason = LangText(0x380B);
            if (!capacityReason.empty()) SaveFailReason += " " + capacityReason;
            if (!autosave) TellMe(-100, SaveFailReason);
        } else if (road == Road::None) {
            SaveFailReason = LangText(0x38F0);
            if (!autosave) TellMe(-100, SaveFailReason);
        } else {
            if (autosave) SaveFailReason = failure.empty() ? LangText(0x38F0) : failure;
            else SeTellFailure(failure);
        }
        return false;
    }
    if (autosave) return true;
    // One notice says where the pattern went and what the format left out.
    std::string done;
    if (extensionReplaced) done = TellMeMessage(5, std::string());
    else if (!formatName.empty()) done = TellMeMessage(6, formatName);
    if (!done.empty() && !leftOut.empty()) done += "\n\n";
    done += leftOut;
    if (!done.empty()) TellMe(-100, done);
    return true;
}

bool PdfSave(int16_t paperSize, int16_t style, int16_t options, bool askName) {
    if (askName) {
        std::string name;
        if (WindowSlot* w = WindowIfUsed(CurrentWindow); w && !w->FileName.empty()) name = FilePart(5, w->FileName);
        if (name.empty()) {
            name = PatTitle;
            name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
        }
        SaveDialogRequest req;
        req.Folder = SaveStartFolder();
        req.Filter = FileFilter(9, true, 0);
        req.FilterIndex = 1;
        req.FileName = name;
        req.Title = LangText(0x2C01);
        BusyCounterAdd(true);
        std::string chosen;
        try {
            chosen = SeDialog(req);
        } catch (...) {
            BusyCounterAdd(false);
            throw;
        }
        BusyCounterAdd(false);
        if (chosen.empty()) return false;
        SavePath = FilePart(4, chosen) + ".pdf";
    }
    // The sheet reads the window's pattern to its end: a close of the window
    // or of the program meanwhile waits for it.
    const LongJob job;
    FloatMsgShow(1, LangText(0x3A14), -1, -1);
    ExportFileName = SavePath;
    bool ok = false;
    try {
        SaveWriteCall call;
        call.PaperSize = paperSize;
        call.Style = style;
        call.Options = askName ? options : int16_t(0);
        ok = SaveWriterRun(SaveWriterKind::PdfSheet, call).Written;
    } catch (const std::exception& e) {
        FloatMsgShow(0, std::string());
        SeTellFailure(e.what());
        return false;
    }
    FloatMsgShow(0, std::string());
    return ok;
}

void SaveOutcomeServe(const SaveOutcome& outcome) {
    if (outcome.ok()) {
        // The window's file as this save left it: a change by another
        // program is told from it at the next Save.
        if (WindowSlot* w = outcome.Autosave ? nullptr : WindowIfUsed(outcome.Slot))
            if (w->OwnFile == outcome.Target) w->OwnFileStamp = outcome.Written;
        return;
    }
    const std::string reason = SeOutcomeReason(outcome);
    if (outcome.Autosave) {
        qWarning("Recovery copy %s: %s", outcome.Target.c_str(), reason.c_str());
        return;
    }
    // The window's changes are not on the disk: it counts as changed again.
    if (WindowIfUsed(outcome.Slot)) WindowFlagsSet(outcome.Slot, 0x80, false);
    SaveFailReason = reason.empty() ? LangText(0x38F0) : reason;
    TellMe(-100, SeFailureText(outcome.Target, SaveFailReason));
}

void SaveOutcomesServe(int16_t slot) {
    for (const SaveOutcome& o : SaveOutcomesTake(slot)) SaveOutcomeServe(o);
}

} // namespace tme
