// The ZIP control's kind: a non-visual control whose object, the
// extraction component, lives in unzip/ and reaches the runtime only through
// its host table. Its state is that object (so resolveControl answers it),
// which deletes itself when its window ends, after telling the host.
#include "ui/control_kinds.h"

#include "unzip/zip_control.h"

namespace {

// The ZIP control raises its events and reports its end through these.
const ZipControlHost kZipControlHost = {fireEvent, controlDestroyed};

bool createZipControl(Control& c, HWND parent, HINSTANCE) {
    PixelPlace at = pixelPlace(c);
    auto* zip = ZipControl::create(parent, c.windowId, c.id, at.x, at.y, at.width, at.height,
                                   kZipControlHost);
    c.state = zip;
    c.hwnd = zip ? zip->window() : nullptr;
    return c.hwnd != nullptr;
}

}  // namespace

const ControlKindOps kZipControlKind = {
    .create = createZipControl,
    .showCommand = SW_HIDE,  // never shown
};
