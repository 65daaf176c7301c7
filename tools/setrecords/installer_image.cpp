#include "tools/setrecords/installer_image.h"

#include <algorithm>
#include <cstring>

#include "tools/setrecords/program_layout.h"

const char* const kRecordSetNames[kRecordSets] = {"window title", "logo", "start picture", "start hot picture",
                                                  "finish picture", "identity", "uninstaller"};

namespace {

using Bytes = ImageBytes;

// Records of this size or more start at a page of the file: Wine maps a
// section whose stored bytes start at a page from the file, page by page as
// they are used; any other it reads in whole when the program starts, which
// for a large archive would keep all of it in memory.
constexpr uint32_t kPage = 4096;
constexpr uint64_t kPageAlignedFrom = 1 << 20;
constexpr uint16_t kRelocationPadding = 0;
constexpr uint16_t kRelocationHighLow = 3;
// A 32-bit program that is not large-address-aware has 2 GB of address space.
constexpr uint64_t kMaxImageSize = 0x80000000;
constexpr char kRecordsSection[8] = {'.', 'r', 'e', 'c', 'o', 'r', 'd', 's'};
// The archive is copied through a buffer of this size.
constexpr size_t kChunk = 1 << 20;
// The records start with the two numbers; each byte set with its dimension
// count and length.
constexpr uint32_t kNumbers = 8;
constexpr uint32_t kByteSetFields = 8;
constexpr int kRecordCount = kRecordSets + 1;  // and the archive, last

// The installer's layout: a program whose last section, after every other
// in the image and in the file, holds the records.
struct Layout : ProgramLayout {
    const PeSection& records() const { return sections.back(); }
    // Where the stored bytes of the sections before the records end.
    uint32_t endBeforeRecords() const {
        uint32_t end = 0;
        for (size_t i = 0; i + 1 < sections.size(); ++i)
            if (sections[i].rawSize && sections[i].rawAt + sections[i].rawSize > end)
                end = sections[i].rawAt + sections[i].rawSize;
        return end;
    }
};

std::string parse(const Bytes& b, uint64_t fileSize, Layout& l) {
    std::string problem = readProgramLayout(b, fileSize, &l);
    if (!problem.empty()) return problem;
    if (std::memcmp(&b[l.records().headerAt], kRecordsSection, 8) != 0) {
        return "an installer without product records (its last section is not .records)";
    }
    for (const PeSection& s : l.sections) {
        if (&s != &l.records() &&
            (s.virtualAddress >= l.records().virtualAddress || s.rawAt > l.records().rawAt)) {
            return "an installer whose product records are not at its end";
        }
    }
    return {};
}

// Reads `file` on until `head` holds its first `size` bytes.
bool readUpTo(std::FILE* file, Bytes& head, uint64_t size) {
    if (size <= head.size()) return true;
    const size_t had = head.size();
    head.resize(size);
    return std::fread(head.data() + had, 1, size - had, file) == size - had;
}

// Copies `length` bytes from `in` to `out` through a small buffer, adding
// them to `sum`. False when a read or write fails.
bool copy(std::FILE* in, std::FILE* out, uint64_t length, PeChecksum& sum) {
    Bytes buffer(kChunk);
    while (length > 0) {
        const size_t n = length < kChunk ? static_cast<size_t>(length) : kChunk;
        if (std::fread(buffer.data(), 1, n, in) != n || std::fwrite(buffer.data(), 1, n, out) != n) return false;
        sum.add(buffer.data(), n);
        length -= n;
    }
    return true;
}

// The file offset of an address relative to the image base, inside some
// section's stored bytes; 0 when there is none.
size_t fileOffset(const Bytes& b, const Layout& l, uint32_t rva, size_t bytes) {
    uint64_t offset = 0;
    return peFileOffset(b.data(), l.pe, rva, bytes, &offset) ? static_cast<size_t>(offset) : 0;
}

// Where each record starts in the section (the byte sets, then the archive),
// for byte sets of these lengths.
struct RecordPlaces {
    uint64_t at[kRecordCount + 1];  // and where the last one's bytes end
};

RecordPlaces placesOf(const uint64_t (&lengths)[kRecordCount]) {
    RecordPlaces p;
    uint64_t at = kNumbers;
    for (int i = 0; i < kRecordCount; ++i) {
        p.at[i] = at;
        at = alignUp(at + kByteSetFields + lengths[i], 4);
    }
    p.at[kRecordCount] = at;
    return p;
}

RecordPlaces placesOf(const ProductRecords& records) {
    uint64_t lengths[kRecordCount];
    for (int i = 0; i < kRecordSets; ++i) lengths[i] = records.sets[i].size();
    lengths[kRecordSets] = records.archiveLength;
    return placesOf(lengths);
}

// Adds to every 32-bit address, listed in the base relocations, that points
// into a record of the section at `sectionAddress` the distance that record
// moves (from `before` to `after`), and counts the changed ones per record
// in `changed`. False when the relocations are not the i686 kind.
bool relocate(Bytes& b, const Layout& l, uint32_t sectionAddress, const RecordPlaces& before,
              const RecordPlaces& after, long (&changed)[kRecordCount]) {
    uint32_t tableRva = get32(b, l.directoryAt(kRelocationDirectory));
    uint32_t tableSize = get32(b, l.directoryAt(kRelocationDirectory) + 4);
    size_t table = fileOffset(b, l, tableRva, tableSize);
    if (table == 0) return true;
    if (table + tableSize > b.size()) return false;
    for (size_t block = table; block + 8 <= table + tableSize;) {
        uint32_t page = get32(b, block);
        uint32_t size = get32(b, block + 4);
        if (size < 8 || block + size > table + tableSize) return false;
        for (size_t e = block + 8; e + 2 <= block + size; e += 2) {
            uint32_t entry = get16(b, e);
            if (entry >> 12 == kRelocationPadding) continue;
            if (entry >> 12 != kRelocationHighLow) return false;
            size_t site = fileOffset(b, l, page + (entry & 0xFFF), 4);
            if (site == 0 || site + 4 > b.size()) return false;
            const uint32_t address = get32(b, site);
            for (int i = 0; i < kRecordCount; ++i) {
                const uint64_t start = uint64_t{sectionAddress} + before.at[i];
                if (address < start || address >= uint64_t{sectionAddress} + before.at[i + 1]) continue;
                if (after.at[i] != before.at[i]) {
                    set32(b, site, static_cast<uint32_t>(address - before.at[i] + after.at[i]));
                    ++changed[i];
                }
                break;
            }
        }
        block += size;
    }
    return true;
}

// Where the new records section goes and what it holds beyond the records:
// the resource tree after them (8-aligned), the section's sizes, and where
// its stored bytes start in the file.
struct Placement {
    RecordPlaces before, after;  // the stub's records, the product's
    Bytes tree;                  // empty: no resource tree in the section
    uint64_t treeAt = 0;         // from the section's start
    uint64_t sectionSize = 0;    // its virtual size
    uint64_t imageSize = 0;
    uint32_t rawSize = 0, rawAt = 0;
};

std::string placeRecords(const Layout& l, const InstallerImage& stub, const ProductRecords& records,
                         const std::vector<Resource>& resources, Placement* p) {
    const PeSection& s = l.records();
    p->before = placesOf(stub.records);
    p->after = placesOf(records);
    // The records end 4-aligned, as the linker rounds them; the resources'
    // tree follows, 8-aligned.
    p->treeAt = alignUp(p->after.at[kRecordCount], 8);
    const bool tooLarge = uint64_t{s.virtualAddress} + p->treeAt >= kMaxImageSize;
    if (!resources.empty() && !tooLarge) {
        p->tree = buildResourceTree(resources, s.virtualAddress + static_cast<uint32_t>(p->treeAt));
    }
    p->sectionSize = p->tree.empty() ? p->after.at[kRecordCount] : p->treeAt + p->tree.size();
    p->imageSize = alignUp(uint64_t{s.virtualAddress} + p->sectionSize, l.sectionAlignment);
    if (tooLarge || p->imageSize >= kMaxImageSize || records.archiveLength > UINT32_MAX) {
        return "the installer would take " + std::to_string(p->imageSize) +
               " bytes of address space; a 32-bit program must stay below 2 GB";
    }
    p->rawSize = static_cast<uint32_t>(alignUp(p->sectionSize, l.fileAlignment));
    p->rawAt = static_cast<uint32_t>(
        alignUp(l.endBeforeRecords(), p->sectionSize >= kPageAlignedFrom ? kPage : l.fileAlignment));
    return {};
}

// The records up to the archive's bytes (which follow from their file),
// laid out at `after`.
Bytes recordsHead(const ProductRecords& records, const RecordPlaces& after) {
    Bytes head;
    put32(head, static_cast<uint32_t>(records.brandNumber));
    put32(head, static_cast<uint32_t>(records.productNumber));
    for (int i = 0; i < kRecordSets; ++i) {
        head.resize(after.at[i]);
        put32(head, 1);
        put32(head, static_cast<uint32_t>(records.sets[i].size()));
        head.insert(head.end(), records.sets[i].begin(), records.sets[i].end());
    }
    head.resize(after.at[kRecordSets]);
    put32(head, 1);
    put32(head, static_cast<uint32_t>(records.archiveLength));
    return head;
}

// The code's references into every record that moves move with it, in
// `image` (the stub's bytes before its records).
std::string moveReferences(Bytes& image, const Layout& l, const Placement& p) {
    bool moved = false;
    for (int i = 0; i < kRecordCount; ++i) moved = moved || p.before.at[i] != p.after.at[i];
    if (!moved) return {};
    if (!l.i686) return "an x86_64 installer: only an i686 one takes records of other lengths";
    long changed[kRecordCount] = {};
    if (!relocate(image, l, l.imageBase + l.records().virtualAddress, p.before, p.after, changed)) {
        return "an installer with base relocations of an unknown kind";
    }
    for (int i = 0; i < kRecordCount; ++i) {
        if (p.before.at[i] != p.after.at[i] && changed[i] == 0) {
            return std::string("an installer whose code never refers to its ") +
                   (i < kRecordSets ? kRecordSetNames[i] : "archive");
        }
    }
    return {};
}

// The headers for the new records section: its sizes and place, the image's
// size, the link time stamp, no signature, the resource directory at the
// tree (or none, when it lay after the old records), the checksum zero
// until it is summed.
void updateHeaders(Bytes& image, const Layout& l, const Placement& p, uint32_t timeStamp) {
    const PeSection& s = l.records();
    const size_t optional = l.pe.optionalAt;
    set32(image, s.headerAt + kSectionVirtualSizeAt, static_cast<uint32_t>(p.sectionSize));
    set32(image, s.headerAt + kSectionRawSizeAt, p.rawSize);
    set32(image, s.headerAt + kSectionRawAt, p.rawAt);
    set32(image, optional + kInitialisedDataAt, get32(image, optional + kInitialisedDataAt) - s.rawSize + p.rawSize);
    set32(image, optional + kImageSizeAt, static_cast<uint32_t>(p.imageSize));
    set32(image, l.pe.fileHeaderAt + kTimeStampAt, timeStamp);
    if (l.directories > kSecurityDirectory) {
        set32(image, l.directoryAt(kSecurityDirectory), 0);
        set32(image, l.directoryAt(kSecurityDirectory) + 4, 0);
    }
    const size_t resourceAt = l.directoryAt(kResourceDirectory);
    if (!p.tree.empty()) {
        set32(image, resourceAt, s.virtualAddress + static_cast<uint32_t>(p.treeAt));
        set32(image, resourceAt + 4, static_cast<uint32_t>(p.tree.size()));
    } else if (get32(image, resourceAt) >= s.virtualAddress) {
        set32(image, resourceAt, 0);
        set32(image, resourceAt + 4, 0);
    }
    set32(image, l.checksumAt(), 0);
}

// Writes the image, the records, the archive's bytes from `archive`, the
// tree and the padding to `out`, summing the checksum as they go, then the
// checksum into its field. A failed read or write shows in ferror() of
// `archive` or `out`.
void writeOut(const Bytes& image, const ProductRecords& records, std::FILE* archive, const Placement& p,
              size_t checksumAt, std::FILE* out) {
    PeChecksum sum;
    sum.add(image.data(), image.size());
    if (std::fwrite(image.data(), 1, image.size(), out) != image.size() ||
        !copy(archive, out, records.archiveLength, sum)) {
        return;
    }
    const uint64_t written = image.size() - p.rawAt + records.archiveLength;  // of the section's stored bytes
    Bytes tail(p.rawSize - written, 0);
    if (!p.tree.empty()) std::copy(p.tree.begin(), p.tree.end(), tail.end() - (p.rawSize - p.treeAt));
    sum.add(tail.data(), tail.size());
    if (std::fwrite(tail.data(), 1, tail.size(), out) != tail.size()) return;
    Bytes field;
    put32(field, sum.value());
    if (std::fseek(out, static_cast<long>(checksumAt), SEEK_SET) == 0) std::fwrite(field.data(), 1, 4, out);
    std::fflush(out);
}

}  // namespace

