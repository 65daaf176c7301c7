/*
 * Checks the texts a product is packed with against Windows rules, answering an empty string when
 * they pass, else a phrase saying why. Each check decodes UTF-8 into code points with decodeUtf8
 * first, so malformed text is reported before any character rule runs, and utf16Units counts
 * lengths from the same decoding as Windows does. Folder names are tested for forbidden
 * characters, then a trailing dot or space, then device names, in that order. pathLengthProblem
 * measures every installed item under "D:\<company>\<product>\", and normaliseVersion rebuilds
 * what versionNumbers parses without leading zeros.
 */
#include "tools/setrecords/identity_rules.h"

#include <algorithm>
#include <cstdio>

namespace {

// C0 and C1 control characters and DEL.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool isForbiddenInNames(char32_t c) {
    return isControl(c) || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '\\' || c == '|' ||
           c == '?' || c == '*';
}

// Only ASCII letters change case, which is all the device names hold.
char32_t upper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// `device` is upper case, so only `name` is folded; the loop fails when `name` runs out first, and
// the last test rejects a longer name, as "CONX" against "CON".
bool equalsIgnoringCase(const std::u32string& name, const char* device) {
    size_t i = 0;
    for (; device[i]; ++i)
        if (i >= name.size() || upper(name[i]) != static_cast<unsigned char>(device[i])) return false;
    return i == name.size();
}

// COM and LPT take a digit 1-9, or the superscripts Windows counts too.
bool isDeviceDigit(char32_t c) { return (c >= '1' && c <= '9') || c == 0xB9 || c == 0xB2 || c == 0xB3; }

// Windows opens a device for its name whatever follows the first dot, and
// with spaces before that dot.
bool isDeviceName(const std::u32string& name) {
    // With no dot, find gives npos and substr takes the whole name; "nul .txt" gives the stem "nul
    // ", which the loop trims to "nul", matching NUL.
    std::u32string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (equalsIgnoringCase(stem, device)) return true;
    // COM and LPT need exactly four characters: "COM1" and "lpt9" match, "COM10" and "COM0" do
    // not.
    return stem.size() == 4 && isDeviceDigit(stem[3]) &&
           (equalsIgnoringCase(stem.substr(0, 3), "COM") || equalsIgnoringCase(stem.substr(0, 3), "LPT"));
}

// Characters here come from decodeUtf8, so they are at most U+10FFFF; U+00E9 gives 0xC3 0xA9.
std::string encodeUtf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | c >> 18);
        s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// How a message shows a character: itself when printable, else its code.
std::string shown(char32_t c) {
    if (isControl(c)) {
        char code[16];
        // %04X pads to four hex digits, so a tab shows as U+0009; control characters stop at
        // U+009F, well within the buffer.
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        return std::string("a control character (") + code + ")";
    }
    return encodeUtf8(c);
}

}  // namespace

bool decodeUtf8(const std::string& utf8, std::u32string* characters) {
    characters->clear();
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // Lead bytes 0x80-0xC1 (continuation bytes and the overlong C0 and C1 leads) and 0xF5-0xFF
        // get length 0 and fail.
        size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                     : lead >= 0xF0 && lead <= 0xF4   ? 4
                                                                      : 0;
        // A sequence cut short by the text's end also fails.
        if (length == 0 || i + length > utf8.size()) return false;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = c << 6 | (next & 0x3F);
        }
        // The smallest code point each length may carry, by length, so an overlong form such as E0
        // 80 80 for U+0000 is refused.
        static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        characters->push_back(c);
        i += length;
    }
    return true;
}

size_t utf16Units(const std::string& utf8) {
    std::u32string characters;
    // For text that is not UTF-8 this counts only the characters decoded before the first bad
    // sequence.
    decodeUtf8(utf8, &characters);
    size_t units = 0;
    // "a😀" gives 1 + 2 = 3 units.
    for (char32_t c : characters) units += c >= 0x10000 ? 2 : 1;
    return units;
}

std::string folderNameProblem(const std::string& name) {
    std::u32string characters;
    // Checked before decoding, so characters.back() below always has a character to read.
    if (name.empty()) return "is empty";
    if (!decodeUtf8(name, &characters)) return "is not UTF-8 text";
    for (char32_t c : characters) {
        if (isForbiddenInNames(c)) {
            return "holds a character Windows does not allow in file and folder names: " + shown(c) +
                   " (none of < > : \" / \\ | ? * or control characters)";
        }
    }
    // Checked after forbidden characters, so "a?." reports the question mark.
    if (characters.back() == '.' || characters.back() == ' ') {
        return "ends in a dot or a space, which Windows drops from file and folder names";
    }
    if (isDeviceName(characters)) {
        return "is a Windows device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension)";
    }
    return {};
}

