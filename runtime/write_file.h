#pragma once
// The write-file service: puts byte sets into a file, one after another.
#include <initializer_list>

#include "runtime/text.h"

// Creates `path` (a GBK text), or truncates it if it exists, with exclusive
// access, writes the data bytes of each part in order and closes the file.
// Only the data reaches the file, never the dimension and length fields; an
// empty part (null, or a length of 0 or less) writes nothing, so with only
// empty parts the file is left empty. Answers true when the file was opened
// and every write and the close succeeded; false for an empty path or on any
// failure, in which case a partly written file stays on disk.
// A part that is a constant of the program is copied from the program's own
// file, through a small buffer: a large one (the product archive) would
// otherwise stay in the process's working set once read.
bool writeFile(const char* path, std::initializer_list<const ByteSetRecord*> parts);
// The same for a UTF-16 path.
bool writeFile(const wchar_t* path, std::initializer_list<const ByteSetRecord*> parts);

// Writes the data bytes of each part in order to an open file (a Windows
// handle with write access), at its current position; the file stays open.
// Answers true when every write succeeded.
bool writeToFile(void* file, std::initializer_list<const ByteSetRecord*> parts);

// Where the bytes [p, p + size) of the program's image lie in the program's
// file: the section that holds them, taken back from its virtual address to
// its raw data. False when they are not all in one section's file data.
bool fileOffsetInImage(const void* p, size_t size, uint64_t* offset);
