// The tool palette of the main window and the drawing of the tool palette
// and the colour strip for the active pattern.
#include "mainwindow/b_ToolPalette.h"
#include "mainwindow/b_LibraryPanel.h"
#include "mainwindow/b_StitchesPanel.h"
#include "mainwindow/b_TextPanel.h"

#include <cmath>

#include <QCursor>
#include <QMenu>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_ToolTip.h"
#include "mainwindow/b_MenuState.h"
#include "mainwindow/b_Menus.h"
#include "mainwindow/b_PaletteStrip.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_TickRequests.h"
#include "quilting/UI_QltPanel.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/PictureBox.h"
#include "quilting/c_Qeditor.h"
#include "render/b_PaletteStrips.h"

namespace tme {

namespace {

// Item k (from 1) of a ";"-separated text, item 1 when there are fewer.
std::string StripListItem(const std::string& text, int k) {
    // Starts with one empty item, so even an empty text has an item 1. For \"a;b;c\", k = 2 gives
    // \"b\" and k = 4 falls back to \"a\".
    std::vector<std::string> items(1);
    for (char c : text) {
        if (c == ';') items.emplace_back();
        else items.back() += c;
    }
    if (k < 1 || static_cast<size_t>(k) > items.size()) k = 1;
    return items[static_cast<size_t>(k - 1)];
}

// The main-window menus that follow the pattern kind and the tools available
// in its window.
void StripMenus(const c_Object& o, const std::array<bool, kPaletteTools>& on) {
    // Runs after each palette drawing, so the menus stay in step with the buttons. ToolsMenuClick
    // later reads the enabled states set here to decide which submenus to prepare.
    const int16_t t = o.ClassIsTyp(-1);
    const bool runs = o.ClassIsTyp(2) != 0;
    for (const char* m : {"m_Mount", "m_GridCS", "m_DspCS"}) MenuVisible(m, kMenuTitle, t != 1);
    // Kinds 0 and 1 share the first caption, kind 2 takes the second and higher kinds the third.
    MenuCaption("m_DspCS", kMenuTitle, StripListItem(LangText(0x1057), t <= 1 ? 1 : t == 2 ? 2 : 3));
    for (const char* m : {"m_DspBS", "m_Beads", "m_Charms", "m_Objects"}) MenuVisible(m, kMenuTitle, t == 0);
    MenuVisible("m_GridES", kMenuTitle, t == 1);
    MenuVisible("m_DspES", kMenuTitle, t == 1);
    MenuVisible("m_View4", 0, t == 1);
    // The indexes into on are palette button numbers, so a title is greyed exactly when its button
    // is unavailable or the extra condition fails.
    MenuEnabled("m_CSshapes", kMenuTitle, on[1] && !runs);
    MenuEnabled("m_AutoBS", kMenuTitle, on[6]);
    MenuEnabled("m_ChBt", kMenuTitle, on[11]);
    MenuEnabled("m_Fill", kMenuTitle, on[13]);
    MenuEnabled("m_Picker", kMenuTitle, on[14] && o.ClassIsTyp(0) == 0);
}


// The hint texts of the fifteen buttons by palette variant.
constexpr int16_t kToolHintIds[5][15] = {
    {TextId(0x1500), TextId(0x1501), TextId(0x1502), TextId(0x1503), TextId(0x1504), TextId(0x1505),
     TextId(0x1506), TextId(0x1507), TextId(0x1508), TextId(0x1509), TextId(0x150A), TextId(0x150B),
     TextId(0x150C), TextId(0x150D), TextId(0x150E)},
    {TextId(0x1580), TextId(0x1581), TextId(0x1582), TextId(0x1583), TextId(0x1584), TextId(0x1585),
     TextId(0x1586), TextId(0x1587), TextId(0x1588), TextId(0x1589), TextId(0x158A), TextId(0x158B),
     TextId(0x158C), TextId(0x158D), TextId(0x158E)},
    {TextId(0x15D0), TextId(0x15D1), TextId(0x15D2), TextId(0x15D3), TextId(0x15D4), TextId(0x15D5),
     TextId(0x15D6), TextId(0x15D7), TextId(0x15D8), TextId(0x15D9), TextId(0x15DA), TextId(0x15DB),
     TextId(0x15DC), TextId(0x15DD), TextId(0x15DE)},
    {TextId(0x15E0), TextId(0x15E1), TextId(0x15E2), TextId(0x15E3), TextId(0x15E4), TextId(0x15E5),
     TextId(0x15E6), TextId(0x15E7), TextId(0x15E8), TextId(0x15E9), TextId(0x15EA), TextId(0x15EB),
     TextId(0x15EC), TextId(0x15ED), TextId(0x15EE)},
    {TextId(0x15F0), TextId(0x15F1), TextId(0x15F2), TextId(0x15F3), TextId(0x15F4), TextId(0x15F5),
     TextId(0x15F6), TextId(0x15F7), TextId(0x15F8), TextId(0x15F9), TextId(0x15FA), TextId(0x15FB),
     TextId(0x15FC), TextId(0x15FD), TextId(0x15FE)},
};

// The real width once the palette has one, otherwise the design width, so that ToolButtonAt has a
// usable divisor before layout.
float TpWidth() {
    return Panels && Panels->pPal && Panels->pPal->Width() > 0.0f ? Panels->pPal->Width() : kToolPaletteWidth;
}

// The docked panels that the stitch tools close.
void TpPanelsClose() {
    if (!Panels) return;
    // The casts give the list one element type; the panels are of different classes.
    for (QWidget* w : {static_cast<QWidget*>(Panels->TxPanel), static_cast<QWidget*>(Panels->LbPanel),
                       static_cast<QWidget*>(Panels->CsPanel), static_cast<QWidget*>(Panels->AvPanel)})
        PanelSlideClose(w, true);
}

// The keyboard focus back to the pattern canvas of the current window.
void TpCanvasFocus() {
    // Looks for the child named \"Prv\" and falls back to the form itself when there is none.
    QWidget* form = WindowForm(CurrentWindow);
    if (!form) return;
    QWidget* prv = form->findChild<QWidget*>(QStringLiteral("Prv"));
    try {
        CtlSetFocus(prv ? prv : form);
    } catch (...) {
        // Focus errors are ignored.
    }
}

// Opens the panel of a tool; true when it is open afterwards.
bool TpPanelOpen(int16_t tool, bool toggle) {
    // The result decides in ToolPaletteMouseDown whether the focus goes back to the canvas, so a
    // tool without a panel must return false.
    if (tool == kToolText) return TextPanelOpen(toggle);
    // Both tools share the library panel, which is told by the tool number which of them asked.
    if (tool == kToolMotif || tool == kToolCharm) return LibraryPanelOpen(tool, toggle);
    if (tool == kToolSpecialty) return SpecialtyPanelOpen(toggle);
    return false;
}

// The pop-up of a tool: nothing while its list hangs under the menu bar
// (the flag is cleared), else the list with its closing items at the pointer.
// stateCode: the menu state refreshed first (tools 0, 13, 14 only when the
// pop-up is shown; tool 6 always, before the test).
void TpPopup(int flag, const char* list, int16_t stateCode, bool stateFirst) {
    if (stateFirst) MenusUpdateState(stateCode);
    // A reference, because the flag is used up here: it holds back one pop-up and the next right
    // press shows the list again.
    int16_t& f = ToolPopupFlags[static_cast<size_t>(flag)];
    if (f != 0) {
        f = 0;
        return;
    }
    // INT16_MIN stands for a list that needs no state refresh.
    if (!stateFirst && stateCode != INT16_MIN) MenusUpdateState(stateCode);
    ToolPopupShow(list);
}

// The bead tool.
constexpr int16_t kTpBead = 8;

// The name of tool button k of the palette variant (its hint's first line).
std::string TpToolName(int16_t variant, int16_t k) {
    // Both indexes are clamped to the table. A closing '$' is a marker, not part of the name;
    // ToolPaletteHint replaces it with a second line.
    std::string name = TrimBlanks(LangText(kToolHintIds[std::clamp<int16_t>(variant, 0, 4)][std::clamp<int16_t>(k, 0, 14)]));
    if (!name.empty() && name.back() == '$') name.pop_back();
    return name;
}

// The user pressed a tool that cannot be used here (its button is greyed):
// the status line says why, and which tool the window took instead.
void TpSubstituteTell(const c_Object& obj, const WindowSlot& win, int16_t asked, int16_t given) {
    const int16_t variant = ToolPaletteVariant();
    const std::string a = TpToolName(variant, asked), g = TpToolName(variant, given);
    const int16_t p = win.CurPen;
    // A pen outside the vector counts as kind 0 rather than being read.
    const uint8_t penKind = p >= 0 && static_cast<size_t>(p) < obj.Pens.size() ? obj.Pens[static_cast<size_t>(p)].Kind[1] : 0;
    int16_t id = TextId(0x2C06);
    // The general message stands unless the pen explains the change: a bead tool asked for with a
    // pen of kind 0, or a pen of kind 1 that led to the bead tool.
    if (asked == kTpBead && penKind == 0 && obj.ClassIsTyp(0) == 0) id = TextId(0x2C04);
    else if (penKind == 1 && given == kTpBead) id = TextId(0x2C05);
    MainStatusNotice(LangText(id, a, g));
}

} // namespace

int16_t ToolButtonAt(float x, float width) {
    // Written as a negated test so that a NaN width is replaced as well as zero and negative ones.
    if (!(width > 0.0f)) width = kToolPaletteWidth;
    // Fifteen equal buttons: with a width of 4500, x = 1000 gives floor(3.33) = 3. Positions
    // beyond either end are clamped to button 0 or 14.
    const double b = std::floor(static_cast<double>(x) * 15.0 / width);
    return static_cast<int16_t>(std::clamp(b, 0.0, 14.0));
}

// Turns a tool number into an x for ToolPaletteMouseDown, which lets code press a button through
// the same path as the mouse.
float ToolButtonCentre(int16_t tool) { return kToolButtonTwips * static_cast<float>(tool) + 150.0f; }

// Gives the hint id of the first button; an unknown variant uses row 0.
int16_t ToolHintBase(int16_t variant) {
    if (variant < 0 || variant > 4) variant = 0;
    return kToolHintIds[variant][0];
}

// The result is 0 to 4 and is used unchecked as an index into the hint table and the button
// pictures. A non-zero ClassIsTyp(2) wins over the kind; no pattern gives 0.
int16_t ToolPaletteVariant() {
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!obj) return 0;
    if (obj->ClassIsTyp(2) != 0) return 4;
    return std::clamp<int16_t>(obj->ClassIsTyp(-1), 0, 3);
}

