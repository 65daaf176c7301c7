#pragma once
#include <cstdint>

// The ZIP control's Progress event: moves the bar and, at 100 percent,
// finishes the installation (finish picture, shortcut, completion box,
// starting the product) and ends the installer. Runs on the worker thread.
void onExtractProgress(int32_t percent);
