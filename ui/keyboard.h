#pragma once
// The keyboard: Tab and Shift+Tab move the focus through the controls in the
// layout's tab order, Enter and Space activate the focused one (what a click
// raises), Esc activates the window's cancel control. The focus is drawn
// only once the keyboard has been used, as Windows does for dialogs.
// Main thread only; internal to ui/.
#include "ui/display_rules.h"
#include "ui/loaded_window.h"

// The message loop's look at a key message; true when it was one of ours.
bool handleKeyMessage(const MSG& msg);
// Gives the focus to the window's first control in tab order.
void focusFirstControl(LoadedWindow& w);
// Gives the focus back to the control that had it (the window was activated).
void restoreFocus(LoadedWindow& w);
// Raises what a click on the window's cancel control raises; false when the
// window has none.
bool activateCancel(LoadedWindow& w);
// Whether the control draws itself focused now.
bool showsFocus(const Control& c);
// Draws the focus around `rc`: the dotted rectangle for kNoColour, else a
// rectangle in `colour` (a high-contrast theme's highlight).
void drawFocus(HDC dc, const RECT& rc, uint32_t colour);
