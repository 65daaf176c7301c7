// The install list and the installed-apps entry's values.
#include "app/registration.h"

#include <cstdlib>
#include <cstring>

#include "app/deployment.h"
#include "runtime/fatal.h"

#include "unzip/item_record.h"
#include "unzip/zip_format.h"

namespace {

// parseInstallList checks for these three bytes to tell a current UTF-8 list from an earlier GBK
// one, and formatInstallList puts them first.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr wchar_t kListHeader[] = L"*list=2";
constexpr wchar_t kKeyHeader[] = L"*key=";
constexpr wchar_t kHiveHeader[] = L"*hive=";
constexpr wchar_t kNameHeader[] = L"*name=";
constexpr wchar_t kCompanyHeader[] = L"*company=";
constexpr wchar_t kShortcutHeader[] = L"*shortcut=";

// Only A-Z are folded, so pathKey and samePath treat the same pairs as equal and a matching key
// stays a valid first test.
wchar_t lowerAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// The rest of `line` after `prefix`, or null when it does not start so.
const wchar_t* after(const wchar_t* line, const wchar_t* prefix) {
    // A line shorter than the prefix stops at its terminator, because a NUL never equals a prefix
    // character, so nothing past the line's end is read.
    size_t n = wideLength(prefix);
    for (size_t i = 0; i < n; ++i)
        if (line[i] != prefix[i]) return nullptr;
    return line + n;
}

// The list's lines in UTF-16, each without its CRLF.
List<WideText> linesOf(const WideText& text) {
    List<WideText> lines;
    const wchar_t* s = text.c_str();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR without an LF after it stays inside the line.
        if (s[i] != L'\r' || s[i + 1] != L'\n') continue;  // s[size] is the terminator
        lines.append(WideText(s + start, i - start));
        start = i + 2;
        ++i;
    }
    // A last line with no CRLF is kept, and a trailing CRLF adds no empty line: "a\r\nb" gives
    // ["a","b"], and "a\r\n" gives ["a"].
    if (start < text.size()) lines.append(WideText(s + start, text.size() - start));
    return lines;
}

// An earlier version's GBK list: key, name and company lines, then paths.
bool parseEarlierList(const List<WideText>& lines, InstallList* list) {
    // Each header is tested only when the one before it matched, so a non-null company means all
    // three matched. Earlier lists have no hive line, so the hive is fixed to HKCU.
    const wchar_t* key = lines.count() >= 3 ? after(lines[0], L"*key=") : nullptr;
    const wchar_t* name = key ? after(lines[1], L"*name=") : nullptr;
    const wchar_t* company = name ? after(lines[2], L"*company=") : nullptr;
    if (!company) return false;
    list->key = WideText::of(key);
    list->hive = WideText::of(L"HKCU");
    list->name = WideText::of(name);
    list->company = WideText::of(company);
    list->earlierVersion = true;
    for (size_t i = 3; i < lines.count(); ++i)
        if (lines[i].c_str()[0] != L'*') addInstallPath(list, lines[i]);
    return true;
}

// The archive name with "\" separators, and its folders (each up to a "/"),
// added to the list.
void addItemName(InstallList* list, const WideText& name) {
    // Example: "bin/x/a.dll" adds "bin\", then "bin\x\", then "bin\x\a.dll". A folder item "doc/"
    // adds "doc\" twice, and addInstallPath drops the second.
    if (name.empty()) return;
    WideText path = name;
    wchar_t* p = const_cast<wchar_t*>(path.c_str());  // our own copy
    for (size_t i = 0; i < path.size(); ++i) {
        if (p[i] != L'/') continue;
        p[i] = L'\\';
        addInstallPath(list, WideText(p, i + 1));
    }
    addInstallPath(list, path);
}

// Line `index` (from 0) of the record, without its "\n"; empty when absent
// or not UTF-8.
WideText recordLine(const uint8_t* record, size_t length, int index) {
    const char* s = reinterpret_cast<const char*>(record);
    size_t start = 0;
    // Each pass skips one line and its "\n". The start <= length test stops the skipping once the
    // record has run out.
    for (int line = 0; line < index && start <= length; ++line) {
        while (start < length && s[start] != '\n') ++start;
        ++start;
    }
    // Covers an index past the last line and a record that ends just after a "\n".
    if (start >= length) return WideText();
    size_t end = start;
    while (end < length && s[end] != '\n') ++end;
    WideText text;
    wideFromUtf8(s + start, end - start, &text);
    return text;
}

}  // namespace

