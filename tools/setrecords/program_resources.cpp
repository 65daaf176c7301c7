/*
 * Reads and replaces the resource tree of a program held whole in memory, each function starting
 * from the program's layout. Reading finds the section that holds the resource directory's
 * address. It gives the tree reader the bytes from there to the section's stored end, with a
 * callback that maps a data address and size to the program's bytes. Replacing copies the program
 * up to the resource section, appends the new tree and moves the relocation section behind it. It
 * then fixes the sizes, clears the signature directory and recomputes the checksum.
 */
#include "tools/setrecords/program_resources.h"

#include <algorithm>

#include "tools/setrecords/program_layout.h"

namespace {

// The section that the resource directory starts, or -1.
int resourceSection(const ImageBytes& b, const ProgramLayout& l) {
    // Only a section starting exactly at the directory's address counts. An address of 0 (no
    // resources) matches no section.
    const uint32_t rva = get32(b, l.directoryAt(kResourceDirectory));
    for (size_t i = 0; i < l.sections.size(); ++i)
        if (rva != 0 && l.sections[i].virtualAddress == rva) return static_cast<int>(i);
    return -1;
}

}  // namespace

std::string readProgramResources(const ImageBytes& program, std::vector<Resource>& resources) {
    resources.clear();
    ProgramLayout l;
    std::string problem = readProgramLayout(program, program.size(), &l);
    if (!problem.empty()) return problem;
    const uint32_t rva = get32(program, l.directoryAt(kResourceDirectory));
    // Without a resource directory there are no resources and no problem.
    if (rva == 0) return {};
    uint64_t at = 0;
    auto readAt = [&](uint32_t address, uint32_t size) {
        uint64_t offset = 0;
        // An address range outside the stored bytes gives empty bytes; for any non-zero size the
        // tree reader then sees the sizes differ and reports it.
        if (!peFileOffset(program.data(), l.pe, address, size, &offset)) return ImageBytes();
        return ImageBytes(program.begin() + offset, program.begin() + offset + size);
    };
    for (const PeSection& s : l.sections) {
        // Only bytes that are both stored in the file and within the virtual size belong to the
        // section, so the tree never runs into file padding past the virtual size.
        const uint32_t stored = std::min(s.virtualSize, s.rawSize);
        if (rva < s.virtualAddress || rva >= s.virtualAddress + stored) continue;
        at = s.rawAt + (rva - s.virtualAddress);
        const ImageBytes tree(program.begin() + at, program.begin() + s.rawAt + stored);
        return readResourceTree(tree, rva, readAt, resources);
    }
    return "a resource directory outside the program's sections";
}

std::string replaceProgramResources(ImageBytes& program, const std::vector<Resource>& resources) {
    ProgramLayout l;
    std::string problem = readProgramLayout(program, program.size(), &l);
    if (!problem.empty()) return problem;
    const int index = resourceSection(program, l);
    // The tree must start a section of its own, so that the whole section can be replaced.
    if (index < 0) return "a program whose resources do not start a section of their own";
    const uint32_t relocations = get32(program, l.directoryAt(kRelocationDirectory));
    // Only the base relocations may follow: they are moved below, and nothing but their directory
    // refers to them.
    for (size_t i = index + 1; i < l.sections.size(); ++i) {
        if (l.sections[i].virtualAddress != relocations) {
            return "a program with sections other than its base relocations after its resources";
        }
    }
    const PeSection& rsrc = l.sections[index];
    const ImageBytes tree = buildResourceTree(resources, rsrc.virtualAddress);
    const uint32_t rawSize = static_cast<uint32_t>(alignUp(tree.size(), l.fileAlignment));

    // The new image keeps everything before the resource section, then the tree, zero-padded to
    // the file alignment. A 0x1234-byte tree with a file alignment of 0x200 takes 0x1400 bytes.
    ImageBytes image(program.begin(), program.begin() + rsrc.rawAt);
    set32(image, rsrc.headerAt + kSectionVirtualSizeAt, static_cast<uint32_t>(tree.size()));
    set32(image, rsrc.headerAt + kSectionRawSizeAt, rawSize);
    image.insert(image.end(), tree.begin(), tree.end());
    image.resize(rsrc.rawAt + rawSize);
    set32(image, l.directoryAt(kResourceDirectory) + 4, static_cast<uint32_t>(tree.size()));
    // Each following section takes the next address after the tree, rounded up to the section
    // alignment, and a file offset at the image's current end. A tree at 0x5000 of 0x1234 bytes
    // with an alignment of 0x1000 puts the relocations at 0x7000.
    uint64_t address = rsrc.virtualAddress + tree.size();
    for (size_t i = index + 1; i < l.sections.size(); ++i) {
        const PeSection& s = l.sections[i];
        address = alignUp(address, l.sectionAlignment);
        set32(image, s.headerAt + kSectionAddressAt, static_cast<uint32_t>(address));
        set32(image, s.headerAt + kSectionRawAt, static_cast<uint32_t>(image.size()));
        set32(image, l.directoryAt(kRelocationDirectory), static_cast<uint32_t>(address));
        // Only each section's stored bytes are copied, so anything after the last section in the
        // old file is dropped.
        image.insert(image.end(), program.begin() + s.rawAt, program.begin() + s.rawAt + s.rawSize);
        address += s.virtualSize;
    }
    const size_t optional = l.pe.optionalAt;
    // Initialised data changes by the difference of the old and new raw sizes. The image size is
    // the end of the last section, rounded up.
    set32(image, optional + kInitialisedDataAt, get32(image, optional + kInitialisedDataAt) - rsrc.rawSize + rawSize);
    set32(image, optional + kImageSizeAt, static_cast<uint32_t>(alignUp(address, l.sectionAlignment)));
    // The security directory is cleared because the signature's bytes are not copied.
    if (l.directories > kSecurityDirectory) {
        set32(image, l.directoryAt(kSecurityDirectory), 0);
        set32(image, l.directoryAt(kSecurityDirectory) + 4, 0);
    }
    // The checksum field is zeroed before summing, so the old value does not enter the new sum.
    set32(image, l.checksumAt(), 0);
    PeChecksum sum;
    sum.add(image.data(), image.size());
    set32(image, l.checksumAt(), sum.value());
    program.swap(image);
    return {};
}
