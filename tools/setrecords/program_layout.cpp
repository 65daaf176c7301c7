/*
 * Checks the headers of a Windows program held in memory and fills a ProgramLayout: its kind (i686
 * or x86_64), where the data directories lie and how many there are, the alignments, and the
 * section table. The reader and the writer of resources both start from this layout, so a program
 * it refuses is never read or rewritten there.
 */
#include "tools/setrecords/program_layout.h"

namespace {

constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kMachineAmd64 = 0x8664;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;

}  // namespace

std::string readProgramLayout(const ImageBytes& b, uint64_t fileSize, ProgramLayout* l) {
    if (!isWindowsProgram(b.data(), b.size())) return "not a Windows program";
    if (!readPeHeaders(b.data(), b.size(), &l->pe)) return "a Windows program with damaged headers";
    if (l->pe.machine != kMachineI386 && l->pe.machine != kMachineAmd64) return "not an i686 or x86_64 Windows program";
    l->i686 = l->pe.machine == kMachineI386;
    const size_t optional = l->pe.optionalAt;
    // The directories' offset depends on the optional header's kind. The magic must match the
    // machine, so an i386 machine with a PE32+ header is refused.
    l->directoriesAt = optional + (l->i686 ? kDirectoriesAtPe32 : kDirectoriesAtPe32Plus);
    if (l->directoriesAt > l->pe.sectionsAt || l->pe.magic != (l->i686 ? kMagicPe32 : kMagicPe32Plus)) {
        return "not an i686 or x86_64 Windows program";
    }
    l->imageBase = l->i686 ? get32(b, optional + kImageBaseAt) : 0;
    l->sectionAlignment = get32(b, optional + kSectionAlignmentAt);
    l->fileAlignment = get32(b, optional + kFileAlignmentAt);
    // The directory count is the 32-bit field just before the first directory.
    l->directories = get32(b, l->directoriesAt - 4);
    // There must be directories up to and including the base relocations, all of them before the
    // section table. Zero alignments are refused because sizes and addresses are rounded up to
    // them.
    if (l->directories <= kRelocationDirectory || l->directoryAt(kRelocationDirectory + 1) > l->pe.sectionsAt ||
        l->fileAlignment == 0 || l->sectionAlignment == 0) {
        return "a Windows program with damaged headers";
    }
    l->sections.clear();
    for (uint32_t i = 0; i < l->pe.sectionCount; ++i) {
        PeSection s = peSection(b.data(), l->pe, i);
        // The sum is widened to 64 bits so that a raw offset plus a raw size cannot wrap and pass.
        if (uint64_t{s.rawAt} + s.rawSize > fileSize) return "a Windows program cut short";
        l->sections.push_back(s);
    }
    if (l->sections.empty()) return "a Windows program without sections";
    return {};
}
