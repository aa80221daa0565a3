// The pattern object: floating objects (cloning, pixel masks, tooltips, the
// near-object mark, the end-point handles of a back stitch) and leaving the
// selection and chain modes.
#include "pattern/b_TextKeys.h"
#include "pattern/c_Object.h"

#include <algorithm>
#include <cmath>

#include "core/b_Controls.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_ToolTip.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternNotice.h"
#include "core/b_Skins.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"

namespace tme {

namespace {

// The record of a slot that holds an object, else null.
ObjectSlot* FloatingSlotIfLive(int32_t slot) {
    // Valid slots run from 1 to ObjectTableCount, so 0, which EditObject and SelObject hold when
    // there is no object, gives null, as does a table not yet allocated.
    if (!ObjectTable.Allocated() || slot < 1 || slot > ObjectTableCount) return nullptr;
    ObjectSlot& r = ObjectTable[slot];
    return r.Obj ? &r : nullptr;
}

// A pixel offset: N(cells x zoom) \ N(twips per pixel), as 16 bits.
int16_t FloatingPixelOffset(int32_t cells, float zoom, float twipsPerPixel) {
    // Both values become whole numbers before the integer division, which cuts toward zero: 2
    // cells at zoom 150 with 15 twips per pixel give 300 / 15 = 20, and -1 cell at zoom 100 gives
    // -100 / 15 = -6.
    const int32_t twips = CLng(static_cast<double>(static_cast<float>(cells) * zoom));
    const int32_t perPixel = CLng(twipsPerPixel);
    // Integer division by zero is undefined in C++, so a scale that converts to 0 is raised as an
    // error instead.
    if (perPixel == 0) RaiseError(ErrDivisionByZero, "no twips per pixel");
    return Narrow16(twips / perPixel);
}

// Sets the view's tooltip through the window's tooltip object.
void FloatingTipSet(const c_Object& o, const std::string& text) {
    // A missing view or tooltip object makes this a no-op, so callers need not check for either.
    QWidget* view = o.ViewPicture[0].data();
    const std::shared_ptr<c_ToolTip> tip = WindowToolTip(o.OwnerWindow);
    if (view && tip) tip->SetToolText(view, text);
}

// The two limits may come in either order, and both count as inside.
bool FloatingBetween(float v, float a, float b) { return v >= std::min(a, b) && v <= std::max(a, b); }

} // namespace

// ---------------------------------------------------------------------------
// The floating object's box

std::array<float, 2> c_Object::ObjectBoxPos() const {
    // A missing box also reads as 0, 0, so the result alone does not tell whether there is a box.
    const QWidget* box = ObjectBox[0].data();
    if (!box) return {0.0f, 0.0f};
    if (const auto* p = dynamic_cast<const PictureBox*>(box)) return {p->Left(), p->Top()};
    return {static_cast<float>(LeftTw(box)), static_cast<float>(TopTw(box))};
}

// Chooses by widget type just as ObjectBoxPos does, so a position read there can be written back
// here. Without a box nothing happens.
void c_Object::ObjectBoxMove(float left, float top) {
    QWidget* box = ObjectBox[0].data();
    if (!box) return;
    if (auto* p = dynamic_cast<PictureBox*>(box)) p->Move(left, top);
    else MoveTw(box, left, top);
}

// ---------------------------------------------------------------------------
// Cloning

void c_Object::UndoPasteGroup(int32_t countBefore, int32_t countAfterEntry, int32_t countAfterLeave) {
    // Joins the undo entries written since countBefore by adding entry 4008 with their number.
    // With 10 entries before, 11 after the first save, 12 after leaving and 13 after the last
    // save, l is 3. If the first save did not add exactly one entry, or leaving added more than
    // one, no group is written.
    if (countAfterEntry != countBefore + 1 || countAfterLeave - countAfterEntry > 1) return;
    const int32_t l = UndoEntryCount - countBefore;
    if (l >= 2) UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, l);
}

