// The quilting path editor's commands (the popup menus), its mouse and key
// events and the choice among points that lie on one spot.
#include <QCursor>
#include <QPoint>

#include <algorithm>
#include <cmath>

#include "core/UI_Input.h"
#include "core/b_MenuItems.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_ToolTip.h"
#include "pattern/b_HandlerWindows.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "quilting/b_QltFont.h"
#include "quilting/c_Qeditor.h"

namespace tme {

namespace {
// Sets one menu item; a menu that is not there is passed over.
template <typename F>
void QevItem(F&& f) {
    // Each item is wrapped on its own, so an exception derived from std::exception skips that item
    // only and the items after it are still set.
    try {
        f();
    } catch (const std::exception&) {
    }
}
} // namespace

// ---------------------------------------------------------------------------
// Commands

void c_Qeditor::PopupIni() {
    // Path is counted from 1 and slot 0 is no point of the path. A path counts as closed when its
    // first and last points have exactly equal coordinates, so a path of one point is closed too;
    // has is tested first because Path[1] need not exist.
    const bool has = PathCount > 0;
    const bool closed = has && Path[1].X == Path[static_cast<size_t>(PathCount)].X &&
                        Path[1].Y == Path[static_cast<size_t>(PathCount)].Y;
    std::vector<std::string> reflect;
    SplitList(LangText(0x1039), ";", reflect, true);
    // Reflecting (items 1 and 2) needs an open path, while choosing a new start and the circular
    // repeat (11 and 12) need a closed one.
    for (int16_t i = 1; i <= 2; ++i) {
        QevItem([&] { MenuEnabled("m_QedMoreOp", i, has && !closed); });
        if (static_cast<size_t>(i) < reflect.size())
            QevItem([&] { MenuCaption("m_QedMoreOp", i, reflect[static_cast<size_t>(i)]); });
    }
    for (int16_t i : {11, 12}) QevItem([&] { MenuEnabled("m_QedMoreOp", i, closed); });
    for (int16_t i : {21, 22, 23, 24}) QevItem([&] { MenuEnabled("m_QedMoreOp", i, has); });
    QevItem([&] { MenuChecked("m_QedMoreOpWd", 11, !WordRotOff); });
    std::vector<std::string> words;
    SplitList(LangText(0x103F), ";", words, true);
    static constexpr int16_t kWd[4] = {11, 12, 21, 22};
    // The list is counted from 1.
    for (size_t i = 1; i <= 4 && i < words.size(); ++i)
        QevItem([&] { MenuCaption("m_QedMoreOpWd", kWd[i - 1], words[i]); });
    // Words 3 and 4 serve both menus: word 3 is item 21 above and item 0 here, word 4 is item 22
    // above and item 1 here, and word 5 is item 3.
    static constexpr int16_t kIns[3] = {0, 1, 3};
    for (size_t i = 3; i <= 5 && i < words.size(); ++i)
        QevItem([&] { MenuCaption("m_QedInsOp", kIns[i - 3], words[i]); });
    for (int16_t i = 0; i <= 2; ++i) QevItem([&] { MenuChecked("m_QedMoreOpWdIt", i, i == WordItalic); });
    for (int16_t i : {31, 32, 33}) QevItem([&] { MenuEnabled("m_QedMoreOp", i, has); });
    // Items 0 and 1 exclude each other and show bit 0 of InsOptions, while item 3 shows bit 1 by
    // itself. With InsOptions = 3, items 1 and 3 are checked.
    QevItem([&] { MenuChecked("m_QedInsOp", 0, (InsOptions & 1) == 0); });
    QevItem([&] { MenuChecked("m_QedInsOp", 1, (InsOptions & 1) != 0); });
    QevItem([&] { MenuChecked("m_QedInsOp", 3, (InsOptions & 2) != 0); });
}

// Codes below 100 start a command. Codes from 100 up carry on with one after a click in the view:
// ClassEvent passes 99 + SubMode, so a click in SubMode 10 arrives as code 109.
void c_Qeditor::PopupDo(int16_t code, int16_t arg) {
    auto step = [this](int16_t s) { QedRefresh(-1, s); };
    switch (code) {
    case 1:
        step(10);
        // Bit 16 is raised for the clicks that follow. Codes 103 and 109 take it away with an
        // exclusive or, which clears it only because it was set on the way there.
        BehaveA = static_cast<int16_t>(BehaveA | 16);
        break;
    case 2: QedReflect(false); break;
    case 11: step(1); break;
    case 12: QedCircularRepeat(std::clamp<int16_t>(arg, 1, 64)); break;
    case 21: QedReverse(true); break;
    case 22: step(2); break;
    case 23: QedApplyEffect(arg); break;
    case 24:
        switch (arg) {
        case 0: {
            // An empty answer leaves the previous word in place.
            const std::string t = InputText(10, 0, WordText, false);
            if (!t.empty()) WordText = t;
            break;
        }
        case 11: WordRotOff = !WordRotOff; break;
        case 21:
        case 22:
            WordHang = arg == 22;
            XformVals[0] = 0;
            step(8);
            break;
        // The argument carries the value with an offset: 40 to 42 become 0 to 2 here, and 51 to 58
        // become 0 to 7 below.
        case 40: case 41: case 42: WordItalic = static_cast<int16_t>(arg - 40); break;
        default:
            if (arg >= 51 && arg <= 58) WordEffectCode = static_cast<int16_t>(arg - 51);
            break;
        }
        // The inner breaks leave only the inner switch, so each word option ends here and the
        // word's points are rebuilt from the current text and italic setting.
        QltFontLoadDefault(WordText, WordPts, WordCount, WordItalic);
        QedDraw(0, true);
        break;
    case 31: case 32: case 33: case 34: case 35: case 36: case 37: case 38: case 39:
        // The old ends must be cleared before codes 104 and 105 fill XformVals[0] and [1]. Codes
        // 31, 32 and 33 give XformKind 0, 1 and 2, which QedCopyPoints reads as copy and remove,
        // copy only, and remove only.
        XformVals = {};
        XformKind = static_cast<int16_t>(code - 31);
        step(5);
        break;
    case 50:
        Behaviour(-1, -1);
        step(7);
        break;
    case 70:
        // Bit 0 is replaced and the other bits stay: InsOptions 2 with arg 1 becomes 3. Argument 3
        // flips bit 1 instead.
        if (arg == 0 || arg == 1) InsOptions = static_cast<uint8_t>((InsOptions & ~1) | arg);
        else if (arg == 3) InsOptions = static_cast<uint8_t>(InsOptions ^ 2);
        break;
    case 100:
        if (HotPoint != 0) QedStartAt(HotPoint, true);
        break;
    case 101:
        QedSound(3);
        step(3);
        BehaveA = static_cast<int16_t>(BehaveA | 16);
        // RefCount names the slot the next click fills, so the centre stays in RefPts[0] and the
        // next point goes to RefPts[1]; code 102 moves on to RefPts[2] in the same way.
        RefCount = 1;
        break;
    case 102:
        QedSound(3);
        step(4);
        BehaveA = static_cast<int16_t>(BehaveA | 16);
        RefCount = 2;
        break;
    case 103:
        BehaveA = static_cast<int16_t>(BehaveA ^ 16);
        // The zeros are not used: with record set, QedRotatePath works out the centre and the
        // angle from the three reference points.
        QedRotatePath(0, 0, 0, true);
        break;
    case 104:
        QedSound(3);
        XformVals[0] = HotPoint;
        // ClassEvent picks a point only while HotPoint is 0, so it must be cleared before the
        // other end of the stretch can be chosen.
        HotPoint = 0;
        step(6);
        break;
    case 105:
        QedSound(3);
        XformVals[1] = HotPoint;
        HotPoint = 0;
        QedCopyPoints(XformVals[0], XformVals[1], XformKind);
        break;
    case 106: QedPaste(); break;
    case 107:
        QedSound(3);
        WordAnchor = HotPoint;
        // The word's points are ready before its preview is shown.
        if (WordCount == 0) QltFontLoadDefault(WordText, WordPts, WordCount, WordItalic);
        step(9);
        break;
    case 108: QedInsertWord(); break;
    case 109:
        BehaveA = static_cast<int16_t>(BehaveA ^ 16);
        QedReflect(true);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Events

void c_Qeditor::QedCommitRefPts() {
    // When a path exists, RefPts[0] is already its last point and must not be added twice. In Mode
    // 1 the middle of three points gets Kind 1: an empty path receives Kinds 0, 1, 0, an existing
    // one only 1, 0.
    const int32_t s = PathCount > 0 ? 1 : 0;
    for (int32_t k = s; k <= RefCount - 1; ++k) {
        QltPathPoint p = RefPts[static_cast<size_t>(k)];
        p.Kind = (Mode == 1 && k == 1) ? 1 : 0;
        // Trimming to slots 0 to PathCount first makes push_back land exactly at PathCount + 1.
        Path.resize(static_cast<size_t>(PathCount) + 1);
        Path.push_back(p);
        ++PathCount;
    }
    // The last point becomes the first reference point of the next segment, so drawing goes on
    // from there.
    RefPts[0] = RefPts[static_cast<size_t>(std::max<int32_t>(RefCount - 1, 0))];
    RefPts[0].Kind = 0;
    RefCount = 1;
    QedDraw(0, true);
}

// Negative kinds are commands: -1 undoes, -2 ends the editing, -3 cancels and -4 switches to the
// paired tool. Kind 0 is a key and calls back in with -3 for Escape (27) or -4 for Space (32); 1
// is a pointer move and 3 a button release.
void c_Qeditor::ClassEvent(int16_t kind, int16_t button, int16_t shift, float x, float y) {
    bool taken = false;
    bool picked = false;
    if (kind < 0) {
        // This is read before QedBehaviourReset runs, so it tells whether a path point was held
        // when the command came in.
        picked = HotPoint > 0;
        taken = QedBehaviourReset();
    }
    auto tooltipClear = [this] {
        FeedbackText.clear();
        if (auto* box = dynamic_cast<PictureBox*>(ViewPic))
            if (std::shared_ptr<c_ToolTip> tip = WindowToolTip(WinSlot)) tip->SetToolText(box, "");
    };
    switch (kind) {
    case 0:
        if (button == 27) ClassEvent(-3, 0, 0, 0, 0);
        else if (button == 32) ClassEvent(-4, 0, 0, 0, 0);
        return;
    case -4:
        if (Mode == -1 && SubMode == 9) {
            WordRotOff = !WordRotOff;
        } else if (Mode >= 0 && Mode <= 8 && PendingMode <= 0) {
            // The record stores the current Mode, so it must be written before Mode changes. A
            // pending insert blocks the switch, because its new point still has to be placed.
            QedUndoSave(2, 0, 0, 0, 0.0f);
            static constexpr int16_t kPair[9] = {1, 0, 3, 2, 5, 4, 7, 6, 8};
            Mode = kPair[Mode];
            QedRefresh(-1, 0);
        }
        return;
    case -3:
        tooltipClear();
        // In the move and insert tools the first cancel only lets go of the held point and keeps
        // the tool; with no point held, the lines below leave the tool.
        if ((Mode == 2 || Mode == 4 || Mode == 5) && picked) {
            HotPoint = 0;
            QedDraw(0, true);
            QedCursorTrack(true);
            return;
        }
        QedUndoSave(2, 0, 0, 0, 0.0f);
        Mode = -1;
        HoverPoint = 0;
        XformVals[0] = 0;
        QedRefresh(0, 0);
        return;
    case -2: {
        tooltipClear();
        Mode = -1;
        QedRefresh(0, 0);
        QedStitchRuns();
        QedUndoDrop();
        if (WinSlot >= 1 && WinSlot <= kWindowSlotMax && WindowTable[WinSlot].InUse != 0) {
            WindowTable[WinSlot].QuiltMode = 0;
            WindowFlagsSet(WinSlot, 536870914, false);
        }
        return;
    }
    case -1:
        // When the reset has already dealt with the command, no record is taken from the history.
        if (!taken) QedUndoLoad();
        return;
    case 1:
        if (button != 0) return;
        // The position is kept because QedChooseCoincident needs it to show the feedback again
        // after its dialog.
        PointerX = x;
        PointerY = y;
        QedCursorSet();
        QedTrack(x, y, shift);
        if (Mode != -1 || SubMode != 0) QedTrackFeedback(x, y);
        if (Mode != -1 && HotPoint != 0) QedDragFeedback(x, y);
        return;
    case 3:
        break;
    default:
        return;
    }
    // A button released over the view.
    if (Mode == -1 && SubMode == 0) return;
    // The other button in Mode 8 passes index 0, which puts the snap origin back to 0, 0.
    if (button == 2 && Mode == 8) {
        int32_t none = 0;
        QedSnapOriginPick(none);
    }
    if (button != 1) return;
    const size_t rc = static_cast<size_t>(std::clamp<int32_t>(RefCount, 0, 2));
    // Mode 2 is left out of this test: its first click picks the point, and its second, with
    // HotPoint set, must come through here to store the target for QedMovePoint.
    if (!(Mode >= 3 && Mode <= 9 && HotPoint != 0)) {
        if (HoverPoint > 0 && HoverPoint <= PathCount) {
            const bool picks = HotPoint == 0 && ((Mode >= 2 && Mode <= 9) ||
                                                 (Mode == -1 && (SubMode == 1 || (SubMode >= 5 && SubMode <= 10))));
            if (picks) {
                // Modes 8 and 9 need no choice among coincident points, since they use only the
                // position of the point.
                if (!(Mode == 8 || Mode == 9 || (SubMode >= 2 && SubMode <= 4) || (SubMode >= 9 && SubMode <= 10)))
                    QedChooseCoincident();
                // A cancelled choice has set HoverPoint to 0, so HotPoint becomes 0 as well and
                // the code below does nothing with this click.
                HotPoint = HoverPoint;
                HoverPoint = 0;
                if (Mode == 2) return;
            } else {
                RefPts[rc] = Path[static_cast<size_t>(HoverPoint)];
                HoverPoint = 0;
            }
        } else if (HoverPoint < 0 && -HoverPoint <= PathAltCount) {
            // Negative numbers stand for points of PathAlt: -3 is PathAlt[3]. Mode 8 keeps the
            // sign, and QedSnapOriginPick reads it.
            if (Mode == 8) HotPoint = HoverPoint;
            else RefPts[rc] = PathAlt[static_cast<size_t>(-HoverPoint)];
            HoverPoint = 0;
        } else {
            HoverPoint = 0;
            QltPathPoint& r = RefPts[rc];
            // A tracked position comes first, then the snapped one, then the plain converted
            // pointer position; TrackX is -1 when there is nothing tracked.
            if (TrackX != -1.0f) {
                r.X = TrackX;
                r.Y = TrackY;
            } else if ((BehaveA & 1) != 0) {
                const QltPathPoint s = QedSnapPoint(x, y, true);
                r.X = s.X;
                r.Y = s.Y;
            } else {
                r.X = QedToPathX(x);
                r.Y = QedToPathY(y);
            }
            r.Kind = 0;
        }
        // A second click on the same spot is not a point.
        if (RefCount > 0 && Mode < 2 && RefPts[rc].X == RefPts[rc - 1].X &&
            RefPts[rc].Y == RefPts[rc - 1].Y)
            return;
        // An arc whose third point equals its first is refused too.
        if (RefCount == 2 && Mode == 1 && RefPts[2].X == RefPts[0].X && RefPts[2].Y == RefPts[0].Y) return;
    }
    switch (Mode) {
    case -1:
        if (!(SubMode >= 5 && SubMode <= 8 && HotPoint == 0)) PopupDo(static_cast<int16_t>(99 + SubMode), 0);
        break;
    case 0:
    case 1:
        QedSound(3);
        if (Mode == 1 && RefCount == 1) QedDraw(0, true);
        // One record is written for each accepted click, before RefCount grows, so undo takes back
        // a single click. A line is committed at two points, an arc at three.
        QedUndoSave(1, 0, 0, 0, 0.0f);
        ++RefCount;
        if ((Mode == 0 && RefCount >= 2) || (Mode == 1 && RefCount >= 3)) QedCommitRefPts();
        break;
    default:
        if (HotPoint == 0) break;
        // The tools take HotPoint by reference: most set it to 0 when done, while QedInsertPoints
        // leaves it on a new point so that the next click can move it.
        switch (Mode) {
        case 2: QedMovePoint(HotPoint); break;
        case 3: QedDeletePoint(HotPoint); break;
        case 4: QedInsertPoints(HotPoint, true); break;
        case 5: QedInsertPoints(HotPoint, false); break;
        case 6: case 7: QedSetPointKind(HotPoint); break;
        case 8: QedSnapOriginPick(HotPoint); break;
        case 9: QedMarkerEdit(HotPoint); break;
        default: break;
        }
        break;
    }
}

// ---------------------------------------------------------------------------
// The choice among points on one spot

void c_Qeditor::QedLabel(int32_t p, int16_t style, const std::string& text, float r) {
    if (!ViewPic || p < 1 || p > PathCount) return;
    DrawSurface& v = *ViewPic;
    const float sx = QedToScreenX(Path[static_cast<size_t>(p)].X), sy = QedToScreenY(Path[static_cast<size_t>(p)].Y);
    v.Circle(sx, sy, r, Color(style == 1 ? 0xFFu : 0x8000u));
    if (text.empty()) return;
    const float w = v.TextWidth(text) + 120.0f, h = v.TextHeight(text) + 45.0f;
    // The box stands to the right of the point if it fits and otherwise to the left. With w = 600,
    // r = 45 and a view 5000 wide, sx = 4000 gives x = 4045, but sx = 4500 gives 3855. The height
    // is handled the same way.
    const float x = sx + w + 2 * r <= v.Width() ? std::max(sx, 0.0f) + r : std::min(sx, v.Width()) - w - r;
    const float y = sy + h + 2 * r <= v.Height() ? std::max(sy, 0.0f) + r : std::min(sy, v.Height()) - h - r;
    v.SetDrawWidth(1);
    v.Box(x, y, x + w, y + h, Color(0xE0FFFFu), true);
    v.Box(x, y, x + w, y + h, Color(0u), false);
    v.SetDrawWidth(3);
    v.SetCurrentX(x + 60.0f);
    v.SetCurrentY(y + 30.0f);
    v.Print(text, false);
}

void c_Qeditor::QedChooseCoincident() {
    const int32_t n = NearCount();
    if (n <= 1) return;
    QedSound(7);
    int32_t c = 1;
    const QPoint saved = QCursor::pos();
    EntryBusy = true;
    // The labels change the pen width and the text colour, so both are kept here and put back
    // after the loop.
    const int16_t penWidth = ViewPic ? ViewPic->DrawWidth() : 1;
    const Color fore = ViewPic ? ViewPic->ForeColor() : Color(0);
    const float r = static_cast<float>(penWidth) * TwipsPerPixelX;
    int16_t focus = 1;
    bool accepted = false;
    const bool numbers = (BehaveB & 32) != 0;
    // The loop is bounded; if it runs out, accepted is still false and the result is the same as a
    // cancel.
    for (int guard = 0; guard < 10000; ++guard) {
        NearList[0] = c;
        const int32_t k = NearAt(c);
        if (ViewPic) ViewPic->SetDrawWidth(penWidth);
        QedDraw(k, true);
        if (ViewPic) {
            ViewPic->SetForeColor(Color(0));
            ViewPic->SetFontName("Arial");
            ViewPic->SetFontBold(false);
            ViewPic->SetFontSize(10);
            ViewPic->SetDrawWidth(3);
            // The points before and after the candidate are labelled too, because points on one
            // spot can be told apart only by their neighbours.
            if (k > 1)
                QedLabel(k - 1, 1, LangText(0x1567) + (numbers ? ": " + std::to_string(k - 1) : std::string()), r);
            std::string list;
            if (numbers) {
                for (int32_t i = 1; i <= n; ++i) {
                    if (i > 1) list += ", ";
                    // The current candidate stands without brackets: for points 3, 7 and 12 with c
                    // = 2 the list reads "(3), 7, (12)".
                    list += i == c ? std::to_string(NearAt(i)) : "(" + std::to_string(NearAt(i)) + ")";
                }
            }
            QedLabel(k, 2, list, r);
            if (k < PathCount)
                QedLabel(k + 1, 1, LangText(0x1568) + (numbers ? ": " + std::to_string(k + 1) : std::string()), r);
            ViewPic->Refresh();
        }
        // This is 1 at the first candidate, 2 at the last and 0 between them. It cannot be 3,
        // since n is at least 2 here.
        const int16_t kind = static_cast<int16_t>((c == 1 ? 1 : 0) + (c == n ? 2 : 0));
        const int32_t left = static_cast<int32_t>(RoundHalfEven(8 * TwipsPerPixelX));
        const int32_t top = static_cast<int32_t>(RoundHalfEven((4 + 8 + 15 + 1) * TwipsPerPixelY));
        // The answers are 0 for cancel, 1 for accept, 2 for the previous candidate and 3 for the
        // next.
        const int16_t b = InputPointer(kind, left, top, 0, focus);
        if (b == 0) {
            accepted = false;
            break;
        }
        if (b == 1) {
            accepted = true;
            break;
        }
        if (b == 2 && c > 1) {
            --c;
            // The focus stays on the button just used so that it can be pressed again, and moves
            // to the opposite one at the end of the list: going from c = 2 to 1 gives focus 3.
            focus = c > 1 ? 2 : 3;
        } else if (b == 3 && c < n) {
            ++c;
            focus = c < n ? 3 : 2;
        }
    }
    HoverPoint = accepted ? NearAt(c) : 0;
    if (ViewPic) {
        ViewPic->SetDrawWidth(penWidth);
        ViewPic->SetForeColor(fore);
    }
    if (dynamic_cast<PictureBox*>(ViewPic)) QCursor::setPos(saved);
    EntryBusy = false;
    // This draws the path again without the candidate's mark before the feedback is shown at the
    // last pointer position.
    QedDraw(0, true);
    QedTrackFeedback(PointerX, PointerY);
    if (accepted && Mode == 2) QedSound(3);
}

} // namespace tme
