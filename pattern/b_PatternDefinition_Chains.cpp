// Line chains: the stretches over which kind-1 rectangles of the line list
// meet a rectangle from the left or from above, collected into RunList.
#include "core/b_Text.h"
#include "pattern/b_PatternDefinition.h"
#include "platform/Numeric.h"

namespace tme {

namespace {

void CheckStart(int32_t start, const std::vector<BSRecord>& records, int32_t count) {
    if (count < 0 || (count > 0 && static_cast<size_t>(count) >= records.size()))
        RaiseError(ErrSubscript, "record count beyond the array");
    if (start < 1 || start > count) RaiseError(ErrSubscript, "start item outside 1..count");
}

// One collection along an axis. For the x-collection "a" is y (the runs) and
// "b" is x (the approach from the left); for the y-collection the other way.
// s1, s2: the start item's span on the run axis; t1, t2 its span on the
// approach axis; the same letters with r for the other item.
void Collect(int32_t start, const std::vector<BSRecord>& records, int32_t count, bool runsAlongY) {
    RunList.assign(1, RunRecord{});
    CheckStart(start, records, count);
    const BSRecord& s = records[static_cast<size_t>(start)];
    const int16_t s1 = runsAlongY ? s.Y1 : s.X1, s2 = runsAlongY ? s.Y2 : s.X2;
    const int16_t t1 = runsAlongY ? s.X1 : s.Y1, t2 = runsAlongY ? s.X2 : s.Y2;
    if (t1 == 2) {
        RunList.push_back({s1, s2});
        return;
    }
    for (int32_t i = 1; i <= count; ++i) {
        if (i == start) continue;
        const BSRecord& r = records[static_cast<size_t>(i)];
        if (r.Style != 1) continue;
        const int16_t r1 = runsAlongY ? r.Y1 : r.X1, r2 = runsAlongY ? r.Y2 : r.X2;
        const int16_t rt2 = runsAlongY ? r.X2 : r.Y2;
        const int16_t edge = CheckedAdd<int16_t>(rt2, 2);
        const bool meets = Between(s2, r1, r2) || Between(s1, r1, r2) || Between(r2, s1, s2) || Between(r1, s1, s2);
        if (!meets || !Between(edge, t1, t2)) continue;
        if (r1 <= s1 && r2 >= s2) {
            // It covers the whole span: one run, and the search ends.
            RunList.assign(1, RunRecord{});
            RunList.push_back({s1, s2});
            return;
        }
        if (r1 <= s1)
            RunList.push_back({s1, r2});
        else if (r2 >= s2)
            RunList.push_back({r1, s2});
        else
            RunList.push_back({r1, r2});
    }
    if (RunList.size() > 2) RunsMerge();
}

} // namespace

void LineChainCollectX(int32_t start, const std::vector<BSRecord>& records, int32_t count) {
    Collect(start, records, count, true);
}

void LineChainCollectY(int32_t start, const std::vector<BSRecord>& records, int32_t count) {
    Collect(start, records, count, false);
}

void RunsMerge() {
    if (RunList.empty()) RunList.assign(1, RunRecord{});
    const size_t n = RunList.size() - 1;
    for (size_t j = 1; j <= n; ++j) {
        for (size_t k = 1; k <= n; ++k) {
            if (k == j) continue;
            const int16_t kEndNext = CheckedAdd<int16_t>(RunList[k].End, 2);
            if (RunList[j].Start > 0 && RunList[k].Start > 0 && RunList[j].Start == kEndNext) {
                RunList[j].Start = RunList[k].Start;
                RunList[k].Start = 0;
            }
        }
    }
}

} // namespace tme
