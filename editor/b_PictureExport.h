#pragma once
// Pictures of a pattern window's view: the static snapshot of what the
// window shows (ViewSnapshotSave), the animated GIF of its colour steps or
// sparkles (GifAnimate, through the outside program gifsicle), and the
// plain helpers of the picture export dialog (UI_MkPic) that tests drive
// without a window.
//
// gifsicle runs with an argument list in the frames' folder (FolderSparkles
// inside the private temporary folder); it writes the GIF beside the target
// under a temporary name, which is renamed over the target only when
// gifsicle ended well.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tme {

class c_Object;

// The positions chosen last in the four lists of the export dialog (format,
// animation kind, size, speed); they live for the run of the program.
inline std::array<int16_t, 4> MkPicChoices{};

// Why the last ViewSnapshotSave or GifAnimate failed (empty after success).
inline std::string PictureExportFailure;

// The base name of the pattern's title: the characters a file name cannot
// hold ( \ / : * ? " < > | and the full stop) removed, spaces become "_".
std::string MkPicBaseName(const std::string& title);
// The extension of the export: "gif" for an animation, else "bmp", "gif" or
// "jpg" by the format list's position (out of range: "bmp").
std::string MkPicExtension(bool animated, int16_t formatPosition);
// The side of the whole-pattern picture in twips for the size list's
// position 0..8 (1500 .. 30000); out of range: the nearest end.
int32_t MkPicSizeTwips(int16_t position);

// The delay of a colour-step frame in hundredths of a second: (4 - speed) x 12.
int16_t GifFrameDelay(int16_t speed);

// The plan of a colour-step animation of n colours: which layer each grabbed
// frame shows, which frames are half-way blends, and the gifsicle command
// text ("gifsicle -m -d.. 1.gif ...", without the output part).
struct GifColourStep {
    int16_t Layer = 0;        // the layer filter shown: -1 no pen, k pen k (or 1..k)
    int32_t Frame = 0;        // the grabbed frame's number
    int32_t BlendFrame = 0;   // the half-way frame made before it, 0 none
};
struct GifColourPlan {
    std::vector<GifColourStep> Steps;
    std::string Command;
};
GifColourPlan GifColourStepPlan(int16_t n, int16_t speed, bool fading);

// The number of colours of a colour-step animation: the largest n up to the
// pen count such that every pen 1..n is used by a machine stitch.
int16_t GifColourCount(const c_Object& object);

// The arguments of gifsicle for the command text (its first word, the
// program, left out; every later word one argument) writing to output, with
// the optimisation options of the export.
std::vector<std::string> GifArguments(const std::string& command, const std::string& output);

// Saves what the screen shows of the current pattern view with its frame
// margins as the file (the format by its extension; a GIF gets at most 256
// colours). False, with PictureExportFailure, when there is no view or the
// file cannot be written.
bool ViewSnapshotSave(const std::string& path);

// Records the animation of the current window (kind: the layer mode 0/1 of
// a colour-step animation, or the frame count 10/20 of sparkles) and has
// gifsicle merge the frames into path. False, with PictureExportFailure, when
// frames cannot be recorded, gifsicle is missing or fails; the target is
// then left as it was.
bool GifAnimate(const std::string& path, int16_t kind, int16_t speed, bool fading);

// The longest wait for the sparkle frames, in milliseconds.
inline int32_t GifSparkleWaitMs = 20000;

} // namespace tme
