// Picture boxes: the background colour (or the system face colour), with the
// picture drawn over it at its own size or stretched to the client area.
#include "ui/control.h"

void paintPictureBox(const Control& c, HWND hwnd, HDC dc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    fillRect(dc, rc, c.layout->faceBackground ? GetSysColor(COLOR_BTNFACE)
                                              : toColorRef(c.layout->background));
    drawPicture(dc, c.picture, c.layout->stretch ? &rc : nullptr);
}
