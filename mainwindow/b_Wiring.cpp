// The one wiring of the program and the tables of its links.
#include "mainwindow/b_Wiring.h"

#include <cstdio>
#include <type_traits>

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QListWidget>
#include <QRect>
#include <QStatusBar>

#include "core/UI_Input.h"
#include "dialogs/UI_InpTxt.h"
#include "core/b_Dialogs.h"
#include "core/b_MenuItems.h"
#include "core/b_ProgramState.h"
#include "core/b_WaitWindow.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Paths.h"
#include "editor/UI_Attach.h"
#include "editor/UI_Editor.h"
#include "editor/b_PlacedObjects.h"
#include "editor/UI_Info.h"
#include "editor/b_CanvasMouse.h"
#include "editor/b_EditorTools.h"
#include "editor/UI_Underlay.h"
#include "render/FreeImageWrap.h"
#include "editor/b_PatternWindow.h"
#include "editor/b_RegionCommands.h"
#include "embroidery/b_EmbExport.h"
#include "formats/b_BatchConvert.h"
#include "formats/b_Knitting.h"
#include "formats/b_StitchCraft.h"
#include "formats/b_XsPro.h"
#include "formats/b_OwnFileTest.h"
#include "mainwindow/UI_Main.h"
#include "mainwindow/b_Download.h"
#include "mainwindow/b_HandlerLinks.h"
#include "mainwindow/b_LibraryPanel.h"
#include "mainwindow/b_StitchesPanel.h"
#include "pattern/b_PatternLibrary.h"
#include "mainwindow/b_FileCommands.h"
#include "mainwindow/b_FontCommands.h"
#include "mainwindow/b_MainClock.h"
#include "mainwindow/b_MainTick.h"
#include "mainwindow/b_MenuCommands.h"
#include "mainwindow/b_MenuState.h"
#include "mainwindow/b_Pages.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_PatternConversions.h"
#include "mainwindow/b_ReaderChoice.h"
#include "mainwindow/b_SkinPictures.h"
#include "mainwindow/b_Startup.h"
#include "mainwindow/b_ToolMenus.h"
#include "mainwindow/b_ToolPalette.h"
#include "output/c_PDF.h"
#include "output/UI_Pdf.h"
#include "output/UI_Print.h"
#include "output/rw_PDF.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_SaveExport.h"
#include "pattern/b_SaveQueue.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "platform/PictureChild.h"
#include "platform/SafeFile.h"
#include "quilting/b_Quilting.h"
#include "quilting/UI_QltPanel.h"
#include "render/b_BaseLayer.h"
#include "render/b_Overlay.h"
#include "dialogs/b_CharmBuild.h"
#include "mainwindow/b_CharmCommands.h"
#include "render/b_ViewContext.h"
#include "render/b_ViewListener.h"
#include "render/b_Zoom.h"
#include "render/c_Sparkle.h"
#include "core/c_Lang.h"