void c_Object::ObjectClone() {
    // The floating object, the view and the editor that picks the copy up
    // are needed; without them nothing changes.
    const ObjectSlot* source = FloatingSlotIfLive(EditObject);
    if (!source) RaiseError(ErrInvalidArgument, "no floating object to copy");
    // The callback is used only at the very end, but it is tested here, before the first undo
    // entry, so that a clone cannot stop halfway for lack of it.
    if (!MouseDownLink) RaiseError(ErrInvalidArgument, "a copied object cannot be picked up");
    const PenWindowState view = PenWindowGet();
    // The view size is the divisor for the pointer position passed to MouseDownLink, so zero must
    // be refused.
    if (view.ViewWidth < 1 || view.ViewHeight < 1) RaiseError(ErrInvalidArgument, "no view to place the copy in");

    const int32_t countBefore = UndoEntryCount;
    UndoSave(3000);
    const int32_t countAfterEntry = UndoEntryCount;
    // What is needed from the source is copied out first: LeaveAnySelected sets EditObject to 0,
    // and source points into the table that the duplication works on.
    const int16_t from = EditObject;
    const std::string name = source->Name;
    int16_t x = source->PosX, y = source->PosY;
    const int16_t w = source->SizeW, h = source->SizeH;
    // One cell right and one down, where the view still shows the copy.
    if (int32_t(x) - view.ViewLeft + w - 1 < view.ViewWidth) x = CheckedAdd<int16_t>(x, 1);
    // With ViewTop 10, ViewHeight 20 and a height of 5, y = 25 gives 19 and moves to 26, while y =
    // 26 gives 20 and stays, so the copy then keeps the source's row.
    if (int32_t(y) - view.ViewTop + h - 1 < view.ViewHeight) y = CheckedAdd<int16_t>(y, 1);
    // The old floating object must end before the copy takes its place. This may write an undo
    // entry of its own, which the count on the next line lets UndoPasteGroup see.
    LeaveAnySelected(0);
    const int32_t countAfterLeave = UndoEntryCount;
    const int16_t slot = ObjectDuplicate(from, OwnerWindow, ObjectId, name);
    ClassSetData(0, 0);
    // The copy's placement is taken back by its own entry.
    UndoSave(2001);
    UndoPasteGroup(countBefore, countAfterEntry, countAfterLeave);
    // Placements are numbered from 1, so the vector holds one element more than the count. The
    // copy goes to the end, which is the top of the stack.
    CharmPlaceCount = CheckedAdd<int32_t>(CharmPlaceCount, 1);
    CharmPlacements.resize(static_cast<size_t>(CharmPlaceCount) + 1);
    CharmPlacements[static_cast<size_t>(CharmPlaceCount)] = CharmPlace{slot, x, y, w, h, 0};
    ObjectSlot& r = ObjectTable[slot];
    // The slot record and the placement must carry the same position.
    r.PosX = x;
    r.PosY = y;
    // A zero first element marks these as unset; LeaveAnySelected tests SelRect[0] to decide
    // whether a selection is floating.
    ToolPoints[0] = 0;
    SelRect[0] = 0;
    SelGrab[0] = 0.0f;
    SelObject = 0;
    PatternTell(*this, kChangedFloating, slot);
    // The copy was appended last, so the count is also its placement number.
    NearObject = Narrow16(CharmPlaceCount);
    // Acts as a press on the middle of the copy, given as a fraction of the view: x = 12, ViewLeft
    // = 10, w = 4 and ViewWidth = 20 give (2 + 2) / 20 = 0.2.
    MouseDownLink(*this, 1, (static_cast<float>(x - view.ViewLeft) + w * 0.5f) / static_cast<float>(view.ViewWidth),
                  (static_cast<float>(y - view.ViewTop) + h * 0.5f) / static_cast<float>(view.ViewHeight), 0);
    EditGrab[0] = 0.0f;
}

// ---------------------------------------------------------------------------
// Pixel masks

bool c_Object::ObjectCatch(int16_t x, int16_t y) const {
    // A mask value of 0 is a covered pixel and other values are see-through. Points outside the
    // mask never hit.
    return PixelMask.InBounds(x, y) && PixelMask.At(x, y) == 0;
}

