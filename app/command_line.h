#pragma once
// The command line of a run: which switches were given, the install folder
// and the log file (the switches themselves are in deployment.h). Pure rules over UTF-16 text, no Windows
// calls, so that the uninstaller can take the same switches and tests can
// call them directly.
//
// Switches are case-insensitive and start with "/" or "-". A value follows
// "=" and may be quoted ("/LOG=\"C:\\a b.log\""). "/D=" without a quote takes
// the rest of the line, spaces included: it must come last.
#include <cstddef>
#include <cstdint>

#include "app/deployment.h"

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
