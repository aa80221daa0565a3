#pragma once
// A list that keeps its texts in ascending order, compared without regard to
// case, each with an optional 32-bit item data: the sorted list boxes the
// program uses as general sorters. CompareNoCase is the one comparison that
// both the sort and the searches of sorted lists use.
#include <cstdint>
#include <string>
#include <vector>

namespace tme {

// Compares two Windows-1252 texts without regard to case (<0, 0, >0).
int CompareNoCase(const std::string& a, const std::string& b);
// The text in the lower case CompareNoCase compares by: two texts compare
// as CompareNoCase compares them when their lower forms are compared byte
// by byte (as unsigned bytes, the shorter first on a common start).
std::string TextLowerNoCase(const std::string& text);

class SortedList {
public:
    void Clear() { items_.clear(); newIndex_ = -1; }
    // Inserts after any equal texts, so equal texts keep their adding order.
    void AddItem(const std::string& text, int32_t itemData = 0);
    int32_t ListCount() const { return static_cast<int32_t>(items_.size()); }
    const std::string& List(int32_t index) const { return items_.at(static_cast<size_t>(index)).text; }
    int32_t ItemData(int32_t index) const { return items_.at(static_cast<size_t>(index)).data; }
    void SetItemData(int32_t index, int32_t data) { items_.at(static_cast<size_t>(index)).data = data; }
    int32_t NewIndex() const { return newIndex_; }
    void RemoveItem(int32_t index) { items_.erase(items_.begin() + index); }
    // Position of the first text equal (without regard to case) to text, or -1.
    int32_t Find(const std::string& text) const;

private:
    struct Item {
        std::string text;
        int32_t data;
    };
    std::vector<Item> items_;
    int32_t newIndex_ = -1;
};

} // namespace tme
