/*
 * Keeps the fixed table of window records and answers questions about it. WindowSlotNew takes the
 * lowest free slot and WindowSlotClear gives it back; between them WindowSlotCount stays the
 * highest slot in use, which bounds the loops over windows here. Table access goes through the
 * checked subscript, so a bad slot raises an error instead of touching memory. Update requests are
 * OR'ed into a record's UpdateFlags or into UpdateFlagsAll and stay set until a clear call removes
 * them.
 */
#include "pattern/b_HandlerWindows.h"

#include <algorithm>
#include <chrono>

#include <QApplication>
#include <QCursor>
#include <QPoint>

#include "pattern/b_HandlerObjects.h"
#include "pattern/b_PatternNotice.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

// ---------------------------------------------------------------------------
// The table

namespace {

// Shifts the slot by one so that slot -1 lands on array index 0, slot 0 on 1 and slot 64 on 65,
// the last of the 66 records. The range test has to precede the cast, since a slot below -1 would
// become a huge unsigned index.
size_t SlotPosition(int32_t slot) {
    if (slot < kWindowSlotFirst || slot > kWindowSlotMax) RaiseError(ErrSubscript, "window slot out of range");
    return static_cast<size_t>(slot - kWindowSlotFirst);
}

// The highest slot that loops over windows may visit.
int16_t WindowLoopEnd() { return std::clamp<int16_t>(WindowSlotCount, 0, kWindowSlotMax); }

// The values shared by a new and a cleared slot; the companion objects,
// WinNumber and the marker-handling fields are left alone.
void SetOpenValues(WindowSlot& w) {
    // InUse, SaveTime, CurPen, Tool and Symmetry are missing here because a new and a cleared slot
    // need different values; both callers set them afterwards. A new field that must not leak from
    // one window to the next belongs in this list.
    w.QuiltMode = 0;
    w.ObjIndex = 0;
    w.FileName.clear();
    w.OwnFile.clear();
    w.OwnFileStamp = {};
    w.ReadOnly = 0;
    w.Behavior = 0;
    w.FolderKind = 0;
    w.CraftKind = 0;
    w.PicNames = {};
    w.UnderlayMode = 0;
    w.UnderlayPos = {};
    w.UnderlaySize = {};
    w.UnderlayFade = 0;
    w.FrameShape.clear();
    w.FrameNoShadow = 0;
    w.MountShape.clear();
    w.MountColor = Color(0x404040);
    w.MountShade = Color(0x404040);
    w.MountMargin = 10;
    w.MountFlags = 0;
    w.MountPicture = 0;
    w.PickOnce = 0;
    w.SecondPen = 0;
    w.DropPen = 0;
    w.HighPen = 0;
    w.ShownColor = 0;
    w.SelExclude = 0;
    w.ShowBlends = 0;
    w.ShowSymbols = 0;
    w.FromPicture = 0;
    w.SeqLayer = 0;
    w.SeqMode = 0;
    w.SymAxisX = 0.0f;
    w.SymAxisY = 0.0f;
    w.ViewFirst = {};
    w.ViewCount = {};
    w.ViewScroll = {};
    w.FontHeight = 0;
    w.FontWidth = 0;
    w.FontBelow = 0;
    w.InfoOption = 0;
    w.UpdateFlags = 0;
    w.FontEdit = 0;
    w.ZpsState = 0;
    w.MarkerColor = 1;
    w.MarkerSize = 3;
    w.CharmHide = 0;
    w.QuiltState = {};
}

} // namespace

WindowSlot& WindowTableArray::operator[](int32_t slot) { return slots_[SlotPosition(slot)]; }

const WindowSlot& WindowTableArray::operator[](int32_t slot) const { return slots_[SlotPosition(slot)]; }

void WindowTableArray::Reset() {
    // Gives the struct defaults, not the values of SetOpenValues: MountMargin, MarkerColor and
    // MarkerSize are 0 after this, but 10, 1 and 3 in a slot that was taken or cleared.
    for (WindowSlot& w : slots_) w = WindowSlot{};
}

void WindowTableReset() {
    WindowTable.Reset();
    WindowSlotCount = 0;
    CurrentWindow = 0;
    MousePosTracked = TrackedPoint{};
}

