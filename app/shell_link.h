#pragma once
// Shortcuts (.lnk files) through the shell-link object: made by the
// installer, read back by the uninstaller, and the folders they go to. COM
// must be initialised on the calling thread.
#include "runtime/wide.h"

// Saves a shortcut at `lnk` that starts `target` in `workingFolder`, in a
// normal window. True when it was saved.
bool saveShortcut(const wchar_t* lnk, const wchar_t* target, const wchar_t* workingFolder);

// The program a shortcut starts; empty when it cannot be read.
WideText shortcutTarget(const wchar_t* lnk);

// The desktop folder of the user the program runs as (no trailing
// backslash); empty when Windows cannot say.
WideText desktopFolder();
