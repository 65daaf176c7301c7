/*
 * Answers the DPI a window is shown at and the caption colours of the current theme. Functions
 * that older user32 versions lack are looked up by name once, in a function-local static, and used
 * when found. Without them, the screen DC's LOGPIXELSX is used, and 96 when that fails.
 */
#include "ui/display.h"

#include "runtime/owners.h"

namespace {

// Functions of user32 that older systems lack, looked up by name so that
// the program still starts there.
template <class Function>
Function user32Function(const char* name) {
    // Null when user32 has no function of that name, so callers test it before calling.
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

int systemDpi() {
    static auto forSystem = user32Function<UINT(WINAPI*)()>("GetDpiForSystem");
    if (forSystem) return static_cast<int>(forSystem());
    ScreenDc screen(GetDC(nullptr));
    int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
    return dpi > 0 ? dpi : kLayoutDpi;
}

int windowDpi(HWND hwnd) {
    static auto forWindow = user32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    // A zero answer, as for a handle that isn't a window, falls back to the system DPI.
    UINT dpi = forWindow ? forWindow(hwnd) : 0;
    return dpi ? static_cast<int>(dpi) : systemDpi();
}

CaptionColours captionColoursOf(const Control& c, uint32_t background) {
    HIGHCONTRASTW hc = {sizeof hc, 0, nullptr};
    // High contrast counts as on only when the query succeeds and its flag is set. When it is off
    // the system colours stay zero, and captionColours does not use them.
    bool on = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) &&
              (hc.dwFlags & HCF_HIGHCONTRASTON);
    SystemColours system = {};
    if (on) system = {GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_HIGHLIGHT)};
    return captionColours(on, system, toColorRef(c.layout->foreground), background);
}
