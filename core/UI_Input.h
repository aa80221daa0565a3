#pragma once
// The three input dialogs and their calling operations. Like the message
// dialogs they talk through the shared dialog variables of core/b_Dialogs.h:
// the caller sets up, calls, and reads the variables afterwards.
//
//   InputText     a line of text through the text input dialog (UI_InpTxt,
//                 which lies with the text objects);
//   InputSize     a width and a height through UI_InpSiz;
//   InputPointer  the small button bar UI_InpPtr at a given place.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tme {

// Shows the text input dialog modally and unloads it: set by the module of
// that dialog (the text objects). It reads DialogKind, DialogButtons,
// DialogTexts[0] and DialogValues[0], and leaves the entered text (blanks
// trimmed) in DialogTexts[0] and DialogKind true for Accept, false
// otherwise. While nothing is registered every InputText is cancelled.
inline std::function<void()> InputTextShow;

// Asks for a line of text: mode, the button under the cursor, the starting
// text and the markup flag. Returns the text entered, or "" when cancelled.
std::string InputText(int16_t kind, int16_t buttons, const std::string& text, bool flag);

// The flags InputText hands the text dialog in DialogValues[0]: bit 1 the
// markup flag, bit 0 set for the modes 7 and 8 (the several-line box).
int32_t InputTextFlags(int16_t kind, bool flag);

// Asks for a width and a height (1..maxWidth, 1..maxHeight). Afterwards
// DialogKind is true when the user accepted a changed size, and
// DialogInts[0], DialogInts[1] hold the width and height the fields showed.
void InputSize(int16_t width, int16_t height, int16_t maxWidth, int16_t maxHeight);

// Shows the button bar at left, top (twips; with a width other than 0, that
// width) with the mouse pointer on button `button`, and returns the button
// chosen: 0 Cancel, 1 Accept, 2 and 3 the two arrows (previous, next).
// Kind bit 0 disables button 2, bit 1 button 3. Closing the bar in any other
// way is Cancel (0).
int16_t InputPointer(int16_t kind, int32_t left, int32_t top, int32_t width, int16_t button);

// ---------------------------------------------------------------------------
// The size dialog's fields, without a window.

// What UI_InpSiz keeps while it is open: per field (0 width, 1 height) the
// starting value, the limits and the ratio to the other field.
struct SizeFields {
    std::array<int16_t, 2> Initial{};
    std::array<int16_t, 2> Min{1, 1};
    std::array<int16_t, 2> Max{};
    // Ratio[0] = height / width, Ratio[1] = width / height of the start size
    // (0 when the other value is not above 0).
    std::array<float, 2> Ratio{};
};

// The fields for a start size and its limits. A limit below 1 counts as 1.
SizeFields SizeFieldsFor(int16_t width, int16_t height, int16_t maxWidth, int16_t maxHeight);

// The value of a field's text: leading blanks, an optional sign and the
// digits that follow; no number gives 0. Saturates at the 32-bit range.
int32_t SizeTextValue(const std::string& text);

// A number as the fields show it: a leading blank for values of 0 and more.
std::string SizeNumberText(int32_t value);

// The field's value corrected: 0 (or no number) gives its starting value,
// then the value is held to the field's limits.
int16_t SizeFieldCorrect(const SizeFields& f, int field, int32_t value);

// The change of field `field`'s text: corrects that text when its value is out
// of place, and with keepRatio sets the other field to the whole part of
// (value x ratio + 0.5), held to that field's limits. Returns true when the
// accept button is to be enabled (either value differs from its start).
bool SizeFieldChange(const SizeFields& f, int field, bool keepRatio, std::array<std::string, 2>& texts);

// The accept button's state for the texts.
bool SizeChanged(const SizeFields& f, const std::array<std::string, 2>& texts);

// ---------------------------------------------------------------------------
// The button bar's buttons, without a window.

// Enabled state of the two arrow buttons (2 and 3) for a kind.
std::array<bool, 2> PointerArrowsEnabled(int16_t kind);

} // namespace tme
