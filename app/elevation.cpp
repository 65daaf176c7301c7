#include "app/elevation.h"

#include <windows.h>
#include <exdisp.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlobj.h>

#include "app/command_line.h"
#include "app/deployment.h"
#include "runtime/owners.h"
#include "runtime/wide.h"

namespace {

// Set for the copy a restart starts. Where the consent prompt elevates (on
// Windows), the copy is an elevated administrator and never reads it;
// where it does not, the copy ends with 740 instead of restarting again.
constexpr wchar_t kRestartedMark[] = L"ZV_RESTARTED_FOR_ELEVATION";

// The shell's classes and interfaces used, defined here rather than linked
// from libuuid, which brings a whole table of identifiers along.
constexpr CLSID kShellWindowsClass = {0x9BA05972, 0xF6A8, 0x11CF, {0xA4, 0x42, 0x00, 0xA0, 0xC9, 0x0A, 0x8F, 0x39}};
constexpr IID kShellWindows = {0x85CB6900, 0x4D95, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0xF4, 0xEE, 0x85}};
constexpr IID kServiceProvider = {0x6D5140C1, 0x7436, 0x11CE, {0x80, 0x34, 0x00, 0xAA, 0x00, 0x60, 0x09, 0xFA}};
constexpr GUID kTopLevelBrowser = {0x4C96BE40, 0x915C, 0x11CF, {0x99, 0xD3, 0x00, 0xAA, 0x00, 0x4A, 0xE8, 0x37}};
constexpr IID kShellBrowser = {0x000214E2, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kDispatch = {0x00020400, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kShellFolderViewDual = {0xE7A1AF80, 0x4D96, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0xF4, 0xEE, 0x85}};
constexpr IID kShellDispatch2 = {0xA4C6892C, 0x3BA9, 0x11D2, {0x9D, 0xEA, 0x00, 0xC0, 0x4F, 0xB1, 0x61, 0x62}};

bool tokenElevated(HANDLE process) {
    OwnedHandle token;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    return OpenProcessToken(process, TOKEN_QUERY, token.out()) &&
           GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated;
}

// The desktop shell's process: found, and whether it runs elevated.
bool shellElevated(bool* found) {
    DWORD id = 0;
    HWND shell = GetShellWindow();
    *found = shell && GetWindowThreadProcessId(shell, &id) && id;
    if (!*found) return false;
    OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    *found = process.held();
    return *found && tokenElevated(process.get());
}

struct BString {
    explicit BString(const wchar_t* s) : value(SysAllocString(s)) {}
    ~BString() { SysFreeString(value); }
    BSTR value;
};

VARIANT textVariant(BSTR text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = text;
    return v;
}

// Through the desktop's own folder view: its Shell.Application starts the
// program in the shell's process, with the shell's token.
bool startThroughShell(const wchar_t* program, const wchar_t* folder) {
    ComPtr<IShellWindows> windows;
    if (FAILED(CoCreateInstance(kShellWindowsClass, nullptr, CLSCTX_LOCAL_SERVER, kShellWindows, windows.out())))
        return false;
    VARIANT desktop, empty;
    VariantInit(&desktop);
    VariantInit(&empty);
    desktop.vt = VT_I4;
    desktop.lVal = CSIDL_DESKTOP;
    long hwnd = 0;
    ComPtr<IDispatch> found;
    ComPtr<IServiceProvider> services;
    ComPtr<IShellBrowser> browser;
    ComPtr<IShellView> view;
    ComPtr<IDispatch> background;
    ComPtr<IShellFolderViewDual> folderView;
    ComPtr<IDispatch> application;
    ComPtr<IShellDispatch2> shell;
    if (windows->FindWindowSW(&desktop, &empty, SWC_DESKTOP, &hwnd, SWFO_NEEDDISPATCH,
                              reinterpret_cast<IDispatch**>(found.out())) != S_OK ||
        !found || FAILED(found->QueryInterface(kServiceProvider, services.out())) ||
        FAILED(services->QueryService(kTopLevelBrowser, kShellBrowser, browser.out())) ||
        FAILED(browser->QueryActiveShellView(reinterpret_cast<IShellView**>(view.out()))) ||
        FAILED(view->GetItemObject(SVGIO_BACKGROUND, kDispatch, background.out())) ||
        FAILED(background->QueryInterface(kShellFolderViewDual, folderView.out())) ||
        FAILED(folderView->get_Application(reinterpret_cast<IDispatch**>(application.out()))) ||
        FAILED(application->QueryInterface(kShellDispatch2, shell.out())))
        return false;
    BString file(program), directory(folder), verb(L"open");
    VARIANT show;
    VariantInit(&show);
    show.vt = VT_I4;
    show.lVal = SW_SHOWNORMAL;
    return SUCCEEDED(shell->ShellExecute(file.value, empty, textVariant(directory.value), textVariant(verb.value), show));
}

// Never in the installer's own current folder: that is where the installer
// was downloaded, and a DLL the product asks for without a path would be
// looked for there. The path is passed as the application name and quoted
// on the command line, so that a folder with spaces can never start
// another program.
void startDirectly(const wchar_t* program, const wchar_t* folder) {
    WideText quoted = wideConcat({L"\"", program, L"\""});
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process = {};
    // The command line is our own copy, which Windows may change.
    if (!CreateProcessW(program, const_cast<wchar_t*>(quoted.c_str()), nullptr, nullptr, FALSE, 0, nullptr, folder,
                        &startup, &process))
        return;
    OwnedHandle thread(process.hThread), started(process.hProcess);
    WaitForInputIdle(started.get(), 1000);
}

}  // namespace

TokenFacts processTokenFacts() {
    TokenFacts facts = {false, false};
    OwnedHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.out())) return facts;
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    HeapBuffer<TOKEN_USER> user(static_cast<TOKEN_USER*>(std::malloc(size ? size : 1)));
    facts.system = user && GetTokenInformation(token.get(), TokenUser, user.get(), size, &size) &&
                   IsWellKnownSid(user.get()->User.Sid, WinLocalSystemSid);
    // Membership counts only where the group is in force: the filtered token
    // of an administrator who has not been elevated holds it for denying.
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof administrators;
    BOOL member = FALSE;
    facts.administrator = CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &sidSize) &&
                          CheckTokenMembership(nullptr, administrators, &member) && member;
    return facts;
}

bool restartedForElevation() { return GetEnvironmentVariableW(kRestartedMark, nullptr, 0) != 0; }

int32_t restartElevated() {
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return ExitFailed;
    // The shell's verbs may need COM; this runs before the runtime starts it.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW request = {};
    request.cbSize = sizeof request;
    request.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    request.lpVerb = L"runas";
    SetEnvironmentVariableW(kRestartedMark, L"1");
    request.lpFile = self;
    const wchar_t* arguments = argumentsOf(GetCommandLineW());
    while (*arguments == L' ' || *arguments == L'\t') ++arguments;
    request.lpParameters = arguments;
    request.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&request))
        return GetLastError() == ERROR_CANCELLED ? ExitUserEnded : ExitFailed;
    OwnedHandle process(request.hProcess);
    DWORD code = ExitFailed;
    if (!process || WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.get(), &code))
        return ExitFailed;
    return static_cast<int32_t>(code);
}

void startProduct(const wchar_t* program, const wchar_t* folder) {
    bool found = false;
    bool elevated = shellElevated(&found);
    if (productStartRoute(tokenElevated(GetCurrentProcess()), found, elevated) == StartRoute::UsersShell &&
        startThroughShell(program, folder))
        return;
    startDirectly(program, folder);
}
