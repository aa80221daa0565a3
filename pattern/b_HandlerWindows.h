#pragma once
// The window module: what the program keeps about its open pattern windows
// beside the windows themselves.
//
// Every open pattern window has one record, a WindowSlot, in the fixed
// window table: the window's form and its companion objects, the object
// table slot of the pattern object it shows, the file the pattern came from,
// the user's view choices and a 32-bit word of update requests that the
// timers consume. Beside the table sit the program-wide update requests, the
// slot of the current window, the busy counter and the tracked mouse
// position.
//
// The table has the records -1..64: slots 1..64 hold windows, slot 0 is a
// valid record that no window uses (CurrentWindow is 0 when no pattern window
// exists) and slot -1 is never used. Any index outside -1..64 is
// RuntimeError ErrSubscript in every operation, also through WindowTable[].
//
// Update request bits (the same values in UpdateFlagsAll):
//   0x1 palette changed              0x2 tool palette changed
//   0x4 available colours changed    0x8 current pen changed
//   0x10 title changed               0x20 shown in a full-view window
//   0x40 undo available              0x80 modified since last saved
//   0x100 view layout changed        0x200 whole-view picture redraw
//   0x400 save reminder due          0x800 full-view picture out of date
//   0x1000 side panels out of date   0x2000 track the mouse
//   0x4000 replay mouse move         0x8000 (global only) open a file
//   0x10000 colour properties        0x20000 run Zfv
//   0x40000 run Zpr                  0x80000 run Zin
//   0x100000 run Zup                 0x200000 run His
//   0x800000 full-view button        0x1000000 canvas copy out of date
//   0x2000000 show the tool          0x4000000 layer sequence changed
//   0x8000000 run Zps (0)            0x10000000 run Zps (1)
//   0x20000000 quilting mode changed
// Producers only set bits; each consumer clears the bits it has served.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "core/b_ProgramState.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/Color.h"
#include "platform/SafeFile.h"

class QPoint;

