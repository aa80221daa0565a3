// The picture element of a charm: the source picture (file, cache, zoom,
// permanent crop, mirrors, fallback), its colour style (greys, tints, a
// four-colour gradient), its clipping to a shape, and its transfer into the
// tile buffers with an optional canvas texture.
//
// Work pictures: XFerPI 1 holds the picture; XFerPI 0, 2 and 3 are scratch;
// MskTmp 0 serves the masked copies. Magenta (0xFF00FF) pixels are
// transparent.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <set>
#include <unordered_map>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"
#include "render/b_BitmapColors.h"
#include "render/b_CharmDraw.h"
#include "render/b_CharmKeep.h"
#include "render/b_CharmTiles.h"
#include "render/b_Masks.h"
#include "render/b_ObjectDrawing.h"
#include "render/b_Tiles.h"
#include "render/b_ViewContext.h"
#include "render/b_WorkPictures.h"

namespace tme {

namespace {

constexpr Color kCharmKey(0xFF00FF);
// The largest picture a picture element works on (pixels); a larger file is
// treated as unreadable.
constexpr int64_t kCharmPicturePixelsMax = int64_t(64) * 1024 * 1024;
// Pixels of a blank (no picture at all) per element unit and twips per pixel
// (the single-precision value of 192 / 25.4).
constexpr float kCharmBlankScale = 7.559055f;

std::set<std::string>& CharmReported() {
    static std::set<std::string> reported;
    return reported;
}

// The reports met during a drawing, waiting for it to end: the drawing
// shares the work pictures and must not yield to the event loop, so the
// notices are shown by a call queued behind it.
std::vector<std::string>& CharmReportsPending() {
    static std::vector<std::string> pending;
    return pending;
}
bool CharmReportsQueued = false;

// What the charms drawn under a CharmFilesScope asked of the files.
struct CharmFilesAsked {
    int Depth = 0;
    std::unordered_map<std::string, std::string> Found;                  // named -> path found
    std::unordered_map<std::string, std::pair<std::string, bool>> Stamps;   // path -> stamp, settled
    std::unordered_map<std::string, QImage> Pictures;                     // path -> picture read
    CharmShared Shared;                                                   // what alike elements share
    void Clear() {
        Found.clear();
        Stamps.clear();
        Pictures.clear();
        Shared.Clear();
    }
};

// Each thread its own (a drawing runs on one thread).
CharmFilesAsked& FilesAsked() {
    thread_local CharmFilesAsked asked;
    return asked;
}

void CharmPictureReport(const std::string& name) {
    if (!CharmReported().insert(name).second) return;
    CharmReportsPending().push_back(name);
    if (CharmReportsQueued || QCoreApplication::instance() == nullptr) return;
    CharmReportsQueued = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { CharmPictureReportsShow(); }, Qt::QueuedConnection);
}

// The object's record in the object table (its cached pictures), or null.
ObjectSlot* CharmRecordOf(const c_Object& o) {
    if (o.ObjectId < 1 || !ObjectTable.Allocated() || o.ObjectId > ObjectTableCount) return nullptr;
    ObjectSlot& slot = ObjectTable[o.ObjectId];
    return slot.Obj.get() == &o ? &slot : nullptr;
}

bool CharmSameFolder(const std::string& a, const std::string& b) {
    return !b.empty() && AddBackslash(a) == AddBackslash(b);
}

// The picture file a charm names, looked up by its plain name in the charm
// folders (the program's, the user's, and the temporary folder that holds
// the pictures read from pattern files and the cropped copies); the folder
// the charm names comes first when it is one of them. Empty when none holds
// it.
std::string CharmPictureFindNow(const std::string& named) {
    const std::string plain = ContentSafeBaseName(named);
    if (plain.empty()) return {};
    const std::string folder = named.size() > plain.size() ? named.substr(0, named.size() - plain.size()) : "";
    std::vector<std::string> folders;
    for (const std::string* f : {&FolderCharms, &FolderUserCharms, &FolderTemp})
        if (!f->empty() && CharmSameFolder(folder, *f)) folders.push_back(*f);
    for (const std::string* f : {&FolderCharms, &FolderUserCharms, &FolderTemp})
        if (!f->empty()) folders.push_back(*f);
    for (const std::string& f : folders) {
        const std::string path = AddBackslash(f) + plain;
        if (FileExists(path)) return path;
    }
    return {};
}

// A loaded picture as a 32-bit colour picture; null when it is none or too
// large.
// A file's name with its size, times of change and file number, or the name
// alone when it is missing. False when the file changed in the last two
// seconds: the file system's clock is coarse, so a change right after may
// leave the same times, and such a file is read again on every drawing
// until it has settled.
bool CharmFileStamp(std::string& out, const std::string& path) {
    out += path;
    if (path.empty()) return true;
    struct stat st {};
    if (::stat(QFile::encodeName(AnsiPath(path)).constData(), &st) != 0) return true;
    out += '|' + std::to_string(st.st_size) + '|' + std::to_string(st.st_mtim.tv_sec) + '.' +
           std::to_string(st.st_mtim.tv_nsec) + '|' + std::to_string(st.st_ctim.tv_sec) + '.' +
           std::to_string(st.st_ctim.tv_nsec) + '|' + std::to_string(st.st_ino);
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - st.st_mtim.tv_sec >= 2;
}

std::string CharmPictureFind(const std::string& named) {
    CharmFilesAsked& asked = FilesAsked();
    if (asked.Depth == 0) return CharmPictureFindNow(named);
    const auto it = asked.Found.find(named);
    if (it != asked.Found.end()) return it->second;
    return asked.Found.emplace(named, CharmPictureFindNow(named)).first->second;
}

bool CharmFileStampAsked(std::string& out, const std::string& path) {
    CharmFilesAsked& asked = FilesAsked();
    if (asked.Depth == 0) return CharmFileStamp(out, path);
    auto it = asked.Stamps.find(path);
    if (it == asked.Stamps.end()) {
        std::string stamp;
        const bool settled = CharmFileStamp(stamp, path);
        it = asked.Stamps.emplace(path, std::make_pair(std::move(stamp), settled)).first;
    }
    out += it->second.first;
    return it->second.second;
}

// PictureLoadAny(path), read once under a scope.
QImage CharmPictureRead(const std::string& path) {
    CharmFilesAsked& asked = FilesAsked();
    if (asked.Depth == 0) return PictureLoadAny(path);
    const auto it = asked.Pictures.find(path);
    if (it != asked.Pictures.end()) return it->second;
    return asked.Pictures.emplace(path, PictureLoadAny(path)).first->second;
}

QImage CharmPictureUsable(const QImage& picture) {
    if (picture.isNull()) return {};
    if (static_cast<int64_t>(picture.width()) * picture.height() > kCharmPicturePixelsMax) return {};
    return picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
}

// The surface takes the picture at its size.
void CharmTakePicture(DrawSurface& s, const QImage& picture) {
    s.SetScaleMode(vbTwips);
    s.ClearPicture();
    s.SetPixelSize(picture.width(), picture.height());
    s.SetPicture(picture);
}

void CharmStretchMode(Dc& dc) {
    if (SetStretchBltMode(dc, HALFTONE) == 0) SetStretchBltMode(dc, COLORONCOLOR);
}

// The surface sized w x h pixels like another, cleared to the colour.
void CharmSizeLike(DrawSurface& s, int w, int h, Color back) {
    s.SetScaleMode(vbTwips);
    s.ClearPicture();
    s.SetPixelSize(w, h);
    s.SetBackColor(back);
    s.Cls();
}

// ---------------------------------------------------------------------------
// Source picture

// The charm's picture as the element takes it (kept in its record, else
// read from the path found), kept in the record when "Bufferize charm
// pictures" is on; null when it cannot be read. With read, the picture it
// was made of goes there: the record's, or the one read (the same picture
// for every charm of a drawing that reads that file).
QImage CharmSourcePicture(c_Object& o, const std::string& path, QImage* read = nullptr) {
    ObjectSlot* record = CharmRecordOf(o);
    if (record != nullptr && !record->Pics[0].isNull()) {
        if (read != nullptr) *read = record->Pics[0];
        return record->Pics[0];
    }
    const QImage raw = CharmPictureRead(path);
    if (read != nullptr) *read = raw;
    QImage picture = CharmPictureUsable(raw);
    if (!picture.isNull() && record != nullptr && (CfgBufferiz & 1) != 0) record->Pics[0] = picture;
    return picture;
}

// Whether the picture zoom applies to the charm's picture.
bool CharmZoomed(const c_Object& o) {
    const float z = o.PicZoom[0];
    return (o.CharmFlags & 1) != 0 && z != 1.0f && z > 0.0f && z < 1.0f;
}

// Fills the work picture; true when a picture (the charm's or the fallback)
// is in it.
bool CharmPictureSource(CharmPass& pass, const CharmElement& e, DrawSurface& work) {
    c_Object& o = *pass.Obj;
    ObjectSlot* record = CharmRecordOf(o);
    const std::string path = CharmPictureFind(o.CharmFile);
    if (!path.empty()) {
        const QImage picture = CharmSourcePicture(o, path);
        if (picture.isNull()) {
            // A file that cannot be read draws an empty element.
            CharmPictureReport(o.CharmFile);
            return false;
        }
        CharmTakePicture(work, picture);
        int32_t sw = work.PixelWidth(), sh = work.PixelHeight();
        // The picture zoom.
        const float z = o.PicZoom[0];
        if (CharmZoomed(o)) {
            const int64_t left = std::clamp<int64_t>(CLng(static_cast<double>(o.PicZoom[1]) * sw), 0, sw - 1);
            const int64_t top = std::clamp<int64_t>(CLng(static_cast<double>(o.PicZoom[2]) * sh), 0, sh - 1);
            const int64_t pw = std::clamp<int64_t>(CLng(static_cast<double>(z) * sw), 1, sw - left);
            const int64_t ph = std::clamp<int64_t>(CLng(static_cast<double>(z) * sh), 1, sh - top);
            QImage part = work.Image().copy(static_cast<int>(left), static_cast<int>(top), static_cast<int>(pw),
                                            static_cast<int>(ph));
            if (CharmPermanentSize == 0) {
                Dc src;
                src.bitmap = &part;
                CharmStretchMode(work.hDC());
                StretchBlt(work.hDC(), 0, 0, sw, sh, src, 0, 0, static_cast<int>(pw), static_cast<int>(ph), SRCCOPY);
                work.PictureFromImage();
            } else {
                // The crop made permanent: a new temporary file.
                CharmTakePicture(work, part);
                const std::string ext = FilePart(3, o.CharmFile);
                const int32_t number = CheckedAdd<int32_t>(CharmFileCounter, 1);
                const std::string file = AddBackslash(FolderTemp) + "TmpCha" + std::to_string(number) + "." + ext;
                PictureSaveAny(part, file);
                CharmFileCounter = number;
                o.CharmFile = file;
                if (record != nullptr) record->Pics[0] = QImage();
                o.PicZoom = {1.0f, 0.0f, 0.0f};
                CharmPermanentSize = 0;
                sw = work.PixelWidth();
                sh = work.PixelHeight();
            }
        }
        // Mirrors.
        if ((e.PicBits2 & 1) != 0) CharmTakePicture(work, PictureFlipHorizontal(work.Image()));
        if ((e.PicBits2 & 2) != 0) CharmTakePicture(work, PictureFlipVertical(work.Image()));
        return !work.Image().isNull();
    }
    if (!o.CharmFile.empty()) CharmPictureReport(o.CharmFile);
    // The fallback picture, else a blank of the element's size.
    const std::string missing = AddBackslash(FolderCharms) + "missing.bmp";
    if (!FolderCharms.empty() && FileExists(missing)) {
        const QImage picture = CharmPictureUsable(QImage(AnsiToQString(missing)));
        if (!picture.isNull()) {
            CharmTakePicture(work, picture);
            return true;
        }
    }
    const double bw = std::floor(static_cast<double>(e.X2 * kCharmBlankScale * TwipsPerPixelX));
    const double bh = std::floor(static_cast<double>(e.Y2 * kCharmBlankScale * TwipsPerPixelY));
    work.SetScaleMode(vbTwips);
    work.ClearPicture();
    const int pw = static_cast<int>(std::clamp(bw / RoundHalfEven(TwipsPerPixelX), 1.0, 4096.0));
    const int ph = static_cast<int>(std::clamp(bh / RoundHalfEven(TwipsPerPixelY), 1.0, 4096.0));
    work.SetPixelSize(pw, ph);
    return false;
}

// ---------------------------------------------------------------------------
// Colour styles

void CharmPictureResolution(c_Object& o, const CharmElement& e, int32_t sw, int32_t sh) {
    const double z = o.PicZoom[0];
    double h, v;
    if ((e.Flags & 1) != 0) {
        h = std::floor(z * sw * o.FabricX / e.X2 / 2.0 + 0.5);
        v = std::floor(z * sh * o.FabricX / e.Y2 / 2.0 + 0.5);
    } else {
        h = std::floor(z * sw * 12.7 / e.X2 + 0.5);
        v = std::floor(z * sh * 12.7 / e.Y2 + 0.5);
    }
    const double r = std::min(h, v);
    // A size of 0 gives no resolution; one beyond the field's range keeps
    // the range's end.
    o.PicDpi = std::isfinite(r) ? static_cast<int16_t>(std::clamp(r, -32768.0, 32767.0)) : int16_t{0};
}

// True when the picture holds the transparent key colour.
bool CharmColorStyle(CharmPass& pass, const CharmElement& e, DrawSurface& work) {
    c_Object& o = *pass.Obj;
    const int32_t sw = work.PixelWidth(), sh = work.PixelHeight();
    DrawSurface& T0 = WorkPicture(WorkPictureKind::XFerPI, 0);
    DrawSurface& T2 = WorkPicture(WorkPictureKind::XFerPI, 2);
    DrawSurface& T3 = WorkPicture(WorkPictureKind::XFerPI, 3);
    // 2.
    const bool keyed = PictureHasColor(work, kCharmKey);
    // 3.
    CharmSizeLike(T0, sw, sh, Color(0));
    // 4.
    const int style = e.Flags >> 4;
    if (style < 1 || style > 8) return keyed;
    if (style <= 7) {
        // 5.
        CharmToGreyscale(work, T0, static_cast<int16_t>(style - 1));
    } else {
        // 6. The gradient, computed once per colours and size.
        const int32_t n = Render.Dpi != 0 ? static_cast<int32_t>(std::floor(Render.Dpi / 100.0 + 0.5)) * 100 : 100;
        if (n < 1) return keyed;
        std::string file = AddBackslash(FolderTemp);
        for (int32_t c : o.CharmGradient) file += PadNumber<int32_t>(c, -6, '0');
        file += std::to_string(n) + ".bmp";
        if (!FileExists(file)) {
            CharmGradientApply(T2, Color::FromLong(o.CharmGradient[0]), Color::FromLong(o.CharmGradient[1]),
                               Color::FromLong(o.CharmGradient[2]), Color::FromLong(o.CharmGradient[3]),
                               static_cast<int16_t>(n), static_cast<int16_t>(n));
            if (T2.PixelWidth() != n || T2.PixelHeight() != n) return keyed;   // no gradient made
            PictureSaveAny(T2.Image(), file);
        }
        ObjectSlot* record = CharmRecordOf(o);
        QImage gradient;
        if (Render.Dpi == 0 && record != nullptr && !record->Pics[2].isNull()) {
            gradient = record->Pics[2];
        } else {
            gradient = CharmPictureUsable(PictureLoadAny(file));
            if (gradient.isNull()) return keyed;
            if (Render.Dpi == 0 && record != nullptr && (CfgBufferiz & 1) != 0) record->Pics[2] = gradient;
        }
        CharmTakePicture(T2, gradient);
        CharmSizeLike(T3, sw, sh, Color(0));
        CharmStretchMode(T3.hDC());
        StretchBlt(T3.hDC(), 0, 0, sw, sh, T2.hDC(), 0, 0, T2.PixelWidth(), T2.PixelHeight(), SRCCOPY);
        T3.PictureFromImage();
        CharmBlend(work, T3, static_cast<int16_t>(14 + ((e.PicBits & 0x38) >> 3)), T0);
    }
    // 7. The transparent pixels put back.
    if (keyed) {
        MaskedBlt(work, &T2, kCharmKey, 5, &WorkPicture(WorkPictureKind::MskTmp, 0), Color(0));
        MaskedBlt(work, &T3, kCharmKey, 3, nullptr, Color(0));
        BitBlt(T0.hDC(), 0, 0, sw, sh, T2.hDC(), 0, 0, SRCAND);
        BitBlt(T0.hDC(), 0, 0, sw, sh, T3.hDC(), 0, 0, SRCPAINT);
    }
    // 8.
    work.SetPicture(T0.Image().copy());
    T0.ClearPicture();
    return keyed;
}

// ---------------------------------------------------------------------------
// Shape clipping

// A polygon point kept inside the reach of the drawing surface (a value that
// is no number, from a damaged outline, counts as 0).
int CharmPolyCoord(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(RoundHalfEven(v), -1048576.0, 1048576.0));
}

