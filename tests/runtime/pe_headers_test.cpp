// The pure reader of a program's PE headers: against headers built here,
// byte by byte, and against this test program's own file and loaded image as
// Windows describes them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/pe_headers.h"
#include "tests/support/test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put(Bytes& b, size_t at, uint64_t value, int bytes) {
    if (b.size() < at + bytes) b.resize(at + bytes);
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// An i686 program's headers: "PE\0\0" at 0x80, two sections, .text (0x1000,
// 0x200 stored bytes at 0x400) and .data (0x2000, 0x1000 in memory of which
// 0x200 stored at 0x600).
Bytes twoSectionHeaders() {
    Bytes b(0x400, 0);
    b[0] = 'M';
    b[1] = 'Z';
    put(b, 0x3C, 0x80, 4);
    put(b, 0x80, 0x00004550, 4);  // "PE\0\0"
    put(b, 0x84, 0x14C, 2);       // machine
    put(b, 0x86, 2, 2);           // sections
    put(b, 0x94, 0xE0, 2);        // optional header size
    put(b, 0x98, 0x10B, 2);       // PE32
    const size_t table = 0x98 + 0xE0;
    const uint32_t sections[2][4] = {{0x200, 0x1000, 0x200, 0x400}, {0x1000, 0x2000, 0x200, 0x600}};
    for (size_t i = 0; i < 2; ++i)
        for (size_t f = 0; f < 4; ++f) put(b, table + 40 * i + 8 + 4 * f, sections[i][f], 4);
    return b;
}

TEST(PeHeaders, ReadsTheHeadersWhereTheDosHeaderPoints) {
    const Bytes b = twoSectionHeaders();
    PeHeaders h;
    ASSERT_TRUE(readPeHeaders(b.data(), b.size(), &h));
    EXPECT_EQ(h.fileHeaderAt, 0x84u);
    EXPECT_EQ(h.optionalAt, 0x98u);
    EXPECT_EQ(h.sectionsAt, 0x98u + 0xE0u);
    EXPECT_EQ(h.sectionCount, 2u);
    EXPECT_EQ(h.machine, 0x14C);
    EXPECT_EQ(h.magic, 0x10B);
    const PeSection data = peSection(b.data(), h, 1);
    EXPECT_EQ(data.headerAt, h.sectionsAt + 40);
    EXPECT_EQ(data.virtualSize, 0x1000u);
    EXPECT_EQ(data.virtualAddress, 0x2000u);
    EXPECT_EQ(data.rawSize, 0x200u);
    EXPECT_EQ(data.rawAt, 0x600u);
}

TEST(PeHeaders, RefusesWhatIsNoWindowsProgram) {
    const Bytes good = twoSectionHeaders();
    struct Case {
        const char* what;
        Bytes bytes;
        bool windowsProgram, headersRead;
    };
    auto with = [&good](size_t at, uint64_t value, int bytes) {
        Bytes b = good;
        put(b, at, value, bytes);
        return b;
    };
    const size_t tableEnd = 0x98 + 0xE0 + 80;
    const Case cases[] = {
        {"nothing", {}, false, false},
        {"MZ alone", {'M', 'Z'}, false, false},
        {"a DOS program (no PE where it points)", with(0x80, 0x0000454E, 4), false, false},
        {"not MZ", with(0, 'Z', 1), false, false},
        {"PE pointed beyond the bytes", with(0x3C, 0x10000, 4), false, false},
        {"cut inside the file header", Bytes(good.begin(), good.begin() + 0x84 + 19), false, false},
        {"cut at the file header's end", Bytes(good.begin(), good.begin() + 0x84 + 20), true, false},
        {"cut inside the section table", Bytes(good.begin(), good.begin() + tableEnd - 1), true, false},
        {"cut at the section table's end", Bytes(good.begin(), good.begin() + tableEnd), true, true},
        {"a section count beyond the bytes", with(0x86, 0xFFFF, 2), true, false},
        {"an optional header too short for its magic", with(0x94, 1, 2), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isWindowsProgram(c.bytes.data(), c.bytes.size()), c.windowsProgram);
        PeHeaders h;
        EXPECT_EQ(readPeHeaders(c.bytes.data(), c.bytes.size(), &h), c.headersRead);
    }
}

TEST(PeHeaders, FileOffsetsLieInOneSectionsStoredBytes) {
    const Bytes b = twoSectionHeaders();
    PeHeaders h;
    ASSERT_TRUE(readPeHeaders(b.data(), b.size(), &h));
    struct Case {
        uint64_t rva, size;
        bool found;
        uint64_t offset;
    };
    const Case cases[] = {
        {0x1000, 16, true, 0x400},   // the first byte of .text
        {0x11F0, 16, true, 0x5F0},   // up to its last stored byte
        {0x11F8, 16, false, 0},      // beyond its stored bytes
        {0x2100, 4, true, 0x700},
        {0x21FF, 2, false, 0},       // in memory only (virtual size beyond the stored bytes)
        {0x2400, 4, false, 0},
        {0x0100, 4, false, 0},       // the headers are in no section
        {0xFFFFFFF0, 32, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rva);
        uint64_t offset = 0;
        EXPECT_EQ(peFileOffset(b.data(), h, c.rva, c.size, &offset), c.found);
        if (c.found) {
            EXPECT_EQ(offset, c.offset);
        }
    }
}

// This program's file, read as bytes, against its loaded image as Windows
// describes it.
TEST(PeHeaders, ReadsThisProgramAsWindowsLoadedIt) {
    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    const std::string data = readFileBytes(path);
    const auto* file = reinterpret_cast<const uint8_t*>(data.data());
    ASSERT_TRUE(isWindowsProgram(file, data.size()));
    PeHeaders h;
    ASSERT_TRUE(readPeHeaders(file, data.size(), &h));

    auto* image = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
    EXPECT_EQ(h.machine, nt->FileHeader.Machine);
    EXPECT_EQ(h.magic, nt->OptionalHeader.Magic);
    ASSERT_EQ(h.sectionCount, nt->FileHeader.NumberOfSections);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (uint32_t i = 0; i < h.sectionCount; ++i, ++section) {
        const PeSection s = peSection(file, h, i);
        EXPECT_EQ(s.virtualAddress, section->VirtualAddress) << i;
        EXPECT_EQ(s.rawAt, section->PointerToRawData) << i;
        EXPECT_EQ(s.rawSize, section->SizeOfRawData) << i;
        if (s.rawSize < 64 || !(section->Characteristics & IMAGE_SCN_MEM_EXECUTE)) continue;
        // The loaded code's first bytes are the file's at the offset found.
        uint64_t offset = 0;
        ASSERT_TRUE(peFileOffset(file, h, s.virtualAddress, 64, &offset));
        EXPECT_EQ(std::memcmp(file + offset, image + s.virtualAddress, 64), 0) << i;
    }
}

}  // namespace
