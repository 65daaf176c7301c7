// Picture boxes: the background colour (or the system face colour), with the
// picture drawn over it at its own size (scaled to the DPI) or stretched to
// the client area.
#include "ui/control_kinds.h"
#include "ui/drawn_control.h"
#include "ui/picture.h"

namespace {

bool createPictureBox(Control& c, HWND parent, HINSTANCE instance) {
    auto* picture = new Picture;
    picture->assign(c.layout->picture);
    c.state = picture;
    return createDrawnWindow(c, parent, instance);
}

void paintPictureBox(const Control& c, HWND, HDC dc, const RECT& client) {
    fillRect(dc, client, c.layout->faceBackground ? GetSysColor(COLOR_BTNFACE)
                                              : toColorRef(c.layout->background));
    const Picture& p = stateOf<Picture>(c);
    if (c.layout->stretch) drawPicture(dc, p, client.right, client.bottom);
    else drawPicture(dc, p, scaled(c, p.width), scaled(c, p.height));
}

}  // namespace

const ControlKindOps kPictureBoxKind = {
    .create = createPictureBox,
    .destroy = deleteState<Picture>,
    .paint = paintPictureBox,
    .showCommand = SW_SHOWNA,
};
