// Text among the charm elements: the text box with its layout (inline bold,
// italic and underline codes, field keys, word wrap), the text settings, and
// the labels (a pen's symbol or a number). Text is laid out at a high
// resolution in a hidden picture and stretched into the tile buffers.
#include <cmath>
#include <map>
#include <vector>

#include <QFontDatabase>

#include "core/b_Controls.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "pattern/b_TextKeys.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/b_CharmDraw.h"
#include "render/b_Tiles.h"
#include "render/b_WorkPictures.h"

namespace tme {

namespace {

// Pixels of the text picture per element unit (the single-precision value
// of 1536 / 25.4).
constexpr float kCharmTextScale = 60.472443f;
// The largest text or label picture drawn (pixels); a larger box is left
// out rather than allocated.
constexpr int64_t kCharmTextPixelsMax = int64_t(48) * 1024 * 1024;

// The picture size for a half size (element units) at resolution k, pixels;
// 0 when the size is not a drawable one.
int64_t CharmTextPixels(float half, int16_t k) {
    const double v = std::floor(static_cast<double>(kCharmTextScale * half) + 0.5) * k;
    if (!(v >= 1.0) || v > 1.0e9) return 0;
    return static_cast<int64_t>(v);
}

bool CharmTextSizeOk(int64_t w, int64_t h) { return w >= 1 && h >= 1 && w * h <= kCharmTextPixelsMax; }

// A word that is one of the inline codes, as its letter ('b', 'i', 'u'),
// else 0.
char CharmCodeOf(const std::string& word) {
    if (word.size() != 2 || word[0] != '/') return 0;
    const char c = static_cast<char>(word[1] | 0x20);
    return c == 'b' || c == 'i' || c == 'u' ? c : 0;
}

void CharmTextPictureReset(DrawSurface& pic, const std::string& font, float points) {
    pic.SetScaleMode(vbTwips);
    pic.ClearPicture();
    pic.SetFontName(CharmFontFamily(font));
    pic.SetFontSize(points);
    pic.SetFontBold(false);
    pic.SetFontItalic(false);
    pic.SetFontUnderline(false);
    pic.SetFontTransparent(true);
}

// The colour of an element colour index; false outside the colour table.
bool CharmIndexColor(const c_Object& o, int32_t index, Color& colour) {
    if (index < 0 || index > 15) return false;
    o.ElementColor(static_cast<int16_t>(index), colour);
    return true;
}

// The object's text, made the default text when empty.
void CharmTextDefault(c_Object& o) {
    if (o.CharmText.empty()) o.CharmText = LangText(0x360C);
}

// The value of a colour's pixels in a 32-bit picture, as the glyphs of a
// text are painted.
uint32_t CharmInkPixel(Color c) {
    const Color t = TranslateColor(c);
    return 0xFF000000u | (static_cast<uint32_t>(t.Red()) << 16) | (static_cast<uint32_t>(t.Green()) << 8) | t.Blue();
}

// The one value of every pixel of a 32-bit picture; false when it has
// pixels of two values (or is none).
bool CharmOneValue(const QImage& image, uint32_t& value) {
    if (image.format() != QImage::Format_RGB32 || image.isNull()) return false;
    value = reinterpret_cast<const uint32_t*>(image.constScanLine(0))[0];
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const uint32_t* p = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (p[x] != value) return false;
    }
    return true;
}

// Draws the words into the text picture by draw(), or lays the pixels an
// alike drawing of this view left: the same words (words names them, with
// the field keys of the window filled in when keys is set) on a picture of
// one colour with the same size, font and position. The glyphs are painted
// in the fore colour alone, over a transparent background, and where they
// fall does not depend on the colours: a drawing in other colours is the
// kept one with its glyph pixels in this fore colour and every other pixel
// in this picture's colour. The picture is left as drawing it leaves it: its
// pixels, its current position and its font.
template <typename Draw>
void CharmTextShared(DrawSurface& pic, const std::string& words, bool keys, int16_t windowSlot, Draw&& draw) {
    CharmShared* shared = CharmSharedNow();
    if (shared == nullptr || pic.HasPicture() || !pic.FontTransparent() || pic.ImageFormat() != QImage::Format_RGB32) {
        draw();
        return;
    }
    std::string key;
    const auto put = [&key](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    const auto putText = [&key, &put](const std::string& t) {
        put(t.size());
        key += t;
    };
    putText(words);
    if (keys && words.find('@') != std::string::npos) {
        put(windowSlot);
        std::vector<std::string> lines;
        const int16_t n = SplitList(words, "\r\n", lines, true);
        for (int16_t li = 1; li <= n; ++li) putText(TextKeysExpand(windowSlot, lines[static_cast<size_t>(li)]));
    }
    put(TwipsPerPixelX);
    put(TwipsPerPixelY);
    put(pic.PixelWidth());
    put(pic.PixelHeight());
    put(pic.ScaleMode());
    put(pic.FontSize());
    put(pic.CurrentX());
    put(pic.CurrentY());
    putText(pic.Font().key().toStdString());
    putText(pic.Font().families().join(QLatin1Char(',')).toStdString());
    put(pic.Font().kerning());
    put(pic.Font().hintingPreference());
    const uint32_t ink = CharmInkPixel(pic.ForeColor());
    const auto it = shared->Texts.find(key);
    if (it != shared->Texts.end() && it->second.Picture.size() == pic.Image().size()) {
        const CharmTextDrawn& drawn = it->second;
        const QImage& before = pic.Image();
        const uint32_t back = reinterpret_cast<const uint32_t*>(before.constScanLine(0))[0];
        // In the kept colours: the kept picture itself (its pixels shared).
        const bool same = ink == drawn.Ink && back == drawn.Back;
        QImage after = same ? drawn.Picture : QImage(before.size(), QImage::Format_RGB32);
        bool plain = !after.isNull() && before.format() == QImage::Format_RGB32;
        const int w = before.width();
        for (int y = 0; plain && same && y < before.height(); ++y) {
            const uint32_t* was = reinterpret_cast<const uint32_t*>(before.constScanLine(y));
            for (int x = 0; x < w; ++x) plain = plain && was[x] == back;
        }
        for (int y = 0; plain && !same && y < before.height(); ++y) {
            const uint32_t* was = reinterpret_cast<const uint32_t*>(before.constScanLine(y));
            const uint32_t* kept = reinterpret_cast<const uint32_t*>(drawn.Picture.constScanLine(y));
            uint32_t* out = reinterpret_cast<uint32_t*>(after.scanLine(y));
            for (int x = 0; x < w; ++x) {
                plain = plain && was[x] == back;
                out[x] = kept[x] == drawn.Ink ? ink : back;
            }
        }
        if (plain) {
            ++CharmSharedTextUses;
            pic.ImageRef() = std::move(after);
            pic.SetFontBold(drawn.Bold);
            pic.SetFontItalic(drawn.Italic);
            pic.SetFontUnderline(drawn.Underline);
            pic.SetCurrentX(drawn.EndX);
            pic.SetCurrentY(drawn.EndY);
            pic.RefreshLater();
            return;
        }
        draw();
        return;
    }
    uint32_t back = 0;
    const bool plain = it == shared->Texts.end() && CharmOneValue(pic.Image(), back) && back != ink;
    draw();
    if (!plain) return;
    // Kept when the glyphs are told from the background: every pixel is
    // one or the other.
    CharmTextDrawn drawn;
    drawn.Picture = pic.Image().copy();
    drawn.Ink = ink;
    drawn.Back = back;
    if (drawn.Picture.format() != QImage::Format_RGB32) return;
    const int w = drawn.Picture.width();
    for (int y = 0; y < drawn.Picture.height(); ++y) {
        const uint32_t* p = reinterpret_cast<const uint32_t*>(drawn.Picture.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (p[x] != back && p[x] != ink) return;
    }
    drawn.EndX = pic.CurrentX();
    drawn.EndY = pic.CurrentY();
    drawn.Bold = pic.FontBold();
    drawn.Italic = pic.FontItalic();
    drawn.Underline = pic.FontUnderline();
    const auto bytes = static_cast<size_t>(drawn.Picture.sizeInBytes());
    if (shared->Room(bytes)) {
        shared->Bytes += bytes;
        shared->Texts.emplace(std::move(key), std::move(drawn));
    }
}

} // namespace

std::string CharmFontFamily(const std::string& name) {
    static std::map<std::string, std::string> known;
    const auto it = known.find(name);
    if (it != known.end()) return it->second;
    std::string chosen = name;
    const QString family = AnsiToQString(name);
    if (!QFontDatabase::hasFamily(family)) {
        const char* metric = nullptr;
        if (family.compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0) metric = "Liberation Sans";
        else if (family.compare(QStringLiteral("Times New Roman"), Qt::CaseInsensitive) == 0) metric = "Liberation Serif";
        if (metric != nullptr && QFontDatabase::hasFamily(QString::fromLatin1(metric))) chosen = metric;
    }
    known.emplace(name, chosen);
    return chosen;
}

void CharmTextLayout(DrawSurface& pic, const std::string& text, int16_t windowSlot, float top) {
    const float W = pic.Width(), H = pic.Height();
    // 1.
    bool underlineOn = false, blankUnderlined = false;
    pic.SetCurrentX(0.0f);
    pic.SetCurrentY(top);
    // 2.
    std::vector<std::string> lines;
    const int16_t n = SplitList(text, "\r\n", lines, true);
    // 3.
    for (int16_t li = 1; li <= n; ++li) {
        const std::string& raw = lines[static_cast<size_t>(li)];
        // 3.1
        if (raw.empty()) {
            pic.SetCurrentX(0.0f);
            pic.Print("", true);
            continue;
        }
        // 3.2
        std::string line = raw;
        // Field keys take the information of the window's pattern; without
        // a pattern the line is drawn as written, keys and all.
        line = TextKeysExpand(windowSlot, line);
        if (line.empty()) continue;
        // 3.3
        const std::string visible = StrReplace("/u", "", StrReplace("/i", "", StrReplace("/b", "", line)));
        if (TrimBlanks(visible).empty()) continue;
        // 3.4
        std::vector<std::string> words;
        const int16_t wc = SplitList(line, " ", words, true);
        std::string buffer;
        pic.SetCurrentX(0.0f);
        float lastX = 0.0f;
        // 3.5
        for (int16_t wi = 1; wi <= wc; ++wi) {
            const std::string& word = words[static_cast<size_t>(wi)];
            const char code = CharmCodeOf(word);
            if (code == 'b') {
                pic.SetFontBold(!pic.FontBold());
                continue;
            }
            if (code == 'i') {
                pic.SetFontItalic(!pic.FontItalic());
                continue;
            }
            if (code == 'u') {
                pic.SetFontUnderline(!pic.FontUnderline());
                underlineOn = !underlineOn;
                blankUnderlined = false;
                continue;
            }
            const std::string candidate = buffer.empty() ? word : " " + word;
            const float width = pic.TextWidth(candidate);
            if (lastX + width <= W) {
                if (!buffer.empty()) {
                    if (underlineOn && !blankUnderlined) {
                        pic.SetFontUnderline(false);
                        pic.Print(" ", false);
                        pic.SetFontUnderline(true);
                        blankUnderlined = true;
                    } else {
                        pic.Print(" ", false);
                    }
                }
                pic.Print(word, false);
                buffer += candidate;
            } else {
                pic.Print("", true);
                buffer = word;
                pic.Print(word, false);
            }
            lastX = pic.CurrentX();
            if (pic.CurrentY() >= H) return;
        }
        // 3.6
        pic.Print("", true);
    }
}

void CharmTextSettings(CharmPass& pass, const CharmElement& e) {
    const double a = std::isfinite(e.X1) ? RoundHalfEven(e.X1) : 0.0;
    pass.TextBackIndex = a >= INT16_MIN && a <= INT16_MAX ? static_cast<int16_t>(a) : int16_t{0};
    pass.TextTop = e.Y1;
}

void CharmTextBoxDraw(CharmPass& pass, const CharmElement& e) {
    c_Object& o = *pass.Obj;
    // 1. (kind 12 ends here)
    CharmTextDefault(o);
    if (e.Kind != 11) return;
    // 2.
    const int16_t k = (e.Flags & 2) != 0 ? 2 : 1;
    pass.TextResolution = k;
    // 3.
    const bool small = (e.Style & 2) != 0;
    if (!small) {
        const double top = std::floor(static_cast<double>(kCharmTextScale * pass.TextTop) + 0.5) * k;
        pass.TopOffset = std::isfinite(top) ? static_cast<float>(top) : 0.0f;
    }
    // 4.-6.
    DrawSurface& pic = WorkPicture(WorkPictureKind::XFerPI, 0);
    const int64_t W = CharmTextPixels(e.X2, k), H = CharmTextPixels(e.Y2, k);
    if (!CharmTextSizeOk(W, H)) return;
    CharmTextPictureReset(pic, "Arial", small ? 48.0f : 72.0f);
    pic.SetSize(static_cast<float>(W) * TwipsPerPixelX, static_cast<float>(H) * TwipsPerPixelY);
    pic.SetBackColor(Color(0xFFFFFF));
    pic.Cls();
    pic.SetForeColor(Color(0));
    // 7.
    std::array<int32_t, 8> r{};
    const bool meets = BlitRectFit(pass.P, pass.TileW, pass.TileH, pic.PixelWidth(), pic.PixelHeight(), r);
    const float top = pass.TopOffset * TwipsPerPixelY;
    Color back(0);
    const bool opaque = pass.TextBackIndex != 0 && CharmIndexColor(o, pass.TextBackIndex, back);
    if (meets) {
        // 8. A transparent text: black glyph holes in both buffers.
        if (!opaque) {
            CharmTextShared(pic, o.CharmText, true, o.OwnerWindow,
                            [&] { CharmTextLayout(pic, o.CharmText, o.OwnerWindow, top); });
            StretchBlt(pass.Mask->hDC(), r[4], r[5], r[6], r[7], pic.hDC(), r[0], r[1], r[2], r[3], SRCAND);
            StretchBlt(pass.Colors->hDC(), r[4], r[5], r[6], r[7], pic.hDC(), r[0], r[1], r[2], r[3], SRCAND);
        }
        // 9.-11. The glyphs in their colour.
        pic.SetBackColor(opaque ? back : Color(0));
        pic.Cls();
        Color ink(0);
        o.ElementColor(e.ColorIndex, ink);
        pic.SetForeColor(ink);
        pic.SetFontBold(false);
        pic.SetFontItalic(false);
        pic.SetFontUnderline(false);
        CharmTextShared(pic, o.CharmText, true, o.OwnerWindow,
                        [&] { CharmTextLayout(pic, o.CharmText, o.OwnerWindow, top); });
        StretchBlt(pass.Colors->hDC(), r[4], r[5], r[6], r[7], pic.hDC(), r[0], r[1], r[2], r[3],
                   opaque ? SRCCOPY : SRCPAINT);
    }
    // 12.
    PictureClear(pic);
}

void CharmLabelDraw(CharmPass& pass, const CharmElement& e) {
    c_Object& o = *pass.Obj;
    const int16_t style = CfgDispStyl;
    std::string text;
    std::string font = "Arial";
    Color ink(0);
    if (e.Kind == 50) {
        // 1. The pen of the pattern shown in the object's window.
        const std::shared_ptr<c_Object> doc = ObjectOfWindowIfAny(o.OwnerWindow);
        if (!doc) return;
        const int32_t s = doc->ClassPenColor(e.Number, 3).Number;
        const WindowSlot* win = WindowIfUsed(o.OwnerWindow);
        const int16_t show = win != nullptr ? win->ShowSymbols : int16_t{0};
        const bool shown = s > 0 && (style == 3 || (show == 1 && (style < 3 || (style == 4 && (CfgBehavior & 512) != 0))));
        if (!shown) return;
        font = doc->ClassPenColor(e.Number, 4).Text;
        ink = Color::FromLong(doc->ClassPenColor(e.Number, 2).Number);
        // 5.
        if (style == 3 && CfgDspByCol != 0) {
            text = std::to_string(e.Number);
        } else {
            text = std::string(1, static_cast<char>(s & 0xFF));
            if (s > 255) text.insert(text.begin(), static_cast<char>((s / 256) & 0xFF));
        }
    } else {
        text = std::to_string(e.Kind - 50);
        o.ElementColor(e.ColorIndex, ink);
    }
    // 2.-4.
    const int16_t k = (e.Flags & 2) != 0 ? 2 : 1;
    const int64_t W0 = CharmTextPixels(e.X2, k), H0 = CharmTextPixels(e.Y2, k);
    if (!CharmTextSizeOk(W0, H0)) return;
    DrawSurface& pic = WorkPicture(WorkPictureKind::XFerPI, 0);
    CharmTextPictureReset(pic, font.empty() ? std::string("Arial") : font, 48.0f);
    pic.SetSize(static_cast<float>(W0) * TwipsPerPixelX, static_cast<float>(H0) * TwipsPerPixelY);
    // 6.
    std::array<int32_t, 8> r{};
    const bool meets = BlitRectFit(pass.P, pass.TileW, pass.TileH, pic.PixelWidth(), pic.PixelHeight(), r);
    if (meets) {
        // 7., 8. Black glyphs on white into both buffers.
        const float x = (pic.Width() - pic.TextWidth(text)) / 2.0f;
        const float y = (pic.Height() - pic.TextHeight(text)) / 2.0f;
        pic.SetBackColor(Color(0xFFFFFF));
        pic.Cls();
        pic.SetForeColor(Color(0));
        pic.SetCurrentX(x);
        pic.SetCurrentY(y);
        CharmTextShared(pic, text, false, 0, [&] { pic.Print(text, false); });
        StretchBlt(pass.Mask->hDC(), r[4], r[5], r[6], r[7], pic.hDC(), r[0], r[1], r[2], r[3], SRCAND);
        StretchBlt(pass.Colors->hDC(), r[4], r[5], r[6], r[7], pic.hDC(), r[0], r[1], r[2], r[3], SRCAND);
        // 9., 10. The glyphs in the label colour.
        pic.SetBackColor(Color(0));
        pic.Cls();
        pic.SetForeColor(ink);
        pic.SetCurrentX(x);
        pic.SetCurrentY(y);
        CharmTextShared(pic, text, false, 0, [&] { pic.Print(text, false); });
        StretchBlt(pass.Colors->hDC(), r[4], r[5], r[6], r[7], pic.hDC(), r[0], r[1], r[2], r[3], SRCPAINT);
    }
    // 11.
    PictureClear(pic);
}

} // namespace tme
