#pragma once
// Writes the ZIP records of the product archive, in the form the installer's
// extractor expects and with the same bytes for the same inputs:
//   - names in GBK with "/" separators, folder names ending in "/"; a name
//     GBK cannot hold in UTF-8, with general-purpose bit 11;
//   - files deflated (method 8) or compressed with LZMA (method 14, without
//     end marker), folders stored with sizes 0; no other general-purpose
//     flag but LZMA's;
//   - version needed 20 for deflated files, 63 for LZMA ones and 10 for
//     folders, version made by 2.0 on host 0 (MS-DOS), external attributes
//     0x20 (archive) or 0x10 (folder), internal attributes 1 for a file that
//     deflate judged to be text, else 0;
//   - no extra field in the local headers, one NTFS time field (tag 0x000A,
//     36 bytes) in each central record; the DOS time and the NTFS times all
//     come from one given time, never from the files;
//   - one disk, no comment, no zip64 records.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/zippack/compressed_data.h"

class ZipWriter {
public:
    // Writes to `out` (positioned at its start), stamping every entry with
    // `unixSeconds` (tools/shared/pack_time.h).
    ZipWriter(std::FILE* out, int64_t unixSeconds);

    // Each answers false when the archive would reach 4 GiB (offsets and sizes
    // are 32 bits) or a write fails; the archive is then unusable.
    // `utf8`: the name is UTF-8 (else GBK).
    bool addFolder(const std::string& name, bool utf8);
    bool addFile(const std::string& name, bool utf8, const CompressedData& data);
    bool finish();  // the central directory and the end record

    uint64_t size() const { return position_; }

private:
    bool addEntry(const std::string& name, bool utf8, bool folder, const CompressedData* data);
    bool write(const void* bytes, size_t count);

    struct Record {
        std::string name;
        bool folder, text;
        uint16_t method, flags;
        uint32_t crc, compressedSize, size, offset;
    };
    std::FILE* out_;
    uint32_t dosTime_;
    std::vector<unsigned char> ntfsTimes_;
    std::vector<Record> records_;
    uint64_t position_ = 0;
};
