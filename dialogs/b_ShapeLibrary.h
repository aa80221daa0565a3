#pragma once
// The program's picture libraries as lists: the outline shapes, drawing
// shapes and charm outlines of the shapes folder, the charm masks, the
// underlay papers and the charm canvases, and the frames of the shapes
// folder. Every file is read as untrusted input: a file whose counts,
// coordinates or picture size cannot be right is left out of its list, and
// the user is told once per listing which files were left out.
//
// Library kinds (ShapeListFill):
//   1 FolderShapes "*.osh"  outline shapes (cut-outs)
//   2 FolderShapes "*.csh"  shapes of the cross-stitch shape tool
//   3 FolderShapes "*.psh"  charm outlines
//   4 FolderMasks  "NNN.png" charm masks, labelled "<number> - <text>" from
//                  "<language code>.masks.lbl"
//   5 FolderPapers "NNN-*.png" underlay papers
//   6 FolderGUI    "Canvas??.png" charm canvases
// Shape file (text): its first field the labels, entries "cc:label"
// separated by "|" (cc a two-letter language code); then one to eight
// polygon blocks, each a point count and that many x, y pairs (units of the
// shape's square, -0.5 .. 0.5). An empty ".csh" or ".psh" file stands for the
// ".osh" file of the same name.
#include <cstdint>
#include <string>
#include <vector>

namespace tme {

struct ShapeListEntry {
    std::string Name;   // the file name without folder and extension
    std::string Label;  // the text the user sees
};

// The list of the last ShapeListFill. Element 0 is always empty; entries
// 1..ShapeListCount() follow the file names in alphabetical order, letter
// case ignored.
inline std::vector<ShapeListEntry> ShapeList{ShapeListEntry{}};
// The frames of the shapes folder (FrameListFill), likewise from 1.
inline std::vector<ShapeListEntry> FrameList{ShapeListEntry{}};

int32_t ShapeListCount();
int32_t FrameListCount();

// Fills ShapeList with the library of a kind (1..6; another kind gives an
// empty list). Pending events run once before the folder is listed. Files
// that cannot be used are left out; when there are any, one message names
// them (ShapeListLeftOut keeps their names).
void ShapeListFill(int16_t kind);
// Fills FrameList with the frames whose description (".fsh") and picture
// (".fbm" or ".fpn") are usable, labelled from the description's first field.
void FrameListFill();
// The files the last listing left out (names with extension).
inline std::vector<std::string> ShapeListLeftOut;

// The folder of a library kind (no trailing "/"), "" for another kind.
std::string ShapeLibraryFolder(int16_t kind);

// The label of a label field ("en:Heart|fr:Coeur") for the language codes
// first and fallback: the first entry of the current language, else the
// first of the fallback language, else "".
std::string ShapeLabelPick(const std::string& field, const std::string& first, const std::string& fallback);

// Whether a shape file is usable: it can be read, is at most 1 MiB, its
// first field is there and it holds one to eight (more are not read)
// polygon blocks whose counts lie in 0..10000 and whose coordinates are
// numbers within +-16. Its label field goes to *labels.
bool ShapeFileUsable(const std::string& path, std::string* labels);
// Whether a library picture is usable: a picture file of 1..4096 pixels each
// way, at most 16 MiB.
bool LibraryPictureUsable(const std::string& path);

// The mask labels of a label file: 1000 entries (0..999), "" where the file
// names none. Lines whose numbers lie outside 0..999 are skipped; a missing
// or unreadable file gives all-empty labels; a file over 1 MiB is not read.
std::vector<std::string> MaskLabelsRead(const std::string& path);

// The VB Like match that the library names use, case-sensitive: "?" any one
// character, "*" any run, "[...]" one of the listed characters.
bool ShapeNameLike(const std::string& name, const std::string& pattern);

} // namespace tme
