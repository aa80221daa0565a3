// The pattern drawn into a picture.
#include "render/b_PatternPicture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/b_Controls.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Errors.h"
#include "platform/Gdi.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"
#include "render/b_GridCommands.h"
#include "render/b_ViewContext.h"
#include "render/b_Zoom.h"

namespace tme {

namespace {

// The largest picture the renderer makes (pixels), checked in 64 bits
// before anything is allocated.
constexpr int64_t kPictureMaxPixelsPatPic = int64_t(64) << 20;

// The boxes are made on first use and kept for the rest of the run, so each rendering reuses the
// same few pictures. Slot 1 stays empty because AnyObjDsp refuses that index.
std::array<std::unique_ptr<PictureBox>, 5>& PictureBoxes() {
    static std::array<std::unique_ptr<PictureBox>, 5> boxes;
    return boxes;
}

std::array<std::unique_ptr<PictureBox>, 4>& WorkBoxes() {
    static std::array<std::unique_ptr<PictureBox>, 4> boxes;
    return boxes;
}

// Fills an empty slot with a hidden white box of one pixel. The box is not replaced afterwards, so
// the reference stays good, but its contents last only until the next rendering that uses it.
PictureBox& BoxInPatPic(std::unique_ptr<PictureBox>& slot) {
    if (!slot) {
        slot = std::make_unique<PictureBox>();
        slot->setVisible(false);
        slot->SetBackColor(Color(0xFFFFFF));
        slot->SetPixelSize(1, 1);
    }
    return *slot;
}

// The cells a picture of the pattern shows: 0 columns or rows run to the
// pattern's edge; an area outside the pattern is refused.
void AreaOfPatPic(const c_Object& obj, int32_t originX, int32_t originY, int32_t& columns, int32_t& rows) {
    // The zeros are replaced in the caller's variables before the check. In a pattern 100 wide,
    // origin 30 with 0 columns becomes 70 columns, while origin 100 leaves 0 columns and is
    // refused.
    if (columns == 0) columns = obj.Width - originX;
    if (rows == 0) rows = obj.Height - originY;
    if (originX < 0 || originY < 0 || columns < 1 || rows < 1 || originX + columns > obj.Width ||
        originY + rows > obj.Height)
        RaiseError(ErrInvalidArgument, "the area lies outside the pattern");
}

// v \ p: both whole (halves to even), then an integer quotient.
int32_t PixelsOfPatPic(double twips, float perPixel) {
    // Both values are rounded before dividing, and the quotient drops its fraction: 1000.5 twips
    // at 15 a pixel become 1000 / 15 = 66 pixels.
    const int64_t d = CLng(perPixel);
    if (d == 0) RaiseError(ErrDivisionByZero, "division by zero");
    return static_cast<int32_t>(CLng(twips) / d);
}

void PicStretchModePatPic(DrawSurface& s) {
    // Halftone averages the pixels when shrinking; the simpler mode is taken if the surface
    // refuses it.
    if (SetStretchBltMode(s.hDC(), HALFTONE) == 0) SetStretchBltMode(s.hDC(), COLORONCOLOR);
}

// Everything a rendering changes, put back however it ends.
class PictureRestorePatPic {
public:
    // Copies the setting and the window's layer as they are now, so the object has to be created
    // before the rendering changes either. w may be null, and then no layer is kept.
    PictureRestorePatPic(c_Object& o, WindowSlot* w) : o_(o), w_(w), embBH_(CfgDspEmbBH) {
        if (w_) layer_ = w_->SeqLayer;
    }
    ~PictureRestorePatPic() {
        // Reached with pushed_ still set only when a rendering was left early. An exception from
        // the pop is swallowed, because one leaving a destructor would end the program, and the
        // two values below still have to be put back.
        if (pushed_) {
            try {
                o_.ClassPopControls();
            } catch (...) {
            }
        }
        CfgDspEmbBH = embBH_;
        if (w_) w_->SeqLayer = layer_;
    }
    void Push() {
        // The flag is set after the call, so a push that throws is not answered by a pop.
        o_.ClassPushControls();
        pushed_ = true;
    }
    void Pop() {
        if (!pushed_) return;
        // Cleared before the call, so that a pop that throws is not tried a second time by the
        // destructor.
        pushed_ = false;
        o_.ClassPopControls();
    }
    PictureRestorePatPic(const PictureRestorePatPic&) = delete;
    PictureRestorePatPic& operator=(const PictureRestorePatPic&) = delete;

private:
    c_Object& o_;
    WindowSlot* w_;
    int16_t embBH_;
    int16_t layer_ = 0;
    bool pushed_ = false;
};

// The underlay picture of a window into the underlay box; null when the
// window has none or it cannot be read.
PictureBox* UnderlayLoadPatPic(const WindowSlot* w) {
    // The picture lands in work picture 4, apart from pictures 2 and 3 that the drawing itself
    // uses. A failed read only means no underlay; the rendering goes on without one.
    if (!w || w->PicNames[0].empty()) return nullptr;
    PictureBox& box = AnyObjDsp(4);
    try {
        const QImage picture = PictureLoadAny(w->PicNames[0]);
        if (picture.isNull()) return nullptr;
        box.SetPixelSize(picture.width(), picture.height());
        box.SetPicture(picture.convertToFormat(QImage::Format_RGB32));
    } catch (const RuntimeError&) {
        return nullptr;
    }
    return &box;
}

// The fabric is the first thread colour of pen 0, as the view takes it.
Color FabricOfPatPic(const c_Object& o) { return o.ClassGetFabCol(); }

} // namespace

PictureBox& AnyObjDsp(int index) {
    if (index < 0 || index > 4 || index == 1) RaiseError(ErrSubscript, "work picture index");
    return BoxInPatPic(PictureBoxes()[static_cast<size_t>(index)]);
}

PictureBox& PatTmp(int index) {
    if (index < 0 || index > 3) RaiseError(ErrSubscript, "3-D work picture index");
    return BoxInPatPic(WorkBoxes()[static_cast<size_t>(index)]);
}

bool PatternToPicture(const std::string& fileName, float width, float& height, Color backColor, int16_t flags,
                      int16_t pen, int16_t window, int16_t originX, int16_t originY, int16_t columns, int16_t rows) {
    const int16_t w = window == -1 ? CurrentWindow : window;
    const std::shared_ptr<c_Object> object = ObjectOfWindowIfAny(w);
    if (!object) {
        // Emptied so that the caller does not find the picture of an earlier call there.
        PictureClear(AnyObjDsp(0));
        return false;
    }
    return PatternToPictureOf(*object, w, fileName, width, height, backColor, flags, pen, originX, originY, columns,
                              rows);
}

bool PatternToPictureOf(c_Object& obj, int16_t window, const std::string& fileName, float width, float& height,
                        Color backColor, int16_t flags, int16_t pen, int16_t originX, int16_t originY,
                        int16_t columns, int16_t rows) {
    // Draws the pattern into picture 2 at a fixed cell size, scales that into picture 0 at the
    // size asked for, then adds frame and caption. With a file name the result is saved and
    // picture 0 emptied; without one it stays there for the caller. height is written only when a
    // caption is added.
    const float tpx = TwipsPerPixelX, tpy = TwipsPerPixelY;
    // Reset before anything can fail, so an early return or an error does not leave the placement
    // of the last picture behind.
    PatternPictureDrawn = {};
    PatternPictureLastFromRows = false;
    PictureBox& out = AnyObjDsp(0);
    PictureBox& canvas = AnyObjDsp(2);
    PictureBox& second = AnyObjDsp(3);
    // The size asked for, checked before anything is drawn or allocated.
    const int64_t askW = PixelsOfPatPic(width, tpx), askH = PixelsOfPatPic(height, tpy);
    if (askW < 0 || askH < 0 || askW * askH > kPictureMaxPixelsPatPic) RaiseError(ErrOverflow, "picture too large");
    if (obj.Width < 1 || obj.Height < 1) {
        PictureClear(out);
        return false;
    }

    // 1.
    WindowSlot* ws = window > 0 ? WindowIfUsed(window) : nullptr;
    // Has to stand before the layer is set to pen, as it keeps the old layer. It also outlives the
    // render scope below, so the render switches are put back first.
    PictureRestorePatPic restore(obj, ws);
    if (ws) ws->SeqLayer = pen;
    float a0 = 0, b0 = 0;
    float ar = 1.0f;
    RowPicture viewRows;
    bool fromRows = false;
    {
        // 2, 3, 12: the switches, put back by the scope.
        RenderScope scope;
        Render.Active = -1;
        // Cells are drawn twice as large when symbols or the aspect ratio are asked for; the fit
        // further down brings either size to the one requested.
        Render.CellSize[0] = (flags & (kPicKeepAspect | kPicSymbols)) != 0 ? 600.0f : 300.0f;
        // 5.
        if ((flags & kPicKeepAspect) != 0) {
            Render.PictureSymbols = ws ? ws->ShowSymbols : int16_t(0);
            ar = obj.ClassAspectRatio();
            // Fits the pattern's shape to the request. For 3000 by 3000 twips at 15 a pixel, a
            // ratio of 2 gives 100 by 200 pixels and a ratio of 0.5 gives 200 by 100.
            if (ar > 1.0f) {
                a0 = static_cast<float>(PixelsOfPatPic(width / ar, tpx));
                b0 = static_cast<float>(PixelsOfPatPic(height, tpy));
            } else {
                a0 = static_cast<float>(PixelsOfPatPic(width, tpx));
                b0 = ar * a0;
            }
        } else {
            a0 = static_cast<float>(askW);
            b0 = static_cast<float>(askH);
        }
        // 6.
        if (obj.ClassIsTyp(0) != 0) {
            // The white background of a design of kind 0 goes through a program setting and not
            // through Render, which is why the restore object keeps that setting.
            Render.BackColor = EmbBackColor(1000, 1000);
            if ((flags & kPicWhiteBack) != 0) CfgDspEmbBH = -1;
        } else {
            // The fabric, unless the caller asked for its own background.
            Render.BackColor = (Render.BackOverride & 0x1000000) != 0
                                   ? Color(static_cast<uint32_t>(Render.BackOverride) & 0xFFFFFFu)
                                   : FabricOfPatPic(obj);
            if ((flags & kPicWhiteBack) != 0) Render.WhiteBack = -1;
        }
        Render.FabricColor = FabricOfPatPic(obj);
        // 7.
        if ((flags & kPicSymbols) != 0) Render.PictureSymbols = -1;
        // 8, 9.
        Render.OriginX = originX;
        Render.OriginY = originY;
        // Here 0 stands for the full width, not for what remains right of the origin as in
        // AreaOfPatPic. An origin above 0 therefore needs its own count: origin 10 with 0 columns
        // in a pattern 100 wide raises the error below.
        Render.CellsX = columns != 0 ? columns : obj.Width;
        Render.CellsY = rows != 0 ? rows : obj.Height;
        if (Render.OriginX < 0 || Render.OriginY < 0 || Render.CellsX < 1 || Render.CellsY < 1 ||
            Render.OriginX + Render.CellsX > obj.Width || Render.OriginY + Render.CellsY > obj.Height)
            RaiseError(ErrInvalidArgument, "the area lies outside the pattern");
        // 10. The underlay of the current window, when asked for.
        PictureBox* underlay = nullptr;
        // The underlay comes from the current window even when another window's object is drawn.
        if ((flags & kPicUnderlay) != 0) underlay = UnderlayLoadPatPic(WindowIfUsed(CurrentWindow));
        canvas.SetBackColor(Render.BackColor);
        // A pattern whose cells the one drawing of about 2000 pixels would
        // make too small to show a stitch is drawn by blocks and brought
        // down (not the thumbnails' rows, nor a pen, an underlay, symbols or
        // a machine design, which the one drawing shows as they are).
        std::array<float, 2> cell{};
        // Worked out ahead of the drawing, only to learn how large a cell would come out and so
        // which of the two ways to take.
        GridSetSizes(obj, Render.CellSize[0], Render, cell);
        const bool byBlocks = pen == 0 && underlay == nullptr && (flags & (kPicFromRows | kPicSymbols)) == 0 &&
                              obj.ClassIsTyp(0) == 0 &&
                              std::min(cell[0] / tpx, cell[1] / tpy) < float(kPicBlockCellPixels);
        if (byBlocks) {
            const Color back = Render.BackColor;
            Render.PictureSymbols = 0;
            // The area moves out of Render into the arguments, because the page renderer sets an
            // area of its own for each block. The counts are copied before the fields are zeroed.
            const int32_t cellsX = Render.CellsX, cellsY = Render.CellsY;
            Render.OriginX = Render.OriginY = 0;
            Render.CellsX = Render.CellsY = 0;
            const QImage drawn = PatternToFittedPicture(
                obj, window, kPicBlockCellPixels, int16_t(CLng(1440.0f / tpx)), back,
                std::max<int32_t>(1, int32_t(CLng(a0))), std::max<int32_t>(1, int32_t(CLng(b0))), originX, originY,
                cellsX, cellsY);
            // Filled only after the call has returned, since the block drawing uses this same
            // picture 2 and empties it after each block. A null result still leaves a picture of
            // one pixel, so the fit below does not divide by 0.
            canvas.SetPixelSize(std::max(drawn.width(), 1), std::max(drawn.height(), 1));
            if (!drawn.isNull()) canvas.SetPicture(drawn);
        } else {
            // Only this branch pushes the controls; on the block path PatternToPagePicture does so
            // for each block.
            restore.Push();
            fromRows = (flags & kPicFromRows) != 0 && (flags & kPicSymbols) == 0 && underlay == nullptr &&
                       DrawGridRows(obj, canvas, second, viewRows);
            // Also the way out when DrawGridRows declines: the usual drawing then fills the
            // canvas.
            if (!fromRows) DrawGrid(obj, &canvas, nullptr, nullptr, nullptr, &second, underlay, 1);
            // 11.
            Render.OriginX = Render.OriginY = 0;
            // Cleared before ForceGrid runs, unlike in PatternToPagePicture, where the area stays
            // set while the grid is drawn.
            Render.CellsX = Render.CellsY = 0;
            if ((flags & kPicSymbols) != 0) ForceGrid(obj);
            restore.Pop();
        }
    }

    // 13. Fit.
    const double cw = canvas.Width(), ch = canvas.Height();
    // k is in pixels per twip. A canvas of 6000 by 3000 twips fitted to 100 by 100 pixels gives k
    // = 1/60, so the drawing is 100 by 50 pixels.
    const double k = std::min(double(a0) / cw, double(b0) / ch);
    const double a1 = cw * k, b1 = ch * k;
    // 14.
    if ((flags & kPicKeepAspect) != 0 && ar > 1.0f) out.SetSize(width / ar, height);
    else if ((flags & kPicKeepAspect) != 0) out.SetSize(width, ar * height);
    else out.SetSize(width, height);
    out.SetBackColor(backColor);
    out.ClearPicture();
    // 15, 16.
    PicStretchModePatPic(out);
    // Centred in the fitted box: 50 of 100 pixels used down leaves 25 above and below. Callers can
    // read the placement afterwards.
    PatternPictureDrawn = {static_cast<int>(CLng(a0 - a1) / 2), static_cast<int>(CLng(b0 - b1) / 2),
                           static_cast<int>(CLng(a1)), static_cast<int>(CLng(b1))};
    const int sw = PixelsOfPatPic(cw, tpx), sh = PixelsOfPatPic(ch, tpy);
    // The rows are scaled directly only if they have exactly the canvas's size and StretchBltRows
    // succeeds; each condition guards the next, and any failure leads to the ordinary copy below.
    PatternPictureLastFromRows =
        fromRows && sw == viewRows.Width && sh == viewRows.Height &&
        StretchBltRows(out.hDC(), PatternPictureDrawn.X, PatternPictureDrawn.Y, PatternPictureDrawn.Width,
                       PatternPictureDrawn.Height, viewRows);
    if (!PatternPictureLastFromRows) {
        // The view's pixels from its rows, for the copy of every kind.
        if (fromRows) canvas.ImageRef() = viewRows.Image();
        StretchBlt(out.hDC(), PatternPictureDrawn.X, PatternPictureDrawn.Y, PatternPictureDrawn.Width,
                   PatternPictureDrawn.Height, canvas.hDC(), 0, 0, sw, sh, SRCCOPY);
    }
    // 17.
    if ((flags & kPicFrame) != 0) {
        // A caption is made only together with a frame. The strip of 220 twips is added even if
        // pen names no entry, and then stays blank.
        if ((flags & kPicCaption) != 0) {
            // Hands back the height without the caption strip, and also serves as the top edge for
            // placing the text.
            height = out.Height();
            out.PictureFromImage();
            out.SetHeight(out.Height() + 220.0f);
            if (pen != 0 && pen > 0 && static_cast<size_t>(pen) < obj.Pens.size()) {
                const PalEnt& p = obj.Pens[static_cast<size_t>(pen)];
                const std::string caption = std::to_string(pen) + " - " + p.MakerCode[1] + " " + p.FlossNo[1];
                out.SetFontSize(8.0f);
                out.SetCurrentX((out.Width() - out.TextWidth(caption)) * 0.5f);
                out.SetCurrentY(height + 30.0f);
                out.Print(caption);
            }
        }
        // 18.
        const int16_t fill = out.FillStyle();
        // Without this the black outline would be filled and cover the picture. The far edges lie
        // one pixel inside, because a line at the full width would fall outside; the old fill
        // style is put back after.
        out.SetFillStyle(vbFSTransparent);
        out.Box(0.0f, 0.0f, out.Width() - tpx, out.Height() - tpy, Color(0), false);
        out.SetFillStyle(fill);
    }
    // 19.
    out.PictureFromImage();
    // 20.
    bool written = true;
    // A failed save is reported through the return value, not raised, and the picture is emptied
    // in either case.
    if (!fileName.empty()) {
        written = false;
        try {
            PictureSaveAny(out.Image(), fileName);
            written = true;
        } catch (const RuntimeError&) {
        }
        PictureClear(out);
    }
    // 21.
    PictureClear(canvas);
    PictureClear(second);
    return written;
}

QImage PatternToPagePicture(c_Object& obj, int16_t window, int32_t cellPixels, int16_t dpi, Color backColor,
                            int16_t flags, int32_t originX, int32_t originY, int32_t columns, int32_t rows,
                            const std::string& progress) {
    if (obj.Width < 1 || obj.Height < 1) return QImage();
    // Replaces zero counts in the parameters themselves, so everything below can rely on a real
    // area within the pattern.
    AreaOfPatPic(obj, originX, originY, columns, rows);
    if (cellPixels < 1 || obj.FabricX < 1 || obj.FabricY < 1) RaiseError(ErrInvalidArgument, "no cell size");
    // The size, checked before anything is drawn or allocated.
    const double cellDown = double(cellPixels) * obj.FabricX / obj.FabricY;
    const int64_t pw = int64_t(columns) * cellPixels;
    // The height is rounded once for the whole area, not per row. With 20 pixels across and a
    // fabric of 14 by 16, a cell is 17.5 pixels high, so 11 rows make 192.5, rounded to 193.
    const int64_t ph = std::llround(double(rows) * cellDown);
    if (ph < 1 || pw * ph > kPictureMaxPixelsPatPic) RaiseError(ErrOverflow, "picture too large");

    PictureBox& canvas = AnyObjDsp(2);
    PictureBox& second = AnyObjDsp(3);
    WindowSlot* ws = window > 0 ? WindowIfUsed(window) : nullptr;
    PictureRestorePatPic restore(obj, ws);
    if (ws) ws->SeqLayer = 0;
    QImage out;
    {
        RenderScope scope;
        // A page at its own resolution: the chart pages' rendering, the cell
        // size given in screen twips of one page dot each.
        Render.Active = -1;
        Render.ForPrint = 1;
        Render.Dpi = dpi;
        Render.ProgressText = progress;
        Render.CellSize[0] = float(cellPixels) * TwipsPerPixelX;
        Render.BackColor = backColor;
        Render.FabricColor = FabricOfPatPic(obj);
        // The bit above the 24 colour bits marks the value as given, in the form
        // PatternToPictureOf tests in BackOverride, so that black is not mistaken for no colour.
        Render.ObjectColor = int32_t(0x1000000u | (backColor.value & 0xFFFFFFu));
        // With the symbols the grid is drawn once, over the finished picture.
        if ((flags & kPicSymbols) != 0) {
            Render.PictureSymbols = -1;
            Render.NoGrid = 1;
        }
        restore.Push();
        Render.OriginX = originX;
        Render.OriginY = originY;
        Render.CellsX = columns;
        Render.CellsY = rows;
        canvas.SetBackColor(backColor);
        DrawGrid(obj, &canvas, nullptr, nullptr, nullptr, &second, nullptr, 1);
        // The grid over the finished picture, still counted from the area's
        // first column and row (drawn on the canvas's own pixels, not on a
        // copy of the picture it keeps of them).
        if ((flags & kPicSymbols) != 0) {
            canvas.PictureForget();
            ForceGrid(obj);
        }
        // Done before the pixels are taken and the canvas is emptied; if something above throws,
        // the destructor does it instead.
        restore.Pop();
        // The canvas's pixels themselves when they are the picture: the
        // canvas lets go of them below.
        const QImage& drawn = canvas.Image();
        // Assigning a QImage shares its pixels, so a page of the right size and format costs no
        // second copy. Otherwise the drawing is cut to the expected size at most, without padding,
        // and converted.
        if (drawn.width() == pw && drawn.height() == ph && drawn.format() == QImage::Format_RGB32)
            out = drawn;
        else
            out = drawn.copy(0, 0, int(std::min<int64_t>(pw, drawn.width())), int(std::min<int64_t>(ph, drawn.height())))
                      .convertToFormat(QImage::Format_RGB32);
    }
    PictureClear(canvas);
    PictureClear(second);
    return out;
}

QImage PatternToFittedPicture(c_Object& obj, int16_t window, int32_t cellPixels, int16_t dpi, Color backColor,
                              int32_t maxW, int32_t maxH, int32_t originX, int32_t originY, int32_t columns,
                              int32_t rows, const std::string& progress) {
    if (obj.Width < 1 || obj.Height < 1) return QImage();
    AreaOfPatPic(obj, originX, originY, columns, rows);
    if (cellPixels < 1 || obj.FabricX < 1 || obj.FabricY < 1 || maxW < 1 || maxH < 1)
        RaiseError(ErrInvalidArgument, "no cell size");
    // Draws the area in blocks of cells and averages squares of m by m pixels into the result, so
    // the full-size drawing never exists in memory as a whole.
    const double cellDown = double(cellPixels) * obj.FabricX / obj.FabricY;
    // The blocks: columns of at most about 2048 pixels, bands of rows as
    // tall; each band as high as the page renderer draws its rows.
    const int32_t blockCols = std::max<int32_t>(1, 2048 / cellPixels);
    const int32_t bandRows = std::max<int32_t>(1, int32_t(2048 / std::max(cellDown, 1.0)));
    const int64_t totalW = int64_t(columns) * cellPixels;
    int64_t totalH = 0;
    // Adds up the bands as they will be drawn, each rounded by itself. At 17.5 pixels a cell a
    // band has 117 rows, or 2048 pixels, so 234 rows make 4096 where rounding the whole would give
    // 4095.
    for (int32_t r = 0; r < rows; r += bandRows) totalH += std::llround(double(std::min(bandRows, rows - r)) * cellDown);
    if (totalH < 1) return QImage();
    // The smallest whole divisor that meets both limits. A width of 5000 with maxW 2000 gives m =
    // 3, and the result is 1667 pixels wide, its last column covering only what is left.
    const int64_t m = std::max<int64_t>({1, (totalW + maxW - 1) / maxW, (totalH + maxH - 1) / maxH});
    const int64_t outW = (totalW + m - 1) / m, outH = (totalH + m - 1) / m;
    if (outW * outH > kPictureMaxPixelsPatPic) RaiseError(ErrOverflow, "picture too large");
    QImage out(int(outW), int(outH), QImage::Format_RGB32);
    // The sums of red, green and blue of the drawing's pixels under each
    // pixel of the rows of the picture that the band in hand reaches, from
    // row `first` on; a row that the next band goes on filling is carried.
    std::vector<uint64_t> sums;
    int64_t first = 0;
    // Turns one row of sums into pixels. The divisor counts the pixels really covered: with m = 3
    // and a width of 5000, column 1666 has 2 pixels across, so 6 on a full row. Adding n / 2
    // rounds to the nearest value.
    const auto finish = [&](int64_t row) {
        const int64_t under = std::min<int64_t>(m, totalH - row * m);
        QRgb* to = reinterpret_cast<QRgb*>(out.scanLine(int(row)));
        const uint64_t* at = sums.data() + size_t(row - first) * size_t(outW) * 3;
        for (int64_t x = 0; x < outW; ++x, at += 3) {
            const uint64_t n = uint64_t(under * std::min<int64_t>(m, totalW - x * m));
            to[x] = qRgb(int((at[0] + n / 2) / n), int((at[1] + n / 2) / n), int((at[2] + n / 2) / n));
        }
    };
    std::vector<int32_t> toColumn;
    int64_t bandTop = 0;
    for (int32_t r = 0; r < rows; r += bandRows) {
        const int32_t bandHeight = std::min(bandRows, rows - r);
        const int64_t bandEnd = std::min<int64_t>(totalH, bandTop + int64_t(std::llround(double(bandHeight) * cellDown)));
        const int64_t last = (bandEnd - 1) / m;
        // Keeps the carried row at the front and appends zeroed rows. The front of sums has to
        // belong to row first at all times.
        sums.resize(size_t(last - first + 1) * size_t(outW) * 3, 0);
        for (int32_t c = 0; c < columns; c += blockCols) {
            const int32_t blockWidth = std::min(blockCols, columns - c);
            // Each call draws through the shared pictures 2 and 3 and returns an image of its own,
            // so the blocks have to be made one after another.
            const QImage block = PatternToPagePicture(obj, window, cellPixels, dpi, backColor, 0, originX + c,
                                                      originY + r, blockWidth, bandHeight, progress);
            if (block.isNull()) continue;
            const int64_t left = int64_t(c) * cellPixels;
            const int w = int(std::min<int64_t>(block.width(), totalW - left));
            toColumn.resize(size_t(std::max(w, 0)));
            // The offset of each pixel's sums is worked out once per block, which spares a
            // division for each pixel in the loops below.
            for (int x = 0; x < w; ++x) toColumn[size_t(x)] = int32_t((left + x) / m) * 3;
            for (int y = 0; y < block.height() && bandTop + y < bandEnd; ++y) {
                const QRgb* from = reinterpret_cast<const QRgb*>(block.constScanLine(y));
                uint64_t* row = sums.data() + size_t((bandTop + y) / m - first) * size_t(outW) * 3;
                for (int x = 0; x < w; ++x) {
                    uint64_t* at = row + toColumn[size_t(x)];
                    at[0] += uint64_t(qRed(from[x]));
                    at[1] += uint64_t(qGreen(from[x]));
                    at[2] += uint64_t(qBlue(from[x]));
                }
            }
        }
        // The rows this band completed; the one it left unfilled goes on.
        const int64_t done = bandEnd == totalH ? last + 1 : bandEnd / m;
        // With m = 3 and a first band of 2048 pixels, rows 0 to 681 are complete; row 682 has 2 of
        // its 3 drawing rows and waits for the next band.
        for (int64_t y = first; y < done; ++y) finish(y);
        if (done > first) {
            // Drops the finished rows and moves first along with them, which brings the carried
            // row back to the front.
            sums.erase(sums.begin(), sums.begin() + std::ptrdiff_t(size_t(done - first) * size_t(outW) * 3));
            first = done;
        }
        bandTop = bandEnd;
    }
    for (int64_t y = first; y < outH; ++y) finish(y);
    return out;
}

QImage PatternToPreviewPicture(c_Object& obj, float cellTwips, Color backColor) {
    // Written as a negated comparison so that a cell size that is not a number is refused as well.
    if (obj.Width < 1 || obj.Height < 1 || !(cellTwips > 0.0f)) return QImage();
    PictureBox& canvas = AnyObjDsp(2);
    PictureBox& second = AnyObjDsp(3);
    QImage out;
    {
        // No window is given, so no layer is set or put back here; the setting and the pushed
        // controls still are.
        PictureRestorePatPic restore(obj, nullptr);
        RenderScope scope;
        Render.Active = -1;
        Render.CellSize[0] = cellTwips;
        Render.SnapPixels = -1;
        Render.BackColor = backColor;
        Render.FabricColor = FabricOfPatPic(obj);
        restore.Push();
        canvas.SetBackColor(backColor);
        DrawGrid(obj, &canvas, nullptr, nullptr, nullptr, &second, nullptr, 1);
        restore.Pop();
        // A deep copy, taken before the canvas is emptied and while the render scope is still in
        // force.
        out = canvas.Image().copy();
    }
    PictureClear(canvas);
    PictureClear(second);
    return out;
}

bool PatternToWorkPicture() {
    const std::shared_ptr<c_Object> object = ObjectOfWindowIfAny(CurrentWindow);
    if (!object) {
        PatTmp(2).SetBackColor(Color(0));
        PictureClear(PatTmp(2));
        return false;
    }
    return PatternToWorkPictureOf(*object, CurrentWindow);
}

// Leaves its result in PatTmp(2) for the caller to read, so that picture is not emptied at the
// end. A pattern without cells leaves it cleared on black and returns false.
bool PatternToWorkPictureOf(c_Object& obj, int16_t window) {
    PictureBox& work = PatTmp(2);
    if (obj.Width < 1 || obj.Height < 1) {
        work.SetBackColor(Color(0));
        PictureClear(work);
        return false;
    }
    WindowSlot* ws = window > 0 ? WindowIfUsed(window) : nullptr;
    PictureRestorePatPic restore(obj, ws);
    RenderScope scope;
    // 1.
    Render.Active = -1;
    Render.BlackObjects = -1;
    Render.BackColor = FabricOfPatPic(obj);
    Render.FabricColor = FabricOfPatPic(obj);
    // 2. A quality outside 0..2 (an edited settings file) counts as medium.
    static constexpr float kCell[3] = {75.0f, 150.0f, 300.0f};
    const int16_t q = CfgQualty3D >= 0 && CfgQualty3D <= 2 ? CfgQualty3D : int16_t(1);
    Render.CellSize[0] = kCell[q];
    Render.SnapPixels = -1;
    // 4, 5.
    restore.Push();
    // Loaded only when the given window is in use, though the picture itself is the current
    // window's.
    PictureBox* underlay = ws ? UnderlayLoadPatPic(WindowIfUsed(CurrentWindow)) : nullptr;
    if (underlay) {
        // With an underlay the area is named explicitly as the whole pattern.
        Render.CellsX = obj.Width;
        Render.CellsY = obj.Height;
    }
    work.SetBackColor(Render.BackColor);
    DrawGrid(obj, &work, nullptr, nullptr, nullptr, &PatTmp(3), underlay, 1);
    // 6.
    restore.Pop();
    return true;
}

} // namespace tme
