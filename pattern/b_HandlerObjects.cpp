#include "pattern/b_HandlerObjects.h"

#include <algorithm>

#include "core/c_Lang.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

// ---------------------------------------------------------------------------
// The table

ObjectSlot& ObjectTableArray::operator[](int32_t slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) RaiseError(ErrSubscript, "object slot out of range");
    return slots_[static_cast<size_t>(slot)];
}

void ObjectTableArray::Grow(int16_t count) {
    if (count < 0) RaiseError(ErrSubscript, "object table size");
    if (static_cast<size_t>(count) + 1 > slots_.size()) slots_.resize(static_cast<size_t>(count) + 1);
}

void ObjectTableArray::Reset() {
    // Objects end outside the table, so that nothing they do while ending
    // finds a half-emptied table.
    std::deque<ObjectSlot> old;
    old.swap(slots_);
    old.clear();
}

namespace {

// The highest slot that loops over objects may visit.
int16_t ObjectLoopEnd() {
    if (!ObjectTable.Allocated()) return 0;
    return ObjectTableCount < 0 ? int16_t(0) : ObjectTableCount;
}

// The slot's record when it lies in the table, else null.
ObjectSlot* SlotIfAny(int32_t slot) {
    if (!ObjectTable.Allocated() || slot < 0 || slot > ObjectTableCount) return nullptr;
    return &ObjectTable[slot];
}

// The object of a slot; a free slot is ErrSubscript as well.
std::shared_ptr<c_Object> ObjectOf(int16_t slot) {
    std::shared_ptr<c_Object> o = ObjectTable[slot].Obj;
    if (!o) RaiseError(ErrSubscript, "object slot is free");
    return o;
}

// Sets the first value of AreaRect back to 0 on every way out.
struct AreaRectReset {
    ~AreaRectReset() { AreaRect[0] = 0; }
};

ObjectWindowRecord WindowRecordOf(const WindowSlot& w) {
    ObjectWindowRecord r;
    r.WinNumber = w.WinNumber;
    r.DocumentObject = w.ObjIndex;
    r.FilePath = w.FileName;
    r.FolderKind = w.FolderKind;
    r.HasQuiltEditor = w.Qeditor != nullptr;
    r.PathEditActive = w.QuiltMode;
    ContentView& v = r.View;
    v.CutoutShape = w.PicNames[1];
    v.UnderlayFile = w.PicNames[0];
    v.UnderlayMode = w.UnderlayMode;
    v.UnderlayPlace = {w.UnderlayPos[0], w.UnderlayPos[1], w.UnderlaySize[0], w.UnderlaySize[1]};
    v.UnderlayLevel = w.UnderlayFade;
    v.OutlineFile = w.MountShape;
    v.OutlineColor1 = w.MountColor;
    v.OutlineColor2 = w.MountShade;
    v.OutlineSize = w.MountMargin;
    v.OutlineStyle = w.MountFlags;
    v.MatNumber = w.MountPicture;
    v.FrameShape = w.FrameShape;
    v.LogoNumber = w.InfoOption;
    v.MarkerFlag1 = w.MarkerColor;
    v.MarkerFlag2 = w.MarkerSize;
    v.GlyphWidth = w.FontWidth;
    v.GlyphHeight = w.FontHeight;
    v.GlyphSpacing = w.FontBelow;
    v.CurrentTool = w.Tool;
    v.CurrentPen = w.CurPen;
    v.PatternFamily = w.CraftKind;
    return r;
}

void WindowViewStore(WindowSlot& w, const ContentView& v) {
    w.PicNames[1] = v.CutoutShape;
    w.PicNames[0] = v.UnderlayFile;
    w.UnderlayMode = v.UnderlayMode;
    w.UnderlayPos = {v.UnderlayPlace[0], v.UnderlayPlace[1]};
    w.UnderlaySize = {v.UnderlayPlace[2], v.UnderlayPlace[3]};
    w.UnderlayFade = v.UnderlayLevel;
    w.MountShape = v.OutlineFile;
    w.MountColor = v.OutlineColor1;
    w.MountShade = v.OutlineColor2;
    w.MountMargin = v.OutlineSize;
    w.MountFlags = v.OutlineStyle;
    w.MountPicture = v.MatNumber;
    w.FrameShape = v.FrameShape;
    w.InfoOption = v.LogoNumber;
    w.MarkerColor = v.MarkerFlag1;
    w.MarkerSize = v.MarkerFlag2;
    w.FontWidth = v.GlyphWidth;
    w.FontHeight = v.GlyphHeight;
    w.FontBelow = v.GlyphSpacing;
    w.Tool = v.CurrentTool;
    w.CurPen = v.CurrentPen;
    w.CraftKind = v.PatternFamily;
}

} // namespace