void ToolPaletteDraw() {
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!obj || !Panels || !Panels->pPal) return;
    PictureBox* buttons = Panels->pMsk[static_cast<size_t>(ToolPaletteVariant())];
    if (!buttons) return;
    DrawPaletteFunctions(*obj, *Panels->pPal, *buttons);
    // Menus follow only when the palette was really drawn; each return above leaves them as they
    // were.
    StripMenus(*obj, PaletteToolsAvailable(*obj));
}

void ColourPaletteDraw(int16_t mode) {
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    // All three pictures are needed, so the strip is left alone until the panels are built.
    if (!obj || !Panels || !Panels->cPal || !Panels->cPmv || !Panels->cMsk) return;
    DrawPaletteColors(*obj, *Panels->cPal, *Panels->cPmv, *Panels->cMsk, mode);
}

void PalettePenClick(int16_t button) {
    const WindowSlot* win = WindowIfUsed(CurrentWindow);
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!win || !obj) return;
    // Aims at the middle of the pen's slot, with positions counted from 1: position 5 with
    // PalStripFirst 2 gives 5 - 2 - 0.5 = 2.5 slots, the centre of the third visible one.
    const float p = static_cast<float>(obj->ColorPosFromPen(win->CurPen));
    PaletteStripMouseDown(button, 0, (p - static_cast<float>(PalStripFirst) - 0.5f) * kStripSlotTwips, 150.0f);
}

