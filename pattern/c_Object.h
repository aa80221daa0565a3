#pragma once
// The pattern object: one complete, self-contained snapshot of a pattern.
//
// Every pattern window owns one as its document; floating selections, pasted
// areas, placed charms, text and shapes, library items, the clipboard and
// working copies are pattern objects too, each in its own slot of the object
// table. The pattern being edited lives in the live pattern (module variables
// of b_PatternDefinition and the few parts kept below); ClassSetData makes an
// object the live pattern and ClassGetData copies the live pattern back.
//
// The class has one header (this file) and one source file per family of
// operations:
//   c_Object.cpp              data model, creation and end, small getters
//   c_Object_Data.cpp         making a pattern current and taking it back
//   c_Object_Content.cpp      writing the content format
//   c_Object_ContentLoad.cpp  reading the content format (every version)
//   c_Object_Attach.cpp       attached files and embedded symbol fonts
//   c_Object_Host.cpp         bindings to the host form, links to the tables
//   c_Object_Check.cpp        content check, clean-up, reorder and merge
//   c_Object_Props.cpp        properties, view settings and predicates
// Families added later keep to the same scheme: a section in this header and
// their own c_Object_<Family>.cpp.
//
// Conventions: counts are the index of the last element; record lists hold
// their records at 1..count with a spare element 0 (an empty list is the one
// spare element). Pens and cell records run from 0 (pen 0 the fabric, record
// 0 the empty cell). Flags stored in files are int16_t -1/0.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/b_PaletteKeys.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_PixelMask.h"
#include "platform/Color.h"

namespace tme {

class c_Object;
class DrawSurface;
class ListLike;

// ===========================================================================
// Records of the pattern object

// A guide marker: kind 0 a free slot, 1 horizontal, 2 vertical; its
// distance in cells from the pattern's top (kind 1) or left edge (kind 2);
// its colour (1..7, 0 the window's default) and thickness (1..6, 0 the
// window's default); two bytes kept with it that nothing else reads.
struct Marker {
    uint8_t Kind = 0;
    float Position = 0.0f;
    uint8_t ColorIndex = 0;
    uint8_t SizeIndex = 0;
    std::array<char, 2> Reserved{};

    bool operator==(const Marker&) const = default;
};
constexpr int kMarkerCount = 64;

// One drawing element of a charm, button, text or shape definition. In files
// 24 packed bytes: Kind, X1, Y1, X2, Y2, ColorIndex, Style, Flags, Number,
// PicBits, PicBits2.
struct CharmElement {
    uint8_t Kind = 0;
    float X1 = 0.0f;
    float Y1 = 0.0f;
    float X2 = 0.0f;
    float Y2 = 0.0f;
    uint8_t ColorIndex = 0;
    uint8_t Style = 0;
    uint8_t Flags = 0;
    int16_t Number = 0;
    uint8_t PicBits = 0;
    uint8_t PicBits2 = 0;

    bool operator==(const CharmElement&) const = default;
};
constexpr int32_t kCharmElementFileBytes = 24;

// A point of a charm's outline: centred on 0, one unit being the picture
// element's width (x) or height (y), so (-0.5, -0.5) is its top-left corner.
// Files hold each point as two single-precision values (4 bytes each).
struct OutlinePoint {
    float X = 0.0f;
    float Y = 0.0f;
    bool operator==(const OutlinePoint&) const = default;
};

// The repeat settings of an object and the size and stitch counts of its
// motif; 28 bytes in files. Item numbers are those of ClassRepeat.
struct RepeatSet {
    uint8_t CopiesX = 0;        // item 1
    uint8_t MirrorMode = 0;     // item 10
    uint8_t CopiesY = 0;        // item 3
    uint8_t Reserved1 = 0;
    int16_t GapX = 0;           // item 2
    int16_t GapY = 0;           // item 4
    int16_t MotifWidth = 0;     // item 5
    int16_t MotifHeight = 0;    // item 6
    int32_t MotifBackStitches = 0;   // item 7
    int32_t MotifKnots = 0;          // item 8
    int32_t MotifBeads = 0;          // item 9
    std::array<uint8_t, 4> Reserved2{};

    bool operator==(const RepeatSet&) const = default;
};
constexpr int32_t kRepeatSetBytes = 28;

// The path block of a window's quilting editor, as the content carries it:
// the points of the path, and with points the reference size and stitch
// length.
struct QuiltPathBlock {
    int16_t Lead = 10000;                 // the block's leading integer
    std::vector<PathPoint> Points;        // 0-based
    float RefWidth = 0.0f;
    float RefHeight = 0.0f;
    float StitchLength = 0.0f;

    bool operator==(const QuiltPathBlock&) const = default;
};

// The charm definition as the live pattern holds it (the object holds the
// same fields as its own members).
struct CharmDefinition {
    std::vector<CharmElement> CharmElements{CharmElement{}};   // 1..count
    int16_t CharmElementCount = 0;
    std::array<int32_t, 16> CharmColors{};
    std::string CharmText;
    std::string CharmFile;
    uint8_t Origin = 0;
    float CharmExtentX = 0.0f;
    float CharmExtentY = 0.0f;
    std::vector<OutlinePoint> CharmOutline{OutlinePoint{}};     // 0..n
    int16_t CharmMask = 0;
    uint8_t CharmStyle = 0;
    std::string CharmName;
    std::array<float, 3> PicZoom{1.0f, 0.0f, 0.0f};
    std::array<int32_t, 4> CharmGradient{0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
    int16_t CharmFlags = 0;
};

// ===========================================================================
// Parts of the live pattern kept with the pattern object (the rest lives in
// b_PatternDefinition). Only the object's copy operations touch them; no
// reset does.

inline RepeatSet PatRepeat;            // the live repeat block
inline CharmDefinition PatCharm;       // the live charm definition
inline int16_t EmbRunFlag = 0;         // the flag travelling with EmbRuns

// The live selection: one byte per cell (1..PatWidth, 1..PatHeight) of the
// live pattern, non-zero = selected. Outside the grid (or while the grid is
// not sized) nothing is selected.
inline CellMaskGrid CellSelMask;

// ===========================================================================
// Content format: results of the reader

constexpr int32_t kContentVersion = 10047;
constexpr int32_t kContentVersionFirst = 10000;   // 10000: the grid as raw integers
inline const std::string kContentSignature = "Threadmoor editor";

// Limits the reader holds a file to (beyond the counts the bytes can hold).
constexpr int32_t kContentCellsMax = 4096 * 4096;      // cells of one grid
constexpr int32_t kContentPlacementsMax = 32767;
constexpr int64_t kContentFileMax = int64_t(1) << 31;  // bytes read from one file

inline int32_t FileVersion = 0;        // version of the last header read
inline int64_t ContentEndPos = 0;      // 1-based position after the content just read
inline bool ContentLoadFailed = false;
// What the last content read left out of the pictures it carries (a picture
// above the picture limit), as the user was told; empty when nothing.
inline std::string ContentPictureNotice;
// The glyph cell (width, height, rows below the base line) of the last view
// record read; a reader that has no window for it takes it from here.
inline std::array<uint8_t, 3> ContentGlyphCell{};
inline int32_t LogoCounter = 0;        // numbers the logo pictures read ("MyLogo<n>.bmp")
inline int32_t CharmFileCounter = 0;   // numbers the charm pictures read ("TmpCha<n>.<ext>")

// ===========================================================================
// What the object reads and writes of its window and of its object-table
// record, kept in the window and object tables (b_HandlerWindows,
// b_HandlerObjects); an object whose window or slot the tables do not hold
// belongs to no window and keeps its table record in OwnRecord.

// The view settings of a pattern window that the content stores.
struct ContentView {
    std::string CutoutShape;
    std::string UnderlayFile;                 // full path; empty: no underlay
    uint8_t UnderlayMode = 0;
    std::array<int16_t, 4> UnderlayPlace{};   // items 1..4 at 0..3
    uint8_t UnderlayLevel = 0;
    std::string OutlineFile;
    Color OutlineColor1{0x404040};
    Color OutlineColor2{0x404040};
    uint8_t OutlineSize = 10;
    uint8_t OutlineStyle = 0;
    uint8_t MatNumber = 0;
    std::string FrameShape;
    int16_t LogoNumber = 0;
    uint8_t MarkerFlag1 = 0;
    uint8_t MarkerFlag2 = 0;
    uint8_t GlyphWidth = 0;
    uint8_t GlyphHeight = 0;
    uint8_t GlyphSpacing = 0;
    int16_t CurrentTool = 0;
    int16_t CurrentPen = 0;
    uint8_t PatternFamily = 0;                // 0 cross stitch, 1 knitting, 2 latch hook

    bool operator==(const ContentView&) const = default;
};

// The window record as the object sees it.
struct ObjectWindowRecord {
    int16_t WinNumber = 0;
    int16_t DocumentObject = 0;     // object-table slot of the window's document
    std::string FilePath;
    uint8_t FolderKind = 0;         // where the file lies: 0 a folder, 1 the pattern site's, 2 the designs folder
    bool HasQuiltEditor = false;
    int16_t PathEditActive = 0;
    ContentView View;
};

// What tells the kind of a window's pattern: the values of its window record
// that ClassIsTyp reads.
struct ObjectWindowKind {
    uint8_t GlyphWidth = 0;
    uint8_t PatternFamily = 0;
    bool HasQuiltEditor = false;
};

// The object's record in the object table as the content stores it.
struct ObjectTableRecord {
    int16_t PosX = 0;
    int16_t PosY = 0;
    int16_t SizeW = 0;
    int16_t SizeH = 0;
    std::string Name;
    std::array<std::string, 3> Texts;
    uint8_t Kind = 0;      // 0 a pattern piece, 1 a charm object
    uint8_t Locked = 0;    // the record's third byte (1 locked)
    uint8_t Layer = 0;     // 0 top, 1 bottom, 2 middle

