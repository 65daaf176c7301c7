#include "unzip/archive_reader.h"

#include <cstdlib>
#include <cstring>

#include "runtime/wide.h"
#include "unzip.h"
#include "unzip/item_name.h"
#include "unzip/item_record.h"
#include "unzip/lzma_data.h"
#include "unzip/zip_format.h"

struct ArchiveReader {
    const FileSeam* seam = nullptr;
    bool archiveOpened = false;  // set by the open callback: tells "no file" from "no ZIP"
    bool lastReadShort = false;  // the error state that minizip asks for after a read
    // minizip seeks to each header and then reads it a byte or two at a time;
    // on Windows every such read would be a system call. After a seek, the
    // first small read fills `ahead` from the file and the following ones are
    // served from it. Any seek drops it.
    unsigned char ahead[1024] = {};
    uint32_t aheadLength = 0;  // bytes in `ahead`
    uint32_t aheadUsed = 0;    // of which minizip has taken these
    unzFile zip = nullptr;
    void* stream = nullptr;  // minizip's one open file, which LZMA items are read through too
    int32_t itemCount = 0;
    int32_t currentIndex = -1;   // minizip's current entry; -1 when unknown
    ArchiveItem cachedItem = {};
    int32_t cachedIndex = -1;
    // How the cached item's data is stored. minizip reads stored and
    // deflated data; the reader decodes LZMA data itself, from `dataAt`.
    uint16_t cachedMethod = 0;
    uint16_t cachedFlags = 0;
    uint32_t cachedCrc = 0;
    uint64_t cachedDataAt = 0;
    Text baseFolder;
    uint64_t directoryEnd = 0;  // the end record's directory offset plus size
};

