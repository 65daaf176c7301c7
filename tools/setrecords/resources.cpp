/*
 * Reads, builds and edits a program's resource tree, a Windows resource directory of three levels:
 * type, name and language. Reader walks the tree recursively. It carries the type and name found
 * so far down the levels and appends one Resource for each data entry. buildResourceTree groups
 * the list back into nodes, sorts them, and lays the tree out in one buffer whose data entries
 * hold addresses counted from the rva it is given. The set functions rewrite the version, manifest
 * and icon resources in the list, which is then built into a tree again.
 */
#include "tools/setrecords/resources.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "tools/setrecords/identity_rules.h"
#include "tools/setrecords/image_bytes.h"

namespace {

// Appends zero bytes up to the next multiple: a size of 10 padded to 4 becomes 12, and a size
// already aligned is left as it is.
void pad(ResourceBytes& b, size_t alignment) {
    while (b.size() % alignment) b.push_back(0);
}

// In a name field, the high bit marks the offset of a length-prefixed UTF-16 name. In a target
// field, it marks the offset of a subdirectory rather than of a data entry.
constexpr uint32_t kHighBit = 0x80000000u;
// A directory is a 16-byte header, with its named and numbered entry counts at offsets 12 and 14,
// followed by 8-byte entries. A data entry holds the data's address, its size and its code page in
// 16 bytes.
constexpr size_t kDirectorySize = 16, kEntrySize = 8, kDataEntrySize = 16;

// --- reading --------------------------------------------------------------

struct Reader {
    const ResourceBytes& tree;
    uint32_t treeRva;
    const std::function<ResourceBytes(uint32_t, uint32_t)>& readAt;
    std::vector<Resource>& out;
    int directories = 0;  // a bound against a tree that loops

    // A field without the high bit is a number in its low 16 bits. Otherwise it points at a count
    // of UTF-16 units followed by the units; the name must lie wholly inside the tree and must not
    // be empty.
    bool id(uint32_t field, ResourceId& result) {
        result = ResourceId();
        if (!(field & kHighBit)) {
            result.number = static_cast<uint16_t>(field);
            return true;
        }
        size_t at = field & ~kHighBit;
        if (at + 2 > tree.size()) return false;
        size_t length = get16(tree, at);
        if (at + 2 + 2 * length > tree.size() || length == 0) return false;
        for (size_t i = 0; i < length; ++i) result.name.push_back(static_cast<char16_t>(get16(tree, at + 2 + 2 * i)));
        return true;
    }

