#pragma once
// Files and folders for the tests, through the real Windows API: a fresh
// folder per test, whole-file reads and writes, listings, removal, times.
// Paths are UTF-16 (std::wstring) or GBK (std::string, as the installer's
// own texts; converted through code page 936).
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

// A fresh folder under the temporary folder for one test, removed with all
// its contents (read-only files too) when the test ends.
class TestFolder {
public:
    TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    ~TestFolder();

    // The folder itself, without a trailing "\\".
    const std::string& root() const { return root_; }
    std::wstring wideRoot() const;
    // root() + "\\" + relative.
    std::string path(const std::string& relative) const;

private:
    std::string root_;
};

// Makes `folder` the current folder for the life of the object.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder);
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;
    ~CurrentFolder();

private:
    wchar_t saved_[MAX_PATH];
};

std::wstring wide(const std::string& gbk);
// A path as the extraction engine takes it (UTF-8).
std::string utf8Path(const std::wstring& path);

bool fileExists(const std::string& path);     // a file, not a folder
bool folderExists(const std::string& path);
bool exists(const std::wstring& path);        // a file or a folder
DWORD attributesOf(const std::string& path);  // INVALID_FILE_ATTRIBUTES when missing

// Whole files. A read answers false (or empty) when the file cannot be read.
bool readWholeFile(const std::string& path, std::string* data);
std::string readFileBytes(const std::wstring& path);
bool writeWholeFile(const std::string& path, const std::string& data);
bool writeFileBytes(const std::wstring& path, const std::string& data);

// Removes a folder with everything in it, read-only files too.
void removeTree(const std::wstring& folder);

// Every file and folder under `folder`, by relative path ("a.txt",
// "sub\\b.txt"): files map to their size, folders to -1. The subtree
// `skip` (a full path) is left out.
using Tree = std::map<std::wstring, int64_t>;
Tree listTree(const std::wstring& folder, const std::wstring& skip = L"");

// The temporary folder, with its trailing backslash.
std::wstring temporaryFolder();

// Creation, last-access and last-write times of a file.
bool fileTimesOf(const std::string& path, FILETIME* creation, FILETIME* access, FILETIME* write);
// A UTC calendar time as a FILETIME, through the platform's own conversion.
FILETIME utcFileTime(int year, int month, int day, int hour, int minute, int second);
uint64_t ticksOf(const FILETIME& t);
