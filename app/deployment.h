#pragma once
// What deployment tools know of the installer and its uninstaller, held once:
// the exit codes, the switches, and the installed-apps entry's place. The
// programs read these tables; tools/facts prints them for the packing
// scripts (winget's manifest) and for the tests that hold the documentation
// to them. Constants only: the build machine compiles this header too.
#include <cstdint>

// The exit codes of a run, the numbers deployment tools know.
enum UnattendedExit : int32_t {
    ExitInstalled = 0,
    ExitProductRunning = 32,     // ERROR_SHARING_VIOLATION: the product runs from the install folder
    ExitBadCommandLine = 87,     // ERROR_INVALID_PARAMETER
    ExitUserEnded = 1602,        // ERROR_INSTALL_USEREXIT
    ExitFailed = 1603,           // ERROR_INSTALL_FAILURE
    ExitAnotherRunning = 1618,   // ERROR_INSTALL_ALREADY_RUNNING
    ExitNeedsElevation = 740,    // ERROR_ELEVATION_REQUIRED
};

struct ExitCodeFact {
    int32_t code;
    const char* winget;   // winget's ReturnResponse for it; null for success
    const char* meaning;  // for the documentation
};
constexpr ExitCodeFact kExitCodes[] = {
    {ExitInstalled, nullptr, "installed (or removed)"},
    {ExitProductRunning, "packageInUse",
     "the product is running from the install folder (named in the log); nothing was changed"},
    {ExitBadCommandLine, "invalidParameter", "the command line was refused"},
    {ExitUserEnded, "cancelledByUser",
     "the user ended the run (the close mark, or No or Cancel in the uninstaller's boxes)"},
    {ExitFailed, "contactSupport", "the installation or removal failed; the log names why"},
    {ExitAnotherRunning, "installInProgress", "another installation of the product is running"},
    {ExitNeedsElevation, nullptr,
     "/ALLUSERS without an elevated administrator and without a window to ask for one: nothing was changed"},
};

// One bit per switch; a program says which ones it takes.
enum SwitchBit : uint32_t {
    SwitchVerySilent = 1u << 0,  // /S, /VERYSILENT: no window at all
    SwitchSilent = 1u << 1,      // /SILENT: the progress window, no questions
    SwitchFolder = 1u << 2,      // /D=, /DIR=
    SwitchNoShortcut = 1u << 3,  // /NOSHORTCUT
    SwitchLog = 1u << 4,         // /LOG=
    SwitchHelp = 1u << 5,        // /?, /HELP
    SwitchCloseApplications = 1u << 6,  // /CLOSEAPPLICATIONS
    SwitchAllUsers = 1u << 7,    // /ALLUSERS: for every user of the machine
    SwitchCurrentUser = 1u << 8, // /CURRENTUSER: for the user who runs it
    SwitchNoStartMenu = 1u << 9, // /NOSTARTMENU
};

struct SwitchFact {
    const char* name;     // upper case, without "/"
    uint32_t bit;
    const char* value;    // what follows "=", or null for none
    const char* meaning;  // for the documentation
};
constexpr SwitchFact kSwitches[] = {
    {"S", SwitchVerySilent, nullptr, "no window and no questions"},
    {"VERYSILENT", SwitchVerySilent, nullptr, "the same as /S"},
    {"SILENT", SwitchSilent, nullptr, "the window with its progress bar, no questions; it closes when done"},
    {"D", SwitchFolder, "PATH", "the install folder; unquoted it takes the rest of the line, so it comes last"},
    {"DIR", SwitchFolder, "\"PATH\"", "the install folder, anywhere on the line"},
    {"NOSHORTCUT", SwitchNoShortcut, nullptr, "no desktop shortcut"},
    {"NOSTARTMENU", SwitchNoStartMenu, nullptr, "no shortcut in the Start menu"},
    {"ALLUSERS", SwitchAllUsers, nullptr,
     "install for every user (the entry under HKLM, the shortcuts of all users); needs an elevated administrator"},
    {"CURRENTUSER", SwitchCurrentUser, nullptr, "install for the user who runs it (the default, also as SYSTEM)"},
    {"LOG", SwitchLog, "FILE", "write the run to FILE as UTF-8 lines"},
    {"CLOSEAPPLICATIONS", SwitchCloseApplications, nullptr,
     "ask the programs running from the install folder to close and wait up to 30 s; still running: the window "
     "asks the user, /S and /SILENT end with 32"},
    {"?", SwitchHelp, nullptr, "show the switches and exit codes"},
    {"HELP", SwitchHelp, nullptr, "the same as /?"},
};
constexpr uint32_t kInstallerSwitches = SwitchVerySilent | SwitchSilent | SwitchFolder | SwitchNoShortcut |
                                        SwitchLog | SwitchHelp | SwitchAllUsers | SwitchCurrentUser |
                                        SwitchNoStartMenu | SwitchCloseApplications;
constexpr uint32_t kUninstallerSwitches = SwitchVerySilent | SwitchLog | SwitchCloseApplications;

// The installed-apps entry: below the hive, the parent key and the entry's
// key name, "<company folder>_<product name>" (the same for every version
// of a product).
constexpr wchar_t kUninstallKeyParent[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr wchar_t kUninstallKeyJoin[] = L"_";
