#pragma once
// What the colour panels use of the thread stock: one record per thread the
// user owns, looked up by maker code and number. The stock store itself (its
// file, load and save) belongs to the palette dialogs' module, which fills
// StockSeam in when it is there. Until then the panels show no stock marks
// and the stock commands tell the user that the stock is not there yet.
#include <cstdint>
#include <functional>
#include <string>

namespace tme {

// One thread of the stock, as the panels fill it for the selected floss.
struct StockRecord {
    uint8_t Kind = 0;          // 1 bead, 2 fabric, 0 and 3..5 thread
    int16_t ListValue = 1;     // the second value of the maker's palette list
    std::string Brand;         // maker code
    std::string Number;
    std::string Name;
    int32_t Colour = -1;       // -1 no colour
    uint8_t State = 6;         // the "I have" choice; 6 for a thread added from the panel
    float Quantity = 0.0f;
    uint8_t Unit = 0;
    std::string Remark;
};

struct StockSeamLinks {
    // The index (from 1) of the stock entry of brand and number, 0 none; loads
    // the stock first when it is not loaded.
    std::function<int16_t(const std::string& brand, const std::string& number)> Find;
    // Appends the record / removes the entry of its brand and number (memory
    // only) and writes the stock file.
    std::function<void(const StockRecord& record)> AppendAndSave;
    std::function<void(const StockRecord& record)> DeleteAndSave;
    // Entry i (1..count) of the loaded stock.
    std::function<StockRecord(int16_t index)> Entry;
    // Loads the stock when it is not loaded and gives its number of entries.
    std::function<int16_t()> LoadedCount;
};
inline StockSeamLinks StockSeam;

} // namespace tme
