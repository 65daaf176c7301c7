#pragma once
// The temporary archive, held open from its creation until it is deleted:
// nobody else can write, rename or delete it meanwhile, and the extraction
// reads it only through this hold, so what is unpacked is what was written.
#include "runtime/wide.h"
#include "unzip/file_seam.h"

enum class HoldResult { Created, NameTaken, Failed };

// Creates `path` as a new file (never one that exists) and holds it:
// NameTaken when something of that name is already there.
HoldResult holdNewArchive(const wchar_t* path);

// Writes the product archive into the held file; false on any failure.
bool writeHeldArchive();

// The path of the held archive, as Windows takes it and as the extraction
// engine names it (UTF-8); empty when none is held.
const wchar_t* heldArchivePath();
const char* heldArchiveEnginePath();

// The file seam for the extraction: the held archive's path is read through
// new handles opened from the hold (never by name); every other path goes to
// the platform's seam.
const FileSeam& heldArchiveSeam();

// Deletes the held archive through the hold and lets it go; nothing when
// none is held. False when a held archive could not be deleted.
bool deleteHeldArchive();
