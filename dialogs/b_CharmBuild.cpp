#include "dialogs/b_CharmBuild.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QFileInfo>
#include <QPainter>

#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "dialogs/b_ShapeLibrary.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"
#include "render/b_ObjectDrawing.h"
#include "render/b_PictureEffects.h"
#include "render/b_ViewContext.h"
#include "render/b_WorkPictures.h"

namespace tme {

namespace {

constexpr int16_t kCharmPlacingTable = 2;   // the placing table of tool 11

std::string MmCb(float v) { return FormatDecimal(static_cast<double>(v), 8, false); }

// "G" for an odd size, "H" for an even one.
char OddEvenCb(int32_t cells) { return (cells % 2 != 0) ? 'G' : 'H'; }

} // namespace

int16_t& CharmPlacingSlot(int16_t window) {
    if (window < 1 || window > 64) RaiseError(ErrSubscript, "no such pattern window");
    return InsertObjectTables[kCharmPlacingTable][static_cast<size_t>(window)];
}

std::string CharmFileInFolder(const std::string& folder, const std::string& name) {
    if (folder.empty() || name.empty() || name == "." || name == "..") return {};
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return {};
    if (name.find('\0') != std::string::npos) return {};
    return AddBackslash(folder) + name;
}

int16_t CharmObjectCreate(const std::string& definition, const std::string& title, const std::string& pictureFolder,
                          int16_t zPosition) {
    const int16_t window = CurrentWindow;
    if (window < 1 || window > 64 || !WindowIfUsed(window)) return 0;
    const std::shared_ptr<c_Object> doc = ObjectOfWindowIfAny(window);
    if (!doc) return 0;
    int16_t& slot = CharmPlacingSlot(window);
    int16_t made = 0;
    try {
        RenderScope scope;
        Render.Active = -1;
        Render.BackColor = SkinColors[1];
        Render.CellSize[0] = 240.0f;
        CharmFolderKind = 3;
        CharmFolderGiven = pictureFolder;
        PatternReset(true);
        PatZoom = 1.0f;
        PendingCharmText = definition;
        if (slot > 0 && slot <= ObjectTableCount && ObjectTable[slot].InUse != 0) ObjectFree(slot, true);
        slot = 0;
        made = ObjectCreate(-1, title, -1, 0, 0, 0, 0, 0, 0);
        slot = made;
        ObjectSlot& rec = ObjectTable[made];
        rec.Obj->ClassSetData(0, 0);
        rec.SizeW = PatWidth;
        rec.SizeH = PatHeight;
        rec.FloatKind = 1;
        rec.Layer = static_cast<uint8_t>(std::clamp<int16_t>(zPosition, 0, 2));
        rec.Texts[1] = "$USR$";
    } catch (const std::exception& e) {
        qWarning("Charm: %s", e.what());
        PendingCharmText.clear();
        made = 0;
    }
    IgnoreErrors([&] { doc->ClassSetData(0, 0); });
    return made;
}

// ---------------------------------------------------------------------------
// The picture charm

int16_t CharmDpiPercent(int16_t index) { return static_cast<int16_t>(100 - std::clamp<int16_t>(index, 0, 95)); }

std::string CharmDpiItem(int16_t index) {
    const int16_t p = CharmDpiPercent(index);
    return " " + std::to_string(p) + "% => " + LangText(TextId(0x2C84), FormatDecimal(9600.0 / p, 0, false));
}

std::string CharmAngleItem(int16_t index) {
    return " " + std::to_string(5 * (std::clamp<int16_t>(index, 0, 16) + 1)) + "\xB0";
}

PictureCharmTexts PictureCharmDescribe(int32_t widthPx, int32_t heightPx, int16_t dpiPercent, int16_t number,
                                       const std::string& pictureFileName, int16_t fabricX, int16_t fabricY) {
    PictureCharmTexts t;
    const float dpi = 9600.0f / static_cast<float>(std::max<int16_t>(dpiPercent, 1));
    const float wi = static_cast<float>(widthPx) / dpi, hi = static_cast<float>(heightPx) / dpi;
    t.PixelLabel = LangText(0x5531, std::to_string(widthPx), std::to_string(heightPx));
    const std::string mm = LangText(0x5042, FormatDecimal(wi * 25.4, 1, false), FormatDecimal(hi * 25.4, 1, false),
                                    FormatDecimal(wi, 2, false), FormatDecimal(hi, 2, false));
    t.SizeLabel = mm + " - " +
                  LangText(0x5041, FormatDecimal(static_cast<double>(wi) * fabricX + 1, 0, false),
                           FormatDecimal(static_cast<double>(hi) * fabricY + 1, 0, false)) +
                  " - " + LangText(TextId(0x2C84), FormatDecimal(dpi, 0, false));
    t.HalfWidthMm = static_cast<float>(widthPx) / 2.0f * 25.4f / dpi;
    t.HalfHeightMm = static_cast<float>(heightPx) / 2.0f * 25.4f / dpi;
    const std::string hw = MmCb(t.HalfWidthMm), hh = MmCb(t.HalfHeightMm);
    const std::string shown = std::to_string(number + 1);
    t.ObjectName = LangText(0x5530, shown) + " - " + mm;
    t.ShapeText = "+ZP\r\n+MS\r\n+TX\r\nDS,1\r\nCO,000000\r\nUN,MM\r\nHT\r\nSP,0,0," + hw + "," + hh + "," +
                  Quoted(pictureFileName, false);
    const size_t dot = pictureFileName.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : pictureFileName.substr(dot + 1);
    t.LibraryPictureName = LangText(0x5530, shown) + "." + ext;
    t.LibraryText = "$CATALOG$\r\nNA," + t.ObjectName + "\r\n+ZP\r\n+MS\r\n+TX\r\nCO,000000\r\n$SHAPE$\r\nUN,MM\r\nSP,0,0," +
                    hw + "," + hh + "," + Quoted(t.LibraryPictureName, false) + "\r\n";
    return t;
}

QImage PictureCharmOperation(const QImage& picture, int16_t op, int16_t angleDegrees) {
    const QImage src = picture.convertToFormat(QImage::Format_RGB32);
    switch (op) {
    case 1: return PictureFlipHorizontal(src).convertToFormat(QImage::Format_RGB32);
    case 2: return PictureFlipVertical(src).convertToFormat(QImage::Format_RGB32);
    case 3: return PictureRotateAngle(src, 90.0).convertToFormat(QImage::Format_RGB32);
    case 4: return PictureRotateAngle(src, -90.0).convertToFormat(QImage::Format_RGB32);
    case 5:
    case 6: {
        DrawSurface box;
        box.SetPixelSize(src.width(), src.height());
        box.ImageRef() = src;
        box.PictureFromImage();
        PictureRotatePixels(box, static_cast<float>(op == 5 ? angleDegrees : -angleDegrees), 0xFF00FF);
        return box.Image().convertToFormat(QImage::Format_RGB32);
    }
    default: return src;
    }
}

QImage PictureCharmReduce(const QImage& picture, int16_t choice, int32_t sw, int32_t sh, int32_t x0, int32_t y0) {
    const int W = picture.width(), H = picture.height();
    if (W <= 0 || H <= 0) return {};
    const auto stretched = [&](const QRect& from, int w, int h) {
        return picture.copy(from).scaled(std::max(1, w), std::max(1, h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    };
    const QRect area = QRect(x0, y0, std::max(1, sw), std::max(1, sh)).intersected(QRect(0, 0, W, H));
    switch (choice) {
    case 1: {
        const double f = static_cast<double>(kCharmPictureLimit) / std::max(W, H);
        return stretched(QRect(0, 0, W, H), static_cast<int>(std::floor(W * f + 0.5)),
                         static_cast<int>(std::floor(H * f + 0.5)));
    }
    case 2: {
        if (area.isEmpty()) return {};
        if (sw <= kCharmPictureLimit && sh <= kCharmPictureLimit) return stretched(area, sw, sh);
        const double f = static_cast<double>(kCharmPictureLimit) / std::max(sw, sh);
        return stretched(area, static_cast<int>(std::floor(sw * f + 0.5)), static_cast<int>(std::floor(sh * f + 0.5)));
    }
    case 3: {
        if (area.isEmpty()) return {};
        QImage out(std::max(1, sw), std::max(1, sh), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        p.drawImage(QPoint(area.x() - x0, area.y() - y0), picture, area);
        return out;
    }
    default: return {};
    }
}

QImage PictureCharmThumbnail(const QImage& charm, int side, int32_t cw, int32_t ch, int32_t pw, int32_t ph, QRgb back) {
    QImage out(side, side, QImage::Format_RGB32);
    out.fill(back);
    if (cw <= 0 || ch <= 0 || pw <= 0 || ph <= 0) return out;
    const double s = (cw < pw && ch < ph) ? static_cast<double>(side) / std::max(pw, ph)
                                          : static_cast<double>(side) / std::max(cw, ch);
    const int PW = std::min(static_cast<int>(pw * s), side), PH = std::min(static_cast<int>(ph * s), side);
    const int CW = std::min(static_cast<int>(cw * s), side), CH = std::min(static_cast<int>(ch * s), side);
    QPainter p(&out);
    const QRect pattern((side - PW) / 2, (side - PH) / 2, PW - 1, PH - 1);
    const bool fits = CW <= PW && CH <= PH;
    if (fits) {
        p.setPen(QColor(0x00, 0x80, 0x40));   // 0x408000 with red in the low byte
        p.drawRect(pattern);
    }
    if (!charm.isNull() && CW > 0 && CH > 0)
        p.drawImage(QRect((side - CW) / 2, (side - CH) / 2, CW, CH), charm);
    if (!fits) {
        p.setPen(QColor(0xFF, 0x40, 0x40));   // 0x4040FF
        p.drawRect(pattern);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Plain charms and charms of the selection

int32_t ShapeNumberOf(const std::string& name) {
    int32_t n = 0;
    for (char c : name) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > 99999) break;
    }
    return n;
}

std::string CharmPlainDefinition(int32_t preset, int16_t outline, int16_t cellsW, int16_t cellsH, float halfWmm,
                                 float halfHmm, const std::string& fileName, bool withGradient) {
    static const char* const kPresets[8] = {"FFFFFF,808080,808080,000000", "FFFFFF,8080FF,8080FF,000080",
                                            "FFFFFF,4080FF,4080FF,004080", "FFFFFF,80FF80,80FF80,004000",
                                            "FFFFFF,FF8080,FF8080,800000", "FFFFFF,FF8020,FF8020,804000",
                                            "FFFFFF,80FFFF,80FFFF,008080", "FFFFFF,FF80FF,FF80FF,800080"};
    std::string out = "+MS\r\n+TX\r\nDS,1\r\n";
    if (withGradient) {
        if (preset >= 0 && preset <= 7) out += std::string("DG,5,") + kPresets[preset] + "\r\n";
        if (outline < 0) {
            const size_t k = static_cast<size_t>(-static_cast<int32_t>(outline));
            const int32_t n = k < ShapeList.size() ? ShapeNumberOf(ShapeList[k].Name) : 0;
            out += "DO,5," + std::to_string(n) + "\r\n";
        } else if (outline >= 1 && outline <= 4) {
            out += "DO," + std::to_string(outline) + "\r\n";
        }
    }
    out += "CO,000000\r\nUN,MM\r\nOR,";
    out += OddEvenCb(cellsW);
    out += OddEvenCb(cellsH);
    out += "\r\nSP,0,0," + MmCb(halfWmm) + "," + MmCb(halfHmm) + "," + Quoted(fileName, false);
    return out;
}

namespace {

// Saves a work picture as the next "TmpObj" file; its name, "" on failure.
std::string TmpObjSaveCb(const QImage& picture) {
    if (FolderTemp.empty() || picture.isNull()) return {};
    ++TmpObjCounter;
    const std::string name = "TmpObj" + std::to_string(TmpObjCounter) + ".bmp";
    try {
        PictureSaveAny(picture, AddBackslash(FolderTemp) + name);
    } catch (const RuntimeError&) {
        return {};
    }
    return name;
}

std::string SizeTitleCb(int16_t id, int16_t n, double wIn, double hIn) {
    return LangText(id, std::to_string(n)) + " - " +
           LangText(0x5042, FormatDecimal(wIn * 25.4, 1, false), FormatDecimal(hIn * 25.4, 1, false),
                    FormatDecimal(wIn, 2, false), FormatDecimal(hIn, 2, false));
}

} // namespace

bool CharmButtonMake(int16_t width, int16_t height, int16_t countX, int16_t countY, int32_t preset, bool storeBack,
                     int16_t outline) {
    const std::shared_ptr<c_Object> doc = ObjectOfWindowIfAny(CurrentWindow);
    if (!doc || countX <= 0 || countY <= 0) return false;
    IgnoreErrors([&] { doc->LeaveAnySelected(0); });
    width = static_cast<int16_t>(std::min<int32_t>(width, countX * 2000 / 300 / 2));
    height = static_cast<int16_t>(std::min<int32_t>(height, countY * 2000 / 300));
    width = std::max<int16_t>(width, 1);
    height = std::max<int16_t>(height, 1);
    if (storeBack) {
        EmptyCharmSettings[0] = width;
        EmptyCharmSettings[1] = height;
    }
    const int pw = static_cast<int>(std::floor(width * 300.0 / countX + 0.5));
    const int ph = static_cast<int>(std::floor(height * 300.0 / countY + 0.5));
    QImage blank(std::max(1, pw), std::max(1, ph), QImage::Format_RGB32);
    blank.fill(Qt::white);
    const std::string name = TmpObjSaveCb(blank);
    if (name.empty()) return false;
    const double wIn = blank.width() / 300.0, hIn = blank.height() / 300.0;
    const std::string def = CharmPlainDefinition(preset, outline, width, height, static_cast<float>(wIn / 2 * 25.4),
                                                 static_cast<float>(hIn / 2 * 25.4), name, true);
    return CharmObjectCreate(def, SizeTitleCb(0x5534, TmpObjCounter, wIn, hIn), FolderTemp, ObjectZPosition[1]) != 0;
}

bool CharmFromSelection(int16_t kind, int16_t background, int32_t colour, bool half) {
    const std::shared_ptr<c_Object> doc = ObjectOfWindowIfAny(CurrentWindow);
    if (!doc) return false;
    try {
        Color back(static_cast<uint32_t>(colour) & 0xFFFFFF);
        if (background == 0) {
            doc->ClassSetData(0, 0);
            back = FabricColor();
        } else if (background == 1) {
            back = Color(0xFF00FF);
        }
        const c_Object::CharmValue v = doc->ClassGetCharmValues(kind, 0, true);
        const int16_t slot = static_cast<int16_t>(v.Number);
        if (!v.HasValue || slot < 1 || slot > ObjectTableCount || ObjectTable[slot].InUse == 0) return false;
        const float dpi = DrawObjectThumbnail(*doc, slot, half ? -1.0f : 0.0f, back);
        IgnoreErrors([&] { doc->LeaveAnySelected(0); });
        if (dpi <= 0) return false;
        const int16_t cw = ObjectTable[slot].Obj ? ObjectTable[slot].Obj->ClassSize(1) : 0;
        const int16_t ch = ObjectTable[slot].Obj ? ObjectTable[slot].Obj->ClassSize(2) : 0;
        const QImage picture = WorkPicture(WorkPictureKind::MskTmp, 1).Image().copy();
        const std::string name = TmpObjSaveCb(picture);
        if (name.empty()) return false;
        const double wIn = picture.width() / static_cast<double>(dpi), hIn = picture.height() / static_cast<double>(dpi);
        const std::string def = CharmPlainDefinition(0, 0, cw, ch, static_cast<float>(wIn / 2 * 25.4),
                                                     static_cast<float>(hIn / 2 * 25.4), name, false);
        return CharmObjectCreate(def, SizeTitleCb(0x5530, TmpObjCounter, wIn, hIn), FolderTemp, ObjectZPosition[1]) != 0;
    } catch (const RuntimeError& e) {
        qWarning("Charm of the selection: %s", e.what());
        IgnoreErrors([&] { doc->ClassSetData(0, 0); });
        return false;
    }
}

} // namespace tme
