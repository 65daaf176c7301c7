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

// The install folder as the install label shows it now.
Text installFolder();

// Disk figures of `drive` ("d:") in whole megabytes; each out-value keeps
// the 0 the caller set when the query fails. Answers the query's success.
bool queryDiskSpace(const char* drive, int64_t* usedMB, int64_t* freeMB, int64_t* totalMB);

// The shell's folder browser, owned by `owner`; answers the chosen folder,
// or empty. The caller owns the answer.
Text browseForFolder(void* owner, const char* title);