// Operation 0 drives the other two: it has the object in slot load its full mask into MaskWork
// (1), then has each covering charm remove the pixels it hides (2). Other operation numbers do
// nothing.
void c_Object::ObjectMaskOp(int16_t operation, int16_t slot, int16_t xOffset, int16_t yOffset) {
    switch (operation) {
    case 1: MaskWork = PixelMask; return;
    case 2:
        // Where this object covers a pixel, the visible mask loses it.
        IgnoreErrors([&] {
            for (int32_t r = 0; r <= PixelMask.H; ++r)
                for (int32_t c = 0; c <= PixelMask.W; ++c) {
                    // The offset turns this object's pixel into one of the mask below: with
                    // xOffset 20, column 3 meets column 23. Pixels that fall outside that mask are
                    // skipped.
                    const int32_t tx = c + xOffset, ty = r + yOffset;
                    if (!MaskWork.InBounds(tx, ty)) continue;
                    if (PixelMask.At(c, r) == 0 && MaskWork.At(tx, ty) == 0) MaskWork.At(tx, ty) = 255;
                }
        });
        return;
    case 0: break;
    default: return;
    }
    // Returns the lowest placement number that uses the slot, or 0 if it is not placed.
    auto placementOf = [&](int16_t s) -> int32_t {
        for (int32_t k = 1; k <= CharmPlaceCount && static_cast<size_t>(k) < CharmPlacements.size(); ++k)
            if (CharmPlacements[static_cast<size_t>(k)].Slot == s) return k;
        return 0;
    };
    const int32_t k = placementOf(slot);
    if (k == 0) return;
    const ObjectSlot* base = FloatingSlotIfLive(slot);
    if (!base) return;
    const int16_t bx = CharmPlacements[static_cast<size_t>(k)].X, by = CharmPlacements[static_cast<size_t>(k)].Y;
    // This must come before the covering charms, because operation 2 only takes pixels away from
    // what is already in MaskWork.
    base->Obj->ObjectMaskOp(1, 0, 0, 0);
    // The charms placed above it, and the floating charm, hide its pixels.
    auto cover = [&](const CharmPlace& p) {
        // Only objects of kind 1 hide pixels here, the same kind that ObjectTipText tests pixel by
        // pixel.
        const ObjectSlot* o = FloatingSlotIfLive(p.Slot);
        if (!o || o->FloatKind != 1) return;
        o->Obj->ObjectMaskOp(2, 0, FloatingPixelOffset(p.X - bx, ZoomX[0], TwipsPerPixelX),
                             FloatingPixelOffset(p.Y - by, ZoomY[0], TwipsPerPixelY));
    };
    for (int32_t j = k + 1; j <= CharmPlaceCount; ++j) cover(CharmPlacements[static_cast<size_t>(j)]);
    // The floating charm counts as on top even if its placement number is below k. If it was
    // already handled in the loop, the second pass finds nothing left to remove.
    if (EditObject != slot && EditObject >= 1) {
        const int32_t e = placementOf(EditObject);
        if (e != 0) cover(CharmPlacements[static_cast<size_t>(e)]);
    }
}

// ---------------------------------------------------------------------------
// Tooltip, near mark, back-stitch handles

