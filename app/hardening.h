#pragma once
// Where a process of ours may load DLLs from. Installers and uninstallers are
// started from folders where anyone's DLL may lie beside them.
#include <cstdint>

// Restricts the search for DLLs loaded by name to the system folder. Call
// first thing, before any window or COM. True when the restriction covers
// every later load (SetDefaultDllDirectories); false when only the current
// folder could be taken out of the search.
bool restrictDllSearch();

// Loads from the system folder, at once, the DLLs that Windows' own
// components (the folder browser, shell links, message boxes, theming)
// would otherwise look up by name later on. `restricted`: what
// restrictDllSearch answered. `withWindow`: whether this run shows a window
// or a box at all; without, only the installation's own DLLs are loaded
// (files, permissions, shell folders, the shortcut), not the window's.
void preloadSystemDlls(bool restricted, bool withWindow);

// Whether a run with these switches (SwitchBit of app/command_line.h) can
// show a window or a box: all but /S (or /VERYSILENT) without /?; under /S
// even a refused command line ends without a box.
bool runShowsWindows(uint32_t givenSwitches);
