// The pattern object: the undo entries of floating and placed objects (codes 910 to 914, 1011 to 1013, 2000 to 2013 and 3000).
#include "pattern/c_Object.h"
#include "pattern/c_Object_UndoPlay.h"

#include <algorithm>
#include <utility>

#include "core/b_Controls.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternNotice.h"
#include "platform/Errors.h"

namespace tme {

namespace {

// The record of a slot that holds an object; an entry naming another slot
// cannot be given back.
ObjectSlot& UndoFloatingRecord(int16_t slot) {
    ObjectSlot& r = ObjectTable[slot];
    if (!r.Obj) RaiseError(ErrSubscript, "undo entry names a free object slot");
    return r;
}

// The record of a slot when it holds an object, else null.
ObjectSlot* UndoFloatingRecordIfAny(int16_t slot) {
    if (!ObjectTable.Allocated() || slot < 1 || slot > ObjectTableCount) return nullptr;
    ObjectSlot& r = ObjectTable[slot];
    return r.Obj ? &r : nullptr;
}

} // namespace

bool c_Object::UndoPushFloating(int16_t code, int16_t a1, int16_t a2, int16_t a3, int16_t /*a4*/, int16_t /*a5*/,
                                int16_t /*a6*/, int16_t /*a7*/, int16_t /*a8*/, uint8_t /*b*/, int32_t /*l*/,
                                const std::string& /*s*/) {
    switch (code) {
    case 1011:
        // A snapshot of its own lies below: the next undo after this one
        // gives back the pattern as it was before the drop.
        UndoSave(21);
        UndoPush(ToolPoints[0]);
        UndoPush(SelRect[0]);
        UndoPush(SelGrab[0]);
        UndoPush(SelObject);
        return true;
    case 1012: UndoSave(21); return true;
    case 1013: {
        const ObjectSlot& r = UndoFloatingRecord(SelObject);
        const std::array<float, 2> box = ObjectBoxPos();
        UndoPush(r.PosX);
        UndoPush(r.PosY);
        UndoPush(SelObject);
        UndoPush(box[0]);
        UndoPush(box[1]);
        return true;
    }
    case 2000: UndoPush(SelObject); return true;
    case 2001: UndoPush(PenCount); return true;
    case 2002: {
        // The placement of the object handled in place, and where it stood
        // in the list, so that the undo puts it back there.
        int32_t at = 0;
        for (int32_t i = 1; i <= CharmPlaceCount && at == 0; ++i)
            if (CharmPlacements.at(static_cast<size_t>(i)).Slot == EditObject) at = i;
        if (at == 0) RaiseError(ErrSubscript, "the object handled in place has no placement");
        const CharmPlace& p = CharmPlacements[static_cast<size_t>(at)];
        UndoPush(p.Slot);
        UndoPush(p.X);
        UndoPush(p.Y);
        UndoPush(p.Width);
        UndoPush(p.Height);
        UndoPush(at);
        return true;
    }
    case 2003:
    case 2004:
    case 2005:
    case 2006:
        UndoPush(a1);
        UndoPush(a2);
        return true;
    case 2007:
    case 2008:
    case 2009:
    case 2010:
        UndoPush(a1);
        UndoPush(a2);
        UndoPush(a3);
        return true;
    case 2011:
    case 2012:
        UndoPush(NearObject);
        UndoPush(EditGrab[0]);
        UndoPush(EditGrab[1]);
        UndoPush(EditObject);
        if (code == 2012) {
            for (int32_t i = 1; i <= CharmPlaceCount; ++i) UndoPush(CharmPlacements.at(static_cast<size_t>(i)).Slot);
            UndoPush(CharmPlaceCount);
        }
        return true;
    case 2013: {
        const ObjectSlot& r = UndoFloatingRecord(EditObject);
        const std::array<float, 2> box = ObjectBoxPos();
        CharmPlace p;
        if (NearObject >= 1 && NearObject <= CharmPlaceCount) p = CharmPlacements.at(static_cast<size_t>(NearObject));
        UndoPush(r.PosX);
        UndoPush(r.PosY);
        UndoPush(EditObject);
        UndoPush(box[0]);
        UndoPush(box[1]);
        UndoPush(p.X);
        UndoPush(p.Y);
        UndoPush(NearObject);
        return true;
    }
    case 3000: {
        const std::array<float, 2> box = ObjectBoxPos();
        UndoPush(SelObject);
        UndoPush(box[0]);
        UndoPush(box[1]);
        return true;
    }
    default: return false;
    }
}

bool c_Object::UndoRestoreFloating(int16_t code, UndoPlayState& st) {
    auto redraw = [&] {
        ++UndoRedrawCount;
        PatternTell(*this, kChangedPattern);
    };
    auto drawObject = [&](int16_t slot) {
        PatternTell(*this, kChangedFloating, slot);
    };
    auto boxVisible = [&](bool visible) {
        PatternTell(*this, kChangedBoxShown, visible ? int16_t(-1) : int16_t(0));
    };
    auto hide = [&] {
        PatternTell(*this, kChangedBox, 0);
    };
    // The last placement goes, and its object with it.
    auto dropLastPlacement = [&] {
        if (CharmPlaceCount < 1) return;
        const int16_t slot = CharmPlacements.at(static_cast<size_t>(CharmPlaceCount)).Slot;
        if (UndoFloatingRecordIfAny(slot)) ObjectFree(slot, false);
        --CharmPlaceCount;
        CharmPlacements.resize(static_cast<size_t>(CharmPlaceCount) + 1);
        if (CharmPlaceCount == 0) CharmPlacements[0] = CharmPlace{};
        // The object handled in place may have been that one.
        if (EditObject == slot) {
            EditObject = 0;
            NearObject = 0;
        }
        if (NearObject > CharmPlaceCount) NearObject = 0;
    };
    switch (code) {
    case 1011: {
        UndoPop(SelObject);
        UndoPop(SelGrab[0]);
        UndoPop(SelRect[0]);
        UndoPop(ToolPoints[0]);
        // The snapshot recorded with the entry goes back with it: the drop
        // is one step.
        st.TakeBelow = UndoLastCode == 21;
        const ObjectSlot& r = UndoFloatingRecord(SelObject);
        ObjectBoxMove((r.PosX - 1) * ZoomX[0], (r.PosY - 1) * ZoomY[0]);
        drawObject(SelObject);
        boxVisible(true);
        if (QWidget* box = ObjectBox[0].data()) CursorToControl(box, -1.0f, -1.0f);
        st.FinalNeeded = false;
        redraw();
        return true;
    }
    case 1012:
        hide();
        ToolPoints[0] = 0;
        SelRect[0] = 0;
        SelGrab[0] = 0.0f;
        SelObject = 0;
        st.Rule = 2;
        st.TakeBelow = UndoLastCode == 21;
        return true;
    case 1013:
    case 2013: {
        hide();
        // A run of moves of one drag sequence goes back to where the first
        // began.
        for (;;) {
            float top = 0.0f, left = 0.0f;
            int16_t row = 0, column = 0;
            if (code == 2013) {
                int16_t px = 0, py = 0;
                UndoPop(NearObject);
                UndoPop(py);
                UndoPop(px);
                if (NearObject >= 1 && NearObject <= CharmPlaceCount) {
                    CharmPlace& p = CharmPlacements.at(static_cast<size_t>(NearObject));
                    p.Y = py;
                    p.X = px;
                }
            }
            UndoPop(top);
            UndoPop(left);
            ObjectBoxMove(left, top);
            int16_t& slot = code == 2013 ? EditObject : SelObject;
            UndoPop(slot);
            UndoPop(row);
            UndoPop(column);
            ObjectSlot& r = UndoFloatingRecord(slot);
            r.PosY = row;
            r.PosX = column;
            if (UndoLastCode != code || UndoEntryCount <= 1) break;
            int16_t below = 0, prev = 0;
            UndoPop(below);
            UndoPop(prev);
            UndoLastCode = prev;
            --UndoEntryCount;
        }
        drawObject(code == 2013 ? EditObject : SelObject);
        boxVisible(true);
        return true;
    }
    case 2000:
        UndoPop(SelObject);
        if (UndoFloatingRecordIfAny(SelObject)) ObjectSetLink(SelObject, 0);
        dropLastPlacement();
        st.FinalNeeded = false;
        redraw();
        st.Rule = 3;
        return true;
    case 2001: {
        int16_t count = 0;
        dropLastPlacement();
        UndoPop(count);
        UndoPensCut(count);
        WindowFlagsSet(OwnerWindow, 1, false);
        st.FinalNeeded = false;
        redraw();
        return true;
    }
    case 2002: {
        int32_t at = 0;
        CharmPlace p;
        UndoPop(at);
        UndoPop(p.Height);
        UndoPop(p.Width);
        UndoPop(p.Y);
        UndoPop(p.X);
        UndoPop(p.Slot);
        // Back where it stood: the placements above it keep their order.
        const int32_t count = CharmPlaceCount + 1;
        if (at < 1 || at > count) at = count;
        CharmPlacements.resize(static_cast<size_t>(CharmPlaceCount) + 1);
        CharmPlacements.insert(CharmPlacements.begin() + at, p);
        CharmPlaceCount = count;
        EditObject = p.Slot;
        NearObject = static_cast<int16_t>(at);
        if (UndoFloatingRecordIfAny(EditObject)) ObjectSetLink(EditObject, 0);
        drawObject(EditObject);
        st.FinalNeeded = false;
        redraw();
        st.Rule = 4;
        return true;
    }
    case 2003:
    case 2004:
    case 2005:
    case 2006: {
        int16_t a2 = 0, a1 = 0;
        UndoPop(a2);
        UndoPop(a1);
        ObjectSlot& r = UndoFloatingRecord(a1);
        if (code <= 2004) {
            r.Obj->AreaRotate(a2 == 0);
            // The selection's record keeps the size of its content.
            r.SizeW = r.Obj->Width;
            r.SizeH = r.Obj->Height;
        } else {
            r.Obj->AreaFlip(a2 != 0);
        }
        drawObject(SelObject);
        return true;
    }
    case 2007:
    case 2008:
    case 2009:
    case 2010: {
        int16_t a3 = 0, a2 = 0, a1 = 0;
        UndoPop(a3);
        UndoPop(a2);
        UndoPop(a1);
        ObjectSlot& r = UndoFloatingRecord(a1);
        if (code <= 2008) {
            if (a3 < 1 || a3 > CharmPlaceCount) RaiseError(ErrSubscript, "undo placement number");
            r.Obj->AreaRotate(a2 == 0);
            CharmPlace& p = CharmPlacements.at(static_cast<size_t>(a3));
            std::swap(p.Width, p.Height);
            // The object's record keeps the size of its content, as the
            // handles and the drag read it.
            r.SizeW = r.Obj->Width;
            r.SizeH = r.Obj->Height;
        } else {
            r.Obj->AreaFlip(a2 != 0);
        }
        drawObject(EditObject);
        return true;
    }
    case 2011:
    case 2012: {
        if (code == 2012) {
            int32_t n = 0;
            UndoPop(n);
            if (n < 0) RaiseError(ErrSubscript, "undo placement count");
            std::vector<int16_t> order(static_cast<size_t>(n) + 1, 0);
            for (int32_t i = n; i >= 1; --i) UndoPop(order[static_cast<size_t>(i)]);
            // The saved order is given back when the list holds the same
            // objects; otherwise it stays as it is.
            if (n == CharmPlaceCount) {
                std::vector<CharmPlace> list(static_cast<size_t>(n) + 1);
                bool complete = true;
                for (int32_t i = 1; i <= n && complete; ++i) {
                    complete = false;
                    for (int32_t j = 1; j <= n; ++j)
                        if (CharmPlacements.at(static_cast<size_t>(j)).Slot == order[static_cast<size_t>(i)]) {
                            list[static_cast<size_t>(i)] = CharmPlacements[static_cast<size_t>(j)];
                            complete = true;
                            break;
                        }
                }
                if (complete) std::copy(list.begin() + 1, list.end(), CharmPlacements.begin() + 1);
            }
        }
        UndoPop(EditObject);
        UndoPop(EditGrab[1]);
        UndoPop(EditGrab[0]);
        UndoPop(NearObject);
        // The marks around the placement near the pointer go; the placement
        // handled in place stays the one just restored (hiding the marks
        // resets it).
        const int16_t handled = NearObject;
        PatternTell(*this, kChangedHover, 0);
        NearObject = handled;
        drawObject(EditObject);
        if (code == 2011) {
            boxVisible(true);
        } else {
            boxVisible(EditObject > 0);
            if (EditObject > 0) {
                PatternTell(*this, kChangedBox, -1);
            } else {
                hide();
            }
        }
        st.FinalNeeded = false;
        redraw();
        return true;
    }
    case 3000: {
        float top = 0.0f, left = 0.0f;
        hide();
        UndoPop(top);
        UndoPop(left);
        ObjectBoxMove(left, top);
        UndoPop(SelObject);
        ToolPoints[0] = 0;
        SelRect[0] = 0;
        SelGrab[0] = 0.0f;
        NearObject = 0;
        return true;
    }
    default: return false;
    }
}

} // namespace tme
