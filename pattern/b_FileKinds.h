#pragma once
// File kinds: what kind of file a path names, judged from its extension
// alone. The readers themselves, and the choice among several readers for one
// extension, belong to the File menu's open command; this module only
// classifies.
#include <cstdint>
#include <string>

namespace tme {

// Modes of FileKindByExt.
constexpr int16_t kFileKindOwn = 0;          // the program's own pattern format
constexpr int16_t kFileKindForeign = 1;      // a file another reader of the program opens
constexpr int16_t kFileKindOwnOrForeign = 2;
constexpr int16_t kFileKindArchive = 3;      // an archive whose members may be patterns

// -1 when the extension of path (FilePart flag 8, compared in lower case)
// belongs to the kind asked for by mode, else 0. The first table row whose
// extension equals decides: "pat" counts as another program's cross-stitch
// pattern and "pcd" as a picture. Pictures and archives are of no kind while
// the simple interface (CfgTinyGUI) is on. An empty path, a name without an
// extension and a mode outside 0..3 give 0.
int16_t FileKindByExt(const std::string& path, int16_t mode);

} // namespace tme
