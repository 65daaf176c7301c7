/*
 * Builds the ZIP archives that the tests read, using minizip for the writing and byte patches for
 * what minizip cannot produce. fileItem, folderItem, lzmaItem and utf8Item describe items;
 * writeZip writes them in order, with each LZMA item written stored and raw and its method fields
 * rewritten afterwards. ZipBytes holds a whole archive in memory, reads and writes little-endian
 * fields, and finds each item's central and local headers by walking the central directory from
 * the 22-byte end record. writePatchedZip and deferToZip64EndRecord use ZipBytes to alter an
 * archive once it is written, and the helpers make raw deflate streams, LZMA streams as ZIP stores
 * them, CRC-32 values and repeatable sample text.
 */
#include "tests/unzip/zip_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "LzmaEnc.h"
#include "tests/support/test_files.h"
#include "zip.h"
#include "zlib.h"

namespace {

// Method 14 is the ZIP method number for LZMA.
constexpr int kMethodLzma = 14;

// Allocation callbacks in the form the LZMA SDK's ISzAlloc expects; the first argument, the
// allocator itself, goes unused.
void* lzmaAllocate(void*, size_t size) { return std::malloc(size); }
void lzmaRelease(void*, void* address) { std::free(address); }

}  // namespace

FixtureItem fileItem(const std::string& name, const std::string& data) {
    FixtureItem item;
    item.name = name;
    item.data = data;
    return item;
}

// A folder item is stored (method 0) and carries no data.
FixtureItem folderItem(const std::string& name) {
    FixtureItem item;
    item.name = name;
    item.method = 0;
    item.externalAttributes = 0x10;
    return item;
}

// General-purpose flag bit 11 is the ZIP flag that marks the item's name as UTF-8.
FixtureItem utf8Item(FixtureItem item) {
    item.flags |= 1u << 11;
    return item;
}

bool writeZip(const std::string& path, const std::vector<FixtureItem>& items) {
    // minizip opens the file with fopen: archive paths of the tests are ASCII.
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    // minizip writes no LZMA items: they go in stored, raw, and get their
    // method afterwards.
    std::vector<int> lzmaIndexes;
    for (const FixtureItem& item : items) {
        // minizip cannot compress LZMA, so an LZMA item must bring its compressed bytes and take
        // the raw path; otherwise writeZip gives up.
        if (item.method == kMethodLzma) {
            if (!item.raw) return false;
            // The index comes from the item's position in the vector, which equals its header
            // index because minizip writes items in order.
            lzmaIndexes.push_back(static_cast<int>(&item - items.data()));
        }
        const int method = item.method == kMethodLzma ? 0 : item.method;
        zip_fileinfo info = {};
        info.dosDate = item.dosStamp;
        info.external_fa = item.externalAttributes;
        // With raw set, minizip writes the data exactly as given and takes the sizes and CRC from
        // zipCloseFileInZipRaw; -MAX_WBITS makes deflate raw, with no zlib header.
        int err = zipOpenNewFileInZip4(
            zip, item.name.c_str(), &info, item.localExtra.data(),
            static_cast<uInt>(item.localExtra.size()), item.centralExtra.data(),
            static_cast<uInt>(item.centralExtra.size()), nullptr, method,
            Z_DEFAULT_COMPRESSION, item.raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
            nullptr, 0, item.versionMadeBy, item.flags);
        // Items with no data, such as folders, skip the write call altogether.
        if (err == ZIP_OK && !item.data.empty())
            err = zipWriteInFileInZip(zip, item.data.data(), static_cast<unsigned>(item.data.size()));
        if (err == ZIP_OK)
            err = item.raw ? zipCloseFileInZipRaw(zip, item.rawSize, item.rawCrc)
                           : zipCloseFileInZip(zip);
        // Failures accumulate rather than returning at once, so every remaining item is still
        // written and the archive is still closed.
        ok = ok && err == ZIP_OK;
    }
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    // Only archives that contain LZMA items are read back and patched.
    if (!ok || lzmaIndexes.empty()) return ok;
    ZipBytes bytes;
    if (!bytes.load(path)) return false;
    for (int index : lzmaIndexes) {
        // The method field is set in both headers of each LZMA item, since readers may trust
        // either one.
        bytes.put16(bytes.localHeader(index) + local::kMethod, kMethodLzma);
        bytes.put16(bytes.centralHeader(index) + central::kMethod, kMethodLzma);
    }
    return bytes.save(path);
}

