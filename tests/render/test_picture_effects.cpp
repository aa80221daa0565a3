// Picture effects checked on small pictures against an independent
// calculator (tests/tools/picture_effects_check.py) and against the values
// their rules give by hand.
#include <gtest/gtest.h>

#include <QFile>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "TestSupport.h"
#include "core/b_ProgramState.h"
#include "core/b_Skins.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_BitmapColors.h"
#include "render/b_Bitmaps.h"
#include "render/b_PictureEffects.h"
#include "render/b_WorkPictures.h"

using namespace tme;

namespace {

// A picture of pixel values (red in bits 16-23), row by row from the top.
struct Pix {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }   // zero-based
    bool operator==(const Pix& o) const { return w == o.w && h == o.h && px == o.px; }
};

std::ostream& operator<<(std::ostream& os, const Pix& p) {
    os << p.w << "x" << p.h << ":";
    for (size_t i = 0; i < p.px.size() && i < 64; ++i) os << ' ' << std::hex << p.px[i] << std::dec;
    return os;
}

void Load(DrawSurface& s, const Pix& p) {
    s.SetPixelSize(p.w, p.h);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) s.ImageRef().setPixel(x, y, 0xFF000000u | p.at(x, y));
    s.PictureFromImage();
}

Pix Read(const DrawSurface& s) {
    Pix p;
    p.w = s.PixelWidth();
    p.h = s.PixelHeight();
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) p.px.push_back(s.Image().pixel(x, y) & 0xFFFFFFu);
    return p;
}

Pix Random(int w, int h, uint32_t seed) {
    std::mt19937 rng(seed);
    Pix p{w, h, {}};
    for (int i = 0; i < w * h; ++i) p.px.push_back(rng() & 0xFFFFFFu);
    return p;
}

std::vector<std::string> Args(const Pix& p) {
    std::vector<std::string> a{"--", std::to_string(p.w), std::to_string(p.h)};
    char buf[16];
    for (uint32_t v : p.px) {
        std::snprintf(buf, sizeof buf, "%06X", v);
        a.emplace_back(buf);
    }
    return a;
}

// Every picture the calculator prints for the command, its parameters and
// pictures.
std::vector<Pix> ExpectedAll(const std::string& cmd, std::vector<std::string> params, const std::vector<Pix>& pics) {
    std::vector<std::string> args{cmd};
    args.insert(args.end(), params.begin(), params.end());
    for (const Pix& p : pics) {
        auto a = Args(p);
        args.insert(args.end(), a.begin(), a.end());
    }
    std::string out;
    EXPECT_TRUE(tmtest::RunPython("picture_effects_check.py", args, &out)) << out;
    std::vector<Pix> all;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream is(line);
        Pix r;
        if (!(is >> r.w >> r.h)) continue;
        std::string v;
        while (is >> v) r.px.push_back(static_cast<uint32_t>(std::stoul(v, nullptr, 16)));
        all.push_back(std::move(r));
    }
    return all;
}

Pix Expected(const std::string& cmd, std::vector<std::string> params, const std::vector<Pix>& pics) {
    auto all = ExpectedAll(cmd, std::move(params), pics);
    return all.empty() ? Pix{} : all.front();
}

// A mask of the size, black (selected) where the predicate holds.
template <typename F>
Pix MaskOf(int w, int h, F&& black) {
    Pix m{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.px.push_back(black(x, y) ? 0u : 0xFFFFFFu);
    return m;
}

std::string Hex(float v) {
    std::ostringstream os;
    os.precision(9);
    os << v;
    return os.str();
}

} // namespace

// ---------------------------------------------------------------------------
// Rotation, tint ramps and shape cuts

TEST(PictureRotation, QuarterTurnsMoveCornersAndFourGiveTheFirstPictureBack) {
    rtest::Tpp15 tpp;
    const Pix p{3, 2, {0x000001, 0x000002, 0x000003, 0x000004, 0x000005, 0x000006}};
    DrawSurface box;
    Load(box, p);
    PictureRotate90(box, true);
    Pix r = Read(box);
    ASSERT_EQ(r.w, 2);
    ASSERT_EQ(r.h, 3);
    EXPECT_EQ(r.at(0, 0), 0x000004u);   // the old bottom-left
    EXPECT_EQ(r.at(1, 0), 0x000001u);   // the old top-left
    EXPECT_EQ(r, Expected("rotate90", {"1"}, {p}));
    EXPECT_EQ(box.Picture().size(), QSize(3, 3)) << "the picture is kept before the cut";
    for (int k = 0; k < 3; ++k) PictureRotate90(box, true);
    EXPECT_EQ(Read(box), p);

    Load(box, p);
    PictureRotate90(box, false);
    r = Read(box);
    EXPECT_EQ(r.at(0, 0), 0x000003u);   // the old top-right
    EXPECT_EQ(r, Expected("rotate90", {"0"}, {p}));

    // Tall pictures and squares, both ways.
    for (const Pix& q : {Random(2, 5, 1), Random(4, 4, 2)})
        for (bool cw : {true, false}) {
            Load(box, q);
            PictureRotate90(box, cw);
            EXPECT_EQ(Read(box), Expected("rotate90", {cw ? "1" : "0"}, {q})) << q.w << " " << cw;
        }
}

TEST(PictureRotation, AnyAngleMatchesTheCalculatorAndHalvesRoundToEven) {
    rtest::Tpp15 tpp;
    DrawSurface box;
    // Angle 0 samples old column round(x + 0.5): columns 1, 2 show old
    // column 2, and an odd last column (row) falls outside (background).
    const Pix p{3, 2, {0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666}};
    Load(box, p);
    PictureRotatePixels(box, 0.0f, 0xFF00FF);
    EXPECT_EQ(Read(box), (Pix{3, 2, {0x555555, 0x555555, 0xFF00FF, 0x555555, 0x555555, 0xFF00FF}}));
    Load(box, Pix{2, 1, {0x111111, 0x222222}});
    PictureRotatePixels(box, 0.0f, 0xFF00FF);
    EXPECT_EQ(Read(box), (Pix{2, 1, {0xFF00FF, 0xFF00FF}}));

    for (float angle : {30.0f, -30.0f, 45.0f, -12.5f, 90.0f, 7.0f}) {
        const Pix q = Random(7, 5, static_cast<uint32_t>(angle * 10 + 100));
        Load(box, q);
        PictureRotatePixels(box, angle, 0xFF00FF);
        EXPECT_EQ(Read(box), Expected("rotate", {Hex(angle), "FF00FF"}, {q})) << angle;
    }
    // A bounding box beyond the pixel arrays is refused before it is made.
    Load(box, Random(2, 2, 3));
    EXPECT_EQ(tmtest::ErrorOf([&] { PictureRotatePixels(box, std::nanf(""), 0); }), ErrOverflow);
    EXPECT_EQ(box.PixelWidth(), 2);
}

TEST(PictureTintRamps, EveryModeMatchesTheCalculator) {
    DrawSurface box;
    // White and mid grey in mode 1; L = 5 in mode 6 (2.5 rounds to 2).
    Load(box, Pix{2, 1, {0xFFFFFF, 0x808080}});
    PictureTintRamp(box, 1);
    EXPECT_EQ(Read(box), (Pix{2, 1, {0xFFFFFF, 0xFF4040}}));
    Load(box, Pix{1, 1, {0x050505}});
    PictureTintRamp(box, 6);
    EXPECT_EQ(Read(box), (Pix{1, 1, {0x050202}}));

    const Pix q = Random(6, 4, 7);
    for (int mode = 0; mode <= 7; ++mode) {
        Load(box, q);
        PictureTintRamp(box, static_cast<int16_t>(mode));
        EXPECT_EQ(Read(box), Expected("tintramp", {std::to_string(mode)}, {q})) << mode;
    }
}

