// The listeners of the pattern objects' notices.
#include "pattern/b_PatternNotice.h"

#include <utility>
#include <vector>

namespace tme {

namespace {

std::vector<std::pair<std::string, PatternListener>>& Listeners() {
    static std::vector<std::pair<std::string, PatternListener>> listeners;
    return listeners;
}

} // namespace

void PatternListen(const std::string& name, PatternListener listener) {
    auto& all = Listeners();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it->first != name) continue;
        if (listener)
            it->second = std::move(listener);
        else
            all.erase(it);
        return;
    }
    if (listener) all.emplace_back(name, std::move(listener));
}

void PatternTell(c_Object& object, const PatternNotice& notice) {
    const auto& all = Listeners();
    for (size_t i = 0; i < all.size(); ++i) all[i].second(object, notice);
}

} // namespace tme