    bool operator==(const ObjectTableRecord&) const = default;
};

// The record without its name and texts: where the object lies, its kind,
// lock and layer.
struct ObjectTablePlace {
    int16_t PosX = 0;
    int16_t PosY = 0;
    int16_t SizeW = 0;
    int16_t SizeH = 0;
    uint8_t Kind = 0;
    uint8_t Locked = 0;
    uint8_t Layer = 0;
};

// One record of the object table as the content report lists it.
struct ObjectTableRow {
    int16_t InUse = 0;          // -1: the slot holds an object
    int16_t Parent = 0;         // slot of the object this one belongs to, -1 none
    int16_t Owner = 0;          // window slot, -1 none
    int16_t LinkMark = 0;       // the link mark (-1 marked)
    uint8_t Kind = 0;           // the type byte: 0 a pattern piece, 1 a charm object
    int16_t SizeW = 0;
    int16_t SizeH = 0;
    std::string Name;
};

// The crop rectangle of ClassGetData: x1, y1, x2, y2 in cells; x1 = 0: none.
using AreaRectValue = std::array<int32_t, 4>;

// The pattern window's quilting editor, which lives above the pattern.
struct ObjectHostLinks {
    // The window's quilting editor: QuiltSave fills the block and returns true
    // when the window has an editor; QuiltLoad hands a block read from a file
    // to the window (creating its editor when it has none); QuiltControls
    // pushes (true) or pops the path editor's own bindings.
    std::function<bool(int16_t window, QuiltPathBlock& out)> QuiltSave;
    std::function<void(int16_t window, const QuiltPathBlock& block)> QuiltLoad;
    std::function<void(int16_t window, bool push)> QuiltControls;
};
inline ObjectHostLinks ObjectHost;

// What the object table hands to a new object.
struct ObjectCreateInfo {
    int16_t OwnerWindow = 0;
    int16_t ObjectId = 0;
    bool Empty = true;                 // no snapshot of the live pattern
    AreaRectValue Area{0, 0, 0, 0};    // crop of the snapshot
};

// A list control that ClassContentAttach fills (mode 5).
class AttachmentListTarget {
public:
    virtual ~AttachmentListTarget() = default;
    virtual void Clear() = 0;
    virtual void AddItem(const std::string& text, int32_t itemData) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SelectIndex(int32_t index) = 0;
};

// Starts a program with one file argument without waiting (mode 6 of
// ClassContentAttach). Empty: a detached start of the program.
inline std::function<bool(const std::string& program, const std::string& file)> AttachmentLauncher;

// A reference to a control of the host form; null when nothing is bound or
// the control is gone.
using ControlRef = QPointer<QWidget>;

// ===========================================================================
// Reading and writing content bytes

// A read cursor over content bytes held in memory. Every read checks the
// bytes left first: a read past the end, a negative length or a length
// beyond the bytes left is RuntimeError ErrInputPastEnd, and nothing is
// allocated for it.
class ContentReader {
public:
    explicit ContentReader(const std::string& data, size_t pos = 0) : data_(data), pos_(pos) {}
    size_t Pos() const { return pos_; }
    void Seek(size_t pos);
    size_t Left() const { return data_.size() - pos_; }
    // Fails unless n bytes are left.
    void Need(uint64_t n) const {
        if (n > Left()) Fail();
    }
    uint8_t U8() {
        Need(1);
        return static_cast<uint8_t>(data_[pos_++]);
    }
    int16_t I16() {
        Need(2);
        const auto* b = reinterpret_cast<const unsigned char*>(data_.data() + pos_);
        pos_ += 2;
        return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
    }
    int32_t I32() {
        Need(4);
        const auto* b = reinterpret_cast<const unsigned char*>(data_.data() + pos_);
        pos_ += 4;
        return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                    (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
    }
    float F32();
    std::string Bytes(size_t n);
    std::string S2();    // 16-bit length, then the bytes
    std::string S4();    // 32-bit length, then the bytes
private:
    [[noreturn]] static void Fail();
    const std::string& data_;
    size_t pos_;
};

// An append-only little-endian byte buffer for content being written.
class ContentWriter {
public:
    std::string& Data() { return data_; }
    void U8(uint8_t v) { data_.push_back(static_cast<char>(v)); }
    void I16(int16_t v) {
        const uint16_t u = static_cast<uint16_t>(v);
        const char b[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        data_.append(b, 2);
    }
    void I32(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        const char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
        data_.append(b, 4);
    }
    void F32(float v);
    void Bytes(const std::string& b) { data_.append(b); }
    // A text over 32767 bytes is ErrOverflow.
    void S2(const std::string& text);
    // Bytes over 2^31 - 1 are ErrOverflow.
    void S4(const std::string& bytes);
private:
    std::string data_;
};

// A file carried in content: its name and all its bytes.
struct ContentFile {
    std::string Name;
    std::string Bytes;
};

// --- Pens and palette ---
// Program-wide state of the pen and palette operations of the pattern object
// (c_Object_Color.cpp, c_Object_PalOrder.cpp, c_Object_Usage.cpp).

// What a pattern uses of one pen (filled by ClassGetUsage).
struct UsageRec {
    int16_t UsedFlag = 0;          // -1 when anything counted uses the pen
    int32_t QuarterCount = 0;      // quarter stitches (a full cross counts 4)
    int32_t BackStitchNum = 0;
    int32_t KnotNum = 0;
    int32_t BeadNum = 0;
    int32_t EmbNum = 0;            // machine stitches (pen 1 also the run points)
    int16_t ObjectsUsing = 0;      // placed objects that use the pen
    float CrossLength = 0.0f;      // thread lengths in cells
    float BackLength = 0.0f;
    float KnotLength = 0.0f;
    float BeadLength = 0.0f;
    float EmbLength = 0.0f;        // millimetres (runs: run distance x 0.1)
};
// Rows 0..PenCount of the object last counted with own pen 0.
inline std::vector<UsageRec> UsageTable{UsageRec{}};

inline int16_t PenChangeDone = 0;       // -1: the last ColorAddSubEntry/ColorChange changed the pen
inline PalEnt PenTransfer;              // a pen carried from one object to another (pen -2)
inline int16_t PalStripFirst = 0;       // scroll offset of the palette strip
inline int16_t PalStripOrder = 0;       // order 0..10 the palette strip shows

// Duplicate colours: kept between the calls of one command.
inline std::vector<std::array<std::string, 2>> DupKeys{{}};   // per pen: grouping key, depth -2 key
inline std::vector<int16_t> DupTaken{0};                      // per pen: -1 once in a group
inline std::vector<int16_t> DupList{0};                       // 0: the pen asked about, 1..n its duplicates
inline int16_t DupAllSame = 0;
inline std::vector<int16_t> DupMap{0};                        // per pen: the pen it becomes

// The pen under the point of the last ClassFindPenInfo.
inline int16_t InfoPen = 0;
inline PalEnt InfoPenRecord;
inline int16_t InfoObject = 0;

// What the pen operations read and write of their owner window's record in
// the window table (a view of WindowSlot; an object of no window, or of a
// free slot, reads zeros and writes nothing).
struct PenWindowState {
    int16_t CurrentPen = 0;        // CurPen
    int16_t CurrentTool = 0;       // Tool
    int16_t DropPen = 0;           // the pen another pen was dropped on in the strip
    int16_t HighlightedPen = 0;    // HighPen; 0: none
    int16_t ShownColor = 0;        // which Colors entry (-1..4) the view shows
    int16_t DocumentObject = 0;    // ObjIndex, the object-table slot of the window's document (read only)
    int16_t ViewLeft = 0, ViewTop = 0, ViewWidth = 0, ViewHeight = 0;   // ViewFirst, ViewCount
};
// How far the toolbar of a floating area or object reaches up and left of
// the object's top-left corner (twips).
constexpr float kObjectToolbarReach = 360.0f;
// The cell (column, row) where a pasted area or object of width x height
// cells goes in the view (cells of cellW x cellH twips): the view's first
// cells, moved right and down by the cells the toolbar reaches over, and
// back into the view when it would reach past it (never before its first
// cell).
std::pair<int16_t, int16_t> PastePlace(const PenWindowState& view, int16_t width, int16_t height, float cellW,
                                       float cellH);

// The pointer feedback of the editor and the main window that the pattern
// object clears (cursor cell, symmetry axes, shape preview, the main
// window's pointer line); each is skipped while unset. The view's own
// services (repaint, floating objects, near-object marks, hot line, cut
// region test, back-stitch preview) are called directly.
struct ObjectViewLinks {
    std::function<void(c_Object& object)> CursorCellHide;      // DrawCursorCell(0, 0)
    std::function<void(c_Object& object)> SymmetryAxisHide;    // DrawSymmetryAxis(0, 0, 0)
    std::function<void(c_Object& object)> ShapePreviewHide;    // erases the shape preview (ShapeTrackEnd)
    std::function<void()> MainPointerLineHide;
};
inline ObjectViewLinks ObjectView;

// The selection-item mode of the editor's mouse handling; 51 while the
// cursor cell is shown.
inline int16_t SelItemMode = 0;
// --- end of Pens and palette ---

// ===========================================================================
// The pattern object

class c_Object {
public:
    // -----------------------------------------------------------------------
    // Creation and end (c_Object.cpp)

    // An empty object of no window.
    c_Object();
    // Created by the object table: OwnerWindow and ObjectId from info; unless
    // info.Empty, a snapshot of the live pattern (cropped to info.Area).
    explicit c_Object(const ObjectCreateInfo& info);
    // Its undo files go with it (UndoStore), ignoring every error.
    ~c_Object();
    c_Object(const c_Object&) = delete;
    c_Object& operator=(const c_Object&) = delete;

    // -----------------------------------------------------------------------
    // Identity

    int16_t OwnerWindow = 0;
    int16_t ObjectId = 0;
    int16_t SelObject = 0;
    int16_t EditObject = 0;
    // The table record of an object that no object table holds.
    ObjectTableRecord OwnRecord;

    // -----------------------------------------------------------------------
    // Pattern geometry

    int16_t Width = 0;
    int16_t Height = 0;
    int16_t FabricX = 14;
    int16_t FabricY = 14;
    float Zoom = 1.5f;
    int16_t SourceFlag = 0;

    // -----------------------------------------------------------------------
    // Palette

    std::vector<PalEnt> Pens{PalEnt{}};              // 0..PenCount
    int16_t PenCount = 0;
    std::vector<int16_t> PenPositions{0};            // 1..PenCount; {0} when empty
    // The pens by position in each order (column 0 the pens' own order, 10
    // the user's). A column the last sort left pending (SortIdsPending, bit
    // o for order o) is sorted when first read: read it through
    // ClassGetSortID, ColorPosFromPen, ColorPenFromPos or after
    // SortOrdersFill.
    mutable std::vector<std::array<int16_t, 11>> SortIds{std::array<int16_t, 11>{}};
    mutable uint16_t SortIdsPending = 0;
    std::vector<int32_t> PenUsage{0};                // per cell record
    std::vector<int16_t> PenMap{0};
    int16_t HighPen = 0;
    std::vector<PalEnt> HighlightList{PalEnt{}};

    // -----------------------------------------------------------------------
    // Cells and stitches

    CellGridArray CellGrid;
    CellRecordTable CellRecords{CellRecord{}};   // 0..n
    std::vector<BSRecord> BackStitches{BSRecord{}};
    int32_t BackStitchCount = 0;
    std::vector<PointRecord> PointRecords{PointRecord{}};
    int32_t PointCount = 0;
    std::vector<PointRecord> Beads{PointRecord{}};
    int32_t BeadCount = 0;
    std::vector<PointRecord> EmbStitches{PointRecord{}};
    int32_t EmbStitchCount = 0;
    int32_t EmbStitchMarked = 0;        // the second counter of the stitches
    std::vector<PathPoint> EmbRuns{PathPoint{}};
    int32_t EmbRunCount = 0;
    int32_t EmbRunMarked = 0;           // the second counter of the runs
    int16_t EmbRunFlag = 0;
    std::vector<BSRecord> LineRecords{BSRecord{}};
    int32_t LineRecordCount = 0;

    // -----------------------------------------------------------------------
    // Placements and repeat

    std::vector<CharmPlace> CharmPlacements{CharmPlace{}};
    int32_t CharmPlaceCount = 0;
    RepeatSet Repeat;

    // -----------------------------------------------------------------------
    // Charm definition

