// The colour-properties panel, its symbol arrow, the symbols panel and the
// symbol-font commands.
#include "mainwindow/b_ColourProps.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "core/b_HandlerFonts.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_PaletteCommands.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_SkinPictures.h"
#include "mainwindow/b_TickRequests.h"
#include "mainwindow/b_ToolPalette.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/PictureBox.h"
#include "render/b_Redraw.h"
#include "render/b_StitchTextures.h"

namespace tme {

namespace {

// Asks for the explicit hidden state and not for isVisible, so a panel inside a window that is
// itself not on screen yet still counts as shown.
bool CpShown(const QWidget* w) { return w && !w->isHidden(); }

// The current window, its document and its pen, looked up together. Pen points into the document's
// Pens, so Obj has to stay held while Pen is used, and Pen must not be used after a call that may
// remove or move pens.
struct CpCurrent {
    WindowSlot* Win = nullptr;
    std::shared_ptr<c_Object> Obj;
    PalEnt* Pen = nullptr;
};
// Stops at the first part that is missing and leaves the rest null. A set Pen therefore implies a
// set Win and Obj, and callers need to test Pen alone.
CpCurrent CpPen() {
    CpCurrent c;
    c.Win = WindowIfUsed(CurrentWindow);
    if (!c.Win) return c;
    c.Obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!c.Obj) return c;
    const int16_t p = c.Win->CurPen;
    // Entry 0 is a pen too and PenCount is the last index, not the size: with PenCount 3 the
    // indexes 0 to 3 pass. The size test covers a Pens shorter than the count says.
    if (p >= 0 && p <= c.Obj->PenCount && static_cast<size_t>(p) < c.Obj->Pens.size())
        c.Pen = &c.Obj->Pens[static_cast<size_t>(p)];
    return c;
}

// Splits a symbol code into its bytes, high byte first: 0x8140 gives the two bytes 0x81 0x40, and
// 65 gives "A". The unsigned copy keeps the shift from dragging the sign along for negative codes.
// Code 0 gives a single zero byte, which CpSymbol takes as "no symbol".
std::string CpSymbolText(int16_t code) {
    const auto u = static_cast<uint16_t>(code);
    if ((u >> 8) != 0) return std::string{static_cast<char>(u >> 8), static_cast<char>(u & 255)};
    return std::string(1, static_cast<char>(u & 255));
}

// Paints thread k of the pen: kind 0 as a thread texture, or as a plain box when there is none,
// and kind 1 as a disc with a small grey spot. Another kind shows just the colour. It wipes the
// picture first, so anything printed on the swatch has to come afterwards.
void CpSwatch(PictureBox& box, const PalEnt& p, int k) {
    box.ClearPicture();
    box.SetBackColor(p.Colors[k]);
    box.Cls();
    const Color skin = SkinColors[1];
    if (p.Kind[k] == 0) {
        bool textured = false;
        if (CfgRealThrd != 0) {
            TextureLoadThread(p.Colors[k]);
            const QImage& t = RealThrBox(1).Image();
            // The setting is read again after the load, so a load that switches it off, or one
            // that yields no picture, ends in the plain box.
            if (CfgRealThrd != 0 && !t.isNull()) {
                QPainter painter(&box.ImageRef());
                painter.drawImage(QPoint(0, 0), t);
                textured = true;
            }
        }
        if (!textured) box.Box(0, 0, 285, 285, skin, false);
    } else if (p.Kind[k] == 1) {
        box.Circle(150, 150, 135, skin);
        box.Circle(180, 105, 30, Color(RGB(128, 128, 128)));
    }
    box.Refresh();
}

// The pen's symbol printed in the middle of swatch 0; a font that cannot be
// had prints nothing.
void CpSymbol(PictureBox& box, const PalEnt& p) {
    const std::string s = CpSymbolText(p.Symbol);
    if (s == std::string(1, '\0')) return;
    if (!p.SymbolFont.empty() && !QFontDatabase::hasFamily(AnsiToQString(p.SymbolFont))) return;
    box.SetFontName(p.SymbolFont);
    // A two-byte symbol is printed smaller than a single character, as it takes more width.
    box.SetFontSize(s.size() == 1 ? 12.0f : 10.0f);
    box.SetForeColor(p.Colors[-1]);
    box.SetFontTransparent(true);
    // Half of what the text leaves free goes before it: a text 115 wide starts at (315 - 115) *
    // 0.5 = 100.
    box.SetCurrentX((315 - box.TextWidth(s)) * 0.5f);
    box.SetCurrentY((315 - box.TextHeight(s)) * 0.5f);
    box.Print(s, false);
    box.Refresh();
}

// Gives the keyboard back to the drawing area after a click in the panel; a window without a child
// named Prv takes the focus itself.
void CpCanvasFocus() {
    QWidget* form = WindowForm(CurrentWindow);
    if (!form) return;
    QWidget* prv = form->findChild<QWidget*>(QStringLiteral("Prv"));
    CtlSetFocus(prv ? prv : form);
}

// The thread frames as high as their descriptions need: a description
// takes as many lines as its words wrap to (never fewer than the design's
// room), its frame grows with it, and a frame below a grown one moves down
// (the design's places stay where every description fits).
void CpThreadFramesFit(MainPanels& m) {
    constexpr int32_t kInfoTop = 630, kInfoLeft = 120, kInfoWidth = 1855, kInfoHeight = 555;
    constexpr int32_t kFrameLeft = 150, kFrameWidth = 2100, kFrameBelowInfo = 60, kFrameGap = 45;
    double below = 0;
    for (int k = 0; k < 4; ++k) {
        QGroupBox* f = m.CpFrm[static_cast<size_t>(k)];
        QLabel* info = m.CpInf[static_cast<size_t>(k)];
        const QFontMetrics fm(info->font());
        const int widthPx = std::max(1, PixelsX(kInfoWidth));
        // The rectangle is far taller than a text can need, so only the width limits it and the
        // height returned is that of the wrapped lines.
        const int needPx = fm.boundingRect(QRect(0, 0, widthPx, 1 << 20), static_cast<int>(info->alignment()) | Qt::TextWordWrap,
                                           info->text())
                               .height();
        const int32_t infoH = std::max<int32_t>(kInfoHeight, TwipsY(needPx + 1));
        MoveTw(info, kInfoLeft, kInfoTop, kInfoWidth, infoH);
        // An unchanged frame is 630 + 555 + 60 = 1245 high, and with the gap of 45 the next one
        // starts 1290 further down, just the design's step. If the first description needs 800,
        // its frame becomes 1490 high and the second frame moves from 1530 to 240 + 1490 + 45 =
        // 1775.
        const double top = std::max<double>(240 + 1290 * k, below);
        const int32_t frameH = kInfoTop + infoH + kFrameBelowInfo;
        MoveTw(f, kFrameLeft, top, kFrameWidth, frameH);
        // A hidden frame is placed as well but pushes nothing down, so it leaves no gap of its
        // own.
        if (!f->isHidden()) below = top + frameH + kFrameGap;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Filling

void ColourPropsFill() {
    if (!Panels) return;
    MainPanels& m = *Panels;
    const CpCurrent c = CpPen();
    if (!c.Pen) return;
    ColourPropsWindow = CurrentWindow;
    // Handlers such as StrandsClick return at once while this is set. The code down to the reset
    // must not return early, or the panel would stop answering the user.
    EventsSuspended = true;
    const PalEnt& p = *c.Pen;
    int present = 0;
    for (int k = 1; k <= 4; ++k) {
        const auto i = static_cast<size_t>(k - 1);
        // The kind of thread 1 decides the title of all four frames.
        if (p.Kind[1] == 0) m.CpFrm[i]->setTitle(AnsiToQString(LangText(0x1530, std::to_string(k))));
        else if (p.Kind[1] == 1) m.CpFrm[i]->setTitle(AnsiToQString(LangText(0x1531, std::to_string(k))));
        CpSwatch(*m.CpCol[i], p, k);
        m.CpInf[i]->setText(AnsiToQString(p.MakerName[k] + " " + p.FlossNo[k] + " " + p.FlossName[k]));
        // A thread counts as present when its maker code is not blank; the frames of the others
        // are hidden, though their contents are filled in too.
        const bool here = !TrimChar(p.MakerCode[k], true).empty();
        m.CpFrm[i]->setVisible(here);
        if (here) ++present;
        QComboBox* s = m.CpStr[i];
        const QSignalBlocker quiet(s);
        s->clear();
        s->addItem(AnsiToQString(LangText(0x1535)));
        // The entry for "none" stands first, so the list index equals the number of strands.
        // StrandsClick relies on this. More than 6 strands show as 6.
        for (int n = 1; n <= 6; ++n) s->addItem(AnsiToQString(LangText(0x1534, std::to_string(n))));
        s->setCurrentIndex(std::min<int>(p.Strands[k], 6));
    }
    const int16_t t = c.Obj->ClassIsTyp(-1);
    // Strand choice and frames 4 and 5 apply only to a pen of kind 0 in a document whose
    // ClassIsTyp gives 0; frame 6 belongs to type 3.
    const bool floss = p.Kind[1] == 0 && t == 0;
    m.CpStr[0]->setVisible(floss);
    m.CpFrm[4]->setVisible(floss);
    m.CpFrm[5]->setVisible(floss);
    m.CpFrm[5]->setTitle(AnsiToQString(LangText(0x1533)));
    m.CpFrm[6]->setVisible(t == 3);
    m.CpFrm[6]->setTitle(AnsiToQString(LangText(0x153F)));
    {
        const QSignalBlocker quiet(m.BsTyp);
        m.BsTyp->clear();
        for (int n = 1; n <= 7; ++n) m.BsTyp->addItem(AnsiToQString(LangText(static_cast<int16_t>(0x1535 + n))));
        m.BsTyp->setCurrentIndex(std::min<int>(p.BSStyle, 6));
    }
    {
        const QSignalBlocker quiet(m.LhCut);
        m.LhCut->setCurrentIndex(std::min<int>(p.LHCut, 5));
    }
    // Has to follow the texts and the visibility set above, because it measures the first and
    // skips hidden frames by the second. The positions below are then read from its result.
    CpThreadFramesFit(m);
    // The frames below the thread frames follow the last one shown.
    const int n = present + (floss ? 1 : 0);
    double bottom = 0;
    for (int k = 0; k < 4; ++k)
        if (!m.CpFrm[static_cast<size_t>(k)]->isHidden())
            bottom = std::max<double>(bottom, TopTw(m.CpFrm[static_cast<size_t>(k)]) + HeightTw(m.CpFrm[static_cast<size_t>(k)]));
    if (n > 1 || bottom > 0) {
        for (int k = 4; k <= 6; ++k) {
            QGroupBox* f = m.CpFrm[static_cast<size_t>(k)];
            if (f->isHidden()) continue;
            // Each shown frame goes 30 below the one before it. With only the first thread frame
            // at its design size the bottom is 240 + 1245 = 1485, so the next frame lands at 1515.
            MoveTw(f, LeftTw(f), bottom + 30);
            bottom = TopTw(f) + HeightTw(f);
        }
    }
    for (int k = 1; k <= 4; ++k) {
        const QSignalBlocker quiet(m.CpOpt[static_cast<size_t>(k)]);
        // Option k stands for bit k - 1 of Wish: a value of 5 checks options 1 and 3. Option 6 is
        // bit 5, the value 32, and is handled after the loop because option 5 has no part in it.
        m.CpOpt[static_cast<size_t>(k)]->setChecked((p.Wish & (1 << (k - 1))) != 0);
    }
    {
        const QSignalBlocker quiet(m.CpOpt[6]);
        m.CpOpt[6]->setChecked((p.Wish & 32) != 0);
    }
    EventsSuspended = false;
    m.CpCl->setToolTip(AnsiToQString(LangText(0x151F, {}, {}, {}, {}, false, true)));
    // Printed only now because CpSwatch wiped this same box in the loop above.
    CpSymbol(*m.CpCol[0], p);
    // Read before the panel opens, so that a refill of an open panel does not move the mouse
    // pointer or call DialogShow again.
    const bool wasShown = CpShown(m.CpPanel);
    SymbolsPanelLayout();
    PanelSlideOpen(m.CpPanel, true);
    if (!wasShown) {
        CursorToControl(m.CpStr[0], -1.0f, -1.0f);
        DialogShow(9);
    }
}

// ---------------------------------------------------------------------------
// The panel's handlers

void StrandsClick(int16_t index) {
    if (EventsSuspended || !Panels || index < 0 || index > 3) return;
    const CpCurrent c = CpPen();
    if (!c.Pen) return;
    c_Object& o = *c.Obj;
    const int16_t t = static_cast<int16_t>(index + 1);
    const int n = Panels->CpStr[static_cast<size_t>(index)]->currentIndex();
    // Entry 0 means removal. For thread 1 that removes the whole pen, for threads 2 to 4 just that
    // thread, each after a question; a refusal puts the old number back into the list.
    if (n >= 1) {
        o.ColorChangeSubEntry(t, static_cast<uint8_t>(n), -1, -1);
    } else if (t == 1) {
        if (AskMe(1, 0) == kAnswerConfirm) {
            o.ColorRemove(0, -1, -1);
            // After a removal the pen found at the top may be gone, so from here on the code works
            // through the palette commands and no longer reads c.Pen.
            PaletteOpClick(1);
            PalettePenClick(1);
        } else {
            const QSignalBlocker quiet(Panels->CpStr[0]);
            Panels->CpStr[0]->setCurrentIndex(c.Pen->Strands[1]);
        }
    } else {
        const uint8_t before = c.Pen->Strands[t];
        if (AskMe(c.Pen->Kind[1] == 1 ? int16_t{5} : int16_t{4}, 0) == kAnswerConfirm) {
            o.ColorRemoveSubEntry(t, -1, -1);
            PaletteOpClick(1);
        } else {
            const QSignalBlocker quiet(Panels->CpStr[static_cast<size_t>(index)]);
            Panels->CpStr[static_cast<size_t>(index)]->setCurrentIndex(before);
        }
    }
    ColourPaletteDraw(0);
    if (auto obj = ObjectOfWindowIfAny(CurrentWindow)) Redraw(*obj, 0, 0);
}

void StitchKindClick(int16_t index) {
    if (EventsSuspended) return;
    const CpCurrent c = CpPen();
    if (c.Pen && (index == 1 || index == 2 || index == 3 || index == 4 || index == 6)) {
        // Flips one bit: Wish 5 with option 3 becomes 5 ^ 4 = 1, and Wish 1 with option 1 becomes
        // 0.
        const auto b = static_cast<uint8_t>(c.Pen->Wish ^ (1 << (index - 1)));
        // A pen is not left without a stitch kind. At 0 the user is asked whether to remove the
        // colour, and a refusal sets Wish to 1, whichever option was cleared.
        if (b != 0) {
            c.Obj->ColorChangeWish(b, -1, -1, -1);
        } else if (AskMe(3, 0) == kAnswerConfirm) {
            c.Obj->ColorRemove(0, -1, -1);
        } else {
            c.Obj->ColorChangeWish(1, -1, -1, -1);
        }
        PalettePenClick(1);
    }
    CpCanvasFocus();
}

void BackStitchStyleClick() {
    if (EventsSuspended || !Panels) return;
    const CpCurrent c = CpPen();
    // An empty list reports index -1, which would turn into 255 as a byte; the lower bound makes
    // it 0.
    if (c.Pen) c.Obj->ColorChangeBSStyle(static_cast<uint8_t>(std::max(0, Panels->BsTyp->currentIndex())), -1, -1, -1);
}

void LatchCutClick() {
    if (EventsSuspended || !Panels) return;
    const CpCurrent c = CpPen();
    // Bounded below for the same reason as the back-stitch style.
    if (c.Pen) c.Obj->ColorChangeLHCut(static_cast<uint8_t>(std::max(0, Panels->LhCut->currentIndex())), -1, -1, -1);
}

// Fills and opens the symbols panel. It also serves as the refresh after a change of symbol or
// font, so it must work while the panel is already open. The other swatches are connected here as
// well but do nothing.
void SymbolSwatchClick(int16_t index) {
    if (index != 0 || !Panels) return;
    MainPanels& m = *Panels;
    const CpCurrent c = CpPen();
    if (!c.Pen) return;
    const PalEnt& p = *c.Pen;
    // The grid holds one-byte codes only, so a two-byte symbol closes the panel and gives a
    // message instead.
    if (p.Symbol < 0 || p.Symbol > 255) {
        PanelSlideClose(m.SmPanel, true);
        TellMe(9, "", 0);
        return;
    }
    m.SmFunSel->setToolTip(AnsiToQString(LangText(0x1550, {}, {}, {}, {}, false, true)));
    EventsSuspended = true;
    // The font list is rebuilt only when the panel opens; while it is open the list stays and just
    // the selection is set again.
    if (!CpShown(m.SmPanel)) {
        const QSignalBlocker quiet(m.SmFnt);
        m.SmFnt->clear();
        QStringList fonts = ScreenFontFamilies();
        fonts.sort(Qt::CaseInsensitive);
        m.SmFnt->addItems(fonts);
    }
    int found = m.SmFnt->findText(AnsiToQString(p.SymbolFont), Qt::MatchExactly);
    // A pen's font that is not in the list selects the first entry, while the grid below is still
    // drawn with the pen's own font name.
    if (found < 0) found = 0;
    SymbolFontIndex = static_cast<int16_t>(found);
    {
        const QSignalBlocker quiet(m.SmFnt);
        m.SmFnt->setCurrentIndex(found);
    }
    EventsSuspended = false;
    std::array<bool, 256> used{};
    // Pen 0 is left out, so its symbol is not marked as used.
    for (int16_t k = 1; k <= c.Obj->PenCount; ++k) {
        const int16_t s = c.Obj->Pens[static_cast<size_t>(k)].Symbol;
        if (s >= 0 && s <= 255) used[static_cast<size_t>(s)] = true;
    }
    SymbolGridDraw(*m.SmChr[1], used, p.SymbolFont, p.Symbol);
    PanelSlideOpen(m.SmPanel, true);
    DialogShow(10);
}

void ColourPropsCloseClick() {
    if (!Panels) return;
    PanelSlideClose(Panels->SmPanel, true);
    PanelSlideClose(Panels->CpPanel, true);
}

// ---------------------------------------------------------------------------
// The arrow

void SymbolsPanelRefresh(bool force) {
    if (!Panels || !Panels->SmCl) return;
    MainPanels& m = *Panels;
    const std::string tag = TagOf(m.SmCl);
    const bool shown = CpShown(m.SmPanel);
    // The tag remembers which state was drawn last: "-*" for a closed panel, "-" for an open one.
    // Work is done only when the tag and the panel disagree, or by force, so the function can be
    // called often at little cost.
    if ((tag == "-" || force) && !shown) {
        m.SmCl->setText(QString(QChar(0x21E6)));
        SetForeColor(m.SmCl, Color(0x008000));
        m.SmCl->setToolTip(AnsiToQString(LangText(0x155E, {}, {}, {}, {}, false, true)));
        SetTag(m.SmCl, "-*");
        m.CpCol[0]->setToolTip(AnsiToQString(LangText(0x151E, {}, {}, {}, {}, false, true)));
        m.CpCol[0]->setCursor(Qt::PointingHandCursor);
    } else if ((tag == "-*" || force) && shown) {
        m.SmCl->setText(QString(QChar(0x21E8)));
        SetForeColor(m.SmCl, Color(0x0000FF));
        m.SmCl->setToolTip(AnsiToQString(LangText(0x155F, {}, {}, {}, {}, false, true)));
        SetTag(m.SmCl, "-");
        m.CpCol[0]->setToolTip(QString());
        m.CpCol[0]->unsetCursor();
    }
    if (force) m.SmFunSel->setToolTip(AnsiToQString(LangText(0x1550, {}, {}, {}, {}, false, true)));
}

void SymbolsArrowClick() {
    if (!Panels) return;
    if (CpShown(Panels->SmPanel)) PanelSlideClose(Panels->SmPanel, true);
    else SymbolSwatchClick(0);
}

// ---------------------------------------------------------------------------
// The symbols panel

int16_t SymbolCodeAt(float x, float y) {
    const auto row = static_cast<float>(7.0f * std::floor(y / kSymbolCell));
    // Seven cells of 540 twips make a row, and the first code is 32. At (1100, 600) the column is
    // 2 and the row is 1, so the code is 2 + 7 + 32 = 41.
    const double code = std::floor(x / kSymbolCell) + static_cast<double>(row) + 32.0;
    // Bounded before the cast because a conversion of a value outside the range of int16_t is
    // undefined. The result is not limited to the codes the grid draws.
    return static_cast<int16_t>(std::clamp(std::nearbyint(code), -32768.0, 32767.0));
}

void SymbolGridDraw(PictureBox& picture, const std::array<bool, 256>& used, const std::string& font, int16_t code) {
    picture.ClearPicture();
    picture.SetBackColor(Color(0xFFFFFF));
    picture.Cls();
    QImage& img = picture.ImageRef();
    QPainter painter(&img);
    const double cw = kSymbolCell / TwipsPerPixelX, ch = kSymbolCell / TwipsPerPixelY;
    QFont f(AnsiToQString(font));
    // At 15 twips to the pixel a cell is 36 pixels high and the letters get 21, the fraction being
    // cut off.
    f.setPixelSize(static_cast<int>(ch * 0.6));
    painter.setFont(f);
    for (int c = 32; c <= 255; ++c) {
        // The reverse of SymbolCodeAt: code 41 gives 9, hence column 2 and row 1. Both have to
        // change together if the number of columns does.
        const int col = (c - 32) % 7, row = (c - 32) / 7;
        const QRectF cell(col * cw, row * ch, cw, ch);
        if (used[static_cast<size_t>(c)]) painter.fillRect(cell, QColor(0xD8, 0xD8, 0xD8));
        painter.setPen(QColor(0xC0, 0xC0, 0xC0));
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        // The character of the code in the font's own encoding (Windows-1252).
        painter.drawText(cell, Qt::AlignCenter, AnsiToQString(std::string(1, static_cast<char>(c))));
        if (c == code) {
            painter.setPen(QPen(QColor(0xE0, 0x20, 0x20), 2));
            // The frame is drawn inside the cell, so the neighbours drawn after it do not paint
            // over its edges.
            painter.drawRect(cell.adjusted(1, 1, -2, -2));
        }
    }
    // The painter must let go of the image before the picture box takes it over.
    painter.end();
    picture.PictureFromImage();
    picture.Refresh();
}

void SymbolGridMouseDown(float x, float y) {
    if (!Panels) return;
    SymbolsLayoutSkip = true;
    const CpCurrent c = CpPen();
    if (!c.Pen) return;
    const std::string font = QStringToAnsi(Panels->SmFnt->currentText());
    c.Obj->ColorChangeSymbol(font, SymbolCodeAt(x, y), -1, -1, -1);
    ColourPaletteDraw(0);
    // The grid and the swatch show the pen's new symbol.
    SymbolSwatchClick(0);
    // ColourPropsFill would slide the properties panel open, so it runs only if that panel is
    // already shown.
    if (CpShown(Panels->CpPanel)) ColourPropsFill();
}

void SymbolFontClick() {
    if (EventsSuspended || !Panels) return;
    const CpCurrent c = CpPen();
    if (!c.Pen) return;
    SymbolFontIndex = static_cast<int16_t>(Panels->SmFnt->currentIndex());
    const std::string font = QStringToAnsi(Panels->SmFnt->currentText());
    // Changes the font alone; the pen's code goes back in as it was, so the same code may now show
    // another character.
    c.Obj->ColorChangeSymbol(font, c.Pen->Symbol, -1, -1, -1);
    SymbolSwatchClick(0);
}

void SymbolFunctionsClick() {
    // A handler installed for the pop-up takes over entirely; otherwise the menu is run at the
    // mouse pointer.
    if (ToolPopupShowLink) {
        ToolPopupShowLink("m_SymbolsOp");
        return;
    }
    if (QMenu* menu = MenuList("m_SymbolsOp")) menu->exec(QCursor::pos());
}

void SymbolsOpClick(int16_t index) {
    if (!Panels) return;
    const std::string font = QStringToAnsi(Panels->SmFnt->currentText());
    // Needs no document, so it comes before the lookup. An empty font name leaves the default as
    // it is.
    if (index == 0) {
        if (!font.empty()) CfgSymbFont = font;
        return;
    }
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!obj) return;
    c_Object& o = *obj;
    if (index == 1) {
        for (int16_t p = 0; p <= o.PenCount; ++p)
            o.ColorChangeSymbol(QStringToAnsi(Panels->SmFnt->currentText()), o.Pens[static_cast<size_t>(p)].Symbol, p,
                                p == o.PenCount ? int16_t{-1} : int16_t{0}, -1);
        o.UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, o.PenCount);
        ColourPaletteDraw(0);
        SymbolSwatchClick(0);
        return;
    }
    if (index != 51) return;
    std::array<bool, 256> used{};
    for (int16_t p = 1; p <= o.PenCount; ++p) {
        const int16_t s = o.Pens[static_cast<size_t>(p)].Symbol;
        // Code 0 is no symbol, so the marks start at 1.
        if (s >= 1 && s <= 255) used[static_cast<size_t>(s)] = true;
    }
    int next = 33;
    for (int16_t p = 1; p <= o.PenCount; ++p) {
        // Codes below 33 count as having no visible symbol, the blank 32 among them. Pens at 33 or
        // above keep theirs.
        if (o.Pens[static_cast<size_t>(p)].Symbol >= 33) continue;
        int c = 0;
        // The first pass looks for an unused code from next upwards. If there is none, the marks
        // are wiped and the second pass begins at 33, where it is sure to find one, so c is not 0
        // afterwards. There are 223 codes from 33 to 255; beyond that symbols repeat.
        for (int pass = 0; pass < 2 && c == 0; ++pass) {
            for (int k = next; k <= 255; ++k)
                if (!used[static_cast<size_t>(k)]) {
                    c = k;
                    break;
                }
            if (c == 0) {
                used.fill(false);
                next = 33;
            }
        }
        used[static_cast<size_t>(c)] = true;
        next = c + 1;
        // After 255 has been given out the round starts again with all codes free.
        if (next > 255) {
            used.fill(false);
            next = 33;
        }
        // The pen keeps its own font, so the same code can look different from one pen to another.
        o.ColorChangeSymbol(o.Pens[static_cast<size_t>(p)].SymbolFont, static_cast<int16_t>(c), p, 0, -1);
    }
    o.UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, o.PenCount);
    Redraw(o, 0, 0);
    o.ClassSetData(-1, 0);
    ColourPaletteDraw(0);
    SymbolSwatchClick(0);
}