// Every tool change goes through here, from the mouse, the menus and ToolReselect. The order is:
// settle which tool is allowed, save undo, set the tool and redraw, reset the modes, then do what
// the tool itself needs.
void ToolPaletteMouseDown(int16_t button, int16_t shift, float x, float y) {
    (void)shift;
    (void)y;
    if (WindowCount() == 0) return;
    WindowSlot* win = WindowIfUsed(CurrentWindow);
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!win || !obj) return;
    // Presses made by code leave PickOnce alone; only a press by the user cancels it.
    if (PressByCode == 0) win->PickOnce = 0;
    const int16_t b = ToolButtonAt(x, TpWidth());
    // The answer can differ from the button pressed when that tool is not available, so everything
    // below uses tool, and b only for the notice.
    const int16_t tool = obj->CheckFunction(b, 2);
    const bool right = button == 2;
    // A right press on the charm tool only offers its list: it returns before the undo step and
    // the tool change, so the window keeps its current tool.
    if (right && tool == kToolCharm) {
        TpPopup(4, "m_ChBtOp", INT16_MIN, false);
        return;
    }
    // Saved while win->Tool still holds the old tool. Presses made by code add no undo step.
    if (PressByCode == 0) obj->UndoSave(10);
    if (PressByCode == 0 && tool != b) TpSubstituteTell(*obj, *win, b, tool);
    // Read once and cleared at once, so that the request to keep a panel open covers this press
    // only.
    const bool toggle = PressNoToggle == 0;
    PressNoToggle = 0;
    win->Tool = tool;
    ToolPaletteDraw();
    obj->LeaveAnySelected(0);
    // A right press on the back stitch tool keeps its mode; a left press clears it in the switch
    // below.
    if (tool != kToolBackStitch) BackStitchMode = 0;
    // These modes last only until the next tool press, so a menu item that sets one must do so
    // after the press.
    ShapeMode = 0;
    SelToolMode = 0;
    SelItemMode = 0;

    const int16_t variant = ToolPaletteVariant();
    bool focus = true;
    switch (tool) {
    case kToolSelect:
        if (right) TpPopup(0, "m_SelItemsOp", 0, false);
        else TpPanelsClose();
        break;
    case kToolCross:
        if (variant == 4) {
            // Asks before leaving quilt mode and shows the stitch length, or an empty text when
            // there is no editor. A refusal puts tool 2 back and redraws the palette; undo step
            // 4008 is saved after either answer.
            if (win->QuiltMode != 0) {
                std::shared_ptr<c_Qeditor> ed = WindowQeditor(CurrentWindow);
                if (AskMe(29, 0, ed ? ed->StitchLenStr() : std::string()) == kAnswerConfirm) {
                    QltEditorEvent(CurrentWindow, -2);
                } else {
                    win->Tool = 2;
                    ToolPaletteDraw();
                }
                obj->UndoSave(4008, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
            }
        } else if (right) {
            TpPopup(2, "m_CSmode", INT16_MIN, false);
        } else {
            TpPanelsClose();
        }
        break;
    case 2:
        // Only with quilt mode off; if it is already on, selecting the tool is enough.
        if (variant == 4 && win->QuiltMode == 0) {
            TpPanelsClose();
            MenuClick("m_EmbEditOp", 7);
        }
        break;
    case kToolBackStitch:
        if (button == 1) {
            TpPanelsClose();
            BackStitchMode = 0;
        } else if (right) {
            // The last argument refreshes menu state 1 even when the pop-up is held back, because
            // the same list is then open under the menu bar.
            TpPopup(3, "m_BSmode", 1, true);
        }
        break;
    case kToolSpecialty:
    case kToolMotif:
    case kToolCharm:
    case kToolText:
        // With the panel open, the focus returns to the canvas; if the press closed it, the focus
        // stays where it is.
        focus = TpPanelOpen(tool, toggle);
        break;
    case kToolFill:
        if (right) {
            // The right press leaves FillMode as it is; only the left press resets it.
            TpPopup(5, "m_FillOp", 13, false);
        } else {
            TpPanelsClose();
            FillMode = 0;
        }
        break;
    case kToolPicker:
        if (right) {
            // The same condition greys m_Picker in StripMenus. When it fails the flag is not taken
            // here, and ToolTitleClick drops it.
            if (obj->ClassIsTyp(0) == 0) TpPopup(6, "m_PickerOp", 14, false);
        } else {
            TpPanelsClose();
        }
        break;
    default:  // 3, 4, 5, 7, 8
        TpPanelsClose();
        break;
    }
    if (focus) TpCanvasFocus();
}

