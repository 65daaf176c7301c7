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

// The subclass tells the runtime when the platform's control goes away.
LRESULT CALLBACK progressSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR data) {
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, progressSubclassProc, 1);
        auto* c = reinterpret_cast<Control*>(data);
        controlDestroyed(c->windowId, c->id);
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace

bool createProgressBar(Control& c, HWND parent, HINSTANCE instance) {
    const ControlLayout& l = *c.layout;
    c.hwnd = CreateWindowExW(l.border ? WS_EX_STATICEDGE : 0, PROGRESS_CLASSW, L"",
                             WS_CHILD | WS_CLIPSIBLINGS | PBS_SMOOTH, l.x, l.y, l.width, l.height,
                             parent, nullptr, instance, nullptr);
    if (!c.hwnd) return false;
    SetWindowSubclass(c.hwnd, progressSubclassProc, 1, reinterpret_cast<DWORD_PTR>(&c));
    c.rangeMax = l.rangeMax;
    applyProgressRange(c);
    return true;
}

void setProgressProperty(Control& c, int32_t index, PropertyValue value) {
    const int32_t n = static_cast<int32_t>(value.low);
    if (index == PropProgressMinimum - 8) {
        c.rangeMin = clampInt(n, 0, kRangeLimit);
    } else if (index == PropProgressMaximum - 8) {
        c.rangeMax = clampInt(n, 0, kRangeLimit);
    } else if (index == PropProgressPosition - 8) {
        c.position = clampInt(n, 0, kRangeLimit);
    } else {
        return;
    }
    applyProgressRange(c);
}

PropertyValue getProgressProperty(const Control& c, int32_t index) {
    if (index == PropProgressMinimum - 8) return intValue(c.rangeMin);
    if (index == PropProgressMaximum - 8) return intValue(c.rangeMax);
    if (index == PropProgressPosition - 8) return intValue(c.position);
    return PropertyValue();
}