float WindowClock() {
    // Initialised once, on the first call, so that call returns about 0. The difference is formed
    // in double and narrowed to float only at the end.
    static const auto start = std::chrono::steady_clock::now();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<float>(elapsed.count());
}

// ---------------------------------------------------------------------------
// Slots

int16_t WindowSlotNew(int16_t tool) {
    // 0 can stand for "no gap found" because windows start at slot 1.
    int16_t slot = 0;
    for (int32_t s = 1; s <= WindowLoopEnd(); ++s) {
        if (WindowTable[s].InUse == 0) {
            slot = static_cast<int16_t>(s);
            break;
        }
    }
    // Without a gap the table grows by one: with slots 1 to 3 in use the new slot is 4. The limit
    // is tested before any record is written, so a full table stays as it was.
    if (slot == 0) {
        if (WindowLoopEnd() >= kWindowSlotMax) RaiseError(ErrSubscript, "all pattern window slots are in use");
        slot = static_cast<int16_t>(WindowLoopEnd() + 1);
    }
    WindowSlot& w = WindowTable[slot];
    SetOpenValues(w);
    w.InUse = -1;
    w.SaveTime = WindowClock();
    w.CurPen = 1;
    w.Tool = tool;
    // Symmetry mode 0 with the bit that shows the axes.
    w.Symmetry = 16;
    // Filling a gap leaves the count alone: with slots 1 and 3 in use, slot 2 is taken and the
    // count stays 3.
    if (slot > WindowSlotCount) WindowSlotCount = slot;
    return slot;
}

void WindowSlotClear(int16_t slot) {
    WindowSlot& w = WindowTable[slot];
    // Take the companion objects out before they go, so that nothing they do
    // while ending finds them still in the slot.
    std::shared_ptr<c_Qeditor> qeditor = std::move(w.Qeditor);
    std::shared_ptr<c_Sparkle> sparkle = std::move(w.Sparkle);
    std::shared_ptr<c_ToolTip> toolTip = std::move(w.ToolTip);
    // Only drops the reference; the widget itself is not deleted here.
    w.Form.clear();
    w.Qeditor.reset();
    w.Sparkle.reset();
    w.ToolTip.reset();
    SetOpenValues(w);
    w.InUse = 0;
    w.SaveTime = 0.0f;
    w.CurPen = 0;
    w.Tool = 0;
    w.Symmetry = 0;
    // Searches the whole table from the top, after InUse was zeroed, so the slot just cleared no
    // longer counts. With 1, 3 and 5 in use, clearing 5 gives 3, while clearing 3 leaves 5.
    int16_t highest = 0;
    for (int32_t s = kWindowSlotMax; s >= 1; --s) {
        if (WindowTable[s].InUse != 0) {
            highest = static_cast<int16_t>(s);
            break;
        }
    }
    WindowSlotCount = highest;
    // Released last, when the record is free and the count is right. An object that someone else
    // still shares lives on after this.
    qeditor.reset();
    sparkle.reset();
    toolTip.reset();
}

// Unlike the subscript, this answers an out-of-range slot with null instead of an error. The
// pointer leads into the fixed table, so it stays valid after the slot is cleared, but may then
// describe a free or a different window.
WindowSlot* WindowIfUsed(int16_t slot) {
    if (slot < 1 || slot > kWindowSlotMax) return nullptr;
    WindowSlot& w = WindowTable[slot];
    return w.InUse != 0 ? &w : nullptr;
}

// Form is a QPointer and turns null by itself when the widget is destroyed, so this can return
// null although InUse is still -1.
QWidget* WindowForm(int16_t slot) { return WindowTable[slot].Form.data(); }

QWidget* WindowFrame(int16_t slot) {
    QWidget* form = WindowForm(slot);
    if (!form) return nullptr;
    QWidget* parent = form->parentWidget();
    return parent && parent->inherits("QMdiSubWindow") ? parent : form;
}

// The returned copy shares ownership, so the editor outlives a WindowSlotClear for as long as the
// caller holds it.
std::shared_ptr<c_Qeditor> WindowQeditor(int16_t slot) { return WindowTable[slot].Qeditor; }

std::shared_ptr<c_Sparkle> WindowSparkle(int16_t slot) { return WindowTable[slot].Sparkle; }

std::shared_ptr<c_ToolTip> WindowToolTip(int16_t slot) { return WindowTable[slot].ToolTip; }

// ---------------------------------------------------------------------------
// Update requests

