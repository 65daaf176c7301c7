// Prints a program's version resource as Windows reads it (GetFileVersionInfo
// and VerQueryValue), one "Name=value" line each in UTF-8, then its icon
// group's image sizes and its manifest (RT_MANIFEST 1, on one line); for the
// packing command's tests under Wine.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Length -1 treats the line as null-terminated. The first call returns the size including the
// terminator, and the second fills the buffer, so fputs stops at the converted terminator.
void print(const wchar_t* name, const std::wstring& value) {
    std::wstring line = std::wstring(name) + L"=" + value + L"\n";
    int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, &utf8[0], n, nullptr, nullptr);
    std::fputs(utf8.c_str(), stdout);
}

// The group icon directory keeps its count at bytes 4-5, then 14-byte entries from offset 6. Each
// entry's byte 0 is the width, where 0 means 256, and bytes 12-13 hold the RT_ICON id. Returning
// FALSE stops enumeration after the first group that loads, and an unloadable group is skipped.
BOOL CALLBACK printGroup(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR) {
    HRSRC found = FindResourceW(module, name, type);
    const BYTE* group = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    if (!group) return TRUE;
    int count = group[4] | group[5] << 8;
    std::wstring sizes;
    for (int i = 0; i < count; ++i) {
        const BYTE* entry = group + 6 + 14 * i;
        int id = entry[12] | entry[13] << 8;
        HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));
        sizes += (i ? L" " : L"") + std::to_wstring(entry[0] ? entry[0] : 256) + L":" +
                 std::to_wstring(image ? SizeofResource(module, image) : 0);
    }
    print(L"Icons", sizes);
    return FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // The exit code is 2 for wrong usage and 1 when no version resource or translation exists. It
    // is 0 otherwise, even without icons or a manifest.
    if (argc != 2) return 2;
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
    // The buffer has at least one byte so data() is usable; a size of 0 still returns on the next
    // line.
    std::vector<BYTE> info(size ? size : 1);
    if (!size || !GetFileVersionInfoW(argv[1], 0, size, info.data())) return 1;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query yields VS_FIXEDFILEINFO, printed as four 16-bit parts with the high words
    // first.
    if (VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
        print(L"FixedFileVersion", std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                                       std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                                       std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
                                       std::to_wstring(LOWORD(fixed->dwFileVersionLS)));
    }
    WORD* translation = nullptr;
    // Translation holds language and code-page word pairs. Fewer than 4 bytes means there is no
    // pair, and only the first pair builds the lowercase hex StringFileInfo key.
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < 4)
        return 1;
    wchar_t table[64];
    swprintf(table, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
    for (const wchar_t* name :
         {L"ProductName", L"CompanyName", L"FileDescription", L"FileVersion", L"ProductVersion", L"OriginalFilename"}) {
        wchar_t* value = nullptr;
        if (VerQueryValueW(info.data(), (std::wstring(table) + name).c_str(), reinterpret_cast<void**>(&value),
                           &length) && value)
            print(name, value);
    }
    // Loading as a data file allows resources to be read without running the program.
    HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return 0;
    EnumResourceNamesW(module, MAKEINTRESOURCEW(14), printGroup, 0);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    // The manifest is not null-terminated, so its length comes from SizeofResource. CR and LF
    // become spaces to keep it on one line.
    const char* manifest = found ? static_cast<const char*>(LockResource(LoadResource(module, found))) : nullptr;
    if (manifest) {
        std::string line(manifest, SizeofResource(module, found));
        for (char& c : line)
            if (c == '\r' || c == '\n') c = ' ';
        std::fputs(("Manifest=" + line + "\n").c_str(), stdout);
    }
    return 0;
}
