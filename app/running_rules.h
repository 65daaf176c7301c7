#pragma once
// The rules about programs that run from an install folder, as plain code
// (no Windows calls): whether a program's image lies in a folder, and the
// list of programs found, which running_product.cpp fills from Windows'
// answers.
#include <cstdint>

#include "runtime/list.h"
#include "runtime/wide.h"

// True when the program file `image` (a full path, as Windows reports a
// process's image) lies in `folder` or in a folder below it. Letter case
// does not count (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and
// full-width Latin letters, as the file system folds them), nor a "\\?\"
// prefix on either path ("\\?\UNC\server\share" is "\\server\share"), nor
// "/" for "\", nor separators at the folder's end. "C:\A" holds
// "C:\A\x.exe" and "C:\A\b\x.exe", not "C:\AB\x.exe" nor "C:\A" itself.
// An empty folder holds nothing.
bool imageLiesIn(const wchar_t* image, const wchar_t* folder);

// A program running from the install folder.
struct RunningProgram {
    uint32_t processId;
    uint64_t started;  // the process's creation time (a FILETIME's 100 ns), 0 when unknown
    WideText name;     // its image's full path, or the Restart Manager's name for it
};

// Adds a program unless its process is listed already (the same process
// may be found by the Restart Manager and by the process snapshot).
void addRunningProgram(List<RunningProgram>* programs, uint32_t processId, uint64_t started, const wchar_t* name);

// True for the name of a program file: it ends in ".exe", letter case aside.
bool isProgramFileName(const wchar_t* name);

// The programs' names, one a line (CRLF between them), each once (two
// copies of one program are named once), for a box.
WideText runningProgramNames(const List<RunningProgram>& programs);