void WindowFlagsSet(int16_t slot, int32_t flags, bool alsoGlobal) {
    // Looked up even for slot 0, so a bad slot raises before UpdateFlagsAll is changed.
    WindowSlot& w = WindowTable[slot];
    if (slot != 0) w.UpdateFlags |= flags;
    if (alsoGlobal) UpdateFlagsAll |= flags;
}

void WindowFlagsClear(int16_t slot, int32_t flags) { WindowTable[slot].UpdateFlags &= ~flags; }

void GlobalFlagsClear(int32_t flags) { UpdateFlagsAll &= ~flags; }

int16_t WindowCount() {
    int16_t n = 0;
    for (int32_t s = 1; s <= WindowLoopEnd(); ++s)
        if (WindowTable[s].InUse != 0) ++n;
    return n;
}

int16_t WindowFirst() {
    for (int32_t s = 1; s <= WindowLoopEnd(); ++s)
        if (WindowTable[s].InUse != 0) return static_cast<int16_t>(s);
    return 0;
}

void WindowsFlagIf(int16_t mode, int32_t flagsA, int32_t flagsB) {
    if (WindowCount() == 0) return;
    // Drops the bits above the low seven: 130 acts as mode 2, while 128 becomes 0 and selects
    // nothing.
    const int16_t m = static_cast<int16_t>(mode & 127);
    if (m < 1 || m > 3) return;
    for (int32_t k = 1; k <= WindowLoopEnd(); ++k) {
        const auto s = static_cast<int16_t>(k);
        if (WindowTable[s].InUse == 0) continue;
        // Holding the shared pointer keeps the object alive through the PatternTell call below.
        const std::shared_ptr<c_Object> object = ObjectOfWindowIfAny(s);
        if (!object) continue;
        const bool embroidery = object->ClassIsTyp(0) != 0;
        int32_t flags = 0;
        if (m == 1) {
            if (embroidery) continue;
            flags = flagsA;
        } else if (m == 2) {
            if (!embroidery) continue;
            flags = flagsB;
        } else {
            flags = embroidery ? flagsB : flagsA;
        }
        PatternTell(*object, kChangedZoom, -1);
        WindowFlagsSet(s, flags | kWinFlagCanvasCopy, false);
        // Reads the word after the new flags went in, so 0x100 suppresses the whole-view request
        // whether it was pending before or came with flagsA or flagsB.
        if ((WindowTable[s].UpdateFlags & kWinFlagViewLayout) == 0) WindowFlagsSet(s, kWinFlagWholeView, false);
    }
}

void WindowsFlagAll() {
    for (int32_t s = 1; s <= WindowLoopEnd(); ++s)
        if (WindowTable[s].InUse != 0) WindowFlagsSet(static_cast<int16_t>(s), kWinFlagFullViewButton, false);
}

// ---------------------------------------------------------------------------
// Mouse tracking

void MouseTrack(QWidget* window) {
    // One cursor reading serves both the widget lookup and the conversion, so the two cannot
    // disagree when the mouse moves in between.
    const QPoint global = QCursor::pos();
    MouseTrackAt(window, global, QApplication::widgetAt(global));
}

void MouseTrackAt(QWidget* window, const QPoint& global, QWidget* under) {
    // Needs an exact match: over a child widget of the window the mouse counts as elsewhere. The
    // null test keeps a null window from matching a null widget and being dereferenced.
    if (window != nullptr && under == window) {
        const QPoint local = window->mapFromGlobal(global);
        MousePosTracked.X = local.x();
        MousePosTracked.Y = local.y();
    } else {
        MousePosTracked.X = -1;
    }
}

// ---------------------------------------------------------------------------
// Selection filter

void SelExcludeToggle(int16_t slot, int16_t menuIndex) {
    WindowSlot& w = WindowTable[slot];
    if (menuIndex < 0 || menuIndex > 5 || menuIndex == 4) return;
    w.SelExclude = static_cast<uint8_t>(w.SelExclude ^ (1u << menuIndex));
    // Compares the whole byte: 7 with index 3 toggled gives 15 and becomes 0, but 39 gives 47 and
    // stays, because bit 32 is set too. Switching that bit off again at 47 leaves 15, which is
    // also reset.
    if (w.SelExclude == 15) w.SelExclude = 0;
}

} // namespace tme