// The mask picture of shape 6 in T2, sized w x h.
void CharmMaskPicture(c_Object& o, const CharmElement& e, DrawSurface& T2, int w, int h) {
    ObjectSlot* record = CharmRecordOf(o);
    const std::string folder = AddBackslash(FolderMasks);
    const std::string file = folder + PadNumber<int16_t>(o.CharmMask, 3, '0') + ".png";
    QImage mask;
    if (!FolderMasks.empty() && FileExists(file)) {
        if (record != nullptr && !record->Pics[1].isNull()) {
            mask = record->Pics[1];
        } else {
            mask = CharmPictureUsable(PictureLoadAny(file));
            if (!mask.isNull() && record != nullptr && (CfgBufferiz & 1) != 0) record->Pics[1] = mask;
        }
        if (!mask.isNull() && (e.PicBits2 & 4) != 0) mask = CharmPictureUsable(PictureFlipHorizontal(mask));
        if (!mask.isNull() && (e.PicBits2 & 8) != 0) mask = CharmPictureUsable(PictureFlipVertical(mask));
    } else if (!FolderMasks.empty() && FileExists(folder + "missing.png")) {
        mask = CharmPictureUsable(PictureLoadAny(folder + "missing.png"));
    }
    if (mask.isNull()) {
        // No mask: all white, the whole element stays.
        CharmSizeLike(T2, w, h, Color(0xFFFFFF));
        T2.PictureFromImage();
        return;
    }
    const QImage source = mask;
    Dc src;
    QImage held = source;
    src.bitmap = &held;
    CharmSizeLike(T2, w, h, Color(0xFFFFFF));
    if (o.CharmMask >= 801 && o.CharmMask <= 899) CharmStretchMode(T2.hDC());
    else SetStretchBltMode(T2.hDC(), BLACKONWHITE);
    StretchBlt(T2.hDC(), 0, 0, w, h, src, 0, 0, 500, 500, SRCCOPY);
    T2.PictureFromImage();
}