int32_t c_Object::ObjectTipText(int16_t x, int16_t y, float fx, float fy, int16_t remember) {
    // Finds the topmost placed object under the pointer, sets the tooltip for it and returns its
    // placement number, or 0. x and y are the whole cell, fx and fy the exact position in cells.
    int32_t hit = 0;
    const ObjectSlot* hitSlot = nullptr;
    // The pixel of a charm's picture under the pointer; a pixel beyond 16
    // bits lies outside every picture.
    auto pixel = [](float cells, float zoom, float perPixel, int16_t& out) {
        const double v = std::nearbyint(static_cast<double>(cells * zoom / perPixel));
        // The range is checked before the cast, since converting a floating value that does not
        // fit is undefined. A zero scale ends up here too, as infinity or NaN.
        if (!std::isfinite(v) || v < -32768.0 || v > 32767.0) return false;
        out = static_cast<int16_t>(v);
        return true;
    };
    // Runs from the top of the stack down, so the first hit is the one the user sees. The limit
    // also holds if the vector is shorter than the count; an empty one gives -1 and no pass.
    for (int32_t k = std::min<int32_t>(CharmPlaceCount, static_cast<int32_t>(CharmPlacements.size()) - 1); k >= 1;
         --k) {
        const CharmPlace& p = CharmPlacements[static_cast<size_t>(k)];
        const int32_t xa = p.X, xb = int32_t(p.X) + p.Width - 1;
        const int32_t ya = p.Y, yb = int32_t(p.Y) + p.Height - 1;
        // Both edges belong to the box: X = 10 with Width = 4 covers cells 10 to 13.
        if (x < std::min(xa, xb) || x > std::max(xa, xb) || y < std::min(ya, yb) || y > std::max(ya, yb)) continue;
        const ObjectSlot* o = FloatingSlotIfLive(p.Slot);
        if (!o) continue;
        bool isHit = true;
        // Kind 0 answers only while it is the InfoObject, kind 1 only on a covered pixel; for
        // other kinds the box is enough. A miss lets the search go on to the objects below.
        if (o->FloatKind == 0) {
            isHit = InfoObject == p.Slot;
        } else if (o->FloatKind == 1) {
            int16_t px = 0, py = 0;
            isHit = pixel(fx - p.X, ZoomX[0], TwipsPerPixelX, px) && pixel(fy - p.Y, ZoomY[0], TwipsPerPixelY, py) &&
                    o->Obj->ObjectCatch(px, py);
        }
        if (isHit) {
            hit = k;
            hitSlot = o;
            break;
        }
    }
    // The caller decides whether the hit is kept; a remembered miss stores 0.
    if (remember != 0) TipPlacement = static_cast<int16_t>(hit);

    std::string t;
    // Bit 32 switches the text off, but the hit is still remembered and returned.
    if (hitSlot && (CfgDispObOl & 32) == 0) {
        const c_Object& obj = *hitSlot->Obj;
        const std::string& text2 = hitSlot->Texts[0];
        const std::string& text3 = hitSlot->Texts[1];
        t = hitSlot->Texts[2];
        if (!text3.empty()) t += (t.empty() ? "" : " - ") + ObjectDisplayName(text3);
        if (!t.empty()) t += LineBreak;
        if (!text2.empty()) t += text2 + " - ";
        t += Quoted(StrReplace("&", "&&&", hitSlot->Name), true);
        if (obj.ClassIsChaEditable(4, 0, 0) != 0) t += " - " + std::to_string(obj.ClassPicDpi()) + " dpi";
        t += LineBreak + LangText(0x400F) + ": " +
             LangText(0x500E, std::to_string(hitSlot->SizeW) + "x" + std::to_string(hitSlot->SizeH));
        if (obj.ClassIsChaEditable(3, 0, 0) != 0) {
            std::string d = TrimNewlines(obj.CharmText, false);
            if (d.find('@') != std::string::npos) {
                // Lines with information keys: each is shown as the
                // pattern fills it in.
                std::vector<std::string> keys;
                // The parts are read from index 1 up to the returned count.
                const int16_t n = SplitList(d, LineBreak, keys, true);
                std::string joined;
                for (int16_t i = 1; i <= n; ++i)
                    joined += LineBreak + TextKeysExpand(OwnerWindow, keys[static_cast<size_t>(i)]);
                // Each expanded line was given a line break in front, so the joined text starts
                // with one and is trimmed again.
                d = TrimNewlines(joined, false);
            }
            t += LineBreak + LineBreak + d;
        }
    }
    // Set on a miss as well, so that the text of the last object does not stay behind.
    FloatingTipSet(*this, t);
    return hit;
}

void c_Object::ObjectNearSet(int16_t index) {
    // Stored before the notice goes out, so that a receiver reading NearObject finds the new
    // value.
    NearObject = index;
    PatternTell(*this, kChangedHover, index);
}

