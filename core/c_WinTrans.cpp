/*
 * Changes a window's opacity in steps, each applied to the outermost visible ancestor rather than
 * to the widget passed in. WinFadeTick looks at the shared FadeState and FadeAlpha and calls the
 * step for the current direction, which applies FadeAlpha and then moves it by kFadeStep. Where
 * translucency is not supported the steps still count, but the window stays as it is.
 */
#include "core/c_WinTrans.h"

#include <algorithm>

#include <QGuiApplication>
#include <QWidget>

namespace tme {

bool WinLayeredSupported() {
    if (!LayeredChecked) {
        const QString platform = QGuiApplication::platformName();
        const bool ok = !platform.isEmpty() && platform != QLatin1String("offscreen") &&
                        platform != QLatin1String("minimal") && !platform.startsWith(QLatin1String("wayland"));
        // The answer is kept for good, so the first call must come after the QGuiApplication
        // exists: before that the platform name is empty, which counts as unsupported.
        LayeredOk = ok ? -1 : 0;
        LayeredChecked = -1;
    }
    return LayeredOk != 0;
}

QWidget* WinTopVisibleParent(QWidget* window) {
    if (window == nullptr) return nullptr;
    QWidget* top = window;
    for (QWidget* p = window->parentWidget(); p != nullptr && p->isVisible(); p = p->parentWidget()) top = p;
    return top;
}

bool WinSetAlpha(QWidget* window, uint8_t alpha) {
    if (!WinLayeredSupported()) return false;
    QWidget* top = WinTopVisibleParent(window);
    if (top == nullptr) return false;
    top->setProperty("Layered", true);
    top->setWindowOpacity(alpha / 255.0);
    return true;
}

bool WinSetOpaque(QWidget* window) {
    if (!WinLayeredSupported()) return false;
    QWidget* top = WinTopVisibleParent(window);
    if (top == nullptr) return false;
    top->setWindowOpacity(1.0);
    top->setProperty("Layered", false);
    return true;
}

int32_t WinFadeInStep(QWidget* window, int16_t startAlpha) {
    if (startAlpha != 0) FadeAlpha = startAlpha;
    FadeState = 1;
    WinSetAlpha(window, static_cast<uint8_t>(std::clamp<int32_t>(FadeAlpha, 0, 255)));
    FadeAlpha += kFadeStep;
    // From 0 the applied values are 0, 15 and so on up to 255, eighteen steps; the last raises
    // FadeAlpha to 270 and ends the fade.
    if (FadeAlpha >= 256) {
        FadeState = 0;
        WinSetOpaque(window);
    }
    return FadeAlpha;
}

void WinFadeOutStep(QWidget* window) {
    if (FadeAlpha >= 256) {
        FadeAlpha = 255;
    } else if (FadeAlpha < kFadeOutFloor) {
        FadeState = 0;
        return;
    }
    FadeState = 2;
    WinSetAlpha(window, static_cast<uint8_t>(std::clamp<int32_t>(FadeAlpha, 0, 255)));
    FadeAlpha -= kFadeStep;
}

void WinFadeTick(QWidget* window) {
    if (FadeState == 1 && FadeAlpha < 256)
        WinFadeInStep(window, 0);
    else if (FadeState == 2 && FadeAlpha >= kFadeOutFloor)
        WinFadeOutStep(window);
}

} // namespace tme
