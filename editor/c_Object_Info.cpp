// The pattern object: the texts that describe it. View and file statistics,
// size and fabric, the information texts, one thread of a pen and single
// information items.
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "pattern/c_Object.h"
#include "render/b_PictureEffects.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"

namespace tme {

namespace {

// Builds the readable descriptions of a pattern from its fields, without changing the object.
// Small helpers format numbers, file sizes, dates, fabric counts and dimensions, and the methods
// join them with translated texts into headed lines or return one item by number. Sizes depend on
// the type of design: embroidery and quilting are measured in millimetres, the others in stitches
// on a fabric count. The strings hold ANSI bytes, so Qt is used only where dates, paths or letter
// case need it.
const std::string kObjInfoHeading = "\xBB ";   // "» "
// Counted in bytes of the ANSI text, not counting the three dots added after a cut.
constexpr size_t kObjInfoNotesShown = 80;

std::string ObjInfoNumber(int64_t v) { return std::to_string(v); }

std::string ObjInfoDecimal(double v, int16_t decimals) { return FormatDecimal(v, decimals, false); }

// A byte count as "1.37 MB,  1.440.040 bytes" (K below one megabyte).
std::string ObjInfoSizeText(int64_t n) {
    const std::string bytes = NumberWithSeparators(n, ".");
    // The limit is 1024 * 1024: exactly 1048576 bytes already reads as 1.00 in megabytes, one byte
    // less is still given in K.
    return n >= 1048576 ? LangText(TextId(0x2C98), ObjInfoDecimal(static_cast<double>(n) / 1048576.0, 2), bytes)
                        : LangText(TextId(0x2C99), ObjInfoDecimal(static_cast<double>(n) / 1024.0, 2), bytes);
}

// A bitmap row: the bytes rounded up to a multiple of 4.
int64_t ObjInfoRowBytes(int64_t n) { return (n + 3) / 4 * 4; }

// The date and time in the system's general form: the short date and the
// time with seconds.
std::string ObjInfoDateTime(const QDateTime& t) {
    const QLocale locale = QLocale::system();
    // The long time form without its time zone.
    const QString longTime = locale.timeFormat(QLocale::LongFormat);
    // Copies the format without the letter t, which stands for the time zone in Qt formats. A t
    // between single quotes is literal text and stays. HH:mm:ss t becomes HH:mm:ss, once trimmed
    // reaches the blank left behind.
    QString format;
    bool quoted = false;
    for (QChar c : longTime) {
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) continue;
        format += c;
    }
    return QStringToAnsi(locale.toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                         locale.toString(t.time(), format.trimmed()));
}

// A fabric count as the size check leaves it: below 1 counts as 14.
int32_t ObjInfoFabricCount(int16_t count) { return count < 1 ? 14 : count; }

// The fabric text of counts fx and fy per inch.
std::string ObjInfoFabricText(int32_t fx, int32_t fy) {
    // The text receives 1 for a square count and 2 for two different ones, to choose its wording.
    // The second part converts to threads per centimetre: 14 per inch gives 14 / 2.54 = 5.5.
    const std::string n = fx == fy ? "1" : "2";
    return LangText(0x5044, ObjInfoNumber(fx), ObjInfoNumber(fy), n) + " " +
           LangText(0x5046, ObjInfoDecimal(fx / 2.54, 1), ObjInfoDecimal(fy / 2.54, 1), n);
}

// The size text: millimetres and inches of an embroidery or quilting
// design, else stitches with inches and centimetres on the fabric.
std::string ObjInfoSizeOf(const c_Object& o) {
    const std::string w = ObjInfoNumber(o.Width), h = ObjInfoNumber(o.Height);
    // For these types width and height already are millimetres, so the fabric count plays no part:
    // 254 gives 10.0 inches.
    if (o.ClassIsTyp(0) != 0)
        return LangText(0x5042, w, h, ObjInfoDecimal(o.Width / 25.4, 1), ObjInfoDecimal(o.Height / 25.4, 1));
    // Held as double so that the divisions below keep their fractions. 140 stitches on count 14
    // give 10.0 inches and 25.4 centimetres.
    const double fx = ObjInfoFabricCount(o.FabricX), fy = ObjInfoFabricCount(o.FabricY);
    return LangText(0x5041, w, h) + " " +
           LangText(0x5045, ObjInfoDecimal(o.Width / fx, 1), ObjInfoDecimal(o.Height / fy, 1),
                    ObjInfoDecimal(o.Width * 2.54 / fx, 1), ObjInfoDecimal(o.Height * 2.54 / fy, 1));
}

} // namespace

