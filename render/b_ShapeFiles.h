#pragma once
// Frame-shape files, cross sizes and window scales.
//
// A frame shape lives in the shapes folder (ShapesFolder) as up to three
// files of one base name: kind 0 "fsh" its description, kind 1 "fbm" its
// picture as a bitmap, kind 2 "fpn" its picture as PNG. A shape is usable
// when its description and one of its pictures exist (the bitmap wins).
#include <cstdint>
#include <string>

#include <QImage>

namespace tme {

// The shapes folder with a trailing "/", the name, "." and the extension of
// the kind (0 "fsh", 1 "fbm", 2 "fpn"; another kind is ErrInvalidArgument).
// The name is not checked.
std::string ShapeFilePath(const std::string& name, int16_t kind);

// description true: whether the "fsh" file exists; false: whether the
// "fbm" or else the "fpn" file exists. Records the path tested last.
bool ShapeFileExists(const std::string& name, int16_t description);

// The shape's picture: the "fbm" file when it exists, else the "fpn" file,
// else an empty picture.
QImage ShapePictureLoad(const std::string& name);

// The cross size of size number n: with units set 2n + 4 (tenths of a
// millimetre), else 0.2 (n - 1) + 0.6 millimetres.
double LineWidthFor(int16_t size, int16_t units);

// The enlargement of a cut-out window's scale code: 0 gives 1, 1 gives 1.5,
// 2 gives 2; any other code (no writer makes one) gives 1.
float SizeCodeFactor(int16_t code);

} // namespace tme
