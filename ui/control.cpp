// Drawing helpers that every drawn kind uses.
#include "ui/control.h"

// ETO_OPAQUE with no text fills rc with the background color; the DC keeps that color afterwards.
void fillRect(HDC dc, const RECT& rc, COLORREF color) {
    SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
}

// The region is not erased (FALSE); UpdateWindow sends WM_PAINT at once.
void repaintNow(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

PixelPlace pixelPlace(const Control& c) {
    return {scaled(c, c.box[PropLeft]), scaled(c, c.box[PropTop]), scaled(c, c.box[PropWidth]),
            scaled(c, c.box[PropHeight])};
}