namespace tme {

namespace {

// What the main window's status line shows (and the error stream).
void WiringNotice(const std::string& text) {
    std::fprintf(stderr, "ThreadmoorEdt: %s\n", text.c_str());
    MainStatusNotice(text);
}

// A row of any table: the link's name, its state and its copy.
#define TM_LINK_ROW(link, kind, note)                                                   \
    LinkRow {                                                                           \
        #link, kind, note, [] { return static_cast<bool>(link); }, [] {                 \
            return std::function<void()>([saved = link] { link = saved; });              \
        }                                                                               \
    }

// The stand-in of a missing part: the notice (unless quiet), then the answer
// "nothing done".
template <class R, class... A>
void MissingStub(std::function<R(A...)>& link, const std::string& name, bool quiet, R answer) {
    link = [name, quiet, answer](A...) -> R {
        if (!quiet) MissingPartNotice(name);
        return answer;
    };
}
// The same with the plain answer of the link's type: an empty text, false,
// 0, a null picture, or none.
template <class R, class... A>
void MissingStubPlain(std::function<R(A...)>& link, const std::string& name) {
    if constexpr (std::is_void_v<R>)
        link = [name](A...) { MissingPartNotice(name); };
    else
        MissingStub(link, name, false, R{});
}

template <class... A>
void MissingStubSilent(std::function<void(A...)>& link) {
    link = [](A...) {};
}

struct MissingRow {
    std::string Name;     // the link, or a menu command "m_ToolsOp 0"
    std::string Notice;   // what the user is told
    std::function<void()> Install;
    LinkRow Row;
    bool Unset = false;   // left unset: the code's unset answer says it
};

// A missing part whose link answers the plain "nothing done" of its type (an
// empty text, false, 0, a null picture) after the notice.
#define TM_MISSING(link, notice)                                                        \
    MissingRow {                                                                        \
        #link, notice, [] { MissingStubPlain(link, #link); },                           \
            TM_LINK_ROW(link, LinkKind::Missing, notice)                                \
    }
// A missing part whose "nothing done" is the answer given.
#define TM_MISSING_ANSWER(link, notice, answer)                                         \
    MissingRow {                                                                        \
        #link, notice, [] { MissingStub(link, #link, false, answer); },                 \
            TM_LINK_ROW(link, LinkKind::Missing, notice)                                \
    }
// A question that the timers and the hover ask many times a second: it
// answers "none" without a notice (the commands that need the part say so).
#define TM_MISSING_QUIET(link, notice, answer)                                          \
    MissingRow {                                                                        \
        #link, notice, [] { MissingStub(link, #link, true, answer); },                  \
            TM_LINK_ROW(link, LinkKind::Missing, notice)                                \
    }
// A repaint or a hover of a part that is not built: it draws nothing and
// says nothing (the commands of the part say what is missing).
#define TM_MISSING_SILENT(link, notice)                                                  \
    MissingRow {                                                                        \
        #link, notice, [] { MissingStubSilent(link); }, TM_LINK_ROW(link, LinkKind::Missing, notice) \
    }
// A missing part whose link stays unset: the code's own answer while it is
// unset already names what is missing to the user.
#define TM_MISSING_UNSET(link, notice)                                                  \
    MissingRow {                                                                        \
        #link, notice, nullptr,                                                         \
            [] {                                                                        \
                LinkRow r = TM_LINK_ROW(link, LinkKind::Missing, notice);               \
                r.UnsetAnswers = true;                                                  \
                return r;                                                               \
            }(),                                                                        \
            true                                                                        \
    }
// A menu command whose part is not built: the menu says the notice.
#define TM_MISSING_COMMAND(menu, index, notice) \
    MissingRow { std::string(menu) + " " + std::to_string(index), notice, nullptr, LinkRow{} }

// ===========================================================================
// The parts of the program that are not built yet. A later issue that builds
// one deletes its row here and installs the target in ProgramWire.
const std::vector<MissingRow>& MissingParts() {
    static const std::vector<MissingRow> rows = {
        // The pointer lines over the main window.
        TM_MISSING_SILENT(ObjectView.MainPointerLineHide, "The pointer lines of the main window are not built yet."),
    };
    return rows;
}
// ===========================================================================

// The links of the main window: they reach the window through MainWindowOf()
// and do nothing while there is none.
void MainWindowLinksInstall() {
    MenuNotAvailableLink = [] {
        if (MainWindowOf()) WiringNotice(LangText(TextId(0x2C20)));
        else TellMe(-100, LangText(TextId(0x2C20)));
    };
    EditorParts.EmbBackgroundRefresh = [] { BackgroundPictureRefresh(); };
}

// What the pattern windows need of the main window.
void EditorHostInstall() {
    EditorHost.Client = []() -> QMdiArea* {
        if (!Panels || !Panels->Area || !Panels->Form || !Panels->Form->isVisible()) return nullptr;
        return Panels->Area;
    };
    EditorHost.StripsDraw = [] {
        ToolPaletteDraw();
        ColourPaletteDraw(0);
    };
    EditorHost.ColourStrip = []() -> PictureBox* { return Panels ? Panels->cPal : nullptr; };
    EditorHost.PenMark = []() -> PictureBox* { return Panels ? Panels->CCol : nullptr; };
    EditorHost.MenuGroupState = [](int16_t code) { MenusUpdateState(code); };
    EditorHost.ButtonAreaDrawn = [](int16_t width, int16_t height, int16_t countX, int16_t countY) {
        EmptyCharmAreaDrawn(width, height, countX, countY);
    };
}

// The pattern object's calls into the editor and the view.
void ObjectLinksInstall() {
    QltInstallLinks();
    QltInstallEditorLinks();
    // The editing tools of the pattern canvas and their command families.
    EditorToolsInstall();
    RegionCommandsInstall();
    PlacedObjectToolsInstall();
    c_Object::MouseDownLink = [](c_Object& o, int16_t button, float x, float y, int16_t shift) {
        o.MouseDown(button, x, y, shift);
    };
    // Undo of a view change puts back the underlay picture of its file.
    c_Object::UndoUnderlayReload = [](c_Object& o, const std::string& file) {
        auto* box = qobject_cast<PictureBox*>(o.UnderlayBox[0].data());
        const QImage picture = PictureLoadChecked(file, kUnderlayMaxPixels);
        if (box && !picture.isNull()) box->SetPicture(picture);
    };
    CharmCommands.MenuClick = [](c_Object& o, int16_t command, const std::string& text, int32_t value) {
        o.MenuClick(command, text, static_cast<int16_t>(value), 0.0f, 0.0f);
    };
    // Recording the sparkles takes the current window's view with its frame.
    SparkleGrab.ViewCapture = [](DrawSurface& picture) {
        auto obj = ObjectOfWindowIfAny(CurrentWindow);
        const QImage shot = obj ? PatternViewSnapshot(CurrentWindow, obj->ClassGetFrameCorner(0),
                                                      obj->ClassGetFrameCorner(1))
                                : QImage();
        if (shot.isNull()) RaiseError(ErrInvalidArgument, "the pattern view cannot be captured");
        picture.SetPixelSize(shot.width(), shot.height());
        QPainter(&picture.ImageRef()).drawImage(0, 0, shot);
        picture.Refresh();
    };
}

} // namespace