// Presses a tool again on behalf of code: no undo step, no notice, and an open panel is not
// toggled shut.
void ToolReselect(int16_t tool, bool keepPointer) {
    // A re-selection inside another one (a panel rebuilt while a panel is
    // built) leaves the outer one's flags as they were.
    const int16_t byCode = PressByCode;
    const bool rebuild = PanelRebuildFlag;
    PressByCode = -1;
    PressNoToggle = -1;
    // Stays set if an outer call has set it: keepPointer false inside a rebuild still counts as a
    // rebuild.
    PanelRebuildFlag = keepPointer || rebuild;
    ToolPaletteMouseDown(1, 0, ToolButtonCentre(tool), 150.0f);
    PressByCode = byCode;
    // The press reads and clears it; a press that stopped early (no pattern
    // window) must not leave it for the user's next click.
    PressNoToggle = 0;
    PanelRebuildFlag = rebuild;
}

std::string ToolPaletteHint(int16_t button) {
    // The button range is checked before the hint table is indexed; an empty result means no hint.
    if (!ObjectOfWindowIfAny(CurrentWindow) || button < 0 || button > 14) return {};
    std::string hint = TrimBlanks(LangText(kToolHintIds[ToolPaletteVariant()][button]));
    // The '$' marks a button with an extra hint line: \"Name$\" becomes \"Name\", a line break and
    // text 0x1040.
    if (!hint.empty() && hint.back() == '$') {
        hint.pop_back();
        hint += "\r\n" + LangText(0x1040);
    }
    return hint;
}

