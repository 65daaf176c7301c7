// Progress bars: the platform's progress control, smooth, with the stored
// range and position. Values are clamped to 0..32767; the native range runs
// from the smaller to the larger of minimum and maximum, and the native
// position is the stored one clamped into it.
#include "ui/control.h"

#include <commctrl.h>

namespace {

constexpr int32_t kRangeLimit = 32767;

void applyProgressRange(Control& c) {
    int32_t lo = c.rangeMin < c.rangeMax ? c.rangeMin : c.rangeMax;
    int32_t hi = c.rangeMin < c.rangeMax ? c.rangeMax : c.rangeMin;
    SendMessageW(c.hwnd, PBM_SETRANGE32, lo, hi);
    SendMessageW(c.hwnd, PBM_SETPOS, clampInt(c.position, lo, hi), 0);
}

// The bar's own numbers, by property index: minimum, maximum, position.
std::atomic<int32_t> Control::*progressField(int32_t index) {
    switch (index) {
    case PropProgressMinimum - 8:
        return &Control::rangeMin;
    case PropProgressMaximum - 8:
        return &Control::rangeMax;
    case PropProgressPosition - 8:
        return &Control::position;
    }
    return nullptr;
}

// The platform's window procedure of progress bars, which ours hands every
// message to. Ours only listens for the end of the window, and finds the
// record then, in the window's user data: the common controls' subclassing
// would look up a window property for every message the bar gets.
WNDPROC platformProgressProc;

LRESULT CALLBACK progressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCDESTROY) {
        if (auto* c = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
            controlDestroyed(c->windowId, c->id);
    }
    return CallWindowProcW(platformProgressProc, hwnd, msg, wParam, lParam);
}

}  // namespace

bool createProgressBar(Control& c, HWND parent, HINSTANCE instance) {
    const ControlLayout& l = *c.layout;
    c.hwnd = CreateWindowExW(l.border ? WS_EX_STATICEDGE : 0, PROGRESS_CLASSW, L"",
                             WS_CHILD | WS_CLIPSIBLINGS | PBS_SMOOTH, l.x, l.y, l.width, l.height,
                             parent, nullptr, instance, nullptr);
    if (!c.hwnd) return false;
    SetWindowLongPtrW(c.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c));
    platformProgressProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(c.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(progressProc)));
    c.rangeMax = l.rangeMax;
    applyProgressRange(c);
    return true;
}

void setProgressProperty(Control& c, int32_t index, PropertyValue value) {
    if (auto field = progressField(index)) {
        c.*field = clampInt(static_cast<int32_t>(value.low), 0, kRangeLimit);
        applyProgressRange(c);
    }
}

bool readProgressNumber(const Control& c, int32_t index, PropertyValue* value) {
    auto field = progressField(index);
    if (field) *value = intValue(c.*field);
    return field != nullptr;
}

bool progressWriteChangesNothing(const Control& c, int32_t index, PropertyValue value) {
    auto field = progressField(index);
    return field && c.*field == clampInt(static_cast<int32_t>(value.low), 0, kRangeLimit);
}
