// A product that stays running, for the tests of an installation or removal
// over it. It is copied into the install folder under the product's program
// name and started from there. For as long as it runs it holds its own
// program file open (read access, read sharing), as Windows holds a running
// program's image: nobody can replace or delete the file meanwhile (Wine
// does not hold images itself). It shows a small window, "running product",
// and ends with kClosedByItsWindow when the window is closed; started with
// "refuse" it refuses to close (WM_CLOSE, and the end of the session a
// Restart Manager asks for).
#include <windows.h>

namespace {

// Its exit code when its window was closed (1: it could not start).
constexpr int kClosedByItsWindow = 2;

bool refuses = false;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        if (!refuses) DestroyWindow(window);
        return 0;
    case WM_QUERYENDSESSION:
        return !refuses;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
    refuses = arguments && wcsstr(arguments, L"refuse") != nullptr;
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    HANDLE image = CreateFileW(self, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (image == INVALID_HANDLE_VALUE) return 1;

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"StaysRunning";
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    if (!RegisterClassW(&windowClass)) return 1;
    // Shown once the file is held: a test that sees the window may rely on it.
    if (!CreateWindowExW(0, L"StaysRunning", L"running product", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 240,
                         120, nullptr, nullptr, instance, nullptr))
        return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CloseHandle(image);
    return kClosedByItsWindow;
}