void CharmShapeClip(CharmPass& pass, const CharmElement& e, DrawSurface& work) {
    const int code = (e.Style & 0x38) >> 3;
    if (code == 0) return;
    c_Object& o = *pass.Obj;
    const int w = work.PixelWidth(), h = work.PixelHeight();
    DrawSurface& T0 = WorkPicture(WorkPictureKind::XFerPI, 0);
    DrawSurface& T2 = WorkPicture(WorkPictureKind::XFerPI, 2);
    DrawSurface& T3 = WorkPicture(WorkPictureKind::XFerPI, 3);
    if (T0.PixelWidth() != w || T0.PixelHeight() != h) CharmSizeLike(T0, w, h, Color(0));
    // 1.
    const int64_t r = CLng(std::min(T0.Width(), T0.Height()) / 2.0);
    const int64_t tx = CLng(TwipsPerPixelX), ty = CLng(TwipsPerPixelY);
    std::vector<QPoint> points;
    for (int drawing = 1; drawing <= 2; ++drawing) {
        // 2., 3.
        T0.SetFillStyle(vbFSSolid);
        const Color back = drawing == 1 ? Color(0) : kCharmKey;
        const Color ink = drawing == 1 ? Color(0xFFFFFF) : Color(0);
        T0.ClearPicture();
        T0.SetBackColor(back);
        T0.Cls();
        T0.SetForeColor(ink);
        T0.SetFillColor(ink);
        T0.SetDrawWidth(1);
        T0.SetDrawStyle(0);
        Dc& dc = T0.hDC();
        switch (code) {
        case 1: RoundRect(dc, 0, 0, w, h, static_cast<int>(r / tx), static_cast<int>(r / ty)); break;
        case 2: Ellipse(dc, 0, 0, w, h); break;
        case 3:
            if (drawing == 1) points = {{w / 2, 0}, {0, h / 2}, {w / 2, h - 1}, {w - 1, h / 2}, {w / 2, 0}};
            Polygon(dc, points);
            break;
        case 4:
            if (drawing == 1) {
                if ((e.PicBits2 & 8) != 0) points = {{0, 0}, {w / 2, h}, {w, 0}, {0, 0}};
                else points = {{w / 2, 0}, {0, h}, {w, h}, {w / 2, 0}};
            }
            Polygon(dc, points);
            break;
        case 5:
            if (drawing == 1) {
                const double sx = (e.PicBits2 & 4) != 0 ? -1.0 : 1.0, sy = (e.PicBits2 & 8) != 0 ? -1.0 : 1.0;
                points.clear();
                for (const OutlinePoint& p : o.CharmOutline)
                    points.emplace_back(CharmPolyCoord((sx * p.X + 0.5) * w), CharmPolyCoord((sy * p.Y + 0.5) * h));
            }
            if (points.size() >= 2) Polygon(dc, points);
            break;
        case 6:
            if (drawing == 1) {
                CharmMaskPicture(o, e, T2, w, h);
                MaskedBlt(T2, &T3, Color(0xFFFFFF), 3, nullptr, Color(0));
                BitBlt(T0.hDC(), 0, 0, w, h, T3.hDC(), 0, 0, SRCCOPY);
            } else {
                MaskedBlt(T2, &T3, Color(0), 6, nullptr, Color(0));
                MaskedBlt(T3, &T2, Color(0xFFFFFF), 0, nullptr, Color(0));
                BitBlt(T0.hDC(), 0, 0, w, h, T2.hDC(), 0, 0, SRCCOPY);
            }
            break;
        default: break;   // 7: the whole picture becomes transparent
        }
        BitBlt(work.hDC(), 0, 0, w, h, T0.hDC(), 0, 0, drawing == 1 ? SRCAND : SRCPAINT);
    }
    // 4.
    T0.SetFillStyle(vbFSTransparent);
    T0.ClearPicture();
    T0.SetForeColor(Color(0));
    T0.SetFillColor(Color(0));
    work.PictureFromImage();
}

