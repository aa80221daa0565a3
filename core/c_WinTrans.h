#pragma once
// Window fades: the main window fades in when the program starts and out when
// it ends, through the window's opacity, one step per tick of the main
// window's 50 ms timer (WinFadeTick), so a fade never blocks the event loop.
// The main window fades only while CfgWinFadit is on.
#include <cstdint>

class QWidget;

namespace tme {

// The next alpha value to apply (0..255; above 255: opaque again).
inline int32_t FadeAlpha = 0;
// 0 idle, 1 fading in, 2 fading out.
inline int16_t FadeState = 0;
// The platform test has been made, and its answer (-1 / 0).
inline int16_t LayeredChecked = 0;
inline int16_t LayeredOk = 0;

constexpr int32_t kFadeStep = 15;
// A fade-out ends once the alpha value would fall below this.
constexpr int32_t kFadeOutFloor = 90;

// True when windows of this platform can be made translucent (every windowing
// platform Qt has but the offscreen and minimal ones, and Wayland, where a
// window cannot set its own opacity). Asked once, then remembered.
bool WinLayeredSupported();

// The window itself when its parent is not visible; otherwise the last of its
// visible ancestors, climbing while the next one is visible.
QWidget* WinTopVisibleParent(QWidget* window);

// Gives the top visible parent of the window the opacity alpha / 255 and
// marks it translucent. False when translucency is not supported or there is
// no window.
bool WinSetAlpha(QWidget* window, uint8_t alpha);

// Makes the top visible parent opaque again. False when translucency is not
// supported or there is no window.
bool WinSetOpaque(QWidget* window);

// One step of a fade-in: a start alpha other than 0 restarts at that value;
// applies FadeAlpha and raises it by 15; at 256 or more the fade ends and the
// window is opaque again. Returns FadeAlpha.
int32_t WinFadeInStep(QWidget* window, int16_t startAlpha);

// One step of a fade-out: from 256 or more it restarts at 255; below 90 it
// ends (FadeState 0); otherwise applies FadeAlpha and lowers it by 15.
void WinFadeOutStep(QWidget* window);

// The main timer's step while FadeState is not 0.
void WinFadeTick(QWidget* window);

} // namespace tme
