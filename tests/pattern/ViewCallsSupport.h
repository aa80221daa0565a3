#pragma once
// The view's own calls seen from the pattern-object tests, through the layer
// trace of the view drawing.
#include <cstdint>
#include <string>
#include <vector>

#include "render/b_ViewContext.h"

namespace tmtest {

// The view's own calls as the layer trace reports them ("Redraw",
// "DrawObject 3", "ObjectDisplay -1" ...), recorded while it lives. An object
// without a view draws nothing, but each call still shows here.
class ViewCalls {
public:
    ViewCalls() {
        tme::ViewLayerTrace = [this](const char* layer) { all.emplace_back(layer); };
    }
    ~ViewCalls() { tme::ViewLayerTrace = nullptr; }
    ViewCalls(const ViewCalls&) = delete;
    ViewCalls& operator=(const ViewCalls&) = delete;

    // The values of each call of name, as written after it ("" for none).
    std::vector<std::string> Of(const std::string& name) const {
        std::vector<std::string> out;
        for (const std::string& s : all) {
            if (s == name) out.emplace_back();
            else if (s.rfind(name + " ", 0) == 0) out.push_back(s.substr(name.size() + 1));
        }
        return out;
    }
    int Count(const std::string& name) const { return static_cast<int>(Of(name).size()); }
    // The first value of each call as a number (a slot, a mode).
    std::vector<int16_t> Slots(const std::string& name) const {
        std::vector<int16_t> out;
        for (const std::string& v : Of(name)) out.push_back(static_cast<int16_t>(std::stoi(v)));
        return out;
    }
    // The calls among names, in order, each written as name and values.
    std::vector<std::string> Among(const std::vector<std::string>& names) const {
        std::vector<std::string> out;
        for (const std::string& s : all)
            for (const std::string& n : names)
                if (s == n || s.rfind(n + " ", 0) == 0) {
                    out.push_back(s);
                    break;
                }
        return out;
    }
    std::vector<std::string> all;
};

} // namespace tmtest
