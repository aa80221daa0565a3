// The redraw of a pattern view.
#include "render/b_Redraw.h"
#include "render/b_CharmDraw.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <memory>
#include <tuple>
#include <string>

#include "core/b_Controls.h"
#include "core/c_Config.h"
#include "core/c_Recent.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_BackStitches.h"
#include "render/b_BaseLayer.h"
#include "render/b_CellStitches.h"
#include "render/b_CharmKeep.h"
#include "render/b_CellSymbols.h"
#include "render/b_Cutouts.h"
#include "render/b_FloatingObjects.h"
#include "render/b_GridCommands.h"
#include "render/b_GridLines.h"
#include "render/b_GridPicture.h"
#include "render/b_Markers.h"
#include "render/b_ObjectDrawing.h"
#include "render/b_Overlay.h"
#include "render/b_Rulers.h"
#include "render/b_ViewContext.h"
#include "render/b_ViewColors.h"
#include "render/b_Zoom.h"
#include "render/c_Sparkle.h"

namespace tme {

namespace {

constexpr int32_t kRedrawViewDrawnFlag = 0x1000000;

// The pipeline's own record of the steps it takes, for the layer trace:
// "Redraw>" and the step (with the sparkle entry of an object pass).
void RedrawStep(const char* step, int32_t entry = -1) {
    if (!ViewLayerTrace) return;
    std::string s = std::string("Redraw>") + step;
    if (entry >= 0) s += " " + std::to_string(entry);
    ViewLayerTrace(s.c_str());
}
void RedrawStep(const char* step, const std::string& detail) {
    if (!ViewLayerTrace) return;
    const std::string s = std::string("Redraw>") + step + " " + detail;
    ViewLayerTrace(s.c_str());
}

// Working is set for the length of one redraw and released on every way
// out, an error included.
class RedrawBusyScope {
public:
    explicit RedrawBusyScope(c_Object& o) : o_(o) { o_.Working = -1; }
    ~RedrawBusyScope() { o_.Working = 0; }
    RedrawBusyScope(const RedrawBusyScope&) = delete;
    RedrawBusyScope& operator=(const RedrawBusyScope&) = delete;

private:
    c_Object& o_;
};

// Registers the pens of kind 1 of `pens` with the animator under entry.
void RedrawSparklingPensAdd(c_Sparkle& sparkle, const c_Object& pens, int32_t entry) {
    for (int16_t i = 1; i <= pens.PenCount && static_cast<size_t>(i) < pens.Pens.size(); ++i) {
        const PalEnt& pen = pens.Pens[static_cast<size_t>(i)];
        if (pen.Kind[1] == 1) sparkle.ClassAddColor(entry, i, pen.Colors[0]);
    }
}

// The rulers of the view from the settings' origin; true when they were
// drawn anew.
bool RedrawRulers(c_Object& o, const CellLayerView& view) {
    const float unit = o.ClassIsTyp(0) != 0 ? 0.1f : 1.0f;
    float col = 0.0f, row = 0.0f;
    switch (CfgOriRuler) {
    case 0: break;
    case 1:
        col = static_cast<float>(o.Width) * 0.5f;
        row = static_cast<float>(o.Height) * 0.5f;
        break;
    case 2: row = o.Height; break;
    case 3: col = o.Width; break;
    case 4:
        col = o.Width;
        row = o.Height;
        break;
    default: return false;
    }
    const float x0 = (col - static_cast<float>(view.OriginX)) * o.ZoomX[0];
    const float y0 = (row - static_cast<float>(view.OriginY)) * o.ZoomY[0];
    if (CfgStcRuler != 0 && CfgOriRuler == 1) return false;   // stitches are not counted from the centre
    PictureBox* horizontal = BoxOf(o.Ruler1[0]);
    PictureBox* vertical = BoxOf(o.Ruler2[0]);
    const bool stitches = CfgStcRuler != 0;
    const float xBase = stitches ? o.ZoomX[0] : o.RulerScale[0], yBase = stitches ? o.ZoomY[0] : o.RulerScale[1];
    if (ViewLayerTrace)
        RedrawStep("Rulers", std::to_string(xBase) + " " + std::to_string(yBase) + " " + std::to_string(x0) + " " +
                             std::to_string(y0) + " " + std::to_string(stitches ? 1.0f : unit));
    return RulerDraw(horizontal, vertical, xBase, yBase, x0, y0, stitches ? 1.0f : unit);
}

// Whether placement i is drawn by an object pass: its object exists, is
// not the lifted one (unless `lifted` is allowed) and meets the view.
c_Object* RedrawPlaced(const c_Object& o, int32_t i, bool liftedToo, bool overPass) {
    c_Object* placed = o.PlacedObjectAt(i);
    if (!placed) return nullptr;   // a placement whose record holds no object draws nothing
    const int16_t slot = o.CharmPlacements[static_cast<size_t>(i)].Slot;
    const ObjectTablePlace rec = placed->TablePlaceRead();
    if (overPass ? !(rec.Kind == 0 || rec.Layer == 0) : rec.Kind != 0) return nullptr;
    if (!liftedToo && slot == o.EditObject) return nullptr;
    if (!ObjectIsInView(o, slot)) return nullptr;
    return placed;
}

// The layers of the view kept for the redraws of a stitching gesture: the
// view after the base layer and after the cells (before the over-items), with
// what they were drawn for.
struct KeptLayers {
    bool Valid = false;
    const c_Object* Object = nullptr;
    const PictureBox* View = nullptr;
    CellLayerView Cells;
    float Cw = 0.0f, Ch = 0.0f;
    int16_t GridFlag = 0;
    int16_t Style = 0;
    // The placed objects whose cells lie over the window's (object, column, row).
    std::vector<std::tuple<const c_Object*, int16_t, int16_t>> Placed;
    QImage Base, Under;
    // A step drawn by its changed rectangle: the view's frame shown now
    // (shared with the view), the frame before it (differing from the shown
    // one inside SpareStale, drawn on as the next frame) and the picture the
    // over-items of the rectangle are drawn on.
    QImage Frame, Spare, Over;
    QRegion SpareStale;
};

KeptLayers& Kept() {
    static KeptLayers kept;
    return kept;
}

void KeptLayersRelease() {
    KeptLayers& k = Kept();
    k.Valid = false;
    k.Object = nullptr;
    k.View = nullptr;
    k.Placed.clear();
    k.Base = QImage();
    k.Under = QImage();
    k.Frame = QImage();
    k.Spare = QImage();
    k.Over = QImage();
    k.SpareStale = QRegion();
}

// Whether a step may be drawn by its changed rectangle alone: everything
// drawn over the cells then sets each pixel from what lies under it there.
// The guide markers' lines (windows onto the finished view) and a mount
// shape need the whole view.
bool RectStepFits(const c_Object& o, const WindowSlot& w) {
    if (!w.MountShape.empty()) return false;
    if (CfgDspRuler > 0)
        for (const Marker& m : o.Markers)
            if (m.Kind == 1 || m.Kind == 2) return false;
    return true;
}

// Copies a part of one RGB32 picture onto the same place of another of the
// same size.
void CopyPart(QImage& to, const QImage& from, const QRegion& part) {
    for (const QRect& r : part) {
        const QRect c = r & to.rect() & from.rect();
        if (c.isEmpty()) continue;
        const size_t bytes = static_cast<size_t>(c.width()) * 4u;
        for (int y = c.top(); y <= c.bottom(); ++y)
            std::memcpy(to.scanLine(y) + static_cast<size_t>(c.left()) * 4u,
                        from.constScanLine(y) + static_cast<size_t>(c.left()) * 4u, bytes);
    }
}

// The placed objects drawn over the window's cells now.
std::vector<std::tuple<const c_Object*, int16_t, int16_t>> PlacedUnder(const c_Object& o) {
    std::vector<std::tuple<const c_Object*, int16_t, int16_t>> out;
    for (int32_t i = 1; i <= std::max<int32_t>(0, o.CharmPlaceCount); ++i)
        if (const c_Object* placed = RedrawPlaced(o, i, false, false)) {
            const CharmPlace& at = o.CharmPlacements[static_cast<size_t>(i)];
            out.emplace_back(placed, at.X, at.Y);
        }
    return out;
}

// Whether a placed object has a stitch over one of the cells.
bool PlacedOverCells(const std::vector<std::tuple<const c_Object*, int16_t, int16_t>>& placed,
                     const std::vector<std::pair<int32_t, int32_t>>& cells) {
    for (const auto& [obj, px, py] : placed)
        for (const auto& [x, y] : cells) {
            const int32_t cx = x - px + 1, cy = y - py + 1;
            if (obj->CellGrid.InBounds(cx, cy) && obj->CellGrid(cx, cy) != 0) return true;
        }
    return false;
}

bool SameCells(const CellLayerView& a, const CellLayerView& b) {
    return a.PatternObject == b.PatternObject && a.WindowObject == b.WindowObject && a.OriginX == b.OriginX &&
           a.OriginY == b.OriginY && a.VisibleCols == b.VisibleCols && a.VisibleRows == b.VisibleRows &&
           a.CraftKind == b.CraftKind && a.ColorChoice == b.ColorChoice && a.ShowSymbols == b.ShowSymbols &&
           a.PictureSource == b.PictureSource && a.LayerStep == b.LayerStep && a.LayerStepMode == b.LayerStepMode;
}

// The request of RedrawChangedCells for the redraw it runs.
const std::vector<std::pair<int32_t, int32_t>>* ChangedCellsRequest = nullptr;

} // namespace

void RedrawChangedCells(c_Object& object, const std::vector<std::pair<int32_t, int32_t>>& cells) {
    ChangedCellsRequest = &cells;
    try {
        Redraw(object, 0, 0);
    } catch (...) {
        ChangedCellsRequest = nullptr;
        throw;
    }
    ChangedCellsRequest = nullptr;
}

void ClassAddSparklingPens(c_Object& object, int32_t entry) {
    const std::shared_ptr<c_Sparkle> sparkle = WindowSparkle(object.OwnerWindow);
    if (!sparkle) return;   // a window without an animator: nothing sparkles
    RedrawSparklingPensAdd(*sparkle, object, entry);
}

void Redraw(c_Object& o, int16_t viewFlags, int16_t overOnly) {
    ViewLayerEnter("Redraw");
    // The charms of the view ask about their picture files once.
    const CharmFilesScope charmFiles;
    // Only the redraw a stitching step asked for takes the kept layers;
    // any other redraw lets them go.
    const std::vector<std::pair<int32_t, int32_t>>* changed = std::exchange(ChangedCellsRequest, nullptr);
    if (!changed && Kept().Valid) KeptLayersRelease();
    RedrawLastPartial = 0;
    RedrawLastRect = 0;
    // 1. An object of no window, or of a window without its view, draws
    // nothing.
    const WindowSlot* window = WindowIfUsed(o.OwnerWindow);
    if (!window) return;
    PictureBox* viewBox = BoxOf(o.ViewPicture[0]);
    if (!viewBox) return;
    PictureBox* objBar = BoxOf(o.ObjectToolbar[0]);
    PictureBox* workBox = BoxOf(o.DisplayPicture[0]);

    // 2.
    RedrawBusyScope busy(o);
    const RenderFlags render = Render;
    const bool nested = render.NestedDrawing != 0;
    const bool onScreen = render.ForPrint == 0 && render.Active == 0;
    // The XOR previews of the pointer come off the canvas first and, on the
    // screen, back at the new view at the end: a redraw during a drag (a
    // scroll or a zoom by the keys) leaves no trace of them.
    if (!nested) o.PreviewsLift();
    if (!nested) Stopwatch(true);
    RedrawStep("Begin");
    // The window's view values; taken again once the base layer has laid
    // the view out (its first column and row may move with the zoom).
    CellLayerView view = CellLayerViewOf(o);
    const float cw = o.ZoomX[0], ch = o.ZoomY[0];
    const int32_t placements = std::max<int32_t>(0, o.CharmPlaceCount);

    if (window->QuiltMode != 0) {
        // 3. The quilting path editor: base layer, rulers and markers.
        RedrawStep("DrawBaseItems");
        DrawBaseItems(o, *viewBox, objBar, cw, ch, viewFlags);
        view = CellLayerViewOf(o);
        RedrawRulers(o, view);
        RedrawStep("DrawMarkers");
        DrawMarkers(o, -1);
    } else {
        // 4. The sparkles of the window view.
        const std::shared_ptr<c_Sparkle> sparkle = onScreen ? WindowSparkle(o.OwnerWindow) : nullptr;
        if (sparkle) {
            RedrawStep("SparkleConfig");
            sparkle->ClassNewConfig(placements);
            RedrawSparklingPensAdd(*sparkle, o, 0);
            for (int32_t i = 1; i <= placements; ++i)
                if (const c_Object* placed = o.PlacedObjectAt(i)) RedrawSparklingPensAdd(*sparkle, *placed, i);
        }
        // 5, 6, 7.
        SymbolFontReset = -1;
        o.NearObject = 0;
        o.BackStitchWidth = std::max<int16_t>(1, CInt(BackStitchWidthFactor(0) * cw / TwipsPerPixelX));
        int16_t gridFlag = o.Zoom >= 0.5f && render.NoGrid == 0 ? -1 : 0;
        if (o.ClassIsTyp(0) == 0 && !(CfgDispGrdC > 0 && CfgDispGrdC < 4)) gridFlag = 0;
        RedrawStep(gridFlag != 0 ? "GridGap" : "NoGridGap");
        // A stitching step: drawn on the kept layers when they are this
        // view's, by its changed rectangle when that gives the same frame.
        const bool stepping = changed && viewFlags == 0 && onScreen && !nested;
        bool rectStep = false, rulersDrawn = false;
        QRegion changedRect;
        // A redraw that let the sparkles' background go and fails gives them
        // the view as it stands.
        struct BackDropped {
            c_Sparkle* sparkle = nullptr;
            DrawSurface* view = nullptr;
            BackDropped() = default;
            ~BackDropped() {
                if (!sparkle) return;
                try {
                    sparkle->ClassUpdBack(*view);
                } catch (...) {
                }
            }
            BackDropped(const BackDropped&) = delete;
            BackDropped& operator=(const BackDropped&) = delete;
        } backDropped;

        if (overOnly == -1) {
            // 8. Over-only: the view as it was, from the saved background.
            if (sparkle) {
                RedrawStep("SparkleRestore");
                sparkle->ClassRstBack(*viewBox);
            }
        } else {
            // A stitching step: the kept layers with the changed cells drawn
            // on them, when they are this view's.
            KeptLayers& kept = Kept();
            bool partial = false;
            if (stepping && kept.Valid && kept.Object == &o && kept.View == viewBox && kept.Cw == cw &&
                kept.Ch == ch && kept.GridFlag == gridFlag && kept.Style == CfgDispStyl &&
                SameCells(kept.Cells, view) && kept.Under.size() == viewBox->Image().size()) {
                RedrawStep("DrawUnderItemsCells", 0);
                const auto placedNow = PlacedUnder(o);
                if (placedNow == kept.Placed && !PlacedOverCells(placedNow, *changed))
                    partial = DrawUnderItemsCells(o, kept.Under, kept.Base, cw, ch, gridFlag, view, render, *changed,
                                                  &changedRect);
                // The placed objects' view colours last, as a whole drawing leaves them.
                if (partial && CfgDispStyl > 0)
                    for (const auto& entry : placedNow)
                        DrawGetViewColors(*std::get<0>(entry), CfgDispStyl, 0, view, render);
                if (partial) {
                    RedrawLastPartial = 1;
                    // The frame shown is that of the kept cells: only the
                    // changed rectangle is drawn (below).
                    rectStep = RectStepFits(o, *window) && kept.Frame.size() == kept.Under.size() &&
                               kept.Frame.format() == QImage::Format_RGB32;
                    if (!rectStep) viewBox->ImageRef() = kept.Under;
                }
            }
            if (!partial) {
                if (kept.Valid) KeptLayersRelease();
                // The background is taken again from the finished view: let
                // go now, it would keep the view's pixels shared.
                if (sparkle && RedrawInOwnPixelsOn) {
                    sparkle->ClassDropBack();
                    backDropped.sparkle = sparkle.get();
                    backDropped.view = viewBox;
                }
                // 9. Base layer and stitches. The base layer's rows may be
                // left to the window's own cells, which lay them band by band
                // as they compose them; none is left past the cells.
                DrawSurface* work = workBox ? static_cast<DrawSurface*>(workBox) : &CellSheetShared();
                {
                    struct RowsForCells {
                        bool saved = GridRowsHold;
                        explicit RowsForCells(bool on) { GridRowsHold = on; }
                        ~RowsForCells() {
                            GridRowsHold = saved;
                            GridFillFlush();
                        }
                        RowsForCells(const RowsForCells&) = delete;
                        RowsForCells& operator=(const RowsForCells&) = delete;
                    } rowsForCells(onScreen && !nested);
                    RedrawStep("DrawBaseItems");
                    DrawBaseItems(o, *viewBox, objBar, cw, ch, viewFlags);
                    view = CellLayerViewOf(o);
                    if (stepping) {
                        GridFillFlush();
                        kept.Base = viewBox->Image().copy();
                    }
                    RedrawStep("DrawUnderItems", 0);
                    DrawUnderItems(o, *viewBox, work, cw, ch, gridFlag, 0, 0, view, render, &o.PixelMask);
                }
                for (int32_t i = 1; i <= placements; ++i) {
                    c_Object* placed = RedrawPlaced(o, i, false, false);
                    if (!placed) continue;
                    const CharmPlace& at = o.CharmPlacements[static_cast<size_t>(i)];
                    RedrawStep("DrawUnderItems", i);
                    DrawUnderItems(*placed, *viewBox, work, cw, ch, gridFlag, at.X, at.Y, view, render,
                                   &placed->PixelMask);
                }
                // 10.
                const bool gridOverCells = o.GridMode == 1;
                if (gridOverCells) {
                    RedrawStep("DrawGridPicture");
                    DrawGridPicture(o, *viewBox, cw, ch);
                }
                // The layers a following step can build on (the placed
                // objects' cells over the window's are known by their place).
                if (stepping && !gridOverCells) {
                    kept.Under = viewBox->Image().copy();
                    kept.Placed = PlacedUnder(o);
                    kept.Object = &o;
                    kept.View = viewBox;
                    kept.Cells = view;
                    kept.Cw = cw;
                    kept.Ch = ch;
                    kept.GridFlag = gridFlag;
                    kept.Style = CfgDispStyl;
                    kept.Valid = true;
                } else if (stepping) {
                    KeptLayersRelease();
                }
            }
            // 11.
            if (render.Active == 0) rulersDrawn = RedrawRulers(o, view);
        }

        // 12. Over-items of the object and of its placed objects.
        const auto overItems = [&] {
            DrawSurface* work = workBox;
            RedrawStep("DrawOverItems", 0);
            DrawOverItems(o, 0, *viewBox, work, -1, cw, ch, 0, 0, o.ViewBackColor, o.ObjectBackColor);
            {
                // The placed charms' kept tiles and shadows laid together.
                CharmLayHold laidTogether(*viewBox);
                for (int32_t i = 1; i <= placements; ++i) {
                    c_Object* placed = RedrawPlaced(o, i, render.Active != 0, true);
                    if (!placed) continue;
                    const CharmPlace& at = o.CharmPlacements[static_cast<size_t>(i)];
                    RedrawStep("DrawOverItems", i);
                    work = workBox;
                    DrawOverItems(*placed, i, *viewBox, work, -1, cw, ch, at.X, at.Y, o.ViewBackColor,
                                  o.ObjectBackColor);
                }
            }
            // 13. Cut-out windows and frames among the line records.
            if (!nested) {
                const int16_t ox = render.Active != 0 ? Narrow16(render.OriginX) : view.OriginX;
                const int16_t oy = render.Active != 0 ? Narrow16(render.OriginY) : view.OriginY;
                for (int32_t i = 1; i <= o.LineRecordCount && static_cast<size_t>(i) < o.LineRecords.size(); ++i) {
                    const uint8_t kind = o.LineRecords[static_cast<size_t>(i)].Style;
                    if (kind != 50 && kind != 51) continue;
                    RedrawStep("LineRecordDraw", i);
                    LineRecordDraw(*viewBox, ox, oy, o.LineRecords, i, cw, ch, o.ViewBackColor);
                }
            }
        };
        const auto markers = [&] {
            // 14.
            if (render.Active == 0) {
                RedrawStep("DrawMarkers");
                DrawMarkers(o, -1);
            }
        };
        const auto overGrid = [&] {
            // 15.
            if (o.GridMode == 2) {
                RedrawStep("DrawGridPicture");
                DrawGridPicture(o, *viewBox, cw, ch);
            }
            // 16. The finished picture.
            RedrawStep("DrawCenterMark");
            DrawCenterMark(o, *viewBox, cw, ch);
        };
        KeptLayers& kept = Kept();
        if (rectStep) {
            // What lies over the cells changes each pixel by the pixel under
            // it alone: drawn over the kept cells on a picture of its own,
            // its changed rectangle goes onto the frame before the shown one
            // (brought up to the shown one first), which becomes the view.
            const QSize size = kept.Under.size();
            QImage frame = std::move(kept.Spare);
            QRegion stale = kept.SpareStale;
            if (frame.size() != size || frame.format() != QImage::Format_RGB32) {
                frame = QImage(size, QImage::Format_RGB32);
                stale = QRegion(frame.rect());
            }
            CopyPart(frame, kept.Frame, stale);
            QImage over = std::move(kept.Over);
            if (over.size() != size || over.format() != QImage::Format_RGB32) over = QImage(size, QImage::Format_RGB32);
            CopyPart(over, kept.Under, changedRect);
            viewBox->SetQuiet(true);
            viewBox->ImageRef().swap(over);
            try {
                overItems();
                overGrid();
            } catch (...) {
                viewBox->ImageRef().swap(over);
                viewBox->SetQuiet(false);
                throw;
            }
            viewBox->ImageRef().swap(over);
            viewBox->SetQuiet(false);
            CopyPart(frame, over, changedRect);
            RedrawLastRect = 1;
            kept.Over = std::move(over);
            kept.Spare = std::move(kept.Frame);
            kept.SpareStale = changedRect;
            viewBox->ImageRef() = frame;
            kept.Frame = std::move(frame);
            // No marker line is shown (RectStepFits): the markers take
            // nothing from the view's pixels.
            markers();
        } else {
            overItems();
            markers();
            overGrid();
            if (stepping && kept.Valid) {
                kept.Frame = viewBox->Image();
                kept.SpareStale = QRegion(QRect(QPoint(0, 0), kept.Frame.size()));
            }
        }
        // A step shows its changed rectangle; the rulers drawn anew show
        // themselves and their shadows on the form. Keeping the picture of
        // such a step asks no whole repaint of the widget: the rectangle is
        // all that changed.
        const bool rectShown = rectStep && !rulersDrawn;
        if (rectShown) viewBox->SetQuiet(true);
        viewBox->PictureFromImage();
        if (rectShown) viewBox->SetQuiet(false);
        if (rectShown) {
            if (!changedRect.isEmpty() && viewBox->isVisible()) viewBox->repaint(changedRect);
        } else {
            FormRefresh(FormOf(viewBox));
        }
        if (sparkle) {
            RedrawStep("SparkleBackground");
            backDropped.sparkle = nullptr;
            sparkle->ClassUpdBack(*viewBox);
        }
        // The previews go back over the finished view (the sparkles' saved
        // background stays without them).
        if (!nested && onScreen) o.PreviewsPut();
        if (o.ControlsPushed == 0) WindowFlagsSet(o.OwnerWindow, kRedrawViewDrawnFlag, false);
    }

    // 17. (Working is released by the scope.)
    RedrawStep("End");
    if (!nested) {
        Stopwatch(false);
        o.DrawTime = StopwatchMs;
    }
}

} // namespace tme
