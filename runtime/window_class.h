#pragma once
// Registering a window class of ours, the one way every window of the
// program gets its class. Win32 code only.
#include <windows.h>

// Registers the class (arrow cursor, the given icon and class styles, no
// background brush); true also when it is registered already.
bool registerWindowClass(HINSTANCE instance, WNDPROC procedure, const wchar_t* name, HICON icon,
                         UINT style = 0);
