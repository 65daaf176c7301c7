// Picture buttons: black, with the picture of the current state drawn at its
// own size, scaled to the DPI. States: normal; hot while the pointer is over the button; pressed
// while the left button is held over it (pressed shows the normal picture,
// having none of its own). A release over the button raises "clicked".
#include "ui/control_kinds.h"
#include "ui/drawn_control.h"
#include "ui/keyboard.h"
#include "runtime/wide.h"
#include "ui/picture.h"

namespace {

struct ButtonState {
    Picture normal, hotPicture;
    bool hot = false, pressed = false;
    bool trackingLeave = false;
};

bool pointerInside(HWND hwnd, LPARAM lParam) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    return PtInRect(&rc, pt) != FALSE;
}

bool createPictureButton(Control& c, HWND parent, HINSTANCE instance) {
    auto* s = new ButtonState;
    s->normal.assign(c.layout->picture);
    s->hotPicture.assign(c.layout->hotPicture);
    c.state = s;
    return createDrawnWindow(c, parent, instance);
}

void paintPictureButton(const Control& c, HWND, HDC dc, const RECT& client) {
    const ButtonState& s = stateOf<ButtonState>(c);
    fillRect(dc, client, RGB(0, 0, 0));
    // The keyboard's focus shows as the hot picture.
    bool showHot = (s.hot || showsFocus(c)) && !s.pressed && s.hotPicture.bitmap;
    const Picture& p = showHot ? s.hotPicture : s.normal;
    drawPicture(dc, p, scaled(c, p.width), scaled(c, p.height));
}

// Works out the state a mouse message leads to, and repaints when it changed.
bool handleButtonMouse(Control& c, HWND hwnd, UINT msg, LPARAM lParam) {
    ButtonState& s = stateOf<ButtonState>(c);
    bool held = GetCapture() == hwnd;
    bool hot = s.hot, pressed = s.pressed, clicked = false;
    switch (msg) {
    case WM_MOUSEMOVE: {
        if (!s.trackingLeave) {
            TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, hwnd, 0};
            s.trackingLeave = TrackMouseEvent(&tme) != FALSE;
        }
        bool inside = pointerInside(hwnd, lParam);
        hot = inside && !held;
        pressed = inside && held;
        break;
    }
    case WM_MOUSELEAVE:
        s.trackingLeave = false;
        if (!held) hot = false;
        break;
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        pressed = true;
        hot = false;
        break;
    case WM_LBUTTONUP:
        if (!held) return true;
        clicked = pointerInside(hwnd, lParam) && IsWindowEnabled(hwnd);
        ReleaseCapture();  // sends WM_CAPTURECHANGED, which clears `pressed`
        pressed = false;
        hot = false;  // just clicked: normal until the pointer moves again
        break;
    case WM_CAPTURECHANGED:
        pressed = false;
        break;
    default:
        return false;
    }
    if (hot != s.hot || pressed != s.pressed) {
        s.hot = hot;
        s.pressed = pressed;
        repaintNow(hwnd);
    }
    if (clicked) {
        EventRecord record = {c.windowId, c.id, 0, 0, {}, 0, 0};
        fireEvent(&record);
    }
    return true;
}

void writeButtonProperty(Control& c, int32_t index, PropertyValue value) {
    ButtonState& s = stateOf<ButtonState>(c);
    auto* bytes = reinterpret_cast<const ByteSetRecord*>(value.low);
    if (index == PropPictureNormal - 8) {
        s.normal.assign(bytes);
        // The text (a reader's name for the button) follows the picture.
        const ControlLayout& l = *c.layout;
        SetWindowTextW(c.hwnd, WideText(bytes == l.picture || !l.changedText ? l.text : l.changedText));
        repaintNow(c.hwnd);
    } else if (index == PropPictureHot - 8) {
        s.hotPicture.assign(bytes);
        if (s.hot) repaintNow(c.hwnd);
    }
}

PropertyValue readButtonProperty(const Control& c, int32_t index) {
    if (index != PropPictureNormal - 8 && index != PropPictureHot - 8) return PropertyValue();
    const ButtonState& s = stateOf<ButtonState>(c);
    const Picture& p = index == PropPictureNormal - 8 ? s.normal : s.hotPicture;
    return bytesValue(ByteSet(p.bytes.data(), p.bytes.size()).release());
}

void activateButton(Control& c) {
    EventRecord clicked = {c.windowId, c.id, 0, 0, {}, 0, 0};
    fireEvent(&clicked);
}

}  // namespace

const ControlKindOps kPictureButtonKind = {
    .create = createPictureButton,
    .write = writeButtonProperty,
    .read = readButtonProperty,
    .destroy = deleteState<ButtonState>,
    .paint = paintPictureButton,
    .mouse = handleButtonMouse,
    .showCommand = SW_SHOWNA,
    .activate = activateButton,
    .accessibleRole = ROLE_SYSTEM_PUSHBUTTON,
};