int16_t ToolPaletteCursor(int16_t button) {
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!obj) return 0;
    // 2003 marks a button whose press would give another tool.
    if (obj->CheckFunction(button, 0) != button) return 2003;
    const int16_t kind = obj->ClassIsTyp(-1);
    auto in = [button](std::initializer_list<int16_t> set) {
        for (int16_t v : set)
            if (v == button) return true;
        return false;
    };
    // StripMenus ties buttons 1, 6, 11, 13 and 14 to tool menus; kinds 2 and 3 have a shorter list
    // here, and kind 1 gets 2001 for each available button.
    if (kind == 0 && in({0, 1, 6, 11, 13, 14})) return 2002;
    if ((kind == 2 || kind == 3) && in({0, 1, 13, 14})) return 2002;
    return 2001;
}

void ToolPaletteMouseMove(int16_t button, int16_t shift, float x, float y) {
    (void)button;
    (void)shift;
    (void)y;
    const WindowSlot* win = WindowIfUsed(CurrentWindow);
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!win || win->InUse == 0 || !obj) return;
    obj->ClassRequestHidePrev();
    const int16_t b = ToolButtonAt(x, TpWidth());
    const std::string hint = ToolPaletteHint(b);
    if (Panels && Panels->pPal) CtlCursorSet(Panels->pPal, ToolPaletteCursor(b), 0);
    // The text is written only when it differs, since this runs on every mouse move and most moves
    // stay on one button.
    if (Panels && Panels->MainToolTip && Panels->pPal &&
        Panels->MainToolTip->ToolText(Panels->pPal) != hint)
        Panels->MainToolTip->SetToolText(Panels->pPal, hint);
}

void ToolStripsConnect(MainPanels& p) {
    if (!p.pPal) return;
    // Without tracking, Qt reports moves only while a button is held, and neither hint nor cursor
    // would follow the pointer.
    p.pPal->setMouseTracking(true);
    // The palette is also the context object, so the connection ends when it is destroyed.
    QObject::connect(p.pPal, &PictureBox::MouseDown, p.pPal,
                     [](int16_t b, int16_t s, float x, float y) { ToolPaletteMouseDown(b, s, x, y); });
    QObject::connect(p.pPal, &PictureBox::MouseMove, p.pPal,
                     [](int16_t b, int16_t s, float x, float y) { ToolPaletteMouseMove(b, s, x, y); });
    PaletteStripConnect(p);
}

} // namespace tme
