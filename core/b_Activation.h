#pragma once
// The activation of the program's windows. When the program hides a window
// that holds the activation, the activation goes back to the window of the
// program that held it before (the main window under a notice, a dialog
// under its own dialog), as the window system does where it sees the window
// go.
//
// The window system does not always see it. A window shown and hidden again
// before the window manager took it (the floating message of short work, the
// wait window of a quick wait) can receive the activation it asked for when
// it is hidden already: the toolkit then counts the hidden window as the
// active one, and no window at all once it is gone, while the window manager
// still shows the main window active and sends it no new activation. The
// main window then counts as inactive: its controls show no tooltips and its
// window shortcuts do not answer until the user clicks it.
namespace tme {

// From now on (once per program run): a window of the program that the
// program hides while it holds the activation, or that receives the
// activation while hidden, gives it back to the window that held it before,
// or else to the main window, where that one shows and is not minimised. An
// activation that leaves the program for another program, or a window the
// user minimises, stays as it is.
void ActivationReturnFollow();

} // namespace tme
