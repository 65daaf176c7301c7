// The install list's file beside the uninstaller.
#include <windows.h>

#include "app/install_list_file.h"
#include "runtime/owners.h"
#include "runtime/write_file.h"

namespace {

// Larger lists are not ours.
constexpr LONGLONG kLargestList = 64 << 20;

// Builds folder + "\" + kInstallListName, so the folder must come without a trailing backslash or
// the path gets a doubled separator.
WideText listPath(const wchar_t* folder) { return wideConcat({folder, L"\\", kInstallListName}); }

}  // namespace

// Clears `list` first, so when there is no file or it cannot be read the caller gets an empty
// list.
bool readInstallList(const wchar_t* folder, InstallList* list) {
    *list = InstallList();
    OwnedHandle file(CreateFileW(listPath(folder), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size = {};
    // The 64 MB cap keeps the size within a DWORD and leaves room for the extra byte below.
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > kLargestList) return false;
    const DWORD n = static_cast<DWORD>(size.QuadPart);
    // The extra byte means an empty file never asks malloc for zero bytes, which may answer null
    // and fail the read.
    HeapBuffer<char> bytes(static_cast<char*>(std::malloc(n + 1)));
    DWORD got = 0;
    if (!bytes || !ReadFile(file.get(), bytes.get(), n, &got, nullptr) || got != n) return false;
    return parseInstallList(bytes.get(), n, list);
}

// Formats the list as text and writes those bytes to the file beside the uninstaller.
bool writeInstallList(const wchar_t* folder, const InstallList& list) {
    Text text = formatInstallList(list);
    ByteSet bytes(text.get(), text.size());
    return writeFile(listPath(folder), {bytes.get()});
}
