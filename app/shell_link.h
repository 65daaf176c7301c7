#pragma once
// Shortcuts (.lnk files) through the shell-link object: made by the
// installer, read back by the uninstaller, and the folders they go to. COM
// must be initialised on the calling thread.
#include "app/scope_rules.h"
#include "runtime/wide.h"

// Saves a shortcut at `lnk` that starts `target` in `workingFolder`, in a
// normal window. True when it was saved.
bool saveShortcut(const wchar_t* lnk, const wchar_t* target, const wchar_t* workingFolder);

// The program a shortcut starts; empty when it cannot be read.
WideText shortcutTarget(const wchar_t* lnk);

// Where an installation puts its shortcuts: the desktop and the Start
// menu's Programs folder, of the user the program runs as or of all users.
enum class ShortcutPlace { Desktop, StartMenu };
// The folder (no trailing backslash; the Start menu's made when missing);
// empty when Windows cannot say.
WideText shortcutFolder(ShortcutPlace place, InstallScope scope);
// The desktop folder of the user the program runs as.
inline WideText desktopFolder() { return shortcutFolder(ShortcutPlace::Desktop, InstallScope::CurrentUser); }
