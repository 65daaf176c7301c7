#pragma once
// The install location: the default install folder from the free space on
// D:, and the user's choice through the folder browser. In the window the
// folder lives in the caption of the install label; installFolder() reads it
// back. Paths are UTF-16.
#include <cstdint>

#include "runtime/wide.h"

// The main window's created event: window geometry and the starting install
// folder in the install label.
void onWindowCreated();

// A press of the left button on the install label: the folder browser.
void onInstallLabelPressed(int32_t x, int32_t y, int32_t keys);

// The default install folder: D: or C: by the free space on D:, the
// company folder and the product name.
WideText defaultInstallFolder();
// The folder a run starts with: the one the command line gave, else the
// default.
WideText startingInstallFolder();

// The install folder as the install label shows it now.
WideText installFolder();

// Disk figures of `drive` (L"d:") in whole megabytes; each out-value keeps
// the 0 the caller set when the query fails. Answers the query's success.
bool queryDiskSpace(const wchar_t* drive, int64_t* usedMB, int64_t* freeMB, int64_t* totalMB);

// The shell's folder browser, owned by `owner`; answers the chosen folder,
// or empty.
WideText browseForFolder(void* owner, const char* title);