std::string readInstaller(std::FILE* file, InstallerImage* image) {
    Bytes& b = image->head;
    b.clear();
    if (std::fseek(file, 0, SEEK_END) != 0) return "cannot be read";
    const long end = std::ftell(file);
    if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0) return "cannot be read";
    const uint64_t fileSize = image->fileSize = static_cast<uint64_t>(end);
    // The headers first (they lie in the first page, or the file is damaged),
    // then the records' head, the picture and the archive's byte set fields.
    readUpTo(file, b, fileSize < kPage ? fileSize : kPage);
    Layout l;
    std::string problem = parse(b, fileSize, l);
    if (!problem.empty()) return problem;
    const PeSection& s = l.records();
    if (s.virtualSize > s.rawSize || s.virtualSize < kNumbers || !readUpTo(file, b, s.rawAt + kNumbers)) {
        return "damaged product records";
    }
    ProductRecords& r = image->records;
    r.brandNumber = static_cast<int32_t>(get32(b, s.rawAt));
    r.productNumber = static_cast<int32_t>(get32(b, s.rawAt + 4));
    uint64_t at = kNumbers;
    for (int i = 0; i < kRecordCount; ++i) {
        const uint64_t fields = s.rawAt + at;
        if (at + kByteSetFields > s.virtualSize || !readUpTo(file, b, fields + kByteSetFields) ||
            get32(b, fields) != 1) {
            return "damaged product records";
        }
        const uint64_t length = get32(b, fields + 4);
        if (i == kRecordSets) {
            // Resources may follow the records.
            if (alignUp(at + kByteSetFields + length, 4) > s.virtualSize) return "damaged product records";
            r.archiveLength = length;
            image->archiveAt = fields + kByteSetFields;
            break;
        }
        if (at + kByteSetFields + length > s.virtualSize || !readUpTo(file, b, fields + kByteSetFields + length)) {
            return "damaged product records";
        }
        r.sets[i].assign(b.begin() + fields + kByteSetFields, b.begin() + fields + kByteSetFields + length);
        at = alignUp(at + kByteSetFields + length, 4);
    }
    return {};
}