TEST(PictureShapeCuts, TheOutsideTurnsWhiteAndTheInsideKeepsItsColours) {
    DrawSurface box;
    const uint32_t c = 0x336699;
    Load(box, Pix{5, 5, std::vector<uint32_t>(25, c)});
    PictureShapeCut(box, 4);
    const Pix r = Read(box);
    // The diamond through (2,0), (0,2), (2,4), (4,2) keeps its colour.
    for (auto [x, y] : {std::pair{2, 0}, {0, 2}, {2, 2}, {1, 2}, {2, 3}})
        EXPECT_EQ(r.at(x, y), c) << x << "," << y;
    for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {0, 4}, {4, 4}}) EXPECT_EQ(r.at(x, y), 0xFFFFFFu) << x << "," << y;
    EXPECT_EQ(box.Picture().pixel(2, 2) & 0xFFFFFF, c);

    for (int16_t kind : {int16_t(1), int16_t(2), int16_t(3)}) {
        Load(box, Pix{20, 10, std::vector<uint32_t>(200, c)});
        PictureShapeCut(box, kind);
        const Pix e = Read(box);
        EXPECT_EQ(e.at(10, 5), c) << kind;
        EXPECT_EQ(e.at(0, 0), 0xFFFFFFu) << kind;
        EXPECT_EQ(e.at(19, 9), 0xFFFFFFu) << kind;
    }
    // The rectangle with round ends keeps its straight middle edges.
    Load(box, Pix{20, 10, std::vector<uint32_t>(200, c)});
    PictureShapeCut(box, 3);
    EXPECT_EQ(Read(box).at(10, 0), c);
    EXPECT_EQ(Read(box).at(1, 1), 0xFFFFFFu);
    for (int16_t kind : {int16_t(0), int16_t(5)}) {
        Load(box, Pix{4, 3, std::vector<uint32_t>(12, c)});
        PictureShapeCut(box, kind);
        EXPECT_EQ(Read(box), (Pix{4, 3, std::vector<uint32_t>(12, 0xFFFFFF)})) << kind;
    }
}

// ---------------------------------------------------------------------------
// Skew and brightness

TEST(PictureSkews, FortyFiveDegreesDoubleTheWidthAndLeanTheRows) {
    DrawSurface box;
    const Pix p = Random(10, 10, 11);
    Load(box, p);
    PictureSkewHorizontal(box, 45.0f, Color(0x0000FF));   // red background
    Pix r = Read(box);
    ASSERT_EQ(r.w, 20);
    EXPECT_EQ(r.at(9, 0), p.at(0, 0));        // top row moved right by 9
    EXPECT_EQ(r.at(0, 0), 0xFF0000u);         // left behind: the background
    EXPECT_EQ(r.at(0, 9), p.at(0, 9));        // bottom row stays
    EXPECT_EQ(r.at(19, 9), 0xFF0000u);        // the added strip
    EXPECT_EQ(r, Expected("skewh", {"45", "FF0000"}, {p}));

    for (float angle : {-45.0f, 20.0f, -33.0f, 0.0f}) {
        Load(box, p);
        PictureSkewHorizontal(box, angle, Color(0x00FF00));
        EXPECT_EQ(Read(box), Expected("skewh", {Hex(angle), "00FF00"}, {p})) << angle;
        const Pix q = Random(6, 4, 12);
        Load(box, q);
        PictureSkewVertical(box, angle, Color(0x00FF00));
        EXPECT_EQ(Read(box), Expected("skewv", {Hex(angle), "00FF00"}, {q})) << angle;
    }
    // A negative vertical skew leaves column 1 where it was.
    const Pix q = Random(6, 4, 13);
    Load(box, q);
    PictureSkewVertical(box, -30.0f, Color(0));
    r = Read(box);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(r.at(0, y), q.at(0, y));
    // A box one pixel high changes nothing but its width.
    const Pix line = Random(5, 1, 14);
    Load(box, line);
    PictureSkewHorizontal(box, 30.0f, Color(0));
    r = Read(box);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(r.at(x, 0), line.at(x, 0));
    // An angle whose shear would pass the largest picture is refused first.
    Load(box, p);
    EXPECT_EQ(tmtest::ErrorOf([&] { PictureSkewHorizontal(box, 89.999f, Color(0)); }), ErrOverflow);
    EXPECT_EQ(Read(box), p);
}

TEST(PictureBrightness, ScalesEachChannelHalvesToEvenAndLimitsToAByte) {
    DrawSurface box;
    Load(box, Pix{2, 1, {0x030503, 0xFFFFFF}});
    PictureScaleBrightness(box, 0.5f);
    EXPECT_EQ(Read(box), (Pix{2, 1, {0x020202, 0x808080}}));
    const Pix q = Random(5, 3, 21);
    for (float f : {0.75f, 0.9f, 1.5f, 0.0f}) {
        Load(box, q);
        PictureScaleBrightness(box, f);
        EXPECT_EQ(Read(box), Expected("brightness", {Hex(f)}, {q})) << f;
    }
}

// ---------------------------------------------------------------------------
// Blend and edge-shading tables

TEST(BlendTables, EveryModeMatchesTheCalculatorAndIsBuiltOnce) {
    BlendTableBuild(2);
    EXPECT_EQ(BlendTable[255][0], 128);   // 127.5 to even
    EXPECT_EQ(BlendTable[1][0], 0);       // 0.5 to even
    BlendTableBuild(4);
    EXPECT_EQ(BlendTable[0][255], 13);    // 12.75
    // The same mode again keeps the table as it is.
    BlendTable[7][7] = 99;
    BlendTableBuild(4);
    EXPECT_EQ(BlendTable[7][7], 99);
    BlendTableMode = 0;
    for (int16_t mode : {int16_t(1), int16_t(4), int16_t(15), int16_t(21)}) {
        BlendTableBuild(mode);
        const Pix e = Expected("blendtable", {std::to_string(mode)}, {});
        ASSERT_EQ(e.px.size(), 65536u);
        int wrong = 0;
        for (int i = 0; i < 256; ++i)
            for (int j = 0; j < 256; ++j) wrong += BlendTable[i][j] != e.px[static_cast<size_t>(i * 256 + j)];
        EXPECT_EQ(wrong, 0) << mode;
    }
    // A mode without a weight is refused and keeps the table.
    EXPECT_EQ(tmtest::ErrorOf([] { BlendTableBuild(22); }), ErrSubscript);
    EXPECT_EQ(tmtest::ErrorOf([] { BlendTableBuild(0); }), ErrSubscript);
    EXPECT_EQ(BlendTableMode, 21);
}

TEST(BlendTables, MaskedBlendsOnlyWhereTheMaskIsBlackAndInsideBothPictures) {
    DrawSurface src, mask, dst;
    const Pix s = Random(7, 6, 31), t = Random(5, 4, 32);
    const Pix m = MaskOf(5, 4, [](int x, int y) { return (x + y) % 3 != 0; });
    struct Case {
        int ox, oy, mode;
    };
    for (const Case& c : {Case{0, 0, 2}, Case{-2, 0, 3}, Case{3, 1, 9}, Case{1, -3, 17}, Case{9, 0, 2}}) {
        Load(src, s);
        Load(mask, m);
        Load(dst, t);
        PictureBlendMasked(src, mask, dst, static_cast<int16_t>(c.ox), static_cast<int16_t>(c.oy),
                           static_cast<int16_t>(c.mode));
        const Pix r = Read(dst);
        EXPECT_EQ(r, Expected("blendmasked", {std::to_string(c.mode), std::to_string(c.ox), std::to_string(c.oy)},
                              {s, m, t}))
            << c.ox << "," << c.oy;
        if (c.ox == -2)
            for (int y = 0; y < 4; ++y) EXPECT_EQ(r.at(0, y), t.at(0, y)) << "columns before the source stay";
        EXPECT_EQ(Read(src), s);
        EXPECT_EQ(Read(mask), m);
    }
    // An all-white mask changes nothing; a mask smaller than the target is refused.
    Load(mask, MaskOf(5, 4, [](int, int) { return false; }));
    Load(dst, t);
    PictureBlendMasked(src, mask, dst, 0, 0, 2);
    EXPECT_EQ(Read(dst), t);
    Load(mask, MaskOf(4, 4, [](int, int) { return true; }));
    EXPECT_EQ(tmtest::ErrorOf([&] { PictureBlendMasked(src, mask, dst, 0, 0, 2); }), ErrSubscript);
    EXPECT_EQ(Read(dst), t);
}

