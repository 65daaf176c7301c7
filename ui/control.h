#pragma once
// The runtime's record of one control of a loaded window: what every kind
// has. Each kind keeps its own state and behaviour in its own file and is
// reached through its ControlKindOps, which control_kinds.cpp looks up once
// when the control is built. Internal to ui/.
//
// The records are written on the main thread. Other threads read them: the
// property services answer stored numbers (the progress bar's) where the
// caller is, and event dispatch finds its window and control there.
#include <windows.h>

#include "runtime/owners.h"
#include "runtime/text.h"
#include "ui/control_services.h"
#include "ui/display_rules.h"
#include "ui/window.h"

struct Control;

// Posted to a control: raise what a click raises (a reader's default action).
constexpr UINT kMsgActivate = WM_APP + 16;

// What a kind does with its record. Entries marked "may be null" are left
// out by kinds that have nothing to do there.
struct ControlKindOps {
    // Makes the native window (hidden) and the kind's own state. False on
    // failure. Null for the window itself, which the loader makes.
    bool (*create)(Control& c, HWND parent, HINSTANCE instance) = nullptr;
    // The kind's own properties (number - 8), on the main thread; may be null.
    // A read is asked only of properties that readNumber does not answer.
    void (*write)(Control& c, int32_t index, PropertyValue value) = nullptr;
    PropertyValue (*read)(const Control& c, int32_t index) = nullptr;
    // From any thread: the stored number an own property holds (false when it
    // is not one), and whether a write would leave it as it is; may be null.
    bool (*readNumber)(const Control& c, int32_t index, PropertyValue* value) = nullptr;
    bool (*writeChangesNothing)(const Control& c, int32_t index, PropertyValue value) = nullptr;
    // Releases the kind's own state when its native window ends (the record
    // then forgets it); may be null.
    void (*destroy)(Control& c) = nullptr;
    // Kinds of the drawn window class (drawn_control.cpp): painting (never
    // null for them) and the kind's own mouse handling (false when it is not
    // one; may be null).
    void (*paint)(const Control& c, HWND hwnd, HDC dc, const RECT& client) = nullptr;
    bool (*mouse)(Control& c, HWND hwnd, UINT msg, LPARAM lParam) = nullptr;
    // How a visible control is shown; 0 (SW_HIDE) for a non-visual kind.
    int showCommand = 0;
    // What Enter or Space on the focused control raises (a click's events);
    // may be null.
    void (*activate)(Control& c) = nullptr;
    // Screen readers: the control's role (0: left to the platform) and, for a
    // kind that has one, its value (at most 15 characters); may be null.
    int accessibleRole = 0;
    void (*accessibleValue)(const Control& c, wchar_t (&value)[16]) = nullptr;
    // The window moved to a screen of another DPI (Control::dpi is the new
    // one; the loader re-places the native window): remake what depends on
    // it; may be null.
    void (*dpiChanged)(Control& c) = nullptr;
};

struct Control {
    uint32_t windowId = 0;
    uint32_t id = 0;
    const ControlKindOps* kind = nullptr;
    const ControlLayout* layout = nullptr;  // null for the window itself
    HWND hwnd = nullptr;                    // null once destroyed
    int dpi = 96;  // of the window's screen: layout units are scaled by dpi / 96
    // The kind's own state, from create to destroy; also the object that
    // resolveControl answers (the record itself when a kind has none).
    void* state = nullptr;

    // Stored common properties (reads prefer the live native window).
    int32_t box[4] = {};  // by property number: left, top, width, height (layout units)
    bool visible = false, disabled = false;
    Text tag;
    ByteSet pointerData;
    OwnedCursor madePointer;  // made from pointerData; none: the layout's pointer
};

// A kind's own state, as its create made it.
template <class State>
State& stateOf(const Control& c) {
    return *static_cast<State*>(c.state);
}
// The destroy entry of a kind whose state is one object made with new.
template <class State>
void deleteState(Control& c) {
    delete static_cast<State*>(c.state);
}

inline int32_t clampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
inline COLORREF toColorRef(Rgb c) { return RGB(c.r, c.g, c.b); }
// A layout length of the control at its window's DPI.
inline int scaled(const Control& c, int value) { return scaleToDpi(value, c.dpi); }
// The control's place and size (its box) at its DPI, in pixels.
struct PixelPlace {
    int x, y, width, height;
};
PixelPlace pixelPlace(const Control& c);
void fillRect(HDC dc, const RECT& rc, COLORREF color);
// Paints the window now, not when the message loop next gets to it.
void repaintNow(HWND hwnd);

// --- pointer.cpp: common property 7 ----------------------------------------------
// The control's pointer: the one made from its bytes, else the layout's (the
// system's pointing hand); null for the arrow.
HCURSOR currentPointer(const Control& c);
// Cursor file bytes (.cur); null restores the layout's pointer.
void setPointer(Control& c, const ByteSetRecord* data);
