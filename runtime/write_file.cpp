#include "runtime/write_file.h"

#include <cstdlib>

#include "runtime/fatal.h"
#include "runtime/wide.h"

namespace {

constexpr DWORD kChunk = 1 << 20;

bool writeAll(HANDLE file, const uint8_t* data, size_t size) {
    while (size > 0) {
        DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

bool fileOffsetInImage(const void* p, size_t size, uint64_t* offset) {
    auto* image = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    const uint8_t* q = static_cast<const uint8_t*>(p);
    if (q < image || q >= image + nt->OptionalHeader.SizeOfImage) return false;
    const uint64_t rva = static_cast<uint64_t>(q - image);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        const uint64_t start = section->VirtualAddress;
        if (rva < start || rva + size > start + section->SizeOfRawData) continue;
        *offset = section->PointerToRawData + (rva - start);
        return true;
    }
    return false;
}

namespace {

// Copies a constant of the program from the program's file rather than from
// memory: the pages of a large constant, once read, would stay in the
// process's working set; the file's are read through a small buffer.
bool copyFromImageFile(HANDLE out, const void* p, size_t size) {
    uint64_t offset;
    if (!fileOffsetInImage(p, size, &offset)) return false;
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    HANDLE in = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    auto* buffer = static_cast<uint8_t*>(allocateOrDie(kChunk));
    bool ok = SetFilePointerEx(in, at, nullptr, FILE_BEGIN) != 0;
    while (ok && size > 0) {
        DWORD want = size < kChunk ? static_cast<DWORD>(size) : kChunk, got = 0;
        ok = ReadFile(in, buffer, want, &got, nullptr) && got == want && writeAll(out, buffer, got);
        size -= got;
    }
    std::free(buffer);
    CloseHandle(in);
    return ok;
}

}  // namespace

bool writeToFile(void* file, std::initializer_list<const ByteSetRecord*> parts) {
    for (const ByteSetRecord* part : parts) {
        size_t size = byteSetLength(part);
        if (size == 0) continue;
        // A copy from the file that fails part-way starts the part again
        // from memory, at the part's own start.
        LARGE_INTEGER start = {}, zero = {};
        SetFilePointerEx(file, zero, &start, FILE_CURRENT);
        if (copyFromImageFile(file, part->data, size)) continue;
        SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
        if (!writeAll(file, part->data, size)) return false;
    }
    return true;
}

bool writeFile(const char* path, std::initializer_list<const ByteSetRecord*> parts) {
    if (textEmpty(path)) return false;
    HANDLE file = CreateFileW(WideText(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = writeToFile(file, parts);
    if (!CloseHandle(file)) ok = false;
    return ok;
}
