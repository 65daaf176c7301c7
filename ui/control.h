#pragma once
// The runtime's record of one control of a loaded window, and what each
// control kind does with it: one file per kind (label.cpp, picture_box.cpp,
// picture_button.cpp, progress_bar.cpp; the ZIP control lives in unzip/),
// the drawn kinds' common window class in control.cpp, the mouse pointer in
// pointer.cpp. Used on the main thread only; internal to ui/.
#include <windows.h>

#include <atomic>

#include "runtime/text.h"
#include "ui/control_services.h"
#include "ui/picture.h"
#include "ui/window.h"

class ZipControl;

struct Control {
    uint32_t windowId = 0;
    uint32_t id = 0;
    ControlKind kind = ControlKind::Window;
    const ControlLayout* layout = nullptr;  // null for the window itself
    HWND hwnd = nullptr;                    // null once destroyed

    // Stored common properties (reads prefer the live native window).
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool visible = false, disabled = false;
    Text tag;
    ByteSet pointerData;
    HCURSOR pointer = nullptr;  // from pointerData, or the layout's hand cursor
    bool ownsPointer = false;

    Text caption;
    HFONT font = nullptr;
    bool ownsFont = false;

    Picture picture, hotPicture;         // picture box uses `picture` only
    bool hot = false, pressed = false;   // picture button state
    bool trackingLeave = false;

    // Progress bar; read from any thread, written on the main thread.
    std::atomic<int32_t> rangeMin{0}, rangeMax{100}, position{0};

    ZipControl* zip = nullptr;
};

// Registers a window class of ours (arrow cursor); true also when it is
// registered already.
bool registerWindowClass(HINSTANCE instance, WNDPROC procedure, const wchar_t* name, HICON icon);

inline int32_t clampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
inline COLORREF toColorRef(Rgb c) { return RGB(c.r, c.g, c.b); }
void fillRect(HDC dc, const RECT& rc, COLORREF color);
// Paints the window now, not when the message loop next gets to it.
void repaintNow(HWND hwnd);

// --- control.cpp: every kind -------------------------------------------------
// Creates the native window of a control (hidden). False on failure.
bool createNativeControl(Control& c, HWND parent, HINSTANCE instance);
// The kinds' own properties (number - 8).
void setOwnProperty(Control& c, int32_t index, PropertyValue value);
PropertyValue getOwnProperty(const Control& c, int32_t index);
// From any thread: the stored number an own property holds (false when it is
// not a stored number), and whether a write would leave it as it is.
bool readOwnNumber(const Control& c, int32_t index, PropertyValue* value);
bool ownWriteChangesNothing(const Control& c, int32_t index, PropertyValue value);
void releaseNativeResources(Control& c);

// --- label.cpp: labels and transparent labels ----------------------------------
HFONT makeFont(const FontStyle& style, bool* owned);
void paintLabel(const Control& c, HWND hwnd, HDC dc);
void setLabelProperty(Control& c, int32_t index, PropertyValue value);
PropertyValue getLabelProperty(const Control& c, int32_t index);

// --- picture_box.cpp -------------------------------------------------------------
void paintPictureBox(const Control& c, HWND hwnd, HDC dc);

// --- picture_button.cpp --------------------------------------------------------
void paintPictureButton(const Control& c, HWND hwnd, HDC dc);
// The button's own handling of a mouse message; false when it is not one.
bool handleButtonMouse(Control& c, HWND hwnd, UINT msg, LPARAM lParam);
void setButtonProperty(Control& c, int32_t index, PropertyValue value);
PropertyValue getButtonProperty(const Control& c, int32_t index);

// --- progress_bar.cpp ----------------------------------------------------------
bool createProgressBar(Control& c, HWND parent, HINSTANCE instance);
void setProgressProperty(Control& c, int32_t index, PropertyValue value);
// From any thread: the bar's own numbers (false for another property), and
// whether a write would leave one as it is.
bool readProgressNumber(const Control& c, int32_t index, PropertyValue* value);
bool progressWriteChangesNothing(const Control& c, int32_t index, PropertyValue value);

// --- pointer.cpp: common property 7 ----------------------------------------------
// The layout's pointer: the system's pointing hand, or null for the arrow.
HCURSOR layoutPointer(const Control& c);
// Cursor file bytes (.cur); null restores the layout's pointer.
void setPointer(Control& c, const ByteSetRecord* data);
