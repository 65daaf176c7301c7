/*
 * Checks item names and output paths held as UTF-8 text without any platform calls. Every walk
 * steps by utf8CharLength, so that only a character's first byte is tested as a separator, dot,
 * space or forbidden character. The checks split a path at "/" and "\\" and look at each component
 * on its own; nameFault tests characters first, then the last character, then device names, and
 * answers the first fault found. Null paths read as empty everywhere; describeNameFault turns a
 * fault into message text.
 */
#include "unzip/item_name.h"

#include "runtime/text.h"

const char* lastPathSeparator(const char* path) {
    const char* last = nullptr;
    // Null reads as empty and answers null; e.g. "a/b\\c" answers a pointer to the backslash.
    for (const char* p = path ? path : ""; *p; p += utf8CharLength(p))
        if (isPathSeparator(*p)) last = p;
    return last;
}

bool isAbsolutePath(const char* path) {
    if (!path || !*path) return false;
    if (isPathSeparator(path[0])) return true;
    // Steps one whole character, so a drive letter written in any script followed by ":" counts; a
    // one-character path reads its terminator here, which is not ':'.
    const char* second = path + utf8CharLength(path);
    return *second == ':';
}

bool hasParentComponent(const char* path) {
    const char* p = path ? path : "";
    while (*p) {
        // One component: up to the next separator character.
        int dots = 0;
        bool onlyDotsAndSpaces = true;
        // Example: ". ." has two dots and otherwise only spaces, so it counts as a parent, while
        // "..a" does not.
        while (*p && !isPathSeparator(*p)) {
            if (*p == '.') {
                ++dots;
            } else if (*p != ' ') {
                onlyDotsAndSpaces = false;
            }
            p += utf8CharLength(p);
        }
        // Tested when the component ends, so a final ".." with no separator after it is also
        // caught.
        if (onlyDotsAndSpaces && dots >= 2) return true;
        if (*p) ++p;  // the separator
    }
    return false;
}

namespace {

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Both must end together: "nul" with length 3 matches "NUL", while length 2 fails at the final
// check because "NUL" still has a letter left.
bool equalsIgnoringCase(const char* s, size_t length, const char* upper) {
    size_t i = 0;
    for (; i < length && upper[i]; ++i)
        if (upperAscii(s[i]) != upper[i]) return false;
    return i == length && !upper[i];
}

// The component [start, end) names a device: its part before the first dot,
// without trailing spaces, is one of the device names.
bool isDeviceName(const char* start, const char* end) {
    const char* base = start;
    while (base < end && *base != '.') base += utf8CharLength(base);
    while (base > start && base[-1] == ' ') --base;
    size_t length = static_cast<size_t>(base - start);
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : kDevices)
        if (equalsIgnoringCase(start, length, device)) return true;
    // Only length 4 with a last digit 1-9 counts, so "LPT0" and "COM10" are not devices.
    if (length == 4 && start[3] >= '1' && start[3] <= '9')
        return equalsIgnoringCase(start, 3, "COM") || equalsIgnoringCase(start, 3, "LPT");
    return false;
}

bool isForbiddenCharacter(unsigned char c) {
    return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' ||
           c == '*';
}

NameFault componentFault(const char* start, const char* end) {
    // An empty component, as in "a//b" or after a trailing separator, has no fault.
    if (start == end) return NameFine;
    const char* last = start;
    // last ends on the start of the final character, so a multibyte last character is never read
    // as a dot or space.
    for (const char* p = start; p < end; p += utf8CharLength(p)) {
        // The bytes of a UTF-8 sequence are 0x80 and above, never one of these.
        if (isForbiddenCharacter(static_cast<unsigned char>(*p))) return NameForbiddenCharacter;
        last = p;
    }
    if (*last == '.' || *last == ' ') return NameTrailingDotOrSpace;
    return isDeviceName(start, end) ? NameDevice : NameFine;
}

}  // namespace

NameFault nameFault(const char* path) {
    const char* p = path ? path : "";
    for (;;) {
        const char* start = p;
        while (*p && !isPathSeparator(*p)) p += utf8CharLength(p);
        // NameFine is 0, so any other fault ends the walk at the leftmost faulty component.
        if (NameFault fault = componentFault(start, p)) return fault;
        if (!*p) return NameFine;
        ++p;  // the separator
    }
}

const char* describeNameFault(NameFault fault) {
    // NameFine leaves the switch and gets the shared message after it.
    switch (fault) {
    case NameDevice:
        return "names a Windows device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$)";
    case NameTrailingDotOrSpace:
        return "ends in a dot or a space, which Windows drops";
    case NameForbiddenCharacter:
        return "holds a character that Windows does not allow in names (< > : \" | ? * or a control character)";
    case NameFine:
        break;
    }
    return "is a name Windows can hold";
}
