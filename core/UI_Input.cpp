/*
 * Passes requests to the input dialogs through the shared dialog variables and holds the number
 * rules of the size fields. Each calling function fills the variables before its dialog is created
 * or shown, because the dialogs read them while loading, and the answer comes back in the same
 * variables. The size functions work on plain texts and a SizeFields value, so they need no
 * window.
 */
#include "core/UI_Input.h"

#include <limits>

#include "core/UI_InpPtr.h"
#include "core/UI_InpSiz.h"
#include "core/b_Dialogs.h"
#include "platform/Numeric.h"

namespace tme {

// A true flag fills every bit from 1 upwards: kind 7 gives -1 with the flag and 1 without it, and
// kind 0 gives -2 or 0. Readers must therefore test single bits and not compare the whole value.
int32_t InputTextFlags(int16_t kind, bool flag) {
    // A true flag is -1: bit 1 carries the flag, bit 0 the several-line modes.
    const int16_t value = static_cast<int16_t>(2 * (flag ? -1 : 0) + ((kind == 7 || kind == 8) ? 1 : 0));
    return value;
}

std::string InputText(int16_t kind, int16_t buttons, const std::string& text, bool flag) {
    DialogKind = kind;
    DialogTexts[0] = text;
    DialogButtons = buttons;
    DialogValues[0] = InputTextFlags(kind, flag);
    if (InputTextShow) {
        InputTextShow();
    } else {
        DialogKind = 0;
    }
    // An accepted empty text and a cancelled dialog both return ""; DialogKind still tells them
    // apart.
    return DialogKind != 0 ? DialogTexts[0] : std::string();
}

void InputSize(int16_t width, int16_t height, int16_t maxWidth, int16_t maxHeight) {
    DialogInts[0] = width;
    DialogInts[1] = height;
    DialogInts[2] = maxWidth;
    DialogInts[3] = maxHeight;
    UI_InpSiz form;
    form.Run();
}

int16_t InputPointer(int16_t kind, int32_t left, int32_t top, int32_t width, int16_t button) {
    DialogKind = kind;
    DialogValues[0] = button;
    DialogValues[1] = left;
    DialogValues[2] = top;
    DialogValues[3] = width;
    UI_InpPtr form;
    form.Run();
    return DialogKind;
}

// ---------------------------------------------------------------------------
// Size fields

SizeFields SizeFieldsFor(int16_t width, int16_t height, int16_t maxWidth, int16_t maxHeight) {
    SizeFields f;
    f.Initial = {width, height};
    // Raising each limit to at least Min keeps Min <= Max, so the two bounds in SizeFieldCorrect
    // can't contradict each other.
    f.Max = {std::max<int16_t>(maxWidth, f.Min[0]), std::max<int16_t>(maxHeight, f.Min[1])};
    // A start of 200 x 100 gives the ratios 0.5 and 2. If either value is 0 or the width is
    // negative, no usable ratio exists and the zero test avoids a division by 0.
    f.Ratio[0] = width > 0 ? static_cast<float>(height) / static_cast<float>(width) : 0.0f;
    f.Ratio[1] = f.Ratio[0] > 0.0f ? 1.0f / f.Ratio[0] : 0.0f;
    return f;
}

int32_t SizeTextValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Capping after each digit keeps a long run of digits from overflowing v. The lowest
        // result is therefore -2147483647.
        if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(negative ? -v : v);
}

std::string SizeNumberText(int32_t value) {
    return value >= 0 ? " " + std::to_string(value) : std::to_string(value);
}

int16_t SizeFieldCorrect(const SizeFields& f, int field, int32_t value) {
    const size_t i = field == 0 ? 0 : 1;
    // The starting value goes through the limits too, so a start of 500 with a limit of 300 gives
    // 300.
    int32_t v = value == 0 ? f.Initial[i] : value;
    if (v < f.Min[i]) v = f.Min[i];
    if (v > f.Max[i]) v = f.Max[i];
    return static_cast<int16_t>(v);
}

bool SizeChanged(const SizeFields& f, const std::array<std::string, 2>& texts) {
    return SizeTextValue(texts[0]) != f.Initial[0] || SizeTextValue(texts[1]) != f.Initial[1];
}

bool SizeFieldChange(const SizeFields& f, int field, bool keepRatio, std::array<std::string, 2>& texts) {
    const size_t i = field == 0 ? 0 : 1;
    const size_t other = 1 - i;
    const int32_t typed = SizeTextValue(texts[i]);
    const int16_t v = SizeFieldCorrect(f, static_cast<int>(i), typed);
    // A valid text stays as typed, without gaining the leading blank.
    if (v != typed) texts[i] = SizeNumberText(v);
    if (keepRatio) {
        // The whole part of (value x ratio + 0.5) in single precision, held to
        // the other field's limits so that the answer always fits them.
        const double follow = VbInt(static_cast<float>(v) * f.Ratio[i] + 0.5f);
        // With the ratio 0.5, a width of 333 gives 166.5 + 0.5 = 167. A ratio of 0 gives 0 here,
        // which the lower limit raises to 1.
        int32_t w = follow > 32767.0 ? 32767 : static_cast<int32_t>(follow);
        if (w < f.Min[other]) w = f.Min[other];
        if (w > f.Max[other]) w = f.Max[other];
        texts[other] = SizeNumberText(w);
    }
    return SizeChanged(f, texts);
}

std::array<bool, 2> PointerArrowsEnabled(int16_t kind) { return {(kind & 1) == 0, (kind & 2) == 0}; }

} // namespace tme
