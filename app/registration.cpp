// The install list, the installed-apps entry's values and its key name.
#include "app/registration.h"

#include <cstring>

#include "unzip/item_record.h"

namespace {

constexpr char kKeyHeader[] = "*key=";
constexpr char kNameHeader[] = "*name=";
constexpr char kCompanyHeader[] = "*company=";

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool samePath(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (lowerAscii(*a) != lowerAscii(*b)) return false;
    return *a == *b;
}

bool startsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

bool isFolder(const char* path) { return endsWithBackslash(path); }

// Backslashes in a path, counted at character boundaries.
int depth(const char* path) {
    int n = 0;
    for (const char* p = path; *p; p += gbkCharLength(p)) n += *p == '\\';
    return n;
}

// The archive name with "\" separators, and its folders (each up to a "/"),
// added to the list. GBK trail bytes are 0x40 and above, so a "/" byte is
// always a separator.
void addItemName(InstallList* list, const char* name, size_t length) {
    if (length == 0) return;
    Text path(name, length);
    char* p = const_cast<char*>(path.get());
    for (size_t i = 0; i < length; ++i) {
        if (p[i] != '/') continue;
        p[i] = '\\';
        addInstallPath(list, Text(p, i + 1).get());
    }
    addInstallPath(list, p);
}

}  // namespace

Text uninstallKeyName(const char* companyFolder, const char* productName) {
    Text company(companyFolder);
    if (endsWithBackslash(company.get())) company = leftBytes(company.get(), company.size() - 1);
    return concat({company.get(), "_", productName});
}

void addInstallPath(InstallList* list, const char* path) {
    if (textEmpty(path)) return;
    for (int32_t i = 1; i <= list->paths.count(); ++i)
        if (samePath(list->paths.at(i), path)) return;
    list->paths.append(Text(path));
}

bool parseInstallList(const char* text, InstallList* list) {
    *list = InstallList();
    TextArray lines = splitText(text, "\r\n");
    if (lines.count() < 3 || !startsWith(lines.at(1), kKeyHeader) || !startsWith(lines.at(2), kNameHeader) ||
        !startsWith(lines.at(3), kCompanyHeader))
        return false;
    list->key = Text(lines.at(1) + sizeof kKeyHeader - 1);
    list->name = Text(lines.at(2) + sizeof kNameHeader - 1);
    list->company = Text(lines.at(3) + sizeof kCompanyHeader - 1);
    for (int32_t i = 4; i <= lines.count(); ++i)
        if (lines.at(i)[0] != '*') addInstallPath(list, lines.at(i));
    return true;
}

Text formatInstallList(const InstallList& list) {
    Text out = concat({kKeyHeader, list.key.get(), "\r\n", kNameHeader, list.name.get(), "\r\n",
                       kCompanyHeader, list.company.get(), "\r\n"});
    for (int32_t i = 1; i <= list.paths.count(); ++i) out = concat({out.get(), list.paths.at(i), "\r\n"});
    return out;
}

bool addArchiveItems(const uint8_t* zip, size_t size, InstallList* list, uint64_t* unpackedBytes) {
    *unpackedBytes = 0;
    constexpr size_t kEndRecord = 22, kEntry = 46;
    if (!zip || size < kEndRecord) return false;
    // The end record, searched backwards past a comment of up to 64 KB.
    size_t end = size - kEndRecord + 1;
    const size_t stop = size > kEndRecord + 0xFFFF ? size - kEndRecord - 0xFFFF : 0;
    do {
        --end;
        if (readLe32(zip + end) == 0x06054B50) break;
    } while (end > stop);
    if (readLe32(zip + end) != 0x06054B50) return false;
    const uint32_t count = readLe16(zip + end + 10);
    size_t at = readLe32(zip + end + 16);
    for (uint32_t i = 0; i < count; ++i) {
        if (at > end || end - at < kEntry || readLe32(zip + at) != 0x02014B50) return false;
        const size_t nameLength = readLe16(zip + at + 28);
        const size_t next = at + kEntry + nameLength + readLe16(zip + at + 30) + readLe16(zip + at + 32);
        if (next > end) return false;
        *unpackedBytes += readLe32(zip + at + 24);
        addItemName(list, reinterpret_cast<const char*>(zip + at + kEntry), nameLength);
        at = next;
    }
    return true;
}

TextArray removalOrder(const InstallList& list) {
    TextArray order;
    int deepest = 0;
    for (int32_t i = 1; i <= list.paths.count(); ++i) {
        const char* path = list.paths.at(i);
        if (!isFolder(path)) order.append(Text(path));
        else if (depth(path) > deepest) deepest = depth(path);
    }
    for (int d = deepest; d >= 1; --d)
        for (int32_t i = 1; i <= list.paths.count(); ++i)
            if (isFolder(list.paths.at(i)) && depth(list.paths.at(i)) == d) order.append(Text(list.paths.at(i)));
    return order;
}

UninstallEntry makeUninstallEntry(const EntryFacts& f) {
    Text uninstaller = concat({"\"", f.installFolder, "\\", kUninstallerName, "\""});
    char date[12];
    FixedText d(date, sizeof date);
    d.appendDecimal(f.year);
    if (f.month < 10) d.append("0");
    d.appendDecimal(f.month);
    if (f.day < 10) d.append("0");
    d.appendDecimal(f.day);
    const uint64_t kb = (f.installedBytes + 1023) / 1024;
    return UninstallEntry{{
        {"DisplayName", false, Text(f.productName), 0},
        {"DisplayVersion", false, Text(f.version), 0},
        {"Publisher", false, Text(f.publisher), 0},
        {"InstallLocation", false, Text(f.installFolder), 0},
        {"DisplayIcon", false, concat({f.installFolder, "\\", f.productName, ".exe"}), 0},
        {"UninstallString", false, Text(uninstaller.get()), 0},
        {"QuietUninstallString", false, concat({uninstaller.get(), " /S"}), 0},
        {"EstimatedSize", true, Text(), kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(kb)},
        {"InstallDate", false, Text(d.c_str()), 0},
        {"NoModify", true, Text(), 1},
        {"NoRepair", true, Text(), 1},
    }};
}

void splitIdentity(const uint8_t* identity, size_t length, const char* companyFolder, Text* version,
                   Text* publisher) {
    const char* s = reinterpret_cast<const char*>(identity);
    size_t newline = 0;
    while (newline < length && s[newline] != '\n') ++newline;
    *version = Text();
    *publisher = Text();
    if (newline > 0) gbkFromUtf8(s, newline, version);
    if (version->empty()) *version = Text("1.0.0.0");
    if (newline + 1 < length) gbkFromUtf8(s + newline + 1, length - newline - 1, publisher);
    if (publisher->empty()) {
        *publisher = Text(companyFolder);
        if (endsWithBackslash(publisher->get())) *publisher = leftBytes(publisher->get(), publisher->size() - 1);
    }
}
