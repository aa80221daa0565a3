/*
 * Dresses the main window from picture files: skin pictures go into panel controls and rulers, a
 * texture becomes the embroidery background, and a start logo is placed in the empty client area.
 * SkinPicturesLoad walks a fixed table, sets the skin colours and then draws what depends on them.
 * The background runs from work picture AnyEmbBck 0, the untouched source, to AnyEmbBck 1, the
 * adjusted result, so BackgroundTextureLoad has to come before BackgroundPictureRefresh. The logo
 * passes through two caches: StartLogoShow holds the finished piece in memory, and behind it
 * StartLogoPieceKept looks for a copy on disk before StartLogoPiece composes one from the logo
 * file.
 */
#include "mainwindow/b_SkinPictures.h"

#include "render/b_PictureEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include <FreeImage.h>

#include "core/UI_Tooltip.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/c_Config.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "mainwindow/b_Panels.h"
#include "core/b_Skins.h"
#include "platform/Gdi.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"
#include "render/b_TintTables.h"
#include "render/b_WorkPictures.h"
#include "platform/Ansi.h"
#include "platform/SafeFile.h"
#include "core/c_Lang.h"

#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QPainter>
#include <QPolygon>

namespace tme {

// The position in this table is the entry number that SkinPictureTarget switches on, and
// SkinPicturesLoad treats entries 8, 10 and 11 specially. Moving, adding or removing a row means
// changing those places and the loop bound of 13 as well.
const SkinPictureEntry kSkinPictureTable[13] = {
    {"main-avc.png", "sPal"},       {"main-txt.png", "tPal"},       {"main-fun1.png", "pMsk(0)"},
    {"main-fun2.png", "pMsk(1)"},   {"main-fun3.png", "pMsk(2)"},   {"main-fun4.png", "pMsk(3)"},
    {"main-fun5.png", "pMsk(4)"},   {"main-btn.png", "cMsk"},       {"cha-inf.png", "AvInf(0)"},
    {"mrk-usr.png", "AvInf(1)"},    {"edr-ruh.png", "AnyRulBck(0)"}, {"edr-ruv.png", "AnyRulBck(1)"},
    {"main-clk.png", "Clock"},
};

namespace {

namespace sfs = std::filesystem;

// Gives the surface for a table position: positions 2 to 6 are pMsk 0 to 4, so entry 4 is pMsk[2].
// The result is null for a number outside the table and for a control that does not exist; the
// caller skips both.
DrawSurface* SkinPictureTarget(MainPanels& p, int entry) {
    switch (entry) {
    case 0: return p.sPal;
    case 1: return p.tPal;
    case 2: case 3: case 4: case 5: case 6: return p.pMsk[static_cast<size_t>(entry - 2)];
    case 7: return p.cMsk;
    case 8: return p.AvInf[0];
    case 9: return p.AvInf[1];
    case 10: return &WorkPicture(WorkPictureKind::AnyRulBck, 0);
    case 11: return &WorkPicture(WorkPictureKind::AnyRulBck, 1);
    case 12: return p.Clock;
    default: return nullptr;
    }
}

// The palette-list button beside the list box: a raised face of the
// panel's colour with a small arrow pointing down, the look of a button
// that opens a menu.
QImage MenuButtonPicture(int w, int h, Color face, Color ink) {
    // At least one pixel each way, because a painter cannot work on an empty image.
    QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    img.fill(ToQColor(face));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0xFF, 0xFF, 0xFF));
    p.drawLine(0, 0, img.width() - 1, 0);
    p.drawLine(0, 0, 0, img.height() - 1);
    // The grey edges are drawn after the white ones and so own the shared corners at top right and
    // bottom left.
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(img.width() - 1, 0, img.width() - 1, img.height() - 1);
    p.drawLine(0, img.height() - 1, img.width() - 1, img.height() - 1);
    // The arrow scales with the shorter side. A 20 x 16 face gives half = 16 / 5 = 3 and the
    // centre (10, 8), so the triangle runs from (7, 7) and (13, 7) down to (10, 10).
    const int half = std::max(2, std::min(img.width(), img.height()) / 5);
    const int cx = img.width() / 2;
    const int cy = img.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(ink));
    p.drawPolygon(QPolygon({QPoint(cx - half, cy - half / 2), QPoint(cx + half, cy - half / 2),
                            QPoint(cx, cy + half / 2 + 1)}));
    // The painter has to let go of the image before the image is returned.
    p.end();
    return img;
}

