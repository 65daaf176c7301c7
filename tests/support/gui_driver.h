#pragma once
// Drives a Windows program as a user would: starts it, finds its windows,
// reads their texts, moves and clicks the real mouse, takes screenshots and
// waits for the exit code. Used by the process-level and end-to-end tests.
// Input is sent and not waited for: the program handles it in order, and a
// test waits for what it can see come of it (waitUntil).
#include <windows.h>

#include <string>
#include <vector>

class DrivenProcess {
public:
    DrivenProcess() = default;
    DrivenProcess(const DrivenProcess&) = delete;
    DrivenProcess& operator=(const DrivenProcess&) = delete;
    ~DrivenProcess();  // kills the process if it still runs

    // Starts `commandLine` in `folder` (null: the current folder), with this
    // process's environment changed by `overrides` ("NAME=value" each).
    bool start(const std::wstring& commandLine, const wchar_t* folder = nullptr,
               const std::vector<std::wstring>& overrides = {});
    DWORD id() const { return info_.dwProcessId; }
    HANDLE handle() const { return info_.hProcess; }

    // A visible top-level window of this process with the class (null: any)
    // and the title (null: any), polled until `timeoutMs`; null if none.
    HWND waitWindow(const wchar_t* className, const wchar_t* title, DWORD timeoutMs = 20000) const;
    // True when the process ended within the time; its code in *code.
    bool waitExit(DWORD timeoutMs, DWORD* code) const;
    bool running() const;

private:
    PROCESS_INFORMATION info_ = {};
};

// The visible top-level windows of a process.
std::vector<HWND> topLevelWindows(DWORD processId);

std::wstring windowText(HWND hwnd);
// The visible top-level windows of a process with this class.
std::vector<HWND> windowsOfClass(const DrivenProcess& p, const wchar_t* cls);
// Presses and releases a key on the real keyboard.
void pressKey(WORD vk);
// A key pressed while a modifier is held (Shift+Tab, Alt+F4).
void pressChord(WORD modifier, WORD vk);
// UTF-8 for messages.
std::string utf8(const std::wstring& w);
std::wstring className(HWND hwnd);

// A message box of the process: its text (the static control 0xFFFF) and title.
struct MessageBoxSeen {
    HWND box = nullptr;
    std::wstring text;
    std::wstring title;
};
MessageBoxSeen waitMessageBox(const DrivenProcess& p, DWORD timeoutMs = 20000);
// Clicks a button of a dialog (IDOK, IDYES, IDNO, IDCANCEL) with the real
// mouse, once the button is enabled and nothing covers it, and waits for the
// dialog to close (clicking once more if it does not). False when there is
// no such button or the dialog stays.
bool clickMessageBoxButton(HWND box, int buttonId);

// Real mouse input at screen positions.
void moveMouse(int x, int y);
void mouseDown();
void mouseUp();
void clickAt(int x, int y);
// The last move once more, from the next pixel, as a hand at rest on the
// mouse moves it a little.
void moveAgain();

// The screen colour at a point, as 0x00BBGGRR.
COLORREF screenPixel(int x, int y);
// Saves the screen (or a rectangle of it) as a 24-bit BMP.
bool saveScreenshot(const std::wstring& path, const RECT* area = nullptr);

// Puts the pointer back where the driver last put it, if a late report of
// the X pointer (a window mapped or activated) has moved it meanwhile: a
// user's mouse stays where they left it.
void keepPointer();

// Polls `check` every 50 ms until it answers true or `timeoutMs` passes,
// keeping the pointer in its place meanwhile.
template <class F>
bool waitUntil(F check, DWORD timeoutMs = 20000) {
    DWORD start = GetTickCount();
    for (;;) {
        if (check()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(50);
        keepPointer();
    }
}

// Answers true when the window (a dialog, say) no longer exists within the time.
bool waitGone(HWND hwnd, DWORD timeoutMs = 10000);

// Folder of the running test program, with a trailing backslash.
std::wstring programFolder();
// The environment variable's value, or empty.
std::wstring environment(const wchar_t* name);
// The environment variable's value, or `fallback` when it is unset or empty.
std::wstring environmentOr(const wchar_t* name, const wchar_t* fallback);
