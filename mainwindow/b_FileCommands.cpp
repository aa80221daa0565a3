#include "mainwindow/b_FileCommands.h"
#include "mainwindow/UI_Browser.h"
#include "pattern/b_LivePattern.h"
#include "mainwindow/b_MenuCommands.h"
#include "render/b_PatternPicture.h"
#include "dialogs/UI_New.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QDateTime>
#include <QImage>

#include "core/UI_RichText.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/b_HandlerFonts.h"
#include "core/b_LongJobs.h"
#include "core/b_Misc.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Recent.h"
#include "core/c_Shifts.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_MainClock.h"
#include "core/b_ProgramState.h"
#include "mainwindow/b_FontCommands.h"
#include "mainwindow/b_MainTick.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_PatternConversions.h"
#include "mainwindow/b_ReaderChoice.h"
#include "mainwindow/b_SkinPictures.h"
#include "mainwindow/b_Startup.h"
#include "output/b_MissingSymbols.h"
#include "output/UI_Pdf.h"
#include "output/UI_Print.h"
#include "output/b_PrintJob.h"
#include "output/b_PrintText.h"
#include "platform/Printer.h"
#include "pattern/b_Compress.h"
#include "pattern/b_FileKinds.h"
#include "editor/UI_Attach.h"
#include "editor/b_PatternWindow.h"
#include "editor/UI_Info.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_OpenFiles.h"
#include "pattern/b_PaletteLists.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveExport.h"
#include "pattern/b_SaveQueue.h"
#include "pattern/c_Object.h"
#include "core/b_Misc.h"
#include "formats/b_Archives.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "platform/SafeFile.h"
#include "quilting/c_Qeditor.h"
#include "render/FreeImageWrap.h"
#include "render/b_PictureEffects.h"
#include "mainwindow/b_SkinPictures.h"
#include "platform/Ansi.h"
#include "platform/Folders.h"

