#pragma once
// Texts in the model and in files are 8-bit Windows-1252 bytes. They become
// QString only at the screen edge (and for file names), through this pair.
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

} // namespace tme