namespace {

constexpr int32_t kMaxItems = 65535;
constexpr uint32_t kCopyBufferSize = 16384;
constexpr uint32_t kEndSearchLength = 0xFFFF + kEndRecordSize;  // the longest comment, then the record

// --- minizip's file functions, over the reader's seam -----------------------
// minizip hands `opaque` (the reader) back to each of these.

voidpf seamOpen(voidpf opaque, const void* path, int /*mode*/) {
    auto* reader = static_cast<ArchiveReader*>(opaque);
    void* file = reader->seam->openRead(reader->seam->opaque, static_cast<const char*>(path));
    reader->archiveOpened = file != nullptr;
    reader->stream = file;
    return file;
}

uLong seamRead(voidpf opaque, voidpf stream, void* buffer, uLong size) {
    auto* reader = static_cast<ArchiveReader*>(opaque);
    const FileSeam& seam = *reader->seam;
    auto* out = static_cast<unsigned char*>(buffer);
    uint32_t wanted = static_cast<uint32_t>(size);
    uint32_t done = 0;
    while (done < wanted) {
        if (reader->aheadUsed < reader->aheadLength) {
            uint32_t n = reader->aheadLength - reader->aheadUsed;
            if (n > wanted - done) n = wanted - done;
            std::memcpy(out + done, reader->ahead + reader->aheadUsed, n);
            reader->aheadUsed += n;
            done += n;
        } else if (wanted - done >= sizeof reader->ahead) {  // item data: straight from the file
            done += seam.read(seam.opaque, stream, out + done, wanted - done);
            break;
        } else {
            reader->aheadUsed = 0;
            reader->aheadLength = seam.read(seam.opaque, stream, reader->ahead, sizeof reader->ahead);
            if (reader->aheadLength == 0) break;
        }
    }
    reader->lastReadShort = done != wanted;
    return done;
}

uLong seamWrite(voidpf, voidpf, const void*, uLong) { return 0; }

// The file is ahead of minizip by the read-ahead bytes it has not taken yet.
ZPOS64_T seamTell(voidpf opaque, voidpf stream) {
    auto* reader = static_cast<ArchiveReader*>(opaque);
    uint64_t position = reader->seam->tell(reader->seam->opaque, stream);
    if (position == UINT64_MAX) return static_cast<ZPOS64_T>(-1);
    return position - (reader->aheadLength - reader->aheadUsed);
}

// minizip passes backward steps from the current position as negative
// numbers converted to ZPOS64_T; the seam turns them back into signed ones.
long seamSeek(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin) {
    auto* reader = static_cast<ArchiveReader*>(opaque);
    SeekOrigin from = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SeekFromCurrent
                      : origin == ZLIB_FILEFUNC_SEEK_END ? SeekFromEnd
                                                         : SeekFromStart;
    // A step from the current position starts where minizip is, behind the
    // file by the untaken read-ahead bytes (the unsigned arithmetic wraps).
    if (from == SeekFromCurrent) offset -= reader->aheadLength - reader->aheadUsed;
    reader->aheadLength = reader->aheadUsed = 0;
    return reader->seam->seek(reader->seam->opaque, stream, offset, from) ? 0 : -1;
}

int seamClose(voidpf opaque, voidpf stream) {
    auto* reader = static_cast<ArchiveReader*>(opaque);
    reader->seam->close(reader->seam->opaque, stream);
    return 0;
}

// minizip's byte reader treats a short read as success (UNZ_EOF equals
// UNZ_OK) unless this reports an error, and would then use an unset value. A
// header that runs past the end of the file is damaged, so a short read is
// reported as an error.
int seamError(voidpf opaque, voidpf) {
    return static_cast<ArchiveReader*>(opaque)->lastReadShort ? 1 : 0;
}

// --- the end record -------------------------------------------------------------

// Where the end record says the central directory ends (its offset plus its
// size) and how long it is, found as minizip finds the record: the signature
// nearest the end within the file's last 65,557 bytes. When a ZIP64 end
// record precedes it (as Info-ZIP's zip -fz writes even for small archives,
// with the classic fields set to all ones), the directory's place and size
// are that record's, as minizip takes them: its locator lies right before
// the end record and points at it. Both are read from the same last bytes
// of the file; a ZIP64 record further back (only behind a comment of almost
// 64 KB) is not found, and the archive is then refused as one whose
// directory does not close. False when there is no end record.
bool readDirectoryBounds(const FileSeam& seam, const char* path, uint64_t* end, uint64_t* size) {
    void* file = seam.openRead(seam.opaque, path);
    if (!file) return false;
    bool found = false;
    uint64_t fileSize = seam.seek(seam.opaque, file, 0, SeekFromEnd) ? seam.tell(seam.opaque, file) : 0;
    if (fileSize >= kEndRecordSize && fileSize != UINT64_MAX) {
        uint32_t length = fileSize < kEndSearchLength ? static_cast<uint32_t>(fileSize) : kEndSearchLength;
        auto* tail = static_cast<uint8_t*>(std::malloc(length));
        if (tail && seam.seek(seam.opaque, file, fileSize - length, SeekFromStart) &&
            seam.read(seam.opaque, file, tail, length) == length) {
            for (uint32_t at = length - kEndRecordSize + 1; at-- > 0;) {
                if (readLe32(tail + at) != kEndRecordSignature) continue;
                const uint8_t* fields = tail + at;
                uint32_t sizeAt = kEndSizeAt, width = 4;
                if (at >= kZip64LocatorSize && readLe32(tail + at - kZip64LocatorSize) == kZip64LocatorSignature) {
                    // The ZIP64 record's offset in the tail, wrapping to a
                    // huge number when it lies before it.
                    const uint64_t recordAt = readLe64(tail + at - kZip64LocatorSize + kZip64LocatorRecordAt) -
                                              (fileSize - length);
                    if (recordAt + kZip64EndRecordSize <= at - kZip64LocatorSize &&
                        readLe32(tail + recordAt) == kZip64EndRecordSignature) {
                        fields = tail + recordAt;
                        sizeAt = kZip64EndSizeAt;
                        width = 8;
                    }
                }
                *size = width == 8 ? readLe64(fields + sizeAt) : readLe32(fields + sizeAt);
                *end = (width == 8 ? readLe64(fields + kZip64EndOffsetAt) : readLe32(fields + kEndOffsetAt)) + *size;
                found = true;
                break;
            }
        }
        std::free(tail);
    }
    seam.close(seam.opaque, file);
    return found;
}

// --- positioning --------------------------------------------------------------

// Makes entry `index` minizip's current one: forward steps from the current
// entry, or a restart at the first entry for an earlier index. A failed step
// leaves the position unknown, so the next call restarts.
ReaderResult positionOn(ArchiveReader* reader, int32_t index) {
    if (reader->currentIndex < 0 || index < reader->currentIndex) {
        reader->currentIndex = -1;
        if (unzGoToFirstFile(reader->zip) != UNZ_OK) return ReaderCorrupt;
        reader->currentIndex = 0;
    }
    while (reader->currentIndex < index) {
        if (unzGoToNextFile(reader->zip) != UNZ_OK) {
            reader->currentIndex = -1;
            return ReaderCorrupt;
        }
        ++reader->currentIndex;
    }
    return ReaderOk;
}

// Checks the current entry's local header (minizip does so when it opens the
// entry) and reads its whole local extra field into *extra (malloc'ed, null
// when empty; the caller frees it).
ReaderResult readLocalHeader(unzFile zip, uint8_t** extra, uint32_t* extraLength) {
    *extra = nullptr;
    *extraLength = 0;
    if (unzOpenCurrentFile(zip) != UNZ_OK) return ReaderCorrupt;
    ReaderResult result = ReaderOk;
    int length = unzGetLocalExtrafield(zip, nullptr, 0);
    if (length < 0) {
        result = ReaderReadFailed;
    } else if (length > 0) {
        *extra = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
        if (!*extra || unzGetLocalExtrafield(zip, *extra, static_cast<unsigned>(length)) != length) {
            std::free(*extra);
            *extra = nullptr;
            result = ReaderReadFailed;
        } else {
            *extraLength = static_cast<uint32_t>(length);
        }
    }
    unzCloseCurrentFile(zip);
    return result;
}

// Reads `size` bytes at `offset` of the archive through minizip's file
// functions, so that minizip's next read starts afresh.
bool readAt(ArchiveReader* reader, uint64_t offset, void* buffer, uint32_t size) {
    return seamSeek(reader, reader->stream, offset, ZLIB_FILEFUNC_SEEK_SET) == 0 &&
           seamRead(reader, reader->stream, buffer, size) == size;
}

// minizip opens only stored and deflated entries, so the local header of an
// LZMA entry is checked here as minizip checks the others: its signature,
// method and name length, and its CRC-32 and sizes unless a data descriptor
// follows the data (flag bit 3). Reads the local extra field into *extra
// as readLocalHeader does and where the data starts into *dataAt.
ReaderResult readLzmaLocalHeader(ArchiveReader* reader, const unz_file_info& info, uint8_t** extra,
                                 uint32_t* extraLength, uint64_t* dataAt) {
    *extra = nullptr;
    *extraLength = 0;
    uint8_t offsetField[4], header[kLocalHeaderSize];
    if (!readAt(reader, unzGetOffset64(reader->zip) + kCentralLocalOffsetAt, offsetField, 4))
        return ReaderCorrupt;
    const uint64_t local = readLe32(offsetField);
    if (local == kClassicLimit || !readAt(reader, local, header, kLocalHeaderSize) ||
        readLe32(header) != kLocalHeaderSignature ||
        readLe16(header + kLocalMethodAt) != info.compression_method ||
        readLe16(header + kLocalNameLengthAt) != info.size_filename)
        return ReaderCorrupt;
    if ((readLe16(header + kLocalFlagsAt) & kFlagDataDescriptor) == 0 &&
        (readLe32(header + kLocalCrcAt) != info.crc ||
         readLe32(header + kLocalCompressedSizeAt) != info.compressed_size ||
         readLe32(header + kLocalSizeAt) != info.uncompressed_size))
        return ReaderCorrupt;
    const uint32_t length = readLe16(header + kLocalExtraLengthAt);
    const uint64_t extraAt = local + kLocalHeaderSize + info.size_filename;
    if (length > 0) {
        *extra = static_cast<uint8_t*>(std::malloc(length));
        if (!*extra || !readAt(reader, extraAt, *extra, length)) {
            std::free(*extra);
            *extra = nullptr;
            return ReaderReadFailed;
        }
        *extraLength = length;
    }
    *dataAt = extraAt + length;
    return ReaderOk;
}

// The item's name as UTF-8: a name the entry marks as UTF-8 (general-purpose
// bit 11) as it is, any other read as GBK and converted. False for bytes
// that are not what they claim, a NUL among them, or a name of
// kItemNameLimit UTF-16 units or more: refused rather than cut or garbled.
bool itemName(const char* stored, uLong length, uLong flags, char (&name)[kItemNameSize]) {
    if (std::memchr(stored, 0, length)) return false;
    Text utf8;
    if (flags & kFlagUtf8) utf8 = Text(stored, length);
    else if (!utf8FromGbk(stored, length, &utf8)) return false;
    WideText wide;
    if (!wideFromUtf8(utf8.c_str(), utf8.size(), &wide) || wide.size() >= kItemNameLimit) return false;
    std::memcpy(name, utf8.c_str(), utf8.size() + 1);
    return true;
}

// Describes minizip's current entry, which is entry `index`.
ReaderResult describeCurrent(ArchiveReader* reader, int32_t index, ArchiveItem* item) {
    ArchiveItem record = {};
    unz_file_info info;
    // Room for any name that can fit the record: fewer UTF-16 units than
    // bytes in either form.
    char stored[kItemNameSize];
    if (unzGetCurrentFileInfo(reader->zip, &info, stored, sizeof stored, nullptr, 0, nullptr, 0) !=
        UNZ_OK)
        return ReaderCorrupt;
    // minizip fills the whole buffer without a terminator for a longer name.
    if (info.size_filename >= sizeof stored ||
        !itemName(stored, info.size_filename, info.flag, record.name))
        return ReaderCorrupt;
    // minizip's local-header check accepts bzip2 as well, which would be
    // copied raw; LZMA is decoded here.
    const bool lzma = info.compression_method == kMethodLzma;
    if (info.compression_method != kMethodStored && info.compression_method != kMethodDeflated && !lzma)
        return ReaderCorrupt;
    // The last counted record must close the directory: records beyond the
    // count would be left out of the installation unnoticed.
    if (index == reader->itemCount - 1 &&
        unzGetOffset64(reader->zip) + kCentralRecordSize + info.size_filename + info.size_file_extra +
                info.size_file_comment != reader->directoryEnd)
        return ReaderCorrupt;

    uint8_t* extra;
    uint32_t extraLength;
    uint64_t dataAt = 0;
    ReaderResult result = lzma ? readLzmaLocalHeader(reader, info, &extra, &extraLength, &dataAt)
                               : readLocalHeader(reader->zip, &extra, &extraLength);
    if (result != ReaderOk) return result;

    record.index = index;
    record.attributes = mapExternalAttributes(static_cast<uint32_t>(info.external_fa));
    record.compressedSize = static_cast<int32_t>(info.compressed_size);
    record.uncompressedSize = static_cast<int32_t>(info.uncompressed_size);
    FileTime stamp;
    dosStampToFileTime(static_cast<uint32_t>(info.dosDate), &stamp);
    record.accessTime = record.creationTime = record.writeTime = stamp;
    applyExtendedTimestamp(extra, extraLength, &record.writeTime, &record.accessTime,
                           &record.creationTime);
    std::free(extra);

    reader->cachedItem = record;
    reader->cachedIndex = index;
    reader->cachedMethod = static_cast<uint16_t>(info.compression_method);
    reader->cachedFlags = static_cast<uint16_t>(info.flag);
    reader->cachedCrc = static_cast<uint32_t>(info.crc);
    reader->cachedDataAt = dataAt;
    *item = record;
    return ReaderOk;
}

// --- output folders -------------------------------------------------------------

void createUnderBase(ArchiveReader* reader, const char* relative, size_t length) {
    Text relativePart(relative, length);
    Text folder = concat({reader->baseFolder.get(), relativePart.get()});
    reader->seam->createFolder(reader->seam->opaque, folder.c_str());
}

// Creates the relative folder path `path` under the base folder, each of its
// parent folders first: one/two/three creates one, one/two, then
// one/two/three. Failures (such as an existing folder) are ignored; a missing
// folder shows up later when the output file cannot be created.
void createFolders(ArchiveReader* reader, const char* path, size_t length) {
    if (length == 0) return;
    const char* end = path + length;
    for (const char* p = path; p < end; p += utf8CharLength(p))
        if (isPathSeparator(*p) && p > path) createUnderBase(reader, path, static_cast<size_t>(p - path));
    createUnderBase(reader, path, length);
}

bool timeIsSet(const FileTime& t) { return t.low != 0 || t.high != 0; }

// The LZMA decoder's source (the item's compressed bytes, read on from
// where the seek left the archive) and sink (the output file).
struct LzmaCopy {
    ArchiveReader* reader;
    void* output;
};

uint32_t readLzmaInput(void* opaque, void* buffer, uint32_t size) {
    ArchiveReader* reader = static_cast<LzmaCopy*>(opaque)->reader;
    return static_cast<uint32_t>(seamRead(reader, reader->stream, buffer, size));
}

bool writeLzmaOutput(void* opaque, const void* bytes, uint32_t size) {
    const LzmaCopy* copy = static_cast<LzmaCopy*>(opaque);
    const FileSeam& seam = *copy->reader->seam;
    return seam.write(seam.opaque, copy->output, bytes, size);
}

// Decodes the cached LZMA item into `output` and checks its CRC-32. There
// is no decryption: an encrypted item cannot be written.
bool copyLzmaData(ArchiveReader* reader, const ArchiveItem& item, void* output) {
    if (reader->cachedFlags & kFlagEncrypted) return false;
    if (seamSeek(reader, reader->stream, reader->cachedDataAt, ZLIB_FILEFUNC_SEEK_SET) != 0) return false;
    LzmaCopy copy = {reader, output};
    uint32_t crc = 0;
    return decodeLzmaData({&copy, readLzmaInput}, static_cast<uint32_t>(item.compressedSize),
                          static_cast<uint32_t>(item.uncompressedSize), {&copy, writeLzmaOutput}, &crc) &&
           crc == reader->cachedCrc;
}

// Copies the current item's data into `output`; then, when all of it was
// written to a disk file, sets the item's times and `finalAttributes` (0:
// leaves the attributes as created) in one call.
ReaderResult copyData(ArchiveReader* reader, const ArchiveItem& item, void* output,
                      uint32_t finalAttributes) {
    const FileSeam& seam = *reader->seam;
    const bool lzma = reader->cachedMethod == kMethodLzma;
    bool failed = lzma ? !copyLzmaData(reader, item, output)
                       : unzOpenCurrentFile(reader->zip) != UNZ_OK;  // shows up as a failing read
    uint64_t written = 0;
    if (!failed && !lzma) {
        unsigned char buffer[kCopyBufferSize];
        for (;;) {
            int count = unzReadCurrentFile(reader->zip, buffer, kCopyBufferSize);
            if (count == 0) break;
            if (count < 0 || !seam.write(seam.opaque, output, buffer, static_cast<uint32_t>(count))) {
                failed = true;
                break;
            }
            written += static_cast<uint32_t>(count);
        }
        // minizip checks the CRC-32 only when the declared size was read in full,
        // so a stream that ends early is caught by its length.
        if (unzCloseCurrentFile(reader->zip) != UNZ_OK) failed = true;
        if (written != static_cast<uint32_t>(item.uncompressedSize)) failed = true;
    }
    if (!failed && seam.isDiskFile(seam.opaque, output)) {
        seam.setTimesAndAttributes(seam.opaque, output,
                                   timeIsSet(item.creationTime) ? &item.creationTime : nullptr,
                                   timeIsSet(item.accessTime) ? &item.accessTime : nullptr,
                                   timeIsSet(item.writeTime) ? &item.writeTime : nullptr,
                                   finalAttributes);
    }
    return failed ? ReaderWriteFailed : ReaderOk;
}

}  // namespace