// ---------------------------------------------------------------------------
// Events

namespace {

// Catches the mouse on widgets whose clicks are taken here as plain events. A release on either
// arrow or close label is consumed; everything else passes on.
class CpEventFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!Panels || event->type() != QEvent::MouseButtonRelease) {
            // Entering the symbol area sends the wheel there and gives it the focus, without
            // holding the event back.
            if (Panels && event->type() == QEvent::Enter && watched == Panels->SmChr[0]) {
                WheelTarget = 5;
                CtlSetFocus(Panels->SmChr[0]);
            }
            return false;
        }
        if (watched == Panels->CpCl) {
            ColourPropsCloseClick();
            return true;
        }
        if (watched == Panels->SmCl) {
            SymbolsArrowClick();
            return true;
        }
        return false;
    }
};

} // namespace

void ColourPropsConnect(MainPanels& m) {
    if (!m.CpPanel) return;
    // The panel is the filter's parent and deletes it.
    auto* filter = new CpEventFilter(m.CpPanel);
    m.CpCl->installEventFilter(filter);
    m.SmCl->installEventFilter(filter);
    m.SmChr[0]->installEventFilter(filter);
    for (int k = 0; k < 4; ++k) {
        // This signal comes from the user's choice and not from setCurrentIndex, so filling the
        // list does not call the handler.
        QObject::connect(m.CpStr[static_cast<size_t>(k)], &QComboBox::activated, m.CpStr[static_cast<size_t>(k)],
                         [k](int) { StrandsClick(static_cast<int16_t>(k)); });
        QObject::connect(m.CpCol[static_cast<size_t>(k)], &PictureBox::Click, m.CpCol[static_cast<size_t>(k)],
                         [k] { SymbolSwatchClick(static_cast<int16_t>(k)); });
    }
    for (int k : {1, 2, 3, 4, 6})
        QObject::connect(m.CpOpt[static_cast<size_t>(k)], &QCheckBox::clicked, m.CpOpt[static_cast<size_t>(k)],
                         [k] { StitchKindClick(static_cast<int16_t>(k)); });
    QObject::connect(m.BsTyp, &QComboBox::activated, m.BsTyp, [](int) { BackStitchStyleClick(); });
    QObject::connect(m.LhCut, &QComboBox::activated, m.LhCut, [](int) { LatchCutClick(); });
    QObject::connect(m.SmChr[1], &PictureBox::MouseDown, m.SmChr[1],
                     [](int16_t, int16_t, float x, float y) { SymbolGridMouseDown(x, y); });
    QObject::connect(m.SmFnt, &QComboBox::activated, m.SmFnt, [](int) { SymbolFontClick(); });
    QObject::connect(m.SmFunSel, &QPushButton::clicked, m.SmFunSel, [] { SymbolFunctionsClick(); });
}

} // namespace tme
