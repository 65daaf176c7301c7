#pragma once
// Screen readers (Microsoft Active Accessibility, and UI Automation through
// its proxies): the object that a control answers WM_GETOBJECT with. It
// takes the platform's standard object of the window for everything but
// the name, role and value, which come from the control's kind and layout,
// and the default action, which raises what a click raises. Internal to ui/.
#include <windows.h>

// WM_GETOBJECT of a control's window: the object for OBJID_CLIENT, or 0
// when the platform's own answer serves.
LRESULT answerAccessibleObject(HWND hwnd, WPARAM wParam, LPARAM lParam);