ReaderResult OpenArchive(const char* path, ArchiveReader** reader, const FileSeam& seam) {
    if (!reader) return ReaderBadArgs;
    *reader = nullptr;
    auto* r = new ArchiveReader;
    r->seam = &seam;
    r->baseFolder = concat({seam.currentFolder(seam.opaque).get(), "\\"});

    zlib_filefunc64_def functions = {};
    functions.zopen64_file = seamOpen;
    functions.zread_file = seamRead;
    functions.zwrite_file = seamWrite;
    functions.ztell64_file = seamTell;
    functions.zseek64_file = seamSeek;
    functions.zclose_file = seamClose;
    functions.zerror_file = seamError;
    functions.opaque = r;
    r->zip = unzOpen2_64(path ? path : "", &functions);
    if (!r->zip) {
        ReaderResult result = r->archiveOpened ? ReaderCorrupt : ReaderNoFile;
        delete r;
        return result;
    }
    // A directory that holds more than the end record counts (bytes beyond
    // the last counted record, or any at all for no entries) is damaged.
    unz_global_info global;
    uint64_t directorySize = 0;
    if (unzGetGlobalInfo(r->zip, &global) != UNZ_OK || global.number_entry > kMaxItems ||
        !readDirectoryBounds(seam, path, &r->directoryEnd, &directorySize) ||
        (global.number_entry == 0 && directorySize != 0)) {
        CloseArchive(r);
        return ReaderCorrupt;
    }
    r->itemCount = static_cast<int32_t>(global.number_entry);
    *reader = r;
    return ReaderOk;
}