void MissingPartNotice(const std::string& link) {
    const std::string text = MissingPartText(link);
    LastMissingNotice = text.empty() ? link + " is not built yet." : text;
    WiringNotice(LastMissingNotice);
}

std::string MissingPartText(const std::string& link) {
    for (const MissingRow& r : MissingParts())
        if (r.Name == link) return r.Notice;
    return std::string();
}

const std::vector<LinkRow>& ProgramLinks() {
    static const std::vector<LinkRow> rows = [] {
        std::vector<LinkRow> out = {
            // The main window.
            TM_LINK_ROW(MenuNotAvailableLink, LinkKind::Wired, ""),
            // Text and fonts.
            TM_LINK_ROW(InputTextShow, LinkKind::Wired, ""),
            TM_LINK_ROW(FontCellDialogLink, LinkKind::Wired, ""),
            // The reader of outside pictures.
            TM_LINK_ROW(PictureChildWaitLink, LinkKind::Wired, ""),
            // The File menu.
            TM_LINK_ROW(SaveJobDoneLink, LinkKind::Wired, ""),
            TM_LINK_ROW(MenuCommandLink, LinkKind::Wired, ""),
            // The pattern windows.
            TM_LINK_ROW(ZoomHost.FocusView, LinkKind::Wired, ""),
            TM_LINK_ROW(ZoomHost.FitArea, LinkKind::Wired, ""),
            TM_LINK_ROW(EditorHost.Client, LinkKind::Wired, ""),
            TM_LINK_ROW(EditorHost.StripsDraw, LinkKind::Wired, ""),
            TM_LINK_ROW(EditorHost.ColourStrip, LinkKind::Wired, ""),
            TM_LINK_ROW(EditorHost.PenMark, LinkKind::Wired, ""),
            TM_LINK_ROW(EditorHost.MenuGroupState, LinkKind::Wired, ""),
            TM_LINK_ROW(EditorHost.ButtonAreaDrawn, LinkKind::Wired, ""),
            // The pattern object.
            TM_LINK_ROW(ObjectHost.QuiltSave, LinkKind::Wired, ""),
            TM_LINK_ROW(ObjectHost.QuiltLoad, LinkKind::Wired, ""),
            TM_LINK_ROW(ObjectHost.QuiltControls, LinkKind::Wired, ""),
            TM_LINK_ROW(QuiltViewInit, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::QuiltPathReport, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::QuiltGridRescale, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::QuiltPathBounds, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::QuiltEditorChange, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::QuiltEditorCreate, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::QuiltEditorDefined, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::QuiltEditorTakePath, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::MouseDownLink, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::Editor.RubberBandPress, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::Editor.FloatingAreaPress, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::Editor.SelectionRelease, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::Editor.SelectionHover, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::Editor.BackStitchPress, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::Editor.BackStitchRelease, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::Editor.BackStitchHover, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::Editor.PointToolPress, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::Editor.PointToolRelease, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::Editor.FillPress, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::Editor.FillRelease, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::Editor.PickerHover, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::Editor.PickerRelease, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::Editor.PlacedObjectPress, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::Editor.PlacingPress, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::Editor.InsertRelease, LinkKind::Wired, ""),
            TM_LINK_ROW(c_Object::Editor.PlacingHover, LinkKind::Wired, ""),
            // The pattern object's six command families, installed by the editor.
            LinkRow{"c_Object::Editor.Commands", LinkKind::Wired, "",
                    [] {
                        for (size_t f = 1; f <= 6; ++f)
                            if (!c_Object::Editor.Commands[f]) return false;
                        return true;
                    },
                    [] {
                        return std::function<void()>(
                            [saved = c_Object::Editor.Commands] { c_Object::Editor.Commands = saved; });
                    }},
            TM_LINK_ROW(c_Object::UndoUnderlayReload, LinkKind::Wired, ""),
            TM_LINK_ROW(CharmCommands.MenuClick, LinkKind::Wired, ""),
            TM_LINK_ROW(CharmCommands.GradientDialog, LinkKind::Wired, ""),
            TM_LINK_ROW(CharmFolderShowLink, LinkKind::Seam, "the desktop's file manager"),
            TM_LINK_ROW(PrintLinks.PrintersFind, LinkKind::Seam, "the output layer's printer list"),
            TM_LINK_ROW(PrintLinks.Dialog, LinkKind::Seam, "the output layer's print dialog"),
            TM_LINK_ROW(PrintLinks.PagesText, LinkKind::Seam, "the output layer's page count"),
            TM_LINK_ROW(PrintLinks.ChartPages, LinkKind::Seam, "the output layer's chart print job"),
            TM_LINK_ROW(PrintLinks.InfoCard, LinkKind::Seam, "the output layer's information card"),
            TM_LINK_ROW(SparkleGrab.ViewCapture, LinkKind::Wired, ""),
            // Set to their functions where they are declared.

            // Seams: unset is the program's own behaviour.
            TM_LINK_ROW(CanvasMouseDownLink, LinkKind::Seam, "the editor's entries (editor/b_CanvasMouse.h)"),
            TM_LINK_ROW(CanvasMouseMoveLink, LinkKind::Seam, "the editor's entries"),
            TM_LINK_ROW(CanvasMouseUpLink, LinkKind::Seam, "the editor's entries"),
            TM_LINK_ROW(CanvasMouseCancelLink, LinkKind::Seam, "the editor's entries"),
            TM_LINK_ROW(CanvasMenuClickLink, LinkKind::Seam, "the pattern object's command dispatcher"),
            TM_LINK_ROW(MenuLinks.ObjectMenuClick, LinkKind::Seam, "the pattern object's command dispatcher"),
            TM_LINK_ROW(EditorClockLink, LinkKind::Seam, "the monotonic clock"),
            TM_LINK_ROW(SparkleRandom, LinkKind::Seam, "the shared random generator"),
            TM_LINK_ROW(ViewLayerTrace, LinkKind::Seam, "no trace of the view's layers"),
            TM_LINK_ROW(EditorDialogLink, LinkKind::Seam, "the window's own dialogs"),
            TM_LINK_ROW(EditorParts.PanelLayout, LinkKind::Seam, "the window's own panel pictures"),
            TM_LINK_ROW(EditorParts.ButtonCursorsApply, LinkKind::Seam, "the window's own cursors"),
            TM_LINK_ROW(EditorParts.EmbBackgroundRefresh, LinkKind::Wired, ""),
            TM_LINK_ROW(EditorPopupShowLink, LinkKind::Seam, "the list at the mouse pointer"),
            TM_LINK_ROW(ToolPopupShowLink, LinkKind::Seam, "the list at the mouse pointer"),
            TM_LINK_ROW(OpenDialogLink, LinkKind::Seam, "the system's open dialog"),
            TM_LINK_ROW(SaveDialogLink, LinkKind::Seam, "the system's save dialog"),
            TM_LINK_ROW(InfoLogoChooser, LinkKind::Seam, "the system's open dialog"),
            TM_LINK_ROW(AttachFileChooser, LinkKind::Seam, "the system's open dialog"),
            TM_LINK_ROW(AttachmentLauncher, LinkKind::Seam, "a detached start of the program"),
            TM_LINK_ROW(ClipboardHasPictureLink, LinkKind::Seam, "the system clipboard"),
            TM_LINK_ROW(FileSetCommitLink, LinkKind::Seam, "the members' own renames"),
            TM_LINK_ROW(MenuLinks.DocumentOpen, LinkKind::Seam, "the desktop's handler"),
            TM_LINK_ROW(PdfOpenDocument, LinkKind::Seam, "the desktop's PDF program"),
            TM_LINK_ROW(PdfSheet.PatternToPicture, LinkKind::Seam, "the pattern picture for the cover, the view renderer at the page resolution for the charts"),
            TM_LINK_ROW(PdfSheet.Progress, LinkKind::Seam, "the floating message"),
            TM_LINK_ROW(PdfOutputOpen, LinkKind::Seam, "the safe replacement of the target file"),
            TM_LINK_ROW(PrintPdfTargetLink, LinkKind::Seam, "the system's save dialog"),
            TM_LINK_ROW(ReminderAskLink, LinkKind::Seam, "the question dialog"),
            TM_LINK_ROW(MainPlacementGet, LinkKind::Seam, "the place the main window stored on Exit"),
            TM_LINK_ROW(ObjectView.CursorCellHide, LinkKind::Seam,
                        "nothing more: the object clears its cursor cell itself (tests watch here)"),
            TM_LINK_ROW(ObjectView.SymmetryAxisHide, LinkKind::Seam,
                        "nothing more: the object clears its symmetry axes itself (tests watch here)"),
            TM_LINK_ROW(ObjectView.ShapePreviewHide, LinkKind::Seam,
                        "nothing more: the object ends its shape preview itself (tests watch here)"),
            TM_LINK_ROW(OverlayHost.CharmElementsDraw, LinkKind::Seam, "the overlay's own charm pass"),
            TM_LINK_ROW(QltReportShow, LinkKind::Seam, "the message dialog"),
            TM_LINK_ROW(BatchAskOverwrite, LinkKind::Seam, "an existing target is kept, never replaced unasked"),
            TM_LINK_ROW(SoundPlayer, LinkKind::Seam, "the built-in player"),
            TM_LINK_ROW(WebPageOpener, LinkKind::Seam, "the desktop's browser"),
            TM_LINK_ROW(ImportClock, LinkKind::Seam, "the monotonic clock"),
            TM_LINK_ROW(ImportProgressShow, LinkKind::Seam, "the floating message"),
            // Set by the batch conversion's dialog while it runs.
            TM_LINK_ROW(BatchCancelRequested, LinkKind::Scoped, "the batch dialog while it converts"),
            TM_LINK_ROW(BatchLineDone, LinkKind::Scoped, "the batch dialog while it converts"),
        };
        for (const MissingRow& m : MissingParts())
            if (!m.Row.Name.empty()) out.push_back(m.Row);
        return out;
    }();
    return rows;
}

