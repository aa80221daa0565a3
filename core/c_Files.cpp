/*
 * Reads and writes length-prefixed texts, packed numbers, padding and text lines on numbered
 * files, and runs the one import file with its progress display. ImportFileOpen positions file 1
 * and sets gImportOpen and gImportEnd; until ImportFileClose, length prefixes in that file are
 * then measured against the end of the chosen part. FileGetString and FileSkip share one path for
 * prefixed texts: ReadLength takes the prefix, RequireBytesLeft vets it, and only then are bytes
 * read or skipped.
 */
#include "core/c_Files.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>

#include "core/b_Dialogs.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "platform/Ansi.h"
#include "platform/SafeFile.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

constexpr int64_t kLineMax = 2048;

// Set while file 1 is the open import file; the last position (1-based) that
// the part being read may reach.
bool gImportOpen = false;
int64_t gImportEnd = 0;

// The number alone proves nothing, since another file may use it while no import runs; the last
// test covers a file 1 that was closed without ImportFileClose.
bool IsImportFile(int16_t fn) {
    return gImportOpen && fn == kImportFileNumber && FileNumberOpen(kImportFileNumber);
}

// Fails unless n bytes are left in the file (or the import part) from the
// current position on. Checked before anything is read or allocated.
void RequireBytesLeft(int16_t fn, int64_t n) {
    if (n < 0) RaiseError(ErrInvalidArgument, "negative length in file");
    if (n == 0) return;
    const int64_t next = FileSeekPos(fn);  // 1-based position of the next byte
    if (IsImportFile(fn)) {
        // A part entry may promise more than the file holds, so the nearer of the two ends counts.
        const int64_t end = std::min(gImportEnd, FileLOF(fn));
        if (n > end - next + 1) RaiseError(ErrImportPastEnd, "length field past the end of the import file");
        return;
    }
    // Both ends are included: with 20 bytes in the file and the next byte at 11, 20 - 11 + 1 = 10
    // bytes are left.
    if (n > FileLOF(fn) - next + 1) RaiseError(ErrInputPastEnd, "length field past the end of the file");
}

// The length of a length-prefixed field: -3 one byte, -1 16-bit, -2 32-bit.
int64_t ReadLength(int16_t code, int16_t fn, bool swap) {
    // The prefixes are signed apart from the single byte, so 0xFFFF in 16 bits comes back as -1
    // and RequireBytesLeft refuses it. Swapping is ignored for one byte.
    switch (code) {
    case -3: return FileGetByte(fn);
    case -1: {
        const int16_t v = FileGetInt16(fn);
        return swap ? SwapBytes16(v) : v;
    }
    case -2: {
        const int32_t v = FileGetInt32(fn);
        return swap ? SwapBytes32(v) : v;
    }
    default: RaiseError(ErrInvalidArgument, "bad length code");
    }
}

// True when the text (blanks around it aside) reads whole as a number: an
// optional sign, digits with at most one decimal point, an optional exponent.
bool LooksNumeric(const std::string& t) {
    size_t i = 0;
    const size_t n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.' && !point) point = true;
        else break;
    }
    // Digits are counted on both sides of the point, so 5. and .5 pass while a lone point or sign
    // does not.
    if (digits == 0) return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        size_t expDigits = 0;
        for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i) ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == n;
}

void DefaultProgressShow(const std::string& text) {
    FloatMsgShow(2, text);
    // Runs waiting events so the window can repaint during a long read loop; other event handlers
    // may therefore run in the middle of an import.
    QCoreApplication::processEvents();
}

} // namespace

