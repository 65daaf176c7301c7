#include "tools/setrecords/installer_image.h"

#include <algorithm>
#include <cstring>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kMachineAmd64 = 0x8664;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
// Records of this size or more start at a page of the file: Wine maps a
// section whose stored bytes start at a page from the file, page by page as
// they are used; any other it reads in whole when the program starts, which
// for a large archive would keep all of it in memory.
constexpr uint32_t kPage = 4096;
constexpr uint64_t kPageAlignedFrom = 1 << 20;
constexpr int kResourceDirectory = 2;
constexpr int kSecurityDirectory = 4;
constexpr int kRelocationDirectory = 5;
constexpr uint16_t kRelocationPadding = 0;
constexpr uint16_t kRelocationHighLow = 3;
// A 32-bit program that is not large-address-aware has 2 GB of address space.
constexpr uint64_t kMaxImageSize = 0x80000000;
constexpr char kRecordsSection[8] = {'.', 'r', 'e', 'c', 'o', 'r', 'd', 's'};

uint32_t get16(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t get32(const Bytes& b, size_t at) {
    return get16(b, at) | static_cast<uint32_t>(get16(b, at + 2)) << 16;
}
void set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
uint64_t alignUp(uint64_t v, uint32_t alignment) { return (v + alignment - 1) / alignment * alignment; }

struct Section {
    size_t headerAt;  // of its 40-byte entry in the section table
    uint32_t virtualSize, virtualAddress, rawSize, rawAt;
};

// Where the fields this file reads and writes lie.
struct Layout {
    size_t fileHeaderAt;      // COFF file header
    size_t optionalAt;        // optional header
    bool i686;                // else x86_64, whose relocations this file does not rewrite
    uint32_t imageBase, sectionAlignment, fileAlignment;
    size_t directoriesAt;     // the data directories
    uint32_t directories;     // their number
    std::vector<Section> sections;
    const Section& records() const { return sections.back(); }
    size_t directoryAt(int i) const { return directoriesAt + 8 * static_cast<size_t>(i); }
    // Where the stored bytes of the sections before the records end.
    uint32_t endBeforeRecords() const {
        uint32_t end = 0;
        for (size_t i = 0; i + 1 < sections.size(); ++i)
            if (sections[i].rawSize && sections[i].rawAt + sections[i].rawSize > end)
                end = sections[i].rawAt + sections[i].rawSize;
        return end;
    }
};

std::string parse(const Bytes& b, Layout& l) {
    if (b.size() < 64 || b[0] != 'M' || b[1] != 'Z') return "not a Windows program";
    size_t pe = get32(b, 0x3C);
    if (pe + 24 > b.size() || std::memcmp(&b[pe], "PE\0\0", 4) != 0) return "not a Windows program";
    l.fileHeaderAt = pe + 4;
    const uint32_t machine = get16(b, l.fileHeaderAt);
    if (machine != kMachineI386 && machine != kMachineAmd64) return "not an i686 or x86_64 Windows program";
    l.i686 = machine == kMachineI386;
    size_t count = get16(b, l.fileHeaderAt + 2);
    l.optionalAt = l.fileHeaderAt + 20;
    l.directoriesAt = l.optionalAt + (l.i686 ? 96 : 112);
    size_t sectionsAt = l.optionalAt + get16(b, l.fileHeaderAt + 16);
    if (sectionsAt + 40 * count > b.size() || l.directoriesAt > sectionsAt ||
        get16(b, l.optionalAt) != (l.i686 ? kMagicPe32 : kMagicPe32Plus)) {
        return "not an i686 or x86_64 Windows program";
    }
    l.imageBase = l.i686 ? get32(b, l.optionalAt + 28) : 0;
    l.sectionAlignment = get32(b, l.optionalAt + 32);
    l.fileAlignment = get32(b, l.optionalAt + 36);
    l.directories = get32(b, l.directoriesAt - 4);
    if (l.directories <= kRelocationDirectory || l.directoryAt(kRelocationDirectory + 1) > sectionsAt ||
        l.fileAlignment == 0 || l.sectionAlignment == 0) {
        return "a Windows program with damaged headers";
    }
    for (size_t i = 0; i < count; ++i) {
        size_t at = sectionsAt + 40 * i;
        Section s{at, get32(b, at + 8), get32(b, at + 12), get32(b, at + 16), get32(b, at + 20)};
        if (uint64_t{s.rawAt} + s.rawSize > b.size()) return "a Windows program cut short";
        l.sections.push_back(s);
    }
    if (l.sections.empty() || std::memcmp(&b[l.records().headerAt], kRecordsSection, 8) != 0) {
        return "an installer without product records (its last section is not .records)";
    }
    for (const Section& s : l.sections) {
        if (&s != &l.records() &&
            (s.virtualAddress >= l.records().virtualAddress || s.rawAt > l.records().rawAt)) {
            return "an installer whose product records are not at its end";
        }
    }
    return {};
}

// The byte set records in their order, as members of ProductRecords.
using Record = std::vector<unsigned char> ProductRecords::*;
constexpr Record kByteSets[] = {&ProductRecords::finishPicture, &ProductRecords::identity,
                                &ProductRecords::uninstaller, &ProductRecords::archive};
constexpr size_t kByteSetCount = sizeof kByteSets / sizeof kByteSets[0];

// The records section's bytes, and where each byte set's record starts in it.
std::string parseRecords(const Bytes& b, const Layout& l, ProductRecords& r, size_t* recordAt) {
    const Section& s = l.records();
    if (s.virtualSize > s.rawSize || s.virtualSize < 8) return "damaged product records";
    Bytes section(b.begin() + s.rawAt, b.begin() + s.rawAt + s.virtualSize);
    r.brandNumber = static_cast<int32_t>(get32(section, 0));
    r.productNumber = static_cast<int32_t>(get32(section, 4));
    uint64_t at = 8;
    for (size_t i = 0; i < kByteSetCount; ++i) {
        if (at + 8 > section.size() || get32(section, at) != 1) return "damaged product records";
        uint64_t length = get32(section, at + 4);
        if (at + 8 + length > section.size()) return "damaged product records";
        (r.*kByteSets[i]).assign(section.begin() + at + 8, section.begin() + at + 8 + length);
        recordAt[i] = at;
        at = alignUp(at + 8 + length, 4);
    }
    // Resources may follow the records (writeResources).
    if (at > section.size()) return "damaged product records";
    return {};
}

// The file offset of an address relative to the image base, inside some
// section's stored bytes; 0 when there is none.
size_t fileOffset(const Layout& l, uint32_t rva, size_t bytes) {
    for (const Section& s : l.sections) {
        if (rva >= s.virtualAddress && uint64_t{rva} + bytes <= uint64_t{s.virtualAddress} + s.rawSize) {
            return s.rawAt + (rva - s.virtualAddress);
        }
    }
    return 0;
}

// A record that moved: references to [from, from + span] (its end
// included) shift by delta.
struct Move {
    uint32_t from, span;
    int64_t delta;
};

// Shifts every 32-bit address, listed in the base relocations, that points
// into a moved record. Answers how many it changed, or -1 when the
// relocations are not the i686 kind.
long relocate(Bytes& b, const Layout& l, const std::vector<Move>& moves) {
    uint32_t tableRva = get32(b, l.directoryAt(kRelocationDirectory));
    uint32_t tableSize = get32(b, l.directoryAt(kRelocationDirectory) + 4);
    size_t table = fileOffset(l, tableRva, tableSize);
    if (table == 0) return 0;
    long changed = 0;
    for (size_t block = table; block + 8 <= table + tableSize;) {
        uint32_t page = get32(b, block);
        uint32_t size = get32(b, block + 4);
        if (size < 8 || block + size > table + tableSize) return -1;
        for (size_t e = block + 8; e + 2 <= block + size; e += 2) {
            uint32_t entry = get16(b, e);
            if (entry >> 12 == kRelocationPadding) continue;
            if (entry >> 12 != kRelocationHighLow) return -1;
            size_t site = fileOffset(l, page + (entry & 0xFFF), 4);
            if (site == 0 || site + 4 > b.size()) return -1;
            // The record that starts nearest below: the end of an empty
            // record is the start of the next one.
            uint32_t address = get32(b, site);
            const Move* nearest = nullptr;
            for (const Move& m : moves)
                if (address >= m.from && address <= m.from + m.span && (!nearest || m.from > nearest->from))
                    nearest = &m;
            if (nearest) {
                set32(b, site, static_cast<uint32_t>(address + nearest->delta));
                ++changed;
            }
        }
        block += size;
    }
    return changed;
}

}  // namespace

