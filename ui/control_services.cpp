// The property services: reading and writing numbered properties of a
// control named by its window and control identifiers, and the lookups of
// native handles and control objects.
//
// A write, and a read of a text or picture, is carried out on the main thread:
// called on another thread it goes over with runOnMainThread and the caller
// waits, so a write has reached the native window when it returns. Reads of
// stored numbers and of the live window's place and state need no message
// and are answered on the calling thread; so is a write that would leave a
// stored number as it is, which changes nothing.
#include "ui/control_services.h"

#include "runtime/fatal.h"
#include "runtime/runtime.h"
#include "ui/display_rules.h"
#include "ui/loaded_window.h"

namespace {

// Places and sizes stop at 32627, not at 32767 as the progress bar's numbers
// do: that is the services' documented limit, which callers rely on.
constexpr int32_t kPlaceLimit = 32627;

// A named control; the runtime error `missing` when there is none, or, with
// `live`, when it has no native window.
Control& namedControl(uint32_t windowId, uint32_t controlId, bool live, const char* missing) {
    LoadedWindow* w = findWindow(windowId);
    Control* c = w ? findControl(w, controlId) : nullptr;
    if (!c || (live && !c->hwnd)) raiseRuntimeError(0, missing);
    return *c;
}

// A control named by a property service. A control identifier that the
// window does not hold counts as a missing window.
Control& controlForProperty(uint32_t windowId, uint32_t controlId) {
    return namedControl(windowId, controlId, false, "未载入欲访问窗口组件所在的窗口");
}

Control& liveControl(uint32_t windowId, uint32_t controlId) {
    return namedControl(windowId, controlId, true, "指定窗口或窗口组件不存在或尚未载入");
}

// The native window's outer left, top, width and height (by property
// number), in its parent's client coordinates (screen coordinates for a
// top-level window), in pixels. The properties are in layout units: pixels
// at 96 DPI, scaled to the control's DPI on the way to the window and back.
struct Box {
    int32_t v[4];
};
Box liveBox(HWND hwnd) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)
        MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&rc), 2);
    return {{rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top}};
}

// A top-level window that a place or size (scaled to its DPI) took partly
// off its screen's work area is moved back onto it.
void keepOnScreen(HWND hwnd) {
    MONITORINFO mi = {sizeof mi, {}, {}, 0};
    RECT rc;
    if (!GetWindowRect(hwnd, &rc) || !GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi))
        return;
    const RECT& work = mi.rcWork;
    Area inside = keepInside({rc.left, rc.top, rc.right, rc.bottom},
                             {work.left, work.top, work.right, work.bottom});
    if (inside.left != rc.left || inside.top != rc.top)
        SetWindowPos(hwnd, nullptr, inside.left, inside.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void writeCommon(Control& c, int32_t property, PropertyValue value) {
    const int32_t n = static_cast<int32_t>(value.low);
    const bool flag = value.low != 0;
    HWND hwnd = c.hwnd;
    const UINT keep = SWP_NOZORDER | SWP_NOACTIVATE;
    switch (property) {
    case PropLeft:
    case PropTop:
    case PropWidth:
    case PropHeight: {
        // A place moves the window and keeps its size; a size keeps its place.
        bool place = property < PropWidth;
        int32_t v = clampInt(n, place ? -kPlaceLimit : 0, kPlaceLimit);
        c.box[property] = v;
        if (hwnd) {
            Box b = liveBox(hwnd);
            b.v[property] = scaleToDpi(v, c.dpi);
            SetWindowPos(hwnd, nullptr, b.v[0], b.v[1], b.v[2], b.v[3],
                         keep | (place ? SWP_NOSIZE : SWP_NOMOVE));
            if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) keepOnScreen(hwnd);
        }
        break;
    }
    case PropTag:
        c.tag = Text(reinterpret_cast<const char*>(value.low));
        break;
    case PropVisible:
        c.visible = flag;
        // A non-visual control is never shown.
        if (hwnd && c.kind->showCommand) ShowWindow(hwnd, flag ? c.kind->showCommand : SW_HIDE);
        break;
    case PropDisabled:
        c.disabled = flag;
        if (hwnd) EnableWindow(hwnd, !flag);
        break;
    case PropMousePointer:
        setPointer(c, reinterpret_cast<const ByteSetRecord*>(value.low));
        break;
    }
}

