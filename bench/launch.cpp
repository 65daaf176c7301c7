// Starts one installer and times it from its start to its exit, for the
// whole-installation benchmark. Every peer is started the same way, by
// CreateProcess from this program, and measured the same way: the time from
// just before the start to the exit, the CPU time of its Linux process (from
// /proc, through Wine's Z: drive: Wine's own process times of another process
// leave most of it out), and its peak working set. Both are sampled while the
// process lives, at most 20 ms apart.
//
//   launch run PROGRAM [ARGUMENTS...]   a program that ends by itself (NSIS)
//   launch drive INSTALLER              ours, driven as a user would: a click
//                                       on the start button, OK in the
//                                       warning box, No in the completion box;
//                                       clicks are posted to the windows
//
// Prints one line: start_to_exit_ms click_to_exit_ms cpu_ms peak_kb exit_code
// (click_to_exit_ms is 0 for "run").
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr DWORD kPollMs = 5;
constexpr double kLimitMs = 30 * 60 * 1000.0;

LARGE_INTEGER frequency;

double nowMs() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// A small file of /proc, whole ("" when it cannot be read).
std::string procFile(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    char buffer[4096];
    DWORD got = 0;
    ReadFile(h, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(h);
    return std::string(buffer, got);
}

// The Linux process that runs a Windows program started with `commandLine`:
// Wine gives it that command line (after the loader, and qemu for a 32-bit
// program).
std::wstring unixProcess(const std::wstring& commandLine) {
    std::string wanted(commandLine.begin(), commandLine.end());
    if (wanted.size() > 2 && wanted.front() == '"') wanted = wanted.substr(1, wanted.find('"', 1) - 1);
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(L"Z:\\proc\\*", &found);
    std::wstring match;
    if (h == INVALID_HANDLE_VALUE) return match;
    do {
        if (found.cFileName[0] < L'0' || found.cFileName[0] > L'9') continue;
        std::wstring folder = std::wstring(L"Z:\\proc\\") + found.cFileName;
        std::string cmdline = procFile(folder + L"\\cmdline");
        for (char& c : cmdline) if (c == '\0') c = ' ';
        if (cmdline.find(wanted) != std::string::npos && cmdline.find("launch") == std::string::npos)
            match = folder;
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return match;
}

struct Child {
    PROCESS_INFORMATION info = {};
    std::wstring commandLine;
    std::wstring proc;  // its folder under /proc, once found
    SIZE_T peakBytes = 0;
    double cpuSeconds = 0;
    double sampled = -1e9;

    // One poll: the counters while the process lives; true once it has ended.
    bool ended(DWORD waitMs) {
        if (nowMs() - sampled >= 20) {
            sampled = nowMs();
            PROCESS_MEMORY_COUNTERS memory = {};
            memory.cb = sizeof memory;
            if (GetProcessMemoryInfo(info.hProcess, &memory, sizeof memory) &&
                memory.PeakWorkingSetSize > peakBytes)
                peakBytes = memory.PeakWorkingSetSize;
            if (proc.empty()) proc = unixProcess(commandLine);
            // Fields 14 and 15 of /proc/PID/stat: user and system time in ticks.
            std::string stat = proc.empty() ? std::string() : procFile(proc + L"\\stat");
            size_t at = stat.rfind(')');
            unsigned long long user = 0, system = 0;
            if (at != std::string::npos &&
                std::sscanf(stat.c_str() + at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                            &user, &system) == 2)
                cpuSeconds = static_cast<double>(user + system) / 100.0;  // ticks of 1/100 s
        }
        return WaitForSingleObject(info.hProcess, waitMs) == WAIT_OBJECT_0;
    }
};

struct Found {
    DWORD processId;
    const wchar_t* className;
    HWND window;
};

BOOL CALLBACK matchWindow(HWND hwnd, LPARAM lParam) {
    auto* f = reinterpret_cast<Found*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[64];
    if (pid != f->processId || !IsWindowVisible(hwnd) || !GetClassNameW(hwnd, cls, 64) ||
        std::wcscmp(cls, f->className) != 0)
        return TRUE;
    f->window = hwnd;
    return FALSE;
}

HWND topLevel(const Child& c, const wchar_t* className) {
    Found f = {c.info.dwProcessId, className, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&f));
    return f.window;
}

// The start button: the one child window of the installer 220 x 80 big.
BOOL CALLBACK matchStartButton(HWND hwnd, LPARAM lParam) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (rc.right != 220 || rc.bottom != 80) return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hwnd;
    return FALSE;
}

// Polls until `found` answers a window or the process ends; null then.
template <class F>
HWND waitFor(Child& c, F found) {
    for (double start = nowMs(); nowMs() - start < kLimitMs;) {
        if (HWND h = found()) return h;
        if (c.ended(kPollMs)) return nullptr;
    }
    return nullptr;
}

// A message box's button by its identifier, once the box is up.
HWND boxButton(const Child& c, int id) {
    HWND box = topLevel(c, L"#32770");
    HWND button = box ? GetDlgItem(box, id) : nullptr;
    return button && IsWindowVisible(button) && IsWindowEnabled(button) ? button : nullptr;
}

int fail(const char* what) {
    std::fprintf(stderr, "launch: %s\n", what);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3 || (std::wcscmp(argv[1], L"run") != 0 && std::wcscmp(argv[1], L"drive") != 0))
        return fail("usage: launch run PROGRAM [ARGUMENTS...] | launch drive INSTALLER");
    const bool drive = std::wcscmp(argv[1], L"drive") == 0;
    std::wstring commandLine = L"\"" + std::wstring(argv[2]) + L"\"";
    for (int i = 3; i < argc; ++i) commandLine += L" " + std::wstring(argv[i]);
    QueryPerformanceFrequency(&frequency);

    Child child;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    const double started = nowMs();
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &child.info))
        return fail("cannot start the program");
    child.commandLine = commandLine;
    double clicked = 0;
    if (drive) {
        HWND window = waitFor(child, [&] { return topLevel(child, L"ZvWindow"); });
        HWND start = nullptr;
        if (window) EnumChildWindows(window, matchStartButton, reinterpret_cast<LPARAM>(&start));
        if (!start) return fail("no start button");
        clicked = nowMs();
        PostMessageW(start, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 40));
        PostMessageW(start, WM_LBUTTONUP, 0, MAKELPARAM(110, 40));
        HWND ok = waitFor(child, [&] { return boxButton(child, IDOK); });
        if (!ok) return fail("no warning box");
        PostMessageW(ok, BM_CLICK, 0, 0);
        HWND no = waitFor(child, [&] { return boxButton(child, IDNO); });
        if (!no) return fail("no completion box");
        PostMessageW(no, BM_CLICK, 0, 0);
    }
    while (!child.ended(kPollMs))
        if (nowMs() - started > kLimitMs) return fail("still running");
    const double exited = nowMs();
    DWORD code = 0;
    GetExitCodeProcess(child.info.hProcess, &code);
    std::printf("%.0f %.0f %.0f %lu %lu\n", exited - started, drive ? exited - clicked : 0.0,
                child.cpuSeconds * 1000.0,
                static_cast<unsigned long>(child.peakBytes / 1024), static_cast<unsigned long>(code));
    CloseHandle(child.info.hThread);
    CloseHandle(child.info.hProcess);
    return 0;
}