std::string readRecords(const Bytes& image, ProductRecords& records) {
    Layout l;
    std::string problem = parse(image, l);
    size_t recordAt[kByteSetCount] = {};
    return problem.empty() ? parseRecords(image, l, records, recordAt) : problem;
}

std::string writeRecords(Bytes& image, const ProductRecords& records, uint32_t timeStamp) {
    Layout l;
    std::string problem = parse(image, l);
    ProductRecords old;
    size_t oldAt[kByteSetCount] = {};
    if (problem.empty()) problem = parseRecords(image, l, old, oldAt);
    if (!problem.empty()) return problem;

    Bytes section;
    put32(section, static_cast<uint32_t>(records.brandNumber));
    put32(section, static_cast<uint32_t>(records.productNumber));
    size_t newAt[kByteSetCount] = {};
    for (size_t i = 0; i < kByteSetCount; ++i) {
        const std::vector<unsigned char>& bytes = records.*kByteSets[i];
        newAt[i] = section.size();
        put32(section, 1);
        put32(section, static_cast<uint32_t>(bytes.size()));
        section.insert(section.end(), bytes.begin(), bytes.end());
        section.resize(alignUp(section.size(), 4));  // as the assembler aligns and the linker rounds
    }

    const Section& s = l.records();
    const uint64_t imageSize = alignUp(uint64_t{s.virtualAddress} + section.size(), l.sectionAlignment);
    if (imageSize >= kMaxImageSize) {
        return "the installer would take " + std::to_string(imageSize) +
               " bytes of address space; a 32-bit program must stay below 2 GB";
    }
    const uint32_t rawSize = static_cast<uint32_t>(alignUp(section.size(), l.fileAlignment));
    const uint32_t before = l.endBeforeRecords();
    const uint32_t rawAt = static_cast<uint32_t>(
        alignUp(before, section.size() >= kPageAlignedFrom ? kPage : l.fileAlignment));
    Bytes out(image.begin(), image.begin() + before);
    out.resize(rawAt);
    // A record before them changed its length: the code's references to the
    // records after it move too, wherever in the record they point (the
    // optimiser folds constant offsets into an address, such as a field of
    // the archive's first directory entry).
    std::vector<Move> moves;
    for (size_t i = 0; i < kByteSetCount; ++i) {
        if (newAt[i] == oldAt[i]) continue;
        uint32_t from = l.imageBase + s.virtualAddress + static_cast<uint32_t>(oldAt[i]);
        uint32_t span = 8 + static_cast<uint32_t>((old.*kByteSets[i]).size());
        moves.push_back({from, span, static_cast<int64_t>(newAt[i]) - static_cast<int64_t>(oldAt[i])});
    }
    if (!moves.empty()) {
        if (!l.i686) return "an x86_64 installer: only an i686 one takes records of another length";
        long changed = relocate(out, l, moves);
        if (changed < 0) return "an installer with base relocations of an unknown kind";
        if (changed == 0) return "an installer whose code never refers to its records";
    }
    set32(out, s.headerAt + 8, static_cast<uint32_t>(section.size()));
    set32(out, s.headerAt + 16, rawSize);
    set32(out, s.headerAt + 20, rawAt);
    set32(out, l.optionalAt + 8, get32(out, l.optionalAt + 8) - s.rawSize + rawSize);  // initialised data
    set32(out, l.optionalAt + 56, static_cast<uint32_t>(imageSize));
    set32(out, l.fileHeaderAt + 4, timeStamp);
    if (l.directories > kSecurityDirectory) {
        set32(out, l.directoryAt(kSecurityDirectory), 0);
        set32(out, l.directoryAt(kSecurityDirectory) + 4, 0);
    }
    const uint32_t resourceRva = get32(out, l.directoryAt(kResourceDirectory));
    if (resourceRva >= s.virtualAddress) {  // placed after the old records: gone with them
        set32(out, l.directoryAt(kResourceDirectory), 0);
        set32(out, l.directoryAt(kResourceDirectory) + 4, 0);
    }
    section.resize(rawSize);
    out.insert(out.end(), section.begin(), section.end());
    set32(out, l.optionalAt + 64, imageChecksum(out));
    image.swap(out);
    return {};
}