// ---------------------------------------------------------------------------
// Transfer and canvas texture

DrawSurface& CharmCanvasTexture() {
    static DrawSurface texture;
    return texture;
}

// With laid, the element lays those pictures rather than making them of the
// work picture; with made (and no laid), the pictures it makes go there.
void CharmTransfer(CharmPass& pass, const CharmElement& e, DrawSurface& work, bool found,
                   const CharmLaid* laid = nullptr, CharmLaid* made = nullptr) {
    DrawSurface& T0 = WorkPicture(WorkPictureKind::XFerPI, 0);
    DrawSurface& T2 = WorkPicture(WorkPictureKind::XFerPI, 2);
    const int32_t sw = laid != nullptr ? laid->Mask.width() : work.PixelWidth();
    const int32_t sh = laid != nullptr ? laid->Mask.height() : work.PixelHeight();
    std::array<int32_t, 8> r{};
    if (sw > 0 && sh > 0 && BlitRectFit(pass.P, pass.TileW, pass.TileH, sw, sh, r)) {
        // 1., 3. Without a picture the element itself draws nothing (its
        // masks would be all white and all black).
        if (found) {
            Dc laidMask, laidColours;
            QImage heldMask, heldColours;
            const Dc* maskFrom = &laidMask;
            const Dc* coloursFrom = &laidColours;
            if (laid != nullptr) {
                heldMask = laid->Mask;
                heldColours = laid->Colours;
                laidMask.bitmap = &heldMask;
                laidColours.bitmap = &heldColours;
            } else {
                MaskedBlt(work, &T0, kCharmKey, 4, &WorkPicture(WorkPictureKind::MskTmp, 0), Color(0));
                MaskedBlt(work, &T2, kCharmKey, 0, nullptr, Color(0));
                maskFrom = &T0.hDC();
                coloursFrom = &T2.hDC();
                if (made != nullptr) {
                    made->Mask = T0.Image().copy();
                    made->Colours = T2.Image().copy();
                }
            }
            CharmStretchMode(pass.Mask->hDC());
            StretchBlt(pass.Mask->hDC(), r[4], r[5], r[6], r[7], *maskFrom, r[0], r[1], r[2], r[3], SRCAND);
            StretchBlt(pass.Colors->hDC(), r[4], r[5], r[6], r[7], *maskFrom, r[0], r[1], r[2], r[3], SRCAND);
            StretchBlt(pass.Colors->hDC(), r[4], r[5], r[6], r[7], *coloursFrom, r[0], r[1], r[2], r[3], SRCPAINT);
        }
        // 4. The canvas texture over the covered pixels of the rectangle
        // (what earlier elements drew there too); its failures are passed
        // over.
        const int strength = e.PicBits & 7;
        if (strength >= 1) {
            DrawSurface& texture = CharmCanvasTexture();
            bool textured = false;
            try {
                const std::string file = AddBackslash(FolderGUI) + "Canvas" +
                                         PadNumber<int32_t>(pass.Obj->CharmStyle, 2, '0') + ".png";
                const QImage loaded = CharmPictureUsable(
                    Render.Dpi != 0 ? PictureLoadAny(file, 0, Render.Dpi, Render.Dpi) : PictureLoadAny(file));
                if (!loaded.isNull()) {
                    CharmTakePicture(texture, loaded);
                    textured = true;
                }
            } catch (const RuntimeError&) {
            }
            // A texture that cannot be read leaves the element plain, never
            // textured with the texture of another number drawn before.
            if (!textured) {
                try {
                    texture.SetPixelSize(0, 0);
                } catch (const RuntimeError&) {
                }
            }
            try {
                if (texture.PixelWidth() > 0 && !texture.Image().isNull())
                    CharmBlendArea(*pass.Mask, *pass.Colors, texture, static_cast<int16_t>(5 + strength),
                                   Narrow16(r[4]), Narrow16(r[5]), Narrow16(r[6]), Narrow16(r[7]),
                                   CInt(TilesX[pass.TileX][2]), CInt(TilesY[pass.TileY][2]));
            } catch (const RuntimeError&) {
            }
        }
    }
    // 5.
    PictureClear(T0);
    PictureClear(work);
    PictureClear(T2);
    PictureClear(WorkPicture(WorkPictureKind::XFerPI, 3));
}