namespace {

// The save road's writers of the other formats and of the PDF sheet.
void SaveWritersInstall() {
    SaveWriterSet(SaveWriterKind::Quilting, [](const SaveWriteCall& call) {
        SaveWriteAnswer a;
        a.Name = QltSaveFile(call.Code, call.Ask, call.FloatTextId);
        a.Written = !a.Name.empty();
        a.Message = QltWriteMessage;
        return a;
    });
    SaveWriterSet(SaveWriterKind::Knitting, [](const SaveWriteCall& call) {
        SaveWriteAnswer a;
        a.Written = KnitSaveFile(call.Code);
        a.Message = KnitWriteMessage;
        return a;
    });
    SaveWriterSet(SaveWriterKind::StitchCraft, [](const SaveWriteCall&) {
        SaveWriteAnswer a;
        a.Written = StitchCraftWrite();
        a.Message = StitchCraftWriteMessage;
        return a;
    });
    SaveWriterSet(SaveWriterKind::XsPro, [](const SaveWriteCall&) {
        SaveWriteAnswer a;
        a.Written = XSProWrite();
        a.Message = XsProWriteMessage;
        return a;
    });
    // The machine list's entries 2..8 and their export codes.
    SaveWriterSet(SaveWriterKind::Machine, [](const SaveWriteCall& call) {
        static const int16_t kCodes[] = {0, 0, kEmbExportDst, kEmbExportExp, kEmbExportJef, kEmbExportKsm,
                                         kEmbExportPcs, kEmbExport10o, kEmbExportDxf};
        SaveWriteAnswer a;
        if (call.Code < 2 || call.Code > 8) {
            a.Message = LangText(TextId(0x2CA0));
            return a;
        }
        a.Written = MachineExport(kCodes[call.Code], 0);
        a.Message = EmbWriteMessage;
        return a;
    });
    SaveWriterSet(SaveWriterKind::PdfSheet, [](const SaveWriteCall& call) {
        int16_t p = call.PaperSize, s = call.Style, o = call.Options;
        SaveWriteAnswer a;
        a.Written = PdfExport(p, s, o);
        return a;
    });
}

} // namespace

