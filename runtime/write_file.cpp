#include "runtime/write_file.h"

#include "runtime/fatal.h"
#include "runtime/owners.h"
#include "runtime/pe_headers.h"
#include "runtime/wide.h"

namespace {

constexpr DWORD kChunk = 1 << 20;
// The loaded image's headers lie in its first page; a section table that went
// on beyond it would only make every part be written from memory.
constexpr size_t kHeaderPage = 4096;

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

// An address below the image wraps to an offset beyond any of its sections.
bool fileOffsetInImage(const void* p, size_t size, uint64_t* offset) {
    auto* image = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
    PeHeaders headers;
    return readPeHeaders(image, kHeaderPage, &headers) &&
           peFileOffset(image, headers, reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(image),
                        size, offset);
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
    OwnedHandle in(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in) return false;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    HeapBuffer<uint8_t> buffer(static_cast<uint8_t*>(allocateOrDie(kChunk)));
    bool ok = SetFilePointerEx(in.get(), at, nullptr, FILE_BEGIN) != 0;
    while (ok && size > 0) {
        DWORD want = size < kChunk ? static_cast<DWORD>(size) : kChunk, got = 0;
        ok = ReadFile(in.get(), buffer.get(), want, &got, nullptr) && got == want &&
             writeAll(out, buffer.get(), got);
        size -= got;
    }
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
    return !textEmpty(path) && writeFile(WideText(path).c_str(), parts);
}

bool writeFile(const wchar_t* path, std::initializer_list<const ByteSetRecord*> parts) {
    if (!path || !*path) return false;
    OwnedHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    bool ok = writeToFile(file.get(), parts);
    // The close is the last write's check, so its answer counts.
    return CloseHandle(file.release()) && ok;
}
