// The install list's file beside the uninstaller.
#include <windows.h>

#include "app/registration.h"
#include "runtime/owners.h"
#include "runtime/wide.h"
#include "runtime/write_file.h"

namespace {

// Larger lists are not ours.
constexpr LONGLONG kLargestList = 64 << 20;

}  // namespace

bool readInstallList(const char* folder, InstallList* list) {
    *list = InstallList();
    Text path = concat({folder, "\\", kInstallListName});
    OwnedHandle file(
        CreateFileW(WideText(path.get()), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > kLargestList) return false;
    const DWORD n = static_cast<DWORD>(size.QuadPart);
    HeapBuffer<char> bytes(static_cast<char*>(std::malloc(n + 1)));
    DWORD got = 0;
    if (!bytes || !ReadFile(file.get(), bytes.get(), n, &got, nullptr) || got != n) return false;
    bytes.get()[n] = '\0';
    return parseInstallList(bytes.get(), list);
}

bool writeInstallList(const char* folder, const InstallList& list) {
    Text text = formatInstallList(list);
    ByteSet bytes(text.get(), text.size());
    return writeFile(concat({folder, "\\", kInstallListName}).get(), {bytes.get()});
}