ReaderResult GetItem(ArchiveReader* reader, int32_t index, ArchiveItem* item) {
    if (!reader || !item || index < -1 || index >= reader->itemCount) return ReaderBadArgs;
    if (index == -1) {
        *item = ArchiveItem{};
        item->index = reader->itemCount;
        return ReaderOk;
    }
    if (index == reader->cachedIndex) {
        *item = reader->cachedItem;
        return ReaderOk;
    }
    ReaderResult result = positionOn(reader, index);
    if (result != ReaderOk) return result;
    return describeCurrent(reader, index, item);
}

ReaderResult UnzipItem(ArchiveReader* reader, int32_t index, const char* target,
                       const UnzipOptions& options) {
    if (!reader || index < 0 || index >= reader->itemCount) return ReaderBadArgs;
    ReaderResult result = positionOn(reader, index);
    if (result != ReaderOk) return result;
    ArchiveItem item;
    result = GetItem(reader, index, &item);
    if (result != ReaderOk) return result;

    const bool folder = (item.attributes & kAttributeFolder) != 0;
    if (folder && leavesFolder(item.name)) return ReaderCorrupt;
    // Windows would give a device, another name or an alternate stream what
    // such a name asks for: no file is made for it.
    if (nameFault(item.name) != NameFine) return ReaderNoFile;
    if (folder) {
        createFolders(reader, item.name, std::strlen(item.name));
        return ReaderOk;
    }

    const char* name = target ? target : "";
    if (const char* separator = lastPathSeparator(name)) {
        // No folders for an absolute folder part, nor for one that climbs
        // ("../" or "..\\" anywhere, or a component of dots).
        Text folderPart(name, static_cast<size_t>(separator - name));
        const char* folders = folderPart.c_str();
        if (!leavesFolder(folders) && !std::strstr(folders, "../") && !std::strstr(folders, "..\\"))
            createFolders(reader, folders, folderPart.size());
    }

    const FileSeam& seam = *reader->seam;
    const uint32_t attributes = options.normalAttributes ? kAttributeNormal : item.attributes;
    bool existed = false;
    void* output = seam.createWrite(seam.opaque, name, attributes, &existed);
    if (!output && options.normalAttributes) {
        // A read-only, hidden or system file in the way: cleared, then tried again.
        seam.setNormalAttributes(seam.opaque, name);
        output = seam.createWrite(seam.opaque, name, attributes, &existed);
    }
    if (!output) return ReaderNoFile;
    if (options.createdNew) *options.createdNew = !existed;
    // Windows gives a new file the archive bit: normal attributes are set again
    // with the times.
    result = copyData(reader, item, output, options.normalAttributes ? kAttributeNormal : 0);
    seam.close(seam.opaque, output);
    return result;
}

ReaderResult CloseArchive(ArchiveReader* reader) {
    if (!reader) return ReaderBadArgs;
    unzClose(reader->zip);
    delete reader;
    return ReaderOk;
}
