#pragma once
// Rules about item names and output paths, UTF-8 texts walked character by
// character. No platform calls.

// True for "/" and "\\".
inline bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

// The last "/" or "\\" of `path` that is a character of its own, or null.
const char* lastPathSeparator(const char* path);

// True when `path` is absolute: it begins with "/" or "\\", or its second
// character is ":" (a drive prefix).
bool isAbsolutePath(const char* path);

// True when some "/"- or "\\"-separated component of `path` climbs to the
// parent folder. Windows drops trailing dots and spaces from a component, so
// any component made only of dots and spaces with at least two dots counts
// (".." itself, but also "..." and ".. ").
bool hasParentComponent(const char* path);

// True when a path put under a folder would leave that folder: an absolute
// path, or one with a parent component.
inline bool leavesFolder(const char* path) {
    return isAbsolutePath(path) || hasParentComponent(path);
}

// Why Windows cannot hold a path component as a file or folder name of its
// own. A device name would send the file's bytes to the device; Windows
// drops a trailing dot or space, so the file would get another name; the
// forbidden characters are refused by the file system, and ":" would open
// an alternate data stream.
enum NameFault {
    NameFine = 0,
    NameDevice,              // CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CONIN$, CONOUT$
    NameTrailingDotOrSpace,  // the component ends in "." or " "
    NameForbiddenCharacter,  // < > : " | ? * or a control character (0x01-0x1F)
};

// The first fault of any component of `path` ("/" or "\\" separators).
// A device name counts in any letter case, with or without an extension, and
// with spaces before the extension ("nul.txt", "Com1 .log"). Empty
// components, such as the one after a folder item's trailing "/", have none.
NameFault nameFault(const char* path);

// A short English description of a fault, for messages.
const char* describeNameFault(NameFault fault);
