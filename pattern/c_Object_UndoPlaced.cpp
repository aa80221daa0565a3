// The pattern object: the undo entries of placed objects and charms (codes 7,
// 22 to 24 and 901 to 909) and of the settings of a placed charm (910 to
// 914). They are recorded on the object that holds the placements; the
// charm's own settings are read and written through its charm operations,
// which record nothing themselves.
#include "pattern/c_Object.h"
#include "pattern/c_Object_UndoPlay.h"

#include "core/c_Files.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_PatternNotice.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

// The object-table record of a slot; ErrSubscript when there is none.
ObjectTableRecord UndoPlacedRecord(int16_t slot) {
    ObjectTableRecord r;
    if (!ObjectRecordRead(slot, r))
        RaiseError(ErrSubscript, "no object in slot " + std::to_string(slot));
    return r;
}

void UndoPlacedRecordWrite(int16_t slot, const ObjectTableRecord& r) { ObjectRecordWrite(slot, r); }

// DrawObject(slot, 0, 0): a repaint, skipped without a view.
void UndoPlacedDraw(c_Object& self, int16_t slot) {
    PatternTell(self, kChangedFloating, slot);
}

// The entries of a placed charm's settings that keep one byte: the flag
// that ClassGetCharmFlags reads when the entry is recorded (0: 914, whose
// byte is read as a value) and the ClassEditCharm code that puts it back.
struct UndoCharmByteEntry {
    int16_t Code;
    int16_t Flag;
    int16_t Edit;
};
constexpr UndoCharmByteEntry kUndoCharmByteEntries[] = {{902, 1, 4},  {904, 3, 6},  {905, 4, 8},
                                                        {909, 7, 19}, {910, 5, 13}, {912, 8, 20},
                                                        {913, 9, 21}, {914, 0, 22}};

const UndoCharmByteEntry& UndoCharmByteEntryOf(int16_t code) {
    for (const UndoCharmByteEntry& e : kUndoCharmByteEntries)
        if (e.Code == code) return e;
    RaiseError(ErrInvalidArgument, "no charm setting entry " + std::to_string(code));
}

// The type code of the outline files of entry 907 (apart from the
// snapshots, type 0, which the charm may keep of its own).
constexpr int16_t kUndoOutlineFileType = 1;

} // namespace

c_Object& c_Object::UndoCharmAt(int16_t slot) {
    c_Object* o = ObjectAtSlot(slot);
    if (!o) RaiseError(ErrSubscript, "no object in slot " + std::to_string(slot));
    return *o;
}

// The outline file: a 16-bit count m, then m points of two single-precision
// values.
// One zero point (the empty outline) is written as m = 0.
void c_Object::UndoCharmOutlineWrite(int16_t index) {
    const bool empty = CharmOutline.empty() || (CharmOutline.size() == 1 && CharmOutline[0] == OutlinePoint{});
    const size_t m = empty ? 0 : CharmOutline.size();
    if (m > 32767) RaiseError(ErrOverflow, "outline too long");
    ContentWriter w;
    w.I16(static_cast<int16_t>(m));
    for (size_t i = 0; i < m; ++i) {
        w.F32(CharmOutline[i].X);
        w.F32(CharmOutline[i].Y);
    }
    // A failed write fails the entry: a cut file would give back a cut outline.
    FileWriteAll(w.Data(), UndoTempName(index, kUndoOutlineFileType));
}

void c_Object::UndoCharmOutlineRead(int16_t index) {
    const std::string file = UndoTempName(index, kUndoOutlineFileType);
    std::string bytes;
    if (!FileReadWhole(file, bytes)) RaiseError(ErrFileNotFound, "undo outline file unreadable: " + file);
    ContentReader r(bytes);
    const int16_t m = r.I16();
    if (m < 0) RaiseError(ErrInputPastEnd, "undo outline file damaged: " + file);
    r.Need(static_cast<uint64_t>(m) * 8);
    std::vector<OutlinePoint> points(std::max<size_t>(static_cast<size_t>(m), 1));
    for (int32_t i = 0; i < m; ++i) {
        points[static_cast<size_t>(i)].X = r.F32();
        points[static_cast<size_t>(i)].Y = r.F32();
    }
    CharmOutline = std::move(points);
    // The file stays: it goes with the object's other undo files.
}

