// The pattern window's rules as plain functions.
#include "editor/b_PatternWindow.h"
#include "render/b_ViewLayout.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include <QtGlobal>

#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_SaveExport.h"
#include "pattern/b_SaveQueue.h"
#include "core/c_Lang.h"
#include "pattern/c_Object.h"

namespace tme {

namespace {

int32_t PwClamp32(double v) {
    if (!(v == v)) return 0;   // no number
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

} // namespace

double EditorClock() {
    if (EditorClockLink) return EditorClockLink();
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int32_t ScrollKeyStep(int16_t shift, int32_t smallChange, int32_t largeChange) {
    switch (shift) {
    case 1: return largeChange * 5;
    case 2: return largeChange;
    case 3: return largeChange * 10;
    default: return smallChange;
    }
}

int32_t ScrollKeyValue(bool toStart, int32_t value, int32_t maximum, int32_t step, bool enabled) {
    if (!enabled) return value;
    const int64_t v = value;
    if (toStart) return value > 0 ? static_cast<int32_t>(std::max<int64_t>(v - step, 0)) : value;
    return value < maximum ? static_cast<int32_t>(std::min<int64_t>(v + step, maximum)) : value;
}

float CanvasFraction(float position, float size) {
    if (!(size > 0.0f) || !(position == position)) return 0.0f;
    return std::clamp(position / size, 0.0f, 1.0f);
}

float CanvasPixelFraction(float position, float size, int pixels) {
    if (!(size > 0.0f) || pixels <= 0 || !(position == position)) return 0.0f;
    const double half = 0.5 * static_cast<double>(size) / pixels;
    return static_cast<float>(std::clamp((static_cast<double>(position) + half) / size, 0.0, 1.0));
}

int16_t ScrollCentre(int32_t value, int16_t visible) {
    const int64_t c = static_cast<int64_t>(value) + static_cast<int64_t>(std::floor(visible * 0.5));
    return static_cast<int16_t>(std::clamp<int64_t>(c, -32768, 32767));
}

int16_t WheelZoomCommand(double scrollLines, int16_t behavior) {
    const int16_t r = (behavior & 128) != 0 ? -1 : 0;
    return scrollLines > 0 ? static_cast<int16_t>(497 + r) : static_cast<int16_t>(496 - r);
}

bool WheelRateLimited(int16_t family, double now, double lastStep) {
    if (family != 1) return false;
    const double d = now - lastStep;
    return d >= 0.0 && d < 0.025;
}

WheelPoint WheelAnchor(int32_t x, int32_t y, float tppX, float tppY, float canvasWidthTw, float canvasHeightTw,
                       int16_t viewLeft, int16_t viewTop, int16_t viewCols, int16_t viewRows) {
    WheelPoint p;
    if (canvasWidthTw <= 0.0f || canvasHeightTw <= 0.0f) return p;
    p.Fx = double(x) * tppX / canvasWidthTw * viewCols + viewLeft;
    p.Fy = double(y) * tppY / canvasHeightTw * viewRows + viewTop;
    p.AnchorX = static_cast<int32_t>(std::clamp(std::floor(p.Fx + 0.5), 0.0, 32767.0));
    p.AnchorY = static_cast<int32_t>(std::clamp(std::floor(p.Fy + 0.5), 0.0, 32767.0));
    return p;
}

bool WheelFollowPixel(double fx, double fy, float tppX, float tppY, float canvasWidthTw, float canvasHeightTw,
                      int16_t viewLeft, int16_t viewTop, int16_t viewCols, int16_t viewRows, int32_t& px,
                      int32_t& py) {
    if (viewCols <= 0 || viewRows <= 0 || tppX <= 0.0f || tppY <= 0.0f) return false;
    px = PwClamp32(std::nearbyint((fx - viewLeft) * canvasWidthTw / viewCols / tppX));
    py = PwClamp32(std::nearbyint((fy - viewTop) * canvasHeightTw / viewRows / tppY));
    // The pointer stays on the canvas.
    px = std::clamp(px, 0, std::max(0, static_cast<int32_t>(canvasWidthTw / tppX) - 1));
    py = std::clamp(py, 0, std::max(0, static_cast<int32_t>(canvasHeightTw / tppY) - 1));
    return true;
}

int16_t ZoomButtonCommand(float x, float y) { return y < x ? 498 : 499; }

HoverFields HoverFieldsOf(const std::string& text) {
    HoverFields f;
    const size_t t1 = text.find('\t');
    if (t1 == std::string::npos) {
        f.Shown = text;
        return f;
    }
    const size_t t2 = text.find('\t', t1 + 1);
    const std::string symbol = text.substr(0, t1);
    const std::string colour = text.substr(t1 + 1, t2 == std::string::npos ? std::string::npos : t2 - t1 - 1);
    f.Shown = t2 == std::string::npos ? std::string() : text.substr(t2 + 1);
    const size_t semi = symbol.rfind(';');
    const auto number = [](const std::string& s, long long lo, long long hi) -> long long {
        if (s.empty() || s.size() > 18) return 0;
        long long v = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return 0;
            v = v * 10 + (c - '0');
        }
        return v >= lo && v <= hi ? v : 0;
    };
    if (semi != std::string::npos) {
        f.SymbolFont = symbol.substr(0, semi);
        f.SymbolCode = static_cast<int16_t>(number(symbol.substr(semi + 1), 0, 32767));
    }
    // Written as a signed 32-bit number: system colours come out negative.
    if (!colour.empty() && colour[0] == '-')
        f.PenColour = static_cast<uint32_t>(-number(colour.substr(1), 1, 0x80000000LL));
    else
        f.PenColour = static_cast<uint32_t>(number(colour, 0, 0xFFFFFFFFLL));
    return f;
}

std::string HoverTextFit(const std::string& text, float room, float ellipsisWidth,
                         const std::function<float(const std::string&)>& widthOf) {
    if (widthOf(text) <= room) return text;
    std::string t = text;
    while (t.size() > 1 && widthOf(t) > room - ellipsisWidth) t.pop_back();
    return t + "...";
}

EditorMinimum EditorMinimumSize(bool wideSide) {
    EditorMinimum m;
    if (wideSide) m.Width = 5580.0f;
    return m;
}

EditorDock EditorDockLayout(float w, float h, float pinfWidth) {
    EditorDock d{};
    const float bar = ScrollBarTwips;
    d.SldvLeft = w - bar;
    d.SldvTop = 0.0f;
    d.SldvWidth = bar;
    d.SldvHeight = std::max(h - bar, 0.0f);
    d.SldhLeft = 0.0f;
    d.SldhTop = h - bar;
    d.SldhWidth = std::max(w - bar, 0.0f);
    d.SldhHeight = bar;
    d.CutLeft = w - bar;
    d.CutTop = h - bar;
    d.InfoRight = w - 1500.0f;
    d.PColLeft = w - 690.0f;
    d.PInfLeft = d.PColLeft - pinfWidth - 150.0f;
    return d;
}

SequenceStripGeometry SequenceStripLayout(float h, float rulerHeight, float sldhHeight, int16_t count) {
    SequenceStripGeometry g;
    g.Rows = static_cast<int16_t>(std::clamp(std::floor((h - rulerHeight - sldhHeight - 255.0f) / 900.0f), 0.0f,
                                             32767.0f));
    g.FrameHeight = static_cast<float>(std::min<int32_t>(g.Rows, int32_t(count) + 1)) * 900.0f + 75.0f;
    g.SliderMax = std::max<int32_t>(1, int32_t(count) - g.Rows + 1);
    g.SliderEnabled = int32_t(count) + 1 > g.Rows;
    return g;
}

float MarkerDragPosition(float handleEdge, float pointer, float canvasSpan) {
    const float p = std::floor(handleEdge) + pointer - 15.0f;
    // ClampValue: the lower bound wins when the bounds cross.
    return std::max(15.0f, std::min(p, canvasSpan - 30.0f));
}

std::string RecoverFileName(const std::string& folder, int year, int month, int day, int hour, int minute,
                            int second, int16_t slot) {
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-", year, month, day, hour, minute, second);
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + stamp + std::to_string(slot) + ".kxbpt";
}

bool RecoveryDue(int32_t period, double now, double last, bool pictureTools, int32_t updateFlags) {
    return period > 0 && now - last >= period && !pictureTools && (updateFlags & 0x80) != 0;
}

bool ReminderDue(int32_t period, double now, double lastSave, int32_t updateFlags) {
    return (updateFlags & 0x80) != 0 && period != 0 && now - lastSave >= period;
}

EditorButtonStates EditorButtonStatesOf(const EditorTickFacts& f) {
    EditorButtonStates s;
    const bool e2 = !f.Working;
    const bool e1 = e2 && !f.PictureAdjust;
    const bool e0 = e1 && f.Family != 1;
    const bool e5 = f.QuiltMode && f.QuiltClipCount > 0;
    const bool e3 = !e5 && f.ClipboardObject && f.ClipboardFamily == f.Family;
    const bool e4 = !e5 && f.ClipboardObject && f.ClipboardType == 0;
    s.Zup = s.Zpr = s.Zin = e1;
    s.Zfv = e1 && (f.UpdateFlags & 0x20) == 0;
    s.PasteBits = static_cast<uint8_t>(((e0 && e3 && e4) ? 1 : 0) | ((e0 && e3) ? 2 : 0));
    s.Zps0 = (e0 && e3 && e4 && !f.QuiltMode) || e5;
    s.Zps1 = e0 && e3 && !f.QuiltMode;
    s.Zun = f.QuiltMode ? f.QuiltHasUndo : (e2 && (f.UpdateFlags & 0x40) != 0);
    s.Zsy = e1 && f.Family != 1;
    s.His = s.Eed = s.Seq = e2 && f.Family == 1;
    s.Bis = e2 && !f.QuiltMode;
    return s;
}

} // namespace tme

namespace tme {

std::vector<WindowPlace> WindowArrangePlaces(int16_t kind, const WindowPlace& area, int count) {
    std::vector<WindowPlace> out;
    if (count <= 0 || area.W <= 0 || area.H <= 0) return out;
    switch (kind) {
    case 0: {
        constexpr int kStep = 24;
        const int w = std::max(area.W * 2 / 3, 1), h = std::max(area.H * 2 / 3, 1);
        for (int i = 0; i < count; ++i) {
            // Back to the corner when the next step would leave the area.
            const int room = std::max(std::min(area.W - w, area.H - h) / kStep, 0) + 1;
            const int k = i % room;
            out.push_back({area.X + k * kStep, area.Y + k * kStep, w, h});
        }
        break;
    }
    case 1:
    case 3:
    case 2: {
        const bool sideBySide = kind != 2;
        const int whole = sideBySide ? area.W : area.H;
        const int part = std::max(whole / count, 1);
        for (int i = 0; i < count; ++i) {
            const int start = std::min(i * part, whole - 1);
            const int size = i == count - 1 ? std::max(whole - start, 1) : part;
            if (sideBySide) out.push_back({area.X + start, area.Y, size, area.H});
            else out.push_back({area.X, area.Y + start, area.W, size});
        }
        break;
    }
    default: break;
    }
    return out;
}

void EditorNotice(const std::string& text) {
    MainStatusNotice(text);
}

std::string RedoRefusal(int16_t top, int16_t code) {
    if (top >= 0) return LangText(TextId(0x2C0F));
    int16_t what = TextId(0x2C08);
    if (code == 2001 || code == 2000 || code == 3000)
        what = TextId(0x2C09);
    else if ((code >= 2002 && code <= 2013) || (code >= 1011 && code <= 1013) || (code >= 22 && code <= 24) ||
             (code >= 901 && code <= 909) || code == 7)
        what = TextId(0x2C0A);
    else if (code >= 200 && code <= 299)
        what = TextId(0x2C0B);
    else if (code >= 300 && code <= 499)
        what = TextId(0x2C0C);
    else if (code >= 4001 && code <= 4009)
        what = TextId(0x2C0D);
    else if (code == 20 || code == 21)
        what = TextId(0x2C0E);
    return LangText(TextId(0x2C07), LangText(what));
}

bool PatternRedoAvailable(int16_t slot) {
    const WindowSlot* w = WindowIfUsed(slot);
    if (!w || w->QuiltMode != 0) return false;
    std::shared_ptr<c_Object> obj = ObjectOfWindowIfAny(slot);
    return obj && obj->UndoRedoAvailable();
}

bool PatternRedo(int16_t slot) {
    const WindowSlot* w = WindowIfUsed(slot);
    if (!w || w->QuiltMode != 0) return false;
    std::shared_ptr<c_Object> obj = ObjectOfWindowIfAny(slot);
    if (!obj) return false;
    const int16_t top = obj->UndoRedoTop();
    const int16_t stop = obj->UndoRedoStopCode();
    if (obj->UndoRedo()) return true;
    EditorNotice(RedoRefusal(top, stop));
    return false;
}

bool PatternCloseQuery(int16_t slot, bool userClose) {
    WindowSlot* w = WindowIfUsed(slot);
    if (!w) return true;
    // A save of this window still being written finishes first; one that
    // failed has been told and leaves the window changed, so the question
    // below comes.
    if (SaveJobsPending(slot)) {
        FloatMsgShow(1, LangText(0x3A04), -1, -1);
        SaveJobsWait(slot);
        FloatMsgShow(0, std::string());
    }
    SaveOutcomesServe(slot);
    w = WindowIfUsed(slot);
    if (!w) return true;
    WindowFlagsClear(slot, 1024);
    if ((w->UpdateFlags & 128) != 0) {
        std::shared_ptr<c_Object> obj = ObjectOfWindowIfAny(slot);
        const std::string title = obj ? obj->ClassGetTitle(7) : std::string();
        const int16_t answer = userClose ? AskMe(100, 2, title) : AskMe(0, 1, title);
        if (answer == kAnswerConfirm) {
            ClosingSave = -1;
            bool saved = false;
            try {
                saved = PatternSaveAs(slot, true, false);
            } catch (...) {
                ClosingSave = 0;
                throw;
            }
            ClosingSave = 0;
            // A cancelled or failed save keeps the window and its changes.
            if (!saved) return false;
        } else if (answer != kAnswerRefuse) {
            return false;
        }
    }
    WindowFlagsClear(slot, 128);
    return true;
}

void PatternCloseRelease(int16_t slot) {
    WindowSlot* w = WindowIfUsed(slot);
    if (!w) return;
    const int16_t doc = w->ObjIndex;
    if (doc > 0 && ObjectTable.Allocated() && doc <= ObjectTableCount) ObjectFree(doc, true);
    WindowSlotClear(slot);
    if (CurrentWindow == slot) CurrentWindow = WindowFirst();
}

} // namespace tme
