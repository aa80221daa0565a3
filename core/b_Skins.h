#pragma once
// Skins: the five colour schemes of the interface (eleven colours, a folder of
// skin pictures and eight shades of the main colour), the mapping of design
// colours onto the current scheme, and three services for controls: cursor
// frames (two rectangles that mark a cell, an item or a selection), custom
// mouse cursors from cursor files, and the cursor number of the back-stitch
// tool.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "platform/Color.h"

namespace tme {

// The eleven colours of the current scheme:
//  0 main colour (view backgrounds, picture frames, base of SkinShades)
//  1 light colour (panel and dialog backgrounds, palette and text strips)
//  2 dark colour (text on the canvas)       3 three-dimensional frames
//  4 hint background   5 hint text          6 hint switch-off line
//  7, 8 accent colours of the help page     9, 10 mark colours of the strips
// Until SkinColorsSet runs they hold the scheme of the built-in setting (Blue).
inline std::array<Color, 11> SkinColors{
    Color(0xFFB0A4), Color(0xFFC0B4), Color(0x000000), Color(0xFFE0E0), Color(0x80605A), Color(0xFFFFFF),
    Color(0xB0B0B0), Color(0x000080), Color(0x0000C0), Color(0x606060), Color(0xFFFFFF)};
// Eight shades of SkinColors[0], 60 % .. 95 % of its luma.
inline std::array<Color, 8> SkinShades{};
// Level 0..255 that the main timer moves in steps of 15; the cursor frame
// animation reads it.
inline int16_t PulseLevel = 0;

constexpr int kSkinSchemes = 5;  // 0 Orange, 1 Grey, 2 Yellow, 3 Black, 4 Blue

// The scheme's folder name ("Orange" ...), "" for a value outside 0..4.
std::string SkinSchemeName(int16_t scheme);

// Fills SkinColors for CfgSkinTyp; indexes 9 and 10 always (back to grey and
// white unless the scheme sets them); an unknown scheme keeps 0..8.
void SkinColorsSet();

// The colour for a control designed with colour c: the main, light and dark
// colours of any scheme become those of the current scheme; every other
// colour stays.
Color SkinColorMap(Color c);

// FolderSkins/<scheme name>/, or FolderSkins/ for an unknown scheme.
std::string SkinFolder();

// Fills SkinShades from SkinColors[0] and returns the last shade.
Color SkinShadesMake();

// A rectangle shape control: only its border is drawn, the mouse goes through
// it. Position and size are kept in twips (floats) and shown in pixels. The
// border colour is the dynamic property "BorderColor" (a Color value), so the
// form dressing maps it like any other design colour.
class ShapeFrame : public QWidget {
    Q_OBJECT
public:
    // Border styles as the frames use them.
    enum : int16_t { kSolid = 1, kDash = 2, kDot = 3, kDashDot = 4, kDashDotDot = 5 };

    explicit ShapeFrame(QWidget* parent = nullptr);

    Color BorderColor() const;
    void SetBorderColor(Color c);
    int16_t BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int16_t style);
    int16_t BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int16_t pixels);
    // Drawn with the XOR pen (the border inverts what lies below it).
    bool XorPen() const { return xorPen_; }
    void SetXorPen(bool on);
    // An oval shape: the border is the ellipse inside the control's rectangle.
    bool Oval() const { return oval_; }
    void SetOval(bool on);

    float LeftTw() const { return left_; }
    float TopTw() const { return top_; }
    float WidthTw() const { return width_; }
    float HeightTw() const { return height_; }
    void SetLeftTw(float v);
    void SetTopTw(float v);
    void SetWidthTw(float v);
    void SetHeightTw(float v);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* e) override;

private:
    void Place();
    int16_t borderStyle_ = kSolid;
    int16_t borderWidth_ = 1;
    bool xorPen_ = false;
    bool oval_ = false;
    float left_ = 0.0f, top_ = 0.0f, width_ = 0.0f, height_ = 0.0f;
};

// Places or animates the two frames of a cursor frame (twips):
//  mode 1: left, top (when frame A differs), width, height (when not 0.0) to
//          both frames, then shows them when frame A is hidden;
//  mode 3: the same without touching visibility;
//  mode 2: frame A's border becomes RGB(PulseLevel, 0, 255 - PulseLevel),
//          frame B's style alternates between dotted (3) and dash-dot (4).
// Other modes do nothing.
void CursorFrameMove(ShapeFrame& frameA, ShapeFrame& frameB, int16_t mode, float left, float top,
                     float width, float height);

// The cursor file of a number for the current cursor set:
// FolderGUI/<last four of "0" + number><"A" + CfgCursrSet>.cur.
std::string CursorFileName(int16_t number, int16_t cursorSet);

// Gives the control custom cursor number (mode 0: its mouse cursor, mode 1:
// its drag cursor, kept in the dynamic property "DragIcon" as a QCursor).
// Number 0 clears the mouse cursor (and forgets the control). A missing file of the chosen set falls back to
// set A; when that is missing too nothing changes. Asking again for what the
// same control received last does nothing.
void CtlCursorSet(QWidget* control, int16_t number, int16_t mode);
// CtlCursorSet(control, number, 0) for each control in turn (null ones
// passed over), the cursor's file read once for them all.
void CtlCursorSetEach(std::initializer_list<QWidget*> controls, int16_t number);
void CtlCursorSetEach(const std::vector<QWidget*>& controls, int16_t number);
// Decodes the cursors of the numbers for the current set into the kept
// cursors that CtlCursorSet gives, so that their first use reads no picture
// (a number whose file is missing or unreadable is left to its first use).
void CursorsPrepare(std::initializer_list<int16_t> numbers);

// The cursor last given by CtlCursorSet: control, number and mode.
struct CursorMemory {
    QPointer<QWidget> Control;
    int16_t Number = 0;
    int16_t Mode = 0;
};
inline CursorMemory LastCursor;

// Reads a cursor file (.cur) with its hot spot; false when it cannot be read.
bool CursorFileLoad(const std::string& path, QCursor& cursor);

// The cursor number of the back-stitch tool for a back-stitch mode: 601 for
// 0, 603..607 for 3..7, 0 otherwise.
int16_t ToolKindCodeFor(int16_t backStitchMode);

} // namespace tme
