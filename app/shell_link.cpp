#include "app/shell_link.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "runtime/owners.h"

namespace {

// The shell-link class and the two interfaces used, defined here rather than
// linked from libuuid, which brings a whole table of identifiers along.
constexpr CLSID kShellLinkClass = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kShellLinkW = {0x000214F9, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

bool openLink(ComPtr<IShellLinkW>* link, ComPtr<IPersistFile>* file) {
    return SUCCEEDED(CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, kShellLinkW, link->out())) &&
           SUCCEEDED((*link)->QueryInterface(kPersistFile, file->out()));
}

}  // namespace

bool saveShortcut(const wchar_t* lnk, const wchar_t* target, const wchar_t* workingFolder) {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (!openLink(&link, &file)) return false;
    link->SetPath(target);
    link->SetWorkingDirectory(workingFolder);
    link->SetShowCmd(SW_SHOW);
    return SUCCEEDED(file->Save(lnk, TRUE));
}

WideText shortcutTarget(const wchar_t* lnk) {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    wchar_t target[MAX_PATH] = {};
    if (!openLink(&link, &file) || FAILED(file->Load(lnk, STGM_READ))) return WideText();
    // The item list holds the target's names in UTF-16; the path the link
    // also keeps may have passed through the ANSI code page (Wine's does).
    CoTaskMemory<ITEMIDLIST> item;
    if (SUCCEEDED(link->GetIDList(item.out())) && item && SHGetPathFromIDListW(item.get(), target))
        return WideText::of(target);
    return SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, 0)) ? WideText::of(target) : WideText();
}

WideText shortcutFolder(ShortcutPlace place, InstallScope scope) {
    const bool allUsers = scope == InstallScope::AllUsers;
    const int which = place == ShortcutPlace::Desktop ? (allUsers ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY)
                                                      : (allUsers ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS);
    wchar_t folder[MAX_PATH];
    // The Start menu's Programs folder is made when missing; the desktop is the user's own.
    const int create = place == ShortcutPlace::StartMenu ? CSIDL_FLAG_CREATE : 0;
    if (FAILED(SHGetFolderPathW(nullptr, which | create, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return WideText();
    WideText path = WideText::of(folder);
    size_t n = path.size();
    return n > 3 && folder[n - 1] == L'\\' ? WideText(folder, n - 1) : path;
}