std::string readResources(const Bytes& image, std::vector<Resource>& resources) {
    resources.clear();
    Layout l;
    std::string problem = parse(image, l);
    if (!problem.empty()) return problem;
    const uint32_t rva = get32(image, l.directoryAt(kResourceDirectory));
    if (rva == 0) return {};
    for (const Section& s : l.sections) {
        if (rva < s.virtualAddress || rva >= s.virtualAddress + std::min(s.virtualSize, s.rawSize)) continue;
        const size_t from = s.rawAt + (rva - s.virtualAddress);
        const size_t to = s.rawAt + std::min(s.virtualSize, s.rawSize);
        Bytes tree(image.begin() + from, image.begin() + to);
        auto readAt = [&](uint32_t at, uint32_t size) {
            size_t offset = fileOffset(l, at, size);
            return offset ? Bytes(image.begin() + offset, image.begin() + offset + size) : Bytes();
        };
        return readResourceTree(tree, rva, readAt, resources);
    }
    return "a resource directory outside the program's sections";
}

std::string writeResources(Bytes& image, const std::vector<Resource>& resources) {
    Layout l;
    std::string problem = parse(image, l);
    if (!problem.empty()) return problem;
    const Section& s = l.records();
    uint32_t used = s.virtualSize;
    const uint32_t oldRva = get32(image, l.directoryAt(kResourceDirectory));
    if (oldRva > s.virtualAddress && oldRva - s.virtualAddress < used) used = oldRva - s.virtualAddress;
    const uint32_t at = static_cast<uint32_t>(alignUp(used, 8));
    const Bytes tree = buildResourceTree(resources, s.virtualAddress + at);
    const uint32_t virtualSize = at + static_cast<uint32_t>(tree.size());
    const uint32_t rawSize = static_cast<uint32_t>(alignUp(virtualSize, l.fileAlignment));
    const uint64_t imageSize = alignUp(uint64_t{s.virtualAddress} + virtualSize, l.sectionAlignment);
    if (imageSize >= kMaxImageSize) return "the installer would take 2 GB of address space or more";

    Bytes out(image.begin(), image.begin() + s.rawAt + std::min(used, s.rawSize));
    out.resize(s.rawAt + at);
    out.insert(out.end(), tree.begin(), tree.end());
    out.resize(s.rawAt + rawSize);
    set32(out, s.headerAt + 8, virtualSize);
    set32(out, s.headerAt + 16, rawSize);
    set32(out, l.optionalAt + 8, get32(out, l.optionalAt + 8) - s.rawSize + rawSize);  // initialised data
    set32(out, l.optionalAt + 56, static_cast<uint32_t>(imageSize));
    set32(out, l.directoryAt(kResourceDirectory), s.virtualAddress + at);
    set32(out, l.directoryAt(kResourceDirectory) + 4, static_cast<uint32_t>(tree.size()));
    if (l.directories > kSecurityDirectory) {
        set32(out, l.directoryAt(kSecurityDirectory), 0);
        set32(out, l.directoryAt(kSecurityDirectory) + 4, 0);
    }
    set32(out, l.optionalAt + 64, imageChecksum(out));
    image.swap(out);
    return {};
}

std::string alignRecords(Bytes& image) {
    Layout l;
    std::string problem = parse(image, l);
    if (!problem.empty() || l.records().virtualSize < kPageAlignedFrom) return problem;
    ProductRecords records;
    problem = readRecords(image, records);
    return problem.empty() ? writeRecords(image, records, get32(image, l.fileHeaderAt + 4)) : problem;
}

uint32_t imageChecksum(const Bytes& image) {
    const size_t checksumAt = get32(image, 0x3C) + 24 + 64;
    uint64_t sum = 0;
    for (size_t i = 0; i < image.size(); i += 2) {
        if (i == checksumAt || i == checksumAt + 2) continue;
        sum += image[i] | (i + 1 < image.size() ? image[i + 1] << 8 : 0);
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint32_t>(sum + image.size());
}
