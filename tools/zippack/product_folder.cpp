#include "tools/zippack/product_folder.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "runtime/iconv_text.h"
#include "runtime/pe_headers.h"
#include "tools/zippack/failure.h"
#include "unzip/archive_reader.h"
#include "unzip/item_name.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxEntries = 65535;           // the end record's 16-bit count
constexpr uint64_t kNoZip64Limit = 0xFFFFFFFF;  // a size field of all ones means zip64

// True when `path` is `root` or lies below it (both canonical).
bool isInside(const fs::path& path, const fs::path& root) {
    return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

// Walks the folder tree. Links are followed to their canonical target, which
// must lie inside the root; `open_` holds the folders being listed, so that a
// link back to one of them (which would never end) is refused.
class Lister {
public:
    explicit Lister(const fs::path& root) : root_(root) {}
    void list(const fs::path& folder, const std::string& prefix, std::vector<Entry>& out);

private:
    fs::path follow(const fs::path& link, const std::string& shown) const;

    fs::path root_;
    std::vector<fs::path> open_;
};

fs::path Lister::follow(const fs::path& link, const std::string& shown) const {
    std::error_code error;
    fs::path target = fs::canonical(link, error);
    if (error) {
        std::error_code ignored;
        fail(shown, "a link to " + fs::read_symlink(link, ignored).string() +
                        " that leads nowhere (" + error.message() + ")");
    }
    if (!isInside(target, root_)) {
        fail(shown, "a link to " + target.string() + ", outside the product folder");
    }
    if (std::find(open_.begin(), open_.end(), target) != open_.end()) {
        fail(shown, "a link to " + target.string() +
                        ", a folder that holds the link: its content would never end");
    }
    return target;
}

void Lister::list(const fs::path& folder, const std::string& prefix, std::vector<Entry>& out) {
    open_.push_back(folder);
    struct Child {
        std::string name;
        Entry entry;
    };
    std::vector<Child> files, folders;
    std::error_code error;
    for (const fs::directory_entry& item : fs::directory_iterator(folder, error)) {
        Child c;
        c.name = item.path().filename().string();
        Entry& e = c.entry;
        e.shown = prefix + c.name;
        e.source = item.is_symlink() ? follow(item.path(), e.shown) : item.path();
        std::error_code unreadable;
        fs::file_status status = fs::status(e.source, unreadable);
        if (!unreadable && fs::is_regular_file(status)) e.size = fs::file_size(e.source, unreadable);
        if (unreadable) fail(e.shown, "cannot be read: " + unreadable.message());
        if (fs::is_directory(status)) {
            e.folder = true;
            e.shown += "/";
            folders.push_back(std::move(c));
        } else if (fs::is_regular_file(status)) {
            files.push_back(std::move(c));
        } else {
            fail(e.shown, "neither a file nor a folder");
        }
    }
    if (error) fail(prefix.empty() ? folder.string() : prefix, "cannot be listed: " + error.message());
    auto byName = [](const Child& a, const Child& b) { return a.name < b.name; };
    std::sort(files.begin(), files.end(), byName);
    std::sort(folders.begin(), folders.end(), byName);
    for (Child& f : files) out.push_back(std::move(f.entry));
    for (Child& d : folders) {
        out.push_back(d.entry);
        list(d.entry.source, d.entry.shown, out);
    }
    open_.pop_back();
}

// UTF-8 to GBK; false when a character has no GBK form.
bool toGbk(const std::string& utf8, std::string& gbk) {
    return convertCharset("GBK", "UTF-8", utf8.data(), utf8.size(), &gbk);
}

// UTF-16 units of a UTF-8 name, as Windows counts a path: two for a
// character beyond the basic plane.
size_t utf16Units(const std::string& utf8) {
    size_t units = 0;
    for (unsigned char c : utf8) units += (c & 0xC0) != 0x80 ? (c >= 0xF0 ? 2 : 1) : 0;
    return units;
}

void checkEntries(std::vector<Entry>& entries, const std::string& folder) {
    if (entries.size() > kMaxEntries) {
        fail(folder, std::to_string(entries.size()) + " files and folders; an archive holds at most " +
                         std::to_string(kMaxEntries) + " entries");
    }
    std::map<std::u32string, const Entry*> byUpperCase;
    for (Entry& e : entries) {
        // GBK where it holds the name, as the archive's names have always
        // been; UTF-8 (marked so) for a name in any other script.
        if (!toGbk(e.shown, e.name)) {
            e.name = e.shown;
            e.utf8 = true;
        }
        if (e.shown.find('\\') != std::string::npos)
            fail(e.shown, "the name holds a backslash, which Windows takes for a folder separator");
        if (NameFault fault = nameFault(e.shown.c_str())) fail(e.shown, describeNameFault(fault));
        if (utf16Units(e.shown) >= kItemNameLimit) {
            fail(e.shown, "the name is " + std::to_string(utf16Units(e.shown)) +
                              " characters long (UTF-16 units); names must stay below " +
                              std::to_string(kItemNameLimit));
        }
        if (e.size >= kNoZip64Limit) {
            fail(e.shown, std::to_string(e.size) + " bytes; files must be smaller than " +
                              std::to_string(kNoZip64Limit) + " bytes (32-bit sizes)");
        }
        std::string path = e.folder ? e.shown.substr(0, e.shown.size() - 1) : e.shown;
        auto [at, added] = byUpperCase.emplace(ntfsUpperCase(path), &e);
        if (!added) {
            fail(e.shown, "differs from " + at->second->shown +
                              " only in letter case; Windows would keep one of them");
        }
    }
}

// One character from UTF-8 at `s` (advanced past it); U+FFFD for a byte
// that starts no valid sequence.
char32_t nextCharacter(const unsigned char*& s, const unsigned char* end) {
    unsigned char c = *s++;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c >= 0x80 && more == 0) return 0xFFFD;
    char32_t value = more == 0 ? c : c & (0x3F >> more);
    for (; more > 0; --more) {
        if (s == end || (*s & 0xC0) != 0x80) return 0xFFFD;
        value = value << 6 | (*s++ & 0x3F);
    }
    return value;
}

}  // namespace