// The key of what a picture element lays (the charm's picture, zoom,
// mirrors, colour style and shape, the screen's twips per pixel), with the
// picture it is made of (held while the key is); false when the element's
// pictures are not shared: no picture found or read, a "Permanent size"
// request, the four-colour gradient (read from a file of its own) or the
// shape of a mask picture.
bool CharmLaidKey(c_Object& o, const CharmElement& e, std::string& key, QImage& picture) {
    const int style = e.Flags >> 4;
    const int code = (e.Style & 0x38) >> 3;
    if (CharmPermanentSize != 0 || style == 8 || code == 6) return false;
    const std::string path = CharmPictureFind(o.CharmFile);
    if (path.empty()) return false;
    if (CharmSourcePicture(o, path, &picture).isNull()) return false;
    const auto put = [&key](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    key.clear();
    put(picture.cacheKey());
    put(TwipsPerPixelX);
    put(TwipsPerPixelY);
    const bool zoomed = CharmZoomed(o);
    put(zoomed);
    if (zoomed) put(o.PicZoom);
    put(e.PicBits2);
    put(style);
    put(code);
    if (code == 5) {
        put(o.CharmOutline.size());
        for (const OutlinePoint& p : o.CharmOutline) {
            put(p.X);
            put(p.Y);
        }
    }
    return true;
}

// The work pictures as making the laid pictures leaves them (the source
// taken, the style and shape, the two masked copies, all cleared after).
void CharmLaidSettle(DrawSurface& work, const CharmLaid& laid) {
    DrawSurface& T0 = WorkPicture(WorkPictureKind::XFerPI, 0);
    DrawSurface& T2 = WorkPicture(WorkPictureKind::XFerPI, 2);
    DrawSurface& T3 = WorkPicture(WorkPictureKind::XFerPI, 3);
    DrawSurface& M = WorkPicture(WorkPictureKind::MskTmp, 0);
    work.SetScaleMode(vbTwips);
    if (laid.Zoomed) CharmStretchMode(work.hDC());
    T0.SetScaleMode(vbTwips);
    if (laid.Clipped) {
        T0.SetDrawWidth(1);
        T0.SetDrawStyle(0);
        T0.SetFillStyle(vbFSTransparent);
        T0.SetForeColor(Color(0));
        T0.SetFillColor(Color(0));
    }
    M.ClearPicture();
    M.SetBackColor(Color(0));
    PictureClear(M);
    T0.ClearPicture();
    T0.SetBackColor(Color(0xFFFFFF));
    T2.ClearPicture();
    T2.SetBackColor(Color(0));
    if (laid.KeyedStyle) {
        T3.ClearPicture();
        T3.SetBackColor(Color(0));
    }
    PictureClear(T0);
    PictureClear(work);
    PictureClear(T2);
    PictureClear(T3);
}

// What the last picture element gives the finishing of its tile.
void CharmPictureDone(CharmPass& pass, const CharmElement& e) {
    pass.PictureDrawn = true;
    pass.Transparency = static_cast<int16_t>(((e.Style >> 6) & 3) + ((e.PicBits2 & 16) != 0 ? 4 : 0));
    pass.Shadow = static_cast<int16_t>((e.PicBits >> 6) & 3);
}

} // namespace

