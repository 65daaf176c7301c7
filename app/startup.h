#pragma once
#include <cstdint>

// The installer's entry on the main thread: the command line, the runtime,
// the product state, the clean-up routine, the installation mutex, then the
// main window with its event bindings and the message loop (or, for /S, the
// installation without a window). Answers 0 when the loop has ended.
int32_t startUp();
