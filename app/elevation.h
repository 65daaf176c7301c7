#pragma once
// Elevation: what this process's token says, starting this program again
// elevated, and starting the product with the signed-in user's own rights.
#include <cstdint>

#include "app/scope_rules.h"

TokenFacts processTokenFacts();
// Whether this process is the copy restartElevated started.
bool restartedForElevation();

// Starts this program again, elevated (the usual consent prompt), with the
// same arguments; waits for it and answers its exit code: 1602 when the
// user declined, 1603 when it could not be started.
int32_t restartElevated();

// Starts the program in a normal window, in `folder`, and waits at most a
// second for it to become idle (productStartRoute: through the signed-in
// user's shell when this process is elevated and the shell is not).
void startProduct(const wchar_t* program, const wchar_t* folder);
