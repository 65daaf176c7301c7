#pragma once
// The install worker: a click on the start button writes the product archive
// to a temporary file and unpacks it into the install folder on a thread of
// its own.
#include "runtime/text.h"

// The start button's clicked event: the warning box, then the worker.
void onStartClicked();

// Writes the product archive to the temporary folder or, failing that, to
// the root of the install folder's drive, under a name no file has yet, and
// keeps it held (see held_archive.h: heldArchivePath, heldArchiveSeam) until
// deleteArchiveWritten. False, with the Windows error as the last error,
// when neither could be written.
bool writeTemporaryArchive(const char* installFolder);

// Deletes the temporary archive that this run wrote, through its hold, if
// any; false when it could not be deleted. Worker thread.
bool deleteArchiveWritten();

// Special folders: 3 the desktop, 11 the temporary folder; each ends in a
// backslash, or is empty when Windows cannot say. The worker still joins
// "\\" before the archive's name: Windows reads the doubled backslash as one,
// and an empty folder then gives the root of the current drive.
constexpr int kDesktopFolder = 3;
constexpr int kTemporaryFolder = 11;
Text specialFolder(int which);
