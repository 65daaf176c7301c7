#pragma once
// The runtime's records of loaded windows (window.cpp). Used on the main
// thread only; internal to ui/.
#include <cstddef>

#include "ui/control.h"

struct LoadedWindow {
    const WindowLayout* layout = nullptr;
    Control self;
    Control* controls = nullptr;
    size_t count = 0;
};

LoadedWindow* findWindow(uint32_t windowId);
// The window's own record for its own identifier; null when it has no such control.
Control* findControl(LoadedWindow* w, uint32_t controlId);
// The child control whose native window `hwnd` is; null for any other window.
Control* controlOfWindow(HWND hwnd);
// Forgets the window's records.
void unloadWindow(LoadedWindow* w);

// event_dispatch.cpp: the message loop's look at each message, which raises
// the mouse events; true when a handler swallowed the message.
bool preCheckMessage(const MSG& msg);
