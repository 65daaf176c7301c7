#pragma once
// The uninstaller's command line: /S (no boxes) and /LOG=FILE (a UTF-8
// record of what was removed), in any letter case and order. Pure; no
// Windows calls.
#include <cstddef>

constexpr size_t kLogPathCapacity = 1024;

struct UninstallCommand {
    bool valid = true;   // false: an unknown switch or a /LOG= without a file
    bool silent = false;
    wchar_t logPath[kLogPathCapacity] = {};  // empty: no log
};

// Parses a whole command line as Windows hands it over (the program's own
// path first, quoted or not). A value may be quoted in whole ("/LOG=a b")
// or after the equals sign (/LOG="a b").
UninstallCommand parseUninstallCommand(const wchar_t* commandLine);