void ObjectTableReset() {
    ObjectTable.Reset();
    ObjectTableCount = 0;
    ObjectNewSlot = 0;
    AreaRect = {};
    ObjectNoSnapshot = 0;
    ClipboardSlot = 0;
    MaskWork = PixelMaskGrid{};
}

bool WindowObjectRecordRead(int16_t window, ObjectWindowRecord& out) {
    const WindowSlot* w = WindowIfUsed(window);
    if (!w) return false;
    out = WindowRecordOf(*w);
    return true;
}

bool WindowObjectKindRead(int16_t window, ObjectWindowKind& out) {
    const WindowSlot* w = WindowIfUsed(window);
    if (!w) return false;
    // As WindowRecordOf takes them.
    out.GlyphWidth = w->FontWidth;
    out.PatternFamily = w->CraftKind;
    out.HasQuiltEditor = w->Qeditor != nullptr;
    return true;
}

void WindowObjectViewWrite(int16_t window, const ContentView& view) {
    if (WindowSlot* w = WindowIfUsed(window)) WindowViewStore(*w, view);
}

bool ObjectRecordRead(int16_t slot, ObjectTableRecord& out) {
    const ObjectSlot* s = slot >= 1 ? SlotIfAny(slot) : nullptr;
    if (!s) return false;
    out.PosX = s->PosX;
    out.PosY = s->PosY;
    out.SizeW = s->SizeW;
    out.SizeH = s->SizeH;
    out.Name = s->Name;
    out.Texts = s->Texts;
    out.Kind = s->FloatKind;
    out.Locked = s->FloatState;
    out.Layer = s->Layer;
    return true;
}

bool ObjectPlaceRead(int16_t slot, ObjectTablePlace& out) {
    const ObjectSlot* s = slot >= 1 ? SlotIfAny(slot) : nullptr;
    if (!s) return false;
    out.PosX = s->PosX;
    out.PosY = s->PosY;
    out.SizeW = s->SizeW;
    out.SizeH = s->SizeH;
    out.Kind = s->FloatKind;
    out.Locked = s->FloatState;
    out.Layer = s->Layer;
    return true;
}

void ObjectRecordWrite(int16_t slot, const ObjectTableRecord& record) {
    ObjectSlot* s = slot >= 1 ? SlotIfAny(slot) : nullptr;
    if (!s) return;
    s->PosX = record.PosX;
    s->PosY = record.PosY;
    s->SizeW = record.SizeW;
    s->SizeH = record.SizeH;
    s->Name = record.Name;
    s->Texts = record.Texts;
    s->FloatKind = record.Kind;
    s->FloatState = record.Locked;
    s->Layer = record.Layer;
}

c_Object* ObjectInSlot(int16_t slot) {
    const ObjectSlot* s = slot >= 1 ? SlotIfAny(slot) : nullptr;
    return s ? s->Obj.get() : nullptr;
}

int16_t ObjectTableRowRead(int16_t slot, ObjectTableRow& out) {
    if (!ObjectTable.Allocated()) return 0;
    if (const ObjectSlot* s = slot >= 1 ? SlotIfAny(slot) : nullptr) {
        out.InUse = s->InUse;
        out.Parent = s->Parent;
        out.Owner = s->Owner;
        out.LinkMark = s->Link;
        out.Kind = s->FloatKind;
        out.SizeW = s->SizeW;
        out.SizeH = s->SizeH;
        out.Name = s->Name;
    }
    return ObjectTableCount;
}

// ---------------------------------------------------------------------------
// Objects of windows

std::shared_ptr<c_Object> ObjectOfWindow(int16_t window) {
    const int16_t index = WindowTable[window].ObjIndex;
    return ObjectTable[index].Obj;
}

std::shared_ptr<c_Object> ObjectOfWindowIfAny(int16_t window) {
    if (window < kWindowSlotFirst || window > kWindowSlotMax) return nullptr;
    const ObjectSlot* s = SlotIfAny(WindowTable[window].ObjIndex);
    return s ? s->Obj : nullptr;
}

// ---------------------------------------------------------------------------
// Creating and freeing

