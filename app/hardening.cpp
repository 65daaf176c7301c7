#include "app/hardening.h"

#include <windows.h>

#include "app/command_line.h"

namespace {

// DLLs that are not KnownDLLs and that Windows' components load by name
// while this program runs (Wine's load trace of a whole installation, and
// what Windows' shell, COM and theming bring in on top), in two lists.
//
// What the installation itself uses in every run mode: files, folders and
// their permissions, the shell's folders and the shortcut.
const wchar_t* const kInstallationPreloads[] = {
    L"version.dll",  L"userenv.dll", L"propsys.dll",  L"profapi.dll", L"cryptbase.dll",
    L"sspicli.dll",  L"ntmarta.dll", L"windows.storage.dll", L"linkinfo.dll", L"ntshrui.dll",
    L"srvcli.dll",   L"cscapi.dll",  L"apphelp.dll",  L"edputil.dll", L"iertutil.dll",
    L"urlmon.dll",   L"netutils.dll", L"wkscli.dll",  L"msasn1.dll",  L"cryptsp.dll",
    L"rsaenh.dll",   L"bcrypt.dll",  L"winsta.dll",   L"wtsapi32.dll", L"mpr.dll",
};
// What only windows and boxes use: theming, window frames, pictures, DPI,
// text shaping, sounds, screen readers and the folder browser.
const wchar_t* const kWindowPreloads[] = {
    L"uxtheme.dll",  L"dwmapi.dll",  L"msimg32.dll",  L"winmm.dll",   L"shcore.dll",
    L"textshaping.dll", L"oleacc.dll", L"comdlg32.dll", L"explorerframe.dll", L"duser.dll",
    L"dui70.dll",    L"cfgmgr32.dll", L"devobj.dll",  L"setupapi.dll", L"wintypes.dll",
};

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

}  // namespace

bool restrictDllSearch() {
    // Looked up rather than imported: Windows before 8 has it only with an
    // update; without it, taking the current folder out of the search is
    // what remains.
    auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return true;
    SetDllDirectoryW(L"");
    return false;
}

namespace {

void preload(const wchar_t* const* names, size_t count, bool restricted) {
    wchar_t path[MAX_PATH];
    UINT folder = restricted ? 0 : GetSystemDirectoryW(path, MAX_PATH);
    for (const wchar_t* const* name = names; name != names + count; ++name) {
        if (restricted) {
            LoadLibraryExW(*name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
            continue;
        }
        // Without the flag: the full path in the system folder.
        size_t n = wcslen(*name);
        if (folder == 0 || folder + 1 + n >= MAX_PATH) continue;
        path[folder] = L'\\';
        wcscpy(path + folder + 1, *name);
        LoadLibraryW(path);
    }
}

}  // namespace

void preloadSystemDlls(bool restricted, bool withWindow) {
    preload(kInstallationPreloads, sizeof kInstallationPreloads / sizeof *kInstallationPreloads, restricted);
    if (withWindow) preload(kWindowPreloads, sizeof kWindowPreloads / sizeof *kWindowPreloads, restricted);
}

bool runShowsWindows(uint32_t givenSwitches) {
    return (givenSwitches & SwitchVerySilent) == 0 || (givenSwitches & SwitchHelp) != 0;
}