namespace tme {

// The tool numbers of WindowSlot::Tool (the button index of the main
// window's tool palette).
constexpr int16_t kToolSelect = 0;
constexpr int16_t kToolCross = 1;
constexpr int16_t kToolBackStitch = 6;
constexpr int16_t kToolSpecialty = 9;
constexpr int16_t kToolMotif = 10;
constexpr int16_t kToolCharm = 11;
constexpr int16_t kToolText = 12;
constexpr int16_t kToolFill = 13;
constexpr int16_t kToolPicker = 14;


class c_Object;
class c_Qeditor;
class c_Sparkle;
class c_ToolTip;

// UpdateFlagsAll, BusyCounter and BusyCounterAdd are program-wide state
// (core/b_ProgramState.h).

// Non-zero while a file operation or a picture export runs, and while a
// library list is drawn: the mouse handlers and the command dispatcher of
// the pattern windows do nothing meanwhile.
inline int16_t FileBusy = 0;
inline int16_t LibraryBusy = 0;

// ---------------------------------------------------------------------------
// The window table

constexpr int16_t kWindowSlotFirst = -1;
constexpr int16_t kWindowSlotMax = 64;

// Update request bits used by this module.
constexpr int32_t kWinFlagViewLayout = 0x100;
constexpr int32_t kWinFlagWholeView = 0x200;
constexpr int32_t kWinFlagFullViewButton = 0x800000;
constexpr int32_t kWinFlagCanvasCopy = 0x1000000;

// One open pattern window. Flags are int16_t -1/0. A zeroed record (every
// member at its default here) is what the table holds at start; the values
// of a new slot come from WindowSlotNew.
struct WindowSlot {
    int16_t WinNumber = 0;                   // running number (untitled-pattern title)
    QPointer<QWidget> Form;                  // the pattern window (UI_Editor); none when free
    std::shared_ptr<c_Qeditor> Qeditor;      // quilting path editor of a quilting design
    int16_t QuiltMode = 0;                   // -1 while the quilting editor edits the path
    std::shared_ptr<c_Sparkle> Sparkle;      // sparkle animator
    std::shared_ptr<c_ToolTip> ToolTip;      // tooltips of the window
    int16_t InUse = 0;                       // -1: the slot holds a window
    float SaveTime = 0.0f;                   // WindowClock() when taken, saved or reminded
    int16_t ObjIndex = 0;                    // object-table slot of the window's document
    std::string FileName;                    // full path of the pattern's file; "" never saved
    std::string OwnFile;                     // the file this pattern was opened from or last written to
    FileStamp OwnFileStamp;                  // OwnFile as it was when read or written here
    int16_t ReadOnly = 0;                    // -1: opened read-only from a protected folder
    int16_t Behavior = 0;                    // 1: the behaviour bit of the setting Behavior was set
    uint8_t FolderKind = 0;                  // DesignFolderKind of FileName
    uint8_t CraftKind = 0;                   // 0 cross stitch, 1 knitting, 2 latch hook
    // [0] underlay picture file; [1] the paper texture taken as underlay
    // (UnderlayTexture). Both travel in the pattern file's view record.
    std::array<std::string, 2> PicNames;
    uint8_t UnderlayMode = 0;                // 1..252 pixels per stitch; 253/254/255 fitted
    std::array<int16_t, 2> UnderlayPos{};    // cell position (column, row) of its corner
    std::array<int16_t, 2> UnderlaySize{};   // width and height in stitches
    uint8_t UnderlayFade = 0;                // 0 none, 1..9 fading 10..90 %, 10 hidden
    std::string FrameShape;                  // frame shape drawn around the pattern
    uint8_t FrameNoShadow = 0;               // 1: the frame description holds "NOSHADOW"
    std::string MountShape;                  // mount (cutout) shape, "" none
    Color MountColor{0};
    Color MountShade{0};
    uint8_t MountMargin = 0;                 // opening scaled by (1 - margin / 100)
    uint8_t MountFlags = 0;                  // 1 aspect, 2/4 mirror, 8 silhouette, 16 texture
    uint8_t MountPicture = 0;                // mount picture number
    int16_t CurPen = 0;                      // current pen
    int16_t Tool = 0;                        // current tool (button index of the tool palette)
    uint8_t PickOnce = 0;                    // > 0 while tool 11 picks once
    int16_t SecondPen = 0;
    int16_t DropPen = 0;                     // pen another pen was dropped on in the palette strip
    int16_t HighPen = 0;                     // highlighted pen, 0 none
    int16_t ShownColor = 0;                  // which Colors entry (-1..4) the view shows
    uint8_t SelExclude = 0;                  // 1 crosses, 2 back stitches, 4 knots, 8 beads, 32 pen only
    int16_t ShowBlends = 0;                  // 1: blended colours in palette and key
    int16_t ShowSymbols = 0;                 // 1: symbols over the coloured cells
    int16_t FromPicture = 0;                 // the pattern made from a picture can be reconverted
    int16_t SeqLayer = 0;                    // layer of the sequence shown, 0 all
    int16_t SeqMode = 0;                     // 0 that layer only, 1 up to it
    uint8_t Symmetry = 0;                    // low bits 0..3 mode, 16 axes shown
    float SymAxisX = 0.0f;
    float SymAxisY = 0.0f;
    std::array<int16_t, 2> ViewFirst{};      // first column and row drawn by the last redraw
    std::array<int16_t, 2> ViewCount{};      // columns and rows drawn
    std::array<int16_t, 2> ViewScroll{};     // scroll position asked for
    uint8_t FontHeight = 0;                  // stitched-font design: character height
    uint8_t FontWidth = 0;                   // character width
    uint8_t FontBelow = 0;                   // stitches below the base line
    int16_t InfoOption = 0;                  // logo picture number ("MyLogo<n>.bmp"), 0 none
    int32_t UpdateFlags = 0;                 // update requests
    int16_t FontEdit = 0;                    // opened by the stitched-font edit command
    uint8_t ZpsState = 0;                    // view button states (bits 1 and 2)
    uint8_t MarkerColor = 0;                 // colour of new markers 1..7
    uint8_t MarkerSize = 0;                  // line width of markers 1..6
    uint8_t MarkerIndex = 0;                 // marker under the ruler's context menu
    uint8_t MarkerKind = 0;                  // 1 horizontal, 2 vertical
    int32_t MarkerPos = 0;                   // position handed to the marker operation
    uint8_t MarkerActive = 0;                // 1 while a ruler marker is handled
    uint8_t CharmHide = 0;                   // bit 1: charms hidden
    std::array<int16_t, 5> QuiltState{};     // behaviour words the quilting editor writes

