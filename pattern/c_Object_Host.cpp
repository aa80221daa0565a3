// Binding a pattern object to the controls of its pattern window, the
// three-level save and restore of those bindings, the placement table taken
// from the live pattern, and the links to the window and object tables.
#include "pattern/c_Object.h"

#include "pattern/b_HandlerObjects.h"
#include "platform/Errors.h"

namespace tme {

// ---------------------------------------------------------------------------
// The window and object tables

bool c_Object::WindowRecordRead(ObjectWindowRecord& out) const {
    // The window number is tested first, so an object without an owner window (OwnerWindow below
    // 1) fails at once and leaves out untouched.
    return OwnerWindow >= 1 && WindowObjectRecordRead(OwnerWindow, out);
}

void c_Object::WindowViewWrite(const ContentView& view) const {
    if (OwnerWindow >= 1) WindowObjectViewWrite(OwnerWindow, view);
}

// The shared table wins while it holds a row for ObjectId; otherwise the object answers from
// OwnRecord, so callers get a record in either case.
ObjectTableRecord c_Object::TableRecordRead() const {
    ObjectTableRecord record;
    if (ObjectId >= 1 && ObjectRecordRead(ObjectId, record)) return record;
    return OwnRecord;
}

ObjectTablePlace c_Object::TablePlaceRead() const {
    ObjectTablePlace place;
    if (ObjectId >= 1 && ObjectPlaceRead(ObjectId, place)) return place;
    const ObjectTableRecord& r = OwnRecord;
    // Positional initialisation: the order of these values has to follow the member order of
    // ObjectTablePlace.
    return ObjectTablePlace{r.PosX, r.PosY, r.SizeW, r.SizeH, r.Kind, r.Locked, r.Layer};
}

void c_Object::TableRecordWrite(const ObjectTableRecord& record) {
    // The read into probe just asks whether the row exists; its contents are dropped. The record
    // then goes where TableRecordRead would look for it, and OwnRecord stays unchanged while a
    // table row exists.
    ObjectTableRecord probe;
    if (ObjectId >= 1 && ObjectRecordRead(ObjectId, probe)) {
        ObjectRecordWrite(ObjectId, record);
        return;
    }
    OwnRecord = record;
}

bool c_Object::SlotRecordRead(int16_t slot, ObjectTableRecord& out) const {
    // The object's own slot goes through TableRecordRead, so it succeeds even when the table has
    // no row for it; other slots depend on the table alone. Testing slot >= 1 keeps slot 0 from
    // matching an object whose ObjectId is 0.
    if (slot >= 1 && slot == ObjectId) {
        out = TableRecordRead();
        return true;
    }
    return ObjectRecordRead(slot, out);
}

void c_Object::SlotRecordWrite(int16_t slot, const ObjectTableRecord& record) {
    if (slot >= 1 && slot == ObjectId) {
        TableRecordWrite(record);
        return;
    }
    ObjectRecordWrite(slot, record);
}

c_Object* c_Object::ObjectAtSlot(int16_t slot) { return ObjectInSlot(slot); }

c_Object* c_Object::PlacedObjectAt(int32_t placement) const {
    // Placements count from 1, so 0 and numbers past the end yield null instead of an index error.
    if (placement < 1 || static_cast<size_t>(placement) >= CharmPlacements.size()) return nullptr;
    c_Object* p = ObjectAtSlot(CharmPlacements[static_cast<size_t>(placement)].Slot);
    // A placement that leads back to this object counts as none, so a caller descending into the
    // result does not re-enter the same object directly.
    return p == this ? nullptr : p;
}

// ---------------------------------------------------------------------------
// The placement table

void c_Object::ClassGetStructure() {
    // The tme:: prefix picks the live pattern's variables; the unqualified CharmPlacements below
    // is this object's own member of the same name.
    const int32_t count = tme::CharmPlacementCount;
    // Entry 0 is unused, so the list must be longer than the count: a count of 3 needs indexes 0
    // to 3, and a list of 3 entries is rejected. A count of zero is accepted even with an empty
    // list.
    if (count < 0 || (count > 0 && static_cast<size_t>(count) >= tme::CharmPlacements.size()))
        RaiseError(ErrSubscript, "placement count beyond the list");
    CharmPlaceCount = count;
    if (count == 0) CharmPlacements.assign(1, CharmPlace{});
    else CharmPlacements.assign(tme::CharmPlacements.begin(), tme::CharmPlacements.begin() + count + 1);
}

// ---------------------------------------------------------------------------
// Bindings

void c_Object::ClassDefShapes(QWidget* shp0, QWidget* shp1, QWidget* shp2, QWidget* shp2a, QWidget* shp2b,
                              QWidget* ruler0, QWidget* ruler1, QWidget* shp3, QWidget* shp4, QWidget* shp5,
                              QWidget* axis0, QWidget* axis1, QWidget* axis2, QWidget* axis3, QWidget* mat,
                              QWidget* seqFrm, QWidget* seqSrs, QWidget* objBar) {
    // Level 0 holds the bindings in use, and saved levels stay as they are. The parameters do not
    // map straight onto HandleShapes: shp2a and shp2b are the two pointer lines, and the rulers
    // come between handles 2 and 3.
    HandleShapes[0] = shp0;
    HandleShapes[1] = shp1;
    HandleShapes[2] = shp2;
    PointerLines[0] = shp2a;
    PointerLines[1] = shp2b;
    Ruler1[0] = ruler0;
    Ruler2[0] = ruler1;
    HandleShapes[3] = shp3;
    HandleShapes[4] = shp4;
    HandleShapes[5] = shp5;
    AxisLines1[0] = axis0;
    AxisLines1[1] = axis1;
    AxisLines2[0] = axis2;
    AxisLines2[1] = axis3;
    MatPicture[0] = mat;
    SequencePicture[0] = seqFrm;
    SlowIndicator[0] = seqSrs;
    ObjectToolbar[0] = objBar;
}

void c_Object::BindCanvas(QWidget* view, QWidget* objectBox, QWidget* scrollH, QWidget* scrollV,
                          QWidget* display, QWidget* underlay) {
    // Fills the rest of level 0's controls. Neither binding method sets ZoomX or ZoomY, though
    // CopyLevel saves and restores them with the controls.
    ViewPicture[0] = view;
    ObjectBox[0] = objectBox;
    ScrollH[0] = scrollH;
    ScrollV[0] = scrollV;
    DisplayPicture[0] = display;
    UnderlayBox[0] = underlay;
}

namespace {

// Copies every binding of one level into another (to and from level 0).
void CopyLevel(c_Object& o, size_t from, size_t to) {
    o.ViewPicture[to] = o.ViewPicture[from];
    o.ObjectBox[to] = o.ObjectBox[from];
    o.DisplayPicture[to] = o.DisplayPicture[from];
    o.UnderlayBox[to] = o.UnderlayBox[from];
    o.ScrollH[to] = o.ScrollH[from];
    o.ScrollV[to] = o.ScrollV[from];
    o.Ruler1[to] = o.Ruler1[from];
    o.Ruler2[to] = o.Ruler2[from];
    // Arrays with several entries per level are stored level after level: handle 3 of level 2 sits
    // at 6 * 2 + 3 = 15. A binding added to the object needs a line in this function, or it would
    // survive a push and pop unsaved.
    for (size_t k = 0; k < 2; ++k) o.PointerLines[2 * to + k] = o.PointerLines[2 * from + k];
    for (size_t k = 0; k < 6; ++k) o.HandleShapes[6 * to + k] = o.HandleShapes[6 * from + k];
    for (size_t k = 0; k < 2; ++k) {
        o.AxisLines1[2 * to + k] = o.AxisLines1[2 * from + k];
        o.AxisLines2[2 * to + k] = o.AxisLines2[2 * from + k];
    }
    o.MatPicture[to] = o.MatPicture[from];
    o.ZoomX[to] = o.ZoomX[from];
    o.ZoomY[to] = o.ZoomY[from];
    o.SequencePicture[to] = o.SequencePicture[from];
    o.SlowIndicator[to] = o.SlowIndicator[from];
    o.ObjectToolbar[to] = o.ObjectToolbar[from];
}

} // namespace

void c_Object::ClassPushControls() {
    // The first push saves level 0 into level 1, the second into level 2; a third is an error.
    // Level 0 keeps its values, so the object stays bound until new controls are set.
    const int n = ControlsPushed + 1;
    if (n < 1 || n > 2) RaiseError(ErrSubscript, "bindings saved twice already");
    CopyLevel(*this, 0, static_cast<size_t>(n));
    ControlsPushed = static_cast<int16_t>(n);
    ObjectWindowRecord win;
    if (WindowRecordRead(win) && win.PathEditActive != 0 && ObjectHost.QuiltControls)
        ObjectHost.QuiltControls(OwnerWindow, true);
}

void c_Object::ClassPopControls() {
    // Restores the most recently saved level, so pops undo pushes in reverse order. The popped
    // level keeps its old contents until the next push overwrites it.
    const int n = ControlsPushed;
    if (n < 1 || n > 2) RaiseError(ErrSubscript, "no bindings saved");
    CopyLevel(*this, static_cast<size_t>(n), 0);
    ControlsPushed = static_cast<int16_t>(n - 1);
    ObjectWindowRecord win;
    if (WindowRecordRead(win) && win.PathEditActive != 0 && ObjectHost.QuiltControls)
        ObjectHost.QuiltControls(OwnerWindow, false);
}

} // namespace tme
