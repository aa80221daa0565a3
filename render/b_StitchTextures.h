#pragma once
// Stitch textures: small pictures of a thread, a bead and a piece of fabric
// shaded in a pen's colour, for the realistic look of pens (setting
// CfgRealThrd). Each texture file of the GUI folder ("Thread<n>.bmp",
// "Bead<n>.bmp", "Fabric0.bmp") is a bitmap with a colour table whose first
// entries are shade slots; loading for a colour recolours those slots from
// the colour's luma times the slot's factor, keeping its chroma.
//
// The six boxes RealThr: 0 thread file, 1 tinted thread, 2 bead file,
// 3 tinted bead, 4 fabric file, 5 tinted fabric. Users copy from the tinted
// boxes starting at their top-left corner.
#include <array>
#include <cstdint>
#include <string>

#include "platform/Color.h"

namespace tme {

class DrawSurface;

// The main window points these at its hidden texture boxes when it loads;
// a null entry is served by a hidden box of this module.
inline std::array<DrawSurface*, 6> RealThr{};
DrawSurface& RealThrBox(int index);

constexpr int kThreadTextures = 14;   // Thread0.bmp .. Thread13.bmp
constexpr int kBeadTextures = 3;      // Bead0.bmp .. Bead2.bmp
constexpr int kThreadSlots = 7;
constexpr int kBeadSlots = 8;
constexpr int kFabricSlots = 8;

// The shade factors of the loaded textures (single precision).
inline std::array<float, kThreadSlots> ThreadShades{};
inline std::array<float, kBeadSlots> BeadShades{};
inline std::array<float, kFabricSlots> FabricShades{};

// Set by a reload; cleared by the settings dialog when it changes the
// texture number or contrast, so that the next load reads the file again.
inline bool ThreadTextureReady = false;
inline bool BeadTextureReady = false;
inline bool FabricTextureReady = false;

// The folder of the texture files: the GUI folder (GuiFolder).
std::string TextureFolder();
// "Thread" + number + ".bmp" and the others (number in decimal).
std::string TextureFileName(const std::string& kind, int number);

// The factor a - b x contrast of thread texture `number` (0..13), slot 0..6,
// as single precision; 1 for a number or slot outside the table.
float ThreadShadeFactor(int number, int slot, float contrast);

// Loads the kind's file into its source box, gives the tinted box the same
// size, fills the kind's shade table (thread: row CfgRealThID with contrast
// CfgRealThCo; bead: row CfgRealBdID; a number outside the table leaves the
// table as it was) and sets the ready flag. A missing or unreadable file
// leaves the source box as it was; the kind is still marked ready.
void TextureReloadThread();
void TextureReloadBead();
void TextureReloadFabric();

// The kind's tinted box becomes its texture shaded in the colour (reloading
// first when the kind is not ready). Any failure (no texture picture, no
// colour table) switches realistic threads off (CfgRealThrd = 0).
void TextureLoadThread(Color c);
void TextureLoadBead(Color c);
void TextureLoadFabric(Color c);

} // namespace tme