int16_t ObjectCreate(int16_t owner, const std::string& name, int16_t parent, int16_t x, int16_t y, int16_t w,
                     int16_t h, uint8_t kind, uint8_t layer) {
    int16_t slot = 0;
    for (int32_t s = 1; s <= ObjectLoopEnd(); ++s) {
        if (ObjectTable[s].InUse != -1) {
            slot = static_cast<int16_t>(s);
            break;
        }
    }
    if (slot == 0) {
        const int16_t count = CheckedAdd<int16_t>(ObjectTable.Allocated() ? ObjectTableCount : int16_t(0), 1);
        ObjectTable.Grow(count);
        ObjectTableCount = count;
        slot = count;
    }
    ObjectNewSlot = slot;
    ObjectCreateInfo info;
    info.OwnerWindow = CurrentWindow;
    info.ObjectId = slot;
    info.Empty = ObjectNoSnapshot != 0;
    info.Area = AreaRectValue{AreaRect[0], AreaRect[1], AreaRect[2], AreaRect[3]};
    auto object = std::make_shared<c_Object>(info);

    ObjectSlot& r = ObjectTable[slot];
    r.Obj = std::move(object);
    r.InUse = -1;
    r.Parent = parent;
    r.Owner = owner;
    r.Name = name;
    r.Texts = {};
    r.Link = 0;
    r.PosX = x;
    r.PosY = y;
    r.SizeW = w;
    r.SizeH = h;
    r.FloatKind = kind;
    r.FloatState = 0;
    r.Layer = layer;
    r.Pics = {};
    return slot;
}

namespace {

void FreeOne(int16_t slot) {
    ObjectSlot& r = ObjectTable[slot];
    std::shared_ptr<c_Object> object = std::move(r.Obj);
    r.Obj.reset();
    r.Pics = {};
    r.InUse = 0;
    r.Link = 0;
    r.Parent = -1;
    r.Owner = -1;
    r.PosX = 0;
    r.PosY = 0;
    r.SizeW = 0;
    r.SizeH = 0;
    r.FloatKind = 0;
    r.Layer = 0;
    // The object ends here, with its record already free.
    object.reset();
}

} // namespace

void ObjectFree(int16_t slot, bool withChildren) {
    ObjectTable[slot];   // the slot must lie in the table
    if (withChildren) {
        for (int32_t s = ObjectLoopEnd(); s >= 1; --s) {
            const ObjectSlot& r = ObjectTable[s];
            if (r.Parent == slot && r.InUse != 0) FreeOne(static_cast<int16_t>(s));
        }
    }
    FreeOne(slot);
}

int16_t ObjectDuplicate(int16_t source, int16_t owner, int16_t parent, const std::string& name) {
    const std::shared_ptr<c_Object> src = ObjectOf(source);
    src->ClassSetData(0, 128);
    int16_t slot = 0;
    try {
        const ObjectSlot& r = ObjectTable[source];
        const int16_t w = r.SizeW, h = r.SizeH;
        const uint8_t kind = r.FloatKind, layer = r.Layer;
        slot = ObjectCreate(owner, name.empty() ? std::string("Dupplicated") : name, parent, 1, 1, w, h, kind,
                            layer);
    } catch (...) {
        src->ClassSetData(0, 0);
        throw;
    }
    src->ClassSetData(0, 0);
    return slot;
}

void ObjectSetLink(int16_t slot, int16_t value) {
    ObjectSlot& r = ObjectTable[slot];
    r.Link = value;
    r.Pics = {};
}

int16_t ObjectCreateArea(int16_t owner, int16_t source, const std::array<int32_t, 4>& rect, uint8_t mode,
                         const std::string& name) {
    // Every value is checked before anything changes.
    if (mode > 127) RaiseError(ErrOverflow, "area mode above 127");
    const int16_t x = Narrow16(rect[0]);
    const int16_t y = Narrow16(rect[1]);
    const int16_t w = Narrow16(int64_t(rect[2]) - rect[0] + 1);
    const int16_t h = Narrow16(int64_t(rect[3]) - rect[1] + 1);
    const std::shared_ptr<c_Object> src = ObjectOf(source);

    AreaRectReset reset;
    AreaRect = rect;
    src->ClassSetData(0, static_cast<uint8_t>(mode + 128));
    return ObjectCreate(owner, name.empty() ? std::string("Area") : name, source, x, y, w, h, 0, 0);
}