TEST(EdgeTables, TablesMatchTheCalculatorAndTheirEdgeValues) {
    EdgeTableState = {};
    EdgeTableBuild(600, 7, 2);
    EXPECT_EQ(EdgeColumnProfile[1], 1);     // 0.425 + 0.5 floors to 0, raised to 1
    EXPECT_EQ(EdgeColumnProfile[600], 255);
    for (int j = 0; j < 256; ++j) {
        EXPECT_EQ(EdgeProductTable[255][static_cast<size_t>(j)], j);
        EXPECT_EQ(EdgeProductTable[0][static_cast<size_t>(j)], 0);
    }
    EXPECT_EQ(EdgeDomeTable[128][128], 255);
    EXPECT_EQ(EdgeDomeTable[1][1], 0);
    EXPECT_EQ(EdgeDomeTable[128][138], 235);   // distance 10, softness 2
    const auto e = ExpectedAll("edgetables", {"600", "7", "2"}, {});
    ASSERT_EQ(e.size(), 4u);
    int wrong = 0;
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) {
            wrong += EdgeProductTable[i][j] != e[0].px[static_cast<size_t>(i * 256 + j)];
            wrong += EdgeDomeTable[i][j] != e[1].px[static_cast<size_t>(i * 256 + j)];
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(std::vector<uint32_t>(EdgeColumnProfile.begin(), EdgeColumnProfile.end()), e[2].px);
    EXPECT_EQ(std::vector<uint32_t>(EdgeRowProfile.begin(), EdgeRowProfile.end()), e[3].px);

    for (int16_t soft : {int16_t(0), int16_t(1), int16_t(2)}) {
        EdgeTableBuild(600, 7, soft);
        EXPECT_EQ(EdgeDomeTable[128][128], 255) << soft;
    }
    EdgeTableBuild(600, 7, 0);
    EXPECT_EQ(EdgeDomeTable[128][148], 255);   // distance 20, softness 0: 301 capped
    EXPECT_EQ(EdgeTableState.Softness1, 1);
    // Sizes below 1 and unknown softness are refused with the tables kept.
    EXPECT_EQ(tmtest::ErrorOf([] { EdgeTableBuild(0, 5, 1); }), ErrSubscript);
    EXPECT_EQ(tmtest::ErrorOf([] { EdgeTableBuild(5, 5, 3); }), ErrSubscript);
    EXPECT_EQ(EdgeTableState.W, 600);
}

TEST(EdgeTables, ShadingKeepsTheMiddleAndTakesTheSourceAtTheRim) {
    DrawSurface src, mask, dst;
    const Pix s = Random(12, 10, 41), t = Random(9, 8, 42);
    const Pix m = MaskOf(9, 8, [](int x, int y) { return x != 4 || y != 4; });
    struct Case {
        int ox, oy, W, H, x0, y0, soft;
    };
    for (const Case& c : {Case{0, 0, 9, 8, 0, 0, 2}, Case{2, 1, 11, 9, 1, 0, 0}, Case{-1, 0, 9, 8, 0, 0, 1}}) {
        Load(src, s);
        Load(mask, m);
        Load(dst, t);
        PictureShadeEdges(src, mask, dst, static_cast<int16_t>(c.ox), static_cast<int16_t>(c.oy),
                          static_cast<int16_t>(c.W), static_cast<int16_t>(c.H), static_cast<int16_t>(c.x0),
                          static_cast<int16_t>(c.y0), static_cast<int16_t>(c.soft));
        std::vector<std::string> a;
        for (int v : {c.ox, c.oy, c.W, c.H, c.x0, c.y0, c.soft}) a.push_back(std::to_string(v));
        const Pix r = Read(dst);
        EXPECT_EQ(r, Expected("shadeedges", a, {s, m, t})) << c.ox << " " << c.W;
        if (c.ox == 0 && c.oy == 0) {
            EXPECT_EQ(r.at(0, 0), s.at(0, 0));   // a corner of the box: the source
            EXPECT_EQ(r.at(4, 4), t.at(4, 4));   // unmasked: kept
        }
    }
    // A place outside the box is refused and nothing is written.
    Load(dst, t);
    EXPECT_EQ(tmtest::ErrorOf([&] { PictureShadeEdges(src, mask, dst, 0, 0, 5, 5, 0, 0, 1); }), ErrSubscript);
    EXPECT_EQ(Read(dst), t);
}

// ---------------------------------------------------------------------------
// Image type

TEST(ImageType, NamedByTheFirstBytes) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"BM\x36\x00", "bmp"},    {"GIF89a", "gif"},          {std::string("\xFF\xD8\xFF\xE0", 4), "jpg"},
        {"\x89PNG\r\n", "png"},  {"II*\x00", "tif"},         {"MM\x00*", ""},
        {"B", ""},                {"bm..", ""},               {"", ""},
        {std::string("\xFF\xD8", 2), ""}};
    for (const auto& [data, ext] : cases) EXPECT_EQ(ImageTypeFromHeader(data), ext) << data;
}

// ---------------------------------------------------------------------------
// Shading and brightening tables

TEST(ShadeTables, GradientsMatchTheCalculatorAndRoundHalvesToEven) {
    ShadeTableBuild(false);
    ShadeTableBuild(true);
    EXPECT_EQ(ShadeTable[1][0], 0);     // 0.5 to even
    EXPECT_EQ(ShadeTable[3][0], 2);     // 1.5 to even
    EXPECT_EQ(ShadeTable[255][95], 254);
    DrawSurface box;
    const Pix p = Random(6, 5, 51);
    for (bool vertical : {true, false})
        for (bool reverse : {false, true}) {
            Load(box, p);
            PictureShadeGradient(box, vertical, reverse);
            EXPECT_EQ(Read(box), Expected("shadegradient", {vertical ? "1" : "0", reverse ? "1" : "0"}, {p}))
                << vertical << reverse;
        }
    // Vertical without reverse: the top row is the darkest (half).
    Load(box, Pix{2, 3, std::vector<uint32_t>(6, 0xC8C8C8)});
    PictureShadeGradient(box, true, false);
    EXPECT_EQ(Read(box).at(0, 0), 0x646464u);
    // One line long: step 0 everywhere.
    Load(box, Pix{1, 3, {0xFEFEFE, 0x020202, 0x646464}});
    PictureShadeGradient(box, false, false);
    EXPECT_EQ(Read(box), (Pix{1, 3, {0x7F7F7F, 0x010101, 0x323232}}));
    ShadeTableBuild(false);
    EXPECT_FALSE(ShadeTableBuilt);
    EXPECT_EQ(ShadeTable.size(), 1u);
}

