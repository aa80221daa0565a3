#pragma once
// The main timer's tick (every 50 ms from the first activation of the main
// window to the Exit command): the editor's whole periodic upkeep in a fixed
// order. The duties of the menus, panels and swatch strips belong to their
// own modules, which the tick calls.
#include <cstdint>
#include <functional>

#include "core/b_ProgramState.h"

class QWidget;

namespace tme {

constexpr int kMainTickMs = 50;

// 0..19, advanced by one per tick; 19 recurs once per second.
inline int16_t TickPhase = 0;
// Direction (+1 or -1) of PulseLevel (b_Skins.h).
inline int16_t PulseDirection = -1;
// PanelSliding (core/b_ProgramState.h): set while a docked panel slides; the
// tick then does nothing.
// Raised by the Exit command.
inline int16_t ShuttingDown = 0;

// What one tick did, for the window and the tests.
struct MainTickResult {
    bool Ran = false;            // went past the early ends (slide, fade, exit)
    bool AlarmSounded = false;
    bool WindowRepaired = false; // switched to the lowest slot; the rest waited
    bool UsageStored = false;
    bool ReminderAsked = false;
    bool PickedUp = false;       // the request file was looked at
};

// The main window (fades); may be null.
inline QWidget* MainTickWindow = nullptr;

// One tick at the monotonic clock now (seconds).
MainTickResult MainTick(double now);

} // namespace tme
