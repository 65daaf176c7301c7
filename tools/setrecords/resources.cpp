#include "tools/setrecords/resources.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

uint32_t get16(const ResourceBytes& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t get32(const ResourceBytes& b, size_t at) {
    return get16(b, at) | static_cast<uint32_t>(get16(b, at + 2)) << 16;
}
void put16(ResourceBytes& b, uint32_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(ResourceBytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void set32(ResourceBytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
void set16(ResourceBytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}
void pad(ResourceBytes& b, size_t alignment) {
    while (b.size() % alignment) b.push_back(0);
}

constexpr uint32_t kHighBit = 0x80000000u;
constexpr size_t kDirectorySize = 16, kEntrySize = 8, kDataEntrySize = 16;

// --- reading --------------------------------------------------------------

struct Reader {
    const ResourceBytes& tree;
    uint32_t treeRva;
    const std::function<ResourceBytes(uint32_t, uint32_t)>& readAt;
    std::vector<Resource>& out;
    int directories = 0;  // a bound against a tree that loops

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
        if (++directories > 4096 || at + kDirectorySize > tree.size()) return "a damaged resource tree";
        size_t count = get16(tree, at + 12) + get16(tree, at + 14);
        if (at + kDirectorySize + kEntrySize * count > tree.size()) return "a damaged resource tree";
        for (size_t i = 0; i < count; ++i) {
            size_t entry = at + kDirectorySize + kEntrySize * i;
            uint32_t name = get32(tree, entry), target = get32(tree, entry + 4);
            if (level == 0 && !id(name, current.type)) return "a damaged resource tree";
            if (level == 1 && !id(name, current.name)) return "a damaged resource tree";
            if (level == 2) current.language = static_cast<uint16_t>(name);
            const bool isDirectory = (target & kHighBit) != 0;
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
            r.data = readAt(rva, size);
            if (r.data.size() != size) return "a resource whose data lies outside the program";
            out.push_back(r);
        }
        return {};
    }
};

// --- building ---------------------------------------------------------------

bool idLess(const ResourceId& a, const ResourceId& b) {
    if (a.name.empty() != b.name.empty()) return !a.name.empty();  // names first
    return a.name.empty() ? a.number < b.number : a.name < b.name;
}

// A node of the tree being built: children by id, or the resource at a leaf.
struct Node {
    std::vector<std::pair<ResourceId, Node>> children;
    const Resource* leaf = nullptr;
    Node& child(const ResourceId& id) {
        for (auto& c : children)
            if (c.first == id) return c.second;
        children.push_back({id, Node()});
        return children.back().second;
    }
    void sort() {
        std::stable_sort(children.begin(), children.end(),
                         [](const auto& a, const auto& b) { return idLess(a.first, b.first); });
        for (auto& c : children) c.second.sort();
    }
};

// --- the version resource ------------------------------------------------------

std::u16string utf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp;
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

void putText(ResourceBytes& b, const std::u16string& s) {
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
    set16(b, 0, static_cast<uint32_t>(b.size()));
    return b;
}

ResourceBytes stringValue(const std::string& key, const std::string& value) {
    ResourceBytes v;
    std::u16string text = utf16(value);
    putText(v, text);
    return block(key, v, static_cast<uint16_t>(text.size() + 1), true, {});
}

// "X.Y[.Z[.W]]" as four numbers of 16 bits; false when it is not one.
bool versionNumbers(const std::string& text, uint32_t parts[4]) {
    int count = 0;
    size_t at = 0;
    while (count < 4) {
        size_t end = text.find('.', at);
        std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        unsigned long value = std::stoul(part);
        if (value > 0xFFFF) return false;
        parts[count++] = static_cast<uint32_t>(value);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    if (count < 2 || text.find('.', at) != std::string::npos) return false;
    for (int i = count; i < 4; ++i) parts[i] = 0;
    return true;
}

void removeType(std::vector<Resource>& resources, uint16_t type) {
    resources.erase(std::remove_if(resources.begin(), resources.end(),
                                   [&](const Resource& r) { return r.type.name.empty() && r.type.number == type; }),
                    resources.end());
}

const Resource* findType(const std::vector<Resource>& resources, uint16_t type) {
    for (const Resource& r : resources)
        if (r.type.name.empty() && r.type.number == type) return &r;
    return nullptr;
}

}  // namespace

std::string readResourceTree(const ResourceBytes& tree, uint32_t treeRva,
                             const std::function<ResourceBytes(uint32_t, uint32_t)>& readAt,
                             std::vector<Resource>& resources) {
    resources.clear();
    Reader reader{tree, treeRva, readAt, resources};
    Resource current;
    return reader.directory(0, 0, current);
}

ResourceBytes buildResourceTree(const std::vector<Resource>& resources, uint32_t rva) {
    Node root;
    for (const Resource& r : resources) {
        ResourceId language;
        language.number = r.language;
        root.child(r.type).child(r.name).child(language).leaf = &r;
    }
    root.sort();
    // Layout: every directory (breadth first), the data entries, the names,
    // then the data.
    std::vector<const Node*> directories = {&root};
    for (size_t i = 0; i < directories.size(); ++i)
        for (const auto& c : directories[i]->children)
            if (!c.second.leaf) directories.push_back(&c.second);
    std::map<const Node*, uint32_t> directoryAt;
    uint32_t at = 0;
    for (const Node* d : directories) {
        directoryAt[d] = at;
        at += static_cast<uint32_t>(kDirectorySize + kEntrySize * d->children.size());
    }
    std::map<const Resource*, uint32_t> entryAt;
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
        uint32_t named = 0;
        for (const auto& c : d->children) named += !c.first.name.empty();
        put32(tree, 0);
        put32(tree, 0);
        put32(tree, 0);
        put16(tree, named);
        put16(tree, static_cast<uint32_t>(d->children.size()) - named);
        for (const auto& c : d->children) {
            put32(tree, c.first.name.empty() ? c.first.number : kHighBit | nameAt[c.first.name]);
            put32(tree, c.second.leaf ? entryAt[c.second.leaf] : kHighBit | directoryAt[&c.second]);
        }
    }
    const size_t entriesAt = tree.size();
    tree.resize(tree.size() + kDataEntrySize * resources.size());
    tree.insert(tree.end(), names.begin(), names.end());
    for (size_t i = 0; i < resources.size(); ++i) {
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
    if (!versionNumbers(facts.version, v)) return "the version " + facts.version + " is not X.Y[.Z[.W]] (each 0-65535)";
    const std::string numbers =
        std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
    const Resource* old = findType(resources, kResourceVersion);
    const uint16_t language = old ? old->language : kLanguageChineseSimplified;

    ResourceBytes fixed;
    for (uint32_t field : {0xFEEF04BDu, 0x00010000u, v[0] << 16 | v[1], v[2] << 16 | v[3], v[0] << 16 | v[1],
                           v[2] << 16 | v[3], 0x3Fu, 0u, 0x00040004u, 1u, 0u, 0u, 0u})
        put32(fixed, field);
    char table[9];
    std::snprintf(table, sizeof table, "%04x04b0", language);
    ResourceBytes strings = block(table, {}, 0, true,
                                  {stringValue("CompanyName", facts.publisher),
                                   stringValue("FileDescription", facts.productName + u8" 安装程序"),
                                   stringValue("FileVersion", numbers), stringValue("ProductName", facts.productName),
                                   stringValue("ProductVersion", numbers),
                                   stringValue("OriginalFilename", facts.originalFilename)});
    ResourceBytes translation;
    put16(translation, language);
    put16(translation, 1200);  // UTF-16
    ResourceBytes info = block("VS_VERSION_INFO", fixed, static_cast<uint16_t>(fixed.size()), false,
                               {block("StringFileInfo", {}, 0, true, {strings}),
                                block("VarFileInfo", {}, 0, true, {block("Translation", translation, 4, false, {})})});
    removeType(resources, kResourceVersion);
    Resource r;
    r.type.number = kResourceVersion;
    r.name.number = 1;
    r.language = language;
    r.data = info;
    resources.push_back(r);
    return {};
}

std::string setIconResource(std::vector<Resource>& resources, const ResourceBytes& ico) {
    if (ico.size() < 6 || get16(ico, 0) != 0 || get16(ico, 2) != 1 || get16(ico, 4) == 0) return "not an icon (.ico) file";
    const size_t count = get16(ico, 4);
    if (6 + 16 * count > ico.size()) return "a damaged icon file";
    const Resource* oldGroup = findType(resources, kResourceGroupIcon);
    ResourceId groupName;
    groupName.number = 1;
    if (oldGroup) groupName = oldGroup->name;
    const uint16_t language = oldGroup ? oldGroup->language : kLanguageChineseSimplified;

    std::vector<Resource> images;
    ResourceBytes group;
    put16(group, 0);
    put16(group, 1);
    put16(group, 0);
    for (size_t i = 0; i < count; ++i) {
        size_t e = 6 + 16 * i;
        uint32_t width = ico[e] ? ico[e] : 256, height = ico[e + 1] ? ico[e + 1] : 256;
        uint32_t size = get32(ico, e + 8), offset = get32(ico, e + 12);
        if (offset > ico.size() || size > ico.size() - offset || size < 8) return "a damaged icon file";
        static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        bool png = std::equal(kPng, kPng + 8, ico.begin() + offset);
        if (!png && get32(ico, offset) != 40) return "a damaged icon file (an image is neither PNG nor a bitmap)";
        if (width != height || (width != 16 && width != 32 && width != 48 && width != 256)) continue;
        Resource image;
        image.type.number = kResourceIcon;
        image.name.number = static_cast<uint16_t>(images.size() + 1);
        image.language = language;
        image.data.assign(ico.begin() + offset, ico.begin() + offset + size);
        images.push_back(image);
        group.insert(group.end(), ico.begin() + e, ico.begin() + e + 12);
        put16(group, image.name.number);
    }
    if (images.empty()) return "an icon without an image of 16, 32, 48 or 256 pixels";
    set16(group, 4, static_cast<uint32_t>(images.size()));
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