TEST(BrightenTables, BrightensMaskedPixelsAfterTheFirstRowAndColumnAndRestores) {
    DrawSurface box;
    const Pix p = Random(6, 5, 61);
    Load(box, p);
    PixelMaskGrid mask;
    mask.Reset(6, 5);
    mask.At(1, 0) = 1;   // pixel (3, 2) one-based stays
    PictureBrighten(box, mask, true, 1, 1, 6, 5, true);
    Pix r = Read(box);
    auto up = [](uint32_t v) {
        uint32_t o = 0;
        for (int sh : {0, 8, 16}) o |= static_cast<uint32_t>(std::min(((v >> sh) & 255) + 32, 255u)) << sh;
        return o;
    };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool changed = x >= 1 && y >= 1 && !(x == 2 && y == 1);
            EXPECT_EQ(r.at(x, y), changed ? up(p.at(x, y)) : p.at(x, y)) << x << "," << y;
        }
    // Restore with the same rectangle gives the picture back exactly.
    PictureBrighten(box, mask, false, 1, 1, 6, 5, false);
    EXPECT_EQ(Read(box), p);

    // A start left of the picture enters the mask at its column 3; a
    // rectangle wider than the mask is shortened on the right.
    Load(box, p);
    PixelMaskGrid narrow;
    narrow.Reset(4, 5);
    narrow.At(3, 0) = 1;   // governs pixel (2, 2) one-based: left alone
    PictureBrighten(box, narrow, true, -3, 1, 6, 5, false);
    r = Read(box);
    EXPECT_EQ(r.at(1, 1), p.at(1, 1));
    EXPECT_EQ(r.at(1, 2), up(p.at(1, 2)));   // mask (3, 1)
    EXPECT_EQ(r.at(0, 2), p.at(0, 2));       // the first column never
    EXPECT_EQ(r.at(2, 2), p.at(2, 2));       // beyond the mask's last column
    // A restore the backup does not cover, and an empty mask, end quietly.
    Load(box, p);
    PictureBrighten(box, mask, false, 0, 0, 6, 5, false);
    PictureBrighten(box, PixelMaskGrid{}, true, 1, 1, 6, 5, true);
    EXPECT_EQ(Read(box), p);
    // The brightened picture is kept as the box's picture.
    PictureBrighten(box, mask, true, 1, 1, 6, 5, false);
    EXPECT_EQ(box.Picture().pixel(5, 4) & 0xFFFFFF, up(p.at(5, 4)));
}

// ---------------------------------------------------------------------------
// Perspective views

namespace {

// Rows (or columns) of the first run of white in line k.
std::pair<int, int> WhiteRun(const DrawSurface& s, int k, bool rows) {
    const Pix p = Read(s);
    const int n = rows ? p.w : p.h;
    int first = -1, len = 0;
    for (int i = 0; i < n; ++i) {
        const uint32_t v = rows ? p.at(i, k) : p.at(k, i);
        if (v == 0xFFFFFFu) {
            if (first < 0) first = i;
            ++len;
        }
    }
    return {first, len};
}

} // namespace

TEST(PerspectiveViews, BandHeightsFollowTheKindAndTheFarEdgeNarrows) {
    rtest::Tpp15 tpp;
    DrawSurface src, dst;
    for (int kind : {3, 5, 6, 1, 10}) {
        Load(src, Pix{40, 160, std::vector<uint32_t>(40 * 160, 0xFFFFFF)});
        PicturePerspective(src, dst, true, static_cast<int16_t>(kind), 0);
        const Pix e = Expected("bands", {std::to_string(kind), "2400", "15"}, {});
        int total = 0;
        for (size_t i = 1; i < e.px.size(); ++i) total += static_cast<int>(e.px[i]);
        EXPECT_EQ(dst.PixelHeight(), total) << kind;
        EXPECT_EQ(dst.PixelWidth(), 40) << kind;
        if (kind == 3) EXPECT_EQ(total, 77);
        // The far edge (top for 1..5, bottom for 6..10) is the narrow one.
        const auto top = WhiteRun(dst, 0, true), bottom = WhiteRun(dst, total - 1, true);
        if (kind <= 5) EXPECT_LT(top.second, bottom.second) << kind;
        else EXPECT_GT(top.second, bottom.second) << kind;
    }
    // Side by side: the width tilts instead.
    Load(src, Pix{160, 30, std::vector<uint32_t>(160 * 30, 0xFFFFFF)});
    PicturePerspective(src, dst, false, 3, 0);
    EXPECT_EQ(dst.PixelWidth(), 77);
    EXPECT_EQ(dst.PixelHeight(), 30);
    // A 100-pixel source uses eight bands of 12 rows.
    EXPECT_EQ(Expected("bands", {"3", "1500", "15"}, {}).px[0], 12u);
    EXPECT_EQ(tmtest::ErrorOf([&] { PicturePerspective(src, dst, true, 11, 0); }), ErrInvalidArgument);
    EXPECT_EQ(tmtest::ErrorOf([&] { PicturePerspective(src, dst, true, 2, 4); }), ErrInvalidArgument);
}

TEST(PerspectiveViews, TapersSqueezeEachLineAsTheCalculatorSays) {
    DrawSurface src, dst;
    Load(src, Pix{9, 100, std::vector<uint32_t>(900, 0xFFFFFF)});
    PictureTaper(src, dst, 1.0f, false, 0, Color(0), 0);
    EXPECT_EQ(Read(dst), Read(src));
    struct Case {
        float scale;
        int direction, shape;
    };
    for (const Case& c : {Case{0.5f, 0, 0}, Case{0.5f, 1, 0}, Case{0.3f, 0, 1}, Case{0.6f, 0, -1}}) {
        PictureTaper(src, dst, c.scale, false, static_cast<int16_t>(c.direction), Color(0x0000FF),
                     static_cast<int16_t>(c.shape));
        const Pix e = Expected("taper", {"9", "100", Hex(c.scale), std::to_string(c.direction), std::to_string(c.shape)}, {});
        for (int k = 0; k < 9; ++k) {
            const auto run = WhiteRun(dst, k, false);
            // A scale above 1 stretches past the picture's edge.
            const int first = static_cast<int>(e.px[static_cast<size_t>(2 * k)]);
            const int len = std::min(static_cast<int>(e.px[static_cast<size_t>(2 * k + 1)]), 100 - first);
            EXPECT_EQ(run.first, first) << c.scale << " line " << k;
            EXPECT_EQ(run.second, len) << c.scale << " line " << k;
        }
        EXPECT_EQ(Read(dst).at(0, 0) == 0xFF0000u, c.shape != -1) << "the background shows at the ends";
    }
    // Scale 0.5 on column 0: rows 24..74.
    PictureTaper(src, dst, 0.5f, false, 0, Color(0), 0);
    EXPECT_EQ(WhiteRun(dst, 0, false), std::make_pair(24, 51));
}

TEST(PerspectiveViews, WavesShiftEachColumnAlongASine) {
    DrawSurface src, dst;
    Load(src, Pix{12, 5, std::vector<uint32_t>(60, 0xFFFFFF)});
    for (int kind : {1, 2, 3})
        for (int mirror : {0, 1}) {
            PictureWave(src, dst, 10, true, static_cast<int16_t>(mirror), static_cast<int16_t>(kind));
            const int a = kind == 3 ? 20 : 10;
            EXPECT_EQ(dst.PixelHeight(), 5 + 2 * a);
            const Pix e = Expected("wave", {"12", "10", std::to_string(mirror), std::to_string(kind)}, {});
            for (int k = 0; k < 12; ++k)
                EXPECT_EQ(WhiteRun(dst, k, false), std::make_pair(static_cast<int>(e.px[static_cast<size_t>(k)]), 5))
                    << kind << " " << mirror << " column " << k;
        }
    // Kind 2: the first column unmoved, the one at a sixth by the full amplitude.
    PictureWave(src, dst, 10, true, 1, 2);
    EXPECT_EQ(WhiteRun(dst, 0, false).first, 10);
    EXPECT_EQ(WhiteRun(dst, 2, false).first, 20);
    // Rows move sideways.
    Load(src, Pix{5, 12, std::vector<uint32_t>(60, 0xFFFFFF)});
    PictureWave(src, dst, 4, false, 0, 1);
    EXPECT_EQ(dst.PixelWidth(), 13);
    const Pix e = Expected("wave", {"12", "4", "0", "1"}, {});
    for (int k = 0; k < 12; ++k) EXPECT_EQ(WhiteRun(dst, k, true).first, static_cast<int>(e.px[static_cast<size_t>(k)]));
    EXPECT_EQ(tmtest::ErrorOf([&] { PictureWave(src, dst, 4, false, 0, 0); }), ErrInvalidArgument);
    EXPECT_EQ(tmtest::ErrorOf([&] { PictureWave(src, dst, 20000, false, 0, 3); }), ErrOverflow);
}

