// The shape and look chooser.
#include "dialogs/UI_SelShp.h"

#include "wheelcontrol/ThreadmoorMW.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include <FreeImage.h>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/c_Shifts.h"
#include "core/b_PaletteKeys.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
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
#include "platform/FileLayer.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "quilting/c_Qeditor.h"
#include "render/FreeImageWrap.h"
#include "render/b_PictureEffects.h"
#include "render/b_ShapeFiles.h"
#include "render/b_TintTables.h"
#include "render/b_WorkPictures.h"

namespace tme {

namespace {

constexpr int16_t kTxtAutoCloseSelShp = TextId(0x201F);
constexpr int16_t kTxtAllRightSelShp = TextId(0x3801);
constexpr int16_t kTxtWaitSelShp = TextId(0x3A00);

// Pixels of a twips length (halves to even).
int PxSelShp(double twips, float perPixel) { return static_cast<int>(std::nearbyint(twips / perPixel)); }

// An integer quotient rounded up.
int32_t CeilDivSelShp(int32_t a, int32_t b) { return b <= 0 ? 0 : a / b + (a % b != 0 ? 1 : 0); }

// The picture library's colour adjustment (brightness in percent).
bool SelAdjustBrightness(QImage& picture, double brightness) {
    if (picture.isNull()) return false;
    FIBITMAP* dib = PictureToImage(picture.convertToFormat(QImage::Format_RGB32));
    if (!dib) return false;
    const bool ok = FreeImage_AdjustColors(dib, brightness, 0.0, 1.0, FALSE) != 0;
    if (ok) {
        const QImage adjusted = ImageToPicture(dib);
        if (!adjusted.isNull()) picture = adjusted;
    }
    PictureBitmapFree(dib);
    return ok;
}

// A picture of the GUI folder, or a null one when it is missing or cannot be
// used (a look catalogue then leaves the tile empty).
QImage SelGuiPicture(const std::string& name) {
    const std::string path = AddBackslash(GuiFolder()) + name;
    if (!FileExists(path) || !LibraryPictureUsable(path)) return {};
    return PictureLoadAny(path);
}

// Puts a picture into the scratch box at its own size.
bool SelTake(PictureBox& box, const QImage& picture) {
    if (picture.isNull()) {
        box.SetPixelSize(1, 1);
        box.ClearPicture();
        return false;
    }
    box.SetPixelSize(picture.width(), picture.height());
    box.SetPicture(picture.convertToFormat(QImage::Format_RGB32));
    return true;
}

void SelStretchMode(DrawSurface& s) {
    if (SetStretchBltMode(s.hDC(), HALFTONE) == 0) SetStretchBltMode(s.hDC(), COLORONCOLOR);
}

} // namespace

// ---------------------------------------------------------------------------
// Plain logic

ChooserHead ChooserHeadFor(int16_t mode, bool heading, int16_t behavior, int32_t cutouts, int32_t frames,
                           float mainClientWidth) {
    ChooserHead h;
    switch (mode) {
    case 5:
    case 10:
    case 11: h.CellWidth = 1080.0f, h.CellHeight = 720.0f; break;
    case 7: h.CellWidth = h.CellHeight = 450.0f; break;
    case 13:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19: h.CellWidth = h.CellHeight = 900.0f; break;
    case 14: h.CellWidth = h.CellHeight = 1440.0f; break;
    default: h.CellWidth = h.CellHeight = 750.0f; break;
    }
    h.StripLayout = (mode < 5 || mode >= 12) && mode != 15 && mode != 17 && mode != 18 && mode != 19 &&
                    BitsSet(behavior, 256);
    int32_t columns = 1;
    if (h.StripLayout) {
        columns = static_cast<int32_t>(std::floor((mainClientWidth - 540.0) / h.CellWidth));
        h.MaxVisibleRows = mode == 14 ? 1 : 2;
    } else {
        h.MaxVisibleRows = 8;
        switch (mode) {
        case 1:
        case 2: {
            const int32_t n = (mode == 1 ? cutouts : frames) - 1;
            columns = n <= 0 ? 1 : static_cast<int32_t>(std::floor(std::sqrt(double(n)) + 0.5));
            break;
        }
        case 3:
        case 4:
        case 12: columns = 8; break;
        case 5:
        case 9: columns = 6; break;
        case 6:
        case 8:
        case 10:
        case 11: columns = 5; break;
        case 7: columns = 11; break;
        case 13:
        case 17: columns = 8, h.MaxVisibleRows = 6; break;
        case 14: columns = 4, h.MaxVisibleRows = 4; break;
        case 15: columns = 7, h.MaxVisibleRows = 7; break;
        case 16: columns = 5, h.MaxVisibleRows = 7; break;
        case 18:
        case 19: columns = 4; break;
        default: break;
        }
    }
    h.Columns = static_cast<int16_t>(std::clamp<int32_t>(columns, 1, 200));
    h.Scrollable = mode <= 2 || mode >= 12;
    h.AuclShown = Between(mode, 1, 2) || Between(mode, 12, 14) || mode == 16;
    switch (mode) {
    case 1: h.CaptionId = TextId(0x201C); break;
    case 2: h.CaptionId = TextId(0x201E); break;
    case 3:
    case 4:
    case 12: h.CaptionId = TextId(0x2020); break;
    case 13:
    case 17: h.CaptionId = TextId(0x2024); break;
    case 18:
    case 19: h.CaptionId = TextId(0x2025); break;
    case 7: h.CaptionId = heading ? TextId(0x2028) : TextId(0x2021); break;
    default: h.CaptionId = TextId(0x2021); break;
    }
    return h;
}

int32_t ChooserItemCount(int16_t mode) {
    switch (mode) {
    case 1:
    case 3:
    case 4:
    case 12:
    case 13:
    case 15:
    case 16:
    case 17: return ShapeListCount();
    case 2: return FrameListCount();
    case 5: return 42;
    case 6: return 40;
    case 7: return 77;
    case 8: return 5;
    case 9: return 6;
    case 10: return 2;
    case 11: return 5;
    case 14: return 32;
    case 18: return 20;
    case 19: return 8;
    default: return 0;
    }
}

int32_t ChooserTileAt(float x, float y, float cellW, float cellH, int16_t columns) {
    if (x < 0 || y < 0 || cellW <= 0 || cellH <= 0 || columns < 1) return 0;
    const double col = std::floor(double(x) / cellW);
    if (col >= columns) return 0;
    const double k = std::floor(double(y) / cellH) * columns + col + 1;
    return k > 1e9 ? 0 : static_cast<int32_t>(k);
}

// ---------------------------------------------------------------------------
// The form

UI_SelShp::UI_SelShp() : ModalForm(true) {
    setWindowTitle(QStringLiteral("Select cutout shape"));
    Wheel = new tmw::ThreadmoorMW(this);
    Wheel->WheelAction = [this](int32_t action, int32_t lines, bool focusIn, bool& off) {
        WheelAction(action, lines, focusIn, off);
    };
    setWindowFlags(FixedDialogFlags());
    SetBackColor(this, kDesignBack);

    Lbl = new QLabel(this);
    Lbl->setObjectName(QStringLiteral("Lbl"));
    Lbl->setVisible(false);
    SetForeColor(Lbl, kDesignText);
    MoveTw(Lbl, 150, 30, 6000, 255);

    Bdr = new PictureBox(this);
    Bdr->setObjectName(QStringLiteral("Bdr"));
    Bdr->Move(150, 150, 3000, 3000);
    Prv = new PictureBox(Bdr);
    Prv->setObjectName(QStringLiteral("Prv"));
    Prv->setMouseTracking(true);
    Prv->Move(0, 0, 3000, 3000);
    Sld = new QScrollBar(Qt::Vertical, Bdr);
    Sld->setObjectName(QStringLiteral("Sld"));
    Sld->setVisible(false);
    Sld->setMinimum(0);
    Sld->setSingleStep(1);
    Sld->setPageStep(1);
    for (size_t i = 0; i < 2; ++i) {
        Csr[i] = new ShapeFrame(Prv);
        Csr[i]->setObjectName(QStringLiteral("Csr%1").arg(i));
        Csr[i]->setVisible(false);
    }
    Csr[0]->SetBorderColor(Color(0x0000FF));
    Csr[0]->SetBorderWidth(3);
    Csr[1]->SetBorderColor(Color(0xFFFFFF));
    Csr[1]->SetBorderStyle(ShapeFrame::kDot);
    Csr[1]->SetXorPen(true);
    SetTag(Csr[0], "-");
    SetTag(Csr[1], "-");
    TmpPic = new PictureBox(this);
    TmpPic->setObjectName(QStringLiteral("TmpPic"));
    TmpPic->setVisible(false);
    TmpPic->SetAutoSize(true);

    Aucl = new QCheckBox(QStringLiteral("&Close after selection"), this);
    Aucl->setObjectName(QStringLiteral("Aucl"));
    SetForeColor(Aucl, kDesignText);
    SetTagId(Aucl, kTxtAutoCloseSelShp);
    Btn = new QPushButton(QStringLiteral("All right"), this);
    Btn->setObjectName(QStringLiteral("Btn"));
    SetTagId(Btn, kTxtAllRightSelShp);
    MoveTw(Btn, 150, 3300, 1200, 300);
    Tim = new QTimer(this);
    Tim->setInterval(250);

    connect(Prv, &PictureBox::MouseMove, this, [this](int16_t b, int16_t, float x, float y) { PrvMouseMove(b, x, y); });
    connect(Prv, &PictureBox::MouseUp, this, [this](int16_t b, int16_t, float x, float y) { PrvMouseUp(b, x, y); });
    connect(Sld, &QScrollBar::valueChanged, this, [this] { SldChange(); });
    connect(Tim, &QTimer::timeout, this, [this] { TimTick(); });
    connect(Aucl, &QCheckBox::toggled, this, [this] { AuclClick(); });
    connect(Btn, &QPushButton::clicked, this, [this] { BtnClick(); });
    Prv->installEventFilter(this);
    Bdr->installEventFilter(this);

    // Load (head).
    Mode = DialogKind;
    const bool heading = !DialogTexts[0].empty();
    float mainWidth = 12000.0f;
    if (MainForm) mainWidth = float(ClientWidth(MainForm, true));
    const ChooserHead head = ChooserHeadFor(Mode, heading, CfgBehavior, ChooserNewPattern.CutoutEntries,
                                            ChooserNewPattern.FrameEntries, mainWidth);
    CellWidth = head.CellWidth;
    CellHeight = head.CellHeight;
    StripLayout = head.StripLayout;
    Columns = head.Columns;
    MaxVisibleRows = head.MaxVisibleRows;
    Scrollable = head.Scrollable;
    if (heading) {
        Bdr->SetTop(300);
        Lbl->setText(AnsiToQString(DialogTexts[0]));
        Lbl->setVisible(true);
    }
    Prv->SetWidth(float(Columns) * CellWidth);
    DialogKind = 0;
    setWindowTitle(AnsiToQString(LangText(head.CaptionId)));
    FormSkinApply(this);
    if (head.AuclShown) {
        AuclShown = true;
        {
            const QSignalBlocker block(Aucl);
            Aucl->setChecked(CfgShpAutoC != 0);
        }
        AuclClick();
        const int32_t w = TextWidthTw(Aucl->font(), Aucl->text()) + 300;
        MoveTw(Aucl, 150, 0, w, 300);
    } else {
        Aucl->setVisible(false);
    }

    // The catalogue.
    try {
        switch (Mode) {
        case 1:
        case 3:
        case 4:
        case 12:
        case 13:
        case 15:
        case 16:
        case 17: ShapeCatalogue(); break;
        case 2: FrameCatalogue(); break;
        default: LookCatalogue(); break;
        }
    } catch (const RuntimeError& e) {
        // A catalogue that cannot be drawn whole shows what was drawn.
        qWarning("Chooser mode %d: %s", Mode, e.what());
        Layout();
    }
    LoadEnd();
}

void UI_SelShp::LoadEnd() {
    IgnoreErrors([&] { FormBorderDraw(this); });
    Tim->start();
}

// ---- Layout ---------------------------------------------------------------

void UI_SelShp::ScrollSetup() {
    VisibleRows = Scrollable ? std::min<int32_t>(Rows, MaxVisibleRows) : Rows;
    Prv->SetHeight(float(Rows) * CellHeight);
    if (VisibleRows == Rows) Scrollable = false;
    Bdr->SetWidth(Scrollable ? Prv->Width() + 240.0f : Prv->Width());
    Bdr->SetHeight(float(VisibleRows) * CellHeight);
    if (Scrollable) {
        MoveTw(Sld, Bdr->Width() - 240.0f, 0, 240, Bdr->Height());
        Sld->setMaximum(Rows - VisibleRows);
        Sld->setVisible(true);
    }
}

void UI_SelShp::Layout() {
    const float extra = DialogTexts[0].empty() ? 0.0f : 150.0f;
    const int32_t cw = static_cast<int32_t>(Bdr->Width() + 300.0f);
    const int32_t ch = static_cast<int32_t>(Bdr->Height() + 750.0f + extra);
    setFixedSize(PixelsX(cw), PixelsY(ch));
    if (StripLayout && MainForm) {
        move(MainForm->mapToGlobal(QPoint(0, 0)));
    } else {
        PlaceOverMainForm();
    }
    MoveTw(Aucl, 150, ch - 420, WidthTw(Aucl), 300);
    MoveTw(Btn, AuclShown ? Bdr->Width() + 150.0f - 1200.0f : (cw - 1200) / 2.0, ch - 450, 1200, 300);
}

void UI_SelShp::ScrollToCurrent() {
    // (Before the window is shown the scroll bar counts as hidden: ask
    // whether the layout showed it.)
    if (CurrentRow > VisibleRows && Sld->isVisibleTo(this))
        Sld->setValue(ClampValue<int32_t>(CurrentRow - MaxVisibleRows / 2 - 1, 0, Sld->maximum()));
}

void UI_SelShp::MarkersCentre() {
    CursorFrameMove(*Csr[0], *Csr[1], 3, (Prv->Width() - CellWidth) / 2, (Prv->Height() - CellHeight) / 2, CellWidth,
                    CellHeight);
}

void UI_SelShp::MarkTile(int32_t column, int32_t row) {
    CursorFrameMove(*Csr[0], *Csr[1], 1, float(column) * CellWidth, float(row) * CellHeight, 0.0f, 0.0f);
    if (Scrollable) CurrentRow = row + 1;
}

// ---- Shape, mask, paper and canvas catalogues -----------------------------

std::string UI_SelShp::CurrentName() const {
    switch (Mode) {
    case 1: return ChooserNewPattern.CutoutName;
    case 2: return ChooserNewPattern.FrameName;
    case 13:
    case 16: {
        std::string name;
        IgnoreErrors([&] {
            if (auto o = ObjectOfWindowIfAny(CurrentWindow)) {
                const c_Object::CharmValue v = o->ClassGetCharmValues(Mode == 13 ? 2 : 17, 0, true);
                if (!v.HasValue || v.IsText) return;
                // The entries are named by the file names: mask 7 is "007",
                // canvas 3 "Canvas03".
                name = Mode == 13 ? PadNumber(v.Number, 3, '0') : "Canvas" + PadNumber(v.Number, 2, '0');
            }
        });
        return name;
    }
    case 15: return DialogTexts[1];
    case 17: {
        const int32_t k = std::atoi(DialogTexts[1].c_str());
        return k >= 1 && k <= ShapeListCount() ? ShapeList[static_cast<size_t>(k)].Name : std::string();
    }
    default: return {};
    }
}

void UI_SelShp::ShapeCatalogue() {
    const int32_t n = ShapeListCount();
    Rows = CeilDivSelShp(n, Columns);
    ScrollSetup();
    Layout();
    const std::string folder = ShapeLibraryFolder(1);
    std::string cache;
    bool cached = false;
    Prv->SetSize(Prv->Width(), Prv->Height());
    switch (Mode) {
    case 1: {
        // The window's two mount colours.
        const WindowSlot* w = WindowIfUsed(CurrentWindow);
        Prv->SetBackColor(w ? w->MountColor : Color(0x404040));
        Prv->SetForeColor(w ? w->MountShade : Color(0x404040));
        Prv->SetFillColor(FabricColor());
        Prv->SetFillStyle(vbFSSolid);
        break;
    }
    case 3:
    case 4: {
        const WindowSlot* w = WindowIfUsed(CurrentWindow);
        auto o = ObjectOfWindowIfAny(CurrentWindow);
        const Color fabric = o ? o->ClassGetFabCol() : Color(0xFFFFFF);
        Color pen(0);
        if (o && w && w->CurPen >= 0 && static_cast<size_t>(w->CurPen) < o->Pens.size())
            pen = o->Pens[static_cast<size_t>(w->CurPen)].Colors[1];
        Prv->SetBackColor(fabric);
        Prv->SetForeColor(pen);
        Prv->SetFillColor(pen);
        Prv->SetFillStyle(Mode == 3 ? vbFSTransparent : vbFSSolid);
        break;
    }
    case 12:
        Prv->SetBackColor(BackColorOf(this).value_or(SkinColors[1]));
        Prv->SetForeColor(Color(0));
        Prv->SetFillColor(Color(0xFFFFFF));
        Prv->SetFillStyle(vbFSSolid);
        break;
    default:
        Prv->SetBackColor(BackColorOf(this).value_or(SkinColors[1]));
        if (Mode == 13 || Mode == 15 || Mode == 17) {
            cache = AddBackslash(FolderTemp) + std::to_string(Columns) + "-" + std::to_string(n) +
                    (Mode == 15 ? "-papers.bmp" : "-masks.bmp");
            if (!FolderTemp.empty() && FileExists(cache, true)) {
                // A cache of another size (a damaged or foreign file) is not used.
                const QImage picture = PictureLoadAny(cache);
                if (!picture.isNull() && picture.width() == Prv->PixelWidth() &&
                    picture.height() == Prv->PixelHeight()) {
                    Prv->SetPicture(picture.convertToFormat(QImage::Format_RGB32));
                    cached = true;
                }
            }
            if (!cached && Mode != 15) FloatMsgShow(1, LangText(kTxtWaitSelShp));
        }
        SelStretchMode(*Prv);
        break;
    }
    const std::string current = CurrentName();
    MarkersCentre();
    int32_t column = 0, row = 0;
    for (int32_t k = 1; k <= n; ++k) {
        const ShapeListEntry& e = ShapeList[static_cast<size_t>(k)];
        if (!current.empty() && e.Name == current) MarkTile(column, row);
        switch (Mode) {
        case 1: VectorTile(AddBackslash(folder) + e.Name + ".osh", column, row); break;
        case 3:
        case 4:
        case 12: {
            std::string path = AddBackslash(folder) + e.Name + (Mode == 12 ? ".psh" : ".csh");
            if (QFileInfo(AnsiPath(path)).size() == 0) path = AddBackslash(folder) + e.Name + ".osh";
            VectorTile(path, column, row);
            break;
        }
        case 13:
        case 17:
            if (!cached) PictureTile(AddBackslash(ShapeLibraryFolder(4)) + e.Name + ".png", column, row, 500);
            break;
        case 15:
            if (!cached) PictureTile(AddBackslash(ShapeLibraryFolder(5)) + e.Name + ".png", column, row, 256);
            break;
        case 16: PictureTile(AddBackslash(ShapeLibraryFolder(6)) + e.Name + ".png", column, row, 100); break;
        default: break;
        }
        if (++column > Columns - 1) {
            column = 0;
            ++row;
        }
    }
    Prv->PictureFromImage();
    if (!cached && !cache.empty()) {
        IgnoreErrors([&] { PictureSaveAny(Prv->Image(), cache); });
        if (Mode != 15) FloatMsgShow(0, std::string());
    }
    ScrollToCurrent();
}

void UI_SelShp::VectorTile(const std::string& path, int32_t c, int32_t r) {
    if (!ShapeFileUsable(path, nullptr)) return;   // a damaged file leaves its tile empty
    const int16_t fn = FreeFile();
    FileOpen(fn, path, FileMode::Input, FileAccess::Read);
    FileGuard guard(fn);
    ReadTextField(fn);
    if (Mode == 12) {
        const int x = PxSelShp(c * 750.0 + 15.0, TwipsPerPixelX), y = PxSelShp(r * 750.0 + 15.0, TwipsPerPixelY);
        QImage& img = Prv->ImageRef();
        const int w = PxSelShp(720.0, TwipsPerPixelX), h = PxSelShp(720.0, TwipsPerPixelY);
        for (int yy = std::max(0, y); yy < std::min(img.height(), y + h); ++yy)
            for (int xx = std::max(0, x); xx < std::min(img.width(), x + w); ++xx) img.setPixel(xx, yy, 0xFF000000u);
    }
    const float cx = (float(c) + 0.5f) * 750.0f, cy = (float(r) + 0.5f) * 750.0f;
    for (int block = 0; block < 8; ++block) {
        if (block > 0 && ShapeFileAtEnd(fn)) break;
        std::vector<ShapePoint> points;
        ShapePointsLoad(fn, points, cx, cy, 690.0f, 690.0f);
        std::vector<QPoint> poly;
        poly.reserve(points.size());
        for (const ShapePoint& p : points) poly.emplace_back(p.X, p.Y);
        if (poly.size() >= 2) Polygon(Prv->hDC(), poly);
    }
}

void UI_SelShp::PictureTile(const std::string& path, int32_t c, int32_t r, int source) {
    if (!LibraryPictureUsable(path)) return;
    const QImage picture = PictureLoadAny(path);
    if (!SelTake(*TmpPic, picture)) return;
    const int tile = PxSelShp(CellWidth, TwipsPerPixelX);
    const int tileH = PxSelShp(CellHeight, TwipsPerPixelY);
    // A picture smaller than the mode's square is shown whole.
    const int sw = std::min(source, TmpPic->PixelWidth()), sh = std::min(source, TmpPic->PixelHeight());
    StretchBlt(Prv->hDC(), c * tile + 1, r * tileH + 1, tile - 2, tileH - 2, TmpPic->hDC(), 0, 0, sw, sh, SRCCOPY);
}

// ---- Frames ----------------------------------------------------------------

void UI_SelShp::FrameCatalogue() {
    const int32_t n = FrameListCount();
    Rows = CeilDivSelShp(n, Columns);
    ScrollSetup();
    Layout();
    Prv->SetBackColor(BackColorOf(this).value_or(SkinColors[1]));
    const std::string current = CurrentName();
    CursorFrameMove(*Csr[0], *Csr[1], 3, (Prv->Width() - 750.0f) / 2, (Prv->Height() - 750.0f) / 2, 750.0f, 750.0f);
    int32_t column = 0, row = 0;
    for (int32_t k = 1; k <= n; ++k) {
        const ShapeListEntry& e = FrameList[static_cast<size_t>(k)];
        if (!current.empty() && e.Name == current) {
            CursorFrameMove(*Csr[0], *Csr[1], 1, float(column) * 750.0f, float(row) * 750.0f, 0.0f, 0.0f);
            if (Scrollable) CurrentRow = row + 1;
        }
        FrameTile(e.Name, column, row);
        if (++column > Columns - 1) {
            column = 0;
            ++row;
        }
    }
    Prv->PictureFromImage();
    ScrollToCurrent();
}

void UI_SelShp::FrameTile(const std::string& name, int32_t c, int32_t r) {
    // The description: width, height, border across and down, options.
    if (QFileInfo(AnsiPath(ShapeFilePath(name, 0))).size() > (1 << 20)) return;
    int32_t w = 0, h = 0, bx = 0, by = 0;
    bool transMask = false;
    try {
        const int16_t fn = FreeFile();
        FileOpen(fn, ShapeFilePath(name, 0), FileMode::Input, FileAccess::Read);
        FileGuard guard(fn);
        ReadTextField(fn);
        w = CLng(ReadNumberField(fn));
        h = CLng(ReadNumberField(fn));
        bx = CLng(ReadNumberField(fn));
        by = CLng(ReadNumberField(fn));
        for (int i = 0; i < 2; ++i) {
            if (ShapeFileAtEnd(fn)) break;
            std::string option = ReadTextField(fn);
            std::transform(option.begin(), option.end(), option.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
            if (option == "TRANSMSK") transMask = true;
        }
    } catch (const RuntimeError&) {
        return;
    }
    if (w < 1 || h < 1 || w > 4096 || h > 4096 || bx < 0 || by < 0 || bx > w || by > h) return;
    const QImage picture = ShapePictureLoad(name);
    if (picture.isNull() || picture.width() < (transMask ? 2 * w : w) || picture.height() < h) return;
    if (!SelTake(*TmpPic, picture)) return;
    const int step = PxSelShp(750.0, TwipsPerPixelX);   // 50 pixels at 15 twips per pixel
    const int x = c * step + 2, y = r * step + 2, size = step - 4;
    DrawSurface& t = *TmpPic;
    t.SetScaleMode(vbPixels);
    t.SetFillStyle(vbFSSolid);
    if (!transMask) {
        t.SetFillColor(SkinColors[1]);
        t.Box(float(bx), float(by), float(w - bx - 1), float(h - by - 1), SkinColors[1], true);
        BitBlt(Prv->hDC(), x, y, size, size, TmpPic->hDC(), 0, 0, SRCCOPY);
    } else {
        t.SetFillColor(Color(0));
        t.Box(float(bx), float(by), float(w - bx - 1), float(h - by - 1), Color(0), true);
        t.SetFillColor(SkinColors[1]);
        t.Box(float(w + bx), float(by), float(2 * w - bx - 1), float(h - by - 1), SkinColors[1], true);
        BitBlt(Prv->hDC(), x, y, size, size, TmpPic->hDC(), 0, 0, SRCAND);
        BitBlt(Prv->hDC(), x, y, size, size, TmpPic->hDC(), w, 0, SRCPAINT);
    }
}

// ---- Look catalogues -----------------------------------------------------------

void UI_SelShp::LookCatalogue() {
    const Color window = BackColorOf(this).value_or(SkinColors[1]);
    Prv->SetBackColor(window);
    int32_t current = -1000;
    int32_t column = 0, row = 0;
    const auto next = [&] {
        if (++column > Columns - 1) {
            column = 0;
            ++row;
        }
    };
    const auto mark = [&](int32_t c, int32_t r) {
        CursorFrameMove(*Csr[0], *Csr[1], 1, float(c) * CellWidth, float(r) * CellHeight, 0.0f, 0.0f);
    };
    const auto fixed = [&](float height) {
        Rows = CeilDivSelShp(ChooserItemCount(Mode), Columns);
        Prv->SetHeight(height);
        VisibleRows = Rows;
        Scrollable = false;
        Bdr->SetWidth(Prv->Width());
        Bdr->SetHeight(Prv->Height());
        Layout();
    };
    switch (Mode) {
    case 5:
    case 10:
    case 11: {
        fixed(Mode == 5 ? 5040.0f : 750.0f);
        current = Mode == 5 ? CfgDispTexC : Mode == 10 ? CfgDispTexK : CfgDispTexL;
        const char* stem = Mode == 5 ? "Grid" : Mode == 10 ? "GridK" : "GridLH";
        MarkersCentre();
        for (int32_t n = 1; n <= ChooserItemCount(Mode); ++n) {
            const bool have = SelTake(*TmpPic, SelGuiPicture(stem + std::to_string(n) + ".bmp"));
            if (n == current) mark(column, row);
            if (have) BitBlt(Prv->hDC(), column * 72, row * 48, 72, 48, TmpPic->hDC(), 0, 0, SRCCOPY);
            next();
        }
        break;
    }
    case 6:
    case 8:
    case 9: {
        fixed(Mode == 6 ? 6000.0f : 750.0f);
        current = Mode == 6 ? CfgDispTsxC : Mode == 8 ? CfgDispTsxK : CfgDispTsxL;
        const char* stem = Mode == 6 ? "Stitch" : Mode == 8 ? "Knit" : "Knot";
        MarkersCentre();
        for (int32_t n = 0; n < ChooserItemCount(Mode); ++n) {
            const bool have = SelTake(*TmpPic, SelGuiPicture(stem + std::to_string(n) + ".bmp"));
            if (n == current) mark(column, row);
            if (have && TmpPic->PixelWidth() >= 294 && TmpPic->PixelHeight() >= 84) {
                const int x = column * 50 + 4, y = row * 50 + 4;
                BitBlt(Prv->hDC(), x, y, 42, 42, TmpPic->hDC(), 252, 42, SRCAND);
                BitBlt(Prv->hDC(), x, y, 42, 42, TmpPic->hDC(), 252, 0, SRCPAINT);
                BitBlt(Prv->hDC(), x, y, 42, 42, TmpPic->hDC(), 210, 42, SRCAND);
                BitBlt(Prv->hDC(), x, y, 42, 42, TmpPic->hDC(), 210, 0, SRCPAINT);
            }
            next();
        }
        break;
    }
    case 7: {
        fixed(7.0f * CellHeight);
        MarkersCentre();
        QImage texture = WorkPicture(WorkPictureKind::AnyEmbBck, 0).Image();
        if (texture.isNull() || texture.width() < 2) texture = SelGuiPicture("EmbBack.png");
        const int tx = static_cast<int>(CLng(TwipsPerPixelX)), ty = static_cast<int>(CLng(TwipsPerPixelY));
        const int tw = static_cast<int>(CLng(CellWidth)) / std::max(tx, 1);
        const int th = static_cast<int>(CLng(CellHeight)) / std::max(ty, 1);
        for (int16_t h = 0; h <= 6; ++h) {
            for (int16_t b = -70; b <= 30; b = static_cast<int16_t>(b + 10)) {
                if (!texture.isNull()) {
                    TmpPic->SetAutoSize(false);
                    TmpPic->SetPixelSize(std::min(tw, texture.width()), std::min(th, texture.height()));
                    TmpPic->SetPicture(texture.copy(0, 0, TmpPic->PixelWidth(), TmpPic->PixelHeight())
                                           .convertToFormat(QImage::Format_RGB32));
                    if (h >= 1) PictureTintRamp(*TmpPic, h);
                    QImage tile = TmpPic->Image();
                    SelAdjustBrightness(tile, b);
                    TmpPic->SetPicture(tile.convertToFormat(QImage::Format_RGB32));
                    BitBlt(Prv->hDC(), column * tw, row * th, tw, th, TmpPic->hDC(), 0, 0, SRCCOPY);
                }
                if (h == CfgDspEmbBH && b == CfgDspEmbBB) mark(column, row);
                next();
            }
        }
        TmpPic->SetAutoSize(true);
        break;
    }
    case 14: {
        Prv->SetHeight(1440.0f);
        const WindowSlot* w = WindowIfUsed(CurrentWindow);
        current = w ? w->MountPicture : -1;
        Rows = CeilDivSelShp(32, Columns);
        ScrollSetup();
        Layout();
        SelStretchMode(*Prv);
        Prv->SetFillStyle(vbFSTransparent);
        MarkersCentre();
        const Color tint = w ? (w->MountColor.value == 0 ? Color(0x202020) : w->MountColor) : Color(0x808080);
        for (int32_t n = 0; n < 32; ++n) {
            const bool have = SelTake(*TmpPic, SelGuiPicture("Mat" + std::to_string(n) + ".png"));
            if (have) PictureColorizeGrey(*TmpPic, tint, nullptr, -1);
            if (n == current) {
                mark(column, row);
                if (Scrollable) CurrentRow = row + 1;
            }
            if (have) {
                const int sw = std::min(128, TmpPic->PixelWidth()), sh = std::min(128, TmpPic->PixelHeight());
                StretchBlt(Prv->hDC(), column * 96 + 2, row * 96 + 2, 92, 92, TmpPic->hDC(), 0, 0, sw, sh, SRCCOPY);
            }
            Prv->Box(column * 1440.0f + 15.0f, row * 1440.0f + 15.0f, column * 1440.0f + 15.0f + 1395.0f,
                     row * 1440.0f + 15.0f + 1395.0f, Prv->ForeColor());
            next();
        }
        Prv->PictureFromImage();
        ScrollToCurrent();
        return;
    }
    case 18:
    case 19: {
        Prv->SetBackColor(Mode == 18 ? Color(0) : Color(0xFFFFFF));
        fixed(Mode == 18 ? 4500.0f : 1800.0f);
        const bool have = SelTake(*TmpPic, SelGuiPicture(Mode == 18 ? "QEffect1.png" : "QEffect2.png"));
        if (Mode == 19) {
            MarkersCentre();
            if (auto q = WindowQeditor(CurrentWindow)) current = q->WordEffect();
        }
        for (int32_t n = 0; n < ChooserItemCount(Mode); ++n) {
            if (Mode == 19 && n == current) mark(column, row);
            if (have) BitBlt(Prv->hDC(), column * 60 + 5, row * 60 + 5, 50, 50, TmpPic->hDC(), column * 50, row * 50, SRCCOPY);
            next();
        }
        break;
    }
    default: break;
    }
    Prv->PictureFromImage();
}

// ---- Handlers ------------------------------------------------------------------

void UI_SelShp::PrvMouseMove(int16_t /*button*/, float x, float y) {
    const int32_t k = ChooserTileAt(x, y, CellWidth, CellHeight, Columns);
    const int32_t n = ChooserItemCount(Mode);
    const bool over = k >= 1 && k <= n;
    HoverCursor = over ? 2001 : 2003;
    HoverText.clear();
    if (over) {
        if (Mode == 2) HoverText = " " + FrameList[static_cast<size_t>(k)].Label + " ";
        else if (Mode <= 4 || Mode == 12 || Mode == 13 || (Mode >= 15 && Mode <= 17))
            HoverText = " " + ShapeList[static_cast<size_t>(k)].Label + " ";
    }
    IgnoreErrors([&] { CtlCursorSet(Prv, HoverCursor, 0); });
    Prv->setToolTip(AnsiToQString(HoverText));
}

void UI_SelShp::PrvMouseUp(int16_t button, float x, float y) {
    if (button != 1) return;
    const int32_t k = ChooserTileAt(x, y, CellWidth, CellHeight, Columns);
    if (k < 1 || k > ChooserItemCount(Mode)) return;
    Tim->stop();
    chosen_ = k;
    CloseWith(1);
}

void UI_SelShp::SldChange() { Prv->SetTop(-float(Sld->value()) * CellHeight); }

void UI_SelShp::TimTick() {
    if (Csr[0]->isVisible()) CursorFrameMove(*Csr[0], *Csr[1], 2, 0, 0, 0, 0);
}

void UI_SelShp::AuclClick() {
    CfgShpAutoC = Aucl->isChecked() ? -1 : 0;
    Btn->setVisible(CfgShpAutoC == 0);
}

void UI_SelShp::BtnClick() { CloseWith(0); }

void UI_SelShp::WheelAction(int32_t action, int32_t lines, bool focusIn, bool& wheelOff) {
    if (!focusIn) {
        wheelOff = true;
        return;
    }
    if (action == 4 && Sld->isVisibleTo(this))
        Sld->setValue(ClampValue<int32_t>(Sld->value() + (lines > 0 ? 1 : -1), 0, Sld->maximum()));
}

void UI_SelShp::WriteResults(int choice) {
    Tim->stop();
    DialogKind = choice == 1 ? static_cast<int16_t>(std::clamp(chosen_, 0, 32767)) : 0;
}

void UI_SelShp::FormActivate() {
    IgnoreErrors([&] {
        if (Csr[0]->isVisible()) CursorToControl(Csr[0]);
        else CursorToControl(Bdr);
    });
}

void UI_SelShp::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Tim->stop();
        CloseWith(0);
        return;
    }
    event->ignore();
}

bool UI_SelShp::eventFilter(QObject* watched, QEvent* event) {
    // The wheel over the catalogue is the wheel control's (one row a notch);
    // the pictures themselves never scroll by it.
    if ((watched == Prv || watched == Bdr) && event->type() == QEvent::Wheel) return true;
    return ModalForm::eventFilter(watched, event);
}

int16_t ShapeChooserShow(int16_t mode, const std::string& heading, const std::string& current) {
    DialogKind = mode;
    DialogTexts[0] = heading;
    DialogTexts[1] = current;
    {
        UI_SelShp form;
        form.Run();
    }
    return DialogKind;
}

} // namespace tme
