#pragma once
#include <cstdint>

// The installer's entry on the main thread: the runtime, the product state,
// the clean-up routine, the main window with its event bindings and the
// message loop. Answers 0 when the loop has ended.
int32_t startUp();