double ImportClockNow() {
    if (ImportClock) return ImportClock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int16_t SwapBytes16(int16_t value) {
    const uint16_t u = static_cast<uint16_t>(value);
    return static_cast<int16_t>(static_cast<uint16_t>((u >> 8) | (u << 8)));
}

int32_t SwapBytes32(int32_t value) {
    const uint32_t u = static_cast<uint32_t>(value);
    return static_cast<int32_t>((u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24));
}

std::string FileGetString(int16_t code, int16_t fn, bool swap) {
    int64_t n;
    if (code == -3 || code == -1 || code == -2) {
        n = ReadLength(code, fn, swap);
        RequireBytesLeft(fn, n);
    } else {
        if (code < 0) RaiseError(ErrInvalidArgument, "bad text length");
        // A fixed field is not measured against the bytes left; a caller that needs it whole
        // checks first, as FlossTableLoad does with FlossNeedBytes.
        n = code;
    }
    if (n == 0) return {};
    return FileGetBytes(fn, static_cast<size_t>(n));
}

void FileSkip(int32_t code, int16_t fn, bool swap) {
    // Widened so that negating the lowest 32-bit value cannot overflow.
    const int64_t c = code;
    int16_t each = 0;
    int64_t times = 0;
    // The tests run from the most negative range upwards, so their order matters. Division drops
    // the remainder: -2000 is two texts of 1-byte length, -250 two of 4-byte length, -35 three of
    // 2-byte length.
    if (c <= -1000) {
        each = -3;
        times = -c / 1000;
    } else if (c <= -100) {
        each = -2;
        times = -c / 100;
    } else if (c <= -10) {
        each = -1;
        times = -c / 10;
    } else if (c == -3 || c == -1 || c == -2) {
        each = static_cast<int16_t>(c);
        times = 1;
    } else if (c >= 0) {
        if (c) FileSeek(fn, CheckedAdd<int64_t>(FileSeekPos(fn), c));
        return;
    } else {
        return;  // -9..-4 mean nothing
    }
    for (int64_t k = 0; k < times; ++k) {
        const int64_t n = ReadLength(each, fn, swap);
        RequireBytesLeft(fn, n);
        if (n) FileSeek(fn, CheckedAdd<int64_t>(FileSeekPos(fn), n));
    }
}

std::string FileGetPackedNum(int16_t fn) {
    const uint8_t f = FileGetByte(fn);
    // The top two bits of the lead byte choose the form. The low six count only for text, where
    // 0xC5 announces five characters; the number forms ignore them.
    switch (f & 0xC0) {
    case 0x00: return std::to_string(FileGetByte(fn));
    case 0x40: return std::to_string(FileGetInt16(fn));
    case 0x80: return std::to_string(FileGetInt32(fn));
    default: return FileGetString(static_cast<int16_t>(f & 0x3F), fn);
    }
}

void FilePutPackedNum(const std::string& text, int16_t fn) {
    const std::string trimmed = TrimBlanks(text);
    // A leading zero would vanish in a number form, 007 coming back as 7, so such texts are stored
    // as characters, and so is a plain 0. The untrimmed text is written then, blanks included.
    if (!LooksNumeric(trimmed) || (!text.empty() && text[0] == '0')) {
        if (text.size() > 63) RaiseError(ErrOverflow, "packed text longer than 63 characters");
        FilePutByte(fn, static_cast<uint8_t>(0xC0 + text.size()));
        FilePutBytes(fn, text);
        return;
    }
    const char* first = trimmed.data();
    const char* last = trimmed.data() + trimmed.size();
    // from_chars accepts a minus sign but no plus.
    if (*first == '+') ++first;
    double v = 0;
    const auto res = std::from_chars(first, last, v);
    if (res.ec == std::errc::result_out_of_range) RaiseError(ErrOverflow, "number too large");
    if (res.ec != std::errc()) RaiseError(ErrTypeMismatch, "not a number");
    // The smallest form that holds the value is chosen: 200 takes two bytes, 300 three and 40000
    // five, lead byte included. Each branch converts before it writes, so a refused value leaves
    // nothing half written.
    if (v <= 255) {
        const uint8_t b = CByte(v);  // negative numbers: overflow
        FilePutByte(fn, 0x00);
        FilePutByte(fn, b);
    } else if (v <= 32767) {
        const int16_t i = CInt(v);
        FilePutByte(fn, 0x40);
        FilePutInt16(fn, i);
    } else {
        const int32_t l = CLng(v);
        FilePutByte(fn, 0x80);
        FilePutInt32(fn, l);
    }
}

std::string FileLineRead(int16_t fn) {
    std::string line = FileGetLineBytes(fn, static_cast<size_t>(kLineMax));
    const size_t n = line.size();
    if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n') {
        line.resize(n - 2);
    } else if (line[n - 1] == '\n') {
        line.resize(n - 1);
    } else {
        line = TrimChar(line, true);
    }
    return line;
}

std::string TextFixWidth(const std::string& text, int16_t width, int16_t mode) {
    if (width < 0) RaiseError(ErrInvalidArgument, "negative width");
    std::string s = TrimBlanks(text);
    s.resize(static_cast<size_t>(width), mode == 1 ? '\0' : ' ');
    return s;
}

void FilePutPad(int16_t count, int16_t code, int16_t fn) {
    if (count < 0 || code < 0) RaiseError(ErrInvalidArgument, "negative pad count or code");
    if (count == 0) return;
    FilePutBytes(fn, std::string(static_cast<size_t>(count), static_cast<char>(code & 0xFF)));
}

void FilePutInts(int16_t count, int16_t value, int16_t fn) {
    if (count < 1) return;
    // The unsigned copy keeps the sign out of the shifts: -1 is written as FF FF, 0x1234 as 34 12.
    const uint16_t u = static_cast<uint16_t>(value);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(count) * 2);
    for (int16_t i = 0; i < count; ++i) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    FilePutBytes(fn, bytes);
}

void FilePutLongs(int16_t count, int32_t value, int16_t fn) {
    if (count < 1) return;
    const uint32_t u = static_cast<uint32_t>(value);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(count) * 4);
    for (int16_t i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
    FilePutBytes(fn, bytes);
}

void FilePutString(const std::string& text, int16_t kind, int16_t fn) {
    switch (kind) {
    case 1:
        if (text.size() > 255) RaiseError(ErrOverflow, "text longer than 255 characters");
        FilePutByte(fn, static_cast<uint8_t>(text.size()));
        break;
    case 2:
        // The limit is 32767, not 65535, because ReadLength takes this prefix as signed.
        if (text.size() > 32767) RaiseError(ErrOverflow, "text longer than 32767 characters");
        FilePutInts(1, static_cast<int16_t>(text.size()), fn);
        break;
    case 3:
        if (text.size() > 2147483647u) RaiseError(ErrOverflow, "text too long");
        FilePutLongs(1, static_cast<int32_t>(text.size()), fn);
        break;
    default: break;
    }
    FilePutBytes(fn, text);
}