// ---------------------------------------------------------------------------
// Bevelled edges

TEST(BevelledEdges, BandIsBlackInTheFirstAndShadedDarkOutsideInTheSecond) {
    rtest::Tpp15 tpp;
    const Color savedSkin = SkinColors[0];
    SkinShadesMake();
    const auto savedShades = SkinShades;
    DrawSurface first, second;
    const uint32_t c1 = 0x123456, c2 = 0x654321;
    for (int width : {0, 3, 7}) {
        Load(first, Pix{20, 12, std::vector<uint32_t>(240, c1)});
        Load(second, Pix{20, 12, std::vector<uint32_t>(240, c2)});
        // A left edge at pixel 4 from row 2 to row 10.
        PictureBevelFrame(first, second, 2, Color(0x808080), static_cast<int16_t>(width), 60.0f, 30.0f, 0.0f, 150.0f);
        const Pix a = Read(first), b = Read(second);
        // Grey 128: shade i is 128 x (0.60 + 0.05 i), rounded half to even.
        for (int d = 0; d <= width; ++d) {
            const int v = static_cast<int>(std::nearbyint(128 * (0.6 + 0.05 * d)));
            const uint32_t shade = static_cast<uint32_t>(v * 0x010101);
            EXPECT_EQ(a.at(4 + d, 5), 0u) << width << " " << d;
            EXPECT_EQ(b.at(4 + d, 5), shade) << width << " " << d;
        }
        EXPECT_EQ(b.at(4, 5), 0x4D4D4Du);            // darkest (76.8) on the outer edge
        EXPECT_EQ(a.at(5 + width, 5), c1);           // inside the band ends
        EXPECT_EQ(b.at(3, 5), c2);                   // outside it nothing changes
        EXPECT_EQ(b.at(4, 1), c2);                   // above the line
        EXPECT_EQ(a.at(4, 10), c1);                  // the last pixel is left out
    }
    EXPECT_EQ(SkinColors[0], savedSkin);
    EXPECT_EQ(SkinShades, savedShades);
    // The shades of a colour are the skin's shades of that colour.
    SkinColors[0] = Color(0x3366CC);
    SkinShadesMake();
    const auto want = SkinShades;
    SkinColors[0] = savedSkin;
    SkinShadesMake();
    Load(first, Pix{20, 12, std::vector<uint32_t>(240, c1)});
    Load(second, Pix{20, 12, std::vector<uint32_t>(240, c2)});
    PictureBevelFrame(first, second, 3, Color(0x3366CC), 7, 30.0f, 15.0f, 270.0f, 0.0f);   // top edge
    for (int d = 0; d <= 7; ++d)
        EXPECT_EQ(Read(second).at(5, 1 + d), ColorToPixel(want[static_cast<size_t>(d)])) << d;
    EXPECT_EQ(Read(second).at(1, 3), c2);   // the left edge is untouched
    // Corner and arc shapes mark their band; other shapes change nothing.
    Load(first, Pix{20, 12, std::vector<uint32_t>(240, c1)});
    PictureBevelFrame(first, second, 4, Color(0x808080), 2, 30.0f, 30.0f, 270.0f, 150.0f);
    EXPECT_EQ(Read(first).at(2, 6), 0u);
    EXPECT_EQ(Read(first).at(8, 2), 0u);
    EXPECT_EQ(Read(first).at(3, 3), 0u);   // outline 1: its corner one pixel further in
    EXPECT_EQ(Read(first).at(4, 4), 0u);
    EXPECT_EQ(Read(first).at(5, 5), c1);   // inside the band
    Load(first, Pix{40, 40, std::vector<uint32_t>(1600, c1)});
    Load(second, Pix{40, 40, std::vector<uint32_t>(1600, c2)});
    PictureBevelFrame(first, second, 1, Color(0x808080), 3, 300.0f, 300.0f, 225.0f, 0.0f);
    int upperLeft = 0, lowerRight = 0;
    const Pix arc = Read(first);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            if (arc.at(x, y) != 0) continue;
            if (x < 18 && y < 18) ++upperLeft;
            if (x > 24 && y > 24) ++lowerRight;
        }
    EXPECT_GT(upperLeft, 20);
    EXPECT_EQ(lowerRight, 0);   // the lower-right half stays
    for (int16_t shape : {int16_t(0), int16_t(5)}) {
        const Pix before = Read(second);
        PictureBevelFrame(first, second, shape, Color(0x808080), 3, 30.0f, 30.0f, 270.0f, 150.0f);
        EXPECT_EQ(Read(second), before);
    }
}

// ---------------------------------------------------------------------------
// Greyscale and tint ramps

TEST(GreyTints, RampsMatchTheCalculatorAndRecolourGreyLevels) {
    GreyTintTableBuild();
    ASSERT_EQ(GreyTintTable.size(), 1536u);
    auto entry = [](int tint, int g) {
        const RGBQUAD& q = GreyTintTable[static_cast<size_t>((tint - 1) * 256 + g)];
        return static_cast<uint32_t>(q.rgbRed << 16 | q.rgbGreen << 8 | q.rgbBlue);
    };
    EXPECT_EQ(entry(2, 85), 0x550000u);
    EXPECT_EQ(entry(2, 86), 0x560101u);
    EXPECT_EQ(entry(2, 255), 0xFFFFFFu);
    EXPECT_EQ(entry(1, 0), 0x200000u);
    EXPECT_EQ(entry(1, 255), 0xFFFFE6u);
    EXPECT_EQ(entry(5, 255), 0xCCFFFFu);
    EXPECT_EQ(entry(5, 100), 0x501664u);
    const Pix e = Expected("greytints", {}, {});
    ASSERT_EQ(e.px.size(), 1536u);
    for (int t = 1; t <= 6; ++t)
        for (int g = 0; g < 256; ++g) ASSERT_EQ(entry(t, g), e.px[static_cast<size_t>((t - 1) * 256 + g)]) << t << " " << g;

    DrawSurface src, dst;
    Load(src, Pix{4, 1, {0x000000, 0x555555, 0x565656, 0xFFFFFF}});
    PictureToGreyscale(src, dst, 0);
    EXPECT_EQ(dst.Picture().format(), QImage::Format_Indexed8);
    EXPECT_EQ(Read(dst), (Pix{4, 1, {0x000000, 0x555555, 0x565656, 0xFFFFFF}}));
    PictureToGreyscale(src, dst, 2);
    EXPECT_EQ(Read(dst), (Pix{4, 1, {0x000000, 0x550000, 0x560101, 0xFFFFFF}}));
    PictureToGreyscale(src, dst, 1);
    EXPECT_EQ(Read(dst).at(3, 0), 0xFFFFE6u);
    PictureToGreyscale(src, dst, 9);   // no ramp: plain grey
    EXPECT_EQ(Read(dst).at(1, 0), 0x555555u);
}

// ---------------------------------------------------------------------------
// Cross-fade frames

