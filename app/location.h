#pragma once
// The install location: the default install folder from the free space on
// D:, and the user's choice through the folder browser. The folder lives
// only in the caption of the install label; installFolder() reads it back.
#include <cstdint>

#include "runtime/text.h"

// The main window's created event: window geometry, the drive choice, the
// brand and product selection, the default install folder.
void onWindowCreated();

// A press of the left button on the install label: the folder browser.
void onInstallLabelPressed(int32_t x, int32_t y, int32_t keys);

// The default install folder: D: or C: by the free space on D:, the brand
// row's company folder and the product name (it selects brand and product).
Text defaultInstallFolder();
// The folder the run starts with: the one the command line gave, else the
// default.
Text startingInstallFolder();

// The install folder as the install label shows it now.
Text installFolder();

// Disk figures of `drive` ("d:") in whole megabytes; each out-value keeps
// the 0 the caller set when the query fails. Answers the query's success.
bool queryDiskSpace(const char* drive, int64_t* usedMB, int64_t* freeMB, int64_t* totalMB);

// The shell's folder browser, owned by `owner`; answers the chosen folder,
// or empty. The caller owns the answer.
Text browseForFolder(void* owner, const char* title);
