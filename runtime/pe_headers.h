#pragma once
// The headers of a Windows program (PE): where its file header, optional
// header and section table lie, and where an address of its image lies in
// its file. Plain byte arithmetic over the program's first bytes, no
// platform calls: the installer reads its own loaded image with it, the
// build machine's tools read program files.
#include <cstddef>
#include <cstdint>

struct PeHeaders {
    size_t fileHeaderAt = 0;   // the COFF file header, after "PE\0\0"
    size_t optionalAt = 0;     // the optional header
    size_t sectionsAt = 0;     // the section table, 40 bytes per section
    uint32_t sectionCount = 0;
    uint16_t machine = 0;      // 0x14C i686, 0x8664 x86_64, ...
    uint16_t magic = 0;        // 0x10B PE32, 0x20B PE32+
};

struct PeSection {
    size_t headerAt;  // its entry in the section table
    uint32_t virtualSize, virtualAddress, rawSize, rawAt;
};

// True when `bytes` start as a Windows program does: "MZ", and at the
// offset the DOS header gives, "PE\0\0" and a whole file header.
bool isWindowsProgram(const uint8_t* bytes, size_t length);

// Reads the headers of the program whose first `length` bytes are `bytes`.
// False unless it is a Windows program whose optional header's magic and
// whole section table lie within them.
bool readPeHeaders(const uint8_t* bytes, size_t length, PeHeaders* headers);

// Section `index` (below headers.sectionCount) of the table readPeHeaders found.
PeSection peSection(const uint8_t* bytes, const PeHeaders& headers, uint32_t index);

// Where the image bytes [rva, rva + size) lie in the program's file: inside
// one section's stored bytes. False when they are not all in one.
bool peFileOffset(const uint8_t* bytes, const PeHeaders& headers, uint64_t rva, uint64_t size,
                  uint64_t* offset);
