// Progress bars: the platform's progress control, smooth, with the stored
// range and position. Values are clamped to 0..32767; the native range runs
// from the smaller to the larger of minimum and maximum, and the native
// position is the stored one clamped into it.
#include "ui/control_kinds.h"

#include <commctrl.h>
#include <oleacc.h>

#include <atomic>

#include "ui/accessible.h"

namespace {

constexpr int32_t kRangeLimit = 32767;

// The bar's own numbers, by property number from PropProgressMinimum:
// minimum, maximum, position. Read from any thread, written on the main thread.
struct ProgressState {
    std::atomic<int32_t> numbers[3] = {0, 100, 0};
};
constexpr int32_t kMin = 0, kMax = 1, kPosition = 2;

void applyProgressRange(const Control& c) {
    const auto& n = stateOf<ProgressState>(c).numbers;
    int32_t lo = n[kMin] < n[kMax] ? n[kMin] : n[kMax];
    int32_t hi = n[kMin] < n[kMax] ? n[kMax] : n[kMin];
    SendMessageW(c.hwnd, PBM_SETRANGE32, lo, hi);
    int32_t position = clampInt(n[kPosition], lo, hi);
    // Readers hear of a new position as from the platform's own bar.
    if (SendMessageW(c.hwnd, PBM_SETPOS, position, 0) != position)
        NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, c.hwnd, OBJID_CLIENT, CHILDID_SELF);
}

// A reader's value: the position's share of the range, "45%".
void progressValue(const Control& c, wchar_t (&value)[16]) {
    const auto& n = stateOf<ProgressState>(c).numbers;
    int32_t lo = n[kMin] < n[kMax] ? n[kMin] : n[kMax];
    int32_t hi = n[kMin] < n[kMax] ? n[kMax] : n[kMin];
    int64_t span = hi - lo;
    int percent = static_cast<int>(span ? (clampInt(n[kPosition], lo, hi) - lo) * 100 / span : 0);
    wsprintfW(value, L"%d%%", percent);
}

// The number an own property index names; null for any other property.
std::atomic<int32_t>* progressField(const Control& c, int32_t index) {
    uint32_t i = static_cast<uint32_t>(index - (PropProgressMinimum - 8));
    return i < 3 ? &stateOf<ProgressState>(c).numbers[i] : nullptr;
}

// The platform's window procedure of progress bars, which ours hands every
// message to. Ours only listens for the end of the window, and finds the
// record then, in the window's user data: the common controls' subclassing
// would look up a window property for every message the bar gets.
WNDPROC platformProgressProc;

LRESULT CALLBACK progressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETOBJECT) {
        if (LRESULT object = answerAccessibleObject(hwnd, wParam, lParam)) return object;
    }
    if (msg == WM_NCDESTROY) {
        if (auto* c = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
            controlDestroyed(c->windowId, c->id);
    }
    return CallWindowProcW(platformProgressProc, hwnd, msg, wParam, lParam);
}

bool createProgressBar(Control& c, HWND parent, HINSTANCE instance) {
    const ControlLayout& l = *c.layout;
    auto* s = new ProgressState;
    s->numbers[kMax] = l.rangeMax;
    c.state = s;
    PixelPlace at = pixelPlace(c);
    c.hwnd = CreateWindowExW(l.border ? WS_EX_STATICEDGE : 0, PROGRESS_CLASSW, L"",
                             WS_CHILD | WS_CLIPSIBLINGS | PBS_SMOOTH, at.x, at.y, at.width,
                             at.height, parent, nullptr, instance, nullptr);
    if (!c.hwnd) return false;
    SetWindowLongPtrW(c.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c));
    platformProgressProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(c.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(progressProc)));
    applyProgressRange(c);
    return true;
}

void writeProgressProperty(Control& c, int32_t index, PropertyValue value) {
    if (auto field = progressField(c, index)) {
        *field = clampInt(static_cast<int32_t>(value.low), 0, kRangeLimit);
        applyProgressRange(c);
    }
}

bool readProgressNumber(const Control& c, int32_t index, PropertyValue* value) {
    auto field = progressField(c, index);
    if (field) *value = intValue(*field);
    return field != nullptr;
}

bool progressWriteChangesNothing(const Control& c, int32_t index, PropertyValue value) {
    auto field = progressField(c, index);
    return field && *field == clampInt(static_cast<int32_t>(value.low), 0, kRangeLimit);
}

}  // namespace

const ControlKindOps kProgressBarKind = {
    .create = createProgressBar,
    .write = writeProgressProperty,
    .readNumber = readProgressNumber,
    .writeChangesNothing = progressWriteChangesNothing,
    .destroy = deleteState<ProgressState>,
    .showCommand = SW_SHOWNA,
    .accessibleRole = ROLE_SYSTEM_PROGRESSBAR,
    .accessibleValue = progressValue,
};
