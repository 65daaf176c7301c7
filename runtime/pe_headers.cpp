/*
 * Checks whether bytes form a Windows program and locates its headers by plain offset arithmetic
 * over a caller's buffer. fileHeaderAt checks "MZ", follows the DOS header's pointer, and checks
 * the "PE\0\0" signature and a whole file header. isWindowsProgram and readPeHeaders build on it,
 * and readPeHeaders also checks that the section table fits. peSection and peFileOffset check no
 * bounds themselves, so they need a PeHeaders that readPeHeaders accepted for the same bytes.
 */
#include "runtime/pe_headers.h"

#include <cstring>

namespace {

constexpr size_t kDosHeaderSize = 64;
constexpr size_t kNewHeaderField = 0x3C;  // the DOS header's offset of "PE\0\0"
constexpr size_t kFileHeaderSize = 20;
constexpr size_t kSectionEntrySize = 40;

// The fields are little-endian, as every machine these programs run on is:
// a plain copy reads them (the smallest code in the installer).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "PE fields are read as the machine's own");
uint32_t le16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
uint32_t le32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Where the file header lies, or 0 when the bytes are no Windows program.
size_t fileHeaderAt(const uint8_t* b, size_t length) {
    if (length < kDosHeaderSize || b[0] != 'M' || b[1] != 'Z') return 0;
    const size_t pe = le32(b + kNewHeaderField);
    // Testing pe > length first keeps length - pe from wrapping; then the 4 signature bytes and
    // the 20-byte file header must still fit.
    if (pe > length || length - pe < 4 + kFileHeaderSize) return 0;
    if (b[pe] != 'P' || b[pe + 1] != 'E' || b[pe + 2] || b[pe + 3]) return 0;
    return pe + 4;
}

}  // namespace

bool isWindowsProgram(const uint8_t* bytes, size_t length) { return fileHeaderAt(bytes, length) != 0; }

bool readPeHeaders(const uint8_t* b, size_t length, PeHeaders* h) {
    const size_t at = fileHeaderAt(b, length);
    if (at == 0) return false;
    h->fileHeaderAt = at;
    h->machine = static_cast<uint16_t>(le16(b + at));
    h->sectionCount = le16(b + at + 2);
    h->optionalAt = at + kFileHeaderSize;
    h->sectionsAt = h->optionalAt + le16(b + at + 16);
    // The size of at least 2 puts the magic inside the optional header, and so within length.
    // Dividing avoids overflowing count * 40: with length 1024 and sectionsAt 400, (1024 - 400) /
    // 40 = 15 sections at most.
    if (h->sectionsAt < h->optionalAt + 2 || h->sectionsAt > length ||
        (length - h->sectionsAt) / kSectionEntrySize < h->sectionCount)
        return false;
    h->magic = static_cast<uint16_t>(le16(b + h->optionalAt));
    return true;
}

PeSection peSection(const uint8_t* b, const PeHeaders& h, uint32_t index) {
    // The index is not checked; it must be below sectionCount.
    const size_t at = h.sectionsAt + kSectionEntrySize * index;
    return {at, le32(b + at + 8), le32(b + at + 12), le32(b + at + 16), le32(b + at + 20)};
}

bool peFileOffset(const uint8_t* b, const PeHeaders& h, uint64_t rva, uint64_t size, uint64_t* offset) {
    for (uint32_t i = 0; i < h.sectionCount; ++i) {
        const PeSection s = peSection(b, h, i);
        // The range must fit inside the section's stored bytes (rawSize), not its virtual size,
        // and the first such section wins: a virtualAddress of 0x1000, rawAt of 0x400, rva of
        // 0x1010 and size of 4 give offset 0x410.
        if (rva < s.virtualAddress || rva + size > uint64_t{s.virtualAddress} + s.rawSize) continue;
        *offset = s.rawAt + (rva - s.virtualAddress);
        return true;
    }
    return false;
}