bool c_Object::UndoPushPlaced(int16_t code, int16_t a1, int16_t /*a2*/, int16_t /*a3*/, int16_t /*a4*/,
                              int16_t /*a5*/, int16_t /*a6*/, int16_t /*a7*/, int16_t /*a8*/, uint8_t /*b*/,
                              int32_t /*l*/, const std::string& /*s*/) {
    switch (code) {
    case 7: {
        if (NearObject < 1 || NearObject > CharmPlaceCount || static_cast<size_t>(NearObject) >= CharmPlacements.size())
            RaiseError(ErrSubscript, "no placement " + std::to_string(NearObject));
        const int16_t slot = CharmPlacements[static_cast<size_t>(NearObject)].Slot;
        UndoPlacedRecord(slot);
        UndoPush(slot);
        return true;
    }
    case 22: {
        c_Object& o = UndoCharmAt(EditObject);
        // An object that is no repeat yet keeps its own numbering of cell
        // records, which a layout renumbers: a snapshot gives it back exactly.
        int16_t snapshot = 0;
        if (o.ClassRepeat(1) == 0 && o.ClassRepeat(3) == 0) snapshot = UndoSnapshotFileWrite(o, 0);
        UndoPush(snapshot);
        for (int16_t item = 1; item <= 10; ++item) UndoPush(o.ClassRepeat(item));
        UndoPush(NearObject);
        UndoPush(EditObject);
        return true;
    }
    case 23:
    case 24: {
        const int16_t slot = code == 23 ? EditObject : SelObject;
        UndoSnapshotFileWrite(UndoCharmAt(slot), 0);
        UndoPush(slot);
        return true;
    }
    case 901: {
        std::string text;
        UndoCharmAt(a1).ClassGetCharmText(1, text);
        UndoPush(text);
        UndoPush(a1);
        return true;
    }
    case 902:
    case 904:
    case 905:
    case 909:
    case 910:
    case 912:
    case 913:
        UndoPush(UndoCharmAt(a1).ClassGetCharmFlags(UndoCharmByteEntryOf(code).Flag));
        UndoPush(a1);
        return true;
    case 903: {
        // The outline points go into a file that the charm keeps with an
        // entry 907 of its own; this entry holds the mask and the style.
        c_Object& c = UndoCharmAt(a1);
        if (UndoFileCount == 32767) RaiseError(ErrOverflow, "too many undo snapshots");
        const int16_t n = static_cast<int16_t>(UndoFileCount + 1);
        UndoFileCount = n;
        const int32_t entriesBefore = c.UndoEntryCount;
        c.UndoSave(907, n);
        try {
            UndoPush(Narrow16(c.ClassGetCharmValues(1, 0, true).Number));
            UndoPush(c.ClassGetCharmFlags(2));
            UndoPush(a1);
        } catch (...) {
            // This entry is not recorded: neither is the charm's part of it.
            if (c.UndoEntryCount == entriesBefore + 1 && c.UndoLastCode == 907) {
                try {
                    int16_t top = 0, prev = 0, index = 0;
                    c.UndoPop(top);
                    c.UndoPop(prev);
                    c.UndoPop(index);
                    c.UndoLastCode = prev;
                    --c.UndoEntryCount;
                } catch (...) {
                    c.ClassUndoReset();
                }
            }
            throw;
        }
        return true;
    }
    case 906:
        UndoPush(UndoPlacedRecord(a1).Layer);
        UndoPush(a1);
        return true;
    case 907:
        // On the charm: the outline as it is now, in the file of index a1.
        UndoCharmOutlineWrite(a1);
        UndoPush(a1);
        return true;
    case 908: {
        c_Object& c = UndoCharmAt(a1);
        UndoPush(c.ClassGetCharmValues(7, 0, true).Text);
        UndoPush(c.ClassPicZoom(2));
        UndoPush(c.ClassPicZoom(1));
        UndoPush(c.ClassPicZoom(0));
        UndoPush(a1);
        return true;
    }
    case 911: {
        c_Object& c = UndoCharmAt(a1);
        for (int16_t i = 0; i <= 3; ++i) UndoPush(c.ClassGetCharmValues(11, i, true).Number);
        UndoPush(c.ClassGetCharmFlags(6));
        UndoPush(a1);
        return true;
    }
    case 914:
        UndoPush(static_cast<uint8_t>(UndoCharmAt(a1).ClassGetCharmValues(16, 0, true).Number));
        UndoPush(a1);
        return true;
    default: return false;
    }
}

