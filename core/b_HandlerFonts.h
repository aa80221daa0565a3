#pragma once
// Symbol fonts: pens show their symbol in a symbol font.
//  - The program's own eleven symbol fonts (TrueType files under ".tbl" names
//    in FolderTables) are added to the running program at start-up and
//    removed at exit.
//  - The fonts that a pattern's pens use are embedded into pattern files that
//    are written (FontsToEmbedList, then FontsEmbedWrite).
//  - Fonts found embedded in pattern files that are read are added for the
//    rest of the run (FontAddTemporary) and kept as files in FolderEmbeded,
//    listed in its "FntInUse.txt", until the next removal.
// Fonts are added to and removed from the running program only
// (QFontDatabase application fonts); nothing is installed for good.
//
// The program's symbol fonts map the codes 33..255 to distinct symbols; a
// code c is reached as U+F000 + c (best: never a control or invisible
// character), as U+00cc, and for c = 0x80..0x9F also as the Windows-1252
// character of byte c.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

namespace tme {

// The folder "Embeded" in the user data folder, set and created at start-up.
// Holds the fonts written from pattern files and the list "FntInUse.txt".
inline std::string FolderEmbeded;
// The same folder under the name the pattern content code uses.
inline std::string& FolderEmbedded = FolderEmbeded;

// The program's symbol-font files in FolderTables, in the order they are added.
inline const std::array<std::string, 11> SymbolFontFiles = {
    "PcsSmb1.tbl", "PcsSmb2.tbl", "PcsSmb3.tbl", "PmkSmb1.tbl", "PmkSmb2.tbl", "XspSmb1.tbl",
    "XssSmb1.tbl", "PcsSmb4.tbl", "SysSmb1.tbl", "IlsSmb1.tbl", "SysSmb2.tbl"};

// The list of fonts written into FolderEmbeded by this program.
inline const std::string kFontsInUseName = "FntInUse.txt";

// One font to embed: its name and the path of its file.
struct FontEmbedEntry {
    std::string Name;
    std::string Path;
};

// The fonts to embed, rebuilt by FontsToEmbedList: entries 1..size()-1;
// element 0 is a spare.
inline std::vector<FontEmbedEntry> FontsToEmbed(1);
// The same list under the name the pattern content code uses.
inline std::vector<FontEmbedEntry>& FontEmbedList = FontsToEmbed;

// Fonts this run has added to the program, with the ids the font database
// gave them: the program's symbol fonts by file path, fonts from pattern
// files by name.
inline std::map<std::string, int> SymbolFontsAdded;
inline std::map<std::string, int> EmbeddedFontsAdded;

// Install set: adds each of the program's symbol-font files that exists in
// FolderTables (a file added already is not added again). Install 0: removes
// them, then removes every font of the fonts-in-use list from the program,
// deletes its file from FolderEmbeded and deletes the list. Every error is
// ignored; an item of the list that is not a plain file name is skipped.
void FontsSymbolInstall(int16_t install);

// The path of the font file of the font named name, or the empty text:
//  1. the settings-store value name + " (TrueType)" under
//     "Software\microsoft\Windows\CurrentVersion\Fonts" (then "Windows NT")
//     of "HKLM"; a bare file name there lies in the user's font folder;
//  2. else the installed font of exactly that family (fontconfig's list,
//     upright and nearest the regular weight and width, TrueType or
//     OpenType);
//  3. else the program's own copy FolderEmbeded/name.ttf when it exists.
std::string FontFilePath(const std::string& name);

// Makes the font available until the program ends: unless a font of exactly
// that name (letter case counts) is known already, the font is added from
// the data, written to FolderEmbeded/name.ttf and its file name is appended
// to the fonts-in-use list. Data that are no font, and a name that would not
// give a plain file name in FolderEmbeded, are ignored.
void FontAddTemporary(const std::string& name, const std::string& data);

// Rebuilds FontsToEmbed from symbolFonts (the symbol fonts of a pattern's
// pens, in pen order) and returns how many fonts would be embedded. Left out are: with
// mode 0 the symbol fonts of other programs (a name that is part of
// "PatMak9c|Ursa Software|Cross Stitch 2|X-Stitch Designer Gold Symbols|
// Small Fonts|Wingdings", "CrossStitch2", "CrossStitch3", or one beginning
// with "PCStitch Symbols"), with another mode only the names beginning with
// "PCStitch Symbols"; in both modes a name that is part of the list of common
// text fonts, a name listed already, and a font whose file FontFilePath does
// not find. With firstOnly set the scan stops at the first font found and
// the list stays empty (the result is then 0 or 1).
int16_t FontsToEmbedList(const std::vector<std::string>& symbolFonts, int16_t mode, int16_t firstOnly);

// Writes one embedded-font record per entry of FontsToEmbed into the open
// file fn at its position: the name with a 16-bit length (flag 0) or a
// 32-bit length (flag set), the 32-bit length of the font file and its bytes,
// and with the flag set one zero byte. A file that can no longer be read is
// written with length 0. Errors of the file reach the caller.
void FontsEmbedWrite(int16_t fn, int16_t flag);

// The installed screen fonts by the names a user knows them by, in the order
// the system lists them: a family that several foundries make is listed
// once, without the foundry in brackets that the font database adds to
// tell them apart ("C059 [UKWN]" and "C059 [urw]" are "C059").
QStringList ScreenFontFamilies();
// A family name without the foundry part ("C059 [urw]" gives "C059").
QString FontFamilyPlain(const QString& family);

// The name the pattern content code uses for the writing above (the list is
// built by FontClassify of the pattern's pens).
inline void FontFind(int16_t fn, int16_t flag) { FontsEmbedWrite(fn, flag); }

} // namespace tme