std::string FileReadAll(const std::string& fileName) {
    // The open below uses FileCheckedName, which this test leaves set, so it has to come first.
    if (!FileExists(fileName, true)) return {};
    try {
        const int16_t fn = FreeFile();
        FileOpen(fn, FileCheckedName, FileMode::Binary, FileAccess::Read);
        FileGuard guard(fn);
        const int64_t lof = FileLOF(fn);
        return FileGetBytes(fn, static_cast<size_t>(lof));
    } catch (const RuntimeError&) {
        // Unreadable and truly empty files look alike to the caller; FileReadWhole tells failure
        // from emptiness.
        return {};
    }
}

bool FileReadWhole(const std::string& fileName, std::string& bytes) {
    QFile f(AnsiPath(fileName));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray b = f.readAll();
    // readAll hands back what it got before an error, so the error is checked before bytes is
    // touched.
    if (f.error() != QFileDevice::NoError) return false;
    bytes.assign(b.constData(), static_cast<size_t>(b.size()));
    return true;
}

void FileWriteAll(const std::string& text, const std::string& fileName) {
    if (fileName.empty()) RaiseError(ErrFileNotFound, "no file name");
    switch (ReplaceFileContents(fileName, text)) {
    case 0:
        return;
    case ErrPermissionDenied:
        RaiseError(ErrPermissionDenied, "permission denied: " + fileName);
    case ErrPathFileAccess:
        RaiseError(ErrPathFileAccess, "cannot write: " + fileName);
    default:
        RaiseError(ErrDeviceIO, "write failed: " + fileName);
    }
}

void ImportFileOpen() {
    // Cleared first, so after any failure below file 1 is not taken for the import file.
    gImportOpen = false;
    struct stat st {};
    const QByteArray native = QFile::encodeName(AnsiPath(ImportFileName));
    if (ImportFileName.empty() || ::stat(native.constData(), &st) != 0)
        RaiseError(ErrFileNotFound, "file not found: " + ImportFileName);
    if (!S_ISDIR(st.st_mode) && st.st_size == 0) RaiseError(ErrImportEmpty, "empty file: " + ImportFileName);

    FileOpen(kImportFileNumber, ImportFileName, FileMode::Binary, FileAccess::Read);
    FileGuard guard(kImportFileNumber);
    const int64_t lof = FileLOF(kImportFileNumber);
    if (lof == 0) RaiseError(ErrImportEmpty, "empty file: " + ImportFileName);
    if (ImportPartIndex == 0) {
        ImportOffset = 0;
        ImportLength = Narrow32(lof);
        gImportEnd = lof;
    } else {
        if (ImportPartIndex < 0 || static_cast<size_t>(ImportPartIndex) > ImportParts.size())
            RaiseError(ErrSubscript, "no such import part");
        const ImportPart& part = ImportParts[static_cast<size_t>(ImportPartIndex - 1)];
        if (part.Offset < 1 || part.Length < 0) RaiseError(ErrInvalidArgument, "bad import part");
        ImportPartName = part.Name;
        ImportOffset = part.Offset;
        ImportLength = part.Length;
        FileSeek(kImportFileNumber, part.Offset);
        // Positions count from 1 and the end is included: offset 101 with length 50 ends at 150.
        gImportEnd = static_cast<int64_t>(part.Offset) + part.Length - 1;
    }
    ImportStartTime = ImportClockNow();
    // From here the file stays open; whatever can raise has to come before, while the guard still
    // closes it.
    guard.Release();
    gImportOpen = true;
}

void ImportProgress(int16_t id) {
    const double now = ImportClockNow();
    // Between two half-second marks nothing is checked, the end of the file included, so this call
    // does not replace RequireBytesLeft.
    if (now - ImportStartTime < 0.5) return;
    const int64_t last = FileLoc(kImportFileNumber);
    const int64_t lof = FileLOF(kImportFileNumber);
    if (last > lof) RaiseError(ErrImportPastEnd, "read past the end of the import file");
    if (id != 0) {
        // The share is of the whole file even when one part is read: byte 1500 of 6000 shows 25%.
        const int64_t percent = lof > 0 ? last * 100 / lof : 0;
        const std::string text = LangText(id) + std::to_string(percent) + "%";
        if (ImportProgressShow) ImportProgressShow(text);
        else DefaultProgressShow(text);
    }
    // Read afresh, so that time spent on the display does not count towards the next half second.
    ImportStartTime = ImportClockNow();
}

void ImportFileClose() {
    // Cleared before the close, so that the part limit ends even if closing raises an error.
    gImportOpen = false;
    if (FileNumberOpen(kImportFileNumber)) FileClose(kImportFileNumber);
}

} // namespace tme