ProductIdentity parseIdentity(const uint8_t* record, size_t length, const char* companyFolder,
                              const char* productName) {
    ProductIdentity id;
    id.version = recordLine(record, length, 0);
    id.publisher = recordLine(record, length, 1);
    id.company = recordLine(record, length, 2);
    id.product = recordLine(record, length, 3);
    if (id.company.empty()) {
        WideText folder(companyFolder);
        size_t n = folder.size();
        // The n test keeps an empty folder from reading index -1.
        id.company = n && folder.c_str()[n - 1] == L'\\' ? WideText(folder.c_str(), n - 1) : folder;
    }
    if (id.product.empty()) id.product = WideText(productName);
    if (id.version.empty()) id.version = WideText::of(L"1.0.0.0");
    if (id.publisher.empty()) id.publisher = id.company;
    return id;
}

namespace {

// A hash of the path with ASCII letters in one case (FNV-1a).
uint32_t pathKey(const wchar_t* path) {
    // These are the 32-bit FNV offset basis and prime. Folding each character with lowerAscii
    // gives "A\B" and "a\b" the same key.
    uint32_t h = 2166136261u;
    for (; *path; ++path) h = (h ^ static_cast<uint32_t>(lowerAscii(*path))) * 16777619u;
    return h;
}

}  // namespace

WideText entryKeyOf(const ProductIdentity& product) {
    return wideConcat({product.company, kUninstallKeyJoin, product.product});
}

// The loop stops at the first terminator, so the paths are equal only if both end together; "ab"
// does not match "abc".
bool samePath(const wchar_t* a, const wchar_t* b) {
    for (; *a && *b; ++a, ++b)
        if (lowerAscii(*a) != lowerAscii(*b)) return false;
    return *a == *b;
}

// pathKeys runs parallel to paths, index for index. samePath runs only when the cheap key matches,
// and the lookup is a linear scan.
void addInstallPath(InstallList* list, const wchar_t* path) {
    if (wideLength(path) == 0) return;
    const uint32_t key = pathKey(path);
    for (size_t i = 0; i < list->paths.count(); ++i)
        if (list->pathKeys[i] == key && samePath(list->paths[i], path)) return;
    list->paths.append(WideText::of(path));
    list->pathKeys.append(key);
}

// Shortcuts are compared by path only. For a repeated path, the kind already held is kept.
void addShortcut(InstallList* list, const wchar_t* kind, const wchar_t* path) {
    if (wideLength(path) == 0) return;
    for (const ListedShortcut& listed : list->shortcuts)
        if (samePath(listed.path, path)) return;
    list->shortcuts.append({WideText::of(kind), WideText::of(path)});
}

// Entries already in `list` stay first, and the earlier list's entries follow without duplicates.
void mergeInstallList(InstallList* list, const InstallList& earlier) {
    for (const ListedShortcut& s : earlier.shortcuts) addShortcut(list, s.kind, s.path);
    for (const WideText& path : earlier.paths) addInstallPath(list, path);
}

bool parseInstallList(const char* bytes, size_t length, InstallList* list) {
    *list = InstallList();
    const bool current = length >= 3 && std::memcmp(bytes, kByteOrderMark, 3) == 0;
    WideText text;
    if (current ? !wideFromUtf8(bytes + 3, length - 3, &text) : !wideFromGbk(bytes, length, &text)) return false;
    List<WideText> lines = linesOf(text);
    if (!current) return parseEarlierList(lines, list);

    // A current list needs five header lines. "*list=2" has to be the whole line: `!*version`
    // rejects anything after the 2.
    const wchar_t* version = lines.count() >= 5 ? after(lines[0], kListHeader) : nullptr;
    const wchar_t* key = version && !*version ? after(lines[1], kKeyHeader) : nullptr;
    const wchar_t* hive = key ? after(lines[2], kHiveHeader) : nullptr;
    const wchar_t* name = hive ? after(lines[3], kNameHeader) : nullptr;
    const wchar_t* company = name ? after(lines[4], kCompanyHeader) : nullptr;
    if (!company) return false;
    list->key = WideText::of(key);
    list->hive = WideText::of(hive);
    list->name = WideText::of(name);
    list->company = WideText::of(company);
    for (size_t i = 5; i < lines.count(); ++i) {
        const wchar_t* line = lines[i];
        // The kind runs up to the first '|', and everything after it is the path. A shortcut line
        // with no '|' is dropped.
        if (const wchar_t* shortcut = after(line, kShortcutHeader)) {
            const wchar_t* bar = shortcut;
            while (*bar && *bar != L'|') ++bar;
            if (*bar) addShortcut(list, WideText(shortcut, static_cast<size_t>(bar - shortcut)), bar + 1);
        } else if (line[0] != L'*') {
            addInstallPath(list, line);
        }
    }
    return true;
}

