#pragma once
// Form and control helpers: twips and pixels, the client area of a form and
// the desktop work area, refreshing and focusing, the mouse pointer on a
// control, keeping a list's selection away from its edge, a gliding move of a
// form, the state of keys and mouse buttons, and the table of names that the
// readers of other programs' patterns collect.
//
// Window coordinates are twips; TwipsPerPixelX/Y (core/b_ProgramState.h)
// convert. For a top-level window, Left/Top/Width/Height are its outer frame;
// for a control, its place in its parent.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QPoint>
#include <QString>

#include "core/CodeName.h"

class QAbstractItemView;
class QFont;
class QListWidget;
class QWidget;

namespace tme {

class DrawSurface;

// Set while an animation lets events run; the main timer keeps still.
inline bool AnimationRunning = false;

// Names met by a reader of another program's pattern: entry 0 is a
// placeholder, names stand at 1..size-1, Code counts how often each was met.
inline std::vector<CodeName> NameTable(1);

// ---------------------------------------------------------------------------
// Twips and pixels

// Pixels of a length in twips (rounded, halves to even).
int PixelsX(double twips);
int PixelsY(double twips);
// Twips of a length in pixels (rounded to a 32-bit integer, halves to even).
int32_t TwipsX(double pixels);
int32_t TwipsY(double pixels);

// Left, top, width and height in twips.
int32_t LeftTw(const QWidget* w);
int32_t TopTw(const QWidget* w);
int32_t WidthTw(const QWidget* w);
int32_t HeightTw(const QWidget* w);
// Moves (and with a width or height of 0 or more, sizes) a form or control;
// twips, outer sizes for a top-level window.
void MoveTw(QWidget* w, double left, double top, double width = -1, double height = -1);

// Width of the widest line and height of all lines of a text in the font, in
// twips (lines end at CR LF, CR or LF).
int32_t TextWidthTw(const QFont& font, const QString& text);
int32_t TextHeightTw(const QFont& font, const QString& text);
// The text with CR LF and lone CR made line feeds, for the screen.
QString ScreenLines(const QString& text);

// ---------------------------------------------------------------------------
// Forms and controls

// Repaints the form now; errors are ignored.
void FormRefresh(QWidget* form);
// Gives the control the keyboard focus when it can take it.
void CtlSetFocus(QWidget* control);
// The desktop work area (the screen without panels) as left, top, right,
// bottom in twips; zeros when the screen cannot tell.
void WorkAreaGet(std::array<int32_t, 4>& rect);
// One more than the client width / height in pixels; with inTwips, that
// times TwipsPerPixelX / Y (rounded, halves to even). The form border draws
// its right and bottom lines at this value less two pixels.
// The form a control lies on: its window, or, inside the main window, the
// framed child window (a pattern window) that holds it.
QWidget* FormOf(const QWidget* control);

int32_t ClientWidth(const QWidget* form, bool inTwips);
int32_t ClientHeight(const QWidget* form, bool inTwips);

// A windowless control (a label or an image, or any control with the dynamic
// property "Windowless" set) has no coordinates of its own: the pointer goes
// to its middle.
bool IsWindowless(const QWidget* control);
// The screen point CursorToControl moves the pointer to (x, y in twips inside
// the control, -1 for the middle; halves of a pixel round up).
QPoint CursorPointFor(const QWidget* control, float x, float y);
// Focuses the control when it is enabled and puts the mouse pointer on it.
void CursorToControl(QWidget* control, float x = -1.0f, float y = -1.0f);

// The new top index that keeps one row of room between the selection and the
// edge of the visible rows, or -1 to leave the list as it is.
int32_t ListShowIndexTop(int32_t listIndex, int32_t topIndex, int32_t listCount, float height,
                         float itemHeight);
// The same on a list box (itemHeight in twips; the rows that fit into the
// part of the list that shows rows). A selected row outside those rows, or
// shown only in part below them, is first scrolled to their edge, as a list
// that shows whole rows only would show it, and then given its row of room.
void ListShowIndex(QListWidget* list, float itemHeight);
// Runs a scroll of a list or tree now, or, while a mouse button is held,
// once every button is up again: a view that moved under the pressed
// pointer would hand the press, the moves of the held button and the
// release the row the move brought there. A view that is not shown yet (its
// form being loaded) scrolls once it has shown. A later scroll asked for
// while one waits takes its place. The view's own scrolling while a held
// button moves near its edge is switched off. ListShowIndex scrolls through
// it.
void ViewScrollWhenReleased(QAbstractItemView* view, std::function<void()> scroll);
// The height of a row as the list draws it, in twips (195 for an empty list).
float ListRowTwips(const QListWidget* list);

// Shrinks a picture box to one pixel each way, drops its picture and switches
// off its bold, italic and underline styles. Errors reach the caller.
void PictureClear(DrawSurface& picture);

// Draws the characters 32..255 of a symbol font as a grid of 7 columns and
// 32 rows of 36-pixel cells (twips steps of 540 at 15 twips per pixel) into
// the picture box, size 18: cells of used codes filled with SkinColors[3],
// each cell in a sunken 3-D border, the selected code framed in red. The
// drawing becomes the box's picture. A font that cannot be set gives way to
// the setting SymbFont.
void CharGridDraw(DrawSurface& picture, const std::array<bool, 256>& used, const std::string& fontName,
                  int16_t selected);

// Moves a form in ten equal steps from (x0, y0) to (x1, y1) while its outer
// height goes to h1 (twips), letting events run after every step;
// AnimationRunning is set during steps 1..9.
void ControlGlide(QWidget* form, float x0, float y0, float x1, float y1, float h1);

// True while the left or the right mouse button is down.
bool MouseButtonDown();
// True while the key is down: virtual keys 16 Shift, 17 Ctrl, 18 Alt, 1 and
// 2 the left and right mouse buttons; other keys are not tracked (false).
bool KeyIsDown(int32_t vk);

// Counts a name met: an equal entry (exact comparison) gets its count raised;
// otherwise a new entry with count 1, whose name with mark set is followed by
// the character 1 (so a marked name is not found by its plain name). A count
// already at 32767 is an overflow error.
void NameTableSet(const std::string& name, bool mark);

// Kept for the import and download routines that call it; does nothing.
void TraceNote(bool on);

} // namespace tme
