#pragma once
// The freehand charm: a drawing of stamps repeated along the mouse path on a
// black 1200 x 1200 canvas, its strokes and settings kept in a work file, a
// library shape taken as a closed stroke, and the charm made of the drawing.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

namespace tme {

constexpr int kFreehandCanvas = 1200;   // pixels
constexpr int kFreehandStamp = 27;      // pixels
constexpr float kFreehandTwips = 15.0f; // twips per canvas pixel of the stamps

// The print resolution of a scale step 0..9 and its percent of 600 dpi.
float FreehandScaleDpi(int16_t step);
// "100%  (600 dpi)".
std::string FreehandScaleText(int16_t step);
// "0%  (1 pixel)", "7%  (2 pixels)", "100%  (27 pixels)".
std::string FreehandSpacingText(int16_t spacing);
// The record of the charm colour 0..7 ("" outside).
std::string FreehandColourRecord(int16_t index);
// The stamp sheet: 54 x 135, stamp k at y = 27k, mask left, image right.
const QImage& FreehandStampSheet();
// The colour swatch sheet: 160 x 40, mask rows 0..19 and image rows 20..39,
// eight rounded swatches 20 pixels wide (grey, red, orange, green, blue,
// light cyan, light yellow, pink).
const QImage& FreehandSwatchSheet();
// The spacing sheet: 74 x 18, mask rows 0..8 and image rows 9..17, a long
// pill at the left and two separate dots at the right.
const QImage& FreehandSpacingSheet();
// Draws the w x h piece of a sheet whose mask lies at (mx, my) and image at
// (ix, iy) onto a picture at (x, y): the mask ANDed, then the image ORed, so
// only the shape covers the picture.
void SheetPaint(QImage& onto, int x, int y, const QImage& sheet, int mx, int my, int ix, int iy, int w, int h);

// The drawing with its settings.
struct FreehandDrawing {
    int16_t Style1 = 2, Style2 = 2, ColorIndex = 0, Spacing = 1, ScaleStep = 3, GridKind = 1;
    int16_t StrokeCount = 0;
    std::vector<int32_t> StrokeLen{0};           // 0 .. StrokeCount
    std::vector<std::array<float, 2>> Points{{0, 0}};   // column 0 holds no point
    int32_t PointCount() const { return static_cast<int32_t>(Points.size()) - 1; }
    void Clear();
};

// The work file's bytes, and a drawing read from them (false, and nothing
// changed, when they are not a whole work file of values in range).
std::string FreehandWorkBytes(const FreehandDrawing& d, float tppX, float tppY);
bool FreehandWorkRead(const std::string& bytes, FreehandDrawing& d, float tppX, float tppY);
// Written beside and renamed over the file; false when it could not be.
bool WorkFileSave(const std::string& path, const FreehandDrawing& d, float tppX, float tppY);
// Nothing happens when the file is missing or not a work file.
bool WorkFileLoad(const std::string& path, FreehandDrawing& d, float tppX, float tppY);
// Replaces the drawing by the closed outline of a shape file (centre and half
// size in pixels). False, drawing unchanged, when the file is missing or
// unreadable.
bool ShapeFileImport(const std::string& path, FreehandDrawing& d, float cx, float cy, float sx, float sy, float tppX,
                     float tppY);

// The canvas and the stroke capture of the dialog (positions in twips).
class FreehandCanvas {
public:
    FreehandCanvas();
    FreehandDrawing Drawing;
    QImage Canvas;                      // 1200 x 1200, black background
    float TppX = 15.0f, TppY = 15.0f;   // the screen's twips per pixel

    void MouseDown(int button, float x, float y);
    void MouseMove(int button, float x, float y);
    void MouseUp();
    // Clears the canvas and draws every stroke again.
    void Replay();
    // The last stroke removed (and the drawing replayed).
    void RemoveLast();
    void ClearAll();
    void StampDraw(float x, float y);

private:
    float lastX_ = 0, lastY_ = 0;
    int16_t curStamp_ = -1;
    bool replaying_ = false;
};

// What the freehand building makes of a canvas.
struct FreehandCharm {
    QImage Picture;           // cropped, black made magenta
    std::string Definition;   // the shape description
    std::string Name;         // the display name
    int32_t WidthPx = 0, HeightPx = 0;
};
FreehandCharm FreehandCharmDescribe(const QImage& canvas, int16_t colourIndex, int16_t scaleStep, int16_t number,
                                    const std::string& fileName, float tppX, float tppY);
// Builds the charm of the drawing: the picture "TmpCha<n>.bmp" in the
// temporary folder and the current window's charm object. False when nothing
// was made.
bool FreehandCharmBuild(const QImage& canvas, int16_t colourIndex, int16_t scaleStep);

} // namespace tme
