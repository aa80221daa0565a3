#pragma once
// Texts in the model and in files are 8-bit Windows-1252 bytes. They become
// QString only at the screen edge (and for file names), through this pair.
#include <filesystem>
#include <string>

#include <QString>

namespace tme {

// Every byte maps to one character; the five bytes that Windows-1252 leaves
// undefined map to the C1 control of the same code, so any byte string
// survives AnsiToQString followed by QStringToAnsi unchanged.
QString AnsiToQString(const std::string& text);

// Characters that Windows-1252 cannot hold become '?'.
std::string QStringToAnsi(const QString& text);

// Unicode code point of one Windows-1252 byte, and the reverse (-1 when none).
char32_t AnsiToUnicode(unsigned char c);
int UnicodeToAnsi(char32_t u);

// A path held as Windows-1252 text, as the file system names it.
QString AnsiPath(const std::string& path);
std::string PathToAnsi(const QString& path);

// The one conversion between a path held as program text and the bytes the
// system calls take (the file system's own encoding, UTF-8 here): every path
// that reaches open, stat, rename or std::filesystem goes through SysPath or
// SysFsPath, and every name the system gives back (a folder listing, the
// command line, a dropped file) comes in through PathFromSys.
std::string SysPath(const std::string& path);
std::filesystem::path SysFsPath(const std::string& path);
std::string PathFromSys(const std::string& native);
std::string PathFromSys(const std::filesystem::path& native);
// True when every character of the system's name has its place in the
// program's text, so that the name survives the way in and out unchanged.
bool SysNameFits(const std::string& native);

} // namespace tme
