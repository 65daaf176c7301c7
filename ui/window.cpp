// The window loader and the main window's own native window.
#include "ui/window.h"

#include <windows.h>
#include <commctrl.h>

#include "runtime/fatal.h"
#include "runtime/owners.h"
#include "runtime/runtime.h"
#include "runtime/window_class.h"
#include "ui/control_kinds.h"
#include "ui/display.h"
#include "ui/event_dispatch.h"
#include "ui/keyboard.h"
#include "runtime/wide.h"
#include "ui/loaded_window.h"

namespace {

constexpr wchar_t kWindowClass[] = L"ZvWindow";

// A move to a screen of another DPI: every control re-placed and its
// fonts remade at the new DPI, the window put where the system suggests.
void relayForDpi(LoadedWindow& w, int dpi, const RECT& to) {
    w.self.dpi = dpi;
    for (size_t i = 0; i < w.count; ++i) {
        Control& c = w.controls[i];
        if (!c.hwnd) continue;
        c.dpi = dpi;
        PixelPlace at = pixelPlace(c);
        SetWindowPos(c.hwnd, nullptr, at.x, at.y, at.width, at.height, SWP_NOZORDER | SWP_NOACTIVATE);
        if (c.kind->dpiChanged) c.kind->dpiChanged(c);
    }
    SetWindowPos(w.self.hwnd, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK mainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LoadedWindow* w = self ? findWindow(self->windowId) : nullptr;
    switch (msg) {
    case WM_CLOSE:  // Alt+F4, or a close from outside: the cancel control decides
        if (w && activateCancel(*w)) return 0;
        break;
    case WM_SETFOCUS:
        if (w) restoreFocus(*w);
        break;
    case WM_DPICHANGED:
        if (w) {
            const RECT& to = *reinterpret_cast<const RECT*>(lParam);
            relayForDpi(*w, LOWORD(wParam), to);
            return 0;
        }
        break;
    case WM_NCDESTROY:
        if (self) controlDestroyed(self->windowId, self->id);
        PostQuitMessage(0);
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The top-level window: no frame, its own task-bar button, centred on the
// primary screen at its DPI, the program's icon.
HWND createMainWindow(const WindowLayout& layout, Control& self, HINSTANCE instance) {
    HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    if (!registerWindowClass(instance, mainWindowProc, kWindowClass, icon)) return nullptr;
    self.dpi = systemDpi();
    int width = scaled(self, layout.width), height = scaled(self, layout.height);
    int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    HWND hwnd = CreateWindowExW(WS_EX_APPWINDOW, kWindowClass, wideFromUtf8(layout.title).c_str(),
                                WS_POPUP | WS_CLIPCHILDREN, left, top, width, height,
                                nullptr, nullptr, instance, &self);
    if (!hwnd) return nullptr;
    // The primary screen's DPI is the system's unless it changed since the
    // user logged on; the window and its controls take the screen's own.
    if (int dpi = windowDpi(hwnd); dpi != self.dpi) {
        self.dpi = dpi;
        SetWindowPos(hwnd, nullptr, 0, 0, scaled(self, layout.width), scaled(self, layout.height),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The class's background brush: it serves the class until the process
    // ends, so it is never deleted.
    HBRUSH brush = CreateSolidBrush(toColorRef(layout.background));
    SetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush));
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    return hwnd;
}

// Creates the window and every control hidden, stacks the controls and shows
// those visible at start (non-visual controls never).
bool buildWindow(LoadedWindow& w) {
    const WindowLayout& layout = *w.layout;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    w.self.windowId = layout.windowId;
    w.self.id = layout.controlId;
    w.self.kind = &kWindowKind;
    w.self.box[PropWidth] = layout.width;
    w.self.box[PropHeight] = layout.height;
    w.self.hwnd = createMainWindow(layout, w.self, instance);
    if (!w.self.hwnd) return false;
    RECT rc;
    GetWindowRect(w.self.hwnd, &rc);
    w.self.box[PropLeft] = unscaleFromDpi(rc.left, w.self.dpi);
    w.self.box[PropTop] = unscaleFromDpi(rc.top, w.self.dpi);

    for (size_t i = 0; i < w.count; ++i) {
        Control& c = w.controls[i];
        const ControlLayout& l = layout.controls[i];
        c.windowId = layout.windowId;
        c.id = l.id;
        c.kind = &controlKind(l.kind);
        c.layout = &l;
        c.box[PropLeft] = l.x, c.box[PropTop] = l.y;
        c.box[PropWidth] = l.width, c.box[PropHeight] = l.height;
        c.visible = l.visible;
        c.dpi = w.self.dpi;
        Control* parent = l.parentId ? findControl(&w, l.parentId) : &w.self;
        if (!parent || !parent->hwnd || !c.kind->create(c, parent->hwnd, instance)) return false;
    }
    // Stack each parent's children in listed order, topmost first.
    for (size_t i = 0; i < w.count; ++i) {
        HWND after = HWND_TOP;
        for (size_t j = i; j-- > 0;) {
            if (layout.controls[j].parentId == layout.controls[i].parentId) {
                after = w.controls[j].hwnd;
                break;
            }
        }
        SetWindowPos(w.controls[i].hwnd, after, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    for (size_t i = 0; i < w.count; ++i) {
        const Control& c = w.controls[i];
        if (c.visible && c.kind->showCommand) ShowWindow(c.hwnd, c.kind->showCommand);
    }
    return true;
}

}  // namespace

bool loadWindow(const WindowLayout& layout) {
    LoadedWindow* w = addWindow(layout);
    if (!w) return false;
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);

    suppressEvents();  // events raised while the controls are built are lost
    bool built = buildWindow(*w);
    resumeEvents();
    if (!built) {
        if (w->self.hwnd) DestroyWindow(w->self.hwnd);  // unloads the records
        if (findWindow(layout.windowId) == w) unloadWindow(w);
        return false;
    }
    setMessagePreCheck(preCheckMessage);
    EventRecord created = {layout.windowId, layout.controlId, 0, 0, {}, 0, 0};
    fireEvent(&created);
    ShowWindow(w->self.hwnd, SW_SHOW);
    UpdateWindow(w->self.hwnd);
    SetForegroundWindow(w->self.hwnd);
    focusFirstControl(*w);
    return true;
}