TEST(CrossFades, MixesCentredFramesAndRefusesMissingFiles) {
    tmtest::TempDir dir;
    auto save = [&](const std::string& name, const Pix& p) {
        QImage im(p.w, p.h, QImage::Format_RGB32);
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) im.setPixel(x, y, 0xFF000000u | p.at(x, y));
        const std::string path = dir.path() + "/" + name;
        EXPECT_TRUE(im.save(QString::fromStdString(path)));
        return path;
    };
    auto load = [](const std::string& path) {
        QImage im(QString::fromStdString(path));
        Pix p{im.width(), im.height(), {}};
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) p.px.push_back(im.pixel(x, y) & 0xFFFFFFu);
        return p;
    };
    const Pix same = Random(6, 4, 71);
    const std::string a = save("a.bmp", same);
    PictureCrossFade(a, a, dir.path() + "/same.bmp", 0.5f);
    EXPECT_EQ(load(dir.path() + "/same.bmp"), same);

    // 10 x 8 and 12 x 8: the narrower lies in columns 1..10.
    const Pix narrow{10, 8, std::vector<uint32_t>(80, 0x020406)};
    const Pix wide{12, 8, std::vector<uint32_t>(96, 0x010301)};
    PictureCrossFade(save("n.bmp", narrow), save("w.bmp", wide), dir.path() + "/nw.bmp", 0.5f);
    Pix r = load(dir.path() + "/nw.bmp");
    ASSERT_EQ(r.w, 12);
    EXPECT_EQ(r.at(0, 0), 0x000200u);   // only the wide one at half: 1 -> 0, 3 -> 2, 1 -> 0
    EXPECT_EQ(r.at(1, 0), 0x020404u);   // both: 1 + 0.5 -> 2, 2 + 1.5 -> 4 (3.5 to even), 3 + 0.5 -> 4
    EXPECT_EQ(r.at(11, 0), 0x000200u);
    // Widths and heights both differ: black where neither reaches.
    const Pix tall{2, 6, std::vector<uint32_t>(12, 0xFFFFFF)};
    const Pix flat{6, 2, std::vector<uint32_t>(12, 0xFFFFFF)};
    PictureCrossFade(save("t.bmp", tall), save("f.bmp", flat), dir.path() + "/tf.bmp", 0.25f);
    r = load(dir.path() + "/tf.bmp");
    EXPECT_EQ(r.w, 6);
    EXPECT_EQ(r.h, 6);
    EXPECT_EQ(r.at(0, 0), 0u);
    EXPECT_EQ(r.at(2, 0), 0x404040u);    // the tall one alone: 255 x 0.25 = 63.75
    EXPECT_EQ(r.at(0, 2), 0xBFBFBFu);    // the flat one alone: 255 x 0.75 = 191.25
    EXPECT_EQ(r.at(2, 2), 0xFFFFFFu);
    // A missing file writes nothing.
    const std::string out = dir.path() + "/none.bmp";
    EXPECT_EQ(tmtest::ErrorOf([&] { PictureCrossFade(dir.path() + "/missing.bmp", a, out, 0.5f); }), ErrFileNotFound);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
}

// ---------------------------------------------------------------------------
// Tone adjustments and colour count

TEST(ToneAdjustments, LumaScalesUnderTheBandLevelsOnly) {
    DrawSurface target, mask;
    const Pix t = Random(8, 4, 81);
    Pix m{8, 4, {}};
    const uint32_t greys[] = {0xFFFFFF, 0x808080, 0x828282, 0x909090, 0xE0E0E0, 0x787878, 0x000000, 0xF0F0F0};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) m.px.push_back(greys[(x + y) % 8]);
    for (int16_t set : {int16_t(1), int16_t(2), int16_t(3), int16_t(0)}) {
        Load(target, t);
        Load(mask, m);
        PictureScaleLuma(target, mask, set);
        const Pix r = Read(target);
        EXPECT_EQ(r, Expected("scaleluma", {std::to_string(set)}, {t, m})) << set;
        EXPECT_EQ(r.at(0, 0), t.at(0, 0)) << "white keeps the pixel";
    }
    // A white mask keeps every pixel; a smaller mask is refused.
    Load(target, t);
    Load(mask, Pix{8, 4, std::vector<uint32_t>(32, 0xFFFFFF)});
    PictureScaleLuma(target, mask, 1);
    EXPECT_EQ(Read(target), t);
    Load(mask, Pix{7, 4, std::vector<uint32_t>(28, 0x808080)});
    EXPECT_EQ(tmtest::ErrorOf([&] { PictureScaleLuma(target, mask, 1); }), ErrSubscript);
    EXPECT_EQ(Read(target), t);
}

TEST(ToneAdjustments, SaturationFactorsGreyAndCap) {
    DrawSurface box;
    Load(box, Pix{3, 1, {0xC83232, 0x3264C8, 0x808080}});
    PictureScaleSaturation(box, 0.0f);
    for (uint32_t v : Read(box).px) EXPECT_EQ(v & 0xFF, (v >> 8) & 0xFF) << std::hex << v;
    EXPECT_EQ(Read(box).at(0, 0), 0x7D7D7Du);   // lightness 0.4902 -> 125
    // Saturation 0.6 doubled is used as 1: the channels spread to 0 and 255 x 2L.
    Load(box, Pix{1, 1, {0xCC3333}});   // l = 0.5, s = 0.6
    PictureScaleSaturation(box, 2.0f);
    EXPECT_EQ(Read(box).at(0, 0), 0xFF0000u);
    Load(box, Pix{1, 1, {0xCC3333}});
    PictureScaleSaturation(box, 1.0f);
    EXPECT_EQ(Read(box).at(0, 0), 0xCC3333u);
}

TEST(ToneAdjustments, AutoLevelsMatchTheCalculatorAndRefuseCutsPastTheEnds) {
    DrawSurface box;
    Pix p = Random(9, 7, 91);
    for (auto& v : p.px) v = (v & 0x7F7F7F) + 0x202020;   // levels 32..159
    for (auto [lo, hi] : {std::pair{0, 0}, {5, 0}, {0, 5}, {30, 0}, {0, 40}}) {
        Load(box, p);
        PictureAutoLevels(box, static_cast<int16_t>(lo), static_cast<int16_t>(hi));
        EXPECT_EQ(Read(box), Expected("autolevels", {std::to_string(lo), std::to_string(hi)}, {p})) << lo << " " << hi;
    }
    // One level L: low L - 1, high 254.
    Load(box, Pix{2, 1, {0x646464, 0x646464}});
    PictureAutoLevels(box, 0, 0);
    EXPECT_EQ(Read(box).at(0, 0), 0x020202u);   // (100 - 99) x 255 / 155 = 1.65 -> 2
    // 100 percent would walk past level 255; the picture stays.
    Load(box, p);
    EXPECT_EQ(tmtest::ErrorOf([&] { PictureAutoLevels(box, 100, 0); }), ErrSubscript);
    EXPECT_EQ(Read(box), p);
    // Cutting every pixel from the top walks below level 0 when level 0 is used.
    const Pix dark{3, 1, {0x000000, 0x101010, 0x202020}};
    Load(box, dark);
    EXPECT_EQ(tmtest::ErrorOf([&] { PictureAutoLevels(box, 0, 100); }), ErrSubscript);
    EXPECT_EQ(Read(box), dark);
}

TEST(ToneAdjustments, ColourCountsSeeEveryBitOfBlue) {
    DrawSurface box;
    Load(box, Pix{3, 2, std::vector<uint32_t>(6, 0x102030)});
    EXPECT_EQ(PictureCountColors(box), 1);
    Load(box, Pix{4, 1, {0x000001, 0x000021, 0x000041, 0x000001}});
    EXPECT_EQ(PictureCountColors(box), 3);
    const Pix p = Random(20, 20, 92);
    Load(box, p);
    EXPECT_EQ(static_cast<uint32_t>(PictureCountColors(box)), Expected("countcolors", {}, {p}).px.at(0));
}

// ---------------------------------------------------------------------------
// Picture blending

TEST(PictureBlends, ZeroHalfAndFullWeightsAndTheOutputFallsBackToTheTarget) {
    DrawSurface target, source;
    const Pix t = Random(5, 4, 101), s = Random(6, 5, 102);
    Pix sCut{5, 4, {}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) sCut.px.push_back(s.at(x, y));
    for (int16_t mode : {int16_t(2), int16_t(4), int16_t(19)}) {
        Load(target, t);
        Load(source, s);
        DrawSurface* out = nullptr;
        PictureBlend(target, source, mode, out);
        EXPECT_EQ(out, &target);
        EXPECT_EQ(Read(target), Expected("blend", {std::to_string(mode)}, {t, sCut})) << mode;
    }
    // Into another box; the target's weight f = 0.5 gives the half mix.
    Load(target, Pix{1, 1, {0xFF0000}});
    Load(source, Pix{1, 1, {0x0000FF}});
    DrawSurface other;
    other.SetPixelSize(1, 1);
    DrawSurface* out = &other;
    PictureBlend(target, source, 2, out);
    EXPECT_EQ(Read(other).at(0, 0), 0x800080u);
    EXPECT_EQ(Read(target).at(0, 0), 0xFF0000u);
    // A source smaller than the target is refused.
    Load(target, t);
    Load(source, Pix{4, 4, std::vector<uint32_t>(16, 0)});
    out = nullptr;
    EXPECT_EQ(tmtest::ErrorOf([&] { PictureBlend(target, source, 2, out); }), ErrSubscript);
    EXPECT_EQ(Read(target), t);
}

