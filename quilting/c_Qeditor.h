#pragma once
// The quilting path editor of a pattern window: one continuous line of
// points joined by straight segments and circular arcs, kept in step with
// the live pattern's quilting line (the run list that the machine-file
// writers export).
//
// This file holds the editor's data, its settings, its stored form inside
// the pattern content, the geometry of arcs and stitch points, and the
// links between the path and the pattern's run list. Drawing and mouse
// handling attach through the links below.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pattern/b_PatternDefinition.h"

namespace tme {

struct QuiltPathBlock;

// A point of the path: x and y in cells (a millimetre in a quilting
// pattern), y downward. Kind 0 straight to this point, 1 the middle of an
// arc through its neighbours, 255 marked for removal inside one operation.
struct QltPathPoint {
    float X = 0.0f;
    float Y = 0.0f;
    uint8_t Kind = 0;

    bool operator==(const QltPathPoint&) const = default;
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

    // View links of the later editor parts: the repaint (skipped while
    // unset) and the undo snapshot of a tool change (fails while unset).
    std::function<void(int32_t hot, bool reset)> QedDraw;
    std::function<void(int16_t a, int16_t b, int16_t c, int16_t d, int16_t e)> QedUndoSave;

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
    std::vector<QltPathPoint> RefPts{QltPathPoint{}};
    float TrackX = -1.0f, TrackY = 0.0f;
    QltPathPoint Mark1{-1.0f, 0.0f, 0}, Mark2{-1.0f, 0.0f, 0}, Mark3{-1.0f, 0.0f, 0};
    std::string WordText = "hello";
    int16_t WordEffectCode = 0;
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

private:
    void QedRefresh(int16_t trackCursor, int16_t subMode);
    void QedAppendStitch(float x, float y);
    struct Binding {
        float OrgX, OrgY, ScaleX, ScaleY, ViewW, ViewH;
        int32_t ColPath, ColGrid, ColGrid2;
        int16_t MarkSize;
    };
    std::vector<Binding> pushed_;
};

// The editor of a window slot (nullptr when it has none), and a new one.
c_Qeditor* QltEditorOf(int16_t windowSlot);
c_Qeditor& QltEditorCreate(int16_t windowSlot);

} // namespace tme
