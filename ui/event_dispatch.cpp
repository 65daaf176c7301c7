// Event dispatch: calls the handler bound to a control's event, on the
// thread that raises it, and raises the mouse events from the message loop.
// It only reads the window records and the bindings, which never change after
// loading, so it needs no hand-over to the main thread.
#include "ui/event_dispatch.h"

#include "runtime/fatal.h"
#include "runtime/runtime.h"
#include "ui/keyboard.h"
#include "ui/loaded_window.h"

// Mouse events are raised while the message loop looks at each message: a
// left-button press is event -1, a release event -2, with x, y and the key
// state (1 Ctrl, 2 Shift, 4 Alt). A handler that returns 0 swallows it.
bool preCheckMessage(const MSG& msg) {
    if (handleKeyMessage(msg)) return true;
    if (msg.message != WM_LBUTTONDOWN && msg.message != WM_LBUTTONUP) return false;
    Control* c = controlOfWindow(msg.hwnd);
    if (!c) return false;
    int32_t keys = (msg.wParam & MK_CONTROL ? 1 : 0) | (msg.wParam & MK_SHIFT ? 2 : 0) |
                   (GetKeyState(VK_MENU) < 0 ? 4 : 0);
    // x and y are taken unsigned on purpose: a position left of or above the
    // control (under capture) arrives as 65535 and below, as handlers expect.
    EventRecord e = {c->windowId, c->id, msg.message == WM_LBUTTONDOWN ? -1 : -2, 3,
                     {LOWORD(msg.lParam), HIWORD(msg.lParam), keys}, 0, 0};
    return handlerSaidNo(fireEvent(&e), e);
}

int32_t fireEvent(EventRecord* record) {
    if (eventsSuppressed()) return 0;
    LoadedWindow* w = findWindow(record->windowId);
    if (!w) raiseRuntimeError(0, "未找到引发事件的窗口");
    uint32_t controlId = record->controlId ? record->controlId : w->layout->controlId;
    if (!findControl(w, controlId)) raiseRuntimeError(0, "未找到引发事件的窗口组件");
    const WindowLayout& layout = *w->layout;
    for (size_t i = 0; i < layout.bindingCount; ++i) {
        const EventBinding& b = layout.bindings[i];
        if (b.controlId != controlId || b.event != record->event) continue;
        HandlerAnswer answer = b.handler(record->args);
        if (answer.hasValue) {
            record->hasResult = 1;
            record->result = answer.value;
        }
        return 1;
    }
    return 0;
}