    std::string directory(size_t at, int level, Resource& current) {
        // Every directory visited is counted, so a tree whose entries point back at a directory
        // stops after 4096 directories instead of recursing without end.
        if (++directories > 4096 || at + kDirectorySize > tree.size()) return "a damaged resource tree";
        size_t count = get16(tree, at + 12) + get16(tree, at + 14);
        if (at + kDirectorySize + kEntrySize * count > tree.size()) return "a damaged resource tree";
        for (size_t i = 0; i < count; ++i) {
            size_t entry = at + kDirectorySize + kEntrySize * i;
            uint32_t name = get32(tree, entry), target = get32(tree, entry + 4);
            // Level 0 sets the type, level 1 the name and level 2 the language. current is
            // overwritten at each level, so each leaf copies the ids of its own path.
            if (level == 0 && !id(name, current.type)) return "a damaged resource tree";
            if (level == 1 && !id(name, current.name)) return "a damaged resource tree";
            if (level == 2) current.language = static_cast<uint16_t>(name);
            const bool isDirectory = (target & kHighBit) != 0;
            // Entries at levels 0 and 1 must point at directories, and entries at level 2 at data
            // entries.
            if (isDirectory != (level < 2)) return "a resource tree of other than three levels";
            if (isDirectory) {
                std::string problem = directory(target & ~kHighBit, level + 1, current);
                if (!problem.empty()) return problem;
                continue;
            }
            if (target + kDataEntrySize > tree.size()) return "a damaged resource tree";
            Resource r = current;
            uint32_t rva = get32(tree, target), size = get32(tree, target + 4);
            r.codePage = get32(tree, target + 8);
            // The data's address is an address in the program, not an offset in the tree, so
            // readAt looks it up. A shorter answer means the data lies outside the program's
            // stored bytes.
            r.data = readAt(rva, size);
            if (r.data.size() != size) return "a resource whose data lies outside the program";
            out.push_back(r);
        }
        return {};
    }
};

// --- building ---------------------------------------------------------------

bool idLess(const ResourceId& a, const ResourceId& b) {
    // Named ids sort before numbered ones, names by their UTF-16 units and numbers by value. This
    // matches a directory's counts, which give the named entries first and the numbered ones
    // after.
    if (a.name.empty() != b.name.empty()) return !a.name.empty();  // names first
    return a.name.empty() ? a.number < b.number : a.name < b.name;
}

// A node of the tree being built: children by id, or the resource at a leaf.
struct Node {
    std::vector<std::pair<ResourceId, Node>> children;
    const Resource* leaf = nullptr;
    // The linear search keeps children in first-seen order until sort(). A resource with the same
    // type, name and language as an earlier one takes over that earlier resource's leaf.
    Node& child(const ResourceId& id) {
        for (auto& c : children)
            if (c.first == id) return c.second;
        children.push_back({id, Node()});
        return children.back().second;
    }
    void sort() {
        // A stable sort keeps equal ids in their insertion order; it is applied at every level.
        std::stable_sort(children.begin(), children.end(),
                         [](const auto& a, const auto& b) { return idLess(a.first, b.first); });
        for (auto& c : children) c.second.sort();
    }
};

// --- the version resource ------------------------------------------------------

std::u16string utf16(const std::string& utf8) {
    // Characters above U+FFFF become a surrogate pair: U+1F600 gives 0xD83D 0xDE00.
    std::u32string characters;
    decodeUtf8(utf8, &characters);  // the facts are checked UTF-8 before
    std::u16string out;
    for (char32_t c : characters) {
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

void putText(ResourceBytes& b, const std::u16string& s) {
    // The units are followed by a zero, so a text takes 2 × (length + 1) bytes.
    for (char16_t c : s) put16(b, c);
    put16(b, 0);
}

// One block of the version resource: length, value length, type, key, value
// (4-aligned), children (each 4-aligned).
ResourceBytes block(const std::string& key, const ResourceBytes& value, uint16_t valueLength, bool text,
                    const std::vector<ResourceBytes>& children) {
    ResourceBytes b;
    put16(b, 0);
    put16(b, valueLength);
    put16(b, text ? 1 : 0);
    putText(b, utf16(key));
    pad(b, 4);
    b.insert(b.end(), value.begin(), value.end());
    for (const ResourceBytes& c : children) {
        pad(b, 4);
        b.insert(b.end(), c.begin(), c.end());
    }
    // The length is written as 0 first and filled in once everything is in. It counts from the
    // block's start to the end of its last child, without padding after it.
    set16(b, 0, static_cast<uint32_t>(b.size()));
    return b;
}

ResourceBytes stringValue(const std::string& key, const std::string& value) {
    ResourceBytes v;
    std::u16string text = utf16(value);
    putText(v, text);
    // A text's value length counts UTF-16 units, including the terminating zero, not bytes.
    return block(key, v, static_cast<uint16_t>(text.size() + 1), true, {});
}

void removeType(std::vector<Resource>& resources, uint16_t type) {
    // Removes every resource of that numbered type, whatever its name or language. A type given by
    // name never matches.
    resources.erase(std::remove_if(resources.begin(), resources.end(),
                                   [&](const Resource& r) { return r.type.name.empty() && r.type.number == type; }),
                    resources.end());
}

Resource* findType(std::vector<Resource>& resources, uint16_t type) {
    // Answers the first resource of that numbered type, in list order.
    for (Resource& r : resources)
        if (r.type.name.empty() && r.type.number == type) return &r;
    return nullptr;
}

// What the program is, in the product's words (UTF-8 here: the tool is
// built with GBK literals): "<product> 安装程序" or "<product> 卸载程序".
std::string programDescription(const VersionFacts& facts) {
    return facts.productName + (facts.role == UninstallerProgram ? u8" 卸载程序" : u8" 安装程序");
}

// --- the manifest ---------------------------------------------------------------

// `text` for an XML attribute or element: the markup characters escaped and
// everything beyond ASCII as character references, so that the manifest's
// bytes stay ASCII whatever script the product's names are in.
std::string xmlText(const std::string& utf8) {
    // Escapes the markup characters and writes any character beyond ASCII as a reference: "A&é"
    // becomes "A&amp;&#xE9;".
    std::u32string characters;
    decodeUtf8(utf8, &characters);
    std::string out;
    for (char32_t c : characters) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (c < 0x80) out += static_cast<char>(c);
        else {
            char reference[16];
            std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(c));
            out += reference;
        }
    }
    return out;
}

// A part of an assembly name: the ASCII letters and digits of `name`.
std::string assemblyNamePart(const std::string& name) {
    std::string part;
    for (char c : name)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) part += c;
    return part;
}

