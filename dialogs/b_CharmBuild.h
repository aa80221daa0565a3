#pragma once
// Making picture charms: the picture charm of the charm designer (its size
// texts, shape description and one-entry library text, the picture
// operations and the reduction of a large picture), the plain charm of a size
// in stitches with a gradient and an outline, the charm made from the
// floating object or the selection, and the one creation step they share:
// the charm object that the current window then places with its charm tool.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <QImage>

namespace tme {

// The transparent key colour of charm pictures.
constexpr QRgb kCharmKeyRgb = 0xFFFF00FF;
// The largest side of a charm picture taken without the size dialog.
constexpr int kCharmPictureLimit = 1200;

// Program-wide values of the designers (they live for the whole run).
inline int16_t CharmPictureCounter = 0;    // next picture-charm number
inline std::string CharmPictureFile;       // the picture the next build reads
inline int16_t CharmDpiIndex = 0;          // 0 (100 %, 96 dpi) .. 95 (5 %, 1920 dpi)
// The Z-position of new objects: 0 buttons, 1 picture charms; 0 above all,
// 1 below cut-outs, 2 above cut-outs.
inline std::array<int16_t, 2> ObjectZPosition{};
inline int16_t TmpObjCounter = 0;          // numbers "TmpObj<n>.bmp"
inline int16_t FreehandCharmCounter = 0;   // numbers the freehand pictures
// The empty charm dialog's choices: 0 width, 1 height (stitches), 2 size from
// a selected area, 3 colour 0..7, 4 shape 0..5, 5 mask number.
inline std::array<int16_t, 6> EmptyCharmSettings{};

// Shows a folder to the user (the charm export's advanced-user folder).
// Unset: the desktop's file manager opens it.
inline std::function<bool(const std::string& folder)> CharmFolderShowLink;

// The window's charm being placed (the placing table of the charm tool).
int16_t& WindowCharmPlacing(int16_t window);

// Makes the current window's charm object from a definition whose picture
// lies in pictureFolder; frees the charm it held before. The new object's
// record gets the size in cells, kind 1, the Z-position and "$USR$"; the
// window's document is the live pattern again afterwards. The object's slot,
// 0 when nothing was made (no window, or a definition the object refused).
int16_t CharmObjectCreate(const std::string& definition, const std::string& title, const std::string& pictureFolder,
                          int16_t zPosition);

// The picture is stored only under a plain base name inside the folder: the
// full path, "" when the name is not a plain base name.
std::string CharmFileInFolder(const std::string& folder, const std::string& name);

// ---------------------------------------------------------------------------
// The picture charm

// Item index (0..95) of the resolution list: " 100% => 96 dpi".
std::string CharmDpiItem(int16_t index);
// The percentage and the dpi of an item index.
int16_t CharmDpiPercent(int16_t index);
// Item index (0..16) of the angle list: " 5°" .. " 85°" (Windows-1252).
std::string CharmAngleItem(int16_t index);

// What a charm picture of w x h pixels at a resolution gives.
struct PictureCharmTexts {
    std::string SizeLabel;         // text 0x5042, stitches 0x5041 and the dpi
    std::string PixelLabel;        // text 0x5531
    std::string ObjectName;        // text 0x5530 with number + 1 and the size
    std::string ShapeText;         // the shape description
    std::string LibraryPictureName;
    std::string LibraryText;       // the one-entry charm library text
    float HalfWidthMm = 0, HalfHeightMm = 0;
};
PictureCharmTexts PictureCharmDescribe(int32_t widthPx, int32_t heightPx, int16_t dpiPercent, int16_t number,
                                       const std::string& pictureFileName, int16_t fabricX, int16_t fabricY);

// A picture operation: 1 mirror left-right, 2 top-bottom, 3 turn 90 degrees,
// 4 by -90, 5 turn by +angle with magenta corners, 6 by -angle; 0 and others
// give the picture back.
QImage PictureCharmOperation(const QImage& picture, int16_t op, int16_t angleDegrees);

// The reduction of a large picture by the size dialog's choice: 1 the whole
// picture to at most 1200 pixels, 2 the area (x0, y0, sw x sh pixels) to at
// most 1200, 3 the region copied 1:1; any other choice a null picture.
QImage PictureCharmReduce(const QImage& picture, int16_t choice, int32_t sw, int32_t sh, int32_t x0, int32_t y0);

// The thumbnail that compares the charm with the pattern: side pixels, the
// charm in cells cw x ch, the pattern pw x ph.
QImage PictureCharmThumbnail(const QImage& charm, int side, int32_t cw, int32_t ch, int32_t pw, int32_t ph,
                             QRgb back);

// ---------------------------------------------------------------------------
// The plain charm and the charm of the selection

// The definition of a plain or selection charm: "+MS", "+TX", "DS,1", the
// gradient (preset 0..7) and outline records (plain charms), "CO,000000",
// "UN,MM", "OR," with the letters of the size in cells and "SP".
std::string CharmPlainDefinition(int32_t preset, int16_t outline, int16_t cellsW, int16_t cellsH, float halfWmm,
                                 float halfHmm, const std::string& fileName, bool withGradient);
// The number that leads a shape list entry's file name (0 none).
int32_t ShapeNumberOf(const std::string& name);

// The plain charm of width x height cells at the fabric counts; the size is
// limited to what a 2000-pixel picture at 300 dpi holds (storeBack writes the
// limited size into the empty charm settings). False when nothing was made.
bool CharmButtonMake(int16_t width, int16_t height, int16_t countX, int16_t countY, int32_t preset, bool storeBack,
                     int16_t outline);

// The charm of the floating object (kind 0) or the selection (kind -1):
// background 0 the fabric, 1 transparent, 2 the colour; half at 1:2.
bool CharmFromSelection(int16_t kind, int16_t background, int32_t colour, bool half);

} // namespace tme