// Describes the view as it is on screen, then the file if the window has a path that exists. The
// file part is left out for a pattern not yet saved.
std::string c_Object::ClassMiscInfo() const {
    const bool millimetres = ClassIsTyp(0) != 0;
    const std::string unitOne = millimetres ? "mm" : LangText(TextId(0x2C91));
    const std::string unitMany = millimetres ? "mm" : LangText(TextId(0x2C92));
    const int64_t vw = IntDiv(ClassWorkspace(1), TwipsPerPixelX);
    const int64_t vh = IntDiv(ClassWorkspace(2), TwipsPerPixelY);
    const float cellW = ZoomX[0] / TwipsPerPixelX;
    const float cellH = ZoomY[0] / TwipsPerPixelY;
    // Stays 0 without a canvas, and the 8-bit size below is then listed too.
    int32_t colours = 0;
    if (const auto* canvas = qobject_cast<const PictureBox*>(ViewPicture[0].data())) {
        colours = PictureCountColors(*canvas);
    }
    // Estimates the view as an uncompressed bitmap: padded rows plus a header of 40 bytes. For 101
    // by 10 pixels a row of 303 bytes becomes 304, in all 3080. With 8 bits a row is 104 and a
    // palette of 256 entries of 4 bytes is added, in all 2104.
    const int64_t size24 = vh * ObjInfoRowBytes(3 * vw) + 40;
    const int64_t size8 = vh * ObjInfoRowBytes(vw) + 40 + 1024;

    const std::string line = LineBreak + "   ";
    std::string t = kObjInfoHeading + LangText(TextId(0x2C8A));
    t += line + LangText(TextId(0x2C8C), ObjInfoNumber(DrawTime));
    t += line + ObjInfoNumber(Width) + "x" + ObjInfoNumber(Height) + " " + unitMany;
    t += line + LangText(TextId(0x2C93), ObjInfoDecimal(cellW, 2), ObjInfoDecimal(cellH, 2), unitOne);
    t += line + LangText(TextId(0x2C94), ObjInfoNumber(vw), ObjInfoNumber(vh));
    t += line + LangText(TextId(0x2C95), NumberWithSeparators(colours, "."));
    t += line + LangText(TextId(0x2C96), ObjInfoSizeText(size24));
    // An 8-bit bitmap can hold no more than 256 colours, so its size is given only if the view
    // fits.
    if (colours <= 256) t += line + LangText(TextId(0x2C97), ObjInfoSizeText(size8));

    ObjectWindowRecord window;
    if (WindowRecordRead(window) && !window.FilePath.empty() && FileExists(window.FilePath, true)) {
        // FileCheckedName is set by the FileExists call just above; another check in between would
        // replace it.
        const QFileInfo file(AnsiPath(FileCheckedName));
        t += LineBreak + kObjInfoHeading + LangText(TextId(0x2C8B));
        if (LoadTime != 0) t += line + LangText(TextId(0x2C8D), ObjInfoNumber(LoadTime));
        t += line + LangText(TextId(0x2C8E), ObjInfoDateTime(file.lastModified()));
        const std::string extension = QStringToAnsi(AnsiToQString(FilePart(8, window.FilePath)).toLower());
        t += line + ObjInfoSizeText(file.size()) + ",  ." + extension;
    }
    return t;
}

// Returns maker, number and name of one thread as a single text, for mode 1 only. Pen 0 is
// accepted here, unlike in ClassPenInfo, and a bad index gives an empty text.
std::string c_Object::ClassPalInfo(int16_t mode, int16_t pen, int16_t thread) const {
    if (mode != 1) return {};
    if (pen < 0 || pen > PenCount || static_cast<size_t>(pen) >= Pens.size() || thread < 1 || thread > 4) return {};
    const PalEnt& p = Pens[static_cast<size_t>(pen)];
    return p.MakerName[thread] + " " + p.FlossNo[thread] + " " + p.FlossName[thread];
}

