#pragma once
// What an installation leaves for its removal, as plain values: the install
// list written beside the uninstaller and the installed-apps entry's values.
// No Windows calls (registration_win.cpp and install_list_file.cpp write
// them, the uninstaller reads them).
//
// The install list file is UTF-8 with a byte-order mark, one line each,
// CRLF ends:
//   *list=2
//   *key=<the entry's key name>
//   *hive=<the entry's hive: HKCU>
//   *name=<product name>
//   *company=<company folder name>
//   *shortcut=<kind>|<the shortcut's full path>   one line per shortcut made
// then one path per line, relative to the install folder, with "\"
// separators; a folder ends in "\". '*' cannot start a Windows file name, so
// the header lines never clash with a path. The paths and shortcuts are the
// union of what every installation of the product into this folder made.
// A file without the byte-order mark is an earlier version's list: GBK, the
// key, name and company lines and the paths, and the desktop shortcut that
// version always made.
#include <cstddef>
#include <cstdint>

#include "runtime/list.h"
#include "runtime/text.h"
#include "runtime/wide.h"

constexpr wchar_t kInstallListName[] = L"uninstall.lst";
constexpr wchar_t kUninstallerName[] = L"uninstall.exe";

// A shortcut an installation made: its kind ("desktop") and its full path.
struct ListedShortcut {
    WideText kind;
    WideText path;
};

struct InstallList {
    WideText key;
    WideText hive;
    WideText name;
    WideText company;
    List<ListedShortcut> shortcuts;
    List<WideText> paths;
    List<uint32_t> pathKeys;  // of each path, letter case aside: a quick first comparison
    // An earlier version's list, whose desktop shortcut was not listed.
    bool earlierVersion = false;
};

// Adds `path` unless the list holds it already (names compared as Windows
// does for ASCII letters: A-Z equal a-z).
void addInstallPath(InstallList* list, const wchar_t* path);
// Adds a shortcut unless the list holds its path already.
void addShortcut(InstallList* list, const wchar_t* kind, const wchar_t* path);
// Adds the paths and shortcuts of an earlier list of the same folder.
void mergeInstallList(InstallList* list, const InstallList& earlier);

// Reads a list file's bytes. False when they are not a list (no header);
// the list is then left empty.
bool parseInstallList(const char* bytes, size_t length, InstallList* list);
// The list file's bytes.
Text formatInstallList(const InstallList& list);

// Adds every item of the ZIP archive in memory and every folder above an
// item, and answers the bytes it unpacks to in *unpackedBytes. A name is
// UTF-8 when its entry says so, GBK otherwise. False when the archive's
// directory cannot be read; items up to the damage are added.
bool addArchiveItems(const uint8_t* zip, size_t size, InstallList* list, uint64_t* unpackedBytes);

// True when `a` and `b` name the same path to Windows, ASCII letters in
// either case.
bool samePath(const wchar_t* a, const wchar_t* b);

// What an installation of the product is called, in any script.
struct ProductIdentity {
    WideText company;    // the company folder's name (no backslash)
    WideText product;    // the product's name: its program "<product>.exe"
    WideText version;    // "X.Y.Z.W"
    WideText publisher;  // the entry's Publisher
};

// The identity record: UTF-8 lines "version\npublisher\ncompany\nproduct".
// An empty or missing version is "1.0.0.0", an empty publisher the company's
// name; an empty company or product takes the brand row's (`companyFolder`,
// with or without its trailing backslash, and `productName`, GBK).
ProductIdentity parseIdentity(const uint8_t* record, size_t length, const char* companyFolder,
                              const char* productName);

// The entry's key name, the same for every version of a product: the
// company folder's name and the product's, joined (deployment.h).
WideText entryKeyOf(const ProductIdentity& product);

// The registry values of the installed-apps entry.
struct EntryValue {
    const wchar_t* name;
    bool isNumber;  // REG_DWORD, else REG_SZ
    WideText text;
    uint32_t number;
};
constexpr int kEntryValueCount = 11;
struct UninstallEntry {
    EntryValue values[kEntryValueCount];
};

struct EntryFacts {
    const wchar_t* productName;
    const wchar_t* version;        // "X.Y.Z.W"
    const wchar_t* publisher;
    const wchar_t* installFolder;  // no trailing backslash
    uint64_t installedBytes;
    int year, month, day;          // the installation's local date
};

// DisplayName, DisplayVersion, Publisher, InstallLocation, DisplayIcon (the
// product's program), UninstallString (the quoted uninstaller),
// QuietUninstallString (the same with /S), EstimatedSize (KB, rounded up),
// InstallDate (yyyymmdd), NoModify = 1, NoRepair = 1.
UninstallEntry makeUninstallEntry(const EntryFacts& facts);
