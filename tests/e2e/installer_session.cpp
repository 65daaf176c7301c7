/*
 * Drives the installer under test from outside its process. A session starts it with an optional
 * environment and command line, finds its main window by title, and locates controls by matching
 * screen rectangles, worked out from fixed offsets, against the window's children. Free helpers
 * build on the session: a full install through the window's boxes, the product's paths and
 * uninstall key derived once from the environment, removal of what an install may leave, keyboard
 * walking of the folder browser's tree, shortcut reading, console output capture and UTF-8 run
 * logs.
 */
#include "tests/e2e/installer_session.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "tests/support/test_files.h"

const wchar_t kInstallerTitle[] = L"Zorvane工具12 - 安装程序";

std::wstring installerPath() { return environment(L"INSTALLER"); }

// Fails at the first expected step that does not happen; the completion box must match both its
// text and its title exactly, and is waited for up to 180 s because it only shows after
// extraction.
testing::AssertionResult installThroughWindow(InstallerSession& s) {
    if (!s.ok()) return testing::AssertionFailure() << "no window";
    s.click(kStartButton);
    MessageBoxSeen warning = waitMessageBox(s.process());
    if (!warning.box || !clickMessageBoxButton(warning.box, IDOK)) return testing::AssertionFailure() << "no warning box";
    MessageBoxSeen completion = waitMessageBox(s.process(), 180000);
    if (completion.text != L"安装完成！\r\n点<是>将启动软件\r\n点<否>不启动,可以在桌面启动软件" ||
        completion.title != L"温馨提示：")
        return testing::AssertionFailure() << "no completion box, but \"" << utf8(completion.text) << "\"";
    if (!clickMessageBoxButton(completion.box, IDNO)) return testing::AssertionFailure() << "No not clicked";
    // Starts non-zero so that a wait that times out without filling the code is reported as a
    // failure.
    DWORD code = 1;
    if (!s.waitExit(60000, &code) || code != 0) return testing::AssertionFailure() << "exit code " << code;
    return testing::AssertionSuccess();
}

std::wstring slowInstaller() { return environment(L"SLOW_INSTALLER"); }

const TestProduct& testProduct() {
    // The lambda runs only on the first call; every later call answers the same product. Example:
    // installFolder C:\Co\App and name App give companyFolder C:\Co and entryKey
    // ...\Uninstall\Co_App.
    static const TestProduct product = [] {
        TestProduct p;
        p.installFolder = environmentOr(L"INSTALL_FOLDER", L"C:\\Zorvane软件\\Zorvane工具11");
        p.name = environmentOr(L"PROGRAM", L"Zorvane工具11");
        // With no backslash in the folder, rfind gives npos and substr keeps the whole string; on
        // the next line npos + 1 wraps to 0 in the same way.
        p.companyFolder = p.installFolder.substr(0, p.installFolder.rfind(L'\\'));
        p.entryKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                     p.companyFolder.substr(p.companyFolder.rfind(L'\\') + 1) + L"_" + p.name;
        return p;
    }();
    return product;
}

namespace {
// The product's .lnk file directly inside the shell folder named by the CSIDL value.
std::wstring shortcutIn(int folder) {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, folder, nullptr, 0, path);
    return std::wstring(path) + L"\\" + testProduct().name + L".lnk";
}
}  // namespace

std::wstring desktopShortcut(bool allUsers) {
    return shortcutIn(allUsers ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY);
}

std::wstring startMenuShortcut(bool allUsers) { return shortcutIn(allUsers ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS); }

void removeInstallation(const std::vector<std::wstring>& extraFolders) {
    const std::wstring temporary = temporaryFolder();
    // listTree answers names relative to the temporary folder, which is joined to them with no
    // separator, as for tool.zip below; rfind from position 0 is a prefix test for "zvu".
    for (const auto& entry : listTree(temporary))
        if (entry.first.rfind(L"zvu", 0) == 0) DeleteFileW((temporary + entry.first).c_str());
    removeTree(testProduct().companyFolder);
    for (const std::wstring& folder : extraFolders) removeTree(folder);
    // Both this user's and the common shortcuts are tried; a missing file only makes DeleteFileW
    // fail, which is ignored.
    for (bool allUsers : {false, true}) {
        DeleteFileW(desktopShortcut(allUsers).c_str());
        DeleteFileW(startMenuShortcut(allUsers).c_str());
    }
    RegDeleteKeyW(HKEY_CURRENT_USER, testProduct().entryKey.c_str());
    // The machine-wide entry is removed from the 32-bit registry view, the per-user one from the
    // default view.
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, testProduct().entryKey.c_str(), KEY_WOW64_32KEY, 0);
    DeleteFileW((temporary + L"tool.zip").c_str());
    DeleteFileW(L"C:\\tool.zip");
}

