#pragma once
// The main window's dress: the pictures of the current skin in the panel
// controls, the background picture of the embroidery view, the start logo in
// the middle of the empty client area, and the numbered pop-up hints.
#include <cstdint>
#include <functional>
#include <string>

#include <QImage>

#include "platform/Color.h"

namespace tme {

class MainClient;

struct MainPanels;

// The skin pictures and the controls that receive them, in loading order.
struct SkinPictureEntry {
    const char* File;
    const char* Control;  // the control's name (element in brackets)
};
extern const SkinPictureEntry kSkinPictureTable[13];

// The start logo: one file for all skins, in FolderSkins.
constexpr int kStartLogoWidth = 587;
constexpr int kStartLogoHeight = 410;

// Raised while the File menu's More-open commands open a chosen file: no
// hint shows meanwhile.
inline bool HintsHeld = false;

// Set when the skin changed: the file browser rebuilds its look (bit 0x80).
inline int32_t BrowserRefreshFlags = 0;

// Loads the pictures of the current skin into the panels' controls (a
// missing picture leaves its control as it was), sets the skin colours,
// colours the search picture, asks the file browser to refresh and deletes
// the cached shape masks of FolderTemp ("*-masks.bmp"). Returns the number of
// pictures loaded.
int SkinPicturesLoad(MainPanels& panels);

// Brightness (-100..100 percent), contrast, gamma and inversion through the
// picture library; false when the library cannot adjust the picture (it is
// then left as it was).
bool PictureAdjustColors(QImage& picture, double brightness, double contrast, double gamma, bool invert);

// Rebuilds the embroidery background (work picture AnyEmbBck 1) from the
// texture in AnyEmbBck 0 and the settings DspEmbBH (tone ramp) and DspEmbBB
// (brightness). False with a message in `message` when a step could not run
// (the picture then holds the steps that did).
bool BackgroundPictureRefresh(std::string* message = nullptr);
// Loads the texture of the embroidery background (FolderGUI/EmbBack.png)
// into AnyEmbBck 0; false when it is missing.
bool BackgroundTextureLoad();

// The client area's background with the logo in its middle: back colour
// everywhere, the logo file's mask (rows 0..409) put in with AND and its
// picture (rows 410..819) with OR at ((w - 587) / 2, (h - 410) / 2) rounded.
// A logo picture of another size gives the plain background.
QImage StartLogoCompose(const QImage& logoFile, int clientWidth, int clientHeight, Color back);
// Where the logo goes in a client area of w x h pixels.
int StartLogoLeft(int clientWidth);
int StartLogoTop(int clientHeight);

// The logo alone as StartLogoCompose puts it on the background: the mask
// ANDed onto the back colour, then the picture ORed (587 x 410). A logo
// picture of another size gives no piece.
QImage StartLogoPiece(const QImage& logoFile, Color back);
// Shows the piece in the client's middle on the back colour: what the
// client then paints is StartLogoCompose for its size.
void StartLogoPut(MainClient& client, const QImage& piece, Color back);

// The piece of a logo file on a back colour, as it was kept in the user's
// folder by an earlier start for the same file (path, size, time) and
// colour, else made (StartLogoPiece) and kept for the next one.
QImage StartLogoPieceKept(const std::string& logoPath, Color back);

// Puts the logo into the main window's client background; nothing when the
// logo file does not exist.
void StartLogoShow();

// Shows pop-up hint n (0 closes an open hint). Nothing in the simple
// interface; a new hint only with pop-up help on and hints not held.
void DialogShow(int16_t n);

} // namespace tme
