#pragma once
// What the uninstaller does, in order, made from the install list as plain
// values (no Windows calls), so that every case can be read from a table.
//
// The order keeps a failed run retryable: first every listed file is checked
// for another process holding it (a running product), and nothing is touched
// when one is; then the files, the shortcuts, the folders deepest first, the
// installed-apps entry, and only then the list and the uninstaller itself,
// so that a run stopped by a file or an entry that could not be removed
// leaves the list (and the uninstaller) for the next try. The install folder
// and the company folder above it go last, when empty.
#include "app/registration.h"
#include "runtime/list.h"
#include "runtime/wide.h"

enum class RemovalKind {
    CheckFree,            // a listed file: no other process may hold it
    RemoveFile,           // a listed file
    RemoveShortcut,       // a shortcut the installation made, when it still starts a program in the folder
    RemoveFolder,         // a listed folder, when empty
    RemoveEntry,          // the installed-apps entry: `path` is the key below the Uninstall key, `hive` its hive
    RemoveList,           // the install list
    RemoveSelf,           // the uninstaller's own file
    RemoveInstallFolder,  // the install folder, when empty
    RemoveCompanyFolder,  // the company folder above it, when it is the product's own and empty
};

struct RemovalAction {
    RemovalKind kind;
    WideText path;
    WideText hive;  // RemoveEntry only: "HKCU"
};

// The plan for `list`, read from `installFolder` (no trailing backslash).
// `desktopFolder` (no trailing backslash; may be empty) is where an earlier
// version's list, which names no shortcuts, had made its desktop shortcut.
List<RemovalAction> planRemoval(const InstallList& list, const wchar_t* installFolder, const wchar_t* desktopFolder);

// The folder above the install folder when it is the product's own company
// folder (the installer's default place: its name is the list's company);
// empty when the user chose another place, or when the install folder lies
// directly in a drive root or share, which has no such folder.
WideText ownCompanyFolder(const wchar_t* installFolder, const wchar_t* company);
