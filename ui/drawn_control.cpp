/*
 * Registers the shared drawn-control class and creates windows of it. Each Control carries a kind
 * table: the window procedure always calls its paint entry, and calls activate and mouse only when
 * they are set. The Control arrives as the creation parameter and stays in the window's user data
 * until WM_NCDESTROY, when the runtime is told the window is gone.
 */
#include "ui/drawn_control.h"

#include "runtime/wide.h"
#include "runtime/window_class.h"
#include "ui/accessible.h"

namespace {

constexpr wchar_t kControlClass[] = L"ZvControl";

LRESULT CALLBACK controlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* c = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!c) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    // WM_PAINT and WM_PRINTCLIENT share one path. The first paints through BeginPaint, the second
    // into the DC passed in wParam, and in both cases the kind receives the whole client
    // rectangle.
    case WM_PRINTCLIENT: {
        RECT client;
        GetClientRect(hwnd, &client);
        PAINTSTRUCT ps;
        HDC dc = msg == WM_PAINT ? BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wParam);
        c->kind->paint(*c, hwnd, dc, client);
        if (msg == WM_PAINT) EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETCURSOR:
        // Only a pointer that currentPointer answers, and only over the client area; otherwise the
        // default processing picks the cursor.
        if (HCURSOR pointer = currentPointer(*c); pointer && LOWORD(lParam) == HTCLIENT) {
            SetCursor(pointer);
            return TRUE;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);  // the focus shows, or not
        break;
    // The runtime's own activate message runs the kind's activate entry when it has one, and is
    // answered 0 either way.
    case kMsgActivate:
        if (c->kind->activate) c->kind->activate(*c);
        return 0;
    case WM_GETOBJECT:
        // A zero answer from answerAccessibleObject falls through to the default procedure.
        if (LRESULT object = answerAccessibleObject(hwnd, wParam, lParam)) return object;
        break;
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        controlDestroyed(c->windowId, c->id);
        break;
    default:
        if (c->kind->mouse && c->kind->mouse(*c, hwnd, msg, lParam)) return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

bool createDrawnWindow(Control& c, HWND parent, HINSTANCE instance) {
    const ControlLayout& l = *c.layout;
    // Registration is requested on every creation, and a failure there fails the creation. The
    // style has no WS_VISIBLE, so the window starts hidden. Its place comes from pixelPlace rather
    // than from the layout's own numbers.
    if (!registerWindowClass(instance, controlProc, kControlClass, nullptr)) return false;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (l.border ? WS_BORDER : 0);
    PixelPlace at = pixelPlace(c);
    c.hwnd = CreateWindowExW(0, kControlClass, WideText(l.text), style, at.x, at.y, at.width,
                             at.height, parent, nullptr, instance, &c);
    return c.hwnd != nullptr;
}
