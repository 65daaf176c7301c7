#pragma once
#include <string>

// Ends the run: prints "zippack: SUBJECT: PROBLEM" (or the --as name),
// removes the archive being written, if any, and exits with code 1. Call it
// on the main thread only.
[[noreturn]] void fail(const std::string& subject, const std::string& problem);
