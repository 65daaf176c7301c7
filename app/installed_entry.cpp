/*
 * Reads and writes the installed-apps entry of one install scope in the registry. Each call maps
 * the scope to its hive and view, builds the key path under kUninstallKeyParent, then opens,
 * creates or deletes that key. The hive names "HKCU" and "HKLM" travel through the install list
 * and are turned back into a scope here.
 */
#include "app/installed_entry.h"

#include <windows.h>

#include "app/deployment.h"
#include "runtime/owners.h"

namespace {

HKEY rootOf(InstallScope scope) {
    return scope == InstallScope::AllUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// A 32-bit program sees the 32-bit view anyway; a 64-bit one (the test
// build) asks for it, so that both write where the shipped installer does.
REGSAM viewOf(InstallScope scope) { return scope == InstallScope::AllUsers ? KEY_WOW64_32KEY : 0; }

WideText keyPath(const wchar_t* key) { return wideConcat({kUninstallKeyParent, key}); }

}  // namespace

const wchar_t* hiveName(InstallScope scope) { return scope == InstallScope::AllUsers ? L"HKLM" : L"HKCU"; }

const wchar_t* hiveLongName(InstallScope scope) {
    return scope == InstallScope::AllUsers ? L"HKEY_LOCAL_MACHINE" : L"HKEY_CURRENT_USER";
}

// On false, `*scope` is left as it was.
bool scopeOfHive(const wchar_t* hive, InstallScope* scope) {
    for (InstallScope s : {InstallScope::CurrentUser, InstallScope::AllUsers}) {
        if (samePath(hive, hiveName(s))) {
            *scope = s;
            return true;
        }
    }
    return false;
}

// Any failure to open, access denied included, counts as no entry.
bool entryExists(InstallScope scope, const wchar_t* key) {
    RegistryKey opened;
    return RegOpenKeyExW(rootOf(scope), keyPath(key), 0, KEY_READ | viewOf(scope), opened.out()) == ERROR_SUCCESS;
}

bool writeEntry(InstallScope scope, const wchar_t* key, const UninstallEntry& entry) {
    RegistryKey opened;
    if (RegCreateKeyExW(rootOf(scope), keyPath(key), 0, nullptr, 0, KEY_SET_VALUE | viewOf(scope), nullptr,
                        opened.out(), nullptr) != ERROR_SUCCESS)
        return false;
    // A failed value does not stop the loop: the remaining values are still written, and the
    // answer is false at the end.
    bool written = true;
    for (const EntryValue& v : entry.values) {
        // Copied into a DWORD so that exactly four bytes are handed over as REG_DWORD.
        DWORD number = v.number;
        LONG result = v.isNumber
                          ? RegSetValueExW(opened.get(), v.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                           sizeof number)
                          : RegSetValueExW(opened.get(), v.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.text.c_str()),
                                           static_cast<DWORD>((v.text.size() + 1) * sizeof(wchar_t)));
        written = written && result == ERROR_SUCCESS;
    }
    return written;
}

long deleteEntry(InstallScope scope, const wchar_t* key) {
    // RegDeleteKeyExW removes only a key without subkeys.
    LONG result = RegDeleteKeyExW(rootOf(scope), keyPath(key), viewOf(scope), 0);
    return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}