// The assembly's own name, "Company.Product.Installer" in the characters
// every version of Windows takes in one (parts without any left out).
std::string assemblyName(const VersionFacts& facts) {
    std::string name;
    // A company "Ab Co" and a product "X-1" give "AbCo.X1.Installer". A name with no ASCII letters
    // or digits adds no part.
    for (const std::string& part : {assemblyNamePart(facts.companyFolder), assemblyNamePart(facts.productName)})
        if (!part.empty()) name += part + ".";
    return name + (facts.role == UninstallerProgram ? "Uninstaller" : "Installer");
}

// Replaces the value of the attribute `name` inside [from, to) of `text`;
// false when it is not there.
bool setAttribute(std::string& text, size_t from, size_t to, const std::string& name, const std::string& value) {
    // The key starts with a space and ends with the opening quote, so it does not match an
    // attribute whose name merely ends in `name`. Both the key and the closing quote must lie
    // before `to`.
    const std::string key = " " + name + "=\"";
    const size_t at = text.find(key, from);
    if (at == std::string::npos || at >= to) return false;
    const size_t start = at + key.size(), end = text.find('"', start);
    if (end == std::string::npos || end >= to) return false;
    text.replace(start, end - start, value);
    return true;
}

}  // namespace

std::string readResourceTree(const ResourceBytes& tree, uint32_t treeRva,
                             const std::function<ResourceBytes(uint32_t, uint32_t)>& readAt,
                             std::vector<Resource>& resources) {
    // The list is cleared first. On a problem, it keeps the resources read before the problem was
    // found.
    resources.clear();
    Reader reader{tree, treeRva, readAt, resources};
    Resource current;
    // Reading starts at offset 0, the root directory, at level 0.
    return reader.directory(0, 0, current);
}

ResourceBytes buildResourceTree(const std::vector<Resource>& resources, uint32_t rva) {
    Node root;
    for (const Resource& r : resources) {
        ResourceId language;
        language.number = r.language;
        // The language becomes a numbered id at the third level.
        root.child(r.type).child(r.name).child(language).leaf = &r;
    }
    root.sort();
    // Layout: every directory (breadth first), the data entries, the names,
    // then the data.
    std::vector<const Node*> directories = {&root};
    // Breadth first: the loop appends each child directory to the list while it walks the list, so
    // every directory of one level comes before those of the next, and the root sits at offset 0.
    for (size_t i = 0; i < directories.size(); ++i)
        for (const auto& c : directories[i]->children)
            if (!c.second.leaf) directories.push_back(&c.second);
    std::map<const Node*, uint32_t> directoryAt;
    uint32_t at = 0;
    for (const Node* d : directories) {
        directoryAt[d] = at;
        // Each directory takes 16 bytes plus 8 per child: a root with 2 types takes 32 bytes.
        at += static_cast<uint32_t>(kDirectorySize + kEntrySize * d->children.size());
    }
    std::map<const Resource*, uint32_t> entryAt;
    // There is one data entry per resource, in list order, so entry i belongs to resources[i], as
    // the data loop below relies on.
    for (const Resource& r : resources) {
        entryAt[&r] = at;
        at += kDataEntrySize;
    }
    ResourceBytes names;
    std::map<std::u16string, uint32_t> nameAt;
    for (const Node* d : directories)
        for (const auto& c : d->children)
            if (!c.first.name.empty() && !nameAt.count(c.first.name)) {
                nameAt[c.first.name] = at + static_cast<uint32_t>(names.size());
                put16(names, static_cast<uint32_t>(c.first.name.size()));
                for (char16_t ch : c.first.name) put16(names, ch);
            }

    ResourceBytes tree;
    for (const Node* d : directories) {
        // Each directory header has its characteristics, time stamp and version zeroed, then the
        // named and numbered counts. The sort put the named children first to match.
        uint32_t named = 0;
        for (const auto& c : d->children) named += !c.first.name.empty();
        put32(tree, 0);
        put32(tree, 0);
        put32(tree, 0);
        put16(tree, named);
        put16(tree, static_cast<uint32_t>(d->children.size()) - named);
        for (const auto& c : d->children) {
            // A named child stores its name's offset with the high bit. A leaf points at its data
            // entry, and a subdirectory at its offset with the high bit.
            put32(tree, c.first.name.empty() ? c.first.number : kHighBit | nameAt[c.first.name]);
            put32(tree, c.second.leaf ? entryAt[c.second.leaf] : kHighBit | directoryAt[&c.second]);
        }
    }
    const size_t entriesAt = tree.size();
    // The data entries are reserved as zeros and filled in as each resource's data is placed.
    tree.resize(tree.size() + kDataEntrySize * resources.size());
    tree.insert(tree.end(), names.begin(), names.end());
    for (size_t i = 0; i < resources.size(); ++i) {
        // Each resource's data starts 8-aligned. Its entry records rva plus the data's offset in
        // the tree, so the tree must be placed at rva.
        pad(tree, 8);
        size_t entry = entriesAt + kDataEntrySize * i;
        set32(tree, entry, rva + static_cast<uint32_t>(tree.size()));
        set32(tree, entry + 4, static_cast<uint32_t>(resources[i].data.size()));
        set32(tree, entry + 8, resources[i].codePage);
        tree.insert(tree.end(), resources[i].data.begin(), resources[i].data.end());
    }
    pad(tree, 8);
    return tree;
}