// Index 0 hides the handles and drops the line, -1 places them again for the line already held,
// and a positive index picks that back stitch first.
void c_Object::SelectionLinesPlace(int32_t index) {
    auto handle = [&](size_t k) { return HandleShapes[k].data(); };
    if (index == 0) {
        // Pen 0 means that no line is held, so hiding twice does nothing the second time.
        if (SelLine.Pen != 0) {
            WindowFlagsClear(OwnerWindow, 8192);
            for (size_t k : {size_t(0), size_t(1)})
                if (QWidget* s = handle(k)) s->hide();
            SelLine.Pen = 0;
        }
        return;
    }
    if (index != -1) {
        if (index < 1 || index > BackStitchCount || static_cast<size_t>(index) >= BackStitches.size())
            RaiseError(ErrSubscript, "back stitch number");
        // SelLine is a copy; later changes to the list do not reach it until the stitch is picked
        // again.
        SelLine = BackStitches[static_cast<size_t>(index)];
    }
    if (SelLine.Pen == 0) return;
    const PenWindowState view = PenWindowGet();
    const float zx = ZoomX[0], zy = ZoomY[0];
    const float s = zx * 0.5f;
    // Stitch ends are stored in half cells: X1 = 25, ViewLeft = 10 and zoom 150 give (12.5 - 10) *
    // 150 = 375. Elements 8 to 11 keep the two centres.
    HotRects[8] = (SelLine.X1 * 0.5f - view.ViewLeft) * zx;
    HotRects[9] = (SelLine.Y1 * 0.5f - view.ViewTop) * zy;
    HotRects[10] = (SelLine.X2 * 0.5f - view.ViewLeft) * zx;
    HotRects[11] = (SelLine.Y2 * 0.5f - view.ViewTop) * zy;
    for (size_t e = 0; e < 2; ++e) {
        const float left = HotRects[8 + 2 * e] - s / 2.0f, top = HotRects[9 + 2 * e] - s / 2.0f;
        // Elements 0 to 3 and 4 to 7 hold left, top, right and bottom of each handle, the layout
        // HotRectHit relies on. A centre of 375 with s = 75 gives 337.5 to 412.5.
        HotRects[4 * e] = left;
        HotRects[4 * e + 1] = top;
        HotRects[4 * e + 2] = left + s;
        HotRects[4 * e + 3] = top + s;
        // The handle: a circle of side s over the end point.
        if (QWidget* w = handle(e)) {
            if (auto* f = dynamic_cast<ShapeFrame*>(w)) {
                f->SetLeftTw(left);
                f->SetTopTw(top);
                f->SetWidthTw(s);
                f->SetHeightTw(s);
                f->SetBorderColor(Color(0xC0C0FF));
            } else {
                MoveTw(w, left, top, s, s);
            }
            w->setProperty("Shape", 3);
            w->show();
        }
    }
    // The third shape only gets its size here; its place and visibility are left alone.
    if (QWidget* w = handle(2)) {
        if (auto* f = dynamic_cast<ShapeFrame*>(w)) {
            f->SetWidthTw(s);
            f->SetHeightTw(s);
        } else {
            MoveTw(w, LeftTw(w), TopTw(w), s, s);
        }
    }
}

// Takes the pointer as a fraction of the view and scales it to the units of HotRects: 0.125 of 20
// cells at zoom 150 is 375. Returns 1 or 2 for the stitch's first or second end, else 0; where the
// handles overlap, the first wins.
int16_t c_Object::HotRectHit(float fx, float fy) const {
    const PenWindowState view = PenWindowGet();
    const float x = static_cast<float>(view.ViewWidth) * fx * ZoomX[0];
    const float y = static_cast<float>(view.ViewHeight) * fy * ZoomY[0];
    if (FloatingBetween(x, HotRects[0], HotRects[2]) && FloatingBetween(y, HotRects[1], HotRects[3])) return 1;
    if (FloatingBetween(x, HotRects[4], HotRects[6]) && FloatingBetween(y, HotRects[5], HotRects[7])) return 2;
    return 0;
}

// ---------------------------------------------------------------------------
// Leaving the floating states and the chain

