// The courtesy jump of the PCQuilter and HQ Pro-Stitcher files for designs
// whose first point lies on one edge of their bounding box: on its left edge
// (no offset across, one upward) or on its lowest line (an offset across,
// none upward). The lines are read by the files' own description: inches,
// y upward, three decimals; the design measured from the box's lower-left
// corner (y grows downward in the run, 2540 run units an inch).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "pattern/b_PatternDefinition.h"
#include "quilting/b_Quilting.h"

using namespace tme;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        const size_t at = text.find("\r\n", from);
        EXPECT_NE(at, std::string::npos) << "a line without CR LF";
        if (at == std::string::npos) break;
        lines.push_back(text.substr(from, at - from));
        from = at + 2;
    }
    return lines;
}

// The numbers of a line written with three decimals, "-" only before a
// value that is not zero.
std::vector<double> Numbers(const std::string& line) {
    std::vector<double> v;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        const size_t dot = word.find('.');
        EXPECT_TRUE(dot != std::string::npos && word.size() - dot - 1 == 3) << "not three decimals: " << line;
        EXPECT_NE(word.rfind("-0.000", 0), 0u) << "a negative zero: " << line;
        v.push_back(std::stod(word));
    }
    return v;
}

struct Pt {
    int32_t x, y;  // run units, y downward
};

void Design(const std::vector<Pt>& pts) {
    PatternReset(false);
    EmbRuns.assign(1, PathPoint{});
    for (const Pt& p : pts) EmbRuns.push_back(PathPoint{p.x, p.y, 0});
    EmbRunCount = static_cast<int32_t>(pts.size());
    QltHeaderText.clear();
}

struct Case {
    const char* what;
    std::vector<Pt> pts;
    double jumpX, jumpY;  // the corner as seen from the first point, inches
};

// Left edge: the first point is the leftmost, 1 inch above the lowest.
// Lowest line: the first point is the lowest, 1.5 inches right of the left
// edge. Both: the first point is the corner, and there is no jump.
const Case kCases[] = {
    {"on the left edge", {{0, 2540}, {5080, -2540}, {2540, 5080}, {7620, 0}}, 0.0, -1.0},
    {"on the lowest line", {{3810, 5080}, {0, 2540}, {6350, -1270}, {8890, 5080}}, -1.5, 0.0},
    {"at the corner", {{0, 5080}, {2540, 0}, {5080, 2540}}, 0.0, 0.0},
};

TEST(QuiltOrigins, PCQuilterJumpsFromTheCornerUnlessTheFirstPointIsIt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Design(c.pts);
        const std::vector<std::string> lines = Lines(QltTextPCQuilter(true));
        ASSERT_GE(lines.size(), 3u);
        ASSERT_EQ(lines[2], "RR ?");
        size_t k = 3;
        const bool jump = c.jumpX != 0.0 || c.jumpY != 0.0;
        if (jump) {
            ASSERT_GE(lines.size(), 5u);
            const std::vector<double> j = Numbers(lines[3]);
            ASSERT_EQ(j.size(), 2u);
            EXPECT_DOUBLE_EQ(j[0], c.jumpX);
            EXPECT_DOUBLE_EQ(j[1], c.jumpY);
            EXPECT_EQ(lines[4], "jump position");
            k = 5;
        }
        ASSERT_EQ(lines.size(), k + c.pts.size());
        // The points relative to the first one, y upward.
        for (size_t i = 0; i < c.pts.size(); ++i) {
            const std::vector<double> p = Numbers(lines[k + i]);
            ASSERT_EQ(p.size(), 2u);
            EXPECT_NEAR(p[0], (c.pts[i].x - c.pts[0].x) / 2540.0, 0.0005) << i;
            EXPECT_NEAR(p[1], (c.pts[0].y - c.pts[i].y) / 2540.0, 0.0005) << i;
        }
    }
}

TEST(QuiltOrigins, HqfSegmentsAreMeasuredFromTheCorner) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Design(c.pts);
        int32_t minX = c.pts[0].x, maxY = c.pts[0].y;
        for (const Pt& p : c.pts) {
            minX = std::min(minX, p.x);
            maxY = std::max(maxY, p.y);
        }
        const std::vector<std::string> lines = Lines(QltTextHqf(true));
        ASSERT_EQ(lines.size(), c.pts.size() - 1);
        for (size_t i = 1; i < c.pts.size(); ++i) {
            const std::vector<double> s = Numbers(lines[i - 1]);
            ASSERT_EQ(s.size(), 4u);
            EXPECT_NEAR(s[0], (c.pts[i - 1].x - minX) / 2540.0, 0.0005) << i;
            EXPECT_NEAR(s[1], (maxY - c.pts[i - 1].y) / 2540.0, 0.0005) << i;
            EXPECT_NEAR(s[2], (c.pts[i].x - minX) / 2540.0, 0.0005) << i;
            EXPECT_NEAR(s[3], (maxY - c.pts[i].y) / 2540.0, 0.0005) << i;
        }
        // The first segment starts at the jump the PCQuilter file makes.
        const std::vector<double> first = Numbers(lines[0]);
        EXPECT_DOUBLE_EQ(-first[0], c.jumpX == 0.0 ? 0.0 : c.jumpX);
        EXPECT_DOUBLE_EQ(-first[1], c.jumpY == 0.0 ? 0.0 : c.jumpY);
    }
}

} // namespace