std::string extraBlock(const char id[2], const std::string& data) {
    // An extra block is a 2-byte id, a 2-byte little-endian data length, then the data; for
    // example "UT" with 5 data bytes begins "UT\x05\x00".
    std::string block(id, 2);
    block += static_cast<char>(data.size() & 0xFF);
    block += static_cast<char>((data.size() >> 8) & 0xFF);
    return block + data;
}

// A flags byte followed by each time as 4 little-endian bytes; the cast keeps negative times as
// two's complement, so -1 becomes FF FF FF FF.
std::string utBlock(uint8_t flags, const std::vector<int32_t>& times) {
    std::string data(1, static_cast<char>(flags));
    for (int32_t t : times) {
        uint32_t u = static_cast<uint32_t>(t);
        for (int shift = 0; shift < 32; shift += 8) data += static_cast<char>((u >> shift) & 0xFF);
    }
    return extraBlock("UT", data);
}

std::string rawDeflate(const std::string& data) {
    z_stream z = {};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound sizes the buffer for the worst case, so a single Z_FINISH call can finish the
    // stream, and the resize keeps only the bytes produced.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string lzmaData(const std::string& data, bool endMarker, uint32_t dictionary) {
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = dictionary;
    props.numThreads = 1;
    ISzAlloc alloc = {lzmaAllocate, lzmaRelease};
    // Room for the input and half again plus 1024, to cover incompressible data; the 4-byte header
    // and 5 property bytes take the first 9 bytes.
    std::string out(data.size() + data.size() / 2 + 1024, '\0');
    // The header: SDK version 9.22, 5 properties bytes.
    out[0] = 9;
    out[1] = 22;
    out[2] = 5;
    out[3] = 0;
    SizeT propsSize = 5;
    SizeT streamSize = out.size() - 9;
    // Properties go to bytes 4 to 8 and the stream starts at byte 9; endMarker decides whether the
    // stream ends with an end mark. Any failure, or a property size other than 5, gives an empty
    // string.
    if (LzmaEncode(reinterpret_cast<Byte*>(&out[9]), &streamSize,
                   reinterpret_cast<const Byte*>(data.data()), data.size(), &props,
                   reinterpret_cast<Byte*>(&out[4]), &propsSize, endMarker ? 1 : 0, nullptr, &alloc,
                   &alloc) != SZ_OK ||
        propsSize != 5)
        return std::string();
    out.resize(9 + streamSize);
    return out;
}

// rawSize and rawCrc describe the uncompressed data for the headers; flag bit 1 records that the
// stream carries an end marker.
FixtureItem lzmaItem(const std::string& name, const std::string& data, bool endMarker, uint32_t dictionary) {
    FixtureItem item = fileItem(name, lzmaData(data, endMarker, dictionary));
    item.method = kMethodLzma;
    item.raw = true;
    item.rawSize = static_cast<uint32_t>(data.size());
    item.rawCrc = crcOf(data);
    if (endMarker) item.flags |= 1u << 1;
    return item;
}

uint32_t crcOf(const std::string& data) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                       static_cast<uInt>(data.size())));
}

// The same size and seed always give the same text; lines are appended until the text is long
// enough, and the text is then cut to exactly `size` bytes (0 gives an empty string).
std::string sampleText(size_t size, int seed) {
    std::string text;
    char line[48];
    for (unsigned n = 0; text.size() < size; ++n) {
        // The product wraps modulo 2^32, which makes neighbouring lines differ beyond their line
        // number.
        std::snprintf(line, sizeof line, "line %u of sample %d: %u\n", n, seed, n * 2654435761u);
        text += line;
    }
    text.resize(size);
    return text;
}

bool ZipBytes::load(const std::string& path) {
    std::string data;
    if (!readWholeFile(path, &data)) return false;
    bytes.assign(data.begin(), data.end());
    return true;
}

