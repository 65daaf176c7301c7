#pragma once
// The install list's file in an install folder (UTF-16 path, no trailing
// backslash): read (false when there is none or it is not a list) and
// written (false on any failure). Shared with the uninstaller.
#include "app/registration.h"

bool readInstallList(const wchar_t* folder, InstallList* list);
bool writeInstallList(const wchar_t* folder, const InstallList& list);