InstallerSession::InstallerSession(const std::vector<std::wstring>& environment,
                                   const std::wstring& arguments) {
    std::wstring exe = installerPath();
    // The path is quoted so spaces survive. Example: C:\a b\setup.exe with "/S" gives "\"C:\a
    // b\setup.exe\" /S"; with no arguments nothing follows the quotes.
    std::wstring commandLine = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    // With INSTALLER unset or a failed start, main_ stays null and ok() answers false.
    if (exe.empty() || !process_.start(commandLine, nullptr, environment)) return;
    // A packed installer may carry its publisher's title (INSTALLER_TITLE).
    const std::wstring title = ::environment(L"INSTALLER_TITLE");
    // The global environment() needs :: here because the constructor's parameter of that name
    // hides it; the window is waited for up to 60 s.
    main_ = process_.waitWindow(nullptr, title.empty() ? kInstallerTitle : title.c_str(), 60000);
    // The first screen is on the display before a test looks at it: the
    // update is carried out by the installer's own thread, and this waits
    // until it has been.
    if (main_) RedrawWindow(main_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

RECT InstallerSession::windowRect() const {
    RECT rc = {};
    GetWindowRect(main_, &rc);
    return rc;
}

// Example: window at (100, 200) and centre(kStartButton), dx 110 and dy 40, give (225, 496).
POINT InstallerSession::at(const ControlPlace& place, int dx, int dy) const {
    RECT rc = windowRect();
    return {rc.left + place.x + dx, rc.top + place.y + dy};
}

namespace {
// want is a rectangle in screen coordinates; found stays null until a child matches it.
struct Search {
    RECT want;
    HWND found;
};
// Returning FALSE stops EnumChildWindows at the first exact match; since that call visits every
// descendant, a control inside a panel is found too.
BOOL CALLBACK matchChild(HWND hwnd, LPARAM lParam) {
    auto* s = reinterpret_cast<Search*>(lParam);
    RECT rc;
    GetWindowRect(hwnd, &rc);
    if (EqualRect(&rc, &s->want)) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND InstallerSession::control(const ControlPlace& place) const {
    POINT corner = at(place, 0, 0);
    // Example: with the corner at (115, 456), kStartButton gives {115, 456, 335, 536}. Only exact
    // equality matches, so a control one pixel off is not found.
    Search s = {{corner.x, corner.y, corner.x + place.width, corner.y + place.height}, nullptr};
    EnumChildWindows(main_, matchChild, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

std::wstring InstallerSession::screenshot(const std::wstring& name, bool wholeScreen) const {
    std::wstring folder = environment(L"ARTIFACTS");
    // CreateDirectoryW's failure when the folder already exists is ignored.
    if (folder.empty()) folder = programFolder() + L"artifacts";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring path = folder + L"\\" + name + L".bmp";
    RECT rc = windowRect();
    saveScreenshot(path, wholeScreen ? nullptr : &rc);
    return path;
}

// --- the folder browser ----------------------------------------------------

// The folder browser's dialog: the process's #32770 window with a tree.
HWND folderBrowser(const DrivenProcess& p) {
    // Message boxes are #32770 dialogs too; the tree view child is what tells the folder browser
    // apart.
    for (HWND w : windowsOfClass(p, L"#32770"))
        if (FindWindowExW(w, nullptr, L"SysTreeView32", nullptr)) return w;
    return nullptr;
}

HWND waitFolderBrowser(const DrivenProcess& p) {
    HWND found = nullptr;
    // The assignment inside the predicate keeps the last result; after 20 s without a browser,
    // found is still null.
    waitUntil([&] { return (found = folderBrowser(p)) != nullptr; }, 20000);
    return found;
}

// The shell's display name of a folder, as the browser's tree shows it.
std::wstring shellName(const wchar_t* path) {
    SHFILEINFOW info = {};
    // On failure szDisplayName stays zero-filled, so the answer is empty.
    SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_DISPLAYNAME);
    return info.szDisplayName;
}

std::wstring computerName() {
    PIDLIST_ABSOLUTE computer = nullptr;
    // The computer folder has no file path, so its item list is passed in the path argument with
    // SHGFI_PIDL, then freed.
    SHGetFolderLocation(nullptr, CSIDL_DRIVES, nullptr, 0, &computer);
    SHFILEINFOW info = {};
    SHGetFileInfoW(reinterpret_cast<const wchar_t*>(computer), 0, &info, sizeof info,
                   SHGFI_PIDL | SHGFI_DISPLAYNAME);
    CoTaskMemFree(computer);
    return info.szDisplayName;
}

// Walks the browser's tree with the keyboard, as a user would: from the top,
// down to each name of `names` in turn, opening each one but the last. The
// dialog's edit box shows the selected item's name.
testing::AssertionResult selectInTree(HWND dialog, const std::vector<std::wstring>& names) {
    HWND tree = FindWindowExW(dialog, nullptr, L"SysTreeView32", nullptr);
    HWND edit = FindWindowExW(dialog, nullptr, L"Edit", nullptr);
    if (!tree || !edit) return testing::AssertionFailure() << "no tree or edit box";
    RECT rc;
    GetWindowRect(tree, &rc);
    SetForegroundWindow(dialog);
    // A click on the tree's empty lower part gives it the keyboard.
    clickAt(rc.right - 8, rc.bottom - 8);
    // Home selects the tree's first item; the wait ensures the edit box has text to compare before
    // any name is sought.
    pressKey(VK_HOME);
    std::wstring shown;
    waitUntil([&] { return !(shown = windowText(edit)).empty(); }, 5000);
    for (size_t i = 0; i < names.size(); ++i) {
        // Every name after the first is sought among the children of the previous match: Right
        // expands it, Down moves to its first child.
        if (i > 0) {
            pressKey(VK_RIGHT);  // open the previous item
            pressKey(VK_DOWN);
            std::wstring before = shown;
            waitUntil([&] { return (shown = windowText(edit)) != before; }, 5000);
        }
        // Down is pressed until the edit box shows the name exactly; a press that changes nothing
        // within 5 s, as at the tree's end, or more than 60 steps ends in failure.
        for (int step = 0; shown != names[i]; ++step) {
            std::wstring before = shown;
            pressKey(VK_DOWN);
            if (step > 60 || !waitUntil([&] { return (shown = windowText(edit)) != before; }, 5000))
                return testing::AssertionFailure()
                       << "no tree item \"" << utf8(names[i]) << "\"; last seen \"" << utf8(shown) << "\"";
        }
    }
    return testing::AssertionSuccess();
}

// Presses the install line and waits, with the button still held, for the
// folder browser; then releases.
HWND pressInstallLine(InstallerSession& s) {
    // The browser is waited for (up to 20 s) with the button still down; mouseUp follows even when
    // none appeared.
    POINT p = s.centre(kInstallLabel);
    moveMouse(p.x, p.y);
    mouseDown();
    HWND dialog = waitFolderBrowser(s.process());
    mouseUp();
    return dialog;
}

ShortcutFields readShortcut(const std::wstring& lnk) {
    ShortcutFields fields;
    IShellLinkW* link = nullptr;
    // Any failure leaves both fields empty.
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return fields;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t path[MAX_PATH] = {};
        if (SUCCEEDED(file->Load(lnk.c_str(), STGM_READ))) {
            // The target from the item list, which keeps its names in UTF-16
            // (the path Wine keeps beside it went through the ANSI code page).
            PIDLIST_ABSOLUTE item = nullptr;
            // The same buffer is reused for the working folder once the target has been copied
            // out.
            if (SUCCEEDED(link->GetIDList(&item)) && item && SHGetPathFromIDListW(item, path)) fields.target = path;
            CoTaskMemFree(item);
            if (SUCCEEDED(link->GetWorkingDirectory(path, MAX_PATH))) fields.workingFolder = path;
        }
        file->Release();
    }
    link->Release();
    return fields;
}


std::wstring runAndRead(const std::wstring& commandLine, DWORD* exitCode) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return L"";
    // Only the write end is inherited, so once the child ends and this side closes its copy,
    // ReadFile sees end of pipe instead of blocking.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process = {};
    std::wstring line = commandLine;
    BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                  &startup, &process);
    // Closed before reading for the same reason: a copy of the write end held here would keep the
    // pipe open.
    CloseHandle(writeEnd);
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (started && ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got) bytes.append(chunk, got);
    CloseHandle(readEnd);
    *exitCode = 0xFFFFFFFF;
    if (!started) return L"";
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::wstring text(bytes.size(), L'\0');
    // Each input byte yields at most one UTF-16 unit, so bytes.size() is enough; the OEM code page
    // is used when the console's code page reads as 0.
    text.resize(MultiByteToWideChar(GetConsoleOutputCP() ? GetConsoleOutputCP() : CP_OEMCP, 0, bytes.data(),
                                    static_cast<int>(bytes.size()), &text[0], static_cast<int>(text.size())));
    return text;
}

std::wstring readRunLog(const std::wstring& path) {
    std::string bytes = readFileBytes(path);
    // compare on a shorter string only sees what is there, so an empty or short file also fails
    // the mark check.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) return L"";
    std::wstring text(bytes.size(), L'\0');
    text.resize(MultiByteToWideChar(CP_UTF8, 0, bytes.data() + 3, static_cast<int>(bytes.size() - 3), &text[0],
                                    static_cast<int>(text.size())));
    return text;
}

// Succeeds as soon as part appears anywhere in the log.
testing::AssertionResult logHas(const std::wstring& log, const std::wstring& part) {
    if (log.find(part) != std::wstring::npos) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "log lacks \"" << utf8(part) << "\" in:\n" << utf8(log);
}
