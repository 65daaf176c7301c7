/*
 * Turns key-downs of Tab, Enter, Space and Esc in a loaded window into focus moves or activations.
 * Tab steps through the controls by the layout's tabOrder through tabNeighbour, and stores the
 * target in LoadedWindow::focus so that restoreFocus can give it back. The first key handled sets
 * focusCues, and only after that do showsFocus and drawFocus draw the focus.
 */
#include "ui/keyboard.h"

namespace {

bool focusCues = false;  // set by the first key of ours; never cleared

bool reachable(const Control& c) {
    // A tabOrder of 0 keeps a control out of Tab, so hidden, disabled and unordered controls are
    // all skipped.
    return c.layout && c.layout->tabOrder > 0 && IsWindowVisible(c.hwnd) && IsWindowEnabled(c.hwnd);
}

void setFocusTo(LoadedWindow& w, Control& c) {
    w.focus = c.hwnd;
    SetFocus(c.hwnd);
}

// The next (or, with `back`, the previous) reachable control in tab order
// from the focused one, wrapping round; null when none is reachable.
Control* tabNeighbour(LoadedWindow& w, bool back) {
    Control* current = controlOfWindow(GetFocus());
    // With no focused control of ours, from is 0. Forward then takes the lowest order above 0, and
    // back counts every control as ahead, so it takes the highest.
    int from = current && current->layout ? current->layout->tabOrder : 0;
    Control* best = nullptr;
    Control* wrap = nullptr;
    for (size_t i = 0; i < w.count; ++i) {
        Control& c = w.controls[i];
        if (!reachable(c)) continue;
        int order = c.layout->tabOrder;
        // With orders 1, 2 and 3 and the focus on 2, forward picks 3. From 3 nothing is ahead, so
        // the wrap, the lowest order (1), is used. Back from 1 wraps to the highest, 3.
        bool ahead = back ? (from == 0 || order < from) : order > from;
        if (ahead && (!best || (back ? order > best->layout->tabOrder : order < best->layout->tabOrder)))
            best = &c;
        if (!wrap || (back ? order > wrap->layout->tabOrder : order < wrap->layout->tabOrder))
            wrap = &c;
    }
    return best ? best : wrap;
}

void activate(Control& c) {
    if (c.kind->activate && IsWindowEnabled(c.hwnd)) c.kind->activate(c);
}

}  // namespace

bool handleKeyMessage(const MSG& msg) {
    if (msg.message != WM_KEYDOWN) return false;
    WPARAM key = msg.wParam;
    if (key != VK_TAB && key != VK_RETURN && key != VK_SPACE && key != VK_ESCAPE) return false;
    LoadedWindow* w = windowOfHandle(msg.hwnd);
    if (!w) return false;
    if (!focusCues) {
        focusCues = true;
        // Only the focused control can show the focus, so repainting it alone makes the focus
        // appear.
        if (HWND focused = GetFocus()) InvalidateRect(focused, nullptr, FALSE);
    }
    if (key == VK_TAB) {
        // A negative GetKeyState means Shift is held, which makes Tab step backwards.
        if (Control* next = tabNeighbour(*w, GetKeyState(VK_SHIFT) < 0)) setFocusTo(*w, *next);
    } else if (key == VK_ESCAPE) {
        activateCancel(*w);
    } else if (Control* c = controlOfWindow(GetFocus())) {
        activate(*c);
    }
    return true;
}

void focusFirstControl(LoadedWindow& w) {
    // Cleared first so that, when no control is reachable, restoreFocus later gives the focus to
    // no stale control.
    w.focus = nullptr;
    if (Control* first = tabNeighbour(w, false)) setFocusTo(w, *first);
}

void restoreFocus(LoadedWindow& w) {
    if (w.focus && IsWindowVisible(w.focus)) SetFocus(w.focus);
}

bool activateCancel(LoadedWindow& w) {
    for (size_t i = 0; i < w.count; ++i) {
        Control& c = w.controls[i];
        // Takes the first cancel control in layout order. A null hwnd skips a control that is not
        // built or has already ended.
        if (c.layout->cancel && c.hwnd) {
            activate(c);
            return true;
        }
    }
    return false;
}

bool showsFocus(const Control& c) { return focusCues && GetFocus() == c.hwnd; }

void drawFocus(HDC dc, const RECT& rc, uint32_t colour) {
    if (colour == kNoColour) {
        DrawFocusRect(dc, &rc);
        return;
    }
    GdiObject brush(CreateSolidBrush(colour));
    FrameRect(dc, &rc, static_cast<HBRUSH>(brush.get()));
}
