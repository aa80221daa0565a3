// The stitching-sequence strip and the slow redraw (see UI_EditorSequence.h).
#include "editor/UI_EditorSequence.h"

#include <algorithm>
#include <cmath>

#include <QCursor>
#include <QScrollBar>

#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_ToolTip.h"
#include "editor/UI_Editor.h"
#include "core/b_ProgramState.h"
#include "core/b_MenuItems.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_GridCommands.h"
#include "render/b_ViewContext.h"
#include "render/b_WorkPictures.h"
#include "render/b_Zoom.h"

namespace tme {

namespace {

constexpr int16_t kSeqProgress = TextId(0x3A18);
constexpr int16_t kSeqHelp = TextId(0x4034);
constexpr int16_t kSlwHelp = TextId(0x4047);

// Runs a handler; an error (a link that is not set, a damaged sequence)
// reaches the user as a notice instead of ending the program.
template <typename F>
void SeqRun(F&& f) {
    // Only RuntimeError is caught; other exceptions pass through to the caller.
    try {
        f();
    } catch (const RuntimeError& e) {
        TellMe(-100, e.what());
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Plain logic

std::string SequenceHoverText(int16_t r, int16_t seqCount, int16_t cumulative, const std::string& thread,
                              const std::vector<std::array<int32_t, 5>>& data) {
    // With five entries in cumulative mode, row 3 begins "1~3 - <thread>"; in single mode it
    // begins "3 - <thread>".
    std::string first;
    if (r == 0) first = "1~" + std::to_string(seqCount);
    else if (cumulative == 0 || r == 1) first = std::to_string(r);
    else first = "1~" + std::to_string(r);
    if (r >= 1) first += " - " + thread;
    // A row outside the statistics counts as five zeros, so the text can be built before the strip
    // has been filled.
    const std::array<int32_t, 5> row =
        static_cast<size_t>(r) < data.size() && r >= 0 ? data[static_cast<size_t>(r)] : std::array<int32_t, 5>{};
    std::string a = std::to_string(row[0]), b = std::to_string(row[1]);
    // Columns 0 and 1 hold the row's own counts, 2 and 3 the running totals. The totals are shown
    // in both display modes.
    if (r > 1) {
        a += "   (" + std::to_string(row[2]) + ")";
        b += "   (" + std::to_string(row[3]) + ")";
    }
    // \xBB is a single byte of the ANSI text, so the result must go through AnsiToQString before
    // it is shown.
    return first + "\r\n\xBB " + LangText(TextId(0x5603), a) + "\r\n\xBB " + LangText(TextId(0x5604), b);
}

int16_t SequenceRowAt(float y, int16_t seqCount) {
    // With five entries, y = 2700 gives row 3, y = -10 gives 0 and y = 99999 gives 5. The limit is
    // applied while the value is still a double, so a large y cannot overflow the int16_t.
    const double row = std::floor(double(y) / kSeqRowTwips);
    return static_cast<int16_t>(std::clamp(row, 0.0, double(std::max<int16_t>(seqCount, 0))));
}

void SequenceThumbnailDraw(c_Object& object, int16_t slot, int16_t entry, float w, float h, uint32_t bg,
                           PictureBox& target) {
    WindowSlot* win = WindowIfUsed(slot);
    if (!win) RaiseError(ErrSubscript, "the strip has no window");
    target.SetSize(w, h);
    target.SetBackColor(Color(bg));
    if (object.Width <= 0 || object.Height <= 0) return;
    // The pattern, limited to the entry, rendered into a work picture at the
    // largest cell size that fits, then centred on the thumbnail.
    const int16_t savedLayer = win->SeqLayer;
    PictureBox render;
    {
        RenderScope scope;
        Render.Active = -1;
        Render.ToImage = -1;
        Render.NoGrid = -1;
        Render.BackColor = Color(bg);
        Render.FabricColor = Color(bg);
        // The smaller ratio makes both sides fit: 100 x 100 stitches in 1125 x 900 twips get
        // min(11.25, 9) = 9 twips a cell.
        Render.CellSize[0] = std::min(w / object.Width, h / object.Height);
        win->SeqLayer = entry;
        object.ClassPushControls();
        try {
            DrawGrid(object, &render, nullptr, nullptr, nullptr, nullptr, nullptr, 1);
        } catch (...) {
            object.ClassPopControls();
            win->SeqLayer = savedLayer;
            throw;
        }
        object.ClassPopControls();
        win->SeqLayer = savedLayer;
    }
    // Limiting the copy to the smaller picture keeps the centring offsets from going negative. A
    // render 60 pixels wide in a 75-pixel target starts at pixel 7.
    const int pw = std::min(render.PixelWidth(), target.PixelWidth());
    const int ph = std::min(render.PixelHeight(), target.PixelHeight());
    BitBlt(target.hDC(), (target.PixelWidth() - pw) / 2, (target.PixelHeight() - ph) / 2, pw, ph, render.hDC(), 0, 0,
           SRCCOPY);
}

// ---------------------------------------------------------------------------
// The strip

SequenceStrip::SequenceStrip(QWidget* form, int16_t slot) : QObject(form), WinSlot(slot) {
    SeqFrm[0] = new PictureBox(form);
    // The strip is a child of the frame, which clips it; scrolling only moves the strip's top
    // (SeqSldChange).
    auto* strip = new PictureBox(SeqFrm[0]);
    SeqFrm[1] = strip;
    strip->setMouseTracking(true);
    // The indicator: an arrow 68 x 11 pixels pointing at the colour bars.
    SeqSrs = new PictureBox(strip);
    SeqSrs->Move(7.0f * TwipsPerPixelX, 0, 68.0f * TwipsPerPixelX, 11.0f * TwipsPerPixelY);
    SeqSrs->SetBackColor(Color(0x0000FF));
    // Pointer events over the indicator reach the strip beneath it, so hovering and pressing work
    // there too.
    SeqSrs->setAttribute(Qt::WA_TransparentForMouseEvents);
    SeqSrs->setVisible(false);
    // The cursor frame fills a row inside a margin of 15 twips.
    for (size_t i = 0; i < 2; ++i) {
        SeqCsr[i] = new ShapeFrame(strip);
        SeqCsr[i]->SetWidthTw(1125.0f - 30.0f);
        SeqCsr[i]->SetHeightTw(float(kSeqRowTwips) - 30.0f);
        SeqCsr[i]->setVisible(false);
    }
    SeqCsr[0]->SetBorderColor(Color(0x0000FF));
    SeqCsr[0]->SetBorderWidth(2);
    SeqCsr[1]->SetBorderColor(Color(0xFFFFFF));
    SeqCsr[1]->SetBorderStyle(ShapeFrame::kDot);
    SeqCsr[1]->SetXorPen(true);
    SeqSld = new QScrollBar(Qt::Vertical, form);
    Seq = new PictureBox(form);
    Slw = new PictureBox(form);
    Seq->setMouseTracking(true);
    Slw->setMouseTracking(true);
    Slw->Move(0, 0, 330, 330);
    connect(Seq, &PictureBox::Click, this, [this] { SeqRun([&] { SeqClick(); }); });
    connect(Seq, &PictureBox::MouseMove, this, [this](int16_t, int16_t, float, float) { SeqMouseMove(); });
    connect(strip, &PictureBox::MouseDown, this, [this](int16_t b, int16_t, float x, float y) {
        SeqRun([&] { SeqFrmMouseDown(1, b, x, y); });
    });
    connect(strip, &PictureBox::MouseMove, this,
            [this](int16_t, int16_t, float x, float y) { SeqRun([&] { SeqFrmMouseMove(1, x, y); }); });
    connect(SeqSld, &QScrollBar::valueChanged, this, [this] {
        if (!ControlsUpdating) SeqSldChange();
    });
    connect(Slw, &PictureBox::MouseDown, this,
            [this](int16_t b, int16_t, float, float) { SeqRun([&] { SlwMouseDown(b); }); });
    connect(Slw, &PictureBox::MouseMove, this, [this](int16_t, int16_t, float, float) { SlwMouseMove(); });
}

PictureBox& SequenceStrip::Strip() const { return *SeqFrm[1]; }

// The reference is good only while the window keeps its object, so the handlers fetch it anew
// instead of storing it.
c_Object& SequenceStrip::Object() const {
    const auto o = ObjectOfWindow(WinSlot);
    if (!o) RaiseError(ErrSubscript, "the window has no pattern");
    return *o;
}

void SequenceStrip::Activate() {
    if (!ActivateLink) RaiseError(ErrInvalidArgument, "The pattern window cannot be made current here.");
    ActivateLink(WinSlot);
}

// Reads the sequence statistics and draws one row for the whole pattern and one for each entry.
// SeqStripFilled is set only at the very end, so a fill broken off by an error is tried again on
// the next call. To force a redraw, clear the flag first, as SeqClick does.
void SequenceStrip::SequenceStripFill() {
    // 1.
    if (SeqStripFilled) return;
    WindowSlot* win = WindowIfUsed(WinSlot);
    if (!win) RaiseError(ErrSubscript, "the strip has no window");
    c_Object& o = Object();
    // 2, 3.
    FloatMsgShow(1, LangText(kSeqProgress), -1, -1);
    // Closes the progress message on every way out of the method. The errors are swallowed because
    // a destructor that throws while another exception is in flight would end the program.
    struct MessageClose {
        ~MessageClose() { IgnoreErrors([] { FloatMsgShow(0, "", -1, -1); }); }
    } closeMessage;
    o.ClassSetData(0, 0);
    o.ClassSeqPopulate(SeqStripData, SeqCount);
    // 4.
    Seq->setVisible(SeqCount > 1 && o.ClassIsTyp(1) != 0);
    // 5.
    PictureBox& strip = Strip();
    // Four entries make five rows: 5 * 900 + 15 = 4515 twips. The indicator is then parked at that
    // height, just past the strip's lower edge.
    const float height = float(SeqCount + 1) * kSeqRowTwips + 15.0f;
    const Color bg = EmbBackColor(1000, 1000);
    strip.SetSize(1125, height);
    SeqSrs->SetTop(height);
    strip.SetBackColor(bg);
    strip.SetFillStyle(vbFSSolid);
    // 6. Thumbnails without the 3-D look, with stitches 3 wide.
    const int16_t saved3D = CfgDspEmb3D, savedWidth = CfgDspEmbWd;
    CfgDspEmb3D = 0;
    CfgDspEmbWd = 3;
    try {
        PictureBox& work = WorkPicture(WorkPictureKind::AnyObjDsp, 0);
        // At least 1, because the row and strip sizes are divided by it below.
        const int tpx = std::max(1, int(std::lround(TwipsPerPixelX)));
        const int tpy = std::max(1, int(std::lround(TwipsPerPixelY)));
        for (int16_t i = 0; i <= SeqCount; ++i) {
            const float y = float(kSeqRowTwips) * i;
            // 7.1, 7.2: the entry's picture, 75 x 60 pixels at 15 twips a pixel.
            SequenceThumbnailDraw(o, WinSlot, i, i == 0 ? 1020.0f : 1125.0f, 900.0f, bg.value, work);
            BitBlt(strip.hDC(), i == 0 ? 0 : 7, (kSeqRowTwips / tpy) * i, 1125 / tpx, kSeqRowTwips / tpy, work.hDC(), 0,
                   0, SRCCOPY);
            // 7.3: the colour bar of the entry's pen with its raised edge.
            if (i >= 1 && static_cast<size_t>(i) < Pens.size()) {
                const Color col = Pens[static_cast<size_t>(i)].Colors[0];
                strip.Line(0, y, 1125, y, Color(0));
                strip.SetFillColor(col);
                strip.Box(15, y + 30, 120, y + 870, col, true);
                // Each LineTo goes on from the end of the line before, so the order matters: top
                // edge to the left, down the left side, along the bottom, up the right side.
                strip.Line(120, y + 30, 15, y + 30, ColorShade(col, 1));
                strip.LineTo(15, y + 870, ColorShade(col, 1));
                strip.LineTo(120, y + 870, ColorShade(col, 2));
                strip.LineTo(120, y + 15, ColorShade(col, 2));
            }
            // 7.4
            FloatMsgShow(2, LangText(kSeqProgress) + "..." + std::to_string(i) + "/" + std::to_string(SeqCount), -1, -1);
        }
    } catch (...) {
        CfgDspEmb3D = saved3D;
        CfgDspEmbWd = savedWidth;
        throw;
    }
    // 8.
    strip.SetFillStyle(vbFSTransparent);
    CfgDspEmb3D = saved3D;
    CfgDspEmbWd = savedWidth;
    strip.PictureFromImage();
    strip.Refresh();
    // 9.
    SeqFrm[0]->setVisible(win->QuiltMode == 0);
    SeqSld->setVisible(win->QuiltMode == 0);
    // 10.
    SeqStripFilled = true;
}

// Non-zero draws the idle button in green, 0 the running one in red. The state must be 0 or -1,
// because the complement stored in SlowButtonBusy is 0 only for -1; a 1 would give -2.
void SequenceStrip::SlowRedrawButtonState(int16_t state) {
    const bool idle = state != 0;
    const Color c0 = idle ? RGB(0, 64, 0) : RGB(64, 0, 0);
    const Color c1 = idle ? RGB(0, 128, 0) : RGB(128, 0, 0);
    const Color c2 = idle ? RGB(0, 176, 0) : RGB(176, 0, 0);
    Slw->ClearPicture();
    Slw->Cls();
    Slw->Line(45, 45, 270, 150, c0);
    Slw->LineTo(45, 270, c0);
    Slw->LineTo(45, 45, c0);
    // The inside of the triangle, from the pixel (10, 10) up to its border.
    Slw->SetFillStyle(vbFSSolid);
    Slw->SetFillColor(c1);
    // The fill spreads until it meets c0, so the triangle has to be closed in exactly that colour
    // beforehand.
    FloodFill(Slw->hDC(), 10, 10, c0);
    Slw->SetFillStyle(vbFSTransparent);
    Slw->Line(60, 45, 285, 165, c2);
    Slw->PictureFromImage();
    Slw->Refresh();
    SlowButtonBusy = static_cast<int16_t>(~state);
}

void SequenceStrip::SeqClick() {
    Activate();
    WindowSlot* win = WindowIfUsed(WinSlot);
    if (!win) return;
    // Switches between 0 and 1 and works only for these two values. The window's SeqMode is set
    // before any drawing.
    SeqCumulative = static_cast<int16_t>(1 - SeqCumulative);
    win->SeqMode = SeqCumulative;
    // With layer 0 the view shows the whole pattern, which is the same in both modes, so no redraw
    // is needed.
    if (win->SeqLayer != 0) DrawGrid(Object(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    SeqStripFilled = false;
    SequenceStripFill();
    IgnoreErrors([&] { CursorToControl(Seq); });
}

void SequenceStrip::SeqMouseMove() { Seq->setToolTip(AnsiToQString(LangText(kSeqHelp))); }

void SequenceStrip::SeqFrmMouseDown(int16_t index, int16_t, float, float y) {
    if (index != 1) return;
    Activate();
    WindowSlot* win = WindowIfUsed(WinSlot);
    if (!win) return;
    // A press at y = 2000 chooses row 2, and the frame goes to 2 * 900 + 15 = 1815 twips.
    win->SeqLayer = SequenceRowAt(y, SeqCount);
    CursorFrameMove(*SeqCsr[0], *SeqCsr[1], 1, 15.0f, float(win->SeqLayer) * kSeqRowTwips + 15.0f, 0.0f, 0.0f);
    DrawGrid(Object(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
}

void SequenceStrip::SeqFrmMouseMove(int16_t index, float, float y) {
    if (index != 1 || BusyMode != 0) return;
    // Hovering does not make the window current; the wheel and the focus are taken only if it
    // already is.
    if (CurrentWindow == WinSlot) {
        WheelTarget = 2;
        CtlSetFocus(SeqFrm[1]);
    }
    const int16_t r = SequenceRowAt(y, SeqCount);
    const std::string thread = r >= 1 ? Object().ClassPalInfo(1, r, 1) : std::string();
    const std::string text = SequenceHoverText(r, SeqCount, SeqCumulative, thread, SeqStripData);
    // The window's tooltip object shows texts of several lines; without
    // one the strip's own tooltip does.
    const auto tips = WindowToolTip(WinSlot);
    if (tips && tips->hWnd()) {
        // When AddTool returns false, the text is set with SetToolText instead, so it still
        // changes from row to row.
        if (!tips->AddTool(SeqFrm[1], text)) tips->SetToolText(SeqFrm[1], text);
    } else {
        SeqFrm[1]->setToolTip(ScreenLines(AnsiToQString(text)));
    }
}

// The slider counts rows: value 2 moves the strip up by 1800 twips inside its frame.
void SequenceStrip::SeqSldChange() { Strip().SetTop(-float(SeqSld->value()) * kSeqRowTwips); }

void SequenceStrip::SlwMouseDown(int16_t button) {
    Activate();
    if (button == 1) {
        c_Object& o = Object();
        const int16_t on = o.ClassIsSlow();
        // The button is drawn for the state that follows the press: a running redraw (non-zero)
        // turns it to idle, an idle one to running.
        SlowRedrawButtonState(on);
        const int16_t delay = on != 0 ? int16_t(0) : SlowDrawParam(CfgSewDelay, 0);
        const int16_t step = on != 0 ? int16_t(1) : SlowDrawParam(CfgSewDelay, 1);
        // The strip's top at the slider's end position: a maximum of 3 gives -2700 twips. A
        // disabled slider gives 0.
        const int32_t offset = SeqSld->isEnabled() ? -SeqSld->maximum() * kSeqRowTwips : 0;
        o.ClassSlowRedraw(delay, step, SeqStripData, offset);
    } else if (button == 2) {
        // Ticks the one entry that matches the configured delay before the menu opens.
        for (int16_t i = 0; i <= 4; ++i) MenuChecked("m_SlowDly", i, i == CfgSewDelay);
        MenuPopup("m_SlowDly", QCursor::pos());
    }
}

void SequenceStrip::SlwMouseMove() { Slw->setToolTip(AnsiToQString(LangText(kSlwHelp))); }

} // namespace tme