Text formatInstallList(const InstallList& list) {
    // Line by line into one text: a product may have tens of thousands of files.
    List<WideText> lines;
    lines.append(wideConcat({kListHeader, L"\r\n", kKeyHeader, list.key, L"\r\n", kHiveHeader, list.hive, L"\r\n",
                             kNameHeader, list.name, L"\r\n", kCompanyHeader, list.company, L"\r\n"}));
    for (const ListedShortcut& s : list.shortcuts)
        lines.append(wideConcat({kShortcutHeader, s.kind, L"|", s.path, L"\r\n"}));
    for (const WideText& path : list.paths) lines.append(wideConcat({path, L"\r\n"}));
    // The pieces are measured first and then copied into one allocation, then converted to UTF-8
    // in a single call.
    size_t length = 0;
    for (const WideText& line : lines) length += line.size();
    auto* whole = static_cast<wchar_t*>(allocateOrDie((length + 1) * sizeof(wchar_t)));
    size_t at = 0;
    for (const WideText& line : lines) {
        std::memcpy(whole + at, line.c_str(), line.size() * sizeof(wchar_t));
        at += line.size();
    }
    Text utf8 = utf8FromWide(whole, length);
    std::free(whole);
    return concat({kByteOrderMark, utf8.get()});
}

bool addArchiveItems(const uint8_t* zip, size_t size, InstallList* list, uint64_t* unpackedBytes) {
    *unpackedBytes = 0;
    // A null archive or one shorter than an end record gives false with the byte count at 0.
    if (!zip || size < kEndRecordSize) return false;
    // The end record, searched backwards past a comment of up to 64 KB.
    size_t end = size - kEndRecordSize + 1;
    // The end record cannot start earlier than a maximal 0xFFFF-byte comment allows. A smaller
    // archive is searched down to offset 0.
    const size_t stop = size > kEndRecordSize + 0xFFFF ? size - kEndRecordSize - 0xFFFF : 0;
    // The search starts one past the last possible start, so the first position tested is size -
    // kEndRecordSize, and `stop` itself is tested too.
    do {
        --end;
        if (readLe32(zip + end) == kEndRecordSignature) break;
    } while (end > stop);
    // This is tested again because the loop also ends at `stop` without a match.
    if (readLe32(zip + end) != kEndRecordSignature) return false;
    // Offset 10 of the end record holds the total count of central records.
    const uint32_t count = readLe16(zip + end + 10);
    size_t at = readLe32(zip + end + kEndOffsetAt);
    for (uint32_t i = 0; i < count; ++i) {
        // The record must start before the end record and fit whole in front of it.
        if (at > end || end - at < kCentralRecordSize || readLe32(zip + at) != kCentralRecordSignature) return false;
        // Offsets 28, 30 and 32 hold the name, extra and comment lengths, which together give the
        // next record's start.
        const size_t nameLength = readLe16(zip + at + 28);
        const size_t next = at + kCentralRecordSize + nameLength + readLe16(zip + at + 30) + readLe16(zip + at + 32);
        if (next > end) return false;
        *unpackedBytes += readLe32(zip + at + 24);
        const char* name = reinterpret_cast<const char*>(zip + at + kCentralRecordSize);
        WideText wide;
        // Bit 11 of the flags at offset 8 marks a UTF-8 name.
        bool read = (readLe16(zip + at + 8) & kFlagUtf8) ? wideFromUtf8(name, nameLength, &wide)
                                                        : wideFromGbk(name, nameLength, &wide);
        if (!read) return false;
        addItemName(list, wide);
        at = next;
    }
    return true;
}

UninstallEntry makeUninstallEntry(const EntryFacts& f) {
    WideText uninstaller = wideConcat({L"\"", f.installFolder, L"\\", kUninstallerName, L"\""});
    wchar_t date[12];
    // The eight digits are written from the right, so each part is zero-padded: month 3 and day 7
    // end in "0307".
    int d = f.year * 10000 + f.month * 100 + f.day;
    for (int i = 7; i >= 0; --i, d /= 10) date[i] = static_cast<wchar_t>(L'0' + d % 10);
    date[8] = L'\0';
    // The size is rounded up (1025 bytes gives 2 KB) and capped at the largest REG_DWORD.
    const uint64_t kb = (f.installedBytes + 1023) / 1024;
    return UninstallEntry{{
        {L"DisplayName", false, WideText::of(f.productName), 0},
        {L"DisplayVersion", false, WideText::of(f.version), 0},
        {L"Publisher", false, WideText::of(f.publisher), 0},
        {L"InstallLocation", false, WideText::of(f.installFolder), 0},
        {L"DisplayIcon", false, wideConcat({f.installFolder, L"\\", f.productName, L".exe"}), 0},
        {L"UninstallString", false, uninstaller, 0},
        {L"QuietUninstallString", false, wideConcat({uninstaller, L" /S"}), 0},
        {L"EstimatedSize", true, WideText(), kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(kb)},
        {L"InstallDate", false, WideText::of(date), 0},
        {L"NoModify", true, WideText(), 1},
        {L"NoRepair", true, WideText(), 1},
    }};
}
