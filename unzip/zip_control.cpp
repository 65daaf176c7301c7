#include "unzip/zip_control.h"

#include <windows.h>

#include "runtime/window_class.h"
#include "unzip/zip_extractor.h"

namespace {

const wchar_t kClassName[] = L"ZvZipControl";
constexpr int32_t kProgressEvent = 1;

// One Extract run: the engine, and the host through which its reports
// become Progress events.
struct ControlExtraction : ZipExtractor {
    ControlExtraction(const ControlIdentity& identity, const ZipControlHost& host,
                      const FileSeam& seam)
        : ZipExtractor(identity, seam), host(host) {}
    ZipControlHost host;
};

// The control's progress callback: raises Progress with the percentage while
// the control's window exists, and asks the run to stop when the handler
// returned 0 and the window still exists afterwards.
void OnProgress(uint32_t current, uint32_t total, ZipExtractor& extractor) {
    int32_t percent = progressPercent(current, total);
    const ControlIdentity& control = extractor.control;
    if (!IsWindow(control.window)) return;
    EventRecord record = {};
    record.windowId = control.windowId;
    record.controlId = control.controlId;
    record.event = kProgressEvent;
    record.argCount = 1;
    record.args[0] = percent;
    int32_t handled = static_cast<ControlExtraction&>(extractor).host.fireEvent(&record);
    if (handlerSaidNo(handled, record) && IsWindow(control.window)) extractor.stopRequested = 1;
}

}  // namespace

class ZipControlWindow {
public:
    // The control rides in GWLP_USERDATA from WM_NCCREATE on. Once creation
    // has completed, the window's end tells the runtime and ends the control;
    // a creation that fails half-way leaves the control to create().
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            auto* control =
                static_cast<ZipControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            control->window_ = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        } else if (message == WM_NCDESTROY) {
            auto* control = reinterpret_cast<ZipControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            if (control) {
                control->window_ = nullptr;
                if (control->created_) {
                    control->host_.controlDestroyed(control->windowId_, control->controlId_);
                    delete control;
                }
            }
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

ZipControl* ZipControl::create(HWND parent, uint32_t windowId, uint32_t controlId, int x, int y,
                               int width, int height, const ZipControlHost& host) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!registerWindowClass(instance, ZipControlWindow::windowProc, kClassName, nullptr, CS_DBLCLKS))
        return nullptr;
    auto* control = new ZipControl(windowId, controlId, host);
    HWND hwnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER, x, y,
                                width, height, parent, nullptr, instance, control);
    if (!hwnd) {
        delete control;
        return nullptr;
    }
    control->created_ = true;
    return control;
}

int32_t ZipControl::Extract(const char* archive, const char* destination, const FileSeam* seam) {
    // Captured now: the control itself may end with its window during the run.
    ControlIdentity identity;
    identity.windowId = windowId_;
    identity.controlId = controlId_;
    identity.window = window_;
    if (!archive || !destination) return -1;
    ControlExtraction extractor(identity, host_, seam ? *seam : platformFileSeam());
    extractor.SetProgressCallback(OnProgress);
    return extractor.Run(archive, destination);
}