    std::vector<CharmElement> CharmElements{CharmElement{}};
    int16_t CharmElementCount = 0;
    std::array<int32_t, 16> CharmColors{};
    std::string CharmText;
    std::string CharmFile;
    uint8_t Origin = 0;
    float CharmExtentX = 0.0f;
    float CharmExtentY = 0.0f;
    std::vector<OutlinePoint> CharmOutline{OutlinePoint{}};
    int16_t CharmMask = 0;
    uint8_t CharmStyle = 0;
    std::string CharmName;
    std::array<float, 3> PicZoom{1.0f, 0.0f, 0.0f};
    std::array<int32_t, 4> CharmGradient{0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
    int16_t CharmFlags = 0;
    int16_t PicDpi = 0;
    std::array<float, 4> CharmBounds{};       // min x, max x, min y, max y

    // -----------------------------------------------------------------------
    // Information texts

    std::string Title;
    std::string Author;
    std::string Copyright;
    std::string Notes;
    std::string Keywords;
    std::string Website;
    std::string Company;
    std::string CoverText;
    std::string EMail;
    int16_t Cover = 0;          // cover-page option bits; 16: the notes are the cover text

    // -----------------------------------------------------------------------
    // View and editing state

    std::array<Marker, kMarkerCount> Markers{};
    std::array<double, 2> FrameCorner{};
    std::array<int32_t, 4> UsedArea{};
    int16_t ObjectTool = 0;
    int32_t LoadTime = 0;
    int32_t ViewOutline = -1;
    std::vector<int32_t> KeyPositions{0};
    int16_t HotItem = 0;
    int16_t Working = 0;
    std::array<int16_t, 2> SlowDraw{};
    std::vector<std::array<int32_t, 2>> SlowRows{std::array<int32_t, 2>{}};   // 1..n
    int32_t SlowValue = 0;
    float SymAxis = -1.0f;
    int16_t SymSel = 0;

    // -----------------------------------------------------------------------
    // Undo state read by this family (the undo family keeps its stacks)

    int16_t UndoSuspended = 0;   // -1: nothing is recorded

    // -----------------------------------------------------------------------
    // Attachments

    std::vector<std::string> Attachments{std::string()};   // 1..AttachmentCount: full paths
    int16_t AttachmentCount = 0;

    // -----------------------------------------------------------------------
    // Small getters (c_Object.cpp)

    Color ClassGetFabCol() const;
    // 1 Title, 2 Author, 3 Copyright, 4 Company, 5 Website; others: no value.
    bool ClassGetInfo(int16_t item, std::string& text) const;
    // Flags: 1 wrap in the text of the pattern kind, 2 double "&" before the
    // wrapping, 4 double "&" after it.
    std::string ClassGetTitle(uint8_t flags) const;
    void ClassSetTitle(const std::string& title);
    void ClassResetToolbar();
    // Element 0 or 1 of FrameCorner rounded half to even; other indexes are
    // ErrSubscript.
    int16_t ClassGetFrameCorner(int16_t index) const;
    // Measures the glyphs of a stitched-font pattern (its window's glyph
    // width and height, or the cell given) into FontChars and the font
    // metrics.
    void ClassGetFontInfo(int32_t cellWidth = -1, int32_t cellHeight = -1);
    // The stitched part of the cells between the corners (x2, y2 exclusive)
    // into UsedArea: first column, first row, last column, last row; the
    // last column stays 0 when nothing is stitched there.
    void AreaUsedBounds(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

    // -----------------------------------------------------------------------
    // Making a pattern current and taking it back (c_Object_Data.cpp)

    // Makes the object the live pattern: with pensOnly the pens and pen
    // positions only; mode bits 1 no cells, 2 no back stitches, 4 no knots,
    // 8 no beads, 16 no machine stitches and runs, 32 the window's current
    // pen only, 64 the selection only, 128 no placements.
    void ClassSetData(int16_t pensOnly, uint8_t mode);
    // Copies the live pattern into the object, cropped to the area set in
    // the object table (AreaRect) when there is one.
    void ClassGetData();
    // The same with an explicit crop (area[0] = 0: none).
    void ClassGetData(const AreaRectValue& area);

    // -----------------------------------------------------------------------
    // Pattern content: writing (c_Object_Content.cpp)

    // Writes the content: noHeader false a whole content that replaces the
    // file; true a block without header appended at its end. viewMode 0 the
    // window's view record and all sections; 1 and 2 no view settings and no
    // tail sections (1 also no beads); 3 as 2 with the glyph settings.
    // File errors are RuntimeError; a failed whole write leaves the old file.
    void ClassContentSave(const std::string& fileName, int16_t noHeader, int16_t viewMode);

    // -----------------------------------------------------------------------
    // Pattern content: reading (c_Object_ContentLoad.cpp)

    // Reads content into the object. applyView 1: the view record read goes
    // into the window record. offset 0: from the start with a header; else
    // the 1-based position of a block (with a header when readHeader).
    // blockLength bounds the cell grid of a block (0: no bound). headerOnly:
    // stop after the information texts and the cover. A failure sets
    // ContentLoadFailed and changes nothing (object, window, table record,
    // files); success sets FileVersion (with a header) and ContentEndPos.
    void ClassContentLoad(const std::string& fileName, int16_t applyView, int64_t offset,
                          int16_t readHeader, int64_t blockLength, int16_t headerOnly);
    // The same on content already in memory (a whole pattern file's bytes);
    // offset counts from 1 in content; fileName names it in messages.
    void ClassContentLoadData(const std::string& content, int16_t applyView, int64_t offset,
                              int16_t readHeader, int64_t blockLength, int16_t headerOnly,
                              const std::string& fileName = {});

    // -----------------------------------------------------------------------
    // Attachments (c_Object_Attach.cpp)

    // mode 0 read from file fn at its position, 1 write into fn at its
    // position, 2 add path, 3 remove index, 4 nothing, 5 fill list, 6 open
    // index with the program associated with its type. Errors are ignored
    // (mode 0 leaves the attachments as they were when the records are
    // damaged).
    void ClassContentAttach(int16_t mode, int16_t fn, const std::string& path, int16_t index,
                            AttachmentListTarget* list);
    // The object's attachment folder: FolderTemp/Attachments/<ObjectId>.
    std::string AttachmentFolder() const;
    // The attachment records at the reader (Integer n, then n times S2 name
    // and S4 bytes), checked; fails (RuntimeError) on damaged records.
    static std::vector<ContentFile> AttachmentsParse(ContentReader& reader);
    // Empties the attachment folder and writes the files into it (names made
    // plain base names); the attachments become their paths. False when a
    // file could not be written.
    bool AttachmentsExtract(const std::vector<ContentFile>& files);
    // Mode 1 without its error handling: file errors reach the caller.
    void AttachmentsWrite(int16_t fn);

    // -----------------------------------------------------------------------
    // Binding to the host form (c_Object_Host.cpp)

    void ClassGetStructure();
    void ClassDefShapes(QWidget* shp0, QWidget* shp1, QWidget* shp2, QWidget* shp2a, QWidget* shp2b,
                        QWidget* ruler0, QWidget* ruler1, QWidget* shp3, QWidget* shp4, QWidget* shp5,
                        QWidget* axis0, QWidget* axis1, QWidget* axis2, QWidget* axis3, QWidget* mat,
                        QWidget* seqFrm, QWidget* seqSrs, QWidget* objBar);
    // Binds the canvas group (what DrawGrid does with bit 0 of its flags).
    void BindCanvas(QWidget* view, QWidget* objectBox, QWidget* scrollH, QWidget* scrollV,
                    QWidget* display, QWidget* underlay);
    // Saves the bindings of level 0 into the next level / restores the
    // current level; a level outside 0..2 is ErrSubscript and changes nothing.
    void ClassPushControls();
    void ClassPopControls();

    std::array<ControlRef, 3> ViewPicture;
    std::array<ControlRef, 3> ObjectBox;
    std::array<ControlRef, 3> DisplayPicture;
    std::array<ControlRef, 3> UnderlayBox;
    std::array<ControlRef, 3> ScrollH;
    std::array<ControlRef, 3> ScrollV;
    std::array<ControlRef, 3> Ruler1;
    std::array<ControlRef, 3> Ruler2;
    std::array<ControlRef, 6> PointerLines;
    std::array<ControlRef, 18> HandleShapes;
    std::array<ControlRef, 6> AxisLines1;
    std::array<ControlRef, 6> AxisLines2;
    std::array<ControlRef, 3> MatPicture;
    std::array<float, 3> ZoomX{};
    std::array<float, 3> ZoomY{};
    std::array<ControlRef, 3> SequencePicture;
    std::array<ControlRef, 3> SlowIndicator;
    std::array<ControlRef, 3> ObjectToolbar;
    int16_t ControlsPushed = 0;

    // The object's records in the window and object tables.
    bool WindowRecordRead(ObjectWindowRecord& out) const;
    void WindowViewWrite(const ContentView& view) const;
    ObjectTableRecord TableRecordRead() const;
    // TableRecordRead without the copies of the name and texts.
    ObjectTablePlace TablePlaceRead() const;
    void TableRecordWrite(const ObjectTableRecord& record);
    // The table record of any slot: the object's own slot through
    // TableRecordRead / TableRecordWrite, another slot in the object table.
    // SlotRecordRead answers false for a slot the table does not hold;
    // SlotRecordWrite writes nothing there.
    bool SlotRecordRead(int16_t slot, ObjectTableRecord& out) const;
    void SlotRecordWrite(int16_t slot, const ObjectTableRecord& record);
    static c_Object* ObjectAtSlot(int16_t slot);
    // The object of placement 1..CharmPlaceCount; null for another number,
    // a free slot or the object itself (an object never visits itself).
    c_Object* PlacedObjectAt(int32_t placement) const;

    // -----------------------------------------------------------------------
    // Content check, clean-up, reorder and merge (c_Object_Check.cpp)

    void ClassContentCheck();
    // full -1: merges equal cell records and drops unused ones; any other
    // value refreshes the pens' display and contrast colours only.
    void ClassContentCleanup(int16_t full);
    void ClassContentReorder();
    // save true: keeps the whole object in FolderTemp/"SaveAs.tmp" and stamps
    // every placed object into the pattern; false: reads the kept content
    // back (a failed read leaves the merged content and sets
    // ContentLoadFailed). Both end by making the object current.
    void ClassContentMerge(bool save);
    // Clears the pointer feedback of the object's view when the pointer is
    // elsewhere; with one of the placing tools (9..12) the object being
    // placed goes back to (0, 0) and is shown again. Nothing without a bound
    // view.
    void ClassRequestHidePrev();

    // -----------------------------------------------------------------------
    // Charm definitions (c_Object_Check.cpp holds the bounds for the content
    // check)

    // Widens CharmBounds by element index (1..CharmElementCount, else
    // ErrSubscript).
    void CharmElementBounds(int16_t index);

    // -----------------------------------------------------------------------
    // Properties and view settings (c_Object_Props.cpp)

    void ClassLoadTime(int32_t milliseconds);
    uint8_t ClassOrigin() const;
    void ClassOrigin(uint8_t value);
    int32_t ClassRepeat(int16_t item) const;
    // A value that does not fit the item is ErrOverflow; other items ignored.
    void ClassRepeat(int16_t item, int32_t value);
    int16_t ClassHigh() const;
    void ClassHigh(int16_t value);
    int16_t ClassCover() const;
    void ClassCover(int16_t value);
    float ClassPicZoom(int16_t item) const;          // item 0..2, else ErrSubscript
    void ClassPicZoom(int16_t item, float value);
    int16_t ClassPicDpi() const;
    int32_t ClassKeyPos(int16_t item) const;         // outside KeyPositions: ErrSubscript
    int16_t ClassGetSortID(int16_t pen, int16_t key) const;
    int16_t ClassSize(int16_t item) const;
    float ClassAspectRatio() const;
    int32_t ClassWorkspace(int16_t item) const;
    // item 0 cell colour, 1 shade, 2 symbol colour (Color values in
    // colour); 3 symbol code (number); 4 symbol font (text). False: no value.
    struct PenDisplayValue {
        bool HasValue = false;
        int32_t Number = 0;
        std::string Text;
    };
    PenDisplayValue ClassPenColor(int16_t pen, int16_t item) const;
    int32_t ClassGetRepeat(int16_t item) const;
    // True when the object has one pen whose thread kind equals that of the
    // live pattern's pen at the window's current pen.
    int16_t ClassSingleCol() const;
    // ClassSingleCol of the floating selection (ClassIsSel 1) or the
    // floating object (2); False otherwise.
    int16_t ClassSingleColSel() const;
    // The tool that applies: the object's own tool with nothing floating,
    // the floating selection's or object's tool, 0 while a hot item is set.
    int16_t ToolbarMode() const;
    // What floats over the pattern: -1 a hot item is set; 2 a floating
    // object of the pattern kind, 3 a charm, 0 another kind; 1 a floating
    // selection; 0 nothing.
    int16_t ClassIsSel() const;

    // -----------------------------------------------------------------------
    // Predicates (c_Object_Props.cpp)

    int16_t ClassIsTyp(int16_t code) const;
    int16_t ClassHasATT(int16_t mode) const;
    int16_t ClassHasCS(int16_t includePlaced) const;
    int16_t ClassHasBS(int16_t includePlaced) const;
    int16_t ClassHasBD(int16_t includePlaced) const;
    int16_t ClassIsBis(int16_t code) const;
    int16_t ClassIsSrc(int16_t clear);
    int16_t ClassIsSpeSavable() const;
    int16_t ClassIsSpe1stPen() const;
    int16_t ClassIsMotSavable() const;
    int16_t ClassIsObjMakable() const;
    int16_t ClassIsChaEditable(int16_t item, int16_t elementType, int16_t startIndex) const;
    int16_t ClassIsCopyable() const;
    // True when a placed charm (object-table kind 1) has a picture element
    // with a value in the top two bits of its PicBits; asks every placement.
    int16_t ClassHasFlaggedCharm() const;
    // A style byte of the charm's text element (code 1) or picture element
    // (codes 2..9); 0 for other codes or a missing element.
    uint8_t ClassGetCharmFlags(int16_t code) const;
    int16_t ClassIsWorking() const;
    int16_t ClassIsSlow() const;
    // rows: 1..n with at least columns 0, 1 and 4 (row 0 unused).
    void ClassSlowRedraw(int16_t mode, int16_t step, const std::vector<std::array<int32_t, 5>>& rows,
                         int32_t value);
    void ClassSetSymSel(int16_t value);

    // The stitch kinds that use a pen in this object itself: 1 cells,
    // 2 back stitches, 4 French knots, 8 beads, 16 machine stitches.
    uint8_t PenStitchKinds(int16_t pen) const;
    // The same for pens 0..PenCount in one pass.
    std::vector<uint8_t> PenStitchKindsAll() const;

    // =======================================================================
    // --- Undo ---
    // Typed undo stacks with their spill files, the whole-content snapshots,
    // recording and playback (c_Object_Undo.cpp), and the entries of every
    // operation code (c_Object_UndoEntries.cpp).

    // The files of one object's undo history. Every store takes a tag that
    // is unique for the life of the program (process id and a running
    // number), so no two objects ever share or delete each other's files,
    // whatever their ids. The store removes its files when it ends.
    class UndoStore {
    public:
        UndoStore();
        ~UndoStore();
        UndoStore(const UndoStore&) = delete;
        UndoStore& operator=(const UndoStore&) = delete;
        // Deletes every file of this store in the folders it has used;
        // errors are ignored.
        void RemoveFiles();
        std::string Tag;                        // "p<pid>n<number>"
        std::vector<std::string> Folders;       // temporary folders named so far
        // The stacks: positions 1..n hold the in-memory chunk, 0 no value.
        std::vector<int16_t> Ints{0};           // type 2
        std::vector<int32_t> Longs{0};          // type 3
        std::vector<float> Singles{0.0f};       // type 4
        std::vector<int16_t> Ints2{0};          // type 5 (work stack)
        std::vector<std::string> Strings{std::string()};   // type 8
        std::vector<uint8_t> Bytes{0};          // type 17
    };
    UndoStore UndoData;

    // Rows for the type codes 2..17 at [type - 2]: [0] values per chunk,
    // [1] values in the in-memory chunk, [2] chunks spilled to files.
    // Starts with the chunk sizes of UndoInitChunks, so that every object
    // has them before anything is pushed.
    static std::array<std::array<int16_t, 3>, 16> UndoChunkTable();
    std::array<std::array<int16_t, 3>, 16> UndoCounters = UndoChunkTable();
    int16_t UndoWorkMode = 0;      // non-zero: 16-bit values go to the work stack (type 5)
    int32_t UndoEntryCount = 0;    // entries recorded and not yet undone
    int16_t UndoLastCode = 0;      // code of the entry on top
    int16_t UndoFileCount = 0;     // snapshot files in use

    // Sets the chunk sizes (8192, 4096, 4096, 8192, 1024, 16384 values for
    // the types 2, 3, 4, 5, 8, 17). Called at creation, before any push.
    void UndoInitChunks();
    // Push and pop by kind. A failed spill write or reload is a RuntimeError
    // and leaves the stack as it was. Popping an empty stack is
    // ErrInvalidArgument; a text of 32768 bytes or more is ErrOverflow; in
    // work mode only 16-bit values are allowed (else ErrInvalidArgument).
    void UndoPush(int16_t value);
    void UndoPush(int32_t value);
    void UndoPush(float value);
    void UndoPush(const std::string& value);
    void UndoPush(uint8_t value);
    void UndoPop(int16_t& target);
    void UndoPop(int32_t& target);
    void UndoPop(float& target);
    void UndoPop(std::string& target);
    void UndoPop(uint8_t& target);
    // Many bytes at once, exactly as one push or pop of each in turn (the
    // popped bytes come back in the order they were pushed).
    void UndoPushBytes(const std::string& bytes);
    std::string UndoPopBytes(size_t count);
    // The full path of the file of a chunk index and a type code (0 the
    // snapshots, 100 + i those of placement i):
    // FolderTemp/Undo-<tag>-<type>-<index, 4 hex digits>.tmp.
    std::string UndoTempName(int32_t index, int16_t type);
    // Discards the whole undo history (files, stacks, counts) and clears
    // flag 64 of the window; the chunk sizes and UndoLastCode stay.
    void ClassUndoReset();

    // Records the entry of code with the values its code names (the others
    // are ignored), immediately before the change.
    void UndoSave(int16_t code, int16_t a1 = 0, int16_t a2 = 0, int16_t a3 = 0, int16_t a4 = 0,
                  int16_t a5 = 0, int16_t a6 = 0, int16_t a7 = 0, int16_t a8 = 0, uint8_t b = 0,
                  int32_t l = 0, const std::string& s = std::string());
    // Takes back the most recent step.
    void UndoLoad(int16_t index = 0);

    // The editor's reload of the underlay picture that playback calls (the
    // repaint and the floating object are the view's own calls); skipped
    // while empty.
    static inline std::function<void(c_Object&, const std::string& file)> UndoUnderlayReload;

    // The chain position of a point in half cells: cell column and row and
    // the position code within the cell (entry 201's chain step).
    static std::array<int16_t, 3> UndoChainCell(int16_t x1, int16_t y1);

    // What the last UndoLoad did (read by tests and the window).
    int32_t UndoRedrawCount = 0;

    // Undo steps of changed cells (c_Object_UndoCells.cpp). A step holds
    // the length of the cell-record table before it (entry 101), every cell
    // as it was before each change (entry 100) and the group entry 1002 over
    // them: one undo gives back the cells and the table, so that the saved
    // file reads byte for byte as before, and a step costs what it changed,
    // whatever the size of the pattern. UndoCellsOpen starts a step; with join it continues the
    // step this object closed last, when nothing was recorded or undone
    // since (the presses of one drag stay one step). UndoCellSave records
    // cell (x, y) as it is now, before its change; UndoCellsClose puts the
    // group on top; UndoCellsForget lets the next open start a new step.
    // Nothing is recorded while UndoSuspended is set.
    void UndoCellsOpen(bool join);
    void UndoCellSave(int32_t x, int32_t y);
    void UndoCellsClose();
    void UndoCellsForget();
    bool UndoCellsRecording() const { return UndoCellsState == 1; }
    // Many changed cells as one entry of the open step (entry 102): undone
    // it gives the cells back last to first, as that many entries 100 would.
    // Runs of one column hold cells (X, Y) to (X, Y + Count - 1) that each
    // held Records[Record]. A block whose bytes fit one chunk of the byte
    // stack goes onto it; a larger one goes to a file of its own, numbered
    // as the snapshot files.
    struct UndoCellRun {
        int16_t X = 0, Y = 0, Count = 0;
        uint16_t Record = 0;
    };
    struct UndoCellBlock {
        std::vector<CellRecord> Records;
        std::vector<UndoCellRun> Runs;
        // Runs along the rows instead, cells (X, Y) to (X + Count - 1, Y),
        // no cell twice: recorded as if going down the columns from the left.
        bool AlongRows = false;
        // Appends cell (x, y) holding record number index, which is record.
        void Add(int16_t x, int16_t y, int16_t index, const CellRecord& record);
        int64_t Cells() const;

    private:
        std::vector<int32_t> SlotOf_;   // record number -> position in Records + 1
    };
    void UndoCellsSaveBlock(const UndoCellBlock& block);

    // Redo: every undo keeps what it took back, last on top, and UndoRedo
    // gives the top step back as a new undo step: the cells a step of
    // changed cells took back, the window's pen and tool a pen choice took
    // back, the zoom and view position a view step took back. A step of any
    // other kind cannot be given back: it stays on top as a stop, where
    // UndoRedo gives nothing. Any other entry recorded empties the list (the
    // view's entries excepted).
    bool UndoRedoAvailable() const { return UndoRedoTop() > 0; }
    // 1 a step to give back, -1 a step that cannot be given back, 0 none.
    int16_t UndoRedoTop() const;
    // Of a step on top that cannot be given back: the code of the entry
    // that makes it so (a placed object 2001, a back stitch 201 ...); 0
    // otherwise.
    int16_t UndoRedoStopCode() const;
    bool UndoRedo();
    // Count cells taken back one after the other going up a column, from
    // (X, Y) to (X, Y - Count + 1), that each held the same.
    struct RedoCell {
        int16_t X = 0, Y = 0;
        int16_t Index = 0;      // the record index the cell held
        CellRecord Record;      // and that record
        int16_t Count = 1;
    };
    enum class RedoKind : uint8_t { Cells, PenAndTool, View, Stop };
    struct RedoStep {
        RedoKind Kind = RedoKind::Cells;
        std::vector<RedoCell> Cells;   // in the order they were taken back
        // Adds cell (x, y) holding index (record) as taken back after the others.
        void AddCell(int16_t x, int16_t y, int16_t index, const CellRecord& record);
        // Adds cells (x, y), (x, y - 1) ... (x, y - n + 1), each holding index
        // (record), as n calls of AddCell would; added counts the cells
        // added, also when it fails part way.
        void AddCellsUp(int16_t x, int16_t y, int32_t n, int16_t index, const CellRecord& record, int32_t& added);
        int16_t Pen = 0, Tool = 0;     // the pen choice taken back
        float ViewZoom = 0.0f;         // the view taken back: zoom and centre
        int16_t ViewCentreX = 0, ViewCentreY = 0;
        int16_t StopCode = 0;          // a stop: the first entry no redo gives back
    };
    std::vector<RedoStep> RedoSteps;

private:
    // c_Object_ContentLoad.cpp: the reading itself, from data[first] on,
    // which stands at the 1-based position offset (or 1) of its file.
    void ContentLoadFrom(const std::string& data, size_t first, const std::string& fileName, int16_t applyView,
                         int64_t offset,
                         int16_t readHeader, int64_t blockLength, int16_t headerOnly);
    // c_Object_Undo.cpp
    void UndoSpill(int16_t type);
    void UndoReload(int16_t type);
    std::array<int16_t, 3>& UndoRow(int16_t type) { return UndoCounters[static_cast<size_t>(type - 2)]; }
    // c_Object_UndoEntries.cpp: pushes the values of code / restores them.
    void UndoPushValues(int16_t code, int16_t a1, int16_t a2, int16_t a3, int16_t a4, int16_t a5,
                        int16_t a6, int16_t a7, int16_t a8, uint8_t b, int32_t l, const std::string& s);
    struct UndoPlayState;
    // false: a code without values of its own (the common end only).
    bool UndoRestore(int16_t code, UndoPlayState& st);
    // The entries of placed objects and charms (codes 7, 22 to 24, 901 to
    // 909; c_Object_UndoPlaced.cpp) and of floating and placed objects
    // (1011 to 1013, 2000 to 2013, 3000;
    // c_Object_UndoFloating.cpp). The push functions return false for a code
    // that is not theirs; the restore functions as UndoRestore.
    bool UndoPushPlaced(int16_t code, int16_t a1, int16_t a2, int16_t a3, int16_t a4, int16_t a5, int16_t a6,
                        int16_t a7, int16_t a8, uint8_t b, int32_t l, const std::string& s);
    bool UndoRestorePlaced(int16_t code, UndoPlayState& st);
    bool UndoPushFloating(int16_t code, int16_t a1, int16_t a2, int16_t a3, int16_t a4, int16_t a5, int16_t a6,
                          int16_t a7, int16_t a8, uint8_t b, int32_t l, const std::string& s);
    bool UndoRestoreFloating(int16_t code, UndoPlayState& st);
    void UndoSnapshotSave(int16_t code);
    void UndoSnapshotLoad(int16_t code, UndoPlayState& st);
    // Saves the content of o (this object or one it holds) as this object's
    // next snapshot file and answers its number (UndoFileCount moves on;
    // beyond 32767: ErrOverflow, nothing written). Read: loads snapshot
    // number back into o with ClassContentLoad's mode; a file that cannot be
    // read is ErrFileNotFound.
    int16_t UndoSnapshotFileWrite(c_Object& o, int16_t viewMode);
    void UndoSnapshotFileRead(c_Object& o, int16_t number, int16_t mode, int16_t type = 0);
    // Drops the pens beyond count (an entry that added pens is undone).
    void UndoPensCut(int16_t count);
    // The open changed-cells step: 0 none, 1 recording, 2 closed with its
    // group on top; the entry count before it, its entries below the group
    // and the stack counters when it was closed.
    int16_t UndoCellsState = 0;
    int32_t UndoCellsStart = 0;
    int32_t UndoCellsEntries = 0;
    std::array<std::array<int16_t, 3>, 16> UndoCellsCounters{};
    // Set while UndoLoad takes back a changed-cells step: the cells as they
    // were before each entry gave them back (for the redo).
    RedoStep* RedoCollect = nullptr;
    bool RedoRunning = false;
    // Gives back a pen choice or a view taken back (UndoRedo).
    void RedoSettingLay(const RedoStep& step);
    // Entry 102 taken back: the block's bytes, its cells given back last to
    // first.
    void UndoCellBlockLay(const std::string& bytes);
public:
    // Whether a block of runs along the rows that lies inside the grid is
    // given back a strip of columns at a time, its cells read and written
    // along the rows (on by default; off walks the grid up the columns, as
    // a check of the faster road: the same cells, records and redo).
    static inline bool UndoBlockByStrips = true;
    // --- end of Undo ---

    // --- Pens and palette ---
    // Adding, changing and removing pens (c_Object_Color.cpp). A pen of -1
    // is the owner window's current pen. Flags are -1/0.
    void ColorAdd(uint8_t kind, const std::string& makerCode, const std::string& makerName,
                  const std::string& number, const std::string& name, Color colour, uint8_t toolBits,
                  int16_t undo);
    void ColorAddSubEntry(uint8_t kind, const std::string& makerCode, const std::string& makerName,
                          const std::string& number, const std::string& name, Color colour, int16_t pen,
                          int16_t position, int16_t undo, uint8_t strands);
    void ColorChangeTwo(int16_t mode, int16_t first, int16_t second, int16_t redraw, int16_t undo);
    void ColorChange(const std::string& makerCode, const std::string& makerName, const std::string& number,
                     const std::string& name, Color colour, int16_t pen, int16_t redraw, int16_t undo);
    void ColorChangeSymbol(const std::string& font, int16_t code, int16_t pen, int16_t redraw, int16_t undo);
    void ColorChangeWish(uint8_t bits, int16_t pen, int16_t redraw, int16_t undo);
    void ColorChangeBSStyle(uint8_t style, int16_t pen, int16_t redraw, int16_t undo);
    void ColorChangeLHCut(uint8_t cut, int16_t pen, int16_t redraw, int16_t undo);
    void ColorRemove(int16_t all, int16_t undo, int16_t redraw);
    void ColorRemoveUnusedChild();
    void ColorRemoveSubEntry(int16_t position, int16_t pen, int16_t undo);
    void ColorChangeSubEntry(int16_t position, uint8_t strands, int16_t pen, int16_t undo);
    // Gives the threads of blend (the fields the blend edits write) to the
    // first pen of each placed object whose full key is key, and from there
    // on to the objects placed in those; display colours follow.
    void ColorBlendPassOn(const std::string& key, const PalEnt& blend);
    // Duplicate colours.
    int16_t ColorFindDup(int16_t pen, int16_t strict, int16_t rebuild);
    void ColorMapDup(int16_t interactive);
    void ColorMapDupChild(int16_t from, int16_t to);
    // Normalise, highlight, locate, reduce, best fabric colour.
    void ColorNormalize();
    void ColorHighlight(int16_t pen, int16_t redraw, int32_t colour, int16_t style);
    int16_t ColorLocate(const std::string& key, int16_t depth, int16_t firstPen) const;
    // wanted below 1, or a pattern without the picture-conversion form, is
    // refused (false) with nothing changed.
    bool ColorReduce(int16_t wanted);
    Color ColorBestBack();
    // While a highlight is shown: lift true puts the true thread colours back
    // into Pens (for saving and snapshots), false shows the faded ones again.
    void ColorHighlightLift(bool lift);
    bool ColorHighlightShown() const { return HighlightShownPen != 0; }
    // Palette order and strip positions (c_Object_PalOrder.cpp).
    void ColorSort();
    int16_t ColorPosFromPen(int16_t pen) const;
    int16_t ColorPenFromPos(int16_t position) const;
    // Fills the pending columns of SortIds: order (1 to 7), or all for -1,
    // with what the last sort would have put there.
    void SortOrdersFill(int16_t order = -1) const;
    // Pen information and pen merge.
    std::string ClassFindPenInfo(float x, float y, int16_t offset);
    void PensMerge(int16_t redraw);
    // Thread usage (c_Object_Usage.cpp).
    void ClassGetUsage(int16_t ownPen, int16_t patternPen);
    uint8_t ClassGetPalUsed(int16_t pen, int16_t deep);
    // What the placed objects use of the pen matching this object's pen
    // (ClassGetPalUsed bits of each, ORed).
    uint8_t PlacedPalUsed(int16_t pen);
    // Recounts and writes the tab-separated content report of the object
    // (file, object table, placements, cell records, pens) into text.
    void ClassRptUsage(std::string& text);
    // The owner window's pen state in the window table.
    PenWindowState PenWindowGet() const;
    void PenWindowPut(const PenWindowState& state) const;
    // The highlight file: FolderTemp/"Palette-<ObjectId, 3 hex digits>.tmp".
    std::string HighlightFile() const;
    int16_t HighlightShownPen = 0;                      // pen this object shows highlighted
    std::vector<std::array<Color, 6>> HighlightFaded;   // faded colours kept while lifted
private:
    // The yes (flag set) or no text of the content report.
    static void UsageUnitText(int16_t flag, std::string& text);
    // Rewrites pen references after a removal (map indexed by old pen; pens
    // whose UsageTable flag is 0 lose their stitches).
    void ColorRenumber(const std::vector<int16_t>& map);
public:
    // --- end of Pens and palette ---

    // --- Areas, selections and floating objects ---
    // Taking an area into an object (c_Object_Area.cpp), area copy and paste,
    // floating objects, leaving the selection and chain modes
    // (c_Object_Floating.cpp).

    // The floating selection: [0] -1 while one is active (0 none), [1..4] a
    // column and row of one corner and of the opposite corner, in cells.
    std::array<int16_t, 5> SelRect{};
    // The pending points of the current tool ([0] = 0: none). The
    // back-stitch chain keeps its current point in [0..2]: cell column, cell
    // row and the position code 0..8 within the cell.
    std::array<int16_t, 6> ToolPoints{};
    // Where a move of the floating selection / of the floating object was
    // grabbed ([0] = 0: no move pending).
    std::array<float, 2> SelGrab{};
    std::array<float, 2> EditGrab{};
    // Placement index of the object near the pointer (the one handled in
    // place), and of the last tooltip search asked to remember it.
    int16_t NearObject = 0;
    int16_t TipPlacement = 0;
    // One byte per pixel of the object's drawn picture (0 the object covers
    // the pixel); built by the object drawing.
    PixelMaskGrid PixelMask;
    // The back stitch whose end-point handles are shown (pen 0: none), and
    // the handles' hit rectangles in twips from the view's top-left corner:
    // [0..3] and [4..7] x1, y1, x2, y2 of each, [8..11] their centres.
    BSRecord SelLine;
    std::array<float, 12> HotRects{};
    // The back-stitch chain: on (-1), the value handed to its preview
    // drawing, and -1 while no preview line is on the screen.
    int16_t ChainMode = 0;
    int32_t ChainIndex = 0;
    float ChainPreview = -1.0f;
    // Line width (pixels) of back stitches in the view; the redraw sets it.
    int16_t BackStitchWidth = 1;
    // The shape tool's tracked point ([0] = 0: none).
    std::array<float, 2> ShapeTrack{};
    // Erases the shape tool's preview (through the view; skipped without
    // one) and forgets the tracked point.
    void ShapeTrackEnd();

    // Takes the live pattern (a piece made current by the caller) into this
    // object with its top-left cell at AreaRect x, y (AreaRect: x, y, width,
    // height): its pens join the palette, then every cell, back stitch, knot
    // and bead that lands inside the object (and outside its cut regions) is
    // written with an undo entry each, under one group entry. The live
    // pattern's pens are renumbered to this object's. redraw: repaint.
    void ClassGetArea(int16_t redraw);
    // A new object (of no window, at 1, 1) holding the cells x1..x2, y1..y2
    // (inclusive, inside the object; else ErrSubscript before anything
    // changes). Returns its object-table slot. No undo entry, no redraw.
    int16_t AreaCopyToObject(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& name);
    // Pastes the object of slot with its top-left cell at (x, y); the undo
    // entries are those of ClassGetArea. The source stays in the table.
    void AreaPasteFromObject(int16_t x, int16_t y, int16_t slot);
    // Lifts the whole pattern (or its content box, behaviour option 64) into
    // a floating selection and clears it from the pattern.
    void AreaSelectAll();
    // Pastes the clipboard object: mode 0 as a floating selection, any other
    // mode as a placed object picked up by the pointer.
    void AreaPasteClip(int16_t mode);

    // Copies the floating object into a new placement one cell right and
    // down (where the view has room) and picks the copy up.
    void ObjectClone();
    // True when the object's drawn picture covers the pixel (x, y).
    bool ObjectCatch(int16_t x, int16_t y) const;
    // 1: MaskWork becomes a copy of PixelMask; 2: MaskWork gets 255 where
    // PixelMask covers a pixel (shifted by the offsets); 0: MaskWork becomes
    // the visible mask of the object placed at slot in this object.
    void ObjectMaskOp(int16_t operation, int16_t slot, int16_t xOffset, int16_t yOffset);
    // The services of the mouse handlers: the placement under the pointer
    // (cell x, y; fx, fy the pointer in cells) with the view's tooltip set
    // to its description, 0 for none; the near-object mark; the end-point
    // handles of a back stitch (0 hide, -1 place the held one again, else
    // that back stitch); which handle rectangle holds a point given as
    // fractions of the view (1, 2, or 0).
    int32_t ObjectTipText(int16_t x, int16_t y, float fx, float fy, int16_t remember);
    void ObjectNearSet(int16_t index);
    void SelectionLinesPlace(int32_t index);
    int16_t HotRectHit(float fx, float fy) const;

    // Ends the floating object or drops the floating selection into the
    // pattern, and puts pointer, tooltip, chain, handles, shape preview and
    // sparkles back at rest. mode 1 also ends the shape tool.
    void LeaveAnySelected(int16_t mode);
    // Erases the chain's preview line; finish also ends the chain.
    void LeaveChainMode(int16_t finish);
    // Moves the chain's current point back to a point in half cells (the
    // undo of a chained back stitch).
    void ChainPointBack(int16_t x1, int16_t y1);

    // The editor's pointer press (button, x and y as fractions of the view,
    // shift keys), through which a pasted or cloned placement is picked up.
    static inline std::function<void(c_Object&, int16_t button, float x, float y, int16_t shift)> MouseDownLink;

private:
    // Closes the entries of a paste or clone (its 3000 recorded from
    // countBefore to countAfterEntry, the end of the floating state up to
    // countAfterLeave, then its own) under one group header, so that one
    // undo takes the command back; not when the end of the floating state
    // brought a group of its own (a dropped selection).
    void UndoPasteGroup(int32_t countBefore, int32_t countAfterEntry, int32_t countAfterLeave);
    // Left and top of the floating object's box (ObjectBox, level 0) in
    // twips; 0, 0 and nothing moved while no box is bound.
    std::array<float, 2> ObjectBoxPos() const;
    void ObjectBoxMove(float left, float top);
public:

    // --- end of Areas, selections and floating objects ---


    // --- Fills, islands and outlines ---
    // Petite stitches and clearing, flood fill, island detection, automatic
    // outline, drawing-shape cells, tool and size checks (c_Object_Fill.cpp
    // and its neighbours: c_Object_Island.cpp, c_Object_Outline.cpp,
    // c_Object_Tools.cpp).

    // The work grid of the flood fill, the island detection and the outline:
    // one mark per quarter cell, by half-cell column 0..HalfGridColumns - 1
    // and row 0..HalfGridRows - 1 (2 x Width + 2 by 2 x Height + 2 while a
    // call runs; one element otherwise). Half-cell column 2x is the left half
    // of cell column x, 2x + 1 its right half; rows likewise. Marks: 0 not
    // visited, -1 visited (off for a pattern fill), -2 visited and on.
    std::vector<int8_t> HalfGrid{0};
    int32_t HalfGridColumns = 0;
    int32_t HalfGridRows = 0;
    // The border pieces of the outline, 1..FillSegmentCount: x1, y1, x2, y2
    // in cell units (cell column c spans c to c + 1); x1 = -1 is deleted.
    std::vector<std::array<float, 4>> FillSegments{std::array<float, 4>{}};
    int32_t FillSegmentCount = 0;
    // The placed object ClassLoadObjectCells looked at last, and whether the
    // user declined to enlarge the pattern for it (-1).
    std::string ObjectCellsKey;
    int16_t GrowDeclined = 0;

    // The island last detected, whichever object detected it: first column,
    // last column, first row, last row (cells). Kept after it is dropped.
    static inline std::array<int16_t, 4> AreaExtent{};

    // How long the quarter probe shows its warning (milliseconds).
    static inline int32_t AreaWarnMilliseconds = 2000;

    // Petite stitches: mode 0 full crosses, 1 partial cells, 2 every stitched
    // cell become petite; 3 every cell loses its petite marks; other modes
    // change nothing. No undo entry, no redraw.
    void AreaEdit(int16_t mode);
    // Clears the kinds the window's selection filter lets through in the
    // rectangle x1, y1, x2, y2 (cells, inclusive), or on the island's marks;
    // record: undo entries; extra: entries the caller adds to the group.
    // With record set it records one whole-content entry (20) before it
    // changes anything and closes the step with a group entry (1002) when the
    // cleared items and the caller's entries are more than one, so that one
    // undo gives back the content exactly, whatever the order of what it
    // removed.
    void AreaClear(const std::array<int32_t, 4>& rect, int16_t record, int16_t redraw, int16_t extra,
                   int16_t island);
    // The pen of one quarter at half-cell coordinates (0 no stitch; 32767
    // a quarter the running exploration has marked). Needs the work grid
    // sized; a quarter outside it or outside the cells is ErrSubscript.
    // warn: an empty quarter shows text 3A81 for a while when a pen
    // information pen is set.
    int16_t AreaGetQuarterPen(int16_t hx, int16_t hy, int16_t warn);
    // Fills every empty cell with full crosses of the window's current pen
    // (undo entry 20), makes the object current and redraws. False (nothing
    // changed or recorded) for a current pen that is not a pen of the object.
    bool AreaFillEmpty();
    // The flood fill from the quarter at half-cell (x, y): every quarter
    // connected to it through quarters of its pen (through empty quarters
    // along rows and columns only when it is empty) gets penOn, or penOn and
    // penOff by the two-colour pattern of style 1..48 (1..16 cells, 17..32
    // quarters, 33..48 petite stitches). Records undo entry 20 first; no
    // redraw. False, with nothing recorded or changed, for a start outside
    // the pattern, a pen that is not a pen of the object, a style outside
    // 0..48, or a user pattern (style 1, 17, 33) that is not 1..31 cells
    // each way; false after the
    // entry when the new cells could not be laid (the cell record table is
    // full; the cells are then unchanged).
    bool AreaFill(int16_t x, int16_t y, int16_t penOn, int16_t penOff, int16_t style);
    // The number of cells the last AreaFill changed.
    int32_t AreaFillChanged = 0;
    // Whether a plain fill whose region is of whole cells (every cell it
    // reaches wholly of the start's pen or not at all) is found cell by cell
    // (on by default; off finds every region along the half-cell rows, as a
    // check of the faster search).
    static inline bool FillByWholeCells = true;
    // Whether the quarter at half-cell (x, y) is on for a pattern style,
    // (x0, y0) being the start of the fill.
    static bool AreaFillPatternOn(int16_t style, int32_t x, int32_t y, int32_t x0, int32_t y0);
    // Finds the island of stitched quarters connected (eight ways) to the
    // top-left quarter of cell (x, y): one pen, or all pens with bit 1 of
    // IslandMode. Marks it in CellSelMask, SelMask, SelPen and AreaExtent and
    // shows its frame and size. A cell outside the pattern drops the island.
    void AreaIsland(int16_t x, int16_t y);
    // Shows (show set) or hides the island's frame and size tooltip and sets
    // the view's pointer; overEmpty: the pointer is over an empty quarter.
    void AreaShowSizeTip(int16_t show, int16_t overEmpty);
    // Lays back stitches of the window's current pen around the region of
    // the quarter at half-cell (x, y): mode 1 the quarters of its pen, 2 all
    // stitched quarters connected to it. Records undo entry 20 first; no
    // redraw. False (nothing recorded) for an empty start quarter, a start
    // outside the pattern or another mode.
    bool AreaFillBS(int16_t x, int16_t y, int16_t mode);
    // Appends one segment to FillSegments.
    void AreaFillBSAddSegment(float x1, float y1, float x2, float y2);

    // The tool (0..14) that may be used with the window's current pen in this
    // kind of pattern: tool itself or the one put in its place. flags 1: tool
    // 0 is replaced too; 2: a tool of 1 or more ends the floating state first.
    int16_t CheckFunction(int16_t tool, uint8_t flags);
    // Refits a charm's cells to new fabric counts; true when it was refitted.
    // Counts below 1, or a size beyond the grid limits, are refused (false,
    // nothing changed).
    int16_t CheckSizeVSCounts(int16_t containerWidth, int16_t containerHeight, int16_t newFabricX,
                              int16_t newFabricY, int16_t force);
    // Offers to enlarge the pattern to the size of the object in table slot
    // (once per object and size); sets GrowDeclined. The enlargement records
    // undo entry 20 first.
    void ClassLoadObjectCells(int16_t slot);

private:
    // The exploration the fill, the island detection and the outline share:
    // from half-cell (x, y), every quarter connected to it (eight ways, or
    // four without Diagonal) whose pen is Pen (with AnyPen: any pen 1..32000)
    // is marked with Mark, or with what MarkOf gives when it is set.
    // Once the marks span more than 399 half cells either way, AskWide is
    // asked (when set); false ends the exploration. TimeLimit > 0 ends it
    // after that many seconds. The way back is kept on the work stack, which
    // is left empty. A failure ends the exploration; the marks made stay.
    struct AreaWalkRule {
        bool Diagonal = true;
        bool AnyPen = false;
        int16_t Pen = 0;
        int8_t Mark = -1;
        std::function<int8_t(int32_t x, int32_t y)> MarkOf;
        std::function<bool()> AskWide;
        double TimeLimit = 0.0;
        // Whether to look for the whole region along the rows first (off
        // when the caller has already looked).
        bool Spans = true;
    };
    // The bounding box of the marks (empty: minima 32767, maxima 0).
    struct AreaWalkBox {
        int32_t MinX = 32767, MinY = 32767, MaxX = 0, MaxY = 0;
        bool Any() const { return MinX <= MaxX && MinY <= MaxY; }
    };
    AreaWalkBox AreaWalk(int32_t x, int32_t y, const AreaWalkRule& rule);
    // Sizes the work grid for the object's cells (all marks 0); false when
    // the cells do not match Width and Height or the grid cannot be had.
    bool AreaWorkGridMake();
    // Whether the work grid can be made for the object's cells.
    bool AreaWorkGridFits() const;
    void AreaWorkGridFree();
    // Empties the work stack (stack 5) and its spill files.
    void AreaWorkStackEmpty();
    // The pen of a quarter without the mark test; the cell must exist.
    int16_t AreaQuarterPenRaw(int32_t hx, int32_t hy) const;
public:

    // --- end of Fills, islands and outlines ---


    // --- Content changes and transforms ---
    // Normalise, change and resize, resampling, repeats, flips and turns,
    // used area and cut-outs (c_Object_Transform.cpp and its neighbours).

    // A repeat, a resize or a resample beyond kGridCellsMax cells each way
    // (b_PatternDefinition.h) is refused with a message.

    // Mirrors the cells with their quarters and petite marks, back stitches,
    // knots and beads left to right (true) or top to bottom; its own
    // inverse. A repeat mirrors its motif and is laid out again. No undo
    // entry, no redraw. Fails (RuntimeError) with nothing changed when a
    // coordinate leaves its 16-bit range or the cell-record table is full.
    void AreaFlip(bool leftRight);
    // Turns the content a quarter turn; Width and Height (and those of the
    // object's table record) are exchanged; a repeat turns its motif and
    // swaps its axes. No undo entry, no redraw. Failures as AreaFlip.
    void AreaRotate(bool clockwise);
    // Lays the motif out copiesX times across and copiesY times down, gaps
    // between the copies, every second copy mirrored by mirrorMode (4 x mode
    // down + mode across); all copies 0 takes a repeat back to its motif.
    // An object that is no repeat first takes its whole content as the
    // motif. No undo entry, no redraw. Returns false, after a message and
    // with nothing changed, when the layout would be larger than
    // kGridCellsMax each way or its stitch counts would not fit. Copies
    // outside 0..255, a mode outside 0..15, a gap below 1 - the motif size
    // and a motif larger than the content are ErrInvalidArgument, nothing
    // changed.
    bool ObjectRepeat(int16_t copiesX, int16_t copiesY, int16_t gapX, int16_t gapY, int16_t mirrorMode);
    // The repeat settings rep with, when they make no repeat, the object's
    // whole content as their motif.
    RepeatSet RepeatWithOwnMotif(RepeatSet rep) const;
    // The message of a size refused by the grid limits.
    static void GridLimitMessage(int64_t width, int64_t height);

    // Tidies the pens: one Kreinik maker, display colours, palette order;
    // the placed objects too. withUndo records each pen (4001) as one step.
    void ClassContentNormalize(bool redraw, bool withUndo);
    // A numbered change of the whole content: 1 to 4 petite-stitch
    // conversions; 5 and 6 quarter turns, 7 and 8 mirrors of the machine
    // stitches (else the quilting path); 9 the doubled quilting row on or
    // off; 10 the quilting grid size (asks for it); 12 the path editor; 14
    // the grid fitted to the path; 16 and 17 charms locked or unlocked; 100
    // to 104 more fabric around the path. Other codes change nothing here.
    // The placed objects follow. withUndo records the whole content (21)
    // first. Fails (RuntimeError) before anything is recorded or changed
    // when a quilting service it needs is not linked or a turned machine
    // stitch would leave 16 bits.
    void ClassContentChange(int16_t code, bool redraw, bool withUndo);
    // Resamples cells, back stitches, knots and beads to a new size. A size
    // outside 1..kGridCellsMax is refused (false) with a message and
    // nothing changed. No undo entry, no redraw.
    bool ClassContentResize(int16_t newWidth, int16_t newHeight);
    // Marks each stitched cell (x, y) of the object with 255 at mask
    // (xOffset + x - 1, yOffset + y - 1); cells outside the mask are left
    // out, nothing is cleared.
    void ClassGetContent(int16_t xOffset, int16_t yOffset, CellMaskGrid& mask) const;

    // Measures the rectangle of cells that carries work (stitched cells,
    // placed objects, back stitches, knots, beads, filled line shapes) into
    // UsedArea: left, top, right, bottom. True when the right column lies
    // left of the last column or the top row below the first (an empty
    // pattern: true).
    bool ClassGetUsedArea();
    // Crops or pads the pattern to UsedArea plus margin cells each way and
    // moves everything with it (cells, stitches, line records, placements,
    // markers, a placed underlay); line records that leave the new size are
    // removed, with withUndo each with its undo entry (502, grouped by 4010).
    // A size below 1 or equal to the present one changes nothing; one
    // beyond kGridCellsMax is refused with a message. Fails (RuntimeError)
    // with nothing changed when a coordinate would leave 16 bits.
    void ClassSetUsedArea(int16_t margin, bool withUndo);
    // Replaces the line records by kind-1 rectangles covering every free
    // inner cell (no stitch of the pattern or of a placed object, not in the
    // one-cell border); undo entries for both and a redraw when rectangles
    // were made.
    void ClassContentCutout();

    // The quilting services the content changes call (the quilting module
    // links them in; each fails the change, before anything changes, while
    // it is not linked). The arguments are the object's own fields.
    // Asks for the doubled state newValue of the row (0 single, 1 doubled);
    // it may refuse and leave doubled as it was.
    static inline std::function<void(CellGridArray& grid, int16_t& width, int16_t& height,
                                     std::vector<PathPoint>& runs, int32_t& runCount, int32_t& runCount2,
                                     int16_t& doubled, int16_t newValue)>
        QuiltPathReport;
    // Scales the path to a new grid size and takes that size.
    static inline std::function<void(CellGridArray& grid, int16_t& width, int16_t& height,
                                     std::vector<PathPoint>& runs, int32_t& runCount, int16_t newWidth,
                                     int16_t newHeight)>
        QuiltGridRescale;
    // Fits (mode 0) or extends (modes 1 to 5) the grid around the path;
    // returns the shift it gave every point (hundredths of a cell).
    static inline std::function<std::array<int32_t, 2>(CellGridArray& grid, int16_t& width, int16_t& height,
                                                       std::vector<PathPoint>& runs, int32_t& runCount,
                                                       int16_t mode)>
        QuiltPathBounds;
    // The path editor of a window: a change of its own path (1 and 2
    // turns, 3 and 4 mirrors, 5 scale to width x height, 6 shift by dx, dy
    // cells and take width x height), a new editor, whether it holds a path,
    // and taking the live pattern's path.
    static inline std::function<void(int16_t window, int16_t code, int16_t width, int16_t height, float dx,
                                     float dy)>
        QuiltEditorChange;
    static inline std::function<void(int16_t window)> QuiltEditorCreate;
    static inline std::function<bool(int16_t window)> QuiltEditorDefined;
    static inline std::function<void(int16_t window)> QuiltEditorTakePath;

private:
    // c_Object_Transform.cpp: the plain mirror and turn of the content.
    void FlipContent(bool leftRight);
    void RotateContent(bool clockwise);
    // c_Object_ContentChange.cpp: the links a change code needs; the
    // machine stitches turned or mirrored by codes 5 to 8.
    void ClassContentChangeLinksCheck(int16_t code) const;
    std::vector<PointRecord> ContentChangeStitches(int16_t code) const;
public:

    // --- end of Content changes and transforms ---


    // --- Charms and placed objects ---
    // Charm definition strings, placed charms, charm outline and gradient
    // commands (c_Object_Charm.cpp and its neighbours).

    // (NearObject, the placement a command works on, is with the floating
    // objects above.)
    // The grouped placement list of the printed key, columns 1..n (column 0
    // a spare): [0] the object-table index of the first placement of a kind
    // of charm, [1] how many placements share that kind. Valid from the
    // last ClassGetCharmValues -4 until the placements change.
    std::vector<std::array<int16_t, 2>> CharmList{std::array<int16_t, 2>{}};
    // The two view colours that the cell drawing stores on the object before
    // it draws: [0] the canvas background (codes -1 to -3 of CharmColors),
    // [1] the second view colour (code -4).
    std::array<Color, 2> CharmViewColors{};
    // The result of the last charm definition parse (construction with a
    // PendingCharmText): kCharmParseOk, or why the definition was refused;
    // a refused definition leaves an empty 1 x 1 charm. Detail names the
    // line (from 1) and the fault in plain words.
    int16_t CharmParseStatus = 0;
    std::string CharmParseDetail;

    static constexpr int16_t kCharmParseOk = 0;
    static constexpr int16_t kCharmParseMissingField = 1;   // a record lacks a field its keyword reads
    static constexpr int16_t kCharmParseBadNumber = 2;      // a number beyond its range or not finite
    static constexpr int16_t kCharmParseBadValue = 3;       // a value its field cannot hold (index, kind)
    static constexpr int16_t kCharmParseTooMany = 4;        // more elements than a charm can hold
    static constexpr int16_t kCharmParseTooLarge = 5;       // the size beyond the grid limits
    static constexpr int16_t kCharmParseBadName = 6;        // a picture name that is no plain file name
    static constexpr int16_t kCharmParseNoFolder = 7;       // CharmFolderKind outside 1..3 for a picture
    static constexpr int16_t kCharmParseLineTooLong = 8;    // a line beyond 32767 characters or fields

    // Widens bounds (min x, max x, min y, max y) by an element: kinds 1-4,
    // 9-11 and 13 are a centre with half sizes, kinds 5, 8 and 50-60 two
    // points; other kinds leave the bounds as they are.
    static void CharmBoundsWiden(const CharmElement& e, std::array<float, 4>& bounds);

    // The colour of entry index (0..15, else ErrSubscript) of CharmColors
    // for drawing: -1 the first view colour, -2 its black-or-white contrast,
    // -3 its complement, -4 the second view colour, -9999 - n (n 1..10000)
    // the colour and -19999 - n the shade of pen n of the document of the
    // object's window; any other code is the colour itself.
    void ElementColor(int16_t index, Color& colour) const;

    // Code 1 CharmText, code 2 CharmName, other codes "".
    void ClassGetCharmText(int16_t code, std::string& text) const;

    // A value of ClassGetCharmValues: a number (flags -1/0, bytes, Integers,
    // Longs, colours) or a text; HasValue false for an unknown code or when
    // the edited charm it asks is missing.
    struct CharmValue {
        bool HasValue = false;
        bool IsText = false;
        int32_t Number = 0;
        std::string Text;
    };
    // Codes -6..17: the placements, the grouped list for the key (-4
    // rebuilds CharmList, -5 and -6 read its column index), the floating
    // and edited objects, and the settings of this object or of the edited
    // charm (the object of EditObject). An index outside the placements,
    // CharmList or 0..3 for the gradient is ErrSubscript.
    CharmValue ClassGetCharmValues(int16_t code, int16_t index, bool onlyTexted);

    // Changes a setting of this charm (codes 0..22); no undo entry of its
    // own: the callers record it. Edits of the text element (codes 0, 2, 4)
    // or the picture element (5, 6, 8, 13, 18 to 21) change no element of a
    // charm that has none. Code 1 asks the user for the text; code 7 reads
    // the outline points from the point-list file named by the text
    // (PointsFileRead; a file that cannot be read is a RuntimeError and
    // changes nothing).
    void ClassEditCharm(int16_t code, const std::string& text, uint8_t value, int16_t number, float a, float b,
                        int32_t colour);


private:
    // Parses PendingCharmText into this object (construction step), then
    // empties it; sets CharmParseStatus.
    void ClassParseCharm();
    // The CharmList column (1..n) whose object-table record has the same
    // name and texts 2 to 4 as the record of placement p; 0 when none.
    void ClassFindObjectEntry(int32_t placement, int16_t& column) const;
    // Drops cached picture k (0..2) of this object's table slot.
    void CharmPictureDrop(int k) const;
    // The charm (object-table slot) an undo entry names; ErrSubscript when
    // the slot holds no object.
    static c_Object& UndoCharmAt(int16_t slot);
    void UndoCharmOutlineWrite(int16_t index);
    void UndoCharmOutlineRead(int16_t index);
public:
    // --- end of Charms and placed objects ---


    // --- Stitch operations and information ---
    // Back-stitch and stitch-kind operations, batch back-stitch operations,
    // information texts, embroidery statistics (c_Object_Stitches.cpp and
    // its neighbours).

    int32_t DrawTime = 0;   // milliseconds the last redraw took

    // Back-stitch and stitch-kind operations (c_Object_Stitches.cpp).

    // Turns every cell record into a full stitch of the pen that covers most
    // of its quarters (ties: the pen met first, top left to bottom right),
    // drops the petite marks, merges the records that became equal and makes
    // the object current. No undo entry (the caller records one).
    void ClassRemFrcStc();
    // Back-stitch clean-up: pass 0 removes hidden stitches, 1 joins, 2
    // divides. With all set, passes 0 up to pass run in order under one undo
    // entry, with progress texts, and the object is made current and redrawn;
    // with all clear only that pass runs, silently. Placed objects follow.
    // count: the net change of the number of back stitches (placed objects
    // included). A pass outside 0..2 does nothing (count 0).
    void ClassBatchBS(int16_t pass, int16_t all, int32_t& count);
    // Hands PenTransfer to this object: mode 1 appends it unless a pen with
    // its maker and number is there (or the palette is full), mode 2 replaces
    // pen 1. True when a pen changed. No undo entry, no redraw.
    bool ClassXFerPalEnt(int16_t mode);
    // Changes the drawing order of the back stitches (see BackStitchesSort;
    // the key pen is the window's current pen) under one undo entry, makes
    // the object current and redraws. False, with nothing recorded or
    // changed, for a mode outside -1..4 or (modes 3, 4) a stitch outside
    // 1..BackStitchCount.
    bool ClassChangeOrderBS(int16_t mode, int32_t stitch);
    // The drawing order of records 1..count: -1 the key pen's stitches first,
    // 0 last; 1 and 2 by the palette orders 3 and 4 of sortIds (rows 1..
    // penCount, each a palette position), stitches of pens no row names at
    // the end; 3 the given stitch last, 4 first. Every other stitch keeps its
    // order. False, with the list unchanged, for another mode, a count
    // beyond the list or (modes 3, 4) a stitch outside 1..count.
    static bool BackStitchesSort(std::vector<BSRecord>& records, int32_t count, int16_t penCount,
                                 const std::vector<std::array<int16_t, 11>>& sortIds, int16_t mode, int16_t keyPen,
                                 int32_t stitch);
    // Turns every full cross into a bead at the middle of its cell, drawn
    // with a new bead pen of maker 1 MHB, 2 PON, 3 DEL, 4 SJ1, 5 ROS nearest
    // to the cross's pen (one new pen per pen), and empties every cell.
    // Placed objects follow; a placed object hands its new pens to its
    // window's document. False, with nothing changed, for an object without
    // pens; a maker outside 1..5 or without a bead list to match against,
    // or pens or beads beyond the limits (also those of a placed object), is
    // refused with RuntimeError before anything is recorded or changed.
    bool ClassChangeCStoBD(int16_t maker, int16_t redraw, int16_t undo);

    // Information texts (c_Object_Info.cpp). Lines are separated by CR LF.

    // The view and file statistics of the object's window.
    std::string ClassMiscInfo() const;
    // Mode 1: maker name, number and name of the thread (1..4) of the pen;
    // other modes, or a pen or thread out of range: "".
    std::string ClassPalInfo(int16_t mode, int16_t pen, int16_t thread) const;
    // Item 1 maker code, 2 number, 3 name, 4 maker name of a pen's thread;
    // "?" for a pen outside 1..PenCount or a thread outside 1..4, "" for a
    // thread position without a thread or another item.
    std::string ClassPenInfo(int16_t pen, int16_t item, int16_t thread) const;
    // Size and fabric (and the stitch counts of an embroidery design).
    std::string ClassPropInfo() const;
    // Title, author and the other information texts that are set; with
    // tripleAmpersands every "&" written "&&&".
    std::string ClassInfoInfo(int16_t tripleAmpersands) const;
    // One information item 1..10 (1..6 texts, 7 cover text, 8 notes, 9 size,
    // 10 fabric); "" for others.
    std::string ClassPtnInfo(int16_t item) const;

    // Embroidery statistics (c_Object_EmbStats.cpp). Both only read the
    // object.

    // Machine-stitch lengths (pen 0 all pens) or, without machine stitches,
    // run lengths: bins 0..last of the chart drawn, and the totals (0 the
    // measured length in bins, 1 jumps, 2 the average bin, 3 segments).
    static inline std::vector<int32_t> EmbHistogram{0};
    static inline std::array<int32_t, 4> EmbHistoStats{};
    // Fills EmbHistogram and EmbHistoStats and draws the chart on surface.
    // Totals beyond 32 bits are ErrOverflow, with nothing filled or drawn.
    void ClassGetEmbHisto(DrawSurface& surface, int16_t pen) const;
    // The colour-sequence table, rows 0..PenCount: per pen stitches, jumps,
    // running totals of both and the first point of the pen; row 0 the
    // totals. lastPen: the highest pen with a stitch.
    void ClassSeqPopulate(std::vector<std::array<int32_t, 5>>& table, int16_t& lastPen) const;

    // --- end of Stitch operations and information ---


    // --- View drawing ---
    // What the drawing of the object's view keeps in the object. The drawing
    // itself is free functions on the object in render/: the redraw
    // (b_Redraw.h), the base layer and layout (b_BaseLayer.h,
    // b_ViewLayout.h), floating objects (b_FloatingObjects.h,
    // b_ObjectToolbar.h, b_ObjectDrawing.h), the overlay (b_Overlay.h and its
    // neighbours), grid, rulers, markers and line records (b_GridPicture.h,
    // b_Rulers.h, b_Markers.h, b_LineRecords.h), frames, outline, key and
    // cut-out windows (b_FrameShape.h, b_ViewOutline.h, b_Key.h,
    // b_Cutouts.h) and the grid commands (b_GridCommands.h).
    //
    // Fields kept elsewhere in this class and used by the drawing: the cell
    // size is ZoomX[0], ZoomY[0]; DrawTime the last redraw's milliseconds;
    // BackStitchWidth the back-stitch line width in pixels; CharmViewColors
    // the two base colours of the over-items; FrameCorner the frame shape's
    // border; KeyPositions the key's row tops; ObjectTool the toolbar mode;
    // Working the redraw's busy flag; NearObject the placement under the
    // pointer.

    // Colours chosen by the base layer: the view's background, the background
    // of placed objects, black or white against the fabric, the grid lines'
    // colour and the fill of cut regions.
    Color ViewBackColor{0};
    Color ObjectBackColor{0};
    Color FabricContrast{0};
    Color GridColor{0};
    Color CutFillColour{0};
    // Who draws the grid after the stitches: 0 nobody (the base layer drew
    // the grid picture, or there is none), 1 the cross-stitch grid as lines,
    // 2 the embroidery grid.
    int16_t GridMode = 0;
    // The underlay's last mapping: source x, y, width, height in picture
    // twips, then destination x, y, width, height in view twips.
    std::array<float, 8> UnderlayMap{};
    // Per axis: screen length per real length at the snapped cell size
    // (fabric count x cell size / 1440); the rulers measure with it.
    std::array<float, 2> RulerScale{};
    // The placement shown brightened under the pointer (0 none) and the line
    // record marked by the hover (0 none).
    int16_t NearObjectShown = 0;
    int32_t HotLine = 0;
    // The curved back stitches of the last screen drawing (0 a spare), in
    // half cells of the pattern, for the hit test of back stitches.
    std::vector<ArcRecord> Arcs{ArcRecord{}};
    // The outline shape's polygons in view pixels: polygon 0 always, polygon
    // k >= 1 only while it holds more than one point.
    std::array<std::vector<ShapePoint>, 8> OutlinePolys{
        std::vector<ShapePoint>(1), std::vector<ShapePoint>(1), std::vector<ShapePoint>(1),
        std::vector<ShapePoint>(1), std::vector<ShapePoint>(1), std::vector<ShapePoint>(1),
        std::vector<ShapePoint>(1), std::vector<ShapePoint>(1)};
    // The colour the window's mat picture was tinted with (with the global
    // MatNumberLoaded); 0xFFFFFFFF: none yet.
    Color MatColorLoaded{0xFFFFFFFF};
    // Width of the key picture (twips) of the last key drawn.
    float KeyWidth = 0.0f;

    // --- end of View drawing ---

    // --- Tool and palette strips ---
    // The main window's strips drawn by the object (render/b_PaletteStrips.h)
    // and the preparation of the canvas's context menus
    // (editor/c_Object_Popup.cpp).

    // Palette slots shown in the palette strip and palette positions
    // scrolled off its start (the strip's drawing writes both).
    int16_t PaletteShown = 0;
    int16_t PaletteScroll = 0;

    // Brings the items of context menu kind up to date for this object
    // before the caller shows it: 0 the path edit menu, 1 the selection, 2 the
    // floating object, 3 the charm, 4 the library charm waiting to be placed,
    // 5 the region; withClose shows the separator and "Close this menu"
    // (items 98 and 99) of menus 0 to 3. Another kind changes no item. In
    // every case the window's sparkle animation runs on while the menu is
    // open.
    void PopupIni(int16_t kind, int16_t withClose);
    // Prepares context menu kind (PopupIni with the closing items) and shows
    // its items at the pointer.
    void ContextMenuShow(int16_t kind);
    // --- end of Tool and palette strips ---

    // --- Editor interaction ---
    // The mouse handling of the pattern canvas and the command dispatcher
    // (editor/c_Object_MouseDown.cpp, c_Object_MouseMove.cpp,
    // c_Object_MouseUp.cpp, c_Object_MenuClick.cpp), and the XOR previews
    // of the shape tool, the symmetry axes and the detail window
    // (editor/c_Object_Previews.cpp).
    //
    // Names of the window record as these handlers use them: the tool is
    // WindowSlot::Tool, the current pen CurPen, the scroll origin (columns
    // and rows scrolled out) ViewFirst, the cells the canvas shows
    // ViewCount, the symmetry bits Symmetry and the symmetry centre
    // SymAxisX / SymAxisY. SymSel is set while the next click places the
    // symmetry centre; ToolPoints holds the tool's pending point; NearObject
    // the placement under the pointer; ShapeKind the shape mode of the
    // cross-stitch tool; SelItemMode the variant of the selection tool.

    // The line or shape of the cross-stitch tool: [0], [1] its start cell
    // ([0] = 0: none started), [2], [3] the end cell its preview is drawn
    // at ([2] = 0: no preview), [4] its pen.
    std::array<int16_t, 5> ShapeAnchor{};
    // The centre (column, row) at which the symmetry axes are previewed;
    // [0] = -1 while none is drawn.
    std::array<float, 2> SymPreviewPos{-1.0f, 0.0f};
    // The selected region: index (from 1) of its line record, 0 none.
    int32_t SelRegion = 0;
    // The size in cells of the detail window being placed.
    int16_t DetailWide = 0;
    int16_t DetailHigh = 0;
    // How the shown shape preview and symmetry axes were drawn (shape mode
    // and colour; axis bits), so that they are taken back exactly even when
    // the mode changed meanwhile.
    int16_t ShapePreviewKind = 0;
    Color ShapePreviewColor{0};
    uint8_t SymPreviewBits = 0;
    // The view (first column and row shown, cell size in twips) each shown
    // preview was drawn in: it is taken back there, even after a scroll or
    // a zoom.
    struct PreviewView {
        float OriginX = 0.0f, OriginY = 0.0f, CellW = 0.0f, CellH = 0.0f;
    };
    PreviewView ShapePreviewView, SymPreviewView, FramePreviewView;
    // The previews a redraw took off the canvas, put back once the view is
    // drawn again: the shape's end cell ([0] = 0 none), the axes' centre
    // ([0] = -1 none) and the detail frame's cell ([0] = 0 none). Any call
    // of a preview's own procedure drops its entry.
    std::array<int16_t, 2> ShapeLifted{};
    std::array<float, 2> SymLifted{-1.0f, 0.0f};
    std::array<int16_t, 2> FrameLifted{};
    // The gesture in progress has an undo step of changed cells that its
    // next press continues.
    bool GestureUndoOpen = false;
    // The cell the last step of a freehand drag of the cross-stitch tools
    // was on (FreehandGoing: there is one in this gesture): the next step
    // continues from it.
    std::array<int16_t, 2> FreehandLast{};
    bool FreehandGoing = false;
    // The selection tool's rubber band as shown: its corners (grid lines
    // from 1, [0] = 0 none shown) and the view it was drawn in; the band a
    // redraw took off, put back after it.
    std::array<int16_t, 4> BandShown{};
    PreviewView BandView;
    std::array<int16_t, 4> BandLifted{};
    // The selection tool's gesture on the floating area: 0 none, 1 under
    // way (its handles answer only its first press), 2 a handle or the drop
    // of the area took it and the rest does nothing. The release clears it.
    int16_t GestureTaken = 0;
    // The placing tools (9..12): the top-left cell where the release puts
    // the waiting item ([0] = 0: not fixed yet). The pointer (fractions of
    // the view) of the right press that opened a locked object's menu, where
    // "Unlock and edit" presses again.
    std::array<int16_t, 2> ToolAnchor{};
    std::array<float, 2> LastMouse{};
    // The undo steps the selection tool's gesture on placed objects has
    // recorded so far (lift, drag, putting down); its end groups them.
    int16_t PlacedGestureSteps = 0;
    // Takes the floating placed object (EditObject) out of the placements,
    // every placement of it, and ends its floating state; redraws nothing.
    void ClassRemoveCharm();
    // The move of the selected region by a click on its edge or corner, in
    // half cells (-2, 0 or 2 each way), as the hover found it.
    std::array<int16_t, 2> RegionDrag{};
    // The line record under the pointer at the last region hover (0 none)
    // and the cursor it asks for (2002, or an edge or corner cursor).
    int32_t HoverRegion = 0;
    int16_t HotCursor = 2002;
    // The end of the selected back stitch being moved (0 none, 1 or 2) and
    // the snap point it goes to (half cells from 0).
    int16_t BsDragEnd = 0;
    std::array<int16_t, 2> BsDragPoint{};
    // The index of the picked back stitch (SelLine is its copy).
    int32_t BsSelIndex = 0;
    // The XOR lines shown while an end of the picked back stitch is moved:
    // from the other end and from the moved end's old place to [0], [1]
    // (twips of the canvas); [0] = -1 none shown.
    std::array<float, 2> BsDragLines{-1.0f, 0.0f};
    // The colour of the underlay under the colour picker (-1 none).
    int32_t PickedColour = -1;

    // The pattern window's mouse calls. x and y are fractions of the
    // canvas's inner width and height; shift holds 1 Shift, 2 Ctrl, 4 Alt.
    // MouseDown: a press of button 1 or 2 and every move while one is held
    // (button 0: the release of a line or shape handing on its end point).
    // MouseMove: a move with no button held. MouseUp: the release.
    void MouseDown(int16_t button, float x, float y, int16_t shift);
    void MouseMove(float x, float y, int16_t shift);
    void MouseUp(int16_t button, float x, float y, int16_t shift);
    // The release of a gesture that never arrived (the pointer was taken by
    // another window or a dialog): the shape being drawn is dropped with
    // its preview, the cells laid so far stay as one undo step, the
    // sparkles run again.
    void MouseGestureCancel();
    // Ends the undo step of the gesture in progress: the next change starts
    // a new one.
    void GestureUndoClose();

    // Runs the command of id (-1 the Space key) on this pattern; text,
    // value and x, y are handed to the commands that take them.
    void MenuClick(int16_t cmdId, const std::string& cmdText, int16_t cmdValue, float cmdX, float cmdY);
    // The family of commands that serves an id: 0 none (an id without a
    // command, or a submenu title), 1 area object, 2 picked back stitch,
    // 3 placed objects, 4 charm appearance, 5 regions, 6 waiting items,
    // 7 zoom and slow redraw.
    static int16_t MenuCommandFamily(int16_t cmdId);

    // The stitch kind of a single cell by the modifier keys (tool 1..5 the
    // default kind).
    int16_t ClassToolForKind(int16_t defaultKind, int16_t shift) const;
    // Moves the cursor marker to the cell, quarter or snap point of the
    // tool under the pointer (fractions of the canvas), or hides it.
    void ClassViewCursorMove(float x, float y, int16_t tool);
    // The snap position (0..8) to use for a pointer position: the strict
    // back-stitch mode keeps to the corners.
    static int16_t ClassMapTool(int16_t position, int16_t tool);
    // Writes one knot or bead at the position triple ToolPoints[base..base
    // + 2] into records (count updated), replacing one at the same spot;
    // undoCount grows by the entries recorded (undoOp added, undoOp + 1
    // removed).
    void ClassStitchWrite(int16_t anchorBase, std::vector<PointRecord>& records, int32_t& count,
                          int32_t& undoCount, int16_t undoOp);

    // XOR previews on the canvas; each removes what it drew before.
    // The line or shape from ShapeAnchor's start to (column, row); (0, 0)
    // removes it.
    void ShapeToolTrack(int16_t column, int16_t row);
    // The symmetry axes through (column, row); show 0 removes them.
    void DrawSymmetryAxis(int16_t show, float column, float row);
    // The outline of the detail window being placed at (column, row);
    // column 0 removes it.
    void DrawCursorCell(int16_t column, int16_t row);
    // A redraw of the view takes the shown previews off the canvas before
    // it draws (PreviewsLift) and puts them back at the new view once the
    // view is drawn (PreviewsPut), so that a scroll or zoom during a drag
    // leaves no trace and the preview follows the view.
    void PreviewsLift();
    void PreviewsPut();

    // The work of the tools that other modules do (selection, back stitch,
    // knots and beads, placing, fill, colour picker) and the context menus
    // and command families they serve. A press, release or command whose
    // link is unset fails (RuntimeError) without changing anything; an
    // unset hover link only leaves the pointer feedback out.
    struct EditorLinks {
        using Press = std::function<void(c_Object&, int16_t button, float x, float y, int16_t shift)>;
        // Presses: the placed object, the floating area and the rubber band
        // of the selection tool; back stitch; knot and bead; placing tools
        // 9..12; fill.
        Press PlacedObjectPress, FloatingAreaPress, RubberBandPress, BackStitchPress, PointToolPress,
            PlacingPress, FillPress;
        // Releases: selection tool, back stitch, knot and bead, placing
        // tools, fill, colour picker.
        Press SelectionRelease, BackStitchRelease, PointToolRelease, InsertRelease, FillRelease, PickerRelease;
        // Hovers (skipped while unset): selection tool, back stitch, placing
        // tools 9..12, colour picker.
        std::function<void(c_Object&, float x, float y, int16_t shift)> SelectionHover, BackStitchHover,
            PlacingHover, PickerHover;
        // The command families 1..7 of MenuCommandFamily (index 0 unused).
        std::array<std::function<void(c_Object&, int16_t id, const std::string& text, int16_t value, float x,
                                      float y)>,
                   8>
            Commands;
    };
    static inline EditorLinks Editor;

private:
    // The press of the cross-stitch tools 1..5 at the limited pointer
    // position (column, row the cell under it).
    void CrossStitchPress(int16_t button, float x, float y, int16_t shift, int16_t tool, int32_t column, int32_t row);
    // Lays stitch(record) in cell (x, y) when it is inside the pattern and
    // outside the cut regions and changes it; true when it changed.
    bool CrossStitchCell(int32_t x, int32_t y, int16_t kind, int16_t pen, int16_t quarter, int16_t mirror,
                         int16_t button);
public:
    // The point under the pointer: the columns and rows with fractions, the
    // cell (kept within one cell around the pattern), and where in that cell
    // it lies: the half across and down (0 or 1) and the third (0, 1, 2).
    // Cell, halves and thirds come from one position, so that they always
    // name the same cell.
    struct PointerCells {
        float Fx = 0.0f, Fy = 0.0f;
        int32_t Column = 0, Row = 0;
        int16_t HalfX = 0, HalfY = 0;
        int16_t ThirdX = 0, ThirdY = 0;
    };
    PointerCells PointerCellsOf(float x, float y) const;
private:
    // The symmetry centre snapped under the pointer (before the half-cell
    // step the release adds).
    std::array<float, 2> SymCentreUnder(float x, float y) const;
    void CanvasCursor(int16_t number);
public:
    // --- end of Editor interaction ---

    // Whether a line record of kind 1 or 2 (a cut region) exists: the grid
    // is then drawn around the cut regions (c_Object_Props.cpp).
    bool LineKind1Exists() const;

private:
    // c_Object.cpp
    void InitFromInfo(const ObjectCreateInfo& info);
    // c_Object_Props.cpp
    bool LineKind50Exists() const;

    // What the last usage count and palette sort found, so that the next
    // ones redo only what has changed since (c_Object_Usage.cpp,
    // c_Object_PalOrder.cpp): the cells as counted with their count by
    // record index, and the pens' sort keys with the orders of the pens
    // alone (1 to 7) they gave.
    struct SortKept {
        std::vector<int16_t> Cells;
        int32_t Width = -1, Height = -1;
        std::vector<int32_t> Counts;
        // By pen: the colour number, name and colour the orders 1 to 7 were
        // sorted by, and those orders (by position).
        std::vector<std::string> Numbers, Names;
        std::vector<uint32_t> Colours;
        std::vector<std::array<int16_t, 8>> PenOrders;
        uint16_t PenOrdersMade = 0;   // bit o: order o is in PenOrders
        // The usage orders 8 and 9: the lengths sorted by, each pen's key
        // (in the lower case it is compared in) and the pens in order.
        bool UsageValid = false;
        std::vector<float> Lengths;
        std::array<std::vector<std::string>, 2> UsageKeys;
        std::array<std::vector<int16_t>, 2> UsageOrders;
    };
    mutable SortKept SortMemo;
    // The number of cells of each record index (the histogram of the grid).
    const std::vector<int32_t>& CellCounts();
    // Takes counts (by record index, up to the highest value present) as
    // the histogram of the grid as it is now, as a content load counts it.
    void CellCountsKnown(std::vector<int32_t>&& counts);
};

// The display name of a name "{C}"/"{P}"-tidied as the writer stores it.
std::string ObjectNameTidy(const std::string& name);

// The plain base name of a name read from a file (either separator), or ""
// when nothing safe is left ("", ".", "..", control characters).
std::string ContentSafeBaseName(const std::string& name);

} // namespace tme
