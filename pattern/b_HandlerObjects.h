#pragma once
// The object module: the table of pattern objects.
//
// Every pattern object (c_Object) that the program keeps lives in one slot of
// the object table: the document of each pattern window, floating and
// selected pieces, library motifs and charms, text and font previews, legend
// and button objects, the clipboard. A slot number is how the rest of the
// program names an object: the window table stores the slot of each window's
// document (ObjIndex), a placement (CharmPlace) begins with a slot, and
// objects name their parent by slot.
//
// The table has slots 0..ObjectTableCount; slots 1..ObjectTableCount hold
// objects, slot 0 is never handed out. It does not exist until the first
// object is created (every access before is ErrSubscript) and only grows:
// freed slots are reused, never removed. A slot outside the table is
// RuntimeError ErrSubscript in every operation, also through ObjectTable[].
// A freed slot number can name another object once it is reused, so holders
// must not keep slot numbers of freed objects.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "pattern/b_PatternDefinition.h"
#include "pattern/b_PixelMask.h"

namespace tme {

class c_Object;
struct ContentView;
struct ObjectTableRecord;
struct ObjectTablePlace;
struct ObjectWindowKind;
struct ObjectTableRow;
struct ObjectWindowRecord;

// One pattern object of the table.
struct ObjectSlot {
    std::shared_ptr<c_Object> Obj;           // none when the slot is free
    int16_t InUse = 0;                       // -1: the slot holds an object
    int16_t Link = 0;                        // link mark, set through ObjectSetLink only
    int16_t Parent = 0;                      // slot of the object this one belongs to, -1 none
    int16_t Owner = 0;                       // window slot given at creation; -1 after freeing
    std::string Name;                        // "$USR$" and "$PST$" shown through ObjectDisplayName
    std::array<std::string, 3> Texts;        // origin texts (charm library reference, AS, BY)
    int16_t PosX = 0;                        // left edge in the pattern, cells
    int16_t PosY = 0;                        // top edge
    int16_t SizeW = 0;                       // width in cells
    int16_t SizeH = 0;                       // height
    uint8_t FloatKind = 0;                   // 0 a piece of the pattern, 1 a library charm
    uint8_t FloatState = 0;                  // state byte kept for the pattern object (bit 1 locked)
    uint8_t Layer = 0;                       // 1 bottom, 2 middle, 0 top
    std::array<QImage, 3> Pics;              // cached renderings; null when dropped
};

// The table, slots 0..ObjectTableCount once allocated.
class ObjectTableArray {
public:
    // The record of a slot; outside 0..ObjectTableCount or before the first
    // object: ErrSubscript.
    ObjectSlot& operator[](int32_t slot);
    bool Allocated() const { return !slots_.empty(); }
    // Grows to slots 0..count, keeping the records where they are: a
    // reference to a record stays valid while the table grows.
    void Grow(int16_t count);
    // Releases every object; the table no longer exists.
    void Reset();

private:
    std::deque<ObjectSlot> slots_;
};

inline ObjectTableArray ObjectTable;

// Upper bound of ObjectTable.
inline int16_t ObjectTableCount = 0;
// Slot being filled by ObjectCreate, set before the c_Object is created.
inline int16_t ObjectNewSlot = 0;
// Area of the live pattern that a new object or an area transfer takes; the
// first value 0: no area. ObjectCreateArea stores left, top, right, bottom
// (cells, inclusive), ObjectTransfer left, top, width, height; both set the
// first value back to 0 when done, also when they fail.
inline std::array<int32_t, 4> AreaRect{};
// While not 0, a new c_Object starts empty instead of copying the live pattern;
// callers that build an object from a file or from parts set it around
// ObjectCreate and reset it.
inline int16_t ObjectNoSnapshot = 0;
// The object each window is placing under the pointer with the tools 9
// (specialty stitch), 10 (charm), 11 (button) and 12 (text): object-table
// slot by [tool - 9][window slot], 0 none.
inline std::array<std::array<int16_t, 65>, 4> InsertObjectTables{};
// A charm definition waiting for the next pattern object, which parses it
// while it is made and empties it; the folder of its picture file: 1 the
// program's charms (FolderCharms), 2 the user's (FolderUserCharms), 3 the
// folder in CharmFolderGiven. Set by the charm, button, text and shape
// writers just before they create the object.
inline std::string PendingCharmText;
inline int16_t CharmFolderKind = 1;
inline std::string CharmFolderGiven;

// The object-table slot of the clipboard object (the Copy and Cut commands
// make it); 0 none.
inline int16_t ClipboardSlot = 0;
// The work mask in which ObjectMaskOp builds the visible mask of a placed
// object.
inline PixelMaskGrid MaskWork;

// Frees every object and removes the table (the state of program start);
// ObjectNewSlot, AreaRect, ObjectNoSnapshot and ClipboardSlot back to 0,
// MaskWork emptied.
void ObjectTableReset();

// What a pattern object reads and writes of the tables. The window record of
// a window in use (false: none), and its view settings written back (nothing
// for a window not in use).
bool WindowObjectRecordRead(int16_t window, ObjectWindowRecord& out);
// The values of that record that tell the kind of the window's pattern
// (none of its texts copied).
bool WindowObjectKindRead(int16_t window, ObjectWindowKind& out);
void WindowObjectViewWrite(int16_t window, const ContentView& view);
// The table record of slot 1..ObjectTableCount (false: none there), and its
// record written (nothing written for a slot the table does not hold).
bool ObjectRecordRead(int16_t slot, ObjectTableRecord& out);
// The same record without its name and texts.
bool ObjectPlaceRead(int16_t slot, ObjectTablePlace& out);
void ObjectRecordWrite(int16_t slot, const ObjectTableRecord& record);
// The object of a slot; null for a free slot or one the table does not hold.
c_Object* ObjectInSlot(int16_t slot);
// The number of object-table records (0 while there is no table); fills out
// when slot is one of them.
int16_t ObjectTableRowRead(int16_t slot, ObjectTableRow& out);

// The pattern object of a window: Obj of the slot ObjIndex of that window.
// A window slot outside -1..64, a missing table or an ObjIndex outside it is
// ErrSubscript; a free object slot gives none.
std::shared_ptr<c_Object> ObjectOfWindow(int16_t window);
// The same without errors: none for any slot or index out of range.
std::shared_ptr<c_Object> ObjectOfWindowIfAny(int16_t window);

// Takes the first free slot (or grows the table by one; beyond 32767 slots:
// ErrOverflow), sets ObjectNewSlot, creates the c_Object (a snapshot of the
// live pattern unless ObjectNoSnapshot, cropped to AreaRect when its first
// value is not 0; the object records CurrentWindow as its window) and fills
// the record. Returns the slot. When the object cannot be created the slot
// stays free and the error reaches the caller.
int16_t ObjectCreate(int16_t owner, const std::string& name, int16_t parent, int16_t x, int16_t y, int16_t w,
                     int16_t h, uint8_t kind, uint8_t layer);

// Frees the slot and, first, when withChildren, every used slot whose Parent
// is that slot. Freeing releases Obj and Pics, sets InUse and Link to 0,
// Parent and Owner to -1 and PosX, PosY, SizeW, SizeH, FloatKind and Layer to
// 0; Name and Texts stay until the slot is reused.
void ObjectFree(int16_t slot, bool withChildren);

// A copy of the source object at cell (1, 1) with the source's size, kind
// and layer, named name ("Dupplicated" when empty). The source is the live
// pattern afterwards, also when the copy fails.
int16_t ObjectDuplicate(int16_t source, int16_t owner, int16_t parent, const std::string& name);

// Link = value; the cached pictures are dropped.
void ObjectSetLink(int16_t slot, int16_t value);

// A new object (parent source, kind 0, layer 0) that holds the area
// left, top, right, bottom of the source object, named name ("Area" when
// empty), at (left, top) with size (right - left + 1, bottom - top + 1).
// Values beyond 16 bits or a mode above 127: ErrOverflow before anything
// changes.
int16_t ObjectCreateArea(int16_t owner, int16_t source, const std::array<int32_t, 4>& rect, uint8_t mode,
                         const std::string& name);

// Copies the source object's content into the target object at the source's
// position: the source becomes the live pattern, refreshes its usage, the
// target takes the area (PosX, PosY, SizeW, SizeH of the source) of it
// (ClassGetArea with areaMode as its redraw flag); markSource sets the
// source's link to -1; the target is the live pattern afterwards.
void ObjectTransfer(int16_t source, int16_t target, bool markSource, int16_t areaMode);

// "$USR$" gives text 1085, "$PST$" text 1086, any other name itself.
std::string ObjectDisplayName(const std::string& name);

// Reorders placements 1..count by the Layer of their objects: layer 1 first,
// then 2, then 0, each group in its order. Returns the new position of the
// placement that was at index (0 when index is 0). A count beyond the list,
// an index outside 0..count, a placement's slot outside the table or a layer
// other than 0, 1, 2: ErrSubscript, nothing changed.
int16_t ObjectsOrderByLayer(int16_t index, std::vector<CharmPlace>& placements, int32_t count);

// Moves placement index (1..count) within the list: mode 0 to the top (end),
// 1 one up, 2 one down, 3 to the bottom (start); a placement never leaves the
// range of its layer. Returns its new index (0 for a mode above 3). With a
// count below 2, or nothing to move, index unchanged.
int16_t ObjectStackMove(int16_t index, std::vector<CharmPlace>& placements, int32_t count, int16_t mode);

// Where placement index stands among the placements of its layer (rank k of
// n): 1 when k < n, + 2 when k < n - 1, + 8 when k >= 2, + 4 when k >= 3.
// A count of 1 gives 0.
int16_t ObjectGroupPosition(int16_t index, const std::vector<CharmPlace>& placements, int32_t count);

} // namespace tme