std::string setVersionResource(std::vector<Resource>& resources, const VersionFacts& facts) {
    uint32_t v[4];
    if (!versionNumbers(facts.version, v)) return "needs X.Y[.Z[.W]], each number from 0 to 65535";
    // The four numbers are written back as text, so the strings always show all four.
    const std::string numbers =
        std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
    const Resource* old = findType(resources, kResourceVersion);
    // An existing version resource keeps its language; otherwise the language is Chinese
    // Simplified.
    const uint16_t language = old ? old->language : kLanguageChineseSimplified;

    ResourceBytes fixed;
    for (uint32_t field : {0xFEEF04BDu, 0x00010000u, v[0] << 16 | v[1], v[2] << 16 | v[3], v[0] << 16 | v[1],
                           v[2] << 16 | v[3], 0x3Fu, 0u, 0x00040004u, 1u, 0u, 0u, 0u})
        put32(fixed, field);
    char table[9];
    // The string table's key is the language and code page 0x04B0 (1200) in hexadecimal: a
    // language of 0x0804 gives "080404b0", 8 characters plus the zero.
    std::snprintf(table, sizeof table, "%04x04b0", language);
    ResourceBytes strings = block(table, {}, 0, true,
                                  {stringValue("CompanyName", facts.publisher),
                                   stringValue("FileDescription", programDescription(facts)),
                                   stringValue("FileVersion", numbers), stringValue("ProductName", facts.productName),
                                   stringValue("ProductVersion", numbers),
                                   stringValue("OriginalFilename", facts.originalFilename)});
    ResourceBytes translation;
    put16(translation, language);
    put16(translation, 1200);  // UTF-16
    // The root's value is the fixed part, with its length in bytes. The Translation value is 4
    // bytes: the language, then the code page.
    ResourceBytes info = block("VS_VERSION_INFO", fixed, static_cast<uint16_t>(fixed.size()), false,
                               {block("StringFileInfo", {}, 0, true, {strings}),
                                block("VarFileInfo", {}, 0, true, {block("Translation", translation, 4, false, {})})});
    // Every earlier version resource is replaced by this single one, named 1.
    removeType(resources, kResourceVersion);
    Resource r;
    r.type.number = kResourceVersion;
    r.name.number = 1;
    r.language = language;
    r.data = info;
    resources.push_back(r);
    return {};
}

