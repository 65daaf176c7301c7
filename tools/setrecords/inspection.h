#pragma once
// What a publisher checks in an installer before publishing it, as text:
// the product's names and install folder, title, version, publisher,
// pictures, icon, uninstaller and archive. Formatting only; setrecords
// reads the facts.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/setrecords/archive_listing.h"
#include "tools/setrecords/product_choice.h"

struct PictureFacts {
    const char* role;        // "logo", ...
    size_t bytes = 0;
    unsigned width = 0, height = 0;
    std::string problem;     // why the installer cannot show it; empty when it can
};

struct InstallerFacts {
    Product product;
    Identity identity;
    std::string title;                   // UTF-8; empty when the record is damaged
    std::vector<PictureFacts> pictures;
    std::vector<unsigned> iconSizes;     // pixels, as the icon group lists them
    uint64_t uninstallerBytes = 0;       // 0: none carried
    std::vector<ArchiveItem> items;
    uint64_t archiveBytes = 0;
};

// One line per fact, "  name:  value".
std::string describeInstaller(const InstallerFacts& facts);

// "1,234,567".
std::string withCommas(uint64_t number);
