#pragma once
// The quilting path editor of a pattern window: one continuous line of
// points joined by straight segments and circular arcs, kept in step with
// the live pattern's quilting line (the run list that the machine-file
// writers export).
//
// The editor's data, settings and stored form, the geometry of arcs and
// stitch points and the links between the path and the pattern's run list
// are in c_Qeditor.cpp; the drawing, picking, tracking and feedback in
// c_Qeditor_View.cpp; undo and the path operations in c_Qeditor_Ops.cpp;
// the commands, mouse events and the choice among coincident points in
// c_Qeditor_Events.cpp. Everything runs without a window: the view is any
// DrawSurface (a PictureBox in the pattern window, a plain surface in tests).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "pattern/b_PatternDefinition.h"

namespace tme {

struct QuiltPathBlock;
class DrawSurface;
class c_Object;

// A point of the path: x and y in cells (a millimetre in a quilting
// pattern), y downward. Kind 0 straight to this point, 1 the middle of an
// arc through its neighbours, 255 marked for removal inside one operation.
struct QltPathPoint {
    float X = 0.0f;
    float Y = 0.0f;
    uint8_t Kind = 0;

    bool operator==(const QltPathPoint&) const = default;
};

// One undo record of the path editor; the kind byte of Pt is the record's
// tag (0 or 1 a deleted point of that kind, 243..255 the other records).
struct QltUndoRecord {
    int32_t Index = 0;
    QltPathPoint Pt{};
    uint8_t Extra1 = 0;
    uint8_t Extra2 = 0;
    float Angle = 0.0f;
};

class c_Qeditor {
public:
    explicit c_Qeditor(int16_t windowSlot);
    ~c_Qeditor();
    c_Qeditor(const c_Qeditor&) = delete;
    c_Qeditor& operator=(const c_Qeditor&) = delete;

    bool ClassDefined() const { return PathCount >= 1; }
    int16_t ClassIsOffLim() const { return OffLimits ? -1 : 0; }
    bool ClassHasUndo() const { return UndoCount >= 1; }
    // Status text of a view position (twips): x and y in cells, y counted up
    // from the pattern's bottom edge, and the number of points.
    std::string ClassPos(float x, float y);

    void Behaviour(int16_t code, int16_t value);
    int16_t Behaviour(int16_t code) const;
    void GridResol(int16_t value);
    int16_t GridResol() const { return GridResolution; }
    void StitchLength(float value);
    float StitchLength() const { return StitchLen; }
    std::string StitchLenStr() const;
    int16_t WordEffect() const { return WordEffectCode; }

    // Binds the editor to a view: reference size in cells, the shown part
    // (origin and size in cells), the picture's size in twips, colours.
    void Init(float pictureWidthTwips, float pictureHeightTwips, int16_t refWidth, int16_t refHeight,
              int16_t originX, int16_t originY, int16_t viewWidth, int16_t viewHeight, int32_t colour1,
              int32_t colour2, int32_t colour3, bool redraw);
    // The same, bound to a view whose present image becomes the background
    // that every repaint starts from.
    void Init(DrawSurface* view, int16_t refWidth, int16_t refHeight, int16_t originX, int16_t originY,
              int16_t viewWidth, int16_t viewHeight, int32_t colour1, int32_t colour2, int32_t colour3, bool redraw);
    void ClassPushControls();
    void ClassPopControls();

    // The path as the pattern content stores it, and back. A block whose
    // counts do not fit is refused (false) and nothing changes.
    void ClassContentSave(QuiltPathBlock& out) const;
    bool ClassContentLoad(const QuiltPathBlock& block);

    void ClassContentChange(int16_t code, int16_t width, int16_t height, float dx, float dy);
    void ClassGetData();
    void ClassRepData();

    // Path -> the live pattern's size, grid and run list. Fails
    // (RuntimeError) with nothing changed when the reference size lies
    // beyond the grid limits or the points would be too many.
    void QedStitchRuns();
    // The arc through three points into the arc record; false when the
    // points lie on one line.
    bool QedArcThrough3(float x1, float y1, float x2, float y2, float x3, float y3);
    // Cuts the path into machine stitch points at StitchLen (y stored as
    // ViewH - y).
    void QedStitchPoints();
    // Copies the editor's state into its window record.
    void QedApplyBehaviour();

