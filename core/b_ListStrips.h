#pragma once
// The colour swatch strips beside lists: strip 0 beside the available-colours
// panel's list, 1..9 beside the lists of the palette dialogs. A dialog
// registers its strip while it is open; the main timer draws the strips.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QListWidget;

namespace tme {

class PictureBox;

// The top rows of the strips; -1 makes the main timer draw the strip again
// in full.
inline std::array<int32_t, 10> StripTop{};

// A dialog registers its strip n while it is open (an empty kind function
// unregisters it).
struct ListStripOwner {
    QListWidget* List = nullptr;
    PictureBox* Picture = nullptr;
    std::function<uint8_t(int row)> Kind;
    std::function<int16_t(int row)> Mark;
};
void ListStripRegister(int n, const ListStripOwner& owner);
// The owner registered for strip n (1..9).
const ListStripOwner& ListStripOwnerOf(int n);
// Row kinds or marks read from a list's companion array (0 past its end);
// the array must outlive the registration.
std::function<uint8_t(int row)> StripKindsOf(const std::vector<uint8_t>& kinds);
std::function<int16_t(int row)> StripMarksOf(const std::vector<int16_t>& marks);

} // namespace tme
