#pragma once
// The resources of a Windows program as a flat list, read from and built
// into the PE resource tree (type, name, language, data), and the two kinds
// the packer replaces per product: the version resource and the program
// icon. Plain bytes; installer_image.cpp finds and places the tree.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using ResourceBytes = std::vector<unsigned char>;

// A type or name: a number, or a UTF-16 name when `name` is not empty.
struct ResourceId {
    uint16_t number = 0;
    std::u16string name;
    bool operator==(const ResourceId& o) const { return number == o.number && name == o.name; }
};

struct Resource {
    ResourceId type, name;
    uint16_t language = 0;
    uint32_t codePage = 0;
    ResourceBytes data;
};

constexpr uint16_t kResourceIcon = 3;
constexpr uint16_t kResourceGroupIcon = 14;
constexpr uint16_t kResourceVersion = 16;
constexpr uint16_t kResourceManifest = 24;
constexpr uint16_t kLanguageChineseSimplified = 0x0804;

// Reads the tree at `tree` (its bytes from the directory's start to the end
// of its section; `treeRva` is where it starts in the image). `readAt`
// answers the image's bytes at an address, or fewer when they are not
// there. Answers an empty text, or what is wrong (an English phrase).
std::string readResourceTree(const ResourceBytes& tree, uint32_t treeRva,
                             const std::function<ResourceBytes(uint32_t rva, uint32_t size)>& readAt,
                             std::vector<Resource>& resources);

// The tree of `resources`, its data included, to be placed at `rva`:
// entries sorted as Windows looks them up (names before numbers, each
// ascending), data 8-aligned.
ResourceBytes buildResourceTree(const std::vector<Resource>& resources, uint32_t rva);

// Which of the product's programs the resources describe.
enum ProgramRole { InstallerProgram, UninstallerProgram };

struct VersionFacts {
    ProgramRole role = InstallerProgram;
    std::string productName;       // UTF-8, as are the others
    std::string companyFolder;
    std::string publisher;         // CompanyName, exactly as given
    std::string version;           // X.Y[.Z[.W]]
    std::string originalFilename;
};

// Replaces the version resource (RT_VERSION 1, in the language of the one
// there, Chinese (PRC) when none): ProductName, CompanyName, FileDescription
// ("<product> 安装程序" for the installer, "<product> 卸载程序" for the
// uninstaller), FileVersion, ProductVersion (the version as four numbers)
// and OriginalFilename. Answers what is wrong with the facts.
std::string setVersionResource(std::vector<Resource>& resources, const VersionFacts& facts);

// Names the product in the program's manifest (RT_MANIFEST), keeping every
// setting in it: the assembly's own identity takes the name
// "<company>.<product>.Installer" (or Uninstaller) made of the names' ASCII
// letters and digits, which any Windows takes in an assembly name, and the
// version as four numbers; the description the FileDescription above, its
// characters beyond ASCII as XML character references. Answers what is
// wrong: no manifest, or one without the assembly's identity or a
// description.
std::string setManifestResource(std::vector<Resource>& resources, const VersionFacts& facts);

// Replaces the program icon (every RT_ICON and RT_GROUP_ICON) with the
// images of an .ico file of 16, 32, 48 and 256 pixels; the sizes of the
// images left out ("24 x 24") go to *leftOut when given. Answers what is
// wrong with the file: not an icon, damaged, or without an image of those
// sizes.
std::string setIconResource(std::vector<Resource>& resources, const ResourceBytes& ico,
                            std::vector<std::string>* leftOut = nullptr);
