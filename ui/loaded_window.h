#pragma once
// The runtime's records of loaded windows (loaded_window.cpp). Internal to ui/.
//
// The main thread makes and changes them (loading, property writes, the end
// of native windows). Other threads read them while the window lives: the
// worker's property reads and writes and its Progress events look up their
// window and control here, and read stored numbers without a hand-over. A
// window's records stay in place from loading until its native window ends.
#include <cstddef>

#include "ui/control.h"

struct LoadedWindow {
    const WindowLayout* layout = nullptr;
    Control self;
    Control* controls = nullptr;  // one per control of the layout, in its order
    size_t count = 0;
    HWND focus = nullptr;  // the control that has (or gets back) the keyboard focus
};

// Takes a free slot for a window of `layout`, with a record for each of its
// controls, not yet built. Null when every slot is taken.
LoadedWindow* addWindow(const WindowLayout& layout);
LoadedWindow* findWindow(uint32_t windowId);
// The window's own record for its own identifier; null when it has no such control.
Control* findControl(LoadedWindow* w, uint32_t controlId);
// The child control whose native window `hwnd` is; null for any other window.
Control* controlOfWindow(HWND hwnd);
// The loaded window that `hwnd` is, or holds as a control's window.
LoadedWindow* windowOfHandle(HWND hwnd);
// Forgets the window's records.
void unloadWindow(LoadedWindow* w);