std::string writeInstaller(const InstallerImage& stub, const ProductRecords& records, std::FILE* archive,
                           const std::vector<Resource>& resources, uint32_t timeStamp, std::FILE* out) {
    Layout l;
    Placement p;
    std::string problem = parse(stub.head, stub.fileSize, l);
    if (problem.empty()) problem = placeRecords(l, stub, records, resources, &p);
    if (!problem.empty()) return problem;
    // The stub's bytes before its records, then the new records section.
    Bytes image(stub.head.begin(), stub.head.begin() + l.endBeforeRecords());
    image.resize(p.rawAt);
    problem = moveReferences(image, l, p);
    if (!problem.empty()) return problem;
    updateHeaders(image, l, p, timeStamp);
    const Bytes head = recordsHead(records, p.after);
    image.insert(image.end(), head.begin(), head.end());
    writeOut(image, records, archive, p, l.checksumAt(), out);
    return {};
}

std::string readResources(std::FILE* file, const InstallerImage& image, std::vector<Resource>& resources) {
    resources.clear();
    Layout l;
    std::string problem = parse(image.head, image.fileSize, l);
    if (!problem.empty()) return problem;
    const uint32_t rva = get32(image.head, l.directoryAt(kResourceDirectory));
    if (rva == 0) return {};
    // The image's bytes at an address, read from the file; fewer when they
    // lie in no section's stored bytes.
    auto readAt = [&](uint32_t at, uint32_t size) {
        Bytes bytes;
        for (const PeSection& s : l.sections) {
            const uint32_t stored = std::min(s.virtualSize, s.rawSize);
            if (at < s.virtualAddress || uint64_t{at} + size > uint64_t{s.virtualAddress} + stored) continue;
            bytes.resize(size);
            if (std::fseek(file, static_cast<long>(s.rawAt + (at - s.virtualAddress)), SEEK_SET) != 0 ||
                std::fread(bytes.data(), 1, size, file) != size) {
                bytes.clear();
            }
            break;
        }
        return bytes;
    };
    for (const PeSection& s : l.sections) {
        const uint32_t stored = std::min(s.virtualSize, s.rawSize);
        if (rva < s.virtualAddress || rva >= s.virtualAddress + stored) continue;
        const Bytes tree = readAt(rva, s.virtualAddress + stored - rva);
        if (tree.empty()) return "cannot be read";
        return readResourceTree(tree, rva, readAt, resources);
    }
    return "a resource directory outside the program's sections";
}

bool recordsNeedAligning(const InstallerImage& image) {
    Layout l;
    return parse(image.head, image.fileSize, l).empty() && l.records().virtualSize >= kPageAlignedFrom &&
           l.records().rawAt % kPage != 0;
}

uint32_t linkTimeStamp(const InstallerImage& image) {
    PeHeaders pe;
    return readPeHeaders(image.head.data(), image.head.size(), &pe) ? get32(image.head, pe.fileHeaderAt + kTimeStampAt)
                                                                    : 0;
}
