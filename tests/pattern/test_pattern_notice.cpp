// The pattern object's notices: listeners by name, heard in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pattern/b_PatternNotice.h"
#include "pattern/c_Object.h"

using namespace tme;

TEST(PatternNotice, ListenersHearInOrderAndByName) {
    std::vector<std::string> heard;
    auto hear = [&heard](const std::string& who) {
        return [&heard, who](c_Object&, const PatternNotice& n) {
            heard.push_back(who + " " + std::to_string(n.What) + " " + std::to_string(n.Value));
        };
    };
    c_Object o;
    PatternListen("test a", hear("a"));
    PatternListen("test b", hear("b"));
    PatternListen("test a", hear("a2"));   // takes the place of the first, keeps its turn
    heard.clear();
    PatternTell(o, kChangedMarker, 3);
    PatternListen("test a", nullptr);
    PatternTell(o, kChangedMarker, 4);
    PatternListen("test b", nullptr);
    PatternTell(o, kChangedMarker, 5);
    // The view's listener of the wiring hears too; only ours are looked at.
    std::vector<std::string> ours;
    for (const std::string& s : heard)
        if (s[0] == 'a' || s[0] == 'b') ours.push_back(s);
    EXPECT_EQ(ours, (std::vector<std::string>{"a2 256 3", "b 256 3", "b 256 4"}));
}
