#include "app/hardening.h"

#include <windows.h>

namespace {

// DLLs that are not KnownDLLs and that Windows' components load by name
// while this program runs (Wine's load trace of a whole installation, and
// what Windows' shell, COM and theming bring in on top).
const wchar_t* const kPreloads[] = {
    L"uxtheme.dll", L"dwmapi.dll",   L"msimg32.dll", L"version.dll", L"userenv.dll",
    L"propsys.dll", L"profapi.dll",  L"cryptbase.dll", L"sspicli.dll", L"ntmarta.dll",
    L"winmm.dll",   L"shcore.dll",   L"windows.storage.dll", L"textshaping.dll",
    L"linkinfo.dll", L"ntshrui.dll", L"srvcli.dll",  L"cscapi.dll", L"apphelp.dll",
    L"edputil.dll", L"iertutil.dll", L"urlmon.dll",  L"netutils.dll", L"wkscli.dll",
    L"msasn1.dll",  L"cryptsp.dll",  L"rsaenh.dll",  L"bcrypt.dll", L"winsta.dll",
    L"wtsapi32.dll", L"mpr.dll",     L"explorerframe.dll", L"duser.dll", L"dui70.dll",
    L"oleacc.dll",  L"cfgmgr32.dll", L"devobj.dll",  L"setupapi.dll", L"wintypes.dll",
    L"comdlg32.dll",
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

void preloadSystemDlls(bool restricted) {
    wchar_t path[MAX_PATH];
    UINT folder = GetSystemDirectoryW(path, MAX_PATH);
    for (const wchar_t* name : kPreloads) {
        if (restricted) {
            LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
            continue;
        }
        // Without the flag: the full path in the system folder.
        size_t n = wcslen(name);
        if (folder == 0 || folder + 1 + n >= MAX_PATH) continue;
        path[folder] = L'\\';
        wcscpy(path + folder + 1, name);
        LoadLibraryW(path);
    }
}