PropertyValue readCommon(const Control& c, int32_t property) {
    HWND hwnd = c.hwnd;
    switch (property) {
    case PropLeft:
    case PropTop:
    case PropWidth:
    case PropHeight:
        return intValue(hwnd ? unscaleFromDpi(liveBox(hwnd).v[property], c.dpi) : c.box[property]);
    case PropTag:
        return textValue(Text(c.tag).release());
    case PropVisible:
        return intValue(hwnd ? (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0 : c.visible);
    case PropDisabled:
        return intValue(hwnd ? !IsWindowEnabled(hwnd) : c.disabled);
    case PropMousePointer:
        return bytesValue(ByteSet(c.pointerData.data(), c.pointerData.size()).release());
    }
    return PropertyValue();
}

// Common properties that the live window answers without a message.
bool isLiveNumber(int32_t property) {
    return property == PropLeft || property == PropTop || property == PropWidth ||
           property == PropHeight || property == PropVisible || property == PropDisabled;
}

}  // namespace

void writeProperty(uint32_t windowId, uint32_t controlId, int32_t property, int32_t,
                   PropertyValue value) {
    if (property >= 8) {
        const Control& c = controlForProperty(windowId, controlId);
        if (c.hwnd && c.kind->writeChangesNothing &&
            c.kind->writeChangesNothing(c, property - 8, value))
            return;
    }
    auto write = [&] {
        Control& c = controlForProperty(windowId, controlId);
        if (property < 8) {
            writeCommon(c, property, value);
            return;
        }
        if (!c.hwnd) raiseRuntimeError(0, "指定窗口尚未载入");
        if (c.kind->write) c.kind->write(c, property - 8, value);
    };
    runOnMainThread(write);
}

PropertyValue readProperty(uint32_t windowId, uint32_t controlId, int32_t property, int32_t) {
    PropertyValue answer;
    const Control& c = controlForProperty(windowId, controlId);
    if (property < 8 ? isLiveNumber(property)
                     : c.hwnd && c.kind->readNumber && c.kind->readNumber(c, property - 8, &answer)) {
        if (property < 8) answer = readCommon(c, property);
        return answer;
    }
    auto read = [&] {
        Control& c = controlForProperty(windowId, controlId);
        if (property < 8) {
            answer = readCommon(c, property);
            return;
        }
        if (!c.hwnd) raiseRuntimeError(0, "指定窗口尚未载入");
        if (c.kind->read) answer = c.kind->read(c, property - 8);
    };
    runOnMainThread(read);
    return answer;
}

void writeInt(uint32_t windowId, uint32_t controlId, int32_t property, int32_t v) {
    writeProperty(windowId, controlId, property, kWholeValue, intValue(v));
}

void writeText(uint32_t windowId, uint32_t controlId, int32_t property, const char* t) {
    writeProperty(windowId, controlId, property, kWholeValue, textValue(t));
}

void writeBytes(uint32_t windowId, uint32_t controlId, int32_t property, const ByteSetRecord* b) {
    writeProperty(windowId, controlId, property, kWholeValue, bytesValue(b));
}

int32_t readInt(uint32_t windowId, uint32_t controlId, int32_t property) {
    return static_cast<int32_t>(readProperty(windowId, controlId, property, kWholeValue).low);
}

Text readText(uint32_t windowId, uint32_t controlId, int32_t property) {
    return Text::adopt(
        reinterpret_cast<char*>(readProperty(windowId, controlId, property, kWholeValue).low));
}

void writeWideText(uint32_t windowId, uint32_t controlId, int32_t property, const wchar_t* t) {
    writeProperty(windowId, controlId, property, kWholeValue, wideTextValue(t));
}

WideText readWideText(uint32_t windowId, uint32_t controlId, int32_t property) {
    return WideText::adopt(
        reinterpret_cast<wchar_t*>(readProperty(windowId, controlId, property, kWholeValue).low));
}

ByteSet readBytes(uint32_t windowId, uint32_t controlId, int32_t property) {
    return ByteSet::adopt(reinterpret_cast<ByteSetRecord*>(
        readProperty(windowId, controlId, property, kWholeValue).low));
}

HWND getWindowHandle(uint32_t windowId, uint32_t controlId) {
    HWND hwnd = nullptr;
    auto find = [&] { hwnd = liveControl(windowId, controlId).hwnd; };
    runOnMainThread(find);
    return hwnd;
}

void* resolveControl(uint32_t windowId, uint32_t controlId) {
    void* object = nullptr;
    auto find = [&] {
        Control& c = liveControl(windowId, controlId);
        object = c.state ? c.state : &c;
    };
    runOnMainThread(find);
    return object;
}