void CharmPictureReportsClear() {
    CharmReported().clear();
    CharmReportsPending().clear();
}

void CharmPictureReportsShow() {
    CharmReportsQueued = false;
    std::vector<std::string> names;
    names.swap(CharmReportsPending());
    for (const std::string& name : names) TellMe(-100, LangText(0x4F20, name));
}

void CharmPermanentSizeCommand(c_Object& doc) {
    const int16_t charm = doc.EditObject;
    if (charm < 1 || c_Object::ObjectAtSlot(charm) == nullptr) return;
    doc.UndoSave(908, charm);
    CharmPermanentSize = 1;
    struct Withdraw {
        ~Withdraw() { CharmPermanentSize = 0; }
    } withdraw;
    DrawObject(doc, charm, 0, false);
}

void CharmBufferizeSet(bool on) {
    CfgBufferiz = static_cast<int16_t>(on ? (CfgBufferiz | 1) : (CfgBufferiz & ~1));
    if (on) return;
    // The finished tiles may show pictures that are dropped now: the next
    // drawings read the files again.
    CharmTiles().Clear();
    if (!ObjectTable.Allocated()) return;
    for (int16_t i = 1; i <= ObjectTableCount; ++i)
        for (QImage& picture : ObjectTable[i].Pics) picture = QImage();
}

