#include "mainwindow/b_MainTick.h"

#include <cmath>
#include <string>

#include <QLabel>

#include "core/b_FormDressing.h"
#include "core/c_Config.h"
#include "mainwindow/b_PaletteStrip.h"

#include "core/c_WinTrans.h"
#include "editor/b_PatternWindow.h"
#include "mainwindow/b_MainClock.h"
#include "mainwindow/b_MenuState.h"
#include "mainwindow/b_Pages.h"
#include "mainwindow/b_Panels.h"
#include "mainwindow/b_Startup.h"
#include "mainwindow/b_TickRequests.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"

namespace tme {

MainTickResult MainTick(double now) {
    MainTickResult r;
    if (PanelSliding != 0) return r;
    if (FadeState != 0) {
        WinFadeTick(MainTickWindow);
        return r;
    }
    if (ShuttingDown != 0) return r;
    r.Ran = true;
    r.AlarmSounded = AlarmTick(now);
    TickPhase = static_cast<int16_t>((TickPhase + 1) % 20);
    // A held arrow of the palette strip scrolls it.
    PaletteArrowTick();

    PulseLevel = static_cast<int16_t>(PulseLevel + 15 * PulseDirection);
    if (PulseLevel <= 0 || PulseLevel >= 255) {
        PulseLevel = PulseLevel <= 0 ? 0 : 255;
        PulseDirection = static_cast<int16_t>(-PulseDirection);
    }
    // The web-sites panel's information label pulses while its message is up.
    if (SiteInfoBusy && Panels && Panels->DnInfo) {
        const int blue = static_cast<int>(std::nearbyint((255 - PulseLevel) / 2.0));
        SetForeColor(Panels->DnInfo, RGB(PulseLevel, 0, blue));
    }

    // The current slot is set by a pattern window's activation; the tick only
    // repairs it when that window has closed.
    const int16_t n = WindowCount();
    if (n > 0 && CurrentWindow > 0 && WindowForm(CurrentWindow) == nullptr) {
        CurrentWindow = WindowFirst();
        if (CurrentWindow != 0) {
            if (auto obj = ObjectOfWindowIfAny(CurrentWindow)) obj->ClassSetData(0, 0);
            WindowFlagsSet(CurrentWindow, 1 | 2 | 4, false);
            PatternWindowStateSet(CurrentWindow, 0);
            PatternWindowStateSet(CurrentWindow, 2);
            r.WindowRepaired = true;
            return r;
        }
    }

    if (now - UsageStart >= 60.0) {
        UsageTimeGet(true);
        r.UsageStored = true;
    }
    if (PanelCursorSet != CfgCursrSet) PanelCursorsSet();
    MenusTimerTick();
    MainTickPanelRequests(n > 0, TickPhase);
    if (CurrentWindow != 0) r.ReminderAsked = SaveReminderServe();

    if (TickPhase == 19 && BusyCounter == 0) {
        r.PickedUp = true;
        RequestFilePickUp();
    }
    return r;
}

} // namespace tme
