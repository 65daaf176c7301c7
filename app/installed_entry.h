#pragma once
// The installed-apps entry in the registry: per user under HKEY_CURRENT_USER,
// per machine under HKEY_LOCAL_MACHINE's 32-bit view (as 32-bit installers
// write it, whatever the system). The install list names the hive: "HKCU"
// or "HKLM".
#include "app/registration.h"
#include "app/scope_rules.h"

// The hive's name in the install list.
const wchar_t* hiveName(InstallScope scope);
// The scope of a hive's name; false for a name that is neither.
bool scopeOfHive(const wchar_t* hive, InstallScope* scope);
// The hive's name as the log shows it: HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE.
const wchar_t* hiveLongName(InstallScope scope);

bool entryExists(InstallScope scope, const wchar_t* key);
// Creates or updates the entry; false when any value could not be written.
bool writeEntry(InstallScope scope, const wchar_t* key, const UninstallEntry& entry);
// Deletes the entry; one already gone counts as deleted. The Windows error
// otherwise.
long deleteEntry(InstallScope scope, const wchar_t* key);
