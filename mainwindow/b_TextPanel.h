#pragma once
// The text panel of the main window: the text typed into it becomes the
// active pattern window's floating text object on every keystroke, written
// with a system font or with a stitched font, with the style strip's
// alignment, reversal, italic and threshold.
#include <array>
#include <cstdint>
#include <string>

#include "core/c_Config.h"

class QString;

namespace tme {

struct MainPanels;

// The names of the installed font (0) and of the stitched font (1) last used:
// the settings CurTxtFi and CurTxtSt.
inline std::array<std::string, 2>& TextFontNames = CfgCurTxtFi;

// Panel state kept while the program runs (the size and font kind are the
// settings CfgCurTxtSz and CfgCurTxtMo).
inline int16_t TextAlign = 0;       // 0 left, 1 centred, 2 right: the visible TxInp box
inline int16_t TextReverse = 0;     // 1: stitches where the text is not
inline bool TextItalic = false;
inline int16_t TextThreshold = 1;   // 0 thicker letters, 1 thinner letters
// Set while the panel's controls are filled: their handlers do nothing.
inline bool TextEventsSuspended = false;

// Connects the panel's controls (once, when the panels are made).
void TextPanelConnect(MainPanels& p);

// Picking the text tool: opens the panel (a second pick with toggle closes
// it). True when the panel is open afterwards.
bool TextPanelOpen(bool toggle);

// The handlers of the panel's controls.
void TxInpChange(int index);
void TxFntClick();
void TxSizClick();
void TxFntTypClick();
void TxStfClick();
void TxClClick();

// The pointer on the stitched-font list, y twips from the list's top: the
// row under it (-1 none); a move sets the pointer (a user font announces its
// right-click menu); a press selects the row and, with the right button on a
// user font, shows the font's menu. The middle button alone does nothing.
constexpr float kStitchedFontRowTw = 195.0f;
int16_t TxStfRowAt(float y);
void TxStfMouseMove(int16_t button, float y);
void TxStfMouseDown(int16_t button, float y);

// A typed character in font kind 1: the code that reaches the box (the code
// itself, its stand-in), or -1 when it is dropped.
int32_t TextStitchedKey(int32_t code);

// A size item's value as the size setting takes it: rounded, halves to even.
int16_t TextSizeRounded(double value);

// The preview scale of a stitched font whose larger glyph side is m
// stitches: screen pixels per stitch, 1..6.
int16_t TextPreviewScale(int32_t m);

// ---------------------------------------------------------------------------
// The style strip

// The button 1..8 under x twips, 0 between buttons.
int16_t TextStripHitTest(float x);
// Draws the strip's buttons for the current state.
void TextStripDraw();
// A press on the strip at x twips.
void TextStripMouseDown(float x);
// The hint of the button under x (empty between buttons).
std::string TextStripHint(float x);

// The text of the visible box, line breaks as CR LF.
std::string TextPanelText();

} // namespace tme