std::string setManifestResource(std::vector<Resource>& resources, const VersionFacts& facts) {
    uint32_t v[4];
    if (!versionNumbers(facts.version, v)) return "needs X.Y[.Z[.W]], each number from 0 to 65535";
    Resource* manifest = findType(resources, kResourceManifest);
    if (!manifest) return "a program without a manifest";
    std::string text(manifest->data.begin(), manifest->data.end());
    // The assembly's own identity comes before any dependency's.
    const size_t identity = text.find("<assemblyIdentity"), identityEnd = text.find("/>", identity);
    const std::string version =
        std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
    // Both attributes must lie inside the first <assemblyIdentity ... /> element. The name is set
    // after the version, whose new length can move the element's end, so the end is searched for
    // again.
    if (identity == std::string::npos || identityEnd == std::string::npos ||
        !setAttribute(text, identity, identityEnd, "version", version) ||
        !setAttribute(text, identity, text.find("/>", identity), "name", xmlText(assemblyName(facts)))) {
        return "a manifest without the program's own assemblyIdentity";
    }
    const std::string open = "<description>", close = "</description>";
    // Only the first description element is rewritten. Its old text is replaced whole, escaped so
    // that the manifest stays ASCII.
    const size_t start = text.find(open), end = text.find(close);
    if (start == std::string::npos || end == std::string::npos || end < start) {
        return "a manifest without a description";
    }
    text.replace(start + open.size(), end - start - open.size(), xmlText(programDescription(facts)));
    manifest->data.assign(text.begin(), text.end());
    return {};
}

std::string setIconResource(std::vector<Resource>& resources, const ResourceBytes& ico,
                            std::vector<std::string>* leftOut) {
    // An .ico starts with a reserved 0, a type of 1 and a non-zero image count. Each image then
    // has a 16-byte directory entry.
    if (ico.size() < 6 || get16(ico, 0) != 0 || get16(ico, 2) != 1 || get16(ico, 4) == 0) return "not an icon (.ico) file";
    const size_t count = get16(ico, 4);
    if (6 + 16 * count > ico.size()) return "a damaged icon file";
    const Resource* oldGroup = findType(resources, kResourceGroupIcon);
    ResourceId groupName;
    groupName.number = 1;
    // The new group keeps the old group's name and language, or takes name 1 and Chinese
    // Simplified when there was none.
    if (oldGroup) groupName = oldGroup->name;
    const uint16_t language = oldGroup ? oldGroup->language : kLanguageChineseSimplified;

    std::vector<Resource> images;
    ResourceBytes group;
    put16(group, 0);
    put16(group, 1);
    put16(group, 0);
    for (size_t i = 0; i < count; ++i) {
        size_t e = 6 + 16 * i;
        // A width or height byte of 0 means 256.
        uint32_t width = ico[e] ? ico[e] : 256, height = ico[e + 1] ? ico[e + 1] : 256;
        uint32_t size = get32(ico, e + 8), offset = get32(ico, e + 12);
        // The check is written as size > length - offset so that offset + size cannot overflow.
        // Each image needs at least 8 bytes for the PNG test.
        if (offset > ico.size() || size > ico.size() - offset || size < 8) return "a damaged icon file";
        static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        bool png = std::equal(kPng, kPng + 8, ico.begin() + offset);
        // A bitmap image starts with a header whose first field is its own size, 40.
        if (!png && get32(ico, offset) != 40) return "a damaged icon file (an image is neither PNG nor a bitmap)";
        // Only square images of 16, 32, 48 or 256 pixels are kept. Others are skipped without
        // failing and named in *leftOut, as "24 x 24".
        if (width != height || (width != 16 && width != 32 && width != 48 && width != 256)) {
            if (leftOut) leftOut->push_back(std::to_string(width) + " x " + std::to_string(height));
            continue;
        }
        Resource image;
        image.type.number = kResourceIcon;
        // The kept images are numbered from 1, and the group refers to them by these numbers.
        image.name.number = static_cast<uint16_t>(images.size() + 1);
        image.language = language;
        image.data.assign(ico.begin() + offset, ico.begin() + offset + size);
        images.push_back(image);
        // A group entry is the first 12 bytes of the file's entry, with the 2-byte resource number
        // in place of the 4-byte file offset.
        group.insert(group.end(), ico.begin() + e, ico.begin() + e + 12);
        put16(group, image.name.number);
    }
    if (images.empty()) return "an icon without an image of 16, 32, 48 or 256 pixels";
    // The group's count is set afterwards to the number of images kept, which can be below the
    // file's count.
    set16(group, 4, static_cast<uint32_t>(images.size()));
    // Every existing icon and icon group is removed, not only the old group's images.
    removeType(resources, kResourceIcon);
    removeType(resources, kResourceGroupIcon);
    resources.insert(resources.end(), images.begin(), images.end());
    Resource g;
    g.type.number = kResourceGroupIcon;
    g.name = groupName;
    g.language = language;
    g.data = group;
    resources.push_back(g);
    return {};
}
