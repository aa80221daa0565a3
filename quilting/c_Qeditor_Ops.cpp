// The quilting path editor: its undo history and the operations that change
// the path (point tools and path commands).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/b_Geom2D.h"
#include "core/c_Paths.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "quilting/b_QltFont.h"
#include "quilting/c_Qeditor.h"
#include "render/b_Markers.h"
#include "render/b_Zoom.h"

namespace tme {

namespace {
constexpr float kQopPi = 3.1415927f;
constexpr float kQopTwoPi = 6.2831855f;
constexpr float kQopHalfPi = 1.5707964f;
// This is the largest int16_t, the type in which QedUndoFileName takes a snapshot number.
constexpr int32_t kQopUndoMax = 32767;

// The angle is in radians, and the point's Kind goes along unchanged.
QltPathPoint QopRotated(const QltPathPoint& p, float cx, float cy, float angle) {
    const GeoPointRecord r = GeoRotate(GeoPoint(p.X, p.Y), GeoPoint(cx, cy), angle);
    return {r.x, r.y, p.Kind};
}

// The stored form of a path (the block the pattern content carries).
std::string QopBlockBytes(const c_Qeditor& e) {
    // The block is 2 lead bytes, a 4-byte count, 9 bytes for each point and, for a path that is
    // not empty, 12 bytes of sizes and stitch length: 3 points make 6 + 27 + 12 = 45 bytes. Fields
    // are written one by one, so no struct padding gets in. QopBlockLoad must follow any change
    // made here.
    std::string out;
    auto put = [&out](const void* v, size_t n) { out.append(static_cast<const char*>(v), n); };
    const int16_t lead = 10000;
    put(&lead, 2);
    put(&e.PathCount, 4);
    for (int32_t i = 1; i <= e.PathCount; ++i) {
        const QltPathPoint& p = e.Path[static_cast<size_t>(i)];
        put(&p.X, 4);
        put(&p.Y, 4);
        put(&p.Kind, 1);
    }
    if (e.PathCount != 0) {
        put(&e.RefW, 4);
        put(&e.RefH, 4);
        put(&e.StitchLen, 4);
    }
    return out;
}

// Reads a stored path back; false (nothing changed) when the bytes are not
// a whole block.
bool QopBlockLoad(c_Qeditor& e, const std::string& b) {
    if (b.size() < 6) return false;
    int32_t count;
    std::memcpy(&count, b.data() + 2, 4);
    // The length must match the count exactly, which keeps each copy below inside the buffer.
    if (count < 0 || b.size() != 6 + static_cast<size_t>(count) * 9 + (count ? 12 : 0)) return false;
    std::vector<QltPathPoint> path(static_cast<size_t>(count) + 1);
    size_t at = 6;
    for (int32_t i = 1; i <= count; ++i, at += 9) {
        QltPathPoint& p = path[static_cast<size_t>(i)];
        std::memcpy(&p.X, b.data() + at, 4);
        std::memcpy(&p.Y, b.data() + at + 4, 4);
        p.Kind = static_cast<uint8_t>(b[at + 8]);
    }
    // Slot 0 is not part of the block, so it is carried over from the current path or made new.
    path[0] = e.Path.empty() ? QltPathPoint{-1.0f, 0.0f, 0} : e.Path[0];
    e.Path = std::move(path);
    e.PathCount = count;
    if (count != 0) {
        // After the loop, at stands just behind the last point, where the three closing values
        // begin.
        std::memcpy(&e.RefW, b.data() + at, 4);
        std::memcpy(&e.RefH, b.data() + at + 4, 4);
        std::memcpy(&e.StitchLen, b.data() + at + 8, 4);
    }
    return true;
}
} // namespace

c_Object* c_Qeditor::PatObj() const {
    // The shared pointer ends with this call, so the caller gets a plain pointer that does not
    // keep the object alive. It is null when the window has no object.
    std::shared_ptr<c_Object> o = ObjectOfWindowIfAny(WinSlot);
    return o.get();
}

void c_Qeditor::QedSound(int16_t number) { SoundPlay(number, 0, false); }

// ---------------------------------------------------------------------------
// Undo

std::string c_Qeditor::QedUndoFileName(int16_t n) const {
    char name[32];
    // Number 0 gives a pattern for all snapshots of this window slot; other numbers give one file,
    // for example Undo-003-Q-001A.tmp for slot 3 and number 26.
    if (n == 0) std::snprintf(name, sizeof name, "Undo-%03X-Q-*.tmp", static_cast<unsigned>(WinSlot) & 0xFFF);
    else std::snprintf(name, sizeof name, "Undo-%03X-Q-%04X.tmp", static_cast<unsigned>(WinSlot) & 0xFFF,
                       static_cast<unsigned>(n) & 0xFFFF);
    return PrivateTempFolder() + "/" + name;
}

void c_Qeditor::QedUndoSave(int16_t op, int32_t index, uint8_t extra1, uint8_t extra2, float angle) {
    // The history holds at most 32767 records (and snapshot numbers): an
    // operation beyond it is refused before it changes anything.
    if (UndoCount >= kQopUndoMax || (op == 0 && UndoSerial >= kQopUndoMax))
        RaiseError(ErrOverflow, "The quilting path's undo history is full.");
    QltUndoRecord r;
    // Pt.Kind says what the record undoes. Values from 243 up are markers, while operations 3 and
    // 10 keep the point's own Kind, 0 or 1, which QedUndoLoad reads as a point to put back.
    // Callers save before they change the path, because the old values are read here.
    switch (op) {
    case 0: {
        const std::string name = QedUndoFileName(static_cast<int16_t>(UndoSerial + 1));
        std::ofstream out(SysFsPath(name), std::ios::binary | std::ios::trunc);
        const std::string bytes = QopBlockBytes(*this);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // The stream is tested after close, so a failure in the final flush counts as well.
        // UndoSerial grows only afterwards, so a failed write leaves the history as it was.
        if (!out) RaiseError(ErrDeviceIO, "The quilting path's undo copy cannot be written.");
        ++UndoSerial;
        r.Pt.Kind = 243;
        break;
    }
    case 1: r.Pt.Kind = 255; break;
    case 2: r.Pt.Kind = 249; r.Index = Mode; break;
    case 3:
        r.Index = index;
        r.Pt = Path[static_cast<size_t>(index)];
        r.Extra1 = extra1;
        r.Extra2 = extra2;
        break;
    case 4: r.Pt = Path[static_cast<size_t>(index)]; r.Pt.Kind = 254; r.Index = index; break;
    // Extra1 is 1 when two points are inserted and 0 for one; the undo needs it to know how many
    // to take out.
    case 5: r.Pt.Kind = 253; r.Index = index; r.Extra1 = InsOptions & 1; break;
    case 6: r.Pt.Kind = 252; r.Index = index; r.Extra1 = InsOptions & 1; break;
    case 7: r.Pt.Kind = 251; r.Index = index; break;
    case 8: r.Pt.Kind = 250; r.Index = index; break;
    case 9: r.Pt.Kind = 248; break;
    case 10: r.Pt = Path[static_cast<size_t>(index)]; break;
    case 11: r.Pt.Kind = 247; break;
    case 12: r.Pt.Kind = 246; r.Index = index; break;
    // Operation 13 serves commands that only append, so the old count is enough to undo them.
    case 13: r.Pt.Kind = 245; r.Index = PathCount; break;
    case 14: r.Pt = RefPts[0]; r.Pt.Kind = 244; r.Angle = angle; break;
    default: return;
    }
    // Slot 0 is unused, so the newest record is always UndoList[UndoCount].
    UndoList.resize(static_cast<size_t>(UndoCount) + 1);
    UndoList.push_back(r);
    ++UndoCount;
}

void c_Qeditor::QedUndoDrop() {
    UndoCount = 0;
    UndoList.assign(1, QltUndoRecord{});
    UndoSerial = 0;
    std::error_code ec;
    const std::filesystem::path folder = SysFsPath(PrivateTempFolder());
    char prefix[24];
    // The prefix must agree with QedUndoFileName; it limits the removal to the snapshots of this
    // window slot.
    std::snprintf(prefix, sizeof prefix, "Undo-%03X-Q-", static_cast<unsigned>(WinSlot) & 0xFFF);
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp") {
            // Removal has its own error code, so a file that cannot be deleted does not end the
            // loop, which stops when ec is set.
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

void c_Qeditor::QedUndoLoad() {
    if (UndoCount == 0) return;
    // The guard clears Undoing on each way out, including an exception thrown by a nested call.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{Undoing};
    Undoing = true;
    for (;;) {
        // The record is copied because it is still read after UndoList has been shortened below.
        const QltUndoRecord r = UndoList[static_cast<size_t>(UndoCount)];
        int32_t drop = 1;
        switch (r.Pt.Kind) {
        case 255:
            if (RefCount > 0) --RefCount;
            // RefCount reaching 0 with a path present means that the click had completed a
            // segment, so its end point goes, and the arc middle before it. With Kinds 0, 0, 1, 0
            // the count drops from 4 to 3 and then to 2. A single remaining point is no path and
            // goes too.
            if (RefCount == 0 && PathCount > 0) {
                --PathCount;
                if (PathCount > 0 && Path[static_cast<size_t>(PathCount)].Kind != 0) --PathCount;
                if (PathCount == 1) PathCount = 0;
                Path.resize(static_cast<size_t>(PathCount) + 1);
                if (PathCount > 0) {
                    RefPts[0] = Path[static_cast<size_t>(PathCount)];
                    RefCount = 1;
                } else {
                    RefCount = 0;
                }
            }
            break;
        case 0:
        case 1: {
            // PathCount + 1 is allowed, since the removed point may have been the last.
            const int32_t i = std::clamp<int32_t>(r.Index, 1, PathCount + 1);
            Path.insert(Path.begin() + i, r.Pt);
            ++PathCount;
            // 255 means there was no neighbour on that side. Otherwise the neighbour gets back the
            // Kind that QedDeletePoint had set to 0.
            if (r.Extra1 < 255 && i > 1) Path[static_cast<size_t>(i - 1)].Kind = r.Extra1;
            if (r.Extra2 < 255 && i < PathCount) Path[static_cast<size_t>(i + 1)].Kind = r.Extra2;
            break;
        }
        case 254:
            if (r.Index >= 1 && r.Index <= PathCount) {
                // Only the position is restored, because the Kind in this record is the marker
                // 254.
                Path[static_cast<size_t>(r.Index)].X = r.Pt.X;
                Path[static_cast<size_t>(r.Index)].Y = r.Pt.Y;
            }
            break;
        case 253:
        case 252: {
            // Points inserted before the index start at the index itself, those inserted after it
            // start one later. For Index 4 and two points, 253 removes 4 and 5 while 252 removes 5
            // and 6.
            const int32_t n = 1 + r.Extra1;
            const int32_t s = r.Pt.Kind == 253 ? r.Index : r.Index + 1;
            if (s >= 1 && s + n - 1 <= PathCount) {
                Path.erase(Path.begin() + s, Path.begin() + s + n);
                PathCount -= n;
            }
            break;
        }
        case 251:
        case 250:
            if (r.Index >= 1 && r.Index <= PathCount) Path[static_cast<size_t>(r.Index)].Kind = r.Pt.Kind == 251 ? 0 : 1;
            break;
        case 249:
            Mode = static_cast<int16_t>(r.Index);
            SubMode = 0;
            QedRefresh(-1, 0);
            QedCursorSet();
            break;
        case 248:
            // QedDeletePoint wrote three records for a two-point path: point 1, point 2 and this
            // marker. All three are used up in one step.
            if (UndoCount >= 3) {
                Path.assign(3, QltPathPoint{});
                Path[0] = QltPathPoint{-1.0f, 0.0f, 0};
                Path[1] = UndoList[static_cast<size_t>(UndoCount - 2)].Pt;
                Path[2] = UndoList[static_cast<size_t>(UndoCount - 1)].Pt;
                PathCount = 2;
                drop = 3;
            }
            break;
        case 247: QedReverse(false); break;
        // The rotation is undone by another one. A B C D A started at 3 becomes C D A B C;
        // starting that at 5 + 1 - 3 = 3 gives A B C D A again.
        case 246: QedStartAt(PathCount + 1 - r.Index, false); break;
        case 245:
            if (r.Index >= 0 && r.Index <= PathCount) {
                PathCount = r.Index;
                Path.resize(static_cast<size_t>(PathCount) + 1);
            }
            break;
        case 244: QedRotatePath(r.Pt.X, r.Pt.Y, -r.Angle, false); break;
        case 243: {
            // A snapshot that has gone missing or is damaged keeps the path
            // as it is; the record goes all the same.
            const std::string name = QedUndoFileName(UndoSerial);
            std::ifstream in(SysFsPath(name), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            QopBlockLoad(*this, bytes);
            std::error_code ec;
            std::filesystem::remove(SysFsPath(name), ec);
            // The number steps back with the deleted file, so it names the newest remaining
            // snapshot again.
            if (UndoSerial > 0) --UndoSerial;
            if (c_Object* o = PatObj()) {
                // The snapshot also restored RefW and RefH. If they differ from the object's
                // present size, the object and its grid are brought up to date, with RefitBusy set
                // for just that time, even when a call throws.
                if (static_cast<float>(o->ClassSize(1)) != RefW || static_cast<float>(o->ClassSize(2)) != RefH) {
                    RefitBusy = true;
                    try {
                        QedStitchRuns();
                        o->ClassGetData();
                        ChangeGrid(*o, -1);
                    } catch (...) {
                        RefitBusy = false;
                        throw;
                    }
                    RefitBusy = false;
                }
            }
            break;
        }
        default: break;
        }
        UndoCount = std::max<int32_t>(0, UndoCount - drop);
        UndoList.resize(static_cast<size_t>(UndoCount) + 1);
        // Placing a new point writes an insert record and then a move record; undoing the move
        // goes straight on to the insert, so both disappear together.
        if (r.Pt.Kind == 254 && UndoCount >= 1) {
            const uint8_t below = UndoList[static_cast<size_t>(UndoCount)].Pt.Kind;
            if (below == 252 || below == 253) continue;
        }
        // A refit snapshot goes with the change that caused it.
        if (r.Pt.Kind == 243 && r.Extra1 == 1 && UndoCount >= 1) continue;
        break;
    }
    QedDraw(0, true);
    QedCursorTrack(true);
}

// ---------------------------------------------------------------------------
// Point tools

void c_Qeditor::QedMovePoint(int32_t& index) {
    if (index < 1 || index > PathCount) return;
    QedSound(3);
    QedUndoSave(4, index, 0, 0, 0.0f);
    // The target is in the same slot that ClassEvent filled for this click, again with RefCount
    // held to 0 to 2.
    const QltPathPoint& t = RefPts[static_cast<size_t>(std::clamp<int32_t>(RefCount, 0, 2))];
    Path[static_cast<size_t>(index)].X = t.X;
    Path[static_cast<size_t>(index)].Y = t.Y;
    // With bit 1 of InsOptions set, the point just placed becomes the base of the next insert, so
    // points can be added in a row. QedInsertPoints sets PendingMode and Mode 2 again for the next
    // click.
    if ((PendingMode == 4 || PendingMode == 5) && (InsOptions & 2) != 0) {
        HotPoint = index;
        Mode = PendingMode;
        PendingMode = 0;
        SoundSkipOnce = -1;
        QedInsertPoints(HotPoint, Mode == 4);
        return;
    }
    index = 0;
    // The move was the second half of an insert, so the insert tool comes back; a plain move stays
    // in Mode 2.
    if (PendingMode != 0) {
        Mode = PendingMode;
        PendingMode = 0;
    }
    QedDraw(0, true);
}

void c_Qeditor::QedDeletePoint(int32_t& index) {
    if (index < 1 || index > PathCount) return;
    QedSound(4);
    // One point is no path, so deleting either of two removes both. The records must be written in
    // this order, because the undo finds the points one and two places below the marker.
    if (PathCount == 2) {
        QedUndoSave(10, 1, 0, 0, 0.0f);
        QedUndoSave(10, 2, 0, 0, 0.0f);
        QedUndoSave(9, 0, 0, 0, 0.0f);
        PathCount = 0;
        Path.resize(1);
        index = 0;
        QedDraw(0, true);
        return;
    }
    const int32_t i = index;
    // The neighbours' Kinds are read before they are cleared; 255 marks a missing neighbour.
    const uint8_t before = i >= 2 ? Path[static_cast<size_t>(i - 1)].Kind : 255;
    const uint8_t after = i < PathCount ? Path[static_cast<size_t>(i + 1)].Kind : 255;
    QedUndoSave(3, i, before, after, 0.0f);
    // The neighbours become plain points, since without the removed point an arc middle would lack
    // one of its ends.
    if (i > 1) Path[static_cast<size_t>(i - 1)].Kind = 0;
    if (i < PathCount) Path[static_cast<size_t>(i + 1)].Kind = 0;
    Path.erase(Path.begin() + i);
    --PathCount;
    index = 0;
    QedDraw(0, true);
}

void c_Qeditor::QedInsertPoints(int32_t& index, bool before) {
    if (index < 1 || index > PathCount) return;
    QedSound(3);
    const int32_t i = index;
    QedUndoSave(before ? 5 : 6, i, 0, 0, 0.0f);
    const int32_t n = 1 + (InsOptions & 1);
    // The copies go in front of the original element. For an insert after the point this gives the
    // same list, as all of them are still equal; only the numbering differs.
    Path.insert(Path.begin() + i, static_cast<size_t>(n), Path[static_cast<size_t>(i)]);
    PathCount += n;
    if (before) {
        PendingMode = 4;
        // The held point is the new one next to the original. With i = 4 and two new points,
        // inserting before holds 5 with the original at 6; inserting after also holds 5, with the
        // original at 4.
        index = i + (n - 1);
    } else {
        PendingMode = 5;
        index = i + 1;
    }
    QedDraw(0, true);
    // The next click now moves the held point, and PendingMode tells QedMovePoint which tool to
    // return to.
    Mode = 2;
}

void c_Qeditor::QedSetPointKind(int32_t& index) {
    if (index < 1 || index > PathCount) return;
    QedSound(8);
    QltPathPoint& p = Path[static_cast<size_t>(index)];
    // The operation records the direction of the change, 7 for 0 to 1 and 8 for 1 to 0, so the
    // undo needs no stored Kind.
    QedUndoSave(p.Kind == 0 ? 7 : 8, index, 0, 0, 0.0f);
    p.Kind = static_cast<uint8_t>(p.Kind == 0 ? 1 : 0);
    index = 0;
    QedDraw(0, true);
}

void c_Qeditor::QedSnapOriginPick(int32_t& index) {
    if (index == 0) {
        CurPt.X = 0.0f;
        CurPt.Y = 0.0f;
        QedDraw(0, true);
        return;
    }
    if (index > 0 && index <= PathCount) CurPt = Path[static_cast<size_t>(index)];
    else if (index < 0 && -index <= PathAltCount) CurPt = PathAlt[static_cast<size_t>(-index)];
    else return;
    auto reduce = [](float v) {
        // The fraction of the cell, (-0.5, 0.5]; negative positions come up
        // the same way.
        v -= std::floor(v);
        if (v > 0.5f) v -= 1.0f;
        return v;
    };
    CurPt.X = reduce(CurPt.X);
    CurPt.Y = reduce(CurPt.Y);
    index = 0;
    QedDraw(0, true);
}

void c_Qeditor::QedMarkerEdit(int32_t& index) {
    if (index < 1 || index > PathCount) return;
    const QltPathPoint p = Path[static_cast<size_t>(index)];
    if (c_Object* o = PatObj()) {
        // Each direction is tried with operation -4 first, Y for 1 and X for 2; operation 10
        // follows only where that returned 0.
        const bool h = MarkerOp(*o, -4, 1, 0, p.Y) != 0;
        const bool v = MarkerOp(*o, -4, 2, 0, p.X) != 0;
        if (!h && !v) SoundSkipOnce = -1;
        if (!h) MarkerOp(*o, 10, 1, 0, p.Y);
        if (!v) MarkerOp(*o, 10, 2, 0, p.X);
    }
    index = 0;
    QedDraw(0, true);
}

// ---------------------------------------------------------------------------
// Path commands

void c_Qeditor::QedCopyPoints(int32_t first, int32_t last, int16_t kind) {
    int32_t lo = std::min(first, last), hi = std::max(first, last);
    if (lo < 1 || hi > PathCount) {
        XformVals = {};
        QedRefresh(-1, 0);
        return;
    }
    QedSound(4);
    // Kind 1 leaves the path unchanged and needs no snapshot. Kind 2 removes points without
    // touching what was copied before.
    if (kind != 1) QedUndoSave(0, 0, 0, 0, 0.0f);
    if (kind != 2) QltPointsCopy(Path, lo, hi);
    if (kind == 0 || kind == 2) {
        // If the points on both sides of the gap have the same position, one of them goes as well,
        // so that no double point is left.
        if (lo > 1 && hi < PathCount && Path[static_cast<size_t>(lo - 1)].X == Path[static_cast<size_t>(hi + 1)].X &&
            Path[static_cast<size_t>(lo - 1)].Y == Path[static_cast<size_t>(hi + 1)].Y)
            ++hi;
        if (lo > 1 && Path[static_cast<size_t>(lo - 1)].Kind == 1) Path[static_cast<size_t>(lo - 1)].Kind = 0;
        if (hi < PathCount && Path[static_cast<size_t>(hi + 1)].Kind == 1) Path[static_cast<size_t>(hi + 1)].Kind = 0;
        // Fewer than two points are no path. With 5 points, removing 2 to 4 keeps two, but if
        // points 1 and 5 coincide, hi becomes 5, m is 1 and the path is emptied.
        const int32_t m = PathCount - (hi - lo + 1);
        if (m < 2) {
            PathCount = 0;
            Path.resize(1);
        } else {
            Path.erase(Path.begin() + lo, Path.begin() + hi + 1);
            PathCount = m;
        }
    }
    XformVals = {};
    if (kind == 2) {
        QedOverrideOff();
        QedRefresh(-1, 5);
    } else {
        QedRefresh(-1, 0);
    }
}

void c_Qeditor::QedPaste() {
    if (HotPoint < 1 || HotPoint > PathCount) return;
    // A snapshot is taken because the number of points the paste adds is not recorded.
    QedUndoSave(0, 0, 0, 0, 0.0f);
    QedSound(8);
    QltPointsPaste(Path, PathCount, HotPoint);
    QedDraw(0, true);
    HotPoint = 0;
}

void c_Qeditor::QedInsertWord() {
    if (WordAnchor < 1 || WordAnchor > PathCount) return;
    QedUndoSave(0, 0, 0, 0, 0.0f);
    QedSound(8);
    // The word runs from the anchor to the held point or, if none is held, to the first reference
    // point.
    const QltPathPoint end =
        HotPoint >= 1 && HotPoint <= PathCount ? Path[static_cast<size_t>(HotPoint)] : RefPts[0];
    // This is a reference into Path, so it may be used only until QltPointsInsert changes the
    // vector.
    const QltPathPoint& a = Path[static_cast<size_t>(WordAnchor)];
    QltWaveSegment(WordPts, WordCount, a.X, a.Y, end.X, end.Y, WordPlaced, false, WordEffectCode, WordRotOff);
    QltPointsInsert(Path, PathCount, WordAnchor, WordPlaced, WordCount, WordHang);
    QedDraw(0, true);
    WordAnchor = 0;
    HotPoint = 0;
    QedRefresh(-1, 8);
}

void c_Qeditor::QedReflect(bool aboutLine) {
    if (PathCount < 1) return;
    QedUndoSave(13, PathCount, 0, 0, 0.0f);
    QedSound(8);
    // The mirror runs through the chosen reference point and the last point. Without one, or when
    // the held point is the first, it runs through the first and last points.
    const bool t = aboutLine && HotPoint != 1;
    const QltPathPoint last = Path[static_cast<size_t>(PathCount)];
    const QltPathPoint from = t ? RefPts[0] : Path[1];
    const GeoLineRecord mirror = GeoLine(from.X, from.Y, last.X, last.Y);
    const int32_t n = PathCount;
    // The images are added backwards from the last point but one, so the line goes on from the
    // last point, which lies on the mirror and is not doubled. Four points become seven in either
    // case.
    for (int32_t i = n - 1; i >= (t ? 1 : 2); --i) {
        const QltPathPoint p = Path[static_cast<size_t>(i)];
        const GeoPointRecord r = GeoReflect(GeoPoint(p.X, p.Y), mirror);
        Path.push_back({r.x, r.y, p.Kind});
        ++PathCount;
    }
    if (!t) {
        if (n >= 2) {
            // The first point lies on the mirror, so it is added unchanged instead of as a rounded
            // image, and the path closes exactly.
            const QltPathPoint first = Path[1];
            Path.push_back(first);
            ++PathCount;
        }
    } else {
        QltPathPoint& e = Path[static_cast<size_t>(PathCount)];
        // PopupIni compares the ends exactly, so an end within 0.001 of the start is set onto it
        // to make the path count as closed.
        if (GeoNear(e.X, Path[1].X, 0.001) && GeoNear(e.Y, Path[1].Y, 0.001)) {
            e.X = Path[1].X;
            e.Y = Path[1].Y;
        }
    }
    // The new last point ends the line: it is never an arc middle.
    Path[static_cast<size_t>(PathCount)].Kind = 0;
    QedRefresh(-1, 0);
}

void c_Qeditor::QedRotatePath(float cx, float cy, float angle, bool record) {
    if (record) {
        cx = RefPts[0].X;
        cy = RefPts[0].Y;
        const float a2 = GeoAngle(GeoLine(RefPts[0].X, RefPts[0].Y, RefPts[2].X, RefPts[2].Y), 0);
        const float a1 = GeoAngle(GeoLine(RefPts[0].X, RefPts[0].Y, RefPts[1].X, RefPts[1].Y), 0);
        // The angle is the direction to RefPts[2] minus the direction to RefPts[1], both seen from
        // the centre RefPts[0]: 75 and 30 degrees turn the path by 45, in radians.
        angle = a2 - a1;
        // Turning back by the same angle drifts by the rounding of the
        // sines: the undo keeps the path as it was instead.
        QedUndoSave(0, 0, 0, 0, 0.0f);
        QedSound(8);
    }
    for (int32_t i = 1; i <= PathCount; ++i) Path[static_cast<size_t>(i)] = QopRotated(Path[static_cast<size_t>(i)], cx, cy, angle);
    if (record) {
        QedDraw(0, true);
        QedRefresh(-1, 0);
    }
}

void c_Qeditor::QedCircularRepeat(int16_t copies) {
    if (PathCount < 1) return;
    QedUndoSave(13, PathCount, 0, 0, 0.0f);
    QedSound(8);
    const int32_t n = PathCount;
    // The centre is a copy, because push_back may move the vector's storage.
    const QltPathPoint c = Path[1];
    for (int32_t k = 1; k <= copies - 1; ++k) {
        const float angle = static_cast<float>(k) * kQopTwoPi / static_cast<float>(copies);
        // The first point is the centre and stays put, so each copy leaves it out. On a closed
        // path the last point is the centre too, and the next copy starts from there. Five points
        // and 4 copies give 5 + 3 * 4 = 17 points, at turns of 90, 180 and 270 degrees.
        for (int32_t i = 2; i <= n; ++i) {
            Path.push_back(QopRotated(Path[static_cast<size_t>(i)], c.X, c.Y, angle));
            ++PathCount;
        }
    }
    QedDraw(0, true);
}

void c_Qeditor::QedApplyEffect(int16_t effect) {
    float minX = 20000.0f, minY = 20000.0f, maxX = 0.0f, maxY = 0.0f;
    for (int32_t i = 1; i <= PathCount; ++i) {
        const QltPathPoint& p = Path[static_cast<size_t>(i)];
        if (p.X < minX) minX = p.X;
        if (p.Y < minY) minY = p.Y;
        if (p.X > maxX) maxX = p.X;
        if (p.Y > maxY) maxY = p.Y;
    }
    const float cx = (minX + maxX) / 2.0f, cy = (minY + maxY) / 2.0f;
    const float w = maxX - minX, h = maxY - minY;
    // The formulas divide by the width and the height, so a path flat in either direction is left
    // alone, before a snapshot is written.
    if (PathCount == 0 || !(w > 0.0f) || !(h > 0.0f)) return;
    QedUndoSave(0, 0, 0, 0, 0.0f);
    QedSound(8);
    for (int32_t i = 1; i <= PathCount; ++i) {
        QltPathPoint& p = Path[static_cast<size_t>(i)];
        // The old coordinates are kept because some effects change X and Y in turn and both
        // results must come from the same point.
        const float x = p.X, y = p.Y;
        switch (effect) {
        // Effects 1 to 4 narrow the path towards one side: here the factor is 0.5 at minY and 1 at
        // maxY, and in effect 2 the other way round.
        case 1: p.X = cx + (x - cx) * (1.0f - 0.5f * (maxY - y) / h); break;
        case 2: p.X = cx + (x - cx) * (1.0f - 0.5f * (y - minY) / h); break;
        case 3: p.Y = cy + (y - cy) * (1.0f - 0.5f * (maxX - x) / w); break;
        case 4: p.Y = cy + (y - cy) * (1.0f - 0.5f * (x - minX) / w); break;
        // Effects 5 to 8 slant the path: the shift grows from 0 at minY to half the width at maxY.
        case 5: p.X = x + (y - minY) * 0.5f * w / h; break;
        case 6: p.X = x - (y - minY) * 0.5f * w / h; break;
        case 7: p.Y = y + (x - minX) * 0.5f * h / w; break;
        case 8: p.Y = y - (x - minX) * 0.5f * h / w; break;
        // The width is wrapped round a half circle of radius w / pi: minX goes to cx - w / pi, the
        // middle stays at cx and maxX goes to cx + w / pi, so the edges are pressed together.
        case 9: p.X = (w / kQopPi) * std::cos((x - maxX) / (w / kQopPi)) + cx; break;
        case 10: p.Y = (h / kQopPi) * std::cos((y - maxY) / (h / kQopPi)) + cy; break;
        case 11:
            p.X = (w / kQopPi) * std::cos((x - maxX) / (w / kQopPi)) + cx;
            p.Y = (h / kQopPi) * std::cos((y - maxY) / (h / kQopPi)) + cy;
            break;
        case 12: {
            // The distance from the centre becomes r * sin(d / r). The centre stays, and a corner
            // at half the diagonal, where d / r is pi / 2, ends at distance r.
            const float r = std::sqrt(w * w + h * h) / kQopPi;
            const GeoLineRecord l = GeoLine(cx, cy, x, y);
            const float a = GeoAngle(l, 0), d = GeoLength(l);
            const GeoLineRecord o = GeoPolar(cx, cy, a, r * std::cos(d / r - kQopHalfPi));
            p.X = o.x2;
            p.Y = o.y2;
            break;
        }
        case 13: case 14: case 15: case 16: {
            // The path is bent along an arc reaching 45 or 60 degrees to each side; the sign of a
            // sets the direction. The angle runs from a + pi / 2 at minX to pi / 2 - a at maxX,
            // and points at height pv lie at radius r itself.
            const float a = effect == 13 ? -kQopPi / 4 : effect == 14 ? kQopPi / 4 : effect == 15 ? -kQopPi / 3 : kQopPi / 3;
            const float pv = (effect == 13 || effect == 15) ? maxY : minY;
            const float r = (w / 2.0f) / std::sin(a);
            const float ccx = cx, ccy = maxY - r * std::cos(a);
            const GeoLineRecord o = GeoPolar(ccx, ccy, a + kQopHalfPi - (x - minX) * 2.0f * a / w, r + y - pv);
            p.X = o.x2;
            p.Y = o.y2;
            break;
        }
        // Effects 17 to 20 add one full sine wave with a height of a tenth of the path's size;
        // each pair differs only in sign.
        case 17: p.Y = y + h * -0.1f * std::sin(kQopTwoPi * (x - minX) / w); break;
        case 18: p.Y = y + h * 0.1f * std::sin(kQopTwoPi * (x - minX) / w); break;
        case 19: p.X = x + w * 0.1f * std::sin(kQopTwoPi * (y - minY) / h); break;
        case 20: p.X = x + w * -0.1f * std::sin(kQopTwoPi * (y - minY) / h); break;
        default: break;
        }
    }
    QedDraw(0, true);
}

void c_Qeditor::QedReverse(bool record) {
    if (record) {
        QedUndoSave(11, 0, 0, 0, 0.0f);
        QedSound(8);
    }
    // Slot 0 is not a point and stays where it is. Reversing twice restores the order, so the undo
    // calls this again with record off.
    std::reverse(Path.begin() + 1, Path.begin() + 1 + PathCount);
    if (record) QedDraw(0, true);
}

void c_Qeditor::QedStartAt(int32_t index, bool record) {
    // Starting at either end would change nothing, and an arc middle cannot begin a path. The undo
    // skips the Kind test, because it must turn the path back in any case.
    if (index <= 1 || index >= PathCount || (record && Path[static_cast<size_t>(index)].Kind == 1)) {
        if (record) HotPoint = 0;
        return;
    }
    if (record) {
        QedUndoSave(12, index, 0, 0, 0.0f);
        QedSound(8);
    }
    std::vector<QltPathPoint> order;
    order.reserve(static_cast<size_t>(PathCount) + 1);
    order.push_back(Path[0]);
    for (int32_t i = index; i <= PathCount; ++i) order.push_back(Path[static_cast<size_t>(i)]);
    // This starts at 2 because the first point of a closed path equals the last one, which the
    // loop above has already added; A B C D A from 3 gives C D A and then B C.
    for (int32_t i = 2; i <= index; ++i) order.push_back(Path[static_cast<size_t>(i)]);
    Path = std::move(order);
    if (record) {
        QedDraw(0, true);
        QedRefresh(-1, 0);
    }
}

} // namespace tme
