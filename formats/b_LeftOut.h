#pragma once
// What a file of another program cannot hold of the live pattern, told in
// the parts of one list ("the title, 2 blended colours (only the first
// thread)"). Each writer names the parts its format has no room for and
// joins them into its message after a successful write.
#include <cstdint>
#include <string>
#include <vector>

namespace tme {

// The information texts a format keeps (the others are named when set).
enum : uint32_t {
    kLeftOutHoldsTitle = 1,
    kLeftOutHoldsNotes = 2,
};

// The parts for the set information texts the format does not keep: "the
// title", "the author" ... "the notes", in that order.
std::vector<std::string> LeftOutInformation(uint32_t held);

// Pens 1..PenCount with a second thread (a blend).
int32_t LeftOutBlendedPens();
// Pens 1..PenCount whose first thread is a bead.
int32_t LeftOutBeadPens();
// Thread pens 1..PenCount whose first thread is not of the maker code.
int32_t LeftOutPensNotOf(const std::string& makerCode);
// Back stitches drawn as curves (written straight by formats without them).
int32_t LeftOutCurvedBackStitches();

// The parts joined into one list.
std::string LeftOutJoin(const std::vector<std::string>& parts);

} // namespace tme
