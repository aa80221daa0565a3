#pragma once
// "My text": a short text made into a picture charm. The text is drawn large
// and bold in a system font, optionally turned and deformed, reduced to black
// and white, coloured (plain, a gradient from white, or shaded) on the key
// colour magenta, saved as a temporary bitmap and wrapped in a charm
// definition whose size in millimetres follows the chosen point size.
#include <cstdint>
#include <string>

#include <QImage>

namespace tme {

// Numbers the "My text" pictures ("TmpTxt<n>.bmp" in the temporary folder).
inline int16_t TmpTxtCounter = 0;

// The key of the last shaded pass: its text, font and deformation shape.
inline std::string MyTextCacheText;
inline std::string MyTextCacheFont;
inline int16_t MyTextCacheShape = 0;

// The picture of a "My text" charm (magenta where nothing is drawn).
// sizeIndex 0..18 is not used for the picture, only for the charm's size.
QImage MyTextPicture(const std::string& text, const std::string& fontName, int16_t colourIndex, int16_t style,
                     int16_t angle, int16_t shape, int16_t level);

// What the builder does with the black-on-white rendering of the text: turn
// it (styles 0 and 1), crop it to its ink, deform it (PictureTaper), reduce
// it to pure black and white at level 128 through the picture library and
// colour it on magenta: style 0 the plain colour, 1 a gradient from white at
// the top to the colour at the bottom, 2 the shaded effect (turned last).
// text and fontName are only the key of the shaded pass.
QImage MyTextFinish(const QImage& rendered, const std::string& text, const std::string& fontName,
                    int16_t colourIndex, int16_t style, int16_t angle, int16_t shape, int16_t level);

// The text that fits a 144-point rendering 2000 pixels wide: the last
// characters (and the blanks before them) go until it does.
std::string MyTextFitted(const std::string& text, const std::string& fontName);

// The charm definition of a picture file of w x h pixels at a point size:
// "+MS", "+TX", "DS,1", "CO,000000", "UN,MM", "OR,HH" and the "SP" record
// with the half sizes in millimetres.
std::string MyTextDefinition(int32_t widthPx, int32_t heightPx, int16_t pointSize, const std::string& fileName);

// The charm's title: "My text n - w x h mm (w x h inches) - font size", the
// millimetres with one decimal and the inches with two, padded ("31.0",
// "2.50").
std::string MyTextTitle(int32_t number, double widthIn, double heightIn, const std::string& fontName,
                        int16_t pointSize);

// Makes the current window's charm object of a text (the caller records the
// undo step and switches to the charm tool). False when nothing was made.
bool CharmTextMake(const std::string& text, const std::string& fontName, int16_t sizeIndex, int16_t colourIndex,
                   int16_t style, int16_t angle, int16_t shape, int16_t level);

} // namespace tme