namespace tme {

namespace {

namespace fcfs = std::filesystem;

std::string FcLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The failure message of an open: which file, and why.
void FcTellOpenFailed(const std::string& path, const std::string& reason) {
    LastOpenReason = reason;
    std::string text = InsideArchive != 0 ? LangText(0x3808, Quoted(FilePart(1, path), true))
                                          : LangText(0x3802, Quoted(path, true));
    if (!reason.empty()) text += LineBreak + reason;
    TellMe(-100, text);
}

// Undoes a take-over that made objects and a slot: every object of the
// window is freed, the slot released and the previous window current again.
void FcTakeOverUndo(int16_t slot, int16_t docIndex, const std::vector<int16_t>& placed, int16_t previous) {
    for (int16_t p : placed)
        if (p > 0) ObjectFree(p, true);
    if (docIndex > 0) ObjectFree(docIndex, true);
    WindowSlotClear(slot);
    CurrentWindow = previous;
}

// What an open changes of the recent files and the window counter before its
// window shows; an open that ends without a window puts both back as they
// were (a file that was listed keeps its place).
struct FcOpenMarks {
    std::array<std::string, 2 * kRecentEntries> Recent = RecentList;
    std::array<bool, 2> Changed = RecentChanged;
    int16_t Counter = WindowCounter;
    void Restore() const {
        RecentList = Recent;
        RecentChanged = Changed;
        WindowCounter = Counter;
    }
};

// After an open that made no window, the current window's pattern is the
// live pattern again (the read replaced it).
void FcLiveBack() {
    PatternReset(false);
    if (std::shared_ptr<c_Object> obj = ObjectOfWindowIfAny(CurrentWindow)) obj->ClassSetData(0, 0);
}

// The protected-folder rule shared by own and foreign files.
void FcProtectedFolder(WindowSlot& w, c_Object& obj, const std::string& path) {
    if (FolderIsProtected(w.FileName) == 0) return;
    if (CfgFromZip == 0) {
        w.ReadOnly = -1;
    } else if (CfgFromZip == 1 && w.ReadOnly == 0) {
        const std::string title = FilePart(5, path);
        w.FileName.clear();
        std::string current;
        obj.ClassGetInfo(1, current);
        if (current.empty()) {
            PatTitle = title;
            obj.ClassSetTitle(title);
        }
    }
}

// Why a pattern file's content could not be had: a damaged archive says so
// and gives the archiver's own words; a full disk, a content beyond any
// pattern's size and an archiver that did not answer say that.
std::string FcCompressReason() {
    const std::string& detail = CompressDetail;
    switch (CompressStatus) {
    case kCompressArchiverFailed: return LangText(0x3846) + (detail.empty() ? std::string() : LineBreak + detail);
    // Unpacking works in the temporary folder: its disk is the full one.
    case kCompressDiskFull:
        return LangText(0x384F) + (FolderTemp.empty() ? std::string() : " " + LangText(0x385A, Quoted(FolderTemp, true))) +
               (detail.empty() ? std::string() : LineBreak + detail);
    case kCompressTooLarge: return LangText(0x3852, std::to_string(kContentMemberMax >> 20));
    case kCompressTimeOut: return LangText(0x3851) + (detail.empty() ? std::string() : LineBreak + detail);
    default: return detail;
    }
}

// A new window shows the pens' symbols over the coloured cells when the
// behaviour option of its kind is on: bit 4 "Display open patterns with
// symbols" for an opened file, bit 2 "Display new patterns with symbols" for
// a new or converted pattern.
void FcSymbolsByBehavior(WindowSlot& w, int16_t bit) {
    w.Behavior = BitsSet(CfgBehavior, bit) ? 1 : 0;
    w.ShowSymbols = w.Behavior;
}

// The own pattern file (kxpat, kxbpt) into a new window.
bool FcOwnTakeOver(const std::string& path) {
    // The file as it is before it is read: a change made while or after it
    // is read is told at the next Save.
    const FileStamp stamp = FileStampOf(path);
    const int16_t previous = CurrentWindow;
    const FcOpenMarks marks;
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    Stopwatch(true);
    int16_t doc = 0;
    std::vector<int16_t> placed;
    std::string reason;
    bool failed = false;
    try {
        ObjectNoSnapshot = -1;
        doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowTable[slot].ObjIndex = doc;
        // The file's content, unpacked in memory.
        std::string content;
        if (!PatternContentRead(path, content)) {
            failed = true;
            reason = FcCompressReason();
        } else {
            LoadKreinikFix = CfgStandPal;
            std::shared_ptr<c_Object> obj = ObjectTable[doc].Obj;
            obj->ClassContentLoadData(content, 1, 0, 0, 0, 0, path);
            if (ContentLoadFailed) {
                failed = true;
            } else {
                obj->ClassSetData(0, 0);
                const int32_t n = CharmPlacementCount;
                if (n > 0) {
                    CharmPlacements.assign(static_cast<size_t>(n) + 1, CharmPlace{});
                    for (int32_t i = 1; i <= n && !failed; ++i) {
                        const int16_t o = ObjectCreate(slot, "Object", -1, 0, 0, 0, 0, 0, 0);
                        placed.push_back(o);
                        ObjectTable[o].Obj->ClassContentLoadData(content, 0, ContentEndPos, 0, 0, 0, path);
                        if (ContentLoadFailed) {
                            failed = true;
                            break;
                        }
                        ObjectSlot& rec = ObjectTable[o];
                        rec.Owner = slot;
                        rec.Parent = doc;
                        CharmPlacements[static_cast<size_t>(i)] = CharmPlace{o, rec.PosX, rec.PosY, rec.SizeW, rec.SizeH, 0};
                    }
                }
            }
        }
        ContentTmpKill();
        ObjectNoSnapshot = 0;
        if (!failed) {
            std::shared_ptr<c_Object> obj = ObjectTable[doc].Obj;
            obj->ClassGetStructure();
            obj->ClassContentCheck();
            obj->ClassContentReorder();
            obj->ColorSort();
            WindowSlot& w = WindowTable[slot];
            w.FileName = path;
            w.OwnFile = path;
            w.OwnFileStamp = stamp;
            FcProtectedFolder(w, *obj, path);
            const std::string saveName = PatternSaveName(path);
            if (OpenNoRecent == 0) {
                if (!saveName.empty()) RecentAdd(1, path, false);
                else w.WinNumber = ++WindowCounter;
            }
            w.FolderKind = DesignFolderKind(w.FileName);
            if (!w.FileName.empty()) w.FileName = saveName;
            FcSymbolsByBehavior(w, 4);
            if (obj->ClassIsTyp(2)) w.Tool = 1;
            w.FontEdit = OpenFontEdit;
            Stopwatch(false);
            obj->ClassLoadTime(StopwatchMs);
            if (!PatternWindowShow(slot)) {
                failed = true;
                reason = LangText(0x3847);
            }
        }
    } catch (const std::exception& e) {
        failed = true;
        reason = e.what();
    }
    LoadKreinikFix = 0;
    ObjectNoSnapshot = 0;
    if (failed) {
        ContentTmpKill();
        marks.Restore();
        FcTakeOverUndo(slot, doc, placed, previous);
        if (reason.empty()) reason = LangText(0x3846);
        FcTellOpenFailed(path, reason);
        return false;
    }
    // A stitched font that neither Fonts folder holds may be kept.
    if (ObjectOfWindow(slot)->ClassIsTyp(3)) {
        const std::string font = FilePart(5, path) + ".kxpat";
        const bool known = (!FolderFonts.empty() && FileExists(AddBackslash(FolderFonts) + font)) ||
                           (!FolderUserFonts.empty() && FileExists(AddBackslash(FolderUserFonts) + font));
        if (!known && !FolderUserFonts.empty()) {
            SoundSkipOnce = -1;  // the question comes without its sound
            if (AskMe(20, 0) == kAnswerConfirm && CopyFileSafely(path, AddBackslash(FolderUserFonts) + font) != 0)
                TellMe(-100, LangText(0x384D, Quoted(font, true)));
        }
    }
    return true;
}

// A picture that a foreign file carried becomes the window's underlay: its
// bytes as they are into the temporary folder, named by the date and time,
// then saved again as JPEG. A picture of an unknown type, or one that cannot
// be loaded or saved again, is dropped without a word.
void FcEmbeddedPicture(WindowSlot& w) {
    const std::string data = std::move(ImportPicture);
    ImportPicture.clear();
    if (data.empty() || FolderTemp.empty()) return;
    const std::string ext = ImageTypeFromHeader(data);
    if (ext.empty()) return;
    // Two pictures of the same second get names of their own: an earlier
    // window's underlay is never written over.
    const std::string stamp = AddBackslash(FolderTemp) + QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmss")).toStdString();
    std::string base = stamp;
    for (int n = 2; FileExists(base + ".jpg") || FileExists(base + "." + ext); ++n)
        base = stamp + "-" + std::to_string(n);
    try {
        const std::string raw = base + "." + ext;
        if (ReplaceFileContents(raw, data) != 0) return;
        const QImage picture = PictureLoadAny(raw);
        if (picture.isNull()) return;
        const std::string jpg = base + ".jpg";
        PictureSaveAny(picture, jpg);
        w.PicNames[0] = jpg;
        w.UnderlayMode = 255;
        w.UnderlayPos = {ImportPictureBox[0], ImportPictureBox[1]};
        w.UnderlaySize = {ImportPictureBox[2], ImportPictureBox[3]};
    } catch (const std::exception&) {
    }
}

// A logo that a foreign file carried becomes the next logo picture
// "MyLogo<n>.bmp" of the temporary folder and the window's logo number.
void FcEmbeddedLogo(WindowSlot& w) {
    const std::string data = std::move(ImportLogo);
    ImportLogo.clear();
    if (data.empty() || FolderTemp.empty()) return;
    const std::string ext = ImageTypeFromHeader(data);
    if (ext.empty()) return;
    try {
        const std::string raw = AddBackslash(FolderTemp) + "MyLogoPCS." + ext;
        if (ReplaceFileContents(raw, data) != 0) return;
        const QImage picture = PictureLoadAny(raw);
        if (picture.isNull() || LogoCounter >= 32767) return;
        const int32_t n = LogoCounter + 1;
        PictureSaveAny(picture, InfoLogoFile(n));
        LogoCounter = n;
        w.InfoOption = static_cast<int16_t>(n);
    } catch (const std::exception&) {
    }
}

// A file that another reader filled into the live pattern, into a new window.
bool FcForeignTakeOver(const std::string& path, int32_t readMs) {
    const int16_t previous = CurrentWindow;
    const FcOpenMarks marks;
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    int16_t doc = 0;
    std::string reason;
    bool failed = false;
    try {
        if (CfgStandPal != 0) PensKreinikNormalize(Pens, PenCount);
        PenDefaultsFill(Pens[0], false);
        PenDefaultAdd();
        doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        ObjectTable[doc].SizeW = PatWidth;
        ObjectTable[doc].SizeH = PatHeight;
        WindowSlot& w = WindowTable[slot];
        w.ObjIndex = doc;
        w.FileName = path;
        w.OwnFile = path;
        std::shared_ptr<c_Object> obj = ObjectTable[doc].Obj;
        w.Tool = (obj->ClassIsTyp(1) || PatFromPicture != 0) ? 14 : 1;
        if (PatFromPicture == 0) FcProtectedFolder(w, *obj, path);
        if (OpenNoRecent == 0) RecentAdd(1, path, false);
        w.CraftKind = PatIsKnitting != 0 ? 1 : 0;
        FcSymbolsByBehavior(w, 4);
        w.FromPicture = PatFromPicture;
        FcEmbeddedPicture(w);
        FcEmbeddedLogo(w);
        obj->ClassLoadTime(readMs);
        obj->ClassCover(PatNotes.empty() ? 33 : 49);
        if (!PatternWindowShow(slot)) {
            failed = true;
            reason = LangText(0x3847);
        }
    } catch (const std::exception& e) {
        failed = true;
        reason = e.what();
    }
    ImportPicture.clear();
    ImportLogo.clear();
    if (failed) {
        FontImported = 0;
        marks.Restore();
        FcTakeOverUndo(slot, doc, {}, previous);
        FcTellOpenFailed(path, reason);
        return false;
    }
    // A stitched-font file: its sample pattern is offered.
    if (FontImported != 0) {
        FontImported = 0;
        SoundSkipOnce = -1;
        FontSamplePattern(0);
    }
    return true;
}

// An archive that ArchiveOpen accepted: the dialog again inside its files.
void FcArchiveTakeOver(const std::string& path);

void FcShowText(const std::string& path) {
    if (CfgTxtEdit != 0) {
        const std::string program = FileFindProgram(path, false);
        if (!program.empty()) {
            ProcessStart(program, {path});
            return;
        }
    }
    DialogValues[1] = 3;
    FileMenuClick(kFileShowText);
    RecentAdd(1, path, false);
}

// The closing steps after a new window became current.
void FcClosingSteps(const std::string& path) {
    const int16_t slot = CurrentWindow;
    WindowSlot* w = WindowIfUsed(slot);
    if (!w) return;
    if (w->ReadOnly != 0) {
        SoundSkipOnce = -1;
        TellMe(4, path);
    }
    if (w->Qeditor || EmbStitchCount > 0 || EmbRunCount > 0) DialogShow(12);
    else if (PatFromPicture != 0) DialogShow(11);
    else DialogShow(3);
}

void FcNew(bool fromCopy);

} // namespace

namespace {

// Thumbnail mode of the Open command: the file named by DialogFile is read
// with the normal readers into a window slot that has no form, drawn into
// FolderTemp/Browser<DialogKind>.jpg (75 x 75 pixels on white) and dropped
// again; no message, no recent-list change, no window. Every way out clears
// BrowserThumbPending, so the browser's wait always ends.
//
// The live pattern is held aside while the thumbnail's pattern is read and
// drawn through the live pattern, and handed back exactly as it was; the
// thumbnails of one folder reuse one another's tables (FcThumbTables) until
// the browser is done with the folder (FileThumbnailsDone).
LivePatternHeld& FcThumbTables() {
    static LivePatternHeld tables;
    return tables;
}

struct FcLiveAside {
    LivePatternHeld& held = FcThumbTables();
    FcLiveAside() {
        LivePatternSwap(held);
        // The reader finds the repeat block, the charm definition and the
        // run flag as the live pattern has them, as it always did.
        PatRepeat = held.Repeat;
        PatCharm = held.Charm;
        EmbRunFlag = held.RunFlag;
    }
    ~FcLiveAside() { LivePatternSwap(held); }
    FcLiveAside(const FcLiveAside&) = delete;
    FcLiveAside& operator=(const FcLiveAside&) = delete;
};

OpenOutcome FcThumbnail() {
    const std::string path = DialogFile;
    const std::string target = AddBackslash(FolderTemp) + "Browser" + std::to_string(DialogKind) + ".jpg";
    const int16_t previous = CurrentWindow;
    const FcOpenMarks marks;
    const int16_t keptNoRecent = OpenNoRecent;
    const std::string keptImportName = ImportFileName;
    int16_t slot = 0, doc = 0;
    std::vector<int16_t> placed;
    bool ok = false;
    const FcLiveAside aside;
    try {
        const std::string ext = FcLower(FilePart(8, path));
        const bool own = ext == "kxpat" || ext == "kxbpt";
        // An own file is read into its object, which then becomes the live
        // pattern whole: the live pen table is not filled before.
        PatternReset(false, !own);
        ImportPicture.clear();
        ImportLogo.clear();
        if (own) {
            std::string content;
            if (PatternContentRead(path, content)) {
                slot = WindowSlotNew(1);
                CurrentWindow = slot;
                ObjectNoSnapshot = -1;
                doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
                WindowTable[slot].ObjIndex = doc;
                std::shared_ptr<c_Object> obj = ObjectTable[doc].Obj;
                obj->ClassContentLoadData(content, 1, 0, 0, 0, 0, path);
                ContentTmpKill();
                ObjectNoSnapshot = 0;
                ok = !ContentLoadFailed;
                if (ok) obj->ClassSetData(0, 0);
            }
        } else if (FileKindByExt(path, kFileKindForeign) != 0) {
            // The readers read ImportFileName.
            ImportFileName = path;
            const ReaderOutcome read = ReaderChoose(path, false);
            if (read.Result == -1 && read.TextFlag == 0) {
                PenDefaultsFill(Pens[0], false);
                slot = WindowSlotNew(1);
                CurrentWindow = slot;
                doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
                ObjectTable[doc].SizeW = PatWidth;
                ObjectTable[doc].SizeH = PatHeight;
                WindowTable[slot].ObjIndex = doc;
                ok = true;
            }
        }
        if (ok) {
            // The picture is a scratch file of the program's own folder: it
            // is written without waiting for the disk.
            float height = 1125.0f;
            ok = PatternToPicture("", 1125.0f, height, Color(0xFFFFFF), kPicFromRows, 0, slot, 0, 0, 0, 0);
            PictureBox& out = AnyObjDsp(0);
            if (ok) {
                try {
                    ok = WriteScratchFile(target, PictureEncodeAny(out.Image(), target)) == 0;
                } catch (const RuntimeError&) {
                    ok = false;
                }
            }
            PictureClear(out);
        }
    } catch (const std::exception&) {
        ok = false;
    }
    ObjectNoSnapshot = 0;
    ImportPicture.clear();
    ImportLogo.clear();
    FontImported = 0;
    if (slot > 0) FcTakeOverUndo(slot, doc, placed, previous);
    CurrentWindow = previous;
    marks.Restore();
    OpenNoRecent = keptNoRecent;
    ImportFileName = keptImportName;
    BrowserThumbPending = false;
    return LastOpenOutcome = ok ? OpenOutcome::Opened : OpenOutcome::Failed;
}

} // namespace

void FileThumbnailsDone() { FcThumbTables() = LivePatternHeld{}; }

OpenOutcome FileOpenCommand() {
    LastOpenReason.clear();
    if (BrowserThumbPending) return FcThumbnail();
    // 1. An open page viewer of kind 1 closes first.
    if (ViewerOpen[1] != 0) {
        ViewerCloseRequest = 1;
        for (int guard = 0; ViewerSlots[0] && guard < 200; ++guard)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // 2. The path.
    std::string path;
    std::string dialogFolder;
    if (!PendingOpenPath.empty()) {
        path = PendingOpenPath;
        PendingOpenPath.clear();
    } else {
        OpenDialogRequest req;
        const bool recovery = CfgFilterIN == -3;
        const bool everyFile = CfgFilterIN == kOpenFilterEveryFile;
        req.Folder = CfgFolderIN;
        if (recovery) {
            req.Filter = FileFilter(-3, true, 0);
            req.FilterIndex = 1;
            req.Title = LangText(0x20FF);
        } else if (everyFile) {
            req.Filter = FileFilter(-1, true, 0);
            req.FilterIndex = 1;
            req.Title = LangText(0x2100);
        } else {
            req.Filter = FileFilter(InsideArchive != 0 ? -1 : 0, true, 0);
            req.FilterIndex = CfgFilterIN;
            req.Title = LangText(0x2100);
        }
        BusyCounterAdd(true);
        std::string chosen;
        try {
            if (OpenDialogLink) {
                chosen = OpenDialogLink(req);
            } else {
                int32_t factor = 4;
                FileOpenDialogList(MainForm, req.Folder, false, req.Filter, req.FilterIndex, factor, std::string(),
                                   true, req.Title);
                if (FileCount >= 1 && FileList.size() > 1) chosen = FileList[1];
            }
        } catch (...) {
            BusyCounterAdd(false);
            throw;
        }
        BusyCounterAdd(false);
        if (chosen.empty()) return LastOpenOutcome = OpenOutcome::Cancelled;
        path = chosen;
        dialogFolder = chosen.find('/') != std::string::npos ? FilePart(2, chosen) : std::string();
        if (!recovery) {
            // A folder opened with every file listed is remembered with the
            // first filter of the open list.
            if (!everyFile) CfgFilterIN = static_cast<int16_t>(FilterIndexChosen);
            RecentAdd(0, PadNumber(everyFile ? int16_t(1) : CfgFilterIN, 2, int16_t('0')) + dialogFolder, false);
        }
    }
    ImportFileName = path;
    // 3. The simple interface keeps one window; a file open already is not opened twice.
    // A window whose closing was cancelled stays, and the open stops there.
    if (CfgTinyGUI != 0 && WindowCount() != 0) {
        const int16_t cur = CurrentWindow;
        if (!PatternWindowCloseBy(cur)) return LastOpenOutcome = OpenOutcome::Cancelled;
    }
    if (FileIsOpen(path) != 0) {
        TellMe(2, path);
        return LastOpenOutcome = OpenOutcome::AlreadyOpen;
    }
    // 4.
    if (!dialogFolder.empty()) CfgFolderIN = dialogFolder;
    // 5. to 12. Read.
    FloatMsgShow(1, LangText(0x3A08), -1, -1);
    PatternReset(false);
    ImportPicture.clear();
    ImportLogo.clear();
    ImportPictureBox = {};
    FontImported = 0;
    const std::string ext = FcLower(FilePart(8, path));
    const bool own = ext == "kxpat" || ext == "kxbpt";
    if (!own) Stopwatch(true);
    const ReaderOutcome read = ReaderChoose(path, InsideArchive != 0);
    LastOpenNotice = read.Result == -1 ? read.Notice : std::string();
    int32_t readMs = 0;
    if (!own) {
        Stopwatch(false);
        readMs = StopwatchMs;
    }
    FloatMsgShow(0, std::string(), -1, -1);
    return FileReadTakeOver(path, read, readMs);
}

OpenOutcome FileReadTakeOver(const std::string& path, const ReaderOutcome& read, int32_t readMs) {
    const std::string ext = FcLower(FilePart(8, path));
    // 13. Nothing read.
    if (read.Result != -1 && read.TextFlag == 0) {
        FcTellOpenFailed(path, read.Reason);
        if (InsideArchive == 0 && OpenNoRecent == 0) RecentAdd(1, path, true);
        FcLiveBack();
        return LastOpenOutcome = OpenOutcome::Failed;
    }
    // 14.
    if (read.Result == -1) PatZoom = KindFactor(read.Kind);
    // 15.
    bool opened = false;
    if (read.TextFlag != 0) {
        FcShowText(path);
        return LastOpenOutcome = OpenOutcome::Text;
    } else if (FileKindByExt(path, kFileKindOwn) != 0) {
        opened = FcOwnTakeOver(path);
    } else if (FileKindByExt(path, kFileKindForeign) != 0 || ext == "clipboard") {
        opened = FcForeignTakeOver(path, readMs);
    } else if (FileKindByExt(path, kFileKindArchive) != 0) {
        FcArchiveTakeOver(path);
        return LastOpenOutcome = OpenOutcome::Archive;
    } else {
        FcLiveBack();
        return LastOpenOutcome = OpenOutcome::Failed;
    }
    if (!opened) {
        FcLiveBack();
        return LastOpenOutcome = OpenOutcome::Failed;
    }
    // 16.
    FcClosingSteps(path);
    // The design is open; what its file did not hold as announced is told.
    if (!LastOpenNotice.empty()) TellMe(-100, LastOpenNotice);
    return LastOpenOutcome = OpenOutcome::Opened;
}

namespace {

void FcArchiveTakeOver(const std::string& path) {
    // A damaged archive (or one beyond what any pattern can be) gives nothing
    // to choose from: it is told, by name, instead of an empty choice.
    if (!ArchiveMessage.empty()) {
        TellMe(-100, ArchiveMessage);
        return;
    }
    if (ArchiveFileCount > 0) {
        ArchiveRun(3, 1, -1, true);
        if (!ArchiveMessage.empty()) {
            TellMe(-100, ArchiveMessage);
            return;
        }
        OpenFolderSet(true, FolderArchive, 1);
        InsideArchive = -1;
        try {
            FileMenuClick(kFileOpen);
        } catch (...) {
            InsideArchive = 0;
            OpenFolderSet(false, std::string(), 1);
            throw;
        }
        InsideArchive = 0;
        OpenFolderSet(false, std::string(), 1);
    } else {
        // Named as the other messages of archives name them.
        TellMe(8, FilePart(1, path));
    }
}

void FcNew(bool fromCopy) {
    if (ViewerOpen[1] != 0) ViewerCloseRequest = 1;
    int16_t kind = 0;
    if (fromCopy) {
        WindowSlot* cur = WindowIfUsed(CurrentWindow);
        if (!cur || ClipboardSlot <= 0) return;
        kind = cur->CraftKind;
        PatternReset(false);
        PatTitle = "$CPY$";
    } else if (PendingNewKind != 0) {
        kind = static_cast<int16_t>(PendingNewKind - 1);
        PendingNewKind = 0;
        PalEnt fabric;
        fabric.MakerCode[1] = CfgFabDeflt;
        fabric.FlossNo[1] = CfgFabDefRf;
        fabric.FlossName[1] = CfgFabDefDs;
        fabric.Colors[1] = Color(static_cast<uint32_t>(CfgFabDefCo));
        if (!CfgFabDeflt.empty()) PaletteListPenRead(CfgFabDeflt, fabric);
        const size_t k = static_cast<size_t>(std::clamp<int16_t>(kind, 0, 3));
        const int16_t fx = k == 3 ? int16_t(254) : CfgPatDefHc[k];
        const int16_t fy = k == 3 ? int16_t(254) : CfgPatDefVc[k];
        PatternNewSetup(CfgPatDefWd[k], CfgPatDefHg[k], fx, fy, fabric, CfgThreadDf[k], 0, false,
                        static_cast<int16_t>(k));
    } else {
        if (!NewPatternDialogShow(kind)) return;
    }
    const int16_t previous = CurrentWindow;
    const int16_t slot = WindowSlotNew(1);
    CurrentWindow = slot;
    int16_t doc = 0;
    try {
        if (fromCopy) doc = ObjectDuplicate(ClipboardSlot, slot, -1, "Pattern{C}");
        else doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowSlot& w = WindowTable[slot];
        w.ObjIndex = doc;
        ObjectTable[doc].SizeW = PatWidth;
        ObjectTable[doc].SizeH = PatHeight;
        w.FileName.clear();
        w.UpdateFlags = fromCopy ? 128 : 0;
        // A quilting pattern is drawn on the cross-stitch grid and gets its
        // path editor.
        if (kind == 3) {
            w.CraftKind = 0;
            QltEditorCreate(slot);
        } else w.CraftKind = static_cast<uint8_t>(std::clamp<int16_t>(kind, 0, 2));
        FcSymbolsByBehavior(w, 2);
        w.InfoOption = FileExists(AddBackslash(FolderTemp) + "MyLogo1.bmp") ? 1 : 0;
        w.WinNumber = ++WindowCounter;
        if (!PatternWindowShow(slot)) {
            --WindowCounter;
            FcTakeOverUndo(slot, doc, {}, previous);
            TellMe(-100, LangText(0x3847));
            return;
        }
        ObjectTable[doc].Obj->ClassCover(33);
    } catch (const std::exception& e) {
        FcTakeOverUndo(slot, doc, {}, previous);
        TellMe(-100, e.what());
        return;
    }
    if (!fromCopy) DialogShow(2);
}

void FcRecentOpen(int16_t index) {
    const std::string entry = RecentList[static_cast<size_t>(kRecentEntries + index - kFileRecentFirst)];
    if (entry.empty()) return;
    // A recent file that is gone is said so, and leaves the list.
    if (!FileExists(entry) && FcLower(FilePart(8, entry)) != "clipboard") {
        RecentAdd(1, entry, true);
        TellMe(-100, LangText(0x3849, Quoted(entry, true)));
        LastOpenOutcome = OpenOutcome::Failed;
        return;
    }
    OpenFolderSet(true, CfgFolderIN, 1);
    PendingOpenPath = entry;
    try {
        FileMenuClick(kFileOpen);
    } catch (...) {
        OpenFolderSet(false, std::string(), 1);
        throw;
    }
    OpenFolderSet(false, std::string(), 1);
}

void FcShowTextViewer() {
    DialogKind = 0;
    DialogTexts[0] = ImportFileName;
    // The viewer belongs to the main window and closes with it.
    auto* v = new UI_RichText(MainForm);
    v->setWindowFlag(Qt::Window, true);
    v->setAttribute(Qt::WA_DeleteOnClose);
    v->LoadFile(ImportFileName, 1);
    v->show();
}

} // namespace

int32_t PrintPageCount(const PrintChoice& choice, int32_t infoPages) {
    if (choice.InfoCard) return std::max<int32_t>(infoPages, 0);
    double pages = (static_cast<double>(choice.ChartPageList.size()) - 1.0) / 5.0;
    for (int32_t bit : {1, 2, 4})
        if ((choice.Options & bit) != 0) pages += 1.0;
    int64_t count = static_cast<int64_t>(std::max(0.0, RoundHalfEven(pages)));
    if ((choice.Options & 64) != 0) count += std::max<int32_t>(infoPages, 0);
    return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

namespace {

// The command-busy flag of Print, cleared on every way out.
struct FcBusyFile {
    FcBusyFile() { FileBusy = -1; }
    ~FcBusyFile() { FileBusy = 0; }
};

// The printing of the output layer, called where no test has put its own.
bool FcPrintDialog(PrintChoice& c) {
    if (!PrintDialogShow()) return false;
    c.PagesAcross = DialogValues[0];
    c.PagesDown = DialogValues[1];
    c.Options = DialogValues[2];
    c.InfoCard = DialogValues[3] != 0;
    c.ChartPageList = PrintPageList;
    return true;
}

int32_t FcPrintPagesText() {
    if (const std::shared_ptr<c_Object> o = ObjectOfWindowIfAny(CurrentWindow)) o->ClassSetData(0, 0);
    return PrintPagesCount(Printer());
}

} // namespace

void FilePrintCommand() {
    // 1. A printer first.
    const bool printers = PrintLinks.PrintersFind ? PrintLinks.PrintersFind() : PrintPrintersFind();
    if (!printers) {
        TellMe(29);
        return;
    }
    // 2. and 3. The dialog.
    FcBusyFile busy;
    // The command reads the window's pattern to its end: a close of the
    // window or of the program meanwhile waits for it.
    const LongJob job;
    PrintChoice choice;
    FloatMsgShow(1, LangText(0x3A09), -1, -1);
    FloatMsgShow(0, std::string());
    if (!(PrintLinks.Dialog ? PrintLinks.Dialog(choice) : FcPrintDialog(choice))) return;
    // 4. and 5. The pages; many are asked about.
    int32_t infoPages = 0;
    if (choice.InfoCard || (choice.Options & 64) != 0) {
        infoPages = PrintLinks.PagesText ? PrintLinks.PagesText(true) : FcPrintPagesText();
    }
    const int32_t pages = PrintPageCount(choice, infoPages);
    if (pages >= kPrintAskPages && AskMe(6, 0, std::to_string(pages)) != kAnswerConfirm) return;
    // A chart in black symbols of pens without symbols is printed only when
    // the user, told so, still wants it.
    if (!choice.InfoCard && CfgDispStyl == 3)
        if (const std::shared_ptr<c_Object> o = ObjectOfWindowIfAny(CurrentWindow); o && !MissingSymbolsGoOn(*o))
            return;
    // 6. The window's underlay goes with the chart.
    QCoreApplication::processEvents();
    QImage underlay;
    if (WindowSlot* w = WindowIfUsed(CurrentWindow); w && !w->PicNames[0].empty()) {
        try {
            underlay = PictureLoadAny(w->PicNames[0]);
        } catch (const std::exception&) {
            underlay = QImage();
        }
    }
    // 7. and 8.
    int16_t result = 0;
    PrintJobFailure.clear();
    try {
        if (choice.InfoCard)
            result = PrintLinks.InfoCard ? PrintLinks.InfoCard(false) : InfoCardRender(false);
        else
            result = PrintLinks.ChartPages
                         ? PrintLinks.ChartPages(choice, underlay)
                         : ChartPagesRender(static_cast<int16_t>(choice.PagesAcross),
                                            static_cast<int16_t>(choice.PagesDown), choice.Options, underlay);
    } catch (const std::exception&) {
        result = -1;
    }
    // The notice names what is known of the failure: the file the PDF
    // printer did not write and why.
    if (result != 0) {
        if (PrintJobFailure.empty()) TellMe(-8);
        else TellMe(-100, LangText(0x38F9) + "\n" + PrintJobFailure);
    }
    StartLogoShow();
}

bool ExitRun() {
    // A PDF sheet or a print job runs: the program ends once it is over.
    if (LongJobsRunning > 0) {
        static bool exitAfterJob = false;
        if (!exitAfterJob) {
            exitAfterJob = true;
            LongJobAfter([] {
                exitAfterJob = false;
                if (UI_Main* w = MainWindowOf(); w && ShuttingDown == 0) w->close();
            });
        }
        return false;
    }
    DialogShow(0);   // the instant-help hint closes
    const int16_t count = WindowSlotCount;
    for (int16_t s = 1; s <= count; ++s) {
        if (!WindowIfUsed(s)) continue;
        PatternWindowCloseBy(s);
    }
    // A window whose save was cancelled or failed stays open: no exit then.
    if (WindowCount() != 0) return false;
    // Every file still being written (a recovery copy too) is finished first.
    if (SaveJobsPending(0)) {
        FloatMsgShow(1, LangText(0x3A04), -1, -1);
        SaveJobsWait(0);
        FloatMsgShow(0, std::string());
    }
    SaveOutcomesServe(0);
    ShuttingDown = -1;
    // The file browser goes (its thumbnails with the temporary folder).
    FileBrowserEnd();
    // The main window stores its place before the settings are written.
    if (UI_Main* w = MainWindowOf()) w->GeometryStore();
    try {
        UsageTimeGet(true);
    } catch (...) {
    }
    try {
        if (ArchiveExtracted && !FolderArchive.empty()) FolderEmpty(FolderArchive, 0);
        if (!FolderSparkles.empty()) FolderEmpty(FolderSparkles, 0);
    } catch (...) {
    }
    try {
        FontsSymbolInstall(0);
    } catch (...) {
    }
    try {
        std::error_code ec;
        if (!FolderTemp.empty())
            for (fcfs::directory_iterator it(SysFsPath(FolderTemp), ec), end; !ec && it != end; it.increment(ec)) {
                // Its files, but not the lock that marks the folder as a
                // running program's; the folders go with the whole folder
                // once the program has ended.
                if (it->path().filename() == kTempLockName) continue;
                if (it->is_regular_file(ec) || it->is_symlink(ec)) fcfs::remove(it->path(), ec);
            }
    } catch (...) {
    }
    try {
        if (!ConfigFile.empty()) ConfigWrite();
    } catch (...) {
    }
    return true;
}

void FileMenuClick(int16_t index) {
    if (index == kFileNew || index == kFileNewCopy) {
        FcNew(index == kFileNewCopy);
    } else if (index == kFileOpen) {
        FileOpenCommand();
    } else if (index == kFileSave || index == kFileSaveAs) {
        WindowSlot* w = WindowIfUsed(CurrentWindow);
        if (!w || w->ReadOnly != 0) return;
        const int16_t slot = CurrentWindow;
        const bool saved = PatternSaveAs(slot, index == kFileSaveAs, false);
        WindowFlagsSet(slot, 16, false);
        // The status line says where the pattern went.
        if (saved) MainStatusNotice(LangText(TextId(0x38FB), FilePart(1, SavePath)));
    } else if (index == kFilePrint) {
        FilePrintCommand();
    } else if (index == kFilePdf) {
        PdfSheetCommand(EmbStitchCount == 0 && EmbRunCount == 0);
    } else if (index == kFileAttach) {
        AttachDialogShow();
    } else if (index == kFileRecover) {
        OpenFolderSet(true, FolderRecover, -3);
        try {
            FileMenuClick(kFileOpen);
        } catch (...) {
            OpenFolderSet(false, std::string(), 1);
            throw;
        }
        OpenFolderSet(false, std::string(), 1);
    } else if (index == kFileExit) {
        if (ShuttingDown != 0) return;
        if (ExitRun()) {
            if (UI_Main* w = MainWindowOf()) {
                w->ExitFadeOut();
                w->cTim.stop();
                w->close();
            }
        }
    } else if (index >= kFileRecentFirst && index <= kFileRecentLast) {
        FcRecentOpen(index);
    } else if (index == kFileRecentClear) {
        if (AskMe(24, 0) != kAnswerConfirm) return;
        SoundPlay(8, 0, 0);
        for (int i = 0; i < kRecentEntries; ++i) RecentList[static_cast<size_t>(kRecentEntries + i)].clear();
        RecentChanged[1] = true;
    } else if (index == kFileShowText) {
        FcShowTextViewer();
    } else if (index >= kFileConvertFirst && index <= kFileConvertLast) {
        if (PatternConvert(index) < 0 && !PatternConvertMessage.empty()) TellMe(-100, PatternConvertMessage);
    }
}

bool PatternWindowForLive(int16_t gridKind, int16_t tool, const std::function<void(WindowSlot&)>& prepare) {
    const int16_t previous = CurrentWindow;
    const int16_t slot = WindowSlotNew(tool);
    CurrentWindow = slot;
    int16_t doc = 0;
    try {
        doc = ObjectCreate(slot, "Pattern", -1, 0, 0, 0, 0, 0, 0);
        WindowSlot& w = WindowTable[slot];
        w.ObjIndex = doc;
        ObjectTable[doc].SizeW = PatWidth;
        ObjectTable[doc].SizeH = PatHeight;
        w.FileName.clear();
        w.UpdateFlags = 128;   // a converted pattern is not saved yet
        w.CraftKind = static_cast<uint8_t>(std::clamp<int16_t>(gridKind, 0, 2));
        FcSymbolsByBehavior(w, 2);
        w.InfoOption = FileExists(AddBackslash(FolderTemp) + "MyLogo1.bmp") ? 1 : 0;
        w.WinNumber = ++WindowCounter;
        if (prepare) prepare(w);
        if (!PatternWindowShow(slot)) {
            --WindowCounter;
            FcTakeOverUndo(slot, doc, {}, previous);
            return false;
        }
    } catch (const std::exception& e) {
        FcTakeOverUndo(slot, doc, {}, previous);
        TellMe(-100, e.what());
        return false;
    }
    return true;
}

namespace {

// The outcome of a save that finished on the worker: told once nothing else
// holds the user (no modal dialog, nothing busy), else a moment later.
void FcSaveDoneServe() {
    if (BusyCounter > 0 || QApplication::activeModalWidget()) {
        QTimer::singleShot(300, qApp, [] { FcSaveDoneServe(); });
        return;
    }
    SaveOutcomesServe(0);
}

} // namespace

void FileCommandsInstall() {
    SaveJobDoneLink = [] { FcSaveDoneServe(); };
    MenuCommandLink = [](const std::string& menu, int16_t index) {
        if (menu != "m_FileOp") return false;
        static const int16_t kBuilt[] = {kFileNew,  kFileNewCopy, kFileOpen,    kFileSave,        kFileSaveAs,
                                         kFilePrint, kFilePdf,   kFileAttach, kFileRecover,    kFileExit,
                                         kFileRecentClear, kFileShowText};
        bool built = (index >= kFileRecentFirst && index <= kFileRecentLast) ||
                     (index >= kFileConvertFirst && index <= kFileConvertLast);
        for (int16_t b : kBuilt) built = built || b == index;
        if (!built) return false;
        FileMenuClick(index);
        return true;
    };
}

} // namespace tme
