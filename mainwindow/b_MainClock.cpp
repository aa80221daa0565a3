#include "mainwindow/b_MainClock.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/b_Misc.h"
#include "core/c_Config.h"
#include "core/c_Paths.h"
#include "core/c_Registry.h"
#include "mainwindow/b_FileCommands.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"

namespace tme {

namespace {

const char kClockKey[] = "Software\\ThreadmoorEdt";

// The stored usage time in seconds: its absolute value, 0 when it is missing
// or not a number.
int64_t ClockStoredUsage() {
    SettingValue v(std::string{});
    SettingGet("HKLM", kClockKey, "Time", "S", SettingValue(std::string()), v);
    const std::string s = v.Text();
    int64_t n = 0;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    if (b != e && *b == '+') ++b;
    const auto [ptr, ec] = std::from_chars(b, e, n);
    if (ec != std::errc() || ptr != e) return 0;
    if (n < 0) n = -n;
    return std::min<int64_t>(n, std::numeric_limits<int32_t>::max());
}

int64_t ClockRunSeconds(double now) {
    const double d = now - UsageStart;
    return d > 0 ? static_cast<int64_t>(std::nearbyint(d)) : 0;
}

} // namespace

double MainClockNow() { return static_cast<double>(WindowClock()); }

int32_t UsageTimeSeconds() {
    const int64_t t = ClockStoredUsage() + ClockRunSeconds(MainClockNow());
    return static_cast<int32_t>(std::min<int64_t>(t, std::numeric_limits<int32_t>::max()));
}

std::string UsageTimeGet(bool store) {
    const double now = MainClockNow();
    const int64_t run = ClockRunSeconds(now);
    const int64_t t = std::min<int64_t>(ClockStoredUsage() + run, std::numeric_limits<int32_t>::max());
    if (!store) return DurationText(static_cast<int32_t>(t));
    if (SettingSave("HKLM", kClockKey, "Time", "S", SettingValue(std::to_string(t))) == kSettingOk)
        // Only whole seconds counted are taken off the run, so nothing is lost.
        UsageStart += static_cast<double>(run);
    return {};
}

bool AlarmTick(double now) {
    if (AlarmTime == 0.0 || now < AlarmTime) return false;
    AlarmTime = 0.0;
    SoundPlay(1, 0, true);
    return true;
}

void MainWindowRestore() {
    if (MainForm && MainForm->isMinimized()) MainForm->showNormal();
}

bool SaveReminderServe() {
    if (BusyCounter != 0 || CurrentWindow == 0) return false;
    WindowSlot* slot = WindowIfUsed(CurrentWindow);
    if (!slot || (slot->UpdateFlags & 0x400) == 0) return false;
    MainWindowRestore();
    std::string title;
    if (auto obj = ObjectOfWindowIfAny(CurrentWindow)) title = obj->ClassGetTitle(7);
    const std::string minutes = std::to_string(CfgAutoSave / 60);
    const int16_t answer = ReminderAskLink ? ReminderAskLink(title, minutes) : AskMe(-1, 1, title, minutes);
    if (answer != 0) FileMenuClick(kFileSaveAs);
    // The slot may have gone while the question was open.
    if (WindowSlot* again = WindowIfUsed(CurrentWindow)) {
        again->UpdateFlags &= ~0x400;
        again->SaveTime = WindowClock();
    }
    return true;
}

} // namespace tme