std::vector<InstalledItem> addedItems(const std::string& product) {
    return {{"uninstall.exe", false}, {"uninstall.lst", false}, {product + ".lnk", false}};
}

std::string pathLengthProblem(const std::string& company, const std::string& product,
                              const std::vector<InstalledItem>& items, std::string* tooLong) {
    // Company "Acme" and product "Tool" give "D:\Acme\Tool\", 13 units, added before each item's
    // path.
    const std::string folder = "D:\\" + company + "\\" + product + "\\";
    // The item that goes furthest past its limit, or the longest one.
    const InstalledItem* worst = nullptr;
    // Excess is negative for items within their limit; the first item always becomes the worst,
    // and a later one replaces it only by exceeding more, so ties keep the first.
    long worstExcess = 0;
    for (const InstalledItem& item : items) {
        const long limit = static_cast<long>(item.folder ? kLongestFolderPath : kLongestFilePath);
        const long excess = static_cast<long>(utf16Units(folder + item.path)) - limit;
        if (!worst || excess > worstExcess) {
            worst = &item;
            worstExcess = excess;
        }
    }
    // No items, or the worst still within its limit, passes; a file path of 262 units has excess 3
    // and is reported.
    if (!worst || worstExcess <= 0) return {};
    *tooLong = folder + worst->path;
    const size_t limit = worst->folder ? kLongestFolderPath : kLongestFilePath;
    return std::string(worst->folder ? "the folder " : "the file ") + *tooLong + " would take " +
           std::to_string(utf16Units(*tooLong)) + " UTF-16 units; Windows takes " +
           (worst->folder ? "folder paths below 248" : "paths below 260 (MAX_PATH)") + ", so at most " +
           std::to_string(limit) + ": shorten the names";
}

std::string publisherProblem(const std::string& publisher) {
    std::u32string characters;
    if (!decodeUtf8(publisher, &characters)) return "is not UTF-8 text";
    for (char32_t c : characters)
        if (isControl(c)) return "holds " + shown(c);
    // Counts code points, not UTF-16 units; an empty publisher passes.
    if (characters.size() > kLongestPublisher) {
        return "has " + std::to_string(characters.size()) + " characters; at most " +
               std::to_string(kLongestPublisher);
    }
    return {};
}

std::string titleProblem(const std::string& title) {
    std::u32string characters;
    if (title.empty()) return "the window title is empty";
    if (!decodeUtf8(title, &characters)) return "the window title is not UTF-8 text";
    for (char32_t c : characters)
        if (isControl(c)) return "the window title holds " + shown(c);
    const size_t units = utf16Units(title);
    // A title is measured in UTF-16 units, unlike the publisher.
    if (units > kLongestTitle) {
        return "the window title takes " + std::to_string(units) + " UTF-16 units; at most " +
               std::to_string(kLongestTitle);
    }
    return {};
}

bool versionNumbers(const std::string& text, uint32_t parts[4]) {
    int count = 0;
    size_t at = 0;
    for (;;) {
        // On the last part find gives npos, which min turns into the text's end.
        const size_t end = std::min(text.find('.', at), text.size());
        const std::string part = text.substr(at, end - at);
        // A fifth part fails before it is stored; empty parts reject "1..2", a leading or trailing
        // dot and the empty text; digits only and at most five keep stoul from throwing.
        if (count == 4 || part.empty() || part.size() > 5 ||
            part.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        const unsigned long value = std::stoul(part);
        // "65536" has five digits but fails here.
        if (value > 0xFFFF) return false;
        parts[count++] = static_cast<uint32_t>(value);
        if (end == text.size()) break;
        at = end + 1;
    }
    // A single number such as "7" is not a version.
    if (count < 2) return false;
    for (int i = count; i < 4; ++i) parts[i] = 0;
    return true;
}

bool normaliseVersion(const std::string& text, std::string* fourNumbers, std::string* asGiven) {
    uint32_t parts[4];
    if (!versionNumbers(text, parts)) return false;
    const long given = std::count(text.begin(), text.end(), '.') + 1;
    fourNumbers->clear();
    asGiven->clear();
    for (int i = 0; i < 4; ++i) {
        const std::string number = (i ? "." : "") + std::to_string(parts[i]);
        *fourNumbers += number;
        if (i < given) *asGiven += number;
    }
    return true;
}