void c_Object::LeaveAnySelected(int16_t mode) {
    // The sparkles are resumed last.
    IslandMode = static_cast<int16_t>(IslandMode & ~2);
    PatternTell(*this, kChangedBox, 0);
    if (EditObject != 0) {
        // The floating object ends. Hiding the near-object marks resets
        // the placement handled in place; the entry records it as it was.
        const int16_t handled = NearObject;
        PatternTell(*this, kChangedHover, 0);
        NearObject = handled;
        if (c_Object* f = ObjectAtSlot(EditObject); f && f != this) f->ClassResetToolbar();
        UndoSave(2011);
        // Cleared only after the undo entry, which still needs the placement number and
        // EditObject.
        NearObject = 0;
        EditGrab[0] = 0.0f;
        EditObject = 0;
        PatternTell(*this, kChangedPattern);
    } else if (SelRect[0] != 0) {
        // The floating selection drops into the pattern at its record's
        // place. A selection whose object is gone has nothing to drop.
        if (FloatingSlotIfLive(SelObject) && SelObject != ObjectId) {
            // The entry is saved before the transfer changes the pattern.
            UndoSave(1011);
            ObjectTransfer(SelObject, ObjectId, true, -1);
        }
        // Reset even when nothing was dropped, so the next call does not take the selection as
        // still floating.
        ToolPoints[0] = 0;
        SelRect[0] = 0;
        SelGrab[0] = 0.0f;
        SelObject = 0;
    }
    // The cursor falls back to that of the current tool, as the floating state may have been using
    // another.
    int16_t cursor = 101;
    switch (PenWindowGet().CurrentTool) {
    case 0: cursor = 2005; break;
    case 13: cursor = 1300; break;
    case 14: cursor = 1400; break;
    default: cursor = ClassIsTyp(-1) == 3 ? 4001 : 101; break;
    }
    CtlCursorSet(ViewPicture[0].data(), cursor, 0);
    FloatingTipSet(*this, std::string());
    // A nonzero finish ends the chain instead of only redrawing its line.
    if (ChainMode != 0) LeaveChainMode(-1);
    if (SelLine.Pen != 0) SelectionLinesPlace(0);
    if (ShapeMode != 0) ShapeTrackEnd();
    // With other modes ShapeMode stays set and only the running track ends.
    if (mode == 1) {
        ShapeMode = 0;
        ShapeTrack[0] = 0.0f;
        ShapeAnchor[0] = 0;
    }
    PatternTell(*this, kChangedSparkles);
}

void c_Object::ShapeTrackEnd() {
    ShapeToolTrack(0, 0);
    // The callback is optional, so it is tested before the call.
    if (ObjectView.ShapePreviewHide) ObjectView.ShapePreviewHide(*this);
    ShapeTrack = {0.0f, 0.0f};
}

void c_Object::LeaveChainMode(int16_t finish) {
    if (ChainMode == 0 && finish == 0) return;
    // A finished chain leaves exactly these values, so a second call stops here. Drawing the XOR
    // line once more would bring it back on the screen.
    if (ChainPreview == -1.0f || ToolPoints[0] == 0) return;
    auto* picture = dynamic_cast<PictureBox*>(ViewPicture[0].data());
    // XOR erases only the pixels it draws again, so the width has to be that of the back stitch
    // line; it returns to 1 afterwards.
    if (picture) picture->SetDrawWidth(BackStitchWidth);
    const PenWindowState view = PenWindowGet();
    const int16_t p = ToolPoints[2];
    // p numbers nine points of a cell, three to a row, half a cell apart. p = 5 is 1.0 right and
    // 0.5 down, so cell 12 with ViewLeft 10 gives 12 + 1 - 10 - 1 = 2.
    const float sx = static_cast<float>(ToolPoints[0]) + static_cast<float>(p % 3) * 0.5f -
                     static_cast<float>(view.ViewLeft) - 1.0f;
    const float sy = static_cast<float>(ToolPoints[1]) + static_cast<float>(p / 3) * 0.5f -
                     static_cast<float>(view.ViewTop) - 1.0f;
    // Drawn again in XOR mode, the line leaves the screen.
    PatternNotice chain;
    chain.What = kChangedChain;
    chain.Ends = {sx, sy, ChainAnchor[0], ChainAnchor[1]};
    PatternTell(*this, chain);
    if (picture) picture->SetDrawWidth(1);
    if (finish != 0) {
        ChainPreview = -1.0f;
        ToolPoints[0] = 0;
        ChainMode = 0;
    }
}

// Puts the chain's start back on an earlier point, given in half cells, setting both the cell form
// in ToolPoints and the view form in ChainAnchor so that they name the same point.
void c_Object::ChainPointBack(int16_t x1, int16_t y1) {
    const std::array<int16_t, 3> cell = UndoChainCell(x1, y1);
    ToolPoints[0] = cell[0];
    ToolPoints[1] = cell[1];
    ToolPoints[2] = cell[2];
    const PenWindowState view = PenWindowGet();
    // Comes to x1 / 2 less the view's left edge: x1 = 25 and ViewLeft = 10 give 13 - 10 - 0.5 =
    // 2.5.
    ChainAnchor = {(x1 + 1) * 0.5f - static_cast<float>(view.ViewLeft) - 0.5f,
                   (y1 + 1) * 0.5f - static_cast<float>(view.ViewTop) - 0.5f};
}

} // namespace tme
