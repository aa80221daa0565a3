#pragma once
// The time-driven duties of the main timer: the program's usage time kept in
// the registry store ("Time" of Software\ThreadmoorEdt, whole seconds as
// decimal text), the clock alarm and the save reminder's question.
//
// All times here are seconds on the monotonic clock of WindowClock, so they
// keep growing over midnight and across changes of the system time.
#include <cstdint>
#include <functional>
#include <string>

namespace tme {

// The monotonic clock at which the usage time was last stored (set at start).
inline double UsageStart = 0.0;
// The monotonic clock at which the alarm sounds; 0 = no alarm.
inline double AlarmTime = 0.0;

// The clock of this module (WindowClock, in double).
double MainClockNow();

// store true: adds the time since UsageStart to the stored usage time,
// restarts UsageStart and returns an empty text. store false: changes nothing
// and returns the usage time including this run (DurationText). A missing or
// non-numeric stored value counts as 0; "-120" counts as 120. The stored
// value never goes backwards and never passes the 32-bit range.
std::string UsageTimeGet(bool store);
// The stored usage time plus this run, in whole seconds.
int32_t UsageTimeSeconds();

// The alarm duty: when an alarm is set and due, clears it and sounds it
// (sound 1, even with sounds off).
// Returns true when it sounded.
bool AlarmTick(double now);

// Brings a minimised main window back (nothing without one).
void MainWindowRestore();

// The save reminder of the current window (its flag 0x400), served only
// while BusyCounter is 0. Restores a minimised main window, asks with AskMe
// (text 0x300A), runs the File menu's Save as on a yes, and then clears the
// flag and restarts the window's interval. Returns true when the question
// was asked.
// The question (default: AskMe); returns non-zero for yes.
inline std::function<int16_t(const std::string& title, const std::string& minutes)> ReminderAskLink;
bool SaveReminderServe();

} // namespace tme
