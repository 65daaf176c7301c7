#pragma once
// The product folder as the archive lists it, checked against what the
// installer can install.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct Entry {
    std::filesystem::path source;  // the file or folder whose content is packed (links followed)
    std::string shown;             // relative UTF-8 name, for messages; folders end in "/"
    std::string name;              // archive name: GBK, else UTF-8 (utf8); "/" separators, folders end in "/"
    bool utf8 = false;             // the name is UTF-8: GBK cannot hold it
    bool folder = false;
    uint64_t size = 0;
};

// Lists `folder` in archive order: in each folder its files by name, then its
// subfolders, each folder entry directly before its contents, and
// `programFile` from the top of the folder last of all. Symbolic links are
// followed to their content when it lies inside `folder`.
//
// Refuses, through fail() and naming the file: an empty folder, a missing
// program, a program that is empty or not a Windows program, a link that is dangling, leads out of the folder or to a folder
// that holds it, anything that is neither a file nor a folder, more than
// 65,535 entries, a name Windows cannot hold as a
// file (a device name, a trailing dot or space, a forbidden character), a
// name with a backslash, a name of 260 UTF-16 units or more, a file of 4 GB
// or more, and two paths that differ only in letter case.
std::vector<Entry> listProductFolder(const std::filesystem::path& folder,
                                     const std::string& programFile);

// `utf8` upper-cased character by character as NTFS compares names: each
// character through Unicode's simple upper-case mapping, so "a" and "A",
// "ａ" and "Ａ", "я" and "Я" count as the same letter.
std::u32string ntfsUpperCase(const std::string& utf8);
