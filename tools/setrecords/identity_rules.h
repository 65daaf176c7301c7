#pragma once
// What a packed product may be called and say about itself: its company
// and product names (which become folder and file names on Windows), the
// publisher, the window title and the version. Pure rules: UTF-8 texts in,
// and an empty text when they are fine, else why not, as a phrase that
// follows "SUBJECT: " in a message ("holds a character Windows does not
// allow in names: ?").
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The characters of a UTF-8 text; false when it is not UTF-8 (a bad or
// overlong sequence, a surrogate, a character beyond U+10FFFF).
bool decodeUtf8(const std::string& utf8, std::u32string* characters);

// Its length in UTF-16 units, as Windows counts the lengths of paths and
// window titles (a character beyond U+FFFF takes two).
size_t utf16Units(const std::string& utf8);

// Why `name` cannot be a folder or file name of its own on Windows (the
// company folder, the product folder and "<product>.exe"): empty, not UTF-8,
// a character Windows forbids (< > : " / \ | ? * or a control character),
// a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, in any
// letter case, with or without an extension), a trailing dot or space.
std::string folderNameProblem(const std::string& name);

// The longest path Windows takes without the long-path prefix: MAX_PATH,
// 260 UTF-16 units with its terminating zero, so 259 for a file. A folder
// is made by CreateDirectoryW, which keeps room for an 8.3 name after it:
// 248 with the zero.
constexpr size_t kLongestFilePath = 259;
constexpr size_t kLongestFolderPath = 247;

// A file or folder the installation puts under the install folder: its path
// there ("说明\使用手册.txt", UTF-8, "\" between folders).
struct InstalledItem {
    std::string path;
    bool folder = false;
};

// The files the installation adds beside the product's own: the uninstaller
// and its list in the install folder, and "<product>.lnk", the shortcut's
// name, which is held to the same length.
std::vector<InstalledItem> addedItems(const std::string& product);

// Whether every item, installed under the longest default install folder
// "D:\<company>\<product>\", keeps its full path within the lengths above.
// Answers an empty text, or a phrase naming the longest such path, its
// length and the limit; *tooLong then holds that path.
std::string pathLengthProblem(const std::string& company, const std::string& product,
                              const std::vector<InstalledItem>& items, std::string* tooLong);

// The publisher (the version resource's CompanyName, the installed-apps
// entry's Publisher, winget's Publisher): empty (none given), or UTF-8 in
// any script, at most 256 characters (winget's limit), no control character.
constexpr size_t kLongestPublisher = 256;
std::string publisherProblem(const std::string& publisher);

// The window title: UTF-8 in any script, not empty, no control character,
// at most 259 UTF-16 units.
constexpr size_t kLongestTitle = 259;
std::string titleProblem(const std::string& title);

// "X.Y[.Z[.W]]", each a number of one to five digits from 0 to 65535, as
// four numbers (missing ones 0); false when it is not one.
bool versionNumbers(const std::string& text, uint32_t parts[4]);

// The version as every record and resource holds it: four numbers without
// leading zeros ("01.002" gives "1.2.0.0"); and as given, without leading
// zeros ("1.2"), for a package manager's own version. False when `text` is
// not a version.
bool normaliseVersion(const std::string& text, std::string* fourNumbers, std::string* asGiven);
