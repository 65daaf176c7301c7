#pragma once
// The install worker: a click on the start button writes the product archive
// to a temporary file and unpacks it into the install folder on a thread of
// its own.
#include "runtime/text.h"

// The start button's clicked event: the warning box, then the worker.
void onStartClicked();

// Writes the product archive to the temporary folder or, failing that, to
// the root of the install folder's drive, under a name no file has yet.
// Answers its path (kept for deleteArchiveWritten), empty when neither
// could be written.
Text writeTemporaryArchive(const char* installFolder);

// Deletes the temporary archive that this run wrote, if any. Worker thread.
void deleteArchiveWritten();

// Special folders: 3 the desktop, 11 the temporary folder; each ends in a
// backslash, or is empty when Windows cannot say.
constexpr int kDesktopFolder = 3;
constexpr int kTemporaryFolder = 11;
Text specialFolder(int which);