void ObjectTransfer(int16_t source, int16_t target, bool markSource, int16_t areaMode) {
    const std::shared_ptr<c_Object> src = ObjectOf(source);
    const std::shared_ptr<c_Object> dst = ObjectOf(target);

    src->ClassSetData(0, 0);
    src->ClassGetUsage(0, 0);
    {
        AreaRectReset reset;
        const ObjectSlot& r = ObjectTable[source];
        AreaRect = {r.PosX, r.PosY, r.SizeW, r.SizeH};
        dst->ClassGetArea(areaMode);
    }
    if (markSource) ObjectSetLink(source, -1);
    dst->ClassSetData(0, 0);
}

std::string ObjectDisplayName(const std::string& name) {
    if (name == "$USR$") return LangText(0x1085);
    if (name == "$PST$") return LangText(0x1086);
    return name;
}

// ---------------------------------------------------------------------------
// Placements by layer

namespace {

void CheckList(const std::vector<CharmPlace>& placements, int32_t count) {
    if (count < 0 || static_cast<size_t>(count) + 1 > placements.size())
        RaiseError(ErrSubscript, "placement count beyond the list");
}

// The layer of the object of a placement.
uint8_t LayerOf(const CharmPlace& place) {
    const uint8_t layer = ObjectTable[place.Slot].Layer;
    if (layer > 2) RaiseError(ErrSubscript, "placed object with an unknown layer");
    return layer;
}

} // namespace

int16_t ObjectsOrderByLayer(int16_t index, std::vector<CharmPlace>& placements, int32_t count) {
    CheckList(placements, count);
    if (index < 0 || index > count) RaiseError(ErrSubscript, "placement index");
    std::vector<uint8_t> layers(static_cast<size_t>(count) + 1, 0);
    for (int32_t i = 1; i <= count; ++i) layers[static_cast<size_t>(i)] = LayerOf(placements[static_cast<size_t>(i)]);

    std::vector<CharmPlace> ordered;
    ordered.reserve(static_cast<size_t>(count));
    int16_t newIndex = 0;
    for (uint8_t pass : {uint8_t(1), uint8_t(2), uint8_t(0)}) {
        for (int32_t i = 1; i <= count; ++i) {
            if (layers[static_cast<size_t>(i)] != pass) continue;
            ordered.push_back(placements[static_cast<size_t>(i)]);
            if (i == index) newIndex = static_cast<int16_t>(ordered.size());
        }
    }
    std::copy(ordered.begin(), ordered.end(), placements.begin() + 1);
    return newIndex;
}

int16_t ObjectStackMove(int16_t index, std::vector<CharmPlace>& placements, int32_t count, int16_t mode) {
    if (count < 2) return index;
    CheckList(placements, count);
    if (index < 1 || index > count) RaiseError(ErrSubscript, "placement index");
    auto at = [&](int32_t i) -> CharmPlace& { return placements[static_cast<size_t>(i)]; };
    int16_t newIndex = 0;
    switch (mode) {
    case 0:
        if (index == count) return index;
        std::rotate(placements.begin() + index, placements.begin() + index + 1, placements.begin() + count + 1);
        newIndex = static_cast<int16_t>(count);
        break;
    case 1:
        if (index == count) return index;
        std::swap(at(index), at(index + 1));
        newIndex = static_cast<int16_t>(index + 1);
        break;
    case 2:
        if (index == 1) return index;
        std::swap(at(index), at(index - 1));
        newIndex = static_cast<int16_t>(index - 1);
        break;
    case 3:
        if (index == 1) return index;
        std::rotate(placements.begin() + 1, placements.begin() + index, placements.begin() + index + 1);
        newIndex = 1;
        break;
    default:
        newIndex = 0;
        break;
    }
    return ObjectsOrderByLayer(newIndex, placements, count);
}

int16_t ObjectGroupPosition(int16_t index, const std::vector<CharmPlace>& placements, int32_t count) {
    if (count == 1) return 0;
    CheckList(placements, count);
    if (index < 1 || index > count) RaiseError(ErrSubscript, "placement index");
    const uint8_t layer = LayerOf(placements[static_cast<size_t>(index)]);
    int32_t n = 0, k = 0;
    for (int32_t i = 1; i <= count; ++i) {
        if (LayerOf(placements[static_cast<size_t>(i)]) != layer) continue;
        ++n;
        if (i == index) k = n;
    }
    int16_t bits = 0;
    if (k < n) bits += 1;
    if (k < n - 1) bits += 2;
    if (k >= 2) bits += 8;
    if (k >= 3) bits += 4;
    return bits;
}

} // namespace tme
