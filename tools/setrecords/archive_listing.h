#pragma once
// What a product archive holds, read from its central directory: each
// item's path and size. The records writer checks the install paths with it
// and the inspection counts it; nothing is unpacked.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ArchiveItem {
    std::string path;  // UTF-8, "\" between folders, no trailing separator
    bool folder = false;
    uint64_t size = 0;  // unpacked bytes
};

// Reads the directory of the archive of `length` bytes at offset `at` of
// `file` into *items. Names flagged UTF-8 are read as UTF-8, others as GBK
// (as the installer reads them). Answers an empty text, or what is wrong
// (an English phrase): an archive without an end record, one that ZIP64
// describes, a damaged directory.
std::string listArchive(std::FILE* file, uint64_t at, uint64_t length, std::vector<ArchiveItem>* items);
