#pragma once
// Little-endian fields of program images and archives, and the PE checksum,
// for the records writer's files.
#include <cstddef>
#include <cstdint>
#include <vector>

using ImageBytes = std::vector<unsigned char>;

inline uint32_t get16(const ImageBytes& b, size_t at) { return b[at] | b[at + 1] << 8; }
inline uint32_t get32(const ImageBytes& b, size_t at) {
    return get16(b, at) | static_cast<uint32_t>(get16(b, at + 2)) << 16;
}
inline void set16(ImageBytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}
inline void set32(ImageBytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void put16(ImageBytes& b, uint32_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
inline void put32(ImageBytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
inline uint64_t alignUp(uint64_t v, uint32_t alignment) { return (v + alignment - 1) / alignment * alignment; }

// The PE checksum, over the bytes in file order: the 16-bit words summed
// with end-around carry, plus the file's length. The checksum field itself
// must be added as zeros.
class PeChecksum {
public:
    void add(const unsigned char* p, size_t n) {
        for (size_t i = 0; i < n; ++i, ++length_) sum_ += length_ % 2 ? p[i] << 8 : p[i];
    }
    uint32_t value() const {
        uint64_t sum = sum_;
        while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
        return static_cast<uint32_t>(sum + length_);
    }

private:
    uint64_t sum_ = 0, length_ = 0;
};

// Where the fields of the optional header that the records writer reads and
// writes lie, from its start (the same in PE32 and PE32+ up to the data
// directories).
constexpr size_t kInitialisedDataAt = 8;
constexpr size_t kImageBaseAt = 28;  // PE32 only
constexpr size_t kSectionAlignmentAt = 32;
constexpr size_t kFileAlignmentAt = 36;
constexpr size_t kImageSizeAt = 56;
constexpr size_t kChecksumAt = 64;
// The data directories start here in PE32 and PE32+; their count before them.
constexpr size_t kDirectoriesAtPe32 = 96;
constexpr size_t kDirectoriesAtPe32Plus = 112;
// The data directories the writer moves or drops.
constexpr int kResourceDirectory = 2;
constexpr int kSecurityDirectory = 4;
constexpr int kRelocationDirectory = 5;
// The file header's link time stamp, from its start.
constexpr size_t kTimeStampAt = 4;
// A section header's fields.
constexpr size_t kSectionVirtualSizeAt = 8;
constexpr size_t kSectionAddressAt = 12;
constexpr size_t kSectionRawSizeAt = 16;
constexpr size_t kSectionRawAt = 20;