TEST(PictureBlends, AreaBlendsTileTheSourceUnderTheMask) {
    DrawSurface mask, target, source;
    const Pix t = Random(9, 6, 111), s = Random(4, 3, 112);
    const Pix m = MaskOf(9, 6, [](int x, int y) { return (x * 7 + y) % 5 != 0; });
    struct Case {
        int x0, y0, w, h, ox, oy, mode;
    };
    for (const Case& c : {Case{0, 0, 0, 0, 0, 0, 2}, Case{1, 2, 5, 3, 2, 0, 3}, Case{3, 1, 0, 0, 5, 7, 12},
                          Case{8, 5, 1, 1, 0, 0, 2}}) {
        Load(mask, m);
        Load(target, t);
        Load(source, s);
        PictureBlendArea(mask, target, source, static_cast<int16_t>(c.mode), static_cast<int16_t>(c.x0),
                         static_cast<int16_t>(c.y0), static_cast<int16_t>(c.w), static_cast<int16_t>(c.h),
                         static_cast<int16_t>(c.ox), static_cast<int16_t>(c.oy));
        std::vector<std::string> a;
        for (int v : {c.mode, c.x0, c.y0, c.w, c.h, c.ox, c.oy}) a.push_back(std::to_string(v));
        EXPECT_EQ(Read(target), Expected("blendarea", a, {m, t, s})) << c.x0 << "," << c.y0;
    }
    // Rectangles that are empty or leave the target, and negative tile
    // positions, are refused with the target kept.
    Load(target, t);
    for (const Case& c : {Case{0, 0, 10, 0, 0, 0, 2}, Case{9, 0, 0, 0, 0, 0, 2}, Case{1, 0, 0, 0, -2, 0, 2},
                          Case{-1, 0, 2, 2, 0, 0, 2}})
        EXPECT_EQ(tmtest::ErrorOf([&] {
                      PictureBlendArea(mask, target, source, static_cast<int16_t>(c.mode), static_cast<int16_t>(c.x0),
                                       static_cast<int16_t>(c.y0), static_cast<int16_t>(c.w),
                                       static_cast<int16_t>(c.h), static_cast<int16_t>(c.ox),
                                       static_cast<int16_t>(c.oy));
                  }),
                  ErrSubscript)
            << c.x0 << " " << c.w;
    EXPECT_EQ(Read(target), t);
}

// ---------------------------------------------------------------------------
// Four-corner gradients

TEST(Gradients, CornersTakeTheirColoursAndTheInsideMatchesTheCalculator) {
    DrawSurface box;
    const Color c1(0x0000FF), c2(0x00FF00), c3(0xFF0000), c4(0xFFFFFF);   // red, green, blue, white
    for (auto [w, h] : {std::pair{3, 3}, {2, 5}, {17, 9}, {100, 100}}) {
        box.SetPixelSize(1, 1);
        PictureGradientApply(box, c1, c2, c3, c4, static_cast<int16_t>(w), static_cast<int16_t>(h));
        const Pix r = Read(box);
        ASSERT_EQ(r.w, w);
        ASSERT_EQ(r.h, h);
        EXPECT_EQ(r.at(0, 0), 0xFF0000u);
        EXPECT_EQ(r.at(w - 1, 0), 0x00FF00u);
        EXPECT_EQ(r.at(0, h - 1), 0x0000FFu);
        EXPECT_EQ(r.at(w - 1, h - 1), 0xFFFFFFu);
        EXPECT_EQ(r, Expected("gradient", {"FF0000", "00FF00", "0000FF", "FFFFFF", std::to_string(w), std::to_string(h)}, {}))
            << w << "x" << h;
    }
    // The centre of 3 x 3 is the average of the corners, halves to even.
    PictureGradientApply(box, c1, c2, c3, c4, 3, 3);
    EXPECT_EQ(Read(box).at(1, 1), 0x808080u);
    // Equal corners fill plainly; size 0 keeps the box's size.
    box.SetPixelSize(7, 4);
    PictureGradientApply(box, Color(0x336699), Color(0x336699), Color(0x336699), Color(0x336699), 0, 0);
    EXPECT_EQ(Read(box), (Pix{7, 4, std::vector<uint32_t>(28, 0x996633)}));
    EXPECT_TRUE(GradientPixels.Empty());
    // A side of one pixel takes the left (top) colours.
    PictureGradientApply(box, c1, c2, c3, c4, 1, 3);
    EXPECT_EQ(Read(box), (Pix{1, 3, {0xFF0000, 0x800080, 0x0000FF}}));
    EXPECT_EQ(ColorToQuad(Color(0x123456)), 0x563412u);
}

// ---------------------------------------------------------------------------
// Charm outline and smoothing passes

namespace {

Pix Blocks(int w, int h, uint32_t seed, const std::vector<uint32_t>& values) {
    // Random 2 x 2 blocks of the values, with some single pixels changed.
    std::mt19937 rng(seed);
    Pix p{w, h, std::vector<uint32_t>(static_cast<size_t>(w * h), 0)};
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            const uint32_t v = values[rng() % values.size()];
            for (int dy = 0; dy < 2 && y + dy < h; ++dy)
                for (int dx = 0; dx < 2 && x + dx < w; ++dx) p.px[static_cast<size_t>((y + dy) * w + x + dx)] = v;
        }
    for (int k = 0; k < w * h / 8; ++k) p.px[rng() % p.px.size()] = values[rng() % values.size()];
    return p;
}

} // namespace

TEST(CharmSmoothing, CornersAreCutAndFilledAsTheCalculatorSays) {
    DrawSurface mask, pic;
    const uint32_t W = 0xFFFFFF;
    // A black 2 x 2 block first met at its top-left pixel (code 432) loses it.
    Pix m{5, 5, std::vector<uint32_t>(25, W)};
    for (auto [x, y] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}}) m.px[static_cast<size_t>(y * 5 + x)] = 0;
    const Pix p = Random(5, 5, 121);
    Load(mask, m);
    Load(pic, p);
    PictureEdgeCodes(mask, pic);
    EXPECT_EQ(Read(mask).at(1, 1), W);
    EXPECT_EQ(Read(pic).at(1, 1), 0u);
    EXPECT_EQ(Read(mask).at(2, 1), 0u);
    // A lone black pixel stays.
    Pix lone{5, 5, std::vector<uint32_t>(25, W)};
    lone.px[6] = 0;
    Load(mask, lone);
    Load(pic, p);
    PictureEdgeCodes(mask, pic);
    EXPECT_EQ(Read(mask), lone);
    EXPECT_EQ(Read(pic), p);
    // A white 2 x 2 hole in black, met left to right at its top-left pixel
    // (code 79): three pixels turn black and take their colours from the
    // up-left; the code carried to the next centre still sees the old white
    // centre (295), so the hole's last pixel fills from the up-right.
    Pix hole{6, 6, std::vector<uint32_t>(36, 0)};
    for (auto [x, y] : {std::pair{2, 1}, {3, 1}, {2, 2}, {3, 2}}) hole.px[static_cast<size_t>(y * 6 + x)] = W;
    const Pix q = Random(6, 6, 122);
    Load(mask, hole);
    Load(pic, q);
    PictureEdgeCodes(mask, pic);
    EXPECT_EQ(Read(mask), (Pix{6, 6, std::vector<uint32_t>(36, 0)}));
    const Pix ph = Read(pic);
    EXPECT_EQ(ph.at(2, 2), q.at(1, 1));
    EXPECT_EQ(ph.at(3, 2), q.at(4, 1));
    EXPECT_EQ(ph.at(3, 1), q.at(4, 0));
    const auto eh = ExpectedAll("edgecodes", {}, {hole, q});
    ASSERT_EQ(eh.size(), 2u);
    EXPECT_EQ(ph, eh[1]);

    for (uint32_t seed : {123u, 124u, 125u, 126u}) {
        const int w = 7 + static_cast<int>(seed % 4), h = 6 + static_cast<int>(seed % 3);
        const Pix rm = Blocks(w, h, seed, {0u, W});
        const Pix rp = Random(w, h, seed + 50);
        Load(mask, rm);
        Load(pic, rp);
        PictureEdgeCodes(mask, pic);
        const auto e = ExpectedAll("edgecodes", {}, {rm, rp});
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(Read(mask), e[0]) << seed;
        EXPECT_EQ(Read(pic), e[1]) << seed;
    }
    Load(mask, Pix{2, 3, std::vector<uint32_t>(6, 0)});
    Load(pic, Pix{2, 3, std::vector<uint32_t>(6, 0)});
    EXPECT_EQ(tmtest::ErrorOf([&] { PictureEdgeCodes(mask, pic); }), ErrSubscript);
}