    // --- commands and events (c_Qeditor_Events.cpp) ---
    void PopupIni();
    void PopupDo(int16_t code, int16_t arg);
    // kind -4 Space, -3 Esc, -2 leave the editor, -1 undo, 0 a key, 1 a
    // pointer move, 3 a button release; x and y in view units (twips).
    void ClassEvent(int16_t kind, int16_t button, int16_t shift, float x, float y);
    void QedCommitRefPts();
    void QedChooseCoincident();

    // --- view (c_Qeditor_View.cpp) ---
    void QedDraw(int32_t hiPt, bool reset);
    bool QedFitArea();
    bool QedFitsArea() const;
    void QedDrawArrow(float x1, float y1, float x2, float y2, float xa, float ya);
    static void QedDrawArc(DrawSurface& pic, float cx, float cy, float r, int32_t colour, float start, float end);
    bool QedHitTest(int32_t index);
    bool QedNotAdjacent(int32_t index) const;
    QltPathPoint QedSnapPoint(float x, float y, bool inPathUnits) const;
    void QedCursorTrack(bool readCursor);
    void QedTrackFeedback(float x, float y);
    void QedDragFeedback(float x, float y);
    void QedTrack(float& x, float& y, int16_t shift);
    void QedOverrideOn();
    void QedOverrideOff();
    bool QedBehaviourReset();
    void QedCursorSet();
    float QedToPathX(float v) const { return ScaleX * v + OrgX; }
    float QedToPathY(float v) const { return ScaleY * v + OrgY; }
    float QedToScreenX(float x) const { return ScaleX != 0.0f ? (x - OrgX) / ScaleX : 0.0f; }
    float QedToScreenY(float y) const { return ScaleY != 0.0f ? (y - OrgY) / ScaleY : 0.0f; }

    // --- undo and path operations (c_Qeditor_Ops.cpp) ---
    void QedUndoSave(int16_t op, int32_t index, uint8_t extra1, uint8_t extra2, float angle);
    void QedUndoLoad();
    std::string QedUndoFileName(int16_t n) const;
    void QedUndoDrop();
    void QedMovePoint(int32_t& index);
    void QedDeletePoint(int32_t& index);
    void QedInsertPoints(int32_t& index, bool before);
    void QedSetPointKind(int32_t& index);
    void QedSnapOriginPick(int32_t& index);
    void QedMarkerEdit(int32_t& index);
    void QedCopyPoints(int32_t first, int32_t last, int16_t kind);
    void QedPaste();
    void QedInsertWord();
    void QedReflect(bool aboutLine);
    void QedRotatePath(float cx, float cy, float angle, bool record);
    void QedCircularRepeat(int16_t copies);
    void QedApplyEffect(int16_t effect);
    void QedReverse(bool record);
    void QedStartAt(int32_t index, bool record);
    // The window's pattern object (nullptr when the slot has none).
    c_Object* PatObj() const;