void ProgramWire() {
    // The save road reaches the writers of the other formats.
    SaveWritersInstall();
    // The views hear what their pattern objects tell.
    PatternListen("view", ViewHearPattern);
    // The pattern object's calls into the tables, the editor and the view.
    ObjectLinksInstall();
    // The File menu: Open, Save, Save as, the conversions, the recent files
    // and Exit.
    FileCommandsInstall();
    // The pattern windows that the File menu opens and closes.
    PatternWindowInstall();
    EditorHostInstall();
    // The main window's links.
    MainWindowLinksInstall();
    // Text and fonts: every request for a text goes to the text input dialog.
    InputTextShow = InputTextDialogShow;
    // The window's thread waits for an outside picture with its events
    // running and a wait window that can cancel.
    PictureChildWaitLink = PictureWaitMake;
    // The parts that are not built yet tell the user so.
    for (const MissingRow& m : MissingParts())
        if (m.Install) m.Install();
    // Menu commands of missing parts say what is missing.
    MenuCommandLink = [files = MenuCommandLink](const std::string& menu, int16_t index) {
        const std::string key = menu + " " + std::to_string(index);
        for (const MissingRow& m : MissingParts())
            if (!m.Install && !m.Unset && m.Name == key) {
                MissingPartNotice(key);
                return true;
            }
        return files && files(menu, index);
    };
    // The commands that make stitched fonts.
    FontCommandsInstall();
    // The charm designers and their commands.
    CharmCommandsInstall();
}

} // namespace tme
