#pragma once
// The product's records inside a built installer image (i686; x86_64 where
// the records keep their places), and how to put another product's records
// in their place without linking again.
//
// The records lie in the image's last section, .records (data/records.ld
// puts it there), in this order: the brand number and the product number
// (32-bit each), then, each 4-aligned, the finish picture, the product's
// identity, the uninstaller program and the product archive, each a byte
// set (dimension count 1, length, bytes), then padding to a multiple of 4
// bytes. The code refers to them by address: the numbers and the picture
// never move, and when a record of another length moves those after it, the
// image's base relocations show every place that holds their addresses.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/setrecords/resources.h"

struct ProductRecords {
    int32_t brandNumber = 0;
    int32_t productNumber = 0;
    std::vector<unsigned char> finishPicture;
    std::vector<unsigned char> identity;     // UTF-8 "version\npublisher"
    std::vector<unsigned char> uninstaller;  // empty: none is installed
    std::vector<unsigned char> archive;
};

// Reads the records of `image`. Answers an empty text, or what is wrong with
// the image (an English phrase).
std::string readRecords(const std::vector<unsigned char>& image, ProductRecords& records);

// Replaces the records of `image` with `records`, sets its link time stamp to
// `timeStamp`, drops anything after the last section (an old signature) and
// updates the sizes and the checksum in its headers. Records of 1 MB or more
// start at a page of the file, so that Wine maps them from the file as they
// are used rather than reading them all in. Answers an empty text, or what is
// wrong (the image is then unchanged).
std::string writeRecords(std::vector<unsigned char>& image, const ProductRecords& records,
                         uint32_t timeStamp);

// The program's resources, wherever its resource directory lies (none when
// it has no directory). Answers an empty text, or what is wrong.
std::string readResources(const std::vector<unsigned char>& image, std::vector<Resource>& resources);

// Puts a tree of `resources` after the records, in the last section, and
// points the resource directory at it; the tree that was there before, if
// any, is replaced (one in .rsrc stays, unused). Sizes, the checksum and
// the signature are handled as by writeRecords. writeRecords drops
// resources placed so (the directory is then empty): read them first and
// write them again after.
std::string writeResources(std::vector<unsigned char>& image, const std::vector<Resource>& resources);

// Moves large records (1 MB or more) to a page of the file, as writeRecords
// places them, keeping the time stamp: for an installer as the linker made
// it. Smaller ones are left as they are.
std::string alignRecords(std::vector<unsigned char>& image);

// The PE checksum of a Windows program (its own checksum field counted as
// zero), as the linker computes it.
uint32_t imageChecksum(const std::vector<unsigned char>& image);
