/*
 * Converts text between a one-byte code page and Qt's UTF-16 strings, and paths between that code
 * page and the system's file name bytes. The string functions map one character at a time through
 * the two character functions, and the path functions chain them with QFile's name encoding. Bytes
 * widen without loss, but the way back can lose characters.
 */
#include "platform/Ansi.h"

#include <array>

#include <QFile>

namespace tme {

namespace {
// Code points of the bytes 0x80..0x9F; the undefined five keep their own code.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

char32_t AnsiToUnicode(unsigned char c) {
    if (c >= 0x80 && c <= 0x9F) return kHigh[c - 0x80];
    return c;
}

int UnicodeToAnsi(char32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<int>(u);
    // U+20AC is entry 0 and gives 0x80; U+0081 stands for itself at entry 1 and gives 0x81; U+0080
    // is in no entry and gives -1.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) return 0x80 + i;
    return -1;
}

QString AnsiToQString(const std::string& text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (unsigned char c : text) out.append(QChar(static_cast<char16_t>(AnsiToUnicode(c))));
    return out;
}

std::string QStringToAnsi(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;  // one character outside the basic plane: never in the code page
            out.push_back('?');
            continue;
        }
        // A surrogate without its partner gets here too, is not in the table and becomes '?'.
        const int a = UnicodeToAnsi(c.unicode());
        out.push_back(a < 0 ? '?' : static_cast<char>(a));
    }
    return out;
}

QString AnsiPath(const std::string& path) { return AnsiToQString(path); }
std::string PathToAnsi(const QString& path) { return QStringToAnsi(path); }

std::string SysPath(const std::string& path) {
    return QFile::encodeName(AnsiToQString(path)).toStdString();
}

std::filesystem::path SysFsPath(const std::string& path) { return std::filesystem::path(SysPath(path)); }

std::string PathFromSys(const std::string& native) {
    return QStringToAnsi(QFile::decodeName(QByteArray(native.data(), static_cast<qsizetype>(native.size()))));
}

std::string PathFromSys(const std::filesystem::path& native) { return PathFromSys(native.native()); }

bool SysNameFits(const std::string& native) {
    // A character the code page lacks comes back as '?', so the bytes differ and the result is
    // false.
    return SysPath(PathFromSys(native)) == native;
}

} // namespace tme
