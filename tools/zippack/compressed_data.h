#pragma once
// One file's data as it goes into the archive. The compressed bytes are
// kept in memory up to kMemoryPart; the rest go to a temporary file of their
// own, made in a given folder and unlinked at once (it goes away with its
// handle), so that what an entry holds in memory is bounded whatever the
// file's size.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CompressedData {
public:
    static constexpr size_t kMemoryPart = 1 << 20;

    CompressedData() = default;
    // `spillFolder`: where the temporary file goes, if one is needed.
    explicit CompressedData(std::string spillFolder) : spillFolder_(std::move(spillFolder)) {}
    ~CompressedData();
    CompressedData(CompressedData&& other) noexcept;
    CompressedData& operator=(CompressedData&& other) noexcept;
    CompressedData(const CompressedData&) = delete;
    CompressedData& operator=(const CompressedData&) = delete;

    // Appends compressed bytes; false (errno set) when the temporary file
    // cannot be made or written.
    bool append(const unsigned char* bytes, size_t count);
    // Writes every compressed byte to `out`, in order; false when a read
    // or a write fails.
    bool copyTo(std::FILE* out) const;
    // Back to empty: no bytes and the fields below at their start (the
    // spill folder stays).
    void clear();
    uint64_t compressedSize() const { return memory_.size() + spilled_; }

    uint16_t method = 0;  // kMethodDeflated, kMethodLzma or kMethodStored
    uint16_t flags = 0;   // general-purpose flags the method asks for
    uint32_t crc = 0;     // CRC-32 of the file's bytes
    uint64_t size = 0;    // the file's size
    bool text = false;    // deflate judged the bytes to be text

private:
    void release();

    std::string spillFolder_;
    std::vector<unsigned char> memory_;
    std::FILE* spill_ = nullptr;
    uint64_t spilled_ = 0;
};
