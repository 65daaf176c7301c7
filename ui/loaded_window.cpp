// The loaded windows' records, and what happens to them when a native
// window ends.
#include "ui/loaded_window.h"

namespace {

// At most four windows can be loaded at once; addWindow returns null for a fifth.
constexpr size_t kMaxWindows = 4;
LoadedWindow* loadedWindows[kMaxWindows];

}  // namespace

LoadedWindow* addWindow(const WindowLayout& layout) {
    LoadedWindow** slot = nullptr;
    for (LoadedWindow*& s : loadedWindows)
        if (!s) slot = &s;
    if (!slot) return nullptr;
    auto* w = new LoadedWindow;
    w->layout = &layout;
    w->count = layout.controlCount;
    // At least one record is made even for an empty layout, while count stays 0 so that no loop
    // reads it.
    w->controls = new Control[layout.controlCount ? layout.controlCount : 1];
    *slot = w;
    return w;
}

LoadedWindow* findWindow(uint32_t windowId) {
    for (LoadedWindow* w : loadedWindows)
        if (w && w->layout->windowId == windowId) return w;
    return nullptr;
}

Control* findControl(LoadedWindow* w, uint32_t controlId) {
    // The window's own identifier maps to self, which lies outside the controls array.
    if (controlId == w->layout->controlId) return &w->self;
    for (size_t i = 0; i < w->count; ++i)
        if (w->controls[i].id == controlId) return &w->controls[i];
    return nullptr;
}

Control* controlOfWindow(HWND hwnd) {
    for (LoadedWindow* w : loadedWindows) {
        if (!w) continue;
        for (size_t i = 0; i < w->count; ++i)
            if (w->controls[i].hwnd == hwnd) return &w->controls[i];
    }
    return nullptr;
}

LoadedWindow* windowOfHandle(HWND hwnd) {
    if (Control* c = controlOfWindow(hwnd)) return findWindow(c->windowId);
    for (LoadedWindow* w : loadedWindows)
        if (w && w->self.hwnd == hwnd) return w;
    return nullptr;
}

void unloadWindow(LoadedWindow* w) {
    // The slot is emptied before the records are freed, so that no later lookup returns them.
    for (LoadedWindow*& slot : loadedWindows)
        if (slot == w) slot = nullptr;
    delete[] w->controls;
    delete w;
}

// A child's end releases its kind's state and its pointer; the window's own
// end (after all of its children's) forgets the window's records.
void controlDestroyed(uint32_t windowId, uint32_t controlId) {
    LoadedWindow* w = findWindow(windowId);
    Control* c = w ? findControl(w, controlId) : nullptr;
    if (!c) return;
    if (c == &w->self) {
        unloadWindow(w);
        return;
    }
    // After the kind's destroy runs, the cleared hwnd below stops controlOfWindow, windowOfHandle
    // and activateCancel from matching the control whose window has ended.
    if (c->kind->destroy) c->kind->destroy(*c);
    c->state = nullptr;
    c->pointerData = ByteSet();
    c->madePointer.reset();
    c->hwnd = nullptr;
}