// Only a PictureBox has something on screen to repaint. For a plain DrawSurface, or null, the cast
// gives null and nothing happens.
void SkinPictureRefresh(DrawSurface* s) {
    if (auto* box = dynamic_cast<PictureBox*>(s)) box->Refresh();
}

} // namespace

int SkinPicturesLoad(MainPanels& panels) {
    const std::string folder = SkinFolder();
    int loaded = 0;
    for (int i = 0; i < 13; ++i) {
        DrawSurface* target = SkinPictureTarget(panels, i);
        if (!target) continue;
        const QImage picture = PictureLoadPlainPng(folder + kSkinPictureTable[i].File);
        if (picture.isNull()) continue;
        // The rulers' skins take the picture's size; the panel controls keep
        // their design size and show the picture at their top left.
        if (i == 10 || i == 11) target->SetPixelSize(picture.width(), picture.height());
        target->SetPicture(picture);
        SkinPictureRefresh(target);
        ++loaded;
        // The list panel's LbInf shows the same picture as AvInf[0]. It has no table row of its
        // own, so it is not counted in the result.
        if (i == 8 && panels.LbInf) {
            panels.LbInf->SetPicture(picture);
            panels.LbInf->Refresh();
        }
    }
    // This has to come before the two palette buttons and the search picture below, which are
    // drawn from SkinColors[1] and SkinColors[2].
    SkinColorsSet();
    if (panels.AvPalSel) {
        panels.AvPalSel->SetPicture(
            MenuButtonPicture(panels.AvPalSel->width(), panels.AvPalSel->height(), SkinColors[1], SkinColors[2]));
        panels.AvPalSel->Refresh();
    }
    // The motif panel's palette button, the same face inside its frame.
    if (panels.LbFunSel) {
        // Leaves two pixels of the button's frame free on each side: a 24 x 24 button gets a 20 x
        // 20 face. The lower bound of 1 keeps a very small button from giving a negative size.
        const QSize face(std::max(1, panels.LbFunSel->width() - 4), std::max(1, panels.LbFunSel->height() - 4));
        panels.LbFunSel->setIcon(QIcon(QPixmap::fromImage(
            MenuButtonPicture(face.width(), face.height(), SkinColors[1], SkinColors[2]))));
        panels.LbFunSel->setIconSize(face);
    }
    // The grey search picture in the ramp of the light and the dark colour.
    if (panels.sPic[0] && panels.sPic[1]) {
        // sPic[0] keeps the grey original and is filled only once; sPic[1] receives the coloured
        // copy. Each skin change therefore colours the grey picture afresh instead of tinting an
        // already coloured one.
        if (!panels.sPic[0]->HasPicture()) {
            const QImage grey = PictureLoadPlainPng(AddBackslash(GuiFolder()) + "main-find.png");
            if (!grey.isNull()) {
                panels.sPic[0]->SetPixelSize(grey.width(), grey.height());
                panels.sPic[0]->SetPicture(grey);
            }
        }
        // Only an 8-bit picture with a colour table is coloured; with any other format sPic[1]
        // keeps what it shows.
        if (panels.sPic[0]->HasPicture() && panels.sPic[0]->Picture().format() == QImage::Format_Indexed8) {
            try {
                PictureColorizeGrey(*panels.sPic[0], SkinColors[1], panels.sPic[1],
                                    static_cast<int32_t>(SkinColors[2].value));
                panels.sPic[1]->Refresh();
            } catch (...) {
                // A picture that cannot be coloured keeps the old colours.
            }
        }
    }
    // ORed in, so that requests already waiting in the other bits survive.
    BrowserRefreshFlags |= 0x80;
    std::error_code ec;
    if (!FolderTemp.empty()) {
        // The error-code forms keep a folder that cannot be read from throwing; the loop just
        // ends. A file that cannot be removed does not end it, since increment sets ec anew.
        for (sfs::directory_iterator it(SysFsPath(FolderTemp), ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // "-masks.bmp" has 10 characters. The length test must come first, or size() - 10
            // would wrap around for a shorter name and compare would throw.
            if (name.size() >= 10 && name.compare(name.size() - 10, 10, "-masks.bmp") == 0 &&
                it->is_regular_file(ec))
                sfs::remove(it->path(), ec);
        }
    }
    return loaded;
}

// Works on a 32-bit copy in the library's own bitmap and replaces the caller's picture only after
// the adjustment succeeded and converted back.
bool PictureAdjustColors(QImage& picture, double brightness, double contrast, double gamma, bool invert) {
    if (picture.isNull()) return false;
    FIBITMAP* dib = PictureToImage(picture.convertToFormat(QImage::Format_RGB32));
    if (!dib) return false;
    const bool ok = FreeImage_AdjustColors(dib, brightness, contrast, gamma, invert ? TRUE : FALSE) != 0;
    if (ok) {
        const QImage adjusted = ImageToPicture(dib);
        if (!adjusted.isNull()) picture = adjusted;
    }
    // The bitmap belongs to this function and is freed whether or not the adjustment worked.
    PictureBitmapFree(dib);
    return ok;
}

bool BackgroundTextureLoad() {
    const QImage texture = PictureLoadPlainPng(AddBackslash(GuiFolder()) + "EmbBack.png");
    if (texture.isNull()) return false;
    PictureBox& box = WorkPicture(WorkPictureKind::AnyEmbBck, 0);
    box.SetPixelSize(texture.width(), texture.height());
    box.SetPicture(texture);
    return true;
}

// Starts from the untouched texture on each call, so changing a setting repeatedly does not pile
// up tints or brightness. The tone ramp runs first, brightness second, and a setting of 0 skips
// its step.
bool BackgroundPictureRefresh(std::string* message) {
    PictureBox& source = WorkPicture(WorkPictureKind::AnyEmbBck, 0);
    PictureBox& target = WorkPicture(WorkPictureKind::AnyEmbBck, 1);
    QImage picture = source.Image();
    bool ok = true;
    if (CfgDspEmbBH != 0 && !picture.isNull()) {
        // The ramp works on a surface, not on an image, so the target serves as its workspace and
        // the tinted result is read back for the brightness step.
        target.SetPixelSize(picture.width(), picture.height());
        target.SetPicture(picture.convertToFormat(QImage::Format_RGB32));
        PictureTintRamp(target, CfgDspEmbBH);
        picture = target.Image();
    }
    // On failure the picture still holds the tinted or plain texture, which is put into the target
    // below; only the return value and the message tell of the missing step.
    if (!picture.isNull() && CfgDspEmbBB != 0 && !PictureAdjustColors(picture, CfgDspEmbBB, 0, 1.0, false)) {
        ok = false;
        if (message) *message = LangText(TextId(0x2C9E));
    }
    // Without a texture both steps were skipped, so the target is emptied and the answer is still
    // true.
    if (picture.isNull()) {
        target.ClearPicture();
        return ok;
    }
    target.SetPixelSize(picture.width(), picture.height());
    target.SetPicture(picture.convertToFormat(QImage::Format_RGB32));
    return ok;
}

// In the default rounding mode nearbyint takes halves to the even neighbour: width 1000 gives
// 206.5 and so 206, width 1002 gives 207.5 and so 208. A client narrower than the logo gives a
// negative position, and the logo is cut on both sides: width 500 gives -44.
int StartLogoLeft(int clientWidth) {
    return static_cast<int>(std::nearbyint((clientWidth - kStartLogoWidth) / 2.0));
}

// Rounds as StartLogoLeft does: heights 801 and 803 give 195.5 and 196.5, and both end at 196.
int StartLogoTop(int clientHeight) {
    return static_cast<int>(std::nearbyint((clientHeight - kStartLogoHeight) / 2.0));
}

QImage StartLogoCompose(const QImage& logoFile, int clientWidth, int clientHeight, Color back) {
    if (clientWidth <= 0 || clientHeight <= 0) return {};
    PictureBox canvas;
    canvas.SetPixelSize(clientWidth, clientHeight);
    canvas.SetBackColor(back);
    // The file must hold two logo-sized halves, mask above picture, so 587 x 820 pixels; otherwise
    // the blits below would read the wrong rows.
    if (logoFile.width() != kStartLogoWidth || logoFile.height() != 2 * kStartLogoHeight) return canvas.Image();
    DrawSurface logo;
    logo.SetPixelSize(logoFile.width(), logoFile.height());
    logo.SetPicture(logoFile.convertToFormat(QImage::Format_RGB32));
    const int x = StartLogoLeft(clientWidth);
    const int y = StartLogoTop(clientHeight);
    // White mask pixels keep the background and black ones clear it to black, ready for the OR
    // that follows. The AND has to come first, as afterwards it would cut into the picture.
    BitBlt(canvas.hDC(), x, y, kStartLogoWidth, kStartLogoHeight, logo.hDC(), 0, 0, SRCAND);
    BitBlt(canvas.hDC(), x, y, kStartLogoWidth, kStartLogoHeight, logo.hDC(), 0, kStartLogoHeight, SRCPAINT);
    return canvas.Image();
}

// Must give the same pixels as the two blits of StartLogoCompose, but computes them directly and
// without a client size, so that one piece serves every window size.
QImage StartLogoPiece(const QImage& logoFile, Color back) {
    if (logoFile.width() != kStartLogoWidth || logoFile.height() != 2 * kStartLogoHeight) return {};
    // The logo file's pixels as colours: an 8-bit file through its colour
    // table, any other kind as 32-bit colour.
    const QImage logo = logoFile.format() == QImage::Format_Indexed8 ? logoFile
                                                                      : logoFile.convertToFormat(QImage::Format_RGB32);
    if (logo.isNull()) return {};
    QImage piece(kStartLogoWidth, kStartLogoHeight, QImage::Format_RGB32);
    if (piece.isNull()) return {};
    // The top byte is dropped here and set to opaque in each result pixel. With a back colour of
    // C0C0C0, mask FFFFFF and picture 000000 give FFC0C0C0, while mask 000000 and picture 123456
    // give FF123456.
    const QRgb backRgb = ColorToQRgb(TranslateColor(back)) & 0xFFFFFFu;
    // The mask ANDed onto the back colour, then the picture ORed.
    if (logo.format() == QImage::Format_Indexed8) {
        QList<QRgb> table = logo.colorTable();
        // A file may have fewer than 256 colours. Filling up with 0 keeps any byte value a valid
        // index, and the pointer below is taken only after this resize, which may move the data.
        table.resize(256, 0);
        const QRgb* colours = table.constData();
        for (int y = 0; y < kStartLogoHeight; ++y) {
            const uchar* mask = logo.constScanLine(y);
            const uchar* picture = logo.constScanLine(kStartLogoHeight + y);
            QRgb* out = reinterpret_cast<QRgb*>(piece.scanLine(y));
            for (int x = 0; x < kStartLogoWidth; ++x)
                out[x] = 0xFF000000u | (((backRgb & colours[mask[x]]) | colours[picture[x]]) & 0xFFFFFFu);
        }
    } else {
        for (int y = 0; y < kStartLogoHeight; ++y) {
            const QRgb* mask = reinterpret_cast<const QRgb*>(logo.constScanLine(y));
            const QRgb* picture = reinterpret_cast<const QRgb*>(logo.constScanLine(kStartLogoHeight + y));
            QRgb* out = reinterpret_cast<QRgb*>(piece.scanLine(y));
            for (int x = 0; x < kStartLogoWidth; ++x)
                out[x] = 0xFF000000u | (((backRgb & mask[x]) | picture[x]) & 0xFFFFFFu);
        }
    }
    return piece;
}

// Only the position depends on the client size, so a resize can call this again with the same
// piece. A client without area gets an empty logo.
void StartLogoPut(MainClient& client, const QImage& piece, Color back) {
    const int w = client.width(), h = client.height();
    if (w <= 0 || h <= 0) {
        client.SetStartLogo({}, {}, {}, {});
        return;
    }
    client.SetStartLogo(piece, QPoint(StartLogoLeft(w), StartLogoTop(h)), QSize(w, h),
                        QColor(ColorToQRgb(TranslateColor(back))));
}

namespace {

// The logo's piece kept in the user's folder from start to start, under the
// logo file it was made of (path, size, time) and the background colour: a
// start reads it back instead of unpacking the file and composing it anew.
// A kept piece that does not match in every respect (or is damaged) is made
// again and kept anew.
const char kLogoPieceName[] = "StartLogo.piece";
// 587 x 410 x 4 = 962680 bytes, which assumes rows without padding; reading and writing both check
// that.
constexpr qint64 kLogoPieceBytes = qint64(kStartLogoWidth) * kStartLogoHeight * 4;

// What a kept piece was made from. All four fields go into the file's header, so a difference in
// any one makes the kept piece useless.
struct LogoPieceKey {
    std::string Path;
    std::uintmax_t Size = 0;
    std::int64_t Time = 0;
    std::uint32_t Back = 0;
};

// Builds the exact bytes a matching file must begin with: 8 of text, six numbers of 8 bytes and
// the path, so 86 bytes for a path of 30. The path's length stands before it to keep the fields
// apart, and the logo's dimensions are included so that changing the constants outdates old files.
std::string LogoPieceHeader(const LogoPieceKey& k) {
    std::string h = "TMLOGO1\n";
    const auto put = [&h](std::uint64_t v) {
        // Lowest byte first, whatever the machine's own order: 587 (0x24B) becomes 4B 02 and six
        // zero bytes.
        for (int i = 0; i < 8; ++i) h += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(k.Path.size());
    h += k.Path;
    put(k.Size);
    put(static_cast<std::uint64_t>(k.Time));
    put(k.Back);
    put(kStartLogoWidth);
    put(kStartLogoHeight);
    return h;
}

// A sum of the pixels that a changed byte changes.
std::uint64_t LogoPieceSum(const uchar* bytes) {
    // Each step XORs in eight bytes and multiplies by an odd number. Both can be undone modulo
    // 2^64, so a change within a single word always changes the final sum. Altering any of this
    // makes existing kept files fail their check, and they are then made again.
    std::uint64_t sum = 0x9E3779B97F4A7C15ull;
    for (qint64 i = 0; i + 8 <= kLogoPieceBytes; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        sum = (sum ^ word) * 0x100000001B3ull;
    }
    // Takes the bytes left over after the last full word. 962680 is divisible by 8, so there are
    // none at the present logo size.
    for (qint64 i = kLogoPieceBytes & ~qint64(7); i < kLogoPieceBytes; ++i) sum = (sum ^ bytes[i]) * 0x100000001B3ull;
    return sum;
}

// An empty name means there is no user folder; reading and writing then both do nothing.
std::string LogoPieceFile() { return FolderUser.empty() ? std::string() : AddBackslash(FolderUser) + kLogoPieceName; }

// Gives a null image for any failure or mismatch, which the caller takes as the sign to compose
// the piece anew.
QImage LogoPieceRead(const LogoPieceKey& key) {
    const std::string path = LogoPieceFile();
    if (path.empty()) return {};
    QFile file(AnsiPath(path));
    const std::string header = LogoPieceHeader(key);
    // The exact length is tested before anything is read, so a file cut short or with extra bytes
    // is refused at once.
    if (!file.open(QIODevice::ReadOnly) || file.size() != static_cast<qint64>(header.size()) + 8 + kLogoPieceBytes)
        return {};
    // Comparing the whole header checks path, size, time, colour and dimensions in one step.
    if (file.read(static_cast<qint64>(header.size())) != QByteArray::fromStdString(header)) return {};
    std::uint64_t sum = 0;
    if (file.read(reinterpret_cast<char*>(&sum), 8) != 8) return {};
    QImage piece(kStartLogoWidth, kStartLogoHeight, QImage::Format_RGB32);
    // The pixels are read as one block, which is right only when the rows follow each other
    // without a gap.
    if (piece.isNull() || piece.bytesPerLine() != kStartLogoWidth * 4) return {};
    if (file.read(reinterpret_cast<char*>(piece.bits()), kLogoPieceBytes) != kLogoPieceBytes) return {};
    if (LogoPieceSum(piece.constBits()) != sum) return {};
    return piece;
}

// Writes header, sum and pixels in the order LogoPieceRead expects; the two must change together.
void LogoPieceWrite(const LogoPieceKey& key, const QImage& piece) {
    const std::string path = LogoPieceFile();
    if (path.empty() || piece.format() != QImage::Format_RGB32 || piece.width() != kStartLogoWidth ||
        piece.height() != kStartLogoHeight || piece.bytesPerLine() != kStartLogoWidth * 4)
        return;
    std::string bytes = LogoPieceHeader(key);
    const std::uint64_t sum = LogoPieceSum(piece.constBits());
    bytes.append(reinterpret_cast<const char*>(&sum), 8);
    bytes.append(reinterpret_cast<const char*>(piece.constBits()), static_cast<size_t>(kLogoPieceBytes));
    // A piece that cannot be kept is made again at the next start.
    ReplaceFileContents(path, bytes);
}

} // namespace

QImage StartLogoPieceKept(const std::string& logoPath, Color back) {
    std::error_code ec;
    const sfs::path file = SysFsPath(logoPath);
    const std::uintmax_t size = sfs::file_size(file, ec);
    // The time is asked for only when the size was read, so that a second call cannot clear the
    // first one's error.
    const sfs::file_time_type time = ec ? sfs::file_time_type() : sfs::last_write_time(file, ec);
    // Without size and time there is no key to recognise the piece by, so it is made but not kept.
    if (ec) return StartLogoPiece(PictureLoadPlainPng(logoPath), back);
    const LogoPieceKey key{logoPath, size, static_cast<std::int64_t>(time.time_since_epoch().count()), back.value};
    QImage piece = LogoPieceRead(key);
    if (!piece.isNull()) return piece;
    piece = StartLogoPiece(PictureLoadPlainPng(logoPath), back);
    // An unreadable logo or one of the wrong size gives a null piece, which is not written.
    if (!piece.isNull()) LogoPieceWrite(key, piece);
    return piece;
}

void StartLogoShow() {
    if (!Panels || !Panels->Client) return;
    const std::string path = AddBackslash(SkinsFolder()) + "str-lgo.png";
    if (!FileExists(path)) return;
    // The logo's piece is made once for its file (as long as the file keeps
    // its size and time) and the background colour; every resize of the
    // window only places it anew.
    struct Kept {
        std::string Path;
        std::uintmax_t Size = 0;
        sfs::file_time_type Time;
        Color Back;
        QImage Piece;
        bool Made = false;
    };
    // Lives as long as the program, so later calls do not even read the kept file while nothing
    // has changed.
    static Kept kept;
    std::error_code ec;
    const sfs::path file = SysFsPath(path);
    const std::uintmax_t size = sfs::file_size(file, ec);
    const sfs::file_time_type time = ec ? sfs::file_time_type() : sfs::last_write_time(file, ec);
    // The client's own background colour is preferred, with the skin's first colour as the
    // fallback. The colour is mixed into the piece, so a new one forces a new piece below.
    const std::optional<Color> backOf = BackColorOf(Panels->Client);
    const Color back = backOf ? *backOf : SkinColors[0];
    if (ec || !kept.Made || kept.Path != path || kept.Size != size || kept.Time != time || kept.Back.value != back.value) {
        // A null piece is remembered too: a logo of the wrong size is not read again until its
        // file or the colour changes.
        kept.Piece = StartLogoPieceKept(path, back);
        kept.Path = path;
        kept.Size = size;
        kept.Time = time;
        kept.Back = back;
        // A file whose time cannot be read is read again the next time.
        kept.Made = !ec;
    }
    StartLogoPut(*Panels->Client, kept.Piece, back);
}

void DialogShow(int16_t n) {
    if (CfgTinyGUI != 0) return;
    try {
        // Closing comes before the test of the help setting and HintsHeld, so an open hint can
        // still be closed while new ones are barred.
        if (n == 0) {
            TooltipUnload();
            return;
        }
        if (CfgPopHelp == 0 || HintsHeld) return;
        // Set before TooltipLoad so that the number is already in place while the hint loads.
        DialogKind = n;
        TooltipLoad();
    } catch (...) {
        // A hint that cannot show is left out.
    }
}

} // namespace tme