    // --- data ---
    int16_t WinSlot = 0;
    std::vector<QltPathPoint> Path{QltPathPoint{-1.0f, 0.0f, 0}};   // 1..PathCount
    int32_t PathCount = 0;
    float RefW = 0.0f, RefH = 0.0f;
    float ViewW = 0.0f, ViewH = 0.0f;
    float OrgX = 0.0f, OrgY = 0.0f;
    float ScaleX = 1.0f, ScaleY = 1.0f;
    int32_t ColPath = 0, ColGrid = 0, ColGrid2 = 0;
    int16_t MarkSize = 0;
    int16_t Mode = -1;
    int16_t SubMode = 0;
    int16_t BehaveA = 0;
    int16_t BehaveB = 19;
    int16_t AutoApply = 0;
    std::array<int16_t, 5> BehaveSave{};
    int16_t GridStep = 10;
    int16_t PickRadius = 0;
    int16_t GridResolution = 1;
    float StitchLen = 1.0f;
    bool OffLimits = false;
    int32_t UndoCount = 0;
    int32_t HotPoint = 0;
    int32_t RefCount = 0;
    std::array<QltPathPoint, 3> RefPts{};
    float TrackX = -1.0f, TrackY = 0.0f;
    QltPathPoint Mark1{-1.0f, 0.0f, 0}, Mark2{-1.0f, 0.0f, 0}, Mark3{-1.0f, 0.0f, 0};
    int32_t MarkState = 0;
    std::string WordText = "hello";
    int16_t WordEffectCode = 0;
    std::vector<QltPathPoint> WordPts{QltPathPoint{}};
    int32_t WordCount = 0;
    std::vector<QltPathPoint> WordPlaced{QltPathPoint{}};
    std::vector<QltPathPoint> WordPreview{QltPathPoint{}};
    int32_t WordAnchor = 0;
    bool WordHang = false;
    bool WordRotOff = false;
    int16_t WordItalic = 0;
    // Pick handles of the last repaint (1..PathAltCount), and per path point
    // the handle of the centre of the arc that ends there.
    std::vector<QltPathPoint> PathAlt{QltPathPoint{}};
    int32_t PathAltCount = 0;
    std::vector<int32_t> PathAltAux{0};
    uint8_t InsOptions = 0;
    QltPathPoint CurPt{};
    int32_t HoverPoint = 0;
    // The hover list: NearList[0] is element -1 (the candidate shown by the
    // coincident choice), NearList[1] the count n, NearList[2..n+1] indexes.
    std::vector<int32_t> NearList{0, 0};
    int32_t NearCount() const { return NearList.size() > 1 ? NearList[1] : 0; }
    int32_t NearAt(int32_t i) const { return NearList[static_cast<size_t>(i + 1)]; }
    bool EntryBusy = false;
    std::array<int32_t, 3> XformVals{};
    int16_t XformKind = 0;
    int16_t PendingMode = 0;
    bool RefitBusy = false;
    bool Undoing = false;   // inside QedUndoLoad
    std::vector<QltUndoRecord> UndoList{QltUndoRecord{}};
    int16_t UndoSerial = 0;
    DrawSurface* ViewPic = nullptr;
    QImage ViewImage;
    // The feedback text last given to the view's tooltip, the repaints made
    // (for tests and the benchmark) and the cursor number last chosen.
    std::string FeedbackText;
    int64_t DrawCount = 0;
    int16_t CursorNumber = 0;
    // Where the pointer is, in view units, when a step asks for it (the
    // pattern window keeps it up to date; tests set it).
    float PointerX = 0.0f, PointerY = 0.0f;
    std::array<int32_t, 5> DataStats{};
    static constexpr std::array<int16_t, 22> CursorIds{2003, 601,  603,  6002, 6003, 6004, 6005, 6006,
                                                       6007, 2002, 2001, 2006, 2001, 6008, 6009, 6010,
                                                       2001, 6011, 6012, 6013, 6013, 2001};
    // The arc record.
    uint8_t ArcFound = 0;
    float ArcCX = 0.0f, ArcCY = 0.0f, ArcMidX = 0.0f, ArcMidY = 0.0f, ArcR = 0.0f;
    float ArcStart = 0.0f, ArcMidAngle = 0.0f, ArcEnd = 0.0f;
    int16_t ArcTurn = 0;
    // Stitch points 1..StitchCount (element 0 holds nothing).
    std::vector<std::array<float, 2>> StitchPts{{0.0f, 0.0f}};
    int32_t StitchCount = 0;

    // Ends a step: no picked point, the override off, the state of Mode
    // set up, a repaint and the preview at the cursor.
    void QedRefresh(int16_t trackCursor, int16_t subMode);

private:
    void QedAppendStitch(float x, float y);
    void QedBand(float savedWidth);
    void QedHoverBox(DrawSurface& pic, const QltPathPoint& centre);
    void QedCross();
    void QedRangeBoxes(int32_t a, int32_t b);
    void QedWordPreview(int16_t width);
    void QedDragBand();
    void QedOverlay(int16_t mode, int16_t width);
    void QedOverlayLine(int32_t i, int32_t j);
    void QedOverlayArc(int32_t a, int32_t b, int32_t c);
    void QedDrawNumbers(float left, float right, float top, float bottom, float medium);
    void QedLabel(int32_t p, int16_t style, const std::string& text, float r);
    void QedNearResetTo(int32_t count, int32_t first);
    void QedSound(int16_t number);
    QltPathPoint ElemPt(int32_t i) const;
    struct Binding {
        float OrgX, OrgY, ScaleX, ScaleY, ViewW, ViewH;
        int32_t ColPath, ColGrid, ColGrid2;
        int16_t MarkSize;
        DrawSurface* View;
        QImage Image;
    };
    std::unique_ptr<DrawSurface> overlay_;
    std::vector<Binding> pushed_;
};

// The editor of a window slot (nullptr when it has none), and a new one.
c_Qeditor* QltEditorOf(int16_t windowSlot);
c_Qeditor& QltEditorCreate(int16_t windowSlot);

} // namespace tme
