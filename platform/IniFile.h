#pragma once
// INI files ("private profiles"): [section] headers followed by name=value
// lines. Sections and names compare without regard to case; blanks around
// names and values are ignored, and a value enclosed in a pair of matching
// quotes (" or ') is read without them. Lines starting with ';' are comments.
// Texts are Windows-1252 bytes; CRLF and LF line ends are both read.
//
// Writing replaces the file safely: the new content goes to a temporary file
// in the same folder that is then renamed over the old one, so a failed write
// leaves the old file as it was. Lines the write does not touch keep their
// bytes; a new file gets CRLF line ends, an existing one keeps its own.
#include <cstdint>
#include <string>

namespace tme {

// Status codes of IniWriteText (the platform's codes).
constexpr int32_t kIniOk = 0;
constexpr int32_t kIniAccessDenied = 5;     // the file could not be read or written
constexpr int32_t kIniBadParameter = 87;    // a section, name or value the format cannot hold

// The value of entry name in section, or def when the file, the section or
// the entry does not exist.
std::string IniReadText(const std::string& path, const std::string& section,
                        const std::string& name, const std::string& def);

// The value of entry name in section as an integer: blanks, an optional sign,
// then decimal digits (or hexadecimal digits after "0x"), up to the first
// other character; no digits give 0. A missing entry gives def. Values beyond
// 32 bits are limited to the 32-bit range.
int32_t IniReadInt(const std::string& path, const std::string& section,
                   const std::string& name, int32_t def);

// Sets entry name of section to text, creating the file, the section and the
// entry as needed; an existing entry keeps its place and the spelling of its
// name. A text with blanks at either end, or enclosed in matching quotes, is
// written in double quotes so that it reads back unchanged. Sections and names
// must be non-empty after trimming and hold no line break or NUL; a name holds
// no '=' and does not start with ';' or '['; a section holds no ']'; a text
// holds no line break or NUL. Returns kIniOk or a status above.
int32_t IniWriteText(const std::string& path, const std::string& section,
                     const std::string& name, const std::string& text);

} // namespace tme
