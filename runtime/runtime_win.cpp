// The GUI runtime on Windows: main-thread identity, the hidden window that
// carries other threads' requests to the main thread, the exit operation,
// the runtime error and the message-box service.
#include <windows.h>
#include <objbase.h>
#include <ole2.h>

#include <atomic>
#include <cstdlib>

#include "runtime/fatal.h"
#include "runtime/runtime.h"
#include "runtime/wide.h"
#include "runtime/window_class.h"

namespace {

// Private messages of the hidden window.
constexpr UINT kMsgRun = WM_APP + 1;   // wParam: void (*)(void*), lParam: its argument
constexpr UINT kMsgExit = WM_APP + 2;  // wParam: the exit code

constexpr char kNoHiddenWindow[] = "无法创建主线程的消息窗口";

DWORD mainThreadId;
HWND hiddenWindow;
bool (*messagePreCheck)(const MSG&);
std::atomic<int> suppressionCount{0};
std::atomic<bool> exiting{false};
std::atomic<void (*)(int32_t)> cleanUpRoutine{nullptr};

[[noreturn]] void exitOnMainThread(int32_t code) {
    // A second exit (for example from inside the clean-up routine) finds the
    // routine already taken and ends the process without running it again.
    exiting = true;
    if (void (*cleanUp)(int32_t) = cleanUpRoutine.exchange(nullptr)) cleanUp(code);
    OleUninitialize();
    ExitProcess(static_cast<UINT>(code));
}

LRESULT CALLBACK hiddenWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kMsgRun:
        reinterpret_cast<void (*)(void*)>(wParam)(reinterpret_cast<void*>(lParam));
        return 0;
    case kMsgExit:
        if (exiting) return 0;  // already on its way out: the caller ends itself
        exitOnMainThread(static_cast<int32_t>(wParam));
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void setCurrentDirectoryToProgramFolder() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    for (DWORD i = n; i > 0; --i) {
        if (path[i - 1] == L'\\') {
            path[i - 1] = L'\0';
            if (i == 3) path[2] = L'\\', path[3] = L'\0';  // keep "C:\" a root
            SetCurrentDirectoryW(path);
            return;
        }
    }
}

}  // namespace

bool registerWindowClass(HINSTANCE instance, WNDPROC procedure, const wchar_t* name, HICON icon,
                         UINT style) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpfnWndProc = procedure;
    wc.lpszClassName = name;
    wc.hIcon = wc.hIconSm = icon;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void initRuntime() {
    OleInitialize(nullptr);
    setCurrentDirectoryToProgramFolder();
    mainThreadId = GetCurrentThreadId();
    constexpr wchar_t kHiddenClass[] = L"ZvRuntimeHidden";
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (registerWindowClass(instance, hiddenWindowProc, kHiddenClass, nullptr))
        hiddenWindow = CreateWindowExW(0, kHiddenClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       instance, nullptr);
    // Without it, other threads' calls for the main thread would run where
    // they are, beside the main thread's own use of the same windows.
    if (!hiddenWindow) raiseRuntimeError(0, kNoHiddenWindow);
}

// Before initRuntime there is one thread, the main one.
bool onMainThread() { return mainThreadId == 0 || GetCurrentThreadId() == mainThreadId; }

void runOnMainThread(void (*fn)(void*), void* context) {
    if (onMainThread()) {
        fn(context);
        return;
    }
    if (!hiddenWindow) raiseRuntimeError(0, kNoHiddenWindow);  // initRuntime has not run
    SendMessageW(hiddenWindow, kMsgRun, reinterpret_cast<WPARAM>(fn),
                 reinterpret_cast<LPARAM>(context));
}

void setMessagePreCheck(bool (*preTranslate)(const MSG& msg)) { messagePreCheck = preTranslate; }

int runMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (messagePreCheck && messagePreCheck(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

void registerCleanUp(void (*cleanUp)(int32_t exitCode)) { cleanUpRoutine = cleanUp; }

void exitInstaller(int32_t code) {
    suppressEvents();  // for good: no event reaches a handler from now on
    if (!onMainThread() && hiddenWindow) {
        SendMessageW(hiddenWindow, kMsgExit, static_cast<WPARAM>(static_cast<uint32_t>(code)), 0);
        // The main thread is ending the process with the code it took
        // first: this thread only waits for that.
        for (;;) Sleep(INFINITE);
    }
    if (onMainThread() && !exiting) exitOnMainThread(code);
    // Exiting again from inside the clean-up routine, or the main thread
    // could not be reached.
    ExitProcess(static_cast<UINT>(code));
}

void suppressEvents() { ++suppressionCount; }
void resumeEvents() { --suppressionCount; }
bool eventsSuppressed() { return suppressionCount > 0; }

int32_t showMessageBox(const char* text, uint32_t flags, const char* title) {
    int answer = MessageBoxW(nullptr, WideText(text), WideText(textEmpty(title) ? "信息：" : title),
                             flags | MB_TASKMODAL);
    return answer >= IDOK && answer <= IDNO ? answer - IDOK : -1;
}

void raiseRuntimeError(int32_t code, const char* message) {
    suppressEvents();
    // Fixed buffers: this path also reports failed allocations.
    char buffer[1024];
    FixedText text(buffer, sizeof buffer);
    text.append("运行时出错!\r\n\r\n");
    if (code != 0) text.append("错误代码：").appendDecimal(code).append("\r\n\r\n");
    if (!textEmpty(message)) text.append("错误信息：").append(message).append("\r\n");
    wchar_t wideText[1024];
    wchar_t wideTitle[16];
    MultiByteToWideChar(kGbkCodePage, 0, text.c_str(), -1, wideText, 1024);
    wideText[1023] = L'\0';
    MultiByteToWideChar(kGbkCodePage, 0, "错误", -1, wideTitle, 16);
    MessageBoxW(nullptr, wideText, wideTitle, MB_OK | MB_ICONERROR);
    cleanUpRoutine = nullptr;  // forgotten, not run
    exitInstaller(-1);
}

void* allocateOrDie(size_t bytes) {
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) {
        char buffer[64];
        FixedText message(buffer, sizeof buffer);
        message.append("分配 ").appendDecimal(static_cast<int64_t>(bytes)).append(" 字节内存失败!");
        raiseRuntimeError(0, message.c_str());
    }
    return p;
}

// The linker's: the first byte of the image this code was linked into, where
// the loader mapped it (its DOS header).
extern "C" const uint8_t __ImageBase[];

bool isConstantAddress(const void* p) {
    // The image's extent comes from its own headers, which the loader maps
    // before any code runs: there is nothing to fill on first use, so threads
    // may ask from the start. Addresses below the image wrap to large offsets.
    const uint8_t* image = __ImageBase;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    uintptr_t offset = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(image);
    return offset < nt->OptionalHeader.SizeOfImage;
}
