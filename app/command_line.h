#pragma once
// The command line of an unattended run: which switches were given, the
// install folder and the log file. Pure rules over UTF-16 text, no Windows
// calls, so that the uninstaller can take the same switches and tests can
// call them directly.
//
// Switches are case-insensitive and start with "/" or "-". A value follows
// "=" and may be quoted ("/LOG=\"C:\\a b.log\""). "/D=" without a quote takes
// the rest of the line, spaces included: it must come last.
#include <cstddef>
#include <cstdint>

// The exit codes of an unattended run, the numbers deployment tools know.
enum UnattendedExit : int32_t {
    ExitInstalled = 0,
    ExitBadCommandLine = 87,     // ERROR_INVALID_PARAMETER
    ExitUserEnded = 1602,        // ERROR_INSTALL_USEREXIT
    ExitFailed = 1603,           // ERROR_INSTALL_FAILURE
    ExitAnotherRunning = 1618,   // ERROR_INSTALL_ALREADY_RUNNING
};

// One bit per switch; a program says which ones it takes.
enum SwitchBit : uint32_t {
    SwitchVerySilent = 1u << 0,  // /S, /VERYSILENT: no window at all
    SwitchSilent = 1u << 1,      // /SILENT: the progress window, no questions
    SwitchFolder = 1u << 2,      // /D=, /DIR=
    SwitchNoShortcut = 1u << 3,  // /NOSHORTCUT
    SwitchLog = 1u << 4,         // /LOG=
    SwitchHelp = 1u << 5,        // /?, /HELP
};
constexpr uint32_t kInstallerSwitches = SwitchVerySilent | SwitchSilent | SwitchFolder |
                                        SwitchNoShortcut | SwitchLog | SwitchHelp;

// Characters [p, p + n) of a longer text; nothing is owned.
struct WideView {
    const wchar_t* p = nullptr;
    size_t n = 0;
    bool empty() const { return n == 0; }
};

enum CommandLineResult : int32_t {
    CommandLineOk = 0,
    CommandLineUnknownSwitch = 1,  // not a switch of this program, or not taken by it
    CommandLineMissingValue = 2,   // "/D=", "/LOG=" with nothing after "=", or an open quote
};

struct CommandLine {
    uint32_t given = 0;   // SwitchBit of every switch seen
    WideView folder;      // the value of /D= or /DIR=, without quotes
    WideView log;         // the value of /LOG=, without quotes
    WideView offending;   // the first argument that was refused
};

// The arguments of a whole command line as Windows hands it over: the
// program's name (quoted or not) first, which is skipped.
const wchar_t* argumentsOf(const wchar_t* commandLine);

// Reads the arguments into *out. A switch outside `accepted` counts as
// unknown; after one, the rest is still read for its switches, but the
// answer and `offending` stay with the first refusal. An open quote ends
// the reading. The views point into `arguments`.
CommandLineResult parseArguments(const wchar_t* arguments, uint32_t accepted, CommandLine* out);

enum FolderVerdict : int32_t {
    FolderFine = 0,
    FolderRelative = 1,  // not "X:\..." (also a server share or "X:name")
    FolderBadName = 2,   // a "." or ".." component, an empty component, a character
                         // Windows forbids in names, or too long
    FolderRoot = 3,      // the root of a drive
};

// Checks an install folder given on the command line and writes its
// normal form into out (capacity characters, terminated): "/" becomes
// "\\" and trailing separators go. kFolderCapacity holds every folder that
// is not too long.
constexpr size_t kFolderCapacity = 248;
FolderVerdict normaliseInstallFolder(WideView folder, wchar_t* out, size_t capacity);