void CharmPictureDraw(CharmPass& pass, const CharmElement& e) {
    DrawSurface& work = WorkPicture(WorkPictureKind::XFerPI, 1);
    // The pictures an alike element of this drawing made, laid again.
    CharmShared* shared = CharmSharedNow();
    std::string key;
    QImage source;
    const bool shareable = shared != nullptr && CharmLaidKey(*pass.Obj, e, key, source);
    if (shareable) {
        const auto it = shared->Laid.find(key);
        std::array<int32_t, 8> r{};
        if (it != shared->Laid.end() &&
            BlitRectFit(pass.P, pass.TileW, pass.TileH, it->second.Mask.width(), it->second.Mask.height(), r)) {
            const CharmLaid& laid = it->second;
            ++CharmSharedPictureUses;
            CharmPictureResolution(*pass.Obj, e, laid.SourceW, laid.SourceH);
            CharmTransfer(pass, e, work, true, &laid);
            CharmLaidSettle(work, laid);
            CharmPictureDone(pass, e);
            return;
        }
    }
    const bool found = CharmPictureSource(pass, e, work);
    CharmLaid made;
    made.SourceW = work.PixelWidth();
    made.SourceH = work.PixelHeight();
    CharmPictureResolution(*pass.Obj, e, made.SourceW, made.SourceH);
    bool keyed = false;
    if (found) {
        keyed = CharmColorStyle(pass, e, work);
        CharmShapeClip(pass, e, work);
    }
    const bool keep = shareable && found && shared->Laid.count(key) == 0;
    CharmTransfer(pass, e, work, found, nullptr, keep ? &made : nullptr);
    if (keep && !made.Mask.isNull()) {
        made.Source = source;
        made.Zoomed = CharmZoomed(*pass.Obj);
        made.Clipped = ((e.Style & 0x38) >> 3) != 0;
        const int style = e.Flags >> 4;
        made.KeyedStyle = keyed && style >= 1 && style <= 7;
        const size_t bytes = static_cast<size_t>(made.Mask.sizeInBytes() + made.Colours.sizeInBytes());
        if (shared->Room(bytes)) {
            shared->Bytes += bytes;
            shared->Laid.emplace(std::move(key), std::move(made));
        }
    }
    // A missing or unreadable picture is looked for again on every drawing.
    if (!found) pass.Keepable = false;
    CharmPictureDone(pass, e);
}

