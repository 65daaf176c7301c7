// Transparent labels: a label's caption with no background of its own; the
// parent shows through.
#include "ui/control_kinds.h"
#include "ui/display.h"
#include "ui/label.h"

namespace {

// Let the parent paint its client area into our DC, shifted so that our
// corner lines up, then draw the caption over it. In a high-contrast theme
// the caption stands on the system's window colour instead.
void paintTransparentLabel(const Control& c, HWND hwnd, HDC dc, const RECT& client) {
    CaptionColours colours = captionColoursOf(c, kNoColour);
    if (colours.background != kNoColour) {
        fillRect(dc, client, colours.background);
        drawCaption(dc, c, client, colours);
        return;
    }
    HWND parent = GetParent(hwnd);
    POINT origin = {0, 0};
    MapWindowPoints(hwnd, parent, &origin, 1);
    POINT old;
    OffsetViewportOrgEx(dc, -origin.x, -origin.y, &old);
    SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
    drawCaption(dc, c, client, colours);
}

}  // namespace

const ControlKindOps kTransparentLabelKind = {
    .create = createLabel,
    .write = writeLabelProperty,
    .read = readLabelProperty,
    .destroy = deleteState<LabelState>,
    .paint = paintTransparentLabel,
    .showCommand = SW_SHOWNA,
    .activate = activateLabel,
    .accessibleRole = ROLE_SYSTEM_STATICTEXT,
    .dpiChanged = remakeLabelFont,
};
