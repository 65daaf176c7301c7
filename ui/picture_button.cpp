// Picture buttons: black, with the picture of the current state drawn at its
// own size. States: normal; hot while the pointer is over the button; pressed
// while the left button is held over it (pressed shows the normal picture,
// having none of its own). A release over the button raises "clicked".
#include "ui/control.h"

namespace {

bool pointerInside(HWND hwnd, LPARAM lParam) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    return PtInRect(&rc, pt) != FALSE;
}

}  // namespace

void paintPictureButton(const Control& c, HWND hwnd, HDC dc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    fillRect(dc, rc, RGB(0, 0, 0));
    bool showHot = c.hot && !c.pressed && c.hotPicture.bitmap;
    drawPicture(dc, showHot ? c.hotPicture : c.picture, nullptr);
}

bool handleButtonMouse(Control& c, HWND hwnd, UINT msg, LPARAM lParam) {
    switch (msg) {
    case WM_MOUSEMOVE: {
        if (!c.trackingLeave) {
            TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, hwnd, 0};
            c.trackingLeave = TrackMouseEvent(&tme) != FALSE;
        }
        bool inside = pointerInside(hwnd, lParam);
        bool held = GetCapture() == hwnd;
        bool hot = inside && !held;
        bool pressed = inside && held;
        if (hot != c.hot || pressed != c.pressed) {
            c.hot = hot;
            c.pressed = pressed;
            repaintNow(hwnd);
        }
        return true;
    }
    case WM_MOUSELEAVE:
        c.trackingLeave = false;
        if (GetCapture() != hwnd && c.hot) {
            c.hot = false;
            repaintNow(hwnd);
        }
        return true;
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        c.pressed = true;
        c.hot = false;
        repaintNow(hwnd);
        return true;
    case WM_LBUTTONUP: {
        if (GetCapture() != hwnd) return true;
        bool inside = pointerInside(hwnd, lParam);
        ReleaseCapture();  // sends WM_CAPTURECHANGED, which clears `pressed`
        c.hot = false;     // just clicked: normal until the pointer moves again
        repaintNow(hwnd);
        if (inside && IsWindowEnabled(hwnd)) {
            EventRecord clicked = {c.windowId, c.id, 0, 0, {}, 0, 0};
            fireEvent(&clicked);
        }
        return true;
    }
    case WM_CAPTURECHANGED:
        if (c.pressed) {
            c.pressed = false;
            repaintNow(hwnd);
        }
        return true;
    }
    return false;
}

void setButtonProperty(Control& c, int32_t index, PropertyValue value) {
    auto* bytes = reinterpret_cast<const ByteSetRecord*>(value.low);
    if (index == PropPictureNormal - 8) {
        c.picture.assign(bytes);
        repaintNow(c.hwnd);
    } else if (index == PropPictureHot - 8) {
        c.hotPicture.assign(bytes);
        if (c.hot) repaintNow(c.hwnd);
    }
}

PropertyValue getButtonProperty(const Control& c, int32_t index) {
    if (index != PropPictureNormal - 8 && index != PropPictureHot - 8) return PropertyValue();
    const Picture& p = index == PropPictureNormal - 8 ? c.picture : c.hotPicture;
    return bytesValue(ByteSet(p.bytes.data(), p.bytes.size()).release());
}
