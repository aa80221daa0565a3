#pragma once
// Regions as QRegion, made with the pixel rules of the drawing layer: a
// rectangle, ellipse, rounded rectangle or polygon region holds exactly the
// pixels its filled figure would paint (right and bottom edges left out), so
// PtInRegion agrees with what Polygon or Ellipse draws. Regions reach rows
// -65536..65536 (rows beyond are left out). Window shapes are widget masks.
#include <cstdint>
#include <vector>

#include <QPoint>
#include <QRegion>

#include "platform/Gdi.h"

class QWidget;

namespace tme {

// Combination modes of CombineRgn.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
// Region kinds returned by CombineRgn.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

QRegion CreateRectRgn(int l, int t, int r, int b);
QRegion CreateEllipticRgn(int l, int t, int r, int b);
QRegion CreateRoundRectRgn(int l, int t, int r, int b, int ellipseWidth, int ellipseHeight);
// Polygon region by fill mode (ALTERNATE or WINDING).
QRegion CreatePolygonRgn(const QPoint* points, int count, int fillMode);
QRegion CreatePolygonRgn(const std::vector<QPoint>& points, int fillMode);

// dest := a <mode> b (RGN_COPY: dest := a). Returns the kind of the result
// (NULLREGION, SIMPLEREGION for one rectangle, COMPLEXREGION), RGN_ERROR for
// an unknown mode (dest unchanged).
int CombineRgn(QRegion& dest, const QRegion& a, const QRegion& b, int mode);
bool PtInRegion(const QRegion& region, int x, int y);
int OffsetRgn(QRegion& region, int dx, int dy);
// Paints the region with the brush (copy mix).
bool FillRgn(Dc& dc, const QRegion& region, const Brush& brush);

// The window's shape: only the region's pixels show and take the mouse. An
// empty region hides the whole window; SetWindowRgn(w, nullptr) gives the
// window its full rectangle back. Returns false without a window.
bool SetWindowRgn(QWidget* window, const QRegion& region, bool redraw);
bool SetWindowRgn(QWidget* window, std::nullptr_t, bool redraw);

} // namespace tme
