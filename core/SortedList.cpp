/*
 * Keeps a vector of texts in order by inserting each one at the place a binary search gives, and
 * finds texts with a matching search. Both searches go through CompareNoCase, which folds bytes
 * with Lower just as TextLowerNoCase does. Changing Lower changes the order, so lists already
 * filled would no longer match their searches.
 */
#include "core/SortedList.h"

#include <algorithm>

namespace tme {

namespace {
// Lower case of a Windows-1252 byte (ASCII, the accented letters, and the
// three letters of the 0x80 block that have a lower-case pair).
unsigned char Lower(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    // 0xD7 is the multiplication sign and has no lower case; the range ends at 0xDE because 0xDF
    // is already lower case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 16);
    if (c == 0x9F) return 0xFF;
    return c;
}
} // namespace

int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        const unsigned char x = Lower(static_cast<unsigned char>(a[i]));
        const unsigned char y = Lower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string TextLowerNoCase(const std::string& text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
    return out;
}

void SortedList::AddItem(const std::string& text, int32_t itemData) {
    auto it = std::upper_bound(items_.begin(), items_.end(), text,
                               [](const std::string& t, const Item& i) { return CompareNoCase(t, i.text) < 0; });
    // Taken before the insert, which makes the iterator invalid. Adding "b" to "a", "B", "c" gives
    // index 2.
    newIndex_ = static_cast<int32_t>(it - items_.begin());
    items_.insert(it, Item{text, itemData});
}

int32_t SortedList::Find(const std::string& text) const {
    auto it = std::lower_bound(items_.begin(), items_.end(), text,
                               [](const Item& i, const std::string& t) { return CompareNoCase(i.text, t) < 0; });
    if (it == items_.end() || CompareNoCase(it->text, text) != 0) return -1;
    return static_cast<int32_t>(it - items_.begin());
}

} // namespace tme