bool c_Object::UndoRestorePlaced(int16_t code, UndoPlayState& st) {
    switch (code) {
    case 7: {
        int16_t slot = 0;
        UndoPop(slot);
        ObjectTableRecord r = UndoPlacedRecord(slot);
        r.Locked = static_cast<uint8_t>(r.Locked ^ 1);
        UndoPlacedRecordWrite(slot, r);
        return true;
    }
    case 22: {
        UndoPop(EditObject);
        UndoPop(NearObject);
        c_Object& o = UndoCharmAt(EditObject);
        if (NearObject < 1 || NearObject > CharmPlaceCount || static_cast<size_t>(NearObject) >= CharmPlacements.size())
            RaiseError(ErrSubscript, "no placement " + std::to_string(NearObject));
        std::array<int32_t, 11> item{};
        // The layout that was there is laid out again; one that cannot be
        // (ObjectRepeat refused it) fails the undo rather than pass as done.
        if (!o.ObjectRepeat(0, 0, 0, 0, 0)) RaiseError(ErrOverflow, "the repeat cannot be taken back");
        UndoPop(item[10]);
        for (int16_t k = 9; k >= 5; --k) {
            UndoPop(item[static_cast<size_t>(k)]);
            o.ClassRepeat(k, item[static_cast<size_t>(k)]);
        }
        for (int16_t k = 4; k >= 1; --k) UndoPop(item[static_cast<size_t>(k)]);
        if (!o.ObjectRepeat(Narrow16(item[1]), Narrow16(item[3]), Narrow16(item[2]), Narrow16(item[4]),
                            Narrow16(item[10])))
            RaiseError(ErrOverflow, "the repeat cannot be laid out again");
        int16_t snapshot = 0;
        UndoPop(snapshot);
        if (snapshot != 0) {
            UndoSnapshotFileRead(o, snapshot, 0);
            UndoFileCount = static_cast<int16_t>(snapshot - 1);
        }
        ObjectTableRecord r = UndoPlacedRecord(EditObject);
        r.SizeW = o.ClassSize(1);
        r.SizeH = o.ClassSize(2);
        UndoPlacedRecordWrite(EditObject, r);
        CharmPlace& place = CharmPlacements[static_cast<size_t>(NearObject)];
        place.Width = r.SizeW;
        place.Height = r.SizeH;
        UndoPlacedDraw(*this, EditObject);
        return true;
    }
    case 23:
    case 24: {
        int16_t slot = 0;
        UndoPop(slot);
        (code == 23 ? EditObject : SelObject) = slot;
        UndoSnapshotFileRead(UndoCharmAt(slot), UndoFileCount, 0);
        UndoFileCount = static_cast<int16_t>(UndoFileCount - 1);
        UndoPlacedDraw(*this, slot);
        return true;
    }
    case 901: {
        int16_t a1 = 0;
        std::string text;
        UndoPop(a1);
        UndoPop(text);
        UndoCharmAt(a1).ClassEditCharm(3, text, 0, 0, 0.0f, 0.0f, 0);
        UndoPlacedDraw(*this, a1);
        return true;
    }
    case 902:
    case 904:
    case 905:
    case 909:
    case 910:
    case 912:
    case 913:
    case 914: {
        const int16_t editCode = UndoCharmByteEntryOf(code).Edit;
        int16_t a1 = 0;
        uint8_t value = 0;
        UndoPop(a1);
        UndoPop(value);
        UndoCharmAt(a1).ClassEditCharm(editCode, std::string(), value, 0, 0.0f, 0.0f, 0);
        UndoPlacedDraw(*this, a1);
        return true;
    }
    case 903: {
        int16_t a1 = 0, mask = 0;
        uint8_t style = 0;
        UndoPop(a1);
        UndoPop(style);
        UndoPop(mask);
        c_Object& c = UndoCharmAt(a1);
        c.ClassEditCharm(5, std::string(), style, mask, 0.0f, 0.0f, 0);
        // The charm's own entry 907 gives the outline back; an entry that the
        // charm did not record (its undo suspended) is not there to take.
        if (c.UndoEntryCount > 0 && c.UndoLastCode == 907) c.UndoLoad(UndoFileCount);
        UndoFileCount = static_cast<int16_t>(UndoFileCount - 1);
        UndoPlacedDraw(*this, a1);
        return true;
    }
    case 906: {
        int16_t a1 = 0;
        uint8_t layer = 0;
        UndoPop(a1);
        UndoPop(layer);
        ObjectTableRecord r = UndoPlacedRecord(a1);
        r.Layer = layer;
        UndoPlacedRecordWrite(a1, r);
        return true;
    }
    case 907: {
        int16_t index = 0;
        UndoPop(index);
        UndoCharmOutlineRead(index);
        return true;
    }
    case 908: {
        int16_t a1 = 0;
        float z0 = 0.0f, z1 = 0.0f, z2 = 0.0f;
        std::string file;
        UndoPop(a1);
        UndoPop(z0);
        UndoPop(z1);
        UndoPop(z2);
        UndoPop(file);
        c_Object& c = UndoCharmAt(a1);
        c.ClassPicZoom(0, z0);
        c.ClassPicZoom(1, z1);
        c.ClassPicZoom(2, z2);
        c.ClassEditCharm(12, file, 0, 0, 0.0f, 0.0f, 0);
        if (st.Steps == 1) UndoPlacedDraw(*this, a1);
        return true;
    }
    case 911: {
        int16_t a1 = 0;
        uint8_t kind = 0;
        UndoPop(a1);
        UndoPop(kind);
        c_Object& c = UndoCharmAt(a1);
        c.ClassEditCharm(18, std::string(), kind, 0, 0.0f, 0.0f, 0);
        for (int16_t i = 3; i >= 0; --i) {
            int32_t colour = 0;
            UndoPop(colour);
            c.ClassEditCharm(static_cast<int16_t>(14 + i), std::string(), 0, 0, 0.0f, 0.0f, colour);
        }
        UndoPlacedDraw(*this, a1);
        return true;
    }
    default: return false;
    }
}

} // namespace tme
