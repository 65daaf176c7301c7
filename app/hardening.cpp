#include "app/hardening.h"

#include <windows.h>

#include "app/command_line.h"

namespace {

// DLLs that are not KnownDLLs and that Windows' components load by name
// while this program runs (Wine's load trace of a whole installation, and
// what Windows' shell, COM and theming bring in on top), in two lists.
//
// What the installation itself uses in every run mode: files and folders
// with their owners and permissions, the user's profile and known folders,
// the shortcut.
const wchar_t* const kInstallationPreloads[] = {
    L"ntmarta.dll", L"cryptbase.dll", L"sspicli.dll", L"userenv.dll", L"profapi.dll",
    L"windows.storage.dll", L"propsys.dll", L"linkinfo.dll",
};
// What windows, boxes and the shell's folder browser bring in: theming,
// window frames, pictures, DPI, text shaping, sounds, screen readers, the
// browser's own parts, its network places, zones, sessions and the
// shell's certificate checks. An unattended run without a window (/S)
// loads none of these: each costs memory (about 5 MB together under Wine
// for the non-window ones alone), and the search restriction still covers
// whatever a component loads by name with the default search.
const wchar_t* const kWindowPreloads[] = {
    L"uxtheme.dll",  L"dwmapi.dll",  L"msimg32.dll",  L"winmm.dll",   L"shcore.dll",
    L"textshaping.dll", L"oleacc.dll", L"comdlg32.dll", L"explorerframe.dll", L"duser.dll",
    L"dui70.dll",    L"cfgmgr32.dll", L"devobj.dll",  L"setupapi.dll", L"wintypes.dll",
    L"version.dll",  L"apphelp.dll", L"ntshrui.dll",  L"srvcli.dll",  L"cscapi.dll",
    L"netutils.dll", L"wkscli.dll",  L"mpr.dll",      L"edputil.dll", L"iertutil.dll",
    L"urlmon.dll",   L"winsta.dll",  L"wtsapi32.dll", L"msasn1.dll",  L"cryptsp.dll",
    L"rsaenh.dll",   L"bcrypt.dll",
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
