#pragma once
// One run of the real installer under test, seen as a user sees it: its
// window, the controls on it (found by where they are on screen), screenshots
// of each state and its exit code.
//
// The installer under test is named by the environment: INSTALLER (a Windows
// path; the x86_64 or the shipped i686 build), ARTIFACTS (a folder for
// screenshots, created if missing) and, for a packed installer with a title
// of its own, INSTALLER_TITLE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gui_driver.h"

// Control rectangles in the main window's coordinates (panel 1 has a
// one-pixel border, so its children sit one pixel further in).
struct ControlPlace {
    int x, y, width, height;
};
constexpr ControlPlace kTitleLabel = {8, 9, 68, 24};
constexpr ControlPlace kCloseLabel = {231, 15, 12, 12};
constexpr ControlPlace kLogoBox = {13, 37, 211, 211};
constexpr ControlPlace kStartButton = {15, 256, 220, 80};
constexpr ControlPlace kProgressBar = {22, 328, 205, 8};
constexpr ControlPlace kFolderCaption = {8, 345, 56, 24};
constexpr ControlPlace kStatusLabel = {80, 345, 160, 24};
constexpr ControlPlace kInstallLabel = {8, 368, 232, 25};

extern const wchar_t kInstallerTitle[];  // L"Zorvane工具12 - 安装程序"

class InstallerSession {
public:
    // Starts the installer and waits for its window. Check ok() after.
    // `environment` changes variables for the installer ("NAME=value");
    // `arguments` follow the program's name on its command line.
    explicit InstallerSession(const std::vector<std::wstring>& environment = {},
                              const std::wstring& arguments = L"");
    bool ok() const { return main_ != nullptr; }
    DrivenProcess& process() { return process_; }
    HWND window() const { return main_; }
    RECT windowRect() const;

    // The child window that covers a control's place (null if none).
    HWND control(const ControlPlace& place) const;
    std::wstring text(const ControlPlace& place) const { return windowText(control(place)); }

    // Screen point of a spot inside a control (dx, dy from its corner).
    POINT at(const ControlPlace& place, int dx, int dy) const;
    POINT centre(const ControlPlace& place) const {
        return at(place, place.width / 2, place.height / 2);
    }
    void click(const ControlPlace& place) {
        POINT p = centre(place);
        clickAt(p.x, p.y);
    }

    // Saves a screenshot of the window (or of the whole screen) as
    // ARTIFACTS\<name>.bmp and answers its path.
    std::wstring screenshot(const std::wstring& name, bool wholeScreen = false) const;

    bool waitExit(DWORD timeoutMs, DWORD* code) { return process_.waitExit(timeoutMs, code); }

private:
    DrivenProcess process_;
    HWND main_ = nullptr;
};

// The installer program under test, as a Windows path.
std::wstring installerPath();

// Installs through the window as a user does: the start button, OK on the
// warning, No in the completion box; the installer must then end with 0.
testing::AssertionResult installThroughWindow(InstallerSession& s);

// The product the installer under test carries, as the environment names
// it (INSTALL_FOLDER, its default install folder on C:, and PROGRAM, the
// product's name); the demo product's by default.
struct TestProduct {
    std::wstring installFolder;  // C:\<company>\<product>
    std::wstring companyFolder;  // C:\<company>
    std::wstring name;           // the product's name, its program "<name>.exe"
    std::wstring entryKey;       // the installed-apps entry, below HKEY_CURRENT_USER
};
const TestProduct& testProduct();
// The product's shortcut on this user's desktop and in this user's Start
// menu; with `allUsers`, those of every user.
std::wstring desktopShortcut(bool allUsers = false);
std::wstring startMenuShortcut(bool allUsers = false);
// Everything an installation of the product may leave on this machine,
// removed: its company folder and `extraFolders`, its shortcuts and its
// installed-apps entry of either scope, the temporary archives and an
// uninstaller that moved itself to the temporary folder to be deleted.
void removeInstallation(const std::vector<std::wstring>& extraFolders = {});

// Points a shell folder of this user (the desktop) elsewhere for the life of
// the object, as another user's profile would have it.
class ShellFolderOverride {
public:
    ShellFolderOverride(const wchar_t* name, const std::wstring& folder) : name_(name) {
        RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key_);
        DWORD size = sizeof saved_;
        had_ = RegQueryValueExW(key_, name_, nullptr, &type_, reinterpret_cast<BYTE*>(saved_), &size) ==
               ERROR_SUCCESS;
        savedSize_ = size;
        RegSetValueExW(key_, name_, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    }
    ShellFolderOverride(const ShellFolderOverride&) = delete;
    ShellFolderOverride& operator=(const ShellFolderOverride&) = delete;
    ~ShellFolderOverride() {
        if (had_) RegSetValueExW(key_, name_, 0, type_, reinterpret_cast<const BYTE*>(saved_), savedSize_);
        else RegDeleteValueW(key_, name_);
        RegCloseKey(key_);
    }

private:
    static constexpr const wchar_t* kKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    const wchar_t* name_;
    HKEY key_ = nullptr;
    bool had_ = false;
    DWORD type_ = REG_EXPAND_SZ, savedSize_ = 0;
    wchar_t saved_[MAX_PATH] = {};
};

// The installer under test carrying a product of thousands of files
// (SLOW_INSTALLER, made by tests/e2e/CMakeLists.txt): its extraction takes
// seconds, long enough for a user to act while the bar runs.
std::wstring slowInstaller();

// The folder browser that a press on the install line opens.
HWND folderBrowser(const DrivenProcess& p);
HWND waitFolderBrowser(const DrivenProcess& p);
// Presses the install line and waits, with the button still held, for the
// folder browser; then releases. Answers the dialog (null if none).
HWND pressInstallLine(InstallerSession& s);
// The shell's display names, as the browser's tree shows them.
std::wstring shellName(const wchar_t* path);
std::wstring computerName();
// Walks the browser's tree with the keyboard, as a user would, down to each
// name of `names` in turn, opening each one but the last.
testing::AssertionResult selectInTree(HWND dialog, const std::vector<std::wstring>& names);

// Runs a console program (reg.exe, say), waits for it and answers what it
// wrote (in the console's code page) and its exit code.
std::wstring runAndRead(const std::wstring& commandLine, DWORD* exitCode);

// A run log (/LOG=) as text, after its UTF-8 byte-order mark; empty when the
// file is missing or lacks the mark.
std::wstring readRunLog(const std::wstring& path);
// Whether `log` holds `part`; on failure the whole log is shown.
testing::AssertionResult logHas(const std::wstring& log, const std::wstring& part);

// What a shortcut (.lnk) starts and in which folder; both empty when it
// cannot be read. COM must be initialised on the calling thread.
struct ShortcutFields {
    std::wstring target, workingFolder;
};
ShortcutFields readShortcut(const std::wstring& lnk);
