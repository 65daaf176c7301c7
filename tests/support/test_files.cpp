/*
 * Support for the tests, working on paths written as GBK byte strings: each one is converted to
 * UTF-16 through code page 936 before a wide Windows call. TestFolder makes a uniquely named
 * folder under the temporary folder and removes the whole tree when it is destroyed. Its paths are
 * also GBK, so they can be passed directly to the runtime under test. The other helpers read and
 * write whole files, list a folder tree with file sizes, and build or read file times.
 */
#include "tests/support/test_files.h"

#include <cstdio>

namespace {

// The conversion always uses 936, so results do not depend on the system's ANSI code page.
constexpr UINT kGbk = 936;

// Depth first. `relative` ends in "\" below the top level. Folders map to -1 and files to their
// 64-bit size. A path equal to `skip` is left out together with everything under it.
void addTree(const std::wstring& folder, const std::wstring& relative, const std::wstring& skip,
             Tree* out) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring full = folder + L"\\" + name, rel = relative + name;
        if (full == skip) continue;
        bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        (*out)[rel] = isFolder ? -1 : (static_cast<int64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow);
        if (isFolder) addTree(full, rel + L"\\", skip, out);
    } while (FindNextFileW(h, &found));
    FindClose(h);
}

}  // namespace

// Two passes: the first asks for the length and the second fills the string. An empty input gives
// an empty result.
std::wstring wide(const std::string& gbk) {
    int n = MultiByteToWideChar(kGbk, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(kGbk, 0, gbk.data(), static_cast<int>(gbk.size()), &w[0], n);
    return w;
}

// Same two-pass conversion, this time to UTF-8.
std::string utf8Path(const std::wstring& path) {
    int n = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0, nullptr, nullptr);
    std::string u(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), &u[0], n, nullptr, nullptr);
    return u;
}

TestFolder::TestFolder() {
    static unsigned counter;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    char name[64];
    // The process id and a counter kept across calls keep folders distinct between processes and
    // within one process, e.g. zv-test-1234-1 then zv-test-1234-2.
    std::snprintf(name, sizeof name, "zv-test-%lu-%u", GetCurrentProcessId(), ++counter);
    char gbkTemp[MAX_PATH * 2];
    WideCharToMultiByte(kGbk, 0, temp, -1, gbkTemp, sizeof gbkTemp, nullptr, nullptr);
    // GetTempPathW ends in a backslash, so the name is appended directly, and root_ stays in GBK.
    root_ = std::string(gbkTemp) + name;
    CreateDirectoryW(wideRoot().c_str(), nullptr);
}

TestFolder::~TestFolder() { removeTree(wideRoot()); }

std::wstring TestFolder::wideRoot() const { return wide(root_); }

std::string TestFolder::path(const std::string& relative) const { return root_ + "\\" + relative; }

// Saves the current folder and switches to `folder`; the destructor switches back.
CurrentFolder::CurrentFolder(const std::string& folder) {
    GetCurrentDirectoryW(MAX_PATH, saved_);
    SetCurrentDirectoryW(wide(folder).c_str());
}

CurrentFolder::~CurrentFolder() { SetCurrentDirectoryW(saved_); }

DWORD attributesOf(const std::string& path) { return GetFileAttributesW(wide(path).c_str()); }

bool fileExists(const std::string& path) {
    DWORD a = attributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderExists(const std::string& path) {
    DWORD a = attributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// `data` is cleared only after the file opens, so a failed open leaves it untouched.
bool readWholeFile(const std::string& path, std::string* data) {
    FILE* f = _wfopen(wide(path).c_str(), L"rb");
    if (!f) return false;
    data->clear();
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) data->append(chunk, n);
    fclose(f);
    return true;
}

// A missing or unreadable file gives an empty result, just like an empty file.
std::string readFileBytes(const std::wstring& path) {
    std::string data;
    if (FILE* f = _wfopen(path.c_str(), L"rb")) {
        char chunk[65536];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) data.append(chunk, n);
        fclose(f);
    }
    return data;
}

bool writeFileBytes(const std::wstring& path, const std::string& data) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose is checked too, because buffered bytes may fail to reach the file only when it is
    // closed.
    return fclose(f) == 0 && ok;
}

bool writeWholeFile(const std::string& path, const std::string& data) {
    return writeFileBytes(wide(path), data);
}

// Attributes are reset first so that read-only entries can be deleted. Subfolders are emptied
// before each folder is removed, and the folder itself is removed last.
void removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = folder + L"\\" + name;
            SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(full);
            else
                DeleteFileW(full.c_str());
        } while (FindNextFileW(h, &found));
        FindClose(h);
    }
    RemoveDirectoryW(folder.c_str());
}

Tree listTree(const std::wstring& folder, const std::wstring& skip) {
    Tree tree;
    addTree(folder, L"", skip, &tree);
    return tree;
}

// The result keeps GetTempPathW's trailing backslash.
std::wstring temporaryFolder() {
    wchar_t buffer[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, buffer);
    return std::wstring(buffer, n);
}

bool fileTimesOf(const std::string& path, FILETIME* creation, FILETIME* access, FILETIME* write) {
    // Only read sharing is offered, so the call fails while another handle is open for writing.
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = GetFileTime(h, creation, access, write) != 0;
    CloseHandle(h);
    return ok;
}

// The fields are read as UTC with milliseconds left at 0.
FILETIME utcFileTime(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    FILETIME ft = {};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

// Joins the two halves into one count of 100-ns ticks, e.g. high 1 and low 0 give 4294967296.
uint64_t ticksOf(const FILETIME& t) {
    return static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}
