/*
 * Holds one entry's compressed bytes in memory up to kMemoryPart, then in an unlinked temporary
 * file. Moves hand the file handle to the new owner, and copyTo writes the memory part, then the
 * spilled part.
 */
#include "tools/zippack/compressed_data.h"

#include <unistd.h>

#include <cstdlib>
#include <utility>

CompressedData::~CompressedData() { release(); }

// Members start at their defaults, so the release inside the assignment finds no file to close.
CompressedData::CompressedData(CompressedData&& other) noexcept { *this = std::move(other); }

CompressedData& CompressedData::operator=(CompressedData&& other) noexcept {
    if (this != &other) {
        release();
        method = other.method;
        flags = other.flags;
        crc = other.crc;
        size = other.size;
        text = other.text;
        spillFolder_ = std::move(other.spillFolder_);
        memory_ = std::move(other.memory_);
        // The source is left without a handle, so its destructor cannot close the file now owned
        // here.
        spill_ = std::exchange(other.spill_, nullptr);
        spilled_ = std::exchange(other.spilled_, 0);
    }
    return *this;
}

void CompressedData::release() {
    if (spill_) std::fclose(spill_);
    spill_ = nullptr;
    spilled_ = 0;
}

void CompressedData::clear() {
    release();
    memory_.clear();
    method = flags = 0;
    crc = 0;
    size = 0;
    text = false;
}

bool CompressedData::append(const unsigned char* bytes, size_t count) {
    // Once a file exists, every later append goes to it, which keeps the bytes in order. Holding
    // 1000000 bytes, an append of 100000 makes 1100000 > 1048576, so it spills.
    if (!spill_ && memory_.size() + count <= kMemoryPart) {
        memory_.insert(memory_.end(), bytes, bytes + count);
        return true;
    }
    if (!spill_) {
        std::string pattern = (spillFolder_.empty() ? std::string(".") : spillFolder_) + "/.zippack-XXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd < 0) return false;
        // Unlinked at once; the open handle keeps the file until fclose.
        unlink(pattern.c_str());
        spill_ = fdopen(fd, "w+b");
        if (!spill_) {
            close(fd);
            return false;
        }
    }
    spilled_ += count;
    return std::fwrite(bytes, 1, count, spill_) == count;
}

bool CompressedData::copyTo(std::FILE* out) const {
    if (!memory_.empty() && std::fwrite(memory_.data(), 1, memory_.size(), out) != memory_.size())
        return false;
    if (!spill_) return true;
    // Pending writes must be flushed, and the stream repositioned, before it is read back from the
    // start.
    if (std::fflush(spill_) != 0 || std::fseek(spill_, 0, SEEK_SET) != 0) return false;
    std::vector<unsigned char> piece(kMemoryPart);
    uint64_t left = spilled_;
    while (left > 0) {
        // n of 0 means the file holds fewer bytes than spilled_ counts, so copyTo answers false.
        size_t n = std::fread(piece.data(), 1, left < piece.size() ? left : piece.size(), spill_);
        if (n == 0 || std::fwrite(piece.data(), 1, n, out) != n) return false;
        left -= n;
    }
    return true;
}
