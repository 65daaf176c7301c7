#pragma once
// Window layouts, and loading a window from its layout.
#include <cstddef>
#include <cstdint>

#include "runtime/events.h"
#include "runtime/text.h"

enum class ControlKind : uint8_t {
    Window, PictureBox, Label, TransparentLabel, PictureButton, ProgressBar, ZipControl
};

struct Rgb {
    uint8_t r, g, b;
};

struct FontStyle {
    bool defaultGuiFont = false;  // the platform's dialog font; the rest is then unused
    int16_t height = 0;   // character height in pixels
    int16_t weight = 0;
    bool underline = false;
};

// One control of a layout. Places are relative to the parent's client area.
struct ControlLayout {
    uint32_t id = 0;
    ControlKind kind = ControlKind::Window;
    uint32_t parentId = 0;  // 0: a child of the window itself
    int16_t x = 0, y = 0, width = 0, height = 0;
    const char* text = nullptr;
    bool visible = false;
    bool border = false;    // picture box: one-pixel single line; progress bar: thin sunken edge
    bool handCursor = false;
    Rgb foreground = {};
    Rgb background = {};
    bool faceBackground = false;  // the system face colour instead of `background`
    FontStyle font = {};
    const ByteSetRecord* picture = nullptr;     // picture box, picture button (normal)
    const ByteSetRecord* hotPicture = nullptr;  // picture button
    bool stretch = false;                       // picture box: stretch the picture to the client area
    int16_t rangeMax = 0;                       // progress bar
    // The keyboard: 1, 2, ... the order in which Tab reaches the control (the
    // first has the focus when the window appears); 0 not reached. Enter or
    // Space on the control raises what a click raises. `cancel`: Esc, Alt+F4
    // and the window's close do the same on this control.
    int8_t tabOrder = 0;
    bool cancel = false;
    // Screen readers: the control's name when it is not its text; with
    // captionIsValue the text is the control's value. changedText (picture
    // button): its text once its normal picture is no longer the layout's.
    const char* name = nullptr;
    bool captionIsValue = false;
    const char* changedText = nullptr;
};

// Which handler an event of a control goes to.
struct EventBinding {
    uint32_t controlId;
    int32_t event;
    EventHandler handler;
};

// A window layout: the window's own settings and its controls, listed in
// stacking order within each parent (topmost first).
struct WindowLayout {
    uint32_t windowId;
    uint32_t controlId;   // the window's own control identifier
    const char* title;    // UTF-8, unlike the controls' GBK texts
    int16_t width, height;
    Rgb background;
    const ControlLayout* controls;
    size_t controlCount;
    const EventBinding* bindings;  // event 0 of the window itself is "created"
    size_t bindingCount;
};

// Builds the window hidden, its controls hidden, stacks them, shows those
// visible at start, raises "created", then shows the window. Answers false
// when the window cannot be built.
bool loadWindow(const WindowLayout& layout);
