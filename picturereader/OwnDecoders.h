#pragma once
// Decoders of the reader's own, run in the decoding process, for pictures
// that common programs write and the picture library reads wrongly or not
// at all:
// - PSD and PSB files in indexed colour (8 bits a pixel and a table of 256
//   colours): the library's loader gives them grey, or frees its memory
//   twice on the layers an image converter writes;
// - grey maps (PGM, binary and plain) of more than 8 bits a sample: the
//   library reads them as 16-bit samples it cannot convert.
// Each is written from the format's description and reads the file through
// the library's reading functions (io over f), in time linear in the bytes it reads; what it allocates is bounded by
// the picture's size, which the caller bounds.
#include <cstdint>

#include <FreeImage.h>

namespace tme::picturereader {

// When the file (f at its start; fif the format the library found in it) is
// one of the pictures above, *taken is set and the result is its picture as
// a library bitmap of 8 bits a pixel with its colour table (the 256 greys
// for a grey map, grey levels scaled from the file's largest value to 255
// and rounded): null when it cannot be read, and the library never sees the
// file. Otherwise *taken is cleared, nothing is decoded and f is back at
// its start. A picture of more than maxPixels pixels is not read.
FIBITMAP* OwnDecode(FREE_IMAGE_FORMAT fif, FreeImageIO* io, fi_handle f, int64_t maxPixels, bool* taken);

} // namespace tme::picturereader
