/*
 * Lists an archive held inside a file using only its central directory. listArchive reads the last
 * stretch that can hold the end record and its comment, and searches it backward for the end
 * record's signature. It refuses end records that carry the ZIP64 all-ones markers. It then reads
 * the whole directory in one piece and walks its records up to the end record's count, turning
 * each name into a path with itemPath.
 */
#include "tools/setrecords/archive_listing.h"

#include <algorithm>

#include "runtime/iconv_text.h"
#include "tools/setrecords/image_bytes.h"
#include "unzip/zip_format.h"

namespace {

using Bytes = ImageBytes;

// The end record may be followed by a comment of up to 65,535 bytes.
constexpr uint64_t kLongestTail = kEndRecordSize + 0xFFFF;
// Fields of the end record and of a central record.
constexpr size_t kEndCountAt = 10;
constexpr size_t kCentralFlagsAt = 8;
constexpr size_t kCentralSizeAt = 24;
constexpr size_t kCentralNameLengthAt = 28;
constexpr size_t kCentralExtraLengthAt = 30;
constexpr size_t kCentralCommentLengthAt = 32;

bool readAt(std::FILE* file, uint64_t at, size_t length, Bytes* bytes) {
    bytes->resize(length);
    return std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 &&
           std::fread(bytes->data(), 1, length, file) == length;
}

// The item's path in UTF-8 with Windows separators; false when its bytes
// are not text of their character set.
bool itemPath(const unsigned char* name, size_t length, bool utf8, std::string* path) {
    std::string raw(reinterpret_cast<const char*>(name), length);
    // Names without the UTF-8 flag are converted from GBK; a failure means bytes that are not GBK
    // text.
    if (!utf8 && !convertCharset("UTF-8", "GBK", raw.data(), raw.size(), &raw)) return false;
    std::replace(raw.begin(), raw.end(), '/', '\\');
    *path = raw;
    return true;
}

}  // namespace

std::string listArchive(std::FILE* file, uint64_t at, uint64_t length, std::vector<ArchiveItem>* items) {
    items->clear();
    Bytes tail;
    const uint64_t tailLength = std::min(length, kLongestTail);
    if (tailLength < kEndRecordSize || !readAt(file, at + length - tailLength, tailLength, &tail)) {
        return "an archive without an end record";
    }
    // The search starts at the last offset where a whole end record fits. With a tail of exactly
    // kEndRecordSize bytes, end goes from 1 to 0 and only offset 0 is tried.
    size_t end = tail.size() - kEndRecordSize + 1;
    do {
        --end;
    } while (end > 0 && get32(tail, end) != kEndRecordSignature);
    if (get32(tail, end) != kEndRecordSignature) return "an archive without an end record";
    const uint32_t count = get16(tail, end + kEndCountAt);
    const uint32_t size = get32(tail, end + kEndSizeAt), offset = get32(tail, end + kEndOffsetAt);
    if (count == 0xFFFF || size == kClassicLimit || offset == kClassicLimit) {
        return "an archive whose directory only ZIP64 records describe";
    }
    Bytes directory;
    // The offset counts from the archive's start at `at`; the 64-bit sum keeps offset plus size
    // from wrapping.
    if (uint64_t{offset} + size > length || !readAt(file, at + offset, size, &directory)) {
        return "an archive with a damaged directory";
    }
    // The loop stops at the end record's count, so records past it are ignored and a count of 0
    // gives an empty list.
    for (size_t p = 0; items->size() < count; ) {
        if (p + kCentralRecordSize > directory.size() || get32(directory, p) != kCentralRecordSignature) {
            return "an archive with a damaged directory";
        }
        const size_t nameLength = get16(directory, p + kCentralNameLengthAt);
        const size_t next = p + kCentralRecordSize + nameLength + get16(directory, p + kCentralExtraLengthAt) +
                            get16(directory, p + kCentralCommentLengthAt);
        // A zero name length is refused because back() is read below.
        if (next > directory.size() || nameLength == 0) return "an archive with a damaged directory";
        ArchiveItem item;
        const bool utf8 = (get16(directory, p + kCentralFlagsAt) & kFlagUtf8) != 0;
        if (!itemPath(&directory[p + kCentralRecordSize], nameLength, utf8, &item.path)) {
            return "an archive with a name that is not text";
        }
        item.folder = item.path.back() == '\\';
        if (item.folder) item.path.pop_back();
        item.size = get32(directory, p + kCentralSizeAt);
        items->push_back(item);
        p = next;
    }
    return {};
}
