#pragma once
// The window class of the kinds that draw themselves (labels, transparent
// labels, picture boxes, picture buttons): its window procedure hands
// painting and the mouse to the kind's table. Internal to ui/.
#include "ui/control.h"

// Creates the control's native window of that class (hidden), with the
// layout's text, place and border. False on failure.
bool createDrawnWindow(Control& c, HWND parent, HINSTANCE instance);