    // The paper texture taken as underlay: its file name without folder and
    // extension, "" for any other picture.
    std::string& UnderlayTexture() { return PicNames[1]; }
    const std::string& UnderlayTexture() const { return PicNames[1]; }
};

// The fixed table of records -1..64.
class WindowTableArray {
public:
    // The record of a slot; outside -1..64: ErrSubscript.
    WindowSlot& operator[](int32_t slot);
    const WindowSlot& operator[](int32_t slot) const;
    // Every record zeroed (companion objects released).
    void Reset();

private:
    std::array<WindowSlot, kWindowSlotMax + 2> slots_{};
};

inline WindowTableArray WindowTable;

// The highest slot handed out and still counted; loops over windows run over
// 1..WindowSlotCount (never beyond 64) and skip slots whose InUse is 0.
inline int16_t WindowSlotCount = 0;

// Slot of the active pattern window, 0 when there is none.
inline int16_t CurrentWindow = 0;

// The mouse position in client pixels over the window that MouseTrack last
// tested; X is -1 when the mouse was elsewhere.
struct TrackedPoint {
    int32_t X = 0;
    int32_t Y = 0;
};
inline TrackedPoint MousePosTracked;

// The pointer end of the back-stitch chain's preview line, in cells from the
// view's first visible cell (the editor's mouse handling sets it).
inline std::array<float, 2> ChainAnchor{};
// The shape mode of the cross-stitch tool, 0 freehand: the one value
// ShapeCellsCompute reads (ShapeKind).
inline int16_t& ShapeMode = ShapeKind;

// Zeroes the table, WindowSlotCount, CurrentWindow and MousePosTracked (the
// state of program start). The busy counter and UpdateFlagsAll are left.
void WindowTableReset();

// Seconds on a monotonic clock (from the first call), the clock of SaveTime:
// the autosave interval is WindowClock() - SaveTime, also over midnight.
float WindowClock();

// The first slot of 1..WindowSlotCount whose InUse is 0, or the next slot
// when none is free; its record gets the values of a new window (Tool =
// tool, SaveTime = WindowClock()). Form, Qeditor, Sparkle, ToolTip,
// WinNumber and the marker-handling fields keep their values. With all 64
// slots in use: ErrSubscript, nothing changed.
int16_t WindowSlotNew(int16_t tool);

// Releases Form, Qeditor, Sparkle and ToolTip, resets the record to the
// values of a free slot, then sets WindowSlotCount to the highest slot in
// use (0 when none). The window's objects are freed by its closing code
// before (ObjectFree).
void WindowSlotClear(int16_t slot);

// The record of a slot 1..64 that holds a window; null for any other slot.
WindowSlot* WindowIfUsed(int16_t slot);

// The slot's form and companion objects (none when unset).
QWidget* WindowForm(int16_t slot);
// The window of a slot as the user moves, sizes and minimises it: the frame
// around the form inside the main window, else the form itself (null when
// the slot has no form).
QWidget* WindowFrame(int16_t slot);
std::shared_ptr<c_Qeditor> WindowQeditor(int16_t slot);
std::shared_ptr<c_Sparkle> WindowSparkle(int16_t slot);
std::shared_ptr<c_ToolTip> WindowToolTip(int16_t slot);

// Slot not 0: flags OR'ed into its UpdateFlags; alsoGlobal: into
// UpdateFlagsAll as well.
void WindowFlagsSet(int16_t slot, int32_t flags, bool alsoGlobal);
// Removes flags from the slot's UpdateFlags (slot 0 changes record 0).
void WindowFlagsClear(int16_t slot, int32_t flags);
// Removes flags from UpdateFlagsAll.
void GlobalFlagsClear(int32_t flags);

// Number of used slots in 1..WindowSlotCount.
int16_t WindowCount();
// First used slot in 1..WindowSlotCount, 0 when none.
int16_t WindowFirst();

// Marks the grids of the windows chosen by mode AND 127 for redrawing:
// 1 windows whose pattern object is not an embroidery design (ClassIsTyp 0)
// with flagsA, 2 those whose object is one with flagsB, 3 every window with
// flagsA or flagsB by the same test, any other mode none. Each chosen window
// gets its object's grid laid out again (ChangeGrid), flags OR 0x1000000
// and, unless it has 0x100, 0x200. Windows without a pattern object are
// skipped.
void WindowsFlagIf(int16_t mode, int32_t flagsA, int32_t flagsB);

// Requests 0x800000 on every used window.
void WindowsFlagAll();

// Reads the cursor and the widget under it and records the position over
// window (see MouseTrackAt).
void MouseTrack(QWidget* window);
// Under is the widget at the screen point global: when it is window, the
// point in window's client coordinates goes into MousePosTracked; otherwise
// MousePosTracked.X becomes -1 and Y is kept.
void MouseTrackAt(QWidget* window, const QPoint& global, QWidget* under);

// The selection filter menu: index 0..3 or 5 toggles bit 2^index of the
// slot's SelExclude; a byte that becomes exactly 15 (all four stitch kinds
// left out) is reset to 0. Other indexes change nothing.
void SelExcludeToggle(int16_t slot, int16_t menuIndex);

} // namespace tme