bool CharmPictureFilesStamp(const c_Object& o, const CharmElement& e, std::string& out) {
    bool settled = true;
    out += '\x1F';
    settled = CharmFileStampAsked(out, CharmPictureFind(o.CharmFile)) && settled;
    if (((e.Style & 0x38) >> 3) == 6) {
        out += '\x1F';
        settled = CharmFileStampAsked(out, AddBackslash(FolderMasks) + PadNumber<int16_t>(o.CharmMask, 3, '0') + ".png") &&
                  settled;
    }
    if ((e.PicBits & 7) != 0) {
        out += '\x1F';
        settled =
            CharmFileStampAsked(out, AddBackslash(FolderGUI) + "Canvas" + PadNumber<int32_t>(o.CharmStyle, 2, '0') + ".png") &&
            settled;
    }
    return settled;
}

CharmShared* CharmSharedNow() {
    CharmFilesAsked& asked = FilesAsked();
    return asked.Depth > 0 && CharmShareOn ? &asked.Shared : nullptr;
}

CharmFilesScope::CharmFilesScope() {
    if (FilesAsked().Depth++ == 0) FilesAsked().Clear();
}

CharmFilesScope::~CharmFilesScope() {
    if (--FilesAsked().Depth == 0) FilesAsked().Clear();
}

} // namespace tme
