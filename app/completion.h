#pragma once
#include <cstdint>

#include "runtime/text.h"

// The ZIP control's Progress event: moves the bar and, at 100 percent,
// finishes the installation (finish picture, shortcut, completion box,
// starting the product) and ends the installer. Runs on the worker thread.
void onExtractProgress(int32_t percent);

// The steps of the finish that an unattended run shares with the window.
// The bar's position for a percentage of the items.
void moveProgressBar(int32_t percent);
// The finish picture on the start button.
void showFinishPicture();
// The desktop shortcut's path before ".lnk" is added (see shortcutFileName).
Text desktopShortcutPath();
// Saves the desktop shortcut to the product's program in `installFolder`,
// started in that folder. Answers true when it was saved. Needs COM on the calling thread.
bool makeDesktopShortcut(const char* installFolder);
