#pragma once
// Who an installation is for, and how the product is started after it: pure
// rules over the switches and what the process's token says (elevation.cpp
// asks Windows), so that every case is a row of a table.
#include <cstdint>

enum class InstallScope { CurrentUser, AllUsers };

// What the token of a process says.
struct TokenFacts {
    bool system;         // the LocalSystem account (Intune's device context, SCCM, a service)
    bool administrator;  // an administrator whose rights are in force (an elevated token)
};

enum class ScopeAction {
    Install,          // go on in this process
    RestartElevated,  // start this program again elevated (the consent prompt) and answer its exit code
    NeedsElevation,   // end with 740: nothing changed
    Refused,          // /ALLUSERS with /CURRENTUSER: a bad command line
};

struct ScopeDecision {
    InstallScope scope;
    ScopeAction action;
    bool systemDefault;  // per machine because the process runs as SYSTEM without a scope switch
};

// `switches`: the SwitchBit bits given; `withWindow`: the window without
// /SILENT, which may ask the user (a consent prompt among them);
// `restarted`: this process is the copy a restart for elevation started,
// which never restarts again. Per user by default; /ALLUSERS per machine,
// which needs an elevated administrator (or SYSTEM): the window restarts
// itself elevated, /S and /SILENT end with 740; /CURRENTUSER per user, also
// as SYSTEM; SYSTEM without a switch per machine.
ScopeDecision decideScope(uint32_t switches, bool withWindow, TokenFacts token, bool restarted);

// How the completion box's Yes starts the product: by the installer itself,
// or through the signed-in user's shell (the desktop), so that a product
// started from an elevated installer runs with the user's ordinary rights.
// The shell is used only when the installer is elevated and the shell is
// not (with both elevated, or UAC off, there is nothing to gain); a shell
// that cannot be found, or cannot be asked, leaves the start to the installer.
enum class StartRoute { Installer, UsersShell };
StartRoute productStartRoute(bool installerElevated, bool shellFound, bool shellElevated);
