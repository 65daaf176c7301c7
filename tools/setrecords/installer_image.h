#pragma once
// The product's records inside a built installer image (i686; x86_64 where
// the records keep their places), and how to put another product's records
// in their place without linking again.
//
// The records lie in the image's last section, .records (data/records.ld
// puts it there), in this order: the brand number and the product number
// (32-bit each), then byte sets (dimension count 1, length, bytes), each
// 4-aligned: the window title (GBK with its terminating zero), the logo, the
// start button's normal and hot pictures, the finish picture, the product's
// identity, the uninstaller program and the product archive, then padding
// to a multiple of 4 bytes. The program's resources may follow (8-aligned),
// placed there per product. The code refers to the records by address: when
// a record of another length moves the ones after it, the image's base
// relocations show every place that holds an address inside a moved record.
//
// The archive's bytes are never held in memory: they stay in the files and
// are copied through a small buffer, so a product of any size takes the
// same memory to pack.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/setrecords/image_bytes.h"
#include "tools/setrecords/resources.h"

// The byte sets before the archive, in their order.
enum RecordSet {
    TitleSet,
    LogoSet,
    StartSet,
    StartHotSet,
    FinishSet,
    IdentitySet,     // UTF-8 lines: version, publisher[, company folder, product] (product_choice.h)
    UninstallerSet,  // empty: none is installed
    kRecordSets
};

// How messages name each of them ("the logo").
extern const char* const kRecordSetNames[kRecordSets];

struct ProductRecords {
    int32_t brandNumber = 0;
    int32_t productNumber = 0;
    std::vector<unsigned char> sets[kRecordSets];
    uint64_t archiveLength = 0;
};

// A built installer read up to its archive: its bytes before the archive's,
// its records, and where the archive's bytes lie in its file.
struct InstallerImage {
    std::vector<unsigned char> head;  // the file's bytes before the archive's
    ProductRecords records;
    uint64_t archiveAt = 0;           // the file offset of the archive's bytes
    uint64_t fileSize = 0;
};

// Reads `file` (from its start) into *image. Answers an empty text, or what
// is wrong with it (an English phrase).
std::string readInstaller(std::FILE* file, InstallerImage* image);

// The resources of the installer read into `image` from `file`, wherever its
// resource directory lies (none when it has no directory). Answers an empty
// text, or what is wrong.
std::string readResources(std::FILE* file, const InstallerImage& image, std::vector<Resource>& resources);

// Writes to `out` the installer `stub` with `records` in place of its own,
// the archive's records.archiveLength bytes read from `archive` at its
// current position, and the tree of `resources` after the records (the
// resource directory pointing at it; one in .rsrc stays, unused); sets its
// link time stamp to `timeStamp`, drops anything after the last section (an
// old signature) and updates the sizes and the checksum in its headers,
// keeping its other data directories (the load configuration). Records of
// 1 MB or more start at a page of the file, so that Wine maps them from the
// file as they are used rather than reading them all in. Answers an empty
// text, or what is wrong (an English phrase; "" with ferror() set on
// `archive` or `out` when reading or writing failed).
std::string writeInstaller(const InstallerImage& stub, const ProductRecords& records, std::FILE* archive,
                           const std::vector<Resource>& resources, uint32_t timeStamp, std::FILE* out);

// Whether writeInstaller would move the records of `image`, whose file is
// as the linker made it: records of 1 MB or more that do not start at a page.
bool recordsNeedAligning(const InstallerImage& image);

// The link time stamp of the installer read into `image`.
uint32_t linkTimeStamp(const InstallerImage& image);
