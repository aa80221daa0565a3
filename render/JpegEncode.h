#pragma once
// The JPEG file of a colour picture as the picture library writes it with
// its default settings (quality 75, the JPEG library's default sampling and
// tables, a JFIF header of 72 dots an inch, no other markers), written by
// the JPEG library alone: the picture library and its twenty codecs are not
// opened for it. The bytes are the picture library's, byte for byte.
#include <string>

class QImage;

namespace tme {

// Whether PictureEncodeAny writes a JPEG file of its default options by the
// JPEG library alone (on by default; off, the picture library writes it).
// The bytes are the same.
inline bool PictureJpegDirectOn = true;

// The JPEG bytes of a picture of 32-bit colour (Format_RGB32 or
// Format_ARGB32; the alpha left out), written top row first. False, with
// nothing in bytes, when the picture is of another format or the JPEG
// library is missing or fails.
bool JpegEncodeDirect(const QImage& picture, std::string& bytes);

} // namespace tme
