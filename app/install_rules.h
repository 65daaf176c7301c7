#pragma once
// The installer's pure rules: the brand table, disk figures, the drive
// choice, the folder browser's answer and the paths of the install road.
// Paths are UTF-16. No Windows calls here.
#include <cstdint>

#include "runtime/text.h"
#include "runtime/wide.h"

struct BrandRow {
    int32_t number;
    const char* companyFolder;  // GBK, ends in a backslash
    const char* productList;    // GBK, names separated by "|"
};

// The row for a brand number; null for a number without a row (6, 12, 18).
const BrandRow* findBrandRow(int32_t brandNumber);

// Disk figures in whole megabytes, converted in place from the byte counts
// (caller's bytes available, total bytes, total free bytes) through double
// arithmetic with truncation, as the counts are reported.
struct DiskFigures {
    int64_t usedMB;
    int64_t freeMB;
    int64_t totalMB;
};
DiskFigures megabytesFromBytes(int64_t availableToCaller, int64_t totalBytes, int64_t totalFree);

// "D:\\" when D: has at least 1000 MB free in total, else "C:\\".
const wchar_t* chooseDriveRoot(int64_t freeMB);

// Removes leading and trailing spaces, ASCII and full-width (U+3000).
WideText trimBlanks(const wchar_t* s);

// The folder browser's answer from what the dialog left: the display name
// and, when an item was chosen, its file-system path (null if the lookup
// failed). Empty means "no choice".
WideText folderBrowserAnswer(const wchar_t* displayName, bool itemChosen, const wchar_t* path);

// Candidate names for the temporary archive in a folder: "tool.zip" first,
// then "tool-1.zip", "tool-2.zip", ... so that a file the installer did not
// write is never replaced. `attempt` counts from 0.
WideText archiveCandidate(const wchar_t* folderPrefix, int attempt);

// The folder of `path` that lies directly in a drive root: "C:\\Zorvane软件"
// for "C:\\Zorvane软件\\Zorvane工具11", the path itself for "E:\\Zorvane工具11".
// Empty when the path does not begin with a drive root ("X:\\") followed by
// a name.
WideText folderAtDriveRoot(const wchar_t* path);

// `path` with "\\" appended unless it already ends in one.
WideText withBackslash(const wchar_t* path);
