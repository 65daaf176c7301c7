// The Windows side of the file seam. Paths arrive as UTF-8 and are converted
// to UTF-16 for the wide functions; a path that is not UTF-8 names nothing.
#include <windows.h>

#include <io.h>
#include <stdio.h>

#include "runtime/wide.h"
#include "unzip/file_seam.h"

// Checks that FileTime has FILETIME's size; ticksOf below still builds the 64-bit value from the
// two fields rather than casting.
static_assert(sizeof(FileTime) == sizeof(FILETIME), "FileTime mirrors FILETIME");

namespace {

// INVALID_HANDLE_VALUE never reaches this conversion through the table, because the open functions
// turn it into null.
HANDLE handleOf(void* file) { return static_cast<HANDLE>(file); }

// Each call builds a temporary that lasts until the end of the full expression, so it outlives the
// Win32 call it is passed to.
WideText wide(const char* utf8) { return wideFromUtf8(utf8); }

void* openRead(void*, const char* path) {
    // FILE_SHARE_READ admits other readers but refuses any other open that asks to write or delete
    // while this handle is open.
    HANDLE h = CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

void* createWrite(void*, const char* path, uint32_t attributes, bool* existed) {
    WideText name = wide(path);
    // Share mode 0 refuses every other open; attributes go in as the flags-and-attributes word and
    // apply to the file CREATE_ALWAYS creates or truncates.
    HANDLE h = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    // On success CREATE_ALWAYS tells whether it replaced a file.
    *existed = h != INVALID_HANDLE_VALUE && GetLastError() == ERROR_ALREADY_EXISTS;
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

uint32_t read(void*, void* file, void* buffer, uint32_t size) {
    DWORD done = 0;
    // A single ReadFile call, without the retry loop of the POSIX side; a failed call answers 0.
    if (!ReadFile(handleOf(file), buffer, size, &done, nullptr)) return 0;
    return done;
}

bool write(void*, void* file, const void* data, uint32_t size) {
    DWORD done = 0;
    // A partial write counts as failure through done == size.
    return WriteFile(handleOf(file), data, size, &done, nullptr) && done == size;
}

bool seek(void*, void* file, uint64_t offset, SeekOrigin origin) {
    DWORD method = origin == SeekFromCurrent ? FILE_CURRENT
                   : origin == SeekFromEnd   ? FILE_END
                                             : FILE_BEGIN;
    LARGE_INTEGER distance;
    // The unsigned offset is reinterpreted as signed, so UINT64_MAX moves back one byte from
    // FILE_CURRENT.
    distance.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(handleOf(file), distance, nullptr, method) != 0;
}

uint64_t tell(void*, void* file) {
    LARGE_INTEGER zero, position;
    zero.QuadPart = 0;
    // Moving by zero from FILE_CURRENT reports the position without changing it.
    if (!SetFilePointerEx(handleOf(file), zero, &position, FILE_CURRENT)) return UINT64_MAX;
    return static_cast<uint64_t>(position.QuadPart);
}

bool isDiskFile(void*, void* file) { return GetFileType(handleOf(file)) == FILE_TYPE_DISK; }

LARGE_INTEGER ticksOf(const FileTime* t) {
    LARGE_INTEGER v;
    // Example: high 0x1, low 0x10 give 0x100000010. A null time gives 0, which FILE_BASIC_INFO
    // takes as "leave unchanged".
    v.QuadPart = t ? static_cast<LONGLONG>(static_cast<uint64_t>(t->high) << 32 | t->low) : 0;
    return v;  // 0: left unchanged
}

bool setTimesAndAttributes(void*, void* file, const FileTime* creation, const FileTime* access,
                           const FileTime* write, uint32_t attributes) {
    // Zero-initialised so that ChangeTime is also 0 and left as it is; FileAttributes 0 likewise
    // keeps the current attributes.
    FILE_BASIC_INFO info = {};
    info.CreationTime = ticksOf(creation);
    info.LastAccessTime = ticksOf(access);
    info.LastWriteTime = ticksOf(write);
    info.FileAttributes = attributes;
    return SetFileInformationByHandle(handleOf(file), FileBasicInfo, &info, sizeof info) != 0;
}

void close(void*, void* file) { CloseHandle(handleOf(file)); }

bool exists(void*, const char* path) { return _waccess(wide(path), 0) == 0; }

// An existing folder makes CreateDirectoryW fail, which answers false.
bool createFolder(void*, const char* path) { return CreateDirectoryW(wide(path), nullptr) != 0; }

void setNormalAttributes(void*, const char* path) {
    SetFileAttributesW(wide(path), FILE_ATTRIBUTE_NORMAL);
}

bool removeFile(void*, const char* path) {
    WideText name = wide(path);
    // DeleteFileW refuses a read-only file, so after a first failure the attributes are reset to
    // normal and the delete is tried once more.
    if (DeleteFileW(name)) return true;
    return SetFileAttributesW(name, FILE_ATTRIBUTE_NORMAL) && DeleteFileW(name);
}

bool removeFolder(void*, const char* path) { return RemoveDirectoryW(wide(path)) != 0; }

bool readStart(void*, const char* path, void* buffer, uint32_t size) {
    // Binary mode keeps CR-LF pairs and other bytes exactly as stored.
    FILE* f = _wfopen(wide(path), L"rb");
    if (!f) return false;
    bool complete = fread(buffer, size, 1, f) == 1;
    fclose(f);
    return complete;
}

Text currentFolder(void*) {
    DWORD length = GetCurrentDirectoryW(0, nullptr);  // includes the terminator
    if (length == 0) return Text();
    // length already counts the terminator, so the buffer holds the whole path and its null.
    auto* buffer = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, length * sizeof(wchar_t)));
    if (!buffer) return Text();
    DWORD got = GetCurrentDirectoryW(length, buffer);
    // A successful second call answers the length without the terminator, so got < length; if the
    // folder grew between the two calls, got reaches length and an empty Text is answered.
    Text folder = got > 0 && got < length ? utf8FromWide(buffer, got) : Text();
    HeapFree(GetProcessHeap(), 0, buffer);
    return folder;
}

const FileSeam kWindowsSeam = {
    nullptr,      openRead,    createWrite, read, write, seek, tell, isDiskFile,
    setTimesAndAttributes,     close,       exists,      createFolder, setNormalAttributes,
    removeFile,   removeFolder, readStart,  currentFolder,
};

}  // namespace

// The table is a namespace-scope constant, so the reference stays valid for the whole program.
const FileSeam& platformFileSeam() { return kWindowsSeam; }
