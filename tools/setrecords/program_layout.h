#pragma once
// The headers of a built Windows program (i686 or x86_64) as the records
// writer reads and rewrites them: where the data directories and the
// sections lie, and the alignments.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/pe_headers.h"
#include "tools/setrecords/image_bytes.h"

struct ProgramLayout {
    PeHeaders pe;
    bool i686 = false;  // else x86_64
    uint32_t imageBase = 0;  // i686 only: the relocations the writer rewrites are 32-bit
    uint32_t sectionAlignment = 0, fileAlignment = 0;
    size_t directoriesAt = 0;  // the data directories
    uint32_t directories = 0;  // their number
    std::vector<PeSection> sections;

    size_t directoryAt(int i) const { return directoriesAt + 8 * static_cast<size_t>(i); }
    size_t checksumAt() const { return pe.optionalAt + kChecksumAt; }
};

// Reads the headers of `b`, the file's first bytes (`fileSize` in all).
// Answers an empty text, or what is wrong (an English phrase): not a
// Windows program, not i686 or x86_64, damaged headers, a section whose
// stored bytes lie past the file's end.
std::string readProgramLayout(const ImageBytes& b, uint64_t fileSize, ProgramLayout* l);
