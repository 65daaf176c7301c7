// What every control kind shares: the window class of the drawn kinds (its
// window procedure hands painting and the mouse to the kind), creating a
// control's native window, and the kinds' own properties.
#include "ui/control.h"

#include "runtime/wide.h"
#include "unzip/zip_control.h"

namespace {

constexpr wchar_t kControlClass[] = L"ZvControl";

Control* controlOf(HWND hwnd) {
    return reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void paint(const Control& c, HWND hwnd, HDC dc) {
    switch (c.kind) {
    case ControlKind::PictureBox:
        paintPictureBox(c, hwnd, dc);
        break;
    case ControlKind::Label:
    case ControlKind::TransparentLabel:
        paintLabel(c, hwnd, dc);
        break;
    case ControlKind::PictureButton:
        paintPictureButton(c, hwnd, dc);
        break;
    default:
        break;
    }
}

LRESULT CALLBACK controlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    Control* c = controlOf(hwnd);
    if (!c) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        paint(*c, hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        paint(*c, hwnd, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_SETCURSOR:
        if (c->pointer && LOWORD(lParam) == HTCLIENT) {
            SetCursor(c->pointer);
            return TRUE;
        }
        break;
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        controlDestroyed(c->windowId, c->id);
        break;
    default:
        if (c->kind == ControlKind::PictureButton && handleButtonMouse(*c, hwnd, msg, lParam))
            return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The ZIP control raises its events and reports its end through these.
const ZipControlHost kZipControlHost = {fireEvent, controlDestroyed};

}  // namespace

bool registerWindowClass(HINSTANCE instance, WNDPROC procedure, const wchar_t* name, HICON icon) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpfnWndProc = procedure;
    wc.lpszClassName = name;
    wc.hIcon = wc.hIconSm = icon;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void fillRect(HDC dc, const RECT& rc, COLORREF color) {
    SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
}

void repaintNow(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

bool createNativeControl(Control& c, HWND parent, HINSTANCE instance) {
    const ControlLayout& l = *c.layout;
    switch (c.kind) {
    case ControlKind::ZipControl:
        c.zip = ZipControl::create(parent, c.windowId, c.id, l.x, l.y, l.width, l.height,
                                   kZipControlHost);
        c.hwnd = c.zip ? c.zip->window() : nullptr;
        return c.hwnd != nullptr;
    case ControlKind::ProgressBar:
        return createProgressBar(c, parent, instance);
    default:
        break;
    }
    if (!registerWindowClass(instance, controlProc, kControlClass, nullptr)) return false;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (l.border ? WS_BORDER : 0);
    c.hwnd = CreateWindowExW(0, kControlClass, WideText(l.text), style, l.x, l.y, l.width,
                             l.height, parent, nullptr, instance, &c);
    if (!c.hwnd) return false;
    c.caption = Text(l.text);
    c.font = makeFont(l.font, &c.ownsFont);
    c.picture.assign(l.picture);
    c.hotPicture.assign(l.hotPicture);
    c.pointer = layoutPointer(c);
    return true;
}

void setOwnProperty(Control& c, int32_t index, PropertyValue value) {
    switch (c.kind) {
    case ControlKind::Label:
    case ControlKind::TransparentLabel:
        setLabelProperty(c, index, value);
        break;
    case ControlKind::PictureButton:
        setButtonProperty(c, index, value);
        break;
    case ControlKind::ProgressBar:
        setProgressProperty(c, index, value);
        break;
    default:
        break;
    }
}

PropertyValue getOwnProperty(const Control& c, int32_t index) {
    switch (c.kind) {
    case ControlKind::Label:
    case ControlKind::TransparentLabel:
        return getLabelProperty(c, index);
    case ControlKind::PictureButton:
        return getButtonProperty(c, index);
    case ControlKind::ProgressBar: {
        PropertyValue value;
        readProgressNumber(c, index, &value);
        return value;
    }
    default:
        return PropertyValue();
    }
}

bool readOwnNumber(const Control& c, int32_t index, PropertyValue* value) {
    return c.kind == ControlKind::ProgressBar && readProgressNumber(c, index, value);
}

bool ownWriteChangesNothing(const Control& c, int32_t index, PropertyValue value) {
    return c.kind == ControlKind::ProgressBar && progressWriteChangesNothing(c, index, value);
}

void releaseNativeResources(Control& c) {
    if (c.ownsFont && c.font) DeleteObject(c.font);
    c.font = nullptr;
    setPointer(c, nullptr);
    c.picture.clear();
    c.hotPicture.clear();
    c.hwnd = nullptr;
}