std::u32string ntfsUpperCase(const std::string& utf8) {
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t());
    if (!unicode) fail("C.UTF-8", "this locale is needed to compare names as Windows does");
    std::u32string upper;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* end = s + utf8.size();
    while (s < end) upper.push_back(static_cast<char32_t>(towupper_l(nextCharacter(s, end), unicode)));
    return upper;
}

// The installer starts the product's program and puts a shortcut to it:
// it must be a Windows program, whose headers lie in its first bytes.
void checkProgram(const Entry& program) {
    constexpr size_t kHeadersWithin = 1 << 16;
    if (program.size == 0) fail(program.shown, "is empty; the product's program must be a Windows program");
    std::vector<uint8_t> head(program.size < kHeadersWithin ? program.size : kHeadersWithin);
    std::FILE* file = std::fopen(program.source.c_str(), "rb");
    if (!file) fail(program.shown, "cannot be read");
    const size_t got = std::fread(head.data(), 1, head.size(), file);
    std::fclose(file);
    if (!isWindowsProgram(head.data(), got)) {
        fail(program.shown, "is not a Windows program (no MZ and PE headers); the product's program must be one");
    }
}

std::vector<Entry> listProductFolder(const fs::path& folder, const std::string& programFile) {
    std::error_code error;
    fs::path root = fs::canonical(folder, error);
    if (error || !fs::is_directory(root)) fail(folder.string(), "is not a folder");
    std::vector<Entry> entries;
    Lister(root).list(root, "", entries);
    if (entries.empty()) fail(folder.string(), "is empty");
    auto isProgram = [&](const Entry& e) { return !e.folder && e.shown == programFile; };
    auto found = std::find_if(entries.begin(), entries.end(), isProgram);
    if (found == entries.end()) fail(programFile, "missing at the top of " + folder.string());
    checkProgram(*found);
    std::rotate(found, found + 1, entries.end());  // the program goes last
    checkEntries(entries, folder.string());
    return entries;
}