bool ZipBytes::save(const std::string& path) const {
    return writeWholeFile(path, std::string(bytes.begin(), bytes.end()));
}

// Little-endian: the byte at the lower offset is the low byte.
uint32_t ZipBytes::get16(size_t offset) const { return bytes[offset] | bytes[offset + 1] << 8; }

uint32_t ZipBytes::get32(size_t offset) const { return get16(offset) | get16(offset + 2) << 16; }

void ZipBytes::put16(size_t offset, uint32_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void ZipBytes::put32(size_t offset, uint32_t value) {
    put16(offset, value & 0xFFFF);
    put16(offset + 2, value >> 16);
}

size_t ZipBytes::centralHeader(int index) const {
    // The fixtures carry no archive comment: the end record is the last 22 bytes.
    size_t end = bytes.size() - 22;
    // Offset 16 of the end record holds the offset of the central directory's first header.
    size_t offset = get32(end + 16);
    for (int i = 0; i < index; ++i)
        offset += 46 + get16(offset + central::kNameLength) + get16(offset + 30) + get16(offset + 32);
    return offset;
}

// Offset 42 of a central header holds the offset of the item's local header.
size_t ZipBytes::localHeader(int index) const { return get32(centralHeader(index) + 42); }

size_t ZipBytes::dataStart(int index) const {
    size_t offset = localHeader(index);
    // A local header is 30 fixed bytes plus its name and its extra field, and the data begins
    // right after them.
    return offset + 30 + get16(offset + local::kNameLength) + get16(offset + local::kExtraLength);
}

bool writePatchedZip(const std::string& path, const std::vector<FixtureItem>& items,
                     const std::function<void(ZipBytes&)>& patch) {
    if (!writeZip(path, items)) return false;
    // Without a patch, the archive stays exactly as minizip wrote it.
    if (!patch) return true;
    ZipBytes bytes;
    if (!bytes.load(path)) return false;
    patch(bytes);
    return bytes.save(path);
}

void deferToZip64EndRecord(ZipBytes& zip, Zip64Deferral deferral, int64_t count) {
    const size_t end = zip.bytes.size() - 22;
    // A negative count keeps the entry count from the end record (offset 10); a count of 0 or more
    // is written into the ZIP64 record instead.
    const uint64_t entries = count >= 0 ? static_cast<uint64_t>(count) : zip.get16(end + 10);
    const uint64_t size = zip.get32(end + 12), offset = zip.get32(end + 16);
    std::vector<uint8_t> records;
    auto put = [&records](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) records.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    put(0x06064b50, 4);  // the ZIP64 end record
    // 44 is the record's 56 bytes less the 12 taken by the signature and this field.
    put(44, 8);          // its size after this field
    put(0x031E, 2);      // made by: Unix, 3.0
    put(45, 2);          // needed: 4.5
    put(0, 4);           // this disk
    put(0, 4);           // the directory's disk
    put(entries, 8);     // entries on this disk
    put(entries, 8);     // entries in all
    put(size, 8);
    put(offset, 8);
    put(0x07064b50, 4);  // its locator
    put(0, 4);           // the disk of the ZIP64 end record
    // The records are inserted where the end record starts, so the ZIP64 record begins at `end`
    // itself.
    put(end, 8);         // its offset
    put(1, 4);           // disks in all
    // The 76 inserted bytes (a 56-byte record and a 20-byte locator) move the classic end record
    // up by 76.
    zip.bytes.insert(zip.bytes.begin() + static_cast<std::ptrdiff_t>(end), records.begin(), records.end());
    const size_t moved = end + records.size();
    // With the directory offset at 0xFFFFFFFF, a reader must take the offset from the ZIP64
    // record; AllFields also marks the two entry counts and the directory size.
    zip.put32(moved + 16, 0xFFFFFFFF);
    if (deferral == Zip64Deferral::AllFields) {
        zip.put16(moved + 8, 0xFFFF);
        zip.put16(moved + 10, 0xFFFF);
        zip.put32(moved + 12, 0xFFFFFFFF);
    }
}
