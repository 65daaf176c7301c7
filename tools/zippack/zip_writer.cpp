/*
 * Builds a ZIP archive in one pass. addFolder and addFile each write a local header followed by
 * the entry's compressed bytes and keep a Record of the entry. finish then writes the central
 * directory from those records, followed by the end record. position_ tracks every byte written
 * and supplies each record's offset, and finish must come after the last entry.
 */
#include "tools/zippack/zip_writer.h"

#include <ctime>

#include "unzip/item_record.h"
#include "unzip/zip_format.h"

namespace {

constexpr uint64_t kLimit = kClassicLimit;  // the writer makes no ZIP64 records
constexpr uint16_t kVersionMadeBy = kVersionDeflate;
constexpr uint32_t kAttributeFile = kAttributeArchive;

// Writes little-endian, as every ZIP field is: put(out, 0x0102, 2) appends 0x02 then 0x01.
void put(std::vector<unsigned char>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

uint32_t dosDateTime(int64_t unixSeconds) {
    std::time_t stamp = static_cast<std::time_t>(unixSeconds);
    std::tm t{};
    gmtime_r(&stamp, &t);
    // DOS time packs years since 1980, month, day, hour, minute and half the seconds into 32 bits,
    // taken as UTC; 59 seconds are stored as 29 and read back as 58.
    return static_cast<uint32_t>((t.tm_year - 80) << 25 | (t.tm_mon + 1) << 21 | t.tm_mday << 16 |
                                 t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
}

// NTFS extra field: tag 0x000A, 32 data bytes: 4 reserved, then attribute 1
// (24 bytes) with the modification, access and creation FILETIMEs.
std::vector<unsigned char> ntfsTimes(int64_t unixSeconds) {
    // Shifts Unix seconds to FILETIME's starting point and scales them to 100-nanosecond ticks.
    uint64_t filetime = static_cast<uint64_t>(unixSeconds + 11644473600LL) * 10000000ULL;
    std::vector<unsigned char> field;
    put(field, 0x000A, 2);
    put(field, 32, 2);
    put(field, 0, 4);
    put(field, 0x0001, 2);
    put(field, 24, 2);
    // The 4 reserved bytes, 4 bytes of attribute header and 24 bytes of times make the 32 data
    // bytes; with the tag and size, the field is 36 bytes.
    for (int i = 0; i < 3; ++i) put(field, filetime, 8);
    return field;
}

// Folders and stored files need 1.0.
uint16_t versionNeeded(uint16_t method) {
    return method == kMethodLzma ? kVersionLzma : method == kMethodDeflated ? kVersionDeflate : kVersionStored;
}

}  // namespace

ZipWriter::ZipWriter(std::FILE* out, int64_t unixSeconds)
    : out_(out), dosTime_(dosDateTime(unixSeconds)), ntfsTimes_(ntfsTimes(unixSeconds)) {}

bool ZipWriter::write(const void* bytes, size_t count) {
    position_ += count;
    return std::fwrite(bytes, 1, count, out_) == count;
}

bool ZipWriter::addFolder(const std::string& name, bool utf8) { return addEntry(name, utf8, true, nullptr); }

bool ZipWriter::addFile(const std::string& name, bool utf8, const CompressedData& data) {
    return addEntry(name, utf8, false, &data);
}

bool ZipWriter::addEntry(const std::string& name, bool utf8, bool folder, const CompressedData* data) {
    uint64_t compressed = data ? data->compressedSize() : 0;
    uint64_t size = data ? data->size : 0;
    // Checks where this entry's data would end against the 32-bit limit before anything is
    // written, so every offset and size stored below fits its 32-bit field.
    if (position_ + kLocalHeaderSize + name.size() + compressed >= kLimit || size >= kLimit) return false;
    const uint16_t flags = static_cast<uint16_t>((data ? data->flags : 0) | (utf8 ? kFlagUtf8 : 0));
    // offset is position_ before this local header is written; the central record later points to
    // it.
    Record r{name, folder, data && data->text, data ? data->method : kMethodStored, flags,
             data ? data->crc : 0, static_cast<uint32_t>(compressed), static_cast<uint32_t>(size),
             static_cast<uint32_t>(position_)};
    std::vector<unsigned char> header;
    put(header, kLocalHeaderSignature, 4);
    put(header, versionNeeded(r.method), 2);
    put(header, r.flags, 2);
    put(header, r.method, 2);
    put(header, dosTime_, 4);
    put(header, r.crc, 4);
    put(header, r.compressedSize, 4);
    put(header, r.size, 4);
    put(header, name.size(), 2);
    put(header, 0, 2);  // no local extra field
    header.insert(header.end(), name.begin(), name.end());
    records_.push_back(r);
    if (!write(header.data(), header.size())) return false;
    // Advanced before the data is copied, since copyTo writes straight to out_ and not through
    // write().
    position_ += compressed;
    return !data || data->copyTo(out_);
}

bool ZipWriter::finish() {
    std::vector<unsigned char> central;
    for (const Record& r : records_) {
        put(central, kCentralRecordSignature, 4);
        put(central, kVersionMadeBy, 2);  // 2.0 on MS-DOS
        put(central, versionNeeded(r.method), 2);
        put(central, r.flags, 2);
        put(central, r.method, 2);
        put(central, dosTime_, 4);
        put(central, r.crc, 4);
        put(central, r.compressedSize, 4);
        put(central, r.size, 4);
        put(central, r.name.size(), 2);
        put(central, ntfsTimes_.size(), 2);
        put(central, 0, 2);  // comment length
        put(central, 0, 2);  // disk
        put(central, r.text ? 1 : 0, 2);  // internal attributes: text
        put(central, r.folder ? kAttributeFolder : kAttributeFile, 4);
        put(central, r.offset, 4);
        central.insert(central.end(), r.name.begin(), r.name.end());
        central.insert(central.end(), ntfsTimes_.begin(), ntfsTimes_.end());
    }
    // The central directory is built in memory first, so its size is known for this check and for
    // the end record.
    if (position_ + central.size() + kEndRecordSize >= kLimit) return false;
    std::vector<unsigned char> end;
    put(end, kEndRecordSignature, 4);
    put(end, 0, 2);  // this disk
    put(end, 0, 2);  // the disk of the central directory
    // The entry count field has 16 bits; listProductFolder refuses more than 65,535 entries.
    put(end, records_.size(), 2);
    put(end, records_.size(), 2);
    put(end, central.size(), 4);
    // position_ is still the central directory's start here, since write() below is what advances
    // it.
    put(end, position_, 4);
    put(end, 0, 2);  // comment length
    return write(central.data(), central.size()) && write(end.data(), end.size()) &&
           std::fflush(out_) == 0;
}