TEST(CharmOutlines, BordersBlackenAndInsidesFillAsTheCalculatorSays) {
    DrawSurface mask, pic;
    const uint32_t W = 0xFFFFFF;
    const Pix m = Blocks(8, 6, 131, {0u, W, 0x000005u, 0x00000Au});
    // Strong colour steps so that the grey fill shows.
    Pix p = Random(8, 6, 132);
    for (size_t i = 0; i < p.px.size(); i += 3) p.px[i] = (i % 2) ? 0xFFFFFFu : 0x000000u;
    for (int mode : {1, 5, 9, 2, 3, 7, 11, 6, 0}) {
        Load(mask, m);
        Load(pic, p);
        Array2D<uint8_t> grid;
        grid.Redim(11, 9, false);
        PictureColorDistancePass(mask, pic, grid, static_cast<int16_t>(mode), 2, 1);
        const auto e = ExpectedAll("outline", {std::to_string(mode), "11", "9", "2", "1"}, {m, p});
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(Read(pic), e[0]) << mode;
        Pix g{11, 9, {}};
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 11; ++x) g.px.push_back(grid(x, y));
        EXPECT_EQ(g, e[1]) << mode;
        EXPECT_EQ(Read(mask), m);
    }
    EXPECT_EQ(SquareDiffTable.size(), 1u) << "the grey fill's table is dropped afterwards";
    EXPECT_EQ(tmtest::ErrorOf([] { PixelDistance(0, 0); }), ErrSubscript);
    // A plain black region with fill 4 turns white inside, black on its border.
    Pix ring{6, 5, std::vector<uint32_t>(30, W)};
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 4; ++x) ring.px[static_cast<size_t>(y * 6 + x)] = 0;
    Load(mask, ring);
    Load(pic, Pix{6, 5, std::vector<uint32_t>(30, 0x336699)});
    Array2D<uint8_t> grid;
    grid.Redim(6, 5, false);
    PictureColorDistancePass(mask, pic, grid, 5, 0, 0);
    const Pix r = Read(pic);
    EXPECT_EQ(r.at(2, 2), W);
    EXPECT_EQ(r.at(1, 2), 0u);
    EXPECT_EQ(r.at(4, 2), 0u);   // the white pixel right of it blackens its left neighbour
    // A grid that does not hold the picture is refused.
    grid.Redim(5, 5, false);
    Load(pic, Pix{6, 5, std::vector<uint32_t>(30, 0x336699)});
    EXPECT_EQ(tmtest::ErrorOf([&] { PictureColorDistancePass(mask, pic, grid, 3, 0, 0); }), ErrSubscript);
    EXPECT_EQ(Read(pic).at(1, 2), 0x336699u);
}

// ---------------------------------------------------------------------------
// Depth shading of charm text

TEST(CharmTextDepth, DepthsAndRampsMatchTheCalculatorAndTheMapIsReused) {
    tmtest::TempDir dir;
    const std::string savedTemp = FolderTemp;
    FolderTemp = dir.path();
    DrawSurface text, scratch;
    // A thick bar, a thin stroke and a lone dot on white.
    Pix t{30, 20, std::vector<uint32_t>(600, 0xFFFFFF)};
    for (int y = 3; y < 16; ++y)
        for (int x = 2; x < 20; ++x) t.px[static_cast<size_t>(y * 30 + x)] = 0;
    for (int y = 2; y < 18; ++y) t.px[static_cast<size_t>(y * 30 + 25)] = 0;
    t.px[static_cast<size_t>(18 * 30 + 5)] = 0;
    for (int scheme : {3, 0, 8}) {
        Load(text, t);
        CharmTextEffect(text, scratch, static_cast<int16_t>(scheme), Color(0xFF00FF), false);
        const auto e = ExpectedAll("depth", {std::to_string(scheme), "FF00FF"}, {t});
        ASSERT_EQ(e.size(), 3u);
        EXPECT_EQ(Read(text), e[2]) << scheme;
    }
    EXPECT_EQ(CharmTextProgress, 100);
    const Pix shaded = Read(text);
    EXPECT_EQ(shaded.at(25, 10), 0xFF00FFu);   // a one-pixel stroke has no depth
    EXPECT_EQ(shaded.at(10, 9), 0u);           // scheme 8: black
    QFile f(QString::fromStdString(dir.path() + "/Greyscale.tmp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray stored = f.readAll();
    f.close();
    ASSERT_EQ(stored.size(), 8 + 600);
    EXPECT_EQ(static_cast<uint8_t>(stored[0]), 30);
    EXPECT_EQ(static_cast<uint8_t>(stored[2]), 20);

    // Reuse: the stored map gives the picture its size; its pixels are ignored.
    Load(text, Pix{4, 4, std::vector<uint32_t>(16, 0xFFFFFF)});
    CharmTextEffect(text, scratch, 3, Color(0xFF00FF), true);
    EXPECT_EQ(Read(text), ExpectedAll("depth", {"3", "FF00FF"}, {t})[2]);
    // A damaged map is not trusted: the picture's own map is computed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(stored.left(100));
    f.close();
    Load(text, t);
    CharmTextEffect(text, scratch, 0, Color(0xFF00FF), true);
    EXPECT_EQ(Read(text), ExpectedAll("depth", {"0", "FF00FF"}, {t})[2]);
    // Reuse without a stored map computes it and writes it.
    QFile::remove(QString::fromStdString(dir.path() + "/Greyscale.tmp"));
    Load(text, t);
    CharmTextEffect(text, scratch, 1, Color(0xFF00FF), true);
    EXPECT_EQ(Read(text), ExpectedAll("depth", {"1", "FF00FF"}, {t})[2]);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.path() + "/Greyscale.tmp")));
    // Depths 1..3: shade values 160, 224 and 288 (255).
    Pix small{9, 9, std::vector<uint32_t>(81, 0xFFFFFF)};
    for (int y = 1; y < 8; ++y)
        for (int x = 1; x < 8; ++x) small.px[static_cast<size_t>(y * 9 + x)] = 0;
    Load(text, small);
    CharmTextEffect(text, scratch, 0, Color(0xFF00FF), false);
    const auto e = ExpectedAll("depth", {"0", "FF00FF"}, {small});
    EXPECT_EQ(e[1].px, (std::vector<uint32_t>{3, 1}));
    EXPECT_EQ(Read(text), e[2]);
    EXPECT_EQ(Read(text).at(4, 4), 0xFFFFFFu);
    EXPECT_EQ(Read(text).at(2, 2), 0xA0A0A0u);
    FolderTemp = savedTemp;
}
