#pragma once
// The thin wrapper over the picture library: load a picture file of any
// format it reads, save one, flip and rotate pictures, recolour them through
// its colour mapping, and convert between a window picture (QImage) and a
// library bitmap.
//
// Window pictures come in two kinds here: colour pictures (Format_RGB32) and
// pictures with a colour table (Format_Indexed8, whose table may hold fewer
// than 256 entries: a 4-bit file keeps its 16). Converting keeps size, bit
// depth (1, 4 and 8 bits stay palettised, everything else becomes 32-bit
// colour) and the colour table.
//
// Paths are Windows-1252 texts as the rest of the program holds them. No
// operation throws except PictureSaveAny; failures give a null picture.
#include <cstdint>
#include <string>

#include <QImage>

#include "platform/Gdi.h"
#include "platform/PictureSize.h"

struct FIBITMAP;

namespace tme {

// A library bitmap owned by the caller (freed by PictureBitmapFree).
FIBITMAP* PictureToImage(const QImage& picture);
// The window picture of a library bitmap; the bitmap stays the caller's.
QImage ImageToPicture(FIBITMAP* bitmap);
void PictureBitmapFree(FIBITMAP* bitmap);

// The picture of a file in any format the library reads (by its contents,
// else by its extension), scaled to width x height pixels when both are
// above 0; a null picture when the file is missing or unreadable. Every file
// is measured from its headers before it is decoded (the largest frame,
// layer, icon or thumbnail counts, platform/PictureSize.h): a picture of more
// than kPictureMaxPixels pixels, or one whose size cannot be read, is not
// decoded and gives a null picture.
//
// Every file takes the same road, whatever its folder and whatever road
// brought it (a picture the program ships, one the user chose, the underlay
// or logo a pattern file carried, a download), chosen by its contents: the
// kinds the program ships, PNG, JPEG and BMP, are read in the program by the
// toolkit's readers in the forms where these give the picture the library
// gives (and the BMP forms only they read); every other file is decoded by
// the reader of outside pictures in a process of its own with limits of
// memory and time (platform/PictureChild.h), so that no fault of a decoder
// reaches the program. No file reaches a decoder of the picture library in
// the program. A decoder that fails is a picture that cannot be read.
QImage PictureLoadAny(const std::string& fileName, int flags = 0, int width = 0, int height = 0,
                      int options = 0);

// The same picture as PictureLoadAny(fileName) for the plain PNG files the
// program ships (8 bits a channel, grey, colour, colour with alpha or a
// palette of 256 colours, not interlaced, with no chunks but the header,
// the palette's colour table, the picture data and the end),
// decoded by the toolkit's own PNG reader, which every window loads anyway:
// the start draws its skins and its logo without opening the picture
// library and its codecs. Every other file, and a plain one the toolkit
// cannot read, goes to PictureLoadAny, refusals included.
QImage PictureLoadPlainPng(const std::string& fileName);

// The same with a limit of the caller's (at most kPictureMaxPixels counts
// either way). Null when the file is missing, unreadable or too large
// (*tooLarge then true).
QImage PictureLoadChecked(const std::string& fileName, int64_t maxPixels, bool* tooLarge = nullptr);

// Picture bytes from outside (a download), decoded by the reader of outside
// pictures as a file of that name would be (the name gives the extension
// when the bytes do not tell their kind); null, with the refusal noted as
// for every load, when they are no picture, are above the limit (at most
// kPictureMaxPixels counts) or cannot be decoded.
QImage PictureLoadOutsideBytes(const std::string& bytes, const std::string& name, int64_t maxPixels);

// Why the last load of this thread gave a null picture. Cancelled: the user
// ended the wait for the reader of outside pictures; Busy: asked for while
// the window's thread waited for another picture (from its events). Neither
// says anything of the file.
enum class PictureRefusal { None, Missing, Unreadable, TooLarge, NoReader, Cancelled, Busy };
PictureRefusal PictureLastRefusal();
// The kind the last load of this thread read the file as (by its contents,
// else by its extension); Unknown when it found none.
PictureKind PictureLastKind();

// The sentence that tells the user why the picture file was not loaded
// (after a null picture of PictureLoadAny or PictureLoadChecked): it names
// the file and, for a picture too large, its size and the limit.
std::string PictureRefusalText(const std::string& fileName);

// The picture with the library's colour adjustment (brightness and contrast
// in percent -100..100, gamma 1, no inversion); null when it fails.
QImage PictureAdjustColors(const QImage& picture, double brightness, double contrast);

// The picture with the library's full colour adjustment: brightness and
// contrast in percent, gamma (1 none; 0 or less leaves it too) and inversion;
// null when it fails.
QImage PictureAdjustTone(const QImage& picture, double brightness, double contrast, double gamma, bool invert);

// The picture with the 256-entry curve laid on one channel (1 red, 2 green,
// 3 blue) by the library; null when it fails.
QImage PictureAdjustCurve(const QImage& picture, const uint8_t* curve, int channel);

// The picture reduced by the library to pure black and white (a colour
// picture of black and white pixels): a pixel whose grey level is below
// level (0..255) becomes black, every other white. Null when it fails.
QImage PictureThreshold(const QImage& picture, int level);

// The picture reduced to `colours` colours (2..256) by the library's
// quantizer number quantizer (0 Wu, 1 NeuQuant, 2 LFPQuant), as a colour
// picture; null when it fails.
QImage PictureColorQuantize(const QImage& picture, int quantizer, int colours);

// Writes the picture to the file; format -1 chooses it from the extension
// (bmp, gif, jpg, png, tif ...). A null picture, a format the library cannot
// write or a failed write is a RuntimeError (ErrInvalidArgument, or
// ErrDeviceIO for the write); the file is written beside and renamed over
// the target only when complete.
void PictureSaveAny(const QImage& picture, const std::string& fileName, int format = -1,
                    int options = 0);
// True when PictureSaveAny writes pictures of the kind of the file name's
// extension (a PCX or PhotoCD file is read, never written).
bool PictureKindWritable(const std::string& fileName);
// The bytes PictureSaveAny writes, for a caller that writes them itself.
std::string PictureEncodeAny(const QImage& picture, const std::string& fileName, int format = -1,
                             int options = 0);

// A new picture mirrored left-right or top-bottom (null when the picture
// cannot be converted).
QImage PictureFlipHorizontal(const QImage& picture);
QImage PictureFlipVertical(const QImage& picture);

// The picture turned by the angle (degrees, counter-clockwise) into its
// bounding box, the corners in the background colour (colour pictures).
QImage PictureRotateAngle(const QImage& picture, double angle, Color background = Color(0));

// Every colour-table entry (or, for a picture without a table, every pixel)
// equal to source colour j takes target colour j, the first matching j
// winning; alpha is ignored. Returns the number of entries or pixels
// changed; the picture is replaced by the mapped one.
unsigned PictureApplyColorMapping(QImage& picture, const RGBQUAD* source, const RGBQUAD* target,
                                  unsigned count);

} // namespace tme
