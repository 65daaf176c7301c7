#include <windows.h>

#include "app/command_line.h"
#include "app/hardening.h"
#include "app/startup.h"
#include "runtime/runtime.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The restriction comes first in every run mode; the command line is
    // only read (pure rules, no DLL of their own) to know which preloads
    // the run needs. startUp reads it again for everything else.
    const bool restricted = restrictDllSearch();
    CommandLine line;
    parseArguments(argumentsOf(GetCommandLineW()), kInstallerSwitches, &line);
    preloadSystemDlls(restricted, runShowsWindows(line.given));
    // startUp returns when the message loop ends; shutting down then runs
    // the clean-up routine like every other normal end.
    exitInstaller(startUp());
}
