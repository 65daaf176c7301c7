#pragma once
// The screen as the window meets it: the DPI a window is shown at, and the
// captions' colours (the theme's, when high contrast is on). The rules
// themselves are in display_rules.h. Main thread only; internal to ui/.
#include "ui/control.h"
#include "ui/display_rules.h"

// The DPI of the monitor the window is on (GetDpiForWindow where the system
// has it), else the system's (GetDpiForSystem, or the screen's LOGPIXELSX).
int windowDpi(HWND hwnd);
int systemDpi();
// The caption colours of a control whose own background is `background`
// (kNoColour: none), as the current theme has them.
CaptionColours captionColoursOf(const Control& c, uint32_t background);
