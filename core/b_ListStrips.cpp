#include "core/b_ListStrips.h"

#include <cstddef>

namespace tme {

namespace {

std::array<ListStripOwner, 10>& StripOwners() {
    static std::array<ListStripOwner, 10> owners;
    return owners;
}

} // namespace

void ListStripRegister(int n, const ListStripOwner& owner) {
    if (n < 1 || n > 9) return;
    StripOwners()[static_cast<size_t>(n)] = owner;
    StripTop[static_cast<size_t>(n)] = owner.List ? -1 : 0;
}

const ListStripOwner& ListStripOwnerOf(int n) { return StripOwners()[static_cast<size_t>(n)]; }

std::function<uint8_t(int row)> StripKindsOf(const std::vector<uint8_t>& kinds) {
    const std::vector<uint8_t>* v = &kinds;
    return [v](int row) { return row >= 0 && static_cast<size_t>(row) < v->size() ? (*v)[static_cast<size_t>(row)] : uint8_t{0}; };
}

std::function<int16_t(int row)> StripMarksOf(const std::vector<int16_t>& marks) {
    const std::vector<int16_t>* v = &marks;
    return [v](int row) { return row >= 0 && static_cast<size_t>(row) < v->size() ? (*v)[static_cast<size_t>(row)] : int16_t{0}; };
}

} // namespace tme
