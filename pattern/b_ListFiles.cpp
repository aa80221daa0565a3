/*
 * Reads a binary colour list into a ListFile, sorts its entries by number and offers two helpers
 * for file names. ListFileRead loads the whole file and walks it once with a ByteReader, whose
 * reads fail instead of running past the end, so the fields must be read in exactly the order they
 * are stored. The caller receives a complete list or just an error status, except that a
 * title-only call fills in the title alone.
 */
#include "pattern/b_ListFiles.h"

#include <algorithm>
#include <cstring>

#include <QDir>

#include "core/SortedList.h"
#include "core/b_PaletteKeys.h"
#include "core/c_Paths.h"
#include "platform/Ansi.h"
#include "platform/Color.h"
#include "platform/SafeFile.h"

namespace tme {

namespace {

// Lists are small: a file beyond this size is not a list.
constexpr int64_t kListFileMax = 16 * 1024 * 1024;

// Cursor over a byte string that it only refers to, so the string must outlive it. pos_ never
// passes the size, which keeps the unsigned subtractions in the length tests from wrapping. A
// failed Text8, Text16 or Packed may already have consumed its length or tag, so reading should
// stop at the first false.
class ByteReader {
public:
    explicit ByteReader(const std::string& b) : b_(b) {}
    bool Skip(size_t n) {
        if (b_.size() - pos_ < n) return false;
        pos_ += n;
        return true;
    }
    bool Byte(uint8_t& v) {
        if (pos_ >= b_.size()) return false;
        v = static_cast<uint8_t>(b_[pos_++]);
        return true;
    }
    bool I16(int16_t& v) {
        if (b_.size() - pos_ < 2) return false;
        // Low byte first: 34 12 (hex) gives 4660 and FF FF gives -1. The casts to uint8_t stop a
        // byte of 80 hex or more from being sign-extended into the other half.
        v = static_cast<int16_t>(static_cast<uint8_t>(b_[pos_]) | (static_cast<uint8_t>(b_[pos_ + 1]) << 8));
        pos_ += 2;
        return true;
    }
    bool I32(int32_t& v) {
        if (b_.size() - pos_ < 4) return false;
        uint32_t u = 0;
        for (int k = 3; k >= 0; --k) u = (u << 8) | static_cast<uint8_t>(b_[pos_ + static_cast<size_t>(k)]);
        v = static_cast<int32_t>(u);
        pos_ += 4;
        return true;
    }
    bool Text(size_t n, std::string& s) {
        if (b_.size() - pos_ < n) return false;
        s = b_.substr(pos_, n);
        pos_ += n;
        return true;
    }
    bool Text8(std::string& s) {
        uint8_t n = 0;
        return Byte(n) && Text(n, s);
    }
    bool Text16(std::string& s) {
        int16_t n = 0;
        // A negative length is refused before the cast, which would turn it into a huge size.
        return I16(n) && n >= 0 && Text(static_cast<size_t>(n), s);
    }
    bool Packed(std::string& s) {
        uint8_t tag = 0;
        if (!Byte(tag)) return false;
        // The top two bits choose the form: an 8, 16 or 32-bit number, returned as decimal text,
        // or a string whose length is the low six bits. The bytes 00 7B (hex) give "123"; a tag of
        // C3 is followed by three characters. In the number forms the low six bits are ignored.
        switch (tag & 0xC0) {
        case 0x00: {
            uint8_t v = 0;
            if (!Byte(v)) return false;
            s = std::to_string(v);
            return true;
        }
        case 0x40: {
            int16_t v = 0;
            if (!I16(v)) return false;
            s = std::to_string(v);
            return true;
        }
        case 0x80: {
            int32_t v = 0;
            if (!I32(v)) return false;
            s = std::to_string(v);
            return true;
        }
        default: return Text(tag & 0x3F, s);
        }
    }
    size_t Pos() const { return pos_; }
    size_t Left() const { return b_.size() - pos_; }

private:
    const std::string& b_;
    size_t pos_ = 0;
};

} // namespace

ListFileStatus ListFileRead(const std::string& path, ListFile& out, bool titleOnly) {
    // Emptied first, so a failed read leaves no data from an earlier list.
    out = ListFile{};
    QFile f(AnsiToQString(path));
    if (!f.exists()) return ListFileStatus::Missing;
    if (f.size() > kListFileMax || !f.open(QIODevice::ReadOnly)) return ListFileStatus::Damaged;
    const QByteArray raw = f.readAll();
    const std::string bytes(raw.constData(), static_cast<size_t>(raw.size()));
    ByteReader r(bytes);
    ListFile list;
    std::string skip;
    if (!r.Skip(3) || !r.Text8(list.Title)) return ListFileStatus::Damaged;
    // Ok here vouches for the title only; nothing after it has been checked.
    if (titleOnly) {
        out.Title = list.Title;
        return ListFileStatus::Ok;
    }
    int16_t count = 0;
    if (!r.Text16(list.Url) || !r.Text16(skip) || !r.I16(count) || count < 0) return ListFileStatus::Damaged;
    // Each entry takes at least 2 + 1 + 4 bytes.
    if (static_cast<size_t>(count) * 7 > r.Left()) return ListFileStatus::Damaged;
    // The size test above caps this reservation by the bytes really present, so a false count
    // cannot ask for more.
    list.Entries.reserve(static_cast<size_t>(count));
    for (int16_t i = 0; i < count; ++i) {
        ListFileEntry e;
        if (!r.Packed(e.Number) || !r.Text8(e.Name)) return ListFileStatus::Damaged;
        // Taken before the colour is read, so it is the file offset of its four bytes. With title
        // "Ab", two empty texts and a first entry of a one-byte number and empty name, it is 15.
        e.ColourPos = static_cast<int64_t>(r.Pos());
        if (!r.I32(e.Colour)) return ListFileStatus::Damaged;
        list.Entries.push_back(std::move(e));
    }
    // The trailer is optional: a list that ends after its entries is still Ok, and a single
    // left-over byte is ignored.
    if (r.Left() >= 2) {
        uint8_t first = 0;
        r.Byte(first);
        r.Byte(list.SwatchByte);
        list.HasTrailer = true;
        list.ListKind = list.SwatchByte;
        // The list kind's high byte and the bits, when the file holds them.
        uint8_t high = 0;
        // The swatch byte is the low half: 2 followed by a high byte of 1 gives 258. Without the
        // high byte the kind stays 2.
        if (r.Byte(high)) list.ListKind = static_cast<int16_t>(list.SwatchByte | (high << 8));
        int16_t bits = 1;
        list.Bits = r.I16(bits) ? bits : int16_t(1);
    }
    out = std::move(list);
    return ListFileStatus::Ok;
}

// Returns positions into entries and leaves the entries unmoved. Keys are built once per entry
// instead of in every comparison, and the stable sort keeps entries with equal keys in file order.
std::vector<size_t> ListNumberOrder(const std::vector<ListFileEntry>& entries) {
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const ListFileEntry& e : entries) keys.push_back(PalOrderNaturalKey(e.Number));
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return CompareNoCase(keys[a], keys[b]) < 0; });
    return order;
}

// Cuts at the last dot: "a.b.txt" gives "a.b", and a name without a dot comes back whole. Expects
// a bare name, since a dot in a folder part would count as well.
std::string FileStem(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

std::vector<std::string> FolderFilesWithExtension(const std::string& folder, const std::string& extension) {
    std::vector<std::string> out;
    // Qt takes an empty path as the current directory, whose files would otherwise be listed.
    if (folder.empty()) return out;
    const QDir dir(AnsiToQString(folder));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& n : names) {
        // A plain comparison of the name's end, so the extension should include its dot: "txt"
        // would also match "notxt". The names returned carry no folder.
        if (!n.endsWith(AnsiToQString(extension), Qt::CaseInsensitive)) continue;
        out.push_back(QStringToAnsi(n));
    }
    return out;
}

} // namespace tme
