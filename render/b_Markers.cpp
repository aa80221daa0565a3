// Guide markers.
#include "render/b_Markers.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "core/b_Controls.h"
#include "core/c_Config.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "platform/Regions.h"
#include "render/b_ViewContext.h"

namespace tme {

namespace {

constexpr int32_t kMarkerFlagModified = 128;

using MarkerControls = std::map<std::pair<const QWidget*, QString>, QPointer<PictureBox>>;

// The marker controls ("Mrk..." picture boxes) under parent, each name taken
// as findChild takes it: the parent's own children first, then each child's
// tree in turn; the first of a name found wins.
void MarkerControlsFind(const QObject* parent, const QWidget* form, MarkerControls& found, std::set<QString>& seen) {
    const QObjectList& children = parent->children();
    for (QObject* c : children) {
        auto* box = qobject_cast<PictureBox*>(c);
        if (!box) continue;
        const QString name = box->objectName();
        if (name.startsWith(QLatin1String("Mrk")) && seen.insert(name).second) found[{form, name}] = box;
    }
    for (QObject* c : children) MarkerControlsFind(c, form, found, seen);
}

// A marker's control of the window's form ("MrkLin" / "MrkTri" and the slot).
// Every drawing asks for all of them: a control found is remembered, and
// taken again while it is still of that name and inside that form. A control
// not known sends one look through the form for all of them.
PictureBox* MarkerControl(QWidget* form, const char* name, int k) {
    if (!form) return nullptr;
    const QString wanted = QString::fromLatin1(name) + QString::number(k);
    static MarkerControls found;
    const auto known = [&]() -> PictureBox* {
        const auto it = found.find({form, wanted});
        if (it == found.end()) return nullptr;
        PictureBox* c = it->second.data();
        if (!c || c->objectName() != wanted) return nullptr;
        for (const QWidget* up = c->parentWidget(); up; up = up->parentWidget())
            if (up == form) return c;
        return nullptr;
    };
    if (PictureBox* c = known()) return c;
    // What the form holds now replaces what was known of it.
    for (auto it = found.lower_bound({form, QString()}); it != found.end() && it->first.first == form;)
        it = found.erase(it);
    std::set<QString> seen;
    MarkerControlsFind(form, form, found, seen);
    return known();
}

void MarkerSlotCheck(uint8_t index) {
    if (index >= kMarkerCount) RaiseError(ErrSubscript, "marker index outside 0..63");
}

// The view position in twips as cells of the pattern: the view's zoom must
// be a size, or the position would be no number.
float MarkerCellsOf(float twips, float zoom, int16_t origin) {
    if (!std::isfinite(zoom) || zoom <= 0.0f) RaiseError(ErrInvalidArgument, "the view has no cell size");
    return twips / zoom + origin;
}

void MarkerLineClear(c_Object& object, int k) {
    if (PictureBox* line = MarkerControl(WindowForm(object.OwnerWindow), "MrkLin", k)) PictureClear(*line);
}

void MarkerTail(c_Object& object) {
    WindowFlagsSet(object.OwnerWindow, kMarkerFlagModified, false);
    DrawMarkers(object, -1);
}

void MarkerSlotFree(c_Object& object, int k) {
    Marker& m = object.Markers[static_cast<size_t>(k)];
    m.Kind = 0;
    m.ColorIndex = 0;
    m.SizeIndex = 0;
    MarkerLineClear(object, k);
}

} // namespace

void MarkerLineHide(c_Object& object, int16_t k) {
    ViewLayerEnter("MarkerLineHide", {double(k)});
    if (k < 0 || k >= kMarkerCount) return;
    MarkerLineClear(object, k);
}

int16_t MarkerOp(c_Object& object, int16_t op, uint8_t kind, uint8_t index, float value) {
    const WindowSlot* w = WindowIfUsed(object.OwnerWindow);
    const int16_t originX = w ? w->ViewFirst[0] : int16_t{0};
    const int16_t originY = w ? w->ViewFirst[1] : int16_t{0};
    auto& markers = object.Markers;
    switch (op) {
    case -4:
        for (const Marker& m : markers)
            if (m.Kind == kind && m.Position == value) return -1;
        return 0;
    case -3:
        MarkerSlotCheck(index);
        return markers[index].SizeIndex;
    case -2:
        MarkerSlotCheck(index);
        return markers[index].ColorIndex;
    case -1:
        return static_cast<int16_t>(std::count_if(markers.begin(), markers.end(),
                                                  [](const Marker& m) { return m.Kind != 0; }));
    case 0:
        for (int k = 0; k < kMarkerCount; ++k)
            if (markers[static_cast<size_t>(k)].Kind == 0) return static_cast<int16_t>(k);
        return -1;
    case 1:
    case 10: {
        const int16_t s = MarkerOp(object, 0, 0, 0, 0.0f);
        if (s < 0) return 0;
        // A view position needs the view's cell size: checked before anything changes.
        const float zoom = kind == 1 ? object.ZoomY[0] : object.ZoomX[0];
        if (op == 1 && kind != 0) MarkerCellsOf(value, zoom, 0);
        SoundPlay(3);
        markers[static_cast<size_t>(s)].Kind = kind;
        MarkerOp(object, op == 1 ? 20 : 21, kind, static_cast<uint8_t>(s), value);
        MarkerTail(object);
        return 0;
    }
    case 2:
    case 20: {
        MarkerSlotCheck(index);
        Marker& m = markers[index];
        if (m.Kind == 0) {
            // A free slot keeps its position.
        } else if (m.Kind == 1) {
            m.Position = MarkerCellsOf(value, object.ZoomY[0], originY);
        } else {
            m.Position = MarkerCellsOf(value, object.ZoomX[0], originX);
        }
        if (m.Kind != 0 && (MarkerOptions & 1) != 0) m.Position = static_cast<float>(std::floor(m.Position * 4.0 + 0.5) / 4.0);
        if (op == 2) MarkerTail(object);
        return 0;
    }
    case 21:
        MarkerSlotCheck(index);
        markers[index].Position = value;
        return 0;
    case 3:
        MarkerSlotCheck(index);
        SoundPlay(4);
        MarkerSlotFree(object, index);
        MarkerTail(object);
        return 0;
    case 4:
        SoundPlay(4);
        for (int k = 0; k < kMarkerCount; ++k)
            if (markers[static_cast<size_t>(k)].Kind == kind) MarkerSlotFree(object, k);
        MarkerTail(object);
        return 0;
    case 5:
    case 6: {
        MarkerSlotCheck(index);
        // A value that no byte holds is refused before anything changes.
        const uint8_t b = CByte(value);
        if (op == 5) markers[index].ColorIndex = b;
        else markers[index].SizeIndex = b;
        MarkerTail(object);
        return 0;
    }
    default:
        MarkerTail(object);
        return 0;
    }
}

int16_t MarkerSnap(const c_Object& object, float& x, float& y, float tolerance) {
    if (CfgDspRuler == 0) return 0;
    int16_t result = 0;
    for (const Marker& m : object.Markers) {
        if (m.Kind == 1 && std::fabs(m.Position - y) <= tolerance) {
            y = m.Position;
            result |= 1;
        } else if (m.Kind == 2 && std::fabs(m.Position - x) <= tolerance) {
            x = m.Position;
            result |= 2;
        }
    }
    return result;
}

void DrawMarkers(c_Object& object, int16_t mode) {
    ViewLayerEnter("DrawMarkers");
    QWidget* form = WindowForm(object.OwnerWindow);
    const WindowSlot* w = WindowIfUsed(object.OwnerWindow);
    if (!form || !w) return;
    const bool rulersShown = CfgDspRuler > 0;
    const float zX = object.ZoomX[0], zY = object.ZoomY[0];
    const float tppX = TwipsPerPixelX, tppY = TwipsPerPixelY;
    const int16_t originX = w->ViewFirst[0], originY = w->ViewFirst[1];
    PictureBox* view = BoxOf(object.ViewPicture[0]);
    PictureBox* rulers[2] = {BoxOf(object.Ruler1[0]), BoxOf(object.Ruler2[0])};

    // Each step is laid out on its own: a failing one leaves the others.
    const auto step = [](auto&& fn) {
        try {
            fn();
        } catch (const RuntimeError&) {
        }
    };
    int32_t dashX = 0, dashY = 0, startX = 0, startY = 0;
    step([&] {
        dashX = static_cast<int32_t>(std::floor(zX / tppX / 3.0f));
        dashY = static_cast<int32_t>(std::floor(zY / tppY / 3.0f));
        startX = CLng(-zX) / 6;
        startY = CLng(-zY) / 6;
    });

    for (int k = 0; k < kMarkerCount; ++k) {
        const Marker& m = object.Markers[static_cast<size_t>(k)];
        // Indexes from the file or the window: outside the tables the marker
        // has no colour or thickness and is not shown.
        const uint8_t ci = m.ColorIndex != 0 ? m.ColorIndex : w->MarkerColor;
        const uint8_t si = m.SizeIndex != 0 ? m.SizeIndex : w->MarkerSize;
        const bool valid = (m.Kind == 1 || m.Kind == 2) && ci >= 1 && ci <= 7 && si >= 1 && si <= 6;
        const Color colour = valid ? MarkerColorTable[ci] : Color(0);
        const float f = valid ? MarkerThicknessTable[si] : 0.0f;

        if (mode != 0) {
            step([&] {
                PictureBox* handle = MarkerControl(form, "MrkTri", k);
                if (!handle) return;
                PictureBox* ruler = valid ? rulers[m.Kind == 1 ? 1 : 0] : nullptr;
                if (!ruler) {
                    handle->setVisible(false);
                    return;
                }
                if (handle->parentWidget() != ruler) handle->setParent(ruler);
                std::vector<QPoint> outline;
                if (m.Kind == 1) {
                    handle->SetLeft(0.0f);
                    handle->SetTop((m.Position - originY) * zY - 60.0f);
                    outline = {{0, 0}, {5, 0}, {9, 4}, {4, 9}, {0, 9}};
                } else {
                    handle->SetLeft((m.Position - originX) * zX - 60.0f);
                    handle->SetTop(0.0f);
                    outline = {{0, 0}, {0, 4}, {4, 9}, {9, 4}, {9, 0}};
                }
                handle->SetBackColor(colour);
                SetWindowRgn(handle, CreatePolygonRgn(outline, ALTERNATE), true);
                handle->setVisible(true);
            });
        }

        step([&] {
            PictureBox* line = MarkerControl(form, "MrkLin", k);
            if (!line) return;
            if (!rulersShown || !valid || !view) {
                line->setVisible(false);
                return;
            }
            const float thick = static_cast<float>(std::max<int32_t>(1, static_cast<int32_t>(std::floor(zX * f / tppX + 0.5f)))) * tppX;
            line->ClearPicture();
            if (m.Kind == 1) {
                const int32_t top = static_cast<int32_t>(std::floor(((m.Position - originY) * zY - thick / 2.0f) / tppY + 0.5f));
                const int32_t h = std::max<int32_t>(1, static_cast<int32_t>(std::floor(thick / tppY + 0.5f)));
                line->Move(0.0f, top * tppY, view->Width(), h * tppY);
                line->SetBackColor(colour);
                // Windows onto the view around each grid line the band crosses.
                if (zX > 0.0f && dashX > 0) {
                    const float end = view->Width();
                    for (float xx = static_cast<float>(startX); xx <= end; xx += zX) {
                        const int x = static_cast<int>(std::floor(xx / tppX + 0.5f));
                        BitBlt(line->hDC(), x, 0, dashX, h, view->hDC(), x, top, SRCCOPY);
                        if (!(xx + zX > xx)) break;
                    }
                }
            } else {
                const int32_t left = static_cast<int32_t>(std::floor(((m.Position - originX) * zX - thick / 2.0f) / tppX + 0.5f));
                const int32_t wpx = std::max<int32_t>(1, static_cast<int32_t>(std::floor(thick / tppX + 0.5f)));
                line->Move(left * tppX, 0.0f, wpx * tppX, view->Height());
                line->SetBackColor(colour);
                if (zY > 0.0f && dashY > 0) {
                    const float end = view->Height();
                    for (float yy = static_cast<float>(startY); yy <= end; yy += zY) {
                        const int y = static_cast<int>(std::floor(yy / tppY + 0.5f));
                        BitBlt(line->hDC(), 0, y, wpx, dashY, view->hDC(), left, y, SRCCOPY);
                        if (!(yy + zY > yy)) break;
                    }
                }
            }
            line->PictureFromImage();
            line->setVisible(true);
        });
    }
}

} // namespace tme