// Returns one field of one thread. A question mark means that the pen or thread number is out of
// range, while an empty text means an unused thread or an unknown item.
std::string c_Object::ClassPenInfo(int16_t pen, int16_t item, int16_t thread) const {
    if (!Between(pen, 1, PenCount) || static_cast<size_t>(pen) >= Pens.size() || !Between(thread, 1, 4)) return "?";
    const PalEnt& p = Pens[static_cast<size_t>(pen)];
    if (p.MakerCode[thread].empty()) return {};
    switch (item) {
    case 1: return p.MakerCode[thread];
    case 2: return p.FlossNo[thread];
    case 3: return p.FlossName[thread];
    case 4: return p.MakerName[thread];
    default: return {};
    }
}

std::string c_Object::ClassPropInfo() const {
    int32_t fx = ObjInfoFabricCount(FabricX), fy = ObjInfoFabricCount(FabricY);
    if (ClassIsTyp(2) != 0) {
        // Only the fabric line shows the tenfold count, 14 becoming 140. ObjInfoSizeOf reads the
        // fields itself and keeps using the plain count.
        fx *= 10;
        fy *= 10;
    }
    std::string t = kObjInfoHeading + LangText(0x5040) + ": " + ObjInfoSizeOf(*this) + LineBreak + kObjInfoHeading +
                    LangText(0x5043) + ": " + ObjInfoFabricText(fx, fy);
    if (ClassIsTyp(0) != 0) {
        // Machine designs report the stitch counters, the other embroidery types the run counters.
        const bool machine = ClassIsTyp(1) != 0;
        t += LineBreak + kObjInfoHeading + LangText(0x5603, ObjInfoNumber(machine ? EmbStitchCount : EmbRunCount));
        t += LineBreak + kObjInfoHeading + LangText(0x5604, ObjInfoNumber(machine ? EmbStitchMarked : EmbRunMarked));
    }
    return t;
}

std::string c_Object::ClassInfoInfo(int16_t tripleAmpersands) const {
    std::string notes = Notes;
    if (notes.size() > kObjInfoNotesShown) {
        notes.resize(kObjInfoNotesShown);
        notes += "...";
    }
    // The empty test uses the raw field and not the shown text, since a quoted empty title would
    // no longer be empty. The reference also avoids copying the full notes.
    const struct {
        const std::string& value;
        int16_t id;
        std::string shown;
    } entries[] = {
        {Title, TextId(0x4801), Quoted(Title, true)},
        {Author, TextId(0x4802), Author},
        {Copyright, TextId(0x4803), Copyright},
        {Company, TextId(0x4804), Company},
        {Website, TextId(0x4805), Website},
        {EMail, TextId(0x4810), EMail},
        {Keywords, TextId(0x4806), Keywords},
        {Notes, TextId(0x4807), notes},
    };
    std::string t;
    for (const auto& e : entries) {
        if (e.value.empty()) continue;
        // The break depends on the place in the table, not on what was written before. Without a
        // title, t therefore starts with a break when it reaches TrimNewlines.
        if (&e != &entries[0]) t += LineBreak;
        t += kObjInfoHeading + LangText(e.id) + ": " + e.shown;
    }
    // Done on the finished text, so ampersands in the translated captions are tripled too: A & B
    // becomes A &&& B.
    if (tripleAmpersands != 0) t = StrReplace("&", "&&&", t);
    return TrimNewlines(t, false);
}

std::string c_Object::ClassPtnInfo(int16_t item) const {
    switch (item) {
    case 1: return Title;
    case 2: return Author;
    case 3: return Copyright;
    case 4: return Company;
    case 5: return Website;
    case 6: return Keywords;
    case 7: return TrimNewlines(CoverText, true);
    case 8: return TrimNewlines(Notes, true);
    case 9: return ObjInfoSizeOf(*this);
    // Gives the plain count even for the type whose count ClassPropInfo multiplies by ten.
    case 10: return ObjInfoFabricText(ObjInfoFabricCount(FabricX), ObjInfoFabricCount(FabricY));
    default: return {};
    }
}

} // namespace tme
