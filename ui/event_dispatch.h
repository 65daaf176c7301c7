#pragma once
// Event dispatch: fireEvent (declared with the control services) and the
// message loop's look at each message. Internal to ui/.
#include <windows.h>

#include "ui/control_services.h"

// Raises the mouse events of the message; true when a handler swallowed it.
bool preCheckMessage(const MSG& msg);
