#pragma once
// What an installation leaves for its removal, as plain values: the install
// list written beside the uninstaller, the installed-apps entry's values and
// the entry's key name. No Windows calls (registration_win.cpp writes them).
//
// The install list is a GBK text, one line each, CRLF ends:
//   *key=<the entry's key name>
//   *name=<product name>
//   *company=<company folder name, without a backslash>
// then one path per line, relative to the install folder, with "\"
// separators; a folder ends in "\". '*' cannot start a Windows file name, so
// the header lines never clash with a path. The paths are the union of what
// every installation of the product into this folder put there.
#include <cstddef>
#include <cstdint>

#include "runtime/text.h"

constexpr char kInstallListName[] = "uninstall.lst";
constexpr char kUninstallerName[] = "uninstall.exe";
// Below HKEY_CURRENT_USER; the key name follows.
constexpr char kUninstallKeyParent[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

struct InstallList {
    Text key;
    Text name;
    Text company;
    TextArray paths;
};

// The entry's key name, the same for every version of a product: the brand
// row's company folder (its trailing backslash dropped) and the product name,
// joined by "_" (e.g. "Zorvane软件_Zorvane工具11").
Text uninstallKeyName(const char* companyFolder, const char* productName);

// Adds `path` unless the list holds it already (names compared as Windows
// does for ASCII letters: A-Z equal a-z).
void addInstallPath(InstallList* list, const char* path);

// Reads a list written by formatInstallList. False when `text` is not one
// (no header); the list is then left empty.
bool parseInstallList(const char* text, InstallList* list);
Text formatInstallList(const InstallList& list);

// Adds every item of the ZIP archive in memory (names with "/" as GBK bytes)
// and every folder above an item, and answers the bytes it unpacks to in
// *unpackedBytes. False when the archive's directory cannot be read; items
// up to the damage are added.
bool addArchiveItems(const uint8_t* zip, size_t size, InstallList* list, uint64_t* unpackedBytes);

// The list's paths in the order they are removed: files in list order, then
// folders, deepest first.
TextArray removalOrder(const InstallList& list);

// The registry values of the installed-apps entry.
struct EntryValue {
    const char* name;
    bool isNumber;  // REG_DWORD, else REG_SZ
    Text text;
    uint32_t number;
};
constexpr int kEntryValueCount = 11;
struct UninstallEntry {
    EntryValue values[kEntryValueCount];
};

struct EntryFacts {
    const char* productName;
    const char* version;       // "X.Y.Z.W"
    const char* publisher;
    const char* installFolder;  // no trailing backslash
    uint64_t installedBytes;
    int year, month, day;      // the installation's local date
};

// DisplayName, DisplayVersion, Publisher, InstallLocation, DisplayIcon (the
// product's program), UninstallString (the quoted uninstaller),
// QuietUninstallString (the same with /S), EstimatedSize (KB, rounded up),
// InstallDate (yyyymmdd), NoModify = 1, NoRepair = 1.
UninstallEntry makeUninstallEntry(const EntryFacts& facts);

// The identity record: UTF-8 "version\npublisher". Answers both in GBK:
// an empty or missing version is "1.0.0.0", an empty publisher (or one GBK
// cannot hold) is the company folder's name.
void splitIdentity(const uint8_t* identity, size_t length, const char* companyFolder,
                   Text* version, Text* publisher);

// --- Windows side ------------------------------------------------------------

// The install list in `folder` (a GBK path without a trailing backslash):
// read (false when there is none or it is not a list) and written (false on
// any failure). install_list_file.cpp.
bool readInstallList(const char* folder, InstallList* list);
bool writeInstallList(const char* folder, const InstallList& list);

// After a successful installation into `folder`: writes the uninstaller and
// the install list (the union with what an earlier installation there
// listed) and creates or updates the per-user installed-apps entry. Does
// nothing when the installer carries no uninstaller. Answers whether all of
// it was written. registration_win.cpp.
bool registerInstallation(const char* folder);
